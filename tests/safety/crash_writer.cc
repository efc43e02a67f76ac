// The crash writer: commits through the program's own Store over LocalDb, in a loop that never
// ends by itself, and reports each commit once it has been answered (crash_layout.h). The
// crash checker kills it with SIGKILL at a random moment and then looks at what the file holds.
//
//   crash_writer DATA_DIR RUN SEED [restaurar]
//
// Single writes, batches of 2 to 40 documents, bookings (an appointment with its 5-minute slot
// locks, public link and audit entry, through bookAppointment) and cancellations (which release
// the locks) are mixed at random. A write the program refuses (a slot already taken) is not a
// commit and is not reported; any other failure ends the writer with status 1. With "restaurar"
// it restores copies over the live file instead, one after another (crash_layout.h).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/appointments/booking.h"
#include "core/base/store_error.h"
#include "core/db/backups.h"
#include "core/db/local_db.h"
#include "core/store/json.h"
#include "core/store/store.h"
#include "core/store/store_refs.h"
#include "crash_layout.h"
#include "testing/fake_clock.h"

namespace quelvo::crash {
namespace {

// Sunday 2026-03-01 00:00 in Buenos Aires: every booking is on a later day.
constexpr int64_t kNowMillis = 1772334000000;

void report(const std::string& line) {
  std::string out = line + "\n";
  // One write per line: a pipe takes it whole or not at all.
  if (::write(STDOUT_FILENO, out.data(), out.size()) != static_cast<ssize_t>(out.size())) {
    std::_Exit(2);
  }
}

Value allDayRule(int weekday) {
  return Map{
      {"weekday", weekday}, {"start", "00:00"},        {"end", "24:00"},           {"slotMin", 15},
      {"maxOverbooks", 0},  {"room", "Consultorio 1"}, {"validFrom", "2026-01-01"}};
}

// The practice the bookings need, written in one commit on the first run of a file.
void ensurePractice(Store& store) {
  if (store.get("orgs/local")) return;
  Array schedule;
  for (int weekday = 0; weekday < 7; ++weekday) schedule.push_back(allDayRule(weekday));
  std::vector<Write> writes = {
      Write::set("orgs/local", Map{{"name", "Consultorio Sur"}, {"active", true}}),
      Write::set("orgs/local/appointmentTypes/control",
                 Map{{"name", "Control"}, {"durationMin", 15}, {"active", true}}),
      Write::set("orgs/local/appointmentTypes/larga",
                 Map{{"name", "Primera vez"}, {"durationMin", 30}, {"active", true}}),
      Write::set(std::string("orgs/local/patients/") + kPatientDni,
                 Map{{"dni", kPatientDni}, {"firstName", "María"}, {"lastName", "Pérez"}}),
  };
  for (const char* id : kProfessionals) {
    writes.push_back(Write::set(std::string("orgs/local/professionals/") + id,
                                Map{{"firstName", "Laura"},
                                    {"lastName", std::string("Gómez ") + id},
                                    {"active", true},
                                    {"schedule", schedule}}));
  }
  store.commit(writes);
}

// "2026-03-02T10:05:00-03:00" for `day` days after 2026-03-02 and `minute` minutes into it.
std::string startText(int day, int minute) {
  using namespace std::chrono;
  year_month_day date{sys_days(year(2026) / March / 2) + days(day)};
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:00-03:00",
                static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), minute / 60, minute % 60);
  return text;
}

class Writer {
 public:
  Writer(Store& store, int64_t run, uint64_t seed) : store_(store), run_(run), random_(seed) {}

  [[noreturn]] void loop() {
    for (int64_t n = 0;; ++n) {
      const int dice = pick(100);
      if (dice < 35) {
        single(n);
      } else if (dice < 60) {
        batch(n);
      } else if (dice < 90 || booked_.empty()) {
        book();
      } else {
        cancel();
      }
    }
  }

 private:
  int pick(int below) { return static_cast<int>(random_() % static_cast<uint64_t>(below)); }

  void single(int64_t n) {
    store_.commit(
        {Write::create(singlePath(run_, n), Map{{"n", n},
                                                {"at", FieldTransform::serverTimestamp()},
                                                {"nota", std::string(pick(2000), 'x')}})});
    report("S " + std::to_string(n));
  }

  void batch(int64_t n) {
    const int k = 2 + pick(39);
    std::vector<Write> writes;
    for (int i = 0; i < k; ++i) {
      writes.push_back(
          Write::create(batchPrefix(run_, n) + std::to_string(i),
                        Map{{"batch", n}, {"of", k}, {"nota", std::string(300, 'b')}}));
    }
    writes.push_back(Write::set(runPath(run_), Map{{"lastBatch", n}}, /*merge=*/true));
    store_.commit(writes);
    report("B " + std::to_string(n) + " " + std::to_string(k));
  }

  void book() {
    appointments::BookingRequest request;
    request.professionalId = kProfessionals[pick(3)];
    request.patientDni = kPatientDni;
    const bool longOne = pick(2) == 0;
    request.typeId = std::string(longOne ? "larga" : "control");
    const int length = longOne ? 30 : 15;
    request.startsAt = startText(pick(400), 5 * pick((24 * 60 - length) / 5 + 1));
    request.reason = "Corrida " + std::to_string(run_);
    try {
      Value answer = appointments::bookAppointment(db_, desk_, request, kNowMillis);
      const std::string id = answer.asMap().find("appointmentId")->asString();
      report("K " + id);
      booked_.push_back(id);
    } catch (const StoreError& e) {
      if (!e.hasCode("already-exists")) throw;  // a taken slot is a refusal, not a commit
    }
  }

  void cancel() {
    const size_t at = static_cast<size_t>(pick(static_cast<int>(booked_.size())));
    const std::string id = booked_[at];
    booked_.erase(booked_.begin() + static_cast<std::ptrdiff_t>(at));
    appointments::CancelRequest request;
    request.appointmentId = id;
    request.byPatient = pick(2) == 0;
    appointments::cancelAppointment(db_, desk_, request);
    report("C " + id);
  }

  Store& store_;
  StoreRefs db_{store_};
  identity::Caller desk_{"u-desk", "local", "SECRETARIA", std::nullopt};
  int64_t run_;
  std::mt19937_64 random_;
  std::vector<std::string> booked_;  // this run's, not cancelled yet
};

// ---- restoring ----

std::filesystem::path copyFile(const std::filesystem::path& dir, int copy) {
  return dir / "fuentes" / (std::string(kCopyNames[copy]) + ".db");
}

// Each copy, written once through a database of its own; one cut short by a kill is written
// again, as a copy takes its name only when whole.
void ensureCopies(const std::filesystem::path& dir) {
  for (int copy = 0; copy < kCopies; ++copy) {
    if (std::filesystem::exists(copyFile(dir, copy))) continue;
    const std::filesystem::path origin =
        dir / "fuentes" / ("origen-" + std::string(kCopyNames[copy]));
    std::filesystem::create_directories(origin);
    auto source = LocalDb::open(origin);
    std::vector<Op> ops = {
        {kCopyMarker, encodeDocument(Map{{"name", kCopyNames[copy]}, {"docs", kCopyDocs[copy]}})}};
    for (int n = 1; n < kCopyDocs[copy]; ++n) {
      ops.push_back(
          {"crash/notas/" + std::to_string(n),
           encodeDocument(Map{{"n", n}, {"nota", std::string(1500, kCopyNames[copy][0])}})});
    }
    source->commit(ops);
    vacuumInto(*source, copyFile(dir, copy));
  }
}

// The name in the live file's marker; empty before the first restore.
std::string copyInPlace(LocalDb& db) {
  for (const DocRow& row : db.load()) {
    if (row.path != kCopyMarker) continue;
    const Map marker = decodeDocument(row.data);
    const Value* name = marker.find("name");
    return name != nullptr && name->isString() ? name->asString() : std::string();
  }
  return std::string();
}

[[noreturn]] void restoreLoop(LocalDb& db, const std::filesystem::path& dir) {
  testing::FakeClock clock{kNowMillis};
  for (int copy = nextCopy(copyInPlace(db));; copy = (copy + 1) % kCopies) {
    restoreFrom(db, copyFile(dir, copy), clock);
    report(std::string("R ") + kCopyNames[copy]);
  }
}

}  // namespace
}  // namespace quelvo::crash

int main(int argc, char** argv) {
  const bool restoring = argc == 5 && std::string_view(argv[4]) == quelvo::crash::kRestoringMode;
  if (argc != 4 && !restoring) {
    std::fprintf(stderr, "uso: crash_writer CARPETA CORRIDA SEMILLA [restaurar]\n");
    return 2;
  }
  try {
    using namespace quelvo;
    if (restoring) {
      crash::ensureCopies(argv[1]);
      auto db = LocalDb::open(argv[1]);
      crash::report("ready");
      crash::restoreLoop(*db, argv[1]);
    }
    auto db = LocalDb::open(argv[1]);
    testing::FakeClock clock{crash::kNowMillis};
    Store store(clock);
    store.open(*db);
    crash::ensurePractice(store);
    crash::report("ready");
    crash::Writer(store, std::atoll(argv[2]), std::strtoull(argv[3], nullptr, 10)).loop();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "crash_writer: %s\n", e.what());
    return 1;
  }
}
