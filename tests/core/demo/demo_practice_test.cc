/*
 * Writes the demonstration practice into a memory backend for a chosen moment, opens a store on it
 * and checks what a user would find: people who can sign in, appointments in the expected statuses
 * and cards inside working hours. The fixture serves tests set at 11:00 on one date; tests that
 * vary the weekday or the hour build their own backend and store in each pass, so no rows carry
 * over. The data is laid out around the moment given to writeDemoPractice, so the expected dates
 * and counts follow from it.
 */
#include "core/demo/demo_practice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "core/appointments/records.h"
#include "core/appointments/store_layout.h"
#include "core/identity/members.h"
#include "core/identity/pin_lockout.h"
#include "core/identity/sign_in.h"
#include "core/locale/practice_time.h"
#include "core/store/memory_backend.h"
#include "core/store/store.h"
#include "testing/fake_clock.h"

namespace quelvo::demo {
namespace {

using appointments::kAppointments;

// 11:00 in the practice zone on `date`.
int64_t lateMorning(const std::string& date) { return locale::practiceInstant(date, 11 * 60); }

// Gives an empty string for a field that is absent or not text, so a wrong type shows up as a
// failed comparison and not as an exception.
std::string text(const Map& document, std::string_view field) {
  const Value* value = document.find(field);
  return value != nullptr && value->isString() ? value->asString() : std::string();
}

class DemoPracticeTest : public ::testing::Test {
 protected:
  // The rows go into the backend first and the layout is declared before open, so the store opens
  // on finished data. The clock is set to the same instant the data is written for, which keeps
  // the later sign-ins at that moment.
  void write(const std::string& today) {
    clock.set(lateMorning(today));
    practice = writeDemoPractice(backend, clock.nowMillis());
    appointments::declareStoreLayout(store);
    store.open(backend);
  }
  // Appointments by status, and today's by status.
  std::map<std::string, int> statuses(const std::string& onlyDate = "") {
    std::map<std::string, int> counts;
    for (const ListedDoc& doc : store.list(kAppointments)) {
      if (onlyDate.empty() || text(*doc.data, "localDate") == onlyDate) {
        ++counts[text(*doc.data, "status")];
      }
    }
    return counts;
  }

  // The order of these members matters: store is built from clock, and since members are destroyed
  // in reverse, clock and backend outlive the store opened on them.
  testing::FakeClock clock;
  MemoryBackend backend;
  Store store{clock};
  DemoPractice practice;
};

TEST_F(DemoPracticeTest, HoldsAPracticeToWorkWith) {
  write("2026-03-04");  // a Wednesday
  EXPECT_EQ(text(*store.get("orgs/local"), "name"), kDemoPracticeName);
  EXPECT_EQ(store.list("orgs/local/professionals").size(), 3u);
  EXPECT_EQ(store.list("orgs/local/insurers").size(), 7u);
  EXPECT_EQ(store.list("orgs/local/appointmentTypes").size(), 2u);
  EXPECT_EQ(store.list("orgs/local/patients").size(), 300u);
  for (const ListedDoc& professional : store.list("orgs/local/professionals")) {
    EXPECT_EQ(text(*professional.data, "color").size(), 7u) << professional.id;
    EXPECT_FALSE(professional.data->find("schedule")->asArray().empty()) << professional.id;
  }

  // One person per role, each signing in with the PIN the sign-in screen shows.
  std::set<std::string> roles;
  identity::PinLockout lockout;
  identity::PageSession page;
  for (const identity::Member& member : identity::listMembers(store)) {
    roles.insert(member.role);
    ASSERT_TRUE(practice.pins.contains(member.id)) << member.fullName;
    EXPECT_TRUE(
        identity::signInWithPin(store, lockout, page, member.id, practice.pins.at(member.id)))
        << member.fullName;
  }
  // Three roles need at least three members, and each member has its own entry among exactly three
  // PINs, so together these checks leave one person per role.
  EXPECT_EQ(roles, (std::set<std::string>{"ADMIN", "MEDICO", "SECRETARIA"}));
  EXPECT_EQ(practice.pins.size(), 3u);
  EXPECT_TRUE(identity::hasOwner(store));
}

TEST_F(DemoPracticeTest, TwoWeeksAroundTodayInEveryStatus) {
  write("2026-03-04");
  std::map<std::string, int> all = statuses();
  for (const char* status : {"RESERVADO", "CONFIRMADO", "EN_SALA", "EN_ATENCION", "ATENDIDO",
                             "AUSENTE", "CANCELADO_PACIENTE", "CANCELADO_CONSULTORIO"}) {
    // Indexing adds a zero for a status that is absent, so a missing one fails here as 0.
    EXPECT_GT(all[status], 0) << status;
  }
  EXPECT_EQ(all["AUSENTE"], 1);
  std::map<std::string, int> today = statuses("2026-03-04");
  EXPECT_GE(today["EN_SALA"], 2);  // the waiting room has people in it
  EXPECT_GE(today["ATENDIDO"], 2);

  int overbooks = 0;
  for (const ListedDoc& doc : store.list(kAppointments)) {
    const Map& appointment = *doc.data;
    const std::string date = text(appointment, "localDate");
    // Dates written year first compare as text in calendar order. The bounds are seven days either
    // side of 2026-03-04; February 2026 has 28 days, so seven back is the 25th.
    EXPECT_GE(date, "2026-02-25");
    EXPECT_LE(date, "2026-03-11");
    // Made by the program's own operations: its events, its locks, its absences counted.
    EXPECT_FALSE(store.list(doc.path + "/events").empty()) << doc.path;
    if (appointment.find("isOverbook")->asBool()) ++overbooks;
    for (const Value& lockId : appointment.find("lockIds")->asArray()) {
      DocumentPtr lock = store.get("orgs/local/slotLocks/" + lockId.asString());
      ASSERT_NE(lock, nullptr) << lockId.asString();
      // The lock must point back to this appointment, so two appointments cannot both claim the
      // same lock.
      EXPECT_EQ(text(*lock, "appointmentId"), doc.id);
    }
    if (text(appointment, "status") == "AUSENTE") {
      DocumentPtr patient = store.get("orgs/local/patients/" + text(appointment, "patientDni"));
      EXPECT_GE(patient->find("noShowCount")->asNumber(), 1);
    }
  }
  EXPECT_EQ(overbooks, 1);
}

// Whatever weekday it opens on, every professional works that day and each of the day's cards
// lies inside its professional's working hours.
TEST_F(DemoPracticeTest, EveryDayOfTheWeekOpensToAWorkingDayForEveryone) {
  for (int day = 0; day < 7; ++day) {
    const std::string today = locale::addDays("2026-03-01", day);  // Sunday to Saturday
    SCOPED_TRACE(today);
    MemoryBackend rows;
    writeDemoPractice(rows, lateMorning(today));
    Store fresh(clock);
    fresh.open(rows);
    // minutes of the day each professional works today, as bands
    std::map<std::string, std::vector<std::pair<int, int>>> bands;
    for (const ListedDoc& doc : fresh.list(appointments::kProfessionals)) {
      auto& own = bands[doc.id];
      for (const Value& rule : doc.data->find("schedule")->asArray()) {
        const Map& fields = rule.asMap();
        if (fields.find("weekday")->asNumber() != locale::weekdayOf(today)) continue;
        own.emplace_back(locale::clockMinutes(text(fields, "start")).value_or(-1),
                         locale::clockMinutes(text(fields, "end")).value_or(-1));
      }
      EXPECT_FALSE(own.empty()) << doc.id;
    }
    std::map<std::string, int> todayCards;
    for (const ListedDoc& doc : fresh.list(kAppointments)) {
      if (text(*doc.data, "localDate") != today) continue;
      const std::string professional = text(*doc.data, "professionalId");
      ++todayCards[professional];
      const int start = locale::minuteOfDay(doc.data->find("startsAt")->asTimestamp().toMillis());
      const int end = locale::minuteOfDay(doc.data->find("endsAt")->asTimestamp().toMillis());
      // A card for an unknown professional, or for one who is off today, finds no bands here and
      // fails the check.
      const auto& own = bands[professional];
      // The whole card must fit in one band, edges included. With bands 540-720 and 840-1080, a
      // card 690-720 passes and one from 700 to 860 fails, though both its ends are in working
      // time.
      EXPECT_TRUE(
          std::any_of(own.begin(), own.end(),
                      [&](const auto& band) { return band.first <= start && end <= band.second; }))
          << doc.path << " " << start << "-" << end;
    }
    // Both maps are keyed by professional, so equal sizes mean nobody is left without a card
    // today.
    EXPECT_EQ(todayCards.size(), bands.size());
    for (const auto& [professional, cards] : todayCards) EXPECT_GE(cards, 3) << professional;
  }
}

// Every timestamp at any depth of `value` that dates something done (not an appointment's own
// times or its reminder's), in milliseconds.
void collectTimes(const Value& value, std::vector<int64_t>& times) {
  if (value.isTimestamp()) times.push_back(value.asTimestamp().toMillis());
  if (value.isMap()) {
    for (const auto& [key, inner] : value.asMap()) {
      // These keys are skipped at every depth, together with whatever is under them; array
      // elements have no key and are all visited.
      if (key != "startsAt" && key != "endsAt" && key != "reminderDueAt") {
        collectTimes(inner, times);
      }
    }
  }
  if (value.isArray()) {
    for (const Value& inner : value.asArray()) collectTimes(inner, times);
  }
}

// Opened before the day starts, in the middle of it or at night, the demonstration dates
// nothing after the moment it opens, and its waiting room holds people who arrived within the
// last hour.
TEST_F(DemoPracticeTest, NothingIsDatedAfterItOpensAndTheWaitingRoomIsRecent) {
  const std::string today = "2026-03-04";
  for (int minute : {7 * 60 + 30, 13 * 60 + 40, 21 * 60 + 30}) {
    SCOPED_TRACE(minute);
    const int64_t opensAt = locale::practiceInstant(today, minute);
    MemoryBackend rows;
    writeDemoPractice(rows, opensAt);
    Store fresh(clock);
    appointments::declareStoreLayout(fresh);
    fresh.open(rows);
    int waiting = 0;
    for (const ListedDoc& doc : fresh.list(kAppointments)) {
      std::vector<int64_t> times;
      collectTimes(Value(*doc.data), times);
      for (const ListedDoc& event : fresh.list(doc.path + "/events")) {
        collectTimes(Value(*event.data), times);
      }
      for (int64_t time : times) EXPECT_LE(time, opensAt) << doc.path;
      if (text(*doc.data, "localDate") == today && text(*doc.data, "status") == "EN_SALA") {
        ++waiting;
        const int64_t arrived = doc.data->find("arrivedAt")->asTimestamp().toMillis();
        // 60 * 60'000 ms is one hour. The upper bound comes from the loop above, since arrivedAt
        // is among the times collected.
        EXPECT_GE(arrived, opensAt - 60 * 60'000) << doc.path;
      }
    }
    EXPECT_GE(waiting, 2);
  }
}

TEST_F(DemoPracticeTest, AHolidayTodayIsLeftFree) {
  write("2026-03-24");  // Día de la Memoria
  EXPECT_TRUE(statuses("2026-03-24").empty());
  // The day before has appointments, so the empty holiday is not just an empty practice.
  EXPECT_FALSE(statuses("2026-03-23").empty());
}

}  // namespace
}  // namespace quelvo::demo
