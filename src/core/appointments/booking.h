// Booking and cancellation: the only ways an appointment comes into being or is cancelled.
// Booking checks the request in a fixed order (data, permission, time, the professional and
// type, length, holiday, hours and blocks, overbook quota, the patient and the 5-minute slot
// locks) and creates the appointment, its locks, its public link and an audit entry, all in one
// transaction: every check reads the state the commit writes on, also with other computers on
// one server. Cancellation releases the locks in its own transaction. Single-threaded, like the
// Store.
#ifndef QUELVO_CORE_APPOINTMENTS_BOOKING_H_
#define QUELVO_CORE_APPOINTMENTS_BOOKING_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/checked_when_read.h"
#include "core/identity/caller.h"
#include "core/store/store_refs.h"

namespace quelvo::appointments {

inline constexpr char kBookingMissingData[] = "Faltan datos: profesional, paciente u horario";

// The optional fields are checked at the step that reads them, so an earlier refusal (who may
// book, the time, the type) answers first and a type's length wins over a malformed one.
struct BookingRequest {
  std::string professionalId;
  std::string patientDni;
  std::string startsAt;  // ISO 8601
  CheckedWhenRead<std::string> typeId;
  CheckedWhenRead<double> durationMin;  // read only when the type gives no length
  CheckedWhenRead<bool> isOverbook;
  CheckedWhenRead<std::string> reason;
  CheckedWhenRead<std::string> source;  // the caller's role decides when absent
};

struct CancelRequest {
  std::string appointmentId;
  CheckedWhenRead<std::string> reason;
  CheckedWhenRead<bool> byPatient;
};

// Moving an appointment: the old one's professional, patient and type (or length) unless
// `professionalId` or `typeId` name others, booked at `startsAt`.
struct MoveRequest {
  std::string appointmentId;
  std::string startsAt;  // ISO 8601
  CheckedWhenRead<std::string> professionalId;
  CheckedWhenRead<std::string> typeId;
  CheckedWhenRead<bool> byPatient;
};

// Administration and the front desk manage every professional's appointments; a professional
// only their own. Otherwise "permission-denied".
void assertCanManageAppointments(const identity::Caller& caller, std::string_view professionalId);

// The patient's coverage as an appointment with the professional copies it: {insurerId,
// insurerName ("Particular" for a private patient), memberNumber and plan (null for a private
// patient), copay (the professional's amount for the insurer, or null)}.
Map appointmentCoverage(const Map& patient, const Map& professional);

// `nowMillis` is the moment of booking. Answers {appointmentId, publicToken}.
Value bookAppointment(const StoreRefs& db, const identity::Caller& caller,
                      const BookingRequest& booking, int64_t nowMillis);

// Answers null. The appointment is read, and who may cancel it checked, before the optional
// fields.
Value cancelAppointment(const StoreRefs& db, const identity::Caller& caller,
                        const CancelRequest& request);

// Books the new time and cancels the old appointment in one commit, or neither: the old one is
// checked as cancellation checks it, the new one as booking does; the old one's reason becomes
// "Reprogramado al {weekday d/M HH:mm}" and its `movedTo` the new one's id. Cells both times
// share change hands. Answers
// {appointmentId, publicToken} of the new appointment.
Value moveAppointment(const StoreRefs& db, const identity::Caller& caller,
                      const MoveRequest& request, int64_t nowMillis);

// --- One booking's or cancellation's steps inside a caller's own transaction ---
// A series, a move of a series and a time given from the waiting list write several appointments
// (and more) in one commit; each appointment is checked by exactly the steps a single booking or
// cancellation takes, on the state the transaction's section sees.

// Every check of `request` as bookAppointment makes it — the request, who may book, the time,
// the professional and type, length, holiday, hours and blocks, overbook quota, the patient and
// the slot locks — without writing anything; throws the refusal bookAppointment would answer. A
// lock in `released` (cells given up in the same commit) counts as free.
void checkBookingIn(const StoreRefs& db, Transaction& transaction, const identity::Caller& caller,
                    const BookingRequest& request, int64_t nowMillis,
                    const std::vector<std::string>& released = {});

// The same checks, then queues the appointment (with `extraFields` added to its record), its
// locks (overwriting those in `released`), its public link and its audit entry on
// `transaction`. Answers {appointmentId, publicToken, lockIds}.
Value queueBookingIn(const StoreRefs& db, Transaction& transaction, const identity::Caller& caller,
                     const BookingRequest& request, int64_t nowMillis,
                     const std::vector<std::string>& released = {}, const Map& extraFields = {});

// Checks the stored appointment `appointmentId` as cancellation does (it exists, who may cancel
// it, its status) and queues its cancellation on `transaction`: its locks deleted except those
// in `kept`, its reason, `movedTo` when it is the old half of a move, and the audit entry.
// Answers the lock ids it held.
std::vector<std::string> queueCancellationIn(const StoreRefs& db, Transaction& transaction,
                                             const identity::Caller& caller,
                                             const std::string& appointmentId,
                                             const std::optional<std::string>& reason,
                                             bool byPatient, const std::vector<std::string>& kept,
                                             const std::string& movedTo = {});

// A commit of a booking that fails because a lock it creates exists already (another computer
// took the cell after the reads) is "already-exists" "El horario ya está ocupado"; anything else
// passes as it is.
[[noreturn]] void rethrowBookingFailure(const StoreError& error);

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_BOOKING_H_
