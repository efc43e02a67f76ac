// The rows of series of sessions and of a time given from the waiting list, for a signed-in
// active member: a series booked (or checked before it is), cancelled or moved from one of its
// appointments on, and "Dar el turno" of a freed time to an entry of the waiting list. Each
// appointment in them is checked exactly as a single booking.
#include <string>

#include "core/app/commands.h"
#include "core/appointments/booking.h"
#include "core/appointments/records.h"
#include "core/appointments/series.h"
#include "core/appointments/waitlist.h"
#include "core/store/store_refs.h"

namespace quelvo::app {
namespace {

// One refused time as the page receives it. seriesBookedShape and seriesConflictsShape both nest
// this record, so a field added here changes the answers of bookSeries and moveSeriesFrom
// together.
WireType seriesConflictShape() {
  return wire::record("SeriesConflict",
                      {wire::field("startsAt", wire::text()), wire::field("reason", wire::text())},
                      "A time of a series the core refused, and why (\"Es feriado: …\", \"El "
                      "horario ya está ocupado\").");
}

// Ids and refused times travel in the same record, so an answer that carries a seriesId can still
// list times in `skipped`; a page has to read both.
WireType seriesBookedShape() {
  return wire::record("SeriesBooked",
                      {wire::field("seriesId", wire::text()),
                       wire::field("appointmentIds", wire::listOf(wire::text())),
                       wire::field("skipped", wire::listOf(seriesConflictShape()))});
}

// The other answer bookSeries and moveSeriesFrom may give. It has no ids at all, and the presence
// of `conflicts` is what tells it apart from the record with appointmentIds.
WireType seriesConflictsShape() {
  return wire::record("SeriesConflicts",
                      {wire::field("conflicts", wire::listOf(seriesConflictShape()))});
}

// Used for skipConflicts alone; the other arguments with a refusal bring their message from the
// appointments code.
constexpr char kBadSeries[] = "Los datos de la serie no son válidos.";

// bookSeries and checkSeries both take this list, which keeps a check and the booking it precedes
// on the same request. An argument added for one of them reaches the other too.
std::vector<Arg<appointments::SeriesRequest>> seriesArgs() {
  using appointments::SeriesRequest;
  // professionalId, patientDni and firstStartsAt share one message, so the refusal does not say
  // which of them was at fault. Only weekdays states its wire shape by hand, a list of integers.
  // The entries in plain braces (typeId, durationMin, reason) set no refusal of their own.
  return {Arg<SeriesRequest>("professionalId", &SeriesRequest::professionalId)
              .refusal(appointments::kBookingMissingData),
          Arg<SeriesRequest>("patientDni", &SeriesRequest::patientDni)
              .refusal(appointments::kBookingMissingData),
          {"typeId", &SeriesRequest::typeId},
          Arg<SeriesRequest>("firstStartsAt", &SeriesRequest::firstStartsAt)
              .refusal(appointments::kBookingMissingData),
          Arg<SeriesRequest>("weekdays", &SeriesRequest::weekdays)
              .shape(wire::listOf(wire::integer()))
              .refusal(appointments::kBadSeriesWeekdaysMessage),
          Arg<SeriesRequest>("count", &SeriesRequest::count)
              .refusal(appointments::kBadSeriesCountMessage),
          Arg<SeriesRequest>("everyWeeks", &SeriesRequest::everyWeeks)
              .refusal(appointments::kBadSeriesWeeksMessage),
          Arg<SeriesRequest>("skipConflicts", &SeriesRequest::skipConflicts).refusal(kBadSeries),
          {"durationMin", &SeriesRequest::durationMin},
          {"reason", &SeriesRequest::reason}};
}

}  // namespace

// Each row declares what the page sends and gets back, and its lambda only hands the request to
// the appointments function of the same name. Booking rules therefore belong there, while a change
// of arguments or answer has to be made in the row as well.
void addSeriesCommands(CommandTable& table) {
  using appointments::SeriesCancelRequest;
  using appointments::SeriesMoveRequest;
  using appointments::SeriesRequest;
  using appointments::WaitlistBookRequest;
  // Conflicts are declared as one of two results, not as an error: a page that gets an answer must
  // still look at which record came before it treats the series as booked.
  table.add(Row<SeriesRequest>{
      .name = "bookSeries",
      .result = wire::oneOf({seriesBookedShape(), seriesConflictsShape()}),
      .access = Access::member(),
      .args = seriesArgs(),
      .run =
          [](CommandContext& call, const SeriesRequest& request) {
            return appointments::bookSeries(StoreRefs(call.store()), call.caller(), request,
                                            call.now());
          },
  });
  // What bookSeries would run into, occurrence by occurrence, before "Dar turnos".
  table.add(Row<SeriesRequest>{
      .name = "checkSeries",
      .result = wire::record({wire::field(
          "occurrences",
          wire::listOf(wire::record({wire::field("startsAt", wire::text()),
                                     wire::field("reason", wire::nullable(wire::text()))})))}),
      .access = Access::member(),
      .args = seriesArgs(),
      .run =
          [](CommandContext& call, const SeriesRequest& request) {
            // The clock is read for this call, and bookSeries reads it again for its own, so an
            // earlier check does not settle what the booking will answer. A null reason in an
            // occurrence means that nothing was found against that time.
            return appointments::checkSeries(StoreRefs(call.store()), call.caller(), request,
                                             call.now());
          },
  });
  // The request names an appointment and no series id: that appointment both identifies the series
  // and marks where the cancelling starts.
  table.add(Row<SeriesCancelRequest>{
      .name = "cancelSeriesFrom",
      .result = wire::record({wire::field("cancelled", wire::number())}),
      .access = Access::member(),
      .args = {Arg<SeriesCancelRequest>("appointmentId", &SeriesCancelRequest::appointmentId)
                   .refusal(appointments::kNoAppointmentMessage),
               {"reason", &SeriesCancelRequest::reason},
               {"byPatient", &SeriesCancelRequest::byPatient}},
      .run =
          [](CommandContext& call, const SeriesCancelRequest& request) {
            // The one row here that passes no current time to the function it calls.
            return appointments::cancelSeriesFrom(StoreRefs(call.store()), call.caller(), request);
          },
  });
  // There is no skipConflicts argument as in bookSeries, and the answer holds either the
  // appointment ids or the conflicts, with no record that mixes the two.
  table.add(Row<SeriesMoveRequest>{
      .name = "moveSeriesFrom",
      .result =
          wire::oneOf({wire::record({wire::field("appointmentIds", wire::listOf(wire::text()))}),
                       seriesConflictsShape()}),
      .access = Access::member(),
      .args = {Arg<SeriesMoveRequest>("appointmentId", &SeriesMoveRequest::appointmentId)
                   .refusal(appointments::kNoAppointmentMessage),
               Arg<SeriesMoveRequest>("startsAt", &SeriesMoveRequest::startsAt)
                   .refusal(appointments::kBookingMissingData),
               {"byPatient", &SeriesMoveRequest::byPatient}},
      .run =
          [](CommandContext& call, const SeriesMoveRequest& request) {
            return appointments::moveSeriesFrom(StoreRefs(call.store()), call.caller(), request,
                                                call.now());
          },
  });
  // "Dar el turno": the freed time booked for an entry's patient, who leaves the list.
  table.add(Row<WaitlistBookRequest>{
      .name = "waitlistBook",
      .result = wire::record(
          {wire::field("appointmentId", wire::text()), wire::field("publicToken", wire::text())}),
      .access = Access::member(),
      .args = {Arg<WaitlistBookRequest>("id", &WaitlistBookRequest::id)
                   .refusal("not-found", appointments::kNoWaitlistEntryMessage),
               Arg<WaitlistBookRequest>("professionalId", &WaitlistBookRequest::professionalId)
                   .refusal(appointments::kBookingMissingData),
               Arg<WaitlistBookRequest>("startsAt", &WaitlistBookRequest::startsAt)
                   .refusal(appointments::kBookingMissingData),
               {"typeId", &WaitlistBookRequest::typeId},
               {"durationMin", &WaitlistBookRequest::durationMin},
               {"isOverbook", &WaitlistBookRequest::isOverbook}},
      .run =
          [](CommandContext& call, const WaitlistBookRequest& request) {
            // The request names no patient: `id` points to the waiting list entry, and the patient
            // comes from it. That is also the only argument here whose refusal gives a code,
            // "not-found", along with its message.
            return appointments::waitlistBook(StoreRefs(call.store()), call.caller(), request,
                                              call.now());
          },
  });
}

}  // namespace quelvo::app
