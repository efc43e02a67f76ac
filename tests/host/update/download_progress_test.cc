/*
 * Feeds download pieces to DownloadProgress and checks which percentages it reports, since add()
 * returns nothing when there is no new one.
 */
#include "host/update/download_progress.h"

#include <gtest/gtest.h>

#include <vector>

namespace quelvo::host {
namespace {

std::vector<int> reported(int64_t announced, const std::vector<int64_t>& pieces) {
  DownloadProgress progress;
  progress.start(announced);
  std::vector<int> out;
  for (int64_t piece : pieces) {
    if (std::optional<int> percent = progress.add(piece)) out.push_back(*percent);
  }
  return out;
}

TEST(DownloadProgressTest, ReportsRoundedPercentagesOnlyWhenTheyChange) {
  struct Case {
    const char* what;
    int64_t announced;
    std::vector<int64_t> pieces;
    std::vector<int> percents;
  };
  // 1 of 200 bytes is 0.5%, reported as 1; the empty piece changes nothing, and 201 of 200 is held
  // at 100. Of 1000 bytes, the first gives 0, which is reported once.
  const std::vector<Case> cases = {
      {"even pieces", 400, {100, 100, 100, 100}, {25, 50, 75, 100}},
      {"rounding half up", 200, {1, 0, 200}, {1, 100}},
      {"same percentage twice", 1000, {1, 1, 1, 997}, {0, 100}},
      {"unknown length", 0, {100, 100}, {}},
      {"negative length is unknown", -1, {100}, {}},
      {"more than announced", 100, {60, 60, 60}, {60, 100}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(reported(c.announced, c.pieces), c.percents) << c.what;
  }
}

}  // namespace
}  // namespace quelvo::host
