/*
 * Books, previews, cancels and moves runs of repeating appointments. Booking and preview expand a
 * request into start instants and try each against the store's state; moving shifts the stored
 * appointments still ahead in the series instead. Within one transaction the checks come before
 * anything is queued, so a conflict can leave by exception with no write. Time conflicts come back
 * as an ordinary answer, while other refusals stay errors. The single-appointment functions of
 * booking and status do the checking and queueing, and the `seriesId` kept on each appointment
 * ties the run together.
 */
#include "core/appointments/series.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <set>

#include "core/appointments/booking.h"
#include "core/appointments/booking_context.h"
#include "core/appointments/records.h"
#include "core/appointments/status.h"
#include "core/base/random_ids.h"
#include "core/base/store_error.h"
#include "core/locale/date_format.h"
#include "core/locale/practice_time.h"

namespace quelvo::appointments {
namespace {

// A nominal day. Midnights in the practice's zone may lie 23 or 25 hours apart when clocks change,
// so dates are stepped with locale::addDays and not by adding this.
constexpr int64_t kDayMillis = 24LL * 60 * 60 * 1000;
constexpr int64_t kMinuteMillis = 60'000;
const std::string kBadField = "Los datos del turno no son válidos.";
// "lunes 2/3 10:15", the new time in a moved appointment's cancellation reason.
constexpr std::string_view kMovedToPattern = "cccc d/M HH:mm";

// Does not return, so code after a failed check may rely on it: checkRequest dereferences `first`
// right after refusing an unreadable one.
[[noreturn]] void refuse(const char* code, const std::string& message) {
  throw StoreError(code, message);
}

// Monday is 1 and Sunday 7: the 0 that weekdayOf gives becomes 7, so `1 - isoWeekday(date)` steps
// back to the Monday of the same week, from a Sunday too (-6).
int isoWeekday(std::string_view isoDate) {
  const int weekday = locale::weekdayOf(isoDate);
  return weekday == 0 ? 7 : weekday;
}

// Whole calendar days from `from` to `to` (negative when `to` is earlier).
int64_t daysBetween(std::string_view from, std::string_view to) {
  const double millis =
      static_cast<double>(locale::practiceMidnight(to) - locale::practiceMidnight(from));
  // Rounded, not truncated: over a week with a clock change the midnights lie 167 or 169 hours
  // apart, 6.96 or 7.04 days, and both must give 7.
  return std::llround(millis / static_cast<double>(kDayMillis));
}

// A refusal that is about the occurrence's time, not about the whole request.
bool isOccurrenceConflict(const StoreError& error) {
  return error.hasCode("failed-precondition") || error.hasCode("already-exists");
}

// Thrown out of a series' section to leave it without writing; carries what it found.
struct SeriesConflicts : std::exception {
  // Not a StoreError, so it passes by the handlers that turn refusals into booking failures and
  // reaches its own catch.
  explicit SeriesConflicts(Array found) : conflicts(std::move(found)) {}
  Array conflicts;
};

Value conflict(int64_t start, const std::string& reason) {
  return Map{{"startsAt", locale::isoWithOffset(start)}, {"reason", reason}};
}

// The starts of a request that passed its checks: at least one, in ascending order, the first
// being the one asked for.
struct CheckedSeries {
  std::vector<int64_t> starts;
};

// Refuses what is wrong with the request itself before the store is read. Both bookSeries and
// checkSeries go through here, so a preview and a booking of the same request work on the same
// starts.
CheckedSeries checkRequest(const SeriesRequest& request) {
  if (request.professionalId.empty() || request.patientDni.empty() ||
      request.firstStartsAt.empty()) {
    refuse("invalid-argument", kBookingMissingData);
  }
  const auto first = locale::parseIsoStart(request.firstStartsAt);
  if (!first) refuse("invalid-argument", "Horario inválido");
  if (request.count < 1 || request.count > kMaxSeriesCount) {
    refuse("invalid-argument", kBadSeriesCountMessage);
  }
  // Left out, the series repeats weekly. The lower bound of 1 also matters to seriesStarts, which
  // divides by this number.
  const int64_t everyWeeks = request.everyWeeks.value_or(1);
  if (everyWeeks < 1 || everyWeeks > kMaxSeriesWeeks) {
    refuse("invalid-argument", kBadSeriesWeeksMessage);
  }
  std::vector<int> weekdays;
  for (const Value& day : request.weekdays) {
    // Weekdays arrive as untyped values: 2.5 is refused because its floor is 2, and 0 or 8 for
    // being outside Monday (1) to Sunday (7).
    if (!day.isNumber() || std::floor(day.asNumber()) != day.asNumber() || day.asNumber() < 1 ||
        day.asNumber() > 7) {
      refuse("invalid-argument", kBadSeriesWeekdaysMessage);
    }
    weekdays.push_back(static_cast<int>(day.asNumber()));
  }
  return CheckedSeries{seriesStarts(*first, weekdays, request.count, everyWeeks)};
}

BookingRequest occurrence(const SeriesRequest& request, int64_t start) {
  BookingRequest booking;
  booking.professionalId = request.professionalId;
  booking.patientDni = request.patientDni;
  booking.startsAt = locale::isoWithOffset(start);
  booking.typeId = request.typeId;
  booking.durationMin = request.durationMin;
  booking.reason = request.reason;
  return booking;
}

// Checks every occurrence on the section's state: the refusal of each, empty when it may be
// booked. A refusal not about its time ends the whole request.
std::vector<std::string> occurrenceRefusals(const StoreRefs& db, Transaction& transaction,
                                            const identity::Caller& caller,
                                            const SeriesRequest& request,
                                            const std::vector<int64_t>& starts, int64_t nowMillis) {
  // Runs parallel to `starts`: entry i belongs to start i, and callers index both together. An
  // empty text means bookable.
  std::vector<std::string> refusals;
  for (const int64_t start : starts) {
    try {
      checkBookingIn(db, transaction, caller, occurrence(request, start), nowMillis);
      refusals.emplace_back();
    } catch (const StoreError& error) {
      // Something like a missing permission would hold for the whole series, so it is passed on
      // instead of being listed against one date.
      if (!isOccurrenceConflict(error)) throw;
      refusals.emplace_back(error.what());
    }
  }
  return refusals;
}

// The later appointments of a series, from `from` on (its own start included), not cancelled,
// in start order.
std::vector<DocSnapshot> seriesFrom(Transaction& transaction, const StoreRefs& db,
                                    const Map& from) {
  // The series is found through the patient: the query narrows by `patientDni` and the loop keeps
  // the matching `seriesId`. An appointment without a series is refused here, since an empty id
  // would match the patient's other single appointments.
  const std::string seriesId = storedText(from, "seriesId");
  if (seriesId.empty()) refuse("failed-precondition", kNotInSeriesMessage);
  const int64_t start = timestampField(from, "startsAt").value_or(0);
  std::vector<DocSnapshot> found;
  const QueryResult mine =
      transaction.get(db.collection(kAppointments)
                          .where("patientDni", "==", Value(storedText(from, "patientDni"))));
  for (const DocSnapshot& doc : mine.docs) {
    if (storedText(*doc.data, "seriesId") != seriesId) continue;
    // Applies to the starting appointment too: if it is already cancelled it is left out, while
    // the later ones are still found. The result can therefore be empty.
    if (isCancelled(storedText(*doc.data, "status"))) continue;
    if (timestampField(*doc.data, "startsAt").value_or(0) < start) continue;
    found.push_back(doc);
  }
  std::stable_sort(found.begin(), found.end(), [](const DocSnapshot& a, const DocSnapshot& b) {
    return timestampField(*a.data, "startsAt").value_or(0) <
           timestampField(*b.data, "startsAt").value_or(0);
  });
  return found;
}

// A malformed id and an unknown one get the same refusal; the format is checked before the id
// becomes part of a document path.
DocSnapshot appointmentIn(Transaction& transaction, const StoreRefs& db, const std::string& id) {
  if (!isDocumentId(id)) refuse("not-found", "Turno inexistente");
  DocSnapshot snapshot = transaction.get(db.doc(documentPath(kAppointments, id)));
  if (!snapshot.exists()) refuse("not-found", "Turno inexistente");
  return snapshot;
}

// The appointment booked again at `start` as a move books it: the same patient, professional and
// type (or, without a type, the same length), reason and place in its series.
BookingRequest movedBooking(const Map& old, int64_t start) {
  BookingRequest booking;
  booking.professionalId = storedText(old, "professionalId");
  booking.patientDni = storedText(old, "patientDni");
  booking.startsAt = locale::isoWithOffset(start);
  const std::string typeId = storedText(old, "typeId");
  if (!typeId.empty()) booking.typeId = typeId;
  const auto oldStart = timestampField(old, "startsAt");
  const auto oldEnd = timestampField(old, "endsAt");
  if (oldStart && oldEnd) {
    // whole minutes: stored times are on the 5-minute grid
    const int64_t minutes = (*oldEnd - *oldStart) / kMinuteMillis;
    // Set whenever both ends are stored, with or without a type: 10:15 to 10:45 is 1,800,000 ms,
    // so 30.
    booking.durationMin = static_cast<double>(minutes);
  }
  if (const Value* reason = old.find("reason"); reason != nullptr && reason->isString()) {
    booking.reason = reason->asString();
  }
  return booking;
}

// Copies the series fields unchanged, so a moved appointment stays, say, number 3 of 8 under the
// same `seriesId` and later calls still find it. Fields the old one lacks are left out.
Map seriesPlace(const Map& old) {
  Map place;
  for (const char* field : {"seriesId", "seriesIndex", "seriesCount"}) {
    if (const Value* value = old.find(field)) place.set(field, *value);
  }
  return place;
}

}  // namespace

// Walks the calendar day by day from the first start, which counts as the first occurrence.
// `everyWeeks` must be at least 1, as checkRequest ensures; a count below 1 gives an empty list.
std::vector<int64_t> seriesStarts(int64_t firstStartMillis, const std::vector<int>& isoWeekdays,
                                  int64_t count, int64_t everyWeeks) {
  std::vector<int64_t> starts;
  if (count < 1) return starts;
  starts.push_back(firstStartMillis);
  const std::string firstDate = locale::isoDateOf(firstStartMillis);
  const int minute = locale::minuteOfDay(firstStartMillis);
  std::set<int> days(isoWeekdays.begin(), isoWeekdays.end());
  // The first start's own weekday repeats even if the request did not name it, so an empty weekday
  // list means the same day each time.
  days.insert(isoWeekday(firstDate));
  // Weeks are counted from this Monday, not from the first start. With a Thursday start, Monday
  // and Thursday chosen and every 2 weeks, the Monday 4 days on is in week 1 and skipped; the next
  // starts are 11 and 14 days on, both in week 2.
  const std::string firstMonday = locale::addDays(firstDate, 1 - isoWeekday(firstDate));
  // Enough days for the longest series at the widest spacing, with every weekday but one left out.
  const int64_t horizon = (count + 1) * std::max<int64_t>(everyWeeks, 1) * 7;
  for (int64_t offset = 1; offset <= horizon && static_cast<int64_t>(starts.size()) < count;
       ++offset) {
    const std::string date = locale::addDays(firstDate, static_cast<int>(offset));
    if (!days.contains(isoWeekday(date))) continue;
    const int64_t week = daysBetween(firstMonday, date) / 7;
    if (week % everyWeeks != 0) continue;
    // Built from the date and the wall-clock minute, so a 10:15 series stays at 10:15 across a
    // clock change.
    starts.push_back(locale::practiceInstant(date, minute));
  }
  return starts;
}

Value bookSeries(const StoreRefs& db, const identity::Caller& caller, const SeriesRequest& request,
                 int64_t nowMillis) {
  const CheckedSeries series = checkRequest(request);
  const bool skip = request.skipConflicts.value_or(false);
  try {
    return db.runTransaction([&](Transaction& transaction) -> Value {
      // The full list is checked before the first booking is queued, so the refusals describe the
      // stored state and not this series' own writes.
      const std::vector<std::string> refusals =
          occurrenceRefusals(db, transaction, caller, request, series.starts, nowMillis);
      Array conflicts;
      std::vector<int64_t> booked;
      for (size_t i = 0; i < series.starts.size(); ++i) {
        if (refusals[i].empty()) {
          booked.push_back(series.starts[i]);
        } else {
          conflicts.push_back(conflict(series.starts[i], refusals[i]));
        }
      }
      // Without `skipConflicts` one conflict ends the series; with it, the series ends only when
      // no start is left to book.
      if ((!conflicts.empty() && !skip) || booked.empty()) throw SeriesConflicts(conflicts);

      const std::string seriesId = autoId();
      Array ids;
      for (size_t i = 0; i < booked.size(); ++i) {
        // Numbered over what is really booked: of four starts with the second skipped, the others
        // become 1, 2 and 3 of 3.
        const Map place{{"seriesId", seriesId},
                        {"seriesIndex", static_cast<int64_t>(i + 1)},
                        {"seriesCount", static_cast<int64_t>(booked.size())}};
        const Value queued = queueBookingIn(db, transaction, caller, occurrence(request, booked[i]),
                                            nowMillis, {}, place);
        ids.push_back(*queued.asMap().find("appointmentId"));
      }
      return Map{{"seriesId", seriesId},
                 {"appointmentIds", std::move(ids)},
                 {"skipped", std::move(conflicts)}};
    });
  } catch (const SeriesConflicts& found) {
    // An answer, not an error: callers tell it from a booked series by its `conflicts` key.
    return Map{{"conflicts", found.conflicts}};
  } catch (const StoreError& error) {
    rethrowBookingFailure(error);
  }
}

Value checkSeries(const StoreRefs& db, const identity::Caller& caller, const SeriesRequest& request,
                  int64_t nowMillis) {
  const CheckedSeries series = checkRequest(request);
  return db.store().exclusive([&]() -> Value {
    // Used for reading alone: the checks need a transaction, but nothing is queued on it. The
    // exclusive section keeps the occurrences judged against one state.
    Transaction reads(db.store());
    const std::vector<std::string> refusals =
        occurrenceRefusals(db, reads, caller, request, series.starts, nowMillis);
    Array occurrences;
    for (size_t i = 0; i < series.starts.size(); ++i) {
      occurrences.push_back(Map{{"startsAt", locale::isoWithOffset(series.starts[i])},
                                {"reason", refusals[i].empty() ? Value() : Value(refusals[i])}});
    }
    return Map{{"occurrences", std::move(occurrences)}};
  });
}

Value cancelSeriesFrom(const StoreRefs& db, const identity::Caller& caller,
                       const SeriesCancelRequest& request) {
  if (request.appointmentId.empty()) refuse("invalid-argument", kNoAppointmentMessage);
  return db.runTransaction([&](Transaction& transaction) -> Value {
    const DocSnapshot from = appointmentIn(transaction, db, request.appointmentId);
    const std::vector<DocSnapshot> cancelled = seriesFrom(transaction, db, *from.data);
    const auto reason = request.reason.read(kBadField);
    const bool byPatient = request.byPatient.read(kBadField).value_or(false);
    for (const DocSnapshot& doc : cancelled) {
      // The last argument is empty because no new booking takes over the freed times, unlike in
      // moveSeriesFrom.
      queueCancellationIn(db, transaction, caller, std::string(doc.id()), reason, byPatient, {});
    }
    return Map{{"cancelled", static_cast<int64_t>(cancelled.size())}};
  });
}

Value moveSeriesFrom(const StoreRefs& db, const identity::Caller& caller,
                     const SeriesMoveRequest& request, int64_t nowMillis) {
  if (request.appointmentId.empty()) refuse("invalid-argument", kNoAppointmentMessage);
  const auto target = locale::parseIsoStart(request.startsAt);
  if (!target) refuse("invalid-argument", "Horario inválido");
  const bool byPatient = request.byPatient.read(kBadField).value_or(false);
  try {
    return db.runTransaction([&](Transaction& transaction) -> Value {
      const DocSnapshot from = appointmentIn(transaction, db, request.appointmentId);
      const std::vector<DocSnapshot> moving = seriesFrom(transaction, db, *from.data);
      const int64_t fromStart = timestampField(*from.data, "startsAt").value_or(0);
      // The move is measured once, as whole days plus wall-clock minutes, and applied to each
      // appointment. From Monday 10:15 to Wednesday 11:00 is 2 days and 45 minutes, so a Thursday
      // 16:00 in the same series goes to Saturday 16:45.
      const int64_t dayShift =
          daysBetween(locale::isoDateOf(fromStart), locale::isoDateOf(*target));
      const int minuteShift = locale::minuteOfDay(*target) - locale::minuteOfDay(fromStart);

      // Every old appointment gives its cells up in this commit, so a new time may take them.
      std::vector<std::string> released;
      std::vector<int64_t> starts;
      for (const DocSnapshot& doc : moving) {
        const int64_t start = timestampField(*doc.data, "startsAt").value_or(0);
        const std::string date =
            locale::addDays(locale::isoDateOf(start), static_cast<int>(dayShift));
        starts.push_back(locale::practiceInstant(date, locale::minuteOfDay(start) + minuteShift));
        if (const Value* locks = doc.data->find("lockIds"); locks != nullptr && locks->isArray()) {
          for (const Value& lock : locks->asArray()) {
            if (lock.isString()) released.push_back(lock.asString());
          }
        }
      }
      Array conflicts;
      for (size_t i = 0; i < moving.size(); ++i) {
        try {
          checkBookingIn(db, transaction, caller, movedBooking(*moving[i].data, starts[i]),
                         nowMillis, released);
        } catch (const StoreError& error) {
          if (!isOccurrenceConflict(error)) throw;
          conflicts.push_back(conflict(starts[i], error.what()));
        }
      }
      // A move has no skipping: one conflict leaves the whole run where it was.
      if (!conflicts.empty()) throw SeriesConflicts(conflicts);

      Array ids;
      // Must be complete before the first cancellation is queued, hence two loops. An old
      // appointment's cells may now belong to the new booking of another one in the run, so each
      // cancellation is told which cells are taken.
      std::vector<std::string> taken;
      std::vector<std::string> newIds;
      for (size_t i = 0; i < moving.size(); ++i) {
        const Value queued =
            queueBookingIn(db, transaction, caller, movedBooking(*moving[i].data, starts[i]),
                           nowMillis, released, seriesPlace(*moving[i].data));
        const Map& booked = queued.asMap();
        newIds.push_back(booked.find("appointmentId")->asString());
        ids.push_back(*booked.find("appointmentId"));
        for (const Value& lock : booked.find("lockIds")->asArray())
          taken.push_back(lock.asString());
      }
      for (size_t i = 0; i < moving.size(); ++i) {
        const std::string reason =
            "Reprogramado al " + locale::formatInPractice(starts[i], kMovedToPattern);
        // `newIds` follows the order of `moving`, so each cancelled appointment is paired with the
        // one that replaces it.
        queueCancellationIn(db, transaction, caller, std::string(moving[i].id()), reason, byPatient,
                            taken, newIds[i]);
      }
      return Map{{"appointmentIds", std::move(ids)}};
    });
  } catch (const SeriesConflicts& found) {
    return Map{{"conflicts", found.conflicts}};
  } catch (const StoreError& error) {
    rethrowBookingFailure(error);
  }
}

}  // namespace quelvo::appointments
