// ServerBackend's commit protocol: a section begins by bringing in what others committed, and
// its commit is one call of quelvo_commit under the practice's lock, which writes only when
// nobody committed since and every document is where memory had it; a commit whose answer was
// lost is asked about by its id, and never applied twice.
//
// Single-threaded, as the whole backend: one thread uses it.
#include <libpq-fe.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/base/random_ids.h"
#include "core/base/store_error.h"
#include "core/db/server_backend.h"
#include "core/db/server_backend_parts.h"
#include "core/db/server_schema.h"

namespace quelvo {

using namespace server_backend_parts;  // NOLINT(google-build-using-namespace)
                                       // parts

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

}  // namespace quelvo
