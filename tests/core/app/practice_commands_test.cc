// The practice editors' rows as the page calls them: who may save, the two kinds of answer, and
// the linked user's e-mail that the core looks up itself.
#include <gtest/gtest.h>

#include <string>

#include "core/app/commands.h"
#include "core/identity/member.h"
#include "core/identity/pin.h"
#include "core/store/json.h"
#include "core/store/memory_backend.h"
#include "testing/cheap_pin_hash.h"
#include "testing/fake_clock.h"

namespace quelvo::app {
namespace {

constexpr char kProfessional[] =
    R"({"firstName":"Laura","lastName":"Gómez","specialties":["Clínica"],"color":"#0f766e",)"
    R"("onlineBooking":true,"active":true,"schedule":[],"insurers":{},)"
    R"("notify":{"enabled":true}})";

class PracticeCommandsTest : public ::testing::Test {
 protected:
  PracticeCommandsTest() {
    storeMember("u-admin", R"("fullName":"Zoe Dueña","role":"ADMIN","active":true,"dueno":true)");
    storeMember("u-sec", R"("fullName":"Ana Sec","role":"SECRETARIA","active":true)");
    backend.putRow("orgs/local/professionals/p1", kProfessional);
    backend.putRow("orgs/local/professionals/p2", kProfessional);
    storeMember("u-laura", R"("fullName":"Laura Gómez","email":"laura@consultorio.ar",)"
                           R"("role":"MEDICO","professionalId":"p1","active":true)");
    services.clock = &clock;
    services.storeBackend = &backend;
    addBootCommands(table);
    addIdentityCommands(table);
    addPracticeCommands(table);
    call("boot");
    commitsBefore = backend.commitCount();
  }

  void storeMember(const std::string& id, const std::string& fields) {
    backend.putRow(identity::memberPath(id), "{" + fields + "}");
    backend.putRow(identity::pinRecordPath(id),
                   encodeDocument(Map{{"hash", identity::pinHash(id, "1234")}}));
  }
  std::string call(std::string_view name, const std::string& args = "{}") {
    return table.call(page, name, args);
  }
  // Commits after the start and the last sign-in (which leaves its own activity entry).
  int commits() const { return backend.commitCount() - commitsBefore; }
  void signIn(const std::string& uid) {
    call("signInWithPin", R"({"uid":")" + uid + R"(","pin":"1234"})");
    commitsBefore = backend.commitCount();
  }
  int commitsBefore = 0;
  std::string save(const std::string& id) {
    return call("saveProfessional",
                R"({"id":")" + id + R"(","professional":)" + std::string(kProfessional) + "}");
  }

  testing::FakeClock clock{1772900000000};
  MemoryBackend backend;
  Services services;
  CommandTable table{services};
  identity::PageSession page;
};

TEST_F(PracticeCommandsTest, OnlyAdministratorsSave) {
  EXPECT_EQ(save("p1"),
            R"({"error":{"code":"permission-denied","message":"Ingresá con tu PIN."}})");
  signIn("u-sec");
  EXPECT_EQ(save("p1"), R"({"error":{"code":"permission-denied",)"
                        R"("message":"Solo Administración maneja los profesionales."}})");
  EXPECT_EQ(commits(), 0);
}

TEST_F(PracticeCommandsTest, AnswersMessagesOrTheIdWritten) {
  signIn("u-admin");
  // p1's user has an e-mail, so notices can reach Laura; p2 has no user.
  EXPECT_EQ(save("p1"), R"({"ok":{"id":"p1"}})");
  EXPECT_EQ(save("p2"),
            R"({"ok":{"messages":["Para mandarle avisos, cargá un email o creale un usuario"]}})");
  EXPECT_EQ(commits(), 1);

  std::string reply = call("saveProfessional", R"({"professional":{"firstName":"Beto",)"
                                               R"("lastName":"Gil","specialties":["Pediatría"]}})");
  ASSERT_EQ(reply.rfind(R"({"ok":{"id":")", 0), 0u) << reply;
  const std::string id = reply.substr(13, 20);
  EXPECT_TRUE(backend.row("orgs/local/professionals/" + id)) << reply;

  EXPECT_EQ(save("p9"), R"({"error":{"code":"not-found","message":"Profesional inexistente."}})");
  EXPECT_EQ(call("saveProfessional", R"({"professional":[]})"),
            R"({"error":{"code":"invalid-argument",)"
            R"("message":"Los datos del profesional no son válidos."}})");
}

TEST_F(PracticeCommandsTest, AFailedWriteIsAnErrorReply) {
  signIn("u-admin");
  backend.failNextCommit("Error de la base local: database or disk is full");
  EXPECT_EQ(save("p1"),
            R"({"error":{"message":"Error de la base local: database or disk is full"}})");
  EXPECT_EQ(commits(), 0);
  EXPECT_EQ(*backend.row("orgs/local/professionals/p1"), kProfessional);
}

}  // namespace
}  // namespace quelvo::app
