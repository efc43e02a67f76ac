/*
 * Checks the notice offered for a single appointment: which kind it is, its wording, the links to
 * send it and the remarks about contact data. The notice depends on the stored appointment,
 * patient and practice and on the time passed in, so the tests change the store or move the clock
 * and then ask again. The last test covers the sample notice, which is built from typed practice
 * fields and a time, without a store.
 */
#include "core/appointments/notice_panel.h"

#include <gtest/gtest.h>

#include "appointments/practice_fixture.h"
#include "core/appointments/patient_input.h"
#include "core/store/json.h"

namespace quelvo::appointments {
namespace {

using testing::baMillis;
using testing::kHourMillis;

class NoticePanelTest : public testing::PracticeFixture {
 protected:
  Map notice(const std::string& id) { return appointmentNotice(db, id, clock.nowMillis()).asMap(); }
  // Names come out in the map's own order, so the tests also fix the order in which the links are
  // offered.
  static std::vector<std::string> linkNames(const Map& answer) {
    std::vector<std::string> names;
    for (const auto& [name, link] : answer.find("links")->asMap()) names.push_back(name);
    return names;
  }
};

TEST_F(NoticePanelTest, TheNoticeFollowsTheStatusAndTheTimeLeft) {
  const std::string id = book(bookingAt(9, 0));
  const int64_t start = baMillis(2026, 3, 2, 9);
  struct Case {
    int64_t now;
    const char* kind;
  };
  // The change from confirmation to reminder falls between 49 and 47 hours before the start. Once
  // the start has passed the kind stays a reminder.
  const Case cases[] = {
      {start - 49 * kHourMillis, "CONFIRMACION"},
      {start - 47 * kHourMillis, "RECORDATORIO"},
      {start + kHourMillis, "RECORDATORIO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    clock.set(c.now);
    EXPECT_EQ(notice(id).find("kind")->asString(), c.kind);
  }
  cancelAppointment(db, desk, cancelRequest(Map{{"appointmentId", id}}));
  // At 200 hours before the start a booked appointment would get a confirmation, so this shows
  // that the cancelled status wins over the time left.
  clock.set(start - 200 * kHourMillis);
  const Map cancelled = notice(id);
  EXPECT_EQ(cancelled.find("kind")->asString(), "CANCELACION");
  EXPECT_EQ(cancelled.find("subject")->asString(),
            "Turno cancelado: lun 2/3 09:00 con Laura Gómez");
}

TEST_F(NoticePanelTest, ConfirmationTextUsesTheSpecialtyTypeAndPractice) {
  const Map answer = notice(book(bookingAt(9, 0)));
  EXPECT_EQ(answer.find("subject")->asString(), "Turno confirmado: lun 2/3 09:00 con Laura Gómez");
  // The greeting uses the first name only. In the map link the address is percent-encoded, with
  // "%20" for a space and "%2C" for a comma, since it travels as a query value.
  EXPECT_EQ(answer.find("text")->asString(),
            "Hola María:\n\nTu turno quedó reservado:\n\n"
            "📅 Lunes 2 de marzo a las 09:00 hs\n"
            "👤 Laura Gómez — Cardiología (Control)\n"
            "📍 Consultorio Sur — Av. Corrientes 1234, CABA\n"
            "Cómo llegar: https://www.google.com/maps/search/"
            "?api=1&query=Av.%20Corrientes%201234%2C%20CABA\n"
            "\n"
            "Si no podés venir, avisanos al 11 4444-5555.\n"
            "\n"
            "Consultorio Sur");
}

TEST_F(NoticePanelTest, LinksNeedAPhoneOnTheAppointmentOrAnEmailOnThePatient) {
  const std::string withPhone = book(bookingAt(9, 0));
  Map answer = notice(withPhone);
  EXPECT_EQ(linkNames(answer), (std::vector<std::string>{"whatsapp", "sms"}));
  // This refers into `answer`, so it must not be used after `answer` is assigned again below.
  const Map& links = answer.find("links")->asMap();
  // rfind with position 0 can match only at the start, which makes this a prefix test; the rest of
  // the encoded text is left unchecked. WhatsApp takes the number without its plus sign, the SMS
  // link with it.
  EXPECT_EQ(
      links.find("whatsapp")->asString().rfind("https://wa.me/5491123456789?text=Hola%20Mar", 0),
      0u);
  EXPECT_EQ(links.find("sms")->asString().rfind("sms:+5491123456789?&body=Hola%20Mar", 0), 0u);

  // This patient has neither a phone nor an e-mail at this point, so there is no link to offer.
  const std::string noPhone = book(with(bookingAt(10, 0), "patientDni", testing::kPrivateDni));
  EXPECT_TRUE(linkNames(notice(noPhone)).empty());

  // The e-mail is read from the patient now, not copied at booking.
  commit({Write::update(std::string("orgs/local/patients/") + testing::kPrivateDni,
                        {FieldUpdate{{"email"}, Value("juan@mail.com")}})});
  answer = notice(noPhone);
  EXPECT_EQ(linkNames(answer), std::vector<std::string>{"mail"});
  EXPECT_EQ(answer.find("links")->asMap().find("mail")->asString().rfind(
                "mailto:juan@mail.com?subject=Turno%20confirmado%3A%20lun%202%2F3%2010%3A00", 0),
            0u);
}

TEST_F(NoticePanelTest, AWhatsappReminderOnlyToWhomAcceptedThem) {
  const std::string id = book(bookingAt(9, 0));
  const std::string patientPath = std::string("orgs/local/patients/") + testing::kPatientDni;
  // Friday: the confirmation goes by WhatsApp either way.
  EXPECT_EQ(linkNames(notice(id)), (std::vector<std::string>{"whatsapp", "sms"}));
  clock.set(baMillis(2026, 3, 1, 10));  // Sunday: the reminder
  Map answer = notice(id);
  EXPECT_EQ(answer.find("kind")->asString(), "RECORDATORIO");
  EXPECT_EQ(linkNames(answer), std::vector<std::string>{"sms"});
  // The notes are compared as JSON text, which checks at once that there is exactly one note and
  // what it says.
  EXPECT_EQ(encodeValue(*answer.find("notes")), std::string(R"([")") + kNoRemindersNote + R"("])");
  // Any time will do here, even 5 ms after the epoch: what counts is that the acceptance is
  // recorded.
  commit({Write::update(patientPath,
                        {FieldUpdate{{"whatsappOptInAt"}, Value(Timestamp::fromMillis(5))}})});
  answer = notice(id);
  EXPECT_EQ(linkNames(answer), (std::vector<std::string>{"whatsapp", "sms"}));
  EXPECT_TRUE(answer.find("notes")->asArray().empty());
}

TEST_F(NoticePanelTest, ALandlineOrANumberThatDoesNotExistGetsNoWhatsappNorSms) {
  const std::string id = book(bookingAt(9, 0));
  struct Case {
    const char* phone;
    const char* note;
  };
  // The phone is changed on the appointment, not on the patient, because that is where the notice
  // takes it from. Each number loses both links, and the note tells the two reasons apart.
  for (const Case& c :
       {Case{"+541145551234", kLandlineNote}, Case{"+5490111555551234", kInvalidPhoneNote}}) {
    SCOPED_TRACE(c.phone);
    commit({Write::update("orgs/local/appointments/" + id,
                          {FieldUpdate{{"patientPhone"}, Value(c.phone)}})});
    const Map answer = notice(id);
    EXPECT_TRUE(linkNames(answer).empty());
    EXPECT_EQ(encodeValue(*answer.find("notes")), std::string(R"([")") + c.note + R"("])");
  }
}

TEST_F(NoticePanelTest, ADayThePracticeClosedGetsTheCancellation) {
  const std::string id = book(bookingAt(9, 0));
  EXPECT_TRUE(notice(id).find("closed")->isNull());
  // Only the practice's calendar changes; the appointment itself is still booked. The added day
  // alone turns its notice into a cancellation, and its name comes back as `closed`.
  commit({Write::update("holidays/2026",
                        {FieldUpdate{{"added"}, Value(Map{{"2026-03-02", "Pintura"}})}})});
  const Map answer = notice(id);
  EXPECT_EQ(answer.find("kind")->asString(), "CANCELACION");
  EXPECT_EQ(answer.find("closed")->asString(), "Pintura");
  EXPECT_EQ(answer.find("subject")->asString(), "Turno cancelado: lun 2/3 09:00 con Laura Gómez");
}

TEST_F(NoticePanelTest, RefusesUnknownAppointments) {
  // An id that matches nothing and an empty id are told apart by code: not-found against
  // invalid-argument.
  EXPECT_EQ(outcome([&] { notice("nada"); }), "not-found Turno inexistente");
  EXPECT_EQ(outcome([&] { notice(""); }), "invalid-argument Falta el turno");
}

TEST_F(NoticePanelTest, SampleConfirmationFollowsTheTypedFields) {
  clock.set(baMillis(2026, 2, 27, 10));  // three days later: Monday 2 March, 10:00
  // A name made of blanks counts as not given, so "Tu consultorio" stands in for it. With no
  // address or phone, the lines for directions and for calling disappear altogether.
  Map answer = sampleNotice({.name = " "}, clock.nowMillis()).asMap();
  EXPECT_EQ(answer.find("text")->asString(),
            "Hola María:\n\nTu turno quedó reservado:\n\n"
            "📅 Lunes 2 de marzo a las 10:00 hs\n"
            "👤 Laura Gómez — Kinesiología\n"
            "📍 Tu consultorio\n"
            "\n"
            "Tu consultorio");
  EXPECT_TRUE(answer.find("mapLink")->isNull());

  answer = sampleNotice({.name = "Centro",
                         .address = "Calle 1",
                         .mapsUrl = "https://maps.app.goo.gl/x",
                         .phone = "4444"},
                        clock.nowMillis())
               .asMap();
  // A map link typed by the practice is used as it is, although there is also an address from
  // which a search link could be made.
  EXPECT_EQ(answer.find("mapLink")->asString(), "https://maps.app.goo.gl/x");
  EXPECT_NE(answer.find("text")->asString().find("📍 Centro — Calle 1\nCómo llegar: "
                                                 "https://maps.app.goo.gl/x\n\nSi no podés "
                                                 "venir, avisanos al 4444.\n\nCentro"),
            std::string::npos);
}

}  // namespace
}  // namespace quelvo::appointments
