/*
 * Checks what addCallable does between the command table and a handler: it finds the caller from
 * the page's member id, refuses those who may not call, and drops orgId from the payload. Both
 * registered names share a handler that returns its payload and saves its caller, so the reply
 * shows which arguments got through and seen shows who was recognized.
 */
#include "core/app/callable.h"

#include <gtest/gtest.h>

#include "core/app/command_table.h"
#include "core/store/json.h"
#include "core/store/memory_backend.h"
#include "core/store/store.h"
#include "testing/fake_clock.h"

namespace quelvo::app {
namespace {

class CallableTest : public ::testing::Test {
 protected:
  CallableTest() {
    store->open(backend);
    services.clock = &clock;
    services.store = store;
    // An administrator, a secretary, a doctor with a professional, an inactive administrator, and
    // a secretary whose professionalId is stored as null.
    store->commit({
        Write::set("orgs/local/members/u-admin", {{"role", "ADMIN"}, {"active", true}}),
        Write::set("orgs/local/members/u-desk", {{"role", "SECRETARIA"}, {"active", true}}),
        Write::set("orgs/local/members/u-doc",
                   {{"role", "MEDICO"}, {"active", true}, {"professionalId", "p-1"}}),
        Write::set("orgs/local/members/u-gone", {{"role", "ADMIN"}, {"active", false}}),
        Write::set("orgs/local/members/u-null",
                   {{"role", "SECRETARIA"}, {"active", true}, {"professionalId", Value()}}),
    });
    auto echo = [this](CommandContext&, const Caller& caller, const Map& payload) {
      // Runs only when a call is let through, so after a refusal seen still holds the previous
      // caller.
      seen = caller;
      return Value(payload);
    };
    addCallable(table, "getAvailability", CallerCheck::kMember, echo);
    addCallable(table, "inviteMember", CallerCheck::kAdmin, echo);
  }

  std::string callAs(const std::string& uid, std::string_view name, std::string_view args = "{}") {
    // Sets the member directly, in place of a PIN sign-in.
    page.memberId = uid;
    return table.call(page, name, args);
  }

  quelvo::testing::FakeClock clock;
  MemoryBackend backend;
  std::shared_ptr<Store> store = std::make_shared<Store>(clock);
  Services services;
  CommandTable table{services};
  identity::PageSession page;
  Caller seen;
};

constexpr char kSignIn[] =
    R"({"error":{"code":"permission-denied","message":"Ingresá con tu PIN."}})";

TEST_F(CallableTest, UnknownNamesAreUnavailable) {
  // An unregistered name gets this answer even when an administrator calls.
  EXPECT_EQ(callAs("u-admin", "bookAppointmentV2"),
            R"({"error":{"code":"unavailable","message":"Esta función es de la versión web y no )"
            R"(está en la versión de escritorio."}})");
}

TEST_F(CallableTest, OrgIdIsDroppedFromThePayload) {
  EXPECT_EQ(callAs("u-desk", "getAvailability", R"({"orgId":"other","day":"2026-03-07"})"),
            R"({"ok":{"day":"2026-03-07"}})");
  EXPECT_EQ(seen.uid, "u-desk");
  EXPECT_EQ(seen.orgId, "local");
  EXPECT_EQ(seen.role, "SECRETARIA");
}

TEST_F(CallableTest, RequireCallerNeedsAnActiveMember) {
  // Nobody, an id without a document, an inactive member, and an id whose slashes would make it a
  // path to another member.
  for (const char* uid : {"", "u-missing", "u-gone", "../members/u-admin"}) {
    EXPECT_EQ(callAs(uid, "getAvailability"), kSignIn) << uid;
  }
  EXPECT_EQ(callAs("u-doc", "getAvailability"), R"({"ok":{}})");
  EXPECT_EQ(seen.professionalId, "p-1");
  callAs("u-null", "getAvailability");
  // The call before this one left "p-1" in seen, so an empty value shows that a stored null is
  // read as no professional.
  EXPECT_FALSE(seen.professionalId.has_value());
}

TEST_F(CallableTest, MemberDeactivatedAfterSigningInIsRefusedAtOnce) {
  EXPECT_EQ(callAs("u-desk", "getAvailability"), R"({"ok":{}})");
  // The session is not touched between the two calls, so the refusal shows that the member is read
  // from the store again each time.
  store->commit({Write::updateFields("orgs/local/members/u-desk", {{"active", false}})});
  EXPECT_EQ(callAs("u-desk", "getAvailability"), kSignIn);
}

TEST_F(CallableTest, RequireAdminNeedsTheAdminRole) {
  EXPECT_EQ(callAs("u-desk", "inviteMember"),
            R"({"error":{"code":"permission-denied","message":"Solo Administración maneja los )"
            R"(usuarios."}})");
  EXPECT_EQ(callAs("", "inviteMember"), kSignIn);
  // Being an active member is checked before the role: u-gone is an ADMIN but is told to sign in,
  // while the active secretary gets the message about administrators.
  EXPECT_EQ(callAs("u-gone", "inviteMember"), kSignIn);
  EXPECT_EQ(callAs("u-admin", "inviteMember"), R"({"ok":{}})");
  EXPECT_EQ(seen.role, "ADMIN");
}

}  // namespace
}  // namespace quelvo::app
