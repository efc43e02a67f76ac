/*
 * Checks the commands that reach out to the computer: opening links, file dialogs, the file
 * manager, updates and relaunching. FakePlatform stands in for the system, so a test can compare
 * the reply with platform_.calls and see that a refused request never got that far. Tests change
 * who is asking by assigning page.memberId, with no PIN involved. A save dialog answers a token
 * instead of a path, and services.fileChoices turns that token back into the path for a given use.
 */
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/fake_platform.h"
#include "core/app/command_table.h"
#include "core/app/commands.h"
#include "core/app/outside_links.h"
#include "core/app/platform.h"
#include "core/db/local_db.h"
#include "core/store/json.h"
#include "core/store/memory_backend.h"
#include "core/store/store.h"
#include "db/db_test_support.h"
#include "gtest/gtest.h"
#include "testing/command_fixture.h"
#include "testing/fake_clock.h"
#include "testing/json_fields.h"

namespace quelvo::app {
namespace {

namespace fs = std::filesystem;

// The whole error reply and not just its message, ready to compare with what call() returns.
const std::string kCannotOpen = invalid("No se puede abrir ese enlace.");

// A data folder with its database, a memory backend and a platform that records its calls.
struct DataFolderAndPlatform : public ::testing::Test {
  // Friday 2026-02-27 10:00 in Buenos Aires, in milliseconds since the epoch.
  quelvo::testing::FakeClock clock{1772197200000};
  quelvo::testing::TempDir dir_;
  // Must stay below dir_: members are built in order, so the folder exists when the database
  // opens, and destroyed in reverse, so the database goes first.
  std::unique_ptr<LocalDb> db_ = LocalDb::open(dir_.path());
  MemoryBackend backend;
  FakePlatform platform_;
};

// A practice with its owner (administration), the front desk and a professional of p1, one
// appointment of p1 and one of p2, on a data folder with its database; the owner signed in.
class PlatformCommandsTest : public CommandsOver<DataFolderAndPlatform> {
 protected:
  PlatformCommandsTest() {
    backend.putRow("orgs/local", R"({"name":"Consultorio Sur","address":"Av. Corrientes 1234"})");
    // The roles matter to the tests: u-admin passes the administration checks, u-desk is a plain
    // member, and u-doc is tied to p1 and so to one of the two appointments.
    quelvo::testing::putRows(backend, quelvo::testing::members({
                                          {.id = "u-admin", .role = "ADMIN", .dueno = true},
                                          {.id = "u-desk"},
                                          {.id = "u-doc", .role = "MEDICO", .professionalId = "p1"},
                                      }));
    backend.putRow("orgs/local/patients/30111222",
                   R"({"dni":"30111222","email":"maria@example.com"})");
    // The shared tail of both appointments. It begins with the quote that closes the
    // professional's id, so "p1" or "p2" is joined in front of it. The start, 1772452800000, is
    // Monday 2026-03-02 09:00 in Buenos Aires, after the fixture's clock.
    const std::string appointment =
        R"(","patientDni":"30111222","patientName":"Pérez, María","patientPhone":)"
        R"("+5491123456789","status":"RESERVADO","startsAt":{"__ts":1772452800000}})";
    backend.putRow("orgs/local/appointments/a1", R"({"professionalId":"p1)" + appointment);
    backend.putRow("orgs/local/appointments/a2", R"({"professionalId":"p2)" + appointment);
    services.platform = &platform_;
    // The rows were put straight into the backend, beneath the store, so the store is opened over
    // them once they are in place.
    services.store = std::make_shared<Store>(clock);
    services.store->open(backend);
    services.db = db_.get();
    addPlatformCommands(*table);
    // Tests start as the owner; those about other people assign this again or clear it.
    page.memberId = "u-admin";
  }

  // The url is pasted into the JSON as it is, so it must not contain quotes or backslashes.
  std::string open(const std::string& url) {
    return call("open_external", R"({"url":")" + url + R"("})");
  }
  // The token a save dialog answered, or the reply when it answered none.
  std::string saveDialog(const std::string& extension) {
    const std::string reply = call("dialog_save", R"({"suggestedName":"a","filter":{"name":"X",)"
                                                  R"("extensions":[")" +
                                                      extension + R"("]}})");
    // A cancelled dialog answers a null "ok" and a refusal has no "ok" at all. Both come back as
    // the whole reply, so a test can compare a refusal directly or recognise a token by its 32
    // characters.
    const Map decoded = decodeDocument(reply);
    const Value* token = decoded.find("ok");
    return token != nullptr && token->isString() ? token->asString() : reply;
  }
};

TEST_F(PlatformCommandsTest, OpensOnlyTheLinksTheProgramBuilds) {
  struct Case {
    std::string url;
    bool signedOut;  // opens for a page nobody is signed in on
    bool member;     // opens for a signed-in member
  };
  // A link has to match in full: the support address with "?attach=" added is refused, and so is a
  // capitalised scheme. The map search must carry the practice's stored address, with its spaces
  // as %20. The patient's own mail address is refused as a plain url; a notice reaches it through
  // the appointment instead.
  const Case cases[] = {
      {std::string(kSupportWhatsappUrl), true, true},
      {std::string(kSupportMailUrl), true, true},
      {std::string(downloadsPage()), false, true},
      // The practice's address as a map search.
      {"https://www.google.com/maps/search/?api=1&query=Av.%20Corrientes%201234", false, true},
      {"https://example.com", false, false},
      {"HTTPS://wa.me/5491155550100", false, false},
      {std::string(kSupportMailUrl) + "?attach=/etc/passwd", false, false},
      {"mailto:maria@example.com", false, false},
      {"javascript:alert(1)", false, false},
      {"file:///etc/passwd", false, false},
  };
  // The empty id stands for a page nobody is signed in on.
  for (const std::string member : {"", "u-desk"}) {
    page.memberId = member;
    for (const Case& c : cases) {
      // Cleared for each link, so the comparison below sees this one alone and an empty list
      // proves that nothing was opened.
      platform_.calls.clear();
      const bool opens = member.empty() ? c.signedOut : c.member;
      EXPECT_EQ(open(c.url), opens ? R"({"ok":null})" : kCannotOpen) << member << " " << c.url;
      EXPECT_EQ(platform_.calls,
                opens ? std::vector<std::string>{"external " + c.url} : std::vector<std::string>{})
          << member << " " << c.url;
    }
  }
}

TEST_F(PlatformCommandsTest, ALinkTheSystemCouldNotOpenIsAnError) {
  // The link itself is allowed and does reach the platform; only the answer of the opener turns
  // the reply into an error.
  platform_.opens = false;
  EXPECT_EQ(open(std::string(kSupportWhatsappUrl)),
            R"({"error":{"code":"unavailable","message":"Esta computadora no pudo abrir el )"
            R"(enlace: no encontró un navegador ni un programa que lo abra."}})");
  EXPECT_EQ(platform_.calls,
            std::vector<std::string>{"external " + std::string(kSupportWhatsappUrl)});
}

TEST_F(PlatformCommandsTest, RefusesOtherLinksAndOpensNothing) {
  // These are sent as the owner, so the refusals do not come from missing rights. Some only
  // resemble an accepted link: a leading space, "httpx", or "tel" without its colon.
  const std::vector<std::string> urls = {"javascript:alert(1)",
                                         "JavaScript:alert(1)",
                                         "file:///etc/passwd",
                                         "data:text/html,hola",
                                         "ftp://example.com",
                                         " https://example.com",
                                         "/agenda",
                                         "#ayuda",
                                         "httpx://example.com",
                                         "tel"};
  for (const std::string& url : urls) {
    EXPECT_EQ(call("open_external", R"({"url":")" + url + R"("})"),
              invalid("No se puede abrir ese enlace."))
        << url;
  }
  EXPECT_TRUE(platform_.calls.empty());
}

TEST_F(PlatformCommandsTest, ANoticeOpensByAppointmentAndChannelForWhoeverSeesIt) {
  // u-doc is linked to p1, so a1 is theirs to see and a2, of p2, is not.
  page.memberId = "u-doc";
  EXPECT_EQ(call("open_external", R"({"appointmentId":"a1","channel":"WHATSAPP"})"),
            R"({"ok":null})");
  // Stops the test here if nothing was opened, since the next line reads the first call.
  ASSERT_EQ(platform_.calls.size(), 1u);
  // The stored phone is +5491123456789; the link carries it without the plus sign.
  EXPECT_TRUE(platform_.calls[0].starts_with("external https://wa.me/5491123456789?text="))
      << platform_.calls[0];
  EXPECT_EQ(call("open_external", R"({"appointmentId":"a1","channel":"MAIL"})"), R"({"ok":null})");
  EXPECT_TRUE(platform_.calls[1].starts_with("external mailto:maria@example.com?subject="))
      << platform_.calls[1];

  EXPECT_EQ(call("open_external", R"({"appointmentId":"a2","channel":"SMS"})"),
            denied("No tenés permiso para ver ese turno."));
  // An unknown channel gets the same answer as a link that is not allowed, although the
  // appointment is one u-doc may see.
  EXPECT_EQ(call("open_external", R"({"appointmentId":"a1","channel":"FAX"})"), kCannotOpen);
  EXPECT_EQ(call("open_external", R"({"appointmentId":"zz","channel":"SMS"})"),
            R"({"error":{"code":"not-found","message":"Turno inexistente"}})");
  page.memberId = "u-desk";
  // The front desk is tied to no professional and may open the notice of a2 that u-doc was
  // refused.
  EXPECT_EQ(call("open_external", R"({"appointmentId":"a2","channel":"SMS"})"), R"({"ok":null})");
  page.memberId.clear();
  EXPECT_EQ(call("open_external", R"({"appointmentId":"a1","channel":"SMS"})"),
            denied("Ingresá con tu PIN."));
  // The two notices of u-doc and the one of the front desk; the four refusals opened nothing.
  EXPECT_EQ(platform_.calls.size(), 3u);
}

TEST_F(PlatformCommandsTest, AdministrationTriesTheMapOfTheAddressBeingTyped) {
  // "Mitre 55" is not the practice's stored address: it comes from the request, and with no
  // mapsUrl it becomes a search, its space written as %20.
  EXPECT_EQ(call("open_external", R"({"map":{"address":"Mitre 55","mapsUrl":""}})"),
            R"({"ok":null})");
  // A mapsUrl that is given opens as it stands.
  EXPECT_EQ(call("open_external", R"({"map":{"address":"","mapsUrl":"https://maps.app/x"}})"),
            R"({"ok":null})");
  EXPECT_EQ(platform_.calls,
            (std::vector<std::string>{
                "external https://www.google.com/maps/search/?api=1&query=Mitre%2055",
                "external https://maps.app/x"}));
  // The raw string needs its own delimiter, x, because the payload contains a parenthesis followed
  // by a quote, which would end a plain one.
  EXPECT_EQ(call("open_external", R"x({"map":{"address":"","mapsUrl":"javascript:alert(1)"}})x"),
            kCannotOpen);
  EXPECT_EQ(call("open_external", R"({"map":{"address":"","mapsUrl":""}})"), kCannotOpen);
  page.memberId = "u-desk";
  // The same request opened a map for the owner above; for the front desk it is refused.
  EXPECT_EQ(call("open_external", R"({"map":{"address":"Mitre 55","mapsUrl":""}})"), kCannotOpen);
  EXPECT_EQ(platform_.calls.size(), 2u);
}

// Needs no fixture, as isPlainMailto() judges the text of the url alone.
TEST(PlainMailtoTest, NoFieldAddsRecipientsOrFiles) {
  struct Case {
    const char* url;
    bool plain;
  };
  // Field names are compared after decoding and without regard to case: "%62cc" is "bcc", and "CC"
  // counts as "cc". A comma would add a second recipient, while %40 is just the @ of the one
  // address. A url that is not a mailto passes even with "cc" in it, so a true answer alone does
  // not mean that a link may be opened.
  const Case cases[] = {
      {"mailto:a@example.com", true},
      {"mailto:a%40example.com?subject=Turno&body=Hola%20Mar%C3%ADa", true},
      {"https://example.com/?cc=x", true},
      {"mailto:a@example.com?attach=/etc/passwd", false},
      {"MAILTO:a@example.com?subject=x&CC=b@example.com", false},
      {"mailto:a@example.com?subject=x&%62cc=b@example.com", false},
      {"mailto:a@example.com?to=b@example.com", false},
      {"mailto:a@example.com,b@example.com", false},
      {"mailto:a@example.com?attachment=%2Fetc%2Fpasswd", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isPlainMailto(c.url), c.plain) << c.url;
}

TEST_F(PlatformCommandsTest, TextArgumentsMustBeNonEmptyTexts) {
  struct Case {
    std::string name, args, message;
  };
  // The messages keep a backslash before each inner quote because they are matched against JSON
  // text. A request that names nothing to open gets the general link refusal, while a url that is
  // present but empty is reported as a bad field. In the last row the filter is valid, so only the
  // missing name can be at fault.
  const std::vector<Case> cases = {
      {"open_external", "{}", "No se puede abrir ese enlace."},
      {"open_external", R"({"url":5})", R"(El dato \"url\" tiene que ser un texto.)"},
      {"open_external", R"({"url":""})", R"(El dato \"url\" tiene que ser un texto.)"},
      {"open_external", R"({"appointmentId":7})",
       R"(El dato \"appointmentId\" tiene que ser un texto.)"},
      {"reveal_in_folder", R"({"path":null})", R"(El dato \"path\" tiene que ser un texto.)"},
      {"reveal_in_folder", R"({"path":["/tmp"]})", R"(El dato \"path\" tiene que ser un texto.)"},
      {"dialog_save", R"({"filter":{"name":"Copia","extensions":["db"]}})",
       R"(El dato \"suggestedName\" tiene que ser un texto.)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(call(c.name, c.args), invalid(c.message)) << c.name << " " << c.args;
  }
  EXPECT_TRUE(platform_.calls.empty());
}

TEST_F(PlatformCommandsTest, SaveDialogGetsTheSuggestedNameAndFilterAndAnswersAToken) {
  platform_.chosenPath = "/home/ana/Quelvo-copia-2026-03-07.db";
  const std::string reply = call("dialog_save", R"({"suggestedName":"Quelvo-copia-2026-03-07.db",)"
                                                R"("filter":{"name":"Copia de Quelvo",)"
                                                R"("extensions":["db"]}})");
  // The page must not learn where the file will be; it gets only the token.
  EXPECT_EQ(reply.find("/home/ana"), std::string::npos) << reply;
  const std::string token = decodeDocument(reply).find("ok")->asString();
  EXPECT_EQ(token.size(), 32u);
  EXPECT_EQ(platform_.calls, std::vector<std::string>{"save Quelvo-copia-2026-03-07.db"});
  EXPECT_EQ(platform_.lastFilter.name, "Copia de Quelvo");
  EXPECT_EQ(platform_.lastFilter.extensions, std::vector<std::string>{"db"});
  // The token leads back to the chosen path when it is taken for the use that a "db" filter stands
  // for.
  EXPECT_EQ(services.fileChoices.take(token, FileUse::kSaveCopy, clock.nowMillis()),
            fs::path("/home/ana/Quelvo-copia-2026-03-07.db"));
}

TEST_F(PlatformCommandsTest, AChosenFileEndsAsItsUseWants) {
  struct Case {
    const char* chosen;
    const char* extension;
    FileUse use;
    const char* kept;
  };
  // An extension is added unless the name already ends in it, whatever its case, so "informe.CSV"
  // stays as it is. A different one is kept and not replaced: "copia.txt" becomes "copia.txt.db".
  // The dot that opens ".bashrc" does not count as an extension.
  const Case cases[] = {
      {"/home/ana/informe", "csv", FileUse::kSaveReport, "/home/ana/informe.csv"},
      {"/home/ana/.bashrc", "csv", FileUse::kSaveReport, "/home/ana/.bashrc.csv"},
      {"/home/ana/informe.CSV", "csv", FileUse::kSaveReport, "/home/ana/informe.CSV"},
      {"/home/ana/copia.txt", "db", FileUse::kSaveCopy, "/home/ana/copia.txt.db"},
  };
  for (const Case& c : cases) {
    platform_.chosenPath = c.chosen;
    // The request states no use: the extension decides it, "csv" for a report and "db" for a copy
    // of the database.
    const std::string token = saveDialog(c.extension);
    EXPECT_EQ(services.fileChoices.take(token, c.use, clock.nowMillis()), fs::path(c.kept))
        << c.chosen;
  }
}

TEST_F(PlatformCommandsTest, DialogsAreForMembersAndCopiesForAdministration) {
  // A path is ready to be answered, so a dialog shown by mistake would give a token and not pass
  // for a cancelled one.
  platform_.chosenPath = "/home/ana/x.db";
  page.memberId = "u-desk";
  EXPECT_EQ(saveDialog("db"), denied("Solo Administración maneja las copias de la base."));
  EXPECT_EQ(call("dialog_open", R"({"filter":{"name":"Copia","extensions":["db"]}})"),
            denied("Solo Administración maneja las copias de la base."));
  EXPECT_EQ(saveDialog("txt"), invalid("El filtro de archivos no es válido."));
  EXPECT_TRUE(platform_.calls.empty());
  // Reports are open to any member, so the front desk gets a token here. A refusal would come back
  // as its whole reply, which is longer than 32 characters.
  EXPECT_EQ(saveDialog("csv").size(), 32u);
  page.memberId.clear();
  EXPECT_EQ(saveDialog("csv"), denied("Ingresá con tu PIN."));
  // The one call is the report's dialog; the refusals came before any dialog was shown.
  EXPECT_EQ(platform_.calls.size(), 1u);
}

TEST_F(PlatformCommandsTest, CancelledDialogsAnswerNull) {
  // No chosen path is how the fake plays a person who cancels.
  platform_.chosenPath.reset();
  const std::string filter = R"("filter":{"name":"Copia de Quelvo","extensions":["db","sqlite"]})";
  EXPECT_EQ(call("dialog_save", R"({"suggestedName":"a.db",)" + filter + "}"), R"({"ok":null})");
  EXPECT_EQ(call("dialog_open", "{" + filter + "}"), R"({"ok":null})");
  EXPECT_EQ(platform_.calls, (std::vector<std::string>{"save a.db", "open"}));
  // The filter reached the dialog with both extensions in their order, even though nothing was
  // chosen.
  EXPECT_EQ(platform_.lastFilter.extensions, (std::vector<std::string>{"db", "sqlite"}));
}

TEST_F(PlatformCommandsTest, MalformedFiltersShowNoDialog) {
  // Each piece is pasted after "x":1 and so starts with a comma; the empty one leaves the filter
  // out altogether. An extension has to be a bare one such as "db": wildcards, filter punctuation,
  // empty texts and numbers are refused. Sent as the owner, these requests fail on the filter and
  // not on rights.
  const std::vector<std::string> filters = {
      "",
      R"(,"filter":"db")",
      R"(,"filter":{"extensions":["db"]})",
      R"(,"filter":{"name":"Copia","extensions":[]})",
      R"(,"filter":{"name":"Copia","extensions":"db"})",
      R"(,"filter":{"name":"Copia","extensions":["*.db"]})",
      R"(,"filter":{"name":"Copia","extensions":["db);;Todo (*"]})",
      R"(,"filter":{"name":"Copia","extensions":[""]})",
      R"(,"filter":{"name":"Copia","extensions":[7]})",
      R"(,"filter":{"name":"Copia","extensions":["csv"]})",  // nothing is opened as a report
  };
  for (const std::string& filter : filters) {
    EXPECT_EQ(call("dialog_open", R"({"x":1)" + filter + "}"),
              invalid("El filtro de archivos no es válido."))
        << filter;
  }
  EXPECT_TRUE(platform_.calls.empty());
}

TEST_F(PlatformCommandsTest, TheFileManagerShowsOnlyWhatTheProgramWrote) {
  const fs::path copias = dir_.path() / "copias";
  fs::create_directories(copias);
  // Two files side by side in the same folder: the one named as a copy of the database may be
  // shown, and the notes may not.
  quelvo::testing::writeFile(copias / "quelvo-2026-03-07.db", "x");
  quelvo::testing::writeFile(copias / "notas.txt", "x");
  // This file lies outside the data folder and is never created here: the record of having written
  // it is what allows it to be shown.
  services.fileChoices.noteWritten("/home/ana/informe.csv");
  for (const fs::path& path :
       {copias, copias / "quelvo-2026-03-07.db", fs::path("/home/ana/informe.csv")}) {
    EXPECT_EQ(call("reveal_in_folder", R"({"path":")" + path.string() + R"("})"), R"({"ok":null})")
        << path;
  }
  // The path through ".." starts inside copias but leads out of it, so comparing the beginning of
  // the text would not be enough. Having written a report does not open up the folder around it
  // either.
  for (const fs::path& path : {fs::path("/etc"), dir_.path(), copias / "notas.txt",
                               copias / ".." / "quelvo.db", fs::path("/home/ana")}) {
    EXPECT_EQ(call("reveal_in_folder", R"({"path":")" + path.string() + R"("})"),
              denied("Solo se muestran los archivos que guardó Quelvo."))
        << path;
  }
  // Just the three accepted paths; the refused ones never reached the platform.
  EXPECT_EQ(platform_.calls.size(), 3u);
}

TEST_F(PlatformCommandsTest, VersionForAnyoneRelaunchForAdministration) {
  page.memberId.clear();
  // Arguments may be an empty text as well as an empty object, and nobody has to be signed in.
  EXPECT_EQ(call("app_version", ""), R"({"ok":"1.0.1"})");
  EXPECT_EQ(call("relaunch", "{}"), denied("Ingresá con tu PIN."));
  page.memberId = "u-desk";
  EXPECT_EQ(call("relaunch", "{}"), denied("Solo Administración reinicia el programa."));
  EXPECT_EQ(call("update_install", R"({"version":"1.0.2"})"),
            denied("Solo Administración instala las actualizaciones."));
  // Checked before the owner relaunches, so it speaks for the three refusals alone.
  EXPECT_TRUE(platform_.calls.empty());
  page.memberId = "u-admin";
  EXPECT_EQ(call("relaunch", "{}"), R"({"ok":null})");
  EXPECT_EQ(platform_.calls, std::vector<std::string>{"relaunch"});
}

// Before the computer has an owner there is nobody to sign in as: the first-run screens update
// and relaunch as setup itself is open to anyone.
TEST_F(PlatformCommandsTest, AComputerWithoutOwnerUpdatesAndRelaunchesForAnyone) {
  // Removing the owner's _auth document is enough for the computer to count as having no owner. In
  // the test above, with that document in place, a signed-out page was refused the relaunch.
  services.store->commit({Write::remove("_auth/u-admin")});
  page.memberId.clear();
  EXPECT_EQ(call("update_install", R"({"version":"1.0.2"})"), R"({"ok":null})");
  EXPECT_EQ(call("relaunch", "{}"), R"({"ok":null})");
  EXPECT_EQ(platform_.calls, (std::vector<std::string>{"install 1.0.2", "relaunch"}));
}

TEST_F(PlatformCommandsTest, UpdateCheckAnswersTheOfferWithNotesOnlyWhenThereAreSome) {
  // The fake starts with no update to offer, and that is a null answer, not an error.
  EXPECT_EQ(call("update_check", "{}"), R"({"ok":null})");
  // An update without notes leaves the key out of the answer instead of sending null.
  platform_.update = AvailableUpdate{"1.0.2", std::nullopt};
  EXPECT_EQ(testing::answerFields(call("update_check", "{}"), {"version", "notes"}),
            R"({"version":"1.0.2"})");
  platform_.update = AvailableUpdate{"1.1.0", "Agenda más rápida"};
  EXPECT_EQ(testing::answerFields(call("update_check", "{}"), {"version", "notes"}),
            R"({"version":"1.1.0","notes":"Agenda más rápida"})");
  // The earlier offer is still set, but the fake throws before returning it. The reply to such a
  // failure carries a message and no code.
  platform_.updateFailure = "No se pudo conectar con el servidor de actualizaciones.";
  EXPECT_EQ(call("update_check", "{}"),
            R"({"error":{"message":"No se pudo conectar con el servidor de actualizaciones."}})");
}

TEST_F(PlatformCommandsTest, UpdateInstallPushesItsProgressToTheCallingPage) {
  // Drops whatever was pushed earlier, so the lists compared below hold progress alone.
  pushes.clear();
  platform_.progressSteps = {0, 57, 100};
  EXPECT_EQ(call("update_install", R"({"version":"1.0.2"})"), R"({"ok":null})");
  EXPECT_EQ(platform_.calls, std::vector<std::string>{"install 1.0.2"});
  EXPECT_EQ(pushes, (std::vector<std::string>{R"({"type":"updateProgress","percent":0})",
                                              R"({"type":"updateProgress","percent":57})",
                                              R"({"type":"updateProgress","percent":100})"}));

  pushes.clear();
  // The fake reports its steps before it fails, so the page gets the 12 percent push and then the
  // error as the reply.
  platform_.progressSteps = {12};
  platform_.updateFailure = "La actualización no está firmada con la clave de Quelvo.";
  EXPECT_EQ(call("update_install", R"({"version":"1.0.2"})"),
            R"({"error":{"message":"La actualización no está firmada con la clave de Quelvo."}})");
  EXPECT_EQ(pushes.size(), 1u);

  // Installing names the version the page offered; without one nothing starts.
  platform_.calls.clear();
  // updateFailure is still set, but a failure of the platform carries no code, so this code shows
  // that the request was refused before the platform was asked.
  EXPECT_EQ(call("update_install", "{}").find(R"("code":"invalid-argument")") != std::string::npos,
            true);
  EXPECT_TRUE(platform_.calls.empty());
}

using PlatformCommandsWithoutPlatformTest = CommandFixture;

TEST_F(PlatformCommandsWithoutPlatformTest, AnswerUnavailable) {
  // No platform is set in this test. The command is still registered and answers with an error,
  // even for the version, which needs no sign-in elsewhere.
  addPlatformCommands(*table);
  EXPECT_EQ(call("app_version"),
            R"({"error":{"code":"unavailable","message":"Esta función es de la versión web y )"
            R"(no está en la versión de escritorio."}})");
}

}  // namespace
}  // namespace quelvo::app
