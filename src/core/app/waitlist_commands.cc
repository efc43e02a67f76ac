// The waiting list's rows of the command table, for a signed-in active member: adding, taking
// off and listing entries, the entries a freed time fits, and the WhatsApp offer of that time,
// which opens a link the core builds from the patient's stored phone and is recorded on the
// entry only once the system says it opened.
#include <optional>
#include <string>

#include "core/app/commands.h"
#include "core/app/platform.h"
#include "core/appointments/waitlist.h"
#include "core/base/store_error.h"
#include "core/store/store_refs.h"

namespace quelvo::app {
namespace {

// The stored entry's fields come as a closed list and `openTo(wire::value())` then admits other
// keys, so a reply with an unlisted key still fits. A nullable field must be present even when it
// holds null; `createdBy` is the one key that may be left out. The record inside `lastOffer` has
// no rest shape, so it is checked exactly: a map without `byUid` gives "lastOffer.byUid falta; se
// espera text".
WireType waitlistEntryShape() {
  return wire::record(
             "WaitlistEntry",
             {wire::field("id", wire::text()), wire::field("patientDni", wire::text()),
              wire::field("patientName", wire::text()),
              wire::field("professionalId", wire::nullable(wire::text())),
              wire::field("professionalName", wire::nullable(wire::text())),
              wire::field("typeId", wire::nullable(wire::text())),
              wire::field("typeName", wire::nullable(wire::text())),
              wire::field("durationMin", wire::nullable(wire::number())),
              wire::field("fromDate", wire::nullable(wire::text())),
              wire::field("toDate", wire::nullable(wire::text())),
              wire::field("weekdays", wire::listOf(wire::number()),
                          "1 Monday … 7 Sunday; empty: any day."),
              wire::field("fromTime", wire::nullable(wire::text())),
              wire::field("toTime", wire::nullable(wire::text())),
              wire::field("note", wire::nullable(wire::text())),
              wire::field("createdAt", wire::nullable(wire::timestamp())),
              wire::optionalField("createdBy", wire::text(),
                                  "The member who put the patient on the list."),
              wire::field("when", wire::text(), "What suits the patient, in words."),
              wire::field("expired", wire::boolean(), "Its last date has passed."),
              wire::field("lastOffer",
                          wire::nullable(wire::record({wire::field("at", wire::timestamp()),
                                                       wire::field("startsAt", wire::timestamp()),
                                                       wire::field("time", wire::text()),
                                                       wire::field("byUid", wire::text())})),
                          "The last time offered by WhatsApp.")},
             "One entry of the waiting list, as the core lists it: the stored entry with what the "
             "core "
             "adds.")
      .openTo(wire::value());
}

// `extending` puts the entry's fields ahead of `offer` and, because this record has no rest shape
// of its own, takes over the entry's, so a match is open to other keys too. The entry shape must
// keep its name, since `extending` throws `std::logic_error` for an unnamed base.
WireType waitlistMatchShape() {
  return wire::record(
             "WaitlistMatch",
             {wire::field("offer",
                          wire::record({wire::field("text", wire::text()),
                                        wire::field("whatsapp", wire::boolean()),
                                        wire::field("note", wire::nullable(wire::text()))}))},
             "An entry a freed time fits, with the offer written for it.")
      .extending(waitlistEntryShape());
}

// Used when the platform is there but `openExternal` answers false; a call with no platform at all
// gets the other text in `offerTime`.
constexpr char kNotOpenedMessage[] =
    "Esta computadora no pudo abrir WhatsApp: no encontró un navegador ni un programa que lo "
    "abra.";

// The table fills arguments through pointers to members, so even a single id needs a struct for
// its row to point into.
struct EntryArgs {
  std::string id;
};

// Optional, so a caller may list without naming a professional; the row's `run` turns the absent
// value into a plain string.
struct ListArgs {
  std::optional<std::string> professionalId;
};

// The steps run from what can be refused without effect to what leaves a trace: build the link,
// open it, record the offer. An exception at any step ends the call, so a link that was not built
// or not opened never reaches `recordWaitlistOffer`.
Value offerTime(CommandContext& call, const appointments::WaitlistOfferRequest& request) {
  const StoreRefs db(call.store());
  // Built before the platform is looked at, so a request refused here fails with its own error
  // even on a computer that cannot open links.
  const std::string link = appointments::waitlistOfferLink(db, call.caller(), request, call.now());
  // The platform is a pointer that may be null, and it must be tested before the call below
  // dereferences it.
  if (call.services.platform == nullptr) {
    throw StoreError("unavailable", "Esta computadora no puede abrir enlaces.");
  }
  // The result has to be checked: ignoring a false here would record an offer that never left the
  // computer.
  if (!call.services.platform->openExternal(link)) {
    throw StoreError("unavailable", kNotOpenedMessage);
  }
  // The same `request` that built the link is recorded, so the entry keeps the time that was
  // offered. The row declares `wire::null()`, so this return value has to stay null or the row's
  // result shape must change with it.
  return appointments::recordWaitlistOffer(db, call.caller(), request, call.now());
}

}  // namespace

// Each row ties a command name to its result shape, access, arguments and function. Designated
// initializers must follow the order in which `Row` declares its members, so keep name, result,
// access, args, run in that order when adding a row.
void addWaitlistCommands(CommandTable& table) {
  using appointments::kBadWaitlistMessage;
  using appointments::WaitlistAddRequest;
  using appointments::WaitlistMatchRequest;
  using appointments::WaitlistOfferRequest;
  // `weekdays` sets its shape by hand, and that shape asks only for whole numbers: [1, 3] fits and
  // [2.5] does not, but [9] fits as well, so the range of 1 to 7 named in the refusal is not
  // something the shape checks.
  table.add(Row<WaitlistAddRequest>{
      .name = "waitlistAdd",
      .result = wire::record({wire::field("id", wire::text())}),
      .access = Access::member(),
      .args =
          {Arg<WaitlistAddRequest>("patientDni", &WaitlistAddRequest::patientDni)
               .refusal("not-found", "Paciente inexistente"),
           Arg<WaitlistAddRequest>("professionalId", &WaitlistAddRequest::professionalId)
               .refusal(kBadWaitlistMessage),
           Arg<WaitlistAddRequest>("typeId", &WaitlistAddRequest::typeId)
               .refusal(kBadWaitlistMessage),
           Arg<WaitlistAddRequest>("fromDate", &WaitlistAddRequest::fromDate)
               .refusal("La fecha «desde» no es válida."),
           Arg<WaitlistAddRequest>("toDate", &WaitlistAddRequest::toDate)
               .refusal("La fecha «hasta» no es válida."),
           Arg<WaitlistAddRequest>("weekdays", &WaitlistAddRequest::weekdays)
               .shape(wire::listOf(wire::integer()))
               .refusal("Los días tienen que ser de 1 (lunes) a 7 (domingo)."),
           Arg<WaitlistAddRequest>("fromTime", &WaitlistAddRequest::fromTime)
               .refusal("La hora «desde» no es válida."),
           Arg<WaitlistAddRequest>("toTime", &WaitlistAddRequest::toTime)
               .refusal("La hora «hasta» no es válida."),
           Arg<WaitlistAddRequest>("note", &WaitlistAddRequest::note).refusal(kBadWaitlistMessage)},
      .run =
          [](CommandContext& call, const WaitlistAddRequest& request) {
            // The `StoreRefs` temporary lives until the end of this full expression, which covers
            // the whole call.
            return appointments::waitlistAdd(StoreRefs(call.store()), call.caller(), request,
                                             call.now());
          },
  });
  // The refusal carries the "not-found" code and the same message constant as the id of
  // `waitlistOffer`, so a bad id reads alike in both commands.
  table.add(Row<EntryArgs>{
      .name = "waitlistRemove",
      .result = wire::null(),
      .access = Access::member(),
      .args = {Arg<EntryArgs>("id", &EntryArgs::id)
                   .refusal("not-found", appointments::kNoWaitlistEntryMessage)},
      .run =
          [](CommandContext& call, const EntryArgs& args) {
            return appointments::waitlistRemove(StoreRefs(call.store()), call.caller(), args.id);
          },
  });
  table.add(Row<ListArgs>{
      .name = "waitlistList",
      .result = wire::listOf(waitlistEntryShape()),
      .access = Access::member(),
      .args =
          {Arg<ListArgs>("professionalId", &ListArgs::professionalId).refusal(kBadWaitlistMessage)},
      .run =
          [](CommandContext& call, const ListArgs& args) {
            // `waitlistList` receives a plain string, so an absent professional is handed on as
            // the empty text; from here on the two cases cannot be told apart.
            return appointments::waitlistList(StoreRefs(call.store()), call.caller(),
                                              args.professionalId.value_or(""), call.now());
          },
  });
  // The limits in the `durationMin` refusal are wording only in this row, which sets no shape for
  // them: by that text 45 is acceptable and 47 is not. Change the text together with the rule it
  // describes.
  table.add(Row<WaitlistMatchRequest>{
      .name = "waitlistMatches",
      .result = wire::listOf(waitlistMatchShape()),
      .access = Access::member(),
      .args = {Arg<WaitlistMatchRequest>("professionalId", &WaitlistMatchRequest::professionalId)
                   .refusal(kBadWaitlistMessage),
               Arg<WaitlistMatchRequest>("startsAt", &WaitlistMatchRequest::startsAt)
                   .refusal("Horario inválido"),
               Arg<WaitlistMatchRequest>("durationMin", &WaitlistMatchRequest::durationMin)
                   .refusal("Duración inválida (5 a 240 minutos, múltiplo de 5)")},
      .run =
          [](CommandContext& call, const WaitlistMatchRequest& request) {
            return appointments::waitlistMatches(StoreRefs(call.store()), call.caller(), request,
                                                 call.now());
          },
  });
  // "Ofrecer por WhatsApp": the offer of the freed time to one entry's patient.
  table.add(Row<WaitlistOfferRequest>{
      .name = "waitlistOffer",
      .result = wire::null(),
      .access = Access::member(),
      .args = {Arg<WaitlistOfferRequest>("id", &WaitlistOfferRequest::id)
                   .refusal("not-found", appointments::kNoWaitlistEntryMessage),
               Arg<WaitlistOfferRequest>("professionalId", &WaitlistOfferRequest::professionalId)
                   .refusal(kBadWaitlistMessage),
               Arg<WaitlistOfferRequest>("startsAt", &WaitlistOfferRequest::startsAt)
                   .refusal("Horario inválido")},
      .run = offerTime,
  });
}

}  // namespace quelvo::app
