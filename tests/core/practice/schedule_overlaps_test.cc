/*
 * Checks which pairs of rules findScheduleOverlaps reports, and in what words and order. rules()
 * turns short text lines into rule records, and each case compares the messages for its list with
 * the expected ones. Two rules clash only when they share a weekday, a stretch of time and at
 * least one day of validity; the end time is exclusive, while the validTo date still counts.
 */
#include "core/practice/schedule_overlaps.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "core/store/json.h"

namespace quelvo::practice {
namespace {

using Messages = std::vector<std::string>;

// Rules written as "weekday start end validFrom [validTo]".
Array rules(std::initializer_list<const char*> lines) {
  Array out;
  for (const char* line : lines) {
    // Each buffer is one longer than the width given to sscanf, leaving room for the closing zero:
    // "%5s" needs 6 and "%10s" needs 11. Keep the two in step when changing either.
    char start[6] = {}, end[6] = {}, from[11] = {}, to[11] = {};
    int weekday = 0;
    // sscanf returns how many fields it filled: 4 for a line that stops at validFrom, 5 when
    // validTo follows.
    const int read = std::sscanf(line, "%d %5s %5s %10s %10s", &weekday, start, end, from, to);
    Map rule{{"weekday", Value(weekday)}, {"start", Value(start)},    {"end", Value(end)},
             {"slotMin", Value(15)},      {"maxOverbooks", Value(1)}, {"validFrom", Value(from)}};
    // Without a fifth field the rule has no validTo at all, which stands for open validity, rather
    // than an empty text.
    if (read == 5) rule.set("validTo", Value(to));
    out.push_back(Value(std::move(rule)));
  }
  return out;
}

struct OverlapCase {
  const char* what;
  Array rules;
  Messages messages;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OverlapCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const OverlapCase& c, std::ostream* out) { *out << c.what; }

class FindScheduleOverlapsTest : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(FindScheduleOverlapsTest, ReportsEachOverlappingPairOnce) {
  EXPECT_EQ(findScheduleOverlaps(GetParam().rules), GetParam().messages) << GetParam().what;
}

// On the time side, 08:00–12:00 and 12:00–16:00 only touch and give nothing, while a start at
// 11:55 shares five minutes and is reported. On the date side, a rule ending 2026-04-01 meets one
// starting that day, but one ending 2026-03-31 does not. Three rules that all clash give the pairs
// 1-2, 1-3 and 2-3.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindScheduleOverlapsTest,
    ::testing::Values(
        OverlapCase{"open validity",
                    rules({"2 09:00 13:00 2026-01-01", "2 12:00 14:00 2026-01-01"}),
                    {"Martes: 09:00–13:00 se superpone con 12:00–14:00"}},
        OverlapCase{"the earlier in the list is named first",
                    rules({"2 12:00 14:00 2026-01-01", "2 09:00 13:00 2026-01-01"}),
                    {"Martes: 12:00–14:00 se superpone con 09:00–13:00"}},
        OverlapCase{
            "touching rules", rules({"1 08:00 12:00 2026-01-01", "1 12:00 16:00 2026-01-01"}), {}},
        OverlapCase{"touching rules, the later first",
                    rules({"1 12:00 16:00 2026-01-01", "1 08:00 12:00 2026-01-01"}),
                    {}},
        OverlapCase{"five minutes in common",
                    rules({"1 08:00 12:00 2026-01-01", "1 11:55 13:00 2026-01-01"}),
                    {"Lunes: 08:00–12:00 se superpone con 11:55–13:00"}},
        OverlapCase{"one ends before the other begins",
                    rules({"2 09:00 13:00 2026-01-01 2026-03-31", "2 12:00 14:00 2026-04-01"}),
                    {}},
        OverlapCase{"the other ends before the first begins",
                    rules({"2 09:00 13:00 2026-04-01", "2 12:00 14:00 2026-01-01 2026-03-31"}),
                    {}},
        OverlapCase{"sharing one day",
                    rules({"2 09:00 13:00 2026-01-01 2026-04-01", "2 12:00 14:00 2026-04-01"}),
                    {"Martes: 09:00–13:00 se superpone con 12:00–14:00"}},
        OverlapCase{
            "other weekdays", rules({"1 09:00 13:00 2026-01-01", "2 09:00 13:00 2026-01-01"}), {}},
        OverlapCase{"one inside the other, to midnight",
                    rules({"6 00:00 24:00 2026-01-01", "6 23:00 24:00 2026-01-01"}),
                    {"Sábado: 00:00–24:00 se superpone con 23:00–24:00"}},
        OverlapCase{"every pair, in list order",
                    rules({"4 08:00 12:00 2026-01-01", "4 09:00 10:00 2026-01-01",
                           "4 09:30 11:00 2026-01-01"}),
                    {"Jueves: 08:00–12:00 se superpone con 09:00–10:00",
                     "Jueves: 08:00–12:00 se superpone con 09:30–11:00",
                     "Jueves: 09:00–10:00 se superpone con 09:30–11:00"}}));

}  // namespace
}  // namespace quelvo::practice
