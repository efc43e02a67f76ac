/*
 * Books, checks, moves and cancels series of weekly appointments and compares the answer with the
 * stored documents. A refusal of one occurrence comes back inside the answer under "conflicts" or
 * "skipped", while a refusal of the whole request is thrown and read through `outcome`. The commit
 * counter is taken before and after most calls, which shows that a series is written in one commit
 * or not at all. The last test takes a waiting-list entry through the same bookings and slot
 * locks.
 */
#include "core/appointments/series.h"

#include <gtest/gtest.h>

#include "appointments/practice_fixture.h"
#include "core/appointments/booking.h"
#include "core/appointments/records.h"
#include "core/appointments/waitlist.h"
#include "core/locale/practice_time.h"
#include "core/store/json.h"
#include "testing/json_fields.h"

namespace quelvo::appointments {
namespace {

using testing::baMillis;

// p1 works Mondays 09:00–13:00 in 15-minute slots with two overbooks a day; "now" is Friday
// 2026-02-27 and the series start on Monday 2026-03-02 at 10:00, type "control" (15 minutes).
class SeriesTest : public testing::PracticeFixture {
 protected:
  // A series of 52 Mondays from 2026-03-02 ends on 2027-02-22, so it crosses into a second year.
  // That year's holiday document is stored too, with no dates in it.
  SeriesTest() {
    // Every Monday of the coming year, so a series of 52 weeks meets no rule's end.
    commit({Write::set("holidays/2027", Map{{"dates", Map{}}})});
  }

  // Weekdays count from 1 (Monday) to 7 (Sunday), so the default is Mondays only. With `skip`
  // false a single refused occurrence stops the whole series.
  static SeriesRequest series(int64_t count, Array weekdays = Array{1}, bool skip = false) {
    SeriesRequest request;
    request.professionalId = "p1";
    request.patientDni = testing::kPatientDni;
    request.typeId = std::string("control");
    request.firstStartsAt = isoAt(10, 0);
    request.weekdays = std::move(weekdays);
    request.count = count;
    request.skipConflicts = skip;
    return request;
  }
  // Hides the fixture's own `book`, which is why single bookings below are written
  // `PracticeFixture::book`. The clock is read at each call, so "now" is whatever the test last
  // set.
  Map book(const SeriesRequest& request) {
    return bookSeries(db, desk, request, clock.nowMillis()).asMap();
  }
  // "2026-03-16 10:00 Es feriado: …" of each conflict (or skipped one).
  static std::vector<std::string> described(const Map& answer, std::string_view key) {
    std::vector<std::string> out;
    const Value* list = answer.find(key);
    // An answer without the key gives an empty list, so a case that expects no conflicts can
    // compare with `{}` whether or not the series was booked.
    if (list == nullptr) return out;
    for (const Value& each : list->asArray()) {
      const int64_t start = *locale::parseIsoStart(each.asMap().find("startsAt")->asString());
      out.push_back(locale::isoDateOf(start) + " " + locale::clockText(start) + " " +
                    each.asMap().find("reason")->asString());
    }
    return out;
  }
  // The series' appointments as "date place" in start order.
  std::vector<std::string> booked() const {
    // The start in milliseconds leads each pair so that sorting is by time and not by the text or
    // by the order in which the store lists its documents.
    std::vector<std::pair<int64_t, std::string>> found;
    for (const auto& doc : store.list(std::string(kAppointments))) {
      // Single bookings carry no `seriesId` and are left out. Status is not looked at, so a
      // cancelled occurrence would still be counted here.
      if (doc.data->find("seriesId") == nullptr) continue;
      const int64_t start = doc.data->find("startsAt")->asTimestamp().toMillis();
      // The text reads "2026-03-23 2/3": the local date, then the place in the series and its
      // length.
      found.emplace_back(start, locale::isoDateOf(start) + " " +
                                    encodeValue(*doc.data->find("seriesIndex")) + "/" +
                                    encodeValue(*doc.data->find("seriesCount")));
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    for (auto& [start, text] : found) out.push_back(std::move(text));
    return out;
  }
  // The difference between two readings is what matters: 0 means nothing was written, 1 means
  // everything went in together.
  int64_t commits() const { return backend.commitCount(); }
};

// The arguments are the first start, the weekdays, the number of occurrences and the weeks between
// rounds. In the second case the first start is Wednesday 4 March: the Monday of that week is
// already behind it and is left out, the week of the 9th is passed over, and the 16th and 18th
// follow.
TEST(SeriesStartsTest, WeekdaysAndWeeksAsTheFrontDeskMeansThem) {
  const int64_t monday = baMillis(2026, 3, 2, 18);
  auto dates = [](const std::vector<int64_t>& starts) {
    std::vector<std::string> out;
    for (int64_t start : starts)
      out.push_back(locale::isoDateOf(start) + " " + locale::clockText(start));
    return out;
  };
  EXPECT_EQ(dates(seriesStarts(monday, {1, 3}, 4, 1)),
            (std::vector<std::string>{"2026-03-02 18:00", "2026-03-04 18:00", "2026-03-09 18:00",
                                      "2026-03-11 18:00"}));
  // Every two weeks, counted from the first one's week.
  EXPECT_EQ(dates(seriesStarts(baMillis(2026, 3, 4, 9), {1, 3}, 3, 2)),
            (std::vector<std::string>{"2026-03-04 09:00", "2026-03-16 09:00", "2026-03-18 09:00"}));
  // No weekday given: the first one's.
  EXPECT_EQ(seriesStarts(monday, {}, 52, 1).size(), 52u);
  // The first start counts as one of the 52, so the last lies 51 weeks, or 357 days, after 2 March
  // 2026.
  EXPECT_EQ(locale::isoDateOf(seriesStarts(monday, {}, 52, 1).back()), "2027-02-22");
}

// Every occurrence is checked exactly as a single booking at its time: hours, holidays, blocks,
// overbooks and taken cells; without skipping, any refusal writes nothing.
TEST_F(SeriesTest, EveryOccurrenceIsCheckedAsASingleBooking) {
  commit({Write::update("holidays/2026", {FieldUpdate{{"added", "2026-03-16"}, Value("Puente")}})});
  // The block runs from 9:00 to 12:00 on the second Monday, so it covers the 10:00 occurrence.
  addException("congreso", "BLOQUEO", baMillis(2026, 3, 9, 9), baMillis(2026, 3, 9, 12), "p1",
               "Congreso");
  // 2026-03-23: an overbook already there takes no cell; 2026-03-30: a regular one does.
  BookingRequest overbook = bookingRequest(with(bookingAt(10, 0), "isOverbook", true));
  overbook.startsAt = "2026-03-23T10:00:00-03:00";
  bookAppointment(db, desk, overbook, clock.nowMillis());
  // This regular booking holds the cells of 30 March at 10:00, so the series finds them taken.
  PracticeFixture::book(with(bookingAt(10, 0), "startsAt", "2026-03-30T10:00:00-03:00"));

  struct Case {
    const char* name;
    SeriesRequest request;
    std::vector<std::string> conflicts;
    std::vector<std::string> booked;
  };
  // Used twice: as the conflicts when nothing may be skipped and as the skipped ones when it may.
  // Both ways must give the same reasons in the same order.
  const std::vector<std::string> refusals = {"2026-03-09 10:00 Agenda bloqueada: Congreso",
                                             "2026-03-16 10:00 Es feriado: Puente",
                                             "2026-03-30 10:00 El horario ya está ocupado"};
  // The case that writes has to come last, because `booked()` reads the whole store and the
  // earlier cases expect it empty. Its six Mondays are 2, 9, 16, 23 and 30 March and 6 April.
  // Three are refused, and the other three are numbered among themselves, so 23 March is 2/3 and
  // not 4/6.
  const Case cases[] = {
      {"Mondays and Wednesdays: p1 does not work Wednesdays",
       series(2, Array{1, 3}),
       {"2026-03-04 10:00 Fuera del horario de atención"},
       {}},
      {"six Mondays, no skipping", series(6), refusals, {}},
      {"six Mondays, skipping",
       series(6, Array{1}, true),
       {},
       {"2026-03-02 1/3", "2026-03-23 2/3", "2026-04-06 3/3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int64_t before = commits();
    const Map answer = book(c.request);
    EXPECT_EQ(described(answer, "conflicts"), c.conflicts);
    EXPECT_EQ(booked(), c.booked);
    if (c.booked.empty()) {
      EXPECT_EQ(commits(), before);  // nothing written
    } else {
      EXPECT_EQ(commits(), before + 1);  // every occurrence in one commit
      EXPECT_EQ(described(answer, "skipped"), refusals);
      EXPECT_EQ(answer.find("appointmentIds")->asArray().size(), 3u);
    }
  }
}

// The upper limit of a series, first with its last date blocked, then free, then one occurrence
// too many.
TEST_F(SeriesTest, FiftyTwoWeeksInOneCommitTheLastOneCheckedToo) {
  // A block on the 52nd Monday: the last occurrence is checked like the first.
  addException("fin", "BLOQUEO", baMillis(2027, 2, 22, 0), baMillis(2027, 2, 23, 0), "p1");
  EXPECT_EQ(described(book(series(52)), "conflicts"),
            (std::vector<std::string>{"2027-02-22 10:00 Agenda bloqueada"}));
  // The refused attempt wrote nothing, so with the block gone the same 52 dates can be asked for
  // again.
  store.commit({Write::remove("orgs/local/exceptions/fin")});
  const int64_t before = commits();
  const Map answer = book(series(52));
  EXPECT_EQ(commits(), before + 1);
  EXPECT_EQ(answer.find("appointmentIds")->asArray().size(), 52u);
  // A 15-minute appointment holds three lock documents, so the series holds 52 × 3 = 156.
  EXPECT_EQ(store.list(std::string(kSlotLocks)).size(), 52u * 3);
  EXPECT_EQ(booked().back(), "2027-02-22 52/52");
  EXPECT_EQ(outcome([&] { book(series(53)); }), "invalid-argument Una serie es de 1 a 52 turnos.");
}

TEST_F(SeriesTest, RefusalsOfTheWholeRequestAreThrownAsASingleBookingThrowsThem) {
  SeriesRequest noPatient = series(3);
  noPatient.patientDni = "99999999";
  EXPECT_EQ(outcome([&] { book(noPatient); }), "not-found Paciente inexistente");
  // The doctor may not book for p2, so the caller's permission covers the whole request and no
  // occurrence is reported.
  EXPECT_EQ(outcome([&] {
              bookSeries(
                  db, doctor,
                  [] {
                    // `series` always fills in p1, so the other professional is put in afterwards.
                    SeriesRequest other = series(3);
                    other.professionalId = "p2";
                    return other;
                  }(),
                  clock.nowMillis());
            }),
            "permission-denied No tenés permiso para gestionar turnos de este profesional");
  EXPECT_EQ(outcome([&] { book(series(3, Array{8})); }),
            "invalid-argument Los días tienen que ser de 1 (lunes) a 7 (domingo).");
  EXPECT_TRUE(booked().empty());
}

TEST_F(SeriesTest, CheckingWritesNothingAndSaysWhatEachWouldGet) {
  commit({Write::update("holidays/2026", {FieldUpdate{{"added", "2026-03-09"}, Value("Puente")}})});
  // Counted after the holiday is stored, so that commit is not taken for one made by the check.
  const int64_t before = commits();
  const Map answer = checkSeries(db, desk, series(3), clock.nowMillis()).asMap();
  EXPECT_EQ(commits(), before);
  // Every occurrence is answered, the free ones with a null reason, unlike `bookSeries`, which
  // lists the refused ones.
  EXPECT_EQ(testing::valueFields(*answer.find("occurrences"), {"startsAt", "reason"}),
            R"([{"startsAt":"2026-03-02T10:00:00-03:00","reason":null},)"
            R"({"startsAt":"2026-03-09T10:00:00-03:00","reason":"Es feriado: Puente"},)"
            R"({"startsAt":"2026-03-16T10:00:00-03:00","reason":null}])");
}

// From one appointment of a series on: cancelled, or moved by the same shift, in one commit.
TEST_F(SeriesTest, CancelAndMoveThisAndTheFollowing) {
  // The four occurrences fall on 2, 9, 16 and 23 March at 10:00. Moving the second to 16 March at
  // 10:15 is a shift of seven days and 15 minutes, which the third and fourth take too.
  const Map answer = book(series(4));
  std::vector<std::string> ids;
  for (const Value& id : answer.find("appointmentIds")->asArray()) ids.push_back(id.asString());

  // A week later for the second one and those after it: each takes the next one's old time.
  const int64_t before = commits();
  const Map moved =
      moveSeriesFrom(db, desk, {ids[1], "2026-03-16T10:15:00-03:00", {}}, clock.nowMillis())
          .asMap();
  EXPECT_EQ(commits(), before + 1);
  // An assertion that stops the test, because the ids are read through this pointer further down.
  ASSERT_NE(moved.find("appointmentIds"), nullptr);
  std::vector<std::string> live;
  for (const auto& doc : store.list(std::string(kAppointments))) {
    // A moved appointment stays stored as cancelled and a new one takes its place, so only those
    // still reserved are compared. The new ones keep their index in the series.
    if (storedText(*doc.data, "status") != "RESERVADO") continue;
    const int64_t start = doc.data->find("startsAt")->asTimestamp().toMillis();
    live.push_back(locale::isoDateOf(start) + " " + locale::clockText(start) + " " +
                   encodeValue(*doc.data->find("seriesIndex")));
  }
  std::sort(live.begin(), live.end());
  EXPECT_EQ(live, (std::vector<std::string>{"2026-03-02 10:00 1", "2026-03-16 10:15 2",
                                            "2026-03-23 10:15 3", "2026-03-30 10:15 4"}));
  // Four live appointments of three cells each: the old times have given their locks back.
  EXPECT_EQ(store.list(std::string(kSlotLocks)).size(), 4u * 3);
  EXPECT_EQ(storedText(*appointment(ids[1]), "cancelReason"), "Reprogramado al lunes 16/3 10:15");

  // A move that runs into a block writes nothing and says where.
  addException("abril", "BLOQUEO", baMillis(2026, 4, 6, 9), baMillis(2026, 4, 6, 13), "p1");
  // The move answers the ids of the new appointments, so the first is the second occurrence at its
  // new time.
  const std::string second = moved.find("appointmentIds")->asArray()[0].asString();
  const int64_t beforeRefused = commits();
  // Another week's shift aims at 23 and 30 March and 6 April. The first two times are held by the
  // series' own appointments, which this move would free, so only the blocked 6 April is a
  // conflict.
  const Map refused =
      moveSeriesFrom(db, desk, {second, "2026-03-23T10:15:00-03:00", {}}, clock.nowMillis())
          .asMap();
  EXPECT_EQ(described(refused, "conflicts"),
            (std::vector<std::string>{"2026-04-06 10:15 Agenda bloqueada"}));
  EXPECT_EQ(commits(), beforeRefused);

  // The refused move left the ids as they were, so `second` still names the occurrence to cancel
  // from.
  const Map cancelled = cancelSeriesFrom(db, desk, {second, {}, {}}).asMap();
  EXPECT_EQ(cancelled.find("cancelled")->asNumber(), 3);
  EXPECT_EQ(store.list(std::string(kSlotLocks)).size(), 3u);  // the first one's
  EXPECT_EQ(outcome([&] {
              cancelSeriesFrom(db, desk, {PracticeFixture::book(bookingAt(12, 0)), {}, {}});
            }),
            "failed-precondition Ese turno no es parte de una serie.");
}

// "Dar el turno": the freed time booked for the entry's patient, who leaves the list, in one
// commit; a time taken meanwhile is refused and the entry stays.
TEST_F(SeriesTest, ATimeGivenFromTheWaitingListBooksAndTakesTheEntryOff) {
  WaitlistAddRequest entry;
  entry.patientDni = testing::kPrivateDni;
  entry.professionalId = "p1";
  const std::string id =
      waitlistAdd(db, desk, entry, clock.nowMillis()).asMap().find("id")->asString();
  // Names the entry, the professional, the freed start and the type. The patient comes from the
  // entry.
  const WaitlistBookRequest give{id, "p1", isoAt(11, 0), std::string("control"), {}, {}};
  const int64_t before = commits();
  const Map given = waitlistBook(db, desk, give, clock.nowMillis()).asMap();
  EXPECT_EQ(commits(), before + 1);
  const auto booked = appointment(given.find("appointmentId")->asString());
  EXPECT_EQ(storedText(*booked, "patientDni"), testing::kPrivateDni);
  EXPECT_TRUE(store.list(std::string(kWaitlist)).empty());

  // The same patient can be added again because the first entry left the list when its time was
  // booked.
  const std::string again =
      waitlistAdd(db, desk, entry, clock.nowMillis()).asMap().find("id")->asString();
  // The first booking still holds 11:00, so this one fails on the locks.
  EXPECT_EQ(outcome([&] {
              waitlistBook(db, desk, {again, "p1", isoAt(11, 0), std::string("control"), {}, {}},
                           clock.nowMillis());
            }),
            "already-exists El horario ya está ocupado");
  EXPECT_EQ(store.list(std::string(kWaitlist)).size(), 1u);
}

}  // namespace
}  // namespace quelvo::appointments
