// The notices panel: for one appointment, the notice that fits it now with the links the panel
// offers (mail with the patient's current e-mail; WhatsApp and SMS with the phone copied into
// the appointment at booking); and the sample confirmation the practice settings screen shows
// as its fields are typed. Single-threaded, like the Store.
#ifndef QUELVO_CORE_APPOINTMENTS_NOTICE_PANEL_H_
#define QUELVO_CORE_APPOINTMENTS_NOTICE_PANEL_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/identity/caller.h"
#include "core/store/store_refs.h"

namespace quelvo::appointments {

// The practice's fields as typed in the settings form; blanks count as none.
struct SampleNoticeForm {
  std::string name;
  std::string address;
  std::string mapsUrl;
  std::string phone;
};

inline constexpr char kMissingAppointmentMessage[] = "Turno inexistente";
inline constexpr char kBlockedAgenda[] = "Agenda bloqueada";
// Why a reminder has no WhatsApp button (a phone's other notes: patient_input.h).
inline constexpr char kNoRemindersNote[] =
    "No aceptó recordatorios por WhatsApp: avisale por SMS o mail.";

// The notice that fits `appointment` now: {kind, subject, text, links: {mail?, whatsapp?, sms?},
// notes: why a phone's buttons are missing, closed: the name of the closed day it falls on or
// null, blocked: blockOver of the appointment (on a day that is not closed) or null, sent: the
// marks of the notices still standing (see labelledMarks, `removable` for `caller`)}. On a day the
// practice closed (a holiday or a day it added) an appointment not cancelled gets the cancellation.
// WhatsApp and SMS need a number they reach (not a landline, not a stored number that is not
// valid); a reminder goes by WhatsApp only to a patient who accepted reminders.
Map noticeForAppointment(const StoreRefs& db, const Map& appointment, int64_t nowMillis,
                         const identity::Caller* caller = nullptr);

// "Agenda bloqueada", then ": " and the block's reason when it has one, for the first block (an
// exception of a kind other than "EXTRA", of the professional or of everyone) that overlaps the
// appointment; nothing when none does or its times are not stored.
std::optional<std::string> blockOver(const StoreRefs& db, std::string_view professionalId,
                                     const Map& appointment);

// noticeForAppointment of the stored appointment; "not-found" kMissingAppointmentMessage.
Value appointmentNotice(const StoreRefs& db, std::string_view appointmentId, int64_t nowMillis,
                        const identity::Caller* caller = nullptr);

// Answers the confirmation for a sample patient and professional three days from now,
// {subject, text, mapLink (null when none)}.
Value sampleNotice(const SampleNoticeForm& form, int64_t nowMillis);

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_NOTICE_PANEL_H_
