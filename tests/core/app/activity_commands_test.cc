// What each command leaves in the activity record: a table of calls, each run by one person,
// and the entries it adds, in order; then the record's own rows for administrators.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/activity/activity_entry.h"
#include "core/activity/activity_log.h"
#include "core/activity/activity_recorder.h"
#include "core/app/command_table.h"
#include "core/app/commands.h"
#include "core/app/file_choices.h"
#include "core/db/backups.h"
#include "core/db/local_db.h"
#include "core/identity/member.h"
#include "core/identity/pin.h"
#include "core/store/json.h"
#include "db/db_test_support.h"
#include "testing/cheap_pin_hash.h"
#include "testing/command_fixture.h"
#include "testing/json_fields.h"

namespace quelvo::app {
namespace {

// Runs the commands over a store that has the activity recorder attached, with a real database
// open in dir_ for the commands that need one. A test names the caller in page.memberId, runs a
// command, then reads the record back with newest() and entriesAfter(). GoogleTest builds the
// fixture anew for each test, so entry numbers and locks never carry over from one to the next.
class ActivityCommandsTest : public PracticeCommandFixture {
 protected:
  // The three people are written last, once the recorder is attached, and still leave no entry:
  // the first test ends with exactly as many entries as its own steps account for.
  ActivityCommandsTest() {
    activity::declareActivityLayout(store);
    activity::ActivityRecorder::attachTo(store);
    db_ = LocalDb::open(dir_.path());
    // Only a borrowed pointer; db_ keeps ownership.
    services.db = db_.get();
    useWholeTable();
    addMember("u-admin", "Zoe Dueña", "ADMIN");
    addMember("u-desk", "Ana Sec", "SECRETARIA");
    addMember("u-new", "Beto Gil", "SECRETARIA");
  }

  // Writes the member's documents straight to the store instead of calling inviteMember, which
  // would leave a member.create entry of its own.
  void addMember(const std::string& id, const std::string& name, const std::string& role) {
    commit(testing::asWrites(testing::memberDocuments(
        {.id = id, .fullName = name, .role = role, .currentPinRecord = true})));
  }
  // A file of the person's, outside the data folder, as a dialog of the program hands it over.
  std::string chosen(const std::string& name, FileUse use) {
    // The result is a token, not a path, and goes into a command's "dest". It is tied to its use:
    // the last test below hands a spreadsheet token to the CSV export and expects no entry.
    return services.fileChoices.keep(elsewhere_.path() / name, use, clock.nowMillis());
  }
  // The chain head carries the number of the latest entry. Read just before a call, it is the mark
  // from which entriesAfter() counts.
  int64_t newest() {
    return activity::headFromDocument(store.get(activity::kChainHeadPath).get()).n;
  }
  // The entries after number `after`, oldest first, as "action by member about patient".
  std::string entriesAfter(int64_t after) {
    // Hides the fixture's `page` within this method. It has to be a named value, because the loop
    // below walks references into it.
    Value page = activity::listActivity(store, {});
    std::vector<std::string> lines;
    for (const Value& entry : page.asMap().find("entries")->asArray()) {
      const Map& e = entry.asMap();
      // Numbers grow with each entry, so one at or below the mark was there before the call under
      // test.
      if (e.find("n")->asNumber() <= after) continue;
      std::string line = e.find("action")->asString() + " by " + e.find("memberId")->asString();
      // An act about no patient has an empty "patient", and its line then ends at the member:
      // "cash.close by u-desk".
      if (!e.find("patient")->asString().empty()) {
        line += " about " + e.find("patient")->asString();
      }
      // The list comes newest first; putting each line at the front turns it round to the order in
      // which things happened.
      lines.insert(lines.begin(), line);
    }
    std::string text;
    // The separator goes in front of every line but the first. With no new entries the text stays
    // empty, which is what a step with "" expects.
    for (const std::string& line : lines) text += (text.empty() ? "" : ", ") + line;
    return text;
  }
  // The patient's appointment that is not cancelled.
  std::string appointmentId() {
    // Returns the first match, so a test that relies on it should hold one live appointment at a
    // time. With none left the answer is an empty id.
    for (const ListedDoc& doc : store.list("orgs/local/appointments")) {
      const std::string status = doc.data->find("status")->asString();
      // Tests for a prefix: any status that begins with CANCELADO counts as cancelled.
      if (status.rfind("CANCELADO", 0) != 0) return doc.id;
    }
    return "";
  }

  testing::TempDir dir_;
  testing::TempDir elsewhere_;
  // Declared after the folders, so it is destroyed before them and the database is gone by the
  // time its folder goes.
  std::unique_ptr<LocalDb> db_;
};

// The steps share one store and depend on their order. The PIN of u-desk changes from 1234 to 5678
// early on, the appointment is booked before it is moved, confirmed and cancelled, and u-desk is
// made an administrator and then deactivated only after its last call. A new step has to fit the
// state left by those above it.
TEST_F(ActivityCommandsTest, EachActionLeavesItsEntries) {
  struct Step {
    const char* who;  // signed in on the page ("" for nobody)
    std::string command;
    std::string args;
    // Compared whole; "" means that the call must add nothing.
    std::string entries;
  };
  const std::string dni = testing::kPatientDni;
  // The fifth wrong PIN in a row is recorded as the lock itself, not as one more wrong PIN, and
  // the right PIN is refused while the lock lasts. The chosen() calls run while this table is
  // built, so their tokens exist before the first step.
  const std::vector<Step> steps = {
      {"", "signInWithPin", R"({"uid":"u-desk","pin":"1234"})", "signIn.ok by u-desk"},
      {"", "signInWithPin", R"({"uid":"u-new","pin":"0000"})", "signIn.wrongPin by u-new"},
      {"", "signInWithPin", R"({"uid":"u-new","pin":"0000"})", "signIn.wrongPin by u-new"},
      {"", "signInWithPin", R"({"uid":"u-new","pin":"0000"})", "signIn.wrongPin by u-new"},
      {"", "signInWithPin", R"({"uid":"u-new","pin":"0000"})", "signIn.wrongPin by u-new"},
      {"", "signInWithPin", R"({"uid":"u-new","pin":"0000"})", "signIn.locked by u-new"},
      {"", "signInWithPin", R"({"uid":"u-new","pin":"1234"})", "signIn.refused by u-new"},
      {"", "signInWithPin", R"({"uid":"u-new","pin":"1234"})", ""},  // once per lock
      {"u-desk", "changeMyPin", R"({"currentPin":"0000","newPin":"5678"})",
       "pin.wrongCurrent by u-desk"},
      {"u-desk", "changeMyPin", R"({"currentPin":"1234","newPin":"5678"})", "pin.change by u-desk"},
      {"u-desk", "registerPatient",
       R"({"dni":"40123456","firstName":"Ana","lastName":"Paz","phone":"","email":"",)"
       R"("insurerId":"","plan":"","memberNumber":"","whatsappConsent":false})",
       "patient.create by u-desk about 40123456"},
      {"u-desk", "updatePatient",
       R"({"dni":"40123456","patient":{"firstName":"Ana María","lastName":"Paz","phone":"",)"
       R"("email":"","insurerId":"","plan":"","memberNumber":"","whatsappConsent":false}})",
       "patient.update by u-desk about 40123456"},
      {"u-desk", "patientAppointments", R"({"dni":")" + dni + R"("})",
       "patient.view by u-desk about " + dni},
      {"u-desk", "searchPatients", R"({"text":"perez"})", ""},
      {"u-desk", "bookAppointment",
       R"({"professionalId":"p1","patientDni":")" + dni +
           R"(","startsAt":"2026-03-02T09:00:00-03:00","typeId":"control"})",
       "appointment.create by u-desk about " + dni},
      {"u-desk", "moveAppointment", "move", "appointment.move by u-desk about " + dni},
      {"u-desk", "changeAppointmentStatus", "confirm", "appointment.status by u-desk about " + dni},
      {"u-desk", "cancelAppointment", "cancel", "appointment.cancel by u-desk about " + dni},
      {"u-desk", "saveInsurer",
       R"({"insurer":{"name":"Sancor","plans":"","requiresAuthorization":false,"active":true}})",
       ""},  // refused: not an administrator
      {"u-admin", "saveInsurer",
       R"({"insurer":{"name":"Sancor","plans":"","requiresAuthorization":false,"active":true}})",
       "catalog.insurer.create by u-admin"},
      {"u-admin", "saveAppointmentType",
       R"({"id":"control","type":{"name":"Control breve","durationMin":15,"active":true}})",
       "catalog.appointmentType.update by u-admin"},
      {"u-admin", "savePracticeSettings",
       R"({"form":{"name":"Consultorio Norte","address":"","mapsUrl":"","phone":"",)"
       R"("email":"","soloProfesional":false,"settingsAsRead":{}}})",
       "practice.settings by u-admin"},
      {"u-admin", "inviteMember", R"({"fullName":"Carla Ruiz","pin":"4321","role":"SECRETARIA"})",
       "member.create by u-admin"},
      {"u-admin", "updateMember", R"({"uid":"u-desk","role":"ADMIN"})", "member.role by u-admin"},
      {"u-admin", "updateMember", R"({"uid":"u-desk","pin":"2468"})", "member.pinReset by u-admin"},
      {"u-admin", "updateMember", R"({"uid":"u-desk","active":false})",
       "member.deactivate by u-admin"},
      {"u-admin", "unlockMember", R"({"uid":"u-new"})", "member.unlock by u-admin"},
      {"u-admin", "addClosedDay", R"({"date":"2026-07-10","name":"Puente"})",
       "calendar.close by u-admin"},
      {"u-admin", "addClosedDay", R"({"date":"","name":""})", ""},  // messages: nothing written
      {"u-admin", "exportInsurerReport",
       R"({"month":"2026-03","includeAbsent":false,"dest":")" +
           chosen("i.csv", FileUse::kSaveReport) + R"("})",
       "report.export by u-admin"},
      {"u-admin", "db_backup", R"({"dest":")" + chosen("copia.db", FileUse::kSaveCopy) + R"("})",
       "data.copy by u-admin"},
      {"u-admin", "activityLog", "{}", ""},
      {"u-admin", "verifyActivityLog", "{}", ""},
  };
  for (const Step& step : steps) {
    std::string args = step.args;
    // The appointment's id is not known until the booking step has run, so these three steps carry
    // a placeholder word that is turned into JSON here.
    if (args == "move") {
      args = R"({"appointmentId":")" + appointmentId() +
             R"(","startsAt":"2026-03-02T10:00:00-03:00","professionalId":"p1"})";
    } else if (args == "confirm") {
      args = R"({"appointmentId":")" + appointmentId() + R"(","status":"CONFIRMADO"})";
    } else if (args == "cancel") {
      args = R"({"appointmentId":")" + appointmentId() + R"("})";
    }
    SCOPED_TRACE(step.command + " " + args);
    page.memberId = step.who;
    // Has to be read before the call, or the call's own entries would fall below the mark and be
    // skipped.
    const int64_t before = newest();
    call(step.command, args);
    // An extra entry fails here just as a missing one does.
    EXPECT_EQ(entriesAfter(before), step.entries);
  }
  // Of the 33 steps, 6 expect no entry: the repeated sign-in under the lock, the search, the
  // refused insurer, the closed day with messages and the two reads of the record. The other 27
  // leave one each. The caller is still u-admin from the last step.
  EXPECT_EQ(testing::answerFields(call("verifyActivityLog", "{}"), {"ok", "entries"}),
            R"({"ok":true,"entries":27})");
}

// The call sends both names, and the entry must hold the old and new values side by side, along
// with the member's name and the path of the changed document.
TEST_F(ActivityCommandsTest, AnEntryKeepsTheValuesBeforeAChange) {
  page.memberId = "u-desk";
  call("updatePatient", R"({"dni":")" + std::string(testing::kPatientDni) +
                            R"(","patient":{"firstName":"María","lastName":"Pérez Gil",)"
                            R"("phone":"11 2345-6789","email":"","insurerId":"osde","plan":"",)"
                            R"("memberNumber":"123-45","whatsappConsent":false}})");
  // From here on `page` is this answer and hides the fixture's page, so the caller has to be set
  // above.
  const Value page = activity::listActivity(store, {.action = "patient.update"});
  // Stops the test when the count is wrong, since the next line takes element 0.
  ASSERT_EQ(page.asMap().find("entries")->asArray().size(), 1u);
  const Map& entry = page.asMap().find("entries")->asArray()[0].asMap();
  EXPECT_EQ(entry.find("memberName")->asString(), "Ana Sec");
  EXPECT_EQ(entry.find("record")->asString(),
            "orgs/local/patients/" + std::string(testing::kPatientDni));
  const Map& details = entry.find("details")->asMap();
  // The old name comes from the fixture's patient, not from this call. encodeValue gives JSON,
  // hence the quotes inside the expected text.
  EXPECT_EQ(encodeValue(*details.find("before")->asMap().find("firstName")), R"("María José")");
  EXPECT_EQ(encodeValue(*details.find("before")->asMap().find("lastName")), R"("Pérez")");
  EXPECT_EQ(encodeValue(*details.find("after")->asMap().find("lastName")), R"("Pérez Gil")");
  // The search tokens must not turn up among the old values, even though the name has changed.
  EXPECT_EQ(details.find("before")->asMap().find("searchTokens"), nullptr);
}

// Goes from refusals for the front desk to a lock, its removal by an administrator and the trail
// that this leaves.
TEST_F(ActivityCommandsTest, OnlyAdministrationReadsTheRecordAndSeesLocks) {
  page.memberId = "u-desk";
  const std::string refused = R"({"error":{"code":"permission-denied",)"
                              R"("message":"Solo Administración ve el registro de actividad."}})";
  EXPECT_EQ(call("activityLog", "{}"), refused);
  EXPECT_EQ(call("verifyActivityLog", "{}"), refused);
  // Only the start of the reply is compared, which leaves the wording of the message free to
  // change.
  EXPECT_EQ(call("memberLocks", "{}").rfind(R"({"error":{"code":"permission-denied")", 0), 0u);
  EXPECT_EQ(call("unlockMember", R"({"uid":"u-new"})").rfind(R"({"error")", 0), 0u);

  page.memberId.clear();
  // Five is the number that locks: four wrong PINs are counted and the fifth closes the account.
  for (int i = 0; i < 5; ++i) call("signInWithPin", R"({"uid":"u-new","pin":"0000"})");
  page.memberId = "u-admin";
  // The lock sets the count of wrong PINs back to 0 and raises the count of locks to 1. The full
  // 30 seconds remain because the clock has not been moved.
  EXPECT_EQ(testing::answerFields(call("memberLocks", "{}"),
                                  {"uid", "secondsLeft", "wrongPins", "locks"}),
            R"([{"uid":"u-new","secondsLeft":30,"wrongPins":0,"locks":1}])");
  EXPECT_EQ(call("unlockMember", R"({"uid":"u-new"})"), R"({"ok":null})");
  // Unlocking takes the person off the list at once, without waiting for the 30 seconds, and the
  // right PIN below then works.
  EXPECT_EQ(call("memberLocks", "{}"), R"({"ok":[]})");
  page.memberId.clear();
  EXPECT_EQ(call("signInWithPin", R"({"uid":"u-new","pin":"1234"})"), R"({"ok":true})");
  page.memberId = "u-admin";
  // A date that cannot be read is refused instead of being ignored as if no filter had been given.
  EXPECT_EQ(call("activityLog", R"({"from":"ayer"})"),
            R"({"error":{"code":"invalid-argument",)"
            R"("message":"Las fechas tienen que ser días válidos."}})");
  // Four wrong PINs, the lock, the right PIN: newest first.
  const Map answer =
      decodeDocument(call("activityLog", R"({"memberId":"u-new","action":"signIn"})"));
  const Array& entries = answer.find("ok")->asMap().find("entries")->asArray();
  // The filter "signIn" takes in the actions that start with it: 4 wrong PINs, 1 lock and 1
  // success make 6. The unlock is left out, being another action by another member.
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_EQ(entries[0].asMap().find("action")->asString(), "signIn.ok");
  EXPECT_EQ(entries[1].asMap().find("action")->asString(), "signIn.locked");
  EXPECT_EQ(entries[5].asMap().find("action")->asString(), "signIn.wrongPin");
}

}  // namespace
}  // namespace quelvo::app

namespace quelvo::app {
namespace {

// A copy carries its own record: restoring it keeps that record, chained as it was, and adds
// that it was restored, by whom.
// A data folder whose database the test opens when it is ready.
struct DataFolder : public ::testing::Test {
  testing::TempDir dir;
  testing::FakeClock clock;
  // Null until a test opens it, so the test can first fill the same folder through a database of
  // its own.
  std::unique_ptr<LocalDb> db;
};
using ActivityRestoreTest = CommandsOver<DataFolder>;

// Three states are involved: the copy with two entries, the original that goes on to a third, and
// the folder after the restore, which must continue from the copy and not from the original.
TEST_F(ActivityRestoreTest, ARestoredCopyKeepsItsOwnRecordAndSaysItWasRestored) {
  const std::filesystem::path copy = dir.path() / "copia.db";
  {
    // This block closes the first store and database before the same folder is opened again below.
    std::unique_ptr<LocalDb> old = LocalDb::open(dir.path());
    Store store(clock);
    activity::declareActivityLayout(store);
    store.open(*old);
    activity::ActivityRecorder::attachTo(store);
    for (const char* action : {"signIn.ok", "patient.view"}) {
      activity::record(store, activity::Activity{.action = action, .memberId = "u-desk"});
    }
    // At this moment the record holds signIn.ok and patient.view, so those two are what the copy
    // carries.
    vacuumInto(*old, copy);
    // What the copy does not hold: more entries after it was made.
    activity::record(store, activity::Activity{.action = "data.copy", .memberId = "u-admin"});
  }
  db = LocalDb::open(dir.path());
  services.db = db.get();
  services.store = std::make_shared<Store>(clock);
  activity::declareActivityLayout(*services.store);
  services.store->open(*db);
  // The administrator exists only in the data about to be replaced; the copy was made before this
  // write.
  services.store->commit(
      {Write::set(identity::memberPath("u-admin"),
                  Map{{"fullName", "Zoe Dueña"}, {"role", "ADMIN"}, {"active", true}})});
  addDbCommands(*table);
  page.memberId = "u-admin";
  const std::string token = services.fileChoices.keep(copy, FileUse::kOpenCopy, clock.nowMillis());
  // Nothing below means anything unless the restore went through, so a failure ends the test here.
  ASSERT_EQ(call("db_restore", R"({"src":")" + token + R"("})"), R"({"ok":null})");

  // A new store over the same database, so that the checks read what the restore left there and
  // not the state of services.store.
  Store restored(clock);
  activity::declareActivityLayout(restored);
  restored.open(*db);
  const activity::Verification check = activity::verifyActivityLog(restored);
  EXPECT_TRUE(check.ok);
  // Two entries from the copy plus the restore's own. The data.copy entry written after the copy
  // is gone.
  EXPECT_EQ(check.entries, 3);
  const Value page3 = activity::listActivity(restored, {});
  const Array& entries = page3.asMap().find("entries")->asArray();
  ASSERT_EQ(entries.size(), 3u);
  std::vector<std::string> actions;
  for (const Value& entry : entries) actions.push_back(entry.asMap().find("action")->asString());
  EXPECT_EQ(actions, (std::vector<std::string>{"data.restore", "patient.view", "signIn.ok"}));
  // The copy knows no u-admin, so the name in this entry has to come from the data as it was
  // before the restore.
  EXPECT_EQ(entries[0].asMap().find("memberName")->asString(), "Zoe Dueña");
}

}  // namespace
}  // namespace quelvo::app

namespace quelvo::app {
namespace {

// Covers payments, cash and spreadsheets with the same step table as the first test. The booking
// comes before the table and its entry is not checked here.
TEST_F(ActivityCommandsTest, TheDesksMoneyAndCoverageAreRecorded) {
  const std::string dni = testing::kPatientDni;
  page.memberId = "u-desk";
  call("bookAppointment", R"({"professionalId":"p1","patientDni":")" + dni +
                              R"(","startsAt":"2026-03-02T09:00:00-03:00","typeId":"control"})");
  // Needed before the table is built, because two of the steps embed the id in their arguments.
  const std::string appointment = appointmentId();
  struct Step {
    const char* who;
    std::string command;
    std::string args;
    std::string entries;
  };
  // The dot in an amount separates thousands: "1.500" is one thousand five hundred. The second
  // payment names no appointment, so neither its entry nor that of its voiding mentions a patient.
  const std::vector<Step> steps = {
      {"u-desk", "recordCoverage",
       R"({"appointmentId":")" + appointment + R"(","orderNumber":"OR-1","token":"123456"})",
       "appointment.coverage by u-desk about " + dni},
      // the appointment's line of the payment is the payment's own act
      {"u-desk", "recordPayment",
       R"({"appointmentId":")" + appointment + R"(","amount":"1.500","method":"EFECTIVO"})",
       "payment.create by u-desk about " + dni},
      {"u-desk", "recordPayment", R"({"amount":"5.000","method":"DEBITO","note":"Seña"})",
       "payment.create by u-desk"},
      {"u-desk", "voidPayment", "void", "payment.void by u-desk"},
      {"u-desk", "cashReport", R"({"date":"2026-02-27"})", ""},
      {"u-desk", "closeCash", R"({"date":"2026-02-27","counted":"1.400"})", "cash.close by u-desk"},
      {"u-admin", "exportInsurerReport",
       R"({"month":"2026-03","format":"xlsx","dest":")" +
           chosen("i.xlsx", FileUse::kSaveSpreadsheet) + R"("})",
       "report.export by u-admin"},
      {"u-admin", "exportPracticeStatistics",
       R"({"from":"2026-03-01","to":"2026-03-31","dest":")" +
           chosen("e.xlsx", FileUse::kSaveSpreadsheet) + R"("})",
       "report.export by u-admin"},
      // a spreadsheet's token is no CSV's
      {"u-admin", "exportInsurerReport",
       R"({"month":"2026-03","dest":")" + chosen("j.xlsx", FileUse::kSaveSpreadsheet) + R"("})",
       ""},
  };
  for (const Step& step : steps) {
    std::string args = step.args;
    if (args == "void") {
      std::string seña;
      // The payment's id is made when it is recorded, so the step finds it by its method; only one
      // payment here is DEBITO.
      for (const ListedDoc& doc : store.list("orgs/local/payments")) {
        if (doc.data->find("method")->asString() == "DEBITO") seña = doc.id;
      }
      args = R"({"paymentId":")" + seña + R"(","reason":"Era de otro día"})";
    }
    SCOPED_TRACE(step.command + " " + args);
    page.memberId = step.who;
    const int64_t before = newest();
    call(step.command, args);
    EXPECT_EQ(entriesAfter(before), step.entries);
  }
  const Value closes = activity::listActivity(store, {.action = "cash"});
  const Map& close = closes.asMap().find("entries")->asArray()[0].asMap();
  // The cash payment was 1500 and 1400 were counted: 100 short, which is -10000 in cents. The
  // debit payment plays no part.
  EXPECT_EQ(encodeValue(*close.find("details")->asMap().find("differenceCents")), "-10000");
  // Kept in a variable because `voided` below refers into it.
  const Value voids = activity::listActivity(store, {.action = "payment.void"});
  const Map& voided = voids.asMap().find("entries")->asArray()[0].asMap().find("details")->asMap();
  EXPECT_EQ(encodeValue(*voided.find("after")->asMap().find("voidReason")), R"("Era de otro día")");
}

}  // namespace
}  // namespace quelvo::app
