/*
 * Runs createPractice on an empty store under a set clock and checks which documents it writes, in
 * what order and with what content. A store subscription records the paths of each commit, which
 * lets the tests prove that the practice, the starter catalog and the professional arrive
 * together. The remaining tests cover refusals and a failing backend, after which neither the
 * backend nor the store may hold a practice.
 */
#include "core/practice/practice_setup.h"

#include <gtest/gtest.h>

#include "store/store_fixture.h"

namespace quelvo::practice {
namespace {

class PracticeSetupTest : public testing::StoreFixture {
 protected:
  PracticeSetupTest() {
    // Must come before any createPractice call: this instant becomes createdAt, and its date
    // becomes the validFrom of the starting schedule.
    clock.set(1772900000000);  // Saturday 2026-03-07, afternoon in Buenos Aires
    // Adds one entry per notification, so the size of `commits` tells whether setup wrote
    // everything at once.
    stopRecording_ = store.subscribe([this](const std::vector<Change>& changes) {
      std::vector<std::string> paths;
      for (const Change& change : changes) paths.push_back(change.path);
      commits.push_back(std::move(paths));
    });
  }
  // The callback captures `this`, so it is removed before `commits` and the fixture's store are
  // destroyed.
  ~PracticeSetupTest() override { stopRecording_(); }

  static SetupRequest request(bool alone, bool catalog) {
    SetupRequest request;
    // In order: name, phone, address, e-mail. The blanks and capitals are there to be tidied by
    // setup.
    request.practice = {" Consultorio Paz ", " 11 4444-5555 ", " Av. Siempreviva 742 ",
                        "  Turnos@Consultorio.COM.ar "};
    request.workingAlone = alone;
    request.starterCatalog = catalog;
    // Filled in even when `alone` is false, so the front desk test also shows that these details
    // are then ignored.
    request.professional = {" Ana ", " Paz ", " Kinesiología ", " MN 12345 "};
    return request;
  }

  std::string failure(const SetupRequest& request) {
    try {
      createPractice(store, request);
    } catch (const StoreError& e) {
      return describe(e);
    }
    // Returned when nothing was thrown, so a missing refusal fails the comparison with readable
    // text.
    return "no error";
  }

  std::vector<std::vector<std::string>> commits;  // the paths of each commit, in order

 private:
  std::function<void()> stopRecording_;
};

TEST_F(PracticeSetupTest, FrontDeskWithCatalogWritesTenDocumentsInOneCommit) {
  // No professional is created, so there is no id to return.
  EXPECT_EQ(createPractice(store, request(false, true)), std::nullopt);
  // Stops the test here, since the next line reads the first entry.
  ASSERT_EQ(commits.size(), 1u);
  // The order counts too: the practice, then seven insurers, then two appointment types, ten paths
  // in all.
  EXPECT_EQ(commits[0], (std::vector<std::string>{
                            "orgs/local",
                            "orgs/local/insurers/osde",
                            "orgs/local/insurers/swiss",
                            "orgs/local/insurers/galeno",
                            "orgs/local/insurers/medife",
                            "orgs/local/insurers/omint",
                            "orgs/local/insurers/ioma",
                            "orgs/local/insurers/pami",
                            "orgs/local/appointmentTypes/control",
                            "orgs/local/appointmentTypes/primera",
                        }));
  EXPECT_EQ(json("orgs/local/insurers/osde"), R"({"name":"OSDE","plans":["210","310","410","450"],)"
                                              R"("requiresAuthorization":false,"active":true})");
  EXPECT_EQ(json("orgs/local/insurers/pami"),
            R"({"name":"PAMI","plans":[],"requiresAuthorization":true,"active":true})");
  EXPECT_EQ(json("orgs/local/appointmentTypes/primera"),
            R"({"name":"Primera vez","durationMin":30,"onlineBookable":false,"active":true})");
  EXPECT_EQ(json("orgs/local/professionals/p1"), "missing");
}

TEST_F(PracticeSetupTest, ThePracticeDocumentIsTrimmedAndComplete) {
  createPractice(store, request(false, false));
  EXPECT_EQ(
      json("orgs/local"),
      R"({"name":"Consultorio Paz","active":true,"slug":"local","phone":"11 4444-5555",)"
      R"("address":"Av. Siempreviva 742","email":"turnos@consultorio.com.ar",)"
      R"("timezone":"America/Argentina/Buenos_Aires",)"
      R"("modules":{"notificaciones":false,"whatsapp":false,"pagos":false},)"
      R"("settings":{"reminderHoursBefore":24,"onlineBookingEnabled":false,)"
      R"("onlineBookingMaxDaysAhead":60,"cancelMinHoursBefore":12,"lockGranularityMin":5,)"
      R"("notify":{"emailConfirmation":false,"emailReminder":false,"whatsappReminder":false},)"
      R"("professionalNotify":{"enabled":false,"daily":false,"dailyHour":7},)"
      R"("soloProfesional":false},"createdAt":{"__ts":1772900000000}})");
}

TEST_F(PracticeSetupTest, WorkingAloneWithoutCatalogWritesThePracticeAndP1) {
  EXPECT_EQ(createPractice(store, request(true, false)), "p1");
  // Only the first commit is compared; later ones would not fail this test.
  ASSERT_GE(commits.size(), 1u);
  EXPECT_EQ(commits[0], (std::vector<std::string>{"orgs/local", "orgs/local/professionals/p1"}));
  EXPECT_TRUE(store.get("orgs/local")->find("settings")->asMap().find("soloProfesional")->asBool());
  // The part shared by the five weekday rules. It starts after the weekday and includes the
  // closing brace, so each rule below is its weekday followed by this text. validFrom is the day
  // of the set clock.
  const std::string rule = R"("start":"09:00","end":"13:00","slotMin":15,"maxOverbooks":2,)"
                           R"("validFrom":"2026-03-07"})";
  EXPECT_EQ(json("orgs/local/professionals/p1"),
            R"({"firstName":"Ana","lastName":"Paz","licenseNational":"MN 12345",)"
            R"("specialties":["Kinesiología"],"color":"#0f766e","onlineBooking":false,)"
            R"("active":true,"schedule":[{"weekday":1,)" +
                rule + R"(,{"weekday":2,)" + rule + R"(,{"weekday":3,)" + rule +
                R"(,{"weekday":4,)" + rule + R"(,{"weekday":5,)" + rule + R"(],"insurers":{}})");
}

TEST_F(PracticeSetupTest, BlankSpecialtyAndLicenceAreLeftOut) {
  SetupRequest alone = request(true, false);
  // Three kinds of blank with three outcomes: the specialty becomes an empty list, the licence's
  // key is left out, and the empty first name is stored as "".
  alone.professional.specialty = "  ";
  alone.professional.licenseNational = "";
  alone.professional.firstName = "";
  createPractice(store, alone);
  DocumentPtr p1 = store.get("orgs/local/professionals/p1");
  ASSERT_TRUE(p1);
  EXPECT_TRUE(p1->find("specialties")->asArray().empty());
  EXPECT_FALSE(p1->contains("licenseNational"));
  EXPECT_EQ(p1->find("firstName")->asString(), "");
}

TEST_F(PracticeSetupTest, WorkingAloneWithoutALastNameWritesNoProfessional) {
  SetupRequest alone = request(true, false);
  // Trims to nothing, and without a last name no professional is written even though workingAlone
  // is set.
  alone.professional.lastName = "   ";
  EXPECT_EQ(createPractice(store, alone), std::nullopt);
  EXPECT_EQ(json("orgs/local/professionals/p1"), "missing");
}

TEST_F(PracticeSetupTest, RefusesAShortNameAndAnExistingPractice) {
  SetupRequest unnamed = request(false, true);
  // One letter once trimmed, so too short.
  unnamed.practice.name = " X ";
  EXPECT_EQ(failure(unnamed), "invalid-argument Poné el nombre del consultorio.");
  EXPECT_TRUE(backend.rows().empty());

  createPractice(store, request(false, false));
  // A copy of everything stored. The second request asks for a professional and a catalog, so a
  // refusal that came too late would show as extra rows.
  const auto rows = backend.rows();
  EXPECT_EQ(failure(request(true, true)),
            "failed-precondition El consultorio ya está configurado.");
  EXPECT_EQ(backend.rows(), rows);
}

TEST_F(PracticeSetupTest, AFailedCommitWritesNothing) {
  backend.failNextCommit("Error de la base local: disco lleno");
  // A backend failure reaches the caller as HostError, unlike the refusals above, which are
  // StoreError.
  EXPECT_THROW(createPractice(store, request(true, true)), HostError);
  EXPECT_TRUE(backend.rows().empty());
  // The store must not show a practice that the backend failed to keep.
  EXPECT_FALSE(practiceExists(store));
}

}  // namespace
}  // namespace quelvo::practice
