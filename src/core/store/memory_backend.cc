#include "core/store/memory_backend.h"

#include "core/store/store_error.h"

namespace quelvo {

std::vector<DocRow> MemoryBackend::load() {
  if (loadFailure_) {
    std::string message = std::move(*loadFailure_);
    loadFailure_.reset();
    throw HostError(message);
  }
  std::vector<DocRow> out;
  out.reserve(rows_.size());
  for (const auto& [path, data] : rows_) out.push_back({path, data});
  return out;
}

void MemoryBackend::commit(const std::vector<Op>& ops) {
  if (failure_) {
    std::string message = std::move(*failure_);
    failure_.reset();
    throw HostError(message);
  }
  for (const Op& op : ops) {
    if (op.data) {
      rows_[op.path] = *op.data;
    } else {
      rows_.erase(op.path);
    }
  }
  ++commitCount_;
  lastOps_ = ops;
}

std::optional<std::string> MemoryBackend::row(const std::string& path) const {
  auto it = rows_.find(path);
  if (it == rows_.end()) return std::nullopt;
  return it->second;
}

}  // namespace quelvo
