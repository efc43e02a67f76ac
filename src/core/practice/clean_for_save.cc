/*
 * Copies a record recursively: cleanForSave drops the empty texts of a map, and cleanValue hands
 * nested maps back to it.
 */
#include "core/practice/clean_for_save.h"

namespace quelvo::practice {
namespace {

Value cleanValue(const Value& value) {
  if (value.isMap()) return cleanForSave(value.asMap());
  if (value.isArray()) {
    Array out;
    out.reserve(value.asArray().size());
    // Blank elements stay, so positions do not shift: ["", "a"] keeps both.
    for (const Value& element : value.asArray()) out.push_back(cleanValue(element));
    return out;
  }
  return value;
}

bool isEmptyText(const Value& value) { return value.isString() && value.asString().empty(); }

}  // namespace

Map cleanForSave(const Map& record) {
  Map out;
  out.reserve(record.size());
  for (const auto& [field, value] : record) {
    if (isEmptyText(value)) continue;
    out.appendUnique(field, cleanValue(value));
  }
  return out;
}

}  // namespace quelvo::practice
