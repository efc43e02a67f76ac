// Replies: what a patient answered about an appointment, as the front desk recorded it — "Confirmó"
// (the status CONFIRMADO), "Canceló" (cancelled by the patient) or nothing yet — and the practice's
// point after which an appointment still without an answer counts as unconfirmed
// (`settings.confirmationHoursBefore` hours before its start; 0 or absent: never). Nothing here
// changes an appointment: an unconfirmed one is only shown as such. Pure functions; thread-safe.
#ifndef QUELVO_CORE_APPOINTMENTS_REPLIES_H_
#define QUELVO_CORE_APPOINTMENTS_REPLIES_H_

#include <cstdint>
#include <string_view>

#include "core/store/value.h"

namespace quelvo::appointments {

inline constexpr char kConfirmedReply[] = "Confirmó";
inline constexpr char kCancelledReply[] = "Canceló";
inline constexpr char kUnconfirmedLabel[] = "Sin confirmar";

// "Confirmó", "Canceló", or null when the patient has not answered.
Value replyOf(std::string_view status);

// The practice document's `settings.confirmationHoursBefore`: 0 when absent, not a number or
// not above 0.
double confirmationHoursBefore(const Map& practice);

// Whether an appointment in `status` starting at `startsAtMillis` is still unanswered past the
// practice's point: booked only (not confirmed, cancelled, arrived or absent), `hoursBefore`
// above 0, and now at or after that many hours before the start but before the start itself.
bool isUnconfirmed(std::string_view status, int64_t startsAtMillis, double hoursBefore,
                   int64_t nowMillis);

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_REPLIES_H_
