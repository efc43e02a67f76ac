#include "core/db/server_backend.h"

#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <utility>

#include "core/db/lookup_field.h"
#include "core/store/store_error.h"

namespace quelvo {
namespace {

// The practice's one commit queue, shared by every computer: the key of its advisory lock.
constexpr const char* kCommitLockKey = "7513920461";
// The lock computers starting together take to decide which one writes the day's copy.
constexpr const char* kDailyCopyLockKey = "7513920462";
// Rows read per round trip while a collection streams in.
constexpr int kScanPage = 2000;
// Statements sent before their answers are read. A commit of any size is a few round trips,
// and the answers waiting to be read stay far below what a socket's buffers hold.
constexpr size_t kPipelineDepth = 100;

// Created under the lock, so computers starting together do not race to create them. `parent`
// is the collection a row lies directly in, so a scan reads its rows and nothing below them.
constexpr const char* kCreateTablesSql =
    "CREATE TABLE IF NOT EXISTS quelvo_docs ("
    " path text COLLATE \"C\" PRIMARY KEY,"
    " parent text COLLATE \"C\" NOT NULL,"
    " seq bigint NOT NULL,"
    " data text NOT NULL);"
    "CREATE INDEX IF NOT EXISTS quelvo_docs_parent ON quelvo_docs (parent, path);"
    "CREATE SEQUENCE IF NOT EXISTS quelvo_doc_seq;"
    "CREATE TABLE IF NOT EXISTS quelvo_changes ("
    " seq bigserial PRIMARY KEY,"
    " path text COLLATE \"C\" NOT NULL);"
    "CREATE TABLE IF NOT EXISTS quelvo_daily_copies (day text PRIMARY KEY);"
    "ALTER TABLE quelvo_changes ADD COLUMN IF NOT EXISTS at timestamptz NOT NULL DEFAULT now();"
    // One row: how many times the documents were replaced by a restore, and the last change
    // row trimmed away (restores trim them all). A computer behind either cannot catch up.
    "CREATE TABLE IF NOT EXISTS quelvo_meta ("
    " one boolean PRIMARY KEY DEFAULT true CHECK (one),"
    " generation bigint NOT NULL DEFAULT 0,"
    " trimmed_through bigint NOT NULL DEFAULT 0);"
    "INSERT INTO quelvo_meta DEFAULT VALUES ON CONFLICT DO NOTHING;"
    // A value of this type must be true: a commit whose section read memory without the lock
    // casts "nobody committed since" to it, so the server itself refuses the commit otherwise.
    "DO $$BEGIN CREATE DOMAIN quelvo_current AS boolean CONSTRAINT quelvo_current CHECK (VALUE); "
    "EXCEPTION WHEN duplicate_object THEN NULL; END$$";
// The constraint the check below breaks when others committed first.
constexpr const char* kOutdatedConstraint = "quelvo_current";

constexpr const char* kUpsertSql =
    "INSERT INTO quelvo_docs (path, parent, seq, data) "
    "VALUES ($1, $2, nextval('quelvo_doc_seq'), $3) "
    "ON CONFLICT (path) DO UPDATE SET data = EXCLUDED.data";
// A write and its change row in one round trip; answers the change's sequence.
constexpr const char* kWriteSql =
    "WITH written AS (INSERT INTO quelvo_docs (path, parent, seq, data) "
    "VALUES ($1, $2, nextval('quelvo_doc_seq'), $3) "
    "ON CONFLICT (path) DO UPDATE SET data = EXCLUDED.data) "
    "INSERT INTO quelvo_changes (path) VALUES ($1) RETURNING seq";
constexpr const char* kRemoveSql =
    "WITH removed AS (DELETE FROM quelvo_docs WHERE path = $1) "
    "INSERT INTO quelvo_changes (path) VALUES ($1) RETURNING seq";
// Fixed text, so it may go as one round trip.
constexpr const char* kNotifyCommitSql = "SELECT pg_notify('quelvo_changes', ''); COMMIT";
// The latest text of every path changed after a sequence, in the order of its last change;
// first a row of sequence 0 when those changes cannot bring the caller, at generation $2, up to
// the server (a restore since, or rows after $1 trimmed away).
constexpr const char* kChangesSql =
    "SELECT c.seq, c.path, d.data FROM "
    "(SELECT path, max(seq) AS seq FROM quelvo_changes WHERE seq > $1::bigint GROUP BY path) c "
    "LEFT JOIN quelvo_docs d ON d.path = c.path "
    "UNION ALL SELECT 0, NULL, NULL FROM quelvo_meta "
    "WHERE generation <> $2::bigint OR trimmed_through > $1::bigint ORDER BY seq";
// Where a computer that loads every document now starts following the changes.
constexpr const char* kHorizonSql =
    "SELECT generation, greatest(trimmed_through, "
    "(SELECT coalesce(max(seq), 0) FROM quelvo_changes)) FROM quelvo_meta";
// The statements of a commit, parsed and planned by the server once per connection: planning
// them costs it more than running them.
struct Prepared {
  const char* name;
  const char* sql;
};
constexpr Prepared kBegin{nullptr, "BEGIN"};
constexpr Prepared kCommit{nullptr, "COMMIT"};
constexpr Prepared kLock{"quelvo_lock", "SELECT pg_advisory_xact_lock($1::bigint)"};
constexpr Prepared kChanges{"quelvo_changes_after", kChangesSql};
constexpr Prepared kWrite{"quelvo_write", kWriteSql};
constexpr Prepared kRemove{"quelvo_remove", kRemoveSql};
constexpr Prepared kUpsert{"quelvo_upsert", kUpsertSql};
// A write to a collection memory does not hold reads what the path held first.
constexpr Prepared kRead{"quelvo_read", "SELECT data FROM quelvo_docs WHERE path = $1"};
constexpr Prepared kNotify{"quelvo_notify", "SELECT pg_notify('quelvo_changes', '')"};
// Run after kLock, so it sees every commit that ended while the lock was awaited: fails when a
// change row was numbered after the last one memory holds ($1), else sends the commit's NOTIFY.
// Every change row is numbered under the lock and a restore takes a number too, so the
// sequence's last number tells without reading a table. A number a failed commit took makes the
// check fail once: the section then runs holding the lock, and its commit takes a newer one.
constexpr Prepared kCheckCurrent{
    "quelvo_check_current",
    "SELECT (coalesce(pg_sequence_last_value('quelvo_changes_seq_seq'), 0) <= "
    "$1::bigint)::quelvo_current, pg_notify('quelvo_changes', '')"};
constexpr const char* kScanSql =
    "SELECT seq, path, data FROM quelvo_docs WHERE parent = $1 AND path > $2 "
    "ORDER BY path LIMIT $3::int";

// A document's text at a field path, or nothing when the row is not JSON or lacks the field: a
// damaged row fails neither a write nor the lookup's index. Immutable, so an index may keep it.
constexpr const char* kFieldFunctionSql =
    "CREATE OR REPLACE FUNCTION quelvo_field(data text, field text[]) RETURNS text "
    "LANGUAGE plpgsql IMMUTABLE AS "
    "$$BEGIN RETURN data::jsonb #>> field; EXCEPTION WHEN others THEN RETURN NULL; END$$";

// The lookup's names, from a field and a collection isLookupField and isLookupCollection passed.
std::string lookupName(std::string_view collectionPath, std::string_view field) {
  std::string name = "quelvo_by_" + std::string(collectionPath) + "_" + std::string(field);
  std::replace_if(
      name.begin(), name.end(), [](char c) { return c == '/' || c == '-' || c == '.'; }, '_');
  return name;
}

// A statement must name the indexed expression exactly as the index does for the server to
// read the index.
std::string lookupExpression(std::string_view field) {
  std::string path(field);
  std::replace(path.begin(), path.end(), '.', ',');
  return "quelvo_field(data, '{" + path + "}'::text[])";
}

std::string parentOf(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

}  // namespace

// Owns one PGresult.
class ServerBackend::Result {
 public:
  explicit Result(PGresult* result) : result_(result) {}
  ~Result() { PQclear(result_); }
  Result(Result&& other) noexcept : result_(std::exchange(other.result_, nullptr)) {}
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;

  int rows() const { return PQntuples(result_); }
  bool isNull(int row, int column) const { return PQgetisnull(result_, row, column) != 0; }
  std::string_view text(int row, int column) const {
    return std::string_view(PQgetvalue(result_, row, column),
                            static_cast<size_t>(PQgetlength(result_, row, column)));
  }
  int64_t number(int row, int column) const {
    return std::strtoll(PQgetvalue(result_, row, column), nullptr, 10);
  }
  bool exists() const { return result_ != nullptr; }
  ExecStatusType status() const {
    return result_ != nullptr ? PQresultStatus(result_) : PGRES_FATAL_ERROR;
  }
  // The constraint a failure broke, or empty.
  std::string_view brokenConstraint() const {
    const char* name =
        result_ != nullptr ? PQresultErrorField(result_, PG_DIAG_CONSTRAINT_NAME) : nullptr;
    return name != nullptr ? std::string_view(name) : std::string_view();
  }
  // The server's reason, on one line.
  std::string error() const {
    std::string message = result_ != nullptr ? PQresultErrorMessage(result_) : "";
    while (!message.empty() && message.back() == '\n') message.pop_back();
    return message;
  }

 private:
  PGresult* result_;
};

ServerBackend::ServerBackend(ServerParams params) : params_(std::move(params)) { connect(); }

ServerBackend::~ServerBackend() {
  kept_.reset();
  disconnect();
}

bool ServerBackend::connected() const {
  return conn_ != nullptr && PQstatus(conn_) == CONNECTION_OK;
}

void ServerBackend::disconnect() {
  if (conn_ != nullptr) PQfinish(conn_);
  conn_ = nullptr;
  inTransaction_ = false;
  if (pending_ != nullptr) PQfinish(pending_);
  pending_ = nullptr;
}

pg_conn* ServerBackend::startConnection(bool wait) {
  std::vector<const char*> keywords;
  std::vector<const char*> values;
  bool hasTimeout = false;
  for (const auto& [keyword, value] : params_) {
    keywords.push_back(keyword.c_str());
    values.push_back(value.c_str());
    hasTimeout = hasTimeout || keyword == "connect_timeout";
  }
  // A server that does not answer must not hold the window for long.
  if (!hasTimeout) {
    keywords.push_back("connect_timeout");
    values.push_back("3");
  }
  keywords.push_back("client_encoding");
  values.push_back("UTF8");
  keywords.push_back("application_name");
  values.push_back("quelvo");
  keywords.push_back(nullptr);
  values.push_back(nullptr);
  // expand_dbname: a "dbname" holding a postgresql:// address is read as one.
  return wait ? PQconnectdbParams(keywords.data(), values.data(), 1)
              : PQconnectStartParams(keywords.data(), values.data(), 1);
}

void ServerBackend::noteConnectFailure(pg_conn* conn) {
  // libpq's text, on one line.
  lastConnectError_.clear();
  bool space = false;
  for (char c : std::string(conn != nullptr ? PQerrorMessage(conn) : "sin memoria")) {
    const bool blank = c == '\n' || c == '\t' || c == ' ';
    if (blank && !space && !lastConnectError_.empty()) lastConnectError_ += ' ';
    if (!blank) lastConnectError_ += c;
    space = blank;
  }
  while (!lastConnectError_.empty() && lastConnectError_.back() == ' ') {
    lastConnectError_.pop_back();
  }
  if (conn != nullptr) PQfinish(conn);
}

bool ServerBackend::connect() {
  disconnect();
  pg_conn* conn = startConnection(/*wait=*/true);
  if (conn == nullptr || PQstatus(conn) != CONNECTION_OK) {
    noteConnectFailure(conn);
    return false;
  }
  conn_ = conn;
  return setUp();
}

bool ServerBackend::reconnectWithoutWaiting() {
  if (connected()) return true;
  if (pending_ == nullptr) {
    pending_ = startConnection(/*wait=*/false);
    pendingSince_ = std::chrono::steady_clock::now();
    if (pending_ == nullptr || PQstatus(pending_) == CONNECTION_BAD) {
      noteConnectFailure(std::exchange(pending_, nullptr));
    }
    return false;
  }
  switch (PQconnectPoll(pending_)) {
    case PGRES_POLLING_OK:
      if (conn_ != nullptr) PQfinish(conn_);
      conn_ = std::exchange(pending_, nullptr);
      return setUp();
    case PGRES_POLLING_FAILED:
      noteConnectFailure(std::exchange(pending_, nullptr));
      return false;
    default:
      // libpq leaves the time limit to whoever polls.
      if (std::chrono::steady_clock::now() - pendingSince_ > std::chrono::seconds(10)) {
        lastConnectError_ = "el servidor no respondió";
        PQfinish(std::exchange(pending_, nullptr));
      }
      return false;
  }
}

bool ServerBackend::setUp() {
  inTransaction_ = false;
  prepared_.clear();
  lastConnectError_.clear();
  // The server's notices ("already exists, skipping") are nobody's business here.
  PQsetNoticeProcessor(
      conn_, [](void*, const char*) {}, nullptr);
  connecting_ = true;
  try {
    createTables();
    Result listen(PQexec(conn_, "LISTEN quelvo_changes"));
    if (lastApplied_ < 0) followFromNow();
  } catch (const std::exception& e) {
    connecting_ = false;
    lastConnectError_ = e.what();
    disconnect();
    return false;
  }
  connecting_ = false;
  // What others wrote while this one was away is pulled next.
  news_ = true;
  return true;
}

bool ServerBackend::reconnect() { return connected() || connect(); }

void ServerBackend::createTables() {
  run("BEGIN", {}, true);
  try {
    run("SELECT pg_advisory_xact_lock($1::bigint)", {kCommitLockKey}, true);
    run(kCreateTablesSql, {}, true);
    run("COMMIT", {}, true);
  } catch (...) {
    if (connected()) PQclear(PQexec(conn_, "ROLLBACK"));
    throw;
  }
}

ServerBackend::Result ServerBackend::run(const char* sql, const std::vector<std::string>& params,
                                         bool writing) {
  // A connection found broken outside a transaction (the server restarted since the last
  // statement) is made again once: nothing was under way that could be lost.
  if (!inTransaction_ && !connecting_) {
    try {
      return runOnce(sql, params, writing);
    } catch (const HostError&) {
      if (connected() || !connect()) throw;
    }
  }
  return runOnce(sql, params, writing);
}

ServerBackend::Result ServerBackend::runOnce(const char* sql,
                                             const std::vector<std::string>& params, bool writing) {
  const char* noServer = writing ? kNoServerMessage : kNoServerReadMessage;
  if (!connected()) throw HostError(noServer);
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const std::string& param : params) values.push_back(param.c_str());
  PGresult* raw = params.empty() ? PQexec(conn_, sql)
                                 : PQexecParams(conn_, sql, static_cast<int>(values.size()),
                                                nullptr, values.data(), nullptr, nullptr, 0);
  Result result(raw);
  ExecStatusType status = raw != nullptr ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
  if (!connected()) {
    disconnect();
    throw HostError(noServer);
  }
  std::string message = PQerrorMessage(conn_);
  while (!message.empty() && message.back() == '\n') message.pop_back();
  throw HostError("Error del servidor del consultorio: " + message);
}

std::vector<ServerBackend::Result> ServerBackend::runTogether(
    const std::vector<Statement>& statements, bool writing) {
  // As run: outside a transaction a broken connection is made again once.
  if (!inTransaction_ && !connecting_) {
    try {
      return runTogetherOnce(statements, writing);
    } catch (const HostError&) {
      if (connected() || !connect()) throw;
    }
  }
  return runTogetherOnce(statements, writing);
}

std::vector<ServerBackend::Result> ServerBackend::runTogetherOnce(
    const std::vector<Statement>& statements, bool writing) {
  const char* noServer = writing ? kNoServerMessage : kNoServerReadMessage;
  std::vector<Result> results;
  results.reserve(statements.size());
  std::optional<std::string> failure;
  bool outdated = false;
  prepare(statements, noServer);
  for (size_t first = 0; first < statements.size(); first += kPipelineDepth) {
    const size_t end = std::min(statements.size(), first + kPipelineDepth);
    bool sent = connected() && PQenterPipelineMode(conn_) == 1;
    for (size_t i = first; sent && i < end; ++i) {
      std::vector<const char*> values;
      values.reserve(statements[i].params.size());
      for (const std::string& param : statements[i].params) values.push_back(param.c_str());
      const int count = static_cast<int>(values.size());
      sent = (statements[i].name != nullptr
                  ? PQsendQueryPrepared(conn_, statements[i].name, count, values.data(), nullptr,
                                        nullptr, 0)
                  : PQsendQueryParams(conn_, statements[i].sql, count, nullptr, values.data(),
                                      nullptr, nullptr, 0)) == 1;
    }
    if (!sent || PQpipelineSync(conn_) != 1) {
      disconnect();
      throw HostError(noServer);
    }
    // Each statement answers one result and then nothing; after the first failure the rest
    // answer "aborted" and the server runs none of them. The sync's result closes the batch.
    for (size_t i = first; i <= end; ++i) {
      Result result(PQgetResult(conn_));
      const ExecStatusType status = result.status();
      // No result at all means the answers went out of step: nothing on it can be trusted.
      if (!connected() || !result.exists()) {
        disconnect();
        throw HostError(noServer);
      }
      if (i == end) break;  // the sync
      if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        results.push_back(std::move(result));
      } else if (!failure) {
        failure = result.error();
        outdated = result.brokenConstraint() == kOutdatedConstraint;
      }
      PQclear(PQgetResult(conn_));
    }
    PQexitPipelineMode(conn_);
    if (outdated) throw SectionOutdated{};
    if (failure) throw HostError("Error del servidor del consultorio: " + *failure);
  }
  return results;
}

void ServerBackend::prepare(const std::vector<Statement>& statements, const char* noServer) {
  for (const Statement& statement : statements) {
    if (statement.name == nullptr ||
        std::find(prepared_.begin(), prepared_.end(), statement.name) != prepared_.end()) {
      continue;
    }
    if (!connected()) throw HostError(noServer);
    Result result(PQprepare(conn_, statement.name, statement.sql, 0, nullptr));
    if (!connected() || !result.exists()) {
      disconnect();
      throw HostError(noServer);
    }
    if (result.status() != PGRES_COMMAND_OK) {
      throw HostError("Error del servidor del consultorio: " + result.error());
    }
    prepared_.emplace_back(statement.name);
  }
}

void ServerBackend::check() {
  kept_.reset();  // a store opening afresh reads afresh
  if (!reconnect()) throw HostError(std::string(kNoServerReadMessage) + " " + lastConnectError_);
}

void ServerBackend::readingFromServer() const {
  // A section begun without the lock may read memory only: the server may already hold what
  // memory does not, and a refusal decided on it would leave memory, and so the screens, behind
  // the answer. Such a section runs again holding the lock, with memory brought up to date.
  if (guessing_) throw SectionOutdated{};
}

bool ServerBackend::read(std::string_view path,
                         const std::function<void(std::string_view data)>& visit) {
  readingFromServer();
  std::vector<Result> results =
      runTogether({{kRead.name, kRead.sql, {std::string(path)}}}, inTransaction_);
  const Result& result = results.front();
  if (result.rows() == 0) return false;
  visit(result.text(0, 0));
  return true;
}

// The rest of the page the last scan read: a load that stops at its time budget and goes on
// where it stopped then reads no page twice.
struct ServerBackend::KeptPage {
  std::string collectionPath;
  std::string after;  // the page's starting point
  Result rows;
  int next = 0;  // the row to hand out next

  // Where a scan that goes on with this page starts.
  std::string_view goesOnAfter() const {
    return next == 0 ? std::string_view(after) : rows.text(next - 1, 1);
  }
};

void ServerBackend::scan(std::string_view collectionPath, std::string_view after,
                         const RowVisitor& visit) {
  readingFromServer();
  std::string from(after);
  for (;;) {
    if (!kept_ || kept_->collectionPath != collectionPath || kept_->goesOnAfter() != from) {
      kept_.reset();
      Result rows = run(kScanSql, {std::string(collectionPath), from, std::to_string(kScanPage)},
                        inTransaction_);
      kept_ = std::make_unique<KeptPage>(
          KeptPage{std::string(collectionPath), from, std::move(rows), 0});
    }
    KeptPage& page = *kept_;
    for (; page.next < page.rows.rows(); ++page.next) {
      const int i = page.next;
      if (!visit(page.rows.number(i, 0), page.rows.text(i, 1), page.rows.text(i, 2))) return;
    }
    const bool last = page.rows.rows() < kScanPage;
    from = std::string(page.goesOnAfter());
    kept_.reset();
    if (last) return;
  }
}

void ServerBackend::keepLookup(std::string_view collectionPath, std::string_view field) {
  if (!isLookupField(field) || !isLookupCollection(collectionPath)) return;
  const std::string name = lookupName(collectionPath, field);
  if (std::find(lookups_.begin(), lookups_.end(), name) != lookups_.end()) return;
  if (run("SELECT 1 FROM pg_indexes WHERE indexname = $1", {name}, false).rows() == 0) {
    // Under the commit lock, so computers starting together do not race to make it. Only the
    // collection's rows are in it: writes elsewhere never compute the field.
    const std::string create = "CREATE INDEX IF NOT EXISTS \"" + name + "\" ON quelvo_docs (" +
                               lookupExpression(field) + ") WHERE parent = '" +
                               std::string(collectionPath) + "'";
    if (!reconnect()) throw HostError(kNoServerReadMessage);
    run("BEGIN", {}, true);
    inTransaction_ = true;
    try {
      run(kLock.sql, {kCommitLockKey}, true);
      run(kFieldFunctionSql, {}, true);
      run(create.c_str(), {}, true);
      run("COMMIT", {}, true);
      inTransaction_ = false;
    } catch (...) {
      endCommit();
      throw;
    }
  }
  lookups_.push_back(name);
}

void ServerBackend::scanEqual(std::string_view collectionPath, std::string_view field,
                              std::string_view text, const RowVisitor& visit) {
  readingFromServer();
  const bool kept = isLookupField(field) && isLookupCollection(collectionPath) &&
                    std::find(lookups_.begin(), lookups_.end(),
                              lookupName(collectionPath, field)) != lookups_.end();
  if (!kept) {
    StoreBackend::scanEqual(collectionPath, field, text, visit);
    return;
  }
  // The collection and the field are checked names, written as the index has them; the text
  // looked up is a parameter.
  const std::string sql = "SELECT seq, path, data FROM quelvo_docs WHERE parent = '" +
                          std::string(collectionPath) + "' AND " + lookupExpression(field) +
                          " = $1";
  Result rows = run(sql.c_str(), {std::string(text)}, inTransaction_);
  for (int i = 0; i < rows.rows(); ++i) {
    if (!visit(rows.number(i, 0), rows.text(i, 1), rows.text(i, 2))) return;
  }
}

std::optional<int64_t> ServerBackend::keeperClockMillis() {
  // The clock's reading is not data: it does not make a section's guess about memory stale.
  Result now =
      run("SELECT (extract(epoch FROM clock_timestamp()) * 1000)::bigint", {}, inTransaction_);
  if (now.rows() != 1 || now.isNull(0, 0)) throw HostError(kNoServerReadMessage);
  return now.number(0, 0);
}

std::vector<std::string> ServerBackend::pathsUnder(std::string_view prefix) {
  readingFromServer();
  Result result = run("SELECT path FROM quelvo_docs WHERE starts_with(path, $1)",
                      {std::string(prefix)}, inTransaction_);
  std::vector<std::string> paths;
  paths.reserve(static_cast<size_t>(result.rows()));
  for (int i = 0; i < result.rows(); ++i) paths.emplace_back(result.text(i, 0));
  return paths;
}

std::vector<Op> ServerBackend::changesSinceLast() {
  std::vector<Result> results = runTogether(
      {{kChanges.name, kChanges.sql, {std::to_string(lastApplied_), std::to_string(generation_)}}},
      inTransaction_);
  return takeChanges(results.front());
}

std::vector<Op> ServerBackend::takeChanges(const Result& result) {
  if (result.rows() > 0 && result.number(0, 0) == 0) {
    // Change rows cannot bring this computer's memory up to the server: it loads again, and
    // nothing may be written from what it holds.
    mustReload_ = true;
    if (inTransaction_) throw HostError(kReloadMessage);
    return {};
  }
  std::vector<Op> ops;
  ops.reserve(static_cast<size_t>(result.rows()));
  for (int i = 0; i < result.rows(); ++i) {
    Op op{std::string(result.text(i, 1)), std::nullopt};
    if (!result.isNull(i, 2)) op.data = std::string(result.text(i, 2));
    ops.push_back(std::move(op));
  }
  if (result.rows() > 0) lastApplied_ = result.number(result.rows() - 1, 0);
  return ops;
}

std::vector<Op> ServerBackend::beginCommit(bool mayGuess) {
  kept_.reset();  // what others wrote since it was read comes with the pull
  if (!reconnect()) throw HostError(kNoServerMessage);
  // Nothing heard from the others (their NOTIFY reaches this connection within a millisecond of
  // their commit): memory is most likely what the server holds, and the commit checks it.
  if (mayGuess && !mustReload_ && !hasNews() && connected()) {
    guessing_ = true;
    return {};
  }
  // One round trip: the pull runs once the lock is held, so it sees every earlier commit.
  std::vector<Result> results;
  try {
    results = runTogether({{kBegin.name, kBegin.sql, {}},
                           {kLock.name, kLock.sql, {kCommitLockKey}},
                           {kChanges.name,
                            kChanges.sql,
                            {std::to_string(lastApplied_), std::to_string(generation_)}}},
                          true);
  } catch (...) {
    if (connected()) PQclear(PQexec(conn_, "ROLLBACK"));
    throw;
  }
  // From here a lost connection ends the commit: its transaction went with it.
  inTransaction_ = true;
  pulledInTransaction_ = true;
  news_ = false;  // the pull answered every change heard of so far
  return takeChanges(results[2]);
}

void ServerBackend::endCommit() {
  if (inTransaction_ && connected()) PQclear(PQexec(conn_, "ROLLBACK"));
  inTransaction_ = false;
  pulledInTransaction_ = false;
  guessing_ = false;
}

void ServerBackend::commit(const std::vector<Op>& ops) {
  kept_.reset();
  const bool guessed = std::exchange(guessing_, false);
  const bool own = !inTransaction_ && !guessed;
  if (own) {
    if (!reconnect()) throw HostError(kNoServerMessage);
    try {
      runTogether({{kBegin.name, kBegin.sql, {}}, {kLock.name, kLock.sql, {kCommitLockKey}}}, true);
    } catch (...) {
      if (connected()) PQclear(PQexec(conn_, "ROLLBACK"));
      throw;
    }
    inTransaction_ = true;
  }
  // Every write with its change row, the NOTIFY and the COMMIT go together: one round trip for a
  // commit of up to a hundred paths. The server runs nothing after a failed statement. A section
  // begun without the lock sends the lock and its check first, in the same round trip; when all
  // of it fits one batch, the batch is its own transaction (the server commits it at the batch's
  // end and rolls all of it back on a failure), which spares a BEGIN and a COMMIT.
  const bool oneBatch = guessed && ops.size() + 2 <= kPipelineDepth;
  std::vector<Statement> statements;
  statements.reserve(ops.size() + 4);
  if (guessed) {
    if (!oneBatch) statements.push_back({kBegin.name, kBegin.sql, {}});
    statements.push_back({kLock.name, kLock.sql, {kCommitLockKey}});
    statements.push_back({kCheckCurrent.name, kCheckCurrent.sql, {std::to_string(lastApplied_)}});
  }
  const size_t firstWrite = statements.size();
  for (const Op& op : ops) {
    if (op.data) {
      statements.push_back({kWrite.name, kWrite.sql, {op.path, parentOf(op.path), *op.data}});
    } else {
      statements.push_back({kRemove.name, kRemove.sql, {op.path}});
    }
  }
  if (!guessed) statements.push_back({kNotify.name, kNotify.sql, {}});
  if (!oneBatch) statements.push_back({kCommit.name, kCommit.sql, {}});
  try {
    // A connection lost half way is not made again for a second try: the first may have
    // committed.
    inTransaction_ = true;
    std::vector<Result> results = runTogether(statements, true);
    inTransaction_ = false;
    const int64_t last = ops.empty() ? 0 : results[firstWrite + ops.size() - 1].number(0, 0);
    // Every change before this commit's was pulled, or checked absent, under the same lock: the
    // last applied row is now this commit's own last one. A commit run alone pulled nothing, so
    // it moves nothing.
    if ((pulledInTransaction_ || guessed) && last > 0) lastApplied_ = last;
  } catch (...) {
    // A batch of its own was rolled back by the server already.
    if (oneBatch) inTransaction_ = false;
    endCommit();
    throw;
  }
  if (own) pulledInTransaction_ = false;
}

std::vector<Op> ServerBackend::pull() {
  kept_.reset();
  news_ = false;
  if (!connected()) return {};
  return changesSinceLast();
}

bool ServerBackend::hasNews() {
  if (conn_ == nullptr) return false;
  if (PQconsumeInput(conn_) == 0 || PQstatus(conn_) != CONNECTION_OK) {
    disconnect();
    return false;
  }
  while (PGnotify* notice = PQnotifies(conn_)) {
    // This computer's own commits are in memory already.
    if (notice->be_pid != PQbackendPID(conn_)) news_ = true;
    PQfreemem(notice);
  }
  return news_;
}

bool ServerBackend::empty() {
  return run("SELECT 1 FROM quelvo_docs LIMIT 1", {}, inTransaction_).rows() == 0;
}

void ServerBackend::moveInto(const std::vector<DocRow>& rows) {
  if (!reconnect()) throw HostError(kNoServerMessage);
  run("BEGIN", {}, true);
  inTransaction_ = true;
  try {
    run("SELECT pg_advisory_xact_lock($1::bigint)", {kCommitLockKey}, true);
    if (!empty()) throw HostError(kNotEmptyMessage);
    // Sent a batch at a time without waiting for each answer: a practice of years is moved in
    // seconds instead of a round trip per document.
    constexpr size_t kBatch = 1000;
    for (size_t first = 0; first < rows.size(); first += kBatch) {
      std::vector<Statement> statements;
      for (size_t i = first; i < std::min(rows.size(), first + kBatch); ++i) {
        statements.push_back(
            {kUpsert.name, kUpsert.sql, {rows[i].path, parentOf(rows[i].path), rows[i].data}});
      }
      runTogether(statements, true);
    }
    run("COMMIT", {}, true);
    inTransaction_ = false;
  } catch (...) {
    endCommit();
    throw;
  }
  analyzeDocuments();
}

void ServerBackend::analyzeDocuments() {
  // The server plans its reads from what it knows of the table; without this it would know
  // nothing of a whole practice just written until its own analysis ran, and read each page of
  // a collection by sorting all of it. The rows are committed by then, so a failure here only
  // leaves that to the server's own analysis.
  try {
    run("ANALYZE quelvo_docs", {}, true);
  } catch (const std::exception&) {
  }
}

std::vector<DocRow> ServerBackend::loadAll() {
  Result result = run("SELECT path, data FROM quelvo_docs ORDER BY seq", {}, inTransaction_);
  std::vector<DocRow> rows;
  rows.reserve(static_cast<size_t>(result.rows()));
  for (int i = 0; i < result.rows(); ++i) {
    rows.push_back({std::string(result.text(i, 0)), std::string(result.text(i, 1))});
  }
  return rows;
}

bool ServerBackend::writeOnceForDay(const std::string& day,
                                    const std::function<void(const std::vector<DocRow>&)>& write) {
  if (!reconnect()) throw HostError(kNoServerReadMessage);
  run("BEGIN", {}, true);
  inTransaction_ = true;
  try {
    run("SELECT pg_advisory_xact_lock($1::bigint)", {kDailyCopyLockKey}, true);
    bool wrote = false;
    if (run("SELECT 1 FROM quelvo_daily_copies WHERE day = $1", {day}, true).rows() == 0) {
      std::vector<DocRow> rows = loadAll();
      if (!rows.empty()) {
        write(rows);
        run("INSERT INTO quelvo_daily_copies (day) VALUES ($1)", {day}, true);
        wrote = true;
      }
    }
    run("COMMIT", {}, true);
    inTransaction_ = false;
    return wrote;
  } catch (...) {
    endCommit();
    throw;
  }
}

void ServerBackend::followFromNow() {
  Result horizon = run(kHorizonSql, {}, false);
  generation_ = horizon.number(0, 0);
  lastApplied_ = horizon.number(0, 1);
  mustReload_ = false;
}

void ServerBackend::replaceAll(const std::vector<DocRow>& rows) {
  if (!reconnect()) throw HostError(kNoServerMessage);
  run("BEGIN", {}, true);
  inTransaction_ = true;
  try {
    run("SELECT pg_advisory_xact_lock($1::bigint)", {kCommitLockKey}, true);
    run("DELETE FROM quelvo_docs", {}, true);
    insertInOrder(rows);
    // The change rows describe the data replaced: they go, and the new generation sends every
    // other computer to load again. The restore takes a change number of its own, past every
    // row, so a commit checked against the last number cannot pass on a memory from before it.
    Result marked =
        run("UPDATE quelvo_meta SET generation = generation + 1, trimmed_through = "
            "nextval('quelvo_changes_seq_seq') RETURNING generation, trimmed_through",
            {}, true);
    run("DELETE FROM quelvo_changes", {}, true);
    run(kNotifyCommitSql, {}, true);
    inTransaction_ = false;
    generation_ = marked.number(0, 0);
    lastApplied_ = marked.number(0, 1);
    mustReload_ = false;
  } catch (...) {
    endCommit();
    throw;
  }
  analyzeDocuments();
}

void ServerBackend::insertInOrder(const std::vector<DocRow>& rows) {
  // A whole practice is many rows: a few hundred per statement instead of a round trip each.
  // Their document sequences are numbered here, in their order, from one taken under the lock
  // every writer of documents holds.
  constexpr size_t kRowsPerStatement = 500;
  const int64_t first = run("SELECT nextval('quelvo_doc_seq')", {}, true).number(0, 0);
  for (size_t start = 0; start < rows.size(); start += kRowsPerStatement) {
    const size_t end = std::min(rows.size(), start + kRowsPerStatement);
    std::string sql = "INSERT INTO quelvo_docs (path, parent, seq, data) VALUES ";
    std::vector<std::string> params;
    params.reserve((end - start) * 4);
    for (size_t i = start; i < end; ++i) {
      const size_t n = params.size();
      sql += (i == start ? "($" : ", ($") + std::to_string(n + 1) + ", $" + std::to_string(n + 2) +
             ", $" + std::to_string(n + 3) + "::bigint, $" + std::to_string(n + 4) + ")";
      params.push_back(rows[i].path);
      params.push_back(parentOf(rows[i].path));
      params.push_back(std::to_string(first + static_cast<int64_t>(i)));
      params.push_back(rows[i].data);
    }
    run(sql.c_str(), params, true);
  }
  run("SELECT setval('quelvo_doc_seq', $1::bigint)",
      {std::to_string(first + static_cast<int64_t>(rows.size()))}, true);
}

void ServerBackend::trimChanges(std::chrono::seconds maxAge, int64_t keepNewest) {
  // One statement, so it needs no lock: every reader of the change rows reads them together
  // with trimmed_through in one statement too, and sees either both before or both after.
  run("WITH bound AS (SELECT coalesce(max(seq), 0) AS seq FROM quelvo_changes "
      " WHERE at < now() - $1::bigint * interval '1 second'"
      " OR seq <= (SELECT max(seq) FROM quelvo_changes) - $2::bigint),"
      " gone AS (DELETE FROM quelvo_changes WHERE seq <= (SELECT seq FROM bound)) "
      "UPDATE quelvo_meta SET trimmed_through = greatest(trimmed_through, (SELECT seq FROM bound))",
      {std::to_string(maxAge.count()), std::to_string(keepNewest)}, true);
}

std::string ServerBackend::place(std::string_view keyword) const {
  if (keyword == "password") return std::string();
  for (const auto& [key, value] : params_) {
    if (key == keyword) return value;
  }
  return std::string();
}

}  // namespace quelvo
