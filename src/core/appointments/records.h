// Where the appointment book keeps its documents, and the small records that travel with an
// appointment: its slot locks, its public link and the audit entries of booking and
// cancellation. Ids that come from a page are checked with isDocumentId (core/store/paths.h)
// before they are put in a path. Pure functions; thread-safe.
#ifndef QUELVO_CORE_APPOINTMENTS_RECORDS_H_
#define QUELVO_CORE_APPOINTMENTS_RECORDS_H_

#include <string>
#include <string_view>

#include "core/practice/collections.h"
#include "core/store/paths.h"
#include "core/store/value.h"

namespace quelvo::appointments {

// The practice's records that the appointment book reads.
using practice::kAppointmentTypes;
using practice::kInsurers;
using practice::kPracticePath;
using practice::kProfessionals;

inline constexpr std::string_view kAppointments = "orgs/local/appointments";
inline constexpr std::string_view kPatients = "orgs/local/patients";
inline constexpr std::string_view kExceptions = "orgs/local/exceptions";
inline constexpr std::string_view kSlotLocks = "orgs/local/slotLocks";
inline constexpr std::string_view kAuditLog = "orgs/local/auditLog";
inline constexpr std::string_view kPublicLinks = "publicLinks";
inline constexpr std::string_view kHolidays = "holidays";

// The refusal of a request that names no appointment.
inline constexpr char kNoAppointmentMessage[] = "Falta el turno";

// The text field of a stored document, or empty when it is missing or not a text.
std::string storedText(const Map& document, std::string_view key);

// The stored copy of a person's name: "{lastName}, {firstName}" of the record's fields.
std::string storedName(const Map& person);

// {appointmentId, createdAt: commit time}.
Map slotLockRecord(std::string_view appointmentId);
// {orgId: "local", appointmentId, expiresAt}.
Map publicLinkRecord(std::string_view appointmentId, int64_t expiresAtMillis);
// {uid, action, entity: "appointment", entityId, at: commit time}.
Map auditRecord(std::string_view uid, std::string_view action, std::string_view appointmentId);

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_RECORDS_H_
