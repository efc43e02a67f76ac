/*
 * Checks the messages validateScheduleRule gives for a single rule and the last day lastDayOf
 * reads from it. Both start from mondayRule(), a valid rule with some fields replaced, added or
 * removed, so a message can be traced to the fields its case names. The table also fixes the order
 * of the checks: weekday, time format, five-minute step, start before end, slot length, overbooks,
 * then the two dates. A malformed time stops everything after it, but a bad weekday does not.
 */
#include "core/practice/schedule_rule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/store/json.h"

namespace quelvo::practice {
namespace {

using Messages = std::vector<std::string>;

// A valid Monday morning with `changes` applied; a change to the text "<sin dato>" leaves the
// field out.
Map mondayRule(const char* changes) {
  // The base has no validTo, so it is open-ended, and its empty room is accepted: the "{}" case
  // expects no messages.
  Map rule =
      decodeDocument(R"({"weekday":1,"start":"09:00","end":"13:00","slotMin":15,"maxOverbooks":1,)"
                     R"("room":"","validFrom":"2026-03-01"})");
  for (const auto& [name, value] : decodeDocument(changes)) {
    // The type is tested first because changes also hold numbers and null, such as
    // "maxOverbooks":null, and only a text can be the marker.
    if (value.isString() && value.asString() == "<sin dato>") {
      // A missing field is a different input from "" or null, and an overriding JSON object has no
      // way to express it, hence the marker.
      rule.erase(name);
    } else {
      rule.set(name, value);
    }
  }
  return rule;
}

// The changes are a whole JSON object, braces included, so a case that alters nothing is "{}" and
// not an empty text.
struct RuleCase {
  const char* changes;
  Messages messages;
};

class ValidateScheduleRuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(ValidateScheduleRuleTest, GivesTheMessagesInOrder) {
  // Compares whole lists, so an extra, missing or swapped message fails the case; the changes are
  // printed to identify it.
  EXPECT_EQ(validateScheduleRule(mondayRule(GetParam().changes)), GetParam().messages)
      << GetParam().changes;
}

// Limits are tested on both sides: slots of 5 and 120 pass while 0 and 125 fail, 0 and 20
// overbooks pass while -1 and 21 fail, and an end of 24:00 passes while 24:05 is malformed. A
// validTo equal to validFrom passes as a one-day rule, though the message says "posterior". In the
// last case 10:02 breaks the five-minute step and also lies after 10:00, so both messages appear,
// followed by those for slot 3, 30 overbooks and the two unreadable dates.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValidateScheduleRuleTest,
    ::testing::Values(
        RuleCase{"{}", {}},
        RuleCase{R"({"end":"24:00","validTo":"2026-03-01"})", {}},  // to midnight; one day
        RuleCase{R"({"validTo":""})", {}},                          // cleared: no end
        RuleCase{R"({"weekday":0,"slotMin":5,"maxOverbooks":0})", {}},
        RuleCase{R"({"weekday":6,"slotMin":120,"maxOverbooks":20})", {}},
        // The weekday names the day in every message, or its number when out of range.
        RuleCase{R"({"weekday":3,"start":"13:00","end":"09:00"})",
                 {"Miércoles 13:00–09:00: el fin debe ser posterior al inicio"}},
        RuleCase{R"({"start":"13:00","end":"09:00"})",
                 {"Lunes 13:00–09:00: el fin debe ser posterior al inicio"}},
        RuleCase{R"({"start":"09:00","end":"09:00"})",
                 {"Lunes 09:00–09:00: el fin debe ser posterior al inicio"}},
        RuleCase{R"({"weekday":7,"slotMin":7})",
                 {"Día inválido",
                  "día 7: la duración del turno debe ser de 5 a 120 minutos, "
                  "múltiplo de 5"}},
        RuleCase{R"({"weekday":1.5})", {"Día inválido"}},
        RuleCase{R"({"weekday":-1,"start":"7:00"})",
                 {"Día inválido", "día -1: horario con formato inválido"}},
        // A time that is not "HH:mm" ends the checks of the rule.
        RuleCase{R"({"start":"7:00","slotMin":7,"maxOverbooks":50,"validFrom":"ayer"})",
                 {"Lunes: horario con formato inválido"}},
        RuleCase{R"({"end":"25:00"})", {"Lunes: horario con formato inválido"}},
        RuleCase{R"({"end":"12:60"})", {"Lunes: horario con formato inválido"}},
        RuleCase{R"({"end":"24:05"})", {"Lunes: horario con formato inválido"}},
        RuleCase{R"({"start":""})", {"Lunes: horario con formato inválido"}},
        RuleCase{R"({"end":"<sin dato>"})", {"Lunes: horario con formato inválido"}},
        RuleCase{R"({"start":900})", {"Lunes: horario con formato inválido"}},
        RuleCase{R"({"start":"09:03"})", {"Lunes: los horarios deben ser múltiplos de 5 minutos"}},
        RuleCase{R"({"start":"09:03","end":"09:01"})",
                 {"Lunes: los horarios deben ser múltiplos de 5 minutos",
                  "Lunes 09:03–09:01: el fin debe ser posterior al inicio"}},
        RuleCase{R"({"slotMin":0})",
                 {"Lunes: la duración del turno debe ser de 5 a 120 minutos, múltiplo de 5"}},
        RuleCase{R"({"slotMin":125})",
                 {"Lunes: la duración del turno debe ser de 5 a 120 minutos, múltiplo de 5"}},
        RuleCase{R"({"slotMin":12.5})",
                 {"Lunes: la duración del turno debe ser de 5 a 120 minutos, múltiplo de 5"}},
        RuleCase{R"({"slotMin":"15"})",
                 {"Lunes: la duración del turno debe ser de 5 a 120 minutos, múltiplo de 5"}},
        RuleCase{R"({"maxOverbooks":21})", {"Lunes: sobreturnos entre 0 y 20"}},
        RuleCase{R"({"maxOverbooks":-1})", {"Lunes: sobreturnos entre 0 y 20"}},
        RuleCase{R"({"maxOverbooks":1.5})", {"Lunes: sobreturnos entre 0 y 20"}},
        RuleCase{R"({"maxOverbooks":null})", {"Lunes: sobreturnos entre 0 y 20"}},
        RuleCase{R"({"validFrom":"2026-3-01"})", {"Lunes: fecha \"desde\" inválida"}},
        RuleCase{R"({"validFrom":""})", {"Lunes: fecha \"desde\" inválida"}},
        RuleCase{R"({"validFrom":"<sin dato>"})", {"Lunes: fecha \"desde\" inválida"}},
        RuleCase{R"({"validTo":"2026-02-28"})",
                 {"Lunes: la fecha \"hasta\" debe ser posterior a \"desde\""}},
        RuleCase{R"({"validTo":"31/12/2026"})",
                 {"Lunes: la fecha \"hasta\" debe ser posterior a \"desde\""}},
        // Everything wrong at once, in the order of the checks.
        RuleCase{R"({"weekday":9,"start":"10:02","end":"10:00","slotMin":3,"maxOverbooks":30,)"
                 R"("validFrom":"x","validTo":"y"})",
                 {"Día inválido", "día 9: los horarios deben ser múltiplos de 5 minutos",
                  "día 9 10:02–10:00: el fin debe ser posterior al inicio",
                  "día 9: la duración del turno debe ser de 5 a 120 minutos, múltiplo de 5",
                  "día 9: sobreturnos entre 0 y 20", "día 9: fecha \"desde\" inválida",
                  "día 9: la fecha \"hasta\" debe ser posterior a \"desde\""}}));

// A validTo that is empty and one that is absent both mean no end, and give 9999-12-31. Written as
// year, month and day, that date also sorts as text after any earlier four-digit-year date.
TEST(ScheduleRuleTest, LastDayIsTheEndDateOrForever) {
  EXPECT_EQ(lastDayOf(mondayRule(R"({"validTo":"2026-04-30"})")), "2026-04-30");
  EXPECT_EQ(lastDayOf(mondayRule(R"({"validTo":""})")), "9999-12-31");
  EXPECT_EQ(lastDayOf(mondayRule("{}")), "9999-12-31");
}

}  // namespace
}  // namespace quelvo::practice
