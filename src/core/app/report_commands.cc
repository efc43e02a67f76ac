// The reports' rows of the command table: "Prestaciones por obra social", what to bill each
// insurer for a month, answered to the screen (insurerReport) or written as a spreadsheet file
// where the user's save dialog said (exportInsurerReport), for a signed-in active member; a
// professional outside a practice that works alone gets only its own visits. The file is written
// under a temporary name and renamed once complete, never over the live database.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/activity/activity_recorder.h"
#include "core/app/commands.h"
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
  std::string dest;  // the file name the user's save dialog gave
};

constexpr char kNoReportFile[] = "Indicá el archivo donde guardar el informe.";

// The file the export may write: an absolute path (the dialog gives one) that is not the live
// database or one of its companions. With the database closed that cannot be told, so nothing is
// written, as for the copies.
std::filesystem::path reportFile(CommandContext& call, std::string_view dest) {
  const std::filesystem::path file = textToPath(dest);
  if (!file.is_absolute() || !file.has_filename()) {
    throw StoreError("invalid-argument", kNoReportFile);
  }
  if (call.services.db == nullptr) throw HostError(ConnectionSlot::kClosedMessage);
  if (isLiveDatabaseFile(*call.services.db, file)) {
    throw HostError("No pude guardar el archivo: es la base de datos en uso.");
  }
  return file;
}

Value exportInsurerReport(CommandContext& call, const ReportExportArgs& args) {
  const std::filesystem::path file = reportFile(call, args.dest);
  const appointments::InsurerReport report = appointments::insurerReport(
      ServerDb(call.store()), call.caller(), {args.month, args.professionalId, args.includeAbsent});
  writeWholeFile(file, appointments::insurerReportCsv(report));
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
