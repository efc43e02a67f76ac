/*
 * Checks how a patient's name is shortened for the waiting-room screen and what calling a patient
 * in leaves behind. Appointments are booked, moved to EN_SALA and then called one by one, with the
 * clock set before each call, so that the stored time tells which calls were kept.
 */
#include "core/appointments/calls.h"

#include <gtest/gtest.h>

#include "appointments/practice_fixture.h"
#include "core/appointments/status_change.h"

namespace quelvo::appointments {
namespace {

using testing::baMillis;

// The given name shrinks to one capital, accent included: álvaro becomes Á. Without a comma the
// text stays as it is, and with nothing after the comma the comma goes too.
TEST(CalledNameTest, SurnameAndInitial) {
  EXPECT_EQ(calledName("Pérez, Juan Carlos"), "Pérez, J.");
  EXPECT_EQ(calledName("Núñez, álvaro"), "Núñez, Á.");
  EXPECT_EQ(calledName("De la Torre,  Ana"), "De la Torre, A.");
  EXPECT_EQ(calledName("Sin Coma"), "Sin Coma");
  EXPECT_EQ(calledName("Solo Apellido, "), "Solo Apellido");
}

// "Hacer pasar" leaves the call in the same commit as the status, with only what the screen in
// the waiting room shows; the newest 12 stay.
class CallsTest : public testing::PracticeFixture {};

TEST_F(CallsTest, CallingInLeavesTheCallAndKeepsTheNewestTwelve) {
  clock.set(baMillis(2026, 3, 2, 8));
  std::vector<std::string> ids;
  for (int i = 0; i < 14; ++i) {
    const std::string id = book(bookingAt(9 + i / 4, (i % 4) * 15));
    changeAppointmentStatus(db, desk.uid, id, "EN_SALA", "2026-03-02");
    ids.push_back(id);
  }
  for (size_t i = 0; i < ids.size(); ++i) {
    clock.set(baMillis(2026, 3, 2, 9) + static_cast<int64_t>(i) * 60'000);
    const int commits = backend.commitCount();
    changeAppointmentStatus(db, desk.uid, ids[i], "EN_ATENCION", "2026-03-02");
    EXPECT_EQ(backend.commitCount(), commits + 1);
  }
  const auto calls = store.list(std::string(kCalls));
  ASSERT_EQ(calls.size(), kKeptCalls);
  int64_t oldest = INT64_MAX;
  for (const auto& call : calls) {
    EXPECT_EQ(call.data->size(), 3u);  // name, room, at: nothing else
    EXPECT_EQ(call.data->find("name")->asString(), "Pérez, M.");
    EXPECT_EQ(call.data->find("room")->asString(), "Consultorio 1");
    oldest =
        std::min(oldest, static_cast<int64_t>(call.data->find("at")->asTimestamp().toMillis()));
  }
  // The calls ran from 9:00 to 9:13, so keeping 12 of the 14 drops 9:00 and 9:01.
  EXPECT_EQ(oldest, baMillis(2026, 3, 2, 9, 2));
}

}  // namespace
}  // namespace quelvo::appointments
