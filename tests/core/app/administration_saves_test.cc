// The administration saves as the page reaches them: who may call them, the two shapes of their
// answer, and that an answer with messages leaves the database as it was.
#include <gtest/gtest.h>

#include "core/app/commands.h"
#include "core/store/json.h"
#include "testing/command_fixture.h"

namespace quelvo::app {
namespace {

constexpr char kNewInsurer[] =
    R"({"insurer":{"name":"Sancor","plans":"1000, 2000","requiresAuthorization":true,)"
    R"("active":true}})";
constexpr char kNewType[] = R"({"type":{"name":"Eco","durationMin":30,"professionalId":"",)"
                            R"("onlineBookable":false,"active":true}})";
constexpr char kSettings[] =
    R"({"form":{"name":"Centro Sur","address":"","mapsUrl":"","phone":"","email":"",)"
    R"("soloProfesional":true,"settingsAsRead":{"reminderHoursBefore":24}}})";

// Rows go straight into the backend as JSON, and the tests read them and the number of commits
// back from there. That count is how a test shows that a refused or faulty save wrote nothing.
class AdministrationSavesTest : public CommandFixture {
 protected:
  AdministrationSavesTest() {
    putMembers({{.id = "u-duena", .fullName = "Zoe Dueña", .role = "ADMIN", .dueno = true},
                {.id = "u-sec", .fullName = "Ana Sec"}});
    backend.putRow("orgs/local", R"({"name":"Consultorio Sur","active":true})");
    backend.putRow("orgs/local/insurers/osde",
                   R"({"name":"OSDE","plans":[],"requiresAuthorization":false,"active":true})");
    addBootCommands(*table);
    addIdentityCommands(*table);
    addPracticeCommands(*table);
    boot();  // seeds the holiday calendar: one commit
    // Taken last, so that nothing done during the setup is counted as a test's own write.
    commitsAtStart = backend.commitCount();
  }

  // Commits since the test began.
  int commits() const { return backend.commitCount() - commitsAtStart; }

  // Moves the baseline, so commits() afterwards counts only what follows the sign-in. The ASSERT
  // leaves this helper alone, not the test that called it.
  void signIn(const char* uid) {
    ASSERT_EQ(call("signInWithPin", std::string(R"({"uid":")") + uid + R"(","pin":"1234"})"),
              R"({"ok":true})");
    commitsAtStart = backend.commitCount();  // the sign-in's own entry in the activity record
  }

  int commitsAtStart = 0;
};

// Tries the three saves first with nobody signed in, then as a member who is not an administrator;
// each situation has its own message.
TEST_F(AdministrationSavesTest, OnlyAnAdministratorSaves) {
  const std::pair<const char*, const char*> saves[] = {
      {"saveInsurer", kNewInsurer},
      {"saveAppointmentType", kNewType},
      {"savePracticeSettings", kSettings},
  };
  for (const auto& [name, args] : saves) {
    EXPECT_EQ(call(name, args),
              R"({"error":{"code":"permission-denied","message":"Ingresá con tu PIN."}})")
        << name;
  }
  signIn("u-sec");
  for (const auto& [name, args] : saves) {
    EXPECT_EQ(call(name, args), R"({"error":{"code":"permission-denied",)"
                                R"("message":"Solo Administración cambia la configuración del )"
                                R"(consultorio."}})")
        << name;
  }
  // Counted from the sign-in, so this is about the three calls made as u-sec.
  EXPECT_EQ(commits(), 0);
}

TEST_F(AdministrationSavesTest, MessagesComeBackAsAListWithNothingWritten) {
  signIn("u-duena");
  // Names are compared without outer spaces or case, so " osde " collides with the stored OSDE,
  // and the plans "A" and "a" count as repeated. Both problems come back together, not just the
  // first.
  EXPECT_EQ(call("saveInsurer", R"({"insurer":{"name":" osde ","plans":"A, a",)"
                                R"("requiresAuthorization":false,"active":true}})"),
            R"({"ok":{"messages":["Hay planes repetidos",)"
            R"("Ya existe una obra social con ese nombre"]}})");
  // 25.5 lies within 5 to 240 but is not a multiple of 5.
  EXPECT_EQ(call("saveAppointmentType", R"({"type":{"name":"","durationMin":25.5}})"),
            R"({"ok":{"messages":["Falta el nombre",)"
            R"("Duración de 5 a 240 minutos, múltiplo de 5"]}})");
  // An email of spaces alone is an error, whereas the empty one in kSettings is accepted.
  EXPECT_EQ(
      call("savePracticeSettings",
           R"({"form":{"name":"X","email":"   ","mapsUrl":"http://x","soloProfesional":false}})"),
      R"({"ok":{"messages":["Falta el nombre del consultorio","El email no es válido",)"
      R"("El link de Google Maps tiene que empezar con https://"]}})");
  EXPECT_EQ(commits(), 0);
}

TEST_F(AdministrationSavesTest, ASaveAnswersWhatItWrote) {
  signIn("u-duena");
  const std::string insurer = call("saveInsurer", kNewInsurer);
  // The text before the id, {"ok":{"id":", is 13 characters long, so a generated id starts at
  // position 13 and takes up the next 20.
  ASSERT_EQ(insurer.substr(0, 13), R"({"ok":{"id":")") << insurer;
  const std::string id = insurer.substr(13, 20);
  // The typed list "1000, 2000" is stored as two trimmed plans, and the three requirements that
  // the form leaves out are stored as false.
  EXPECT_EQ(encodeDocument(decodeDocument(backend.row("orgs/local/insurers/" + id).value())),
            R"({"name":"Sancor","plans":["1000","2000"],"requiresAuthorization":true,)"
            R"("requiresOrder":false,"requiresToken":false,"requiresSignature":false,)"
            R"("active":true})");
  EXPECT_EQ(call("saveInsurer", R"({"id":"osde","insurer":{"name":"OSDE","plans":"210",)"
                                R"("requiresAuthorization":false,"active":false}})"),
            R"({"ok":{"id":"osde"}})");
  // An id that does not exist is refused; it does not create an insurer under that id.
  EXPECT_EQ(call("saveInsurer", R"({"id":"zzz","insurer":{"name":"Z",)"
                                R"("requiresAuthorization":false,"active":false}})"),
            R"({"error":{"code":"not-found","message":"Esa obra social no existe."}})");
  EXPECT_EQ(call("saveAppointmentType", kNewType).substr(0, 13), R"({"ok":{"id":")");
  EXPECT_EQ(call("savePracticeSettings", kSettings), R"({"ok":{"saved":true}})");
  // One commit for each save that worked: the new insurer, the change to osde, the type and the
  // settings. The unknown id adds none.
  EXPECT_EQ(commits(), 4);
}

// A form with a missing or wrongly typed field gets an error, unlike a well-formed one with bad
// values, which gets messages to show beside the fields.
TEST_F(AdministrationSavesTest, MalformedFormsAreRefusedBeforeAnyCheck) {
  signIn("u-duena");
  // What is missing is requiresAuthorization; the call with id zzz above also omits the plans and
  // gets past this check.
  EXPECT_EQ(call("saveInsurer", R"({"insurer":{"name":"Z","active":true}})"),
            R"({"error":{"code":"invalid-argument",)"
            R"("message":"Los datos de la obra social no son válidos."}})");
  // The number 1 does not pass for true.
  EXPECT_EQ(call("saveAppointmentType", R"({"type":{"name":"Z","durationMin":15,"active":1}})"),
            R"({"error":{"code":"invalid-argument",)"
            R"("message":"Los datos del tipo de turno no son válidos."}})");
  EXPECT_EQ(call("savePracticeSettings", R"({"form":{"name":"Centro","soloProfesional":"sí"}})"),
            R"({"error":{"code":"invalid-argument",)"
            R"("message":"Los datos del consultorio no son válidos."}})");
  EXPECT_EQ(commits(), 0);
}

}  // namespace
}  // namespace quelvo::app
