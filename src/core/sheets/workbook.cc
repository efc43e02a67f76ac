/*
 * Builds an .xlsx file with libxlsxwriter in a temporary file and hands back its bytes. Callers
 * describe cells with the small constructors, which tag each value with a kind; that kind later
 * picks the write call, the number format and the width estimate. One set of formats and one list
 * of used tab names serve every sheet of a workbook. The library writes the file when the workbook
 * is closed, so the bytes can be read only after a successful close. Failures to create, close or
 * read the file, or to add a sheet, are thrown as HostError.
 */
#include "core/sheets/workbook.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/base/host_error.h"
#include "core/base/random_ids.h"

namespace quelvo::sheets {
namespace {

namespace fs = std::filesystem;

// The longest tab name Excel takes. It is applied to bytes, so an accented letter uses up two of
// the 31.
constexpr size_t kMaxSheetName = 31;
// In character widths, the unit of worksheet_set_column; it keeps one long note from pushing the
// other columns off the screen.
constexpr double kMaxColumnWidth = 48;

[[noreturn]] void fail(std::string_view why) {
  throw HostError("No pude armar la planilla: " + std::string(why));
}

// The tab's name as a spreadsheet accepts it, unique within the workbook.
std::string sheetName(std::string_view wanted, std::vector<std::string>& taken) {
  std::string name;
  // Characters not allowed in tab names become dashes: "Caja 1/2" turns into "Caja 1-2". Going
  // byte by byte cannot harm accented letters, as every byte of a multi-byte UTF-8 character lies
  // outside ASCII.
  for (char c : wanted)
    name += std::string_view("[]:*?/\\").find(c) == std::string_view::npos ? c : '-';
  if (name.empty()) name = "Hoja";
  // Cut on a character boundary: UTF-8 continuation bytes start with 10.
  auto cut = [](std::string text, size_t size) {
    if (text.size() <= size) return text;
    // text[end] is the first byte left out; when it is a continuation byte the cut would split a
    // character, so the cut moves back to that character's lead byte. With "ó" in bytes 30 and 31
    // and a size of 31, the result keeps 30 bytes.
    size_t end = size;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
  };
  name = cut(name, kMaxSheetName);
  std::string unique = name;
  // A second "Caja" becomes "Caja 2" and a third "Caja 3".
  for (int n = 2; std::find(taken.begin(), taken.end(), unique) != taken.end(); ++n) {
    const std::string suffix = " " + std::to_string(n);
    // Each try starts again from `name`, so suffixes do not pile up, and the name is shortened to
    // make room: " 2" leaves it 29 bytes.
    unique = cut(name, kMaxSheetName - suffix.size()) + suffix;
  }
  taken.push_back(unique);
  return unique;
}

// Characters shown, roughly: UTF-8 lead bytes.
size_t shownLength(std::string_view text) {
  // "Módulo" counts as 6, though it takes 7 bytes.
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// The workbook owns these formats and frees them when it closes, so the pointers must not be used
// after that. A cell takes a single format, hence the bold twins for the totals row; dates and
// times have none and stay plain there.
struct Formats {
  lxw_format* bold;
  lxw_format* heading;
  lxw_format* integer;
  lxw_format* decimal;
  lxw_format* money;
  lxw_format* percent;
  lxw_format* date;
  lxw_format* time;
  lxw_format* boldInteger;
  lxw_format* boldDecimal;
  lxw_format* boldMoney;
  lxw_format* boldPercent;
};

// Patterns are written the US way, with a comma for thousands and a point for decimals, as the
// file format requires; the spreadsheet program shows its own separators.
lxw_format* numberFormat(lxw_workbook* workbook, const char* pattern, bool bold) {
  lxw_format* format = workbook_add_format(workbook);
  format_set_num_format(format, pattern);
  if (bold) format_set_bold(format);
  return format;
}

Formats makeFormats(lxw_workbook* workbook) {
  Formats formats{};
  formats.bold = workbook_add_format(workbook);
  format_set_bold(formats.bold);
  formats.heading = workbook_add_format(workbook);
  format_set_bold(formats.heading);
  format_set_bottom(formats.heading, LXW_BORDER_THIN);
  formats.integer = numberFormat(workbook, "0", false);
  formats.decimal = numberFormat(workbook, "0.0", false);
  formats.money = numberFormat(workbook, "#,##0.00", false);
  formats.percent = numberFormat(workbook, "0.0%", false);
  formats.date = numberFormat(workbook, "dd/mm/yyyy", false);
  formats.time = numberFormat(workbook, "hh:mm", false);
  formats.boldInteger = numberFormat(workbook, "0", true);
  formats.boldDecimal = numberFormat(workbook, "0.0", true);
  formats.boldMoney = numberFormat(workbook, "#,##0.00", true);
  formats.boldPercent = numberFormat(workbook, "0.0%", true);
  return formats;
}

// Writes one cell; answers the width it needs.
size_t writeCell(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, const Cell& cell,
                 const Formats& formats, bool bold) {
  switch (cell.kind) {
    case Cell::Kind::kEmpty:
      return 0;
    case Cell::Kind::kText:
      worksheet_write_string(sheet, row, column, cell.text.c_str(), bold ? formats.bold : nullptr);
      return shownLength(cell.text);
    case Cell::Kind::kInteger:
      worksheet_write_number(sheet, row, column, cell.number,
                             bold ? formats.boldInteger : formats.integer);
      return std::to_string(static_cast<int64_t>(cell.number)).size();
    case Cell::Kind::kDecimal:
      worksheet_write_number(sheet, row, column, cell.number,
                             bold ? formats.boldDecimal : formats.decimal);
      // The whole part plus the separator and one decimal: 12.5 needs 2 + 2 = 4.
      return std::to_string(static_cast<int64_t>(cell.number)).size() + 2;
    case Cell::Kind::kMoney:
      worksheet_write_number(sheet, row, column, cell.number,
                             bold ? formats.boldMoney : formats.money);
      // Adds room for the decimal separator, two decimals and one thousands separator: 1234.5
      // needs 4 + 4 = 8, the length of "1,234.50".
      return std::to_string(static_cast<int64_t>(cell.number)).size() + 4;
    case Cell::Kind::kPercent:
      worksheet_write_number(sheet, row, column, cell.number,
                             bold ? formats.boldPercent : formats.percent);
      return 7;
    case Cell::Kind::kDate: {
      lxw_datetime when{};
      // Parts are taken by position, which relies on the 10 characters that date() requires:
      // "2024-03-05" gives 2024, 3 and 5. A part that does not start with a number makes stoi
      // throw, and the error travels up to workbookBytes.
      when.year = std::stoi(cell.date.substr(0, 4));
      when.month = std::stoi(cell.date.substr(5, 2));
      when.day = std::stoi(cell.date.substr(8, 2));
      worksheet_write_datetime(sheet, row, column, &when, formats.date);
      return 10;
    }
    // 570 minutes give about 0.3958, shown as 09:30. The divisor is a double because integer
    // division would turn every time before 24:00 into zero.
    case Cell::Kind::kTime: {
      // A time of day is the fraction of a day it has run.
      worksheet_write_number(sheet, row, column, cell.minutes / 1440.0, formats.time);
      return 5;
    }
  }
  return 0;
}

// With two title lines, these take rows 0 and 1, row 2 stays blank, the column titles go in row 3
// and the data starts in row 4. Without a title, the column titles are in row 0.
void writeTable(lxw_workbook* workbook, const Table& table, const Formats& formats,
                std::vector<std::string>& taken) {
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, sheetName(table.sheet, taken).c_str());
  if (sheet == nullptr) fail("no se pudo agregar una hoja.");
  lxw_row_t row = 0;
  for (size_t i = 0; i < table.title.size(); ++i, ++row) {
    worksheet_write_string(sheet, row, 0, table.title[i].c_str(), i == 0 ? formats.bold : nullptr);
  }
  if (!table.title.empty()) ++row;  // a blank row before the column titles
  std::vector<size_t> widths(table.columns.size(), 8);
  for (size_t column = 0; column < table.columns.size(); ++column) {
    worksheet_write_string(sheet, row, static_cast<lxw_col_t>(column),
                           table.columns[column].c_str(), formats.heading);
    widths[column] = std::max(widths[column], shownLength(table.columns[column]));
  }
  // Rows above row + 1 stay in view, so the title lines are frozen along with the column titles.
  worksheet_freeze_panes(sheet, row + 1, 0);
  const lxw_row_t headingRow = row++;
  auto writeRow = [&](const std::vector<Cell>& cells, bool bold) {
    for (size_t column = 0; column < cells.size(); ++column) {
      const size_t width =
          writeCell(sheet, row, static_cast<lxw_col_t>(column), cells[column], formats, bold);
      // A row may have more cells than there are column titles; the extra ones are written but
      // have no width to update.
      if (column < widths.size()) widths[column] = std::max(widths[column], width);
    }
    ++row;
  };
  for (const std::vector<Cell>& cells : table.rows) writeRow(cells, false);
  // Done before the totals are written, while row - 1 is still the last data row, so filtering or
  // sorting leaves the totals alone. The test for columns also keeps size() - 1 from wrapping
  // around.
  if (!table.rows.empty() && !table.columns.empty()) {
    worksheet_autofilter(sheet, headingRow, 0, row - 1,
                         static_cast<lxw_col_t>(table.columns.size() - 1));
  }
  if (!table.totals.empty()) writeRow(table.totals, true);
  for (size_t column = 0; column < widths.size(); ++column) {
    // Two characters of padding, then the cap: a column needing 8 gets 10, one needing 60 gets 48.
    const double width = std::min(kMaxColumnWidth, static_cast<double>(widths[column]) + 2);
    worksheet_set_column(sheet, static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column),
                         width, nullptr);
  }
}

// A file only this process names, removed when it goes out of scope.
class ScratchFile {
 public:
  // Only picks the path; the file appears when the library writes it. The random token keeps
  // simultaneous exports from sharing a name.
  ScratchFile()
      : path_(fs::temp_directory_path() / ("quelvo-planilla-" + randomToken(12) + ".xlsx")) {}
  ~ScratchFile() {
    std::error_code ignored;
    // The error_code form does not throw on a file that cannot be removed or was never created,
    // which matters in a destructor that may run while another error is in flight.
    fs::remove(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace

Cell empty() { return {}; }
Cell text(std::string_view value) {
  Cell cell;
  cell.kind = Cell::Kind::kText;
  cell.text = std::string(value);
  return cell;
}
Cell integer(int64_t value) {
  Cell cell;
  cell.kind = Cell::Kind::kInteger;
  // Spreadsheet numbers are doubles, so integers are exact up to 2^53.
  cell.number = static_cast<double>(value);
  return cell;
}
Cell decimal(double value) {
  Cell cell;
  cell.kind = Cell::Kind::kDecimal;
  cell.number = value;
  return cell;
}
Cell money(double pesos) {
  Cell cell;
  cell.kind = Cell::Kind::kMoney;
  cell.number = pesos;
  return cell;
}
// Converted before dividing so the cents survive: 150050 becomes 1500.5.
Cell moneyCents(int64_t cents) { return money(static_cast<double>(cents) / 100); }
Cell percent(double ratio) {
  Cell cell;
  cell.kind = Cell::Kind::kPercent;
  cell.number = ratio;
  return cell;
}
Cell date(std::string_view isoDate) {
  // Anything of another length, an empty date included, is shown as the text it is.
  if (isoDate.size() != 10) return text(isoDate);
  Cell cell;
  cell.kind = Cell::Kind::kDate;
  cell.date = std::string(isoDate);
  return cell;
}
Cell time(int minutesOfDay) {
  Cell cell;
  cell.kind = Cell::Kind::kTime;
  cell.minutes = minutesOfDay;
  return cell;
}

std::string workbookBytes(const std::vector<Table>& tables) {
  // Declared before the stream, so the stream is closed by the time the file is removed.
  const ScratchFile scratch;
  const std::string name = scratch.path().string();
  lxw_workbook* workbook = workbook_new(name.c_str());
  if (workbook == nullptr) fail("no se pudo crear el archivo temporal.");
  const Formats formats = makeFormats(workbook);
  std::vector<std::string> taken;
  try {
    for (const Table& table : tables) writeTable(workbook, table, formats, taken);
    // A spreadsheet needs at least one sheet, so no tables gives a single blank one.
    if (tables.empty()) writeTable(workbook, Table{"Hoja", {}, {}, {}, {}}, formats, taken);
  } catch (...) {
    // Closing also frees the workbook. Its result is ignored because the error already under way
    // is the one to report.
    workbook_close(workbook);
    throw;
  }
  if (const lxw_error error = workbook_close(workbook); error != LXW_NO_ERROR) {
    fail(lxw_strerror(error));
  }
  std::ifstream in(scratch.path(), std::ios::binary);
  if (!in) fail("no se pudo leer el archivo temporal.");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace quelvo::sheets
