// The appointment book on a practice of 10 professionals, at 20 000 and at 200 000 past
// appointments, in one run:
//   availability  getAvailability for a day on which the professional has 40 appointments
//   booking       bookAppointment end to end through the command table (JSON in and out, the
//                 member check, the transaction, the change trigger's commit)
//   day query     the day's appointments of one professional (localDate and professionalId)
// Each must grow by at most 2x from 20 000 to 200 000 appointments. And the booking's own
// commit (appointment, three slot locks, public link, audit entry) through the store on the
// SQLite file, against a bare SQLite transaction inserting the same rows: at most 2x.
// Ratios are taken on CPU time (user and system, so SQLite's file writes count): the build
// machine is shared, and wall time there mostly measures the other jobs. Wall times are printed
// beside them.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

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
#include "core/store/server_db.h"
#include "core/store/store.h"

namespace quelvo {
namespace {

namespace fs = std::filesystem;

constexpr int kProfessionals = 10;
constexpr int kPerDay = 40;  // appointments of one professional on one day
constexpr int kBookingIterations = 2000;
constexpr int kCommitIterations = 2000;
constexpr char kTargetDate[] = "2026-03-02";  // Monday; p0 has 40 appointments on it
constexpr int64_t kMinute = 60'000;

// Wall time in Buenos Aires (UTC-3 all year round).
int64_t baMillis(const std::string& isoDate, int minutes) {
  return locale::practiceInstant(isoDate, minutes);
}

class FixedClock final : public Clock {
 public:
  int64_t nowMillis() const override { return baMillis("2026-02-27", 10 * 60); }
};

std::string padded(int n, int width) {
  std::string digits = std::to_string(n);
  return std::string(width > static_cast<int>(digits.size()) ? width - digits.size() : 0, '0') +
         digits;
}

Map professional(int i) {
  Array schedule;
  for (int weekday = 0; weekday < 7; ++weekday) {
    schedule.push_back(Map{{"weekday", weekday},
                           {"start", "08:00"},
                           {"end", "20:00"},
                           {"slotMin", 15},
                           {"maxOverbooks", 2},
                           {"room", "Consultorio " + std::to_string(i % 3 + 1)},
                           {"validFrom", "2020-01-01"}});
  }
  return Map{{"firstName", "Nombre" + std::to_string(i)},
             {"lastName", "Apellido" + std::to_string(i)},
             {"specialties", Array{"Clínica"}},
             {"color", "#336699"},
             {"onlineBooking", false},
             {"active", true},
             {"schedule", std::move(schedule)},
             {"insurers", Map{{"osde", Map{{"name", "OSDE"}, {"copay", 1500}}}}}};
}

Map patient(int i) {
  const std::string dni = padded(20000000 + i, 8);
  return Map{{"dni", dni},
             {"firstName", "Juan"},
             {"lastName", "González" + std::to_string(i)},
             {"phoneE164", "+549114" + padded(i, 7)},
             {"email", Value()},
             {"insurerId", "osde"},
             {"insurerName", "OSDE"},
             {"plan", "210"},
             {"memberNumber", padded(60000000 + i, 11)},
             {"isPrivate", false},
             {"searchTokens", Array{"ju", "jua", "juan"}},
             {"whatsappOptInAt", Value()},
             {"dataConsentAt", Timestamp::fromMillis(1700000000000)},
             {"noShowCount", 0},
             {"createdAt", Timestamp::fromMillis(1700000000000)}};
}

// An appointment as booking writes it, past or on the target day.
Map appointment(int professionalIndex, const std::string& isoDate, int slot, int patientIndex,
                const std::string& status) {
  const int64_t start = baMillis(isoDate, 8 * 60 + slot * 15);
  const std::string professionalId = "p" + std::to_string(professionalIndex);
  Array locks;
  for (int cell = 0; cell < 3; ++cell) {
    locks.push_back(professionalId + "_" + std::to_string(start + int64_t{cell} * 5 * kMinute));
  }
  return Map{
      {"professionalId", professionalId},
      {"professionalName", "Apellido" + std::to_string(professionalIndex) + ", Nombre"},
      {"patientDni", padded(20000000 + patientIndex, 8)},
      {"patientName", "González" + std::to_string(patientIndex) + ", Juan"},
      {"patientPhone", "+549114" + padded(patientIndex, 7)},
      {"typeId", "control"},
      {"typeName", "Control"},
      {"room", "Consultorio 1"},
      {"startsAt", Timestamp::fromMillis(static_cast<double>(start))},
      {"endsAt", Timestamp::fromMillis(static_cast<double>(start + 15 * kMinute))},
      {"localDate", isoDate},
      {"status", status},
      {"source", "SECRETARIA"},
      {"isOverbook", false},
      {"lockIds", std::move(locks)},
      {"insurerId", "osde"},
      {"insurerName", "OSDE"},
      {"memberNumber", padded(60000000 + patientIndex, 11)},
      {"copay", 1500},
      {"reason", Value()},
      {"reminderDueAt", Timestamp::fromMillis(static_cast<double>(start - 86400000))},
      {"reminderSentAt", Value()},
      {"createdBy", "u-desk"},
      {"updatedBy", "u-desk"},
      {"createdAt", Timestamp::fromMillis(static_cast<double>(start - int64_t{7} * 86400000))},
      {"updatedAt", Timestamp::fromMillis(static_cast<double>(start))}};
}

// A practice on its own SQLite file and store, with `past` appointments before the target day
// and 40 of p0 on it, its command table and a signed-in front desk.
struct Practice {
  fs::path dir;
  std::unique_ptr<LocalDb> db;
  FixedClock clock;
  std::shared_ptr<Store> store;
  app::Services services{&clock, nullptr, nullptr, nullptr};
  std::unique_ptr<app::CommandTable> table;
  identity::PageSession page;
  std::function<void()> stopTrigger;
  int bookings = 0;

  explicit Practice(int past) {
    std::string pattern = (fs::temp_directory_path() / "quelvo-sched-bench-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    db = LocalDb::open(dir);
    std::vector<Op> ops;
    auto put = [&](std::string path, const Map& document) {
      ops.push_back({std::move(path), encodeDocument(document)});
      if (ops.size() == 20000) {
        db->commit(ops);
        ops.clear();
      }
    };
    put("orgs/local", Map{{"name", "Consultorio Sur"},
                          {"active", true},
                          {"phone", "11 4444-5555"},
                          {"address", "Av. Corrientes 1234"},
                          {"settings", Map{{"reminderHoursBefore", 24}}}});
    put("orgs/local/members/u-desk",
        Map{{"displayName", "Recepción"}, {"role", "SECRETARIA"}, {"active", true}});
    for (int i = 0; i < kProfessionals; ++i) {
      put("orgs/local/professionals/p" + std::to_string(i), professional(i));
    }
    put("orgs/local/appointmentTypes/control",
        Map{{"name", "Control"}, {"durationMin", 15}, {"active", true}});
    put("orgs/local/insurers/osde", Map{{"name", "OSDE"}, {"active", true}});
    for (int year : {2024, 2025, 2026, 2027}) {
      put("holidays/" + std::to_string(year), Map{{"dates", appointments::holidaysForYear(year)}});
    }
    for (int i = 0; i < 2000; ++i)
      put("orgs/local/patients/" + padded(20000000 + i, 8), patient(i));
    int written = 0;
    for (int day = 1; written < past; ++day) {
      const std::string date = locale::addDays(kTargetDate, -day);
      for (int p = 0; p < kProfessionals && written < past; ++p) {
        for (int slot = 0; slot < kPerDay && written < past; ++slot, ++written) {
          put("orgs/local/appointments/A" + padded(written, 19),
              appointment(p, date, slot, written % 2000, slot % 7 == 0 ? "AUSENTE" : "ATENDIDO"));
        }
      }
    }
    for (int slot = 0; slot < kPerDay; ++slot) {
      put("orgs/local/appointments/T" + padded(slot, 19),
          appointment(0, kTargetDate, slot, slot, "RESERVADO"));
    }
    db->commit(ops);

    store = std::make_shared<Store>(clock);
    appointments::declareStoreLayout(*store);
    store->open(*db);
    services.store = store;
    stopTrigger = appointments::startAppointmentChangeTrigger(*store);
    table = app::buildCommandTable(services);
    page.memberId = "u-desk";
  }
  ~Practice() {
    stopTrigger();
    table.reset();
    store.reset();
    db.reset();
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }

  // The next free regular booking: professionals in turn, 15-minute steps from 08:00, from the
  // day after the target day on (no holiday falls in the first days used).
  std::string nextBookingJson() {
    const int n = bookings++;
    const int professionalIndex = n % kProfessionals;
    const int perProfessional = n / kProfessionals;
    const std::string date = locale::addDays(kTargetDate, 1 + perProfessional / 48);
    const int64_t start = baMillis(date, 8 * 60 + (perProfessional % 48) * 15);
    return R"({"professionalId":"p)" + std::to_string(professionalIndex) + R"(","patientDni":")" +
           padded(20000000 + n % 2000, 8) + R"(","startsAt":")" + locale::isoWithOffset(start) +
           R"(","typeId":"control"})";
  }
};

std::map<int, std::unique_ptr<Practice>>& practices() {
  static std::map<int, std::unique_ptr<Practice>> all;
  return all;
}

Practice& practice(int past) {
  auto& slot = practices()[past];
  if (!slot) slot = std::make_unique<Practice>(past);
  return *slot;
}

void BM_Availability(benchmark::State& state) {
  Practice& p = practice(static_cast<int>(state.range(0)));
  const ServerDb db(*p.store);
  const appointments::AvailabilityRequest request{
      .professionalId = "p0", .date = kTargetDate, .typeId = "control"};
  size_t slots = 0;
  for (auto _ : state) {
    const Value answer = appointments::getAvailability(db, request, p.clock.nowMillis());
    slots = answer.asMap().find("slots")->asArray().size();
  }
  if (slots != 8) state.SkipWithError("expected 8 free starts after 40 appointments");
  state.counters["slots"] = static_cast<double>(slots);
}

void BM_Booking(benchmark::State& state) {
  Practice& p = practice(static_cast<int>(state.range(0)));
  std::vector<std::string> requests;
  for (int i = 0; i < kBookingIterations; ++i) requests.push_back(p.nextBookingJson());
  size_t next = 0;
  bool failed = false;
  for (auto _ : state) {
    const std::string reply = p.table->call(p.page, "bookAppointment", requests[next++]);
    failed = failed || reply.rfind("{\"ok\":", 0) != 0;
  }
  if (failed) state.SkipWithError("a booking failed");
}

void BM_DayQuery(benchmark::State& state) {
  Practice& p = practice(static_cast<int>(state.range(0)));
  const ServerDb db(*p.store);
  size_t found = 0;
  for (auto _ : state) found = appointments::appointmentsOfDay(db, "p0", kTargetDate).size();
  if (found != kPerDay) state.SkipWithError("expected the day's 40 appointments");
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
    p.table->call(p.page, "bookAppointment", p.nextBookingJson());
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

// Per-iteration times of each run, in microseconds.
struct Timing {
  double cpu = 0;
  double wall = 0;
};

// Keeps each run's times for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      const auto iterations = static_cast<double>(run.iterations);
      timings[run.benchmark_name()] = {run.cpu_accumulated_time * 1e6 / iterations,
                                       run.real_accumulated_time * 1e6 / iterations};
    }
  }
  // The run named `name`, or `name` followed by "/" and more (such as "/iterations:2000").
  Timing get(const std::string& name) const {
    for (const auto& [run, timing] : timings) {
      if (run == name || run.rfind(name + "/", 0) == 0) return timing;
    }
    return {};
  }
  std::map<std::string, Timing> timings;
};

void printRatio(const char* what, const Timing& numerator, const Timing& denominator) {
  const double ratio = denominator.cpu > 0 ? numerator.cpu / denominator.cpu : 0;
  std::printf("%s: %.1f us vs %.1f us CPU (wall %.1f vs %.1f): %.2fx (target <= 2x) %s\n", what,
              numerator.cpu, denominator.cpu, numerator.wall, denominator.wall, ratio,
              ratio > 0 && ratio <= 2 ? "MET" : "NOT MET");
}

}  // namespace
}  // namespace quelvo

int main(int argc, char** argv) {
  using namespace quelvo;
  benchmark::Initialize(&argc, argv);
  for (int past : {20000, 200000}) {
    const auto begin = std::chrono::steady_clock::now();
    practice(past);
    std::printf("practice with %d past appointments ready in %.1f s\n", past,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
  }
  for (const char* name : {"availability", "day_query"}) {
    auto* bench = std::string(name) == "availability"
                      ? benchmark::RegisterBenchmark(name, BM_Availability)
                      : benchmark::RegisterBenchmark(name, BM_DayQuery);
    bench->Arg(20000)->Arg(200000)->Unit(benchmark::kMicrosecond);
  }
  benchmark::RegisterBenchmark("booking", BM_Booking)
      ->Arg(20000)
      ->Arg(200000)
      ->Iterations(kBookingIterations)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("commit/booking_rows_store", BM_BookingCommit)
      ->Arg(200000)
      ->Iterations(kCommitIterations)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("commit/same_rows_raw_sqlite", BM_RawSqliteInsert)
      ->Arg(200000)
      ->Iterations(kCommitIterations)
      ->Unit(benchmark::kMicrosecond);

  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  for (const auto& [label, name] :
       {std::pair{"availability growth 200 000 vs 20 000", "availability"},
        std::pair{"booking growth 200 000 vs 20 000", "booking"},
        std::pair{"day query growth 200 000 vs 20 000", "day_query"}}) {
    printRatio(label, reporter.get(std::string(name) + "/200000"),
               reporter.get(std::string(name) + "/20000"));
  }
  printRatio("booking commit, store vs raw SQLite on the same rows",
             reporter.get("commit/booking_rows_store/200000"),
             reporter.get("commit/same_rows_raw_sqlite/200000"));
  practices().clear();
  benchmark::Shutdown();
  return 0;
}
