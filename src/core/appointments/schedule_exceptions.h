// Schedule exceptions as the front desk and Administración enter them: a professional's (or the
// whole practice's) absence or block, or extra hours, over a range of dates, each day whole or
// between two hours. One entry is kept as the stored exceptions availability and booking
// already honour ("orgs/local/exceptions/{id}": kind, startsAt, endsAt, professionalId, reason):
// a whole-day entry as one stretch from the first midnight to the midnight after the last day,
// an entry with hours as one stretch per day, `{entry id}_{yyyyMMdd}`. Every document of an entry
// carries `entryId` and the entry as typed (`from`, `to`, `fromTime`, `toTime`), so it is listed,
// changed and taken away whole; exceptions stored without them are each an entry of their own.
// Entering a block lists the appointments it touches, which stay as they are until the front desk
// tells the patients and moves them. Single-threaded, like the Store.
#ifndef QUELVO_CORE_APPOINTMENTS_SCHEDULE_EXCEPTIONS_H_
#define QUELVO_CORE_APPOINTMENTS_SCHEDULE_EXCEPTIONS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/identity/caller.h"
#include "core/identity/reach.h"
#include "core/store/store_refs.h"

namespace quelvo::appointments {

inline constexpr char kBlockKind[] = "BLOQUEO";
inline constexpr char kExtraKind[] = "EXTRA";
inline constexpr char kNoExceptionMessage[] = "Esa ausencia u horario ya no está.";
inline constexpr char kBadExceptionMessage[] = "Los datos de la ausencia no son válidos.";
// The longest range one entry covers, in days.
inline constexpr int kMaxExceptionDays = 366;

struct ExceptionSaveRequest {
  std::optional<std::string> id;              // the entry being changed; a new one without
  std::optional<std::string> professionalId;  // every professional when left out or empty
  std::string from;                           // ISO dates, both included
  std::optional<std::string> to;              // the same day as `from` when left out or empty
  std::optional<std::string> fromTime;        // "HH:mm"; both hours or neither (the whole day)
  std::optional<std::string> toTime;          // "HH:mm" or "24:00"
  std::string kind;                           // kExtraKind or kBlockKind
  std::optional<std::string> reason;
};

// Checks and writes (or rewrites) the entry in one commit; answers {id, appointments}: the
// appointments not cancelled that the block touches, as touchedAppointments lists them (none
// for extra hours). Refusals, in this order ("invalid-argument" unless said): the kind; who may
// (Administración and the front desk for anyone, a professional for their own record only,
// "permission-denied"); the professional ("not-found"); the dates (a range of at most
// kMaxExceptionDays that has not wholly passed); the hours (both or neither, in 5-minute steps,
// the second after the first; extra hours need both and a professional); the reason (at most
// 120 characters); the entry being changed ("not-found" kNoExceptionMessage).
Value saveException(const StoreRefs& db, const identity::Caller& caller,
                    const ExceptionSaveRequest& request, int64_t nowMillis);

// Takes every document of the entry away in one commit; answers null. "not-found"
// kNoExceptionMessage when there is none.
Value removeException(const StoreRefs& db, const identity::Caller& caller, std::string_view id);

// The entries that touch the days `from` to `to` (both included), of `professionalId` and of
// every professional, or every entry when it is empty; in start order. The appointments listed
// are only those the caller sees (identity/reach.h). Each {id, kind,
// professionalId, professionalName, from, to, fromTime, toTime, reason, touched: how many
// appointments not cancelled the block touches (0 for extra hours), appointments: those, as
// touchedAppointments lists them, startsAt: its first instant}.
Value listExceptions(const StoreRefs& db, const identity::Caller& caller, std::string_view from,
                     std::string_view to, std::string_view professionalId);

// A stretch of time [first, second).
using Interval = std::pair<int64_t, int64_t>;

// The appointments not cancelled of `professionalId` (every professional's when empty) that
// overlap one of the intervals, in start order (ties by id), each {id, startsAt, endsAt,
// localDate, time, day ("lun 2/3"), patientName, patientDni, patientPhone, professionalId,
// professionalName, typeId, status}; only those `reach` sees when it is given.
Array touchedAppointments(const StoreRefs& db, std::string_view professionalId,
                          const std::vector<Interval>& intervals,
                          const identity::Reach* reach = nullptr);

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_SCHEDULE_EXCEPTIONS_H_
