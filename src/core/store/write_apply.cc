/*
 * Turns write data into stored values, either whole (resolveValue, resolveMap) or by editing a
 * document in place (applyAtPath, mergeInto). The two editing routes meet in applyAtKey, which
 * erases the entry, applies a transform to the value already there, or stores resolved data. Whole
 * resolution walks a copy recursively and gives its transforms no current value. The caller passes
 * `now` down through every step, so all server timestamps of one call are equal.
 */
#include "core/store/write_apply.h"

#include <algorithm>

namespace quelvo {
namespace {

bool isDeleteTransform(const Value& v) {
  return v.isTransform() && v.asTransform().kind == FieldTransform::Kind::kDelete;
}

bool containsEqual(const Array& items, const Value& v) {
  return std::any_of(items.begin(), items.end(),
                     [&](const Value& item) { return valuesEqual(item, v); });
}

// Puts `value` (data or transform) at `key` of `target`, as an update of that one field.
void applyAtKey(Map& target, const std::string& key, const Value& value, const Timestamp& now) {
  if (isDeleteTransform(value)) {
    target.erase(key);
  } else if (value.isTransform()) {
    // The new value is complete before set touches the map, so the pointer from find is still
    // valid while it is read.
    target.set(key, applyTransform(value.asTransform(), target.find(key), now));
  } else {
    target.set(key, resolveValue(value, now));
  }
}

}  // namespace

namespace {

// Resolves `value` where it stands. Answers false when it is the delete transform, which the
// map holding it drops.
bool resolveInPlace(Value& value, const Timestamp& now) {
  switch (value.type()) {
    case Value::Type::kTransform:
      if (isDeleteTransform(value)) return false;
      // With no current value, an increment by 5 becomes 5 and an arrayRemove becomes an empty
      // array.
      value = applyTransform(value.asTransform(), nullptr, now);
      return true;
    case Value::Type::kArray:
      // A delete inside an array has nothing to remove; it stands as null, as the page's JSON
      // would have written the missing value.
      for (Value& item : value.asArray()) {
        if (!resolveInPlace(item, now)) item = Value();
      }
      return true;
    case Value::Type::kMap: {
      Map& map = value.asMap();
      // Keys are collected first because erasing during the loop would invalidate its iterators.
      std::vector<std::string> dropped;
      for (auto [key, item] : map) {
        if (!resolveInPlace(item, now)) dropped.push_back(key);
      }
      for (const std::string& key : dropped) map.erase(key);
      return true;
    }
    default:
      return true;
  }
}

}  // namespace

Value resolveValue(const Value& data, const Timestamp& now) {
  Value out = data;  // a copy shares the interned keys; only transforms need work
  // A delete transform as the whole value has no map to drop it from, so it becomes null.
  if (!resolveInPlace(out, now)) return Value();
  return out;
}

namespace {

bool valueHoldsTransform(const Value& value) {
  switch (value.type()) {
    case Value::Type::kTransform:
      return true;
    case Value::Type::kArray:
      return std::any_of(value.asArray().begin(), value.asArray().end(), valueHoldsTransform);
    case Value::Type::kMap:
      return holdsTransform(value.asMap());
    default:
      return false;
  }
}

}  // namespace

bool holdsTransform(const Map& data) {
  return std::any_of(data.begin(), data.end(),
                     [](const auto& entry) { return valueHoldsTransform(entry.second); });
}

Map resolveMap(const Map& data, const Timestamp& now) {
  Value out(data);
  // The answer can be ignored: it is false only for a delete transform, and `out` is a map.
  resolveInPlace(out, now);
  return std::move(out.asMap());
}

Value applyTransform(const FieldTransform& transform, const Value* current, const Timestamp& now) {
  switch (transform.kind) {
    case FieldTransform::Kind::kServerTimestamp:
      return now;
    case FieldTransform::Kind::kIncrement: {
      // A missing or non-numeric value counts as 0: incrementing "abc" by 3 stores 3.
      double base = current != nullptr && current->isNumber() ? current->asNumber() : 0;
      return base + transform.number;
    }
    case FieldTransform::Kind::kArrayUnion: {
      Array out = current != nullptr && current->isArray() ? current->asArray() : Array();
      for (const Value& item : transform.args) {
        // The check runs against the growing result, so repeats within args are added once: [1, 2]
        // with [2, 3, 3] gives [1, 2, 3].
        if (!containsEqual(out, item)) out.push_back(resolveValue(item, now));
      }
      return out;
    }
    case FieldTransform::Kind::kArrayRemove: {
      Array out;
      if (current != nullptr && current->isArray()) {
        for (const Value& item : current->asArray()) {
          // Every equal item goes, not just the first: [1, 2, 1] without [1] gives [2].
          if (!containsEqual(transform.args, item)) out.push_back(item);
        }
      }
      return out;
    }
    case FieldTransform::Kind::kDelete:
      break;
  }
  // applyAtKey and resolveInPlace handle delete before calling here.
  return Value();
}

void applyAtPath(Map& document, const FieldPath& names, const Value& value, const Timestamp& now) {
  if (names.empty()) return;
  Map* current = &document;
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    Value* entry = current->find(names[i]);
    // With {a: 5}, the names a, b and the value 1, the 5 gives way to an empty map and the result
    // is {a: {b: 1}}.
    if (entry == nullptr || !isPlainMap(*entry)) entry = &current->set(names[i], Map());
    current = &entry->asMap();
  }
  applyAtKey(*current, names.back(), value, now);
}

void mergeInto(Map& document, const Map& data, const Timestamp& now) {
  for (const auto& [key, value] : data) {
    if (!isPlainMap(value)) {
      applyAtKey(document, key, value, now);
      continue;
    }
    Value* entry = document.find(key);
    // An empty map in `data` still creates the key, but leaves an existing map's entries
    // untouched.
    if (entry == nullptr || !isPlainMap(*entry)) entry = &document.set(key, Map());
    mergeInto(entry->asMap(), value.asMap(), now);
  }
}

}  // namespace quelvo
