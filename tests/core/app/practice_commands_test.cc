// The practice editors' rows as the page calls them: who may save, the two kinds of answer, and
// the linked user's e-mail that the core looks up itself.
#include <gtest/gtest.h>

#include <string>

#include "core/app/commands.h"
#include "testing/command_fixture.h"

namespace quelvo::app {
namespace {

// The same text is the stored row of p1 and p2 and the payload save() sends. It asks for notices
// but carries no e-mail, so whether a save goes through depends on the linked user: p1 has one
// with an address, p2 has none.
constexpr char kProfessional[] =
    R"({"firstName":"Laura","lastName":"Gómez","specialties":["Clínica"],"color":"#0f766e",)"
    R"("onlineBooking":true,"active":true,"schedule":[],"insurers":{},)"
    R"("notify":{"enabled":true}})";

class PracticeCommandsTest : public CommandFixture {
 protected:
  // The rows go into the backend and the commands into the table before boot(), and the commit
  // count is taken last, so what the setup commits stays out of commits().
  PracticeCommandsTest() {
    putMembers({{.id = "u-admin", .fullName = "Zoe Dueña", .role = "ADMIN", .dueno = true},
                {.id = "u-sec", .fullName = "Ana Sec"}});
    backend.putRow("orgs/local/professionals/p1", kProfessional);
    backend.putRow("orgs/local/professionals/p2", kProfessional);
    putMembers({{.id = "u-laura",
                 .fullName = "Laura Gómez",
                 .role = "MEDICO",
                 .professionalId = "p1",
                 .email = "laura@consultorio.ar"}});
    addBootCommands(*table);
    addIdentityCommands(*table);
    addPracticeCommands(*table);
    boot();
    commitsBefore = backend.commitCount();
  }

  // Commits after the start and the last sign-in (which leaves its own activity entry).
  int commits() const { return backend.commitCount() - commitsBefore; }
  // The reply is not checked here: a refused sign-in would show up as the wrong reply of the
  // save() that follows.
  void signIn(const std::string& uid) {
    call("signInWithPin", R"({"uid":")" + uid + R"(","pin":"1234"})");
    commitsBefore = backend.commitCount();
  }
  int commitsBefore = 0;
  // The professional is spliced in as a JSON object, not as a quoted string, and the id goes in
  // unescaped.
  std::string save(const std::string& id) {
    return call("saveProfessional",
                R"({"id":")" + id + R"(","professional":)" + std::string(kProfessional) + "}");
  }
};

TEST_F(PracticeCommandsTest, OnlyAdministratorsSave) {
  EXPECT_EQ(save("p1"),
            R"({"error":{"code":"permission-denied","message":"Ingresá con tu PIN."}})");
  signIn("u-sec");
  EXPECT_EQ(save("p1"), R"({"error":{"code":"permission-denied",)"
                        R"("message":"Solo Administración maneja los profesionales."}})");
  // signIn() moved the baseline, so this count covers the secretary's refused save.
  EXPECT_EQ(commits(), 0);
}

TEST_F(PracticeCommandsTest, AnswersMessagesOrTheIdWritten) {
  signIn("u-admin");
  // p1's user has an e-mail, so notices can reach Laura; p2 has no user.
  EXPECT_EQ(save("p1"), R"({"ok":{"id":"p1"}})");
  EXPECT_EQ(save("p2"),
            R"({"ok":{"messages":["Para mandarle avisos, cargá un email o creale un usuario"]}})");
  // The one commit is p1's. The messages for p2 come under "ok" as well, yet nothing was written
  // for it.
  EXPECT_EQ(commits(), 1);

  // Without an id the command creates a professional and answers the new id.
  std::string reply = call("saveProfessional", R"({"professional":{"firstName":"Beto",)"
                                               R"("lastName":"Gil","specialties":["Pediatría"]}})");
  ASSERT_EQ(reply.rfind(R"({"ok":{"id":")", 0), 0u) << reply;
  // The prefix checked above is 13 characters long, so the 20-character id starts at index 13. The
  // ASSERT stops the test before an error reply could be cut up as an id.
  const std::string id = reply.substr(13, 20);
  EXPECT_TRUE(backend.row("orgs/local/professionals/" + id)) << reply;

  // An id that is sent must already have a row; an unknown one is not created.
  EXPECT_EQ(save("p9"), R"({"error":{"code":"not-found","message":"Profesional inexistente."}})");
  EXPECT_EQ(call("saveProfessional", R"({"professional":[]})"),
            R"({"error":{"code":"invalid-argument",)"
            R"("message":"Los datos del profesional no son válidos."}})");
}

TEST_F(PracticeCommandsTest, AFailedWriteIsAnErrorReply) {
  signIn("u-admin");
  // Armed after signIn(), because the sign-in commits an entry of its own and would use up the
  // failure.
  backend.failNextCommit("Error de la base local: database or disk is full");
  EXPECT_EQ(save("p1"),
            R"({"error":{"message":"Error de la base local: database or disk is full"}})");
  EXPECT_EQ(commits(), 0);
  EXPECT_EQ(*backend.row("orgs/local/professionals/p1"), kProfessional);
}

}  // namespace
}  // namespace quelvo::app
