// ServerBackend's work on a whole practice: the move from a computer's file into an empty
// server, a restore that replaces every document, loading all at once and the day's copy; the
// rows are staged in a table of the session first, so the commit lock is held only while the
// server puts them in place.
//
// Single-threaded, as the whole backend: one thread uses it.
#include <libpq-fe.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/base/store_error.h"
#include "core/db/server_backend.h"
#include "core/db/server_backend_parts.h"
#include "core/db/server_schema.h"

namespace quelvo {

using namespace server_backend_parts;  // NOLINT(google-build-using-namespace)
                                       // parts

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
  followHorizon(horizon);
  analyzeDocuments();
}

}  // namespace quelvo
