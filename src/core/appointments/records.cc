/*
 * Reads texts and names from stored documents and builds the small records kept beside an
 * appointment, whose creation and audit times are left for the server to fill in.
 */
#include "core/appointments/records.h"

namespace quelvo::appointments {

std::string storedText(const Map& document, std::string_view key) {
  const Value* value = document.find(key);
  return value != nullptr && value->isString() ? value->asString() : std::string();
}

// The separator is written even when a part is missing: a record with only the last name "Acosta"
// gives "Acosta, ", and one with neither name gives ", ", so the result is never empty.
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
