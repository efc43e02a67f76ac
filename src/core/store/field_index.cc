/*
 * Keeps document ids grouped by the text of one field and picks the smallest group that can serve
 * a query. update compares the field's text before and after a write and moves the id between
 * groups, while add takes a key already read from stored text. narrowestGroup only looks groups up
 * through idsWith.
 */
#include "core/store/field_index.h"

namespace quelvo {

FieldIndex::FieldIndex(std::string field)
    : field_(std::move(field)), names_(splitFieldPath(field_)) {}

const std::string* FieldIndex::keyOf(const Map* document) const {
  if (document == nullptr) return nullptr;
  const Value* value = fieldValue(*document, names_);
  return value != nullptr && value->isString() ? &value->asString() : nullptr;
}

void FieldIndex::update(std::string_view id, const Map* before, const Map* after) {
  const std::string* was = keyOf(before);
  const std::string* is = keyOf(after);
  if (was != nullptr && is != nullptr && *was == *is) return;  // most writes keep the field
  if (was != nullptr) {
    auto group = groups_.find(*was);
    if (group != groups_.end()) {
      auto member = group->second.find(id);
      if (member != group->second.end()) group->second.erase(member);
      // Dropping emptied groups keeps groups_ from growing with every text the field ever held.
      if (group->second.empty()) groups_.erase(group);
    }
  }
  if (is != nullptr) groups_[*is].emplace(id);
}

void FieldIndex::add(std::string_view id, std::string_view key) {
  auto group = groups_.find(key);
  if (group == groups_.end()) group = groups_.emplace(std::string(key), Ids()).first;
  group->second.emplace(id);
}

const FieldIndex::Ids& FieldIndex::idsWith(std::string_view text) const {
  // One shared empty set, so the returned reference stays valid when no group matches.
  static const Ids kNone;
  auto group = groups_.find(text);
  return group == groups_.end() ? kNone : group->second;
}

const FieldIndex::Ids* narrowestGroup(const std::vector<FieldIndex>& indexes,
                                      const QuerySpec& spec) {
  const FieldIndex::Ids* narrowest = nullptr;
  for (const Filter& filter : spec.filters) {
    if (filter.op != "==" || !filter.value.isString()) continue;
    for (const FieldIndex& index : indexes) {
      if (index.field() != filter.field) continue;
      const FieldIndex::Ids& ids = index.idsWith(filter.value.asString());
      // With groups of 40 and 3 ids the 3 win; an empty group beats both, as no document can
      // match. The pointer leads into the index, so an update that erases the group invalidates
      // it.
      if (narrowest == nullptr || ids.size() < narrowest->size()) narrowest = &ids;
    }
  }
  return narrowest;
}

}  // namespace quelvo
