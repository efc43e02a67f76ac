/*
 * Streams a collection's rows from the backend into a Collection as text, in parts that a deadline
 * can cut short. The constructor sets up the indexes, readSome is repeated until done, and finish
 * then hands the collection over. The cursor carries the position between parts.
 */
#include "core/store/collection_load.h"

#include "core/base/store_error.h"
#include "core/store/json.h"
#include "core/store/paths.h"

namespace quelvo {

CollectionLoad::CollectionLoad(std::string collectionPath,
                               const std::vector<std::string>& indexedFields)
    : collectionPath_(std::move(collectionPath)),
      collection_(std::make_unique<Collection>(collectionPath_)) {
  // Both lists grow in step, so key i of a row belongs to index i.
  for (const std::string& field : indexedFields) {
    collection_->startIndex(field);
    indexPaths_.push_back(splitFieldPath(field));
  }
}

void CollectionLoad::readSome(StoreBackend& backend, std::optional<Clock::time_point> deadline) {
  if (done_) return;
  // The clock is read every few rows: a row takes microseconds, a part milliseconds.
  constexpr int kRowsBetweenClockReads = 32;
  int rowsLeft = kRowsBetweenClockReads;
  bool stopped = false;
  // Skips the collection path and its slash: for "a/b", idStart is 4 and "a/b/x" gives "x".
  const size_t idStart = collectionPath().size() + 1;
  backend.scan(collectionPath(), cursor_,
               [&](int64_t sequence, std::string_view path, std::string_view data) {
                 // The 32nd row is refused before it is added, so the next part starts with it;
                 // even a deadline already past lets 31 rows in.
                 if (deadline && --rowsLeft == 0) {
                   rowsLeft = kRowsBetweenClockReads;
                   if (Clock::now() >= *deadline) {
                     stopped = true;
                     return false;
                   }
                 }
                 keys_.assign(indexPaths_.size(), std::nullopt);
                 try {
                   scanTextFields(data, indexPaths_,
                                  [&](size_t field, std::string_view key) { keys_[field] = key; });
                 } catch (const StoreError& e) {
                   throw StoreError("invalid-argument", "El documento guardado en " +
                                                            std::string(path) +
                                                            " está dañado: " + e.what());
                 }
                 collection_->addLoaded(sequence, path.substr(idStart), data, keys_);
                 // Moves on only once the row is added, so a row that throws is read again on a
                 // retry.
                 cursor_.assign(path);
                 return true;
               });
  done_ = !stopped;
}

std::unique_ptr<Collection> CollectionLoad::finish() {
  collection_->finishLoading();
  // Leaves collection_ null, so this can be called only once.
  return std::move(collection_);
}

}  // namespace quelvo
