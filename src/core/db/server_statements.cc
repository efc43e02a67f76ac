// ServerBackend's statements and reads: running one, several pipelined in a few round trips or
// a script, each bounded in time and run again once on a connection made anew; a document, many
// in one round trip, a collection by pages, a lookup by its index, and the server's clock.
//
// Single-threaded, as the whole backend: one thread uses it.
#include <libpq-fe.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/store_error.h"
#include "core/db/lookup_field.h"
#include "core/db/server_backend.h"
#include "core/db/server_backend_parts.h"
#include "core/db/server_schema.h"

namespace quelvo {

using namespace server_backend_parts;  // NOLINT(google-build-using-namespace)
                                       // parts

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

}  // namespace quelvo
