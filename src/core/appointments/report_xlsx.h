// The reports as real spreadsheets (.xlsx): the month's visits per insurer with the same columns
// as the CSV file (dates as dates, times as times, copays as amounts) and a sheet of each
// insurer's totals and what its visits lack; and the practice's figures, one sheet per table the
// "Estadísticas" screen shows. Pure functions apart from the workbook's private scratch file;
// thread-safe.
#ifndef QUELVO_CORE_APPOINTMENTS_REPORT_XLSX_H_
#define QUELVO_CORE_APPOINTMENTS_REPORT_XLSX_H_

#include <string>
#include <string_view>

#include "core/appointments/insurer_report.h"
#include "core/appointments/practice_statistics.h"

namespace quelvo::appointments {

// The figures tables' column titles after the row's name, in order, as the screen's tables.
inline constexpr std::string_view kFiguresColumns[] = {"Turnos dados",
                                                       "Atendidos",
                                                       "Ausentes",
                                                       "Cancelados por el paciente",
                                                       "Cancelados por el consultorio",
                                                       "Pendientes",
                                                       "Reprogramados",
                                                       "Ausentismo",
                                                       "Horas de atención",
                                                       "Horas ocupadas",
                                                       "Ocupación"};

// Sheets "Prestaciones" (one row per visit) and "Por obra social". `practiceName` heads them.
std::string insurerReportXlsx(const InsurerReport& report, std::string_view practiceName);

// Sheets "Resumen", "Por mes", "Por profesional", "Por obra social", "Por día", "Por hora" and
// "Ausencias" (weekdays down, hours across: absences over attended plus absent).
std::string practiceStatisticsXlsx(const PracticeStatistics& statistics,
                                   std::string_view practiceName);

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_REPORT_XLSX_H_
