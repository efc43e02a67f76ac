#include "core/app/callable.h"

#include "core/store/store.h"
#include "core/store/store_error.h"

namespace quelvo::app {
namespace {

constexpr char kSignInMessage[] = "Ingresá con tu PIN.";
constexpr char kAdminOnlyMessage[] = "Solo Administración maneja los usuarios.";

[[noreturn]] void refuseSignIn() { throw StoreError("permission-denied", kSignInMessage); }

}  // namespace

Caller requireCaller(CommandContext& context) {
  const std::string& uid = context.page.memberId;
  // A "/" would make the member path point elsewhere; no member id holds one.
  if (uid.empty() || uid.find('/') != std::string::npos || !context.services.store) {
    refuseSignIn();
  }
  // Read on every call: a member deactivated after signing in is refused at once.
  DocumentPtr member = context.services.store->get("orgs/local/members/" + uid);
  if (!member) refuseSignIn();
  const Value* active = member->find("active");
  if (active == nullptr || !active->isBool() || !active->asBool()) refuseSignIn();

  Caller caller;
  caller.uid = uid;
  if (const Value* role = member->find("role"); role != nullptr && role->isString()) {
    caller.role = role->asString();
  }
  if (const Value* professional = member->find("professionalId");
      professional != nullptr && professional->isString()) {
    caller.professionalId = professional->asString();
  }
  return caller;
}

Caller requireAdmin(CommandContext& context) { return requireAdmin(context, kAdminOnlyMessage); }

Caller requireAdmin(CommandContext& context, const char* refusal) {
  Caller caller = requireCaller(context);
  if (caller.role != "ADMIN") throw StoreError("permission-denied", refusal);
  return caller;
}

void addCallable(CommandTable& table, std::string name, CallerCheck check,
                 CallableHandler handler) {
  Handler row = [check, handler = std::move(handler)](CommandContext& context) {
    Caller caller = check == CallerCheck::kAdmin ? requireAdmin(context) : requireCaller(context);
    // The practice is always "local": whatever the page says is dropped.
    Map payload = context.args;
    payload.erase("orgId");
    return handler(context, caller, payload);
  };
  table.add(Command{std::move(name), std::move(row), true});
}

}  // namespace quelvo::app
