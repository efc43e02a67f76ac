/*
 * Finds the free start times of a day by building two lists of millisecond intervals, opening
 * windows and busy times, and passing both to freeStarts with the appointment's length and the
 * current time. getAvailability does the store reads and turns the result into ordered texts;
 * nextAvailableDay calls it day after day until one has a start. Extra exceptions become windows
 * and the others become busy time, so both helpers must get the same exception list. No state is
 * kept between calls.
 */
#include "core/appointments/availability.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/appointments/booking_context.h"
#include "core/appointments/free_starts.h"
#include "core/appointments/records.h"
#include "core/appointments/status.h"
#include "core/base/store_error.h"
#include "core/locale/practice_time.h"

namespace quelvo::appointments {
namespace {

constexpr int64_t kMinuteMillis = 60'000;
constexpr double kDefaultLengthMin = 15;

// Lengths beyond a year offer nothing anyway; the bound keeps the conversion defined.
int64_t minutesToMillis(double minutes) {
  // The bound is 527,040 minutes, or 31,622,400,000 milliseconds, well within int64_t. A length of
  // 15 becomes 900,000.
  constexpr double kBound = 366.0 * 24 * 60;
  return std::llround(std::clamp(minutes, -kBound, kBound) * kMinuteMillis);
}

// The type's length, else the request's, else 15 minutes; not range-checked here.
double appointmentLength(const BookingContext& context, const AvailabilityRequest& request) {
  if (context.type != nullptr) {
    const Value* typeLength = context.type->find("durationMin");
    // Returning here leaves the request's durationMin unread. A type whose durationMin is missing
    // or not a number falls through to the request.
    if (typeLength != nullptr && typeLength->isNumber()) return typeLength->asNumber();
  }
  return request.durationMin.read(kBadAvailabilityLength).value_or(kDefaultLengthMin);
}

std::vector<BusyInterval> busyTimes(const QueryResult& appointments,
                                    const std::vector<ScheduleException>& exceptions) {
  std::vector<BusyInterval> busy;
  for (const DocSnapshot& snapshot : appointments.docs) {
    const Map& appointment = *snapshot.data;
    if (isCancelled(storedText(appointment, "status"))) continue;
    const Value* overbook = appointment.find("isOverbook");
    // Only a stored boolean true frees the time; a missing field or one of another kind leaves the
    // appointment busy.
    if (overbook != nullptr && overbook->isBool() && overbook->asBool()) continue;
    const auto start = timestampField(appointment, "startsAt");
    const auto end = timestampField(appointment, "endsAt");
    // An appointment lacking either timestamp has no interval to subtract, so it blocks nothing.
    if (start && end) busy.push_back({*start, *end});
  }
  for (const ScheduleException& exception : exceptions) {
    if (!exception.isExtra()) busy.push_back({exception.startMillis, exception.endMillis});
  }
  return busy;
}

// Each window carries its own step: a rule's slotMin, or the appointment's length for extra hours.
// A slotMin of 20 gives a step of 1,200,000 milliseconds.
std::vector<OpeningWindow> openingWindows(const BookingContext& context, const std::string& isoDate,
                                          const std::vector<ScheduleException>& exceptions,
                                          int64_t lengthMillis) {
  std::vector<OpeningWindow> windows;
  for (const ScheduleRule& rule : rulesForDay(context.schedule, isoDate)) {
    // A stored rule without a usable step or clock times offers nothing rather than stall.
    if (!rule.slotMin || !std::isfinite(*rule.slotMin) || *rule.slotMin <= 0) continue;
    const auto start = rule.start ? locale::clockMinutes(*rule.start) : std::nullopt;
    const auto end = rule.end ? locale::clockMinutes(*rule.end) : std::nullopt;
    if (!start || !end) continue;
    windows.push_back({locale::practiceInstant(isoDate, *start),
                       locale::practiceInstant(isoDate, *end), minutesToMillis(*rule.slotMin)});
  }
  for (const ScheduleException& exception : exceptions) {
    if (exception.isExtra()) {
      windows.push_back({exception.startMillis, exception.endMillis, lengthMillis});
    }
  }
  return windows;
}

}  // namespace

Value getAvailability(const StoreRefs& db, const AvailabilityRequest& request, int64_t nowMillis) {
  const std::string& professionalId = request.professionalId;
  const std::string& date = request.date;
  if (professionalId.empty() || !locale::isIsoDate(date)) {
    throw StoreError("invalid-argument", kBadAvailabilityRequest);
  }
  const BookingContext context =
      loadBookingContext(db, professionalId, request.typeId.value_or(""));
  // Resolved before the holiday check, so an unreadable request length is refused on a holiday
  // too.
  const double lengthMin = appointmentLength(context, request);

  // A holiday wins over extra hours: it answers before exceptions or appointments are read.
  if (auto holiday = holidayName(db, date)) {
    return Map{{"slots", Array()}, {"closedReason", "Feriado: " + *holiday}};
  }

  const int64_t dayStart = locale::practiceMidnight(date);
  // The day ends at the next date's midnight, not 24 hours after dayStart, so no fixed day length
  // is assumed.
  const int64_t dayEnd = locale::practiceMidnight(locale::addDays(date, 1));
  const auto exceptions = exceptionsOverlapping(db, professionalId, dayStart, dayEnd);
  const QueryResult appointments = appointmentsOfDay(db, professionalId, date);

  const int64_t lengthMillis = minutesToMillis(lengthMin);
  const auto starts = freeStarts(openingWindows(context, date, exceptions, lengthMillis),
                                 busyTimes(appointments, exceptions), lengthMillis, nowMillis);
  // A start offered by two windows is listed once; texts sort in time order within one offset.
  std::set<std::string> texts;
  for (int64_t start : starts) texts.insert(locale::isoWithOffset(start));
  Array slots;
  slots.reserve(texts.size());
  for (const std::string& text : texts) slots.emplace_back(text);
  return Map{{"slots", std::move(slots)}};
}

Value nextAvailableDay(const StoreRefs& db, const AvailabilityRequest& request, int64_t nowMillis) {
  // Checked here because the loop passes getAvailability only shifted dates, never this one.
  if (!locale::isIsoDate(request.date)) {
    throw StoreError("invalid-argument", kBadAvailabilityRequest);
  }
  AvailabilityRequest day = request;
  // Starting at 1 leaves out the requested date itself. Each pass repeats all of getAvailability's
  // reads, and an error it throws ends the search.
  for (int i = 1; i <= kNextDaySearchDays; ++i) {
    day.date = locale::addDays(request.date, i);
    Value answer = getAvailability(db, day, nowMillis);
    const Value* slots = answer.asMap().find("slots");
    // A holiday answers with an empty array, so it is passed over like a fully booked day.
    if (slots != nullptr && slots->isArray() && !slots->asArray().empty()) {
      return Map{{"date", day.date}, {"slots", *slots}};
    }
  }
  return Map{{"date", Value()},
             {"message", "No hay horarios libres en los próximos " +
                             std::to_string(kNextDaySearchDays) + " días."}};
}

}  // namespace quelvo::appointments
