// StoreBackend: where the store keeps its documents between runs. `load` answers every stored
// row; `commit` applies a list of operations all or none. The rows are the host's wire records:
// a DocRow is a path and its JSON text; an Op with no data deletes its path.
// Implementations: LocalDb (the SQLite file) and MemoryBackend (tests). Single-threaded.
#ifndef QUELVO_CORE_STORE_STORE_BACKEND_H_
#define QUELVO_CORE_STORE_STORE_BACKEND_H_

#include <optional>
#include <string>
#include <vector>

namespace quelvo {

struct DocRow {
  std::string path;
  std::string data;
};

struct Op {
  std::string path;
  std::optional<std::string> data;  // absent: delete the row
};

class StoreBackend {
 public:
  virtual ~StoreBackend() = default;
  // Throws on failure (HostError with the message to show).
  virtual std::vector<DocRow> load() = 0;
  // Applies every op in order, or none; throws on failure.
  virtual void commit(const std::vector<Op>& ops) = 0;
};

}  // namespace quelvo

#endif  // QUELVO_CORE_STORE_STORE_BACKEND_H_
