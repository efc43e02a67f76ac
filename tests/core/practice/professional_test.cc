/*
 * Runs validateProfessional over a table of cases. Each case gives a few JSON fields,
 * professional() lays them over a complete record that yields no messages, and the result must
 * equal the expected list in text, number and order. So whatever a case reports comes from its own
 * fields. The schedule constants are single rules that schedule() joins into one "schedule" field,
 * which lets several cases share them.
 */
#include "core/practice/professional.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/store/json.h"

namespace quelvo::practice {
namespace {

using Messages = std::vector<std::string>;

// Shares 12:00 to 13:00 with kTuesdayNoon on the same weekday and from the same validity date, so
// the two clash as a pair though neither draws a message by itself. The adjacent raw literals join
// into one JSON object.
constexpr char kTuesdayNine[] =
    R"({"weekday":2,"start":"09:00","end":"13:00","slotMin":15,"maxOverbooks":1,)"
    R"("validFrom":"2026-03-01"})";
constexpr char kTuesdayNoon[] =
    R"({"weekday":2,"start":"12:00","end":"14:00","slotMin":15,"maxOverbooks":1,)"
    R"("validFrom":"2026-03-01"})";
// Only the slot length is wrong: 7 lies within 5 to 120 but is not a multiple of 5. Weekday 3
// makes its message start with "Miércoles", which tells it apart from the Tuesday rules.
constexpr char kBadSlot[] =
    R"({"weekday":3,"start":"09:00","end":"13:00","slotMin":7,"maxOverbooks":1,)"
    R"("validFrom":"2026-03-01"})";

// A complete professional with `changes` applied, written as a JSON object's fields.
Map professional(const std::string& changes) {
  Map record = decodeDocument(
      R"({"firstName":"Laura","lastName":"Gómez","specialties":["Clínica"],"color":"#0f766e",)"
      R"("onlineBooking":true,"active":true,"schedule":[],"insurers":{}})");
  // The braces are added here, so a case lists bare fields and "" becomes "{}", which changes
  // nothing. A field is replaced whole, not merged: a case's "insurers" takes the place of the
  // empty one.
  for (const auto& [name, value] : decodeDocument("{" + changes + "}")) record.set(name, value);
  return record;
}

// Returns a bare field without outer braces, so a case can put other fields before or after it, as
// long as it supplies the comma between them.
std::string schedule(std::initializer_list<const char*> rules) {
  std::string text = R"("schedule":[)";
  for (const char* rule : rules) text += std::string(rule) + ",";
  // Drops the comma after the last rule. With no rules the last character is the opening bracket,
  // which must stay.
  if (rules.size() > 0) text.pop_back();
  return text + "]";
}

struct ProfessionalCase {
  std::string changes;
  Messages messages;
};

class ValidateProfessionalTest : public ::testing::TestWithParam<ProfessionalCase> {};

TEST_P(ValidateProfessionalTest, GivesTheMessagesInOrder) {
  EXPECT_EQ(validateProfessional(professional(GetParam().changes)), GetParam().messages)
      << GetParam().changes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ValidateProfessionalTest,
    ::testing::Values(
        ProfessionalCase{"", {}},
        ProfessionalCase{
            R"("firstName":"","lastName":"","specialties":[])",
            {"Falta el nombre", "Falta el apellido", "Cargá al menos una especialidad"}},
        // Set up without a specialty: it cannot be saved until one is typed.
        ProfessionalCase{R"("specialties":[])", {"Cargá al menos una especialidad"}},
        ProfessionalCase{R"("color":"#12345g")", {"Color inválido"}},
        ProfessionalCase{R"("color":"0f766e")", {"Color inválido"}},
        ProfessionalCase{R"("color":5)", {"Color inválido"}},
        ProfessionalCase{R"("color":"#ABCdef")", {}},
        ProfessionalCase{R"("color":"")", {}},  // not given: not stored
        // Overlaps are reported only when nothing else is wrong.
        ProfessionalCase{schedule({kTuesdayNine, kTuesdayNoon}),
                         {"Martes: 09:00–13:00 se superpone con 12:00–14:00"}},
        ProfessionalCase{schedule({kTuesdayNine, kTuesdayNoon, kBadSlot}),
                         {"Miércoles: la duración del turno debe ser de 5 a 120 minutos, "
                          "múltiplo de 5"}},
        ProfessionalCase{R"("firstName":"",)" + schedule({kTuesdayNine, kTuesdayNoon}),
                         {"Falta el nombre"}},
        // Each rule's messages, in list order, after the general ones.
        ProfessionalCase{R"("lastName":"",)" + schedule({kBadSlot, kBadSlot}),
                         {"Falta el apellido",
                          "Miércoles: la duración del turno debe ser de 5 a 120 minutos, "
                          "múltiplo de 5",
                          "Miércoles: la duración del turno debe ser de 5 a 120 minutos, "
                          "múltiplo de 5"}},
        // Copays come last, even after an overlap.
        ProfessionalCase{
            schedule({kTuesdayNine, kTuesdayNoon}) +
                R"(,"insurers":{"osde":{"name":"OSDE","copay":-1}})",
            {"Martes: 09:00–13:00 se superpone con 12:00–14:00", "Copago inválido para OSDE"}},
        ProfessionalCase{R"("insurers":{"osde":{"name":"OSDE","copay":0},)"
                         R"("pami":{"name":"PAMI","copay":1500.5,"notes":"bono"},)"
                         R"("ioma":{"name":"IOMA"}})",
                         {}},
        ProfessionalCase{R"("insurers":{"osde":{"name":"OSDE","copay":"100"},)"
                         R"("x1":{"name":"","copay":null},"pami":{"name":"PAMI","copay":-0.5}})",
                         {"Copago inválido para OSDE", "Copago inválido para x1",
                          "Copago inválido para PAMI"}}));

}  // namespace
}  // namespace quelvo::practice
