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

constexpr char kNotOpenedMessage[] =
    "Esta computadora no pudo abrir WhatsApp: no encontró un navegador ni un programa que lo "
    "abra.";

struct EntryArgs {
  std::string id;
};

struct ListArgs {
  std::optional<std::string> professionalId;
};

Value offerTime(CommandContext& call, const appointments::WaitlistOfferRequest& request) {
  const StoreRefs db(call.store());
  const std::string link = appointments::waitlistOfferLink(db, call.caller(), request, call.now());
  if (call.services.platform == nullptr) {
    throw StoreError("unavailable", "Esta computadora no puede abrir enlaces.");
  }
  if (!call.services.platform->openExternal(link)) {
    throw StoreError("unavailable", kNotOpenedMessage);
  }
  return appointments::recordWaitlistOffer(db, call.caller(), request, call.now());
}

}  // namespace

void addWaitlistCommands(CommandTable& table) {
  using appointments::kBadWaitlistMessage;
  using appointments::WaitlistAddRequest;
  using appointments::WaitlistMatchRequest;
  using appointments::WaitlistOfferRequest;
  table.add(Row<WaitlistAddRequest>{
      .name = "waitlistAdd",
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
               .refusal("Los días tienen que ser de 1 (lunes) a 7 (domingo)."),
           Arg<WaitlistAddRequest>("fromTime", &WaitlistAddRequest::fromTime)
               .refusal("La hora «desde» no es válida."),
           Arg<WaitlistAddRequest>("toTime", &WaitlistAddRequest::toTime)
               .refusal("La hora «hasta» no es válida."),
           Arg<WaitlistAddRequest>("note", &WaitlistAddRequest::note).refusal(kBadWaitlistMessage)},
      .run =
          [](CommandContext& call, const WaitlistAddRequest& request) {
            return appointments::waitlistAdd(StoreRefs(call.store()), call.caller(), request,
                                             call.now());
          },
  });
  table.add(Row<EntryArgs>{
      .name = "waitlistRemove",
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
      .access = Access::member(),
      .args =
          {Arg<ListArgs>("professionalId", &ListArgs::professionalId).refusal(kBadWaitlistMessage)},
      .run =
          [](CommandContext& call, const ListArgs& args) {
            return appointments::waitlistList(StoreRefs(call.store()), call.caller(),
                                              args.professionalId.value_or(""), call.now());
          },
  });
  table.add(Row<WaitlistMatchRequest>{
      .name = "waitlistMatches",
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
