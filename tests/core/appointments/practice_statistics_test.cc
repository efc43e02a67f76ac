/*
 * Compares practiceStatistics with figures worked out by hand for eleven appointments. The fixture
 * writes those records straight into the store, week() asks for the same range as different
 * callers, and line() and rows() flatten the result into text so that one comparison covers a
 * whole table. The remaining tests check who may see which figures, which date ranges are refused,
 * and how the ratios appear in the answer sent out. A change to any record shifts several expected
 * texts at once.
 */
#include "core/appointments/practice_statistics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appointments/practice_fixture.h"

namespace quelvo::appointments {
namespace {

using testing::baMillis;
using testing::kPatientDni;
using testing::kPrivateDni;

// A week of March 2026 worked out by hand. p1 and p2 work Mondays 09:00–13:00 (the fixture's
// rule); Monday 9 is a holiday, so the week has 2 × 240 working minutes, all on Monday 2.
//
//   #  day   prof  time         status                 insurer  holds time in the rules
//   1  02    p1    09:00–09:30  ATENDIDO               OSDE     30
//   2  02    p1    09:30–09:45  AUSENTE                OSDE     15
//   3  02    p1    10:00–10:15  CANCELADO_PACIENTE     —        (cancelled)
//   4  02    p1    10:15–10:30  moved elsewhere        OSDE     (moved: not given)
//   5  02    p1    12:45–13:15  ATENDIDO               —        15 (the rule ends at 13:00)
//   6  02    p1    11:00–11:15  ATENDIDO, overbook     —        (an overbook)
//   7  02    p2    09:00–09:20  RESERVADO              OSDE     20
//   8  02    p2    10:00–10:15  CANCELADO_CONSULTORIO  —        (cancelled)
//   9  03    p1    09:00–09:15  AUSENTE                —        (no rule on Tuesdays)
//  10  09    p1    09:00–09:15  ATENDIDO               —        (a holiday)
//  11  11    p1    09:00–09:15  ATENDIDO               —        outside the range
class PracticeStatisticsTest : public testing::PracticeFixture {
 protected:
  PracticeStatisticsTest() {
    // Replaces the fixture's holiday document. If Monday 9 were not a holiday, p1 and p2 would
    // each gain 240 working minutes and the total would be 960, not 480.
    commit({Write::set("holidays/2026", Map{{"dates", Map{{"2026-03-09", "Feriado de prueba"}}}})});
    add("1", "p1", 2, 9, 0, 30, "ATENDIDO", true);
    add("2", "p1", 2, 9, 30, 15, "AUSENTE", true);
    add("3", "p1", 2, 10, 0, 15, "CANCELADO_PACIENTE", false);
    // The status says cancelled by the practice, but movedTo takes precedence: the record counts
    // under moved and not under cancelledByPractice.
    add("4", "p1", 2, 10, 15, 15, "CANCELADO_CONSULTORIO", true, {{"movedTo", "x"}});
    add("5", "p1", 2, 12, 45, 30, "ATENDIDO", false);
    add("6", "p1", 2, 11, 0, 15, "ATENDIDO", false, {{"isOverbook", true}});
    add("7", "p2", 2, 9, 0, 20, "RESERVADO", true);
    add("8", "p2", 2, 10, 0, 15, "CANCELADO_CONSULTORIO", false);
    add("9", "p1", 3, 9, 0, 15, "AUSENTE", false);
    add("10", "p1", 9, 9, 0, 15, "ATENDIDO", false);
    add("11", "p1", 11, 9, 0, 15, "ATENDIDO", false);
  }

  void add(const std::string& id, const std::string& professionalId, unsigned day, int hour,
           int minute, int length, const std::string& status, bool osde, const Map& more = {}) {
    // The record is stored without going through booking, so no booking rule is applied to times
    // such as a holiday or the stretch past 13:00.
    const int64_t start = baMillis(2026, 3, day, hour, minute);
    // localDate is built from the same day as startsAt and padded to two digits, so day 2 gives
    // "2026-03-02", the form used for the range's own dates.
    Map record{{"professionalId", professionalId},
               {"professionalName", professionalId == "p1" ? "Gómez, Laura" : "Ruiz, Pablo"},
               {"patientDni", osde ? kPatientDni : kPrivateDni},
               {"startsAt", Timestamp::fromMillis(static_cast<double>(start))},
               {"endsAt", Timestamp::fromMillis(static_cast<double>(start + length * 60'000))},
               {"localDate", "2026-03-" + std::string(day < 10 ? "0" : "") + std::to_string(day)},
               {"status", status},
               {"isOverbook", false},
               {"insurerId", osde ? Value("osde") : Value()},
               {"insurerName", osde ? "OSDE" : "Particular"}};
    // Applied last, so an entry can replace a default, as isOverbook does for record 6, or add a
    // field, as movedTo does for record 4.
    for (const auto& [key, value] : more) record.set(key, value);
    commit({Write::set("orgs/local/appointments/" + id, std::move(record))});
  }

  PracticeStatistics week(const identity::Caller& caller,
                          std::optional<std::string> professionalId = std::nullopt) {
    // The range runs past the first week to take in the holiday on Monday 9, and ends before
    // record 11.
    return practiceStatistics(db, caller, {"2026-03-02", "2026-03-10", std::move(professionalId)});
  }

  // "given attended absent byPatient byPractice pending moved · booked/working".
  static std::string line(const Figures& f) {
    return std::to_string(f.given) + " " + std::to_string(f.attended) + " " +
           std::to_string(f.absent) + " " + std::to_string(f.cancelledByPatient) + " " +
           std::to_string(f.cancelledByPractice) + " " + std::to_string(f.pending) + " " +
           std::to_string(f.moved) + " · " + std::to_string(f.bookedMinutes) + "/" +
           std::to_string(f.workingMinutes);
  }
  static std::string rows(const std::vector<FiguresRow>& list) {
    std::string text;
    for (const FiguresRow& row : list) {
      if (!text.empty()) text += " | ";
      text += row.name + ": " + line(row.figures);
    }
    return text;
  }
};

TEST_F(PracticeStatisticsTest, TheWeekAddsUpAsWorkedOutByHand) {
  const PracticeStatistics figures = week(admin);
  // The nine given are the next five figures added up, 4 + 2 + 1 + 1 + 1, and the moved one stands
  // apart. Booked minutes come from records 1, 2, 5 and 7: 30 + 15 + 15 + 20 = 80.
  EXPECT_EQ(line(figures.totals), "9 4 2 1 1 1 1 · 80/480");
  EXPECT_DOUBLE_EQ(*occupancyOf(figures.totals), 80.0 / 480);
  // The divisor is the settled appointments, four attended plus two absent. Cancelled and pending
  // ones are left out.
  EXPECT_DOUBLE_EQ(*absenceRateOf(figures.totals), 2.0 / 6);
  EXPECT_EQ(rows(figures.byMonth), "Marzo de 2026: 9 4 2 1 1 1 1 · 80/480");
  EXPECT_EQ(rows(figures.byProfessional),
            "Gómez, Laura: 7 4 2 1 0 0 1 · 60/240 | Ruiz, Pablo: 2 0 0 0 1 1 0 · 20/240");
  // Working time belongs to a professional, not to an insurer, so these rows carry no minutes at
  // all.
  EXPECT_EQ(rows(figures.byInsurer), "OSDE: 3 1 1 0 0 1 1 · 0/0 | Particular: 6 3 1 1 1 0 0 · 0/0");
  // All seven weekdays are listed, even those with nothing. Monday's eight include record 10,
  // given on the holiday, though it adds no minutes.
  EXPECT_EQ(rows(figures.byWeekday),
            "Lunes: 8 4 1 1 1 1 1 · 80/480 | Martes: 1 0 1 0 0 0 0 · 0/0 | "
            "Miércoles: 0 0 0 0 0 0 0 · 0/0 | Jueves: 0 0 0 0 0 0 0 · 0/0 | "
            "Viernes: 0 0 0 0 0 0 0 · 0/0 | Sábado: 0 0 0 0 0 0 0 · 0/0 | "
            "Domingo: 0 0 0 0 0 0 0 · 0/0");
  // Records are counted under the hour they start in. At 09:00 the booked minutes are 30 + 15 + 20
  // = 65 out of 60 for each of two professionals. Record 5 runs to 13:15 but opens no 13:00 row.
  EXPECT_EQ(rows(figures.byHour),
            "09:00: 5 2 2 0 0 1 0 · 65/120 | 10:00: 2 0 0 1 1 0 1 · 0/120 | "
            "11:00: 1 1 0 0 0 0 0 · 0/120 | 12:00: 1 1 0 0 0 0 0 · 15/120");
  std::string cells;
  for (const AbsenceCell& cell : figures.absences) {
    cells += std::to_string(cell.weekday) + "@" + std::to_string(cell.hour) + "=" +
             std::to_string(cell.absent) + "/" + std::to_string(cell.settled) + " ";
  }
  // Monday is weekday 1. Its 09:00 cell has records 1, 2 and 10 settled, one of them absent.
  // Monday 10:00 has no cell, because nothing there was attended or missed.
  EXPECT_EQ(cells, "1@9=1/3 1@11=0/1 1@12=0/1 2@9=1/1 ");
}

TEST_F(PracticeStatisticsTest, AProfessionalSeesOnlyTheirOwnAndTheFrontDeskNone) {
  // The doctor is linked to p1, so asking for p2 is not an error: the answer is p1's figures all
  // the same.
  EXPECT_EQ(line(week(doctor, "p2").totals), "7 4 2 1 0 0 1 · 60/240");
  EXPECT_TRUE(week(doctor).ownOnly);
  // A doctor with no linked professional gets zeros, unlike the front desk, which is refused.
  EXPECT_EQ(line(week(unlinkedDoctor).totals), "0 0 0 0 0 0 0 · 0/0");
  EXPECT_EQ(line(week(admin, "p2").totals), "2 0 0 0 1 1 0 · 20/240");
  EXPECT_EQ(outcome([&] { week(desk); }),
            std::string("permission-denied ") + kStatisticsNotAllowedMessage);
}

TEST_F(PracticeStatisticsTest, TheRangeIsChecked) {
  const std::vector<std::pair<StatisticsRequest, std::string>> cases = {
      {{"2026-03-10", "2026-03-02", {}}, kReversedRangeMessage},
      {{"2026-02-30", "2026-03-02", {}}, kBadRangeMessage},
      {{"", "2026-03-02", {}}, kBadRangeMessage},
      {{"2023-01-01", "2026-03-02", {}}, kLongRangeMessage},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome([&] { practiceStatistics(db, admin, c.first); }),
              std::string("invalid-argument ") + c.second)
        << c.first.from;
  }
  // Three full calendar years, 366 + 365 + 365 = 1096 days, are accepted, while the refused case
  // that starts on 2023-01-01 spans more than three years and two months.
  EXPECT_EQ(outcome([&] {
              practiceStatistics(db, admin, {"2024-01-01", "2026-12-31", {}});
            }),
            "ok");
}

TEST_F(PracticeStatisticsTest, TheAnswerCarriesTheRatios) {
  const Value answer = practiceStatisticsValue(week(admin));
  // A reference into answer, which therefore has to stay a named variable for the rest of the
  // test.
  const Map& totals = answer.asMap().find("totals")->asMap();
  EXPECT_DOUBLE_EQ(totals.find("occupancy")->asNumber(), 80.0 / 480);
  EXPECT_DOUBLE_EQ(totals.find("absenceRate")->asNumber(), 2.0 / 6);
  const Array& insurers = answer.asMap().find("byInsurer")->asArray();
  // With zero working minutes there is no ratio to give, so the field is null and not 0.
  EXPECT_TRUE(insurers[0].asMap().find("occupancy")->isNull());
  EXPECT_EQ(encodeValue(*answer.asMap().find("absences")->asArray()[0].asMap().find("settled")),
            "3");
}

}  // namespace
}  // namespace quelvo::appointments
