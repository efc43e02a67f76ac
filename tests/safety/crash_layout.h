// What the crash writer stores and reports, shared by the writer and the checker that kills it.
//
// Each run of the writer (one per kill) has a number and writes, besides bookings and
// cancellations through the real booking engine:
//   crash/r{run}/singles/{n}           one document per single-write commit
//   crash/r{run}/batches/{n}-{i}       the k documents of batch n, each saying {"batch": n, "of":
//   k} crash/r{run}                       {"lastBatch": n}, set by the same commit as batch n
// After each commit has returned it writes one report line to standard output, with one
// write() so that a kill never cuts a line in two:
//   "ready"          the database is open and the practice is in place
//   "S {n}"          single n is committed
//   "B {n} {k}"      batch n of k documents is committed
//   "K {id}"         appointment {id} is booked (with its locks, link and audit entry)
//   "C {id}"         appointment {id} is cancelled (its locks released)
//
// A restoring run ("crash_writer DATA_DIR RUN SEED restaurar") writes nothing of its own: it
// restores, in turn, the copies A, B and C (fuentes/{name}.db in DATA_DIR, made by the first run
// that needs them) over the live file, the one after the copy it finds in place, and reports:
//   "ready"          the copies are there and the database is open
//   "R {name}"       the restore of copy {name} is answered
// Each copy holds kCopyMarker {"name": name, "docs": how many documents the copy holds, the
// marker included} and notes up to that count.
#ifndef QUELVO_TESTS_SAFETY_CRASH_LAYOUT_H_
#define QUELVO_TESTS_SAFETY_CRASH_LAYOUT_H_

#include <cstdint>
#include <string>

namespace quelvo::crash {

inline std::string runPath(int64_t run) { return "crash/r" + std::to_string(run); }
inline std::string singlePath(int64_t run, int64_t n) {
  return runPath(run) + "/singles/" + std::to_string(n);
}
inline std::string batchPrefix(int64_t run, int64_t n) {
  return runPath(run) + "/batches/" + std::to_string(n) + "-";
}

inline constexpr char kProfessionals[][3] = {"p1", "p2", "p3"};

inline constexpr char kRestoringMode[] = "restaurar";
inline constexpr char kCopyMarker[] = "crash/copia";
inline constexpr char kCopyNames[][2] = {"A", "B", "C"};
inline constexpr int kCopyDocs[] = {12, 80, 240};
inline constexpr int kCopies = 3;
// The copy restored after the one named `name`; the first one when `name` is none of them.
inline int nextCopy(const std::string& name) {
  for (int i = 0; i < kCopies; ++i) {
    if (name == kCopyNames[i]) return (i + 1) % kCopies;
  }
  return 0;
}
inline constexpr char kPatientDni[] = "30111222";

}  // namespace quelvo::crash

#endif  // QUELVO_TESTS_SAFETY_CRASH_LAYOUT_H_
