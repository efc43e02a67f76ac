/*
 * Turns a month of appointments into billing blocks, one per insurer. insurerReport settles the
 * month and the professional first, then walks the days, dropping appointments that don't count
 * and filing the rest under their stored insurer id. For each one visitOf builds the row,
 * missingCoverage names what an attended visit lacks, and countGaps adds that to the block. Rows
 * are sorted, totals taken and blocks ordered only after the last day is read. The patient records
 * fetched on the way are shared by the rows of one call. insurerReportValue reshapes the finished
 * report and reads nothing from the store.
 */
#include "core/appointments/insurer_report.h"

#include <algorithm>
#include <map>
#include <utility>

#include "core/appointments/records.h"
#include "core/appointments/status.h"
#include "core/base/store_error.h"
#include "core/identity/reach.h"
#include "core/locale/date_format.h"
#include "core/locale/name_order.h"
#include "core/locale/pesos.h"
#include "core/locale/practice_time.h"

namespace quelvo::appointments {
namespace {

// Takes the stored status code, not the label kept in ReportVisit; any status other than these two
// leaves the appointment out.
bool counts(std::string_view status, bool includeAbsent) {
  return status == "ATENDIDO" || (includeAbsent && status == "AUSENTE");
}

// "2026-03-07" to "07/03/2026".
std::string dayMonthYear(std::string_view isoDate) {
  // A text that is not ten bytes long comes back unchanged, which also keeps the substr calls
  // within range.
  if (isoDate.size() != 10) return std::string(isoDate);
  return std::string(isoDate.substr(8, 2)) + "/" + std::string(isoDate.substr(5, 2)) + "/" +
         std::string(isoDate.substr(0, 4));
}

// No copay stays distinct from a copay of 0: the row shows null for the first, though both add
// nothing to the sums.
std::optional<double> copayOf(const Map& appointment) {
  const Value* copay = appointment.find("copay");
  if (copay == nullptr || !copay->isNumber()) return std::nullopt;
  return copay->asNumber();
}

// The plan as booked when the appointment keeps one; otherwise the patient's plan, as long as
// the patient is still with the insurer the visit was booked with.
std::string planOf(const StoreRefs& db, const Map& appointment,
                   std::map<std::string, DocumentPtr>& patients) {
  if (const Value* plan = appointment.find("plan"); plan != nullptr) {
    // A `plan` field that is present but not text gives an empty plan; only an absent field leads
    // on to the patient's record.
    return plan->isString() ? plan->asString() : std::string();
  }
  const std::string dni = storedText(appointment, "patientDni");
  if (!isDocumentId(dni)) return {};
  // The entry is added before the lookup, so a patient without a record is remembered as null and
  // not looked up again on the next visit.
  auto [it, added] = patients.try_emplace(dni);
  if (added) it->second = db.store().get(documentPath(kPatients, dni));
  if (it->second == nullptr) return {};
  // Without this test a patient who has since changed insurer would put the new insurer's plan on
  // a visit billed to the old one.
  if (storedText(*it->second, "insurerId") != storedText(appointment, "insurerId")) return {};
  return storedText(*it->second, "plan");
}

ReportVisit visitOf(const StoreRefs& db, std::string_view id, const Map& appointment,
                    std::map<std::string, DocumentPtr>& patients) {
  ReportVisit visit;
  visit.id = std::string(id);
  const Value* start = appointment.find("startsAt");
  // Without a timestamp `time` stays empty and `startsAt` stays 0, which sorts the visit ahead of
  // the block's dated ones.
  if (start != nullptr && start->isTimestamp()) {
    visit.startsAt = start->asTimestamp().toMillis();
    visit.time = locale::clockText(visit.startsAt);
  }
  visit.isoDate = storedText(appointment, "localDate");
  visit.date = dayMonthYear(visit.isoDate);
  visit.patient = storedText(appointment, "patientName");
  visit.dni = storedText(appointment, "patientDni");
  visit.plan = planOf(db, appointment, patients);
  visit.memberNumber = storedText(appointment, "memberNumber");
  visit.type = storedText(appointment, "typeName");
  visit.professional = storedText(appointment, "professionalName");
  visit.status = std::string(statusLabel(storedText(appointment, "status")));
  visit.copay = copayOf(appointment);
  visit.orderNumber = storedText(appointment, "orderNumber");
  visit.token = storedText(appointment, "token");
  visit.authorization = storedText(appointment, "authorization");
  return visit;
}

// Must run after `missing` is filled. A visit lacking order and token adds 1 to each of those and
// 1 to `incomplete`, so the separate counts can add up to more than `incomplete`.
void countGaps(const ReportVisit& visit, CoverageGaps& gaps) {
  if (visit.missing.empty()) return;
  ++gaps.incomplete;
  for (const std::string& what : visit.missing) {
    if (what == "memberNumber") ++gaps.memberNumber;
    if (what == "order") ++gaps.order;
    if (what == "token") ++gaps.token;
    if (what == "authorization") ++gaps.authorization;
  }
}

Array textList(const std::vector<std::string>& texts) {
  Array list;
  for (const std::string& text : texts) list.emplace_back(text);
  return list;
}

Value gapsValue(const CoverageGaps& gaps) {
  return Map{{"memberNumber", static_cast<int64_t>(gaps.memberNumber)},
             {"order", static_cast<int64_t>(gaps.order)},
             {"token", static_cast<int64_t>(gaps.token)},
             {"authorization", static_cast<int64_t>(gaps.authorization)},
             {"incomplete", static_cast<int64_t>(gaps.incomplete)}};
}

// Converts only at the end, after summing in whole cents, so no fraction errors pile up: 123450
// cents become 1234.5.
double pesosOf(int64_t cents) { return static_cast<double>(cents) / 100; }

// The block's name: the insurer's present name, so a renamed insurer is billed under one name;
// the name stored at booking when the record is gone.
std::string blockName(const StoreRefs& db, const std::string& insurerId,
                      const std::string& storedName) {
  // An id that cannot name a document is never made into a path; the stored name serves instead,
  // as it does when the record has an empty name.
  if (!isDocumentId(insurerId)) return storedName;
  DocumentPtr insurer = db.store().get(documentPath(kInsurers, insurerId));
  if (insurer == nullptr) return storedName;
  std::string name = storedText(*insurer, "name");
  return name.empty() ? storedName : name;
}

Value textOrNull(const std::optional<std::string>& text) {
  return text ? Value(*text) : Value(nullptr);
}

Value visitValue(const ReportVisit& visit) {
  return Map{{"id", visit.id},
             {"date", visit.date},
             {"time", visit.time},
             {"patient", visit.patient},
             {"dni", visit.dni},
             {"plan", visit.plan},
             {"memberNumber", visit.memberNumber},
             {"type", visit.type},
             {"professional", visit.professional},
             {"status", visit.status},
             {"copay", visit.copay ? Value(*visit.copay) : Value(nullptr)},
             {"orderNumber", visit.orderNumber},
             {"token", visit.token},
             {"authorization", visit.authorization},
             {"missing", textList(visit.missing)}};
}

}  // namespace

bool isIsoMonth(std::string_view text) {
  // The length and dash tests come first, then the month is tried as its first day: "2026-03" is
  // checked as "2026-03-01", while "2026-3" already fails on length.
  return text.size() == 7 && text[4] == '-' && locale::isIsoDate(std::string(text) + "-01");
}

InsurerReport insurerReport(const StoreRefs& db, const identity::Caller& caller,
                            const InsurerReportRequest& request) {
  // The day loop below compares seven-character prefixes, so it relies on the month having exactly
  // this form.
  if (!isIsoMonth(request.month)) throw StoreError("invalid-argument", kBadMonthMessage);
  InsurerReport report;
  report.month = request.month;
  const std::string first = request.month + "-01";
  // Noon of the 1st stands for the whole month, since the label shows only month and year.
  report.monthLabel =
      locale::formatInPractice(locale::practiceInstant(first, 12 * 60), "LLLL 'de' y");
  report.includeAbsent = request.includeAbsent.value_or(false);
  // A professional outside a practice that works alone reads only its own agenda.
  const std::optional<std::string> only =
      identity::Reach::of(db.store(), caller).onlyProfessional();
  report.ownOnly = only.has_value();
  // The caller's own restriction is tested before the request, so a requested id cannot widen it.
  // With neither, `professionalId` stays unset and the filter below lets every professional
  // through.
  if (report.ownOnly) {
    report.professionalId = *only;
  } else if (request.professionalId && !request.professionalId->empty()) {
    report.professionalId = request.professionalId;
  }

  std::map<std::string, ReportBlock> byInsurer;
  std::map<std::string, DocumentPtr> patients;
  // The month's length needs no table: after "2026-03-31" comes "2026-04-01", whose first seven
  // characters no longer match, and the loop ends.
  for (std::string day = first; day.compare(0, 7, request.month) == 0;
       day = locale::addDays(day, 1)) {
    const QueryResult found = db.collection(kAppointments).where("localDate", "==", day).get();
    for (const DocSnapshot& snapshot : found.docs) {
      const Map& appointment = *snapshot.data;
      if (!counts(storedText(appointment, "status"), report.includeAbsent)) continue;
      if (report.professionalId &&
          storedText(appointment, "professionalId") != *report.professionalId) {
        continue;
      }
      const std::string insurerId = storedText(appointment, "insurerId");
      // Creates the block on the insurer's first counted visit. Visits without an insurer share
      // the empty key.
      ReportBlock& block = byInsurer[insurerId];
      // An empty name marks a block not yet set up, so name and needs are normally read once per
      // insurer, not once per visit. The "Particular" block keeps its default needs and no id.
      if (block.name.empty()) {
        if (insurerId.empty()) {
          block.name = kPrivateInsurerName;
        } else {
          block.insurerId = insurerId;
          block.name = blockName(db, insurerId, storedText(appointment, "insurerName"));
          block.needs = coverageNeedsFor(db.store(), appointment);
        }
      }
      ReportVisit visit = visitOf(db, snapshot.id(), appointment, patients);
      // An absence is not billed, so it lacks nothing.
      if (storedText(appointment, "status") == "ATENDIDO") {
        visit.missing = missingCoverage(appointment, block.needs);
      }
      countGaps(visit, block.gaps);
      // A missing copay counts as zero here but stays null in the row.
      block.copayCents += locale::centsOf(visit.copay.value_or(0));
      block.visits.push_back(std::move(visit));
    }
  }

  for (auto& [insurerId, block] : byInsurer) {
    std::sort(block.visits.begin(), block.visits.end(),
              [](const ReportVisit& a, const ReportVisit& b) {
                // Visits with the same start are ordered by id, because std::sort does not keep
                // the order of equal elements.
                if (a.startsAt != b.startsAt) return a.startsAt < b.startsAt;
                return a.id < b.id;
              });
    block.copay = pesosOf(block.copayCents);
    report.visits += block.visits.size();
    report.copayCents += block.copayCents;
    report.incomplete += block.gaps.incomplete;
    // The move comes last: the totals above still read the block's visits and gaps.
    report.blocks.push_back(std::move(block));
  }
  report.copay = pesosOf(report.copayCents);
  std::sort(report.blocks.begin(), report.blocks.end(),
            [](const ReportBlock& a, const ReportBlock& b) {
              // When just one of the two has an insurer id, that one goes first, which puts
              // "Particular" at the end whatever the names are.
              if (a.insurerId.has_value() != b.insurerId.has_value())
                return a.insurerId.has_value();
              if (a.name != b.name) return locale::nameBefore(a.name, b.name);
              // Two insurers of the same name stay separate blocks, in a fixed order by id.
              return a.insurerId < b.insurerId;
            });
  return report;
}

// Keeps the order of blocks and rows as insurerReport left it. Amounts go out in pesos only; the
// cent sums stay internal.
Value insurerReportValue(const InsurerReport& report) {
  Array blocks;
  blocks.reserve(report.blocks.size());
  for (const ReportBlock& block : report.blocks) {
    Array rows;
    rows.reserve(block.visits.size());
    for (const ReportVisit& visit : block.visits) rows.push_back(visitValue(visit));
    blocks.push_back(Map{{"insurerId", textOrNull(block.insurerId)},
                         {"name", block.name},
                         {"visits", static_cast<double>(block.visits.size())},
                         {"copay", block.copay},
                         {"needs", coverageNeedsValue(block.needs)},
                         {"gaps", gapsValue(block.gaps)},
                         {"rows", std::move(rows)}});
  }
  return Map{{"month", report.month},
             {"monthLabel", report.monthLabel},
             {"professionalId", textOrNull(report.professionalId)},
             {"includeAbsent", report.includeAbsent},
             {"ownOnly", report.ownOnly},
             {"visits", static_cast<double>(report.visits)},
             {"copay", report.copay},
             {"incomplete", static_cast<int64_t>(report.incomplete)},
             {"insurers", std::move(blocks)}};
}

}  // namespace quelvo::appointments
