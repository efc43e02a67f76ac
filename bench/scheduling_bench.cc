// The appointment book on the practice-history generator's busier practice (5 professionals,
// 80 appointments a day) after 1 and after 10 years, as the program keeps it (the store on the
// SQLite file, write-once records served on demand, appointments loaded), in one run:
//   availability  getAvailability for a day of a professional's agenda
//   booking       bookAppointment end to end through the command table (JSON in and out, the
//                 member check, the transaction, the change trigger's commit)
//   day query     the day's appointments of one professional (localDate and professionalId)
// Each must grow by at most 2x from 1 to 10 years. And the booking's own commit (appointment,
// three slot locks, public link, audit entry) through the store on the SQLite file, against a
// bare SQLite transaction inserting the same rows: at most 2x. And a series of 52 weekly
// sessions booked through the command table on the 10-year practice (every occurrence checked
// as a single booking, all in one commit): within 0.5 s, and at most as long as 52 single
// bookings.
// Ratios are taken on CPU time (user and system, so SQLite's file writes count): the build
// machine is shared, and wall time there mostly measures the other jobs. Wall times are printed
// beside them.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/app/command_table.h"
#include "core/app/commands.h"
#include "core/appointments/availability.h"
#include "core/appointments/booking_context.h"
#include "core/appointments/change_trigger.h"
#include "core/appointments/holidays.h"
#include "core/appointments/store_layout.h"
#include "core/db/local_db.h"
#include "core/locale/practice_time.h"
#include "core/store/json.h"
#include "core/store/store.h"
#include "core/store/store_refs.h"
#include "history/practice_history.h"
#include "loaded_practice.h"
#include "ratio_reporter.h"

namespace quelvo {
namespace {

namespace fs = std::filesystem;

constexpr int kProfessionals = 5;
constexpr int kPerDay = 80;  // appointments of the whole practice on a working day
constexpr int kBookingIterations = 2000;
constexpr int kCommitIterations = 2000;
constexpr int kSeriesIterations = 20;
constexpr int kSeriesLength = 52;
constexpr double kSeriesLimitMillis = 500;
// The day the histories run up to (a Wednesday); the agenda read is that of p1 on it.
constexpr char kToday[] = "2026-03-04";
constexpr int64_t kMinute = 60'000;

bool isWorkingDay(const std::string& date) {
  const int weekday = locale::weekdayOf(date);
  if (weekday == 0 || weekday == 6) return false;
  const Map holidays = appointments::holidaysForYear(std::stoi(date.substr(0, 4)));
  return !appointments::holidayNameIn(holidays, date).has_value();
}

// A practice with its years of history on its own SQLite file, opened as the program opens it,
// with its command table, the change trigger running and the front desk signed in.
struct Practice : public bench::DeskPractice {
  Practice(const std::string& folderName, const history::HistoryShape& shape, int64_t nowMillis)
      : DeskPractice(folderName, shape, nowMillis),
        stopTrigger(appointments::startAppointmentChangeTrigger(*store)) {
    for (std::string date = locale::addDays(kToday, shape.daysAhead + 7); freeDays.size() < 60;
         date = locale::addDays(date, 1)) {
      if (isWorkingDay(date)) freeDays.push_back(date);
    }
  }
  ~Practice() { stopTrigger(); }

  std::function<void()> stopTrigger;
  std::vector<std::string> freeDays;  // working days past every booked one
  int bookings = 0;

  // The next free regular booking: professionals in turn, 15-minute steps from 08:00 to 18:00,
  // on working days after every booked one.
  std::string nextBookingJson() {
    const int n = bookings++;
    const int professional = n % kProfessionals;
    const int perProfessional = n / kProfessionals;
    const std::string& date = freeDays[perProfessional / 40];
    const int64_t start = locale::practiceInstant(date, 8 * 60 + (perProfessional % 40) * 15);
    return R"({"professionalId":"p)" + std::to_string(professional + 1) + R"(","patientDni":")" +
           history::patientDni(n % 1000) + R"(","startsAt":")" + locale::isoWithOffset(start) +
           R"(","typeId":"control"})";
  }
};

// A series of 52 Mondays at the next free professional and quarter hour, starting on the first
// Monday two years after the history, past every booking of the other benchmarks; holidays on
// the way are skipped, after being checked like the rest.
std::string nextSeriesJson(int n) {
  std::string monday = locale::addDays(kToday, 730);
  while (locale::weekdayOf(monday) != 1) monday = locale::addDays(monday, 1);
  const int professional = n % kProfessionals;
  const int64_t start = locale::practiceInstant(monday, 8 * 60 + (n / kProfessionals) * 15);
  return R"({"professionalId":"p)" + std::to_string(professional + 1) + R"(","patientDni":")" +
         history::patientDni(n % 1000) + R"(","firstStartsAt":")" + locale::isoWithOffset(start) +
         R"(","typeId":"control","weekdays":[1],"count":)" + std::to_string(kSeriesLength) +
         R"(,"skipConflicts":true})";
}

bench::PracticesByYears<Practice>& practices() {
  static bench::PracticesByYears<Practice> all(
      "quelvo-sched-bench",
      {.professionals = kProfessionals, .appointmentsPerDay = kPerDay, .today = kToday},
      locale::practiceInstant(kToday, 7 * 60));
  return all;
}
Practice& practice(int years) { return practices().ofYears(years); }

void BM_Availability(benchmark::State& state) {
  Practice& p = practice(static_cast<int>(state.range(0)));
  const StoreRefs db(*p.store);
  const appointments::AvailabilityRequest request{
      .professionalId = "p1", .date = kToday, .typeId = "control"};
  size_t slots = 0;
  for (auto _ : state) {
    const Value answer = appointments::getAvailability(db, request, p.clock.nowMillis());
    slots = answer.asMap().find("slots")->asArray().size();
  }
  if (slots == 0) state.SkipWithError("expected free starts after the day's appointments");
  state.counters["slots"] = static_cast<double>(slots);
}

void BM_Booking(benchmark::State& state) {
  Practice& p = practice(static_cast<int>(state.range(0)));
  std::vector<std::string> requests;
  for (int i = 0; i < kBookingIterations; ++i) requests.push_back(p.nextBookingJson());
  size_t next = 0;
  bool failed = false;
  for (auto _ : state) {
    const std::string reply = p.call("bookAppointment", requests[next++]);
    failed = failed || reply.rfind("{\"ok\":", 0) != 0;
  }
  if (failed) state.SkipWithError("a booking failed");
}

void BM_Series(benchmark::State& state) {
  Practice& p = practice(static_cast<int>(state.range(0)));
  std::vector<std::string> requests;
  for (int i = 0; i < kSeriesIterations; ++i) requests.push_back(nextSeriesJson(i));
  size_t next = 0;
  for (auto _ : state) {
    const std::string reply = p.call("bookSeries", requests[next++]);
    if (reply.find("\"appointmentIds\"") == std::string::npos) {
      state.SkipWithError(("a series was not booked: " + reply.substr(0, 300)).c_str());
      break;
    }
  }
  state.counters["occurrences"] = kSeriesLength;
}

void BM_DayQuery(benchmark::State& state) {
  Practice& p = practice(static_cast<int>(state.range(0)));
  const StoreRefs db(*p.store);
  size_t found = 0;
  for (auto _ : state) found = appointments::appointmentsOfDay(db, "p1", kToday).size();
  if (found == 0) state.SkipWithError("expected the day's appointments");
  state.counters["appointments"] = static_cast<double>(found);
}

// The rows one booking commits, as the store wrote them: path and document, renamed per
// iteration so every commit creates new documents.
struct BookingRows {
  std::vector<std::pair<std::string, Map>> rows;

  static BookingRows capture(Practice& p) {
    BookingRows captured;
    auto stop = p.store->subscribe([&](const std::vector<Change>& changes) {
      if (!captured.rows.empty()) return;
      for (const Change& change : changes) {
        if (change.after) captured.rows.emplace_back(change.path, *change.after);
      }
    });
    p.call("bookAppointment", p.nextBookingJson());
    stop();
    return captured;
  }
  std::vector<Write> writes(int iteration) const {
    std::vector<Write> out;
    for (const auto& [path, document] : rows) {
      out.push_back(Write::create(path + "s" + std::to_string(iteration), document));
    }
    return out;
  }
  std::vector<Op> ops(int iteration) const {
    std::vector<Op> out;
    for (const auto& [path, document] : rows) {
      out.push_back({path + "r" + std::to_string(iteration), encodeDocument(document)});
    }
    return out;
  }
};

void BM_BookingCommit(benchmark::State& state) {
  Practice& p = practice(static_cast<int>(state.range(0)));
  const BookingRows rows = BookingRows::capture(p);
  std::vector<std::vector<Write>> lists;
  for (int i = 0; i < kCommitIterations; ++i) lists.push_back(rows.writes(i));
  // The booking's own commit only: the trigger's commit that would follow is another one.
  p.stopTrigger();
  size_t next = 0;
  for (auto _ : state) p.store->commit(lists[next++]);
  p.stopTrigger = appointments::startAppointmentChangeTrigger(*p.store);
  state.counters["rows"] = static_cast<double>(rows.rows.size());
}

void BM_RawSqliteInsert(benchmark::State& state) {
  Practice& p = practice(static_cast<int>(state.range(0)));
  const BookingRows rows = BookingRows::capture(p);
  std::vector<std::vector<Op>> lists;
  for (int i = 0; i < kCommitIterations; ++i) lists.push_back(rows.ops(i));
  sqlite3* handle = nullptr;
  sqlite3_open_v2((p.dir / LocalDb::kFileName).string().c_str(), &handle, SQLITE_OPEN_READWRITE,
                  nullptr);
  sqlite3_exec(handle, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr,
               nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(handle,
                     "INSERT INTO docs (path, data, updated) VALUES (?1, ?2, strftime('%s','now'))",
                     -1, &insert, nullptr);
  size_t next = 0;
  for (auto _ : state) {
    sqlite3_exec(handle, "BEGIN", nullptr, nullptr, nullptr);
    for (const Op& op : lists[next]) {
      sqlite3_bind_text(insert, 1, op.path.data(), static_cast<int>(op.path.size()), SQLITE_STATIC);
      sqlite3_bind_text(insert, 2, op.data->data(), static_cast<int>(op.data->size()),
                        SQLITE_STATIC);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
    ++next;
  }
  sqlite3_finalize(insert);
  sqlite3_close(handle);
}

}  // namespace
}  // namespace quelvo

int main(int argc, char** argv) {
  using namespace quelvo;
  benchmark::Initialize(&argc, argv);
  for (int years : {1, 10}) {
    const auto begin = std::chrono::steady_clock::now();
    const Practice& p = practice(years);
    std::printf("practice of %d year(s): %lld appointments, %lld documents, ready in %.1f s\n",
                years, static_cast<long long>(p.figures.appointments),
                static_cast<long long>(p.figures.documents),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
  }
  for (const char* name : {"availability", "day_query"}) {
    auto* bench = std::string(name) == "availability"
                      ? benchmark::RegisterBenchmark(name, BM_Availability)
                      : benchmark::RegisterBenchmark(name, BM_DayQuery);
    bench->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);
  }
  benchmark::RegisterBenchmark("booking", BM_Booking)
      ->Arg(1)
      ->Arg(10)
      ->Iterations(kBookingIterations)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("series52", BM_Series)
      ->Arg(10)
      ->Iterations(kSeriesIterations)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("commit/booking_rows_store", BM_BookingCommit)
      ->Arg(10)
      ->Iterations(kCommitIterations)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("commit/same_rows_raw_sqlite", BM_RawSqliteInsert)
      ->Arg(10)
      ->Iterations(kCommitIterations)
      ->Unit(benchmark::kMicrosecond);

  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  for (const auto& [label, name] :
       {std::pair{"availability growth 10 years vs 1 year", "availability"},
        std::pair{"booking growth 10 years vs 1 year", "booking"},
        std::pair{"day query growth 10 years vs 1 year", "day_query"}}) {
    bench::printRatio(label, reporter.get(std::string(name) + "/10"),
                      reporter.get(std::string(name) + "/1"));
  }
  bench::printRatio("booking commit, store vs raw SQLite on the same rows",
                    reporter.get("commit/booking_rows_store/10"),
                    reporter.get("commit/same_rows_raw_sqlite/10"));
  const bench::Timing series = reporter.get("series52/10");
  const bench::Timing single = reporter.get("booking/10");
  bench::printRatio("series of 52 vs 52 single bookings, 10 years", series,
                    {single.cpu * kSeriesLength, single.wall * kSeriesLength}, 1);
  std::printf("series of 52 booked: %.1f ms CPU (wall %.1f ms) (target <= %.0f ms) %s\n",
              series.cpu / 1000, series.wall / 1000, kSeriesLimitMillis,
              series.cpu > 0 && series.wall / 1000 <= kSeriesLimitMillis ? "MET" : "NOT MET");
  practices().clear();
  benchmark::Shutdown();
  return 0;
}
