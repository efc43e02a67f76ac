/*
 * Checks how prepareDemoFolder treats a missing folder, one it marked before and one holding other
 * files. The mark file decides whether existing contents may be deleted, so the tests look at the
 * mark together with what is left on disk. Each test works in its own temporary root, removed with
 * its contents at the end.
 */
#include "core/demo/demo_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <stdexcept>

namespace quelvo::demo {
namespace {

namespace fs = std::filesystem;

class DemoFolderTest : public ::testing::Test {
 protected:
  DemoFolderTest() {
    // mkdtemp overwrites the six X characters in place, so it needs a writable string rather than
    // a literal.
    std::string pattern = (fs::temp_directory_path() / "quelvo-demo-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
  }
  ~DemoFolderTest() override { fs::remove_all(root_); }
  static void writeFile(const fs::path& file) { std::ofstream(file) << "x"; }

  fs::path root_;
};

TEST_F(DemoFolderTest, ANewFolderIsMadeAndMarked) {
  const fs::path folder = root_ / "a" / "demo";
  prepareDemoFolder(folder);
  EXPECT_TRUE(fs::is_regular_file(folder / kDemoMarkName));
}

TEST_F(DemoFolderTest, EachRunStartsFromAnEmptyMarkedFolder) {
  // Leaves the mark that lets the second call empty the folder.
  prepareDemoFolder(root_);
  writeFile(root_ / "quelvo.db");
  fs::create_directories(root_ / "copias");
  writeFile(root_ / "copias" / "quelvo-2026-03-07.db");
  prepareDemoFolder(root_);
  EXPECT_TRUE(fs::is_regular_file(root_ / kDemoMarkName));
  EXPECT_FALSE(fs::exists(root_ / "quelvo.db"));
  EXPECT_FALSE(fs::exists(root_ / "copias"));
}

TEST_F(DemoFolderTest, AFolderWithOtherDataIsRefusedAndKept) {
  writeFile(root_ / "quelvo.db");
  try {
    prepareDemoFolder(root_);
    ADD_FAILURE() << "a real data folder was taken";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("no son de la demostración"), std::string::npos)
        << e.what();
  }
  EXPECT_TRUE(fs::exists(root_ / "quelvo.db"));
  EXPECT_FALSE(fs::exists(root_ / kDemoMarkName));
}

}  // namespace
}  // namespace quelvo::demo
