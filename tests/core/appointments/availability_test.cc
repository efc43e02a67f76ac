/*
 * Checks which starts getAvailability offers for one day and which day nextAvailableDay finds,
 * using a practice where p1 works Mondays from 09:00 to 13:00 in steps of 15 minutes. A test
 * changes the schedule, exceptions, appointments or clock, then asks through ask() or clocks() and
 * compares the starts. The clock is an input like the rest, since starts that are not after it are
 * left out. Refusals are compared as one text, the code followed by the message.
 */
#include "core/appointments/availability.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "appointments/practice_fixture.h"

namespace quelvo::appointments {
namespace {

using testing::baMillis;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

class AvailabilityTest : public testing::PracticeFixture {
 protected:
  // Asks for p1 on 2026-03-02 unless the request says otherwise; fields as a page sends them.
  Map ask(Map request) {
    // The defaults go in only when the key is absent, so a test can still send an empty
    // professionalId and see it refused.
    if (!request.contains("professionalId")) request.set("professionalId", "p1");
    if (!request.contains("date")) request.set("date", "2026-03-02");
    AvailabilityRequest typed{text(request, "professionalId"), text(request, "date"), std::nullopt,
                              deferred<double>(request, "durationMin")};
    // Left unset when not sent, because no type and an unknown type differ: the first falls back
    // to another length, the second is refused.
    if (request.contains("typeId")) typed.typeId = text(request, "typeId");
    return getAvailability(db, typed, clock.nowMillis()).asMap();
  }
  // The offered starts as "HH:mm" (all on 2026-03-02 at -03:00).
  std::vector<std::string> clocks(Map request) {
    std::vector<std::string> out;
    // Kept in a variable, as the loop below refers into it.
    const Map answer = ask(std::move(request));
    for (const Value& slot : answer.find("slots")->asArray()) {
      const std::string& text = slot.asString();
      // In "2026-03-02T09:00:00-03:00" the first 11 characters are the date with its T, the next 5
      // the time and the rest seconds and offset. Checking both ends here lets the tests compare
      // bare times without missing a wrong day or zone.
      EXPECT_EQ(text.substr(0, 11), "2026-03-02T");
      EXPECT_EQ(text.substr(16), ":00-03:00");
      out.push_back(text.substr(11, 5));
    }
    return out;
  }
  // Writes the row directly instead of booking, so a test can plant any status and any time,
  // including those of visits that are already over.
  void bookRaw(const std::string& id, int hour, int minute, int length, std::string status,
               bool overbook = false) {
    const int64_t start = baMillis(2026, 3, 2, hour, minute);
    commit({Write::set("orgs/local/appointments/" + id,
                       Map{{"professionalId", "p1"},
                           {"startsAt", Timestamp::fromMillis(static_cast<double>(start))},
                           {"endsAt", Timestamp::fromMillis(static_cast<double>(
                                          start + length * testing::kMinuteMillis))},
                           {"localDate", "2026-03-02"},
                           {"status", std::move(status)},
                           {"isOverbook", overbook}})});
  }
};

TEST_F(AvailabilityTest, AnswersIsoStartsWithTheZoneOffsetWhateverTheComputerZone) {
  testing::ZoneOverride zone("Asia/Tokyo");
  const Map answer = ask({{"durationMin", 60}});
  EXPECT_FALSE(answer.contains("closedReason"));
  const Array& slots = answer.find("slots")->asArray();
  ASSERT_FALSE(slots.empty());
  EXPECT_EQ(slots.front().asString(), "2026-03-02T09:00:00-03:00");
  // The last start is 12:00 because 60 minutes must end by 13:00.
  EXPECT_EQ(slots.back().asString(), "2026-03-02T12:00:00-03:00");
}

TEST_F(AvailabilityTest, AHolidayIsClosedWithItsName) {
  // 2026-12-25 is a Friday, when p1 does not normally work. The rule for day 5 gives the day
  // hours, so that the holiday alone is what empties it.
  commit({Write::update(
      "orgs/local/professionals/p1",
      {FieldUpdate{{"schedule"}, Array{testing::scheduleRule(5, "09:00", "13:00")}}})});
  const Map answer = ask({{"date", "2026-12-25"}});
  EXPECT_THAT(answer.find("slots")->asArray(), IsEmpty());
  EXPECT_EQ(answer.find("closedReason")->asString(), "Feriado: Navidad");
}

TEST_F(AvailabilityTest, LengthComesFromTheTypeThenTheRequestThenFifteen) {
  // Four hours in steps of 15 minutes give 16 starts. With 30 minutes the step stays 15 but 12:45
  // no longer fits, leaving 15. The type "control" keeps all 16 although the request says 30, so
  // the type's length wins.
  EXPECT_EQ(clocks({}).size(), 16u);
  EXPECT_EQ(clocks({{"durationMin", 30}}).size(), 15u);
  EXPECT_EQ(clocks({{"typeId", "larga"}}).size(), 15u);
  EXPECT_EQ(clocks({{"typeId", "control"}, {"durationMin", 30}}).size(), 16u);
  EXPECT_EQ(clocks({}).front(), "09:00");
  EXPECT_EQ(clocks({}).back(), "12:45");
  EXPECT_EQ(clocks({{"durationMin", 30}}).back(), "12:30");
  // The type's professional is not checked here: p2's 20-minute type fits up to 12:30.
  EXPECT_EQ(clocks({{"typeId", "ajena"}}).back(), "12:30");
}

TEST_F(AvailabilityTest, LiveAppointmentsAreBusyAndTouchingIsFree) {
  bookRaw("a1", 10, 0, 15, "RESERVADO");
  // The appointment takes 10:00 to 10:15. A visit from 09:30 ends exactly when it begins and one
  // from 10:15 begins exactly when it ends, so both are offered; 09:45 would run into it.
  const auto starts = clocks({{"durationMin", 30}});
  EXPECT_THAT(starts, ::testing::Contains("09:30"));
  EXPECT_THAT(starts, Not(::testing::Contains("09:45")));
  EXPECT_THAT(starts, Not(::testing::Contains("10:00")));
  EXPECT_THAT(starts, ::testing::Contains("10:15"));
}

TEST_F(AvailabilityTest, CancelledAndOverbookAppointmentsBlockNothing) {
  bookRaw("a1", 9, 0, 15, "CANCELADO_CONSULTORIO");
  bookRaw("a2", 9, 15, 15, "CANCELADO_PACIENTE");
  bookRaw("a3", 9, 30, 15, "RESERVADO", /*overbook=*/true);
  bookRaw("a4", 9, 45, 15, "AUSENTE");
  bookRaw("a5", 10, 0, 15, "ATENDIDO");
  const auto starts = clocks({});
  // Of 16 starts two are lost, 09:45 and 10:00: AUSENTE and ATENDIDO still hold their time, while
  // both cancelled statuses and the overbooked one leave theirs free.
  EXPECT_EQ(starts.size(), 14u);
  EXPECT_EQ(std::vector<std::string>(starts.begin(), starts.begin() + 4),
            (std::vector<std::string>{"09:00", "09:15", "09:30", "10:15"}));
}

TEST_F(AvailabilityTest, OnlyStartsAfterNowAreOffered) {
  // At exactly 10:00 the 10:00 start is already gone; one millisecond earlier it is still offered.
  clock.set(baMillis(2026, 3, 2, 10, 0));
  EXPECT_EQ(clocks({}).front(), "10:15");
  clock.set(baMillis(2026, 3, 2, 10, 0) - 1);
  EXPECT_EQ(clocks({}).front(), "10:00");
}

TEST_F(AvailabilityTest, ARuleEndingAt2400OffersAStartEndingAtMidnight) {
  // "24:00" is the end of the same day, so 23:30 plus 30 minutes just fits.
  setSchedule("p1", {testing::scheduleRule(1, "22:00", "24:00", 30)});
  EXPECT_THAT(clocks({{"durationMin", 30}}), ElementsAre("22:00", "22:30", "23:00", "23:30"));
}

TEST_F(AvailabilityTest, ExtraHoursStepByTheLength) {
  // With the weekly hours removed, every start comes from the exception. It has no step of its
  // own, so the starts advance by the length asked for: 30 minutes from 14:00, the last ending at
  // 16:00.
  setSchedule("p1", {});
  addException("x1", "EXTRA", baMillis(2026, 3, 2, 14), baMillis(2026, 3, 2, 16));
  EXPECT_THAT(clocks({{"durationMin", 30}}), ElementsAre("14:00", "14:30", "15:00", "15:30"));
}

TEST_F(AvailabilityTest, BlocksRemoveOverlappingStartsOnly) {
  addException("b1", "BLOQUEO", baMillis(2026, 3, 2, 11), baMillis(2026, 3, 2, 12));
  const auto starts = clocks({{"durationMin", 30}});
  // The block runs from 11:00 to 12:00. A visit from 10:30 ends as it begins and one from 12:00
  // starts as it ends; 10:45 and 11:45 overlap it.
  EXPECT_THAT(starts, ::testing::Contains("10:30"));
  EXPECT_THAT(starts, Not(::testing::Contains("10:45")));
  EXPECT_THAT(starts, Not(::testing::Contains("11:45")));
  EXPECT_THAT(starts, ::testing::Contains("12:00"));
}

TEST_F(AvailabilityTest, ExceptionsWithoutProfessionalApplyToEveryone) {
  addException("b1", "BLOQUEO", baMillis(2026, 3, 2, 9), baMillis(2026, 3, 2, 13), "");
  EXPECT_THAT(clocks({}), IsEmpty());
  // The same id replaces the first exception. Now it belongs to p2, so p1 has all 16 starts back.
  addException("b1", "BLOQUEO", baMillis(2026, 3, 2, 9), baMillis(2026, 3, 2, 13), "p2");
  EXPECT_EQ(clocks({}).size(), 16u);
}

TEST_F(AvailabilityTest, RulesOutsideTheirValidityOfferNothing) {
  Map endedBefore = testing::scheduleRule(1, "09:00", "13:00").asMap();
  // One rule ends the day before the date asked for and the other begins the day after, so neither
  // covers it. The day is then merely empty: no closedReason is given.
  endedBefore.set("validTo", "2026-03-01");
  Map startsAfter = testing::scheduleRule(1, "09:00", "13:00").asMap();
  startsAfter.set("validFrom", "2026-03-03");
  setSchedule("p1", {endedBefore, startsAfter});
  EXPECT_THAT(clocks({}), IsEmpty());
  EXPECT_FALSE(ask({}).contains("closedReason"));
}

TEST_F(AvailabilityTest, StartsOfferedByTwoWindowsAppearOnceInOrder) {
  // The first rule gives 10:00 and 10:30, the second 09:30, 09:45, 10:00 and 10:15. The answer
  // joins them sorted by time and not by rule, with 10:00 once.
  setSchedule("p1", {testing::scheduleRule(1, "10:00", "11:00", 30),
                     testing::scheduleRule(1, "09:30", "10:30", 15)});
  EXPECT_THAT(clocks({}), ElementsAre("09:30", "09:45", "10:00", "10:15", "10:30"));
}

TEST_F(AvailabilityTest, RulesWithoutAUsableStepAreSkipped) {
  Map missing = testing::scheduleRule(1, "14:00", "15:00").asMap();
  missing.erase("slotMin");
  // A step of 0 would stay at 09:00 for good and one of -15 would walk backwards, so such rules
  // give nothing. The valid rule comes last to show that skipping them does not end the search.
  setSchedule("p1", {testing::scheduleRule(1, "09:00", "10:00", 0),
                     testing::scheduleRule(1, "10:00", "11:00", -15), missing,
                     testing::scheduleRule(1, "12:00", "12:30", 15)});
  EXPECT_THAT(clocks({}), ElementsAre("12:00", "12:15"));
}

TEST_F(AvailabilityTest, RefusesBadRequestsWithTheirMessages) {
  commit({Write::set("orgs/local/professionals/p3",
                     testing::professionalRecord("Paz", "Ana", false))});
  struct Case {
    Map request;
    std::string expected;
  };
  // "2026-02-30" has the right form but is no real day. The id with slashes is refused as unknown
  // and must not lead to p2's record. A duration sent as text is refused even though it reads as a
  // number.
  const Case cases[] = {
      {{{"professionalId", ""}}, "invalid-argument Profesional o fecha inválidos"},
      {{{"date", "2026-02-30"}}, "invalid-argument Profesional o fecha inválidos"},
      {{{"date", "mañana"}}, "invalid-argument Profesional o fecha inválidos"},
      {{{"professionalId", "nadie"}}, "not-found Profesional inexistente"},
      {{{"professionalId", "p1/../p2"}}, "not-found Profesional inexistente"},
      {{{"professionalId", "p3"}}, "failed-precondition El profesional está inactivo"},
      {{{"typeId", "nada"}}, "not-found Tipo de turno inexistente"},
      {{{"durationMin", "30"}}, "invalid-argument Tipo de turno o duración inválidos"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(outcome([&] { ask(c.request); }), c.expected);
  }
  // Done last, because without the practice's own document every further request would be refused.
  commit({Write::remove("orgs/local")});
  EXPECT_EQ(outcome([&] { ask({}); }), "not-found Consultorio inexistente");
}

TEST_F(AvailabilityTest, TheNextDayWithRoomFollowsTheSameRules) {
  // Gives the day found or, when the date is null, the message that comes in its place, so both
  // outcomes compare as text.
  auto next = [&](std::string date, std::string professionalId = "p1") {
    AvailabilityRequest request{
        std::move(professionalId), std::move(date), std::string("control"), {}};
    const Map answer = nextAvailableDay(db, request, clock.nowMillis()).asMap();
    const Value* found = answer.find("date");
    return found->isNull() ? answer.find("message")->asString() : found->asString();
  };
  // From a Friday, the next Monday; from that Monday, the one after.
  EXPECT_EQ(next("2026-02-27"), "2026-03-02");
  // The search begins after the given date: Monday the 2nd has room, but asking from it gives the
  // 9th.
  EXPECT_EQ(next("2026-03-02"), "2026-03-09");
  // A day blocked from start to end, and a full day, are skipped.
  addException("x1", "BLOQUEO", baMillis(2026, 3, 9, 8), baMillis(2026, 3, 9, 14));
  EXPECT_EQ(next("2026-03-02"), "2026-03-16");
  // Books all 16 quarter hours from 09:00 to 12:45, which leaves no start on the 16th, so the
  // search moves on a week.
  for (int hour = 9; hour < 13; ++hour) {
    for (int minute = 0; minute < 60; minute += 15) {
      book(Map{
          {"professionalId", "p1"},
          {"patientDni", testing::kPatientDni},
          {"startsAt", "2026-03-16T" + std::string(hour < 10 ? "0" : "") + std::to_string(hour) +
                           ":" + (minute < 10 ? "0" : "") + std::to_string(minute) + ":00-03:00"},
          {"typeId", "control"}});
    }
  }
  EXPECT_EQ(next("2026-03-02"), "2026-03-23");
  // Without hours there is no such day within the search.
  setSchedule("p2", Array());
  EXPECT_EQ(next("2026-03-02", "p2"), "No hay horarios libres en los próximos 60 días.");
  EXPECT_EQ(outcome([&] {
              nextAvailableDay(db, {"p1", "mañana", std::nullopt, {}}, 0);
            }),
            "invalid-argument Profesional o fecha inválidos");
}

}  // namespace
}  // namespace quelvo::appointments
