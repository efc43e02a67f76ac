// Reach: what a caller reaches of the practice — the one place that says whose appointments and
// which patients a person sees, whose appointments they may change, and which documents a page
// may read. The page's reads (app/store_commands) and every appointment command ask it; nothing
// else decides it.
//
//   who                                   sees                             changes
//   nobody signed in                      the practice document only       nothing
//   Administración, Secretaría            every appointment and patient    every appointment
//   Profesional, practice working alone   every appointment and patient    their own appointments
//   Profesional otherwise                 their own appointments and the   their own appointments
//                                         patients of those appointments
//
// A Profesional without a linked professional record has no appointments of their own. The
// schedule exceptions (absences, blocks, extra hours) are any member's to read, like the
// catalogs. The waiting list is read as the appointments are: whole where every professional's
// appointments are seen, otherwise the entries for one's own professional record only. The calls
// to the consulting room (a surname and initial and a room) are what the waiting room's screen
// shows to everyone there, so they are read signed out too. The
// people (members) are Administración's; everyone else reads their own record only. PIN records,
// slot locks, public links, the audit log and the activity record are never read by a page, nor
// is anything this table does not name.
//
// Pure functions over the store; single-threaded, like the Store.
#ifndef QUELVO_CORE_IDENTITY_REACH_H_
#define QUELVO_CORE_IDENTITY_REACH_H_

#include <optional>
#include <string>
#include <string_view>

#include "core/identity/caller.h"
#include "core/store/store.h"
#include "core/store/value.h"

namespace quelvo::identity {

// The documents this table names. Identity sits beside the appointment book and the practice's
// records, not above them, so it names their collections itself; the command table checks that
// the names agree with theirs.
inline constexpr std::string_view kPracticeDocument = "orgs/local";
inline constexpr std::string_view kAppointmentsCollection = "orgs/local/appointments";
inline constexpr std::string_view kPatientsCollection = "orgs/local/patients";
inline constexpr std::string_view kAppointmentTypesCollection = "orgs/local/appointmentTypes";
inline constexpr std::string_view kInsurersCollection = "orgs/local/insurers";
inline constexpr std::string_view kHolidaysCollection = "holidays";
inline constexpr std::string_view kExceptionsCollection = "orgs/local/exceptions";
inline constexpr std::string_view kWaitlistCollection = "orgs/local/waitlist";
inline constexpr std::string_view kCallsCollection = "orgs/local/calls";

// The refusals of a read: signed out, and signed in without the right to it.
inline constexpr char kReadSignInMessage[] = "Ingresá con tu PIN.";
inline constexpr char kReadRefusedMessage[] = "No tenés permiso para leer esos datos.";

// Whether the practice document says it works as one professional without a front desk
// (`settings.soloProfesional` is the boolean true; anything else, or no practice, is false).
bool practiceWorksAlone(const Store& store);

class Reach {
 public:
  // Nobody signed in.
  static Reach signedOut() { return Reach(); }
  // The caller's reach now (whether the practice works alone is read from the store).
  static Reach of(const Store& store, const Caller& caller);
  // The reach of the member signed in on a page: signed out when `memberId` is empty or names
  // nobody active.
  static Reach ofMember(const Store& store, std::string_view memberId);

  bool signedIn() const { return caller_.has_value(); }
  bool isAdmin() const;
  // Whether the signed-in person is the member `memberId`.
  bool isMember(std::string_view memberId) const { return caller_ && caller_->uid == memberId; }

  // Every professional's appointments and patients.
  bool seesEveryProfessional() const;
  // The one professional whose appointments this reach sees when it does not see every one: the
  // linked record of a Profesional, empty for one without. Nothing when it sees every one.
  std::optional<std::string> onlyProfessional() const;
  bool seesProfessional(std::string_view professionalId) const;
  // The one professional whose agenda a person's own lists show: a Profesional's linked record
  // (empty for one without), also in a practice working alone, where they see the others' too.
  // Nothing for Administración and Secretaría, whose lists are every professional's.
  std::optional<std::string> ownAgenda() const;
  // By the appointment's `professionalId`.
  bool seesAppointment(const Map& appointment) const;
  // By the entry's `professionalId`: an entry for any professional is seen only by who sees every
  // professional.
  bool seesWaitlistEntry(const Map& entry) const;
  // Whether some appointment this reach sees is of the patient `dni` (any patient when it sees
  // every professional).
  bool seesPatient(const Store& store, std::string_view dni) const;

  // Booking, moving, cancelling and the status of an appointment of `professionalId`:
  // Administración and Secretaría for every professional, a Profesional for their own record
  // only (also in a practice working alone).
  bool changesAppointmentsOf(std::string_view professionalId) const;

  // A text that differs whenever what this reach sees differs: who, with which role and record,
  // and whether the practice works alone.
  std::string key() const;

 private:
  Reach() = default;

  std::optional<Caller> caller_;
  bool worksAlone_ = false;
};

// Reach::changesAppointmentsOf for `caller`, which needs nothing else.
bool changesAppointmentsOf(const Caller& caller, std::string_view professionalId);

// What a reach may read at a normalised path.
enum class ReadAccess {
  // Another practice than this one, whose documents this program never holds: the answer is
  // "nothing there" without reading the store.
  kNothingThere,
  // Never readable from a page.
  kNever,
  // Readable, but not by this reach: signed out, or another role or professional.
  kNotNow,
  // Readable as it is.
  kWhole,
  // A collection some of whose documents this reach reads: each one is asked with
  // readsDocument.
  kEachDocument,
};

// For the document at `path`, before reading it: kEachDocument when readsDocument decides on
// the stored document (a missing one hides nothing).
ReadAccess documentPathAccess(const Reach& reach, std::string_view path);
// For the documents directly inside `collectionPath`.
ReadAccess collectionAccess(const Reach& reach, std::string_view collectionPath);
// Whether the reach reads the stored document `id` of `collectionPath`, for which
// collectionAccess answered kEachDocument.
bool readsDocument(const Store& store, const Reach& reach, std::string_view collectionPath,
                   std::string_view id, const Map& document);

}  // namespace quelvo::identity

#endif  // QUELVO_CORE_IDENTITY_REACH_H_
