#include "core/store/collection_load.h"

#include "core/store/json.h"
#include "core/store/store_error.h"

namespace quelvo {

DocumentPtr parseStored(std::string_view path, std::string_view data) {
  try {
    return std::make_shared<const Document>(decodeDocument(data));
  } catch (const StoreError& e) {
    throw StoreError("invalid-argument",
                     "El documento guardado en " + std::string(path) + " está dañado: " + e.what());
  }
}

void CollectionLoad::readSome(StoreBackend& backend, std::optional<Clock::time_point> deadline) {
  if (done_) return;
  // The clock is read every few rows: a row takes microseconds, a part milliseconds.
  constexpr int kRowsBetweenClockReads = 32;
  int rowsLeft = kRowsBetweenClockReads;
  bool stopped = false;
  const size_t idStart = collectionPath_.size() + 1;
  backend.scan(
      collectionPath_, cursor_,
      [&](int64_t sequence, std::string_view path, std::string_view data) {
        if (deadline && --rowsLeft == 0) {
          rowsLeft = kRowsBetweenClockReads;
          if (Clock::now() >= *deadline) {
            stopped = true;
            return false;
          }
        }
        DocumentPtr document = parseStored(path, data);
        documents_.push_back({sequence, std::string(path.substr(idStart)), std::move(document)});
        cursor_.assign(path);
        return true;
      });
  done_ = !stopped;
}

std::unique_ptr<Collection> CollectionLoad::finish(const std::vector<std::string>& indexedFields) {
  return Collection::resident(std::move(documents_), indexedFields);
}

}  // namespace quelvo
