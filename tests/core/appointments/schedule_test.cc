/*
 * Checks how stored schedule rules are read, picked for a date and matched against an appointment.
 * Tests build loosely typed maps with `rule`, pass them through `schedule` into readSchedule, and
 * give the resulting list to rulesForDay or ruleCovering. The dated cases turn on Monday 2 March
 * 2026, which is weekday 1. Appointment times go through `local`, so the cases read as Buenos
 * Aires wall time while ruleCovering receives UTC milliseconds.
 */
#include "core/appointments/schedule.h"

#include <gtest/gtest.h>

#include "locale/zone_override.h"

namespace quelvo::appointments {
namespace {

constexpr int64_t kMinute = 60'000;

// Wall time in Buenos Aires (UTC-3 all year).
int64_t local(unsigned month, unsigned day, int hour, int minute) {
  // Late hours pass 23 here, so utcMillis has to carry into the next day: 23:45 on 2 March goes in
  // as hour 26 and means 02:45 UTC on 3 March.
  return testing::utcMillis(2026, month, day, hour + 3, minute);
}

Value rule(int weekday, std::string start, std::string end, std::string validFrom = "2026-01-01",
           std::string validTo = "") {
  Map map{{"weekday", weekday},
          {"start", std::move(start)},
          {"end", std::move(end)},
          {"slotMin", 15},
          {"maxOverbooks", 2},
          {"room", "Consultorio 1"},
          {"validFrom", std::move(validFrom)}};
  // An empty argument leaves the key out altogether; a key stored with an empty text is a
  // different case, built by hand below.
  if (!validTo.empty()) map.set("validTo", std::move(validTo));
  return Value(std::move(map));
}

std::vector<ScheduleRule> schedule(Array rules) {
  const Value value(std::move(rules));
  return readSchedule(&value);
}

TEST(ReadScheduleTest, ReadsFieldsAndSkipsEntriesThatAreNotRules) {
  // The text and the number are dropped one by one, without spoiling the valid rule beside them.
  const auto rules = schedule({rule(1, "09:00", "13:00"), Value("basura"), Value(3)});
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0].weekday, 1);
  EXPECT_EQ(rules[0].start, "09:00");
  EXPECT_EQ(rules[0].end, "13:00");
  EXPECT_EQ(rules[0].slotMin, 15);
  EXPECT_EQ(rules[0].maxOverbooks, 2);
  EXPECT_EQ(rules[0].room, "Consultorio 1");
  EXPECT_FALSE(rules[0].validTo.has_value());
  EXPECT_TRUE(readSchedule(nullptr).empty());
  const Value notAnArray("x");
  EXPECT_TRUE(readSchedule(&notAnArray).empty());
}

TEST(RulesForDayTest, WeekdayAndValidityBoundsBothIncluded) {
  struct Case {
    const char* name;
    Value stored;
    bool applies;
  };
  // `rule` cannot make these two shapes. A rule without validFrom applies on no day, while an
  // empty validTo counts as open-ended.
  Map withoutValidFrom = rule(1, "09:00", "13:00").asMap();
  withoutValidFrom.erase("validFrom");
  Map emptyValidTo = rule(1, "09:00", "13:00").asMap();
  emptyValidTo.set("validTo", "");
  const Case cases[] = {
      {"open-ended", rule(1, "09:00", "13:00"), true},
      {"other weekday", rule(2, "09:00", "13:00"), false},
      {"starts that day", rule(1, "09:00", "13:00", "2026-03-02"), true},
      {"starts the day after", rule(1, "09:00", "13:00", "2026-03-03"), false},
      {"ends that day", rule(1, "09:00", "13:00", "2026-01-01", "2026-03-02"), true},
      {"ended the day before", rule(1, "09:00", "13:00", "2026-01-01", "2026-03-01"), false},
      {"single day", rule(1, "09:00", "13:00", "2026-03-02", "2026-03-02"), true},
      {"no validFrom", Value(withoutValidFrom), false},
      {"empty validTo", Value(emptyValidTo), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each rule is tried alone, so the size of the result is a plain yes or no.
    EXPECT_EQ(rulesForDay(schedule({c.stored}), "2026-03-02").size(), c.applies ? 1u : 0u);
  }
}

TEST(RulesForDayTest, KeepsStoredOrder) {
  // The afternoon rule comes out first because it was stored first: the filter drops the Wednesday
  // rule and does not sort by start.
  const auto rules = rulesForDay(
      schedule({rule(1, "14:00", "18:00"), rule(3, "09:00", "12:00"), rule(1, "08:00", "12:00")}),
      "2026-03-02");
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[0].start, "14:00");
  EXPECT_EQ(rules[1].start, "08:00");
}

TEST(RuleCoveringTest, TheWholeAppointmentMustFitInOneRule) {
  // An end of 24:00 stands for midnight, so 23:45 +15 still fits and 23:50 +15 does not.
  const auto rules = schedule({rule(1, "09:00", "13:00"), rule(1, "16:00", "24:00")});
  struct Case {
    int hour;
    int minute;
    int length;
    bool covered;
  };
  // Ending exactly at the rule's end is allowed: 12:45 +15 stops at 13:00, but 12:50 +15 reaches
  // 13:05. 15:55 +10 ends inside the second rule yet starts before it.
  const Case cases[] = {
      {9, 0, 15, true},   {12, 45, 15, true}, {12, 50, 15, false}, {8, 55, 15, false},
      {13, 0, 15, false}, {23, 45, 15, true}, {23, 50, 15, false}, {15, 55, 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.hour << ":" << c.minute << " +" << c.length);
    const int64_t start = local(3, 2, c.hour, c.minute);
    EXPECT_EQ(ruleCovering(rules, start, start + c.length * kMinute).has_value(), c.covered);
  }
}

TEST(RuleCoveringTest, GivesTheFirstMatchingRuleWhateverTheComputerZone) {
  // 09:00 in Buenos Aires is 13:00 in Madrid on this date, outside both rules, so reading the
  // computer's zone would find nothing.
  testing::ZoneOverride zone("Europe/Madrid");
  Map second = rule(1, "09:00", "12:00").asMap();
  second.set("room", "B");
  const auto rules = schedule({rule(1, "08:00", "10:00"), Value(second)});
  // 09:00 to 09:30 fits both rules, so only their order decides; 10:00 to 10:30 further down fits
  // only the second.
  const int64_t start = local(3, 2, 9, 0);
  auto covering = ruleCovering(rules, start, start + 30 * kMinute);
  ASSERT_TRUE(covering.has_value());
  EXPECT_EQ(covering->start, "08:00");
  covering = ruleCovering(rules, local(3, 2, 10, 0), local(3, 2, 10, 30));
  ASSERT_TRUE(covering.has_value());
  EXPECT_EQ(covering->room, "B");
}

TEST(OverlapsTest, HalfOpenIntervalsThatTouchDoNotOverlap) {
  EXPECT_TRUE(overlaps(0, 10, 5, 15));
  EXPECT_TRUE(overlaps(5, 15, 0, 10));
  EXPECT_TRUE(overlaps(0, 10, 2, 3));
  EXPECT_FALSE(overlaps(0, 10, 10, 20));
  EXPECT_FALSE(overlaps(10, 20, 0, 10));
}

}  // namespace
}  // namespace quelvo::appointments
