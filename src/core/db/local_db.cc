// LocalDb (see local_db.h), kept in one file though it is a little over 500 lines: the SQL texts
// and the methods that run them are read together, since a lookup's query must name its
// expression exactly as its index does for SQLite to use the index.
#include "core/db/local_db.h"

#include <exception>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "core/db/daily_copy.h"
#include "core/db/lookup_field.h"
#include "core/db/path_text.h"
#include "core/db/private_files.h"

namespace quelvo {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUpsertSql =
    "INSERT INTO docs (path, data, updated) VALUES (?1, ?2, strftime('%s','now'))\n"
    "ON CONFLICT(path) DO UPDATE SET data = excluded.data, updated = excluded.updated";
constexpr std::string_view kDeleteSql = "DELETE FROM docs WHERE path = ?1";
constexpr std::string_view kReadSql = "SELECT data FROM docs WHERE path = ?1";
// The rows directly inside a collection: the path index's range of "{collection}/", without
// those that have a "/" after the prefix (sub-collections, whose rows are never read here).
constexpr std::string_view kScanSql =
    "SELECT rowid, path, data FROM docs WHERE path > ?1 AND path < ?2 "
    "AND quelvo_no_slash_from(path, ?3) ORDER BY path";
constexpr std::string_view kPathsUnderSql = "SELECT path FROM docs WHERE path >= ?1 AND path < ?2";

// The indexed expression: the field's JSON value, and nothing for a row that is not JSON (so a
// damaged row cannot fail the index, nor a write). A query must name it exactly as the index
// does for SQLite to read the index.
std::string lookupExpression(std::string_view field) {
  return "(CASE WHEN json_valid(data) THEN json_extract(data, '$." + std::string(field) + "') END)";
}

// Only the rows that hold the field are in the index: most rows (status events, slot locks, the
// audit log) hold none of the looked-up fields.
std::string createLookupSql(std::string_view field) {
  const std::string expression = lookupExpression(field);
  return "CREATE INDEX IF NOT EXISTS \"docs_by_" + std::string(field) + "\" ON docs(" + expression +
         ") WHERE " + expression + " IS NOT NULL";
}

// The rows directly inside a collection whose field holds the text ?1.
std::string scanEqualSql(std::string_view field) {
  return "SELECT rowid, path, data FROM docs WHERE " + lookupExpression(field) +
         " = ?1 AND path > ?2 AND path < ?3 AND quelvo_no_slash_from(path, ?4)";
}

// A contains lookup is a table of (item, doc): each distinct text element of the field's array
// with the rowid of its row, for the rows under the collection's path. Triggers on docs keep it
// in the transaction of every write, so it can never disagree with the rows; a row that is not
// JSON holds no items, so a damaged text cannot fail a write.
std::string itemsTable(std::string_view collectionPath, std::string_view field) {
  return "docs_items:" + std::string(collectionPath) + ":" + std::string(field);
}

// Whether the row `row` ("NEW", "OLD" or "docs") lies under the collection: the path index's
// range of "{collection}/" ("/" + 1 is "0").
std::string underCollection(std::string_view row, std::string_view collectionPath) {
  const std::string path = std::string(row) + ".path";
  return "(" + path + " > '" + std::string(collectionPath) + "/' AND " + path + " < '" +
         std::string(collectionPath) + "0')";
}

// A text element of an array: json_each answers an object's members by name and a lone value
// without a key.
constexpr const char* kTextElement = "type = 'text' AND typeof(key) = 'integer'";

// The rows (item, doc) of the row `row`, read from `from` ("" for a trigger's NEW, "docs, " for
// every stored row).
std::string itemsOf(std::string_view row, std::string_view field, std::string_view from = "") {
  const std::string data = std::string(row) + ".data";
  return "SELECT DISTINCT value, " + std::string(row) + ".rowid FROM " + std::string(from) +
         "json_each(CASE WHEN json_valid(" + data + ") THEN " + data + " END, '$." +
         std::string(field) + "') WHERE " + kTextElement;
}

// Names reach the SQL text only made of plain names (isLookupField, isLookupCollection).
std::string sqlName(std::string_view name) { return "\"" + std::string(name) + "\""; }

std::string trigger(std::string_view name, std::string_view when, std::string_view condition,
                    std::string_view body) {
  return "CREATE TRIGGER " + sqlName(name) + " " + std::string(when) + " ON docs WHEN " +
         std::string(condition) + " BEGIN " + std::string(body) + " END;";
}

struct OwnTrigger {
  std::string name;
  std::string sql;  // the CREATE TRIGGER statement, as sqlite_master keeps it (no final ";")
};

// The three triggers that keep a contains lookup's table.
std::vector<OwnTrigger> containsLookupTriggers(std::string_view collectionPath,
                                               std::string_view field) {
  const std::string name = itemsTable(collectionPath, field);
  const std::string table = sqlName(name);
  const std::string insertNew =
      "INSERT INTO " + table + " (item, doc) " + itemsOf("NEW", field) + ";";
  const std::string dropOld = "DELETE FROM " + table + " WHERE doc = OLD.rowid;";
  std::vector<OwnTrigger> triggers = {
      {name + ":insert", trigger(name + ":insert", "AFTER INSERT",
                                 underCollection("NEW", collectionPath), insertNew)},
      {name + ":update", trigger(name + ":update", "AFTER UPDATE OF data",
                                 underCollection("NEW", collectionPath), dropOld + insertNew)},
      {name + ":delete",
       trigger(name + ":delete", "AFTER DELETE", underCollection("OLD", collectionPath), dropOld)},
  };
  for (OwnTrigger& own : triggers) own.sql.pop_back();
  return triggers;
}

// The table, its index by row and the triggers that keep it, made in one transaction together
// with the items of the rows already stored.
std::string createContainsLookupSql(std::string_view collectionPath, std::string_view field) {
  const std::string name = itemsTable(collectionPath, field);
  const std::string table = sqlName(name);
  std::string sql = "CREATE TABLE " + table +
                    " (item TEXT NOT NULL, doc INTEGER NOT NULL, PRIMARY KEY (item, doc)) "
                    "WITHOUT ROWID;";
  sql += "CREATE INDEX " + sqlName(name + ":by_doc") + " ON " + table + " (doc);";
  for (const OwnTrigger& own : containsLookupTriggers(collectionPath, field)) sql += own.sql + ";";
  sql += "INSERT INTO " + table + " (item, doc) " + itemsOf("docs", field, "docs, ") + " AND " +
         underCollection("docs", collectionPath) + ";";
  return sql;
}

constexpr std::string_view kTableExistsSql =
    "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1";

// The rows directly inside a collection whose items hold ?1. The "+" keeps SQLite from walking
// the collection's path range instead of the few rows the items name.
std::string scanContainsSql(std::string_view collectionPath, std::string_view field) {
  return "SELECT rowid, path, data FROM docs WHERE rowid IN (SELECT doc FROM \"" +
         itemsTable(collectionPath, field) +
         "\" WHERE item = ?1) AND +path > ?2 AND +path < ?3 AND quelvo_no_slash_from(path, ?4)";
}

// The column's text as the statement holds it, valid until the next step.
std::string_view columnView(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  if (text == nullptr) return std::string_view();
  return std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
}

std::string columnText(sqlite3_stmt* stmt, int column) {
  return std::string(columnView(stmt, column));
}

// The first text after every text that begins with `prefix`: the prefix with its last byte
// raised (trailing 0xFF bytes, which raise nothing, dropped first). Empty when there is none.
std::string pastPrefix(std::string_view prefix) {
  std::string end(prefix);
  while (!end.empty() && static_cast<unsigned char>(end.back()) == 0xFF) end.pop_back();
  if (!end.empty()) end.back() = static_cast<char>(static_cast<unsigned char>(end.back()) + 1);
  return end;
}

void bindView(Connection& connection, sqlite3_stmt* stmt, int index, std::string_view text) {
  if (sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8) !=
      SQLITE_OK) {
    throw localDbError(connection.lastError());
  }
}

// What a visitor threw (a damaged document, say) is the caller's business, not a fault of the
// connection: it is kept aside while the statement winds down and the lock is let go, and
// thrown again afterwards, so the slot does not take it for a holder that failed.
class VisitorFailure {
 public:
  template <typename Call>
  void call(Call&& visitorCall) {
    try {
      visitorCall();
    } catch (...) {
      failure_ = std::current_exception();
    }
  }
  void rethrow() const {
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  std::exception_ptr failure_;
};

// Steps a bound statement whose columns are sequence, path and text, handing each row to `visit`
// until it answers false.
void visitRows(Connection& connection, sqlite3_stmt* select, const RowVisitor& visit,
               VisitorFailure& failure) {
  int code;
  while ((code = sqlite3_step(select)) == SQLITE_ROW) {
    bool goOn = false;
    failure.call([&] {
      goOn = visit(sqlite3_column_int64(select, 0), columnView(select, 1), columnView(select, 2));
    });
    if (!goOn) return;
  }
  if (code != SQLITE_DONE) throw localDbError(connection.lastError());
}

void runOp(Connection& connection, sqlite3_stmt* stmt, const Op& op) {
  StatementReset reset(stmt);
  bindView(connection, stmt, 1, op.path);
  if (op.data) bindView(connection, stmt, 2, *op.data);
  if (sqlite3_step(stmt) != SQLITE_DONE) throw localDbError(connection.lastError());
}

// Ends an open transaction without keeping anything of it. A failed COMMIT may already have
// ended it, hence the check.
void rollback(Connection& connection) {
  if (!sqlite3_get_autocommit(connection.handle())) {
    sqlite3_exec(connection.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
}

// The collection and the field of a contains lookup's table or of one of its triggers
// ("docs_items:{collection}:{field}" and then ":insert" and so on); nothing for any other name.
std::optional<std::pair<std::string, std::string>> lookupOf(std::string_view name, bool isTrigger) {
  constexpr std::string_view kPrefix = "docs_items:";
  if (!name.starts_with(kPrefix)) return std::nullopt;
  std::string_view rest = name.substr(kPrefix.size());
  if (isTrigger) {
    const size_t kind = rest.rfind(':');
    if (kind == std::string_view::npos) return std::nullopt;
    rest = rest.substr(0, kind);
  }
  const size_t fieldStart = rest.rfind(':');
  if (fieldStart == std::string_view::npos) return std::nullopt;
  std::string collection(rest.substr(0, fieldStart));
  std::string field(rest.substr(fieldStart + 1));
  if (!isLookupField(field) || !isLookupCollection(collection)) return std::nullopt;
  return std::make_pair(std::move(collection), std::move(field));
}

// Whether the trigger `name` is one this program writes for a contains lookup, word for word.
bool isOwnTrigger(std::string_view name, std::string_view sql) {
  const auto lookup = lookupOf(name, /*isTrigger=*/true);
  if (!lookup) return false;
  for (const OwnTrigger& own : containsLookupTriggers(lookup->first, lookup->second)) {
    if (own.name == name && own.sql == sql) return true;
  }
  return false;
}

// A name as SQL quotes it, whatever it holds.
std::string quotedName(std::string_view name) {
  std::string quoted = "\"";
  for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// Drops every trigger and view that this program did not write. A copy restored by an earlier
// version could bring its own, which then ran inside every later write (one put old PIN records
// back after each change of a PIN); the program's own schema has no views. A contains lookup
// that lost one of its own triggers (or had one replaced) could disagree with the rows, so its
// table goes too and is made again, whole, when the store asks for it.
void dropForeignTriggersAndViews(Connection& connection) {
  std::vector<std::string> drops;
  std::set<std::string> ownTriggers;
  std::vector<std::string> lookupTables;
  {
    Statement select(connection,
                     "SELECT type, name, sql FROM sqlite_master "
                     "WHERE type IN ('trigger', 'view', 'table')");
    int code;
    while ((code = sqlite3_step(select.get())) == SQLITE_ROW) {
      const std::string type = columnText(select.get(), 0);
      std::string name = columnText(select.get(), 1);
      if (type == "table") {
        if (lookupOf(name, /*isTrigger=*/false)) lookupTables.push_back(std::move(name));
      } else if (type == "trigger" && isOwnTrigger(name, columnView(select.get(), 2))) {
        ownTriggers.insert(std::move(name));
      } else {
        drops.push_back((type == "view" ? "DROP VIEW IF EXISTS " : "DROP TRIGGER IF EXISTS ") +
                        quotedName(name));
      }
    }
    if (code != SQLITE_DONE) throw localDbError(connection.lastError());
  }
  for (const std::string& table : lookupTables) {
    const auto lookup = lookupOf(table, /*isTrigger=*/false);
    for (const OwnTrigger& own : containsLookupTriggers(lookup->first, lookup->second)) {
      if (ownTriggers.contains(own.name)) continue;
      for (const OwnTrigger& other : containsLookupTriggers(lookup->first, lookup->second)) {
        drops.push_back("DROP TRIGGER IF EXISTS " + quotedName(other.name));
      }
      drops.push_back("DROP TABLE IF EXISTS " + quotedName(table));
      break;
    }
  }
  if (drops.empty()) return;
  connection.execute("BEGIN IMMEDIATE");
  try {
    for (const std::string& drop : drops) connection.execute(drop.c_str());
    connection.execute("COMMIT");
  } catch (...) {
    rollback(connection);
    throw;
  }
}

}  // namespace

std::unique_ptr<LocalDb> LocalDb::open(const fs::path& dataDir) {
  std::error_code ec;
  fs::path absolute = fs::absolute(dataDir, ec);
  if (ec) absolute = dataDir;
  // Earlier versions left the folder, the database and its copies readable by every account.
  tightenDataFolder(absolute);
  createOwnerOnlyFile(absolute / kFileName);  // its -wal and -shm take its modes
  std::string error;
  auto connection = openDatabase(absolute / kFileName, error);
  if (!connection) throw localDbError(error);
  dropForeignTriggersAndViews(*connection);
  return std::unique_ptr<LocalDb>(new LocalDb(std::move(absolute), std::move(connection)));
}

LocalDb::LocalDb(fs::path dataDir, std::unique_ptr<Connection> connection)
    : dataDir_(std::move(dataDir)), file_(dataDir_ / kFileName), slot_(std::move(connection)) {}

LocalDb::~LocalDb() = default;

void LocalDb::keepDailyCopy(std::unique_ptr<DailyCopy> copy) {
  stopDailyCopy();
  dailyCopy_ = std::move(copy);
}

void LocalDb::stopDailyCopy() {
  if (dailyCopy_) dailyCopy_->cancel();
  dailyCopy_.reset();
}

void LocalDb::waitForDailyCopy() {
  if (dailyCopy_) dailyCopy_->wait();
}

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

void LocalDb::check() {
  slot_.withConnection([](Connection& connection) {
    sqlite3_stmt* probe = connection.kept("SELECT 1 FROM docs LIMIT 1");
    StatementReset reset(probe);
    int code = sqlite3_step(probe);
    if (code != SQLITE_ROW && code != SQLITE_DONE) throw localDbError(connection.lastError());
  });
}

bool LocalDb::read(std::string_view path, const std::function<void(std::string_view data)>& visit) {
  VisitorFailure failure;
  bool found = slot_.withConnection([&](Connection& connection) {
    sqlite3_stmt* select = connection.kept(kReadSql);
    StatementReset reset(select);
    bindView(connection, select, 1, path);
    int code = sqlite3_step(select);
    if (code == SQLITE_DONE) return false;
    if (code != SQLITE_ROW) throw localDbError(connection.lastError());
    failure.call([&] { visit(columnView(select, 0)); });
    return true;
  });
  failure.rethrow();
  return found;
}

void LocalDb::scan(std::string_view collectionPath, std::string_view after,
                   const RowVisitor& visit) {
  const std::string prefix = std::string(collectionPath) + '/';
  const std::string end = pastPrefix(prefix);
  VisitorFailure failure;
  slot_.withConnection([&](Connection& connection) {
    sqlite3_stmt* select = connection.kept(kScanSql);
    StatementReset reset(select);
    bindView(connection, select, 1, after.empty() ? std::string_view(prefix) : after);
    bindView(connection, select, 2, end);
    sqlite3_bind_int64(select, 3, static_cast<sqlite3_int64>(prefix.size()) + 1);
    visitRows(connection, select, visit, failure);
  });
  failure.rethrow();
}

void LocalDb::keepLookup(std::string_view, std::string_view field) {
  if (!isLookupField(field)) return;
  const std::string sql = createLookupSql(field);
  slot_.withConnection([&](Connection& connection) { connection.execute(sql.c_str()); });
}

void LocalDb::scanEqual(std::string_view collectionPath, std::string_view field,
                        std::string_view text, const RowVisitor& visit) {
  if (!isLookupField(field)) {
    StoreBackend::scanEqual(collectionPath, field, text, visit);
    return;
  }
  scanLookup(scanEqualSql(field), collectionPath, text, visit);
}

bool LocalDb::holdsTable(const std::string& name) {
  return slot_.withConnection([&](Connection& connection) {
    sqlite3_stmt* select = connection.kept(kTableExistsSql);
    StatementReset reset(select);
    bindView(connection, select, 1, name);
    const int code = sqlite3_step(select);
    if (code != SQLITE_ROW && code != SQLITE_DONE) throw localDbError(connection.lastError());
    return code == SQLITE_ROW;
  });
}

void LocalDb::keepContainsLookup(std::string_view collectionPath, std::string_view field) {
  if (!isLookupField(field) || !isLookupCollection(collectionPath)) return;
  if (holdsTable(itemsTable(collectionPath, field))) return;
  const std::string sql = createContainsLookupSql(collectionPath, field);
  slot_.withConnection([&](Connection& connection) {
    connection.execute("BEGIN IMMEDIATE");
    try {
      connection.execute(sql.c_str());
      connection.execute("COMMIT");
    } catch (...) {
      rollback(connection);
      throw;
    }
  });
}

void LocalDb::scanContains(std::string_view collectionPath, std::string_view field,
                           std::string_view text, const RowVisitor& visit) {
  if (!isLookupField(field) || !isLookupCollection(collectionPath) ||
      !holdsTable(itemsTable(collectionPath, field))) {
    StoreBackend::scanContains(collectionPath, field, text, visit);
    return;
  }
  scanLookup(scanContainsSql(collectionPath, field), collectionPath, text, visit);
}

void LocalDb::scanLookup(const std::string& sql, std::string_view collectionPath,
                         std::string_view text, const RowVisitor& visit) {
  const std::string prefix = std::string(collectionPath) + '/';
  const std::string end = pastPrefix(prefix);
  VisitorFailure failure;
  slot_.withConnection([&](Connection& connection) {
    sqlite3_stmt* select = connection.kept(sql);
    StatementReset reset(select);
    bindView(connection, select, 1, text);
    bindView(connection, select, 2, prefix);
    bindView(connection, select, 3, end);
    sqlite3_bind_int64(select, 4, static_cast<sqlite3_int64>(prefix.size()) + 1);
    visitRows(connection, select, visit, failure);
  });
  failure.rethrow();
}

std::vector<std::string> LocalDb::pathsUnder(std::string_view prefix) {
  const std::string end = pastPrefix(prefix);
  return slot_.withConnection([&](Connection& connection) {
    std::vector<std::string> paths;
    sqlite3_stmt* select = connection.kept(kPathsUnderSql);
    StatementReset reset(select);
    bindView(connection, select, 1, prefix);
    bindView(connection, select, 2, end);
    int code;
    while ((code = sqlite3_step(select)) == SQLITE_ROW) paths.push_back(columnText(select, 0));
    if (code != SQLITE_DONE) throw localDbError(connection.lastError());
    return paths;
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
