/*
 * Runs patient search and registration against the fixture's practice. Tests start from a
 * complete, valid form, change a few fields, pass it to registerPatient, and then read either the
 * search answer or the stored document. Most registrations share DNI 40123456, and a known DNI is
 * refused, so a test that registers it again removes the record first. Search tests rely on the
 * limit of eight patients per answer and on the count of those left out.
 */
#include "core/appointments/patients.h"

#include <gtest/gtest.h>

#include "appointments/practice_fixture.h"
#include "core/locale/argentine_phone.h"
#include "core/store/json.h"

namespace quelvo::appointments {
namespace {

class PatientsTest : public testing::PracticeFixture {
 protected:
  Map search(std::string_view text) { return searchPatients(db, text).asMap(); }
  // Keeps the answer's order, which the ordering test depends on. The answer must hold a
  // "patients" array even when nobody matched, because the result of find is used without a null
  // check.
  std::vector<std::string> ids(const Map& answer) {
    std::vector<std::string> out;
    for (const Value& patient : answer.find("patients")->asArray()) {
      out.push_back(patient.asMap().find("id")->asString());
    }
    return out;
  }
  // The dialog's form for Ana Sol Núñez with the given fields changed (texts; null reads as
  // blank).
  static PatientForm registration(const Map& fields) {
    // The defaults are valid on their own, so a test names just the fields it is about. The spaces
    // around both names are deliberate: registrations that keep these defaults also exercise
    // trimming.
    Map request{{"dni", "40123456"},
                {"firstName", " Ana Sol "},
                {"lastName", " Núñez "},
                {"phone", "11 2345-6789"},
                {"email", ""},
                {"insurerId", ""},
                {"plan", ""},
                {"memberNumber", ""},
                {"whatsappConsent", true}};
    for (const auto& [key, value] : fields) request.set(key, value);
    // Texts go through text(), which turns a null into "", but whatsappConsent is read directly as
    // a bool, so a case may override it only with true or false.
    return PatientForm{text(request, "dni"),
                       text(request, "firstName"),
                       text(request, "lastName"),
                       text(request, "phone"),
                       text(request, "email"),
                       text(request, "insurerId"),
                       text(request, "plan"),
                       text(request, "memberNumber"),
                       request.find("whatsappConsent")->asBool()};
  }
  // Reads back a fixed path, so the fields may change how the DNI is written ("40.123.456") but
  // not which digits it holds.
  DocumentPtr registered(Map fields) {
    registerPatient(db, registration(std::move(fields)));
    return store.get("orgs/local/patients/40123456");
  }
};

TEST_F(PatientsTest, ADniIsLookedUpDirectly) {
  Map found = search(" 30111222 ");
  EXPECT_EQ(found.find("mode")->asString(), "dni");
  EXPECT_EQ(ids(found), std::vector<std::string>{"30111222"});
  EXPECT_FALSE(found.contains("newPatientDni"));

  // A well-formed DNI that nobody has is an offer to register: the answer carries the digits in
  // newPatientDni and no message.
  Map missing = search("40123456");
  EXPECT_TRUE(ids(missing).empty());
  EXPECT_EQ(missing.find("newPatientDni")->asString(), "40123456");
  EXPECT_FALSE(missing.contains("message"));
  // Blank text is a mode of its own, not a name search that found nobody.
  EXPECT_EQ(search("   ").find("mode")->asString(), "empty");
}

TEST_F(PatientsTest, ADniWrittenAsOnTheCardFindsItsPatient) {
  for (std::string_view text : {"30.111.222", "30 111 222", " 30.111 222 "}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ids(search(text)), std::vector<std::string>{"30111222"});
  }
  EXPECT_EQ(search("40.123.456").find("newPatientDni")->asString(), "40123456");
  // Written as a DNI but of the wrong length: its own message, not "no patients found".
  for (std::string_view text : {"30.111", "3", "301112220", "3011122201", "30 11"}) {
    SCOPED_TRACE(text);
    const Map answer = search(text);
    if (text == "301112220") {
      EXPECT_EQ(answer.find("newPatientDni")->asString(), "301112220");  // nine digits is one
      continue;
    }
    EXPECT_TRUE(ids(answer).empty());
    EXPECT_FALSE(answer.contains("newPatientDni"));
    EXPECT_EQ(answer.find("message")->asString(), kBadDniMessage);
  }
}

TEST_F(PatientsTest, NamesAreSearchedByTheirFirstWordAtMostEightInIdOrder) {
  for (int i = 0; i < 10; ++i) {
    // DNIs are registered from 20000063 down to 20000000 in steps of 7, so an answer in ascending
    // order cannot be mere insertion order.
    registerPatient(db, registration({{"dni", std::to_string(20000000 + (9 - i) * 7)},
                                      {"firstName", "Ana"},
                                      {"lastName", "Pérez López"}}));
  }
  // This patient is a Lopez but not a Pérez. As text "1234567" sorts before "20000000", so the
  // check on found.front() below would fail if the two-word search let her in.
  registerPatient(db, registration({{"dni", "1234567"}, {"lastName", "Lopez"}}));
  const Map answer = search("PÉREZ López");
  EXPECT_EQ(answer.find("mode")->asString(), "name");
  const auto found = ids(answer);
  // An ASSERT, because front() on an empty vector is undefined behaviour.
  ASSERT_EQ(found.size(), 8u);
  EXPECT_TRUE(std::is_sorted(found.begin(), found.end()));
  EXPECT_EQ(found.front(), "20000000");
  // Eleven patients match here, the ten Pérez López and the single Lopez, and the answer still
  // stops at eight.
  EXPECT_EQ(ids(search("lopez")).size(), 8u);
  // A run of digits finds the DNIs that begin with it.
  EXPECT_EQ(ids(search("12345")), std::vector<std::string>{"1234567"});
}

TEST_F(PatientsTest, EveryWordNarrowsAndTheRestAreCounted) {
  // Twelve Acostas: three Paulas, two of them Paula Inés.
  for (int i = 0; i < 12; ++i) {
    const std::string first = i < 3 ? (i < 2 ? "Paula Inés" : "Paula") : "Marta";
    registerPatient(db, registration({{"dni", std::to_string(21000000 + i)},
                                      {"firstName", first},
                                      {"lastName", "Acosta"}}));
  }
  struct Case {
    std::string_view text;
    size_t shown;
    double more;
  };
  // shown and more add up to the matches: "Acosta" finds twelve, eight listed and four counted,
  // and "acosta m" finds the nine Martas, 8 and 1. Word order, commas and extra spaces change
  // nothing. A word may be cut to its first letter, so "acosta p i" keeps the two called Paula
  // Inés and drops the plain Paula.
  for (const Case& c : std::vector<Case>{{"Acosta", 8, 4},
                                         {"acosta paula", 3, 0},
                                         {"Acosta, Paula", 3, 0},
                                         {"  Acosta ,  Paula  ", 3, 0},
                                         {"Paula Acosta", 3, 0},
                                         {"acosta p i", 2, 0},
                                         {"acosta m", 8, 1},
                                         {"acosta zoe", 0, 0}}) {
    SCOPED_TRACE(c.text);
    const Map answer = search(c.text);
    EXPECT_EQ(ids(answer).size(), c.shown);
    EXPECT_EQ(answer.find("more")->asNumber(), c.more);
    EXPECT_EQ(answer.contains("message"), c.shown == 0);
  }
}

TEST_F(PatientsTest, NoMatchSuggestsSearchingByDni) {
  // Bare "30111" gets the ordinary no-match message, whereas "30.111", the same digits with a dot,
  // gets kBadDniMessage in the test above.
  for (std::string_view text : {"Zapata", "a", "12", "30111"}) {
    SCOPED_TRACE(text);
    const Map answer = search(text);
    EXPECT_TRUE(ids(answer).empty());
    EXPECT_EQ(answer.find("message")->asString(),
              "No se encontraron pacientes. Buscá por DNI para darlo de alta.");
  }
}

TEST_F(PatientsTest, RegistrationWritesTheWholeRecord) {
  // Moves the clock off the fixture's round 10:00, so the three expected times can match only if
  // they were taken from the clock at registration, to the millisecond.
  clock.advance(1234);
  const Value answer = registerPatient(db, registration({{"email", "  Ana.NUNEZ@Mail.com "},
                                                         {"insurerId", "osde"},
                                                         {"plan", "310"},
                                                         {"memberNumber", " 99-1 "}}));
  const std::string now = std::to_string(clock.nowMillis());
  // The whole text is compared, so a field added, dropped or reordered fails here. searchTokens
  // holds the beginnings, from two letters up, of each name word without accents and then of the
  // DNI: "Sol" gives "so" and "sol". The email is trimmed and lower-cased, while memberNumber is
  // kept as typed.
  EXPECT_EQ(json("orgs/local/patients/40123456"),
            R"({"dni":"40123456","firstName":"Ana Sol","lastName":"Núñez",)"
            R"("phoneE164":"+5491123456789","email":"ana.nunez@mail.com","insurerId":"osde",)"
            R"("insurerName":"OSDE","plan":"310","memberNumber":" 99-1 ","isPrivate":false,)"
            R"("searchTokens":["an","ana","so","sol","nu","nun","nune","nunez","40","401",)"
            R"("4012","40123","401234","4012345","40123456"],"whatsappOptInAt":{"__ts":)" +
                now + R"(},"dataConsentAt":{"__ts":)" + now +
                R"(},"noShowCount":0,"createdAt":{"__ts":)" + now + "}}");
  EXPECT_EQ(answer.asMap().find("id")->asString(), "40123456");
  EXPECT_EQ(answer.asMap().find("lastName")->asString(), "Núñez");
}

TEST_F(PatientsTest, PhonesConsentAndInsurers) {
  DocumentPtr patient = registered({{"phone", "+54 9 11 2345 6789"}});
  EXPECT_EQ(patient->find("phoneE164")->asString(), "+5491123456789");
  EXPECT_TRUE(patient->find("whatsappOptInAt")->isTimestamp());
  EXPECT_TRUE(patient->find("isPrivate")->asBool());
  EXPECT_TRUE(patient->find("insurerId")->isNull());
  EXPECT_TRUE(patient->find("email")->isNull());
  EXPECT_TRUE(patient->find("memberNumber")->isNull());
  // Without this the next registration of the same DNI would be refused as already existing.
  commit({Write::remove("orgs/local/patients/40123456")});

  // No phone: no consent time even with the box ticked. An inactive insurer counts as none.
  patient = registered({{"phone", " "}, {"insurerId", "vieja"}, {"plan", "x"}});
  EXPECT_TRUE(patient->find("phoneE164")->isNull());
  EXPECT_TRUE(patient->find("whatsappOptInAt")->isNull());
  EXPECT_TRUE(patient->find("isPrivate")->asBool());
  EXPECT_TRUE(patient->find("insurerName")->isNull());
  EXPECT_TRUE(patient->find("plan")->isNull());
  commit({Write::remove("orgs/local/patients/40123456")});

  patient = registered({{"whatsappConsent", false}});
  EXPECT_TRUE(patient->find("whatsappOptInAt")->isNull());
  commit({Write::remove("orgs/local/patients/40123456")});

  // A landline without its area code takes the practice's (11 4444-5555); WhatsApp does not
  // reach it, so there is no consent time. The DNI may be written with dots.
  patient = registered({{"dni", "40.123.456"}, {"phone", "4555-1234"}});
  EXPECT_EQ(patient->find("phoneE164")->asString(), "+541145551234");
  EXPECT_EQ(patient->find("dni")->asString(), "40123456");
  EXPECT_TRUE(patient->find("whatsappOptInAt")->isNull());
  commit({Write::remove("orgs/local/patients/40123456")});
  // A leading 15 marks a local mobile number: the practice's area code 11 is filled in and the 15
  // gives way to the 9 after +54, so "15 5555-1234" becomes +54 9 11 5555 1234.
  patient = registered({{"phone", "15 5555-1234"}});
  EXPECT_EQ(patient->find("phoneE164")->asString(), "+5491155551234");
}

TEST_F(PatientsTest, RegistrationRefusesBadInputAndKnownDnis) {
  struct Case {
    Map fields;
    std::string expected;
  };
  // Each case spoils one field of an otherwise valid form, so the refusal can only come from that
  // field. "40.123" shows that the length is checked after the dots are removed, since five digits
  // are left.
  const Case cases[] = {
      {{{"dni", "12345"}}, "invalid-argument El DNI debe tener de 6 a 9 dígitos."},
      {{{"dni", "30/11"}}, "invalid-argument El DNI debe tener de 6 a 9 dígitos."},
      {{{"firstName", "  "}}, "invalid-argument Completá nombre y apellido del paciente."},
      {{{"lastName", Value()}}, "invalid-argument Completá nombre y apellido del paciente."},
      {{{"email", "x@y.com?bcc=z@w.com"}}, "invalid-argument El email no es válido"},
      {{{"email", "ana@correo"}}, "invalid-argument El email no es válido"},
      {{{"phone", "11-5555 12a4"}},
       std::string("invalid-argument ") + locale::kPhoneCharactersMessage},
      {{{"phone", "1234"}}, std::string("invalid-argument ") + locale::kPhoneInvalidMessage},
      {{{"dni", "40.123"}}, "invalid-argument El DNI debe tener de 6 a 9 dígitos."},
      {{{"dni", testing::kPatientDni}}, "already-exists Ya hay un paciente cargado con ese DNI."},
  };
  // Taken before the loop so that the last case, which reuses this patient's DNI, can be shown to
  // leave the existing record unchanged.
  const std::string before = json("orgs/local/patients/" + std::string(testing::kPatientDni));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(outcome([&] { registerPatient(db, registration(c.fields)); }), c.expected);
  }
  // Shows that a refused registration writes nothing under the DNI the other valid forms use.
  EXPECT_EQ(json("orgs/local/patients/40123456"), "missing");
  EXPECT_EQ(json("orgs/local/patients/" + std::string(testing::kPatientDni)), before);
}

}  // namespace
}  // namespace quelvo::appointments
