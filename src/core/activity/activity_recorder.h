// ActivityRecorder: writes the activity record in the same commit as what it records. Installed
// on a store as its commit hook, it turns each commit's changes to the records people keep
// (patients, appointments, members, the practice and its catalogs, the payments taken at the desk
// and the closes of the day's cash) into entries, adds the notes
// the core left for it (a sign-in, a patient's card opened, a copy), chains them after the
// newest entry and writes them with the head in that commit. Entries are only ever added.
//
// A scope is one command of a page: who acts (the member signed in there) and the notes made
// while it runs. Changes are recorded only inside a scope; what the program does by itself
// (the status events and absence counts that follow a change, the holiday calendar it keeps up
// to date, the conversion of old PIN records) is not a person's act. Single-threaded, like the
// store.
#ifndef QUELVO_CORE_ACTIVITY_ACTIVITY_RECORDER_H_
#define QUELVO_CORE_ACTIVITY_ACTIVITY_RECORDER_H_

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/activity/activity_entry.h"
#include "core/store/commit_hook.h"
#include "core/store/store.h"

namespace quelvo::activity {

// The records whose changes are people's acts. The activity record sits below the practice's
// folders, so it names them itself; the command table checks that they agree.
inline constexpr std::string_view kPracticeRecord = "orgs/local";
inline constexpr std::string_view kMemberRecords = "orgs/local/members";
inline constexpr std::string_view kPatientRecords = "orgs/local/patients";
inline constexpr std::string_view kAppointmentRecords = "orgs/local/appointments";
inline constexpr std::string_view kProfessionalRecords = "orgs/local/professionals";
inline constexpr std::string_view kInsurerRecords = "orgs/local/insurers";
inline constexpr std::string_view kAppointmentTypeRecords = "orgs/local/appointmentTypes";
inline constexpr std::string_view kPaymentRecords = "orgs/local/payments";
inline constexpr std::string_view kCashCloseRecords = "orgs/local/cashCloses";

class ActivityRecorder final : public CommitHook {
 public:
  // Installs a new recorder as `store`'s commit hook and answers it (owned by the store).
  static ActivityRecorder& attachTo(Store& store);
  // The store's recorder, or null when none is installed.
  static ActivityRecorder* of(const Store& store);

  // Starts a command run by `memberId` (empty: nobody signed in yet).
  void beginScope(std::string memberId);
  // Ends it: notes that no commit took are committed alone (a failure is written to standard
  // error), those meant for a commit are dropped. Outside any section.
  void endScope(Store& store);
  // Ends a scope whose store no longer holds the practice's data (a restore replaced them):
  // what it noted is dropped, never written into what came instead.
  void dropScope();
  bool inScope() const { return scope_.has_value(); }
  // Who the scope runs for; empty outside one.
  std::string actor() const { return scope_ ? *scope_ : std::string(); }

  // An event recorded with the next commit, or alone when the scope ends without one.
  void note(Activity activity);
  // An event that is about the next commit: recorded with it, or not at all.
  void noteForNextCommit(Activity activity);
  // Inside a section, right before its commit: the events that commit stands for. Each call
  // replaces the last one's; a commit that is not stored drops them, since a section run again
  // says them again.
  void attachToCommit(std::vector<Activity> activities);

  std::vector<Write> extraWrites(const Store& store, const std::vector<Change>& changes) override;
  void finished(bool stored) override;

 private:
  struct Note {
    Activity activity;
    bool alone = true;  // may be committed without a commit of its own
  };

  std::optional<std::string> scope_;
  std::vector<Note> notes_;
  std::vector<Activity> attached_;
  // Notes the commit in progress took, given back if it is not stored.
  std::vector<Note> taken_;
};

// Declares how the store holds the record: entries are read from the database when asked for,
// never kept in memory; the head is.
void declareActivityLayout(Store& store);

// Records `activity` through the store's recorder: inside a scope or a section with the next
// commit, otherwise at once in a commit of its own. Does nothing without a recorder.
void record(Store& store, Activity activity);

// ActivityRecorder::attachToCommit through the store's recorder; nothing without one.
void recordWithCommit(Store& store, std::vector<Activity> activities);

// Appends one entry to the record `backend` holds (a restored database), in a commit of its own
// on a store made for it, so no store that read another database writes into this one.
void recordInto(StoreBackend& backend, const Clock& clock, Activity activity);

// The activities a commit's changes stand for, done by `memberId`; see the top of this file.
std::vector<Activity> activitiesOf(const std::vector<Change>& changes, const std::string& memberId);

}  // namespace quelvo::activity

#endif  // QUELVO_CORE_ACTIVITY_ACTIVITY_RECORDER_H_
