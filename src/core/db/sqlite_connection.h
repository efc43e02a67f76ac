// Connection: one open SQLite connection, with the statements it keeps prepared for its whole
// life, and `openDatabase`, which opens the program's database file with its settings and
// tables. Statement and StatementReset are the RAII helpers for the statements run on it.
// A Connection is used by one thread at a time (ConnectionSlot's lock guarantees it), which is
// why it is opened without SQLite's own per-connection mutex.
#ifndef QUELVO_CORE_DB_SQLITE_CONNECTION_H_
#define QUELVO_CORE_DB_SQLITE_CONNECTION_H_

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/store_error.h"

namespace quelvo {

// "Error de la base local: " followed by the library's description: the answer to any failure
// of the database library while a command runs.
HostError localDbError(std::string_view description);

class Connection {
 public:
  // Takes ownership of an open handle.
  explicit Connection(sqlite3* handle) : handle_(handle) {}
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  // Finalizes the kept statements and closes the handle.
  ~Connection();

  sqlite3* handle() const { return handle_; }
  // The library's description of the last failure on this connection.
  std::string lastError() const { return sqlite3_errmsg(handle_); }

  // The statement for `sql`, prepared on first use and kept until the connection closes, so
  // hot statements are parsed once however many commits run. The caller resets it after use
  // (StatementReset). Throws localDbError when preparing fails.
  sqlite3_stmt* kept(std::string_view sql);

  // Runs statements that take no parameters. Throws localDbError.
  void execute(const char* sql);

 private:
  sqlite3* handle_;
  std::vector<std::pair<std::string, sqlite3_stmt*>> kept_;
};

// A statement prepared for one use and finalized when it goes out of scope.
class Statement {
 public:
  // Throws localDbError when preparing fails.
  Statement(Connection& connection, std::string_view sql);
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(stmt_); }

  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Resets a kept statement and clears its bindings on every way out of a scope, so the next
// use starts clean and no bound text outlives the buffer it points into.
class StatementReset {
 public:
  explicit StatementReset(sqlite3_stmt* stmt) : stmt_(stmt) {}
  StatementReset(const StatementReset&) = delete;
  StatementReset& operator=(const StatementReset&) = delete;
  ~StatementReset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }

 private:
  sqlite3_stmt* stmt_;
};

// Opens `file` for reading and writing (created when absent; URI file names accepted), sets the
// 5-second busy wait, adds the SQL function quelvo_no_slash_from(text, start) (1 when the text
// holds no "/" from byte `start`, 1-based, on) and runs the start-up batch: WAL journal,
// synchronous FULL (an answered commit survives a power cut), foreign keys, the `docs` and `meta`
// tables and the two `meta` rows, each created only when missing. On failure answers null and puts
// the library's description in `error`.
std::unique_ptr<Connection> openDatabase(const std::filesystem::path& file, std::string& error);

// Opens an existing file read-only, exactly as named (never as a URI), as a file that may come
// from anyone: its views and triggers do not run, the connection is defensive (nothing can write
// the file's internals through it) and damaged cells are refused. On failure answers null and puts
// the library's description in `error`.
std::unique_ptr<Connection> openReadOnly(const std::filesystem::path& file, std::string& error);

}  // namespace quelvo

#endif  // QUELVO_CORE_DB_SQLITE_CONNECTION_H_
