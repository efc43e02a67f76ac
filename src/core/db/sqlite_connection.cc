#include "core/db/sqlite_connection.h"

#include <algorithm>

#include "core/db/path_text.h"

namespace quelvo {
namespace {

constexpr int kBusyTimeoutMillis = 5000;

// Run in this order at every opening; on an existing file only the connection's settings change.
// synchronous=FULL flushes the log at every commit, so a commit that was answered survives a
// power cut, not only a killed process (with NORMAL the last commits may be gone after one); the
// commit benchmark (bench/local_db_bench.cc) prints what that costs.
constexpr const char* kStartupBatch =
    "PRAGMA journal_mode=WAL;"
    "PRAGMA synchronous=FULL;"
    "PRAGMA foreign_keys=ON;"
    "CREATE TABLE IF NOT EXISTS docs ("
    "path TEXT PRIMARY KEY NOT NULL, "
    "data TEXT NOT NULL, "
    "updated INTEGER NOT NULL DEFAULT (strftime('%s','now'))"
    ");"
    "CREATE TABLE IF NOT EXISTS meta (k TEXT PRIMARY KEY, v TEXT NOT NULL);"
    "INSERT OR IGNORE INTO meta (k, v) VALUES ('app', 'quelvo'), ('schema', '1');";

// quelvo_no_slash_from(text, start): 1 when `text` holds no "/" from byte `start` (1-based) on,
// else 0. Scans of a collection keep the rows directly inside it with it, reading the path in
// place; the same test in plain SQL (instr of a substr) copies every path.
void noSlashFrom(sqlite3_context* context, int, sqlite3_value** arguments) {
  const auto* text = sqlite3_value_text(arguments[0]);
  const int bytes = sqlite3_value_bytes(arguments[0]);
  const sqlite3_int64 start = sqlite3_value_int64(arguments[1]);
  bool slash = false;
  for (sqlite3_int64 i = std::max<sqlite3_int64>(start, 1) - 1; !slash && i < bytes; ++i) {
    slash = text[i] == '/';
  }
  sqlite3_result_int(context, slash ? 0 : 1);
}

std::string describeFailure(sqlite3* handle, int code) {
  return handle != nullptr ? sqlite3_errmsg(handle) : sqlite3_errstr(code);
}

std::unique_ptr<Connection> openHandle(const std::string& name, int flags, std::string& error) {
  sqlite3* handle = nullptr;
  int code = sqlite3_open_v2(name.c_str(), &handle, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  if (code != SQLITE_OK) {
    error = describeFailure(handle, code);
    sqlite3_close_v2(handle);
    return nullptr;
  }
  return std::make_unique<Connection>(handle);
}

}  // namespace

HostError localDbError(std::string_view description) {
  return HostError("Error de la base local: " + std::string(description));
}

Connection::~Connection() {
  for (auto& [sql, stmt] : kept_) sqlite3_finalize(stmt);
  sqlite3_close_v2(handle_);
}

sqlite3_stmt* Connection::kept(std::string_view sql) {
  for (const auto& [text, stmt] : kept_) {
    if (text == sql) return stmt;
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v3(handle_, sql.data(), static_cast<int>(sql.size()),
                         SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
    throw localDbError(lastError());
  }
  kept_.emplace_back(std::string(sql), stmt);
  return stmt;
}

void Connection::execute(const char* sql) {
  if (sqlite3_exec(handle_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    throw localDbError(lastError());
  }
}

Statement::Statement(Connection& connection, std::string_view sql) {
  if (sqlite3_prepare_v2(connection.handle(), sql.data(), static_cast<int>(sql.size()), &stmt_,
                         nullptr) != SQLITE_OK) {
    throw localDbError(connection.lastError());
  }
}

std::unique_ptr<Connection> openDatabase(const std::filesystem::path& file, std::string& error) {
  auto connection = openHandle(pathToText(file),
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, error);
  if (!connection) return nullptr;
  sqlite3_busy_timeout(connection->handle(), kBusyTimeoutMillis);
  if (sqlite3_create_function_v2(connection->handle(), "quelvo_no_slash_from", 2,
                                 SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                 noSlashFrom, nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_exec(connection->handle(), kStartupBatch, nullptr, nullptr, nullptr) != SQLITE_OK) {
    error = connection->lastError();
    return nullptr;
  }
  return connection;
}

std::unique_ptr<Connection> openReadOnly(const std::filesystem::path& file, std::string& error) {
  // This SQLite may read any name starting with "file:" as a URI whatever the flags; an
  // absolute path never starts that way and still names the same file.
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(file, ec);
  if (ec) absolute = file;
  auto connection = openHandle(pathToText(absolute), SQLITE_OPEN_READONLY, error);
  if (!connection) return nullptr;
  // The file may come from anywhere: no view or trigger of it runs here, the connection cannot
  // be turned to writing the file's internals, and damaged cells are refused instead of read.
  // (The schema stays trusted for the program's own expression indexes, which call
  // json_extract; no function of this program is registered on this connection.)
  sqlite3* handle = connection->handle();
  if (sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr) != SQLITE_OK ||
      sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr) != SQLITE_OK ||
      sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr) != SQLITE_OK ||
      sqlite3_exec(handle, "PRAGMA cell_size_check=ON", nullptr, nullptr, nullptr) != SQLITE_OK) {
    error = connection->lastError();
    return nullptr;
  }
  return connection;
}

}  // namespace quelvo
