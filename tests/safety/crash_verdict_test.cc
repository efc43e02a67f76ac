/*
 * Checks the verdict by altering one healthy set of figures for each case and judging the result.
 * A table covers passing and failing figures, matching a fragment of the first reason; two more
 * tests cover several failures at once and repeated problem texts. The figures are set by hand, so
 * no writer or database runs.
 */
#include "crash_verdict.h"

#include <gtest/gtest.h>

#include <string>

namespace quelvo::crash {
namespace {

// A clean run of 300 kills: every file checked was whole and the writer answered commits.
Figures cleanRun() {
  Figures figures;
  // With killsBeforeFile left at 0, filesChecked() is 300, which integrityOk has to equal.
  figures.kills = 300;
  figures.integrityOk = 300;
  figures.singles = 100;
  figures.bookings = 20;
  return figures;
}

struct Case {
  const char* name;
  void (*change)(Figures&);
  bool passes;
  const char* reason;  // a part of the first reason when it fails
};

const Case kCases[] = {
    {"clean run", [](Figures&) {}, true, ""},
    {"kill before the file is no integrity failure",
     [](Figures& f) {
       f.killsBeforeFile = 1;
       f.integrityOk = 299;
     },
     true, ""},
    {"several kills before their files",
     [](Figures& f) {
       f.killsBeforeFile = 3;
       f.integrityOk = 297;
     },
     true, ""},
    {"kills while opening still need whole files", [](Figures& f) { f.killsWhileOpening = 35; },
     true, ""},
    {"a checked file that failed integrity_check", [](Figures& f) { f.integrityOk = 299; }, false,
     "integrity_check \"ok\" en 299 de 300"},
    {"a kill before the file does not hide a damaged one",
     [](Figures& f) {
       // 300 - 1 leaves 299 files checked against 298 whole, so the verdict still fails.
       f.killsBeforeFile = 1;
       f.integrityOk = 298;
     },
     false, "en 298 de 299"},
    {"a lost commit", [](Figures& f) { f.losses = 1; }, false, "commits perdidos: 1"},
    {"a commit found in part", [](Figures& f) { f.partial = 2; }, false, "commits a medias: 2"},
    {"no answered commit proves nothing",
     [](Figures& f) {
       f.singles = 0;
       f.bookings = 0;
     },
     false, "ningún commit"},
    {"one kind of commit is enough",
     [](Figures& f) {
       f.singles = 0;
       f.bookings = 0;
       f.cancellations = 1;
     },
     true, ""},
};

TEST(CrashVerdict, JudgesTheFiguresItPrints) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Figures figures = cleanRun();
    c.change(figures);
    const Verdict verdict = judge(figures);
    EXPECT_EQ(verdict.passed, c.passes);
    if (c.passes) {
      EXPECT_TRUE(verdict.reasons.empty());
    } else {
      // Must stop the test here, since front() on an empty vector is undefined.
      ASSERT_FALSE(verdict.reasons.empty());
      EXPECT_NE(verdict.reasons.front().find(c.reason), std::string::npos)
          << verdict.reasons.front();
    }
  }
}

TEST(CrashVerdict, NamesEveryFailure) {
  Figures figures = cleanRun();
  figures.losses = 1;
  figures.partial = 1;
  // Gives 1 of 300 checked files; judge goes on after the loss and the partial commit, so three
  // reasons gather.
  figures.integrityOk = 1;
  EXPECT_EQ(judge(figures).reasons.size(), 3u);
}

TEST(CrashVerdict, ProblemCountsOncePerText) {
  Figures figures;
  // The counter is a member of the same object, passed by reference; a, a, b raises it to 2.
  figures.problem(figures.losses, "perdido: a");
  figures.problem(figures.losses, "perdido: a");
  figures.problem(figures.losses, "perdido: b");
  EXPECT_EQ(figures.losses, 2);
  EXPECT_EQ(figures.problems.size(), 2u);
}

}  // namespace
}  // namespace quelvo::crash
