// The insurer report as a spreadsheet file: CSV that opens right in a spreadsheet set to
// Spanish (Argentina). UTF-8 with a byte-order mark, ";" between fields, CRLF between records,
// one header row, then one row per visit with the insurer in its own column; dates DD/MM/AAAA
// and amounts with a decimal comma and no thousands separator. Fields are quoted as RFC 4180
// says (a field holding ";", a quote or a line break, its quotes doubled), and a text beginning
// with "=", "+", "-", "@", a tab or a carriage return gets a leading apostrophe, so that no
// spreadsheet runs it as a formula. Pure functions; thread-safe.
#ifndef QUELVO_CORE_APPOINTMENTS_REPORT_CSV_H_
#define QUELVO_CORE_APPOINTMENTS_REPORT_CSV_H_

#include <string>
#include <string_view>

#include "core/appointments/insurer_report.h"

namespace quelvo::appointments {

// The header row's titles, in column order, as the screen heads its table too; the coverage
// recorded on each visit follows, after the columns earlier files had.
inline constexpr std::string_view kReportColumns[] = {
    "Obra social",     "Fecha", "Hora",        "Paciente", "DNI",   "Plan",
    "N.º de afiliado", "Tipo",  "Profesional", "Estado",   "Copago"};
inline constexpr std::string_view kCoverageColumns[] = {"N.º de orden", "Token", "Autorización",
                                                        "Falta"};

// One text field as written: guarded against formulas, then quoted when it must be.
std::string csvTextField(std::string_view text);
// An amount with a decimal comma and at most two decimals, trailing zeros dropped: "12500",
// "1234,5".
std::string csvAmount(double amount);

// The whole file, byte-order mark included.
std::string insurerReportCsv(const InsurerReport& report);

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_REPORT_CSV_H_
