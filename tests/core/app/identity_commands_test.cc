/*
 * Sends the sign-in and member commands through call() and compares the JSON replies, mostly as
 * whole strings, so field order and wording count too. State carries over between the calls of one
 * test: page.memberId tells who is signed in, backend holds the rows and pushes collects what was
 * sent to the page. The constructor seeds the rows, adds the commands and boots, in that order,
 * before a test signs anyone in.
 */
#include <gtest/gtest.h>

#include "core/app/commands.h"
#include "core/identity/member.h"
#include "core/identity/pin.h"
#include "core/store/store.h"
#include "testing/command_fixture.h"

namespace quelvo::app {
namespace {

class IdentityCommandsTest : public CommandFixture {
 protected:
  IdentityCommandsTest() {
    putMembers({{.id = "u-duena", .fullName = "Zoe Dueña", .role = "ADMIN", .dueno = true},
                {.id = "u-sec", .fullName = "Ana Sec"},
                {.id = "u-baja", .fullName = "Beto Baja", .active = false}});
    // Gives the tests that link a member to p1 a professional that exists.
    backend.putRow("orgs/local/professionals/p1", R"({"firstName":"Ana","lastName":"Paz"})");
    addBootCommands(*table);
    addIdentityCommands(*table);
    // Runs through the call() below, so the reply to boot is the first one kept in replies.
    call("boot");
  }

  // Every reply is kept, for the test that reads them all.
  std::string call(std::string_view name, std::string_view args = "{}") {
    // The qualified name matters: this method hides the fixture's, and a plain call() here would
    // recurse without end.
    replies.push_back(CommandFixture::call(name, args));
    return replies.back();
  }

  std::vector<std::string> replies;
};

// Comparing the whole reply also shows that u-baja, who is inactive, is not offered.
TEST_F(IdentityCommandsTest, CandidatesCarryNoPinHash) {
  EXPECT_EQ(call("signInCandidates"),
            R"({"ok":[{"id":"u-duena","fullName":"Zoe Dueña","role":"ADMIN","dueno":true},)"
            R"({"id":"u-sec","fullName":"Ana Sec","role":"SECRETARIA","dueno":false}]})");
}

TEST_F(IdentityCommandsTest, OnlyTheDemonstrationShowsPins) {
  // PINs are present but demo is still off, so none may appear in the reply.
  services.demoPins = {{"u-sec", "1234"}};
  EXPECT_EQ(call("signInCandidates").find("demoPin"), std::string::npos);

  // With demo on, only u-sec gains the field: the owner has no entry in demoPins, and the key is
  // left out rather than sent empty.
  services.demo = true;
  EXPECT_EQ(call("signInCandidates"),
            R"({"ok":[{"id":"u-duena","fullName":"Zoe Dueña","role":"ADMIN","dueno":true},)"
            R"({"id":"u-sec","fullName":"Ana Sec","role":"SECRETARIA","dueno":false,)"
            R"("demoPin":"1234"}]})");
  EXPECT_NE(call("boot").find(R"("demo":true)"), std::string::npos);
}

TEST_F(IdentityCommandsTest, SignInAnswersTrueFalseOrTheLock) {
  EXPECT_EQ(call("signInWithPin", R"({"uid":"u-sec","pin":"9999"})"), R"({"ok":false})");
  // One wrong PIN above and four here make five, after which the lock stands at 30 seconds.
  for (int i = 0; i < 4; ++i) call("signInWithPin", R"({"uid":"u-sec","pin":"9999"})");
  EXPECT_EQ(call("lockoutSecondsLeft", R"({"uid":"u-sec"})"), R"({"ok":30})");
  // The right PIN is refused too while the lock lasts.
  EXPECT_EQ(call("signInWithPin", R"({"uid":"u-sec","pin":"1234"})"),
            R"({"error":{"code":"resource-exhausted",)"
            R"("message":"Demasiados intentos. Esperá 30 segundos."}})");
  // The lock belongs to one person: the owner signs in from the same page while u-sec is still
  // locked.
  EXPECT_EQ(call("signInWithPin", R"({"uid":"u-duena","pin":"1234"})"), R"({"ok":true})");
  EXPECT_EQ(page.memberId, "u-duena");
}

// One row of a table of refusals: the command, its JSON arguments and the exact reply expected.
struct Refusal {
  const char* name;
  const char* args;
  const char* reply;
};

TEST_F(IdentityCommandsTest, BadPayloadsGetThePartMessages) {
  // Nobody is signed in for these rows. A PIN sent as a number is not converted to text, and a uid
  // that is a list gets the same answer as the inactive u-baja, so the reply does not tell the two
  // apart.
  const Refusal cases[] = {
      {"signInWithPin", R"({"uid":"u-sec","pin":1234})",
       R"({"error":{"code":"invalid-argument","message":"El PIN tiene que tener 4 números."}})"},
      {"signInWithPin", R"({"uid":["u-sec"],"pin":"1234"})",
       R"({"error":{"code":"permission-denied","message":"Esa persona no puede ingresar."}})"},
      {"signInWithPin", R"({"uid":"u-baja","pin":"1234"})",
       R"({"error":{"code":"permission-denied","message":"Esa persona no puede ingresar."}})"},
      {"changeMyPin", R"({"currentPin":"1234","newPin":"5678"})",
       R"({"error":{"code":"permission-denied","message":"Ingresá primero."}})"},
      {"createOwner", R"({"fullName":"Otra","pin":"1234","professionalId":3})",
       R"({"error":{"code":"invalid-argument",)"
       R"("message":"El dato \"professionalId\" tiene que ser un texto."}})"},
      {"createOwner", R"({"fullName":"Otra","pin":"1234"})",
       R"({"error":{"code":"failed-precondition","message":"Este equipo ya tiene dueño."}})"},
  };
  for (const Refusal& c : cases) EXPECT_EQ(call(c.name, c.args), c.reply) << c.name << c.args;
  EXPECT_TRUE(page.memberId.empty());
}

TEST_F(IdentityCommandsTest, ChangeMyPinAndEndSession) {
  call("signInWithPin", R"({"uid":"u-sec","pin":"1234"})");
  // The number 1234 is not the text "1234": it counts as a wrong current PIN, and the change below
  // still starts from the old one.
  EXPECT_EQ(call("changeMyPin", R"({"currentPin":1234,"newPin":"5678"})"),
            R"({"error":{"code":"permission-denied","message":"El PIN actual no es correcto."}})");
  EXPECT_EQ(call("changeMyPin", R"({"currentPin":"1234","newPin":"5678"})"), R"({"ok":null})");
  EXPECT_EQ(call("endSession"), R"({"ok":null})");
  EXPECT_TRUE(page.memberId.empty());
  EXPECT_EQ(pushes.back(), R"({"type":"user","user":null})");
  // The new PIN works after the session has ended, so the change was stored and not just held by
  // the session.
  EXPECT_EQ(call("signInWithPin", R"({"uid":"u-sec","pin":"5678"})"), R"({"ok":true})");
}

TEST_F(IdentityCommandsTest, MemberCallablesNeedAnAdministrator) {
  // The orgId names another practice than the "local" one the rows live under; the invitation is
  // still accepted once the owner sends it.
  const char* invite = R"({"fullName":"Dr. Ruiz","pin":"4321","role":"MEDICO",)"
                       R"("professionalId":"p1","orgId":"otra"})";
  EXPECT_EQ(call("inviteMember", invite),
            R"({"error":{"code":"permission-denied","message":"Ingresá con tu PIN."}})");
  call("signInWithPin", R"({"uid":"u-sec","pin":"1234"})");
  EXPECT_EQ(call("inviteMember", invite),
            R"({"error":{"code":"permission-denied",)"
            R"("message":"Solo Administración maneja los usuarios."}})");
  // A member cannot raise their own role either.
  EXPECT_EQ(call("updateMember", R"({"uid":"u-sec","role":"ADMIN"})"),
            R"({"error":{"code":"permission-denied",)"
            R"("message":"Solo Administración maneja los usuarios."}})");

  // Signs in over the secretary's session without ending it, and the next commands run as the
  // owner.
  call("signInWithPin", R"({"uid":"u-duena","pin":"1234"})");
  std::string reply = call("inviteMember", invite);
  // The prefix is 16 characters long, with the id's "u-" at positions 14 and 15. Taking 14
  // characters from position 14 therefore gives "u-" and the 12 that follow, and the update below
  // finds the member by that id.
  ASSERT_EQ(reply.substr(0, 16), R"({"ok":{"uid":"u-)") << reply;
  std::string id = reply.substr(14, 14);
  EXPECT_EQ(call("updateMember", R"({"uid":")" + id + R"(","fullName":"Dr. Luis Ruiz"})"),
            R"({"ok":null})");
  // The rule protects the owner's row even from the owner.
  EXPECT_EQ(call("updateMember", R"({"uid":"u-duena","active":false})"),
            R"({"error":{"code":"failed-precondition",)"
            R"("message":"Al dueño no se lo puede desactivar ni cambiar de rol."}})");
}

TEST_F(IdentityCommandsTest, MemberPayloadsOfAnotherKindGetTheMessagesOfTheirFields) {
  call("signInWithPin", R"({"uid":"u-duena","pin":"1234"})");
  // A copy of the rows from after the sign-in, so that only writes made by the refused commands
  // could make the last check differ.
  const auto rows = backend.rows();
  // The last row pairs a bad "active" with a well-formed new PIN: the whole update must be
  // refused, without storing the PIN first.
  const Refusal cases[] = {
      {"inviteMember", R"({"fullName":5,"pin":"1234","role":"ADMIN"})",
       R"({"error":{"code":"invalid-argument","message":"Poné el nombre de la persona."}})"},
      {"inviteMember", R"({"fullName":"Beto","pin":1234,"role":"ADMIN"})",
       R"({"error":{"code":"invalid-argument","message":"El PIN tiene que tener 4 números."}})"},
      {"inviteMember", R"({"fullName":"Beto","pin":"1234"})",
       R"({"error":{"code":"invalid-argument","message":"Rol inválido."}})"},
      {"updateMember", R"({"uid":7})",
       R"({"error":{"code":"not-found","message":"Esa persona no existe."}})"},
      {"updateMember", R"({"uid":"u-sec","active":"no","pin":"9999"})",
       R"({"error":{"code":"invalid-argument",)"
       R"("message":"Indicá si la persona queda activa o no."}})"},
  };
  for (const Refusal& c : cases) EXPECT_EQ(call(c.name, c.args), c.reply) << c.name << c.args;
  EXPECT_EQ(backend.rows(), rows);
}

TEST_F(IdentityCommandsTest, TheOwnersProfessionalSentAsNullIsUnlinked) {
  call("signInWithPin", R"({"uid":"u-duena","pin":"1234"})");
  // Links a professional first, so that the null below has something to remove.
  ASSERT_EQ(call("updateMember", R"({"uid":"u-duena","professionalId":"p1"})"), R"({"ok":null})");
  ASSERT_EQ(call("updateMember", R"({"uid":"u-duena","professionalId":null})"), R"({"ok":null})");
  // The field stays in the stored document with a null value; it is not erased.
  EXPECT_TRUE(
      services.store->get(identity::memberPath("u-duena"))->find("professionalId")->isNull());
}

TEST_F(IdentityCommandsTest, NoReplyOrPushEverCarriesAPinHash) {
  call("signInCandidates");
  call("signInWithPin", R"({"uid":"u-duena","pin":"1234"})");
  call("inviteMember", R"({"fullName":"Nueva","pin":"4321","role":"SECRETARIA"})");
  call("updateMember", R"({"uid":"u-sec","pin":"7777"})");
  call("changeMyPin", R"({"currentPin":"1234","newPin":"5678"})");
  page.pageReloaded();
  call("boot", R"({"uid":"u-duena"})");
  // Covers everything since the constructor, the first boot included, and then the pushes, which
  // do not pass through call().
  std::vector<std::string> texts = replies;
  texts.insert(texts.end(), pushes.begin(), pushes.end());
  for (const std::string& text : texts) {
    EXPECT_EQ(text.find("hash"), std::string::npos) << text;
    // Looks for the hashes themselves as well, since one could travel under a field whose name
    // does not contain "hash". These are the two PINs set above by updateMember and changeMyPin.
    EXPECT_EQ(text.find(identity::pinHash("u-sec", "7777")), std::string::npos) << text;
    EXPECT_EQ(text.find(identity::pinHash("u-duena", "5678")), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace quelvo::app
