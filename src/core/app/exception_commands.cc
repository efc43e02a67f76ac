// The rows of a professional's absences, blocks and extra hours, for a signed-in active member:
// entering or changing one (which answers the appointments a block touches), taking one away,
// and the entries of a range of days.
#include <optional>
#include <string>

#include "core/app/commands.h"
#include "core/app/wire_records.h"
#include "core/appointments/schedule_exceptions.h"
#include "core/store/store_refs.h"

namespace quelvo::app {
namespace {

// The shape of one item in listExceptions' reply. `kind` names two known values but ends with
// plain text, so another string also fits the shape. The professional, the times and the reason
// may be null; the dates, `touched`, `appointments` and `startsAt` may not, so a producer has to
// fill them for each entry, extra hours included.
WireType exceptionEntryShape() {
  return wire::record(
      "ExceptionEntry",
      {wire::field("id", wire::text()),
       wire::field("kind",
                   wire::oneOf({wire::literal("EXTRA"), wire::literal("BLOQUEO"), wire::text()})),
       wire::field("professionalId", wire::nullable(wire::text())),
       wire::field("professionalName", wire::nullable(wire::text())),
       wire::field("from", wire::text()), wire::field("to", wire::text()),
       wire::field("fromTime", wire::nullable(wire::text())),
       wire::field("toTime", wire::nullable(wire::text())),
       wire::field("reason", wire::nullable(wire::text())),
       wire::field("touched", wire::number(),
                   "Appointments not cancelled the block touches, and those appointments."),
       wire::field("appointments", wire::listOf(touchedAppointmentShape())),
       wire::field("startsAt", wire::timestamp())},
      "One entry of a professional's absences and extra hours.");
}

struct EntryArgs {
  std::string id;
};

// `from` and `to` are plain strings passed on as they came: nothing here parses them or checks
// that `from` comes first. `professionalId` may be left out.
struct RangeArgs {
  std::string from;
  std::string to;
  std::optional<std::string> professionalId;
};

constexpr char kBadDates[] = "Las fechas no son válidas.";

}  // namespace

// Each row ties an argument name to a struct member by pointer, so renaming the C++ field leaves
// the page's name alone, while the string in quotes is what the page must send. The lambdas take
// the filled struct and add the store, the caller and, for saving, the time.
void addExceptionCommands(CommandTable& table) {
  using appointments::ExceptionSaveRequest;
  using appointments::kBadExceptionMessage;
  // The request struct of the appointments code is itself the argument type, so a field added
  // there needs an Arg here before a page can set it. A refused `id` carries the code "not-found";
  // the other arguments give only a message.
  table.add(Row<ExceptionSaveRequest>{
      .name = "saveException",
      .result =
          wire::record({wire::field("id", wire::text()),
                        wire::field("appointments", wire::listOf(touchedAppointmentShape()))}),
      .access = Access::member(),
      .args = {Arg<ExceptionSaveRequest>("id", &ExceptionSaveRequest::id)
                   .refusal("not-found", appointments::kNoExceptionMessage),
               Arg<ExceptionSaveRequest>("professionalId", &ExceptionSaveRequest::professionalId)
                   .refusal(kBadExceptionMessage),
               Arg<ExceptionSaveRequest>("from", &ExceptionSaveRequest::from)
                   .refusal("Falta la fecha «desde»."),
               Arg<ExceptionSaveRequest>("to", &ExceptionSaveRequest::to)
                   .refusal("La fecha «hasta» no es válida."),
               Arg<ExceptionSaveRequest>("fromTime", &ExceptionSaveRequest::fromTime)
                   .refusal("La hora «desde» no es válida."),
               Arg<ExceptionSaveRequest>("toTime", &ExceptionSaveRequest::toTime)
                   .refusal("La hora «hasta» no es válida."),
               Arg<ExceptionSaveRequest>("kind", &ExceptionSaveRequest::kind)
                   .refusal("Elegí si es una ausencia o un horario extra."),
               Arg<ExceptionSaveRequest>("reason", &ExceptionSaveRequest::reason)
                   .refusal(kBadExceptionMessage)},
      .run =
          [](CommandContext& call, const ExceptionSaveRequest& request) {
            return appointments::saveException(StoreRefs(call.store()), call.caller(), request,
                                               call.now());
          },
  });
  table.add(Row<EntryArgs>{
      .name = "removeException",
      .result = wire::null(),
      .access = Access::member(),
      .args = {Arg<EntryArgs>("id", &EntryArgs::id)
                   .refusal("not-found", appointments::kNoExceptionMessage)},
      .run =
          [](CommandContext& call, const EntryArgs& args) {
            // The row asks only for member access and does not compare the caller with the entry,
            // so the caller has to go along with the id.
            return appointments::removeException(StoreRefs(call.store()), call.caller(), args.id);
          },
  });
  table.add(Row<RangeArgs>{
      .name = "listExceptions",
      .result = wire::listOf(exceptionEntryShape()),
      .access = Access::member(),
      .args = {Arg<RangeArgs>("from", &RangeArgs::from).refusal(kBadDates),
               Arg<RangeArgs>("to", &RangeArgs::to).refusal(kBadDates),
               Arg<RangeArgs>("professionalId", &RangeArgs::professionalId).refusal(kBadDates)},
      .run =
          [](CommandContext& call, const RangeArgs& args) {
            // A missing `professionalId` becomes an empty string, so the function receives the
            // same value for one left out and one sent empty.
            return appointments::listExceptions(StoreRefs(call.store()), call.caller(), args.from,
                                                args.to, args.professionalId.value_or(""));
          },
  });
}

}  // namespace quelvo::app
