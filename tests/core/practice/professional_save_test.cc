/*
 * Checks saveProfessional from the editor's record to the stored document, for new and existing
 * professionals. `edited` builds a complete record with a few fields changed, and the fixture's
 * `save` and `refusal` pass it on and return the outcome or the error as text. Two kinds of
 * failure are kept apart: mistakes a person can correct come back as messages, while an unknown id
 * or a field of the wrong kind throws a StoreError. Notice settings have a table of their own and
 * a direct test of validateNoticeSettings.
 */
#include "core/practice/professional_save.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/random_ids.h"
#include "core/practice/professional_notify.h"
#include "core/store/json.h"
#include "store/store_fixture.h"

namespace quelvo::practice {
namespace {

using Messages = std::vector<std::string>;

// What the editor holds for a complete professional, with `changes` applied (a JSON object's
// fields).
Map edited(const std::string& changes = "") {
  // The base record is valid as it stands, so a test's outcome comes from the changes it passes.
  // Its empty room is there to be dropped on saving.
  Map record = decodeDocument(
      R"({"firstName":"Laura","lastName":"Gómez","specialties":["Clínica"],"color":"#0f766e",)"
      R"("onlineBooking":true,"active":true,"schedule":[{"weekday":1,"start":"09:00",)"
      R"("end":"13:00","slotMin":15,"room":"","maxOverbooks":1,"validFrom":"2026-03-01"}],)"
      R"("insurers":{}})");
  // `changes` must be bare fields without outer braces; an empty string decodes as {} and changes
  // nothing. A field already in the base is replaced where it stands and a new one goes to the
  // end, which is why legajo and licenseProvincial come last in the expected documents.
  for (const auto& [name, value] : decodeDocument("{" + changes + "}")) record.set(name, value);
  return record;
}

class ProfessionalSaveTest : public testing::StoreFixture {
 protected:
  // Stores one professional, p1, for the tests that edit. The baseline is read after this commit,
  // so commits() counts only what the test itself does.
  ProfessionalSaveTest() {
    commit({Write::set("orgs/local/professionals/p1",
                       decodeDocument(R"({"firstName":"Ana","lastName":"Paz","legajo":"12",)"
                                      R"("specialties":["Clínica"],"active":true})"))});
    commitsBefore = backend.commitCount();
  }

  // Without an id the record is saved as a new professional. An empty linkedUserEmail stands for
  // no linked user, or one without an e-mail.
  ProfessionalSaveOutcome save(const Map& record, std::optional<std::string> id = std::nullopt,
                               std::string_view linkedUserEmail = "") {
    return saveProfessional(store, ProfessionalSave{std::move(id), record}, linkedUserEmail);
  }
  // Turns a StoreError into text. A save that comes back with messages throws nothing and also
  // gives "no error", so messages must be checked through save().
  std::string refusal(const Map& record, std::optional<std::string> id = std::nullopt) {
    try {
      save(record, std::move(id));
    } catch (const StoreError& e) {
      return describe(e);
    }
    return "no error";
  }
  int commits() const { return backend.commitCount() - commitsBefore; }

  int commitsBefore = 0;
};

// Tidying is checked in one go. Specialties are cut at commas inside each entry: " a , , b " gives
// a and b, " " gives nothing and "c" stays. The periods arrive as weekday 3, weekday 1 at 15:00
// and weekday 1 at 09:00, and are stored by weekday and then by start. The empty licence, room,
// validTo and notes are left out.
TEST_F(ProfessionalSaveTest, ANewProfessionalIsTidiedAndWrittenOnceUnderANewId) {
  ProfessionalSaveOutcome outcome = save(edited(
      R"("firstName":"  Laura ","lastName":" Gómez  ","specialties":[" a , , b "," ","c"],)"
      R"("licenseNational":"","licenseProvincial":"MP 123",)"
      R"("schedule":[)"
      R"({"weekday":3,"start":"09:00","end":"13:00","slotMin":15,"maxOverbooks":1,)"
      R"("validFrom":"2026-03-01","validTo":""},)"
      R"({"weekday":1,"start":"15:00","end":"19:00","slotMin":20,"maxOverbooks":0,"room":"2",)"
      R"("validFrom":"2026-03-01"},)"
      R"({"weekday":1,"start":"09:00","end":"13:00","slotMin":15,"maxOverbooks":1,"room":"",)"
      R"("validFrom":"2026-03-01"}],)"
      R"("insurers":{"osde":{"name":"OSDE","copay":2500,"notes":""}})"));
  ASSERT_EQ(outcome.messages, Messages{});
  EXPECT_EQ(outcome.id.size(), kAutoIdLength);
  EXPECT_EQ(commits(), 1);
  EXPECT_EQ(json("orgs/local/professionals/" + outcome.id),
            R"({"firstName":"Laura","lastName":"Gómez","specialties":["a","b","c"],)"
            R"("color":"#0f766e","onlineBooking":true,"active":true,"schedule":[)"
            R"({"weekday":1,"start":"09:00","end":"13:00","slotMin":15,"maxOverbooks":1,)"
            R"("validFrom":"2026-03-01"},)"
            R"({"weekday":1,"start":"15:00","end":"19:00","slotMin":20,"maxOverbooks":0,)"
            R"("room":"2","validFrom":"2026-03-01"},)"
            R"({"weekday":3,"start":"09:00","end":"13:00","slotMin":15,"maxOverbooks":1,)"
            R"("validFrom":"2026-03-01"}],)"
            R"("insurers":{"osde":{"name":"OSDE","copay":2500}},"licenseProvincial":"MP 123"})");
}

TEST_F(ProfessionalSaveTest, AnExistingProfessionalIsReplacedByTheEditedCopy) {
  // The editor started from the stored document, so a field it does not show comes back.
  ProfessionalSaveOutcome outcome =
      save(edited(R"("legajo":"12","active":false,"insurers":{"pami":{"name":"PAMI","copay":0}})"),
           "p1");
  ASSERT_EQ(outcome.messages, Messages{});
  EXPECT_EQ(outcome.id, "p1");
  EXPECT_EQ(commits(), 1);
  EXPECT_EQ(json("orgs/local/professionals/p1"),
            R"({"firstName":"Laura","lastName":"Gómez","specialties":["Clínica"],)"
            R"("color":"#0f766e","onlineBooking":true,"active":false,"schedule":[)"
            R"({"weekday":1,"start":"09:00","end":"13:00","slotMin":15,"maxOverbooks":1,)"
            R"("validFrom":"2026-03-01"}],"insurers":{"pami":{"name":"PAMI","copay":0}},)"
            R"("legajo":"12"})");
  // A field left out of the copy is gone: the write is whole, not merged.
  ASSERT_EQ(save(edited(), "p1").messages, Messages{});
  // json() gives text, so the search looks for the field's name anywhere in the document.
  EXPECT_EQ(json("orgs/local/professionals/p1").find("legajo"), std::string::npos);
}

TEST_F(ProfessionalSaveTest, MessagesWriteNothing) {
  // Both periods fall on weekday 2 and start to apply on the same date, and they share the hour
  // from 12:00 to 13:00. The message names the day in words and gives the earlier period first.
  const std::string tuesdays =
      R"("schedule":[{"weekday":2,"start":"09:00","end":"13:00","slotMin":15,)"
      R"("maxOverbooks":1,"validFrom":"2026-03-01"},{"weekday":2,"start":"12:00","end":"14:00",)"
      R"("slotMin":15,"maxOverbooks":1,"validFrom":"2026-03-01"}])";
  EXPECT_EQ(save(edited(tuesdays)).messages,
            Messages{"Martes: 09:00–13:00 se superpone con 12:00–14:00"});
  // Judged after tidying: a name of blanks and a specialty of " , " both count as empty. The outer
  // parentheses are needed because the macro would otherwise split its arguments at the comma
  // inside the braces.
  EXPECT_EQ(save(edited(R"("firstName":"  ","specialties":[" , "])"), "p1").messages,
            (Messages{"Falta el nombre", "Cargá al menos una especialidad"}));
  EXPECT_EQ(commits(), 0);
  EXPECT_EQ(json("orgs/local/professionals/p1"),
            R"({"firstName":"Ana","lastName":"Paz","legajo":"12","specialties":["Clínica"],)"
            R"("active":true})");
}

// An empty id is refused here, whereas saveInsurer takes one as a new insurer. The ids with
// slashes must not reach another path in the store.
TEST_F(ProfessionalSaveTest, AnIdThatNamesNoProfessionalIsRefused) {
  for (const char* id : {"p2", "", "p1/x/y", "../p1"}) {
    EXPECT_EQ(refusal(edited(), id), "not-found Profesional inexistente.") << id;
  }
  // Refused before the record is looked at.
  EXPECT_EQ(refusal(edited(R"("firstName":5)"), "p2"), "not-found Profesional inexistente.");
  EXPECT_EQ(commits(), 0);
  EXPECT_EQ(json("orgs/local/professionals/p2"), "missing");
}

TEST_F(ProfessionalSaveTest, FieldsOfAKindNoEditorSendsAreRefused) {
  // In each entry the kind of a value is wrong or a needed field is absent, as in the period
  // without a weekday. Null counts as a wrong kind and not as an empty name. These throw one
  // general error instead of giving a message for the field.
  const char* cases[] = {
      R"("firstName":5)",
      R"("lastName":null)",
      R"("licenseNational":123)",
      R"("specialties":"Clínica")",
      R"("specialties":["Clínica",3])",
      R"("active":"sí")",
      R"("onlineBooking":1)",
      R"("schedule":{})",
      R"("schedule":["lunes"])",
      R"("schedule":[{"start":"09:00","end":"13:00"}])",
      R"("schedule":[{"weekday":"1","start":"09:00","end":"13:00"}])",
      R"("schedule":[{"weekday":1,"room":4}])",
      R"("insurers":[])",
      R"("insurers":{"osde":"OSDE"})",
      R"("insurers":{"osde":{"name":"OSDE","notes":false}})",
      R"("notify":true)",
      R"("notify":{"enabled":"sí"})",
      R"("notify":{"email":5})",
  };
  for (const char* changes : cases) {
    EXPECT_EQ(refusal(edited(changes)),
              "invalid-argument Los datos del profesional no son válidos.")
        << changes;
  }
  EXPECT_EQ(commits(), 0);
}

TEST_F(ProfessionalSaveTest, AFailedWriteThrowsAndWritesNothing) {
  // Arms a failure for the next commit only, so the repeated save at the end can succeed.
  backend.failNextCommit("Error de la base local: disk I/O error");
  EXPECT_THROW(save(edited(R"("firstName":"Otra")"), "p1"), HostError);
  EXPECT_EQ(commits(), 0);
  EXPECT_EQ(json("orgs/local/professionals/p1"),
            R"({"firstName":"Ana","lastName":"Paz","legajo":"12","specialties":["Clínica"],)"
            R"("active":true})");
  // The store's own list must still hold just p1, so the failed write has not left a record
  // behind.
  EXPECT_EQ(store.list("orgs/local/professionals").size(), 1u);
  // The same save works once the disk does.
  EXPECT_EQ(save(edited(R"("firstName":"Otra")"), "p1").messages, Messages{});
}

// When `messages` is not empty nothing is saved, so the test never looks at `stored` and the cases
// leave it "".
struct NoticeCase {
  const char* notify;           // the edited record's `notify`, or "" for none
  const char* linkedUserEmail;  // "" when the professional has no user or it has no e-mail
  const char* stored;           // the stored `notify`, or "" for none
  Messages messages;
};

class NoticeSettingsTest : public ProfessionalSaveTest,
                           public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(NoticeSettingsTest, PassThroughTidiedOrGiveTheirMessage) {
  const NoticeCase& c = GetParam();
  // An empty `notify` leaves the field out of the record altogether, which is different from
  // sending an empty map.
  const std::string changes = *c.notify == '\0' ? "" : std::string(R"("notify":)") + c.notify;
  ProfessionalSaveOutcome outcome = save(edited(changes), "p1", c.linkedUserEmail);
  EXPECT_EQ(outcome.messages, c.messages) << c.notify;
  if (!c.messages.empty()) return;
  DocumentPtr stored = store.get("orgs/local/professionals/p1");
  const Value* notify = stored->find("notify");
  // A missing field is compared as "", so a case can tell that notify was dropped and not stored
  // as {}.
  EXPECT_EQ(notify ? encodeValue(*notify) : "", c.stored) << c.notify;
}

// Notices that are off and have no address are not stored at all, but an address is kept even when
// they are off. Only enabled and email survive: "daily" is dropped. An address that was typed is
// judged whether notices are on or off, and a linked user's e-mail makes up for an empty one but
// not for an invalid one.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoticeSettingsTest,
    ::testing::Values(
        NoticeCase{"", "", "", {}}, NoticeCase{R"({"enabled":false,"email":"  "})", "", "", {}},
        NoticeCase{R"({"enabled":false,"email":" Laura@Consultorio.COM "})",
                   "",
                   R"({"enabled":false,"email":"laura@consultorio.com"})",
                   {}},
        NoticeCase{R"({"enabled":true,"email":"a@b.c","daily":true})",
                   "",
                   R"({"enabled":true,"email":"a@b.c"})",
                   {}},
        // On without an e-mail of its own: the linked user's is enough.
        NoticeCase{R"({"enabled":true})", "laura@consultorio.com", R"({"enabled":true})", {}},
        NoticeCase{R"({"enabled":true,"email":""})",
                   "",
                   "",
                   {"Para mandarle avisos, cargá un email o creale un usuario"}},
        NoticeCase{
            R"({"enabled":false,"email":"laura"})", "", "", {"El email para avisos no es válido"}},
        NoticeCase{R"({"enabled":true,"email":"laura@consultorio"})",
                   "laura@consultorio.com",
                   "",
                   {"El email para avisos no es válido"}}));

// Judged as it would be stored, also on a record nobody tidied.
TEST(NoticeSettingsJudgeTest, TheEmailIsTrimmedAndLowerCasedBeforeItIsJudged) {
  // Builds a record that holds nothing but notify and hands it straight to the validator, so no
  // earlier tidying by a save can hide what the validator does itself.
  const auto notify = [](Map settings) { return Map{{"notify", Value(std::move(settings))}}; };
  EXPECT_EQ(validateNoticeSettings(
                notify(Map{{"enabled", true}, {"email", " Laura@Consultorio.COM\t"}}), ""),
            Messages{});
  // The bytes C2 A0 are a no-break space in UTF-8. It must be trimmed like a plain blank, which
  // leaves no address and gives the message for a missing one, not an invalid one.
  EXPECT_EQ(validateNoticeSettings(notify(Map{{"enabled", true}, {"email", "\xC2\xA0 "}}), ""),
            Messages{"Para mandarle avisos, cargá un email o creale un usuario"});
  // Only the ends are trimmed; the blank inside remains and makes the address invalid.
  EXPECT_EQ(validateNoticeSettings(notify(Map{{"enabled", false}, {"email", " a b@c.d "}}), ""),
            Messages{"El email para avisos no es válido"});
}

// Both checks run even when the first finds something, and their messages are joined with the
// record's own first.
TEST_F(ProfessionalSaveTest, NoticeMessagesFollowTheRecordsOwn) {
  EXPECT_EQ(save(edited(R"("specialties":[],"notify":{"enabled":true,"email":"x"})")).messages,
            (Messages{"Cargá al menos una especialidad", "El email para avisos no es válido"}));
}

}  // namespace
}  // namespace quelvo::practice
