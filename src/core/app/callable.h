// Callables: the operations that run with the signed-in member's identity checked
// (bookAppointment, cancelAppointment, getAvailability, inviteMember, updateMember). Each is a
// row of the command table under its own name; before its handler runs, the member signed in
// on the calling page is looked up in the store on every call (so a member deactivated after
// signing in is refused at once), and an `orgId` key is dropped from the payload.
// Single-threaded.
#ifndef QUELVO_CORE_APP_CALLABLE_H_
#define QUELVO_CORE_APP_CALLABLE_H_

#include <functional>
#include <optional>
#include <string>

#include "core/app/command_table.h"

namespace quelvo::app {

// The identity a callable handler receives.
struct Caller {
  std::string uid;
  std::string orgId = "local";
  std::string role;                           // "ADMIN", "SECRETARIA" or "MEDICO"
  std::optional<std::string> professionalId;  // absent when the member has none
};

enum class CallerCheck {
  kMember,  // requireCaller: an active member signed in on this page
  kAdmin,   // requireAdmin: the same, with role "ADMIN"
};

// `payload` is the page's argument map without `orgId`.
using CallableHandler =
    std::function<Value(CommandContext& context, const Caller& caller, const Map& payload)>;

// Adds the row `name` to the table.
void addCallable(CommandTable& table, std::string name, CallerCheck check, CallableHandler handler);

// "permission-denied" "Ingresá con tu PIN." when nobody is signed in on the page or the member
// is missing or inactive.
Caller requireCaller(CommandContext& context);
// requireCaller, then "permission-denied" "Solo Administración maneja los usuarios." unless the
// role is "ADMIN".
Caller requireAdmin(CommandContext& context);
// requireCaller, then "permission-denied" with `refusal` unless the role is "ADMIN": for
// administration-only commands that are not about people.
Caller requireAdmin(CommandContext& context, const char* refusal);

}  // namespace quelvo::app

#endif  // QUELVO_CORE_APP_CALLABLE_H_
