// CollectionLoad: one collection being read from a backend, a part at a time. Rows stream from
// the backend's buffers into the collection as their stored text, each checked to be a JSON
// object and its index keys read on the way; the documents are parsed when first read. The read
// can stop at a deadline and go on later from the last path it read, each part on its own, so
// the store can spread a large collection over idle moments. A load that is resumed later is
// only whole if nothing wrote to its collection in between: the store finishes a load before it
// lets a write to that collection through. Single-threaded.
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

  // Loads `collectionPath` with an equality index on each of `indexedFields`.
  CollectionLoad(std::string collectionPath, const std::vector<std::string>& indexedFields);

  const std::string& collectionPath() const { return collectionPath_; }
  bool done() const { return done_; }

  // Reads on from where the last part stopped, until the end of the collection or past
  // `deadline`. Throws the backend's failures, and StoreError("invalid-argument", …) naming the
  // path of a row whose text is not a JSON object; the load can then be tried again.
  void readSome(StoreBackend& backend, std::optional<Clock::time_point> deadline);
  // The resident collection of what was read (the load must be done).
  std::unique_ptr<Collection> finish();

 private:
  std::string collectionPath_;
  std::unique_ptr<Collection> collection_;
  std::vector<std::vector<std::string>> indexPaths_;
  std::vector<std::optional<std::string_view>> keys_;  // per row, reused
  std::string cursor_;                                 // the last path read; empty before the first
  bool done_ = false;
};

}  // namespace quelvo

#endif  // QUELVO_CORE_STORE_COLLECTION_LOAD_H_
