#include "core/db/private_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/db/backups.h"
#include "core/db/local_db.h"
#include "core/db/whole_file.h"
#include "db/db_test_support.h"
#include "testing/fake_clock.h"

namespace quelvo {
namespace {

namespace fs = std::filesystem;

// The octal mode of a path, as "700" or "600".
std::string modeOf(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return "missing";
  char text[8];
  std::snprintf(text, sizeof text, "%o", static_cast<unsigned>(info.st_mode & 0777));
  return text;
}

// Each test runs with the usual umask, under which files come out readable by every account:
// the modes must come from the program itself.
class PrivateFilesTest : public ::testing::Test {
 protected:
  PrivateFilesTest() : oldMask_(::umask(022)) {}
  ~PrivateFilesTest() override { ::umask(oldMask_); }

  void writeFile(const fs::path& file, std::string_view text = "x") {
    std::ofstream(file) << text;
    fs::permissions(file, fs::perms(0644), fs::perm_options::replace);
  }

  testing::TempDir dir_;
  testing::FakeClock clock_{1772900000000};
  mode_t oldMask_;
};

TEST_F(PrivateFilesTest, EveryFileTheProgramCreatesIsItsOwnersOnly) {
  const fs::path data = dir_.path() / "datos";
  fs::create_directories(data);  // as the host makes it, before the database is opened
  std::unique_ptr<LocalDb> db = LocalDb::open(data);
  db->commit({Op{"orgs/local/patients/30111222", R"({"dni":"30111222"})"}});
  dailyBackup(*db, clock_);
  const fs::path manual = dir_.path() / "Quelvo-copia-2026-03-07.db";
  vacuumInto(*db, manual);
  const fs::path report = dir_.path() / "informe.csv";
  writeWholeFile(report, "a;b\n");
  restoreFrom(*db, manual, clock_);

  const std::vector<std::pair<fs::path, const char*>> expected = {
      {data, "700"},
      {data / "quelvo.db", "600"},
      {data / "quelvo.db-wal", "600"},
      {data / "quelvo.db-shm", "600"},
      {data / "copias", "700"},
      {data / "copias" / "quelvo-2026-03-07.db", "600"},
      {data / "copias" / "antes-de-restaurar-1772900000.db", "600"},
      {manual, "600"},
      {report, "600"},
  };
  for (const auto& [path, mode] : expected) EXPECT_EQ(modeOf(path), mode) << path;
}

TEST_F(PrivateFilesTest, AnEarlierVersionsFilesAreTightenedAtStart) {
  const fs::path data = dir_.path() / "datos";
  fs::create_directories(data / "copias");
  fs::permissions(data, fs::perms(0755), fs::perm_options::replace);
  fs::permissions(data / "copias", fs::perms(0755), fs::perm_options::replace);
  LocalDb::open(data)->commit({Op{"orgs/local", "{}"}});
  fs::permissions(data / "quelvo.db", fs::perms(0644), fs::perm_options::replace);
  writeFile(data / "copias" / "quelvo-2026-03-06.db");
  writeFile(data / "servidor.json", "{}");
  const fs::path elsewhere = dir_.path() / "ajeno.txt";
  writeFile(elsewhere);
  fs::create_symlink(elsewhere, data / "enlace");

  std::unique_ptr<LocalDb> db = LocalDb::open(data);
  for (const char* name : {"quelvo.db", "copias/quelvo-2026-03-06.db", "servidor.json"}) {
    EXPECT_EQ(modeOf(data / name), "600") << name;
  }
  EXPECT_EQ(modeOf(data), "700");
  EXPECT_EQ(modeOf(data / "copias"), "700");
  EXPECT_EQ(modeOf(elsewhere), "644");  // a link out of the folder is not followed
}

}  // namespace
}  // namespace quelvo
