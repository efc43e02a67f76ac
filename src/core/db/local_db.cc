#include "core/db/local_db.h"

#include "core/db/path_text.h"

namespace quelvo {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUpsertSql =
    "INSERT INTO docs (path, data, updated) VALUES (?1, ?2, strftime('%s','now'))\n"
    "ON CONFLICT(path) DO UPDATE SET data = excluded.data, updated = excluded.updated";
constexpr std::string_view kDeleteSql = "DELETE FROM docs WHERE path = ?1";

void bindText(Connection& connection, sqlite3_stmt* stmt, int index, const std::string& text) {
  // SQLITE_STATIC: the text outlives the step; StatementReset clears the binding afterwards.
  if (sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8) !=
      SQLITE_OK) {
    throw localDbError(connection.lastError());
  }
}

void runOp(Connection& connection, sqlite3_stmt* stmt, const Op& op) {
  StatementReset reset(stmt);
  bindText(connection, stmt, 1, op.path);
  if (op.data) bindText(connection, stmt, 2, *op.data);
  if (sqlite3_step(stmt) != SQLITE_DONE) throw localDbError(connection.lastError());
}

// Ends an open transaction without keeping anything of it. A failed COMMIT may already have
// ended it, hence the check.
void rollback(Connection& connection) {
  if (!sqlite3_get_autocommit(connection.handle())) {
    sqlite3_exec(connection.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
}

std::string columnText(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  if (text == nullptr) return std::string();
  return std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
}

}  // namespace

std::unique_ptr<LocalDb> LocalDb::open(const fs::path& dataDir) {
  std::error_code ec;
  fs::path absolute = fs::absolute(dataDir, ec);
  if (ec) absolute = dataDir;
  std::string error;
  auto connection = openDatabase(absolute / kFileName, error);
  if (!connection) throw localDbError(error);
  return std::unique_ptr<LocalDb>(new LocalDb(std::move(absolute), std::move(connection)));
}

LocalDb::LocalDb(fs::path dataDir, std::unique_ptr<Connection> connection)
    : dataDir_(std::move(dataDir)), file_(dataDir_ / kFileName), slot_(std::move(connection)) {}

std::vector<DocRow> LocalDb::load() {
  return slot_.withConnection([](Connection& connection) {
    std::vector<DocRow> rows;
    Statement select(connection, "SELECT path, data FROM docs");
    int code;
    while ((code = sqlite3_step(select.get())) == SQLITE_ROW) {
      rows.push_back(DocRow{columnText(select.get(), 0), columnText(select.get(), 1)});
    }
    if (code != SQLITE_DONE) throw localDbError(connection.lastError());
    return rows;
  });
}

void LocalDb::commit(const std::vector<Op>& ops) {
  slot_.withConnection([&ops](Connection& connection) {
    connection.execute("BEGIN DEFERRED");
    try {
      sqlite3_stmt* upsert = connection.kept(kUpsertSql);
      sqlite3_stmt* remove = connection.kept(kDeleteSql);
      for (const Op& op : ops) runOp(connection, op.data ? upsert : remove, op);
      connection.execute("COMMIT");
    } catch (...) {
      rollback(connection);
      throw;
    }
  });
}

Info LocalDb::info() const {
  Info info;
  info.path = pathToText(file_);
  info.dir = pathToText(dataDir_);
  std::error_code ec;
  uintmax_t size = fs::file_size(file_, ec);
  info.size = ec ? 0 : size;
  info.backupsDir = pathToText(backupsDir());
  info.backups = listBackups(backupsDir());
  return info;
}

}  // namespace quelvo
