// Practice statistics ("Estadísticas"): how the practice did over a range of days — appointments
// given, attended, absent, cancelled by the patient and by the practice, still pending, moved to
// another time — and how much of the working hours the appointments filled, in total and by
// month, professional, insurer, weekday and hour, with the absences by weekday and hour. The
// range is read a day at a time through the appointments' `localDate` index, so a year costs
// the same on a store of one year or of ten.
//
// Counting: an appointment belongs to its practice-zone day. One that was moved (it names the
// appointment that took its place in `movedTo`) counts only as moved; every other one is given,
// and then falls in exactly one of attended ("ATENDIDO"), absent ("AUSENTE"), cancelled by the
// patient, cancelled by the practice, or pending (the rest). Working minutes are the
// professional's schedule rules of each day that is not a holiday; booked minutes are the parts
// of appointments that hold their time (neither cancelled nor overbooks) lying inside those
// rules, so occupancy never passes 100 %. The absence rate is absent over attended plus absent.
// Single-threaded, like the Store.
#ifndef QUELVO_CORE_APPOINTMENTS_PRACTICE_STATISTICS_H_
#define QUELVO_CORE_APPOINTMENTS_PRACTICE_STATISTICS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/identity/caller.h"
#include "core/store/store_refs.h"
#include "core/store/value.h"

namespace quelvo::appointments {

inline constexpr char kBadRangeMessage[] =
    "Elegí un período válido: la fecha «Desde» y la «Hasta».";
inline constexpr char kReversedRangeMessage[] =
    "La fecha «Desde» tiene que ser anterior a la «Hasta».";
inline constexpr char kLongRangeMessage[] = "Elegí un período de hasta tres años.";
inline constexpr char kStatisticsNotAllowedMessage[] =
    "Las estadísticas las ve Administración, y cada profesional las suyas.";
inline constexpr int kMaxStatisticsDays = 3 * 366;

struct StatisticsRequest {
  std::string from;  // ISO, both days included
  std::string to;
  std::optional<std::string> professionalId;  // every professional when absent or empty
};

struct Figures {
  int64_t given = 0;
  int64_t attended = 0;
  int64_t absent = 0;
  int64_t cancelledByPatient = 0;
  int64_t cancelledByPractice = 0;
  int64_t pending = 0;
  int64_t moved = 0;
  int64_t bookedMinutes = 0;
  int64_t workingMinutes = 0;
};

// One row of a breakdown: its key (a month "yyyy-MM", a professional's or insurer's id, a
// weekday 0–6 as text, an hour "08"), the name it is shown by, and its figures.
struct FiguresRow {
  std::string key;
  std::string name;
  Figures figures;
};

struct AbsenceCell {
  int weekday = 0;  // 0 Sunday … 6 Saturday
  int hour = 0;
  int64_t absent = 0;
  int64_t settled = 0;  // attended plus absent
};

struct PracticeStatistics {
  std::string from;
  std::string to;
  std::optional<std::string> professionalId;
  bool ownOnly = false;  // a professional's own figures only
  Figures totals;
  std::vector<FiguresRow> byMonth;         // in time order
  std::vector<FiguresRow> byProfessional;  // by name
  std::vector<FiguresRow> byInsurer;       // by name, "Particular" last
  std::vector<FiguresRow> byWeekday;       // Monday to Sunday, the days the range holds
  std::vector<FiguresRow> byHour;          // the hours with working time or appointments
  std::vector<AbsenceCell> absences;       // the cells with settled appointments
};

// Administración reads every professional, or one with `professionalId`; a professional only
// their own (none without a linked record), whatever is asked, and `ownOnly` says so; the front
// desk is refused (kStatisticsNotAllowedMessage, "permission-denied"). Refused with the range
// messages above ("invalid-argument") for dates that are not ISO dates, `from` after `to`, or
// more than kMaxStatisticsDays days.
PracticeStatistics practiceStatistics(const StoreRefs& db, const identity::Caller& caller,
                                      const StatisticsRequest& request);

// The occupancy (booked over working minutes) and absence rate of `figures`, null when their
// denominator is 0.
std::optional<double> occupancyOf(const Figures& figures);
std::optional<double> absenceRateOf(const Figures& figures);

// {from, to, professionalId, ownOnly, totals: figures, byMonth, byProfessional, byInsurer,
//  byWeekday, byHour: [{key, name, …figures}], absences: [{weekday, hour, absent, settled}]},
// each figures object with its occupancy and absenceRate.
Value practiceStatisticsValue(const PracticeStatistics& statistics);

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_PRACTICE_STATISTICS_H_
