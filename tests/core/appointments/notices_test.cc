/*
 * Checks the functions that write the notices and their links, from plain values and without a
 * store. sampleValues() fills in the fields and each test clears or replaces the ones it is about,
 * then compares the exact text, since line breaks and separators are part of the result. Names,
 * encoding and map links are tested by themselves first because the notices are made of them.
 * Times are given in milliseconds and expected in the practice's zone.
 */
#include "core/appointments/notices.h"

#include <gtest/gtest.h>

#include "locale/zone_override.h"

namespace quelvo::appointments {
namespace {

constexpr int64_t kHour = 3'600'000;
// Monday 2026-03-02 09:00 in Buenos Aires.
const int64_t kStart = testing::utcMillis(2026, 3, 2, 12, 0);

// `mapsUrl` is left unset, so the directions line comes from the address until a test supplies a
// link of its own.
PatientNoticeValues sampleValues() {
  PatientNoticeValues values;
  values.patientName = "Pérez, María José";
  values.professionalName = "Gómez, Laura";
  values.specialty = "Cardiología";
  values.typeName = "Control";
  values.startsAtMillis = kStart;
  values.practiceName = "Consultorio Sur";
  values.address = "Av. Corrientes 1234, CABA";
  values.phone = "11 4444-5555";
  return values;
}

TEST(FirstLastNameTest, PutsTheGivenNamesFirst) {
  // The name is split at the first comma, both parts are trimmed, and whatever follows a second
  // comma is dropped. If there is no comma, or only blanks after it, the text comes back exactly
  // as stored, spaces included.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Pérez, María José", "María José Pérez"},
      {"  Gómez ,  Laura  ", "Laura Gómez"},
      {"Gómez, Laura, extra", "Laura Gómez"},
      {"Sin Coma", "Sin Coma"},
      {"Gómez,  ", "Gómez,  "},
      {"", ""},
  };
  for (const auto& [stored, shown] : cases) {
    SCOPED_TRACE(stored);
    EXPECT_EQ(firstLastName(stored), shown);
  }
}

TEST(PercentEncodeTest, KeepsOnlyTheUnreservedMarks) {
  // These are the characters encodeURIComponent leaves alone in JavaScript.
  EXPECT_EQ(percentEncode("AZaz09-_.!~*'()"), "AZaz09-_.!~*'()");
  EXPECT_EQ(percentEncode("a b\nc"), "a%20b%0Ac");
  // Encoding works on UTF-8 bytes, not on characters: ñ gives two escapes and the emoji four. A
  // space becomes %20, never a plus sign, which mail programs would show literally.
  EXPECT_EQ(percentEncode("ñ&=?/#+@,"), "%C3%B1%26%3D%3F%2F%23%2B%40%2C");
  EXPECT_EQ(percentEncode("📅"), "%F0%9F%93%85");
}

TEST(MapLinkTest, OwnLinkThenAddressSearchThenNothing) {
  // The practice's link is returned untouched, without encoding, and takes precedence over the
  // address. With neither there is no link at all, as opposed to an empty one.
  EXPECT_EQ(mapLink("Calle 1", "https://maps.app.goo.gl/abc"), "https://maps.app.goo.gl/abc");
  EXPECT_EQ(mapLink("Av. Corrientes 1234, CABA", ""),
            "https://www.google.com/maps/search/?api=1&query=Av.%20Corrientes%201234%2C%20CABA");
  EXPECT_EQ(mapLink("", ""), std::nullopt);
}

TEST(ChooseNoticeTest, CancelledThenWithin48HoursThenConfirmation) {
  const int64_t now = kStart - 49 * kHour;
  struct Case {
    const char* status;
    int64_t start;
    NoticeKind kind;
  };
  // Exactly 48 hours still counts as a confirmation; the reminder starts below that. A past start
  // is also below it, so an attended visit gives a reminder. Both cancelled statuses win whatever
  // the time, 200 hours ahead or one hour ago.
  const Case cases[] = {
      {"RESERVADO", now + 49 * kHour, NoticeKind::kConfirmacion},
      {"CONFIRMADO", now + 48 * kHour, NoticeKind::kConfirmacion},
      {"RESERVADO", now + 47 * kHour, NoticeKind::kRecordatorio},
      {"ATENDIDO", now - kHour, NoticeKind::kRecordatorio},
      {"CANCELADO_CONSULTORIO", now + 200 * kHour, NoticeKind::kCancelacion},
      {"CANCELADO_PACIENTE", now - kHour, NoticeKind::kCancelacion},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(chooseNotice(c.status, c.start, now), c.kind);
  }
  EXPECT_EQ(noticeKindName(NoticeKind::kRecordatorio), "RECORDATORIO");
}

TEST(PatientNoticeTest, ConfirmationLinesWithEverythingPresent) {
  // Holds until the end of the test. In Tokyo the same instant is 21:00, so any use of the
  // computer's zone would show up in the expected 09:00.
  testing::ZoneOverride zone("Asia/Tokyo");  // the practice zone rules, not the computer's
  const Notice notice = patientNotice(NoticeKind::kConfirmacion, sampleValues());
  // The subject has the short weekday in lower case and a numeric date, the body the full weekday
  // with a capital. The greeting uses only the first given name, María.
  EXPECT_EQ(notice.subject, "Turno confirmado: lun 2/3 09:00 con Laura Gómez");
  EXPECT_EQ(notice.text,
            "Hola María:\n"
            "\n"
            "Tu turno quedó reservado:\n"
            "\n"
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

TEST(PatientNoticeTest, ReminderWithoutPhoneLinkSpecialtyOrType) {
  // Each missing value takes its separator with it: no dash without a specialty or address, no
  // parentheses without a type, and no line at all for the phone and the directions.
  PatientNoticeValues values = sampleValues();
  values.phone.clear();
  values.address.clear();
  values.specialty.clear();
  values.typeName.clear();
  const Notice notice = patientNotice(NoticeKind::kRecordatorio, values);
  EXPECT_EQ(notice.subject, "Recordatorio de turno: lun 2/3 09:00 con Laura Gómez");
  EXPECT_EQ(notice.text,
            "Hola María:\n\nTe recordamos tu turno:\n\n"
            "📅 Lunes 2 de marzo a las 09:00 hs\n"
            "👤 Laura Gómez\n"
            "📍 Consultorio Sur\n"
            "\n"
            "Consultorio Sur");
}

TEST(PatientNoticeTest, ThreeOrMoreLineBreaksCollapseToTwo) {
  PatientNoticeValues values = sampleValues();
  // Without a practice name the address opens the place line, with no dash before it.
  values.practiceName.clear();
  // The four line breaks inside the address are reduced to two, so the collapse applies to the
  // finished text and not only to the gaps left by missing lines.
  values.address = "Calle 1\n\n\n\nPiso 2";
  values.mapsUrl = "https://maps.example/x";
  values.phone.clear();
  const Notice notice = patientNotice(NoticeKind::kConfirmacion, values);
  EXPECT_EQ(notice.text.find("\n\n\n"), std::string::npos);
  EXPECT_NE(notice.text.find("📍 Calle 1\n\nPiso 2\nCómo llegar: https://maps.example/x\n\n"),
            std::string::npos);
}

TEST(PatientNoticeTest, CancellationKeepsItsOwnLinesAndNoCollapse) {
  const Notice notice = patientNotice(NoticeKind::kCancelacion, sampleValues());
  EXPECT_EQ(notice.subject, "Turno cancelado: lun 2/3 09:00 con Laura Gómez");
  // Here the weekday sits mid-sentence, in lower case, and the hour has no "hs".
  EXPECT_EQ(notice.text,
            "Hola María:\n\n"
            "Tu turno del lunes 2 de marzo a las 09:00 con Laura Gómez fue cancelado.\n"
            "Para reprogramarlo, comunicate al 11 4444-5555.\n"
            "\n"
            "Consultorio Sur");
  PatientNoticeValues noPhone = sampleValues();
  noPhone.phone.clear();
  // The three breaks inside the name survive, unlike in the other notices. With no phone the line
  // about rescheduling goes, and one blank line is left before the signature.
  noPhone.practiceName = "A\n\n\nB";
  EXPECT_NE(patientNotice(NoticeKind::kCancelacion, noPhone).text.find("cancelado.\n\nA\n\n\nB"),
            std::string::npos);
}

TEST(PatientNoticeTest, ANameWithoutCommaGreetsWithItsFirstWord) {
  PatientNoticeValues values = sampleValues();
  // With no comma there is no way to tell given names from surnames, so the greeting takes the
  // text up to the first space and the subject shows the professional's name whole.
  values.patientName = "Juan Carlos Pérez";
  values.professionalName = "Dra. Gómez";
  const Notice notice = patientNotice(NoticeKind::kConfirmacion, values);
  EXPECT_EQ(notice.text.substr(0, notice.text.find('\n')), "Hola Juan:");
  EXPECT_EQ(notice.subject, "Turno confirmado: lun 2/3 09:00 con Dra. Gómez");
}

TEST(ProfessionalNoticeTest, NamesThePatientTypeInsurerAndReason) {
  // Filled by position, and six of the seven fields are strings, so swapping two of them would
  // still compile and only the expected texts would show it.
  ProfessionalNoticeValues values{"Gómez, Laura",   "Pérez, María José", "Control",
                                  "OSDE",           "Dolor de cabeza",   kStart,
                                  "Consultorio Sur"};
  const Notice notice = professionalNotice(values);
  EXPECT_EQ(notice.subject, "Turno nuevo: lun 2/3 09:00 · María José Pérez");
  EXPECT_EQ(notice.text,
            "Hola Laura:\n\nSe agregó un turno a tu agenda:\n\n"
            "📅 Lunes 2 de marzo a las 09:00 hs\n"
            "👤 María José Pérez (Control · OSDE)\n"
            "📝 Dolor de cabeza\n"
            "\n"
            "Consultorio Sur");
  // With type and insurer both empty the parentheses go as well, and without a reason its whole
  // line is left out.
  values.typeName.clear();
  values.insurerName.clear();
  values.reason.clear();
  EXPECT_EQ(professionalNotice(values).text,
            "Hola Laura:\n\nSe agregó un turno a tu agenda:\n\n"
            "📅 Lunes 2 de marzo a las 09:00 hs\n"
            "👤 María José Pérez\n"
            "\n"
            "Consultorio Sur");
}

TEST(NoticeLinksTest, WhatsappSmsAndMailForms) {
  // wa.me wants the number as digits only, so the plus sign is dropped; the sms link keeps it.
  EXPECT_EQ(whatsappLink("+5491123456789", "Hola Ana:\nTurno"),
            "https://wa.me/5491123456789?text=Hola%20Ana%3A%0ATurno");
  EXPECT_EQ(smsLink("+5491123456789", "Hola"), "sms:+5491123456789?&body=Hola");
  EXPECT_EQ(mailLink("ana@mail.com", "Turno confirmado: lun 2/3", "Hola\nAna"),
            "mailto:ana@mail.com?subject=Turno%20confirmado%3A%20lun%202%2F3&body=Hola%0AAna");
  // An address stored before addresses were checked cannot smuggle in a field or a recipient.
  EXPECT_EQ(mailLink("x@y.com?bcc=z@w.com&a b", "S", "T"),
            "mailto:x@y.com%3Fbcc%3Dz@w.com%26a%20b?subject=S&body=T");
}

}  // namespace
}  // namespace quelvo::appointments
