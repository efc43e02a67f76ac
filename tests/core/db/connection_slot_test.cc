/*
 * Checks what ConnectionSlot answers when it is empty, after a callback throws, and once it is
 * emptied and refilled. Refusals arrive as HostError, which hostErrorOf turns into text so that
 * they can be compared with the expected message. Slots are local to each test, so their
 * connections close before the fixture removes the folder holding the database.
 */
#include "core/db/connection_slot.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "db/db_test_support.h"

namespace quelvo {
namespace {

// Other exception types pass through uncaught and fail the calling test.
std::string hostErrorOf(const std::function<void()>& run) {
  try {
    run();
  } catch (const HostError& e) {
    return e.what();
  }
  return "(no error)";
}

class ConnectionSlotTest : public ::testing::Test {
 protected:
  std::unique_ptr<Connection> openConnection() {
    std::string error;
    auto connection = openDatabase(dir_.path() / "quelvo.db", error);
    // EXPECT, because ASSERT needs a void function; after a failed open the caller still receives
    // null.
    EXPECT_NE(connection, nullptr) << error;
    return connection;
  }

  testing::TempDir dir_;
};

TEST_F(ConnectionSlotTest, EmptySlotAnswersClosedWithoutRunning) {
  ConnectionSlot slot(nullptr);
  bool ran = false;
  EXPECT_EQ(hostErrorOf([&] { slot.withConnection([&](Connection&) { ran = true; }); }),
            "La base está cerrada.");
  EXPECT_FALSE(ran);
}

TEST_F(ConnectionSlotTest, ExpectedAnswerLeavesTheLockUsable) {
  ConnectionSlot slot(openConnection());
  EXPECT_EQ(
      hostErrorOf([&] {
        slot.withConnection([](Connection&) { throw HostError("Error de la base local: x"); });
      }),
      "Error de la base local: x");
  // The 7 shows both that the lock survived the HostError and that the callback's result is passed
  // back.
  EXPECT_EQ(slot.withConnection([](Connection&) { return 7; }), 7);
}

TEST_F(ConnectionSlotTest, UnexpectedFailureBreaksTheLockForEveryLaterUser) {
  const std::vector<std::function<void()>> failures = {
      [] { throw std::runtime_error("inesperado"); },
      [] { throw 42; },
  };
  for (const auto& fail : failures) {
    // A new slot per failure, since the previous one stays broken.
    ConnectionSlot slot(openConnection());
    EXPECT_ANY_THROW(slot.withConnection([&](Connection&) { fail(); }));

    bool ran = false;
    EXPECT_EQ(hostErrorOf([&] { slot.withConnection([&](Connection&) { ran = true; }); }),
              "La base está ocupada.");
    // withSlot is refused too, so a broken slot cannot be refilled through it.
    EXPECT_EQ(
        hostErrorOf([&] { slot.withSlot([&](std::unique_ptr<Connection>&) { ran = true; }); }),
        "La base está ocupada.");
    EXPECT_FALSE(ran);
  }
}

TEST_F(ConnectionSlotTest, WithSlotCanEmptyAndRefillTheSlot) {
  ConnectionSlot slot(openConnection());
  slot.withSlot([](std::unique_ptr<Connection>& connection) { connection.reset(); });
  EXPECT_EQ(hostErrorOf([&] { slot.withConnection([](Connection&) {}); }), "La base está cerrada.");

  slot.withSlot([&](std::unique_ptr<Connection>& connection) { connection = openConnection(); });
  EXPECT_NO_THROW(slot.withConnection([](Connection& c) { c.execute("SELECT 1"); }));
}

}  // namespace
}  // namespace quelvo
