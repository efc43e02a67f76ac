// The reports' rows of the command table: "Prestaciones por obra social", what to bill each
// insurer for a month, answered to the screen (insurerReport) or written as a spreadsheet file
// where the user's save dialog said (exportInsurerReport: CSV, or .xlsx with `format` "xlsx"),
// for a signed-in active member; a professional outside a practice that works alone gets only
// its own visits. The practice's figures ("Estadísticas"), for Administración and each
// professional's own, answered (practiceStatistics) or written as .xlsx
// (exportPracticeStatistics). A file is the one the dialog's token names, never in the data
// folder; it is written under a temporary name and renamed once complete.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/activity/activity_recorder.h"
#include "core/app/commands.h"
#include "core/app/file_choices.h"
#include "core/app/wire_records.h"
#include "core/appointments/insurer_report.h"
#include "core/appointments/practice_statistics.h"
#include "core/appointments/records.h"
#include "core/appointments/report_csv.h"
#include "core/appointments/report_xlsx.h"
#include "core/base/store_error.h"
#include "core/db/backups.h"
#include "core/db/connection_slot.h"
#include "core/db/path_text.h"
#include "core/db/whole_file.h"
#include "core/store/store_refs.h"

namespace quelvo::app {
namespace {

// Answers the insurer report and the practice's statistics to the screen, or writes them to a file
// the user chose. The screen rows compute the data and convert it to a Value matching the shapes
// declared first. The export rows turn the dialog's token into a path with reportFile, compute the
// same data for the same caller, and write the file. Only then do they note the file as written,
// record the activity and answer the path with a count. That order keeps a failed export out of
// both the record and the list of written files.
WireType insurerReportRowShape() {
  return wire::record(
      "InsurerReportRow",
      {wire::field("id", wire::text()), wire::field("date", wire::text(), "\"DD/MM/AAAA\""),
       wire::field("time", wire::text()), wire::field("patient", wire::text()),
       wire::field("dni", wire::text()), wire::field("plan", wire::text()),
       wire::field("memberNumber", wire::text()), wire::field("type", wire::text()),
       wire::field("professional", wire::text()), wire::field("status", wire::text()),
       wire::field("copay", wire::nullable(wire::number())),
       wire::field("orderNumber", wire::text()), wire::field("token", wire::text()),
       wire::field("authorization", wire::text()),
       wire::field("missing", wire::listOf(coverageItemShape()),
                   "What the insurer needs that the visit lacks.")},
      "--- Reports --- One visit of the insurer report, its texts as shown.");
}

// `gaps` counts visits, so `incomplete` is not the sum of the others. One visit lacking both its
// order and its token adds 1 to `order`, 1 to `token` and only 1 to `incomplete`.
WireType insurerReportBlockShape() {
  return wire::record(
      "InsurerReportBlock",
      {wire::field("insurerId", wire::nullable(wire::text()), "Null for \"Particular\"."),
       wire::field("name", wire::text()), wire::field("visits", wire::number()),
       wire::field("copay", wire::number()), wire::field("needs", coverageNeedsShape()),
       wire::field(
           "gaps",
           wire::record({wire::field("memberNumber", wire::number()),
                         wire::field("order", wire::number()), wire::field("token", wire::number()),
                         wire::field("authorization", wire::number()),
                         wire::field("incomplete", wire::number())}),
           "How many visits lack each thing, and how many lack anything."),
       wire::field("rows", wire::listOf(insurerReportRowShape()))});
}

// `professionalId` and `includeAbsent` echo the request. They may be left out there, but here they
// have a definite value, null or a boolean, so the screen can show which choices the figures
// answer.
WireType insurerReportDataShape() {
  return wire::record(
      "InsurerReportData",
      {wire::field("month", wire::text()),
       wire::field("monthLabel", wire::text(), "\"marzo de 2026\""),
       wire::field("professionalId", wire::nullable(wire::text())),
       wire::field("includeAbsent", wire::boolean()),
       wire::field("ownOnly", wire::boolean(), "Only the person's own visits (a professional's)."),
       wire::field("visits", wire::number()), wire::field("copay", wire::number()),
       wire::field("incomplete", wire::number(), "Visits that lack something, in every block."),
       wire::field("insurers", wire::listOf(insurerReportBlockShape()),
                   "By name, \"Particular\" last.")});
}

// With 240 booked minutes over 480 working minutes the occupancy is 0.5; with 2 absent and 8
// attended the absence rate is 0.2. Both are null when the divisor would be zero, so a page must
// not read null as 0.
WireType figuresShape() {
  return wire::record(
      "Figures",
      {wire::field("given", wire::number()), wire::field("attended", wire::number()),
       wire::field("absent", wire::number()), wire::field("cancelledByPatient", wire::number()),
       wire::field("cancelledByPractice", wire::number()), wire::field("pending", wire::number()),
       wire::field("moved", wire::number()), wire::field("bookedMinutes", wire::number()),
       wire::field("workingMinutes", wire::number()),
       wire::field("occupancy", wire::nullable(wire::number()),
                   "Booked over working minutes; null without working hours."),
       wire::field("absenceRate", wire::nullable(wire::number()),
                   "Absent over attended plus absent; null when none settled.")},
      "--- The figures ---");
}

// The figures lie flat beside `key` and `name`, not in a nested record. A figure added to
// figuresShape therefore appears in the totals and in each breakdown that uses these rows.
WireType figuresRowShape() {
  return wire::record("FiguresRow",
                      {wire::field("key", wire::text()), wire::field("name", wire::text())})
      .extending(figuresShape());
}

// Carries counts, not a rate: 3 absent of 12 settled gives 0.25. Whoever derives that rate has to
// handle a cell with `settled` at 0.
WireType absenceCellShape() {
  return wire::record("AbsenceCell",
                      {wire::field("weekday", wire::number(), "0 Sunday … 6 Saturday"),
                       wire::field("hour", wire::number()), wire::field("absent", wire::number()),
                       wire::field("settled", wire::number())});
}

// `totals` has the same figures as a breakdown row but no key or name, as it covers the whole
// range from `from` to `to`.
WireType practiceStatisticsDataShape() {
  return wire::record(
      "PracticeStatisticsData",
      {wire::field("from", wire::text()), wire::field("to", wire::text()),
       wire::field("professionalId", wire::nullable(wire::text())),
       wire::field("ownOnly", wire::boolean()), wire::field("totals", figuresShape()),
       wire::field("byMonth", wire::listOf(figuresRowShape())),
       wire::field("byProfessional", wire::listOf(figuresRowShape())),
       wire::field("byInsurer", wire::listOf(figuresRowShape())),
       wire::field("byWeekday", wire::listOf(figuresRowShape())),
       wire::field("byHour", wire::listOf(figuresRowShape())),
       wire::field("absences", wire::listOf(absenceCellShape()))});
}

// The first three members repeat the screen report's request, so a file can be asked for with the
// same choices. `dest` and `format` matter only to the export.
struct ReportExportArgs {
  std::string month;
  std::optional<std::string> professionalId;
  std::optional<bool> includeAbsent;
  std::string dest;                   // the token of the file the save dialog gave
  std::optional<std::string> format;  // "csv" (when absent) or "xlsx"
};

// Has no format, since the statistics are written only as a spreadsheet.
struct StatisticsExportArgs {
  std::string from;
  std::string to;
  std::optional<std::string> professionalId;
  std::string dest;  // the token of the file the save dialog gave
};

// Refusal of both exports when the token is missing or empty.
constexpr char kNoReportFile[] = "Indicá el archivo donde guardar el informe.";
// Used in two places: by the row when `format` is malformed, and by exportInsurerReport when it is
// a text other than the two known ones.
constexpr char kBadFormat[] = "El formato del archivo tiene que ser CSV o Excel (xlsx).";

// A missing practice gives an empty name instead of an error, so it does not stop a spreadsheet
// from being written.
std::string practiceName(const Store& store) {
  const DocumentPtr practice = store.get(appointments::kPracticePath);
  return practice != nullptr ? appointments::storedText(*practice, "name") : std::string();
}

// The file the export may write: the one the save dialog gave for a report (which ends in
// ".csv") or a spreadsheet (".xlsx"), anywhere but in the data folder. With the database closed
// the data folder is not known, so nothing is written, as for the copies.
std::filesystem::path reportFile(CommandContext& call, std::string_view dest, FileUse use) {
  // The token is looked up with the use this export needs, the counterpart of the use and time the
  // dialog command kept it under. The folder check has to come later, because only the token tells
  // the path.
  std::filesystem::path file = call.services.fileChoices.take(dest, use, call.now());
  // Has to precede the folder check, which dereferences the database.
  if (call.services.db == nullptr) throw HostError(ConnectionSlot::kClosedMessage);
  if (isInDataFolder(*call.services.db, file)) {
    throw HostError("No guardo informes en la carpeta de datos de Quelvo. Elegí otra carpeta.");
  }
  return file;
}

Value exportInsurerReport(CommandContext& call, const ReportExportArgs& args) {
  // The comparison is exact: a missing format means "csv", while "XLSX" in capitals is refused.
  const std::string format = args.format.value_or("csv");
  // Checked before reportFile, so a wrong format does not use up the one-time token and the user
  // need not choose the file again.
  if (format != "csv" && format != "xlsx") throw StoreError("invalid-argument", kBadFormat);
  // The use has to agree with the dialog's: a token from a dialog for spreadsheets goes with
  // "xlsx", one for a CSV report with "csv".
  const std::filesystem::path file = reportFile(
      call, args.dest, format == "xlsx" ? FileUse::kSaveSpreadsheet : FileUse::kSaveReport);
  // The request is filled by position, so its members have to stay in the order month,
  // professional, absent flag. Computing with the caller keeps the same limits as on screen, and
  // doing it before the write means a refused month leaves no file behind.
  const appointments::InsurerReport report =
      appointments::insurerReport(StoreRefs(call.store()), call.caller(),
                                  {args.month, args.professionalId, args.includeAbsent});
  // Only the spreadsheet carries the practice's name, so the practice is not read for a CSV.
  writeWholeFile(file, format == "xlsx"
                           ? appointments::insurerReportXlsx(report, practiceName(call.store()))
                           : appointments::insurerReportCsv(report));
  // reveal_in_folder accepts a path noted here, which is how the page can show the new file
  // afterwards. Noting it before the write would admit a file that might never exist.
  call.services.fileChoices.noteWritten(file);
  // Built once the file is in place, so the entry tells of an export that happened. Both exports
  // use the same action, and `report` tells them apart.
  activity::Activity exported;
  exported.action = "report.export";
  exported.details = Map{{"report", Value("insurers")},
                         {"month", Value(args.month)},
                         {"format", Value(format)},
                         {"file", Value(pathToText(file))},
                         {"visits", Value(static_cast<int64_t>(report.visits))}};
  // A missing key means no professional was asked for. It does not mean that the report covers
  // everyone, since a professional may be limited to their own visits without naming themselves.
  if (args.professionalId) exported.details.set("professionalId", Value(*args.professionalId));
  activity::record(call.store(), std::move(exported));
  // The path is the final one from the token, the same text the activity holds, and is what the
  // page can hand to reveal_in_folder.
  return Map{{"path", pathToText(file)}, {"visits", static_cast<double>(report.visits)}};
}

// Follows the same steps as exportInsurerReport with the format fixed: token, figures, file, note,
// activity. Keep the two in step when one changes.
Value exportPracticeStatistics(CommandContext& call, const StatisticsExportArgs& args) {
  const std::filesystem::path file = reportFile(call, args.dest, FileUse::kSaveSpreadsheet);
  // Filled by position as well: from, to, professional. Swapping the first two would still
  // compile, as both are texts.
  const appointments::PracticeStatistics statistics = appointments::practiceStatistics(
      StoreRefs(call.store()), call.caller(), {args.from, args.to, args.professionalId});
  writeWholeFile(file,
                 appointments::practiceStatisticsXlsx(statistics, practiceName(call.store())));
  // Must follow the write, as in the insurer export.
  call.services.fileChoices.noteWritten(file);
  activity::Activity exported;
  exported.action = "report.export";
  exported.details = Map{{"report", Value("statistics")},
                         {"from", Value(args.from)},
                         {"to", Value(args.to)},
                         {"format", Value("xlsx")},
                         {"file", Value(pathToText(file))}};
  // Set only when a professional was asked for, so the entry does not hold an empty id.
  if (args.professionalId) exported.details.set("professionalId", Value(*args.professionalId));
  activity::record(call.store(), std::move(exported));
  // `given` is the total for the whole range, not the number of rows in a breakdown.
  return Map{{"path", pathToText(file)}, {"given", statistics.totals.given}};
}

}  // namespace

// The four rows are open to members of any role. What each person may see is settled further in,
// where the report functions receive the caller.
void addReportCommands(CommandTable& table) {
  using appointments::InsurerReportRequest;
  // Binds the arguments straight into the appointments module's own request, so no copying between
  // structs is needed as in the export.
  table.add(Row<InsurerReportRequest>{
      .name = "insurerReport",
      .result = insurerReportDataShape(),
      .access = Access::member(),
      .args = {Arg<InsurerReportRequest>("month", &InsurerReportRequest::month)
                   .refusal(appointments::kBadMonthMessage),
               {"professionalId", &InsurerReportRequest::professionalId},
               {"includeAbsent", &InsurerReportRequest::includeAbsent}},
      .run =
          [](CommandContext& call, const InsurerReportRequest& request) {
            // The Value built here has to match insurerReportDataShape; a field added to one needs
            // adding to the other.
            return appointments::insurerReportValue(
                appointments::insurerReport(StoreRefs(call.store()), call.caller(), request));
          },
  });
  // The table refuses an empty `dest` before the handler runs, so reportFile is not called with
  // one. A text such as "pdf" passes this list and is refused in exportInsurerReport.
  table.add(Row<ReportExportArgs>{
      .name = "exportInsurerReport",
      .result =
          wire::record({wire::field("path", wire::text()), wire::field("visits", wire::number())}),
      .access = Access::member(),
      .args =
          {Arg<ReportExportArgs>("month", &ReportExportArgs::month)
               .refusal(appointments::kBadMonthMessage),
           {"professionalId", &ReportExportArgs::professionalId},
           {"includeAbsent", &ReportExportArgs::includeAbsent},
           Arg<ReportExportArgs>("dest", &ReportExportArgs::dest).nonEmpty().refusal(kNoReportFile),
           Arg<ReportExportArgs>("format", &ReportExportArgs::format).refusal(kBadFormat)},
      .run = exportInsurerReport,
  });
  using appointments::StatisticsRequest;
  // Both ends of the range share one refusal text, so the page is not told which of them was
  // malformed.
  table.add(Row<StatisticsRequest>{
      .name = "practiceStatistics",
      .result = practiceStatisticsDataShape(),
      .access = Access::member(),
      .args = {Arg<StatisticsRequest>("from", &StatisticsRequest::from)
                   .refusal(appointments::kBadRangeMessage),
               Arg<StatisticsRequest>("to", &StatisticsRequest::to)
                   .refusal(appointments::kBadRangeMessage),
               {"professionalId", &StatisticsRequest::professionalId}},
      .run =
          [](CommandContext& call, const StatisticsRequest& request) {
            return appointments::practiceStatisticsValue(
                appointments::practiceStatistics(StoreRefs(call.store()), call.caller(), request));
          },
  });
  // Takes the same range and professional as practiceStatistics, plus the token. The answer gives
  // `given` where the insurer export gives `visits`.
  table.add(Row<StatisticsExportArgs>{
      .name = "exportPracticeStatistics",
      .result =
          wire::record({wire::field("path", wire::text()), wire::field("given", wire::number())}),
      .access = Access::member(),
      .args = {Arg<StatisticsExportArgs>("from", &StatisticsExportArgs::from)
                   .refusal(appointments::kBadRangeMessage),
               Arg<StatisticsExportArgs>("to", &StatisticsExportArgs::to)
                   .refusal(appointments::kBadRangeMessage),
               {"professionalId", &StatisticsExportArgs::professionalId},
               Arg<StatisticsExportArgs>("dest", &StatisticsExportArgs::dest)
                   .nonEmpty()
                   .refusal(kNoReportFile)},
      .run = exportPracticeStatistics,
  });
}

}  // namespace quelvo::app
