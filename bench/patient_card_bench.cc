// The patient's card on a practice of 2 000 patients, at 20 000 and at 200 000 appointments, in
// one run; the patient shown has 40 of them (10 still to come) at both sizes:
//   card        patientAppointments: the patient and its visits, newest first
//   correction  updatePatient: the patient and its 10 future appointments in one commit
// Each must grow by at most 2x from 20 000 to 200 000 appointments, since both read the
// patient's appointments through the store's `patientDni` index. For scale, the same list read
// by a scan of the whole book (a store without that index) is timed at 200 000 and printed.
// Ratios are taken on CPU time; the stores live in memory, so no file is written.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/appointments/patient_card.h"
#include "core/appointments/records.h"
#include "core/appointments/store_layout.h"
#include "core/locale/practice_time.h"
#include "core/store/json.h"
#include "core/store/memory_backend.h"
#include "core/store/store.h"
#include "core/store/store_refs.h"
#include "ratio_reporter.h"
#include "testing/fake_clock.h"

namespace quelvo {
namespace {

constexpr int kPatients = 2000;
constexpr int kShownVisits = 40;
constexpr int kShownFuture = 10;
constexpr char kShownDni[] = "30111222";
constexpr char kToday[] = "2026-02-27";
constexpr int64_t kDayMillis = 86'400'000;

std::string dniOf(int patient) {
  return patient < 0 ? kShownDni : std::to_string(20000000 + patient);
}

Map patientRecord(const std::string& dni) {
  return Map{{"dni", dni},
             {"firstName", "Juan"},
             {"lastName", "González"},
             {"phoneE164", "+5491144445555"},
             {"email", Value()},
             {"insurerId", Value()},
             {"insurerName", Value()},
             {"plan", Value()},
             {"memberNumber", Value()},
             {"isPrivate", true},
             {"searchTokens", Array{"ju", "jua", "juan"}},
             {"whatsappOptInAt", Value()},
             {"dataConsentAt", Timestamp::fromMillis(1700000000000)},
             {"noShowCount", 0},
             {"createdAt", Timestamp::fromMillis(1700000000000)}};
}

// An appointment `day` days from today (negative: past) at 09:00 plus `slot` quarters.
Map appointmentRecord(const std::string& dni, int day, int slot) {
  const std::string date = locale::addDays(kToday, day);
  const int64_t start = locale::practiceInstant(date, 9 * 60 + (slot % 32) * 15);
  const bool past = day < 0;
  return Map{{"professionalId", "p" + std::to_string(slot % 10)},
             {"professionalName", "Apellido, Nombre"},
             {"patientDni", dni},
             {"patientName", "González, Juan"},
             {"patientPhone", "+5491144445555"},
             {"typeName", "Control"},
             {"startsAt", Timestamp::fromMillis(static_cast<double>(start))},
             {"endsAt", Timestamp::fromMillis(static_cast<double>(start + 15 * 60'000))},
             {"localDate", date},
             {"status", past ? "ATENDIDO" : "RESERVADO"},
             {"isOverbook", false},
             {"reason", Value()},
             {"cancelReason", Value()},
             {"updatedBy", "u-desk"}};
}

// A practice in memory with `total` appointments, the shown patient's 40 among them.
struct Practice {
  quelvo::testing::FakeClock clock{locale::practiceInstant(kToday, 10 * 60)};
  MemoryBackend backend;
  Store store{clock};
  identity::Caller desk{"u-desk", "local", "SECRETARIA", std::nullopt};

  Practice(int total, bool patientIndex) {
    backend.putRow("orgs/local", encodeDocument(Map{{"name", "Consultorio Sur"}}));
    backend.putRow(documentPath(appointments::kPatients, kShownDni),
                   encodeDocument(patientRecord(kShownDni)));
    for (int i = 0; i < kPatients; ++i) {
      backend.putRow(documentPath(appointments::kPatients, dniOf(i)),
                     encodeDocument(patientRecord(dniOf(i))));
    }
    for (int i = 0; i < total; ++i) {
      const bool shown = i < kShownVisits;
      const int day = shown ? (i < kShownFuture ? 1 + i : -7 * i) : -1 - i / 320;
      const std::string dni = shown ? kShownDni : dniOf(i % kPatients);
      backend.putRow(documentPath(appointments::kAppointments, "A" + std::to_string(1000000 + i)),
                     encodeDocument(appointmentRecord(dni, day, i)));
    }
    if (patientIndex) {
      appointments::declareStoreLayout(store);
    } else {
      store.addEqualityIndex(std::string(appointments::kAppointments), "localDate");
      store.addEqualityIndex(std::string(appointments::kAppointments), "professionalId");
    }
    store.open(backend);
    // The program loads appointments and patients in the background right after start-up; the
    // card is timed on a store that has done so, not on the first read that loads them.
    appointments::loadLargeCollectionsInBackground(store);
    while (store.loadSome(std::chrono::seconds(1))) {
    }
  }
};

std::map<std::pair<int, bool>, std::unique_ptr<Practice>>& practices() {
  static std::map<std::pair<int, bool>, std::unique_ptr<Practice>> all;
  return all;
}

Practice& practiceWith(int total, bool patientIndex = true) {
  auto& slot = practices()[{total, patientIndex}];
  if (!slot) slot = std::make_unique<Practice>(total, patientIndex);
  return *slot;
}

void runCard(benchmark::State& state, Practice& p) {
  const StoreRefs db(p.store);
  size_t listed = 0;
  for (auto _ : state) {
    const Value answer =
        appointments::patientAppointments(db, p.desk, kShownDni, p.clock.nowMillis());
    listed = answer.asMap().find("appointments")->asArray().size();
  }
  if (listed != kShownVisits) state.SkipWithError("expected the patient's 40 visits");
}

void BM_Card(benchmark::State& state) {
  runCard(state, practiceWith(static_cast<int>(state.range(0))));
}

void BM_CardByScan(benchmark::State& state) {
  runCard(state, practiceWith(static_cast<int>(state.range(0)), false));
}

void BM_Correction(benchmark::State& state) {
  Practice& p = practiceWith(static_cast<int>(state.range(0)));
  const StoreRefs db(p.store);
  int n = 0;
  bool refused = false;
  for (auto _ : state) {
    // a new phone each time, so every future appointment is written again
    const appointments::PatientForm form{.dni = kShownDni,
                                         .firstName = "Juan",
                                         .lastName = "González",
                                         .phone = "11 4444 " + std::to_string(1000 + n++ % 9000)};
    refused = refused ||
              !appointments::updatePatient(db, p.desk, form, p.clock.nowMillis()).messages.empty();
  }
  if (refused) state.SkipWithError("a correction was refused");
}

}  // namespace
}  // namespace quelvo

int main(int argc, char** argv) {
  using namespace quelvo;
  benchmark::Initialize(&argc, argv);
  for (int total : {20000, 200000}) {
    const auto begin = std::chrono::steady_clock::now();
    practiceWith(total);
    std::printf("practice with %d appointments ready in %.1f s\n", total,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
  }
  benchmark::RegisterBenchmark("card", BM_Card)
      ->Arg(20000)
      ->Arg(200000)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("correction", BM_Correction)
      ->Arg(20000)
      ->Arg(200000)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("card_by_scan", BM_CardByScan)
      ->Arg(200000)
      ->Unit(benchmark::kMicrosecond);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  bench::printRatio("card 200000 vs 20000 appointments", reporter.get("card/200000"),
                    reporter.get("card/20000"));
  bench::printRatio("correction 200000 vs 20000 appointments", reporter.get("correction/200000"),
                    reporter.get("correction/20000"));
  const bench::Timing indexed = reporter.get("card/200000");
  const bench::Timing scanned = reporter.get("card_by_scan/200000");
  std::printf("card at 200000 appointments: %.1f us by the index, %.1f us by a scan (%.0fx)\n",
              indexed.cpu, scanned.cpu, indexed.cpu > 0 ? scanned.cpu / indexed.cpu : 0);
  benchmark::Shutdown();
  return 0;
}
