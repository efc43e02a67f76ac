// MemoryBackend: a StoreBackend that keeps its rows in a map, for tests and for running without
// a database file. Nothing it holds outlives it. A new row's sequence is one more than any given
// before, kept when the row is rewritten. It counts commits and can be
// told to fail the next one, so tests can check that a failed commit leaves everything as it
// was. Single-threaded.
#ifndef QUELVO_CORE_STORE_MEMORY_BACKEND_H_
#define QUELVO_CORE_STORE_MEMORY_BACKEND_H_

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/store/store_backend.h"

namespace quelvo {

class MemoryBackend final : public StoreBackend {
 public:
  MemoryBackend() = default;
  // Starts with these rows (path to JSON text), in path order.
  explicit MemoryBackend(std::map<std::string, std::string> rows);

  // Throws the HostError set by failNextLoad, once.
  void check() override;
  bool read(std::string_view path,
            const std::function<void(std::string_view data)>& visit) override;
  void scan(std::string_view collectionPath, std::string_view after,
            const RowVisitor& visit) override;
  std::vector<std::string> pathsUnder(std::string_view prefix) override;
  // Removes the row for an op without data, stores the text otherwise; throws the HostError set
  // by failNextCommit (and applies nothing) when one is pending.
  void commit(const std::vector<Op>& ops) override;

  // Every row in path order; throws like check.
  std::vector<DocRow> load();
  const std::map<std::string, std::string>& rows() const { return rows_; }
  // The stored text of `path`, or nothing.
  std::optional<std::string> row(const std::string& path) const;
  void putRow(std::string path, std::string json);

  // Calls to commit that reached the rows (failed ones are not counted).
  int commitCount() const { return commitCount_; }
  // The ops of the last successful commit.
  const std::vector<Op>& lastOps() const { return lastOps_; }
  // The next commit throws HostError(message) without applying anything.
  void failNextCommit(std::string message) { failure_ = std::move(message); }
  // The next check (the store's open) or load throws HostError(message).
  void failNextLoad(std::string message) { loadFailure_ = std::move(message); }

 private:
  std::map<std::string, std::string> rows_;
  std::map<std::string, int64_t, std::less<>> sequences_;
  int64_t lastSequence_ = 0;
  int commitCount_ = 0;
  std::vector<Op> lastOps_;
  std::optional<std::string> failure_;
  std::optional<std::string> loadFailure_;
};

}  // namespace quelvo

#endif  // QUELVO_CORE_STORE_MEMORY_BACKEND_H_
