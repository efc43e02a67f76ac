// The contract of every row of the program's command table: each command has a sample call
// that its row accepts, and each argument of it, left out or null when required, or sent with
// a value of another kind, gets an error reply with a code, while nothing is written, no
// platform service is asked and the page stays as it was. A new row fails here until it has
// its sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/fake_platform.h"
#include "core/app/command_table.h"
#include "core/app/commands.h"
#include "core/app/file_choices.h"
#include "core/db/backups.h"
#include "core/db/local_db.h"
#include "core/store/json.h"
#include "core/store/memory_backend.h"
#include "core/store/store.h"
#include "db/db_test_support.h"
#include "testing/command_fixture.h"
#include "testing/fake_clock.h"

namespace quelvo::app {
namespace {

namespace fs = std::filesystem;

// Friday 2026-02-27 10:00 in Buenos Aires; the samples book Monday 2026-03-02.
constexpr int64_t kNow = 1772197200000;

// A server that is not there (nothing listens on port 1): the server rows say so.
constexpr char kNoServerSample[] =
    R"({"host":"127.0.0.1","port":1,"database":"consultorio","user":"quelvo","password":"x",)"
    R"("fingerprint":"AB:CD"})";

// One call per command that its row accepts (or refuses for a reason that is not its
// arguments), in the practice the fixture sets up. {dir} stands for the fixture's data folder,
// {saveCopy}, {openCopy}, {saveReport} and {saveSheet} for the tokens of files chosen for those
// uses.
const std::map<std::string, std::string>& samples() {
  // Built on the first call and shared by every test after it. A sample should carry a command's
  // optional arguments too, since the bad-argument test changes one argument of it at a time. Ids
  // such as `a1`, `m1`, `p1`, `p2` and `u-desk` are rows the fixture stores, while `w1`, `x1` and
  // `pago1` are not there, so the commands that look them up are listed in `expectedRefusals`.
  // `store.watch` uses id 2 because the fixture already holds a live watch under id 1, the one
  // `store.unwatch` ends.
  static const std::map<std::string, std::string> calls = {
      {"activityLog", R"({"from":"2026-03-01","to":"2026-03-31","memberId":"u-admin",)"
                      R"("patientDni":"30111222","action":"appointment"})"},
      {"addClosedDay", R"({"date":"2026-07-10","name":"Puente"})"},
      {"appointmentNotice", R"({"appointmentId":"a1"})"},
      {"app_version", "{}"},
      {"bookAppointment", R"({"professionalId":"p1","patientDni":"30111222",)"
                          R"("startsAt":"2026-03-02T10:00:00-03:00","durationMin":15})"},
      {"boot", R"({"uid":"u-admin"})"},
      {"cancelAppointment", R"({"appointmentId":"a1","reason":"Viaje","byPatient":true})"},
      {"changeAppointmentStatus", R"({"appointmentId":"a1","status":"CONFIRMADO"})"},
      {"changeMyPin", R"({"currentPin":"1234","newPin":"5678"})"},
      {"checkPatientForm", R"({"firstName":"Ana","lastName":"Paz","phone":"11 2345-6789"})"},
      {"createOwner", R"({"fullName":"Otra Dueña","pin":"1234","professionalId":"p1"})"},
      {"createPractice", R"({"practice":{"name":"Otro","phone":"","address":"","email":""},)"
                         R"("solo":true,"catalog":true,"professional":{"firstName":"Ana",)"
                         R"("lastName":"Paz","specialty":"","licenseNational":""}})"},
      {"db_backup", R"({"dest":"{saveCopy}"})"},
      {"db_info", "{}"},
      {"db_restore", R"({"src":"{openCopy}"})"},
      {"closedDay", R"({"date":"2026-07-09"})"},
      {"db_server_accept", R"({"fingerprint":"AB:CD"})"},
      {"db_server_change_certificate", "{}"},
      {"db_server_connect", kNoServerSample},
      {"db_server_move", kNoServerSample},
      {"db_server_shown", "{}"},
      {"db_server_test", kNoServerSample},
      {"dialog_open", R"({"filter":{"name":"Copia","extensions":["db"]}})"},
      {"dialog_save", R"({"suggestedName":"a.db","filter":{"name":"Copia","extensions":["db"]}})"},
      {"endSession", "{}"},
      {"getAvailability", R"({"professionalId":"p1","date":"2026-03-02","durationMin":30})"},
      {"inviteMember", R"({"fullName":"Beto Gil","pin":"4321","role":"MEDICO",)"
                       R"("professionalId":"p2"})"},
      {"listHolidayCalendar", R"({"year":2026})"},
      {"lockoutSecondsLeft", R"({"uid":"u-desk"})"},
      {"memberLocks", "{}"},
      {"markNoticeSent", R"({"appointmentId":"a1","kind":"RECORDATORIO","channel":"WHATSAPP"})"},
      {"moveAppointment", R"({"appointmentId":"a1","startsAt":"2026-03-02T11:00:00-03:00",)"
                          R"("professionalId":"p1","byPatient":true})"},
      {"nextAvailableDay", R"({"professionalId":"p1","date":"2026-03-02","durationMin":30})"},
      {"noticeList", R"({"date":"2026-03-02"})"},
      {"open_external", R"({"url":"https://wa.me/5491155550100"})"},
      {"patientAppointments", R"({"dni":"30111222"})"},
      {"registerPatient", R"({"dni":"40123456","firstName":"Ana","lastName":"Paz",)"
                          R"("phone":"11 2345-6789","email":"","insurerId":"","plan":"",)"
                          R"("memberNumber":"","whatsappConsent":true})"},
      {"relaunch", "{}"},
      {"removeClosedDay", R"({"date":"2026-07-10"})"},
      {"removeNoticeMark", R"({"appointmentId":"a1","markId":"m1"})"},
      {"reveal_in_folder", R"({"path":"{dir}/copias"})"},
      {"sampleNotice", R"({"name":"Centro","address":"","mapsUrl":"","phone":""})"},
      {"saveAppointmentType", R"({"type":{"name":"Eco","durationMin":30,"active":true}})"},
      {"saveInsurer", R"({"insurer":{"name":"Sancor","plans":"1, 2",)"
                      R"("requiresAuthorization":false,"active":true}})"},
      {"savePracticeSettings", R"({"form":{"name":"Consultorio Sur","address":"","mapsUrl":"",)"
                               R"("phone":"","email":"","soloProfesional":false,)"
                               R"("settingsAsRead":{}}})"},
      {"saveProfessional", R"({"id":"p2","professional":{"firstName":"Laura",)"
                           R"("lastName":"Gómez","specialties":["Clínica"],"color":"#0f766e",)"
                           R"("onlineBooking":true,"active":true,"schedule":[{"weekday":1,)"
                           R"("start":"09:00","end":"13:00","slotMin":15,"maxOverbooks":2,)"
                           R"("validFrom":"2026-01-01"}],"insurers":{}}})"},
      {"searchPatients", R"({"text":"30111222"})"},
      {"setHolidayOpen", R"({"date":"2026-07-10","open":true})"},
      {"signInCandidates", "{}"},
      {"signInWithPin", R"({"uid":"u-desk","pin":"1234"})"},
      {"store.get", R"({"path":"orgs/local"})"},
      {"store.query", R"({"spec":{"collection":"orgs/local/patients"}})"},
      {"store.unwatch", R"({"id":1})"},
      {"store.watch", R"({"id":2,"target":{"path":"orgs/local"}})"},
      {"unlockMember", R"({"uid":"u-desk"})"},
      {"update_check", "{}"},
      {"verifyActivityLog", "{}"},
      {"updatePatient", R"({"dni":"30111222","patient":{"firstName":"María","lastName":"Pérez",)"
                        R"("phone":"11 5555-0000","email":"","insurerId":"","plan":"",)"
                        R"("memberNumber":"","whatsappConsent":true}})"},
      {"update_install", R"({"version":"1.0.2"})"},
      {"updateMember", R"({"uid":"u-desk","fullName":"Ana Sec","active":true,"pin":"2468",)"
                       R"("role":"SECRETARIA","professionalId":null})"},
      {"insurerReport", R"({"month":"2026-03","professionalId":"p1","includeAbsent":true})"},
      {"exportInsurerReport", R"({"month":"2026-03","includeAbsent":false,)"
                              R"("dest":"{saveReport}"})"},
      {"recordCoverage", R"({"appointmentId":"a1","orderNumber":"123","token":"456",)"
                         R"("authorization":"A1","memberNumber":"9","plan":"210"})"},
      {"recordPayment", R"({"appointmentId":"a1","amount":"3.000","method":"EFECTIVO",)"
                        R"("note":"Copago","patientDni":"30111222","professionalId":"p1"})"},
      {"voidPayment", R"({"paymentId":"pago1","reason":"Cobrado dos veces"})"},
      {"cashReport", R"({"date":"2026-02-27","memberId":"u-desk"})"},
      {"closeCash", R"({"date":"2026-02-27","counted":"0"})"},
      {"practiceStatistics", R"({"from":"2026-02-01","to":"2026-02-28","professionalId":"p1"})"},
      {"exportPracticeStatistics", R"({"from":"2026-02-01","to":"2026-02-28",)"
                                   R"("professionalId":"p1","dest":"{saveSheet}"})"},
      {"waitlistAdd", R"({"patientDni":"30111222","professionalId":"p1","weekdays":[1,3],)"
                      R"("fromTime":"14:00","toTime":"18:00","note":"Tarde"})"},
      {"waitlistRemove", R"({"id":"w1"})"},
      {"waitlistList", R"({"professionalId":"p1"})"},
      {"waitlistMatches", R"({"professionalId":"p1","startsAt":"2026-03-02T10:00:00-03:00",)"
                          R"("durationMin":15})"},
      {"waitlistOffer", R"({"id":"w1","professionalId":"p1",)"
                        R"("startsAt":"2026-03-02T10:00:00-03:00"})"},
      {"saveException", R"({"professionalId":"p1","from":"2026-03-09","to":"2026-03-13",)"
                        R"("fromTime":"09:00","toTime":"12:00","kind":"BLOQUEO",)"
                        R"("reason":"Congreso"})"},
      {"removeException", R"({"id":"x1"})"},
      {"open_call_screen", "{}"},
      {"bookSeries", R"({"professionalId":"p1","patientDni":"30111222",)"
                     R"("firstStartsAt":"2026-03-02T11:00:00-03:00","weekdays":[1],"count":3,)"
                     R"("everyWeeks":1,"skipConflicts":false,"durationMin":15,"reason":"Kine"})"},
      {"checkSeries", R"({"professionalId":"p1","patientDni":"30111222",)"
                      R"("firstStartsAt":"2026-03-02T11:00:00-03:00","weekdays":[1],"count":3,)"
                      R"("durationMin":15})"},
      {"cancelSeriesFrom", R"({"appointmentId":"a1","reason":"Viaje","byPatient":true})"},
      {"moveSeriesFrom", R"({"appointmentId":"a1","startsAt":"2026-03-02T11:00:00-03:00",)"
                         R"("byPatient":true})"},
      {"waitlistBook", R"({"id":"w1","professionalId":"p1",)"
                       R"("startsAt":"2026-03-02T11:00:00-03:00","durationMin":15,)"
                       R"("isOverbook":false})"},
      {"callScreenBoot", "{}"},
      {"listExceptions", R"({"from":"2026-03-01","to":"2026-03-31","professionalId":"p1"})"},
  };
  return calls;
}

// Samples refused for a reason of the practice, not of their arguments.
const std::map<std::string, std::string>& expectedRefusals() {
  // Each text is looked for anywhere in the reply, so the beginning of a message is enough. The
  // reasons lie in the fixture: the practice and its owner already exist, no server certificate is
  // pending, nothing answers on port 1, `a1` has neither an insurer nor a series, and 2026-07-10
  // is neither a national holiday nor a day the practice added. A command listed here must be
  // refused: if its sample starts to succeed, the test fails until the entry is removed.
  static const std::map<std::string, std::string> refusals = {
      {"createOwner", "Este equipo ya tiene dueño."},
      {"createPractice", "El consultorio ya está configurado."},
      {"db_server_accept", "No hay ningún certificado del servidor por aceptar"},
      {"db_server_change_certificate", "El certificado del servidor solo se cambia cuando"},
      {"db_server_connect", "No pude conectar con el servidor del consultorio"},
      {"db_server_move", "No pude conectar con el servidor del consultorio"},
      {"db_server_shown", "No hay ningún certificado del servidor por aceptar"},
      {"db_server_test", "No pude conectar con el servidor del consultorio"},
      {"removeClosedDay", "Ese día no es uno agregado por el consultorio."},
      {"setHolidayOpen", "Ese día no es un feriado nacional."},
      {"recordCoverage", "Es un turno particular: no lleva datos de obra social."},
      {"voidPayment", "Ese cobro no existe."},
      {"waitlistRemove", "Esa persona ya no está en la lista de espera."},
      {"waitlistOffer", "Esa persona ya no está en la lista de espera."},
      {"removeException", "Esa ausencia u horario ya no está."},
      {"open_call_screen", "Esta computadora no puede abrir la pantalla de la sala."},
      {"cancelSeriesFrom", "Ese turno no es parte de una serie."},
      {"moveSeriesFrom", "Ese turno no es parte de una serie."},
      {"waitlistBook", "Esa persona ya no está en la lista de espera."},
  };
  return refusals;
}

// Values of another kind than the argument's.
std::vector<Value> wrongValues(ArgKind kind) {
  // There is no default case, so a compiler that checks enum switches can point out a new kind
  // that has no wrong values yet.
  switch (kind) {
    case ArgKind::kText:
      // A number and a boolean must not be turned into text, and a list does not pass because its
      // one item is text.
      return {Value(5), Value(Array{Value("a")}), Value(true)};
    case ArgKind::kNumber:
      return {Value("15"), Value(Map{})};
    case ArgKind::kInteger:
      // 1.5 is a number but not a whole one, and "1" is text that merely looks like one. Neither
      // may be rounded or converted.
      return {Value(1.5), Value("1")};
    case ArgKind::kBoolean:
      // 1 is sent because a loose check would take it for true.
      return {Value("sí"), Value(1)};
    case ArgKind::kObject:
      // A timestamp travels as an object with a `__ts` key, as in the appointment row below, so it
      // is the value most easily mistaken for a plain object.
      return {Value("x"), Value(Array{}), Value(Timestamp::fromMillis(5))};
    case ArgKind::kList:
      return {Value("x"), Value(Map{})};
  }
  // Reached only by a value outside the cases above. With an empty list the caller sends no wrong
  // values for that argument.
  return {};
}

// Takes the text by value and edits its own copy, so the shared samples keep their markers for the
// next test.
std::string withMarks(std::string text, const std::map<std::string, std::string>& marks) {
  for (const auto& [marker, value] : marks) {
    // Each search starts again from the beginning, which replaces repeated markers too. A value
    // must therefore not contain its own marker, or the loop would not end. For example, with
    // `{dir}` as `/tmp/d`, the text `{dir}/copias` becomes `/tmp/d/copias`.
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker)) {
      text.replace(at, marker.size(), value);
    }
  }
  return text;
}

// A data folder with its database, the person's own folder beside it, a memory backend and a
// platform that records its calls.
struct DataFolderAndPlatform : public ::testing::Test {
  // Declared before `db_`, which opens its file in this folder. Members are destroyed in reverse
  // order, so the database goes before its folder does.
  quelvo::testing::TempDir dir_;
  quelvo::testing::TempDir elsewhere_;  // the person's own folder, outside the data folder
  // Stands at `kNow`, so the dates written in the samples keep the same distance from the present
  // on whatever day the tests run.
  quelvo::testing::FakeClock clock{kNow};
  std::unique_ptr<LocalDb> db_ = LocalDb::open(dir_.path());
  // The practice's rows live here, apart from the database file in `db_`. The snapshot watches
  // both.
  MemoryBackend backend;
  FakePlatform platform_;
};

// A practice with an owner administrator signed in, a front desk member, two professionals,
// a patient and a booked appointment, on a real database file, a fake platform and a page
// with one live subscription.
class CommandContractTest : public CommandsOver<DataFolderAndPlatform> {
 protected:
  CommandContractTest() {
    // `u-admin` is the member who signs in for every sample. `u-desk` is the other person that
    // commands such as `unlockMember` and `updateMember` act on.
    quelvo::testing::putRows(
        backend, quelvo::testing::members(
                     {{.id = "u-admin", .fullName = "Zoe Dueña", .role = "ADMIN", .dueno = true},
                      {.id = "u-desk", .fullName = "Ana Sec"}}));
    backend.putRow("orgs/local", R"({"name":"Consultorio Sur","active":true})");
    // Both professionals get the same Monday hours, 09:00 to 13:00 in 15-minute slots, valid from
    // January, so the Monday in the samples falls inside them.
    const std::string professional =
        R"({"firstName":"Laura","lastName":"Gómez","active":true,"schedule":[{"weekday":1,)"
        R"("start":"09:00","end":"13:00","slotMin":15,"maxOverbooks":2,)"
        R"("validFrom":"2026-01-01"}]})";
    backend.putRow("orgs/local/professionals/p1", professional);
    backend.putRow("orgs/local/professionals/p2", professional);
    backend.putRow("orgs/local/patients/30111222",
                   R"({"dni":"30111222","firstName":"María","lastName":"Pérez"})");
    // 1772452800000 is Monday 2026-03-02 at 09:00 in Buenos Aires, and the end is 900000 ms later,
    // at 09:15. That takes the first slot and leaves 10:00 and 11:00 free for the samples that
    // book or move. The notice `m1` is there for `removeNoticeMark`.
    backend.putRow(
        "orgs/local/appointments/a1",
        R"({"professionalId":"p1","patientDni":"30111222","status":"RESERVADO",)"
        R"("lockIds":[],"startsAt":{"__ts":1772452800000},"endsAt":{"__ts":1772453700000},)"
        R"("noticesSent":[{"id":"m1","kind":"CONFIRMACION","channel":"SMS",)"
        R"("at":{"__ts":1772000000000},"byUid":"u-admin","byName":"Ana Admin"}]})");
    // These are set before the `boot` call below, which opens the store over `storeBackend`.
    services.db = db_.get();
    services.platform = &platform_;
    services.storeBackend = &backend;
    useWholeTable();

    call("boot");
    // Signing in needs the store that `boot` opened. With an owner administrator signed in, a
    // sample is not turned away for lack of a session or a role.
    EXPECT_EQ(call("signInWithPin", R"({"uid":"u-admin","pin":"1234"})"), R"({"ok":true})");
    // Gives the page one live watch, so a refused call that dropped it or added another would
    // change the count in the snapshot.
    EXPECT_EQ(call("store.watch", R"({"id":1,"target":{"path":"orgs/local"}})"), R"({"ok":null})");
    // `db_restore` needs a real database to read, so a copy of this one is made. The other chosen
    // files are only names to save under, and none of them is created here.
    vacuumInto(*db_, elsewhere_.path() / "copia.db");
    const int64_t now = clock.nowMillis();
    // `{dir}` becomes a real path, while the other four become the tokens that `keep` returns.
    // Each token is kept for one use, so the sample for saving a copy and the one for opening a
    // copy cannot share theirs.
    marks_ = {{"{dir}", dir_.path().string()},
              {"{saveCopy}",
               services.fileChoices.keep(elsewhere_.path() / "otra.db", FileUse::kSaveCopy, now)},
              {"{openCopy}",
               services.fileChoices.keep(elsewhere_.path() / "copia.db", FileUse::kOpenCopy, now)},
              {"{saveReport}", services.fileChoices.keep(elsewhere_.path() / "informe.csv",
                                                         FileUse::kSaveReport, now)},
              {"{saveSheet}", services.fileChoices.keep(elsewhere_.path() / "cifras.xlsx",
                                                        FileUse::kSaveSpreadsheet, now)}};
    // What must not change from here on.
    settled_ = snapshot();
  }

  // Everything a refused call must leave as it was, as text.
  std::string snapshot() {
    // Lists the data folder only. The files chosen in the person's own folder are outside it and
    // do not appear.
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir_.path())) {
      files.push_back(entry.path().filename().string());
    }
    // Directory iteration has no fixed order, so without sorting two snapshots of the same folder
    // could differ.
    std::sort(files.begin(), files.end());
    // Commits are counted rather than rows compared, so even a write that stores the same values
    // again shows up. The database rows are loaded anew from the file each time.
    std::string text = "store commits " + std::to_string(backend.commitCount()) +
                       ", database rows " + std::to_string(db_->load().size()) + ", files";
    for (const std::string& file : files) text += " " + file;
    // These parts cover what a command can do besides writing: ask the platform, change who is
    // signed in, start or end a watch, or push to the page. Apart from the member's id they are
    // counts, so swapping one watch for another would not show.
    text += ", platform calls " + std::to_string(platform_.calls.size()) + ", signed in '" +
            page.memberId + "', watches " + std::to_string(page.watches.size()) + ", pushes " +
            std::to_string(pushes.size());
    return text;
  }

  // Maps each marker in the samples to its path or token. The fixture is built anew for each test,
  // so these belong to that test's own folders.
  std::map<std::string, std::string> marks_;
  // The snapshot taken as the constructor's last step, after `boot`, the sign-in and the watch
  // have had their own effects. Later snapshots are compared with it as text, so a failure prints
  // both states.
  std::string settled_;
};

// Builds the table over empty services just to read the descriptions of its rows. No command is
// run on it, and the returned list outlives both the table and the services.
std::vector<RowInfo> everyRow() {
  Services services;
  return buildCommandTable(services)->rows();
}

TEST(CommandContractRowsTest, EveryRowHasASampleCall) {
  std::vector<std::string> names;
  for (const RowInfo& row : everyRow()) {
    names.push_back(row.name);
    EXPECT_TRUE(samples().contains(row.name)) << row.name << " needs a sample call here";
  }
  // The other direction: a sample whose command was removed or renamed fails too, so the map
  // cannot collect stale entries.
  for (const auto& [name, args] : samples()) {
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name << " is gone";
  }
}

// `TheSampleCallIsAccepted` skips the shape check for a row without a result, so such a row would
// pass there unnoticed. This test closes that gap.
TEST(CommandContractRowsTest, EveryRowStatesItsResult) {
  for (const RowInfo& row : everyRow()) {
    EXPECT_TRUE(row.result.has_value()) << row.name << " needs its .result";
  }
}

// Joins the fixture with a command name as parameter. Each pair of test and name gets its own
// fixture, so a sample that signs out or restores a database does not affect the next one.
class EveryRowTest : public CommandContractTest,
                     public ::testing::WithParamInterface<std::string> {};

// The page's types are written from the rows' shapes: the table's answers must fit them.
TEST_P(EveryRowTest, TheSampleCallIsAccepted) {
  const std::string& name = GetParam();
  const std::string reply = call(name, withMarks(samples().at(name), marks_));
  // An expected refusal is checked by its message alone. It has no `ok` value to hold against the
  // row's result.
  if (auto refusal = expectedRefusals().find(name); refusal != expectedRefusals().end()) {
    EXPECT_NE(reply.find(refusal->second), std::string::npos) << reply;
  } else {
    // Has to stop the test on failure, because the code below takes the `ok` entry out of the
    // reply without checking that it is there.
    ASSERT_EQ(reply.rfind(R"({"ok":)", 0), 0u) << reply;
    for (const RowInfo& row : everyRow()) {
      if (row.name != name || !row.result) continue;
      const Value answered = *decodeValue(reply).asMap().find("ok");
      // An empty optional means the answer fits the shape the row declares. Otherwise it holds the
      // mismatch, which the failure prints along with the whole reply.
      EXPECT_EQ(wireMismatch(*row.result, answered), std::nullopt) << reply;
    }
  }
}

TEST_P(EveryRowTest, BadArgumentsAreRefusedAndChangeNothing) {
  const std::string& name = GetParam();
  std::vector<ArgInfo> args;
  // Looks up the arguments the row itself declares, so a new argument is tested without any change
  // here. A row without arguments sends nothing and passes.
  for (const RowInfo& row : everyRow()) {
    if (row.name == name) args = row.args;
  }
  // The markers are replaced before decoding, so file arguments hold valid tokens and the one
  // changed argument is the only thing wrong with the call.
  const Map sample = decodeDocument(withMarks(samples().at(name), marks_));
  for (const ArgInfo& arg : args) {
    std::vector<std::pair<std::string, std::optional<Value>>> sends;  // what, value or left out
    // Only a required argument has to be refused when it is missing or null. For an optional one,
    // just the values of another kind are sent.
    if (arg.required) {
      sends.emplace_back("left out", std::nullopt);
      sends.emplace_back("null", Value(nullptr));
    }
    // The encoded value serves as the label in failure messages, so a failure shows for instance
    // `1.5` or `"x"` next to the argument's name.
    for (Value& wrong : wrongValues(arg.kind)) sends.emplace_back(encodeValue(wrong), wrong);
    for (const auto& [what, value] : sends) {
      // Starts from the untouched sample for every send, so one wrong value never carries over to
      // the next. This map hides the outer `args`, which is the list being looped over.
      Map args = sample;
      if (value) {
        args.set(arg.name, *value);
      } else {
        args.erase(arg.name);
      }
      const std::string reply = call(name, encodeDocument(args));
      // Requires the reply to begin with an error that has a code. Which code it is, and its
      // message, are left open here.
      EXPECT_EQ(reply.rfind(R"({"error":{"code":)", 0), 0u)
          << name << " " << arg.name << " " << what << " -> " << reply;
      // Compared after every send rather than once at the end, so the failure names the argument
      // and value that caused the change.
      EXPECT_EQ(snapshot(), settled_) << name << " " << arg.name << " " << what;
    }
  }
}

// Runs while the tests are being registered, before any fixture exists, which is why it relies on
// `everyRow` and its empty services. A command added to the table gets both parameterized tests by
// itself.
std::vector<std::string> rowNames() {
  std::vector<std::string> names;
  for (const RowInfo& row : everyRow()) names.push_back(row.name);
  return names;
}

INSTANTIATE_TEST_SUITE_P(Commands, EveryRowTest, ::testing::ValuesIn(rowNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           // Test names may hold only letters, digits and underscores, so
                           // `store.get` runs as `store_get`. The parameter keeps its dot, since
                           // the test needs the real command name.
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

}  // namespace
}  // namespace quelvo::app
