/*
 * Holds one collection's documents in two places: entries loaded in bulk, in a vector sorted by
 * id, and entries put later, in a map. Loaded entries keep their stored text and are parsed on
 * first use. A separate list of pointers keeps the documents in sequence order, with a null where
 * one was erased. Loading means calling addLoaded in ascending id order and then finishLoading
 * once; the pointers it takes into the vector require that the vector does not grow afterwards.
 */
#include "core/store/collection.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "core/base/store_error.h"
#include "core/store/json.h"

namespace quelvo {
namespace {

// Loaded ids and texts are copied into blocks of this size (a larger text gets one of its own).
constexpr size_t kBlockBytes = size_t{1} << 20;

}  // namespace

DocumentPtr parseStored(std::string_view path, std::string_view data) {
  try {
    return std::make_shared<const Document>(decodeDocument(data));
  } catch (const StoreError& e) {
    // Rethrown with the path, so that the message says which document is damaged.
    throw StoreError("invalid-argument",
                     "El documento guardado en " + std::string(path) + " está dañado: " + e.what());
  }
}

const Collection::Entry* Collection::entryOf(std::string_view id) const {
  if (!loaded_.empty()) {
    // Binary search, which depends on the strict id order addLoaded enforces. A removed entry does
    // not count, so an id erased and put again is found in added_.
    auto it = std::lower_bound(
        loaded_.begin(), loaded_.end(), id,
        [](const Entry& entry, std::string_view wanted) { return entry.id < wanted; });
    if (it != loaded_.end() && it->id == id && !it->removed) return &*it;
  }
  auto it = added_.find(id);
  return it == added_.end() ? nullptr : &it->second;
}

// The quotes make it match whole strings only: "ana" is not found inside "anabel". The searcher is
// built over quoted_, which must therefore be initialised first and stay unchanged.
Collection::TextFinder::TextFinder(std::string_view text)
    : quoted_('"' + std::string(text) + '"'), searcher_(quoted_.begin(), quoted_.end()) {}

bool Collection::TextFinder::mayHold(std::string_view stored) const {
  // JSON can spell the same text with escapes, which a plain search would miss, so such a document
  // stays a candidate.
  if (stored.find('\\') != std::string_view::npos) return true;
  return std::search(stored.begin(), stored.end(), searcher_) != stored.end();
}

// Fills the entry even though the method is const, so reading changes shared state. If parsing
// throws, the entry keeps its text and the next read tries again.
const DocumentPtr& Collection::parsed(const Entry& entry) const {
  if (!entry.document) {
    entry.document = parseStored(path_ + '/' + std::string(entry.id), entry.text);
    entry.text = std::string_view();  // the parsed document is what is read from now on
  }
  return entry.document;
}

DocumentPtr Collection::find(std::string_view id) const {
  const Entry* entry = entryOf(id);
  return entry == nullptr ? nullptr : parsed(*entry);
}

void Collection::put(std::string_view id, DocumentPtr document) {
  Entry* entry = entryOf(id);
  // The old document is parsed only when an index needs its former values. The pointer stays good
  // because the entry's document is replaced only after the indexes are updated.
  const Map* before = entry != nullptr && !indexes_.empty() ? parsed(*entry).get() : nullptr;
  for (FieldIndex& index : indexes_) index.update(id, before, document.get());
  if (entry == nullptr) {
    auto [it, added] = added_.try_emplace(std::string(id));
    entry = &it->second;
    entry->id = it->first;
    entry->position = order_.size();
    // Before loading ends no order is kept, since finishLoading builds it afresh from the loaded
    // entries.
    if (resident_) order_.push_back(entry);
    ++size_;
  }
  entry->document = std::move(document);
  entry->text = std::string_view();
}

void Collection::erase(std::string_view id) {
  Entry* entry = entryOf(id);
  if (entry == nullptr) return;
  if (!indexes_.empty()) {
    const Map* before = parsed(*entry).get();
    for (FieldIndex& index : indexes_) index.update(id, before, nullptr);
  }
  if (resident_) {
    // Leaving a hole avoids shifting every later entry and its position.
    order_[entry->position] = nullptr;
    ++holes_;
  }
  --size_;
  // Whether the address lies inside the vector tells which of the two places holds the entry.
  if (entry >= loaded_.data() && entry < loaded_.data() + loaded_.size()) {
    // A loaded entry stays in place, marked, so the others keep their places.
    entry->removed = true;
    entry->document = nullptr;
    entry->text = std::string_view();
  } else {
    added_.erase(added_.find(id));
  }
  // Waits until more than half the places are holes: 51 of 100 triggers it, 40 of 100 does not.
  if (holes_ > 32 && holes_ > order_.size() / 2) compact();
}

void Collection::addIndex(const std::string& field) {
  for (const FieldIndex& index : indexes_) {
    if (index.field() == field) return;
  }
  FieldIndex& index = indexes_.emplace_back(field);
  // Documents already present are fed in as additions, with nothing before them, which parses
  // those still held as text.
  forEach([&](std::string_view id, const DocumentPtr& document) {
    index.update(id, nullptr, document.get());
  });
}

std::string_view Collection::keep(std::string_view text) {
  // Full blocks are never enlarged, because views already handed out point into them; the unused
  // tail is given up.
  if (blocks_.empty() || text.size() > blockSize_ - blockUsed_) {
    blockSize_ = std::max(kBlockBytes, text.size());
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(blockSize_));
    blockUsed_ = 0;
  }
  char* at = blocks_.back().get() + blockUsed_;
  std::memcpy(at, text.data(), text.size());
  blockUsed_ += text.size();
  return std::string_view(at, text.size());
}

void Collection::addLoaded(int64_t sequence, std::string_view id, std::string_view text,
                           const std::vector<std::optional<std::string_view>>& indexKeys) {
  // Ids are unique in a backend and come in order; anything else is not taken.
  if (!loaded_.empty() && loaded_.back().id >= id) return;
  Entry& entry = loaded_.emplace_back();
  entry.id = keep(id);
  entry.text = keep(text);
  sequences_.push_back(sequence);
  ++size_;
  // indexKeys runs parallel to indexes_ and must be at least as long; an absent key leaves the
  // document out of that index.
  for (size_t i = 0; i < indexes_.size(); ++i) {
    if (indexKeys[i]) indexes_[i].add(entry.id, *indexKeys[i]);
  }
}

void Collection::finishLoading() {
  std::vector<size_t> bySequence(loaded_.size());
  std::iota(bySequence.begin(), bySequence.end(), size_t{0});
  // Ids a, b, c with sequences 3, 1, 2 end up in the order b, c, a.
  std::sort(bySequence.begin(), bySequence.end(),
            [&](size_t a, size_t b) { return sequences_[a] < sequences_[b]; });
  order_.clear();
  order_.reserve(loaded_.size());
  for (size_t i : bySequence) {
    loaded_[i].position = order_.size();
    order_.push_back(&loaded_[i]);
  }
  // Swapping with an empty vector gives the memory back, which clear() would not.
  std::vector<int64_t>().swap(sequences_);
  resident_ = true;
}

void Collection::compact() {
  size_t kept = 0;
  for (Entry* entry : order_) {
    if (entry == nullptr) continue;
    // Positions change together with the places, or a later erase would blank another entry's
    // place.
    entry->position = kept;
    order_[kept++] = entry;
  }
  order_.resize(kept);
  holes_ = 0;
}

}  // namespace quelvo
