// Series of sessions ("10 sesiones, lunes y miércoles 18:00"): `count` appointments of one patient
// with one professional at the same time of day on the chosen weekdays (1 Monday … 7 Sunday),
// every `everyWeeks` weeks, the first at `firstStartsAt`. Every occurrence is checked by exactly
// the steps of a single booking (booking.h: checkBookingIn) inside one section, and all are
// written in one commit, or none: with conflicts the answer lists them and nothing is written,
// unless the conflicting ones are to be skipped. Each appointment carries its `seriesId` and its
// place (`seriesIndex` of `seriesCount`). From one appointment of a series on, the rest can be
// cancelled or moved by the same shift of day and time, each in one commit. Single-threaded,
// like the Store.
#ifndef QUELVO_CORE_APPOINTMENTS_SERIES_H_
#define QUELVO_CORE_APPOINTMENTS_SERIES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/checked_when_read.h"
#include "core/identity/caller.h"
#include "core/store/store_refs.h"

namespace quelvo::appointments {

inline constexpr int64_t kMaxSeriesCount = 52;
inline constexpr int64_t kMaxSeriesWeeks = 8;
inline constexpr char kBadSeriesCountMessage[] = "Una serie es de 1 a 52 turnos.";
inline constexpr char kBadSeriesWeeksMessage[] = "La serie se repite cada 1 a 8 semanas.";
inline constexpr char kBadSeriesWeekdaysMessage[] =
    "Los días tienen que ser de 1 (lunes) a 7 (domingo).";
inline constexpr char kNotInSeriesMessage[] = "Ese turno no es parte de una serie.";

struct SeriesRequest {
  std::string professionalId;
  std::string patientDni;
  CheckedWhenRead<std::string> typeId;
  std::string firstStartsAt;  // ISO 8601
  Array weekdays;             // whole numbers 1 to 7; the first's weekday counts always
  int64_t count = 0;
  std::optional<int64_t> everyWeeks;    // 1 when left out
  std::optional<bool> skipConflicts;    // false when left out
  CheckedWhenRead<double> durationMin;  // read only when the type gives no length
  CheckedWhenRead<std::string> reason;
};

// The starts of a series: the first, then, in date order, the same wall time in the practice
// zone on each later date whose weekday (1 Monday … 7 Sunday) is one of `isoWeekdays` (or the
// first's) in every `everyWeeks`-th week counted from the first's (weeks run Monday to Sunday),
// until there are `count`.
std::vector<int64_t> seriesStarts(int64_t firstStartMillis, const std::vector<int>& isoWeekdays,
                                  int64_t count, int64_t everyWeeks);

// Books the series in one commit. Answers {seriesId, appointmentIds, skipped: [{startsAt,
// reason}]}, or {conflicts: [{startsAt, reason}]} with nothing written when an occurrence is
// refused and conflicts are not skipped (or every one is refused). `reason` is the refusal a
// single booking at that time would get ("Es feriado: …", "Agenda bloqueada…", "El horario ya
// está ocupado", …); `startsAt` is ISO 8601 with the zone's offset. A refusal that is not about an
// occurrence's time (the request, who may book, the patient, the professional, the type, the
// length) is thrown as the single booking would throw it.
Value bookSeries(const StoreRefs& db, const identity::Caller& caller, const SeriesRequest& request,
                 int64_t nowMillis);

// The series' occurrences and, for each, the refusal a booking would get now, or null; writes
// nothing. Answers {occurrences: [{startsAt, reason}]}. Throws as bookSeries does.
Value checkSeries(const StoreRefs& db, const identity::Caller& caller, const SeriesRequest& request,
                  int64_t nowMillis);

struct SeriesCancelRequest {
  std::string appointmentId;
  CheckedWhenRead<std::string> reason;
  CheckedWhenRead<bool> byPatient;
};

// "Cancelar este y los siguientes": the appointment and every later one of its series not yet
// cancelled, each as cancellation checks and writes it, in one commit. Answers {cancelled: n}.
// "failed-precondition" kNotInSeriesMessage for an appointment without a series.
Value cancelSeriesFrom(const StoreRefs& db, const identity::Caller& caller,
                       const SeriesCancelRequest& request);

struct SeriesMoveRequest {
  std::string appointmentId;
  std::string startsAt;  // the appointment's new start, ISO 8601
  CheckedWhenRead<bool> byPatient;
};

// "Mover este y los siguientes": the appointment to `startsAt` and every later one of its series
// not cancelled by the same shift of days and of time of day, each as moveAppointment moves it
// (its patient, professional and type or length), all in one commit; cells the old times give up
// may be taken by the new ones. Answers {appointmentIds} of the new appointments, or {conflicts}
// with nothing written.
Value moveSeriesFrom(const StoreRefs& db, const identity::Caller& caller,
                     const SeriesMoveRequest& request, int64_t nowMillis);

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_SERIES_H_
