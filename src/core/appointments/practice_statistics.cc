/*
 * Computes the practice's figures over a range of days: how appointments turned out, and how much
 * of the working time they filled. It walks the range day by day, first adding each professional's
 * working minutes from their schedule, then reading that day's appointments and adding each to the
 * totals and to every breakdown it belongs to. The working windows must come before the
 * appointments, because booked minutes are counted only where an appointment overlaps them. Rows
 * are put in display order at the end, and a last step turns the result into a plain value.
 */
#include "core/appointments/practice_statistics.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>

#include "core/appointments/booking_context.h"
#include "core/appointments/insurer_report.h"
#include "core/appointments/records.h"
#include "core/appointments/schedule.h"
#include "core/appointments/status.h"
#include "core/base/store_error.h"
#include "core/locale/date_format.h"
#include "core/locale/name_order.h"
#include "core/locale/practice_time.h"

namespace quelvo::appointments {
namespace {

// Also the highest end a stretch may have: minutes run from 0 to 1440, and clipping to it keeps
// the hour index within 0 to 23.
constexpr int kDayMinutes = 24 * 60;
// Indexed by the weekday number, where 0 is Sunday; the Monday-first order is applied only when
// the rows are listed.
constexpr std::array<const char*, 7> kWeekdayNames = {"Domingo", "Lunes",   "Martes", "Miércoles",
                                                      "Jueves",  "Viernes", "Sábado"};

// A working stretch of one day, in minutes of the day [start, end).
struct Window {
  int start;
  int end;
};

// What is needed of each professional, read once before the walk; the same schedule is used for
// each day of the range.
struct Professional {
  std::string name;
  std::vector<ScheduleRule> schedule;
};

// Minutes of [start, end) falling in each hour of the day, added to `perHour`.
void addByHour(int start, int end, std::array<int64_t, 24>& perHour) {
  // Goes from one hour boundary to the next. For 570 to 670 (9:30 to 11:10) it adds 30 to hour 9,
  // 60 to hour 10 and 10 to hour 11. `end` must not exceed 1440, or the index would leave the
  // array.
  for (int minute = start; minute < end;) {
    const int hour = minute / 60;
    const int hourEnd = std::min(end, (hour + 1) * 60);
    perHour[static_cast<size_t>(hour)] += hourEnd - minute;
    minute = hourEnd;
  }
}

std::vector<Window> windowsOf(const std::vector<ScheduleRule>& schedule, std::string_view day) {
  std::vector<Window> windows;
  for (const ScheduleRule& rule : rulesForDay(schedule, day)) {
    const auto start = locale::clockMinutes(rule.start.value_or(""));
    const auto end = locale::clockMinutes(rule.end.value_or(""));
    // A rule without two readable times, or whose end is not after its start, gives no working
    // time.
    if (!start || !end || *end <= *start) continue;
    windows.push_back({*start, std::min(*end, kDayMinutes)});
  }
  return windows;
}

// The appointment's minutes of the day [start, end), its end at the next midnight read as 1440;
// nothing without its times.
std::optional<Window> minutesOf(const Map& appointment) {
  const Value* start = appointment.find("startsAt");
  const Value* end = appointment.find("endsAt");
  if (start == nullptr || end == nullptr || !start->isTimestamp() || !end->isTimestamp()) {
    return std::nullopt;
  }
  const int64_t startMillis = start->asTimestamp().toMillis();
  const int64_t endMillis = end->asTimestamp().toMillis();
  if (endMillis <= startMillis) return std::nullopt;
  const int first = locale::minuteOfDay(startMillis);
  // The length comes from the two instants, not from the end's minute of the day, which would be 0
  // at midnight. An appointment from 23:40 lasting 30 minutes gives 1420 and 1450, cut to 1440.
  const int64_t length = (endMillis - startMillis) / 60'000;
  return Window{first, static_cast<int>(std::min<int64_t>(first + length, kDayMinutes))};
}

// A missing field, or one that is not a boolean, counts as false.
bool isTrue(const Map& document, std::string_view key) {
  const Value* value = document.find(key);
  return value != nullptr && value->isBool() && value->asBool();
}

// The rows of one breakdown, by key.
class Breakdown {
 public:
  // Finds or creates the row. The first name that is not empty stays, so a row opened without a
  // name gets one from a later call. The reference remains valid while other rows are added, as a
  // std::map does not move its entries, and practiceStatistics relies on that.
  Figures& at(const std::string& key, const std::string& name) {
    auto [it, added] = rows_.try_emplace(key);
    if (added) it->second.key = key;
    if (it->second.name.empty()) it->second.name = name;
    return it->second.figures;
  }
  // Copies the rows in key order, which for "YYYY-MM" keys is also order of time.
  std::vector<FiguresRow> rows() const {
    std::vector<FiguresRow> list;
    list.reserve(rows_.size());
    for (const auto& [key, row] : rows_) list.push_back(row);
    return list;
  }

 private:
  std::map<std::string, FiguresRow> rows_;
};

void sortByName(std::vector<FiguresRow>& rows) {
  std::sort(rows.begin(), rows.end(), [](const FiguresRow& a, const FiguresRow& b) {
    // The row without a key (no insurer) goes last.
    if (a.key.empty() != b.key.empty()) return b.key.empty();
    if (a.name != b.name) return locale::nameBefore(a.name, b.name);
    // Rows with the same name are ordered by key, so namesakes come out in the same order each
    // time.
    return a.key < b.key;
  });
}

// Adds one appointment to one set of figures. A moved one counts only as moved, so `given` is
// always the sum of attended, absent, the two cancellations and pending. A status not named here
// counts as pending.
void count(Figures& figures, std::string_view status, bool moved) {
  if (moved) {
    ++figures.moved;
    return;
  }
  ++figures.given;
  if (status == kAtendido) {
    ++figures.attended;
  } else if (status == kAusente) {
    ++figures.absent;
  } else if (status == "CANCELADO_PACIENTE") {
    ++figures.cancelledByPatient;
  } else if (status == "CANCELADO_CONSULTORIO") {
    ++figures.cancelledByPractice;
  } else {
    ++figures.pending;
  }
}

std::string monthLabel(std::string_view month) {
  // Noon of the first of the month is formatted, well away from the midnights where another month
  // would begin.
  return locale::upperFirst(locale::formatInPractice(
      locale::practiceInstant(std::string(month) + "-01", 12 * 60), "LLLL 'de' y"));
}

std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// The two rates are null, not 0, when they have nothing to be measured against, so "no data" can
// be told from "none".
Value figuresValue(const Figures& figures) {
  const auto occupancy = occupancyOf(figures);
  const auto absenceRate = absenceRateOf(figures);
  return Map{{"given", figures.given},
             {"attended", figures.attended},
             {"absent", figures.absent},
             {"cancelledByPatient", figures.cancelledByPatient},
             {"cancelledByPractice", figures.cancelledByPractice},
             {"pending", figures.pending},
             {"moved", figures.moved},
             {"bookedMinutes", figures.bookedMinutes},
             {"workingMinutes", figures.workingMinutes},
             {"occupancy", occupancy ? Value(*occupancy) : Value()},
             {"absenceRate", absenceRate ? Value(*absenceRate) : Value()}};
}

Array rowsValue(const std::vector<FiguresRow>& rows) {
  Array list;
  list.reserve(rows.size());
  for (const FiguresRow& row : rows) {
    Map value{{"key", row.key}, {"name", row.name}};
    // Held in a local so that the map the loop walks stays alive. Its entries go beside "key" and
    // "name", making each row one flat object.
    const Value figures = figuresValue(row.figures);
    for (auto&& [key, figure] : figures.asMap()) {
      value.set(std::string(key), figure);
    }
    list.push_back(std::move(value));
  }
  return list;
}

void checkRange(const StatisticsRequest& request) {
  // Comes first because the comparison and the day arithmetic below need well-formed dates.
  if (!locale::isIsoDate(request.from) || !locale::isIsoDate(request.to)) {
    throw StoreError("invalid-argument", kBadRangeMessage);
  }
  // ISO dates compare as text.
  if (request.from > request.to) throw StoreError("invalid-argument", kReversedRangeMessage);
  // Both ends are included, so `to` may be at most kMaxStatisticsDays - 1 days after `from`. With
  // a limit of 10, the 1st to the 10th passes and the 1st to the 11th is refused.
  if (locale::addDays(request.from, kMaxStatisticsDays) <= request.to) {
    throw StoreError("invalid-argument", kLongRangeMessage);
  }
}

}  // namespace

// A fraction, not a percentage: 90 booked minutes of 360 working ones give 0.25.
std::optional<double> occupancyOf(const Figures& figures) {
  if (figures.workingMinutes <= 0) return std::nullopt;
  return static_cast<double>(figures.bookedMinutes) / static_cast<double>(figures.workingMinutes);
}

std::optional<double> absenceRateOf(const Figures& figures) {
  // Only appointments that ended in attendance or absence enter the rate: 2 absent and 18 attended
  // give 0.1, however many were cancelled or are pending.
  const int64_t settled = figures.attended + figures.absent;
  if (settled <= 0) return std::nullopt;
  return static_cast<double>(figures.absent) / static_cast<double>(settled);
}

PracticeStatistics practiceStatistics(const StoreRefs& db, const identity::Caller& caller,
                                      const StatisticsRequest& request) {
  if (caller.role != "ADMIN" && caller.role != "MEDICO") {
    throw StoreError("permission-denied", kStatisticsNotAllowedMessage);
  }
  checkRange(request);
  PracticeStatistics statistics;
  statistics.from = request.from;
  statistics.to = request.to;
  statistics.ownOnly = caller.role == "MEDICO";
  if (statistics.ownOnly) {
    // A MEDICO sees their own figures whatever the request names. Without a professional id the
    // filter becomes "" rather than none, so it stays on instead of opening the whole practice.
    statistics.professionalId = caller.professionalId.value_or("");
  } else if (request.professionalId && !request.professionalId->empty()) {
    statistics.professionalId = request.professionalId;
  }
  // None here means every professional. An ADMIN's empty id was left out above, so it also means
  // that.
  const std::optional<std::string>& only = statistics.professionalId;

  std::map<std::string, Professional> professionals;
  db.store().forEachIn(kProfessionals, [&](std::string_view id, const DocumentPtr& document) {
    if (only && id != *only) return;
    const Value* schedule = document->find("schedule");
    professionals.emplace(std::string(id),
                          Professional{storedName(*document), readSchedule(schedule)});
  });

  Breakdown byMonth;
  Breakdown byProfessional;
  Breakdown byInsurer;
  Breakdown byWeekday;
  std::array<Figures, 24> byHour{};
  std::array<std::array<AbsenceCell, 24>, 7> absences{};
  std::map<std::string, std::string> insurerNames;

  // Going by day, and not with one query over the range, lets each appointment be set against that
  // very day's holiday and working windows.
  for (std::string day = request.from; day <= request.to; day = locale::addDays(day, 1)) {
    const std::string month = day.substr(0, 7);
    const int weekday = locale::weekdayOf(day);
    // Asking for the rows here creates them even for a day without appointments, so each month and
    // weekday in the range has a row.
    Figures& monthFigures = byMonth.at(month, monthLabel(month));
    Figures& weekdayFigures = byWeekday.at(std::to_string(weekday), kWeekdayNames[weekday]);

    // The day's working stretches, per professional.
    std::map<std::string, std::vector<Window>> windows;
    // A holiday adds no working minutes and leaves `windows` empty. Its appointments are still
    // counted below, but they book no working time.
    if (!holidayName(db, day)) {
      for (const auto& [id, professional] : professionals) {
        std::vector<Window> open = windowsOf(professional.schedule, day);
        if (open.empty()) continue;
        // Taken before the appointments are read, so a professional with working time has a row
        // even if nobody booked.
        Figures& professionalFigures = byProfessional.at(id, professional.name);
        std::array<int64_t, 24> perHour{};
        for (const Window& window : open) {
          const int64_t minutes = window.end - window.start;
          statistics.totals.workingMinutes += minutes;
          monthFigures.workingMinutes += minutes;
          weekdayFigures.workingMinutes += minutes;
          professionalFigures.workingMinutes += minutes;
          addByHour(window.start, window.end, perHour);
        }
        for (size_t hour = 0; hour < 24; ++hour) byHour[hour].workingMinutes += perHour[hour];
        windows.emplace(id, std::move(open));
      }
    }

    QueryRef query = db.collection(kAppointments).where("localDate", "==", day);
    if (only) query = query.where("professionalId", "==", *only);
    // The store's own listing: a year is some twenty thousand documents, read without copying
    // each into a snapshot.
    for (const ListedDoc& listed : db.store().query(query.spec())) {
      const Map& appointment = *listed.data;
      const std::string status = storedText(appointment, "status");
      const bool moved = !storedText(appointment, "movedTo").empty();
      const std::string professionalId = storedText(appointment, "professionalId");
      const std::string insurerId = storedText(appointment, "insurerId");
      // Remembers the first name found for each insurer id, so that appointments stored with
      // different names for it share one row and one name.
      std::string& insurerName = insurerNames[insurerId];
      if (insurerName.empty()) {
        insurerName =
            insurerId.empty() ? kPrivateInsurerName : storedText(appointment, "insurerName");
      }
      const std::optional<Window> span = minutesOf(appointment);

      // An appointment whose professional is not in `professionals` still gets a row, under the
      // name stored with it.
      Figures& professionalFigures =
          byProfessional.at(professionalId, storedText(appointment, "professionalName"));
      Figures& insurerFigures = byInsurer.at(insurerId, insurerName);
      for (Figures* figures : {&statistics.totals, &monthFigures, &weekdayFigures,
                               &professionalFigures, &insurerFigures}) {
        count(*figures, status, moved);
      }
      // Without usable times it has been counted in the totals but can enter neither the hours nor
      // the booked minutes, so the hourly rows may add up to less than the totals.
      if (!span) continue;
      const int hour = span->start / 60;
      // The appointment counts once, in the hour it starts, while its minutes are spread below:
      // 9:50 to 10:20 is one appointment at 9, with 10 minutes in hour 9 and 20 in hour 10 if all
      // of it is working time.
      count(byHour[static_cast<size_t>(hour)], status, moved);
      // An absence cell holds only settled appointments, the same base absenceRateOf uses.
      if (!moved && (status == kAtendido || status == kAusente)) {
        AbsenceCell& cell = absences[static_cast<size_t>(weekday)][static_cast<size_t>(hour)];
        ++cell.settled;
        if (status == kAusente) ++cell.absent;
      }

      // Only an appointment that holds its time fills the working hours.
      if (isCancelled(status) || isTrue(appointment, "isOverbook")) continue;
      const auto open = windows.find(professionalId);
      if (open == windows.end()) continue;
      std::array<int64_t, 24> perHour{};
      int64_t booked = 0;
      for (const Window& window : open->second) {
        // Only the overlap counts: in a window from 540 to 720, an appointment from 700 to 740
        // books 20 minutes. Time outside the windows is left out because the working minutes do
        // not include it either.
        const int start = std::max(window.start, span->start);
        const int end = std::min(window.end, span->end);
        if (start >= end) continue;
        booked += end - start;
        addByHour(start, end, perHour);
      }
      // The insurer's figures are left out: working time belongs to no insurer, so those rows have
      // no minutes and their occupancy is null.
      for (Figures* figures :
           {&statistics.totals, &monthFigures, &weekdayFigures, &professionalFigures}) {
        figures->bookedMinutes += booked;
      }
      for (size_t each = 0; each < 24; ++each) byHour[each].bookedMinutes += perHour[each];
    }
  }

  statistics.byMonth = byMonth.rows();
  statistics.byProfessional = byProfessional.rows();
  sortByName(statistics.byProfessional);
  statistics.byInsurer = byInsurer.rows();
  sortByName(statistics.byInsurer);
  // Monday first, as the practice's week runs.
  for (int weekday : {1, 2, 3, 4, 5, 6, 0}) {
    // Weekdays that do not occur in the range have no row and are skipped.
    for (const FiguresRow& row : byWeekday.rows()) {
      if (row.key == std::to_string(weekday)) statistics.byWeekday.push_back(row);
    }
  }
  for (int hour = 0; hour < 24; ++hour) {
    const Figures& figures = byHour[static_cast<size_t>(hour)];
    // Hours with neither working time nor appointments are dropped, so the list covers only the
    // part of the day in use.
    if (figures.workingMinutes == 0 && figures.given == 0 && figures.moved == 0) continue;
    statistics.byHour.push_back({twoDigits(hour), twoDigits(hour) + ":00", figures});
  }
  for (int weekday : {1, 2, 3, 4, 5, 6, 0}) {
    for (int hour = 0; hour < 24; ++hour) {
      // The cell is a copy. Its weekday and hour are filled in only now, since until here its
      // place in the array gave them.
      AbsenceCell cell = absences[static_cast<size_t>(weekday)][static_cast<size_t>(hour)];
      if (cell.settled == 0) continue;
      cell.weekday = weekday;
      cell.hour = hour;
      statistics.absences.push_back(cell);
    }
  }
  return statistics;
}

// `professionalId` is null when the figures cover the whole practice.
Value practiceStatisticsValue(const PracticeStatistics& statistics) {
  Array absences;
  absences.reserve(statistics.absences.size());
  for (const AbsenceCell& cell : statistics.absences) {
    absences.push_back(Map{{"weekday", cell.weekday},
                           {"hour", cell.hour},
                           {"absent", cell.absent},
                           {"settled", cell.settled}});
  }
  return Map{
      {"from", statistics.from},
      {"to", statistics.to},
      {"professionalId", statistics.professionalId ? Value(*statistics.professionalId) : Value()},
      {"ownOnly", statistics.ownOnly},
      {"totals", figuresValue(statistics.totals)},
      {"byMonth", rowsValue(statistics.byMonth)},
      {"byProfessional", rowsValue(statistics.byProfessional)},
      {"byInsurer", rowsValue(statistics.byInsurer)},
      {"byWeekday", rowsValue(statistics.byWeekday)},
      {"byHour", rowsValue(statistics.byHour)},
      {"absences", std::move(absences)}};
}

}  // namespace quelvo::appointments
