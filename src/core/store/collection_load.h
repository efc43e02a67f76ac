// CollectionLoad: one collection being read from a backend into documents, a part at a time.
// Rows stream straight from the backend's buffers into parsed documents; the read can stop at a
// deadline and go on later from the last path it read, each part on its own, so the store can
// spread a large collection over idle moments. A load that is resumed later is only whole if
// nothing wrote to its collection in between: the store finishes a load before it lets a write
// to that collection through. Single-threaded.
#ifndef QUELVO_CORE_STORE_COLLECTION_LOAD_H_
#define QUELVO_CORE_STORE_COLLECTION_LOAD_H_

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/collection.h"
#include "core/store/store_backend.h"

namespace quelvo {

class CollectionLoad {
 public:
  using Clock = std::chrono::steady_clock;

  explicit CollectionLoad(std::string collectionPath)
      : collectionPath_(std::move(collectionPath)) {}

  const std::string& collectionPath() const { return collectionPath_; }
  bool done() const { return done_; }

  // Reads on from where the last part stopped, until the end of the collection or past
  // `deadline`. Throws the backend's failures, and StoreError("invalid-argument", …) naming the
  // path of a row whose text is not a JSON object; the load can then be tried again.
  void readSome(StoreBackend& backend, std::optional<Clock::time_point> deadline);
  // The resident collection of what was read (the load must be done).
  std::unique_ptr<Collection> finish(const std::vector<std::string>& indexedFields);

 private:
  std::string collectionPath_;
  std::string cursor_;  // the last path read; empty before the first
  std::vector<LoadedDoc> documents_;
  bool done_ = false;
};

// The stored document `data` of `path`, parsed. Throws StoreError("invalid-argument", …) naming
// the path when the text is not a JSON object.
DocumentPtr parseStored(std::string_view path, std::string_view data);

}  // namespace quelvo

#endif  // QUELVO_CORE_STORE_COLLECTION_LOAD_H_
