/*
 * Exercises booking, cancelling and moving appointments against the fixture's store, then reads
 * the stored documents back to see what was written. Many checks turn a call into one string, "ok"
 * or an error code with its message, so a refusal is compared whole and the order of the checks
 * behind it becomes visible. A regular booking holds one lock document per five-minute cell of its
 * length, and collisions, moves and cancellations are judged by which locks remain. Times are
 * given in Buenos Aires local time, three hours behind UTC, while lock names carry UTC.
 */
#include "core/appointments/booking.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "appointments/practice_fixture.h"
#include "core/store/json.h"

namespace quelvo::appointments {
namespace {

using testing::baMillis;
using testing::kHourMillis;
using testing::kMinuteMillis;

// Helpers shared by the tests below. They act as the desk caller unless a test passes another one,
// and they read results straight from the store rather than from the call's answer.
class BookingTest : public testing::PracticeFixture {
 protected:
  // The id that book returns is dropped here; tests that need it call book directly, where a
  // refusal is not turned into a string.
  std::string bookOutcome(const Map& request, const identity::Caller& caller) {
    return outcome([&] { book(request, caller); });
  }
  std::string bookOutcome(const Map& request) { return bookOutcome(request, desk); }
  // The id is set on a by-value copy of the extra fields, so a caller's map is left as it was.
  // Fields of the wrong type can be passed in extra on purpose to test when they are read.
  std::string cancel(const std::string& id, Map extra = {}) {
    extra.set("appointmentId", id);
    return outcome([&] { cancelAppointment(db, desk, cancelRequest(extra)); });
  }
  size_t count(std::string_view collection) const { return store.list(collection).size(); }
  // Moves `id` to hh:mm on the booked Monday; answers the new id, or "code message".
  std::string move(const std::string& id, int hour, int minute, Map extra = {},
                   const identity::Caller* caller = nullptr) {
    // Filled by the lambda only when the move succeeds. After a refusal it stays empty, and the
    // outcome string is returned in its place.
    std::string moved;
    const std::string result = outcome([&] {
      // Fields missing from extra are left for the move to settle: without a typeId the new
      // appointment keeps the old one's type. The deferred wrappers let a malformed value be
      // refused when it is read, not while the request is built.
      const MoveRequest request{
          id, isoAt(hour, minute), deferred<std::string>(extra, "professionalId"),
          deferred<std::string>(extra, "typeId"), deferred<bool>(extra, "byPatient")};
      moved = moveAppointment(db, caller != nullptr ? *caller : desk, request, clock.nowMillis())
                  .asMap()
                  .find("appointmentId")
                  ->asString();
    });
    return result == "ok" ? moved : result;
  }
  // The ids of the appointments that hold slot locks, one entry per lock.
  std::vector<std::string> lockOwners() const {
    // Keeping one entry per lock lets a single comparison prove both the number of locks and their
    // owner: three equal ids mean a 15-minute booking holds all of its cells and nobody else holds
    // any.
    std::vector<std::string> owners;
    for (const auto& lock : store.list("orgs/local/slotLocks")) {
      owners.push_back(lock.data->find("appointmentId")->asString());
    }
    return owners;
  }
};

// Compares whole encoded documents, so a field that is added, dropped, renamed or put in another
// order fails the test, not just a wrong value.
TEST_F(BookingTest, WritesTheAppointmentWithEveryFieldItsLocksLinkAndAudit) {
  const Value answer =
      bookAppointment(db, desk, bookingRequest(with(bookingAt(9, 0), "reason", "Control anual")),
                      clock.nowMillis());
  const std::string id = answer.asMap().find("appointmentId")->asString();
  const std::string token = answer.asMap().find("publicToken")->asString();
  // Pins the shape of both generated strings: 20 characters for the document id, and 32 for the
  // link token, drawn only from letters, digits, hyphen and underscore so that it fits in a URL
  // unescaped.
  EXPECT_EQ(id.size(), 20u);
  EXPECT_EQ(token.size(), 32u);
  EXPECT_EQ(
      token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
      std::string::npos);

  const std::string now = std::to_string(clock.nowMillis());
  const int64_t start = baMillis(2026, 3, 2, 9);
  // The 15-minute booking at 09:00 local is 12:00 UTC, so its cells are 1200, 1205 and 1210. The
  // end, 09:15, is exclusive and has no cell. The reminder is due 24 hours before the start, and
  // reminderSentAt stays null because that moment is still ahead.
  EXPECT_EQ(json("orgs/local/appointments/" + id),
            R"({"professionalId":"p1","professionalName":"Gómez, Laura","patientDni":"30111222",)"
            R"("patientName":"Pérez, María José","patientPhone":"+5491123456789",)"
            R"("typeId":"control","typeName":"Control","room":"Consultorio 1",)"
            R"("startsAt":{"__ts":)" +
                std::to_string(start) + R"(},"endsAt":{"__ts":)" +
                std::to_string(start + 15 * kMinuteMillis) +
                R"(},"localDate":"2026-03-02","status":"RESERVADO","source":"SECRETARIA",)"
                R"("isOverbook":false,"lockIds":["p1_202603021200","p1_202603021205",)"
                R"("p1_202603021210"],"insurerId":"osde","insurerName":"OSDE",)"
                R"("memberNumber":"123-45","plan":null,"copay":1500,"reason":"Control anual",)"
                R"("reminderDueAt":{"__ts":)" +
                std::to_string(start - 24 * kHourMillis) +
                R"(},"reminderSentAt":null,"createdBy":"u-desk","updatedBy":"u-desk",)"
                R"("createdAt":{"__ts":)" +
                now + R"(},"updatedAt":{"__ts":)" + now + "}}");
  // Each lock points back to its appointment, which is how a collision or a move can tell whose
  // cell it is.
  for (const char* cell : {"202603021200", "202603021205", "202603021210"}) {
    EXPECT_EQ(json(std::string("orgs/local/slotLocks/p1_") + cell),
              R"({"appointmentId":")" + id + R"(","createdAt":{"__ts":)" + now + "}}");
  }
  EXPECT_EQ(count("orgs/local/slotLocks"), 3u);
  // The link expires a calendar day after the end.
  EXPECT_EQ(json("publicLinks/" + token), R"({"orgId":"local","appointmentId":")" + id +
                                              R"(","expiresAt":{"__ts":)" +
                                              std::to_string(baMillis(2026, 3, 3, 9, 15)) + "}}");
  // One booking leaves exactly one audit entry, stamped with the same moment as the appointment
  // itself.
  const auto audit = store.list("orgs/local/auditLog");
  ASSERT_EQ(audit.size(), 1u);
  EXPECT_EQ(encodeDocument(*audit[0].data),
            R"({"uid":"u-desk","action":"appointment.create","entity":"appointment",)"
            R"("entityId":")" +
                id + R"(","at":{"__ts":)" + now + "}}");
}

TEST_F(BookingTest, PrivatePatientsSourceAndTheReminderWindow) {
  // Booked ten hours ahead: inside the 24-hour reminder window, so it counts as reminded.
  clock.set(baMillis(2026, 3, 1, 23));
  // This patient has no insurer: the name falls back to "Particular" while the id, copay and
  // member number are stored as null instead of being left out.
  Map request = with(bookingAt(9, 0), "patientDni", testing::kPrivateDni);
  // The doctor is the caller, yet the stored source is WEB: a source in the request wins over the
  // one derived from the caller.
  request.set("source", "WEB");
  const DocumentPtr booked = appointment(book(request, doctor));
  EXPECT_TRUE(booked->find("insurerId")->isNull());
  EXPECT_EQ(booked->find("insurerName")->asString(), "Particular");
  EXPECT_TRUE(booked->find("copay")->isNull());
  EXPECT_TRUE(booked->find("memberNumber")->isNull());
  EXPECT_TRUE(booked->find("patientPhone")->isNull());
  EXPECT_TRUE(booked->find("reason")->isNull());
  EXPECT_EQ(booked->find("source")->asString(), "WEB");
  // The reminder for 09:00 on March 2 was due at 09:00 on March 1, fourteen hours before this
  // clock. Storing the booking moment as the sent time keeps a late reminder from being due at
  // once.
  EXPECT_EQ(booked->find("reminderSentAt")->asTimestamp().toMillis(), clock.nowMillis());

  // With no source in the request, the caller decides it: a doctor gives MEDICO, and the desk gave
  // SECRETARIA in the test above.
  const DocumentPtr byDoctor = appointment(book(bookingAt(10, 0), doctor));
  EXPECT_EQ(byDoctor->find("source")->asString(), "MEDICO");
}

// The time passed as an argument governs the whole booking, not the clock of the database. At
// 08:00 the 09:00 start is one hour away, so the reminder counts as sent, and the stored value
// must be that 08:00 reading.
TEST_F(BookingTest, TheMomentOfBookingIsTheRequestsClockReading) {
  const Value answer =
      bookAppointment(db, desk, bookingRequest(bookingAt(9, 0)), baMillis(2026, 3, 2, 8));
  clock.advance(5000);  // the commit happens later than the reading
  const DocumentPtr booked = appointment(answer.asMap().find("appointmentId")->asString());
  EXPECT_EQ(booked->find("reminderSentAt")->asTimestamp().toMillis(), baMillis(2026, 3, 2, 8));
}

// Many requests here carry two faults at once, and the expected message shows which check comes
// first. Moving a check in the booking code changes the answer of such a case even when each check
// still works alone.
TEST_F(BookingTest, ChecksRunInOrderAndTheFirstFailureAnswers) {
  Map lateRule = testing::scheduleRule(1, "16:00", "24:00").asMap();
  // Two separate windows leave a gap from 13:00 to 16:00. The second runs to 24:00, so a rule may
  // end at midnight.
  setSchedule("p1", {testing::scheduleRule(1, "09:00", "13:00"), lateRule});
  // b1 has a reason and b2 has none, which gives the two forms of the blocked message. b3 lies in
  // the gap between the windows, so a time inside it is both out of hours and blocked.
  addException("b1", "BLOQUEO", baMillis(2026, 3, 2, 16), baMillis(2026, 3, 2, 17), "p1",
               "Congreso");
  addException("b2", "BLOQUEO", baMillis(2026, 3, 2, 18), baMillis(2026, 3, 2, 19), "p1");
  addException("b3", "BLOQUEO", baMillis(2026, 3, 2, 13), baMillis(2026, 3, 2, 14), "p1");

  struct Case {
    const char* name;
    Map request;
    const identity::Caller* caller;
    std::string expected;
  };
  const Map base = bookingAt(9, 0);
  // The order pinned here is: required fields, permission, readable time, five-minute step, past,
  // professional, type, length, holiday, opening hours, blocks, patient. For example, 12:50 plus
  // 15 minutes ends at 13:05, five minutes past the rule, while 13:00 is out of hours and blocked
  // by b3 and answers with the hours. A patient id containing a slash must not reach a nested
  // document, so it answers like an unknown patient.
  const Case cases[] = {
      {"no professional", without(base, "professionalId"), &desk,
       "invalid-argument Faltan datos: profesional, paciente u horario"},
      {"empty patient", with(base, "patientDni", ""), &desk,
       "invalid-argument Faltan datos: profesional, paciente u horario"},
      {"doctor of another professional, before the time is read",
       with(with(base, "professionalId", "p2"), "startsAt", "cualquiera"), &doctor,
       "permission-denied No tenés permiso para gestionar turnos de este profesional"},
      {"doctor without professional", base, &unlinkedDoctor,
       "permission-denied No tenés permiso para gestionar turnos de este profesional"},
      {"unreadable time", with(base, "startsAt", "2026-03-02"), &desk,
       "invalid-argument Horario inválido"},
      {"minute 03", bookingAt(9, 3), &desk,
       "invalid-argument El horario debe caer en múltiplos de 5 minutos"},
      {"thirty seconds", with(base, "startsAt", "2026-03-02T09:05:30-03:00"), &desk,
       "invalid-argument El horario debe caer en múltiplos de 5 minutos"},
      {"the past", with(base, "startsAt", "2026-02-23T09:00:00-03:00"), &desk,
       "failed-precondition No se pueden dar turnos en el pasado"},
      {"past and unknown professional",
       with(with(base, "professionalId", "x"), "startsAt", "2026-02-23T09:00:00-03:00"), &desk,
       "failed-precondition No se pueden dar turnos en el pasado"},
      {"unknown professional", with(base, "professionalId", "x"), &desk,
       "not-found Profesional inexistente"},
      {"unknown type", with(base, "typeId", "x"), &desk, "not-found Tipo de turno inexistente"},
      {"type of another professional", with(base, "typeId", "ajena"), &desk,
       "invalid-argument Ese tipo de turno no corresponde al profesional"},
      {"7 minutes", with(without(base, "typeId"), "durationMin", 7), &desk,
       "invalid-argument Duración inválida (5 a 240 minutos, múltiplo de 5)"},
      {"245 minutes", with(without(base, "typeId"), "durationMin", 245), &desk,
       "invalid-argument Duración inválida (5 a 240 minutos, múltiplo de 5)"},
      {"no length", without(base, "typeId"), &desk,
       "invalid-argument Duración inválida (5 a 240 minutos, múltiplo de 5)"},
      {"holiday before hours", with(base, "startsAt", "2026-12-25T03:00:00-03:00"), &desk,
       "failed-precondition Es feriado: Navidad"},
      {"past the rule's end", bookingAt(12, 50), &desk,
       "failed-precondition Fuera del horario de atención"},
      {"blocked with reason", bookingAt(16, 30), &desk,
       "failed-precondition Agenda bloqueada: Congreso"},
      {"blocked without reason", bookingAt(18, 0), &desk, "failed-precondition Agenda bloqueada"},
      {"outside and blocked", bookingAt(13, 0), &desk,
       "failed-precondition Fuera del horario de atención"},
      {"missing patient last", with(base, "patientDni", "99999999"), &desk,
       "not-found Paciente inexistente"},
      {"patient id with a slash", with(base, "patientDni", "30111222/events/x"), &desk,
       "not-found Paciente inexistente"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bookOutcome(c.request, *c.caller), c.expected);
  }
  // A refusal must leave no trace in any of the four collections a booking writes to, audit log
  // included.
  EXPECT_EQ(count("orgs/local/appointments"), 0u);
  EXPECT_EQ(count("orgs/local/slotLocks"), 0u);
  EXPECT_EQ(count("publicLinks"), 0u);
  EXPECT_EQ(count("orgs/local/auditLog"), 0u);
}

// Optional fields are checked at the step that reads them: the earlier steps answer first, and
// a type's length is used without looking at the request's.
TEST_F(BookingTest, MalformedOptionalFieldsAnswerAtTheirOwnStep) {
  const Map base = bookingAt(9, 0);
  // Without a type the length comes from durationMin, so this is the base for cases where the
  // request's own length is read.
  const Map untyped = with(without(base, "typeId"), "durationMin", 15);
  struct Case {
    const char* name;
    Map request;
    const identity::Caller* caller;
    std::string expected;
  };
  // A malformed length gets the same message as one out of range, while a malformed type, overbook
  // flag, reason or source gets the general one. The first case holds three malformed fields and
  // still answers with the permission error, which proves none of them was read before that check.
  const Case cases[] = {
      {"another professional's doctor, malformed length, overbook and reason",
       with(with(with(with(base, "professionalId", "p2"), "durationMin", "treinta"), "isOverbook",
                 "sí"),
            "reason", 5),
       &doctor, "permission-denied No tenés permiso para gestionar turnos de este profesional"},
      {"the past before a malformed type",
       with(with(base, "startsAt", "2026-02-23T09:00:00-03:00"), "typeId", 7), &desk,
       "failed-precondition No se pueden dar turnos en el pasado"},
      {"a malformed type", with(base, "typeId", 7), &desk,
       "invalid-argument Los datos del turno no son válidos."},
      {"a malformed length without a type", with(untyped, "durationMin", "30"), &desk,
       "invalid-argument Duración inválida (5 a 240 minutos, múltiplo de 5)"},
      {"hours before a malformed overbook", with(bookingAt(13, 0), "isOverbook", "sí"), &desk,
       "failed-precondition Fuera del horario de atención"},
      {"a malformed overbook", with(base, "isOverbook", "sí"), &desk,
       "invalid-argument Los datos del turno no son válidos."},
      {"a malformed reason", with(base, "reason", 5), &desk,
       "invalid-argument Los datos del turno no son válidos."},
      {"a malformed source", with(base, "source", false), &desk,
       "invalid-argument Los datos del turno no son válidos."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bookOutcome(c.request, *c.caller), c.expected);
  }
  EXPECT_EQ(count("orgs/local/appointments"), 0u);
  EXPECT_EQ(count("orgs/local/slotLocks"), 0u);

  // The type's 15 minutes win over a length that is not even a number.
  const std::string id = book(with(base, "durationMin", "treinta"));
  EXPECT_EQ(appointment(id)->find("endsAt")->asTimestamp().toMillis(), baMillis(2026, 3, 2, 9, 15));
}

// Cancelling follows the same rule as booking: existence, permission and status answer before a
// malformed reason or byPatient flag is noticed.
TEST_F(BookingTest, CancellationReadsTheAppointmentBeforeItsOptionalFields) {
  setSchedule("p2", {testing::scheduleRule(1, "09:00", "13:00")});
  const std::string ofP2 = book(with(bookingAt(10, 0), "professionalId", "p2"));
  const std::string mine = book(bookingAt(9, 0));
  const std::string cancelled = book(bookingAt(11, 0));
  EXPECT_EQ(cancel(cancelled), "ok");
  EXPECT_EQ(cancel("nada", {{"reason", 5}}), "not-found Turno inexistente");
  EXPECT_EQ(cancel(cancelled, {{"byPatient", "sí"}}),
            "failed-precondition El turno ya estaba cancelado");
  EXPECT_EQ(
      outcome([&] {
        cancelAppointment(db, doctor, cancelRequest(Map{{"appointmentId", ofP2}, {"reason", 5}}));
      }),
      "permission-denied No tenés permiso para gestionar turnos de este profesional");
  // This appointment exists, belongs to a permitted professional and is still live, so the
  // malformed fields are finally read and refused, without changing its status.
  EXPECT_EQ(cancel(mine, {{"reason", 5}}), "invalid-argument Los datos del turno no son válidos.");
  EXPECT_EQ(cancel(mine, {{"byPatient", "sí"}}),
            "invalid-argument Los datos del turno no son válidos.");
  EXPECT_EQ(appointment(mine)->find("status")->asString(), "RESERVADO");
  // The two appointments still live, one for each professional, hold three cells each. The
  // cancelled one holds none.
  EXPECT_EQ(count("orgs/local/slotLocks"), 2u * 3u);
}

TEST_F(BookingTest, AcceptedEdgesOfTheHours) {
  setSchedule("p1", {testing::scheduleRule(1, "09:00", "13:00"),
                     testing::scheduleRule(1, "16:00", "24:00")});
  // An appointment may end exactly when the window does: 12:45 plus 15 minutes is 13:00, and 23:45
  // plus 15 is 24:00. Starting at 23:50 would end at 00:05 and is refused.
  EXPECT_EQ(bookOutcome(bookingAt(12, 45)), "ok");
  EXPECT_EQ(bookOutcome(bookingAt(23, 45)), "ok");
  EXPECT_EQ(bookOutcome(bookingAt(23, 50)), "failed-precondition Fuera del horario de atención");
  // A start equal to now passes; the type's length wins over the request's.
  clock.set(baMillis(2026, 3, 2, 9));
  EXPECT_EQ(bookOutcome(with(bookingAt(9, 0), "durationMin", 7)), "ok");
  // 240 minutes is the longest valid length, so the refusal comes from the hours: 10:00 plus 240
  // minutes ends at 14:00, past 13:00. With 60 minutes it ends at 11:00 and passes.
  EXPECT_EQ(bookOutcome(with(without(bookingAt(10, 0), "typeId"), "durationMin", 240)),
            "failed-precondition Fuera del horario de atención");
  EXPECT_EQ(bookOutcome(with(without(bookingAt(10, 0), "typeId"), "durationMin", 60)), "ok");
}

// With the weekly schedule emptied, the 14:00 to 16:00 exception is the only open time. 15:45 fits
// to the minute, and 15:50 would end at 16:05.
TEST_F(BookingTest, ExtraHoursAloneAllowRegularBookingsButNoOverbooks) {
  setSchedule("p1", {});
  addException("x1", "EXTRA", baMillis(2026, 3, 2, 14), baMillis(2026, 3, 2, 16), "");
  const std::string id = book(bookingAt(15, 45));
  // The extra window supplies no room, so the field is stored as null.
  EXPECT_TRUE(appointment(id)->find("room")->isNull());
  EXPECT_EQ(bookOutcome(bookingAt(15, 50)), "failed-precondition Fuera del horario de atención");
  // Extra hours bring no overbook quota of their own, so even the first overbook of the day is
  // refused.
  EXPECT_EQ(bookOutcome(with(bookingAt(14, 0), "isOverbook", true)),
            "failed-precondition No quedan sobreturnos para ese día");
}

// The fixture's schedule allows two overbooks a day. The third is refused until one of the first
// two is cancelled, so the quota must count live overbooks rather than those ever made.
TEST_F(BookingTest, OverbookQuotaCountsLiveOverbooksOfTheDay) {
  const Map overbook = with(bookingAt(9, 0), "isOverbook", true);
  const std::string first = book(overbook);
  book(with(bookingAt(11, 0), "isOverbook", true));
  EXPECT_EQ(bookOutcome(with(bookingAt(12, 0), "isOverbook", true)),
            "failed-precondition No quedan sobreturnos para ese día");
  EXPECT_EQ(cancel(first), "ok");
  EXPECT_EQ(bookOutcome(with(bookingAt(12, 0), "isOverbook", true)), "ok");
  // Four overbooks were requested and three were stored, but no lock exists, since only the quota
  // limits them.
  EXPECT_EQ(count("orgs/local/slotLocks"), 0u);
}

// The three locks at the end belong to the regular booking alone. If overbooks took locks, the
// second call would collide at 09:00 instead of succeeding.
TEST_F(BookingTest, AnOverbookMayShareTheTimeOfARegularBookingAndTakesNoLocks) {
  book(bookingAt(9, 0));
  const std::string overbook = book(with(bookingAt(9, 0), "isOverbook", true));
  EXPECT_TRUE(appointment(overbook)->find("isOverbook")->asBool());
  EXPECT_TRUE(appointment(overbook)->find("lockIds")->asArray().empty());
  EXPECT_EQ(count("orgs/local/slotLocks"), 3u);
}

TEST_F(BookingTest, OverlappingRegularBookingsCollideUntilTheFirstIsCancelled) {
  // This type lasts 30 minutes, so it holds the cells from 09:00 to 09:25. A 15-minute booking at
  // 09:15 needs 09:15, 09:20 and 09:25, all of them taken.
  const std::string first = book(with(bookingAt(9, 0), "typeId", "larga"));
  EXPECT_EQ(bookOutcome(bookingAt(9, 15)), "already-exists El horario ya está ocupado");
  // The same taken time with an unknown patient answers with the patient error, so the locks are
  // looked at after every other check.
  EXPECT_EQ(bookOutcome(with(bookingAt(9, 15), "patientDni", "99999999")),
            "not-found Paciente inexistente");
  // Another professional's cells are their own.
  setSchedule("p2", {testing::scheduleRule(1, "09:00", "13:00")});
  EXPECT_EQ(bookOutcome(with(bookingAt(9, 15), "professionalId", "p2")), "ok");
  EXPECT_EQ(cancel(first), "ok");
  EXPECT_EQ(bookOutcome(bookingAt(9, 15)), "ok");
}

// The doctor caller is linked to p1 and may book there but not cancel for p2. The admin caller has
// no such limit on p1, like the desk.
TEST_F(BookingTest, DoctorsManageOnlyTheirOwnAppointments) {
  setSchedule("p2", {testing::scheduleRule(1, "09:00", "13:00")});
  EXPECT_EQ(bookOutcome(bookingAt(9, 0), doctor), "ok");
  EXPECT_EQ(bookOutcome(bookingAt(9, 30), admin), "ok");
  const std::string ofP2 = book(with(bookingAt(10, 0), "professionalId", "p2"));
  EXPECT_EQ(outcome([&] {
              cancelAppointment(db, doctor, cancelRequest(Map{{"appointmentId", ofP2}}));
            }),
            "permission-denied No tenés permiso para gestionar turnos de este profesional");
}

TEST_F(BookingTest, AFailedCommitWritesNothing) {
  // Makes only the next commit fail. The error escapes as a HostError instead of becoming a code
  // and message, and the same booking then succeeds, which shows the failed try left no lock
  // behind.
  backend.failNextCommit("disco lleno");
  EXPECT_THROW(book(bookingAt(9, 0)), HostError);
  EXPECT_EQ(count("orgs/local/appointments"), 0u);
  EXPECT_EQ(count("orgs/local/slotLocks"), 0u);
  EXPECT_EQ(count("publicLinks"), 0u);
  EXPECT_EQ(bookOutcome(bookingAt(9, 0)), "ok");
}

TEST_F(BookingTest, CancellationDependsOnTheStatus) {
  struct Case {
    const char* status;
    std::string expected;
  };
  const Case cases[] = {
      {"RESERVADO", "ok"},
      {"CONFIRMADO", "ok"},
      {"EN_SALA", "ok"},
      {"AUSENTE", "ok"},
      {"EN_ATENCION", "failed-precondition No se puede cancelar un turno ya atendido"},
      {"ATENDIDO", "failed-precondition No se puede cancelar un turno ya atendido"},
      {"CANCELADO_PACIENTE", "failed-precondition El turno ya estaba cancelado"},
      {"CANCELADO_CONSULTORIO", "failed-precondition El turno ya estaba cancelado"},
  };
  // Each case takes its own quarter of an hour so that locks kept by refused cancellations do not
  // collide with the next booking. At 75 minutes, for instance, 9 + 75 / 60 and 75 % 60 give
  // 10:15.
  int minute = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    const std::string id = book(bookingAt(9 + minute / 60, minute % 60));
    minute += 15;
    // Writes the status straight to the store, because the booking calls alone cannot bring an
    // appointment to most of these states.
    commit({Write::update("orgs/local/appointments/" + id,
                          {FieldUpdate{{"status"}, Value(c.status)}})});
    EXPECT_EQ(cancel(id), c.expected);
    if (c.expected != "ok") {
      EXPECT_EQ(appointment(id)->find("status")->asString(), c.status);
    }
  }
  // Only the four cancellations released their cells.
  EXPECT_EQ(count("orgs/local/slotLocks"), 4u * 3u);
}

TEST_F(BookingTest, CancellationReleasesTheLocksAndKeepsTheLink) {
  const Value answer =
      bookAppointment(db, desk, bookingRequest(bookingAt(9, 0)), clock.nowMillis());
  const std::string id = answer.asMap().find("appointmentId")->asString();
  const std::string token = answer.asMap().find("publicToken")->asString();
  clock.advance(60000);
  EXPECT_EQ(cancel(id, {{"reason", "Viaje"}, {"byPatient", true}}), "ok");
  const DocumentPtr cancelled = appointment(id);
  // The byPatient flag picks the cancelled status. Without it the same call stores
  // CANCELADO_CONSULTORIO, as the second half of this test shows.
  EXPECT_EQ(cancelled->find("status")->asString(), "CANCELADO_PACIENTE");
  EXPECT_EQ(cancelled->find("cancelReason")->asString(), "Viaje");
  EXPECT_TRUE(cancelled->find("lockIds")->asArray().empty());
  EXPECT_EQ(cancelled->find("updatedAt")->asTimestamp().toMillis(), clock.nowMillis());
  // These two fields were not part of the cancellation; they must survive, so the write has to
  // update the document and not replace it.
  EXPECT_FALSE(cancelled->find("isOverbook")->asBool());
  EXPECT_TRUE(cancelled->find("startsAt")->isTimestamp());
  EXPECT_EQ(count("orgs/local/slotLocks"), 0u);
  // The public link outlives the cancellation, so its token still leads to the appointment.
  EXPECT_NE(store.get("publicLinks/" + token), nullptr);
  const auto audit = store.list("orgs/local/auditLog");
  ASSERT_EQ(audit.size(), 2u);
  // Searches both entries instead of taking the last one, so the test does not depend on the order
  // in which the store lists them.
  bool cancelEntry = false;
  for (const auto& entry : audit) {
    cancelEntry = cancelEntry || entry.data->find("action")->asString() == "appointment.cancel";
  }
  EXPECT_TRUE(cancelEntry);

  // Booking the same 09:00 again succeeds only because the first cancellation removed its locks.
  const std::string other = book(bookingAt(9, 0));
  EXPECT_EQ(cancel(other), "ok");
  EXPECT_EQ(appointment(other)->find("status")->asString(), "CANCELADO_CONSULTORIO");
  EXPECT_TRUE(appointment(other)->find("cancelReason")->isNull());
}

// A missing id is a bad request, while an unknown one is not found. An id extended with a nested
// path must also be not found, even though the appointment it starts with exists.
TEST_F(BookingTest, CancellationRefusesMissingAppointments) {
  EXPECT_EQ(cancel(""), "invalid-argument Falta el turno");
  EXPECT_EQ(outcome([&] { cancelAppointment(db, desk, cancelRequest(Map{})); }),
            "invalid-argument Falta el turno");
  EXPECT_EQ(cancel("nada"), "not-found Turno inexistente");
  const std::string id = book(bookingAt(9, 0));
  EXPECT_EQ(cancel(id + "/events/x"), "not-found Turno inexistente");
}

TEST_F(BookingTest, MovingBooksTheNewTimeAndCancelsTheOldInOneCommit) {
  const std::string old = book(with(bookingAt(9, 0), "reason", "Control de presión"));
  // Confirmed on purpose: the new appointment must start again as RESERVADO rather than inherit
  // this status.
  commit({Write::update("orgs/local/appointments/" + old,
                        {FieldUpdate{{"status"}, Value("CONFIRMADO")}})});
  const size_t auditBefore = count("orgs/local/auditLog");
  const std::string moved = move(old, 11, 30);
  ASSERT_NE(moved, old);
  // A refused move returns its error text, which also differs from the old id. Looking the result
  // up is what tells the two apart, and the text is printed on failure.
  ASSERT_NE(appointment(moved), nullptr) << moved;

  const DocumentPtr was = appointment(old);
  EXPECT_EQ(was->find("status")->asString(), "CANCELADO_CONSULTORIO");
  // The old appointment records the new time in local terms as its cancel reason, and movedTo
  // links it to its replacement.
  EXPECT_EQ(was->find("cancelReason")->asString(), "Reprogramado al lunes 2/3 11:30");
  EXPECT_EQ(was->find("movedTo")->asString(), moved);
  EXPECT_TRUE(was->find("lockIds")->asArray().empty());
  const DocumentPtr now = appointment(moved);
  EXPECT_EQ(now->find("status")->asString(), "RESERVADO");
  EXPECT_EQ(now->find("startsAt")->asTimestamp().toMillis(), baMillis(2026, 3, 2, 11, 30));
  EXPECT_EQ(now->find("typeId")->asString(), "control");
  EXPECT_EQ(now->find("patientDni")->asString(), testing::kPatientDni);
  EXPECT_EQ(now->find("reason")->asString(), "Control de presión");
  EXPECT_EQ(lockOwners(), std::vector<std::string>(3, moved));
  // A move is logged as two entries, one for each of the two appointments it changes.
  EXPECT_EQ(count("orgs/local/auditLog"), auditBefore + 2);

  // The patient's own call is stored as theirs; another type sets the new length.
  const std::string again = move(moved, 12, 0, {{"byPatient", true}, {"typeId", "larga"}});
  EXPECT_EQ(appointment(moved)->find("status")->asString(), "CANCELADO_PACIENTE");
  EXPECT_EQ(appointment(again)->find("endsAt")->asTimestamp().toMillis(),
            baMillis(2026, 3, 2, 12, 30));
}

// The 30-minute appointment moves from 09:00 to 09:15, so the cells 09:15, 09:20 and 09:25 are
// needed by both. The move must not treat its own old locks as a collision, and must not delete
// them after handing them over.
TEST_F(BookingTest, AMoveOntoItsOwnTimeTakesOverTheSharedCells) {
  const std::string old = book(with(bookingAt(9, 0), "typeId", "larga"));
  const std::string moved = move(old, 9, 15);
  ASSERT_NE(appointment(moved), nullptr) << moved;
  // Six locks, all owned by the new id: 12:15 to 12:40 in UTC. The 12:00 cell, used only by the
  // old time, must be gone.
  EXPECT_EQ(lockOwners(), std::vector<std::string>(6, moved));
  for (const char* cell : {"p1_202603021215", "p1_202603021240"}) {
    EXPECT_NE(store.get(std::string("orgs/local/slotLocks/") + cell), nullptr) << cell;
  }
  EXPECT_EQ(store.get("orgs/local/slotLocks/p1_202603021200"), nullptr);
}

TEST_F(BookingTest, AMoveThatCannotHappenChangesNothing) {
  const std::string old = book(bookingAt(9, 0));
  // Occupies 10:00 so that the first case has something to collide with.
  const std::string other = book(bookingAt(10, 0));
  const std::string ofP2 = book(with(bookingAt(9, 0), "professionalId", "p2"));
  const std::string attended = book(bookingAt(12, 0));
  commit({Write::update("orgs/local/appointments/" + attended,
                        {FieldUpdate{{"status"}, Value("ATENDIDO")}})});
  const std::string before = json("orgs/local/appointments/" + old);
  const size_t locks = count("orgs/local/slotLocks");
  struct Case {
    std::string id;
    int hour, minute;
    Map extra;
    const identity::Caller* caller;
    std::string expected;
  };
  // A null caller means the desk. The last two cases fail on permission for different reasons: the
  // appointment itself belongs to p2, or the doctor tries to hand their own appointment over to
  // p2.
  const Case cases[] = {
      {old, 10, 0, {}, nullptr, "already-exists El horario ya está ocupado"},
      {old, 13, 0, {}, nullptr, "failed-precondition Fuera del horario de atención"},
      {old, 9, 3, {}, nullptr, "invalid-argument El horario debe caer en múltiplos de 5 minutos"},
      {old,
       11,
       0,
       {{"typeId", "ajena"}},
       nullptr,
       "invalid-argument Ese tipo de turno no corresponde al profesional"},
      {"nada", 11, 0, {}, nullptr, "not-found Turno inexistente"},
      {attended,
       11,
       0,
       {},
       nullptr,
       "failed-precondition No se puede cancelar un turno ya atendido"},
      {ofP2,
       11,
       0,
       {},
       &doctor,
       "permission-denied No tenés permiso para gestionar turnos de este profesional"},
      {old,
       11,
       0,
       {{"professionalId", "p2"}},
       &doctor,
       "permission-denied No tenés permiso para gestionar turnos de este profesional"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(move(c.id, c.hour, c.minute, c.extra, c.caller), c.expected);
  }
  // The move to 11:00 is valid, so only the failing commit stops it. The old appointment must stay
  // byte for byte the same, which shows that cancelling it and booking the new time are not
  // written separately.
  backend.failNextCommit("disco lleno");
  EXPECT_THROW(move(old, 11, 0), HostError);
  EXPECT_EQ(json("orgs/local/appointments/" + old), before);
  EXPECT_EQ(count("orgs/local/slotLocks"), locks);
  // The four appointments booked at the top are still the only ones, so no refused move left a
  // half-made replacement.
  EXPECT_EQ(count("orgs/local/appointments"), 4u);
  (void)other;
}

}  // namespace
}  // namespace quelvo::appointments
