/*
 * Checks how the practice edits its holiday calendar and how those edits reach booking. Adding,
 * removing or opening a day writes to the year's stored document, and availability and booking are
 * then asked about the same date to see the effect. National holidays must be seeded before they
 * can be opened or listed. The other cases cover refusals, which must not commit anything, and the
 * yearly list that merges national and added days.
 */
#include "core/appointments/holiday_calendar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "appointments/practice_fixture.h"
#include "core/appointments/availability.h"
#include "core/appointments/holiday_seed.h"

namespace quelvo::appointments {
namespace {

using testing::baMillis;

// "Now" is 2026-02-27: the years shown are 2026 to 2028. p1 works Mondays; 2026-03-02 is one.
class HolidayCalendarTest : public testing::PracticeFixture {
 protected:
  // Writes the appointment straight to the store, past the booking checks. startsAt stays at 09:00
  // on 2026-03-02 whatever the date given; only localDate follows it, so counts for another day
  // rest on localDate.
  void bookRaw(const std::string& id, const char* date, std::string status) {
    const int64_t start = baMillis(2026, 3, 2, 9);
    commit({Write::set("orgs/local/appointments/" + id,
                       Map{{"professionalId", "p1"},
                           {"startsAt", Timestamp::fromMillis(static_cast<double>(start))},
                           {"endsAt", Timestamp::fromMillis(static_cast<double>(
                                          start + 15 * testing::kMinuteMillis))},
                           {"localDate", date},
                           {"status", std::move(status)},
                           {"isOverbook", false}})});
  }
  // "closed: {reason}" or the number of starts offered to p1 on the date.
  std::string availability(const char* date) {
    const Value answer = getAvailability(db, {"p1", date, std::nullopt, {}}, clock.nowMillis());
    if (const Value* reason = answer.asMap().find("closedReason")) {
      return "closed: " + reason->asString();
    }
    return std::to_string(answer.asMap().find("slots")->asArray().size()) + " starts";
  }
  // Empty text means the answer carried no messages. Otherwise only the first one is returned.
  static std::string messagesOf(const Value& answer) {
    const Value* messages = answer.asMap().find("messages");
    return messages == nullptr ? "" : messages->asArray().at(0).asString();
  }
  static int bookedOf(const Value& answer) {
    return static_cast<int>(answer.asMap().find("booked")->asNumber());
  }
  int64_t now() { return clock.nowMillis(); }
};

TEST_F(HolidayCalendarTest, AnAddedDayClosesBookingAndCountsWhatWasAlreadyGiven) {
  bookRaw("a1", "2026-03-02", "RESERVADO");
  bookRaw("a2", "2026-03-02", "CONFIRMADO");
  bookRaw("a3", "2026-03-02", "CANCELADO_PACIENTE");
  // An empty Monday has 16 starts, as 2026-06-15 shows below once opened. The three appointments
  // share 09:00, so they take away just one.
  ASSERT_EQ(availability("2026-03-02"), "15 starts");

  // The spaces around the name are trimmed before it is stored, as the closed reason shows. The
  // cancelled appointment is left out of the count, giving 2 of 3.
  const Value answer = addClosedDay(store, "2026-03-02", "  Puente turístico ", now());
  EXPECT_EQ(bookedOf(answer), 2);
  EXPECT_EQ(availability("2026-03-02"), "closed: Feriado: Puente turístico");
  EXPECT_EQ(outcome([&] { book(bookingAt(11, 0)); }),
            "failed-precondition Es feriado: Puente turístico");
  EXPECT_NE(appointment("a1"), nullptr);  // given before: left alone

  removeClosedDay(store, "2026-03-02", now());
  EXPECT_EQ(availability("2026-03-02"), "15 starts");
  EXPECT_EQ(outcome([&] { book(bookingAt(11, 0)); }), "ok");
}

TEST_F(HolidayCalendarTest, AWorkedNationalHolidayOpensAndSeedingNeverClosesItAgain) {
  seedHolidays(store, now());
  // 2026-06-15, Monday: Güemes, moved from Wednesday the 17th.
  ASSERT_EQ(availability("2026-06-15"),
            "closed: Feriado: Paso a la Inmortalidad del General Güemes");

  setHolidayOpen(store, "2026-06-15", true, now());
  EXPECT_EQ(availability("2026-06-15"), "16 starts");
  // Takes the date out of dates but keeps the rest of the document, including the mark that the
  // day is worked. The next seeding has to put the date back without losing that mark.
  store.commit({Write::set("holidays/2026", [&] {
    Map document = *store.get("holidays/2026");
    Map dates = document.find("dates")->asMap();
    dates.erase("2026-06-15");  // as a year stored before the law's holidays were computed
    document.set("dates", Value(std::move(dates)));
    return document;
  }())});
  seedHolidays(store, now());
  EXPECT_EQ(availability("2026-06-15"), "16 starts");

  // Closing the day brings back its national name, which shows that the seeding did restore the
  // erased date.
  setHolidayOpen(store, "2026-06-15", false, now());
  EXPECT_EQ(availability("2026-06-15"),
            "closed: Feriado: Paso a la Inmortalidad del General Güemes");
}

TEST_F(HolidayCalendarTest, BadDaysAnswerWhatToFixAndWriteNothing) {
  seedHolidays(store, now());
  addClosedDay(store, "2026-07-10", "Puente", now());
  // Counted after the setup commits, so the comparison at the end covers just the refused calls.
  const int commits = backend.commitCount();
  const std::string tooLong(kMaxDayNameBytes + 1, 'x');
  // 2026-02-30 has the right form but does not exist, while 10/07/2026 has the wrong form.
  // 2025-12-31 and 2029-01-02 lie on either side of the three years shown. The long name is one
  // byte over the limit.
  const struct {
    const char* date;
    const char* name;
    const char* message;
  } cases[] = {
      {"", "Puente", "Falta la fecha"},
      {"2026-02-30", "Puente", "La fecha no es válida"},
      {"10/07/2026", "Puente", "La fecha no es válida"},
      {"2025-12-31", "Puente", "La fecha tiene que ser de 2026, 2027 o 2028"},
      {"2029-01-02", "Puente", "La fecha tiene que ser de 2026, 2027 o 2028"},
      {"2026-07-13", "   ", "Falta el nombre"},
      {"2026-07-13", tooLong.c_str(), "El nombre es demasiado largo"},
      {"2026-12-25", "Cierre", "Ese día ya está en la lista: Navidad"},
      {"2026-07-10", "Otro", "Ese día ya está en la lista: Puente"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(messagesOf(addClosedDay(store, c.date, c.name, now())), c.message);
  }
  EXPECT_EQ(messagesOf(removeClosedDay(store, "2031-01-01", now())),
            "La fecha tiene que ser de 2026, 2027 o 2028");
  // Bad input comes back as messages in the answer, but acting on the wrong kind of day throws: a
  // national holiday cannot be removed, nor an added day opened.
  EXPECT_EQ(outcome([&] { removeClosedDay(store, "2026-12-25", now()); }),
            "failed-precondition Ese día no es uno agregado por el consultorio.");
  EXPECT_EQ(outcome([&] { setHolidayOpen(store, "2026-07-10", true, now()); }),
            "failed-precondition Ese día no es un feriado nacional.");
  EXPECT_EQ(backend.commitCount(), commits);
}

TEST_F(HolidayCalendarTest, TheYearListsNationalAndAddedDaysInDateOrder) {
  seedHolidays(store, now());
  addClosedDay(store, "2026-06-16", "Cierre por mudanza", now());
  setHolidayOpen(store, "2026-06-15", true, now());
  bookRaw("a1", "2026-06-16", "RESERVADO");

  // Held by value because the answer is a temporary; days below refers into this map.
  const Map list = listHolidayCalendar(store, 2026, now()).asMap();
  EXPECT_EQ(list.find("year")->asNumber(), 2026);
  ASSERT_EQ(list.find("years")->asArray().size(), 3u);
  EXPECT_EQ(list.find("years")->asArray()[2].asNumber(), 2028);
  const Array& days = list.find("days")->asArray();
  // The 16 national dates of 2026 plus the added one. The worked holiday stays in the list, marked
  // open.
  ASSERT_EQ(days.size(), 17u);
  std::vector<std::string> dates;
  for (const Value& day : days) dates.push_back(day.asMap().find("date")->asString());
  EXPECT_TRUE(std::is_sorted(dates.begin(), dates.end()));
  EXPECT_EQ(dates.front(), "2026-01-01");

  // Gives an empty map for a date not listed, and the unchecked lookups below would then follow a
  // null pointer.
  const auto day = [&](const char* date) {
    for (const Value& entry : days) {
      if (entry.asMap().find("date")->asString() == date) return entry.asMap();
    }
    return Map();
  };
  const Map guemes = day("2026-06-15");
  EXPECT_EQ(guemes.find("national")->asBool(), true);
  EXPECT_EQ(guemes.find("open")->asBool(), true);
  const Map moving = day("2026-06-16");
  EXPECT_EQ(moving.find("name")->asString(), "Cierre por mudanza");
  EXPECT_EQ(moving.find("national")->asBool(), false);
  EXPECT_EQ(moving.find("booked")->asNumber(), 1);

  // A year outside the three shown reads as this year.
  EXPECT_EQ(listHolidayCalendar(store, 2031, now()).asMap().find("year")->asNumber(), 2026);
}

}  // namespace
}  // namespace quelvo::appointments
