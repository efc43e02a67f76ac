// The rows of the activity record and of sign-in locks, for administrators: the record's
// entries by dates, person, patient and kind (activityLog), the check of its whole chain
// (verifyActivityLog), who is locked out or has wrong PINs counted (memberLocks), and lifting a
// person's lock (unlockMember), which the record keeps. Nothing here changes or removes an
// entry.
#include "core/activity/activity_log.h"
#include "core/activity/activity_recorder.h"
#include "core/app/commands.h"
#include "core/identity/member_admin.h"
#include "core/identity/sign_in.h"
#include "core/store/store.h"

namespace quelvo::app {
namespace {

// The keys here are matched by name in memberLocks below, which builds each map by hand, so a
// field renamed or added in one has to change in the other too.
WireType memberLockShape() {
  return wire::record(
      "MemberLock",
      {wire::field("uid", wire::text()), wire::field("secondsLeft", wire::number()),
       wire::field("wrongPins", wire::number()), wire::field("locks", wire::number())},
      "A member who is locked (secondsLeft above 0) or has wrong PINs counted since the last "
      "lock.");
}

// `details` is left an open document because each action keeps different data there. The other
// fields are not nullable: an entry without a person or a patient carries an empty text.
WireType activityEntryShape() {
  return wire::record(
      "ActivityEntry",
      {wire::field("n", wire::number()), wire::field("at", wire::timestamp()),
       wire::field("memberId", wire::text()), wire::field("memberName", wire::text()),
       wire::field("action", wire::text()), wire::field("record", wire::text()),
       wire::field("patient", wire::text(), "The DNI of the patient the entry is about, or empty."),
       wire::field("details", wire::document())},
      "One line of the activity record: who (memberId empty for the program itself), when, what, "
      "on which record and about which patient, and what the action needs besides (values before a "
      "change, a copy's file, a lock's length).");
}

// Read `ok` first: `brokenAt` is left out when the chain holds, and a missing value does not mean
// entry 0.
WireType activityCheckShape() {
  return wire::record("ActivityCheck",
                      {wire::field("ok", wire::boolean()), wire::field("entries", wire::number()),
                       wire::optionalField("brokenAt", wire::number())},
                      "The chain checked from the newest entry to the first: `brokenAt`, when not "
                      "ok, is the oldest entry that is not as it was written.");
}

// Shared by the two commands that read the record. The two about locks use Access::admin() without
// words of their own.
constexpr char kActivityAdminOnly[] = "Solo Administración ve el registro de actividad.";
// One message for the five filters, so the answer does not say which of them was wrong.
constexpr char kBadActivityFilter[] = "Los filtros del registro no son válidos.";

struct UnlockArgs {
  std::string uid;
};

// Keeps the order identity::memberLocks gives. With nobody locked and no wrong PINs counted, the
// loop adds nothing and the answer is an empty list, not null.
Value memberLocks(CommandContext& call, const NoArgs&) {
  Array locks;
  // The identity:: prefix is needed: without it the name would find this same function.
  for (const identity::MemberLock& lock : identity::memberLocks(call.store())) {
    // The braces in int64_t{...} widen the two counts and make the compiler reject a source type
    // that could lose values.
    locks.push_back(Value(Map{{"uid", Value(lock.memberId)},
                              {"secondsLeft", Value(lock.secondsLeft)},
                              {"wrongPins", Value(int64_t{lock.wrongPins})},
                              {"locks", Value(int64_t{lock.locks})}}));
  }
  return Value(std::move(locks));
}

}  // namespace

// Access is declared in each row and the run functions do not check it again, so a row added here
// needs its own Access::admin.
void addActivityCommands(CommandTable& table) {
  using activity::ActivityFilter;
  // ActivityFilter is both the row's argument type and what listActivity takes, so the arguments
  // land in the filter with no copying by hand.
  table.add(Row<ActivityFilter>{
      .name = "activityLog",
      .result = wire::record({wire::field("entries", wire::listOf(activityEntryShape())),
                              wire::field("more", wire::boolean())}),
      .access = Access::admin(kActivityAdminOnly),
      .args =
          {Arg<ActivityFilter>("from", &ActivityFilter::from).refusal(kBadActivityFilter),
           Arg<ActivityFilter>("to", &ActivityFilter::to).refusal(kBadActivityFilter),
           Arg<ActivityFilter>("memberId", &ActivityFilter::memberId).refusal(kBadActivityFilter),
           Arg<ActivityFilter>("patientDni", &ActivityFilter::patientDni)
               .refusal(kBadActivityFilter),
           Arg<ActivityFilter>("action", &ActivityFilter::action).refusal(kBadActivityFilter)},
      .run =
          [](CommandContext& call, const ActivityFilter& filter) {
            return activity::listActivity(call.store(), filter);
          },
  });
  // Takes no filter, because entries are chained one after another and the check covers the whole
  // record. Its cost therefore grows with the record.
  table.add(Row<NoArgs>{
      .name = "verifyActivityLog",
      .result = activityCheckShape(),
      .access = Access::admin(kActivityAdminOnly),
      .run =
          [](CommandContext& call, const NoArgs&) {
            // Two steps: the check answers its own result type, and verificationValue turns that
            // into the map activityCheckShape describes.
            return activity::verificationValue(activity::verifyActivityLog(call.store()));
          },
  });
  table.add(Row<NoArgs>{
      .name = "memberLocks",
      .result = wire::listOf(memberLockShape()),
      .access = Access::admin(),
      .run = memberLocks,
  });
  // A `uid` that cannot be read is refused as not-found, with the words for a member who does not
  // exist.
  table.add(Row<UnlockArgs>{
      .name = "unlockMember",
      .result = wire::null(),
      .access = Access::admin(),
      .args = {Arg<UnlockArgs>("uid", &UnlockArgs::uid)
                   .refusal("not-found", identity::kNoSuchMemberMessage)},
      .run =
          [](CommandContext& call, const UnlockArgs& args) {
            // Lifting the lock needs both the store and the running pinLockout service, so both
            // are handed over.
            identity::unlockMember(call.store(), call.services.pinLockout, args.uid);
            // Matches wire::null(): the new state is not in the answer and has to be asked for
            // with memberLocks.
            return Value(nullptr);
          },
  });
}

}  // namespace quelvo::app
