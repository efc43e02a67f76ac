// Workbook: tables written as a real spreadsheet file (.xlsx, through libxlsxwriter), one sheet
// per table, that Excel and LibreOffice open without asking anything. Each cell keeps its kind:
// a date is a date and an amount a number, shown in the spreadsheet's own language ("3.000,50"
// in Spanish); a text is always a text, never read as a formula. A table's first rows may hold
// a title and notes, then its column titles in bold with the sheet scrolled under them, then its
// rows. Pure functions apart from a private temporary file; thread-safe.
#ifndef QUELVO_CORE_SHEETS_WORKBOOK_H_
#define QUELVO_CORE_SHEETS_WORKBOOK_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quelvo::sheets {

struct Cell {
  enum class Kind { kEmpty, kText, kInteger, kDecimal, kMoney, kPercent, kDate, kTime };
  Kind kind = Kind::kEmpty;
  std::string text;  // kText
  double number =
      0;  // kInteger, kDecimal (one decimal shown), kMoney (pesos), kPercent (0.25: 25 %)
  std::string date;  // kDate: ISO "yyyy-MM-dd"
  int minutes = 0;   // kTime: minutes of the day
};

Cell empty();
Cell text(std::string_view value);
Cell integer(int64_t value);
Cell decimal(double value);
Cell money(double pesos);
Cell moneyCents(int64_t cents);
Cell percent(double ratio);
Cell date(std::string_view isoDate);
Cell time(int minutesOfDay);

struct Table {
  std::string sheet;               // the tab's name; cut to 31 characters, []:*?/\ replaced
  std::vector<std::string> title;  // lines above the table, the first one in bold
  std::vector<std::string> columns;
  std::vector<std::vector<Cell>> rows;
  std::vector<Cell> totals;  // a last row in bold, when not empty
};

// The whole .xlsx file. Throws HostError("No pude armar la planilla: …") when the library fails.
std::string workbookBytes(const std::vector<Table>& tables);

}  // namespace quelvo::sheets

#endif  // QUELVO_CORE_SHEETS_WORKBOOK_H_
