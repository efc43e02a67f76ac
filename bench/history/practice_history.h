// PracticeHistory: writes a practice with years of appointment history into a data folder's
// "quelvo.db", in the shapes the program itself stores: each appointment with its status events,
// its 5-minute slot locks, its public link and its audit entries, and the patients they belong
// to. The practice around them (practice document, starter catalog, professionals with their
// hours, one member per role with a PIN, the holiday calendar) is written through the core's own
// code; the history goes in as straight SQLite inserts, in time order, so ten years of a busy
// practice take seconds. Ids come from a seeded generator, so a shape always gives the same
// file. Used by the benchmarks and by the start-up measurement. Single-threaded.
#ifndef QUELVO_BENCH_HISTORY_PRACTICE_HISTORY_H_
#define QUELVO_BENCH_HISTORY_PRACTICE_HISTORY_H_

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace quelvo::history {

struct HistoryShape {
  int professionals = 3;
  // Appointments of the whole practice on each working day (weekdays, or every day with
  // `everyDay`, that are not holidays).
  int appointmentsPerDay = 24;
  int years = 10;
  // Whether the professionals also work on Saturdays and Sundays, so that any day a measurement
  // runs on has its appointments.
  bool everyDay = false;
  // Days after `today` that already hold booked appointments.
  int daysAhead = 14;
  // The practice-zone ISO date the history runs up to; its past appointments are settled.
  std::string today;
  uint32_t seed = 17;
};

// What was written.
struct HistoryFigures {
  int64_t appointments = 0;
  int64_t patients = 0;
  int64_t documents = 0;          // every row of `docs`
  int64_t jsonBytes = 0;          // the bytes of their JSON text
  std::string frontDeskMemberId;  // the "SECRETARIA" member
};

// Every member written signs in with this PIN.
inline constexpr std::string_view kMemberPin = "1234";

// Creates `dataDir` when needed and writes the practice and its history into a new
// "quelvo.db" there (an existing one is replaced). Throws std::runtime_error on failure.
HistoryFigures writePracticeHistory(const std::filesystem::path& dataDir,
                                    const HistoryShape& shape);

// The DNI of the patient written `index`th (0 up to the figures' `patients`).
std::string patientDni(int index);

// Today's ISO date in the practice zone, by the computer's clock.
std::string practiceToday();

}  // namespace quelvo::history

#endif  // QUELVO_BENCH_HISTORY_PRACTICE_HISTORY_H_
