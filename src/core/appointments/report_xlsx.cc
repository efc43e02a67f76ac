/*
 * Turns an insurer report or a set of practice statistics into sheets::Table values, one per
 * sheet, and has sheets::workbookBytes make the file from them. Each table function fills the
 * sheet's name, title, columns and rows, and a totals row where the table has one. Cells are
 * matched to columns by position alone, so a change to a column list needs the same change in the
 * cells. The statistics sheets share figuresCells, which keeps their figures in the order of
 * kFiguresColumns.
 */
#include "core/appointments/report_xlsx.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "core/appointments/report_csv.h"
#include "core/locale/date_format.h"
#include "core/locale/pesos.h"
#include "core/locale/practice_time.h"
#include "core/sheets/workbook.h"

namespace quelvo::appointments {
namespace {

using sheets::Cell;

// Indexed by weekday number, with 0 for Sunday.
constexpr const char* kWeekdayNames[] = {"Domingo", "Lunes",   "Martes", "Miércoles",
                                         "Jueves",  "Viernes", "Sábado"};

std::string dayMonthYear(std::string_view isoDate) {
  // A text of another length is returned as it came, which also keeps the substr calls below
  // within bounds; "2026-03-02" becomes "02/03/2026".
  if (isoDate.size() != 10) return std::string(isoDate);
  return std::string(isoDate.substr(8, 2)) + "/" + std::string(isoDate.substr(5, 2)) + "/" +
         std::string(isoDate.substr(0, 4));
}

std::vector<std::string> titleLines(std::string_view practiceName, std::string heading,
                                    std::string period) {
  std::vector<std::string> lines;
  lines.push_back(std::move(heading));
  // Without a practice name the title has two lines rather than a blank one in the middle.
  if (!practiceName.empty()) lines.emplace_back(practiceName);
  lines.push_back(std::move(period));
  return lines;
}

Cell optionalText(const std::string& text) {
  return text.empty() ? sheets::empty() : sheets::text(text);
}

sheets::Table visitsTable(const InsurerReport& report, std::string_view practiceName) {
  sheets::Table table;
  table.sheet = "Prestaciones";
  table.title = titleLines(practiceName, "Prestaciones por obra social",
                           locale::upperFirst(report.monthLabel));
  for (std::string_view column : kReportColumns) table.columns.emplace_back(column);
  for (std::string_view column : kCoverageColumns) table.columns.emplace_back(column);
  for (const ReportBlock& block : report.blocks) {
    for (const ReportVisit& visit : block.visits) {
      // Fifteen cells, in the order of the eleven report columns and the four coverage columns. A
      // startsAt of 0 is taken as no time and left blank, and so is an absent copay, which keeps
      // it apart from a copay of 0.
      table.rows.push_back({
          sheets::text(block.name),
          sheets::date(visit.isoDate),
          visit.startsAt != 0 ? sheets::time(locale::minuteOfDay(visit.startsAt)) : sheets::empty(),
          optionalText(visit.patient),
          optionalText(visit.dni),
          optionalText(visit.plan),
          optionalText(visit.memberNumber),
          optionalText(visit.type),
          optionalText(visit.professional),
          optionalText(visit.status),
          visit.copay ? sheets::moneyCents(locale::centsOf(*visit.copay)) : sheets::empty(),
          optionalText(visit.orderNumber),
          optionalText(visit.token),
          optionalText(visit.authorization),
          optionalText(missingText(visit.missing)),
      });
    }
  }
  // The row starts as wide as the table, with default cells, and three positions are then filled:
  // 0 is the insurer, 3 the patient and 10 the copay. These indexes must follow kReportColumns if
  // its columns move.
  std::vector<Cell> totals(table.columns.size());
  totals[0] = sheets::text("Total");
  totals[3] = sheets::text(std::to_string(report.visits) +
                           (report.visits == 1 ? " prestación" : " prestaciones"));
  totals[10] = sheets::moneyCents(report.copayCents);
  table.totals = std::move(totals);
  return table;
}

sheets::Table insurersTable(const InsurerReport& report, std::string_view practiceName) {
  sheets::Table table;
  table.sheet = "Por obra social";
  table.title = titleLines(practiceName, "Prestaciones por obra social",
                           locale::upperFirst(report.monthLabel));
  table.columns = {"Obra social", "Prestaciones", "Copagos",          "Sin N.º de afiliado",
                   "Sin orden",   "Sin token",    "Sin autorización", "Les falta algo"};
  for (const ReportBlock& block : report.blocks) {
    table.rows.push_back({sheets::text(block.name),
                          sheets::integer(static_cast<int64_t>(block.visits.size())),
                          sheets::moneyCents(block.copayCents),
                          sheets::integer(static_cast<int64_t>(block.gaps.memberNumber)),
                          sheets::integer(static_cast<int64_t>(block.gaps.order)),
                          sheets::integer(static_cast<int64_t>(block.gaps.token)),
                          sheets::integer(static_cast<int64_t>(block.gaps.authorization)),
                          sheets::integer(static_cast<int64_t>(block.gaps.incomplete))});
  }
  // The totals come from the report rather than from adding up the rows. The four columns for
  // single gaps stay blank; the last one takes the report's own count of incomplete visits.
  table.totals = {sheets::text("Total"),
                  sheets::integer(static_cast<int64_t>(report.visits)),
                  sheets::moneyCents(report.copayCents),
                  sheets::empty(),
                  sheets::empty(),
                  sheets::empty(),
                  sheets::empty(),
                  sheets::integer(static_cast<int64_t>(report.incomplete))};
  return table;
}

// No value means that the rate's denominator was 0, so the cell is left blank instead of claiming
// 0 %.
Cell ratio(const std::optional<double>& value) {
  return value ? sheets::percent(*value) : sheets::empty();
}

// Returns eleven cells in the order of kFiguresColumns, which both figuresTable and summaryTable
// depend on. Minutes become hours as a decimal, so 90 minutes show as 1.5.
std::vector<Cell> figuresCells(const Figures& figures) {
  return {sheets::integer(figures.given),
          sheets::integer(figures.attended),
          sheets::integer(figures.absent),
          sheets::integer(figures.cancelledByPatient),
          sheets::integer(figures.cancelledByPractice),
          sheets::integer(figures.pending),
          sheets::integer(figures.moved),
          ratio(absenceRateOf(figures)),
          sheets::decimal(static_cast<double>(figures.workingMinutes) / 60),
          sheets::decimal(static_cast<double>(figures.bookedMinutes) / 60),
          ratio(occupancyOf(figures))};
}

sheets::Table figuresTable(std::string sheet, std::string firstColumn,
                           const std::vector<FiguresRow>& rows, const PracticeStatistics& all,
                           const std::vector<std::string>& title) {
  sheets::Table table;
  table.sheet = std::move(sheet);
  table.title = title;
  table.columns.push_back(std::move(firstColumn));
  for (std::string_view column : kFiguresColumns) table.columns.emplace_back(column);
  for (const FiguresRow& row : rows) {
    std::vector<Cell> cells{sheets::text(row.name)};
    // The temporary vector lives until the loop ends, so its cells can be moved out.
    for (Cell& cell : figuresCells(row.figures)) cells.push_back(std::move(cell));
    table.rows.push_back(std::move(cells));
  }
  table.totals = {sheets::text("Total")};
  // Taken from the overall totals, not summed from the rows: the absence and occupancy rates of
  // the rows can't be added up, and have to be worked out again from the total counts.
  for (Cell& cell : figuresCells(all.totals)) table.totals.push_back(std::move(cell));
  return table;
}

sheets::Table summaryTable(const PracticeStatistics& statistics,
                           const std::vector<std::string>& title) {
  sheets::Table table;
  table.sheet = "Resumen";
  table.title = title;
  table.columns = {"Dato", "Valor"};
  const std::vector<Cell> cells = figuresCells(statistics.totals);
  // Lays the totals on their side, one figure per row. The index runs over the cells and also
  // reads kFiguresColumns, so figuresCells must not return more cells than there are titles.
  for (size_t i = 0; i < cells.size(); ++i) {
    table.rows.push_back({sheets::text(kFiguresColumns[i]), cells[i]});
  }
  return table;
}

sheets::Table absencesTable(const PracticeStatistics& statistics,
                            const std::vector<std::string>& title) {
  sheets::Table table;
  table.sheet = "Ausencias";
  table.title = title;
  table.title.emplace_back("Ausentes sobre atendidos más ausentes, por día y hora del turno");
  // The set leaves each hour once and in ascending order, so the columns are just the hours that
  // have a cell, with gaps where an hour has none.
  std::set<int> hours;
  for (const AbsenceCell& cell : statistics.absences) hours.insert(cell.hour);
  table.columns.emplace_back("Día");
  for (int hour : hours)
    table.columns.push_back((hour < 10 ? "0" : "") + std::to_string(hour) + ":00");
  // The pointers refer to elements of statistics.absences, which stays unchanged for the whole
  // call.
  std::map<std::pair<int, int>, const AbsenceCell*> byCell;
  for (const AbsenceCell& cell : statistics.absences) byCell[{cell.weekday, cell.hour}] = &cell;
  // Monday first and Sunday, number 0, last.
  for (int weekday : {1, 2, 3, 4, 5, 6, 0}) {
    std::vector<Cell> row{sheets::text(kWeekdayNames[weekday])};
    bool any = false;
    for (int hour : hours) {
      const auto found = byCell.find({weekday, hour});
      // Blank means that no appointment was settled at that day and hour; 0 % means that some were
      // and nobody was absent.
      if (found == byCell.end()) {
        row.push_back(sheets::empty());
        continue;
      }
      any = true;
      // One absence among four settled appointments gives 0.25. The division needs `settled` above
      // 0, which holds for cells listed because they have settled appointments.
      row.push_back(sheets::percent(static_cast<double>(found->second->absent) /
                                    static_cast<double>(found->second->settled)));
    }
    // A weekday without a single cell gets no row.
    if (any) table.rows.push_back(std::move(row));
  }
  return table;
}

}  // namespace

std::string insurerReportXlsx(const InsurerReport& report, std::string_view practiceName) {
  return sheets::workbookBytes(
      {visitsTable(report, practiceName), insurersTable(report, practiceName)});
}

std::string practiceStatisticsXlsx(const PracticeStatistics& statistics,
                                   std::string_view practiceName) {
  // One title serves all the sheets; absencesTable adds its extra line to its own copy.
  const std::vector<std::string> title =
      titleLines(practiceName, "Estadísticas",
                 "Del " + dayMonthYear(statistics.from) + " al " + dayMonthYear(statistics.to));
  return sheets::workbookBytes({
      summaryTable(statistics, title),
      figuresTable("Por mes", "Mes", statistics.byMonth, statistics, title),
      figuresTable("Por profesional", "Profesional", statistics.byProfessional, statistics, title),
      figuresTable("Por obra social", "Obra social", statistics.byInsurer, statistics, title),
      figuresTable("Por día", "Día", statistics.byWeekday, statistics, title),
      figuresTable("Por hora", "Hora", statistics.byHour, statistics, title),
      absencesTable(statistics, title),
  });
}

}  // namespace quelvo::appointments
