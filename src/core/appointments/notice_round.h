// The afternoon round of notices: one day's appointments, each with the notice that fits it now
// already written, so the front desk sends them one press each; and the mark that records a
// notice as sent. A professional outside a practice that works alone reaches only the
// appointments of their own professional record. Single-threaded, like the Store.
#ifndef QUELVO_CORE_APPOINTMENTS_NOTICE_ROUND_H_
#define QUELVO_CORE_APPOINTMENTS_NOTICE_ROUND_H_

#include <cstdint>
#include <optional>
#include <string>

#include "core/identity/caller.h"
#include "core/store/server_db.h"

namespace quelvo::appointments {

inline constexpr char kBadRoundDateMessage[] = "La fecha no es válida.";
inline constexpr char kBadNoticeMarkMessage[] = "El aviso no es válido.";
inline constexpr char kNotYourAppointmentMessage[] = "No tenés permiso para ver ese turno.";
inline constexpr char kCancelledRowNote[] = "Cancelado — avisar cancelación";

// The day's rows for `caller`. Without `isoDate`, the next date after today (within a year) that
// holds an appointment not cancelled, or tomorrow when there is none. Answers
//   {date, total, done, rows: [row…]}
// with one row per appointment not cancelled, in start order (ties by id), and per cancelled
// one whose patient was already sent another notice (they must be told):
//   {id, startsAt, time, patientName, professionalName, phone, status, cancelled, note,
//    missing, kind, subject, text, links, sent, done}
// `note` is kCancelledRowNote until the cancellation is sent (else null); `missing` says which of
// phone and e-mail the row lacks ("Sin teléfono", "Sin mail", "Sin teléfono ni mail", or null);
// `done` is whether the row's current notice kind was already sent; `total` counts the rows and
// `done` those done. A professional sees their own professional's appointments (none without a
// linked record); administration and the front desk see all.
Value noticeList(const ServerDb& db, const identity::Caller& caller,
                 const std::optional<std::string>& isoDate, int64_t nowMillis);

struct NoticeMarkRequest {
  std::string appointmentId;
  std::string kind;     // "CONFIRMACION", "RECORDATORIO" or "CANCELACION"
  std::string channel;  // "WHATSAPP", "SMS" or "MAIL"
};

// Appends {kind, channel, at: now, byUid, byName} to the appointment's `noticesSent` in one
// commit and answers the appointment's labelled marks. Refuses a bad kind or channel
// ("invalid-argument" kBadNoticeMarkMessage), a missing appointment ("not-found"), and an
// appointment the caller may not see ("permission-denied" kNotYourAppointmentMessage: a
// professional outside a practice that works alone, for another professional's appointment).
Value markNoticeSent(const ServerDb& db, const identity::Caller& caller,
                     const NoticeMarkRequest& request, int64_t nowMillis);

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_NOTICE_ROUND_H_
