// The identity rows of the command table: who may sign in, signing in with a PIN, the own PIN
// change, signing out, first-run owner creation, and adding and changing people. No reply ever
// carries a PIN hash, and a page becomes a member only through a PIN checked here or the owner
// that setup creates.
#include "core/app/commands.h"
#include "core/base/store_error.h"
#include "core/identity/member.h"
#include "core/identity/member_admin.h"
#include "core/identity/members.h"
#include "core/identity/pin.h"
#include "core/identity/session.h"
#include "core/identity/sign_in.h"
#include "core/store/store.h"

namespace quelvo::app {
namespace {

// `demoPin` is optional so that outside the demonstration the field is absent rather than empty. A
// candidate holds no other field derived from a PIN.
WireType signInCandidateShape() {
  return wire::record("SignInCandidate",
                      {wire::field("id", wire::text()), wire::field("fullName", wire::text()),
                       wire::field("role", wire::text()), wire::field("dueno", wire::boolean()),
                       wire::optionalField("demoPin", wire::text(),
                                           "The person's PIN, in the demonstration only.")});
}

struct UidArgs {
  std::string uid;
};

struct SignInArgs {
  std::string uid;
  std::string pin;
};

// There is no member id here: the change works on whoever is signed in on `context.page`, so a
// page cannot name somebody else.
struct PinChangeArgs {
  std::string currentPin;
  std::string newPin;
};

struct OwnerArgs {
  std::string fullName;
  std::string pin;
  std::optional<std::string> professionalId;  // empty counts as none
};

// A malformed member id names nobody who can sign in; a malformed PIN is not a PIN.
Arg<SignInArgs> signInUid() {
  return Arg<SignInArgs>("uid", &SignInArgs::uid)
      .refusal("permission-denied", identity::kCannotSignInMessage);
}

// Builds each candidate from chosen fields of Member rather than passing the whole member on,
// which keeps the rest out of a reply open to anyone. A field added to Member does not appear
// until it is set here and in signInCandidateShape.
Value signInCandidates(CommandContext& context, const NoArgs&) {
  const std::map<std::string, std::string>& demoPins = context.services.demoPins;
  Array candidates;
  for (const identity::Member& member : identity::signInCandidates(context.store())) {
    Map candidate{{"id", Value(member.id)},
                  {"fullName", Value(member.fullName)},
                  {"role", Value(member.role)},
                  {"dueno", Value(member.dueno)}};
    // Only the demonstration's made-up people have their PIN shown.
    if (auto pin = demoPins.find(member.id); context.services.demo && pin != demoPins.end()) {
      // Both tests are needed: an entry in `demoPins` counts for nothing unless `demo` is set, and
      // a person without an entry is listed without the field.
      candidate.set("demoPin", Value(pin->second));
    }
    candidates.push_back(Value(std::move(candidate)));
  }
  return Value(std::move(candidates));
}

// The page goes along because a correct PIN has to make it a member's page: the rows with member
// access depend on who is signed in there. `pinLockout` is the same service that updateMember
// hands over, so a change to it concerns both.
Value signInWithPin(CommandContext& context, const SignInArgs& args) {
  return Value(identity::signInWithPin(context.store(), context.services.pinLockout, context.page,
                                       args.uid, args.pin));
}

// Works from the store alone, without `pinLockout` or the page, so it can be asked before anybody
// signs in.
Value lockoutSecondsLeft(CommandContext& context, const UidArgs& args) {
  return Value(identity::lockoutSecondsLeft(context.store(), args.uid));
}

Value changeMyPin(CommandContext& context, const PinChangeArgs& args) {
  identity::changeMyPin(context.store(), context.page, args.currentPin, args.newPin);
  return Value(nullptr);
}

// Works only on the session of the page that asked; the store is not passed, so nothing is written
// there.
Value endSession(CommandContext& context, const NoArgs&) {
  identity::endSession(context.page);
  return Value(nullptr);
}

// `args` is const, so the id is copied before an empty one is turned into none: "" becomes no
// value, while "p7" goes on unchanged. Without this, identity::createOwner would receive an empty
// id as though a professional had been chosen.
Value createOwner(CommandContext& context, const OwnerArgs& args) {
  std::optional<std::string> professionalId = args.professionalId;
  if (professionalId && professionalId->empty()) professionalId.reset();
  return Value(identity::createOwner(context.store(), context.page, args.fullName, args.pin,
                                     professionalId));
}

// Passes no page, so adding a person does not change who is signed in on it. The new id is
// answered in a record under `uid`, the name that updateMember takes it by.
Value inviteMember(CommandContext& context, const identity::Invitation& invitation) {
  std::string id = identity::inviteMember(context.store(), invitation);
  return Value(Map{{"uid", Value(std::move(id))}});
}

Value updateMember(CommandContext& context, const identity::MemberChange& change) {
  identity::updateMember(context.store(), context.services.pinLockout, context.page, change);
  return Value(nullptr);
}

}  // namespace

// The handlers above hold no role checks of their own, so the level a command needs is stated by
// `access` in its row; a handler used in a new row needs the same level there.
void addIdentityCommands(CommandTable& table) {
  using identity::Invitation;
  using identity::MemberChange;

  // Reached before anyone is signed in: the sign-in screen and first-run setup use them.
  table.add(Row<NoArgs>{
      .name = "signInCandidates",
      .result = wire::listOf(signInCandidateShape()),
      .access = Access::anyone(),
      .run = signInCandidates,
  });
  table.add(Row<SignInArgs>{
      .name = "signInWithPin",
      .result = wire::boolean(),
      .access = Access::anyone(),
      .args = {signInUid(),
               Arg<SignInArgs>("pin", &SignInArgs::pin).refusal(identity::kPinFormatMessage)},
      .run = signInWithPin,
  });
  table.add(Row<UidArgs>{
      .name = "lockoutSecondsLeft",
      .result = wire::number(),
      .access = Access::anyone(),
      .args = {{"uid", &UidArgs::uid}},
      .run = lockoutSecondsLeft,
  });
  // Open to anyone because on a first run there is no member yet who could pass a member or
  // administrator check. `professionalId` sets no refusal of its own here, unlike the name and the
  // PIN.
  table.add(Row<OwnerArgs>{
      .name = "createOwner",
      .result = wire::text(),
      .access = Access::anyone(),
      .args = {Arg<OwnerArgs>("fullName", &OwnerArgs::fullName).refusal(identity::kFullNameMessage),
               Arg<OwnerArgs>("pin", &OwnerArgs::pin).refusal(identity::kPinFormatMessage),
               {"professionalId", &OwnerArgs::professionalId}},
      .run = createOwner,
  });
  // Signing out with nobody signed in has nothing to do.
  table.add(Row<NoArgs>{
      .name = "endSession",
      .result = wire::null(),
      .access = Access::anyone(),
      .run = endSession,
  });

  table.add(Row<PinChangeArgs>{
      .name = "changeMyPin",
      .result = wire::null(),
      .access = Access::member(identity::kSignInFirstMessage),
      // The new PIN's format is checked before the current PIN, as the change itself does.
      .args = {Arg<PinChangeArgs>("newPin", &PinChangeArgs::newPin)
                   .refusal(identity::kPinFormatMessage),
               Arg<PinChangeArgs>("currentPin", &PinChangeArgs::currentPin)
                   .refusal("permission-denied", identity::kWrongCurrentPinMessage)},
      .run = changeMyPin,
  });
  table.add(Row<Invitation>{
      .name = "inviteMember",
      .result = wire::record({wire::field("uid", wire::text())}),
      .access = Access::admin(),
      .args =
          {Arg<Invitation>("fullName", &Invitation::fullName).refusal(identity::kFullNameMessage),
           Arg<Invitation>("pin", &Invitation::pin).refusal(identity::kPinFormatMessage),
           Arg<Invitation>("role", &Invitation::role).refusal(identity::kInvalidRoleMessage),
           Arg<Invitation>("professionalId", &Invitation::professionalId)
               .refusal(identity::kChooseProfessionalMessage)},
      .run = inviteMember,
  });
  // A malformed `uid` is refused as "not-found", with the message for a member who does not exist;
  // the other fields set only a message.
  table.add(Row<MemberChange>{
      .name = "updateMember",
      .result = wire::null(),
      .access = Access::admin(),
      .args =
          {Arg<MemberChange>("uid", &MemberChange::uid)
               .refusal("not-found", identity::kNoSuchMemberMessage),
           Arg<MemberChange>("role", &MemberChange::role).refusal(identity::kInvalidRoleMessage),
           Arg<MemberChange>("fullName", &MemberChange::fullName)
               .refusal(identity::kFullNameMessage),
           Arg<MemberChange>("active", &MemberChange::active).refusal(identity::kActiveFlagMessage),
           Arg<MemberChange>("professionalId", &MemberChange::professionalId)
               .refusal(identity::kChooseProfessionalMessage),
           Arg<MemberChange>("pin", &MemberChange::pin).refusal(identity::kPinFormatMessage)},
      .run = updateMember,
  });
}

}  // namespace quelvo::app
