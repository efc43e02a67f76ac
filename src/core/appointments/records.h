// Where the appointment book keeps its documents, and the small records that travel with an
// appointment: its slot locks, its public link and the audit entries of booking and
// cancellation. Ids that come from a page are checked to be one path segment before they are
// put in a path, so no request can reach a document outside the collection it names.
// Pure functions; thread-safe.
#ifndef QUELVO_CORE_APPOINTMENTS_RECORDS_H_
#define QUELVO_CORE_APPOINTMENTS_RECORDS_H_

#include <string>
#include <string_view>

#include "core/store/value.h"

namespace quelvo::appointments {

inline constexpr std::string_view kPracticePath = "orgs/local";
inline constexpr std::string_view kAppointments = "orgs/local/appointments";
inline constexpr std::string_view kPatients = "orgs/local/patients";
inline constexpr std::string_view kProfessionals = "orgs/local/professionals";
inline constexpr std::string_view kAppointmentTypes = "orgs/local/appointmentTypes";
inline constexpr std::string_view kInsurers = "orgs/local/insurers";
inline constexpr std::string_view kExceptions = "orgs/local/exceptions";
inline constexpr std::string_view kSlotLocks = "orgs/local/slotLocks";
inline constexpr std::string_view kAuditLog = "orgs/local/auditLog";
inline constexpr std::string_view kPublicLinks = "publicLinks";
inline constexpr std::string_view kHolidays = "holidays";

// A non-empty id without "/": one path segment.
bool isDocumentId(std::string_view id);

// "{collection}/{id}"; the caller has checked the id with isDocumentId.
std::string documentPath(std::string_view collection, std::string_view id);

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
