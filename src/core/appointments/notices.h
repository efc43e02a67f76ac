// Patient notices: the ready-written confirmation, reminder and cancellation messages the front
// desk sends by hand, the links that open them in WhatsApp, the SMS program or the mail program,
// and the choice of notice for an appointment. Dates are read in the practice zone and es-AR.
// Pure functions; thread-safe.
#ifndef QUELVO_CORE_APPOINTMENTS_NOTICES_H_
#define QUELVO_CORE_APPOINTMENTS_NOTICES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quelvo::appointments {

enum class NoticeKind { kConfirmacion, kRecordatorio, kCancelacion };

// "CONFIRMACION", "RECORDATORIO" or "CANCELACION".
std::string_view noticeKindName(NoticeKind kind);

// Cancelled appointments get the cancellation; one starting less than 48 hours from now (or
// already past) the reminder; any other the confirmation.
NoticeKind chooseNotice(std::string_view status, int64_t startsAtMillis, int64_t nowMillis);

// "{lastName}, {firstName}" as stored becomes "{firstName} {lastName}"; a name without a comma
// (or with nothing after it) comes back unchanged.
std::string firstLastName(std::string_view storedName);

// Every byte outside A–Z a–z 0–9 - _ . ! ~ * ' ( ) as %XX with upper-case hex digits.
std::string percentEncode(std::string_view text);

// The practice's own map link when it has one; else a map search for the address; else none.
std::optional<std::string> mapLink(std::string_view address, std::string_view mapsUrl);

// What fills a patient notice. Empty texts count as "none".
struct PatientNoticeValues {
  std::string patientName;       // as stored: "{lastName}, {firstName}"
  std::string professionalName;  // as stored
  std::string specialty;
  std::string typeName;
  int64_t startsAtMillis = 0;
  std::string practiceName;
  std::string address;
  std::string mapsUrl;
  std::string phone;
};

struct Notice {
  std::string subject;
  std::string text;
};

Notice patientNotice(NoticeKind kind, const PatientNoticeValues& values);

// The offer of a freed time to a patient on the waiting list: the time, with whom, and how to
// take it (answering the message). Uses the patient's and professional's names, the start and
// the practice's name.
Notice waitlistOfferNotice(const PatientNoticeValues& values);

// What fills the notice to a professional about a new appointment. Empty texts count as "none".
struct ProfessionalNoticeValues {
  std::string professionalName;  // as stored
  std::string patientName;       // as stored
  std::string typeName;
  std::string insurerName;
  std::string reason;
  int64_t startsAtMillis = 0;
  std::string practiceName;
};

Notice professionalNotice(const ProfessionalNoticeValues& values);

// WhatsApp click-to-chat with the phone's digits and the text.
std::string whatsappLink(std::string_view phone, std::string_view text);
// "sms:+{digits}?&body={text}".
std::string smsLink(std::string_view phone, std::string_view text);
// "mailto:{email}?subject={subject}&body={text}", the address percent-encoded around its "@".
std::string mailLink(std::string_view email, std::string_view subject, std::string_view text);

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_NOTICES_H_
