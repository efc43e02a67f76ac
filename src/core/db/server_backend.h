// ServerBackend: the practice's documents on a PostgreSQL server shared by several computers,
// through libpq. Each computer's store keeps its documents in memory as with the local file;
// this backend makes every commit one call of a server function that takes the practice's
// commit lock, checks that nobody committed since what this computer's memory holds, writes,
// and lets the lock go, all inside the server (core/db/server_schema.h): the lock is never held
// while the server waits for a computer, and commits from all computers take turns exactly as
// commits on one computer do. A section that turns out outdated is run again by the store once
// the changes are in (SectionOutdated). Every commit appends one change row per written path,
// numbered by a growing sequence and marked with the commit's own id, and sends a NOTIFY; the
// others LISTEN and pull the rows after the last one they applied, each pull also checking that
// the server still holds the data this computer follows (its identity and the last change row
// applied), so a restore of any kind sends the computer to load again before it writes.
//
// Nothing waits on the server for long: every answer is awaited for at most a few seconds (the
// connection's own TCP settings give up about as soon), a silent link is noticed by a heartbeat,
// and connecting never blocks a caller that polls. Without a connection every write is refused
// with kNoServerMessage and nothing is kept to send later; a read of what memory does not hold
// fails. When the answer to a commit is lost, the commit is asked about again with its id once
// the server answers (the server never applies one id twice): within the commit when that is
// soon, otherwise later (settleLostCommit), and until then the commit fails with
// kUnknownOutcomeMessage. Connection parameters are libpq's keywords and values, never SQL
// text, and every statement passes its values as parameters.
//
// One class in five files, a part each: the connection and its waits (server_backend.cc), the
// statements and reads (server_statements.cc), the commit protocol (server_commits.cc), the
// change feed (server_changes.cc) and the work on a whole practice (server_bulk.cc), sharing
// server_backend_parts.h.
//
// Single-threaded: each one is used by one thread (the core's; the day's copy makes one of its
// own on its thread).
#ifndef QUELVO_CORE_DB_SERVER_BACKEND_H_
#define QUELVO_CORE_DB_SERVER_BACKEND_H_

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/store/store_backend.h"

struct pg_conn;
struct pg_result;

namespace quelvo {

// libpq connection keywords and their values ("host", "port", "dbname", "user", "password",
// "sslmode", "sslrootcert"); a "dbname" is only a database's name. Keywords left out
// come from libpq's environment variables (PGHOST and the others).
using ServerParams = std::vector<std::pair<std::string, std::string>>;

// How a ServerBackend connects.
struct ServerConnecting {
  // Connect in the constructor, waiting for it as `wait` allows.
  bool atOnce = true;
  // How long an operation that needs a connection and finds none waits for one. A host that
  // connects by polling (reconnectWithoutWaiting) gives 0: its operations then fail at once.
  std::chrono::milliseconds wait{3000};
};

// What became of a commit whose answer was lost, once the server told.
struct LostCommitOutcome {
  bool saved = false;
  int64_t atMillis = 0;  // when the commit was sent, by the system clock
};

class ServerBackend final : public StoreBackend {
 public:
  static constexpr const char* kNoServerMessage =
      "No hay conexión con el servidor del consultorio; no se guardó nada.";
  static constexpr const char* kNoServerReadMessage =
      "No hay conexión con el servidor del consultorio.";
  static constexpr const char* kUnknownOutcomeMessage =
      "Se cortó la conexión con el servidor del consultorio antes de su respuesta: todavía no se "
      "sabe si se guardó. Apenas el servidor responda, Quelvo te avisa si se guardó o no.";
  static constexpr const char* kBusyMessage =
      "El servidor del consultorio está ocupado con otro cambio; no se guardó nada. Probá de "
      "nuevo.";

  explicit ServerBackend(ServerParams params, ServerConnecting connecting = {});
  ~ServerBackend() override;
  ServerBackend(const ServerBackend&) = delete;
  ServerBackend& operator=(const ServerBackend&) = delete;

  // Connects (setting up the server when it has nothing of ours) or throws the reason; waits
  // for a connection at least a second and a half.
  void check() override;
  bool read(std::string_view path,
            const std::function<void(std::string_view data)>& visit) override;
  // One round trip for all of them.
  void readMany(
      const std::vector<std::string>& paths,
      const std::function<void(std::string_view path, std::string_view data)>& visit) override;
  bool checksCreates() const override { return true; }
  void scan(std::string_view collectionPath, std::string_view after,
            const RowVisitor& visit) override;
  std::vector<std::string> pathsUnder(std::string_view prefix) override;
  // The lookup is an index of the server's over the field's text in the collection's rows,
  // made once by the first computer that asks.
  void keepLookup(std::string_view collectionPath, std::string_view field) override;
  void scanEqual(std::string_view collectionPath, std::string_view field, std::string_view text,
                 const RowVisitor& visit) override;
  // Inside a commit section: one call that writes only when nobody committed since memory's
  // state (SectionOutdated otherwise) and every document is where memory had it. Called alone:
  // writes without checking.
  void commit(const std::vector<Op>& ops) override;
  // Brings the changes others made first when told of some (or always, without `mayGuess`);
  // takes no lock. Throws kReloadMessage when memory can no longer be brought up to date.
  std::vector<Op> beginCommit(bool mayGuess) override;
  void endCommit() override;
  std::vector<Op> pull() override;
  // The server's clock (clock_timestamp()), one round trip.
  std::optional<int64_t> keeperClockMillis() override;

  bool connected() const;
  // Connects when it is not, waiting as the constructor's `connecting.wait` allows; answers
  // whether it is.
  bool reconnect();
  // The same without ever waiting, for a caller that polls (the host's timer): each call starts
  // an attempt or advances the one under way; answers whether it is connected.
  bool reconnectWithoutWaiting();
  // Whether an attempt of reconnectWithoutWaiting is under way.
  bool connecting() const { return pending_ != nullptr; }
  // Reads what the server sent without waiting; answers whether another computer committed
  // since the last call (or the connection came back), so a pull has something to answer.
  // Notices a lost connection.
  bool hasNews();
  // For a caller that polls: asks the server now and then whether it is there when nothing else
  // has passed on the connection lately, and drops a connection whose server has not answered
  // in time, so a link gone silent is noticed within a few seconds. Never waits.
  void heartbeat();
  // A commit whose answer was lost (kUnknownOutcomeMessage) and that the server has not yet been
  // asked about; with a connection, asks it (one round trip) and answers what it said, once.
  // Nothing when there is no such commit, or no answer yet.
  std::optional<LostCommitOutcome> settleLostCommit();

  static constexpr const char* kNotEmptyMessage =
      "El servidor ya tiene los datos de un consultorio; no se pasó nada.";
  // Whether the server holds no document at all.
  bool empty();
  // Stores `rows` (a whole practice) in one transaction, when the server holds no document;
  // otherwise throws HostError(kNotEmptyMessage) and writes nothing.
  void moveInto(const std::vector<DocRow>& rows);
  // Every document, in the order their paths first appeared, as one consistent read.
  std::vector<DocRow> loadAll();
  // Once per `day` across every computer sharing the server: under a lock of its own, when no
  // computer has marked `day` done and the server holds documents, calls `write` with every
  // document and marks the day done in the same transaction, so a `write` that throws (which
  // is passed on) leaves the day to the next computer. Answers whether `write` ran.
  bool writeOnceForDay(const std::string& day,
                       const std::function<void(const std::vector<DocRow>&)>& write);
  static constexpr const char* kReloadMessage =
      "Esta computadora tiene que volver a cargar los datos del consultorio (se restauró una "
      "copia, o estuvo mucho tiempo sin conexión); no se guardó nada.";
  // Replaces every document with `rows` (a whole practice, in their order) in one transaction
  // and gives the data a new identity: every other computer then loads again (mustReload)
  // instead of applying changes. The rows reach the server first; the commit lock is held only
  // while the server swaps them in. A failure leaves the server as it was.
  void replaceAll(const std::vector<DocRow>& rows);
  // Change rows are kept for a week, so a computer away for less catches up; and never more
  // than the newest 100 000, so the table stays small whatever the pace of the practice.
  static constexpr std::chrono::seconds kChangesKeptFor = std::chrono::hours(24 * 7);
  static constexpr int64_t kChangesKept = 100000;
  // Deletes the change rows older than `maxAge` and those beyond the newest `keepNewest`; a
  // computer that had not applied them loads again.
  void trimChanges(std::chrono::seconds maxAge = kChangesKeptFor,
                   int64_t keepNewest = kChangesKept);
  // Whether change rows can no longer bring this computer up to the server (a restore of any
  // kind, or the rows it lacks trimmed away): pulls answer nothing and commit sections throw
  // kReloadMessage until its store is loaded again, after followFromNow.
  bool mustReload() const { return mustReload_; }
  // Follows the server from what it holds now, for a store about to load every document.
  void followFromNow();
  // What the person asked to connect to, for the screens: a connection parameter's value, or
  // empty. Never the password.
  std::string place(std::string_view keyword) const;
  // The error text of the last failed connection attempt, for the person setting it up.
  const std::string& lastConnectError() const { return lastConnectError_; }
  // Whether the last attempt reached the server and was refused for a reason that trying again
  // does not mend (a certificate other than the accepted one, no TLS, the password, no such
  // database): lastConnectError is then the whole reason, in the person's words.
  bool refused() const { return refused_; }

 private:
  class Result;
  struct KeptPage;
  struct Sent;
  // One statement and its parameters, for runTogether; a statement with a name is prepared
  // under it once per connection.
  struct Statement {
    const char* name;
    const char* sql;
    std::vector<std::string> params;
  };
  using TimePoint = std::chrono::steady_clock::time_point;

  // ---- the connection ----
  pg_conn* startConnection();
  // Advances the attempt under way, if any, without waiting; answers whether it is connected.
  bool advanceAttempt();
  // Connects, waiting up to `wait` for the attempt under way or a new one.
  bool connectWithin(std::chrono::milliseconds wait);
  void disconnect();
  // Keeps libpq's reason for the failed attempt `conn` (on one line) and frees it.
  void noteConnectFailure(pg_conn* conn);
  // A fresh connection's tables, LISTEN and starting point; false (disconnected) on failure.
  bool setUp();

  // ---- waiting for the server, never long ----
  // Waits until the socket is readable (or writable, with `write`) or `deadline`; false then.
  bool waitSocket(bool write, TimePoint deadline) const;
  // Sends what libpq holds; throws LinkLost.
  void flushOut(TimePoint deadline);
  // The next result of what was sent (null once it has given them all); throws LinkLost.
  pg_result* nextResult(TimePoint deadline);
  // Waits for the heartbeat's answer when one is due, so the connection is free.
  void settleHeartbeat(TimePoint deadline);

  // ---- statements ----
  // Runs `sql` with its parameters (text format); throws the server's refusal, kNoServerMessage
  // or kNoServerReadMessage (after `writing`) when the connection is gone. A connection found
  // closed (the server restarted since the last statement) is made again once: nothing was
  // under way that could be lost.
  Result run(const char* sql, const std::vector<std::string>& params, bool writing,
             std::chrono::milliseconds within);
  // Runs `statements` in order, sending them without waiting for each answer (libpq's pipeline
  // mode), so they cost one round trip per hundred; answers their results. Stops at the first
  // failure and throws as run does.
  std::vector<Result> runTogether(const std::vector<Statement>& statements, bool writing,
                                  std::chrono::milliseconds within);
  std::vector<Result> runTogetherOnce(const std::vector<Statement>& statements,
                                      std::chrono::milliseconds within);
  // Runs a script of statements without parameters as one transaction, in one message: a lock
  // it takes lives only while the server runs it. Answers the result of its last statement that
  // answered rows (or an empty one).
  Result runScript(const std::string& script, bool writing, std::chrono::milliseconds within);
  Result runScriptOnce(const std::string& script, std::chrono::milliseconds within);
  // Prepares the named statements not yet prepared on this connection.
  void prepare(const std::vector<Statement>& statements, TimePoint deadline);
  // Runs a read; inside a section also asks, in the same round trip, whether memory is still up
  // to date, and throws SectionOutdated when it is not.
  Result readRows(Statement statement, std::chrono::milliseconds within);

  // ---- following the others ----
  std::vector<Op> changesSinceLast();
  // The ops of a kChangesSql answer; moves the last applied change past them. An answer saying
  // change rows cannot bring memory up to the server sets mustReload.
  std::vector<Op> takeChanges(const Result& result);
  // One attempt of a commit: what the server answered, or LinkLost.
  struct CommitAnswer;
  CommitAnswer sendCommit(const std::string& commitId, const std::vector<Op>& ops, bool checked);
  // Asks whether the commit `commitId` landed; LinkLost when the server does not answer.
  bool landed(const std::string& commitId);
  // Asks the server about every lost commit; answers whether one of them landed. Throws
  // kNoServerMessage when it does not answer.
  bool settleLostCommits();
  // Writes `rows` into a temporary table of this session, numbered in their order.
  void stageRows(const std::vector<DocRow>& rows);
  // After a whole practice was written, so pages are read by the index at once.
  void analyzeDocuments();
  // Follows on from the server's horizon: its identity, last change row and anchor (kHorizonSql).
  void followHorizon(const Result& horizon);

  ServerParams params_;
  std::chrono::milliseconds connectWait_;
  pg_conn* conn_ = nullptr;
  pg_conn* pending_ = nullptr;  // an attempt under way
  TimePoint pendingSince_;
  bool pendingWantsWrite_ = true;  // what the attempt waits for on its socket
  bool inSection_ = false;
  bool inTransaction_ = false;  // an explicit transaction of writeOnceForDay
  bool news_ = false;
  bool settingUp_ = false;
  // The heartbeat: when something last came from the server, and when the question under way
  // (if any) was sent.
  TimePoint lastHeard_;
  std::optional<TimePoint> heartbeatSent_;
  std::vector<std::string> prepared_;  // statement names prepared on this connection
  std::vector<std::string> lookups_;   // the lookups known made on the server
  std::unique_ptr<KeptPage> kept_;
  // Where memory stands in the server's data: its identity, the last change row applied (-1:
  // not yet known, set on the first connection) and that row's commit id.
  std::string identity_;
  int64_t lastApplied_ = -1;
  std::string anchor_;  // empty for none
  bool mustReload_ = false;
  // Commits whose answer was lost, oldest first, until the server tells their fate; then what
  // it told, until settleLostCommit hands it out.
  struct LostCommit {
    std::string id;
    int64_t atMillis = 0;
  };
  std::deque<LostCommit> lost_;
  std::deque<LostCommitOutcome> settled_;
  std::string lastConnectError_;
  bool refused_ = false;
};

}  // namespace quelvo

#endif  // QUELVO_CORE_DB_SERVER_BACKEND_H_
