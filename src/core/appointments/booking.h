// Booking and cancellation: the only ways an appointment comes into being or is cancelled.
// Booking checks the request in a fixed order (data, permission, time, the professional and
// type, length, holiday, hours and blocks, overbook quota), then in one transaction checks the
// patient and the 5-minute slot locks and creates the appointment, its locks, its public link
// and an audit entry, all or nothing. Cancellation releases the locks in its own transaction.
// Single-threaded, like the Store.
#ifndef QUELVO_CORE_APPOINTMENTS_BOOKING_H_
#define QUELVO_CORE_APPOINTMENTS_BOOKING_H_

#include <cstdint>
#include <string_view>

#include "core/app/callable.h"
#include "core/store/server_db.h"

namespace quelvo::appointments {

// Administration and the front desk manage every professional's appointments; a professional
// only their own. Otherwise "permission-denied".
void assertCanManageAppointments(const app::Caller& caller, std::string_view professionalId);

// Request {professionalId, patientDni, startsAt (ISO 8601), typeId?, durationMin?, isOverbook?,
// reason?, source?}; `nowMillis` is the moment of booking. Answers {appointmentId, publicToken}.
Value bookAppointment(const ServerDb& db, const app::Caller& caller, const Map& request,
                      int64_t nowMillis);

// Request {appointmentId, reason?, byPatient?}. Answers null.
Value cancelAppointment(const ServerDb& db, const app::Caller& caller, const Map& request);

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_BOOKING_H_
