// The notices panel: for one appointment, the notice that fits it now with the links the panel
// offers (mail with the patient's current e-mail; WhatsApp and SMS with the phone copied into
// the appointment at booking); and the sample confirmation the practice settings screen shows
// as its fields are typed. Single-threaded, like the Store.
#ifndef QUELVO_CORE_APPOINTMENTS_NOTICE_PANEL_H_
#define QUELVO_CORE_APPOINTMENTS_NOTICE_PANEL_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "core/store/server_db.h"

namespace quelvo::appointments {

// The practice's fields as typed in the settings form; blanks count as none.
struct SampleNoticeForm {
  std::string name;
  std::string address;
  std::string mapsUrl;
  std::string phone;
};

inline constexpr char kMissingAppointmentMessage[] = "Turno inexistente";

// The notice that fits `appointment` now: {kind, subject, text, links: {mail?, whatsapp?, sms?},
// sent: the marks of the notices already sent, each with its `label`}.
Map noticeForAppointment(const ServerDb& db, const Map& appointment, int64_t nowMillis);

// noticeForAppointment of the stored appointment; "not-found" kMissingAppointmentMessage.
Value appointmentNotice(const ServerDb& db, std::string_view appointmentId, int64_t nowMillis);

// Answers the confirmation for a sample patient and professional three days from now,
// {subject, text, mapLink (null when none)}.
Value sampleNotice(const SampleNoticeForm& form, int64_t nowMillis);

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_NOTICE_PANEL_H_
