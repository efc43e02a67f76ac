#include "core/db/whole_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/base/store_error.h"
#include "core/db/temporary_name.h"
#include "db/db_test_support.h"

namespace quelvo {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string failure(const fs::path& dest, std::string_view bytes) {
  try {
    writeWholeFile(dest, bytes);
  } catch (const HostError& error) {
    return error.what();
  }
  return "ok";
}

TEST(WholeFileTest, WritesAndReplacesLeavingNoTemporaryFile) {
  testing::TempDir dir;
  const fs::path file = dir.path() / "informe.csv";
  writeWholeFile(file, "uno");
  // The explicit length 8 (3 + 1 + 4) carries the zero byte and what follows it; built from the
  // literal alone, the string would stop after "dos".
  writeWholeFile(file, std::string("dos\0tres", 8));
  EXPECT_EQ(contents(file), std::string("dos\0tres", 8));
  EXPECT_FALSE(fs::exists(temporaryNameFor(file)));
  // A count of one catches leftovers under other names too.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(WholeFileTest, AFailedWriteKeepsWhatWasThere) {
  testing::TempDir dir;
  const fs::path missingFolder = dir.path() / "no-existe" / "informe.csv";
  EXPECT_EQ(failure(missingFolder, "x"), "No pude guardar el archivo: No such file or directory");
  EXPECT_EQ(failure(dir.path(), "x"), "No pude guardar el archivo: es una carpeta.");

  // A temporary name that cannot be written (a folder there) fails before the rename.
  const fs::path file = dir.path() / "informe.csv";
  writeWholeFile(file, "antes");
  fs::create_directory(temporaryNameFor(file));
  EXPECT_NE(failure(file, "después"), "ok");
  EXPECT_EQ(contents(file), "antes");
}

}  // namespace
}  // namespace quelvo
