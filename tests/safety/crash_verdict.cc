/*
 * Counts distinct problem texts into a figure the caller picks, and turns finished figures into a
 * verdict that gathers one reason per failed check.
 */
#include "crash_verdict.h"

#include <utility>

namespace quelvo::crash {

void Figures::problem(int64_t& counter, std::string what) {
  // The text alone is the key across counters: one already counted as a loss would not raise
  // partial.
  if (!seen.insert(what).second) return;
  ++counter;
  // Past 20 texts the counter still rises, so totals stay exact.
  if (problems.size() < 20) problems.push_back(std::move(what));
}

Verdict judge(const Figures& figures) {
  Verdict verdict;
  auto fail = [&verdict](std::string reason) {
    verdict.passed = false;
    verdict.reasons.push_back(std::move(reason));
  };
  if (figures.losses != 0) fail("commits perdidos: " + std::to_string(figures.losses));
  if (figures.partial != 0) fail("commits a medias: " + std::to_string(figures.partial));
  if (figures.integrityOk != figures.filesChecked()) {
    fail("integrity_check \"ok\" en " + std::to_string(figures.integrityOk) + " de " +
         std::to_string(figures.filesChecked()) + " archivos revisados");
  }
  if (figures.answeredCommits() == 0) {
    fail("el escritor no respondió ningún commit: la corrida no prueba nada");
  }
  return verdict;
}

}  // namespace quelvo::crash
