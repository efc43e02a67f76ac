/*
 * Checks how savePracticeSettings judges a form and what it writes, and how idleSignOutMinutes
 * reads one setting back. Apart from the test on an empty store, the tests begin with a practice
 * made by createPractice; setupForm turns it into a form, the test edits that and saves it. A
 * table tries the limits of the fields and expects either messages and no commit, or one commit.
 * The other tests look at the stored document: trimming, defaults for absent settings, and
 * optional fields that are added only under certain conditions.
 */
#include "core/practice/practice_settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string_view>

#include "core/practice/practice_setup.h"
#include "store/store_fixture.h"
#include "testing/json_fields.h"

namespace quelvo::practice {
namespace {

// The form of a practice set up by setup, as the screen fills it, before any typing.
PracticeSettingsForm setupForm(const Store& store) {
  // Needs a stored practice that has a name and a settings map. Only those two are copied; e-mail,
  // phone, address and map link keep the form's defaults, so saving this form untouched overwrites
  // the stored contact fields instead of keeping them.
  const Map& practice = *store.get("orgs/local");
  PracticeSettingsForm form;
  form.name = practice.find("name")->asString();
  form.settingsAsRead = practice.find("settings")->asMap();
  return form;
}

class PracticeSettingsTest : public testing::StoreFixture {
 protected:
  // Runs before every test of this fixture and writes orgs/local, so tests that count commits read
  // their baseline after it.
  PracticeSettingsTest() {
    SetupRequest setup;
    setup.practice = {"Consultorio Paz", "11 4444-5555", "Av. Siempreviva 742", ""};
    createPractice(store, setup);
  }

  // The named fields of the practice's stored settings, as JSON.
  std::string settingsFields(std::initializer_list<std::string_view> names) const {
    return testing::valueFields(*store.get("orgs/local")->find("settings"), names);
  }
  // Gives one field of the practice document as JSON text, so a string comes back with its quotes.
  // The field must exist, because the result of find is dereferenced.
  std::string field(std::string_view name) const {
    return encodeValue(*store.get("orgs/local")->find(name));
  }
};

// `edit` gets a form fresh from setupForm and breaks or changes only what the case is about. An
// empty `messages` means that the save must go through.
struct SettingsCase {
  const char* what;
  std::function<void(PracticeSettingsForm&)> edit;
  std::vector<std::string> messages;
};

class CheckSettingsTest : public PracticeSettingsTest,
                          public ::testing::WithParamInterface<SettingsCase> {};

// Covers accepted forms too, whatever the name says: with no messages expected, exactly one commit
// must follow. With messages, both the commit count and the document's text must stay as they
// were.
TEST_P(CheckSettingsTest, MessagesComeInOrderAndNothingIsWritten) {
  const SettingsCase& c = GetParam();
  SCOPED_TRACE(c.what);
  PracticeSettingsForm form = setupForm(store);
  c.edit(form);
  const std::string before = json("orgs/local");
  const int commitsBefore = backend.commitCount();
  EXPECT_EQ(savePracticeSettings(store, form), c.messages);
  if (!c.messages.empty()) {
    EXPECT_EQ(backend.commitCount(), commitsBefore);
    EXPECT_EQ(json("orgs/local"), before);
  } else {
    EXPECT_EQ(backend.commitCount(), commitsBefore + 1);
  }
}

// Expected results shared by the table: the empty list for a form that is saved, and below it one
// list for each message. The texts must match to the letter, accents included.
const std::vector<std::string> kSaved;
const std::vector<std::string> kName = {"Falta el nombre del consultorio"};
const std::vector<std::string> kEmail = {"El email no es válido"};
const std::vector<std::string> kMapLink = {"El link de Google Maps tiene que empezar con https://"};
const std::vector<std::string> kHours = {"El recordatorio va entre 1 y 168 horas antes"};
const std::vector<std::string> kHour = {"La hora del resumen va de 0 a 23"};
const std::vector<std::string> kIdle = {"El cierre de la sesión va entre 1 y 480 minutos sin uso"};
const std::vector<std::string> kConfirmation = {
    "La confirmación se pide entre 0 y 168 horas antes (0: no se pide)"};

// Puts the value straight into the settings the form carries, as a Value and not a number, so that
// a case can hold the wrong kind, such as the text "24". It needs settingsAsRead to be filled,
// which setupForm does.
void setReminder(PracticeSettingsForm& form, Value hours) {
  form.settingsAsRead->set("reminderHoursBefore", std::move(hours));
}
// The hour sits one level down, so professionalNotify must already be in the settings; a practice
// made by createPractice has it. The change is made in place, in the form's copy.
void setDailyHour(PracticeSettingsForm& form, Value hour) {
  form.settingsAsRead->find("professionalNotify")->asMap().set("dailyHour", std::move(hour));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckSettingsTest,
    ::testing::Values(
        SettingsCase{"as read", [](auto&) {}, kSaved},
        SettingsCase{"a one-letter name", [](auto& f) { f.name = " A "; }, kName},
        SettingsCase{"a blank name", [](auto& f) { f.name = "   "; }, kName},
        SettingsCase{"two letters", [](auto& f) { f.name = "Ñu"; }, kSaved},
        SettingsCase{"an e-mail of blanks only", [](auto& f) { f.email = "   "; }, kEmail},
        SettingsCase{"an empty e-mail", [](auto& f) { f.email = ""; }, kSaved},
        SettingsCase{"an e-mail without a point", [](auto& f) { f.email = "a@b"; }, kEmail},
        SettingsCase{"two at signs", [](auto& f) { f.email = "a@@b.ar"; }, kEmail},
        SettingsCase{"nothing before the at sign", [](auto& f) { f.email = "@b.ar"; }, kEmail},
        SettingsCase{"nothing between at sign and point", [](auto& f) { f.email = "a@.ar"; },
                     kEmail},
        SettingsCase{"nothing after the point", [](auto& f) { f.email = "a@b."; }, kEmail},
        SettingsCase{"a blank inside", [](auto& f) { f.email = "ana paz@b.ar"; }, kEmail},
        SettingsCase{"blanks around", [](auto& f) { f.email = "  Ana@B.com.AR "; }, kSaved},
        SettingsCase{"a map link of blanks only", [](auto& f) { f.mapsUrl = "  "; }, kMapLink},
        SettingsCase{"a map link with http://",
                     [](auto& f) { f.mapsUrl = "http://maps.app.goo.gl/x"; }, kMapLink},
        SettingsCase{"a map link without scheme", [](auto& f) { f.mapsUrl = "maps.app.goo.gl/x"; },
                     kMapLink},
        SettingsCase{"an https map link with blanks around",
                     [](auto& f) { f.mapsUrl = " https://maps.app.goo.gl/x "; }, kSaved},
        SettingsCase{"reminder 0 hours", [](auto& f) { setReminder(f, Value(0)); }, kHours},
        SettingsCase{"reminder 169 hours", [](auto& f) { setReminder(f, Value(169)); }, kHours},
        SettingsCase{"reminder 0.9 hours", [](auto& f) { setReminder(f, Value(0.9)); }, kHours},
        SettingsCase{"reminder 1 hour", [](auto& f) { setReminder(f, Value(1)); }, kSaved},
        SettingsCase{"reminder as text", [](auto& f) { setReminder(f, Value("24")); }, kHours},
        SettingsCase{"daily hour 24", [](auto& f) { setDailyHour(f, Value(24)); }, kHour},
        SettingsCase{"daily hour -1", [](auto& f) { setDailyHour(f, Value(-1)); }, kHour},
        SettingsCase{"daily hour 7.5", [](auto& f) { setDailyHour(f, Value(7.5)); }, kHour},
        SettingsCase{"daily hour as text", [](auto& f) { setDailyHour(f, Value("7")); }, kHour},
        SettingsCase{"daily hour 0", [](auto& f) { setDailyHour(f, Value(0)); }, kSaved},
        SettingsCase{"confirmation 72 hours", [](auto& f) { f.confirmationHours = " 72 "; },
                     kSaved},
        SettingsCase{"confirmation blank (off)", [](auto& f) { f.confirmationHours = ""; },
                     kSaved},
        SettingsCase{"confirmation 169 hours", [](auto& f) { f.confirmationHours = "169"; },
                     kConfirmation},
        SettingsCase{"confirmation as words", [](auto& f) { f.confirmationHours = "dos"; },
                     kConfirmation},
        SettingsCase{"confirmation 1.5", [](auto& f) { f.confirmationHours = "1.5"; },
                     kConfirmation},
        SettingsCase{"daily hour 23", [](auto& f) { setDailyHour(f, Value(23)); }, kSaved},
        SettingsCase{"a session of 1 minute", [](auto& f) { f.idleSignOutMinutes = 1; }, kSaved},
        SettingsCase{"a session of 480 minutes", [](auto& f) { f.idleSignOutMinutes = 480; },
                     kSaved},
        SettingsCase{"a session of 0 minutes", [](auto& f) { f.idleSignOutMinutes = 0; }, kIdle},
        SettingsCase{"a session of 481 minutes", [](auto& f) { f.idleSignOutMinutes = 481; },
                     kIdle},
        SettingsCase{"a session of 2.5 minutes", [](auto& f) { f.idleSignOutMinutes = 2.5; },
                     kIdle},
        SettingsCase{"a session time stored as text",
                     [](auto& f) { f.settingsAsRead->set("idleSignOutMinutes", Value("30")); },
                     kIdle},
        SettingsCase{
            "all five, in order",
            [](auto& f) {
              // One edit breaks each of five fields, and the messages must come in this fixed
              // order whatever the order of the edits. The session time and the confirmation are
              // left valid, so their place in the order is not checked here.
              f.name = "";
              f.email = "x";
              f.mapsUrl = "www";
              setReminder(f, Value(200));
              setDailyHour(f, Value(30));
            },
            {"Falta el nombre del consultorio", "El email no es válido",
             "El link de Google Maps tiene que empezar con https://",
             "El recordatorio va entre 1 y 168 horas antes", "La hora del resumen va de 0 a 23"}}),
    [](const ::testing::TestParamInfo<SettingsCase>& info) {
      // The index gives a valid gtest name; the readable text in `what` appears through
      // SCOPED_TRACE when a case fails.
      return "Case" + std::to_string(info.index);
    });

// The surrounding blanks must go, the e-mail must be lower-cased and 47.5 hours must be stored as
// 48. The whole document is compared, so slug, timezone, modules and createdAt, which the form
// doesn't set, are shown to survive. The map link comes last, after createdAt, and neither a
// session time nor a confirmation time appears, as the form set none.
TEST_F(PracticeSettingsTest, ASaveWritesTheNamedFieldsTrimmedAndNothingElse) {
  PracticeSettingsForm form = setupForm(store);
  form.name = "  Centro Sur ";
  form.address = " Calle 123, Ciudad ";
  form.mapsUrl = " https://maps.app.goo.gl/abc ";
  form.phone = " 11 5555-6666 ";
  form.email = " Turnos@Centro.COM.ar ";
  form.soloProfesional = true;
  form.settingsAsRead->set("reminderHoursBefore", Value(47.5));
  ASSERT_EQ(savePracticeSettings(store, form), kSaved);
  EXPECT_EQ(
      json("orgs/local"),
      R"({"name":"Centro Sur","active":true,"slug":"local","phone":"11 5555-6666",)"
      R"("address":"Calle 123, Ciudad","email":"turnos@centro.com.ar",)"
      R"("timezone":"America/Argentina/Buenos_Aires",)"
      R"("modules":{"notificaciones":false,"whatsapp":false,"pagos":false},)"
      R"("settings":{"reminderHoursBefore":48,"onlineBookingEnabled":false,)"
      R"("onlineBookingMaxDaysAhead":60,"cancelMinHoursBefore":12,"lockGranularityMin":5,)"
      R"("notify":{"emailConfirmation":false,"emailReminder":false,"whatsappReminder":false},)"
      R"("professionalNotify":{"enabled":false,"daily":false,"dailyHour":7},)"
      R"("soloProfesional":true},"createdAt":{"__ts":1772900000000},"mapsUrl":"https://maps.app.goo.gl/abc"})");
}

// Empty text is stored as "" and not dropped, unlike what cleanForSave does with a record. The
// phone given at setup is replaced too, since setupForm does not carry it over.
TEST_F(PracticeSettingsTest, EmptyFieldsAreStoredEmpty) {
  PracticeSettingsForm form = setupForm(store);
  ASSERT_EQ(savePracticeSettings(store, form), kSaved);
  EXPECT_EQ(field("email"), R"("")");
  EXPECT_EQ(field("mapsUrl"), R"("")");
  EXPECT_EQ(field("phone"), R"("")");
}

// The new document has no settings map, so setupForm can't be used and settingsAsRead stays unset.
// The defaults then apply: 24 hours, daily hour 7 and every notice on, where a practice made by
// setup has its notices off.
TEST_F(PracticeSettingsTest, ADocumentWithoutTheNoticeMapsGetsThemAllOn) {
  commit({Write::set("orgs/local", decodeDocument(R"({"name":"Viejo","active":true})"))});
  PracticeSettingsForm form;
  form.name = "Viejo";
  ASSERT_EQ(savePracticeSettings(store, form), kSaved);
  EXPECT_EQ(
      settingsFields({"reminderHoursBefore", "notify", "professionalNotify", "soloProfesional"}),
      R"({"reminderHoursBefore":24,)"
      R"("notify":{"emailConfirmation":true,"emailReminder":true,"whatsappReminder":true},)"
      R"("professionalNotify":{"enabled":true,"daily":true,"dailyHour":7},)"
      R"("soloProfesional":false})");
}

// For the notice flags, the text "no", null and a missing field all come out as true; only a real
// false is kept as off. The rule does not reach onlineBookingEnabled, which is absent from this
// form as well and comes out false.
TEST_F(PracticeSettingsTest, OnlyAStoredFalseTurnsAFlagOff) {
  PracticeSettingsForm form = setupForm(store);
  // Replaces the settings the form carries with a smaller map, so the flags are worked out from
  // these values and not from those setup stored.
  form.settingsAsRead =
      decodeDocument(R"({"notify":{"emailConfirmation":false,"emailReminder":"no"},)"
                     R"("professionalNotify":{"enabled":null,"daily":false}})");
  ASSERT_EQ(savePracticeSettings(store, form), kSaved);
  EXPECT_EQ(
      settingsFields({"reminderHoursBefore", "onlineBookingEnabled", "onlineBookingMaxDaysAhead",
                      "cancelMinHoursBefore", "lockGranularityMin", "notify", "professionalNotify",
                      "soloProfesional"}),
      R"({"reminderHoursBefore":24,"onlineBookingEnabled":false,)"
      R"("onlineBookingMaxDaysAhead":60,"cancelMinHoursBefore":12,"lockGranularityMin":5,)"
      R"("notify":{"emailConfirmation":false,"emailReminder":true,"whatsappReminder":true},)"
      R"("professionalNotify":{"enabled":true,"daily":false,"dailyHour":7},)"
      R"("soloProfesional":false})");
}

// The time is written once the practice sets it, and read back as the whole minutes it holds.
TEST_F(PracticeSettingsTest, TheSessionTimeIsStoredOnceSetAndReadBack) {
  // Nothing is stored yet, so 30 is the default that the reader falls back on.
  EXPECT_EQ(idleSignOutMinutes(store), 30);
  PracticeSettingsForm form = setupForm(store);
  form.idleSignOutMinutes = 30;
  EXPECT_TRUE(savePracticeSettings(store, form).empty());
  // Saving 30 while nothing is stored adds no field, because it equals the default.
  EXPECT_EQ(store.get("orgs/local")->find("settings")->asMap().find("idleSignOutMinutes"), nullptr);
  form.idleSignOutMinutes = 10;
  EXPECT_TRUE(savePracticeSettings(store, form).empty());
  EXPECT_EQ(idleSignOutMinutes(store), 10);
  form = setupForm(store);  // as the screen reads it again: the form carries what is stored
  // The same 30 must now be written, since 10 is stored: skipping it as the default would leave
  // the session at 10 minutes.
  form.idleSignOutMinutes = 30;
  EXPECT_TRUE(savePracticeSettings(store, form).empty());
  EXPECT_NE(field("settings").find("\"idleSignOutMinutes\":30"), std::string::npos);
  EXPECT_EQ(idleSignOutMinutes(store), 30);
}

// A plain TEST with its own store, because the fixture would create the practice. The clock and
// the backend are declared before the store and so are destroyed after it.
TEST(PracticeSettingsMissingTest, AMissingPracticeIsRefused) {
  testing::FakeClock clock;
  MemoryBackend backend;
  Store empty(clock);
  empty.open(backend);
  try {
    // The name is valid and the rest is left at its defaults, so the missing document is what
    // stops the save.
    savePracticeSettings(empty, PracticeSettingsForm{.name = "Centro"});
    ADD_FAILURE() << "saved without a practice";
  } catch (const StoreError& e) {
    EXPECT_TRUE(e.hasCode("not-found"));
    EXPECT_STREQ(e.what(), "No se encontró el consultorio.");
  }
  // Compared with zero and not with a baseline: no setup has committed to this backend.
  EXPECT_EQ(backend.commitCount(), 0);
}

// Follows one optional setting through four saves: blank with nothing stored adds nothing, "72" is
// stored, a form that leaves the field unset keeps 72, and blank over a stored value writes 0.
TEST_F(PracticeSettingsTest, TheConfirmationPointIsWrittenOnlyWhenTyped) {
  PracticeSettingsForm form = setupForm(store);
  // Blank on a practice that never asked: nothing is added to its settings.
  form.confirmationHours = "";
  ASSERT_TRUE(savePracticeSettings(store, form).empty());
  EXPECT_FALSE(
      store.get("orgs/local")->find("settings")->asMap().contains("confirmationHoursBefore"));
  form.confirmationHours = "72";
  ASSERT_TRUE(savePracticeSettings(store, form).empty());
  // The typed text is stored as a number: a string would be encoded with quotes around it.
  EXPECT_EQ(
      encodeValue(
          *store.get("orgs/local")->find("settings")->asMap().find("confirmationHoursBefore")),
      "72");
  // A form that does not show it keeps it as stored.
  form = setupForm(store);
  ASSERT_TRUE(savePracticeSettings(store, form).empty());
  EXPECT_EQ(
      encodeValue(
          *store.get("orgs/local")->find("settings")->asMap().find("confirmationHoursBefore")),
      "72");
  // With 72 stored, a blank can't simply be skipped or the old value would stay in force. It is
  // written as 0, which the message for this field explains as not asking.
  form.confirmationHours = " ";
  ASSERT_TRUE(savePracticeSettings(store, form).empty());
  EXPECT_EQ(
      encodeValue(
          *store.get("orgs/local")->find("settings")->asMap().find("confirmationHoursBefore")),
      "0");
}

}  // namespace
}  // namespace quelvo::practice
