/*
 * Checks absences, extra hours and closed days against real bookings. The fixture first books
 * appointments through the normal path, then tests save an entry and look at its effects: the
 * appointments it reports, the slots still offered, the bookings refused and the documents stored.
 * A saved entry becomes one document per day, all tied to the entry's id, and changing or removing
 * the entry acts on all of them. The clock stays on Friday 2026-02-27, because a period already
 * over is refused.
 */
#include "core/appointments/schedule_exceptions.h"

#include <gtest/gtest.h>

#include "appointments/practice_fixture.h"
#include "core/appointments/availability.h"
#include "core/appointments/holiday_calendar.h"
#include "core/appointments/records.h"
#include "core/locale/practice_time.h"
#include "core/store/json.h"

namespace quelvo::appointments {
namespace {

using testing::baMillis;

// p1 works Mondays 09:00–13:00; "now" is Friday 2026-02-27. Appointments on Monday 2026-03-02
// at 09:00 (p1), 10:00 (p1, then cancelled), 11:00 (p1) and 09:30 (p2), and Monday 2026-03-09
// at 09:00 (p1).
class ScheduleExceptionsTest : public testing::PracticeFixture {
 protected:
  // The bookings come before any exception is saved, since a blocked time would refuse them.
  ScheduleExceptionsTest() {
    nine = book(bookingAt(9, 0));
    const std::string ten = book(bookingAt(10, 0));
    // Cancelled on purpose: 10:00 lies inside several of the blocks below, yet no expected list
    // contains this appointment.
    cancelAppointment(db, desk, cancelRequest(Map{{"appointmentId", ten}}));
    eleven = book(bookingAt(11, 0));
    other = book(with(bookingAt(9, 30), "professionalId", "p2"));
    nextWeek = book(with(bookingAt(9, 0), "startsAt", "2026-03-09T09:00:00-03:00"));
  }

  // An empty `to` or professionalId is left unset, meaning a single day and the whole practice.
  // `from` is always set, even to "", which is how the missing-date refusal is reached.
  static ExceptionSaveRequest block(std::string from, std::string to = "",
                                    std::string professionalId = "p1") {
    ExceptionSaveRequest request;
    request.from = std::move(from);
    if (!to.empty()) request.to = std::move(to);
    if (!professionalId.empty()) request.professionalId = std::move(professionalId);
    request.kind = kBlockKind;
    return request;
  }
  static ExceptionSaveRequest hours(ExceptionSaveRequest request, std::string from,
                                    std::string to) {
    request.fromTime = std::move(from);
    request.toTime = std::move(to);
    return request;
  }
  Map save(const ExceptionSaveRequest& request, const identity::Caller* caller = nullptr) {
    // The front desk is the default caller. Tests pass another one only to check permissions.
    return saveException(db, caller ? *caller : desk, request, clock.nowMillis()).asMap();
  }
  static std::vector<std::string> touched(const Map& answer) {
    std::vector<std::string> ids;
    for (const Value& each : answer.find("appointments")->asArray()) {
      ids.push_back(each.asMap().find("id")->asString());
    }
    return ids;
  }
  // Lists the starts of free 15-minute slots as clock times, each followed by a space, so a day
  // with nothing free gives "" and expected texts end in a space.
  std::string slotsOn(const std::string& date, std::string professionalId = "p1") {
    AvailabilityRequest request;
    request.professionalId = std::move(professionalId);
    request.date = date;
    request.durationMin = 15.0;
    const Value answer = getAvailability(db, request, clock.nowMillis());
    std::string out;
    for (const Value& slot : answer.asMap().find("slots")->asArray()) {
      out += locale::clockText(*locale::parseIsoStart(slot.asString())) + " ";
    }
    return out;
  }

  std::string nine, eleven, other, nextWeek;
};

// Which appointments an absence touches: not cancelled, of that professional (or everyone's),
// in any of its stretches.
TEST_F(ScheduleExceptionsTest, ABlockListsTheAppointmentsItTouches) {
  struct Case {
    const char* name;
    ExceptionSaveRequest request;
    std::vector<std::string> touched;
  };
  // In the mornings case the hours apply to each day separately: 11:00 on March 2 lies between the
  // first start and the last end, but outside both days' 09:00–10:00, so `eleven` is not touched.
  // A block from 08:00 to 09:00 leaves a 09:00 appointment alone, because the end is not part of
  // it. The whole-practice case also lists p2's 09:30, in order of time.
  const Case cases[] = {
      {"the whole day", block("2026-03-02"), {nine, eleven}},
      {"two weeks", block("2026-03-02", "2026-03-13"), {nine, eleven, nextWeek}},
      {"the mornings until 10",
       hours(block("2026-03-02", "2026-03-09"), "09:00", "10:00"),
       {nine, nextWeek}},
      {"touching only at its end", hours(block("2026-03-02"), "08:00", "09:00"), {}},
      {"the whole practice", block("2026-03-02", "", ""), {nine, other, eleven}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Map answer = save(c.request);
    EXPECT_EQ(touched(answer), c.touched);
    // Clears the way for the next case. The two-week entry covers twelve days, and this one call
    // with the entry's id has to remove them all, as the empty list after the loop confirms.
    removeException(db, desk, answer.find("id")->asString());
  }
  EXPECT_TRUE(store.list(kExceptions).empty());
  const Map answer = save(block("2026-03-02"));
  // Points into answer, so answer must outlive it.
  const Map& first = answer.find("appointments")->asArray()[0].asMap();
  EXPECT_EQ(first.find("time")->asString(), "09:00");
  EXPECT_EQ(first.find("day")->asString(), "lun 2/3");
  EXPECT_EQ(first.find("patientName")->asString(), "Pérez, María José");
  EXPECT_EQ(first.find("patientPhone")->asString(), "+5491123456789");
}

// An entry is kept as the exceptions booking and availability already honour.
TEST_F(ScheduleExceptionsTest, BookingAndAvailabilityHonourWhatIsEntered) {
  // Monday 16 to Monday 23 is eight days, both ends included. The spaces around the reason are
  // there to show it is trimmed: the refusal below ends in "Congreso".
  ExceptionSaveRequest congress = hours(block("2026-03-16", "2026-03-23"), "09:00", "11:00");
  congress.reason = "  Congreso ";
  const std::string id = save(congress).find("id")->asString();
  // The last slot is 12:45, since 15 minutes from there reach the 13:00 end of the rule.
  EXPECT_EQ(slotsOn("2026-03-16"), "11:00 11:15 11:30 11:45 12:00 12:15 12:30 12:45 ");
  // 10:45 on the range's last day is still before the block's 11:00 end, so the booking is
  // refused.
  EXPECT_EQ(outcome([&] { book(with(bookingAt(9, 0), "startsAt", "2026-03-23T10:45:00-03:00")); }),
            "failed-precondition Agenda bloqueada: Congreso");
  // One stretch per day of the range, each naming the entry.
  EXPECT_EQ(store.list(kExceptions).size(), 8u);
  // The document id is the entry's id plus the day. startsAt and endsAt cover the 16th alone,
  // while from, to and the hours repeat the whole entry.
  EXPECT_EQ(json("orgs/local/exceptions/" + id + "_20260316"),
            R"({"kind":"BLOQUEO","startsAt":{"__ts":)" + std::to_string(baMillis(2026, 3, 16, 9)) +
                R"(},"endsAt":{"__ts":)" + std::to_string(baMillis(2026, 3, 16, 11)) +
                R"(},"professionalId":"p1","reason":"Congreso","entryId":")" + id +
                R"(","from":"2026-03-16","to":"2026-03-23","fromTime":"09:00",)"
                R"("toTime":"11:00","updatedBy":"u-desk","updatedAt":{"__ts":)" +
                std::to_string(clock.nowMillis()) + "}}");

  // Changed to the whole of the 16th: the other days' stretches go, in the same commit.
  ExceptionSaveRequest changed = block("2026-03-16");
  // An id makes the save replace that entry instead of adding one, which is why eight documents
  // become one and the 23rd opens again at 09:00.
  changed.id = id;
  save(changed);
  EXPECT_EQ(store.list(kExceptions).size(), 1u);
  EXPECT_EQ(slotsOn("2026-03-16"), "");
  EXPECT_EQ(slotsOn("2026-03-23").substr(0, 6), "09:00 ");

  // Extra hours open a Tuesday.
  ExceptionSaveRequest extra = hours(block("2026-03-17"), "16:00", "17:00");
  extra.kind = kExtraKind;
  EXPECT_TRUE(touched(save(extra)).empty());
  EXPECT_EQ(slotsOn("2026-03-17"), "16:00 16:15 16:30 16:45 ");

  const Value listed = listExceptions(db, desk, "2026-03-01", "2026-03-31", "p1");
  // Two entries are listed, not one row per stored day, with the block on the 16th before the
  // extra hours on the 17th. The ASSERT guards the indexing that follows.
  ASSERT_EQ(listed.asArray().size(), 2u);
  EXPECT_EQ(listed.asArray()[0].asMap().find("kind")->asString(), "BLOQUEO");
  EXPECT_EQ(listed.asArray()[1].asMap().find("fromTime")->asString(), "16:00");
  EXPECT_TRUE(listExceptions(db, desk, "2026-03-01", "2026-03-31", "p2").asArray().empty());
}

TEST_F(ScheduleExceptionsTest, Refusals) {
  // Sets fields that block() and hours() take no argument for, while keeping each case a single
  // expression in the table.
  auto withChange = [](ExceptionSaveRequest request, auto change) {
    change(request);
    return request;
  };
  struct Case {
    const char* name;
    ExceptionSaveRequest request;
    std::string outcome;
  };
  // Each case departs from a valid request in the way its name says, and several sit right at a
  // limit. The long period ends 366 days after it starts, one more than a year; the past one ended
  // on February 20, a week before the fixture's "now"; equal hours, 10:00 to 10:00, are refused
  // because the end must come later; and the reason has 121 characters against 120 allowed.
  const Case cases[] = {
      {"kind", withChange(block("2026-03-02"), [](auto& r) { r.kind = "VACACIONES"; }),
       "invalid-argument Elegí si es una ausencia o un horario extra."},
      {"professional", block("2026-03-02", "", "p9"), "not-found Profesional inexistente"},
      {"no date", block(""), "invalid-argument Falta la fecha «desde»."},
      {"bad date", block("2026-02-30"), "invalid-argument La fecha «desde» no es válida."},
      {"reversed", block("2026-03-10", "2026-03-02"),
       "invalid-argument La fecha «hasta» es anterior a la «desde»."},
      {"longer than a year", block("2026-03-02", "2027-03-03"),
       "invalid-argument Un período puede ser de hasta un año."},
      {"past", block("2026-02-02", "2026-02-20"), "invalid-argument Ese período ya pasó."},
      {"one hour only", withChange(block("2026-03-02"), [](auto& r) { r.fromTime = "09:00"; }),
       "invalid-argument Poné las dos horas, o ninguna para el día entero."},
      {"hour off the grid", hours(block("2026-03-02"), "09:03", "10:00"),
       "invalid-argument La hora «desde» no es válida."},
      {"hours reversed", hours(block("2026-03-02"), "10:00", "10:00"),
       "invalid-argument La hora «hasta» tiene que ser después de la «desde»."},
      {"extra without hours", withChange(block("2026-03-02"), [](auto& r) { r.kind = "EXTRA"; }),
       "invalid-argument Para un horario extra poné desde qué hora y hasta qué hora."},
      {"extra for everyone",
       withChange(hours(block("2026-03-02", "", ""), "14:00", "16:00"),
                  [](auto& r) { r.kind = "EXTRA"; }),
       "invalid-argument Elegí el profesional que atiende en el horario extra."},
      {"long reason",
       withChange(block("2026-03-02"), [](auto& r) { r.reason = std::string(121, 'x'); }),
       "invalid-argument El motivo es demasiado largo (hasta 120 caracteres)."},
      {"gone", withChange(block("2026-03-02"), [](auto& r) { r.id = "nada"; }),
       "not-found Esa ausencia u horario ya no está."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(outcome([&] { save(c.request); }), c.outcome);
  }
  // Nothing was stored by any of the refused saves.
  EXPECT_TRUE(store.list(kExceptions).empty());
  // A professional enters only their own absences, and takes away only those.
  EXPECT_EQ(outcome([&] { save(block("2026-03-02", "", "p2"), &doctor); }),
            "permission-denied No tenés permiso para gestionar turnos de este profesional");
  EXPECT_EQ(outcome([&] { save(block("2026-03-02", "", ""), &doctor); }),
            "permission-denied No tenés permiso para gestionar turnos de este profesional");
  // Saved by the front desk. The doctor may not remove it even though it also blocks p1.
  const std::string everyone = save(block("2026-03-02", "", "")).find("id")->asString();
  EXPECT_EQ(outcome([&] { removeException(db, doctor, everyone); }),
            "permission-denied No tenés permiso para gestionar turnos de este profesional");
  // The practice-wide block is still in place, so this also shows that two entries may cover the
  // same day.
  EXPECT_EQ(outcome([&] { save(block("2026-03-02"), &doctor); }), "ok");
}

// An exception stored without the entry fields is listed and taken away by its own id.
TEST_F(ScheduleExceptionsTest, AnExceptionStoredBeforeIsItsOwnEntry) {
  // Written straight to the store with just kind, times, professional and reason, so it has no
  // entryId, from, to or hours.
  addException("viejo", "BLOQUEO", baMillis(2026, 3, 2, 12), baMillis(2026, 3, 2, 13), "p1",
               "Trámite");
  // An empty professional lists the exceptions without narrowing to one.
  const Value listed = listExceptions(db, desk, "2026-03-02", "2026-03-02", "");
  ASSERT_EQ(listed.asArray().size(), 1u);
  const Map& entry = listed.asArray()[0].asMap();
  EXPECT_EQ(entry.find("id")->asString(), "viejo");
  // The day and the hours are worked out from startsAt and endsAt in Buenos Aires time. No
  // appointment falls between 12:00 and 13:00, hence zero touched.
  EXPECT_EQ(entry.find("from")->asString(), "2026-03-02");
  EXPECT_EQ(entry.find("fromTime")->asString(), "12:00");
  EXPECT_EQ(entry.find("toTime")->asString(), "13:00");
  EXPECT_EQ(entry.find("touched")->asNumber(), 0);
  removeException(db, desk, "viejo");
  EXPECT_TRUE(store.list(kExceptions).empty());
}

// The practice closed over a range: every day in one commit, and the appointments on them.
TEST_F(ScheduleExceptionsTest, ClosingARangeOfDaysListsTheirAppointments) {
  const Map answer =
      addClosedDay(store, "2026-03-02", "2026-03-09", "Vacaciones", clock.nowMillis()).asMap();
  EXPECT_EQ(answer.find("to")->asString(), "2026-03-09");
  // Closing days applies to both professionals: three appointments on March 2 and one on March 9.
  // The cancelled one at 10:00 is not counted.
  EXPECT_EQ(answer.find("booked")->asNumber(), 4);
  EXPECT_EQ(touched(answer), (std::vector<std::string>{nine, other, eleven, nextWeek}));
  EXPECT_EQ(slotsOn("2026-03-09"), "");
  // Days already listed keep their name; a range wholly listed says so.
  const Map again =
      addClosedDay(store, "2026-03-02", "2026-03-03", "Otro", clock.nowMillis()).asMap();
  // The whole answer is compared: when no day is new it carries the message alone, without a
  // booked count or a list of appointments.
  EXPECT_EQ(encodeValue(again), R"({"messages":["Esos días ya están en la lista"]})");
}

}  // namespace
}  // namespace quelvo::appointments
