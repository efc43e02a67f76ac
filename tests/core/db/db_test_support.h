// Helpers for the database tests: a temporary folder removed at the end of the test, and raw
// SQLite access to a file, to set up or inspect what LocalDb must not be trusted to report.
#ifndef QUELVO_TESTS_CORE_DB_DB_TEST_SUPPORT_H_
#define QUELVO_TESTS_CORE_DB_DB_TEST_SUPPORT_H_

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "core/base/store_error.h"

namespace quelvo::testing {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quelvo-db-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Runs `sql` on `file` through a connection of its own; fails the test on an error.
inline void execOn(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  int code = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  std::string message = error != nullptr ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(code, SQLITE_OK) << message;
}

// The first column of the first row of `sql` on `file` as text; "(none)" when there is no row
// and "(error: …)" when the query fails.
inline std::string queryOn(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string result;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    result = "(error: open)";
  } else {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      result = std::string("(error: ") + sqlite3_errmsg(db) + ")";
    } else if (sqlite3_step(stmt) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      result = text != nullptr ? text : "(null)";
    } else {
      result = "(none)";
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return result;
}

inline void writeFile(const std::filesystem::path& file, const std::string& content) {
  std::ofstream out(file, std::ios::binary);
  out << content;
}

inline std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Milliseconds since the epoch of a UTC date and time of day.
inline int64_t utcMillis(std::chrono::year_month_day date, std::chrono::milliseconds time) {
  using namespace std::chrono;
  return duration_cast<milliseconds>(sys_days(date).time_since_epoch()).count() + time.count();
}

// The message of the HostError that `run` throws, or "(no error)".
inline std::string hostErrorOf(const std::function<void()>& run) {
  try {
    run();
  } catch (const HostError& e) {
    return e.what();
  }
  return "(no error)";
}

}  // namespace quelvo::testing

#endif  // QUELVO_TESTS_CORE_DB_DB_TEST_SUPPORT_H_
