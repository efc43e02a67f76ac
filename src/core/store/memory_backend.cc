/*
 * Holds document rows in one path-ordered map and their sequence numbers in a second, and answers
 * reads by walking ranges of the first. Both maps must hold the same paths: putRow fills them
 * together, commit erases from them together, and scan relies on it. A pending failure message is
 * thrown once, before any row is touched.
 */
#include "core/store/memory_backend.h"

#include "core/base/store_error.h"

namespace quelvo {

// NOLINTNEXTLINE(performance-unnecessary-value-param): its texts are moved out, not copied
MemoryBackend::MemoryBackend(std::map<std::string, std::string> rows) {
  for (auto& [path, data] : rows) putRow(path, std::move(data));
}

void MemoryBackend::check() {
  if (loadFailure_) {
    // Moved out and reset before the throw, so the next call succeeds.
    std::string message = std::move(*loadFailure_);
    loadFailure_.reset();
    throw HostError(message);
  }
}

bool MemoryBackend::read(std::string_view path,
                         const std::function<void(std::string_view data)>& visit) {
  auto it = rows_.find(std::string(path));
  if (it == rows_.end()) return false;
  visit(it->second);
  return true;
}

void MemoryBackend::scan(std::string_view collectionPath, std::string_view after,
                         const RowVisitor& visit) {
  // The added slash keeps orgs2/x out of a scan of orgs.
  const std::string prefix = std::string(collectionPath) + '/';
  // A non-empty after is the full path of a row already seen; upper_bound resumes strictly past
  // it.
  auto it = after.empty() ? rows_.lower_bound(prefix) : rows_.upper_bound(std::string(after));
  for (; it != rows_.end() && it->first.starts_with(prefix); ++it) {
    if (it->first.find('/', prefix.size()) != std::string::npos) continue;  // deeper down
    if (!visit(sequences_.find(it->first)->second, it->first, it->second)) return;
  }
}

std::vector<std::string> MemoryBackend::pathsUnder(std::string_view prefix) {
  std::vector<std::string> out;
  for (auto it = rows_.lower_bound(std::string(prefix));
       it != rows_.end() && it->first.starts_with(prefix); ++it) {
    out.push_back(it->first);
  }
  return out;
}

void MemoryBackend::commit(const std::vector<Op>& ops) {
  if (failure_) {
    std::string message = std::move(*failure_);
    failure_.reset();
    throw HostError(message);
  }
  // Ops apply in order, so a later op on the same path wins.
  for (const Op& op : ops) {
    if (op.data) {
      putRow(op.path, *op.data);
    } else {
      rows_.erase(op.path);
      // Dropping the sequence too means a path created again gets a new, higher one.
      sequences_.erase(op.path);
    }
  }
  ++commitCount_;
  lastOps_ = ops;
}

std::vector<DocRow> MemoryBackend::load() {
  check();
  std::vector<DocRow> out;
  out.reserve(rows_.size());
  for (const auto& [path, data] : rows_) out.push_back({path, data});
  return out;
}

std::optional<std::string> MemoryBackend::row(const std::string& path) const {
  auto it = rows_.find(path);
  if (it == rows_.end()) return std::nullopt;
  return it->second;
}

void MemoryBackend::putRow(std::string path, std::string json) {
  // A new path sorts after every row in use, as a new SQLite rowid does.
  if (!sequences_.contains(path)) sequences_.emplace(path, ++lastSequence_);
  // The path is moved only here, after the sequence lookup has used it.
  rows_[std::move(path)] = std::move(json);
}

}  // namespace quelvo
