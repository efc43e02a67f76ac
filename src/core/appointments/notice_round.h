// The afternoon round of notices: one day's appointments, each with the notice that fits it now
// already written, so the front desk sends them one press each; and the mark that records a
// notice as sent. A professional outside a practice that works alone reaches only the
// appointments of their own professional record. Single-threaded, like the Store.
#ifndef QUELVO_CORE_APPOINTMENTS_NOTICE_ROUND_H_
#define QUELVO_CORE_APPOINTMENTS_NOTICE_ROUND_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/identity/caller.h"
#include "core/store/store_refs.h"

namespace quelvo::appointments {

inline constexpr char kBadRoundDateMessage[] = "La fecha no es válida.";
inline constexpr char kBadNoticeMarkMessage[] = "El aviso no es válido.";
inline constexpr char kBadRoundAppointmentsMessage[] =
    "La lista de turnos para avisar no es válida.";
// The most appointments one round over a list may name (a month's block of a busy professional).
inline constexpr size_t kMaxRoundAppointments = 2000;
inline constexpr char kNotYourAppointmentMessage[] = "No tenés permiso para ver ese turno.";
inline constexpr char kCancelledRowNote[] = "Cancelado — avisar cancelación";
inline constexpr char kNotYourMarkMessage[] =
    "Solo quien marcó el aviso o Administración pueden quitar la marca.";
inline constexpr char kNoSuchMarkMessage[] = "Esa marca ya no está.";

// The day's rows for `caller`. Without `isoDate`, the next date after today (within a year) that
// holds an appointment not cancelled, or tomorrow when there is none. Answers
//   {date, closed, total, done, unconfirmed, confirmationHours, rows: [row…]}
// `closed` names the day when the practice closed it (a holiday or a day it added), else null;
// with one row per appointment not cancelled, in start order (ties by id), per one cancelled by
// the practice whose patient was already sent another notice (they must be told), and per one
// the patient cancelled (their answer, which owes no notice):
//   {id, startsAt, time, endsAt, professionalId, typeId, patientName, professionalName, phone,
//    status, cancelled, reply, unconfirmed, note, missing, kind, subject, text, links, sent,
//    done, …the rest of noticeForAppointment}
// `reply` is replyOf the status ("Confirmó", "Canceló" or null); `unconfirmed` is isUnconfirmed
// by the practice's confirmationHoursBefore (answered as `confirmationHours`, 0 when not asked
// for), and `unconfirmed` at the top counts those rows. `note` is kCancelledRowNote, or
// "Día cerrado ({name}) — avisar cancelación" on a closed day, or "{blocked} — avisar
// cancelación" inside a block (those rows carry the cancellation), until the cancellation is
// sent (else null); `notes` say why a phone's buttons are missing (noticeForAppointment);
// `missing` says which of phone and e-mail the row lacks ("Sin teléfono", "Sin mail", "Sin
// teléfono ni mail", or null); `done` is whether the row's current notice kind was already sent
// (always, for a patient's own cancellation); `total` counts the rows that owe a notice and
// `done` those done. A professional sees their own professional's appointments (none without a
// linked record); administration and the front desk see all.
Value noticeList(const StoreRefs& db, const identity::Caller& caller,
                 const std::optional<std::string>& isoDate, int64_t nowMillis);

// The round over the appointments `appointmentIds` names, whatever their days ("Avisar a los N"
// of a block or a closed day): the same answer, `date` the first row's day (today without rows)
// and `closed` null. Ids of appointments that are gone or out of the caller's reach are left
// out; a list that is not of ids, or longer than kMaxRoundAppointments, is refused
// ("invalid-argument" kBadRoundAppointmentsMessage).
Value noticeListFor(const StoreRefs& db, const identity::Caller& caller,
                    const Array& appointmentIds, int64_t nowMillis);

struct NoticeMarkRequest {
  std::string appointmentId;
  std::string kind;     // "CONFIRMACION", "RECORDATORIO" or "CANCELACION"
  std::string channel;  // "WHATSAPP", "SMS" or "MAIL"
};

// Appends {id, kind, channel, at: now, byUid, byName} to the appointment's `noticesSent` in one
// commit and answers the appointment's labelled marks. A standing mark of the same kind and
// channel is the same notice sent again: nothing is written and the marks are answered as they
// are. Refuses a bad kind or channel
// ("invalid-argument" kBadNoticeMarkMessage), a missing appointment ("not-found"), and an
// appointment the caller may not see ("permission-denied" kNotYourAppointmentMessage: a
// professional outside a practice that works alone, for another professional's appointment).
Value markNoticeSent(const StoreRefs& db, const identity::Caller& caller,
                     const NoticeMarkRequest& request, int64_t nowMillis);

struct NoticeUnmarkRequest {
  std::string appointmentId;
  std::string markId;  // markId() of the standing mark
};

// "Quitar marca": takes back a standing mark, in one commit, keeping it in the list with
// {removedAt: now, removedByUid, removedByName}; answers the labelled marks. Only the mark's
// author or Administración ("permission-denied" kNotYourMarkMessage); a mark not standing is
// "not-found" kNoSuchMarkMessage; the appointment as for markNoticeSent.
Value removeNoticeMark(const StoreRefs& db, const identity::Caller& caller,
                       const NoticeUnmarkRequest& request, int64_t nowMillis);

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_NOTICE_ROUND_H_
