/*
 * Decides what a caller may read. A Reach is a snapshot of the caller and of whether the practice
 * works alone; its methods answer for one professional, appointment, waitlist entry or patient.
 * Collections are first sorted into a Place, from which collectionAccess answers for a collection
 * as a whole and readsDocument for one document in it. The two switches have to agree: where the
 * first answers kEachDocument, the second holds the actual rule.
 */
#include "core/identity/reach.h"

#include <vector>

#include "core/identity/member.h"
#include "core/store/paths.h"
#include "core/store/query.h"

namespace quelvo::identity {
namespace {

// Where a collection sits in the table of reads.
enum class Place {
  kMembers,
  kCatalog,  // professionals, insurers, appointment types, holidays: any member's
  kAppointments,
  kPatients,
  kWaitlist,
  kCalls,  // the waiting room's screen: read signed out too
  kOtherPractice,
  // The fallback for a collection that placeOf does not recognise; it is refused to everyone,
  // administrators included, so a new collection stays unreadable until it is given a place.
  kUnlisted,
};

// orgs/{id}… with an id other than this practice's.
bool isOtherPractice(std::string_view path) {
  const std::vector<std::string> segments = pathSegments(path);
  return segments.size() >= 2 && segments[0] == "orgs" && segments[1] != "local";
}

Place placeOf(std::string_view collection) {
  if (collection == kMembers) return Place::kMembers;
  if (collection == kProfessionals || collection == kInsurersCollection ||
      collection == kAppointmentTypesCollection || collection == kHolidaysCollection ||
      collection == kExceptionsCollection) {
    return Place::kCatalog;
  }
  if (collection == kWaitlistCollection) return Place::kWaitlist;
  if (collection == kCallsCollection) return Place::kCalls;
  if (collection == kAppointmentsCollection) return Place::kAppointments;
  if (collection == kPatientsCollection) return Place::kPatients;
  if (isOtherPractice(collection)) return Place::kOtherPractice;
  return Place::kUnlisted;
}

std::string textField(const Map& document, std::string_view key) {
  const Value* value = document.find(key);
  return value != nullptr && value->isString() ? value->asString() : std::string();
}

}  // namespace

// A missing document, a missing setting or a value of the wrong type all count as false, which
// gives professionals the narrower reach.
bool practiceWorksAlone(const Store& store) {
  const DocumentPtr practice = store.get(kPracticeDocument);
  if (practice == nullptr) return false;
  const Value* settings = practice->find("settings");
  if (settings == nullptr || !settings->isMap()) return false;
  const Value* alone = settings->asMap().find("soloProfesional");
  return alone != nullptr && alone->isBool() && alone->asBool();
}

// The caller and the setting are copied, so a Reach does not follow later changes of role or
// settings; a new one has to be made.
Reach Reach::of(const Store& store, const Caller& caller) {
  Reach reach;
  reach.caller_ = caller;
  reach.worksAlone_ = practiceWorksAlone(store);
  return reach;
}

Reach Reach::ofMember(const Store& store, std::string_view memberId) {
  if (memberId.empty()) return signedOut();
  std::optional<Caller> caller = activeCaller(store, memberId);
  return caller ? of(store, *caller) : signedOut();
}

bool Reach::isAdmin() const { return caller_ && caller_->role == kRoleAdmin; }

bool Reach::seesEveryProfessional() const {
  if (!caller_) return false;
  const std::string& role = caller_->role;
  return role == kRoleAdmin || role == kRoleFrontDesk || (role == kRoleProfessional && worksAlone_);
}

// Has three kinds of answer: nothing means no restriction, an id means that professional alone,
// and an empty text means no professional at all. The last is the answer for a signed-out caller,
// an unknown role, or a professional user without a linked professional.
std::optional<std::string> Reach::onlyProfessional() const {
  if (seesEveryProfessional()) return std::nullopt;
  if (!caller_ || caller_->role != kRoleProfessional) return std::string();
  return caller_->professionalId.value_or(std::string());
}

// Differs from onlyProfessional in one case: a professional user in a practice that works alone
// sees everyone there, but here still gets their own id.
std::optional<std::string> Reach::ownAgenda() const {
  if (caller_ && caller_->role != kRoleProfessional && seesEveryProfessional()) return std::nullopt;
  if (!caller_ || caller_->role != kRoleProfessional) return std::string();
  return caller_->professionalId.value_or(std::string());
}

bool Reach::seesProfessional(std::string_view professionalId) const {
  const std::optional<std::string> only = onlyProfessional();
  // The empty text is ruled out before comparing; otherwise a caller with no professional would
  // match an appointment whose professionalId is missing, since textField reads that as empty too.
  return !only || (!only->empty() && *only == professionalId);
}

bool Reach::seesAppointment(const Map& appointment) const {
  return seesProfessional(textField(appointment, "professionalId"));
}

bool Reach::seesWaitlistEntry(const Map& entry) const {
  if (seesEveryProfessional()) return true;
  const std::string professionalId = textField(entry, "professionalId");
  // An entry that names no professional is therefore visible only to callers who see every
  // professional.
  return !professionalId.empty() && seesProfessional(professionalId);
}

// A restricted caller reaches a patient through appointments: one that joins this dni with the
// caller's professional is enough, hence the limit of 1. This costs a store query for each patient
// checked.
bool Reach::seesPatient(const Store& store, std::string_view dni) const {
  const std::optional<std::string> only = onlyProfessional();
  if (!only) return true;
  if (only->empty() || dni.empty()) return false;
  QuerySpec own;
  own.collection = std::string(kAppointmentsCollection);
  own.filters = {{"patientDni", "==", Value(std::string(dni))},
                 {"professionalId", "==", Value(*only)}};
  own.limit = 1;
  return !store.query(own).empty();
}

// The works-alone setting plays no part here: a professional user in such a practice sees every
// appointment but changes only those of their own professional.
bool changesAppointmentsOf(const Caller& caller, std::string_view professionalId) {
  if (caller.role == kRoleAdmin || caller.role == kRoleFrontDesk) return true;
  return caller.role == kRoleProfessional && caller.professionalId &&
         !caller.professionalId->empty() && *caller.professionalId == professionalId;
}

bool Reach::changesAppointmentsOf(std::string_view professionalId) const {
  return caller_ && identity::changesAppointmentsOf(*caller_, professionalId);
}

// Holds every input the decisions use, so two equal keys mean the same reach. Member m1 linked to
// p7 gives "m1|role|p7|solo" when the practice works alone and "m1|role|p7|" when not; signed out
// gives the empty text, which no signed-in key can equal because of its separators.
std::string Reach::key() const {
  if (!caller_) return std::string();
  std::string key = caller_->uid;
  key += '|';
  key += caller_->role;
  key += '|';
  key += caller_->professionalId.value_or(std::string());
  key += worksAlone_ ? "|solo" : "|";
  return key;
}

ReadAccess collectionAccess(const Reach& reach, std::string_view collectionPath) {
  const Place place = placeOf(collectionPath);
  // These three answers come before the sign-in check because they do not depend on the caller;
  // moving the calls below it would close the waiting room's screen to a signed-out page.
  if (place == Place::kOtherPractice) return ReadAccess::kNothingThere;
  if (place == Place::kUnlisted) return ReadAccess::kNever;
  if (place == Place::kCalls) return ReadAccess::kWhole;
  if (!reach.signedIn()) return ReadAccess::kNotNow;
  switch (place) {
    case Place::kMembers:
      return reach.isAdmin() ? ReadAccess::kWhole : ReadAccess::kEachDocument;
    case Place::kCatalog:
      return ReadAccess::kWhole;
    case Place::kAppointments:
    case Place::kPatients:
    case Place::kWaitlist:
      return reach.seesEveryProfessional() ? ReadAccess::kWhole : ReadAccess::kEachDocument;
    // Already answered above; the case is listed so that the switch names every Place.
    case Place::kCalls:
      return ReadAccess::kWhole;
    case Place::kOtherPractice:
    case Place::kUnlisted:
      break;
  }
  return ReadAccess::kNever;
}

bool readsDocument(const Store& store, const Reach& reach, std::string_view collectionPath,
                   std::string_view id, const Map& document) {
  switch (placeOf(collectionPath)) {
    case Place::kMembers:
      return reach.isAdmin() || reach.isMember(id);
    case Place::kCatalog:
      return reach.signedIn();
    case Place::kAppointments:
      return reach.signedIn() && reach.seesAppointment(document);
    case Place::kPatients:
      // The document id serves as the dni, so this rule relies on patients being stored under it.
      return reach.signedIn() && reach.seesPatient(store, id);
    case Place::kWaitlist:
      return reach.signedIn() && reach.seesWaitlistEntry(document);
    case Place::kCalls:
      return true;
    case Place::kOtherPractice:
    case Place::kUnlisted:
      break;
  }
  return false;
}

ReadAccess documentPathAccess(const Reach& reach, std::string_view path) {
  // The practice's own document is readable signed out as well, so it is answered before any rule
  // that looks at the caller.
  if (path == kPracticeDocument) return ReadAccess::kWhole;
  // Tested on the full path, not the parent: "orgs/x" names another practice, but its parent
  // "orgs" has a single segment and would be taken for an unlisted collection.
  if (isOtherPractice(path)) return ReadAccess::kNothingThere;
  return collectionAccess(reach, parentPath(path));
}

}  // namespace quelvo::identity
