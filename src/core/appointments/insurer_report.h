// Insurer report ("Prestaciones por obra social"): what the practice bills each insurer for a
// month. One block per insurer, by name in es-AR order with "Particular" (no insurer) last;
// each block lists its visits by start and sums their copays. A visit is an appointment of the
// month, as booked (its stored insurer, member number and copay), whose status is "ATENDIDO",
// or "AUSENTE" when absences are asked for; cancelled ones never count. The month is that of the
// appointment's `localDate`, the practice-zone date, read one day at a time through the store's
// `localDate` index, so a month costs the same on a store of one year or of ten.
// It is also the month's close: each attended visit says what its insurer needs that was not
// recorded on it (coverage.h), and each block counts those visits by what they lack.
// Single-threaded, like the Store.
#ifndef QUELVO_CORE_APPOINTMENTS_INSURER_REPORT_H_
#define QUELVO_CORE_APPOINTMENTS_INSURER_REPORT_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/appointments/coverage.h"
#include "core/identity/caller.h"
#include "core/store/store_refs.h"
#include "core/store/value.h"

namespace quelvo::appointments {

inline constexpr char kBadMonthMessage[] = "Elegí un mes válido.";
inline constexpr char kPrivateInsurerName[] = "Particular";

struct InsurerReportRequest {
  std::string month;                          // "yyyy-MM"
  std::optional<std::string> professionalId;  // every professional when absent or empty
  std::optional<bool> includeAbsent;          // false when absent
};

// One visit, its texts as the screen, the paper and the spreadsheet show them.
struct ReportVisit {
  std::string id;
  std::string date;     // "DD/MM/AAAA"
  std::string isoDate;  // "AAAA-MM-DD"
  std::string time;     // "HH:mm"
  std::string patient;
  std::string dni;
  std::string plan;
  std::string memberNumber;
  std::string type;
  std::string professional;
  std::string status;  // the status's label
  std::optional<double> copay;
  int64_t startsAt = 0;
  std::string orderNumber;
  std::string token;
  std::string authorization;
  // What the insurer needs that the visit lacks (missingCoverage); empty for an absence.
  std::vector<std::string> missing;
};

// How many of a block's visits lack each thing, and how many lack anything.
struct CoverageGaps {
  size_t memberNumber = 0;
  size_t order = 0;
  size_t token = 0;
  size_t authorization = 0;
  size_t incomplete = 0;
};

struct ReportBlock {
  std::optional<std::string> insurerId;  // none for "Particular"
  std::string name;
  std::vector<ReportVisit> visits;
  int64_t copayCents = 0;  // the sum of the visits' copays, in whole cents
  double copay = 0;        // the same in pesos
  CoverageNeeds needs;
  CoverageGaps gaps;
};

struct InsurerReport {
  std::string month;       // "yyyy-MM"
  std::string monthLabel;  // "marzo de 2026"
  std::optional<std::string> professionalId;
  bool includeAbsent = false;
  bool ownOnly = false;  // a professional's own visits only
  std::vector<ReportBlock> blocks;
  size_t visits = 0;
  int64_t copayCents = 0;
  double copay = 0;       // pesos
  size_t incomplete = 0;  // visits that lack something, in every block
};

// Whether `text` is a month "yyyy-MM" (month 01 to 12).
bool isIsoMonth(std::string_view text);

// Administration and the front desk read every professional's visits; a professional outside a
// practice that works alone reads only its own (none without a professional record), whatever
// `professionalId` asks, and the report's `ownOnly` says so. "invalid-argument"
// kBadMonthMessage for a month that is not "yyyy-MM".
InsurerReport insurerReport(const StoreRefs& db, const identity::Caller& caller,
                            const InsurerReportRequest& request);

// {month, monthLabel, professionalId, includeAbsent, ownOnly, visits, copay, incomplete,
//  insurers: [{insurerId, name, visits, copay, needs, gaps: {memberNumber, order, token,
//  authorization, incomplete}, rows: [{id, date, time, patient, dni, plan, memberNumber, type,
//  professional, status, copay, orderNumber, token, authorization, missing}]}]}, copays in pesos.
Value insurerReportValue(const InsurerReport& report);

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_INSURER_REPORT_H_
