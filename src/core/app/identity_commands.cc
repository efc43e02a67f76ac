// The identity rows of the command table: who may sign in, signing in with a PIN, the own PIN
// change, signing out, first-run owner creation, and the two member callables. No reply ever
// carries a PIN hash, and a page becomes a member only through a PIN checked here or the owner
// that setup creates.
#include "core/app/callable.h"
#include "core/app/commands.h"
#include "core/identity/member_admin.h"
#include "core/identity/members.h"
#include "core/identity/session.h"
#include "core/identity/sign_in.h"
#include "core/store/store.h"
#include "core/store/store_error.h"

namespace quelvo::app {
namespace {

// The text argument `key`; anything else (missing, another type) reads as the empty text, which
// every check below refuses with its own message.
std::string_view textOrEmpty(const Map& args, std::string_view key) {
  const Value* value = args.find(key);
  return value != nullptr && value->isString() ? std::string_view(value->asString())
                                               : std::string_view();
}

Value signInCandidates(CommandContext& context) {
  Array candidates;
  for (const identity::Member& member : identity::signInCandidates(openStore(context))) {
    candidates.push_back(Value(Map{{"id", Value(member.id)},
                                   {"fullName", Value(member.fullName)},
                                   {"role", Value(member.role)},
                                   {"dueno", Value(member.dueno)}}));
  }
  return Value(std::move(candidates));
}

Value signInWithPin(CommandContext& context) {
  Store& store = openStore(context);
  const Value* pin = context.args.find("pin");
  if (pin == nullptr || !pin->isString()) {
    throw StoreError("invalid-argument", "El PIN tiene que tener 4 números.");
  }
  return Value(identity::signInWithPin(store, context.services.pinLockout, context.page,
                                       textOrEmpty(context.args, "uid"), pin->asString()));
}

Value lockoutSecondsLeft(CommandContext& context) {
  return Value(identity::lockoutSecondsLeft(context.services.pinLockout,
                                            context.services.clock->nowMillis(),
                                            textOrEmpty(context.args, "uid")));
}

Value changeMyPin(CommandContext& context) {
  identity::changeMyPin(openStore(context), context.page, textOrEmpty(context.args, "currentPin"),
                        textOrEmpty(context.args, "newPin"));
  return Value(nullptr);
}

Value endSession(CommandContext& context) {
  identity::endSession(context.page);
  return Value(nullptr);
}

Value createOwner(CommandContext& context) {
  Store& store = openStore(context);
  std::optional<std::string> professionalId;
  if (const Value* value = context.args.find("professionalId");
      value != nullptr && !value->isNull()) {
    if (!value->isString()) {
      throw StoreError("invalid-argument", "El dato \"professionalId\" tiene que ser un texto.");
    }
    if (!value->asString().empty()) professionalId = value->asString();
  }
  return Value(identity::createOwner(store, context.page, textOrEmpty(context.args, "fullName"),
                                     textOrEmpty(context.args, "pin"), professionalId));
}

Value inviteMember(CommandContext& context, const Caller&, const Map& payload) {
  std::string id = identity::inviteMember(openStore(context), payload);
  return Value(Map{{"uid", Value(std::move(id))}});
}

Value updateMember(CommandContext& context, const Caller&, const Map& payload) {
  identity::updateMember(openStore(context), context.services.pinLockout, context.page, payload);
  return Value(nullptr);
}

}  // namespace

void addIdentityCommands(CommandTable& table) {
  // Reached before anyone is signed in: the sign-in screen and first-run setup use them.
  table.add(Command{"signInCandidates", signInCandidates, false});
  table.add(Command{"signInWithPin", signInWithPin, false});
  table.add(Command{"lockoutSecondsLeft", lockoutSecondsLeft, false});
  table.add(Command{"createOwner", createOwner, false});
  // These answer for themselves when nobody is signed in ("Ingresá primero.", or nothing to do).
  table.add(Command{"changeMyPin", changeMyPin, false});
  table.add(Command{"endSession", endSession, false});
  addCallable(table, "inviteMember", CallerCheck::kAdmin, inviteMember);
  addCallable(table, "updateMember", CallerCheck::kAdmin, updateMember);
}

}  // namespace quelvo::app
