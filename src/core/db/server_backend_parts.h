// What the files of ServerBackend share: how long each kind of answer is awaited, the two ways
// a statement fails (the link lost, the server's refusal), the statements planned once per
// connection, the SQL text of the bulk work, and the owner of a libpq result. Private to
// core/db: the backend's users see server_backend.h only.
//
// Single-threaded like the backend itself.
#ifndef QUELVO_CORE_DB_SERVER_BACKEND_PARTS_H_
#define QUELVO_CORE_DB_SERVER_BACKEND_PARTS_H_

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
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/store_error.h"
#include "core/db/server_backend.h"
#include "core/db/server_schema.h"

namespace quelvo {
namespace server_backend_parts {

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

inline std::string lockSql() {
  return "SELECT pg_advisory_xact_lock(" + std::string(kCommitLockKey) + ");";
}

// The lookup's names, from a field and a collection isLookupField and isLookupCollection passed.
inline std::string lookupName(std::string_view collectionPath, std::string_view field) {
  std::string name = "quelvo_by_" + std::string(collectionPath) + "_" + std::string(field);
  std::replace_if(
      name.begin(), name.end(), [](char c) { return c == '/' || c == '-' || c == '.'; }, '_');
  return name;
}

// A statement must name the indexed expression exactly as the index does for the server to
// read the index.
inline std::string lookupExpression(std::string_view field) {
  std::string path(field);
  std::replace(path.begin(), path.end(), '.', ',');
  return "quelvo_field(data, '{" + path + "}'::text[])";
}

inline std::string parentOf(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

// A text[] value as PostgreSQL reads it: each element quoted, with its backslashes and quotes
// escaped; a missing one NULL. A parameter's value, never statement text.
inline std::string arrayLiteral(const std::vector<const std::string*>& elements) {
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

inline int64_t systemMillis() {
  return std::chrono::duration_cast<milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Waits until `socket` is readable (or writable, with `write`) or `deadline` has passed; false
// then. A failed wait answers true, so libpq itself reports what happened.
inline bool waitOn(int socket, bool write, SteadyClock::time_point deadline) {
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

}  // namespace server_backend_parts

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
  server_backend_parts::Refusal refusal() const {
    std::string message = result_ != nullptr ? PQresultErrorMessage(result_) : "";
    while (!message.empty() && message.back() == '\n') message.pop_back();
    const char* state =
        result_ != nullptr ? PQresultErrorField(result_, PG_DIAG_SQLSTATE) : nullptr;
    return server_backend_parts::Refusal(message, state != nullptr ? state : "");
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

}  // namespace quelvo

#endif  // QUELVO_CORE_DB_SERVER_BACKEND_PARTS_H_
