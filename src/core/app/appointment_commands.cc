// The appointment book's rows of the command table: availability, booking and cancellation as
// callables (the member checked on every call), and the status change, patient search and
// registration and the notices as rows for a signed-in member. Each request reads the clock
// once; that reading is its "now".
#include <string>

#include "core/app/callable.h"
#include "core/app/commands.h"
#include "core/appointments/availability.h"
#include "core/appointments/booking.h"
#include "core/appointments/notice_panel.h"
#include "core/appointments/patients.h"
#include "core/appointments/status_change.h"
#include "core/store/server_db.h"
#include "core/store/store_error.h"

namespace quelvo::app {
namespace {

ServerDb serverDb(CommandContext& context) { return ServerDb(openStore(context)); }

int64_t now(const CommandContext& context) { return context.services.clock->nowMillis(); }

// A row for a signed-in, active member.
void addMemberCommand(CommandTable& table, std::string name,
                      std::function<Value(CommandContext&, const Caller&)> handler) {
  table.add(Command{std::move(name),
                    [handler = std::move(handler)](CommandContext& context) {
                      const Caller caller = requireCaller(context);
                      return handler(context, caller);
                    },
                    true});
}

}  // namespace

void addAppointmentCommands(CommandTable& table) {
  addCallable(table, "getAvailability", CallerCheck::kMember,
              [](CommandContext& context, const Caller&, const Map& payload) {
                const int64_t requestNow = now(context);
                return appointments::getAvailability(serverDb(context), payload, requestNow);
              });
  addCallable(table, "bookAppointment", CallerCheck::kMember,
              [](CommandContext& context, const Caller& caller, const Map& payload) {
                const int64_t requestNow = now(context);
                return appointments::bookAppointment(serverDb(context), caller, payload,
                                                     requestNow);
              });
  addCallable(table, "cancelAppointment", CallerCheck::kMember,
              [](CommandContext& context, const Caller& caller, const Map& payload) {
                return appointments::cancelAppointment(serverDb(context), caller, payload);
              });

  addMemberCommand(
      table, "changeAppointmentStatus", [](CommandContext& context, const Caller& caller) {
        return appointments::changeAppointmentStatus(serverDb(context), caller.uid, context.args);
      });
  addMemberCommand(table, "searchPatients", [](CommandContext& context, const Caller&) {
    const Value* text = context.args.find("text");
    if (text != nullptr && !text->isNull() && !text->isString()) {
      throw StoreError("invalid-argument", "La búsqueda no es válida.");
    }
    return appointments::searchPatients(
        serverDb(context), text != nullptr && text->isString() ? text->asString() : "");
  });
  addMemberCommand(table, "registerPatient", [](CommandContext& context, const Caller&) {
    return appointments::registerPatient(serverDb(context), context.args);
  });
  addMemberCommand(table, "appointmentNotice", [](CommandContext& context, const Caller&) {
    const int64_t requestNow = now(context);
    return appointments::appointmentNotice(serverDb(context), context.args, requestNow);
  });
  addMemberCommand(table, "sampleNotice", [](CommandContext& context, const Caller&) {
    return appointments::sampleNotice(context.args, now(context));
  });
}

}  // namespace quelvo::app
