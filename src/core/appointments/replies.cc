/*
 * Works out from an appointment's status, the practice's settings and the given clock what to show
 * of a patient's answer, with no state of its own; the hours that confirmationHoursBefore reads
 * are meant for isUnconfirmed.
 */
#include "core/appointments/replies.h"

#include <cmath>

#include "core/appointments/status.h"

namespace quelvo::appointments {

Value replyOf(std::string_view status) {
  if (status == kConfirmado) return kConfirmedReply;
  if (status == kCanceladoPaciente) return kCancelledReply;
  return Value();
}

double confirmationHoursBefore(const Map& practice) {
  const Value* settings = practice.find("settings");
  if (settings == nullptr || !settings->isMap()) return 0;
  const Value* hours = settings->asMap().find("confirmationHoursBefore");
  // NaN and infinity read as 0, since neither could be rounded to a deadline.
  if (hours == nullptr || !hours->isNumber() || !std::isfinite(hours->asNumber())) return 0;
  return hours->asNumber() > 0 ? hours->asNumber() : 0;
}

bool isUnconfirmed(std::string_view status, int64_t startsAtMillis, double hoursBefore,
                   int64_t nowMillis) {
  if (status != kReservado || hoursBefore <= 0) return false;
  // 1.5 hours puts the deadline 5,400,000 ms before the start.
  const auto deadline = startsAtMillis - std::llround(hoursBefore * 60 * 60 * 1000);
  return nowMillis >= deadline && nowMillis < startsAtMillis;
}

}  // namespace quelvo::appointments
