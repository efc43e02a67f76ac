/*
 * Covers two sides of an appointment's status: the function that changes it on request, and the
 * trigger that reacts to the stored change. The trigger watches commits to the store; when a
 * status differs from the one before, it adds an event under the appointment and, on entering or
 * leaving AUSENTE, moves the patient's no-show count, in the same commit. The first group of tests
 * runs with the trigger started and reads events and counts. The second looks at the appointment
 * document and at which moves are accepted, by current status and by day.
 */
#include "core/appointments/change_trigger.h"

#include <gtest/gtest.h>

#include <set>

#include "appointments/practice_fixture.h"
#include "core/appointments/status.h"
#include "core/appointments/status_change.h"
#include "core/store/json.h"

namespace quelvo::appointments {
namespace {

// The fixture's booked day, on which the day's moves are made.
constexpr std::string_view kBookedDay = "2026-03-02";

class ChangeTriggerTest : public testing::PracticeFixture {
 protected:
  // Starting the trigger hands back the function that stops it, which is kept for the destructor.
  ChangeTriggerTest() : stop_(startAppointmentChangeTrigger(store)) {}
  // This body runs before the base fixture is torn down, so the trigger is stopped while the store
  // still exists.
  ~ChangeTriggerTest() override { stop_(); }

  // Booking as the front desk, with the trigger's queued commit run.
  std::string bookAndSettle(const Map& request) {
    std::string id = book(request);
    store.runDeferred();
    return id;
  }
  // Passes the booked day as today, since arrivals are refused on another day and absences before
  // it.
  void move(const std::string& id, const char* status) {
    changeAppointmentStatus(db, "u-desk", id, status, kBookedDay);
    store.runDeferred();
  }
  // The appointment's events as "from>to actor kind", in commit order.
  std::vector<std::string> events(const std::string& id) const {
    std::vector<std::pair<int64_t, std::string>> found;
    for (const auto& event : store.list("orgs/local/appointments/" + id + "/events")) {
      const Map& e = *event.data;
      const Value* from = e.find("from");
      const Value* actor = e.find("actorUid");
      // A missing from prints as nothing and a missing actor as a dash, so a creation by the desk
      // reads ">RESERVADO u-desk USER" and a change with no known author reads ">AUSENTE -
      // SYSTEM".
      found.emplace_back(e.find("at")->asTimestamp().toMillis(),
                         (from ? from->asString() : "") + ">" + e.find("to")->asString() + " " +
                             (actor ? actor->asString() : "-") + " " +
                             e.find("actorKind")->asString());
    }
    // Compares the time alone, so events of the same millisecond stay in the order the store
    // listed them. Tests that check a whole sequence move the clock between changes.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (auto& [at, text] : found) out.push_back(std::move(text));
    return out;
  }
  // The patient document must exist: store.get gives null for a missing one, and this reads
  // through it without a check.
  double noShows(const char* dni = testing::kPatientDni) const {
    return store.get(std::string("orgs/local/patients/") + dni)->find("noShowCount")->asNumber();
  }

 private:
  std::function<void()> stop_;
};

TEST_F(ChangeTriggerTest, BookingRecordsTheCreationEventAtItsOwnCommit) {
  const std::string id = bookAndSettle(bookingAt(9, 0));
  EXPECT_EQ(events(id), std::vector<std::string>{">RESERVADO u-desk USER"});
  const auto listed = store.list("orgs/local/appointments/" + id + "/events");
  ASSERT_EQ(listed.size(), 1u);
  // A creation has no earlier status, and the field is left out rather than stored empty.
  EXPECT_FALSE(listed[0].data->contains("from"));
  EXPECT_EQ(listed[0].data->find("at")->asTimestamp().toMillis(), clock.nowMillis());
}

TEST_F(ChangeTriggerTest, TheEventIsWrittenInTheVeryCommitOfTheChange) {
  const int commitsBefore = backend.commitCount();
  // Calls book rather than bookAndSettle, because running the deferred work here would hide an
  // event that was written late.
  const std::string id = book(bookingAt(9, 0));
  // Nothing is left queued for later: the booking's one commit holds its event.
  EXPECT_EQ(events(id).size(), 1u);
  EXPECT_EQ(backend.commitCount(), commitsBefore + 1);
}

TEST_F(ChangeTriggerTest, AbsenceRaisesTheCountAndArrivalLowersIt) {
  const std::string id = bookAndSettle(bookingAt(9, 0));
  // Each step gets its own second, which fixes the order of the four events compared at the end.
  clock.advance(1000);
  move(id, "CONFIRMADO");
  clock.advance(1000);
  move(id, "AUSENTE");
  EXPECT_EQ(noShows(), 1);
  clock.advance(1000);
  // Arriving after being marked absent takes back the one added by the absence, so the count goes
  // 0, 1, 0.
  move(id, "EN_SALA");
  EXPECT_EQ(noShows(), 0);
  EXPECT_EQ(events(id), (std::vector<std::string>{
                            ">RESERVADO u-desk USER", "RESERVADO>CONFIRMADO u-desk USER",
                            "CONFIRMADO>AUSENTE u-desk USER", "AUSENTE>EN_SALA u-desk USER"}));
}

TEST_F(ChangeTriggerTest, CancellingAnAbsentAppointmentLowersTheCountOthersDoNot) {
  const std::string absent = bookAndSettle(bookingAt(9, 0));
  const std::string other = bookAndSettle(bookingAt(10, 0));
  move(absent, "AUSENTE");
  move(other, "AUSENTE");
  EXPECT_EQ(noShows(), 2);
  // This cancellation starts from AUSENTE, so the absence it counted is taken back and 2 becomes
  // 1.
  cancelAppointment(db, desk, cancelRequest(Map{{"appointmentId", absent}}));
  store.runDeferred();
  EXPECT_EQ(noShows(), 1);
  // Here it is the arrival that lowers the count from 1 to 0. The cancellation that follows starts
  // from EN_SALA and must not lower it again.
  move(other, "EN_SALA");
  cancelAppointment(db, desk, cancelRequest(Map{{"appointmentId", other}}));
  store.runDeferred();
  EXPECT_EQ(noShows(), 0);
  EXPECT_EQ(events(other).back(), "EN_SALA>CANCELADO_CONSULTORIO u-desk USER");
}

TEST_F(ChangeTriggerTest, WritesThatKeepTheStatusMakeNoEvent) {
  const std::string id = bookAndSettle(bookingAt(9, 0));
  // Two kinds of write that should pass unnoticed: one touches another field, the other writes the
  // status with the value it already has. The single event left is the creation's.
  commit({Write::update("orgs/local/appointments/" + id, {FieldUpdate{{"reason"}, Value("x")}})});
  commit({Write::update("orgs/local/appointments/" + id,
                        {FieldUpdate{{"status"}, Value("RESERVADO")}})});
  store.runDeferred();
  EXPECT_EQ(events(id).size(), 1u);
}

TEST_F(ChangeTriggerTest, AMissingPatientGetsTheEventButNoCount) {
  const std::string id = bookAndSettle(bookingAt(9, 0));
  // With the patient gone there is no count to raise. The event is still recorded, and the trigger
  // must not bring the patient back as a document holding just a count.
  commit({Write::remove(std::string("orgs/local/patients/") + testing::kPatientDni)});
  move(id, "AUSENTE");
  EXPECT_EQ(events(id).size(), 2u);
  EXPECT_EQ(store.get(std::string("orgs/local/patients/") + testing::kPatientDni), nullptr);
}

TEST_F(ChangeTriggerTest, DeletionsAndOtherDocumentsAreIgnored) {
  const std::string id = bookAndSettle(bookingAt(9, 0));
  const int commitsBefore = backend.commitCount();
  commit({Write::remove("orgs/local/appointments/" + id)});
  // This document looks like an absence of a real patient but lies below an appointment, in its
  // events. Were it taken for an appointment, the count would go to 1.
  commit({Write::set("orgs/local/appointments/" + id + "/events/manual",
                     Map{{"status", "AUSENTE"}, {"patientDni", testing::kPatientDni}})});
  commit({Write::set("orgs/local/other/" + id, Map{{"status", "AUSENTE"}})});
  store.runDeferred();
  // Three commits were made by the test itself; a fourth would mean that the trigger had queued
  // work for one of them.
  EXPECT_EQ(backend.commitCount(), commitsBefore + 3);
  EXPECT_EQ(noShows(), 0);
}

TEST_F(ChangeTriggerTest, AChangeWithoutUpdatedByIsTheSystems) {
  // An empty updatedBy is treated as no author. The appointment also starts out as AUSENTE, which
  // shows that a creation can raise the count just as a change does.
  commit({Write::set(
      "orgs/local/appointments/a1",
      Map{{"status", "AUSENTE"}, {"patientDni", testing::kPrivateDni}, {"updatedBy", ""}})});
  store.runDeferred();
  EXPECT_EQ(events("a1"), std::vector<std::string>{">AUSENTE - SYSTEM"});
  EXPECT_EQ(noShows(testing::kPrivateDni), 1);
}

TEST_F(ChangeTriggerTest, TheEventAndTheCountAreStoredWithTheChangeOrNotAtAll) {
  const int commitsBefore = backend.commitCount();
  // Two absences of the same patient in one commit must both count. If each were worked out from
  // the stored value alone and written over the other, the result would be 1.
  commit({Write::set("orgs/local/appointments/a1",
                     Map{{"status", "AUSENTE"}, {"patientDni", testing::kPatientDni}}),
          Write::set("orgs/local/appointments/a2",
                     Map{{"status", "AUSENTE"}, {"patientDni", testing::kPatientDni}})});
  EXPECT_EQ(backend.commitCount(), commitsBefore + 1);
  EXPECT_EQ(noShows(), 2);
  EXPECT_EQ(events("a1").size(), 1u);

  // A change the database refuses leaves no event and no count behind it.
  backend.failNextCommit("disco lleno");
  // Had this gone through, leaving AUSENTE would have lowered the count to 1 and added a second
  // event to a1.
  EXPECT_THROW(commit({Write::update("orgs/local/appointments/a1",
                                     {FieldUpdate{{"status"}, Value("EN_SALA")}})}),
               HostError);
  EXPECT_EQ(store.get("orgs/local/appointments/a1")->find("status")->asString(), "AUSENTE");
  EXPECT_EQ(noShows(), 2);
  EXPECT_EQ(events("a1").size(), 1u);
}

class StatusChangeTest : public testing::PracticeFixture {};

TEST_F(StatusChangeTest, WritesTheStatusItsStampAndWhoChangedIt) {
  const std::string id = book(bookingAt(9, 0));
  const std::string path = "orgs/local/appointments/" + id;
  // Moves the clock off the booking time, so the stamps below can be told from those written by
  // the booking.
  clock.advance(1000);
  changeAppointmentStatus(db, "u-doc", id, "EN_SALA", kBookedDay);
  DocumentPtr now = store.get(path);
  EXPECT_EQ(now->find("status")->asString(), "EN_SALA");
  EXPECT_EQ(now->find("arrivedAt")->asTimestamp().toMillis(), clock.nowMillis());
  EXPECT_EQ(now->find("updatedAt")->asTimestamp().toMillis(), clock.nowMillis());
  EXPECT_EQ(now->find("updatedBy")->asString(), "u-doc");
  // The appointment still holds its three lock ids after the status change.
  EXPECT_EQ(now->find("lockIds")->asArray().size(), 3u);
  const int64_t arrived = clock.nowMillis();

  // "Deshacer llegada": a new confirmedAt, the old arrivedAt kept.
  clock.advance(1000);
  changeAppointmentStatus(db, "u-doc", id, "CONFIRMADO", kBookedDay);
  now = store.get(path);
  EXPECT_EQ(now->find("confirmedAt")->asTimestamp().toMillis(), clock.nowMillis());
  EXPECT_EQ(now->find("arrivedAt")->asTimestamp().toMillis(), arrived);
  clock.advance(1000);
  changeAppointmentStatus(db, "u-doc", id, "AUSENTE", kBookedDay);
  now = store.get(path);
  EXPECT_EQ(now->find("status")->asString(), "AUSENTE");
  EXPECT_FALSE(now->contains("finishedAt"));
  // The confirmation stamp is still that of the step before, one second earlier: marking an
  // absence does not touch it.
  EXPECT_EQ(now->find("confirmedAt")->asTimestamp().toMillis(), clock.nowMillis() - 1000);
}

TEST_F(StatusChangeTest, RefusesBadRequestsAndMissingAppointments) {
  const std::string id = book(bookingAt(9, 0));
  const std::string before = json("orgs/local/appointments/" + id);
  struct Case {
    std::string appointmentId;
    std::string status;
    std::string expected;
  };
  // An id with a slash is refused as if it were missing, so a request cannot reach a document
  // below the appointment. The id "nada" is well formed and passes that check; the refusal comes
  // from the update itself, which needs an existing document.
  const Case cases[] = {
      {"", "EN_SALA", "invalid-argument Falta el turno"},
      {id, "LLEGO", "invalid-argument Estado de turno inválido"},
      {id, "", "invalid-argument Estado de turno inválido"},
      {id, "CANCELADO_CONSULTORIO",
       "invalid-argument Para cancelar un turno usá «Cancelar turno»."},
      {id + "/events/e1", "EN_SALA", "invalid-argument Falta el turno"},
      {"nada", "EN_SALA", "5 No existe el documento a actualizar: orgs/local/appointments/nada"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(outcome([&] {
                changeAppointmentStatus(db, "u-desk", c.appointmentId, c.status, kBookedDay);
              }),
              c.expected);
  }
  EXPECT_EQ(json("orgs/local/appointments/" + id), before);
  EXPECT_EQ(store.get("orgs/local/appointments/nada"), nullptr);
}

// Every status against every target the status change takes: only the detail's buttons move.
TEST_F(StatusChangeTest, AcceptsExactlyTheMovesTheDetailOffers) {
  const std::string id = book(bookingAt(9, 0));
  const std::string path = "orgs/local/appointments/" + id;
  const char* const statuses[] = {
      "RESERVADO",          "CONFIRMADO",           "EN_SALA", "EN_ATENCION", "ATENDIDO", "AUSENTE",
      "CANCELADO_PACIENTE", "CANCELADO_CONSULTORIO"};
  // No move starts from ATENDIDO or from a cancelled status, and none leads to RESERVADO or back
  // to the same status.
  const std::set<std::pair<std::string, std::string>> offered = {
      {"RESERVADO", "CONFIRMADO"}, {"RESERVADO", "EN_SALA"},  {"RESERVADO", "AUSENTE"},
      {"CONFIRMADO", "EN_SALA"},   {"CONFIRMADO", "AUSENTE"}, {"AUSENTE", "EN_SALA"},
      {"EN_SALA", "EN_ATENCION"},  {"EN_SALA", "CONFIRMADO"}, {"EN_ATENCION", "ATENDIDO"},
  };
  int accepted = 0;
  for (const char* from : statuses) {
    for (const char* to : statuses) {
      // Cancelled targets are refused with a different message, checked in the test above. That
      // leaves 8 sources by 6 targets, 48 pairs.
      if (isCancelled(to)) continue;
      SCOPED_TRACE(std::string(from) + ">" + to);
      // Sets the starting status by a direct write, because an accepted move in the previous round
      // has left the appointment elsewhere.
      commit({Write::update(path, {FieldUpdate{{"status"}, Value(from)}})});
      const bool expected = offered.count({from, to}) == 1;
      EXPECT_EQ(isOfferedMove(from, to), expected);
      EXPECT_EQ(outcome([&] { changeAppointmentStatus(db, "u-desk", id, to, kBookedDay); }),
                expected ? "ok"
                         : "failed-precondition Ese cambio de estado no corresponde al estado "
                           "actual del turno.");
      EXPECT_EQ(store.get(path)->find("status")->asString(), expected ? to : from);
      accepted += expected;
    }
  }
  // Nine of the 48 pairs pass, the size of the offered set, so no listed pair was skipped by the
  // loops.
  EXPECT_EQ(accepted, 9);
}

TEST_F(StatusChangeTest, TheDaysMovesOnlyOnTheAppointmentsDay) {
  const std::string id = book(bookingAt(9, 0));
  const std::string path = "orgs/local/appointments/" + id;
  const std::string notToday =
      "failed-precondition Ese cambio de estado es solo para los turnos de hoy.";
  const std::string notYet =
      "failed-precondition Solo se marca ausente un turno de hoy o de un día pasado.";
  struct Case {
    const char* from;
    const char* to;
    const char* today;
    std::string expected;
  };
  // The appointment is on 2026-03-02. Arriving, going in and finishing need that very day; an
  // absence needs that day or a later one, so 03-01 fails and 03-09 passes. Confirming and undoing
  // an arrival go through on other days too.
  const Case cases[] = {
      {"RESERVADO", "EN_SALA", "2026-02-27", notToday},
      {"AUSENTE", "EN_SALA", "2026-03-03", notToday},
      {"EN_SALA", "EN_ATENCION", "2026-03-01", notToday},
      {"EN_ATENCION", "ATENDIDO", "2026-03-03", notToday},
      {"RESERVADO", "AUSENTE", "2026-03-01", notYet},
      {"RESERVADO", "AUSENTE", "2026-03-02", "ok"},
      {"CONFIRMADO", "AUSENTE", "2026-03-09", "ok"},
      {"RESERVADO", "CONFIRMADO", "2026-02-27", "ok"},
      {"EN_SALA", "CONFIRMADO", "2026-03-03", "ok"},
      {"CONFIRMADO", "EN_SALA", "2026-03-02", "ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + ">" + c.to + " " + c.today);
    commit({Write::update(path, {FieldUpdate{{"status"}, Value(c.from)}})});
    EXPECT_EQ(outcome([&] { changeAppointmentStatus(db, "u-desk", id, c.to, c.today); }),
              c.expected);
    // A refused move has to leave the starting status in place, not just report an error.
    EXPECT_EQ(store.get(path)->find("status")->asString(), c.expected == "ok" ? c.to : c.from);
  }
}

}  // namespace
}  // namespace quelvo::appointments
