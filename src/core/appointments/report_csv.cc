/*
 * Builds the whole file in one string: the byte-order mark, a header made from the two column
 * lists, then one record per visit, block by block. Texts go through csvTextField and amounts
 * through csvAmount. The fields of each record are positional, so they must keep the order of
 * kReportColumns followed by kCoverageColumns.
 */
#include "core/appointments/report_csv.h"

#include <cmath>
#include <cstdio>

namespace quelvo::appointments {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kRecordEnd = "\r\n";

bool startsLikeFormula(std::string_view text) {
  if (text.empty()) return false;
  switch (text.front()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
      return true;
    default:
      return false;
  }
}

void appendRecord(std::string& out, std::initializer_list<std::string> fields) {
  bool first = true;
  for (const std::string& field : fields) {
    if (!first) out += ';';
    out += field;
    first = false;
  }
  out += kRecordEnd;
}

}  // namespace

std::string csvTextField(std::string_view text) {
  std::string field;
  // The apostrophe goes in before the quoting so that it ends up inside the quotes: =A1;"x" is
  // written as "'=A1;""x""".
  if (startsLikeFormula(text)) field += '\'';
  field += text;
  if (field.find_first_of(";\"\r\n") == std::string::npos) return field;
  std::string quoted = "\"";
  for (char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string csvAmount(double amount) {
  // Working in whole cents settles the rounding once: 1234.5 gives 123450, so 1234 and 50, written
  // "1234,5", while 1234.05 keeps its zero as "1234,05".
  const long long cents = std::llround(amount * 100);
  const unsigned long long whole = static_cast<unsigned long long>(std::llabs(cents)) / 100;
  const int fraction = static_cast<int>(std::llabs(cents) % 100);
  // The sign is taken after rounding, so -0.001 comes out as "0" and not "-0".
  std::string text = cents < 0 ? "-" : "";
  text += std::to_string(whole);
  if (fraction != 0) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02d", fraction);
    std::string decimals(digits);
    if (decimals.back() == '0') decimals.pop_back();
    text += "," + decimals;
  }
  return text;
}

std::string insurerReportCsv(const InsurerReport& report) {
  std::string out(kByteOrderMark);
  bool first = true;
  for (std::string_view column : kReportColumns) {
    if (!first) out += ';';
    out += csvTextField(column);
    first = false;
  }
  for (std::string_view column : kCoverageColumns) out += ";" + csvTextField(column);
  out += kRecordEnd;
  for (const ReportBlock& block : report.blocks) {
    for (const ReportVisit& visit : block.visits) {
      // The copay skips csvTextField, whose guard would put an apostrophe before a negative
      // amount. An absent copay leaves the field empty, unlike a copay of 0.
      appendRecord(out,
                   {csvTextField(block.name), csvTextField(visit.date), csvTextField(visit.time),
                    csvTextField(visit.patient), csvTextField(visit.dni), csvTextField(visit.plan),
                    csvTextField(visit.memberNumber), csvTextField(visit.type),
                    csvTextField(visit.professional), csvTextField(visit.status),
                    visit.copay ? csvAmount(*visit.copay) : std::string(),
                    csvTextField(visit.orderNumber), csvTextField(visit.token),
                    csvTextField(visit.authorization), csvTextField(missingText(visit.missing))});
    }
  }
  return out;
}

}  // namespace quelvo::appointments
