#include "core/appointments/records.h"

#include "core/appointments/form_input.h"

namespace quelvo::appointments {

std::string storedName(const Map& person) {
  return storedText(person, "lastName") + ", " + storedText(person, "firstName");
}

Map slotLockRecord(std::string_view appointmentId) {
  return Map{{"appointmentId", appointmentId}, {"createdAt", FieldTransform::serverTimestamp()}};
}

Map publicLinkRecord(std::string_view appointmentId, int64_t expiresAtMillis) {
  return Map{{"orgId", "local"},
             {"appointmentId", appointmentId},
             {"expiresAt", Timestamp::fromMillis(static_cast<double>(expiresAtMillis))}};
}

Map auditRecord(std::string_view uid, std::string_view action, std::string_view appointmentId) {
  return Map{{"uid", uid},
             {"action", action},
             {"entity", "appointment"},
             {"entityId", appointmentId},
             {"at", FieldTransform::serverTimestamp()}};
}

}  // namespace quelvo::appointments
