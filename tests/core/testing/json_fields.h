// The fields a test is about, read out of a JSON text, so that an assertion names them and still
// holds when the object gains others: fieldsOf(json, {"name", "active"}) is
// {"name":"Sur","active":true}, in the order named, a field the object lacks left out. Of a
// list of objects it reads each one. valueFields does the same with a value already read, and
// answerFields with the value a command answered, {"ok": …}; any other reply comes back whole,
// so a failing assertion shows it.
// Header-only; needs only store/.
#ifndef QUELVO_TESTS_CORE_TESTING_JSON_FIELDS_H_
#define QUELVO_TESTS_CORE_TESTING_JSON_FIELDS_H_

#include <initializer_list>
#include <string>
#include <string_view>

#include "core/base/store_error.h"
#include "core/store/json.h"

namespace quelvo::testing {

inline Value pickFields(const Value& value, std::initializer_list<std::string_view> names) {
  if (value.isArray()) {
    Array picked;
    for (const Value& item : value.asArray()) picked.push_back(pickFields(item, names));
    return picked;
  }
  if (!value.isMap()) return value;
  Map picked;
  for (std::string_view name : names) {
    if (const Value* field = value.asMap().find(name)) picked.set(std::string(name), *field);
  }
  return picked;
}

inline std::string fieldsOf(std::string_view json, std::initializer_list<std::string_view> names) {
  return encodeValue(pickFields(decodeValue(json), names));
}

inline std::string valueFields(const Value& value, std::initializer_list<std::string_view> names) {
  return encodeValue(pickFields(value, names));
}

inline std::string answerFields(std::string_view reply,
                                std::initializer_list<std::string_view> names) {
  try {
    const Map decoded = decodeDocument(reply);
    const Value* answer = decoded.find("ok");
    if (answer == nullptr || decoded.size() != 1) return std::string(reply);
    return encodeValue(pickFields(*answer, names));
  } catch (const StoreError&) {
    return std::string(reply);
  }
}

}  // namespace quelvo::testing

#endif  // QUELVO_TESTS_CORE_TESTING_JSON_FIELDS_H_
