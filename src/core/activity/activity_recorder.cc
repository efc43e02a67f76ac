/*
 * Turns the changes of a commit into activities and adds them to that same commit as chained
 * entries. Activities come from three sources: changes made inside a member's scope, notes left by
 * callers, and activities attached to one commit. extraWrites gathers them, numbers and hashes
 * them after the current head, and returns the entries with the new head; finished then drops the
 * notes it took or puts them back. A scope's end commits the notes still waiting that may stand
 * alone. The helpers at the bottom reach the recorder through the store's commit hook.
 */
#include "core/activity/activity_recorder.h"

#include <algorithm>
#include <iostream>
#include <utility>

#include "core/store/json.h"
#include "core/store/paths.h"

namespace quelvo::activity {
namespace {

constexpr std::string_view kPractice = kPracticeRecord;
constexpr std::string_view kMembers = kMemberRecords;
constexpr std::string_view kPatients = kPatientRecords;
constexpr std::string_view kAppointments = kAppointmentRecords;
constexpr std::string_view kPayments = kPaymentRecords;
constexpr std::string_view kCashCloses = kCashCloseRecords;
struct Catalog {
  std::string_view collection;
  std::string_view kind;
};
constexpr Catalog kCatalogs[] = {{kProfessionalRecords, "professional"},
                                 {kInsurerRecords, "insurer"},
                                 {kAppointmentTypeRecords, "appointmentType"}};

// Fields that follow from others (a patient's search words) or that the program keeps by
// itself (an absence count, who touched a record last): a change of only these is not an act.
bool isDerivedField(std::string_view collection, std::string_view field) {
  if (field == "updatedAt" || field == "updatedBy") return true;
  if (collection == kPatients) return field == "searchTokens" || field == "noShowCount";
  // An appointment's lines of its payments repeat the payments, which are recorded themselves.
  if (collection == kAppointments) return field == "payments";
  return false;
}

// Splits at the last slash, leaving the collection empty when there is none. Both parts are views
// into `path`, so they live only as long as its text.
std::pair<std::string_view, std::string_view> splitPath(std::string_view path) {
  size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {std::string_view(), path};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

std::string textField(const DocumentPtr& document, std::string_view field) {
  if (document == nullptr) return std::string();
  const Value* value = document->find(field);
  return value != nullptr && value->isString() ? value->asString() : std::string();
}

// {before: {field: old}, after: {field: new}} of the top-level fields that differ; a field
// missing on one side is null there.
Map changedFields(std::string_view collection, const Map& before, const Map& after) {
  Map was;
  Map now;
  auto note = [&](const std::string& field) {
    // A field present in both documents comes up in both loops; once noted it is skipped, so the
    // second loop in effect adds only fields the old document lacked.
    if (isDerivedField(collection, field) || was.contains(field)) return;
    const Value* old = before.find(field);
    const Value* fresh = after.find(field);
    if (old != nullptr && fresh != nullptr && valuesEqual(*old, *fresh)) return;
    // Both maps get the same keys, null standing for a missing side. That is why changed() need
    // look only at "before", and why an empty `was` means nothing worth recording differs.
    was.set(field, old != nullptr ? *old : Value(nullptr));
    now.set(field, fresh != nullptr ? *fresh : Value(nullptr));
  };
  for (const auto& [field, value] : before) note(field);
  for (const auto& [field, value] : after) note(field);
  if (was.empty()) return Map();
  return Map{{"before", Value(std::move(was))}, {"after", Value(std::move(now))}};
}

bool changed(const Map& fields, std::string_view field) {
  const Value* before = fields.find("before");
  return before != nullptr && before->isMap() && before->asMap().contains(field);
}

// Gives null for a field that did not change as well as for one that was removed, so callers check
// the type before reading the value.
Value afterValue(const Map& fields, std::string_view field) {
  const Value* after = fields.find("after");
  const Value* value = after != nullptr && after->isMap() ? after->asMap().find(field) : nullptr;
  return value != nullptr ? *value : Value(nullptr);
}

bool isCancelledStatus(const Value& status) {
  return status.isString() && (status.asString() == "CANCELADO_PACIENTE" ||
                               status.asString() == "CANCELADO_CONSULTORIO");
}

// The action of an appointment's update: what a person would call it.
std::string appointmentAction(const Map& fields) {
  // The order decides when several fields change at once: a cancellation that also alters startsAt
  // is still "appointment.cancel", and a new time together with a new plan is a move, not
  // coverage.
  if (changed(fields, "status")) {
    return isCancelledStatus(afterValue(fields, "status")) ? "appointment.cancel"
                                                           : "appointment.status";
  }
  if (changed(fields, "startsAt") || changed(fields, "professionalId")) return "appointment.move";
  for (const char* field : {"orderNumber", "token", "authorization", "memberNumber", "plan"}) {
    if (changed(fields, field)) return "appointment.coverage";
  }
  return "appointment.update";
}

std::string memberAction(const Map& fields) {
  if (changed(fields, "role")) return "member.role";
  if (changed(fields, "active")) {
    // A removed "active" field comes back as null and so counts as a deactivation; only an
    // explicit true activates.
    const Value active = afterValue(fields, "active");
    return active.isBool() && active.asBool() ? "member.activate" : "member.deactivate";
  }
  return "member.update";
}

// The activity one change stands for, if it is a person's act.
std::optional<Activity> activityOf(const Change& change) {
  // Both names are views into change.path, which outlives this call.
  auto [collection, id] = splitPath(change.path);
  if (change.before == nullptr && change.after == nullptr)
    return std::nullopt;  // nothing was there
  const bool created = change.before == nullptr;
  const bool removed = change.after == nullptr;
  Activity activity;
  activity.record = change.path;
  // The shape of the details depends on the act: an update holds {before, after}, a creation the
  // chosen fields directly (a catalog's whole document under "after"), and a removal nothing.
  Map fields;
  if (!created && !removed) {
    fields = changedFields(collection, *change.before, *change.after);
    // An update that touched only derived fields ends here, so saving a patient's new searchTokens
    // leaves no entry.
    if (fields.empty()) return std::nullopt;
  }

  if (change.path == kPractice) {
    if (created) return std::nullopt;  // setup makes it; its settings changes are recorded
    activity.action = "practice.settings";
  } else if (collection == kPatients) {
    // A patient's document id serves as the DNI, so it is known even when the document has been
    // removed.
    activity.patientDni = std::string(id);
    activity.action = created ? "patient.create" : removed ? "patient.delete" : "patient.update";
  } else if (collection == kAppointments) {
    // A removed appointment has no `after`, so its patient is read from the document as it was.
    activity.patientDni = textField(change.after ? change.after : change.before, "patientDni");
    if (created) {
      activity.action = "appointment.create";
      for (const char* field : {"professionalId", "startsAt", "isOverbook", "status"}) {
        // Fields the new document lacks are left out rather than noted as null.
        if (const Value* value = change.after->find(field)) fields.set(field, *value);
      }
    } else {
      activity.action = removed ? "appointment.delete" : appointmentAction(fields);
    }
  } else if (collection == kPayments) {
    const DocumentPtr& payment = change.after ? change.after : change.before;
    activity.patientDni = textField(payment, "patientDni");
    if (created) {
      activity.action = "payment.create";
      for (const char* field : {"appointmentId", "amountCents", "method", "note", "localDate"}) {
        if (const Value* value = change.after->find(field)) fields.set(field, *value);
      }
    } else {
      // Only a change of "voided" to true is a void; setting it back to false is an update. For a
      // removal `fields` is empty, so this is null and `removed` decides.
      const Value voided = afterValue(fields, "voided");
      activity.action = removed                              ? "payment.delete"
                        : voided.isBool() && voided.asBool() ? "payment.void"
                                                             : "payment.update";
    }
  } else if (collection == kCashCloses) {
    activity.action = created ? "cash.close" : removed ? "cash.delete" : "cash.update";
    if (created) {
      for (const char* field : {"date", "countedCents", "expectedCents", "differenceCents"}) {
        if (const Value* value = change.after->find(field)) fields.set(field, *value);
      }
    }
  } else if (collection == kMembers) {
    if (created) {
      activity.action = "member.create";
      for (const char* field : {"fullName", "role", "professionalId"}) {
        if (const Value* value = change.after->find(field)) fields.set(field, *value);
      }
    } else {
      activity.action = removed ? "member.delete" : memberAction(fields);
    }
  } else {
    const Catalog* catalog = nullptr;
    for (const Catalog& each : kCatalogs) {
      if (collection == each.collection) catalog = &each;
    }
    // Changes in any other collection are not acts. The activity log's own entries and head fall
    // here too, so they never produce entries about themselves.
    if (catalog == nullptr) return std::nullopt;
    activity.action = "catalog." + std::string(catalog->kind) +
                      (created   ? ".create"
                       : removed ? ".delete"
                                 : ".update");
    // Catalog records are kept whole on creation, under the same "after" key an update uses.
    if (created) fields.set("after", Value(*change.after));
  }
  activity.details = std::move(fields);
  return activity;
}

std::string memberName(const Store& store, const std::string& memberId) {
  // The program itself has no member id, so its entries get an empty name without a lookup; so
  // does an id that is not a valid document id.
  if (memberId.empty() || !isDocumentId(memberId)) return std::string();
  return textField(store.get(documentPath(kMembers, memberId)), "fullName");
}

}  // namespace

// A move is one commit that cancels an appointment and books its patient again: one act.
void joinMove(std::vector<Activity>& activities, const std::vector<Change>& changes) {
  // Finds the first activity of an action; the end iterator means the commit had none.
  auto find = [&](std::string_view action) {
    return std::find_if(activities.begin(), activities.end(),
                        [&](const Activity& a) { return a.action == action; });
  };
  auto created = find("appointment.create");
  auto cancelled = find("appointment.cancel");
  // Both halves must be about the same patient. Otherwise they stay two separate acts.
  if (created == activities.end() || cancelled == activities.end() ||
      created->patientDni != cancelled->patientDni) {
    return;
  }
  // The cancel activity holds only the fields that changed, usually the status, so the old
  // professional and time must come from the change's full `before` document.
  DocumentPtr old;
  for (const Change& change : changes) {
    if (change.path == cancelled->record) old = change.before;
  }
  Map was;
  for (const char* field : {"professionalId", "startsAt"}) {
    const Value* value = old ? old->find(field) : nullptr;
    was.set(field, value != nullptr ? *value : Value(nullptr));
  }
  // Cancelling A1 and booking A2 becomes one "appointment.move" whose record is A2, with "from"
  // naming A1. The creation's details are copied into "after" here, before they are replaced
  // below.
  Map details{{"from", Value(cancelled->record)},
              {"before", Value(std::move(was))},
              {"after", Value(created->details)}};
  created->action = "appointment.move";
  created->details = std::move(details);
  // Erased last: removing an element of a vector can invalidate `created` as well as `cancelled`.
  activities.erase(cancelled);
}

std::vector<Activity> activitiesOf(const std::vector<Change>& changes,
                                   const std::string& memberId) {
  std::vector<Activity> activities;
  for (const Change& change : changes) {
    if (std::optional<Activity> activity = activityOf(change)) {
      activity->memberId = memberId;
      activities.push_back(std::move(*activity));
    }
  }
  // Joined only once every change has been turned into an activity, since the cancellation and the
  // booking may come in either order.
  joinMove(activities, changes);
  return activities;
}

ActivityRecorder& ActivityRecorder::attachTo(Store& store) {
  auto recorder = std::make_shared<ActivityRecorder>();
  // Taken before the pointer is moved into the store. The store then shares ownership, so the
  // reference is good while the hook stays installed.
  ActivityRecorder& installed = *recorder;
  store.setCommitHook(std::move(recorder));
  return installed;
}

ActivityRecorder* ActivityRecorder::of(const Store& store) {
  // Null when the store has no hook or one of another type; callers must check.
  return dynamic_cast<ActivityRecorder*>(store.commitHook());
}

void ActivityRecorder::beginScope(std::string memberId) {
  scope_ = std::move(memberId);
  notes_.clear();
}

void ActivityRecorder::endScope(Store& store) {
  // Notes meant for the next commit lose their purpose if none came, so they are dropped. Those
  // from note() are still owed an entry.
  std::erase_if(notes_, [](const Note& note) { return !note.alone; });
  scope_.reset();
  if (notes_.empty()) return;
  try {
    // A commit without writes of its own still reaches extraWrites, which turns the remaining
    // notes into entries.
    store.commit({});
  } catch (const std::exception& e) {
    // The failure is only reported, not thrown. finished(false) may have put the notes back, and
    // the clear below keeps them from reaching a later scope.
    std::cerr << "quelvo: no se pudo guardar el registro de actividad: " << e.what() << '\n';
  }
  notes_.clear();
}

// Unlike endScope, this writes nothing: waiting notes and attached activities are discarded.
void ActivityRecorder::dropScope() {
  scope_.reset();
  notes_.clear();
  attached_.clear();
}

// The flag marks a note that may be recorded without any other write; endScope keeps only these.
void ActivityRecorder::note(Activity activity) { notes_.push_back({std::move(activity), true}); }

void ActivityRecorder::noteForNextCommit(Activity activity) {
  notes_.push_back({std::move(activity), false});
}

void ActivityRecorder::attachToCommit(std::vector<Activity> activities) {
  // Replaces what was attached before rather than adding to it.
  attached_ = std::move(activities);
}

std::vector<Write> ActivityRecorder::extraWrites(const Store& store,
                                                 const std::vector<Change>& changes) {
  std::vector<Activity> activities;
  // Changes are turned into activities only inside a scope. Outside one, just the notes and
  // attached activities are recorded.
  if (scope_) activities = activitiesOf(changes, *scope_);
  // Copied, not moved, so that the originals survive if a read below throws.
  for (const Note& note : notes_) activities.push_back(note.activity);
  for (const Activity& activity : attached_) activities.push_back(activity);
  // With nothing to record, the commit gains no writes and the head stays as it is.
  if (activities.empty()) return {};

  // Every read comes before anything is taken: a read may end the section (SectionOutdated, when
  // it guessed and had to ask the server), which then runs again with the notes still here.
  ChainHead head = headFromDocument(store.get(kChainHeadPath).get());
  for (Activity& activity : activities) {
    // The id must be settled first, since the name is looked up by it.
    if (activity.memberId.empty() && scope_) activity.memberId = *scope_;
    if (activity.memberName.empty()) activity.memberName = memberName(store, activity.memberId);
  }
  // Held until finished() tells whether the commit was stored.
  taken_ = std::move(notes_);
  notes_.clear();
  attached_.clear();

  // Entries of one commit share one time; their numbers give the order.
  const int64_t at = store.clock().nowMillis();
  std::vector<Write> writes;
  writes.reserve(activities.size() + 1);
  for (const Activity& activity : activities) {
    // With the head at 41 and two activities, this writes entries 42 and 43. Entry 43 holds the
    // hash of 42, and the head ends as 43 with its own hash.
    const int64_t n = head.n + 1;
    Map entry = entryDocument(activity, n, head.hash, at);
    // The hash is of the encoded text because the verification hashes the rows as stored: both
    // must be the same bytes. It is also taken before the entry is moved into its write.
    head = {n, entryHash(encodeDocument(entry))};
    writes.push_back(Write::createAtNewPath(entryPath(n, head.hash), std::move(entry)));
  }
  // One head write covers the whole batch, in the same commit as the entries, so the number and
  // hash it holds are those of the last one.
  writes.push_back(Write::set(std::string(kChainHeadPath), headDocument(head)));
  return writes;
}

void ActivityRecorder::finished(bool stored) {
  if (!stored) {
    // Offered again: the section may run once more, or the scope's end records them alone.
    for (Note& note : notes_) taken_.push_back(std::move(note));
    // The notes taken go ahead of those added since, so the order in which they were noted is
    // kept.
    notes_ = std::move(taken_);
  }
  taken_.clear();
}

void declareActivityLayout(Store& store) { store.serveOnDemand(std::string(kActivityLog)); }

void record(Store& store, Activity activity) {
  ActivityRecorder* recorder = ActivityRecorder::of(store);
  // A store without a recorder keeps no activity, and the call does nothing.
  if (recorder == nullptr) return;
  // An activity that names nobody is credited to the recorder's current actor.
  if (activity.memberId.empty()) activity.memberId = recorder->actor();
  recorder->note(std::move(activity));
  // Inside a scope or a section the note waits for the commit to come, or for the scope's end.
  // Elsewhere nothing else would carry it, so it is committed at once.
  if (!recorder->inScope() && !store.inSection()) store.commit({});
}

void recordWithCommit(Store& store, std::vector<Activity> activities) {
  if (ActivityRecorder* recorder = ActivityRecorder::of(store)) {
    // Nothing is committed here: the caller's own commit must follow, and its entries are stored
    // along with it.
    recorder->attachToCommit(std::move(activities));
  }
}

// For callers that have a backend but no open store. The temporary store has no scope or section,
// so record() commits the entry before returning, and a failed commit throws to the caller.
void recordInto(StoreBackend& backend, const Clock& clock, Activity activity) {
  Store store(clock);
  declareActivityLayout(store);
  store.open(backend);
  ActivityRecorder::attachTo(store);
  record(store, std::move(activity));
}

}  // namespace quelvo::activity
