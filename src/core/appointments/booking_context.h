// Booking context: the reads that availability and booking share. The practice, professional
// and appointment type a request names (refused in a fixed order when one is missing), the
// stored schedule exceptions that touch an interval, the professional's appointments of one
// day, and the holiday name of a date. Reads only; single-threaded, like the Store.
#ifndef QUELVO_CORE_APPOINTMENTS_BOOKING_CONTEXT_H_
#define QUELVO_CORE_APPOINTMENTS_BOOKING_CONTEXT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/appointments/schedule.h"
#include "core/store/store_refs.h"

namespace quelvo::appointments {

struct BookingContext {
  DocumentPtr practice;
  std::string professionalId;
  DocumentPtr professional;
  std::vector<ScheduleRule> schedule;  // the professional's rules, in stored order
  std::string typeId;                  // empty when no type was named
  DocumentPtr type;                    // null when no type was named
};

// Reads the practice, the professional and (for a non-empty `typeId`) the type, then refuses:
// "not-found" "Consultorio inexistente", "not-found" "Profesional inexistente",
// "failed-precondition" "El profesional está inactivo", "not-found" "Tipo de turno inexistente".
BookingContext loadBookingContext(const StoreRefs& db, std::string_view professionalId,
                                  std::string_view typeId);

// A stored schedule exception: extra opening hours ("EXTRA") or a block (any other kind).
struct ScheduleException {
  std::string id;
  std::string kind;
  int64_t startMillis = 0;
  int64_t endMillis = 0;
  std::string reason;

  bool isExtra() const { return kind == "EXTRA"; }
};

// The exceptions ending after `fromMillis` and starting before `toMillis` that concern the
// professional or every professional (no or empty `professionalId`), in id order. Exceptions
// whose times are not Timestamps are ignored.
std::vector<ScheduleException> exceptionsOverlapping(const StoreRefs& db,
                                                     std::string_view professionalId,
                                                     int64_t fromMillis, int64_t toMillis);

// The professional's appointments whose `localDate` is the ISO date, in id order.
QueryResult appointmentsOfDay(const StoreRefs& db, std::string_view professionalId,
                              std::string_view isoDate);

// The holiday stored in "holidays/{year}" for the ISO date (a national holiday the practice
// does not work, or a day it added); nothing on a working day or when the year has no document.
std::optional<std::string> holidayName(const StoreRefs& db, std::string_view isoDate);

// The instant held by a Timestamp field, or nothing.
std::optional<int64_t> timestampField(const Map& document, std::string_view key);

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_BOOKING_CONTEXT_H_
