// Reading the canonical JSON text (see json.h) through simdjson: documents and values decoded as
// JSON.parse reads them ({"__ts": n} back into a Timestamp), and a stored document's text fields
// found without building it. Thread-safe: each thread parses with its own parser.
#include <simdjson.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "core/base/store_error.h"
#include "core/store/json.h"

namespace quelvo {
namespace {

// Milliseconds beyond the range of JavaScript dates are not instants the program makes; such a
// {"__ts": n} stays a map, which encodes back to the same text.
constexpr double kMaxTimestampMillis = 8.64e15;

// {"__ts": number} within range, as the Timestamp it stands for. A repeated "__ts" is still a
// lone key once decoded (the last value wins, as in the page), so it is judged by its last value.
std::optional<Timestamp> asTimestamp(simdjson::dom::object object) {
  if (object.size() == 0) return std::nullopt;
  std::optional<simdjson::dom::element> last;
  for (simdjson::dom::key_value_pair field : object) {
    if (field.key != "__ts") return std::nullopt;
    last = field.value;
  }
  if (!last->is_number()) return std::nullopt;
  double millis = 0;
  if (last->get_double().get(millis) != simdjson::SUCCESS) return std::nullopt;
  if (std::fabs(millis) > kMaxTimestampMillis) return std::nullopt;
  return Timestamp::fromMillis(millis);
}

// A cheap fingerprint of a key, so duplicate keys (where JSON.parse keeps the last value at the
// first position) cost a linear search only when two keys look alike.
uint64_t keyBit(std::string_view key) {
  size_t h = key.size() * 31;
  if (!key.empty()) h += static_cast<unsigned char>(key.front()) * 7 + key.back();
  return uint64_t{1} << (h & 63);
}

Value fromElement(simdjson::dom::element element) {
  using simdjson::dom::element_type;
  switch (element.type()) {
    case element_type::ARRAY: {
      simdjson::dom::array array = element.get_array().value_unsafe();
      Array out;
      out.reserve(array.size());
      for (simdjson::dom::element item : array) out.push_back(fromElement(item));
      return Value(std::move(out));
    }
    case element_type::OBJECT: {
      simdjson::dom::object object = element.get_object().value_unsafe();
      if (std::optional<Timestamp> t = asTimestamp(object)) return Value(*t);
      Map out;
      out.reserve(object.size());
      uint64_t seen = 0;
      for (simdjson::dom::key_value_pair field : object) {
        uint64_t bit = keyBit(field.key);
        if ((seen & bit) != 0 && out.contains(field.key)) {
          out.set(std::string(field.key), fromElement(field.value));
        } else {
          out.appendUniqueView(field.key, fromElement(field.value));
        }
        seen |= bit;
      }
      return Value(std::move(out));
    }
    case element_type::INT64:
      return Value(static_cast<double>(element.get_int64().value_unsafe()));
    case element_type::UINT64:
      return Value(static_cast<double>(element.get_uint64().value_unsafe()));
    case element_type::DOUBLE:
      return Value(element.get_double().value_unsafe());
    case element_type::STRING:
      return Value(element.get_string().value_unsafe());
    case element_type::BOOL:
      return Value(element.get_bool().value_unsafe());
    case element_type::NULL_VALUE:
      return Value();
  }
  return Value();
}

// The parser keeps integers that do not fit 64 bits out; JavaScript reads them as doubles.
// Writing ".0" after every such literal (outside strings) makes the parser do the same.
std::string withLongIntegersAsDecimals(std::string_view json) {
  std::string out;
  out.reserve(json.size() + 16);
  bool inString = false;
  for (size_t i = 0; i < json.size(); ++i) {
    char c = json[i];
    if (inString) {
      out += c;
      if (c == '\\' && i + 1 < json.size()) {
        out += json[++i];
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
      out += c;
      continue;
    }
    if (c != '-' && (c < '0' || c > '9')) {
      out += c;
      continue;
    }
    size_t end = i;
    bool integral = true;
    while (end < json.size() &&
           std::string_view("-+0123456789.eE").find(json[end]) != std::string_view::npos) {
      if (json[end] == '.' || json[end] == 'e' || json[end] == 'E') integral = false;
      ++end;
    }
    out.append(json.substr(i, end - i));
    if (integral && end - i > 18) out += ".0";
    i = end - 1;
  }
  return out;
}

simdjson::dom::parser& threadParser() {
  thread_local simdjson::dom::parser parser;
  return parser;
}

// The parsed tree of `json`, in the thread's parser (valid until its next parse).
simdjson::dom::element parseTree(std::string_view json) {
  simdjson::dom::parser& parser = threadParser();
  simdjson::dom::element root;
  auto error = parser.parse(json.data(), json.size()).get(root);
  if (error == simdjson::NUMBER_ERROR) {
    const std::string rewritten = withLongIntegersAsDecimals(json);
    error = parser.parse(rewritten.data(), rewritten.size()).get(root);
  }
  if (error) {
    throw StoreError("invalid-argument", std::string("El texto no es JSON válido (") +
                                             simdjson::error_message(error) + ").");
  }
  return root;
}

Value parse(std::string_view json) { return fromElement(parseTree(json)); }

// The object `element` decodes to a map, or nothing: a lone {"__ts": n} is a Timestamp.
std::optional<simdjson::dom::object> asPlainObject(simdjson::dom::element element) {
  if (element.type() != simdjson::dom::element_type::OBJECT) return std::nullopt;
  simdjson::dom::object object = element.get_object().value_unsafe();
  if (asTimestamp(object)) return std::nullopt;
  return object;
}

// The value under `key`, the last one when the key repeats (as decoding keeps it).
std::optional<simdjson::dom::element> lastValueOf(simdjson::dom::object object,
                                                  std::string_view key) {
  std::optional<simdjson::dom::element> found;
  for (simdjson::dom::key_value_pair field : object) {
    if (field.key == key) found = field.value;
  }
  return found;
}

}  // namespace

Map decodeDocument(std::string_view json) {
  Value value = parse(json);
  // A lone {"__ts": n} is a Timestamp, not a document.
  if (!value.isMap()) {
    throw StoreError("invalid-argument", "El texto JSON no es un objeto.");
  }
  return std::move(value.asMap());
}

Value decodeValue(std::string_view json) { return parse(json); }

void scanTextFields(std::string_view json, std::span<const std::vector<std::string>> fields,
                    const std::function<void(size_t field, std::string_view text)>& found) {
  const std::optional<simdjson::dom::object> document = asPlainObject(parseTree(json));
  if (!document) throw StoreError("invalid-argument", "El texto JSON no es un objeto.");
  for (size_t i = 0; i < fields.size(); ++i) {
    std::optional<simdjson::dom::object> at = document;
    std::optional<simdjson::dom::element> value;
    for (const std::string& name : fields[i]) {
      value = at ? lastValueOf(*at, name) : std::nullopt;
      if (!value) break;
      at = asPlainObject(*value);
    }
    if (value && value->type() == simdjson::dom::element_type::STRING) {
      found(i, value->get_string().value_unsafe());
    }
  }
}

}  // namespace quelvo
