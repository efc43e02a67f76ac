#include "core/db/server_backend.h"

#include <libpq-fe.h>
#ifdef _WIN32
#include <winsock2.h>
#else
#include <poll.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <utility>

#include "core/db/lookup_field.h"
#include "core/db/server_certificate.h"
#include "core/db/server_schema.h"
#include "core/store/ids.h"
#include "core/store/store_error.h"

namespace quelvo {
namespace {

using std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;
using server_schema::kCommitLockKey;

// How long an answer is awaited: a few seconds for the statements of every day, whose answer
// takes a round trip or two on any network a practice has (the connection's TCP settings give
// up on a dead link about as soon, or a little later); a second more than the server's own wait
// for a lock for what takes the commit lock, so the server's refusal arrives first; longer for
// what reads or writes a whole practice.
constexpr milliseconds kAnswerWithin{3000};
constexpr milliseconds kLockingAnswerWithin =
    std::chrono::duration_cast<milliseconds>(server_schema::kLockWait) + milliseconds(1000);
constexpr milliseconds kLongAnswerWithin{120000};
// An attempt to connect that has not finished in this long is given up, so the next one starts
// afresh as soon as a link that came back can carry it.
constexpr milliseconds kAttemptWithin{2000};
// A connection that closed under a statement is made again for it within this long.
constexpr milliseconds kRetryConnectWait{1000};
// check() waits at least this long: the store opens at start, maybe while the host's first
// attempt is still under way.
constexpr milliseconds kCheckWait{1500};
// The heartbeat: the server is asked after this long without an answer from it, and the
// connection is dropped when its answer has not come this long after.
constexpr milliseconds kHeartbeatEvery{1000};
constexpr milliseconds kHeartbeatWithin{2000};
// Rows read per round trip while a collection streams in.
constexpr int kScanPage = 2000;
// Statements sent before their answers are read. A batch of any size is a few round trips, and
// the answers waiting to be read stay far below what a socket's buffers hold.
constexpr size_t kPipelineDepth = 100;
// Rows per statement while a whole practice is written.
constexpr size_t kRowsPerStatement = 500;

// The connection went under a statement, or stayed silent past its time.
struct LinkLost {
  bool silent;
};

// A statement the server refused, with its SQLSTATE.
class Refusal : public HostError {
 public:
  Refusal(const std::string& reason, std::string state)
      : HostError("Error del servidor del consultorio: " + reason), state_(std::move(state)) {}
  const std::string& state() const { return state_; }

 private:
  std::string state_;
};

// What PostgreSQL answers for a lock not had within lock_timeout.
constexpr std::string_view kLockNotAvailable = "55P03";
// What the move raises on a server that already holds documents.
constexpr std::string_view kNotEmptyState = "QV001";

struct Prepared {
  const char* name;
  const char* sql;
};
// Planned by the server once per connection: planning costs it more than running them.
constexpr Prepared kRead{"quelvo_read", "SELECT data FROM quelvo_docs WHERE path = $1"};
constexpr Prepared kChanges{"quelvo_changes_after", server_schema::kChangesSql};
constexpr Prepared kCommit{"quelvo_commit_call", server_schema::kCommitSql};
constexpr Prepared kBehind{"quelvo_behind", server_schema::kBehindSql};
constexpr const char* kReadManySql =
    "SELECT path, data FROM quelvo_docs WHERE path = ANY($1::text[])";
constexpr const char* kScanSql =
    "SELECT seq, path, data FROM quelvo_docs WHERE parent = $1 AND path > $2 "
    "ORDER BY path LIMIT $3::int";

// The rows a move or a restore writes go first into this table of the session, so the commit
// lock is held only while the server puts them in place.
constexpr const char* kStageTableSql =
    "DROP TABLE IF EXISTS pg_temp.quelvo_staged; "
    "CREATE TEMP TABLE quelvo_staged (ord bigint NOT NULL, path text COLLATE \"C\" NOT NULL, "
    "parent text COLLATE \"C\" NOT NULL, data text NOT NULL)";
// The staged rows, after every document there was (none, for a move), numbered in their order.
constexpr const char* kPutStagedSql =
    "INSERT INTO quelvo_docs (path, parent, seq, data) "
    "SELECT path, parent, (SELECT nextval('quelvo_doc_seq')) + ord, data "
    "FROM pg_temp.quelvo_staged; "
    "SELECT setval('quelvo_doc_seq', coalesce((SELECT max(seq) FROM quelvo_docs), "
    "nextval('quelvo_doc_seq'))); "
    "DROP TABLE pg_temp.quelvo_staged;";

std::string lockSql() {
  return "SELECT pg_advisory_xact_lock(" + std::string(kCommitLockKey) + ");";
}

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

// A text[] value as PostgreSQL reads it: each element quoted, with its backslashes and quotes
// escaped; a missing one NULL. A parameter's value, never statement text.
std::string arrayLiteral(const std::vector<const std::string*>& elements) {
  std::string out = "{";
  for (size_t i = 0; i < elements.size(); ++i) {
    if (i > 0) out += ',';
    if (elements[i] == nullptr) {
      out += "NULL";
      continue;
    }
    out += '"';
    for (char c : *elements[i]) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  }
  out += '}';
  return out;
}

int64_t systemMillis() {
  return std::chrono::duration_cast<milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Waits until `socket` is readable (or writable, with `write`) or `deadline` has passed; false
// then. A failed wait answers true, so libpq itself reports what happened.
bool waitOn(int socket, bool write, SteadyClock::time_point deadline) {
  if (socket < 0) return true;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<milliseconds>(deadline - SteadyClock::now()).count();
#ifdef _WIN32
    WSAPOLLFD fd{static_cast<SOCKET>(socket),
                 static_cast<SHORT>(POLLRDNORM | (write ? POLLWRNORM : 0)), 0};
    const int ready = WSAPoll(&fd, 1, static_cast<INT>(std::max<int64_t>(left, 0)));
#else
    pollfd fd{socket, static_cast<short>(POLLIN | (write ? POLLOUT : 0)), 0};
    const int ready = ::poll(&fd, 1, static_cast<int>(std::max<int64_t>(left, 0)));
#endif
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return true;
    if (ready == 0 && left <= 0) return false;
  }
}

}  // namespace

// Owns one PGresult.
class ServerBackend::Result {
 public:
  explicit Result(PGresult* result) : result_(result) {}
  ~Result() { PQclear(result_); }
  Result(Result&& other) noexcept : result_(std::exchange(other.result_, nullptr)) {}
  Result& operator=(Result&& other) noexcept {
    if (this != &other) {
      PQclear(result_);
      result_ = std::exchange(other.result_, nullptr);
    }
    return *this;
  }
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
  bool succeeded() const { return status() == PGRES_COMMAND_OK || status() == PGRES_TUPLES_OK; }
  // The server's reason, on one line, as a Refusal.
  Refusal refusal() const {
    std::string message = result_ != nullptr ? PQresultErrorMessage(result_) : "";
    while (!message.empty() && message.back() == '\n') message.pop_back();
    const char* state =
        result_ != nullptr ? PQresultErrorField(result_, PG_DIAG_SQLSTATE) : nullptr;
    return Refusal(message, state != nullptr ? state : "");
  }

 private:
  PGresult* result_;
};

// What one call of quelvo_commit answered.
struct ServerBackend::CommitAnswer {
  std::string outcome;
  int64_t last = 0;
  std::string path;  // the path that already exists, for kExists
};

ServerBackend::ServerBackend(ServerParams params, ServerConnecting connecting)
    : params_(std::move(params)), connectWait_(connecting.wait) {
  if (connecting.atOnce) connectWithin(connectWait_);
}

ServerBackend::~ServerBackend() {
  kept_.reset();
  disconnect();
  if (pending_ != nullptr) PQfinish(pending_);
}

// ---- the connection ----

bool ServerBackend::connected() const {
  return conn_ != nullptr && PQstatus(conn_) == CONNECTION_OK;
}

void ServerBackend::disconnect() {
  if (conn_ != nullptr) PQfinish(conn_);
  conn_ = nullptr;
  heartbeatSent_.reset();
  inTransaction_ = false;
}

pg_conn* ServerBackend::startConnection() {
  // The person's own settings come first; a link that stops answering is given up within a few
  // seconds either way (keepalives on an idle connection, the user timeout on one that sends),
  // and the session's own waits are ours whatever the person added.
  std::vector<std::pair<std::string, std::string>> settings;
  std::string options = server_schema::sessionOptions();
  for (const auto& [keyword, value] : params_) {
    if (keyword == "options") {
      options.insert(0, " ").insert(0, value);
    } else {
      settings.emplace_back(keyword, value);
    }
  }
  const std::pair<const char*, const char*> defaults[] = {
      {"connect_timeout", "3"},     {"keepalives", "1"},       {"keepalives_idle", "2"},
      {"keepalives_interval", "1"}, {"keepalives_count", "2"}, {"tcp_user_timeout", "3000"},
  };
  for (const auto& setting : defaults) {
    const std::string_view keyword = setting.first;
    const bool given = std::any_of(settings.begin(), settings.end(),
                                   [&](const auto& made) { return made.first == keyword; });
    if (!given) settings.emplace_back(setting.first, setting.second);
  }
  settings.emplace_back("options", options);
  settings.emplace_back("client_encoding", "UTF8");
  settings.emplace_back("application_name", "quelvo");
  std::vector<const char*> keywords;
  std::vector<const char*> values;
  for (const auto& [keyword, value] : settings) {
    keywords.push_back(keyword.c_str());
    values.push_back(value.c_str());
  }
  keywords.push_back(nullptr);
  values.push_back(nullptr);
  // expand_dbname off: a database name is only a name, never read as more settings (one typed
  // as "host=… options=…" would otherwise connect elsewhere, with what it adds).
  return PQconnectStartParams(keywords.data(), values.data(), 0);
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
  refused_ = false;
  if (std::string words = connectionRefusal(lastConnectError_); !words.empty()) {
    lastConnectError_ = std::move(words);
    refused_ = true;
  }
  if (conn != nullptr) PQfinish(conn);
}

bool ServerBackend::advanceAttempt() {
  if (connected()) return true;
  if (pending_ == nullptr) {
    pending_ = startConnection();
    pendingSince_ = SteadyClock::now();
    pendingWantsWrite_ = true;  // libpq first waits for the socket to connect
    if (pending_ == nullptr || PQstatus(pending_) == CONNECTION_BAD) {
      noteConnectFailure(std::exchange(pending_, nullptr));
      return false;
    }
  }
  // libpq is advanced only when its socket is ready, as far as it goes without waiting.
  while (waitOn(PQsocket(pending_), pendingWantsWrite_, SteadyClock::now())) {
    switch (PQconnectPoll(pending_)) {
      case PGRES_POLLING_OK:
        disconnect();
        conn_ = std::exchange(pending_, nullptr);
        return setUp();
      case PGRES_POLLING_FAILED:
        noteConnectFailure(std::exchange(pending_, nullptr));
        return false;
      case PGRES_POLLING_READING:
        pendingWantsWrite_ = false;
        break;
      default:
        pendingWantsWrite_ = true;
        break;
    }
  }
  if (SteadyClock::now() - pendingSince_ > kAttemptWithin) {
    lastConnectError_ = "el servidor no respondió";
    refused_ = false;
    PQfinish(std::exchange(pending_, nullptr));
  }
  return false;
}

bool ServerBackend::connectWithin(milliseconds wait) {
  const TimePoint deadline = SteadyClock::now() + wait;
  for (;;) {
    if (advanceAttempt()) return true;
    if (pending_ == nullptr || SteadyClock::now() >= deadline) {
      if (pending_ != nullptr) lastConnectError_ = "el servidor no respondió";
      return false;
    }
    waitOn(PQsocket(pending_), pendingWantsWrite_,
           std::min(deadline, pendingSince_ + kAttemptWithin));
  }
}

bool ServerBackend::setUp() {
  prepared_.clear();
  lastConnectError_.clear();
  refused_ = false;
  heartbeatSent_.reset();
  // The server's notices ("already exists, skipping") are nobody's business here.
  PQsetNoticeProcessor(
      conn_, [](void*, const char*) {}, nullptr);
  settingUp_ = true;
  try {
    if (PQsetnonblocking(conn_, 1) != 0) throw LinkLost{false};
    Result horizon = runScriptOnce(
        server_schema::setUpScript() + "LISTEN quelvo_changes; " + server_schema::kHorizonSql,
        kLockingAnswerWithin);
    if (lastApplied_ < 0) {
      identity_ = std::string(horizon.text(0, 0));
      lastApplied_ = horizon.number(0, 1);
      anchor_ = std::string(horizon.text(0, 2));
    }
  } catch (const LinkLost&) {
    settingUp_ = false;
    lastConnectError_ = "se cortó la conexión al prepararla";
    disconnect();
    return false;
  } catch (const std::exception& e) {
    settingUp_ = false;
    lastConnectError_ = e.what();
    disconnect();
    return false;
  }
  settingUp_ = false;
  lastHeard_ = SteadyClock::now();
  // What others wrote while this one was away is pulled next.
  news_ = true;
  return true;
}

bool ServerBackend::reconnect() { return connected() || connectWithin(connectWait_); }

bool ServerBackend::reconnectWithoutWaiting() { return advanceAttempt(); }

void ServerBackend::heartbeat() {
  if (!connected()) return;
  const TimePoint now = SteadyClock::now();
  if (heartbeatSent_) {
    if (PQflush(conn_) < 0 || PQconsumeInput(conn_) == 0) {
      disconnect();
      return;
    }
    while (PQisBusy(conn_) == 0) {
      PGresult* result = PQgetResult(conn_);
      if (result == nullptr) {
        heartbeatSent_.reset();
        lastHeard_ = now;
        return;
      }
      PQclear(result);
    }
    if (now - *heartbeatSent_ > kHeartbeatWithin) disconnect();
    return;
  }
  if (now - lastHeard_ < kHeartbeatEvery) return;
  if (PQsendQuery(conn_, "SELECT 1") != 1 || PQflush(conn_) < 0) {
    disconnect();
    return;
  }
  heartbeatSent_ = now;
}

// ---- waiting for the server, never long ----

bool ServerBackend::waitSocket(bool write, TimePoint deadline) const {
  return waitOn(PQsocket(conn_), write, deadline);
}

void ServerBackend::flushOut(TimePoint deadline) {
  for (;;) {
    const int state = PQflush(conn_);
    if (state == 0) return;
    if (state < 0) throw LinkLost{false};
    if (!waitSocket(true, deadline)) throw LinkLost{true};
    // The server may be answering what it already has: reading keeps both sides moving.
    if (PQconsumeInput(conn_) == 0) throw LinkLost{false};
  }
}

pg_result* ServerBackend::nextResult(TimePoint deadline) {
  while (PQisBusy(conn_) != 0) {
    if (!waitSocket(false, deadline)) throw LinkLost{true};
    if (PQconsumeInput(conn_) == 0) throw LinkLost{false};
  }
  if (PQstatus(conn_) != CONNECTION_OK) throw LinkLost{false};
  return PQgetResult(conn_);
}

void ServerBackend::settleHeartbeat(TimePoint deadline) {
  if (!heartbeatSent_) return;
  const TimePoint due = std::min(deadline, *heartbeatSent_ + kHeartbeatWithin);
  flushOut(due);
  while (PGresult* result = nextResult(due)) PQclear(result);
  heartbeatSent_.reset();
  lastHeard_ = SteadyClock::now();
}

// ---- statements ----

ServerBackend::Result ServerBackend::run(const char* sql, const std::vector<std::string>& params,
                                         bool writing, milliseconds within) {
  std::vector<Result> results = runTogether({{nullptr, sql, params}}, writing, within);
  return std::move(results.front());
}

std::vector<ServerBackend::Result> ServerBackend::runTogether(
    const std::vector<Statement>& statements, bool writing, milliseconds within) {
  const char* noServer = writing ? kNoServerMessage : kNoServerReadMessage;
  if (!connected() && !connectWithin(connectWait_)) throw HostError(noServer);
  try {
    return runTogetherOnce(statements, within);
  } catch (const LinkLost& lost) {
    disconnect();
    // Only a connection that closed is made again: a silent one would only keep the caller
    // waiting again. Never inside an explicit transaction, which went with the connection.
    if (lost.silent || inTransaction_ || settingUp_ || !connectWithin(kRetryConnectWait)) {
      throw HostError(noServer);
    }
  }
  try {
    return runTogetherOnce(statements, within);
  } catch (const LinkLost&) {
    disconnect();
    throw HostError(noServer);
  }
}

std::vector<ServerBackend::Result> ServerBackend::runTogetherOnce(
    const std::vector<Statement>& statements, milliseconds within) {
  if (!connected()) throw LinkLost{false};
  const TimePoint deadline = SteadyClock::now() + within;
  settleHeartbeat(deadline);
  prepare(statements, deadline);
  std::vector<Result> results;
  results.reserve(statements.size());
  std::optional<Refusal> failure;
  for (size_t first = 0; first < statements.size(); first += kPipelineDepth) {
    const size_t end = std::min(statements.size(), first + kPipelineDepth);
    if (PQenterPipelineMode(conn_) != 1) throw LinkLost{false};
    for (size_t i = first; i < end; ++i) {
      std::vector<const char*> values;
      values.reserve(statements[i].params.size());
      for (const std::string& param : statements[i].params) values.push_back(param.c_str());
      const int count = static_cast<int>(values.size());
      const int sent = statements[i].name != nullptr
                           ? PQsendQueryPrepared(conn_, statements[i].name, count, values.data(),
                                                 nullptr, nullptr, 0)
                           : PQsendQueryParams(conn_, statements[i].sql, count, nullptr,
                                               values.data(), nullptr, nullptr, 0);
      if (sent != 1) throw LinkLost{false};
    }
    if (PQpipelineSync(conn_) != 1) throw LinkLost{false};
    flushOut(deadline);
    // Each statement answers one result and then nothing; after the first failure the rest
    // answer "aborted" and the server runs none of them. The sync's result closes the batch.
    for (size_t i = first; i <= end; ++i) {
      Result result(nextResult(deadline));
      // No result at all means the answers went out of step: nothing on it can be trusted.
      if (!result.exists()) throw LinkLost{false};
      if (i == end) break;  // the sync
      if (result.succeeded()) {
        results.push_back(std::move(result));
      } else if (!failure) {
        failure = result.refusal();
      }
      PQclear(nextResult(deadline));
    }
    PQexitPipelineMode(conn_);
    if (failure) break;
  }
  lastHeard_ = SteadyClock::now();
  if (failure) throw *failure;
  return results;
}

ServerBackend::Result ServerBackend::runScript(const std::string& script, bool writing,
                                               milliseconds within) {
  const char* noServer = writing ? kNoServerMessage : kNoServerReadMessage;
  if (!connected() && !connectWithin(connectWait_)) throw HostError(noServer);
  try {
    return runScriptOnce(script, within);
  } catch (const LinkLost&) {
    // A script may have been run whole: it is never sent twice.
    disconnect();
    throw HostError(noServer);
  }
}

ServerBackend::Result ServerBackend::runScriptOnce(const std::string& script, milliseconds within) {
  if (!connected()) throw LinkLost{false};
  const TimePoint deadline = SteadyClock::now() + within;
  settleHeartbeat(deadline);
  if (PQsendQuery(conn_, script.c_str()) != 1) throw LinkLost{false};
  flushOut(deadline);
  Result last(nullptr);
  std::optional<Refusal> failure;
  while (PGresult* raw = nextResult(deadline)) {
    Result result(raw);
    if (result.status() == PGRES_TUPLES_OK) {
      last = std::move(result);
    } else if (!result.succeeded() && !failure) {
      failure = result.refusal();
    }
  }
  lastHeard_ = SteadyClock::now();
  if (failure) throw *failure;
  return last;
}

void ServerBackend::prepare(const std::vector<Statement>& statements, TimePoint deadline) {
  for (const Statement& statement : statements) {
    if (statement.name == nullptr ||
        std::find(prepared_.begin(), prepared_.end(), statement.name) != prepared_.end()) {
      continue;
    }
    if (PQsendPrepare(conn_, statement.name, statement.sql, 0, nullptr) != 1) {
      throw LinkLost{false};
    }
    flushOut(deadline);
    std::optional<Refusal> failure;
    while (PGresult* raw = nextResult(deadline)) {
      Result result(raw);
      if (!result.succeeded() && !failure) failure = result.refusal();
    }
    if (failure) throw *failure;
    prepared_.emplace_back(statement.name);
  }
}

void ServerBackend::check() {
  kept_.reset();  // a store opening afresh reads afresh
  if (!connected() && !connectWithin(std::max(connectWait_, kCheckWait))) {
    if (refused_) throw HostError(lastConnectError_);
    throw HostError(std::string(kNoServerReadMessage) + " " + lastConnectError_);
  }
}

ServerBackend::Result ServerBackend::readRows(Statement statement, milliseconds within) {
  if (!inSection_) return std::move(runTogether({std::move(statement)}, false, within).front());
  // A section decides on memory and on what it reads here together: when others committed
  // since what memory holds, the server's rows may be newer than memory's, and a refusal decided
  // on them would leave memory, and so the screens, behind the answer. Asked after the read, in
  // the same round trip: a commit between the two counts as one before the read.
  std::vector<Result> results =
      runTogether({std::move(statement),
                   {kBehind.name, kBehind.sql, {std::to_string(lastApplied_), anchor_, identity_}}},
                  true, within);
  if (results[1].text(0, 0) == "t") throw SectionOutdated{};
  return std::move(results[0]);
}

bool ServerBackend::read(std::string_view path,
                         const std::function<void(std::string_view data)>& visit) {
  Result result = readRows({kRead.name, kRead.sql, {std::string(path)}}, kAnswerWithin);
  if (result.rows() == 0) return false;
  visit(result.text(0, 0));
  return true;
}

void ServerBackend::readMany(
    const std::vector<std::string>& paths,
    const std::function<void(std::string_view path, std::string_view data)>& visit) {
  std::vector<const std::string*> elements;
  elements.reserve(paths.size());
  for (const std::string& path : paths) elements.push_back(&path);
  Result rows = readRows({nullptr, kReadManySql, {arrayLiteral(elements)}}, kAnswerWithin);
  for (int i = 0; i < rows.rows(); ++i) visit(rows.text(i, 0), rows.text(i, 1));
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
  std::string from(after);
  for (;;) {
    if (!kept_ || kept_->collectionPath != collectionPath || kept_->goesOnAfter() != from) {
      kept_.reset();
      Result rows = readRows(
          {nullptr, kScanSql, {std::string(collectionPath), from, std::to_string(kScanPage)}},
          kAnswerWithin);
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
  if (run("SELECT 1 FROM pg_indexes WHERE indexname = $1", {name}, false, kAnswerWithin).rows() ==
      0) {
    // Under the commit lock, so computers starting together do not race to make it; in one
    // message, so the lock is held only while the server makes it. Only the collection's rows
    // are in it: writes elsewhere never compute the field.
    runScript(lockSql() + "CREATE INDEX IF NOT EXISTS \"" + name + "\" ON quelvo_docs (" +
                  lookupExpression(field) + ") WHERE parent = '" + std::string(collectionPath) +
                  "'",
              true, kLongAnswerWithin);
  }
  lookups_.push_back(name);
}

void ServerBackend::scanEqual(std::string_view collectionPath, std::string_view field,
                              std::string_view text, const RowVisitor& visit) {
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
  Result rows = readRows({nullptr, sql.c_str(), {std::string(text)}}, kAnswerWithin);
  for (int i = 0; i < rows.rows(); ++i) {
    if (!visit(rows.number(i, 0), rows.text(i, 1), rows.text(i, 2))) return;
  }
}

std::optional<int64_t> ServerBackend::keeperClockMillis() {
  // The clock's reading is not data: it does not make a section's guess about memory stale.
  Result now = run("SELECT (extract(epoch FROM clock_timestamp()) * 1000)::bigint", {}, inSection_,
                   kAnswerWithin);
  if (now.rows() != 1 || now.isNull(0, 0)) throw HostError(kNoServerReadMessage);
  return now.number(0, 0);
}

std::vector<std::string> ServerBackend::pathsUnder(std::string_view prefix) {
  Result result = readRows(
      {nullptr, "SELECT path FROM quelvo_docs WHERE starts_with(path, $1)", {std::string(prefix)}},
      kAnswerWithin);
  std::vector<std::string> paths;
  paths.reserve(static_cast<size_t>(result.rows()));
  for (int i = 0; i < result.rows(); ++i) paths.emplace_back(result.text(i, 0));
  return paths;
}

// ---- following the others ----

std::vector<Op> ServerBackend::changesSinceLast() {
  std::vector<Result> results = runTogether(
      {{kChanges.name, kChanges.sql, {std::to_string(lastApplied_), anchor_, identity_}}},
      inSection_, kAnswerWithin);
  return takeChanges(results.front());
}

std::vector<Op> ServerBackend::takeChanges(const Result& result) {
  if (result.rows() > 0 && result.number(0, 0) == 0) {
    // Change rows cannot bring this computer's memory up to the server: it loads again, and
    // nothing may be written from what it holds.
    mustReload_ = true;
    return {};
  }
  std::vector<Op> ops;
  ops.reserve(static_cast<size_t>(result.rows()));
  for (int i = 0; i < result.rows(); ++i) {
    Op op{std::string(result.text(i, 1)), std::nullopt};
    if (!result.isNull(i, 2)) op.data = std::string(result.text(i, 2));
    ops.push_back(std::move(op));
  }
  if (result.rows() > 0) {
    const int last = result.rows() - 1;
    lastApplied_ = result.number(last, 0);
    anchor_ = std::string(result.text(last, 3));
  }
  return ops;
}

bool ServerBackend::landed(const std::string& commitId) {
  std::vector<Result> results =
      runTogetherOnce({{nullptr, server_schema::kLandedSql, {commitId}}}, kAnswerWithin);
  return results.front().text(0, 0) == "t";
}

bool ServerBackend::settleLostCommits() {
  bool anyLanded = false;
  while (!lost_.empty()) {
    bool saved = false;
    try {
      saved = landed(lost_.front().id);
    } catch (const LinkLost&) {
      disconnect();
      throw HostError(kNoServerMessage);
    }
    settled_.push_back({saved, lost_.front().atMillis});
    lost_.pop_front();
    anyLanded = anyLanded || saved;
  }
  return anyLanded;
}

std::optional<LostCommitOutcome> ServerBackend::settleLostCommit() {
  if (settled_.empty() && !lost_.empty() && connected()) {
    try {
      settleLostCommits();
    } catch (const HostError&) {
      // asked again once the server answers
    }
  }
  if (settled_.empty()) return std::nullopt;
  LostCommitOutcome outcome = settled_.front();
  settled_.pop_front();
  return outcome;
}

std::vector<Op> ServerBackend::beginCommit(bool mayGuess) {
  kept_.reset();  // what others wrote since it was read comes with the pull
  if (!connected() && !connectWithin(connectWait_)) throw HostError(kNoServerMessage);
  if (mustReload_) throw HostError(kReloadMessage);
  // A commit whose answer was lost is settled before anything else is written: one that landed
  // after all may be what the person is about to do again.
  if (!lost_.empty() && settleLostCommits()) {
    throw HostError(
        "Lo que había quedado sin respuesta del servidor del consultorio sí se guardó; esto no "
        "se guardó. Fijate si todavía hace falta.");
  }
  // Nothing heard from the others (their NOTIFY reaches this connection within a millisecond of
  // their commit): memory is most likely what the server holds, and the commit checks it.
  const bool pull = !mayGuess || hasNews();
  std::vector<Op> ops;
  if (pull) {
    news_ = false;  // the pull answers every change heard of so far
    ops = changesSinceLast();
    if (mustReload_) throw HostError(kReloadMessage);
  }
  inSection_ = true;
  return ops;
}

void ServerBackend::endCommit() { inSection_ = false; }

ServerBackend::CommitAnswer ServerBackend::sendCommit(const std::string& commitId,
                                                      const std::vector<Op>& ops, bool checked) {
  std::vector<std::string> parents;
  parents.reserve(ops.size());
  std::vector<const std::string*> paths;
  std::vector<const std::string*> parentsOf;
  std::vector<const std::string*> datas;
  std::string expects;
  for (const Op& op : ops) parents.push_back(parentOf(op.path));
  for (size_t i = 0; i < ops.size(); ++i) {
    paths.push_back(&ops[i].path);
    parentsOf.push_back(&parents[i]);
    datas.push_back(ops[i].data ? &*ops[i].data : nullptr);
    switch (ops[i].held) {
      case Op::Held::kNew:
        expects += 'n';
        break;
      case Op::Held::kDocument:
        expects += checked ? 'p' : '.';
        break;
      case Op::Held::kNothing:
        expects += checked ? 'a' : '.';
        break;
      case Op::Held::kUnknown:
        expects += '.';
        break;
    }
  }
  std::vector<Result> results = runTogetherOnce(
      {{kCommit.name,
        kCommit.sql,
        {commitId, checked ? std::to_string(lastApplied_) : std::string("-1"), anchor_, identity_,
         arrayLiteral(paths), arrayLiteral(parentsOf), arrayLiteral(datas), expects}}},
      kLockingAnswerWithin);
  return CommitAnswer{std::string(results.front().text(0, 0)), results.front().number(0, 1),
                      std::string(results.front().text(0, 2))};
}

void ServerBackend::commit(const std::vector<Op>& ops) {
  kept_.reset();
  if (ops.empty()) return;
  const bool checked = inSection_;
  if (!connected() && !connectWithin(connectWait_)) throw HostError(kNoServerMessage);
  const std::string id = autoId();
  const int64_t sentAt = systemMillis();
  CommitAnswer answer;
  for (int attempt = 0;; ++attempt) {
    try {
      answer = sendCommit(id, ops, checked);
      break;
    } catch (const LinkLost& lost) {
      disconnect();
      // The call may have reached the server and committed there: the same id sent again is
      // answered with where it landed, never applied twice. Only a connection that closed is
      // made again at once; a silent one would only keep the person waiting.
      if (attempt == 0 && !lost.silent && connectWithin(kRetryConnectWait)) continue;
      lost_.push_back({id, sentAt});
      throw HostError(kUnknownOutcomeMessage);
    } catch (const Refusal& refusal) {
      // The lock held past the server's wait: by a computer gone silent in the middle of a
      // transaction, which the server ends within seconds. Asked once more before giving up.
      if (refusal.state() == kLockNotAvailable && attempt == 0) continue;
      if (refusal.state() == kLockNotAvailable) throw HostError(kBusyMessage);
      throw;
    }
  }
  if (answer.outcome == server_schema::kOutdated) throw SectionOutdated{};
  if (answer.outcome == server_schema::kExists) {
    throw StoreError(StoreError::kAlreadyExistsOnCreate, "El documento ya existe: " + answer.path);
  }
  if (answer.outcome == server_schema::kReload || answer.outcome == server_schema::kDiverged) {
    mustReload_ = true;
    throw HostError(kReloadMessage);
  }
  // Applied now or before: every change up to its last one is in memory once the store applies
  // it, since nobody committed between what memory held and it. A commit outside a section moves
  // nothing: memory did not see what came before it.
  if (checked) {
    lastApplied_ = answer.last;
    anchor_ = id;
  }
}

std::vector<Op> ServerBackend::pull() {
  kept_.reset();
  news_ = false;
  if (!connected() || mustReload_) return {};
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

// ---- whole practices ----

bool ServerBackend::empty() {
  return run("SELECT 1 FROM quelvo_docs LIMIT 1", {}, inSection_, kAnswerWithin).rows() == 0;
}

void ServerBackend::stageRows(const std::vector<DocRow>& rows) {
  runScript(kStageTableSql, true, kAnswerWithin);
  // A few hundred rows per statement, sent without waiting for each answer: a practice of years
  // reaches the server in seconds instead of a round trip per document.
  std::vector<Statement> statements;
  std::vector<std::string> sqls;
  sqls.reserve(rows.size() / kRowsPerStatement + 1);
  for (size_t start = 0; start < rows.size(); start += kRowsPerStatement) {
    const size_t end = std::min(rows.size(), start + kRowsPerStatement);
    std::string sql = "INSERT INTO pg_temp.quelvo_staged (ord, path, parent, data) VALUES ";
    std::vector<std::string> params;
    params.reserve((end - start) * 4);
    for (size_t i = start; i < end; ++i) {
      const size_t n = params.size();
      sql += (i == start ? "($" : ", ($") + std::to_string(n + 1) + "::bigint, $" +
             std::to_string(n + 2) + ", $" + std::to_string(n + 3) + ", $" + std::to_string(n + 4) +
             ")";
      params.push_back(std::to_string(i));
      params.push_back(rows[i].path);
      params.push_back(parentOf(rows[i].path));
      params.push_back(rows[i].data);
    }
    sqls.push_back(std::move(sql));
    statements.push_back({nullptr, nullptr, std::move(params)});
  }
  for (size_t i = 0; i < statements.size(); ++i) statements[i].sql = sqls[i].c_str();
  if (!statements.empty()) runTogether(statements, true, kLongAnswerWithin);
}

void ServerBackend::moveInto(const std::vector<DocRow>& rows) {
  if (!connected() && !connectWithin(connectWait_)) throw HostError(kNoServerMessage);
  stageRows(rows);
  try {
    runScript(lockSql() +
                  "DO $f$BEGIN IF EXISTS (SELECT 1 FROM quelvo_docs) THEN "
                  "RAISE EXCEPTION 'not empty' USING ERRCODE = '" +
                  std::string(kNotEmptyState) + "'; END IF; END$f$; " + kPutStagedSql,
              true, kLongAnswerWithin);
  } catch (const Refusal& refusal) {
    if (refusal.state() == kNotEmptyState) throw HostError(kNotEmptyMessage);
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
    run("ANALYZE quelvo_docs", {}, true, kLongAnswerWithin);
  } catch (const std::exception&) {
  }
}

std::vector<DocRow> ServerBackend::loadAll() {
  Result result =
      run("SELECT path, data FROM quelvo_docs ORDER BY seq", {}, inSection_, kLongAnswerWithin);
  std::vector<DocRow> rows;
  rows.reserve(static_cast<size_t>(result.rows()));
  for (int i = 0; i < result.rows(); ++i) {
    rows.push_back({std::string(result.text(i, 0)), std::string(result.text(i, 1))});
  }
  return rows;
}

bool ServerBackend::writeOnceForDay(const std::string& day,
                                    const std::function<void(const std::vector<DocRow>&)>& write) {
  if (!connected() && !connectWithin(connectWait_)) throw HostError(kNoServerReadMessage);
  run("BEGIN", {}, true, kAnswerWithin);
  inTransaction_ = true;
  try {
    // Writing the copy takes a while, and holds nothing the others' commits wait for.
    run("SET LOCAL idle_in_transaction_session_timeout = 0", {}, true, kAnswerWithin);
    run("SELECT pg_advisory_xact_lock($1::bigint)", {server_schema::kDailyCopyLockKey}, true,
        kAnswerWithin);
    bool wrote = false;
    if (run("SELECT 1 FROM quelvo_daily_copies WHERE day = $1", {day}, true, kAnswerWithin)
            .rows() == 0) {
      std::vector<DocRow> rows = loadAll();
      if (!rows.empty()) {
        write(rows);
        run("INSERT INTO quelvo_daily_copies (day) VALUES ($1)", {day}, true, kAnswerWithin);
        wrote = true;
      }
    }
    run("COMMIT", {}, true, kAnswerWithin);
    inTransaction_ = false;
    return wrote;
  } catch (...) {
    if (connected()) {
      try {
        runScriptOnce("ROLLBACK", kAnswerWithin);
      } catch (...) {
        disconnect();
      }
    }
    inTransaction_ = false;
    throw;
  }
}

void ServerBackend::followFromNow() {
  Result horizon = run(server_schema::kHorizonSql, {}, false, kAnswerWithin);
  identity_ = std::string(horizon.text(0, 0));
  lastApplied_ = horizon.number(0, 1);
  anchor_ = std::string(horizon.text(0, 2));
  mustReload_ = false;
}

void ServerBackend::replaceAll(const std::vector<DocRow>& rows) {
  if (!connected() && !connectWithin(connectWait_)) throw HostError(kNoServerMessage);
  stageRows(rows);
  // The change rows describe the data replaced: they go, and the data's new identity sends every
  // other computer to load again. The restore takes a change number of its own, past every row,
  // and an anchor of its own, where this computer goes on from.
  Result horizon = runScript(
      lockSql() + "DELETE FROM quelvo_docs; " + kPutStagedSql +
          "UPDATE quelvo_meta SET generation = generation + 1, identity = gen_random_uuid()::text,"
          " trimmed_through = nextval('quelvo_changes_seq_seq'),"
          " trimmed_commit = gen_random_uuid()::text; "
          "DELETE FROM quelvo_changes; SELECT pg_notify('quelvo_changes', ''); " +
          server_schema::kHorizonSql,
      true, kLongAnswerWithin);
  identity_ = std::string(horizon.text(0, 0));
  lastApplied_ = horizon.number(0, 1);
  anchor_ = std::string(horizon.text(0, 2));
  mustReload_ = false;
  analyzeDocuments();
}

void ServerBackend::trimChanges(std::chrono::seconds maxAge, int64_t keepNewest) {
  // One statement, so it needs no lock: every reader of the change rows reads them together
  // with the trimmed mark in one statement too, and sees either both before or both after. The
  // last row trimmed keeps its commit id, so a computer that applied exactly up to it still
  // follows.
  run("WITH bound AS (SELECT coalesce(max(seq), 0) AS seq FROM quelvo_changes "
      " WHERE at < now() - $1::bigint * interval '1 second'"
      " OR seq <= (SELECT max(seq) FROM quelvo_changes) - $2::bigint),"
      " gone AS (DELETE FROM quelvo_changes WHERE seq <= (SELECT seq FROM bound)) "
      "UPDATE quelvo_meta SET trimmed_commit = CASE WHEN (SELECT seq FROM bound) > "
      " trimmed_through THEN (SELECT commit_id FROM quelvo_changes WHERE seq = "
      " (SELECT seq FROM bound)) ELSE trimmed_commit END,"
      " trimmed_through = greatest(trimmed_through, (SELECT seq FROM bound))",
      {std::to_string(maxAge.count()), std::to_string(keepNewest)}, true, kAnswerWithin);
}

std::string ServerBackend::place(std::string_view keyword) const {
  if (keyword == "password") return std::string();
  for (const auto& [key, value] : params_) {
    if (key == keyword) return value;
  }
  return std::string();
}

}  // namespace quelvo
