/*
 * Checks the front desk's round of notices: the rows listed for a day, the marks that record a
 * notice as sent, and how both react to cancellations, closed days, blocks and patients' replies.
 * The constructor books three appointments; listing works out from the store and the clock which
 * notice each one owes, and marking adds an entry to the appointment's `noticesSent`, which the
 * next listing reads to tell what is done. The kind of notice due changes with time, so a test has
 * to set the clock before it marks or lists.
 */
#include "core/appointments/notice_round.h"

#include <gtest/gtest.h>

#include "appointments/practice_fixture.h"
#include "core/appointments/booking.h"
#include "core/appointments/records.h"
#include "core/appointments/schedule_exceptions.h"
#include "core/appointments/status_change.h"

namespace quelvo::appointments {
namespace {

using testing::baMillis;
using testing::kHourMillis;

// Monday 2026-03-02: Laura Gómez (p1) at 09:00 and 10:00, Pablo Ruiz (p2) at 09:30; "now" is
// the Friday before, so the notices are confirmations until the weekend.
class NoticeRoundTest : public testing::PracticeFixture {
 protected:
  NoticeRoundTest() {
    // Marks are signed with the name in the sender's member record, which is why the front desk
    // needs one: "Ana Paz" is expected later in labels and in stored marks.
    commit({Write::set("orgs/local/members/u-desk",
                       Map{{"fullName", "Ana Paz"}, {"role", "SECRETARIA"}, {"active", true}})});
    first = book(bookingAt(9, 0));
    second = book(bookingAt(10, 0));
    // This patient has neither phone nor e-mail, so one row of the round always lacks every kind
    // of link.
    other = book(
        with(with(bookingAt(9, 30), "professionalId", "p2"), "patientDni", testing::kPrivateDni));
  }

  // Without a date, noticeList picks the day itself; the default here is the Monday of the three
  // bookings.
  Map list(const identity::Caller& caller, std::optional<std::string> date = "2026-03-02") {
    return noticeList(db, caller, date, clock.nowMillis()).asMap();
  }
  static std::vector<std::string> ids(const Map& answer) {
    std::vector<std::string> out;
    for (const Value& row : answer.find("rows")->asArray()) {
      out.push_back(row.asMap().find("id")->asString());
    }
    return out;
  }
  // The result refers into `answer`. On a temporary, as in `rowOf(list(desk), first)`, it is good
  // only until the end of that statement, so keep the answer in a variable before keeping a row. A
  // missing row throws and names the id instead of returning something empty.
  static const Map& rowOf(const Map& answer, const std::string& id) {
    for (const Value& row : answer.find("rows")->asArray()) {
      if (row.asMap().find("id")->asString() == id) return row.asMap();
    }
    throw std::runtime_error("no row " + id);
  }
  Value mark(const identity::Caller& caller, const std::string& id, const std::string& kind,
             const std::string& channel) {
    // The answer is the appointment's list of marks still standing after this one, not just the
    // new mark.
    return markNoticeSent(db, caller, {id, kind, channel}, clock.nowMillis());
  }

  // Ids in order of booking, not of time: `other` starts at 09:30, between the two, so a full
  // listing reads first, other, second.
  std::string first, second, other;
};

TEST_F(NoticeRoundTest, RowsARoleSees) {
  identity::Caller unlinked = unlinkedDoctor;
  struct Case {
    const char* name;
    const identity::Caller* caller;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"front desk", &desk, {first, other, second}},
      {"administration", &admin, {first, other, second}},
      {"professional", &doctor, {first, second}},
      {"professional without record", &unlinked, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ids(list(*c.caller)), c.rows);
  }
}

TEST_F(NoticeRoundTest, RowCarriesTheWrittenNoticeAndWhatContactIsMissing) {
  const Map answer = list(desk);
  const Map& row = rowOf(answer, first);
  EXPECT_EQ(row.find("time")->asString(), "09:00");
  EXPECT_EQ(row.find("kind")->asString(), "CONFIRMACION");
  EXPECT_EQ(row.find("subject")->asString(), "Turno confirmado: lun 2/3 09:00 con Laura Gómez");
  EXPECT_TRUE(row.find("links")->asMap().contains("whatsapp"));
  // The remark names only what is lacking: this patient has a phone, the one below has neither.
  EXPECT_EQ(row.find("missing")->asString(), "Sin mail");
  EXPECT_EQ(rowOf(answer, other).find("missing")->asString(), "Sin teléfono ni mail");
  EXPECT_TRUE(rowOf(answer, other).find("links")->asMap().empty());
}

TEST_F(NoticeRoundTest, MarksAreAppendedWithSenderAndCountedAsDone) {
  // 14:32 on Saturday is 42 hours and 28 minutes before Monday 09:00, close enough for a reminder
  // to be due.
  clock.set(baMillis(2026, 2, 28, 14, 32));  // Saturday: now reminders
  EXPECT_EQ(list(desk).find("done")->asNumber(), 0);
  // A kind that is not the one due now is accepted and stored all the same; it just does not
  // settle the row.
  mark(desk, first, "CONFIRMACION", "SMS");
  // An earlier confirmation does not count for the reminder now due.
  EXPECT_FALSE(rowOf(list(desk), first).find("done")->asBool());
  const Array marks = mark(desk, first, "RECORDATORIO", "WHATSAPP").asArray();
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[1].asMap().find("label")->asString(),
            "✓ Recordatorio por WhatsApp · 14:32 · Ana Paz");

  const Map& stored = *appointment(first);
  const Array& sent = stored.find("noticesSent")->asArray();
  ASSERT_EQ(sent.size(), 2u);
  const Map& last = sent[1].asMap();
  EXPECT_EQ(last.find("kind")->asString(), "RECORDATORIO");
  EXPECT_EQ(last.find("channel")->asString(), "WHATSAPP");
  EXPECT_EQ(last.find("byUid")->asString(), "u-desk");
  EXPECT_EQ(last.find("byName")->asString(), "Ana Paz");
  EXPECT_EQ(last.find("at")->asTimestamp().toMillis(), baMillis(2026, 2, 28, 14, 32));
  // The label is composed for the answer and kept out of the store, which holds only the kind,
  // channel, time and sender it is made from.
  EXPECT_FALSE(last.contains("label"));

  const Map answer = list(desk);
  EXPECT_EQ(answer.find("total")->asNumber(), 3);
  // Done counts appointments, not marks: the first one has two marks and still adds one.
  EXPECT_EQ(answer.find("done")->asNumber(), 1);
  const Map& row = rowOf(answer, first);
  EXPECT_TRUE(row.find("done")->asBool());
  EXPECT_EQ(row.find("sent")->asArray().size(), 2u);
}

TEST_F(NoticeRoundTest, MarkRefusals) {
  commit({Write::set("orgs/local/members/u-doc",
                     Map{{"fullName", "Laura Gómez"}, {"role", "MEDICO"}, {"active", true}})});
  struct Case {
    const char* name;
    const identity::Caller* caller;
    std::string id, kind, channel;
    std::string outcome;
  };
  // An id with a slash could not be a single document name and is refused as a bad argument, while
  // a well-formed id that matches nothing is not-found. The last case succeeds, which shows that
  // the professional is refused above for the appointment's owner and not for the role.
  const Case cases[] = {
      {"unknown kind", &desk, first, "AVISO", "SMS",
       std::string("invalid-argument ") + kBadNoticeMarkMessage},
      {"unknown channel", &desk, first, "RECORDATORIO", "FAX",
       std::string("invalid-argument ") + kBadNoticeMarkMessage},
      {"bad id", &desk, "a/b", "RECORDATORIO", "SMS",
       std::string("invalid-argument ") + kNoAppointmentMessage},
      {"missing", &desk, "nada", "RECORDATORIO", "SMS", "not-found Turno inexistente"},
      {"another professional's", &doctor, other, "RECORDATORIO", "SMS",
       std::string("permission-denied ") + kNotYourAppointmentMessage},
      {"own", &doctor, first, "RECORDATORIO", "SMS", "ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(outcome([&] { mark(*c.caller, c.id, c.kind, c.channel); }), c.outcome);
  }
  // The refused attempt left nothing behind: the field was not even created.
  EXPECT_FALSE(appointment(other)->contains("noticesSent"));

  // Working alone, the professional is the front desk too.
  commit(
      {Write::update("orgs/local", {FieldUpdate{{"settings", "soloProfesional"}, Value(true)}})});
  EXPECT_EQ(outcome([&] { mark(doctor, other, "RECORDATORIO", "SMS"); }), "ok");
}

TEST_F(NoticeRoundTest, CancelledAfterANoticeAsksForTheCancellation) {
  // Nobody was told about this appointment before it was cancelled, so there is nothing to take
  // back and it drops out of the round.
  cancelAppointment(db, desk, cancelRequest(Map{{"appointmentId", second}}));
  EXPECT_EQ(ids(list(desk)), (std::vector<std::string>{first, other}));

  cancelAppointment(db, desk, cancelRequest(Map{{"appointmentId", first}}));
  // The notice is written straight into the record, after the cancellation. Its kind and channel
  // alone, with no id, time or sender, are enough to show that the patient was told to come, so
  // the row stays and asks for the cancellation.
  commit({Write::update(
      "orgs/local/appointments/" + first,
      {FieldUpdate{{"noticesSent"},
                   Value(Array{Map{{"kind", "RECORDATORIO"}, {"channel", "WHATSAPP"}}})}})});
  Map answer = list(desk);
  EXPECT_EQ(ids(answer), (std::vector<std::string>{first, other}));
  const Map& row = rowOf(answer, first);
  EXPECT_EQ(row.find("kind")->asString(), "CANCELACION");
  EXPECT_EQ(row.find("note")->asString(), kCancelledRowNote);
  EXPECT_FALSE(row.find("done")->asBool());

  // The mark settles the row, and the note asking for the call goes away with it.
  mark(desk, first, "CANCELACION", "WHATSAPP");
  answer = list(desk);
  EXPECT_TRUE(rowOf(answer, first).find("done")->asBool());
  EXPECT_TRUE(rowOf(answer, first).find("note")->isNull());
}

TEST_F(NoticeRoundTest, OnePressOneMark) {
  mark(desk, first, "CONFIRMACION", "WHATSAPP");
  // A repeated press with the same kind and channel adds nothing and is not an error: it answers
  // with the one mark already there.
  const Array again = mark(desk, first, "CONFIRMACION", "WHATSAPP").asArray();
  EXPECT_EQ(again.size(), 1u);
  EXPECT_EQ(appointment(first)->find("noticesSent")->asArray().size(), 1u);
  // Another channel is another notice.
  EXPECT_EQ(mark(desk, first, "CONFIRMACION", "SMS").asArray().size(), 2u);
}

TEST_F(NoticeRoundTest, AMarkIsTakenBackByItsAuthorOrAdministrationAndStaysRecorded) {
  commit({Write::set("orgs/local/members/u-desk2",
                     Map{{"fullName", "Eva Sosa"}, {"role", "SECRETARIA"}, {"active", true}}),
          Write::set("orgs/local/members/u-admin",
                     Map{{"fullName", "Rita Díaz"}, {"role", "ADMIN"}, {"active", true}})});
  // Same role as the author but another uid, so the refusal below shows that taking back depends
  // on who made the mark, not on being front desk.
  const identity::Caller otherDesk{"u-desk2", "local", "SECRETARIA", std::nullopt};
  const Array marks = mark(desk, first, "CONFIRMACION", "WHATSAPP").asArray();
  const Map& sent = marks[0].asMap();
  const std::string id = sent.find("id")->asString();
  EXPECT_EQ(id.size(), 20u);
  // `removable` is worked out for whoever is asking: true for the author and for administration,
  // false for the other front desk member looking at the same mark.
  EXPECT_TRUE(sent.find("removable")->asBool());
  EXPECT_FALSE(
      rowOf(list(otherDesk), first).find("sent")->asArray()[0].asMap().find("removable")->asBool());
  EXPECT_TRUE(
      rowOf(list(admin), first).find("sent")->asArray()[0].asMap().find("removable")->asBool());

  const auto unmark = [&](const identity::Caller& caller, const std::string& markId) {
    return removeNoticeMark(db, caller, {first, markId}, clock.nowMillis());
  };
  EXPECT_EQ(outcome([&] { unmark(otherDesk, id); }),
            std::string("permission-denied ") + kNotYourMarkMessage);
  EXPECT_EQ(outcome([&] { unmark(desk, "otra"); }), std::string("not-found ") + kNoSuchMarkMessage);
  // After both refusals the stored mark is still untouched.
  EXPECT_EQ(appointment(first)->find("noticesSent")->asArray()[0].asMap().contains("removedAt"),
            false);

  // A minute passes so that the time of removal differs from the time of the mark and the check
  // below can tell them apart.
  clock.advance(60'000);
  // The answer lists only the marks that still stand, so it is empty, while the stored entry
  // remains with the time, uid and name of whoever took it back.
  EXPECT_TRUE(unmark(admin, id).asArray().empty());
  const Map& kept = appointment(first)->find("noticesSent")->asArray()[0].asMap();
  EXPECT_EQ(kept.find("removedAt")->asTimestamp().toMillis(), clock.nowMillis());
  EXPECT_EQ(kept.find("removedByUid")->asString(), "u-admin");
  EXPECT_EQ(kept.find("removedByName")->asString(), "Rita Díaz");
  EXPECT_FALSE(rowOf(list(desk), first).find("done")->asBool());
  // A mark already taken back counts as gone, so a second removal is refused and does not
  // overwrite who removed it first.
  EXPECT_EQ(outcome([&] { unmark(admin, id); }), std::string("not-found ") + kNoSuchMarkMessage);
  // Taken back, the notice can be marked again.
  EXPECT_EQ(mark(desk, first, "CONFIRMACION", "WHATSAPP").asArray().size(), 1u);

  // A mark written before marks had ids is named by its time.
  commit({Write::update("orgs/local/appointments/" + second,
                        {FieldUpdate{{"noticesSent"},
                                     Value(Array{Map{{"kind", "CONFIRMACION"},
                                                     {"channel", "SMS"},
                                                     {"at", Timestamp::fromMillis(1234)},
                                                     {"byUid", "u-desk"}}})}})});
  // The name is the mark's `at` in milliseconds, written in decimal. Its `byUid` is the front
  // desk's, which keeps the author's right to take it back.
  EXPECT_TRUE(removeNoticeMark(db, desk, {second, "1234"}, clock.nowMillis()).asArray().empty());
}

TEST_F(NoticeRoundTest, AClosedDayAsksForEachCancellation) {
  // Only the calendar changes. The three appointments stay booked, yet each now owes a
  // cancellation.
  commit({Write::update("holidays/2026",
                        {FieldUpdate{{"added"}, Value(Map{{"2026-03-02", "Pintura"}})}})});
  const Map answer = list(desk);
  EXPECT_EQ(answer.find("closed")->asString(), "Pintura");
  for (const std::string& id : {first, other, second}) {
    const Map& row = rowOf(answer, id);
    EXPECT_EQ(row.find("kind")->asString(), "CANCELACION");
    EXPECT_EQ(row.find("note")->asString(), "Día cerrado (Pintura) — avisar cancelación");
  }
  mark(desk, first, "CANCELACION", "WHATSAPP");
  EXPECT_TRUE(rowOf(list(desk), first).find("note")->isNull());
  // The closure belongs to its date: the next day's round does not mention it.
  EXPECT_TRUE(list(desk, "2026-03-03").find("closed")->isNull());
}

TEST_F(NoticeRoundTest, WithoutADateTheNextWorkingDay) {
  struct Case {
    const char* name;
    const identity::Caller* caller;
    const char* date;
  };
  // From Friday 27 February the front desk skips the empty weekend and lands on Monday, the first
  // day with appointments. The professional without a record has none to look for and falls back
  // to tomorrow, Saturday the 28th.
  const Case cases[] = {{"front desk", &desk, "2026-03-02"},
                        {"professional without record", &unlinkedDoctor, "2026-02-28"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(list(*c.caller, std::nullopt).find("date")->asString(), c.date);
  }
  // Only cancelled appointments ahead: tomorrow.
  for (const std::string& id : {first, second, other}) {
    cancelAppointment(db, desk, cancelRequest(Map{{"appointmentId", id}}));
  }
  EXPECT_EQ(list(desk, std::nullopt).find("date")->asString(), "2026-02-28");
  // The text has the shape of a date, but month 13 and day 40 do not exist, so shape alone is not
  // enough.
  EXPECT_EQ(outcome([&] { list(desk, "2026-13-40"); }),
            std::string("invalid-argument ") + kBadRoundDateMessage);
}

// The replies the front desk records from the round: "Confirmó" is the status, "Canceló" the
// patient's own cancellation, which stays listed (its time freed) but owes no notice; past the
// practice's point an unanswered one is "Sin confirmar", and only marked so.
TEST_F(NoticeRoundTest, RepliesAndTheUnconfirmedPastThePracticesPoint) {
  commit({Write::update("orgs/local",
                        {FieldUpdate{{"settings", "confirmationHoursBefore"}, Value(48)}})});
  // Friday 10:00 is 71 hours before Monday 09:00: nothing is late yet.
  Map answer = list(desk);
  EXPECT_EQ(answer.find("confirmationHours")->asNumber(), 48);
  EXPECT_EQ(answer.find("unconfirmed")->asNumber(), 0);

  clock.set(baMillis(2026, 2, 28, 9, 30));  // Saturday 09:30: 47.5 hours before 09:00
  changeAppointmentStatus(db, desk.uid, first, "CONFIRMADO", "2026-02-28");
  // `byPatient` makes the difference here. A cancellation by the practice with no notice sent
  // would drop out of the list; the patient's own stays as a reply, already done and with no note.
  cancelAppointment(db, desk, cancelRequest(Map{{"appointmentId", other}, {"byPatient", true}}));
  answer = list(desk);
  EXPECT_EQ(ids(answer), (std::vector<std::string>{first, other, second}));
  EXPECT_EQ(rowOf(answer, first).find("reply")->asString(), "Confirmó");
  EXPECT_FALSE(rowOf(answer, first).find("unconfirmed")->asBool());
  const Map& cancelled = rowOf(answer, other);
  EXPECT_EQ(cancelled.find("reply")->asString(), "Canceló");
  EXPECT_TRUE(cancelled.find("done")->asBool());
  EXPECT_TRUE(cancelled.find("note")->isNull());
  // 10:00 is 48.5 hours away: still in time.
  EXPECT_FALSE(rowOf(answer, second).find("unconfirmed")->asBool());
  EXPECT_TRUE(rowOf(answer, second).find("reply")->isNull());
  EXPECT_EQ(answer.find("total")->asNumber(), 2);  // the patient's cancellation owes nothing

  // Exactly 48 hours before the 10:00 appointment: the limit itself already counts as late.
  clock.set(baMillis(2026, 2, 28, 10, 0));
  answer = list(desk);
  EXPECT_TRUE(rowOf(answer, second).find("unconfirmed")->asBool());
  // Only the 10:00 one counts: the 09:00 appointment is just as near but was confirmed.
  EXPECT_EQ(answer.find("unconfirmed")->asNumber(), 1);
  EXPECT_EQ(storedText(*appointment(second), "status"), "RESERVADO");  // nothing is cancelled

  // 0 turns it off.
  commit({Write::update("orgs/local",
                        {FieldUpdate{{"settings", "confirmationHoursBefore"}, Value(0)}})});
  EXPECT_EQ(list(desk).find("unconfirmed")->asNumber(), 0);
}

// "Avisar a los N" of a block: the round over exactly those appointments, whatever their days,
// each asking for its cancellation.
TEST_F(NoticeRoundTest, TheRoundOfABlocksAppointmentsAsksEachCancellation) {
  // The block covers only p1, so the 09:30 appointment with p2 must not be among those it touches.
  ExceptionSaveRequest block;
  block.professionalId = "p1";
  block.from = "2026-03-02";
  block.kind = "BLOQUEO";
  block.reason = "Congreso";
  const Value saved = saveException(db, desk, block, clock.nowMillis());
  Array touched;
  std::vector<std::string> touchedIds;
  // Saving the block answers with the appointments it affects; their ids are what the round is
  // then asked for.
  for (const Value& each : saved.asMap().find("appointments")->asArray()) {
    touched.push_back(each.asMap().find("id")->asString());
    touchedIds.push_back(each.asMap().find("id")->asString());
  }
  ASSERT_EQ(touchedIds, (std::vector<std::string>{first, second}));
  // An id with no appointment behind it is skipped quietly, so a list that has gone stale still
  // gives a round for the rest.
  touched.emplace_back("gone");
  const Map answer = noticeListFor(db, desk, touched, clock.nowMillis()).asMap();
  EXPECT_EQ(ids(answer), (std::vector<std::string>{first, second}));
  for (const Value& row : answer.find("rows")->asArray()) {
    EXPECT_EQ(row.asMap().find("kind")->asString(), "CANCELACION");
    // The reason appears twice: alone in `blocked`, and in the note followed by what has to be
    // done.
    EXPECT_EQ(row.asMap().find("blocked")->asString(), "Agenda bloqueada: Congreso");
    EXPECT_EQ(row.asMap().find("note")->asString(),
              "Agenda bloqueada: Congreso — avisar cancelación");
  }
  // A professional reaches only their own record's.
  EXPECT_EQ(ids(noticeListFor(db, doctor, Array{first, other}, clock.nowMillis()).asMap()),
            (std::vector<std::string>{first}));
  // An entry that is not text refuses the whole list, unlike an unknown id, which is only skipped.
  EXPECT_EQ(outcome([&] { noticeListFor(db, desk, Array{Value(3)}, clock.nowMillis()); }),
            "invalid-argument La lista de turnos para avisar no es válida.");
}

}  // namespace
}  // namespace quelvo::appointments
