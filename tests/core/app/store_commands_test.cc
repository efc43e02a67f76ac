/*
 * Runs store.get, store.query, store.watch and store.unwatch through call() and compares their
 * JSON replies and the messages collected in pushes. Test data is committed straight to the store,
 * and a test acts as somebody by setting page.memberId, without a PIN. Deliveries pile up in
 * pushes over a whole test, so the expected sizes depend on the order of the calls. When the
 * member changes under an open watch, the tests make one more call before they look for what that
 * person now receives.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/app/commands.h"
#include "core/store/json.h"
#include "core/store/store.h"
#include "testing/command_fixture.h"
#include "testing/json_fields.h"

namespace quelvo::app {
namespace {

// What a page reads of a document's snapshot.
std::string snapshotFields(const std::string& reply) {
  // The expected texts are the bare snapshot, without the "ok" wrapper that a reply of call() has.
  return quelvo::testing::answerFields(reply, {"id", "path", "exists", "data"});
}

class StoreCommandsTest : public CommandFixture {
 protected:
  StoreCommandsTest() {
    openStore();
    addStoreCommands(*table);
    // The reach follows from the role and the active flag in the member's row, so this row has to
    // exist before the id on the page means an administrator.
    write({Write::set("orgs/local/members/u-admin", {{"role", "ADMIN"}, {"active", true}})});
    page.memberId = "u-admin";
  }

  // Goes past the commands and their checks, which lets tests plant rows that no page may read.
  // Open watches are served within the commit, so pushes can be examined on the next line.
  void write(const std::vector<Write>& writes) { store->commit(writes); }
};

TEST_F(StoreCommandsTest, GetAnswersASnapshot) {
  write({Write::set("orgs/local", {{"name", "Consultorio"}, {"t", Timestamp::fromMillis(5)}})});
  // The leading slash of the requested path is gone in the answer, and a timestamp travels as an
  // object with its milliseconds, here 5, so the page can tell it from a plain number.
  EXPECT_EQ(snapshotFields(call("store.get", R"({"path":"/orgs/local"})")),
            R"({"id":"local","path":"orgs/local","exists":true,)"
            R"("data":{"name":"Consultorio","t":{"__ts":5}}})");
  // A document that does not exist is an ordinary answer with null data, not an error.
  EXPECT_EQ(snapshotFields(call("store.get", R"({"path":"orgs/none"})")),
            R"({"id":"none","path":"orgs/none","exists":false,"data":null})");
}

TEST_F(StoreCommandsTest, QueryAnswersDocsInResultOrder) {
  // Written out of order on purpose. Sorted by n descending, a (2) comes before b (1), and z is
  // left out because it lacks the field the query orders by.
  write({Write::set("orgs/local/insurers/b", {{"n", 1}}),
         Write::set("orgs/local/insurers/a", {{"n", 2}}), Write::set("orgs/local/insurers/z", {})});
  EXPECT_EQ(call("store.query", R"({"spec":{"collection":"orgs/local/insurers",)"
                                R"("orders":[{"field":"n","dir":"desc"}]}})"),
            R"({"ok":{"docs":[{"id":"a","path":"orgs/local/insurers/a","exists":true,)"
            R"("data":{"n":2}},{"id":"b","path":"orgs/local/insurers/b","exists":true,)"
            R"("data":{"n":1}}]}})");
}

// The fixture's page is signed in as administrator, so these refusals hold for the highest role
// too. The variants with extra slashes show that a path is normalized before it is checked;
// comparing the raw text would let "//_auth/u-1" through.
TEST_F(StoreCommandsTest, AuthIsNeverReadable) {
  write({Write::set("_auth/u-1", {{"hash", "secret"}})});
  const std::string refusal =
      R"({"error":{"code":"permission-denied","message":"No tenés permiso para leer esos datos."}})";
  EXPECT_EQ(call("store.get", R"({"path":"_auth/u-1"})"), refusal);
  EXPECT_EQ(call("store.get", R"({"path":"//_auth/u-1"})"), refusal);
  EXPECT_EQ(call("store.query", R"({"spec":{"collection":"_auth"}})"), refusal);
  EXPECT_EQ(call("store.watch", R"({"id":1,"target":{"path":"_auth/u-1"}})"), refusal);
  EXPECT_EQ(call("store.watch", R"({"id":2,"target":{"spec":{"collection":"/_auth/"}}})"), refusal);
  EXPECT_TRUE(pushes.empty());
  // A refused watch must not stay registered, or later commits would still try to deliver to it.
  EXPECT_TRUE(page.watches.empty());
}

TEST_F(StoreCommandsTest, BadInputIsRefusedClearly) {
  struct Case {
    const char* name;
    const char* args;
  };
  // Besides missing or mistyped values, the cases cover a path with one segment, which names a
  // collection and not a document, a filter without its field, and a watch id that is not whole. A
  // target with both path and spec, or with neither, is refused as well, and so is ending a watch
  // that was not opened.
  const Case cases[] = {
      {"store.get", "{}"},
      {"store.get", R"({"path":5})"},
      {"store.get", R"({"path":"orgs"})"},
      {"store.get", R"({"path":""})"},
      {"store.get", "not json"},
      {"store.query", R"({"spec":{"collection":"c","filters":[{"op":"=="}]}})"},
      {"store.watch", R"({"id":1.5,"target":{"path":"c/a"}})"},
      {"store.watch", R"({"id":1,"target":{"path":"c/a","spec":{}}})"},
      {"store.watch", R"({"id":1,"target":{"doc":"c/a"}})"},
      {"store.unwatch", R"({"id":7})"},
  };
  for (const Case& c : cases) {
    // rfind from position 0 tests for a prefix, so the code is fixed while the message may vary.
    // The second call() runs only when the check fails, to show the whole reply.
    EXPECT_EQ(call(c.name, c.args).rfind(R"({"error":{"code":"invalid-argument")", 0), 0u)
        << c.name << " " << c.args << " -> " << call(c.name, c.args);
  }
  EXPECT_TRUE(page.watches.empty());
}

TEST_F(StoreCommandsTest, WatchPushesFirstThenOnChangeUntilUnwatched) {
  EXPECT_EQ(call("store.watch", R"({"id":3,"target":{"path":"orgs/local/insurers/a"}})"),
            R"({"ok":null})");
  // The first delivery went out before the reply.
  ASSERT_EQ(pushes.size(), 1u);
  // Watching a missing document delivers at once too, so the page learns that there is nothing
  // there instead of waiting.
  EXPECT_EQ(pushes[0], R"({"type":"watch","id":3,"snapshot":{"id":"a",)"
                       R"("path":"orgs/local/insurers/a","exists":false,"data":null}})");
  // A number in use is refused even for another path, since pushes carry only the number and the
  // page could not tell the two apart. The first watch stays as it was, as the next write shows.
  EXPECT_EQ(call("store.watch", R"({"id":3,"target":{"path":"orgs/local/insurers/b"}})"),
            R"({"error":{"code":"invalid-argument","message":"Ya hay una suscripción con el )"
            R"(número 3."}})");

  write({Write::set("orgs/local/insurers/a", {{"v", 1}})});
  ASSERT_EQ(pushes.size(), 2u);
  EXPECT_EQ(pushes[1], R"({"type":"watch","id":3,"snapshot":{"id":"a",)"
                       R"("path":"orgs/local/insurers/a","exists":true,"data":{"v":1}}})");

  EXPECT_EQ(call("store.unwatch", R"({"id":3})"), R"({"ok":null})");
  write({Write::set("orgs/local/insurers/a", {{"v", 2}})});
  // Still 2: the write after unwatch delivered nothing.
  EXPECT_EQ(pushes.size(), 2u);
}

TEST_F(StoreCommandsTest, QueryWatchStopsWhenThePageGoes) {
  call("store.watch", R"({"id":1,"target":{"spec":{"collection":"orgs/local/insurers"}}})");
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0], R"({"type":"watch","id":1,"snapshot":{"docs":[]}})");
  write({Write::set("orgs/local/insurers/a", {})});
  EXPECT_EQ(pushes.size(), 2u);
  // A reload drops the page's watches without any unwatch call, so the commit that follows has
  // nobody to push to and the count stays at 2.
  page.pageReloaded();
  write({Write::set("orgs/local/insurers/b", {})});
  EXPECT_EQ(pushes.size(), 2u);
}

TEST_F(StoreCommandsTest, DeliveryFailureBecomesAWatchErrorPush) {
  // Fails for deliveries alone. The closing quote and comma in the searched text keep "watchError"
  // from matching, so the error message itself still gets through to pushes.
  page.push = [this](const std::string& json) {
    if (json.find(R"("type":"watch",)") != std::string::npos) {
      throw std::runtime_error("La página no respondió.");
    }
    pushes.push_back(json);
  };
  // The exception from the push does not leave call(); it comes back as a message with the watch's
  // own number.
  call("store.watch", R"({"id":9,"target":{"path":"orgs/local/insurers/a"}})");
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0], R"({"type":"watchError","id":9,"message":"La página no respondió."})");
}

// A small practice: two professionals with one appointment each, the people of every role, and
// what no page may read.
class StoreReachTest : public StoreCommandsTest {
 protected:
  StoreReachTest() {
    // The appointments tie people together: a1 links p1 to patient 111 and a2 links p2 to patient
    // 222, and u-doc is p1. So whatever u-doc may read of patients follows from a1. u-none is a
    // MEDICO without professionalId and u-gone an administrator switched off; u-admin comes from
    // the base class.
    write({
        Write::set("orgs/local", {{"name", "Consultorio"}, {"settings", Map{}}}),
        Write::set("orgs/local/members/u-desk", {{"role", "SECRETARIA"}, {"active", true}}),
        Write::set("orgs/local/members/u-doc",
                   {{"role", "MEDICO"}, {"professionalId", "p1"}, {"active", true}}),
        Write::set("orgs/local/members/u-none", {{"role", "MEDICO"}, {"active", true}}),
        Write::set("orgs/local/members/u-gone", {{"role", "ADMIN"}, {"active", false}}),
        Write::set("orgs/local/professionals/p1", {{"lastName", "Gómez"}}),
        Write::set("orgs/local/appointments/a1", {{"professionalId", "p1"}, {"patientDni", "111"}}),
        Write::set("orgs/local/appointments/a2", {{"professionalId", "p2"}, {"patientDni", "222"}}),
        Write::set("orgs/local/patients/111", {{"lastName", "Pérez"}}),
        Write::set("orgs/local/patients/222", {{"lastName", "López"}}),
        Write::set("holidays/2026", {{"dates", Map{}}}),
        Write::set("_auth/u-desk", {{"hash", "x"}}),
        Write::set("orgs/local/auditLog/e", {{"action", "x"}}),
        Write::set("orgs/local/activityLog/e", {{"action", "x"}}),
        Write::set("orgs/local/slotLocks/l", {{"appointmentId", "a1"}}),
        Write::set("publicLinks/t", {{"appointmentId", "a1"}}),
        Write::set("orgs/otra/patients/9", {{"lastName", "Ajeno"}}),
    });
  }

  // "o" answered, "-" answered as missing, "s" refused asking to sign in, "x" refused.
  std::string getAs(const std::string& member, const std::string& path) {
    // The member stays set after the call, so a test that goes on with other calls has to choose
    // its own person again.
    page.memberId = member;
    const std::string reply = call("store.get", R"({"path":")" + path + R"("})");
    if (reply.find(R"("exists":true)") != std::string::npos) return "o";
    if (reply.find(R"("exists":false)") != std::string::npos) return "-";
    if (reply.find("Ingresá con tu PIN.") != std::string::npos) return "s";
    if (reply.find("No tenés permiso para leer esos datos.") != std::string::npos) return "x";
    // An answer of no known kind is returned whole, so the failed comparison shows it.
    return reply;
  }
  // The ids a query of the whole collection answers, or "s" / "x" for a refusal.
  std::string idsAs(const std::string& member, const std::string& collection) {
    page.memberId = member;
    const std::string reply =
        call("store.query", R"({"spec":{"collection":")" + collection + R"("}})");
    // Refusals have to be caught before decoding, because an error reply has no "ok" to look into.
    if (reply.find("Ingresá con tu PIN.") != std::string::npos) return "s";
    if (reply.find("No tenés permiso") != std::string::npos) return "x";
    std::string ids;
    // Kept in a variable because the loop below walks references into it.
    const Map decoded = decodeDocument(reply);
    for (const Value& doc : decoded.find("ok")->asMap().find("docs")->asArray()) {
      // Each id is followed by a space, so an empty result is "" and no list of ids can be
      // mistaken for the refusals "s" and "x".
      ids += doc.asMap().find("id")->asString() + " ";
    }
    return ids;
  }
};

TEST_F(StoreReachTest, EachRoleReadsWhatItsReachAllows) {
  const std::vector<std::string> paths = {"orgs/local",
                                          "orgs/local/members/u-desk",
                                          "orgs/local/professionals/p1",
                                          "orgs/local/appointments/a1",
                                          "orgs/local/appointments/a2",
                                          "orgs/local/patients/111",
                                          "orgs/local/patients/222",
                                          "holidays/2026",
                                          "_auth/u-desk",
                                          "orgs/local/auditLog/e",
                                          "orgs/local/activityLog/e",
                                          "orgs/local/slotLocks/l",
                                          "publicLinks/t",
                                          "orgs/otra/patients/9"};
  struct Case {
    const char* who;
    const char* member;
    const char* seen;  // one letter per path above
  };
  // Read each string against the paths above. For u-doc, "oxooxoxoxxxxx-" means: the practice yes,
  // another member no, the professional yes, a1 yes but a2 no, patient 111 yes but 222 no,
  // holidays yes, the five internal rows no. Signed out, those five answer "x" and not "s", since
  // signing in would not open them. The other practice's patient answers as missing for everyone,
  // although it is stored.
  const Case cases[] = {
      {"nobody signed in", "", "osssssssxxxxx-"},
      {"an inactive member", "u-gone", "osssssssxxxxx-"},
      {"administration", "u-admin", "ooooooooxxxxx-"},
      {"the front desk", "u-desk", "ooooooooxxxxx-"},
      {"a professional", "u-doc", "oxooxoxoxxxxx-"},
      {"a professional without a record", "u-none", "oxoxxxxoxxxxx-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    std::string seen;
    for (const std::string& path : paths) seen += getAs(c.member, path);
    EXPECT_EQ(seen, c.seen);
  }
  EXPECT_TRUE(pushes.empty());
}

// The schedule exceptions are any member's, the waiting list is read as the appointments are, and
// the calls of the waiting room's screen are read signed out too.
TEST_F(StoreReachTest, ExceptionsWaitlistAndCallsAreReadByTheirOwnRows) {
  // w3 has a null professionalId and a patient without an appointment, so it belongs to nobody's
  // own list: the front desk sees it, u-doc does not.
  write({Write::set("orgs/local/exceptions/x1", {{"kind", "BLOQUEO"}, {"professionalId", "p2"}}),
         Write::set("orgs/local/waitlist/w1", {{"patientDni", "111"}, {"professionalId", "p1"}}),
         Write::set("orgs/local/waitlist/w2", {{"patientDni", "222"}, {"professionalId", "p2"}}),
         Write::set("orgs/local/waitlist/w3", {{"patientDni", "333"}, {"professionalId", Value()}}),
         Write::set("orgs/local/calls/c1", {{"name", "Pérez, J."}, {"room", "Consultorio 2"}})});
  struct Case {
    const char* who;
    const char* member;
    const char* exceptions;
    const char* waitlist;
    const char* calls;
  };
  // A signed-out page is refused the first two collections, while u-none gets an empty waiting
  // list: a member without a record may ask, but nothing matches.
  const Case cases[] = {
      {"nobody signed in", "", "s", "s", "c1 "},
      {"the front desk", "u-desk", "x1 ", "w1 w2 w3 ", "c1 "},
      {"a professional", "u-doc", "x1 ", "w1 ", "c1 "},
      {"a professional without a record", "u-none", "x1 ", "", "c1 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    EXPECT_EQ(idsAs(c.member, "orgs/local/exceptions"), c.exceptions);
    EXPECT_EQ(idsAs(c.member, "orgs/local/waitlist"), c.waitlist);
    EXPECT_EQ(idsAs(c.member, "orgs/local/calls"), c.calls);
  }
  EXPECT_EQ(getAs("", "orgs/local/calls/c1"), "o");
  // Asking for one document outside the reach is refused, whereas the query above leaves the same
  // w2 out silently.
  EXPECT_EQ(getAs("u-doc", "orgs/local/waitlist/w2"), "x");
}

TEST_F(StoreReachTest, QueriesAnswerOnlyTheDocumentsTheReachReads) {
  EXPECT_EQ(idsAs("", "orgs/local/appointments"), "s");
  EXPECT_EQ(idsAs("", "orgs/local/professionals"), "s");
  EXPECT_EQ(idsAs("u-desk", "orgs/local/appointments"), "a1 a2 ");
  EXPECT_EQ(idsAs("u-doc", "orgs/local/appointments"), "a1 ");
  // Patients carry no professional of their own. 111 is found through appointment a1, and 222 is
  // dropped because its one appointment is p2's.
  EXPECT_EQ(idsAs("u-doc", "orgs/local/patients"), "111 ");
  EXPECT_EQ(idsAs("u-none", "orgs/local/patients"), "");
  // The front desk may query the members but gets its own row alone; the administrator also gets
  // the inactive u-gone.
  EXPECT_EQ(idsAs("u-desk", "orgs/local/members"), "u-desk ");
  EXPECT_EQ(idsAs("u-admin", "orgs/local/members"), "u-admin u-desk u-doc u-gone u-none ");
  EXPECT_EQ(idsAs("u-admin", "orgs/local/auditLog"), "x");
  EXPECT_EQ(idsAs("u-admin", "orgs/local/activityLog"), "x");
  EXPECT_EQ(idsAs("u-admin", "publicLinks"), "x");
  EXPECT_EQ(idsAs("u-admin", "orgs"), "x");
  // This program holds one practice: another's answers nothing, whatever is stored.
  EXPECT_EQ(idsAs("", "orgs/otra/patients"), "");

  // The dotted name changes this one setting and leaves the rest of the map alone. It widens what
  // u-doc reads from the next query on, without a new sign-in.
  write({Write::updateFields("orgs/local", Map{{"settings.soloProfesional", true}})});
  EXPECT_EQ(idsAs("u-doc", "orgs/local/appointments"), "a1 a2 ");
  EXPECT_EQ(idsAs("u-doc", "orgs/local/patients"), "111 222 ");
}

TEST_F(StoreReachTest, ALiveReadWaitsForTheSignInAndFollowsTheReach) {
  page.memberId.clear();
  // Opening a watch signed out is accepted, not refused with a request for the PIN; the watch is
  // kept and simply delivers nothing yet.
  EXPECT_EQ(
      call("store.watch", R"({"id":1,"target":{"spec":{"collection":"orgs/local/patients"}}})"),
      R"({"ok":null})");
  EXPECT_EQ(call("store.watch", R"({"id":2,"target":{"path":"orgs/local/appointments/a2"}})"),
            R"({"ok":null})");
  write({Write::set("orgs/local/patients/333", {{"lastName", "Sosa"}})});
  EXPECT_TRUE(pushes.empty());  // nothing reaches a page nobody signed in on

  // A professional signs in: only their own patient and nothing of the other appointment.
  page.memberId = "u-doc";
  // The reply does not matter here. The call is what makes the open watches catch up with the
  // member now set on the page.
  call("store.get", R"({"path":"orgs/local"})");
  // One push for two watches: the one on a2 stays silent because u-doc may not read that
  // appointment.
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_NE(pushes[0].find(R"("id":1,"snapshot":{"docs":[{"id":"111")"), std::string::npos)
      << pushes[0];
  EXPECT_EQ(pushes[0].find("222"), std::string::npos);

  // Signed out, changes wait; the same person back finds the result as it is now.
  page.memberId.clear();
  call("store.get", R"({"path":"orgs/local"})");
  // Committed while nobody is signed in, so the count stays at 1. The change arrives in one push
  // after the next call as u-doc.
  write({Write::set("orgs/local/patients/111", {{"lastName", "Pérez Díaz"}})});
  EXPECT_EQ(pushes.size(), 1u);
  page.memberId = "u-doc";
  call("store.get", R"({"path":"orgs/local"})");
  ASSERT_EQ(pushes.size(), 2u);
  EXPECT_NE(pushes[1].find("Pérez Díaz"), std::string::npos);

  // The front desk sees the other appointment and every patient.
  page.memberId = "u-desk";
  call("store.get", R"({"path":"orgs/local"})");
  // Two more at once: the patients again, because the front desk's result is larger, and a2, which
  // this page could not read until now. They arrive in the order of the watch numbers.
  ASSERT_EQ(pushes.size(), 4u);
  EXPECT_NE(pushes[2].find("333"), std::string::npos);
  EXPECT_NE(pushes[3].find(R"("id":2,"snapshot":{"id":"a2")"), std::string::npos);
}

TEST_F(StoreReachTest, APageHoldsAFewHundredLiveReadsAtMost) {
  // The numbers must differ, but the path may repeat: what counts towards the limit is open
  // watches, not distinct documents.
  for (size_t id = 1; id <= kMaxWatchesPerPage; ++id) {
    ASSERT_EQ(call("store.watch",
                   R"({"id":)" + std::to_string(id) + R"(,"target":{"path":"orgs/local"}})"),
              R"({"ok":null})");
  }
  EXPECT_EQ(call("store.watch", R"({"id":9999,"target":{"path":"orgs/local"}})"),
            R"({"error":{"code":"resource-exhausted","message":"Esta ventana tiene demasiadas )"
            R"(lecturas abiertas (hasta 300). Volvé a abrir la pantalla."}})");
  // Closing one watch makes room for exactly the request that was just refused, which also shows
  // that the refusal had not kept 9999 as taken.
  EXPECT_EQ(call("store.unwatch", R"({"id":1})"), R"({"ok":null})");
  EXPECT_EQ(call("store.watch", R"({"id":9999,"target":{"path":"orgs/local"}})"), R"({"ok":null})");
}

}  // namespace
}  // namespace quelvo::app
