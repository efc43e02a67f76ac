// The reports' rows of the command table: "Prestaciones por obra social", what to bill each
// insurer for a month, answered to the screen (insurerReport) or written as a spreadsheet file
// where the user's save dialog said (exportInsurerReport), for a signed-in active member; a
// professional outside a practice that works alone gets only its own visits. The file is the one
// the dialog's token names, never in the data folder; it is written under a temporary name and
// renamed once complete.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/activity/activity_recorder.h"
#include "core/app/commands.h"
#include "core/app/file_choices.h"
#include "core/appointments/insurer_report.h"
#include "core/appointments/report_csv.h"
#include "core/db/backups.h"
#include "core/db/connection_slot.h"
#include "core/db/path_text.h"
#include "core/db/whole_file.h"
#include "core/store/server_db.h"
#include "core/store/store_error.h"

namespace quelvo::app {
namespace {

struct ReportExportArgs {
  std::string month;
  std::optional<std::string> professionalId;
  std::optional<bool> includeAbsent;
  std::string dest;  // the token of the file the save dialog gave
};

constexpr char kNoReportFile[] = "Indicá el archivo donde guardar el informe.";

// The file the export may write: the one the save dialog gave for a report (which ends in
// ".csv"), anywhere but in the data folder. With the database closed the data folder is not known,
// so nothing is written, as for the copies.
std::filesystem::path reportFile(CommandContext& call, std::string_view dest) {
  const std::filesystem::path file =
      call.services.fileChoices.take(dest, FileUse::kSaveReport, call.now());
  if (call.services.db == nullptr) throw HostError(ConnectionSlot::kClosedMessage);
  if (isInDataFolder(*call.services.db, file)) {
    throw HostError("No guardo informes en la carpeta de datos de Quelvo. Elegí otra carpeta.");
  }
  return file;
}

Value exportInsurerReport(CommandContext& call, const ReportExportArgs& args) {
  const std::filesystem::path file = reportFile(call, args.dest);
  const appointments::InsurerReport report = appointments::insurerReport(
      ServerDb(call.store()), call.caller(), {args.month, args.professionalId, args.includeAbsent});
  writeWholeFile(file, appointments::insurerReportCsv(report));
  call.services.fileChoices.noteWritten(file);
  activity::Activity exported;
  exported.action = "report.export";
  exported.details = Map{{"report", Value("insurers")},
                         {"month", Value(args.month)},
                         {"file", Value(pathToText(file))},
                         {"visits", Value(static_cast<int64_t>(report.visits))}};
  if (args.professionalId) exported.details.set("professionalId", Value(*args.professionalId));
  activity::record(call.store(), std::move(exported));
  return Map{{"path", pathToText(file)}, {"visits", static_cast<double>(report.visits)}};
}

}  // namespace

void addReportCommands(CommandTable& table) {
  using appointments::InsurerReportRequest;
  table.add(Row<InsurerReportRequest>{
      .name = "insurerReport",
      .access = Access::member(),
      .args = {Arg<InsurerReportRequest>("month", &InsurerReportRequest::month)
                   .refusal(appointments::kBadMonthMessage),
               {"professionalId", &InsurerReportRequest::professionalId},
               {"includeAbsent", &InsurerReportRequest::includeAbsent}},
      .run =
          [](CommandContext& call, const InsurerReportRequest& request) {
            return appointments::insurerReportValue(
                appointments::insurerReport(ServerDb(call.store()), call.caller(), request));
          },
  });
  table.add(Row<ReportExportArgs>{
      .name = "exportInsurerReport",
      .access = Access::member(),
      .args = {Arg<ReportExportArgs>("month", &ReportExportArgs::month)
                   .refusal(appointments::kBadMonthMessage),
               {"professionalId", &ReportExportArgs::professionalId},
               {"includeAbsent", &ReportExportArgs::includeAbsent},
               Arg<ReportExportArgs>("dest", &ReportExportArgs::dest)
                   .nonEmpty()
                   .refusal(kNoReportFile)},
      .run = exportInsurerReport,
  });
}

}  // namespace quelvo::app
