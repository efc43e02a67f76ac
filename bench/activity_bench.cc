// The activity record's costs, in one run:
//   booking section  the booking's section as the program runs it, on the SQLite file of a year
//                    of a busy practice: the transaction's reads of its slot locks and its commit
//                    (appointment, slot locks, public link, audit entry), with its activity entry
//                    and the chain's head, against the same section as the program ran it before
//                    the record (whose commit read the locks, the link and the audit entry again):
//                    at most 1.15x.
//   booking commit   the same rows committed alone with and without the record, and
//   booking          bookAppointment end to end through the command table, with and without the
//                    record: printed beside, what the entry and the head cost by themselves.
//   verify           verifyActivityLog over the record ten years of a busy practice leave (5
//                    professionals, 80 appointments a day: each booked, confirmed, arrived, called
//                    in, attended and its card opened, and the day's sign-ins; some 1.5 million
//                    entries): at most 10 s.
// Commits compare CPU time (user and system), on repetitions of both sides shuffled together.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/activity/activity_log.h"
#include "core/activity/activity_recorder.h"
#include "core/app/command_table.h"
#include "core/app/commands.h"
#include "core/appointments/availability.h"
#include "core/appointments/store_layout.h"
#include "core/db/local_db.h"
#include "core/locale/practice_time.h"
#include "core/store/store.h"
#include "core/store/store_refs.h"
#include "history/practice_history.h"
#include "loaded_practice.h"
#include "ratio_reporter.h"
#include "testing/fake_clock.h"

namespace quelvo {
namespace {

namespace fs = std::filesystem;

constexpr int kProfessionals = 5;
constexpr int kPerDay = 80;
constexpr int kIterations = 400;
constexpr int kRepetitions = 7;
constexpr char kToday[] = "2026-03-04";

fs::path tempFolder(const char* name) {
  std::string pattern = (fs::temp_directory_path() / name).string() + "-XXXXXX";
  return mkdtemp(pattern.data());
}

// A year of a busy practice on its own file, opened as the program opens it, the front desk
// signed in, with the activity recorder installed and switched on or off per benchmark.
struct Practice : public bench::DeskPractice {
  Practice()
      : DeskPractice("quelvo-activity-bench",
                     {.professionals = kProfessionals,
                      .appointmentsPerDay = kPerDay,
                      .years = 1,
                      .today = kToday},
                     locale::practiceInstant(kToday, 7 * 60),
                     [](Store& store) { activity::declareActivityLayout(store); }) {
    store->setCommitHook(recorder);
  }
  std::shared_ptr<activity::ActivityRecorder> recorder =
      std::make_shared<activity::ActivityRecorder>();

  void record(bool on) { store->setCommitHook(on ? recorder : nullptr); }
  activity::ActivityRecorder& activities() { return *recorder; }

  // Free regular bookings far ahead, as the booking dialog offers them: each professional's free
  // starts of a day for the "control" type, day after day, made before any is booked.
  std::vector<std::string> nextBookings(size_t count) {
    std::vector<std::string> requests;
    const StoreRefs data(*store);
    while (requests.size() < count) {
      for (int professional = 1; professional <= kProfessionals; ++professional) {
        const std::string id = "p" + std::to_string(professional);
        const Value free = appointments::getAvailability(
            data, {.professionalId = id, .date = nextDate, .typeId = "control"}, clock.nowMillis());
        for (const Value& start : free.asMap().find("slots")->asArray()) {
          requests.push_back(R"({"professionalId":")" + id + R"(","patientDni":")" +
                             history::patientDni(static_cast<int>(requests.size() % 1000)) +
                             R"(","startsAt":")" + start.asString() + R"(","typeId":"control"})");
        }
      }
      nextDate = locale::addDays(nextDate, 1);
    }
    requests.resize(count);
    return requests;
  }
  std::string nextDate = locale::addDays(kToday, 60);
};

Practice& practice() {
  static Practice* made = new Practice();
  return *made;
}

// The rows one booking commits, renamed per iteration so every commit creates new documents.
std::vector<std::pair<std::string, Map>> bookingRows(Practice& p) {
  std::vector<std::pair<std::string, Map>> rows;
  p.record(false);
  auto stop = p.store->subscribe([&](const std::vector<Change>& changes) {
    if (!rows.empty()) return;
    for (const Change& change : changes) {
      if (change.after) rows.emplace_back(change.path, *change.after);
    }
  });
  p.call("bookAppointment", p.nextBookings(1).front());
  stop();
  return rows;
}

void commitBookings(benchmark::State& state, bool withRecord) {
  Practice& p = practice();
  static const auto rows = bookingRows(p);
  static int round = 0;
  std::vector<std::vector<Write>> lists;
  for (int i = 0; i < kIterations; ++i, ++round) {
    std::vector<Write> writes;
    for (const auto& [path, document] : rows) {
      writes.push_back(Write::create(path + "b" + std::to_string(round), document));
    }
    lists.push_back(std::move(writes));
  }
  p.record(withRecord);
  p.activities().beginScope(p.page.memberId);  // the hook records what a person's command does
  size_t next = 0;
  for (auto _ : state) p.store->commit(lists[next++]);
  p.activities().dropScope();
  p.record(true);
  state.counters["rows"] = static_cast<double>(rows.size());
}

void BM_CommitWithRecord(benchmark::State& state) { commitBookings(state, true); }
void BM_CommitWithoutRecord(benchmark::State& state) { commitBookings(state, false); }

// The booking's section as the program runs it: the transaction reads the slot locks it needs
// (none may exist) and commits. Today's program read them again in the commit, as it does
// outside a section, and looked whether its public link and audit entry, of random ids, were
// there; this one keeps what the section read, writes those two without looking, and writes the
// entry and the head.
void bookingSections(benchmark::State& state, bool asToday) {
  Practice& p = practice();
  static const auto rows = bookingRows(p);
  static int round = 0;
  std::vector<std::vector<Write>> lists;
  std::vector<std::vector<std::string>> locks;
  for (int i = 0; i < kIterations; ++i, ++round) {
    std::vector<Write> writes;
    std::vector<std::string> lockPaths;
    for (const auto& [path, document] : rows) {
      const std::string renamed = path + "t" + std::to_string(round);
      if (path.rfind("orgs/local/slotLocks/", 0) == 0) lockPaths.push_back(renamed);
      // Booking writes its public link and audit entry, whose ids are random, without a read.
      const bool randomId =
          path.rfind("publicLinks/", 0) == 0 || path.rfind("orgs/local/auditLog/", 0) == 0;
      writes.push_back(!asToday && randomId ? Write::createAtNewPath(renamed, document)
                                            : Write::create(renamed, document));
    }
    lists.push_back(std::move(writes));
    locks.push_back(std::move(lockPaths));
  }
  p.record(!asToday);
  p.activities().beginScope(p.page.memberId);
  size_t next = 0;
  for (auto _ : state) {
    if (asToday) {
      for (const std::string& path : locks[next]) benchmark::DoNotOptimize(p.store->get(path));
      p.store->commit(lists[next]);
    } else {
      p.store->exclusive([&] {
        for (const std::string& path : locks[next]) benchmark::DoNotOptimize(p.store->get(path));
        p.store->applyLocked(lists[next]);
      });
    }
    ++next;
  }
  p.activities().dropScope();
  p.record(true);
}

void BM_SectionWithRecord(benchmark::State& state) { bookingSections(state, false); }
void BM_SectionAsToday(benchmark::State& state) { bookingSections(state, true); }

void booking(benchmark::State& state, bool withRecord) {
  Practice& p = practice();
  const std::vector<std::string> requests = p.nextBookings(kIterations);
  p.record(withRecord);
  size_t next = 0;
  bool failed = false;
  for (auto _ : state) {
    const std::string reply = p.call("bookAppointment", requests[next++]);
    if (!failed && reply.rfind("{\"ok\":", 0) != 0) {
      failed = true;
      std::fprintf(stderr, "%s\n", reply.c_str());
    }
  }
  p.record(true);
  if (failed) state.SkipWithError("a booking failed");
}

void BM_BookingWithRecord(benchmark::State& state) { booking(state, true); }
void BM_BookingWithoutRecord(benchmark::State& state) { booking(state, false); }

// Ten years of a busy practice's record, written in large commits through the recorder (so the
// chain is the one the program makes), then checked from end to end.
struct TenYearLog {
  fs::path dir = tempFolder("quelvo-activity-log");
  std::unique_ptr<LocalDb> db = LocalDb::open(dir);
  quelvo::testing::FakeClock clock{locale::practiceInstant(kToday, 7 * 60)};
  Store store{clock};
  int64_t entries = 0;
  double writeSeconds = 0;

  TenYearLog() {
    const auto begin = std::chrono::steady_clock::now();
    activity::declareActivityLayout(store);
    store.open(*db);
    activity::ActivityRecorder& recorder = activity::ActivityRecorder::attachTo(store);
    const char* statuses[] = {"RESERVADO", "CONFIRMADO", "EN_SALA", "EN_ATENCION", "ATENDIDO"};
    clock.set(locale::practiceInstant("2016-03-01", 8 * 60));
    for (int day = 0; day < 10 * 300; ++day) {
      recorder.beginScope("u-desk");
      for (int person = 0; person < 30; ++person) {
        recorder.note({.action = "signIn.ok",
                       .memberId = "u-a" + std::to_string(person % 10),
                       .record = "orgs/local/members/u-a" + std::to_string(person % 10)});
      }
      for (int visit = 0; visit < kPerDay; ++visit) {
        const std::string dni = history::patientDni((day * kPerDay + visit) % 20'000);
        const std::string appointment =
            "orgs/local/appointments/A" + std::to_string(day * kPerDay + visit) + "xxxxxxxxxxxxx";
        recorder.note(
            {.action = "patient.view", .record = "orgs/local/patients/" + dni, .patientDni = dni});
        for (int step = 0; step < 5; ++step) {
          Map details{{"from", step == 0 ? Value() : Value(statuses[step - 1])},
                      {"to", statuses[step]}};
          recorder.note({.action = step == 0 ? "appointment.create" : "appointment.status",
                         .record = appointment,
                         .patientDni = dni,
                         .details = std::move(details)});
        }
      }
      recorder.endScope(store);
      clock.advance(24 * 60 * 60 * 1000);
    }
    entries = activity::headFromDocument(store.get(activity::kChainHeadPath).get()).n;
    writeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  }
  ~TenYearLog() {
    db.reset();
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
};

}  // namespace
}  // namespace quelvo

int main(int argc, char** argv) {
  using namespace quelvo;
  bench::initializeShuffled(argc, argv);
  using Function = void (*)(benchmark::State&);
  const std::pair<const char*, Function> benchmarks[] = {
      {"commit/booking_with_record", BM_CommitWithRecord},
      {"commit/booking_without_record", BM_CommitWithoutRecord},
      {"section/booking_with_record", BM_SectionWithRecord},
      {"section/booking_as_today", BM_SectionAsToday},
      {"booking/with_record", BM_BookingWithRecord},
      {"booking/without_record", BM_BookingWithoutRecord}};
  for (auto [name, function] : benchmarks) {
    benchmark::RegisterBenchmark(name, function)
        ->Iterations(kIterations)
        ->Repetitions(kRepetitions)
        ->Unit(benchmark::kMicrosecond);
  }
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  bench::printRatio("booking section (its lock reads and its commit) with its entry vs before",
                    reporter.get("section/booking_with_record"),
                    reporter.get("section/booking_as_today"), 1.15);
  for (const auto& [what, with, without] :
       {std::tuple{"booking rows committed alone, with the record vs without",
                   "commit/booking_with_record", "commit/booking_without_record"},
        std::tuple{"booking end to end, with the record vs without", "booking/with_record",
                   "booking/without_record"}}) {
    const bench::Timing a = reporter.get(with);
    const bench::Timing b = reporter.get(without);
    std::printf("%s: %.1f us vs %.1f us CPU: %.2fx (beside, no target)\n", what, a.cpu, b.cpu,
                b.cpu > 0 ? a.cpu / b.cpu : 0);
  }

  TenYearLog log;
  std::printf("ten years of a busy practice: %lld entries written in %.1f s\n",
              static_cast<long long>(log.entries), log.writeSeconds);
  const auto begin = std::chrono::steady_clock::now();
  const activity::Verification checked = activity::verifyActivityLog(log.store);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::printf(
      "verifying the record of ten years: %lld entries, %s, in %.2f s (target <= 10 s) %s\n",
      static_cast<long long>(checked.entries), checked.ok ? "whole" : "BROKEN", seconds,
      checked.ok && checked.entries == log.entries && seconds <= 10 ? "MET" : "NOT MET");
  benchmark::Shutdown();
  return 0;
}
