#include "core/db/sqlite_connection.h"

#include "core/db/path_text.h"

namespace quelvo {
namespace {

constexpr int kBusyTimeoutMillis = 5000;

// Run in this order at every opening; on an existing file only the connection's settings change.
constexpr const char* kStartupBatch =
    "PRAGMA journal_mode=WAL;"
    "PRAGMA synchronous=NORMAL;"
    "PRAGMA foreign_keys=ON;"
    "CREATE TABLE IF NOT EXISTS docs ("
    "path TEXT PRIMARY KEY NOT NULL, "
    "data TEXT NOT NULL, "
    "updated INTEGER NOT NULL DEFAULT (strftime('%s','now'))"
    ");"
    "CREATE TABLE IF NOT EXISTS meta (k TEXT PRIMARY KEY, v TEXT NOT NULL);"
    "INSERT OR IGNORE INTO meta (k, v) VALUES ('app', 'quelvo'), ('schema', '1');";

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
  if (sqlite3_exec(connection->handle(), kStartupBatch, nullptr, nullptr, nullptr) != SQLITE_OK) {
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
  return openHandle(pathToText(absolute), SQLITE_OPEN_READONLY, error);
}

}  // namespace quelvo
