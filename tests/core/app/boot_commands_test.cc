/*
 * Sends commands as JSON text through the command table and compares the replies, the rows left in
 * the backend and the state kept for the page. Tests put rows into the backend first and then call
 * `boot`, which opens the store and, once a practice exists, adds the holiday rows. Sign-in and
 * first-run setup build on that store, so they come after `boot`. Refused calls are checked twice:
 * by their exact or leading error text, and by what they must leave untouched.
 */
#include <gtest/gtest.h>

#include "core/app/commands.h"
#include "core/db/server_backend.h"
#include "core/db/server_settings.h"
#include "core/store/json.h"
#include "core/store/store.h"
#include "testing/command_fixture.h"
#include "testing/json_fields.h"

namespace quelvo::app {
namespace {

using quelvo::testing::answerFields;

// Holds the practice alone, with no member, so a test that wants an owner has to add one as well.
constexpr char kPracticeRow[] = R"({"name":"Consultorio Paz","active":true})";

// What `boot` tells the page, read out of its answer.
std::string bootFields(const std::string& reply) {
  // The expected strings below name these five fields in this same order.
  return answerFields(reply, {"practiceExists", "hasOwner", "user", "practiceName", "demo"});
}

class BootCommandsTest : public CommandFixture {
 protected:
  // Fills the table before any test body runs, because the tests go beyond `boot` to signing in
  // and to creating the practice and its owner.
  BootCommandsTest() {
    addBootCommands(*table);
    addIdentityCommands(*table);
    addPracticeCommands(*table);
  }

  // Puts an owner with PIN 1234 straight into the database file.
  void storeOwner(const std::string& id) {
    // No PIN is given here: 1234 is what `putMembers` falls back on, and the sign-in below relies
    // on it.
    putMembers({{.id = id, .fullName = "Dueña", .role = "ADMIN", .dueno = true}});
  }
};

TEST_F(BootCommandsTest, AnEmptyDatabaseAsksForSetupAndSeedsNothing) {
  EXPECT_EQ(bootFields(call("boot")),
            R"({"practiceExists":false,"hasOwner":false,"user":null,"practiceName":null,)"
            R"("demo":false})");
  // The holidays wait for a practice, so a first `boot` leaves an empty database empty.
  EXPECT_TRUE(backend.rows().empty());
}

TEST_F(BootCommandsTest, APracticeWithoutOwnerIsSeededAndReportsNoOwner) {
  backend.putRow("orgs/local", kPracticeRow);
  // This member has the ADMIN role and the `dueno` flag but no PIN, and `hasOwner` still comes out
  // false: the flag alone does not make an owner who can sign in.
  backend.putRow("orgs/local/members/u-sinpin",
                 R"({"fullName":"Sin PIN","role":"ADMIN","active":true,"dueno":true})");
  EXPECT_EQ(bootFields(call("boot")), R"({"practiceExists":true,"hasOwner":false,"user":null,)"
                                      R"("practiceName":"Consultorio Paz","demo":false})");
  EXPECT_TRUE(backend.row("holidays/2026"));
  EXPECT_TRUE(backend.row("holidays/2028"));
}

TEST_F(BootCommandsTest, AReloadRestoresTheMemberSignedInOnThisView) {
  backend.putRow("orgs/local", kPracticeRow);
  storeOwner("u-duena");
  call("boot");
  // This sign-in is what entitles the view to get its member back later, so the test stops here if
  // it fails.
  ASSERT_EQ(call("signInWithPin", R"({"uid":"u-duena","pin":"1234"})"), R"({"ok":true})");

  page.pageReloaded();
  // The page sends the uid it had before the reload. `boot` answers with the user and sets
  // `page.memberId` again because that member signed in on this view.
  EXPECT_EQ(bootFields(call("boot", R"({"uid":"u-duena"})")),
            R"({"practiceExists":true,"hasOwner":true,"user":{"uid":"u-duena","email":"",)"
            R"("displayName":"Dueña","claims":{"orgId":"local","role":"ADMIN"}},)"
            R"("practiceName":"Consultorio Paz","demo":false})");
  EXPECT_EQ(page.memberId, "u-duena");
}

TEST_F(BootCommandsTest, APageCannotClaimAMemberItDidNotSignIn) {
  backend.putRow("orgs/local", kPracticeRow);
  storeOwner("u-duena");
  // Same rows and same uid as in the reload test, but without a sign-in: `hasOwner` is true while
  // `user` stays null.
  EXPECT_EQ(bootFields(call("boot", R"({"uid":"u-duena"})")),
            R"({"practiceExists":true,"hasOwner":true,"user":null,)"
            R"("practiceName":"Consultorio Paz","demo":false})");
  EXPECT_TRUE(page.memberId.empty());
}

TEST_F(BootCommandsTest, AFailedOpenAnswersTheHostMessageAndSeedsNothing) {
  backend.putRow("orgs/local", kPracticeRow);
  backend.failNextLoad("Error de la base local: file is not a database");
  EXPECT_EQ(call("boot"),
            R"({"error":{"message":"Error de la base local: file is not a database"}})");
  // A failed load leaves no store behind, so no later command can work on half-read data.
  EXPECT_EQ(services.store, nullptr);
  EXPECT_FALSE(backend.row("holidays/2026"));
}

TEST_F(BootCommandsTest, APracticeServerOutOfReachIsAWaitTheCodeSays) {
  // Nothing listens on port 1: the connection is refused at once, no server needed.
  ServerBackend unreachable({{"host", "127.0.0.1"}, {"port", "1"}, {"dbname", "nada"}});
  services.server = &unreachable;
  services.storeBackend = &unreachable;
  const std::string answer = call("boot");
  // `rfind` with position 0 matches only at the start, so a result of 0 means the reply begins
  // with this text. The rest of the message is left open.
  EXPECT_EQ(
      answer.rfind(R"({"error":{"code":"server-unavailable","message":"No hay conexión con el )"
                   R"(servidor del consultorio. )",
                   0),
      0u)
      << answer;
  EXPECT_EQ(services.store, nullptr);
}

TEST_F(BootCommandsTest, AServerNotAcceptedYetIsAskedAboutBeforeAnythingOpens) {
  // An earlier version's servidor.json: the page asks to accept the certificate first, and the
  // local file is not opened in its place.
  backend.putRow("orgs/local", kPracticeRow);
  ServerSettings kept;
  kept.host = "127.0.0.1";
  kept.port = 1;
  kept.database = "nada";
  // The practice row is already in the local backend, so `boot` could have opened it. The null
  // store below shows that the pending server goes first.
  services.serverToAccept = kept;
  EXPECT_EQ(call("boot"), std::string(R"({"error":{"code":"server-not-accepted","message":")") +
                              kNotAcceptedMessage + R"("}})");
  EXPECT_EQ(services.store, nullptr);
  EXPECT_EQ(call("callScreenBoot").rfind(R"({"error":{"code":"server-not-accepted")", 0), 0u);
}

TEST_F(BootCommandsTest, BootingAgainReadsTheDatabaseAfreshAndEndsOldWatches) {
  call("boot");
  bool ended = false;
  // The entry under id 1 is the function that ends that watch. `boot` has to call it as well as
  // drop it, since the old store it belonged to is replaced.
  page.watches[1] = [&] { ended = true; };
  // Written straight to the backend, past the open store, so only a fresh load can find the new
  // name.
  backend.putRow("orgs/local", R"({"name":"Restaurado"})");  // a restored copy

  EXPECT_EQ(bootFields(call("boot")), R"({"practiceExists":true,"hasOwner":false,"user":null,)"
                                      R"("practiceName":"Restaurado","demo":false})");
  EXPECT_TRUE(ended);
  EXPECT_TRUE(page.watches.empty());
}

TEST_F(BootCommandsTest, StartsTheAppointmentChangeTrigger) {
  call("boot");
  services.store->commit({Write::set("orgs/local/appointments/a1", Map{{"status", "PENDIENTE"}})});
  // The event is written by deferred work, which the test runs by hand before counting.
  services.store->runDeferred();
  EXPECT_EQ(services.store->list("orgs/local/appointments/a1/events").size(), 1u);
}

TEST_F(BootCommandsTest, FirstRunSetupEndsWithTheOwnerSignedIn) {
  ASSERT_EQ(bootFields(call("boot")),
            R"({"practiceExists":false,"hasOwner":false,"user":null,"practiceName":null,)"
            R"("demo":false})");
  // With `solo` true the reply carries the id of the professional created along with the practice,
  // and `createOwner` below links the owner to it.
  EXPECT_EQ(call("createPractice",
                 R"({"practice":{"name":"Kinesio Paz","phone":"","address":"","email":""},)"
                 R"("solo":true,"catalog":false,"professional":{"firstName":"Ana",)"
                 R"("lastName":"Paz","specialty":"","licenseNational":""}})"),
            R"({"ok":"p1"})");
  std::string reply =
      call("createOwner", R"({"fullName":"Ana Paz","pin":"2468","professionalId":"p1"})");
  ASSERT_EQ(reply.substr(0, 9), R"({"ok":"u-)");
  // `{"ok":"` takes 7 characters, so the id starts at index 7. Its 14 characters are `u-` and 12
  // more.
  std::string ownerId = reply.substr(7, 14);
  EXPECT_EQ(page.memberId, ownerId);
  EXPECT_NE(pushes.back().find(R"("professionalId":"p1")"), std::string::npos);

  page.pageReloaded();
  // `createOwner` alone signed the owner in on this view, so `boot` restores them with no PIN call
  // in between.
  EXPECT_NE(call("boot", R"({"uid":")" + ownerId + R"("})").find(R"("uid":")" + ownerId),
            std::string::npos);
}

TEST_F(BootCommandsTest, SetupSeedsTheHolidaysAfterThePracticesOwnCommit) {
  call("boot");
  std::vector<std::vector<std::string>> commits;
  // Records the paths of each commit as one list, so the test sees how the writes were grouped and
  // not just which rows exist.
  auto stop = services.store->subscribe([&](const std::vector<Change>& changes) {
    std::vector<std::string> paths;
    for (const Change& change : changes) paths.push_back(change.path);
    commits.push_back(std::move(paths));
  });
  EXPECT_EQ(call("createPractice", R"({"practice":{"name":"Kinesio Paz"},"solo":false,)"
                                   R"("catalog":false})"),
            R"({"ok":null})");
  stop();
  // Two lists mean two commits: the practice by itself, then the three holiday years together.
  EXPECT_EQ(commits, (std::vector<std::vector<std::string>>{
                         {"orgs/local"}, {"holidays/2026", "holidays/2027", "holidays/2028"}}));
}

struct SetupRefusal {
  const char* args;
  const char* reply;
};

TEST_F(BootCommandsTest, CreatePracticeRefusesBadPayloadsAndWritesNothing) {
  call("boot");
  // In order: no practice, a name that is a number, a practice that is text, a wrong optional
  // field, `solo` left out, and a list where the professional should be an object.
  const SetupRefusal cases[] = {
      {R"({"solo":false,"catalog":true})",
       R"({"error":{"code":"invalid-argument","message":"Poné el nombre del consultorio."}})"},
      {R"({"practice":{"name":7},"solo":false,"catalog":true})",
       R"({"error":{"code":"invalid-argument","message":"Poné el nombre del consultorio."}})"},
      {R"({"practice":"Consultorio","solo":false,"catalog":true})",
       R"({"error":{"code":"invalid-argument","message":"El dato \"practice\" tiene que ser un objeto."}})"},
      {R"({"practice":{"name":"Consultorio","email":5},"solo":false,"catalog":true})",
       R"({"error":{"code":"invalid-argument","message":"El dato \"practice.email\" tiene que ser un texto."}})"},
      {R"({"practice":{"name":"Consultorio"},"catalog":true})",
       R"({"error":{"code":"invalid-argument","message":"El dato \"solo\" tiene que ser verdadero o falso."}})"},
      {R"({"practice":{"name":"Consultorio"},"solo":true,"catalog":true,"professional":[]})",
       R"({"error":{"code":"invalid-argument","message":"El dato \"professional\" tiene que ser un objeto."}})"},
  };
  for (const SetupRefusal& c : cases) EXPECT_EQ(call("createPractice", c.args), c.reply) << c.args;
  // Not even the holidays were written, so no refusal came after a partial setup.
  EXPECT_TRUE(backend.rows().empty());
}

TEST_F(BootCommandsTest, SetupCannotReplaceAnExistingPractice) {
  backend.putRow("orgs/local", kPracticeRow);
  storeOwner("u-duena");
  call("boot");
  // Copied after `boot`, so the holiday rows it added are part of what must stay equal.
  const auto rows = backend.rows();
  EXPECT_EQ(
      call("createPractice", R"({"practice":{"name":"Otro"},"solo":false,"catalog":true})"),
      R"({"error":{"code":"failed-precondition","message":"El consultorio ya está configurado."}})");
  EXPECT_EQ(call("createOwner", R"({"fullName":"Intruso","pin":"0000"})"),
            R"({"error":{"code":"failed-precondition","message":"Este equipo ya tiene dueño."}})");
  EXPECT_EQ(backend.rows(), rows);
  EXPECT_TRUE(page.memberId.empty());
}

TEST_F(BootCommandsTest, CommandsBeforeBootAnswerThatTheDataIsNotOpen) {
  EXPECT_EQ(
      call("signInCandidates"),
      R"({"error":{"code":"failed-precondition","message":"Los datos todavía no están abiertos."}})");
}

}  // namespace
}  // namespace quelvo::app
