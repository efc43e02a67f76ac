// Availability: the free start times of one professional on one date for an appointment of a
// given length, as the new-appointment dialog offers them. Opening windows come from the
// schedule rules of the date and the stored extra hours; appointments that hold their time
// (neither cancelled nor overbooks) and blocks are busy; starts not after now are never offered.
// It only reads: booking checks everything again. Single-threaded, like the Store.
#ifndef QUELVO_CORE_APPOINTMENTS_AVAILABILITY_H_
#define QUELVO_CORE_APPOINTMENTS_AVAILABILITY_H_

#include <cstdint>
#include <optional>
#include <string>

#include "core/base/checked_when_read.h"
#include "core/store/store_refs.h"

namespace quelvo::appointments {

inline constexpr char kBadAvailabilityRequest[] = "Profesional o fecha inválidos";
inline constexpr char kBadAvailabilityLength[] = "Tipo de turno o duración inválidos";

struct AvailabilityRequest {
  std::string professionalId;
  std::string date;  // ISO
  std::optional<std::string> typeId;
  // Read only when the type gives no length; 15 minutes when neither does.
  CheckedWhenRead<double> durationMin;
};

// Answers {slots: [ISO starts with the zone's offset, ascending]} and, on a holiday,
// {slots: [], closedReason: "Feriado: …"}. An empty professional or a date that is not a real
// ISO date is refused with kBadAvailabilityRequest.
Value getAvailability(const StoreRefs& db, const AvailabilityRequest& request, int64_t nowMillis);

// How far ahead the next day with a free start is looked for.
inline constexpr int kNextDaySearchDays = 60;

// The first date after `request.date`, within kNextDaySearchDays days, on which
// getAvailability offers a start: {date, slots}; or, when none does, {date: null, message}.
// The request is checked as getAvailability checks it.
Value nextAvailableDay(const StoreRefs& db, const AvailabilityRequest& request, int64_t nowMillis);

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_AVAILABILITY_H_
