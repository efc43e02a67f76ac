/*
 * Turns changes of an appointment's status into extra writes for the commit that makes them. The
 * store hands followStatusChanges the commit's changes and a lookup of documents; for an
 * appointment that is new or whose status differs, it answers one event write and, when an absence
 * begins or ends, an increment on the patient. Nothing is kept between calls. Paths below an
 * appointment are skipped, so the events written here lead to no further events.
 */
#include "core/appointments/change_trigger.h"

#include <functional>
#include <string>
#include <vector>

#include "core/appointments/records.h"
#include "core/appointments/status.h"
#include "core/base/random_ids.h"

namespace quelvo::appointments {
namespace {

// The id of "orgs/local/appointments/{id}" itself; empty for any other path (events included).
std::string_view appointmentIdOf(std::string_view path) {
  constexpr std::string_view kPrefix = "orgs/local/appointments/";
  if (!path.starts_with(kPrefix)) return {};
  const std::string_view id = path.substr(kPrefix.size());
  return isDocumentId(id) ? id : std::string_view();
}

// A status missing on both sides counts as unchanged; missing on one side only, as a change.
bool sameStatus(const Map& before, const Map& after) {
  const Value* was = before.find("status");
  const Value* is = after.find("status");
  if (was == nullptr || is == nullptr) return was == is;
  return valuesEqual(*was, *is);
}

Map eventRecord(const Map* before, const Map& after) {
  Map event;
  const std::string from = before != nullptr ? storedText(*before, "status") : std::string();
  // A new appointment has no earlier status, so its event carries no "from" at all rather than an
  // empty one.
  if (!from.empty()) event.set("from", from);
  const Value* to = after.find("status");
  event.set("to", to != nullptr ? *to : Value());
  const std::string actor = storedText(after, "updatedBy");
  if (!actor.empty()) event.set("actorUid", actor);
  event.set("actorKind", actor.empty() ? "SYSTEM" : "USER");
  event.set("at", FieldTransform::serverTimestamp());
  return event;
}

// The absence count follows the appointment in and out of "AUSENTE", for a patient on file as
// the commit leaves it.
void countAbsence(const std::function<DocumentPtr(const std::string&)>& current, const Map* before,
                  const Map& after, std::vector<Write>& writes) {
  const std::string dni = storedText(after, "patientDni");
  if (!isDocumentId(dni)) return;
  const std::string patientPath = documentPath(kPatients, dni);
  if (current(patientPath) == nullptr) return;
  const auto bump = [&](double by) {
    writes.push_back(
        Write::update(patientPath, {FieldUpdate{{"noShowCount"}, FieldTransform::increment(by)}}));
  };
  // Entering the absence adds one and leaving it takes one back. The caller has already dropped
  // unchanged statuses, so one change never does both.
  if (storedText(after, "status") == kAusente) bump(1);
  if (before != nullptr && storedText(*before, "status") == kAusente) bump(-1);
}

std::vector<Write> followStatusChanges(
    const std::vector<Change>& changes,
    const std::function<DocumentPtr(const std::string&)>& current) {
  std::vector<Write> writes;
  for (const Change& change : changes) {
    const std::string_view appointmentId = appointmentIdOf(change.path);
    // A deleted appointment has no `after`: it gets no event and leaves the count as it is.
    if (appointmentId.empty() || change.after == nullptr) continue;
    const Map* before = change.before.get();
    if (before != nullptr && sameStatus(*before, *change.after)) continue;
    writes.push_back(
        Write::set(change.path + "/events/" + autoId(), eventRecord(before, *change.after)));
    countAbsence(current, before, *change.after, writes);
  }
  return writes;
}

}  // namespace

std::function<void()> startAppointmentChangeTrigger(Store& store) {
  return store.addCompanion(followStatusChanges);
}

}  // namespace quelvo::appointments
