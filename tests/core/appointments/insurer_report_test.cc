/*
 * Pins down the monthly report of visits per insurer, from the grouped data to its CSV and
 * spreadsheet forms. The fixture writes appointment records straight into the store, asks for the
 * report as a given caller, and flattens the answer to a short line of block names and visit ids
 * that the tests compare. The report is worked out from the store at the moment of the call, so
 * every change to a patient, an insurer or the settings has to be committed before asking. Two
 * plain tests cover the CSV field helpers with no store at all.
 */
#include "core/appointments/insurer_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appointments/practice_fixture.h"
#include "core/appointments/report_csv.h"
#include "core/appointments/report_xlsx.h"
#include "core/locale/practice_time.h"
#include "testing/xlsx_reader.h"

namespace quelvo::appointments {
namespace {

using testing::baMillis;
using testing::kPatientDni;
using testing::kPrivateDni;

class InsurerReportTest : public testing::PracticeFixture {
 protected:
  InsurerReportTest() {
    // "Ámparo" starts with an accented letter on purpose: in UTF-8 its first byte is 0xC3, above
    // "Z" (0x5A), so a plain byte comparison would put it last, while the block order test expects
    // it first.
    commit({Write::set("orgs/local/insurers/amparo", Map{{"name", "Ámparo Salud"}}),
            Write::set("orgs/local/insurers/zeta", Map{{"name", "Zeta"}})});
  }

  // An appointment as booking stores it, for p1 and the OSDE patient, attended, with `changes`
  // made; its `localDate` is its start's date in the practice zone.
  void visit(const std::string& id, int64_t start, const Map& changes = {}) {
    Map record{{"professionalId", "p1"},
               {"professionalName", "Gómez, Laura"},
               {"patientDni", kPatientDni},
               {"patientName", "Pérez, María José"},
               {"typeName", "Control"},
               {"startsAt", Timestamp::fromMillis(static_cast<double>(start))},
               {"status", "ATENDIDO"},
               {"insurerId", "osde"},
               {"insurerName", "OSDE"},
               {"memberNumber", "123-45"},
               {"copay", 1500}};
    // The changes go in before `localDate` is derived, so a changed `startsAt` carries through to
    // the day. For the same reason a `localDate` passed in `changes` is overwritten.
    for (const auto& [key, value] : changes) record.set(key, value);
    const Value* startsAt = record.find("startsAt");
    record.set("localDate", locale::isoDateOf(startsAt->asTimestamp().toMillis()));
    commit({Write::set("orgs/local/appointments/" + id, std::move(record))});
  }

  InsurerReport report(const identity::Caller& caller, const std::string& month = "2026-03",
                       std::optional<std::string> professionalId = std::nullopt,
                       bool includeAbsent = false) {
    // The request is filled by position: month, professional, absences. No professional means
    // everyone the caller may see.
    return insurerReport(db, caller, {month, std::move(professionalId), includeAbsent});
  }

  // "Block: id id · Block: id" in the report's order.
  static std::string layout(const InsurerReport& report) {
    // An empty report gives an empty string. Names, order and grouping are all in the line, so one
    // comparison checks the three together.
    std::string text;
    for (const ReportBlock& block : report.blocks) {
      if (!text.empty()) text += " · ";
      text += block.name + ":";
      for (const ReportVisit& visit : block.visits) text += " " + visit.id;
    }
    return text;
  }

  static Map privateVisit() {
    // The empty values replace the OSDE id, member number and copay set by visit(), leaving a
    // visit with no insurer; only the name "Particular" stays as text.
    return Map{{"patientDni", kPrivateDni}, {"patientName", "López, Juan"},
               {"insurerId", Value()},      {"insurerName", "Particular"},
               {"memberNumber", Value()},   {"copay", Value()}};
  }
};

TEST_F(InsurerReportTest, OnlyAttendedVisitsCountAndAbsencesWhenAsked) {
  // Each status doubles as the appointment's id, so the layout reads as the list of statuses that
  // were let in.
  const std::vector<std::string> statuses = {
      "RESERVADO",          "CONFIRMADO",           "EN_SALA", "EN_ATENCION", "ATENDIDO", "AUSENTE",
      "CANCELADO_PACIENTE", "CANCELADO_CONSULTORIO"};
  for (size_t i = 0; i < statuses.size(); ++i) {
    // Starts are 15 minutes apart, so the minute argument reaches 60 for ATENDIDO and 75 for
    // AUSENTE and carries into the next hour; the absence therefore comes second.
    visit(statuses[i], baMillis(2026, 3, 2, 9, 15 * static_cast<int>(i)),
          Map{{"status", statuses[i]}});
  }
  EXPECT_EQ(layout(report(desk)), "OSDE: ATENDIDO");
  const InsurerReport withAbsent = report(desk, "2026-03", std::nullopt, true);
  EXPECT_EQ(layout(withAbsent), "OSDE: ATENDIDO AUSENTE");
  EXPECT_EQ(withAbsent.blocks[0].visits[1].status, "Ausente");
  EXPECT_EQ(withAbsent.visits, 2u);
  // The absent visit's 1500 is added to the attended one's 1500: once absences are asked for, they
  // count in the amounts as well as in the rows.
  EXPECT_EQ(withAbsent.copay, 3000);
}

TEST_F(InsurerReportTest, BlocksByNameWithParticularLastAndVisitsByStart) {
  // Stored later visit first, so the expected "early late" can only come from sorting by start,
  // not from the order of writing.
  visit("late", baMillis(2026, 3, 9, 11));
  visit("early", baMillis(2026, 3, 2, 9));
  visit("zeta", baMillis(2026, 3, 3, 9),
        Map{{"insurerId", "zeta"}, {"insurerName", "Zeta"}, {"copay", 2500.5}});
  visit("amparo", baMillis(2026, 3, 4, 9),
        Map{{"insurerId", "amparo"}, {"insurerName", "Ámparo Salud"}});
  // This one has the earliest start, and "Particular" would sort before "Zeta" by name; it still
  // closes the report because the block without an insurer goes last.
  visit("private", baMillis(2026, 3, 1, 9), privateVisit());

  const InsurerReport answer = report(admin);
  EXPECT_EQ(layout(answer),
            "Ámparo Salud: amparo · OSDE: early late · Zeta: zeta · Particular: private");
  EXPECT_FALSE(answer.blocks.back().insurerId.has_value());
  EXPECT_EQ(answer.blocks[1].copay, 3000);
  EXPECT_EQ(answer.blocks[2].copay, 2500.5);
  // 7000.5 in all: the private visit has no copay and adds nothing. The halves are exact in
  // binary, so plain equality works.
  EXPECT_EQ(answer.copay, 1500 + 3000 + 2500.5);
  EXPECT_EQ(answer.visits, 5u);

  const ReportVisit& row = answer.blocks[1].visits[0];
  EXPECT_EQ(row.date, "02/03/2026");
  EXPECT_EQ(row.time, "09:00");
  EXPECT_EQ(row.patient, "Pérez, María José");
  EXPECT_EQ(row.dni, kPatientDni);
  EXPECT_EQ(row.memberNumber, "123-45");
  EXPECT_EQ(row.type, "Control");
  EXPECT_EQ(row.professional, "Gómez, Laura");
  EXPECT_EQ(row.status, "Atendido");
  // A missing copay stays missing in the row instead of turning into 0, and the CSV can then leave
  // the field blank.
  EXPECT_FALSE(answer.blocks[3].visits[0].copay.has_value());
}

// The visit is billed as booked: the patient's later change of insurer moves nothing, and the
// plan is the patient's only while the insurer is still the one booked.
TEST_F(InsurerReportTest, AnInsurerChangedAfterBookingKeepsTheBookedOne) {
  commit({Write::updateFields("orgs/local/patients/" + std::string(kPatientDni),
                              Map{{"plan", "310"}})});
  // The private patient gets an insurer and a plan before the visit is stored, yet the visit has
  // no insurer of its own, so "Z1" must not show up in its row.
  commit({Write::updateFields("orgs/local/patients/" + std::string(kPrivateDni),
                              Map{{"insurerId", "zeta"}, {"plan", "Z1"}})});
  visit("osde", baMillis(2026, 3, 2, 9));
  visit("wasPrivate", baMillis(2026, 3, 2, 10), privateVisit());
  // This plan is on the appointment itself, so it outlives the patient's change of insurer; the
  // "osde" visit has none and would depend on the patient's record.
  visit("planKept", baMillis(2026, 3, 2, 11), Map{{"plan", "210"}});
  commit({Write::updateFields("orgs/local/patients/" + std::string(kPatientDni),
                              Map{{"insurerId", "zeta"}, {"memberNumber", "999"}})});
  // Visits are grouped by the insurer they were booked with, but the block's title is read from
  // the insurer's current record, so a rename shows up for visits already stored.
  commit({Write::updateFields("orgs/local/insurers/osde", Map{{"name", "OSDE Binario"}})});

  const InsurerReport answer = report(desk);
  EXPECT_EQ(layout(answer), "OSDE Binario: osde planKept · Particular: wasPrivate");
  EXPECT_EQ(answer.blocks[0].visits[0].memberNumber, "123-45");
  EXPECT_EQ(answer.blocks[0].visits[0].plan, "");  // the patient is with another insurer now
  EXPECT_EQ(answer.blocks[0].visits[1].plan, "210");
  EXPECT_EQ(answer.blocks[1].visits[0].plan, "");
}

TEST_F(InsurerReportTest, WhoSeesWhichProfessionals) {
  visit("mine", baMillis(2026, 3, 2, 9));
  visit("other", baMillis(2026, 3, 2, 10),
        Map{{"professionalId", "p2"}, {"professionalName", "Ruiz, Pablo"}});
  struct Case {
    const char* name;
    identity::Caller caller;
    std::optional<std::string> asked;
    std::string expected;
    bool ownOnly;
  };
  // A professional who asks for someone else is not refused: the request is replaced by their own
  // visits and `ownOnly` tells so. Without a linked record the answer is empty, never everyone's.
  const std::vector<Case> cases = {
      {"desk, everyone", desk, std::nullopt, "OSDE: mine other", false},
      {"desk, one professional", desk, "p2", "OSDE: other", false},
      {"admin, empty means everyone", admin, "", "OSDE: mine other", false},
      {"professional", doctor, std::nullopt, "OSDE: mine", true},
      {"professional asking for another", doctor, "p2", "OSDE: mine", true},
      {"professional without a record", unlinkedDoctor, std::nullopt, "", true},
  };
  for (const Case& c : cases) {
    const InsurerReport answer = report(c.caller, "2026-03", c.asked);
    EXPECT_EQ(layout(answer), c.expected) << c.name;
    EXPECT_EQ(answer.ownOnly, c.ownOnly) << c.name;
  }
  // With this setting on, the professional sees the whole practice, as the front desk does.
  commit({Write::updateFields("orgs/local", Map{{"settings", Map{{"soloProfesional", true}}}})});
  EXPECT_EQ(layout(report(doctor)), "OSDE: mine other");
}

// 22:30 on the 31st in Buenos Aires is already April in UTC; the practice's month holds it.
TEST_F(InsurerReportTest, TheMonthIsThePracticeZones) {
  visit("lastEvening", baMillis(2026, 3, 31, 22, 30));
  visit("firstMorning", baMillis(2026, 4, 1, 0, 0));
  // 23:55 on 28 February is 02:55 UTC on 1 March, so a month cut in UTC would wrongly take this
  // visit into March.
  visit("february", baMillis(2026, 2, 28, 23, 55));
  EXPECT_EQ(layout(report(desk, "2026-03")), "OSDE: lastEvening");
  EXPECT_EQ(layout(report(desk, "2026-04")), "OSDE: firstMorning");
  EXPECT_EQ(report(desk, "2026-03").monthLabel, "marzo de 2026");
}

TEST_F(InsurerReportTest, ABadMonthIsRefused) {
  // Both shape and range are checked: a one-digit month, another separator and a full date fail,
  // and so do months 00 and 13.
  for (const char* month : {"", "2026-3", "2026-13", "2026-00", "2026/03", "2026-03-01"}) {
    EXPECT_EQ(outcome([&] { report(desk, month); }), "invalid-argument Elegí un mes válido.")
        << month;
  }
}

TEST(ReportCsvTest, TextFieldsAreGuardedAndQuoted) {
  // The apostrophe goes in before the quoting. `="x";y` first becomes `'="x";y`, then its quotes
  // are doubled and the whole is wrapped. It keeps a spreadsheet from reading the text as a
  // formula. A comma alone needs no quotes because the separator is the semicolon.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Pérez, María", "Pérez, María"},
      {"=1+1", "'=1+1"},
      {"+5491123", "'+5491123"},
      {"-2", "'-2"},
      {"@SUMA(A1)", "'@SUMA(A1)"},
      {"\tx", "'\tx"},
      {"a;b", "\"a;b\""},
      {"dijo \"hola\"", "\"dijo \"\"hola\"\"\""},
      {"=\"x\";y", "\"'=\"\"x\"\";y\""},
      {"dos\nlíneas", "\"dos\nlíneas\""},
      {"", ""},
  };
  for (const auto& [text, field] : cases) EXPECT_EQ(csvTextField(text), field) << text;
}

TEST(ReportCsvTest, AmountsHaveADecimalComma) {
  // Amounts are rounded to two decimals and lose their trailing zeros: 99.999 rounds to 100.00 and
  // is written "100", while 1234.5 keeps one decimal.
  const std::vector<std::pair<double, std::string>> cases = {
      {12500, "12500"}, {1234.5, "1234,5"}, {0.25, "0,25"}, {0, "0"}, {99.999, "100"}};
  for (const auto& [amount, text] : cases) EXPECT_EQ(csvAmount(amount), text) << amount;
}

TEST_F(InsurerReportTest, TheFileHasAMarkAHeaderAndARowPerVisit) {
  visit("one", baMillis(2026, 3, 2, 9), Map{{"patientName", "=1+1"}, {"copay", 1234.5}});
  visit("two", baMillis(2026, 3, 3, 9), privateVisit());
  // The first three bytes are the UTF-8 mark. Every row has the header's fifteen fields, so the
  // private row ends in five empty ones: the copay and the four after it. There is no total row
  // here.
  EXPECT_EQ(
      insurerReportCsv(report(desk)),
      "\xEF\xBB\xBF"
      "Obra social;Fecha;Hora;Paciente;DNI;Plan;N.º de afiliado;Tipo;Profesional;Estado;"
      "Copago;N.º de orden;Token;Autorización;Falta\r\n"
      "OSDE;02/03/2026;09:00;'=1+1;30111222;;123-45;Control;Gómez, Laura;Atendido;1234,5;;;;\r\n"
      "Particular;03/03/2026;09:00;López, Juan;30111333;;;Control;Gómez, Laura;Atendido;;;;;\r\n");
}

}  // namespace
}  // namespace quelvo::appointments

namespace quelvo::appointments {
namespace {

TEST_F(InsurerReportTest, TheSpreadsheetHoldsTheRowsAsDatesTimesAndAmounts) {
  visit("one", baMillis(2026, 3, 2, 9, 30),
        Map{{"patientName", "=1+1"}, {"copay", 1234.5}, {"plan", "210"}, {"orderNumber", "77"}});
  visit("two", baMillis(2026, 3, 3, 9), privateVisit());
  const std::string read = testing::readXlsx(insurerReportXlsx(report(desk), "Consultorio Sur"));
  // In the reader's notation the letter is the cell's type, "@" precedes its number format and "-"
  // is an empty cell; empty cells at the end of a row are left out. "=1+1" carries no apostrophe
  // because the cell is typed as text. The visit without a copay counts as 0 in the per-insurer
  // sheet.
  EXPECT_EQ(read,
            "# Prestaciones\n"
            "s:Prestaciones por obra social\ns:Consultorio Sur\ns:Marzo de 2026\n\n"
            "s:Obra social\ts:Fecha\ts:Hora\ts:Paciente\ts:DNI\ts:Plan\ts:N.º de afiliado\t"
            "s:Tipo\ts:Profesional\ts:Estado\ts:Copago\ts:N.º de orden\ts:Token\ts:Autorización\t"
            "s:Falta\n"
            "s:OSDE\td:2026-03-02@dd/mm/yyyy\tt:09:30@hh:mm\ts:=1+1\ts:30111222\ts:210\ts:123-45\t"
            "s:Control\ts:Gómez, Laura\ts:Atendido\tn:1234.5@#,##0.00\ts:77\n"
            "s:Particular\td:2026-03-03@dd/mm/yyyy\tt:09:00@hh:mm\ts:López, Juan\ts:30111333\t-\t"
            "-\ts:Control\ts:Gómez, Laura\ts:Atendido\n"
            "s:Total\t-\t-\ts:2 prestaciones\t-\t-\t-\t-\t-\t-\tn:1234.5@#,##0.00\n"
            "# Por obra social\n"
            "s:Prestaciones por obra social\ns:Consultorio Sur\ns:Marzo de 2026\n\n"
            "s:Obra social\ts:Prestaciones\ts:Copagos\ts:Sin N.º de afiliado\ts:Sin orden\t"
            "s:Sin token\ts:Sin autorización\ts:Les falta algo\n"
            "s:OSDE\tn:1@0\tn:1234.5@#,##0.00\tn:0@0\tn:0@0\tn:0@0\tn:0@0\tn:0@0\n"
            "s:Particular\tn:1@0\tn:0@#,##0.00\tn:0@0\tn:0@0\tn:0@0\tn:0@0\tn:0@0\n"
            "s:Total\tn:2@0\tn:1234.5@#,##0.00\t-\t-\t-\t-\tn:0@0\n");
}

}  // namespace
}  // namespace quelvo::appointments
