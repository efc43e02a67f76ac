// ServerBackend's change feed: the change rows after the last one this computer applied, pulled
// when the server's NOTIFY tells of another computer's commit, always checked against the
// server's identity so a restore sends memory to load again; where following starts after a
// load, and how old rows are trimmed.
//
// Single-threaded, as the whole backend: one thread uses it.
#include <libpq-fe.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/db/server_backend.h"
#include "core/db/server_backend_parts.h"
#include "core/db/server_schema.h"

namespace quelvo {

using namespace server_backend_parts;  // NOLINT(google-build-using-namespace)
                                       // parts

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

void ServerBackend::followFromNow() {
  followHorizon(run(server_schema::kHorizonSql, {}, false, kAnswerWithin));
}

void ServerBackend::followHorizon(const Result& horizon) {
  identity_ = std::string(horizon.text(0, 0));
  lastApplied_ = horizon.number(0, 1);
  anchor_ = std::string(horizon.text(0, 2));
  mustReload_ = false;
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

}  // namespace quelvo
