/*
 * Checks which entries of a folder listBackups reports, in what order, and with what size and
 * time. Each test fills a temporary folder with small files and compares either the whole entries
 * or just their names.
 */
#include "core/db/backup_listing.h"

#include <gtest/gtest.h>

#include <chrono>

#include "db/db_test_support.h"

namespace quelvo {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const BackupEntry& entry : listBackups(folder)) names.push_back(entry.name);
  return names;
}

void setWriteTime(const fs::path& file, int64_t unixSeconds) {
  // The file clock may count from another epoch than Unix time, hence the conversion; a negative
  // value gives a time before 1970.
  auto time = std::chrono::sys_seconds(std::chrono::seconds(unixSeconds));
  fs::last_write_time(file, fs::file_time_type::clock::from_sys(time));
}

TEST(ListBackupsTest, KeepsDbNamesSortedByBytesDescending) {
  testing::TempDir dir;
  // Only a lower-case ".db" ending counts, so COPIA.DB, copia.Db and the .tmp file drop out. "ñ"
  // starts with byte 0xC3 in UTF-8, above every ASCII letter, so ñandú.db leads the descending
  // order.
  for (const char* name : {"antes-de-restaurar-1772900000.db", "quelvo-2026-03-07.db", "notas.db",
                           "antes-de-restaurar-1772999999.db", "quelvo-2026-03-08.db", "COPIA.DB",
                           "copia.Db", "leeme.txt", "quelvo-2026-03-09.db.tmp", "ñandú.db"}) {
    testing::writeFile(dir.path() / name, "x");
  }
  // The listing goes by name and does not ask for a regular file, so this folder appears in it.
  fs::create_directory(dir.path() / "carpeta.db");

  EXPECT_EQ(namesIn(dir.path()),
            (std::vector<std::string>{"ñandú.db", "quelvo-2026-03-08.db", "quelvo-2026-03-07.db",
                                      "notas.db", "carpeta.db", "antes-de-restaurar-1772999999.db",
                                      "antes-de-restaurar-1772900000.db"}));
}

TEST(ListBackupsTest, ReportsSizeAndLastWriteInWholeSeconds) {
  testing::TempDir dir;
  fs::path file = dir.path() / "quelvo-2026-03-07.db";
  testing::writeFile(file, "12345");
  // The 999 ms are cut off, not rounded up: 1772900000999 is reported as 1772900000.
  fs::last_write_time(
      file, fs::file_time_type::clock::from_sys(std::chrono::sys_time<std::chrono::milliseconds>(
                std::chrono::milliseconds(1772900000999))));

  EXPECT_EQ(listBackups(dir.path()),
            (std::vector<BackupEntry>{{"quelvo-2026-03-07.db", 5, 1772900000}}));
}

TEST(ListBackupsTest, LeavesOutEntriesWrittenBeforeTheEpoch) {
  testing::TempDir dir;
  testing::writeFile(dir.path() / "viejo.db", "x");
  testing::writeFile(dir.path() / "nuevo.db", "x");
  // One day before the epoch; the entry is left out, while its neighbour is still listed.
  setWriteTime(dir.path() / "viejo.db", -86400);
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"nuevo.db"});
}

TEST(ListBackupsTest, UnreadableFolderGivesAnEmptyList) {
  testing::TempDir dir;
  testing::writeFile(dir.path() / "archivo.db", "x");
  // A missing folder and a path that is a file both answer with an empty list instead of throwing.
  EXPECT_TRUE(listBackups(dir.path() / "no-existe").empty());
  EXPECT_TRUE(listBackups(dir.path() / "archivo.db").empty());
}

}  // namespace
}  // namespace quelvo
