// The program on a full disk, seen from the page: a booking that cannot be written answers the
// library's error, nothing of it shows in the page's reads, every other command still answers,
// and the same booking goes through once there is room.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/fake_platform.h"
#include "core/app/command_table.h"
#include "core/app/commands.h"
#include "core/db/local_db.h"
#include "db/db_test_support.h"
#include "db/faulty_vfs.h"
#include "testing/command_fixture.h"
#include "testing/fake_clock.h"

namespace quelvo::app {
namespace {

using quelvo::testing::FaultyVfs;

// Friday 2026-02-27 10:00 in Buenos Aires; the booking is for Monday 2026-03-02.
constexpr int64_t kNow = 1772197200000;
constexpr char kBooking[] =
    R"({"professionalId":"p1","patientDni":"30111222","startsAt":"2026-03-02T10:00:00-03:00",)"
    R"("durationMin":15})";

// A data folder whose database writes through a disk that can fill up.
struct DataFolderOnFaultyDisk : public ::testing::Test {
  FaultyVfs disk_;  // first: the database opens through it
  quelvo::testing::TempDir dir_;
  quelvo::testing::FakeClock clock{kNow};
  std::unique_ptr<LocalDb> db_ = LocalDb::open(dir_.path());
  FakePlatform platform_;
};

class FullDiskCommandsTest : public CommandsOver<DataFolderOnFaultyDisk> {
 protected:
  FullDiskCommandsTest() {
    std::vector<Op> ops = quelvo::testing::asOps(
        quelvo::testing::memberDocuments({.id = "u-desk", .fullName = "Ana Sec"}));
    ops.insert(
        ops.end(),
        {
            Op{"orgs/local", R"({"name":"Consultorio Sur","active":true})"},
            Op{"orgs/local/professionals/p1",
               R"({"firstName":"Laura","lastName":"Gómez","active":true,"schedule":[{"weekday":1,)"
               R"("start":"09:00","end":"13:00","slotMin":15,"maxOverbooks":2,)"
               R"("validFrom":"2026-01-01"}]})"},
            Op{"orgs/local/patients/30111222",
               R"({"dni":"30111222","firstName":"María","lastName":"Pérez"})"},
        });
    db_->commit(ops);
    services.db = db_.get();
    services.platform = &platform_;
    useWholeTable();
    call("boot");
    EXPECT_EQ(call("signInWithPin", R"({"uid":"u-desk","pin":"1234"})"), R"({"ok":true})");
  }

  // Slot locks are never a page's to read: they are counted in the store itself.
  size_t slotLocks() { return services.store->list("orgs/local/slotLocks").size(); }
};

TEST_F(FullDiskCommandsTest, BookingOnAFullDiskAnswersTheErrorAndTheProgramGoesOn) {
  const size_t rowsBefore = db_->load().size();
  disk_.failWrites(FaultyVfs::Fault::kFull, quelvo::testing::endsWith("quelvo.db-wal"));
  const std::string full =
      R"({"error":{"message":"Error de la base local: database or disk is full"}})";
  EXPECT_EQ(call("bookAppointment", kBooking), full);
  EXPECT_EQ(slotLocks(), 0u);
  EXPECT_EQ(call("store.query", R"({"spec":{"collection":"orgs/local/appointments"}})"),
            R"({"ok":{"docs":[]}})");
  // Not a broken connection: reads, sessions and the same write answer as before.
  EXPECT_EQ(call("store.get", R"({"path":"orgs/local"})").rfind(R"({"ok":{)", 0), 0u);
  EXPECT_EQ(call("lockoutSecondsLeft", R"({"uid":"u-desk"})"), R"({"ok":0})");
  EXPECT_EQ(call("bookAppointment", kBooking), full);
  EXPECT_EQ(db_->load().size(), rowsBefore);

  disk_.heal();
  const std::string booked = call("bookAppointment", kBooking);
  EXPECT_EQ(booked.rfind(R"({"ok":{"appointmentId":)", 0), 0u) << booked;
  EXPECT_EQ(slotLocks(), 3u);
  // The appointment, its 3 locks, its public link, its audit entry, its first event and its
  // entry in the activity record (whose head was there already).
  EXPECT_EQ(db_->load().size(), rowsBefore + 8);
}

}  // namespace
}  // namespace quelvo::app
