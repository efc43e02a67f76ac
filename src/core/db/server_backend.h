// ServerBackend: the practice's documents on a PostgreSQL server shared by several computers,
// through libpq. Each computer's store keeps its documents in memory as with the local file;
// this backend makes every commit one server transaction that holds the practice's commit lock
// (a transaction-scoped advisory lock), so commits from all computers take turns exactly as
// commits on one computer do. Every commit appends one change row per written path, numbered by
// a growing sequence, and sends a NOTIFY; the others LISTEN and pull the rows after the last one
// they applied.
//
// Without a connection every write is refused with kNoServerMessage and nothing is kept to send
// later; a read of what memory does not hold fails. The connection is tried again by
// beginCommit and by reconnect. Connection parameters are libpq's keywords and values, never
// SQL text, and every statement passes its values as parameters.
//
// Single-threaded: each one is used by one thread (the host's main thread; the day's copy makes
// one of its own on its thread).
#ifndef QUELVO_CORE_DB_SERVER_BACKEND_H_
#define QUELVO_CORE_DB_SERVER_BACKEND_H_

#include <chrono>
#include <cstdint>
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
// "sslmode", "sslrootcert"; "dbname" may hold a whole postgresql:// address). Keywords left out
// come from libpq's environment variables (PGHOST and the others).
using ServerParams = std::vector<std::pair<std::string, std::string>>;

class ServerBackend final : public StoreBackend {
 public:
  static constexpr const char* kNoServerMessage =
      "No hay conexión con el servidor del consultorio; no se guardó nada.";
  static constexpr const char* kNoServerReadMessage =
      "No hay conexión con el servidor del consultorio.";

  // Connects at once; a failure leaves it disconnected (check and writes then throw).
  explicit ServerBackend(ServerParams params);
  ~ServerBackend() override;
  ServerBackend(const ServerBackend&) = delete;
  ServerBackend& operator=(const ServerBackend&) = delete;

  // Connects (creating the tables when the database has none) or throws the reason.
  void check() override;
  bool read(std::string_view path,
            const std::function<void(std::string_view data)>& visit) override;
  void scan(std::string_view collectionPath, std::string_view after,
            const RowVisitor& visit) override;
  std::vector<std::string> pathsUnder(std::string_view prefix) override;
  // The lookup is an index of the server's over the field's text in the collection's rows,
  // made once by the first computer that asks.
  void keepLookup(std::string_view collectionPath, std::string_view field) override;
  void scanEqual(std::string_view collectionPath, std::string_view field, std::string_view text,
                 const RowVisitor& visit) override;
  // Inside a commit section, writes and commits its transaction; called alone, runs one of its
  // own under the lock.
  void commit(const std::vector<Op>& ops) override;
  // With `mayGuess`, when no change by another computer has been heard of, answers nothing and
  // takes no lock: the commit then takes the lock, checks that no change row or restore came
  // after the last one applied, and writes, in one round trip (SectionOutdated when one did).
  std::vector<Op> beginCommit(bool mayGuess) override;
  void endCommit() override;
  std::vector<Op> pull() override;
  // The server's clock (clock_timestamp()), one round trip.
  std::optional<int64_t> keeperClockMillis() override;

  bool connected() const;
  // Tries to connect when it is not, waiting for the answer (at most a few seconds); answers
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
  // under the commit lock, and starts a new generation of the data: every other computer then
  // loads again (mustReload) instead of applying changes. A failure leaves the server as it was.
  void replaceAll(const std::vector<DocRow>& rows);
  // Change rows are kept for a week, so a computer away for less catches up; and never more
  // than the newest 100 000, so the table stays small whatever the pace of the practice.
  static constexpr std::chrono::seconds kChangesKeptFor = std::chrono::hours(24 * 7);
  static constexpr int64_t kChangesKept = 100000;
  // Deletes the change rows older than `maxAge` and those beyond the newest `keepNewest`; a
  // computer that had not applied them loads again.
  void trimChanges(std::chrono::seconds maxAge = kChangesKeptFor,
                   int64_t keepNewest = kChangesKept);
  // Whether change rows can no longer bring this computer up to the server (a restore, or the
  // rows it lacks trimmed away): pulls answer nothing and commit sections throw kReloadMessage
  // until its store is loaded again, after followFromNow.
  bool mustReload() const { return mustReload_; }
  // Follows the server from what it holds now, for a store about to load every document.
  void followFromNow();
  // What the person asked to connect to, for the screens: a connection parameter's value, or
  // empty. Never the password.
  std::string place(std::string_view keyword) const;
  // The error text of the last failed connection attempt, for the person setting it up.
  const std::string& lastConnectError() const { return lastConnectError_; }

 private:
  class Result;
  struct KeptPage;
  // One statement and its parameters, for runTogether; a statement with a name is prepared
  // under it once per connection.
  struct Statement {
    const char* name;
    const char* sql;
    std::vector<std::string> params;
  };

  bool connect();
  void disconnect();
  // Throws SectionOutdated inside a section begun without the lock.
  void readingFromServer() const;
  pg_conn* startConnection(bool wait);
  // Keeps libpq's reason for the failed attempt `conn` (on one line) and frees it.
  void noteConnectFailure(pg_conn* conn);
  // A fresh connection's tables, LISTEN and starting point; false (disconnected) on failure.
  bool setUp();
  void createTables();
  // Runs `sql` with its parameters (text format); throws on failure, kNoServerMessage or
  // kNoServerReadMessage (after `lost`) when the connection is gone.
  Result run(const char* sql, const std::vector<std::string>& params, bool writing);
  Result runOnce(const char* sql, const std::vector<std::string>& params, bool writing);
  // Runs `statements` in order, sending them without waiting for each answer (libpq's pipeline
  // mode), so they cost one round trip per hundred; answers their results. Stops at the first
  // failure and throws as run does.
  std::vector<Result> runTogether(const std::vector<Statement>& statements, bool writing);
  std::vector<Result> runTogetherOnce(const std::vector<Statement>& statements, bool writing);
  // Prepares the named statements not yet prepared on this connection.
  void prepare(const std::vector<Statement>& statements, const char* noServer);
  std::vector<Op> changesSinceLast();
  // The ops of a kChangesSql answer; moves the last applied sequence past them. An answer
  // saying change rows cannot bring memory up to the server sets mustReload, and inside a
  // transaction throws kReloadMessage.
  std::vector<Op> takeChanges(const Result& result);
  // Inserts `rows` into an emptied document table, inside a transaction holding the lock,
  // numbered in their order.
  void insertInOrder(const std::vector<DocRow>& rows);
  // After a whole practice was written, so pages are read by the index at once.
  void analyzeDocuments();

  ServerParams params_;
  pg_conn* conn_ = nullptr;
  pg_conn* pending_ = nullptr;  // an attempt reconnectWithoutWaiting started
  std::chrono::steady_clock::time_point pendingSince_;
  bool inTransaction_ = false;
  bool connecting_ = false;
  bool pulledInTransaction_ = false;
  bool guessing_ = false;  // a section begun without the lock; its commit checks under it
  bool news_ = false;
  std::vector<std::string> prepared_;  // statement names prepared on this connection
  std::vector<std::string> lookups_;   // the lookups known made on the server
  std::unique_ptr<KeptPage> kept_;
  int64_t lastApplied_ = -1;  // -1: not yet known (set on the first connection)
  int64_t generation_ = -1;   // of the data memory holds; set with lastApplied_
  bool mustReload_ = false;
  std::string lastConnectError_;
};

}  // namespace quelvo

#endif  // QUELVO_CORE_DB_SERVER_BACKEND_H_
