// Availability: the free start times of one professional on one date for an appointment of a
// given length, as the new-appointment dialog offers them. Opening windows come from the
// schedule rules of the date and the stored extra hours; appointments that hold their time
// (neither cancelled nor overbooks) and blocks are busy; starts not after now are never offered.
// It only reads: booking checks everything again. Single-threaded, like the Store.
#ifndef QUELVO_CORE_APPOINTMENTS_AVAILABILITY_H_
#define QUELVO_CORE_APPOINTMENTS_AVAILABILITY_H_

#include <cstdint>

#include "core/store/server_db.h"

namespace quelvo::appointments {

// Request {professionalId, date (ISO), typeId?, durationMin?}. Answers {slots: [ISO starts with
// the zone's offset, ascending]} and, on a holiday, {slots: [], closedReason: "Feriado: …"}.
Value getAvailability(const ServerDb& db, const Map& request, int64_t nowMillis);

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_AVAILABILITY_H_
