#include "core/store/collection.h"

#include <algorithm>

namespace quelvo {

std::unique_ptr<Collection> Collection::resident(std::vector<LoadedDoc> documents,
                                                 const std::vector<std::string>& indexedFields) {
  std::sort(documents.begin(), documents.end(),
            [](const LoadedDoc& a, const LoadedDoc& b) { return a.sequence < b.sequence; });
  auto collection = std::make_unique<Collection>();
  collection->resident_ = true;
  collection->ids_.reserve(documents.size());
  collection->order_.reserve(documents.size());
  for (LoadedDoc& loaded : documents) {
    const size_t position = collection->order_.size();
    auto [it, added] =
        collection->ids_.try_emplace(std::move(loaded.id), Slot{std::move(loaded.document), 0});
    // Ids are unique in a backend; a repeated one keeps its first place, as a rewrite would.
    if (added) {
      it->second.position = position;
      collection->order_.push_back(&*it);
    }
  }
  for (const std::string& field : indexedFields) collection->addIndex(field);
  return collection;
}

const DocumentPtr* Collection::find(std::string_view id) const {
  auto it = ids_.find(id);
  return it == ids_.end() ? nullptr : &it->second.document;
}

void Collection::put(std::string_view id, DocumentPtr document) {
  auto [it, added] = ids_.try_emplace(std::string(id), Slot{nullptr, order_.size()});
  for (FieldIndex& index : indexes_) index.update(id, it->second.document.get(), document.get());
  it->second.document = std::move(document);
  if (added && resident_) order_.push_back(&*it);
}

void Collection::erase(std::string_view id) {
  auto it = ids_.find(id);
  if (it == ids_.end()) return;
  for (FieldIndex& index : indexes_) index.update(id, it->second.document.get(), nullptr);
  if (resident_) {
    order_[it->second.position] = nullptr;
    ++holes_;
  }
  ids_.erase(it);
  if (holes_ > 32 && holes_ > order_.size() / 2) compact();
}

void Collection::addIndex(const std::string& field) {
  for (const FieldIndex& index : indexes_) {
    if (index.field() == field) return;
  }
  FieldIndex& index = indexes_.emplace_back(field);
  forEach([&](std::string_view id, const DocumentPtr& document) {
    index.update(id, nullptr, document.get());
  });
}

void Collection::compact() {
  size_t kept = 0;
  for (Ids::value_type* node : order_) {
    if (node == nullptr) continue;
    node->second.position = kept;
    order_[kept++] = node;
  }
  order_.resize(kept);
  holes_ = 0;
}

}  // namespace quelvo
