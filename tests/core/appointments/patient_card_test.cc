/*
 * These tests drive updatePatient and patientAppointments against the store of PracticeFixture and
 * compare what is stored or answered as JSON text. A correction starts from cardForm, which holds
 * the patient's card as it stands plus the changes a test names, and goes through update with a
 * caller and the fixture clock. The tests then read back the patient record and the appointments
 * seeded around it. They cover the rules for single fields, the refusals, the copying of name,
 * phone and coverage into coming appointments, and the list shown on the card. Expected times come
 * from that clock, so a test that advances it must compute them afterwards.
 */
#include "core/appointments/patient_card.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "appointments/practice_fixture.h"
#include "core/appointments/patient_input.h"
#include "core/locale/argentine_phone.h"
#include "core/locale/practice_time.h"
#include "core/store/json.h"
#include "testing/json_fields.h"

namespace quelvo::appointments {
namespace {

using testing::baMillis;
using testing::kPatientDni;
using testing::kPrivateDni;

// The last segment has to equal kPatientDni. cardForm addresses the patient by that DNI while
// stored reads this path, so if the two differed the tests would correct one record and inspect
// another.
constexpr char kPatientPath[] = "orgs/local/patients/30111222";

// The base constructor runs first and supplies the store, clock, callers and patients; this class
// then adds what registration would have left on one patient. GoogleTest builds a new fixture
// object for each test, so the seeding in the constructor is repeated every time.
class PatientCardTest : public testing::PracticeFixture {
 protected:
  PatientCardTest() {
    // The OSDE patient as registration left it: tokens, a consent time and a past absence.
    commit({Write::updateFields(
        kPatientPath, Map{{"searchTokens", Array{"ma", "mar", "pe", "per", "pere", "perez"}},
                          {"whatsappOptInAt", Timestamp::fromMillis(1000)},
                          {"dataConsentAt", Timestamp::fromMillis(1000)},
                          {"createdAt", Timestamp::fromMillis(1000)},
                          {"noShowCount", 2}})});
  }

  // The card's form for that patient as it stands, with `changes` made.
  static PatientForm cardForm(const Map& changes = {}) {
    // Later entries in `changes` replace these defaults by key. A key that the return statement
    // does not read, such as a DNI, is ignored without an error, which is why the cases with
    // another DNI build a PatientForm themselves. The values are passed by position and must
    // follow the member order of PatientForm: two swapped strings would still compile.
    Map typed{{"firstName", "María José"}, {"lastName", "Pérez"},
              {"phone", "+5491123456789"}, {"email", ""},
              {"insurerId", "osde"},       {"plan", ""},
              {"memberNumber", "123-45"},  {"whatsappConsent", true}};
    for (const auto& [key, value] : changes) typed.set(key, value);
    return PatientForm{
        kPatientDni,          text(typed, "firstName"),    text(typed, "lastName"),
        text(typed, "phone"), text(typed, "email"),        text(typed, "insurerId"),
        text(typed, "plan"),  text(typed, "memberNumber"), typed.find("whatsappConsent")->asBool()};
  }

  // The time is read at the moment of the call, so a test that advances the clock first sees the
  // advanced time in the commit.
  PatientUpdateOutcome update(const PatientForm& form, const identity::Caller& caller) {
    return updatePatient(db, caller, form, clock.nowMillis());
  }
  PatientUpdateOutcome update(const PatientForm& form) { return update(form, desk); }

  // The stored patient's `fields`, as one JSON object.
  std::string stored(const std::vector<std::string>& fields) const {
    // A field the record lacks is shown as "(ausente)", which keeps it apart from a field stored
    // as null. Keys come out in the order they are asked for, so an expected string must list them
    // in that same order.
    const DocumentPtr patient = store.get(kPatientPath);
    Map picked;
    for (const std::string& field : fields) {
      const Value* value = patient->find(field);
      picked.set(field, value != nullptr ? *value : Value("(ausente)"));
    }
    return encodeDocument(picked);
  }

  // The record an update returns is the stored document with its id added after the other fields.
  // Comparisons are made on encoded text, so the id is set last here too.
  static Map withIdOf(const Map& document) {
    Map row = document;
    row.set("id", kPatientDni);
    return row;
  }

  // With this setting on, updatePatient accepts a professional as caller, and patientAppointments
  // gives a professional the whole list with editing allowed.
  void workAlone() {
    commit({Write::updateFields("orgs/local", Map{{"settings.soloProfesional", true}})});
  }

  // An appointment of the OSDE patient written directly, as booking and the lifecycle leave it.
  void seedAppointment(const std::string& id, const std::string& professionalId, int64_t start,
                       const std::string& status, const std::string& dni = kPatientDni) {
    // Name, phone and coverage are the same whatever `dni` is passed, so an appointment of another
    // patient differs from this one's only by DNI and must be left alone for that reason. The end
    // is 900000 ms, 15 minutes, after the start, and localDate is derived from the start. The
    // "seed" in updatedBy and the copay of 1500 make a later rewrite visible.
    commit({Write::set(
        "orgs/local/appointments/" + id,
        Map{{"professionalId", professionalId},
            {"professionalName", professionalId == "p1" ? "Gómez, Laura" : "Ruiz, Pablo"},
            {"patientDni", dni},
            {"patientName", "Pérez, María José"},
            {"patientPhone", "+5491123456789"},
            {"typeName", "Control"},
            {"startsAt", Timestamp::fromMillis(static_cast<double>(start))},
            {"endsAt", Timestamp::fromMillis(static_cast<double>(start) + 900000)},
            {"localDate", locale::isoDateOf(start)},
            {"status", status},
            {"isOverbook", false},
            {"insurerId", "osde"},
            {"insurerName", "OSDE"},
            {"memberNumber", "123-45"},
            {"copay", 1500},
            {"reason", Value()},
            {"cancelReason", status == "CANCELADO_PACIENTE" ? Value("Viaje") : Value()},
            {"updatedBy", "seed"}})});
  }
};

// Table test in which each row resets the record, optionally prepares it, makes one correction and
// compares only the fields it names. The clock stands still throughout, so `now`, taken once at
// the top, is also the commit time in the row for newly given consent.
TEST_F(PatientCardTest, EachRegistrationRuleAppliesToACorrection) {
  const std::string now = std::to_string(clock.nowMillis());
  struct Case {
    const char* what;
    Map changes;
    Map storedBefore;  // fields set on the record before the correction
    std::vector<std::string> fields;
    std::string expected;
  };
  // Some rows show how a value is built. "11 2345-6789" loses its separators and gains +549,
  // giving +5491123456789. Ana Núñez with DNI 30111222 yields the prefixes of two or more
  // characters of each name, lower-cased and without accents, then those of the DNI from "30" up
  // to the full eight digits. The member number " 77 " is stored as typed, spaces included, unlike
  // the names and the e-mail. A stored consent time of 1000 differs from the clock, so a kept time
  // and a new one can be told apart.
  const Case cases[] = {
      {"a local mobile gets +549",
       {{"phone", "11 2345-6789"}},
       {},
       {"phoneE164"},
       R"({"phoneE164":"+5491123456789"})"},
      {"a number with its country code is kept",
       {{"phone", "+54 9 351 555-0000"}},
       {},
       {"phoneE164"},
       R"({"phoneE164":"+5493515550000"})"},
      {"no phone: no number and no consent time, even with the box ticked",
       {{"phone", " - "}},
       {},
       {"phoneE164", "whatsappOptInAt"},
       R"({"phoneE164":null,"whatsappOptInAt":null})"},
      {"e-mail trimmed and lower-cased",
       {{"email", "  Maria.PEREZ@Mail.com "}},
       {},
       {"email"},
       R"({"email":"maria.perez@mail.com"})"},
      {"a blank e-mail is none",
       {{"email", "   "}},
       {{"email", "vieja@mail.com"}},
       {"email"},
       R"({"email":null})"},
      {"names trimmed and search tokens rebuilt from them and the DNI",
       {{"firstName", "  Ana "}, {"lastName", " Núñez  "}},
       {},
       {"firstName", "lastName", "searchTokens"},
       R"({"firstName":"Ana","lastName":"Núñez","searchTokens":["an","ana","nu","nun","nune",)"
       R"("nunez","30","301","3011","30111","301112","3011122","30111222"]})"},
      {"consent kept keeps its first time",
       {{"phone", "11 5555-0000"}},
       {},
       {"whatsappOptInAt"},
       R"({"whatsappOptInAt":{"__ts":1000}})"},
      {"consent newly given with a phone takes the commit time",
       {},
       {{"whatsappOptInAt", Value()}},
       {"whatsappOptInAt"},
       R"({"whatsappOptInAt":{"__ts":)" + now + "}}"},
      {"consent withdrawn clears its time",
       {{"whatsappConsent", false}},
       {},
       {"whatsappOptInAt"},
       R"({"whatsappOptInAt":null})"},
      {"an active insurer with its plan and member number",
       {{"plan", "310"}, {"memberNumber", " 77 "}},
       {{"insurerName", "OSDE viejo"}},
       {"insurerId", "insurerName", "plan", "memberNumber", "isPrivate"},
       R"({"insurerId":"osde","insurerName":"OSDE","plan":"310","memberNumber":" 77 ",)"
       R"("isPrivate":false})"},
      {"no insurer: private, no plan and no member number",
       {{"insurerId", ""}, {"plan", "310"}, {"memberNumber", "123-45"}},
       {},
       {"insurerId", "insurerName", "plan", "memberNumber", "isPrivate"},
       R"({"insurerId":null,"insurerName":null,"plan":null,"memberNumber":null,"isPrivate":true})"},
      {"an inactive insurer the patient does not have counts as none",
       {{"insurerId", "vieja"}},
       {},
       {"insurerId", "insurerName", "isPrivate"},
       R"({"insurerId":null,"insurerName":null,"isPrivate":true})"},
      {"the patient's own insurer stays after it stopped being active",
       {{"insurerId", "vieja"}, {"plan", "A"}},
       {{"insurerId", "vieja"}, {"insurerName", "Vieja"}, {"isPrivate", false}},
       {"insurerId", "insurerName", "plan", "isPrivate"},
       R"({"insurerId":"vieja","insurerName":"Vieja","plan":"A","isPrivate":false})"},
      {"the DNI, absences and dates stay",
       {{"lastName", "Paz"}},
       {},
       {"dni", "noShowCount", "dataConsentAt", "createdAt"},
       R"({"dni":"30111222","noShowCount":2,"dataConsentAt":{"__ts":1000},)"
       R"("createdAt":{"__ts":1000}})"},
  };
  // A copy of the whole document, taken before any row runs. Writing it back with set, not
  // updateFields, replaces the record, so nothing a previous row stored carries over into the
  // next.
  const Map original = *store.get(kPatientPath);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    commit({Write::set(kPatientPath, original)});
    if (!c.storedBefore.empty()) commit({Write::updateFields(kPatientPath, c.storedBefore)});
    const PatientUpdateOutcome outcome = update(cardForm(c.changes));
    EXPECT_TRUE(outcome.messages.empty());
    EXPECT_EQ(stored(c.fields), c.expected);
    // The caller gets the record as it stands after the commit, so the card can show it without
    // reading again; an answer built before the write would differ here.
    EXPECT_EQ(encodeValue(outcome.record), encodeValue(withIdOf(*store.get(kPatientPath))));
  }
}

// A refusal comes in two forms: messages tied to a form field, or a StoreError for a missing
// patient or a caller without permission. Both are turned into one string, and the record must
// encode exactly as before the attempt.
TEST_F(PatientCardTest, RefusalsWriteNothing) {
  const std::string before = json(kPatientPath);
  struct Case {
    const char* what;
    PatientForm form;
    const identity::Caller* caller;
    std::string expected;
  };
  // The last row submits a valid form, so only the caller can be the cause of the refusal. A DNI
  // that cannot be an id gets the same answer as one nobody has. The two phone rows expect
  // different messages: one for a number that does not exist, one for a character that does not
  // belong in a phone.
  const Case cases[] = {
      {"blank first name", cardForm({{"firstName", "  "}}), &desk,
       "messages firstName Completá nombre y apellido del paciente."},
      {"blank last name", cardForm({{"lastName", ""}}), &admin,
       "messages lastName Completá nombre y apellido del paciente."},
      {"an address with a hidden recipient", cardForm({{"email", " X@y.com?bcc=z@w.com "}}), &desk,
       "messages email El email no es válido"},
      {"a phone that does not exist", cardForm({{"phone", "011 15 5555"}}), &desk,
       std::string("messages phone ") + locale::kPhoneInvalidMessage},
      {"a phone with a letter", cardForm({{"phone", "11-5555 12a4"}}), &desk,
       std::string("messages phone ") + locale::kPhoneCharactersMessage},
      {"unknown DNI", PatientForm{.dni = "40999888", .firstName = "A", .lastName = "B"}, &desk,
       "not-found Paciente inexistente"},
      {"a DNI that is no id", PatientForm{.dni = "../x", .firstName = "A", .lastName = "B"}, &desk,
       "not-found Paciente inexistente"},
      {"a professional outside a practice that works alone", cardForm({{"lastName", "Paz"}}),
       &doctor, "permission-denied No tenés permiso para modificar los datos del paciente."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // `outcome` reduces the call to text. Field messages are returned and not thrown, so the
    // lambda rethrows the first as a StoreError with the code "messages", which gives results such
    // as "messages firstName Completá…" in the same shape as "not-found …".
    std::string result = outcome([&] {
      const PatientUpdateOutcome answer = update(c.form, *c.caller);
      if (!answer.messages.empty())
        throw StoreError("messages",
                         answer.messages.front().field + " " + answer.messages.front().message);
    });
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(json(kPatientPath), before);
  }
  // Correcting an unknown DNI must not create a patient under it.
  EXPECT_EQ(json("orgs/local/patients/40999888"), "missing");
}

// The same form and caller are refused in RefusalsWriteNothing; only the practice setting differs.
TEST_F(PatientCardTest, AProfessionalWorkingAloneCorrectsPatients) {
  workAlone();
  EXPECT_TRUE(update(cardForm({{"lastName", "Paz"}}), doctor).messages.empty());
  EXPECT_EQ(stored({"lastName"}), R"({"lastName":"Paz"})");
}

// Six appointments separate the conditions for being rewritten: three coming ones of this patient,
// one cancelled, one past and one of another patient. Only the first three may change, and in the
// same commit as the patient, so no reader sees the card and its coming appointments disagree.
TEST_F(PatientCardTest, FutureAppointmentsTakeTheNewNameAndPhoneInTheSameCommit) {
  const int64_t monday = baMillis(2026, 3, 2, 9);
  seedAppointment("futuro", "p1", monday, "RESERVADO");
  seedAppointment("confirmado", "p2", monday + 7 * 24 * testing::kHourMillis, "CONFIRMADO");
  seedAppointment("ahora", "p1", clock.nowMillis() + 5000, "EN_SALA");  // starts as it runs
  seedAppointment("cancelado", "p1", monday + testing::kHourMillis, "CANCELADO_PACIENTE");
  seedAppointment("pasado", "p1", baMillis(2026, 2, 20, 9), "ATENDIDO");
  seedAppointment("ajeno", "p1", monday + 2 * testing::kHourMillis, "RESERVADO", kPrivateDni);
  const std::string untouched[] = {json("orgs/local/appointments/cancelado"),
                                   json("orgs/local/appointments/pasado"),
                                   json("orgs/local/appointments/ajeno")};

  std::vector<std::vector<std::string>> commits;
  // Each call of the subscriber adds one entry holding the paths of that commit, so the size of
  // `commits` counts commits and not documents.
  auto stop = store.subscribe([&](const std::vector<Change>& changes) {
    std::vector<std::string> paths;
    for (const Change& change : changes) paths.push_back(change.path);
    commits.push_back(std::move(paths));
  });
  // "ahora" was seeded to start 5000 ms after the old time, so this brings the clock exactly to
  // its start. It must still be updated: an appointment starting at this very millisecond counts
  // as coming.
  clock.advance(5000);
  update(cardForm({{"firstName", " Mariela "}, {"phone", "11 5555-0000"}}));
  stop();

  // ASSERT stops the test here if nothing was committed, before commits[0] is read. The paths are
  // sorted because their order inside the commit is not what is being checked.
  ASSERT_EQ(commits.size(), 1u);
  std::sort(commits[0].begin(), commits[0].end());
  EXPECT_EQ(commits[0], (std::vector<std::string>{"orgs/local/appointments/ahora",
                                                  "orgs/local/appointments/confirmado",
                                                  "orgs/local/appointments/futuro", kPatientPath}));
  const std::string now = std::to_string(clock.nowMillis());
  for (const char* id : {"futuro", "confirmado", "ahora"}) {
    SCOPED_TRACE(id);
    const DocumentPtr booked = appointment(id);
    EXPECT_EQ(booked->find("patientName")->asString(), "Pérez, Mariela");
    EXPECT_EQ(booked->find("patientPhone")->asString(), "+5491155550000");
    EXPECT_EQ(booked->find("updatedBy")->asString(), desk.uid);
    EXPECT_EQ(encodeValue(*booked->find("updatedAt")), R"({"__ts":)" + now + "}");
  }
  EXPECT_EQ(json("orgs/local/appointments/cancelado"), untouched[0]);
  EXPECT_EQ(json("orgs/local/appointments/pasado"), untouched[1]);
  EXPECT_EQ(json("orgs/local/appointments/ajeno"), untouched[2]);

  // Nothing to change in them: only the patient is written. A phone taken away reaches them
  // as null.
  commits.clear();
  stop = store.subscribe([&](const std::vector<Change>& changes) {
    std::vector<std::string> paths;
    for (const Change& change : changes) paths.push_back(change.path);
    commits.push_back(std::move(paths));
  });
  // The name and phone already match the appointments and the e-mail is not copied to them, so
  // this commit holds one path. The next update removes the phone and touches the patient and
  // three appointments, four paths in all.
  update(cardForm({{"firstName", "Mariela"}, {"phone", "11 5555-0000"}, {"email", "m@x.com"}}));
  update(cardForm({{"firstName", "Mariela"}, {"phone", ""}}));
  stop();
  ASSERT_EQ(commits.size(), 2u);
  EXPECT_EQ(commits[0], std::vector<std::string>{kPatientPath});
  EXPECT_EQ(commits[1].size(), 4u);
  EXPECT_TRUE(appointment("futuro")->find("patientPhone")->isNull());
}

// Moves the patient to another insurer and then to none, checking what coming appointments
// receive. The copay depends on the professional of each appointment: p1 has 2000 recorded for
// Galeno, p2 has nothing, so one change of card gives 2000 and null, and the seeded 1500 survives
// in neither.
TEST_F(PatientCardTest, FutureAppointmentsTakeTheNewCoverageWithEachProfessionalsCopay) {
  commit({Write::set("orgs/local/insurers/galeno", Map{{"name", "Galeno"}, {"active", true}}),
          Write::updateFields("orgs/local/professionals/p1",
                              Map{{"insurers.galeno", Map{{"name", "Galeno"}, {"copay", 2000}}}})});
  const int64_t monday = baMillis(2026, 3, 2, 9);
  seedAppointment("futuro", "p1", monday, "RESERVADO");
  seedAppointment("otro", "p2", monday + testing::kHourMillis, "CONFIRMADO");
  seedAppointment("cancelado", "p1", monday + 2 * testing::kHourMillis, "CANCELADO_PACIENTE");
  seedAppointment("pasado", "p1", baMillis(2026, 2, 20, 9), "ATENDIDO");
  const std::string untouched[] = {json("orgs/local/appointments/cancelado"),
                                   json("orgs/local/appointments/pasado")};
  // Joins the four coverage fields with a space after each, hence the trailing space in the
  // expected strings. The fields are dereferenced unchecked, so they must exist on the
  // appointment, even if null.
  const auto coverage = [&](const char* id) {
    const DocumentPtr booked = appointment(id);
    std::string text;
    for (const char* field : {"insurerId", "insurerName", "memberNumber", "copay"}) {
      text += encodeValue(*booked->find(field)) + " ";
    }
    return text;
  };

  EXPECT_TRUE(
      update(cardForm({{"insurerId", "galeno"}, {"memberNumber", "77-1"}})).messages.empty());
  EXPECT_EQ(coverage("futuro"), R"("galeno" "Galeno" "77-1" 2000 )");
  // p2 takes Galeno without a copay of its own.
  EXPECT_EQ(coverage("otro"), R"("galeno" "Galeno" "77-1" null )");

  // A private patient keeps no member number, on the card or on its appointments.
  EXPECT_TRUE(update(cardForm({{"insurerId", ""}, {"memberNumber", "77-1"}})).messages.empty());
  EXPECT_EQ(stored({"isPrivate", "memberNumber"}), R"({"isPrivate":true,"memberNumber":null})");
  // Without an insurer the appointment carries the name "Particular", while the card itself stores
  // a null insurerName.
  EXPECT_EQ(coverage("futuro"), R"(null "Particular" null null )");
  EXPECT_EQ(coverage("otro"), R"(null "Particular" null null )");
  EXPECT_EQ(json("orgs/local/appointments/cancelado"), untouched[0]);
  EXPECT_EQ(json("orgs/local/appointments/pasado"), untouched[1]);
}

TEST_F(PatientCardTest, AnOrderOrTokenRecordedForTheOldInsurerDoesNotFollowANewOne) {
  commit({Write::set("orgs/local/insurers/galeno", Map{{"name", "Galeno"}, {"active", true}})});
  seedAppointment("futuro", "p1", baMillis(2026, 3, 2, 9), "RESERVADO");
  commit({Write::updateFields("orgs/local/appointments/futuro",
                              Map{{"orderNumber", "OR-1"}, {"token", "123456"}, {"plan", "210"}})});
  // The same insurer: what was recorded for it stays.
  EXPECT_TRUE(update(cardForm({{"memberNumber", "99"}})).messages.empty());
  EXPECT_EQ(encodeValue(*appointment("futuro")->find("orderNumber")), R"("OR-1")");
  // A change of insurer sets the order number and the token to null. The appointment never had an
  // authorization, and the last check shows that the update does not add that field either.
  EXPECT_TRUE(update(cardForm({{"insurerId", "galeno"}})).messages.empty());
  const DocumentPtr moved = appointment("futuro");
  EXPECT_TRUE(moved->find("orderNumber")->isNull());
  EXPECT_TRUE(moved->find("token")->isNull());
  EXPECT_EQ(moved->find("authorization"), nullptr);
}

// The star marks one coming appointment per answer, chosen among those the caller may see. The
// front desk gets it on a-lunes, which wins the tie with b-lunes by id; the professional of p1
// does not see a-lunes, so it falls on b-lunes. The cancelled one, an hour earlier, never carries
// it.
TEST_F(PatientCardTest, AppointmentsNewestFirstWithTheNextOneMarked) {
  const int64_t monday = baMillis(2026, 3, 2, 9);
  seedAppointment("b-lunes", "p1", monday, "RESERVADO");
  seedAppointment("a-lunes", "p2", monday, "CONFIRMADO");  // same start: by id
  seedAppointment("cancelado", "p1", monday - testing::kHourMillis, "CANCELADO_PACIENTE");
  seedAppointment("semana", "p2", monday + 7 * 24 * testing::kHourMillis, "RESERVADO");
  seedAppointment("pasado", "p1", baMillis(2026, 2, 20, 9), "AUSENTE");
  seedAppointment("ajeno", "p1", monday + testing::kHourMillis, "RESERVADO", kPrivateDni);

  struct Case {
    const char* what;
    const identity::Caller* caller;
    bool alone;
    std::string expected;  // id(next?) … then canEdit
  };
  const Case cases[] = {
      {"the front desk sees all", &desk, false, "semana a-lunes* b-lunes cancelado pasado edit"},
      {"a professional sees its own, read only", &doctor, false,
       "b-lunes* cancelado pasado read-only"},
      {"a professional without a record sees no patient", &unlinkedDoctor, false, "refused"},
      {"a professional working alone sees all", &doctor, true,
       "semana a-lunes* b-lunes cancelado pasado edit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Written for every row, false included, so that a row does not depend on the setting left by
    // the one before.
    commit({Write::updateFields("orgs/local", Map{{"settings.soloProfesional", c.alone}})});
    if (c.expected == "refused") {
      EXPECT_THROW(patientAppointments(db, *c.caller, kPatientDni, clock.nowMillis()), StoreError);
      continue;
    }
    const Map answer = patientAppointments(db, *c.caller, kPatientDni, clock.nowMillis()).asMap();
    std::string seen;
    for (const Value& row : answer.find("appointments")->asArray()) {
      const Map& item = row.asMap();
      seen += item.find("id")->asString() + (item.find("next")->asBool() ? "* " : " ");
    }
    seen += answer.find("canEdit")->asBool() ? "edit" : "read-only";
    // ownOnly tells the card that the list is partial. It holds for a MEDICO unless the practice
    // works alone.
    EXPECT_EQ(answer.find("ownOnly")->asBool(), c.caller->role == "MEDICO" && !c.alone);
    EXPECT_EQ(seen, c.expected);
    EXPECT_EQ(answer.find("patient")->asMap().find("id")->asString(), kPatientDni);
  }

  // Index 3 is "cancelado" in the order semana, a-lunes, b-lunes, cancelado, pasado. It starts an
  // hour before Monday 9:00, and 1772449200000 is 8:00 in Buenos Aires (11:00 UTC); the end is
  // 900000 ms later. No movedTo was seeded, and null is expected for it.
  const Map row = patientAppointments(db, desk, kPatientDni, clock.nowMillis())
                      .asMap()
                      .find("appointments")
                      ->asArray()[3]
                      .asMap();
  EXPECT_EQ(testing::valueFields(row, {"id", "startsAt", "endsAt", "localDate", "professionalId",
                                       "professionalName", "typeName", "status", "isOverbook",
                                       "reason", "cancelReason", "movedTo", "next"}),
            R"({"id":"cancelado","startsAt":{"__ts":1772449200000},"endsAt":{"__ts":)"
            R"(1772450100000},"localDate":"2026-03-02","professionalId":"p1",)"
            R"("professionalName":"Gómez, Laura","typeName":"Control",)"
            R"("status":"CANCELADO_PACIENTE","isOverbook":false,"reason":null,)"
            R"("cancelReason":"Viaje","movedTo":null,"next":false})");
  EXPECT_EQ(outcome([&] { patientAppointments(db, desk, "40999888", clock.nowMillis()); }),
            "not-found Paciente inexistente");
}

// The phones are written straight to the record, because update would normalise or refuse them. A
// usable mobile and a missing phone both give a null note. +541145551234 lacks the 9 after the
// country code that marks a mobile, so it gets the landline note, and the last number, which still
// has the 0 and 15 of local dialling inside, gets the invalid one.
TEST_F(PatientCardTest, TheCardSaysWhenTheStoredPhoneCannotBeReached) {
  struct Case {
    Value phone;
    Value note;
  };
  const Case cases[] = {{Value("+5491123456789"), Value()},
                        {Value(), Value()},
                        {Value("+541145551234"), Value(kLandlineNote)},
                        {Value("+5490111555551234"), Value(kInvalidPhoneNote)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(encodeValue(c.phone));
    commit({Write::updateFields(kPatientPath, Map{{"phoneE164", c.phone}})});
    const Map card = patientAppointments(db, desk, kPatientDni, clock.nowMillis()).asMap();
    EXPECT_EQ(encodeValue(*card.find("phoneNote")), encodeValue(c.note));
  }
}

}  // namespace
}  // namespace quelvo::appointments
