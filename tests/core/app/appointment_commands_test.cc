/*
 * Drives the appointment, patient, notice and report commands as the page would, with JSON
 * arguments in and a JSON reply out. Who is calling comes from page.memberId and what day it is
 * from the fake clock, so tests change those two between calls to get a different answer to the
 * same command. Most of them book an appointment first and carry its id through the later calls,
 * then look at the reply or at the documents in the store. The last test crosses eight commands
 * with five callers to pin down who reaches whose appointments.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/app/commands.h"
#include "core/app/file_choices.h"
#include "core/store/json.h"
#include "db/db_test_support.h"
#include "testing/cheap_pin_hash.h"
#include "testing/command_fixture.h"

namespace quelvo::app {
namespace {

// Adds the people to the practice that the base fixture sets up. u-off has the highest role but is
// inactive, and u-doc is tied to professional p1, which decides the appointments within reach.
class AppointmentCommandsTest : public PracticeCommandFixture {
 protected:
  AppointmentCommandsTest() {
    addAppointmentCommands(*table);
    addReportCommands(*table);
    commit({Write::set("orgs/local/members/u-desk",
                       Map{{"displayName", "Recepción"}, {"role", "SECRETARIA"}, {"active", true}}),
            Write::set("orgs/local/members/u-off",
                       Map{{"displayName", "Ex"}, {"role", "ADMIN"}, {"active", false}}),
            Write::set("orgs/local/members/u-doc", Map{{"displayName", "Dra. Gómez"},
                                                       {"role", "MEDICO"},
                                                       {"professionalId", "p1"},
                                                       {"active", true}})});
    // Tests act as the front desk unless they say otherwise.
    page.memberId = "u-desk";
  }
};

// The arguments are empty on purpose: the refusal has to come from the check on the member, before
// a command looks at what it was sent.
TEST_F(AppointmentCommandsTest, EveryCommandNeedsAnActiveSignedInMember) {
  const std::string denied =
      R"({"error":{"code":"permission-denied","message":"Ingresá con tu PIN."}})";
  for (const char* name :
       {"getAvailability", "bookAppointment", "cancelAppointment", "changeAppointmentStatus",
        "searchPatients", "registerPatient", "updatePatient", "patientAppointments",
        "appointmentNotice", "sampleNotice", "nextAvailableDay", "moveAppointment", "insurerReport",
        "exportInsurerReport"}) {
    SCOPED_TRACE(name);
    page.memberId.clear();
    EXPECT_EQ(call(name, "{}"), denied);
    // An administrator who is no longer active gets the same answer as nobody at all.
    page.memberId = "u-off";
    EXPECT_EQ(call(name, "{}"), denied);
  }
}

TEST_F(AppointmentCommandsTest, AvailabilityIgnoresTheOrgIdThePageSends) {
  // "otra" is not this practice, yet the full 16 slots come back, so the organisation is not taken
  // from the page.
  const Value answer =
      ok("getAvailability", R"({"orgId":"otra","professionalId":"p1","date":"2026-03-02"})");
  EXPECT_EQ(answer.asMap().find("slots")->asArray().size(), 16u);
  // A missing date and a professional that is not text get the same reply.
  for (const char* args :
       {R"({"professionalId":"p1"})", R"({"professionalId":7,"date":"2026-03-02"})"}) {
    EXPECT_EQ(call("getAvailability", args),
              R"({"error":{"code":"invalid-argument","message":"Profesional o fecha inválidos"}})");
  }
}

// Follows one appointment from booking to absence to cancellation, watching the patient's count of
// missed visits along the way.
TEST_F(AppointmentCommandsTest, BookMoveAndCancelThroughTheTable) {
  const Value booked =
      ok("bookAppointment", R"({"professionalId":"p1","patientDni":"30111222",)"
                            R"("startsAt":"2026-03-02T09:00:00-03:00","typeId":"control"})");
  const std::string id = booked.asMap().find("appointmentId")->asString();
  // The trigger's commit ran before the reply.
  EXPECT_EQ(store.list("orgs/local/appointments/" + id + "/events").size(), 1u);

  // The day's moves take the practice's date from the clock: Friday is too early for Monday.
  EXPECT_EQ(
      call("changeAppointmentStatus", R"({"appointmentId":")" + id + R"(","status":"EN_SALA"})"),
      R"({"error":{"code":"failed-precondition",)"
      R"("message":"Ese cambio de estado es solo para los turnos de hoy."}})");
  // Half an hour after the start, on the day itself, so the refusal above no longer applies and
  // the patient can be marked absent.
  clock.set(testing::baMillis(2026, 3, 2, 9, 30));
  ok("changeAppointmentStatus", R"({"appointmentId":")" + id + R"(","status":"AUSENTE"})");
  EXPECT_EQ(store.get("orgs/local/patients/30111222")->find("noShowCount")->asNumber(), 1);
  EXPECT_EQ(appointment(id)->find("updatedBy")->asString(), "u-desk");
  // An unknown appointment fails in the store's update, and its error carries a number as code
  // where the commands' own errors carry a word.
  EXPECT_EQ(call("changeAppointmentStatus", R"({"appointmentId":"nada","status":"EN_SALA"})"),
            R"({"error":{"code":5,"message":"No existe el documento a actualizar: )"
            R"(orgs/local/appointments/nada"}})");

  EXPECT_EQ(call("cancelAppointment", R"({"appointmentId":")" + id + R"("})"), R"({"ok":null})");
  // Cancelling an appointment marked absent takes the missed visit back: the count goes from 1 to
  // 0.
  EXPECT_EQ(store.get("orgs/local/patients/30111222")->find("noShowCount")->asNumber(), 0);
  EXPECT_EQ(call("bookAppointment", R"({"professionalId":"p1"})"),
            R"({"error":{"code":"invalid-argument",)"
            R"("message":"Faltan datos: profesional, paciente u horario"}})");
}

TEST_F(AppointmentCommandsTest, PatientsAndNoticesThroughTheTable) {
  const Value registered =
      ok("registerPatient", R"({"dni":"40123456","firstName":"Ana","lastName":"Núñez",)"
                            R"("phone":"11 2345-6789","email":"","insurerId":"","plan":"",)"
                            R"("memberNumber":"","whatsappConsent":true})");
  // The number as typed, 11 2345-6789, is stored in international form: +549 followed by its ten
  // digits.
  EXPECT_EQ(registered.asMap().find("phoneE164")->asString(), "+5491123456789");
  // Search ignores case and the accent on the u: "nuñez" finds Núñez.
  const Value found = ok("searchPatients", R"({"text":"nuñez"})");
  EXPECT_EQ(found.asMap().find("patients")->asArray().size(), 1u);
  EXPECT_EQ(call("searchPatients", R"({"text":5})"),
            R"({"error":{"code":"invalid-argument","message":"La búsqueda no es válida."}})");
  // Each fragment completes the form with one field of the wrong type, a phone as a number and a
  // consent as text. Either is enough to refuse the whole form.
  for (const char* field : {R"("phone":1122)", R"("whatsappConsent":"sí")"}) {
    EXPECT_EQ(call("registerPatient", R"({"dni":"40999888","firstName":"Ana","lastName":"Paz",)" +
                                          std::string(field) + "}"),
              R"({"error":{"code":"invalid-argument",)"
              R"("message":"Los datos del paciente no son válidos."}})");
  }
  // Neither refused call left a patient behind.
  EXPECT_EQ(store.get("orgs/local/patients/40999888"), nullptr);

  const Value booked =
      ok("bookAppointment", R"({"professionalId":"p1","patientDni":"40123456",)"
                            R"("startsAt":"2026-03-02T09:00:00-03:00","typeId":"control"})");
  const Value notice =
      ok("appointmentNotice",
         R"({"appointmentId":")" + booked.asMap().find("appointmentId")->asString() + R"("})");
  EXPECT_EQ(notice.asMap().find("kind")->asString(), "CONFIRMACION");
  EXPECT_TRUE(notice.asMap().find("links")->asMap().contains("whatsapp"));
  const Value sample = ok("sampleNotice", R"({"name":"Centro"})");
  // 12 bytes, not characters: the text has 11 characters, but the í takes two bytes in UTF-8.
  EXPECT_EQ(sample.asMap().find("text")->asString().substr(0, 12), "Hola María:");
}

TEST_F(AppointmentCommandsTest, ThePatientsCardThroughTheTable) {
  // The tail shared by two calls. It ends with both closing braces, the patient's and the outer
  // one, so whatever goes in front must leave both open.
  const std::string form =
      R"("phone":"11 5555-0000","email":" Maria@Mail.com","insurerId":"osde","plan":"210",)"
      R"("memberNumber":"9","whatsappConsent":true}})";
  // A name of spaces counts as blank. The last name is missing as well, yet only the first field
  // to fix is listed.
  EXPECT_EQ(
      call("updatePatient", R"({"dni":"30111222","patient":{"firstName":" ",)" + form),
      R"({"ok":{"messages":["Completá nombre y apellido del paciente."],"fields":["firstName"]}})");
  // Names left out read as blank: what to fix, not a refused call.
  EXPECT_EQ(
      call("updatePatient", R"({"dni":"30111222","patient":{}})"),
      R"({"ok":{"messages":["Completá nombre y apellido del paciente."],"fields":["firstName"]}})");
  EXPECT_EQ(call("updatePatient", R"({"dni":"30111222","patient":{"firstName":5}})"),
            R"({"error":{"code":"invalid-argument",)"
            R"("message":"Los datos del paciente no son válidos."}})");
  // A dni that is not text is answered as an unknown patient, not as a malformed call.
  EXPECT_EQ(call("updatePatient", R"({"dni":7,"patient":{}})"),
            R"({"error":{"code":"not-found","message":"Paciente inexistente"}})");

  // The dni inside the form is ignored: the outer one says which patient is meant, and no document
  // appears under 99. The email is trimmed and put in lower case.
  const Value stored = ok("updatePatient", R"({"dni":"30111222","patient":{"firstName":"Mara",)"
                                           R"("lastName":"Pérez","dni":"99",)" +
                                               form);
  EXPECT_EQ(stored.asMap().find("id")->asString(), "30111222");
  EXPECT_EQ(stored.asMap().find("dni")->asString(), "30111222");
  EXPECT_EQ(stored.asMap().find("email")->asString(), "maria@mail.com");
  EXPECT_EQ(json("orgs/local/patients/99"), "missing");

  const Value card = ok("patientAppointments", R"({"dni":"30111222"})");
  EXPECT_EQ(card.asMap().find("patient")->asMap().find("firstName")->asString(), "Mara");
  EXPECT_TRUE(card.asMap().find("canEdit")->asBool());

  // The same patient seen by a professional: first with no appointment between them, then with one
  // in their own agenda.
  page.memberId = "u-doc";
  EXPECT_EQ(call("updatePatient", R"({"dni":"30111222","patient":{"firstName":"X",)"
                                  R"("lastName":"Y"}})"),
            R"({"error":{"code":"permission-denied",)"
            R"("message":"No tenés permiso para modificar los datos del paciente."}})");
  // A professional reads the card of a patient of their own agenda only.
  EXPECT_EQ(call("patientAppointments", R"({"dni":"30111222"})"),
            R"({"error":{"code":"permission-denied",)"
            R"("message":"No tenés permiso para ver a este paciente."}})");
  ok("bookAppointment", R"({"professionalId":"p1","patientDni":"30111222",)"
                        R"("startsAt":"2026-03-02T09:00:00-03:00","typeId":"control"})");
  // The booking opens the card for reading only; changing the patient's details stays out of
  // reach.
  EXPECT_FALSE(
      ok("patientAppointments", R"({"dni":"30111222"})").asMap().find("canEdit")->asBool());
  // Still the name saved by the front desk, so the professional's refused update wrote nothing.
  EXPECT_EQ(store.get("orgs/local/patients/30111222")->find("firstName")->asString(), "Mara");
}

TEST_F(AppointmentCommandsTest, TheInsurerReportAndItsFileThroughTheTable) {
  const std::string id =
      ok("bookAppointment", R"({"professionalId":"p1","patientDni":"30111222",)"
                            R"("startsAt":"2026-03-02T09:00:00-03:00","typeId":"control"})")
          .asMap()
          .find("appointmentId")
          ->asString();
  // Attended as the front desk would mark it: on the day, arrival, calling in and finishing.
  clock.set(testing::baMillis(2026, 3, 2, 9, 30));
  // The order matters: the visit goes through arrival and consultation before it can end as
  // attended.
  for (const char* status : {"EN_SALA", "EN_ATENCION", "ATENDIDO"}) {
    ok("changeAppointmentStatus",
       R"({"appointmentId":")" + id + R"(","status":")" + status + R"("})");
  }

  const Value report = ok("insurerReport", R"({"month":"2026-03"})");
  // One attended visit, so the month's copay is that of a single appointment.
  EXPECT_EQ(encodeValue(*report.asMap().find("copay")), "1500");
  const Value& insurers = *report.asMap().find("insurers");
  ASSERT_EQ(insurers.asArray().size(), 1u);
  EXPECT_EQ(insurers.asArray()[0].asMap().find("name")->asString(), "OSDE");
  EXPECT_EQ(call("insurerReport", R"({"month":"marzo"})"),
            R"({"error":{"code":"invalid-argument","message":"Elegí un mes válido."}})");

  // Without an open database the export cannot tell the data folder apart, so it writes nothing.
  quelvo::testing::TempDir dir;
  const std::filesystem::path file = dir.path() / "informe.csv";
  const std::string token =
      services.fileChoices.keep(file, FileUse::kSaveReport, clock.nowMillis());
  // The token is genuine, so the call gets as far as the database and fails there. The attempt
  // still uses up the token, as the loop below shows.
  EXPECT_EQ(call("exportInsurerReport", R"({"month":"2026-03","dest":")" + token + R"("})"),
            R"({"error":{"message":"La base está cerrada."}})");
  EXPECT_FALSE(std::filesystem::exists(file));

  // Only a token of the save dialog names the file; a path the page makes up does not.
  EXPECT_EQ(call("exportInsurerReport", R"({"month":"2026-03","dest":""})"),
            R"({"error":{"code":"invalid-argument",)"
            R"("message":"Indicá el archivo donde guardar el informe."}})");
  // A full path, a bare name and the token already spent above are turned down alike. None gets as
  // far as the message about the closed database, so the token is checked first.
  for (const std::string& dest : {file.string(), std::string("informe.csv"), token}) {
    EXPECT_EQ(call("exportInsurerReport", R"({"month":"2026-03","dest":")" + dest + R"("})"),
              R"({"error":{"code":"invalid-argument",)"
              R"("message":"Elegí el archivo de nuevo con el botón del programa."}})")
        << dest;
  }
}

// Who reaches which appointments, command by command: each case books a fresh appointment of
// the caller's own professional (p1) and one of another (p2) as the front desk, then runs the
// command on each as the person. "y" answered, "n" refused as not theirs, in the order own,
// other.
TEST_F(AppointmentCommandsTest, EveryAppointmentCommandAsksWhatTheCallerReaches) {
  // u-none is a professional with no professionalId, so there is no agenda to call their own.
  commit({Write::set("orgs/local/members/u-admin", Map{{"role", "ADMIN"}, {"active", true}}),
          Write::set("orgs/local/members/u-none", Map{{"role", "MEDICO"}, {"active", true}})});
  // Shared by every booking and move in the test, so that no two ask for the same time.
  int slot = 0;
  // Quarter hours of Monday mornings, one after another, from 2026-03-02.
  auto nextStart = [&slot] {
    using namespace std::chrono;
    // Sixteen quarter hours make a morning: slot 0 is 09:00 on 2 March, slot 15 is 12:45, and slot
    // 16 is 09:00 on 9 March. Each person below uses 16 starts, so the five of them fill the
    // Mondays up to 30 March and stay within the month that the report asks for.
    const year_month_day day{sys_days{2026y / March / 2} + days{7 * (slot / 16)}};
    // Moves the counter on, so it has to come after the day has been worked out from it.
    const int minutes = 9 * 60 + 15 * (slot++ % 16);
    char text[40];
    // The chrono types are converted by hand because a variadic function cannot take them. The
    // text is 25 characters long, well within the buffer.
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:00-03:00", int(day.year()),
                  unsigned(day.month()), unsigned(day.day()), minutes / 60, minutes % 60);
    return std::string(text);
  };
  // A fresh appointment of `professionalId`, booked by the front desk; its id and patient.
  auto book = [&](const std::string& professionalId) {
    // The booking is made as the front desk whoever is being tested, and the caller is put back
    // afterwards; a professional could not book for p2.
    const std::string previous = page.memberId;
    page.memberId = "u-desk";
    // Each professional gets a different patient. With a shared one, u-doc would reach the card
    // through p1 even when the appointment belongs to p2.
    const std::string dni = professionalId == "p1" ? testing::kPatientDni : testing::kPrivateDni;
    const Value booked = ok(
        "bookAppointment", R"({"professionalId":")" + professionalId + R"(","patientDni":")" + dni +
                               R"(","typeId":"control","startsAt":")" + nextStart() + R"("})");
    page.memberId = previous;
    return std::pair{booked.asMap().find("appointmentId")->asString(), dni};
  };
  using Run = std::function<std::string(const std::string& professionalId)>;
  auto onAppointment = [&](const std::string& name, const std::string& rest) -> Run {
    // `name` and `rest` are copied because the returned function outlives the call that received
    // them. `rest` is either empty or begins with a comma, as it follows the id directly.
    return [&, name, rest](const std::string& professionalId) {
      const auto [id, dni] = book(professionalId);
      return call(name, R"({"appointmentId":")" + id + "\"" + rest + "}");
    };
  };
  const std::vector<std::pair<std::string, Run>> commands = {
      {"status", onAppointment("changeAppointmentStatus", R"(,"status":"CONFIRMADO")")},
      {"notice", onAppointment("appointmentNotice", "")},
      {"marks", onAppointment("markNoticeSent", R"(,"kind":"CONFIRMACION","channel":"SMS")")},
      {"move",
       [&](const std::string& professionalId) {
         // Takes two starts, one for the booking and one for the move, so the new time is free as
         // well.
         const auto [id, dni] = book(professionalId);
         return call("moveAppointment",
                     R"({"appointmentId":")" + id + R"(","startsAt":")" + nextStart() + R"("})");
       }},
      {"cancel", onAppointment("cancelAppointment", "")},
      {"book",
       [&](const std::string& professionalId) {
         return call("bookAppointment", R"({"professionalId":")" + professionalId +
                                            R"(","patientDni":")" + testing::kPatientDni +
                                            R"(","typeId":"control","startsAt":")" + nextStart() +
                                            R"("})");
       }},
      {"card",
       [&](const std::string& professionalId) {
         // Books first, so that there is a particular id to look for in the card.
         const auto [id, dni] = book(professionalId);
         const std::string reply = call("patientAppointments", R"({"dni":")" + dni + R"("})");
         // A card answered with none of the appointment it was opened for shows it not either.
         return reply.find(id) == std::string::npos ? R"({"error":{"code":"permission-denied"})"
                                                    : reply;
       }},
      {"report",
       [&](const std::string& professionalId) {
         // Needs no booking of its own, as the commands before it have already left appointments
         // in March. A report that does not mention the professional asked for is counted as a
         // refusal.
         const std::string reply =
             call("insurerReport",
                  R"({"month":"2026-03","professionalId":")" + professionalId + R"("})");
         return reply.find(R"("professionalId":")" + professionalId) == std::string::npos
                    ? R"({"error":{"code":"permission-denied"})"
                    : reply;
       }},
  };
  struct Case {
    const char* who;
    const char* member;
    // Goes into the practice's soloProfesional setting before the commands run.
    bool alone;
    const char* reached;  // two letters per command, in the order above
  };
  // The fourth row shows what working alone changes: a professional gains the notices, the marks,
  // the card and the report of the other's appointments, while status, move, cancel and book stay
  // limited to their own. Adding a command means adding a pair to every row.
  const Case cases[] = {
      {"administration", "u-admin", false, "yy yy yy yy yy yy yy yy"},
      {"the front desk", "u-desk", false, "yy yy yy yy yy yy yy yy"},
      {"a professional", "u-doc", false, "yn yn yn yn yn yn yn yn"},
      {"a professional working alone", "u-doc", true, "yn yy yy yn yn yn yy yy"},
      {"a professional without a record", "u-none", false, "nn nn nn nn nn nn nn nn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    // Written for each person, false included, so that the setting of the row before does not
    // linger.
    commit({Write::updateFields("orgs/local", Map{{"settings.soloProfesional", c.alone}})});
    std::string reached;
    for (const auto& [name, run] : commands) {
      if (!reached.empty()) reached += ' ';
      for (const char* professionalId : {"p1", "p2"}) {
        // Set again before each run, so that every command starts from the person under test.
        page.memberId = c.member;
        const std::string reply = run(professionalId);
        const bool refused = reply.find(R"("code":"permission-denied")") != std::string::npos;
        // Only the two expected outcomes are allowed. Any other error, such as a taken slot, fails
        // here instead of passing for a "y".
        EXPECT_TRUE(refused || reply.rfind(R"({"ok":)", 0) == 0) << name << ": " << reply;
        reached += refused ? 'n' : 'y';
      }
    }
    // Compared as one text, so a failure shows the person's whole row, and the position of a pair
    // tells which command differs.
    EXPECT_EQ(reached, c.reached);
  }
}

}  // namespace
}  // namespace quelvo::app
