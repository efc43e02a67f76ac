// The crash checker's figures and the verdict drawn from them. The checker prints these same
// figures and exits with the verdict, so what it says and what it decides cannot drift apart.
// Plain data and pure functions: no threads, no files.
#ifndef QUELVO_TESTS_SAFETY_CRASH_VERDICT_H_
#define QUELVO_TESTS_SAFETY_CRASH_VERDICT_H_

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace quelvo::crash {

struct Figures {
  int kills = 0;
  int killsWhileOpening = 0;
  int files = 0;
  int integrityOk = 0;
  // Kills that landed before the writer created the file: counted and printed, but there is no
  // file to check, so they are neither an integrity success nor a failure.
  int killsBeforeFile = 0;
  int64_t singles = 0, batches = 0, bookings = 0, cancellations = 0;
  int64_t verifications = 0;  // answered commits looked for, summed over every kill
  int64_t losses = 0;
  int64_t partial = 0;
  std::vector<std::string> problems;  // the first few, for the report
  std::set<std::string> seen;         // each problem counts once, however many kills see it

  // Files that existed after a kill and were checked.
  int filesChecked() const { return kills - killsBeforeFile; }
  int64_t answeredCommits() const { return singles + batches + bookings + cancellations; }
  void problem(int64_t& counter, std::string what);
};

struct Verdict {
  bool passed = true;
  std::vector<std::string> reasons;  // why it failed, in Spanish, one line each
};

// Fails on any loss, any commit found in part, any checked file whose integrity_check was not
// "ok", and on a run in which the writer never answered a commit (it proves nothing).
Verdict judge(const Figures& figures);

}  // namespace quelvo::crash

#endif  // QUELVO_TESTS_SAFETY_CRASH_VERDICT_H_
