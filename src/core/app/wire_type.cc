/*
 * Builds shapes as plain trees of `WireType` and walks them in three ways: to check a value, to
 * describe the shape as data, and to print it as short text. Checking goes through `mismatchAt`
 * and `recordMismatch`, which call each other down the value and stop at the first problem.
 * Describing and printing stop at a named shape and give only its name, so `collectNamed` is what
 * gathers the definitions those names stand for. A new kind has to be handled in each of these
 * walks.
 */
#include "core/app/wire_type.h"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "core/store/json.h"

namespace quelvo::app {
namespace {

using Kind = WireType::Kind;

// Only the kind is set. A list or a map made this way would have no `items`, and the walks below
// call `items.front()` on it, so those two must come from `listOf` and `mapOf`.
WireType plain(Kind kind) {
  WireType type;
  type.kind = kind;
  return type;
}

// These words are output twice over: as "kind" in the described shape and, for the simple kinds,
// as the type's text in mismatches.
std::string_view kindWord(Kind kind) {
  switch (kind) {
    case Kind::kText:
      return "text";
    case Kind::kNumber:
      return "number";
    case Kind::kInteger:
      return "integer";
    case Kind::kBoolean:
      return "boolean";
    case Kind::kNull:
      return "null";
    case Kind::kTimestamp:
      return "timestamp";
    case Kind::kValue:
      return "value";
    case Kind::kLiteral:
      return "literal";
    case Kind::kList:
      return "list";
    case Kind::kMap:
      return "map";
    case Kind::kRecord:
      return "record";
    case Kind::kUnion:
      return "union";
  }
  // Reached only by a value outside the enumeration. The switch has no default, which lets a
  // compiler warn when a new kind is missing from it.
  return "value";
}

// What a value is, in the mismatch's words.
std::string_view valueWord(const Value& value) {
  if (value.isNull()) return "null";
  if (value.isBool()) return "un booleano";
  if (value.isNumber()) return "un número";
  if (value.isString()) return "un texto";
  if (value.isTimestamp()) return "un instante";
  if (value.isArray()) return "una lista";
  if (value.isMap()) return "un objeto";
  return "otro dato";
}

// The top-level value has an empty path, so a null reply to a list command reads "la respuesta es
// null; se espera list<WaitlistEntry>".
std::string at(const std::string& path) { return path.empty() ? "la respuesta" : path; }

std::optional<std::string> mismatchAt(const WireType& type, const Value& value,
                                      const std::string& path);

// Declared fields are checked first, the bases' before the record's own, then the keys nobody
// declared. Only the first problem is returned, so a missing field hides an unknown key in the
// same map.
std::optional<std::string> recordMismatch(const WireType& type, const Map& map,
                                          const std::string& path) {
  const std::vector<WireField> fields = type.allFields();
  const std::string prefix = path.empty() ? "" : path + ".";
  for (const WireField& field : fields) {
    const Value* value = map.find(field.name);
    if (value == nullptr) {
      // Optional covers an absent key only. A key that is present with null goes on to
      // `mismatchAt` and fails unless the field's type is also nullable.
      if (field.optional) continue;
      return prefix + field.name + " falta; se espera " + wireTypeText(field.type);
    }
    if (auto problem = mismatchAt(field.type, *value, prefix + field.name)) return problem;
  }
  for (const auto& [key, value] : map) {
    bool named = false;
    for (const WireField& field : fields) named = named || field.name == key;
    if (named) continue;
    // `rest` holds no shape or one: without it an undeclared key is a mismatch, with it the key's
    // value must fit that shape.
    if (type.rest.empty()) return prefix + key + " no está en " + wireTypeText(type);
    if (auto problem = mismatchAt(type.rest.front(), value, prefix + key)) return problem;
  }
  return std::nullopt;
}

// The simple kinds set `fits` and meet at the message after the switch. Lists, maps and records
// return from inside it once the value is of the right kind, so a problem deep in the value keeps
// its own path.
std::optional<std::string> mismatchAt(const WireType& type, const Value& value,
                                      const std::string& path) {
  bool fits = false;
  switch (type.kind) {
    case Kind::kText:
      fits = value.isString();
      break;
    case Kind::kNumber:
      fits = value.isNumber();
      break;
    case Kind::kInteger:
      // A whole number is recognised by its value: 3.0 fits, 2.5 does not, and NaN fails because
      // it never equals itself.
      fits = value.isNumber() && std::floor(value.asNumber()) == value.asNumber();
      break;
    case Kind::kBoolean:
      fits = value.isBool();
      break;
    case Kind::kNull:
      fits = value.isNull();
      break;
    case Kind::kTimestamp:
      fits = value.isTimestamp();
      break;
    case Kind::kValue:
      fits = !value.isTransform();
      break;
    case Kind::kLiteral:
      fits = value.isString() && value.asString() == type.literal;
      break;
    case Kind::kList:
      // Leaving with `fits` still false gives the general message for the list as a whole. An
      // empty array passes, as the loop finds nothing to refuse.
      if (!value.isArray()) break;
      for (size_t i = 0; i < value.asArray().size(); ++i) {
        const std::string item = path + "[" + std::to_string(i) + "]";
        if (auto problem = mismatchAt(type.items.front(), value.asArray()[i], item)) {
          return problem;
        }
      }
      return std::nullopt;
    case Kind::kMap:
      if (!value.isMap()) break;
      for (const auto& [key, item] : value.asMap()) {
        const std::string inner = path.empty() ? std::string(key) : path + "." + std::string(key);
        if (auto problem = mismatchAt(type.items.front(), item, inner)) return problem;
      }
      return std::nullopt;
    case Kind::kRecord:
      if (!value.isMap()) break;
      return recordMismatch(type, value.asMap(), path);
    case Kind::kUnion: {
      // The alternative that fits, or the problem inside the one alternative of the value's
      // kind (a record's missing field says more than "not any of them").
      std::optional<std::string> inside;
      // For a nullable record given a map without its `at` field, null is not counted and the
      // record is, so the count is 1 and the missing field is reported. With two record
      // alternatives the count is 2, `inside` would speak for only the last one, and the message
      // names the whole union.
      int sameKind = 0;
      for (const WireType& alternative : type.items) {
        std::optional<std::string> problem = mismatchAt(alternative, value, path);
        if (!problem) return std::nullopt;
        const bool bothMaps =
            value.isMap() && (alternative.kind == Kind::kRecord || alternative.kind == Kind::kMap);
        const bool bothLists = value.isArray() && alternative.kind == Kind::kList;
        if (bothMaps || bothLists) {
          ++sameKind;
          inside = std::move(problem);
        }
      }
      if (sameKind == 1) return inside;
      break;
    }
  }
  if (fits) return std::nullopt;
  return at(path) + " es " + std::string(valueWord(value)) + "; se espera " + wireTypeText(type);
}

// "optional" and "doc" are written only when they apply, so a reader must take a missing
// "optional" as required.
Value fieldsValue(const std::vector<WireField>& fields) {
  Array out;
  for (const WireField& field : fields) {
    Map entry{{"name", Value(field.name)}, {"type", describeWireType(field.type)}};
    if (field.optional) entry.set("optional", Value(true));
    if (!field.doc.empty()) entry.set("doc", Value(field.doc));
    out.emplace_back(std::move(entry));
  }
  return Value(std::move(out));
}

// The shape itself, a name of its own left aside.
Value describeStructure(const WireType& type) {
  // Parts are described through `describeWireType`, so a named part becomes a reference here and
  // its own structure is not repeated.
  Map out{{"kind", Value(std::string(kindWord(type.kind)))}};
  switch (type.kind) {
    case Kind::kLiteral:
      out.set("value", Value(type.literal));
      break;
    case Kind::kList:
    case Kind::kMap:
      out.set("item", describeWireType(type.items.front()));
      break;
    case Kind::kUnion: {
      Array alternatives;
      for (const WireType& alternative : type.items) {
        alternatives.push_back(describeWireType(alternative));
      }
      out.set("of", Value(std::move(alternatives)));
      break;
    }
    case Kind::kRecord: {
      // Bases go out by name alone and "fields" holds just the record's own, so a reader joins the
      // two. This depends on `extending` refusing a base without a name.
      if (!type.bases.empty()) {
        Array bases;
        for (const WireType& base : type.bases) bases.emplace_back(base.name);
        out.set("extends", Value(std::move(bases)));
      }
      out.set("fields", fieldsValue(type.fields));
      if (!type.rest.empty()) out.set("rest", describeWireType(type.rest.front()));
      break;
    }
    default:
      break;
  }
  return Value(std::move(out));
}

}  // namespace

// Goes through the bases recursively and returns copies. A name declared both in a base and in the
// record is kept twice, and a value must then fit both types.
std::vector<WireField> WireType::allFields() const {
  std::vector<WireField> out;
  for (const WireType& base : bases) {
    std::vector<WireField> inherited = base.allFields();
    out.insert(out.end(), inherited.begin(), inherited.end());
  }
  out.insert(out.end(), fields.begin(), fields.end());
  return out;
}

// Works on a copy, so the shape it is called on stays as it was; a rest shape set earlier is
// replaced.
WireType WireType::openTo(WireType shape) const {
  WireType copy = *this;
  copy.rest = {std::move(shape)};
  return copy;
}

// The name is required because a description refers to its bases by name only. A rest shape set on
// this record beforehand wins over the base's.
WireType WireType::extending(WireType base) const {
  if (kind != Kind::kRecord || base.kind != Kind::kRecord || base.name.empty()) {
    throw std::logic_error("solo un registro extiende otro registro con nombre");
  }
  WireType copy = *this;
  // The base's other fields are the extension's too.
  if (copy.rest.empty()) copy.rest = base.rest;
  // Must come after `base.rest` has been read, since the move leaves `base` without dependable
  // contents.
  copy.bases.push_back(std::move(base));
  return copy;
}

namespace wire {

WireType text() { return plain(Kind::kText); }
WireType number() { return plain(Kind::kNumber); }
WireType integer() { return plain(Kind::kInteger); }
WireType boolean() { return plain(Kind::kBoolean); }
WireType null() { return plain(Kind::kNull); }
WireType timestamp() { return plain(Kind::kTimestamp); }
WireType value() { return plain(Kind::kValue); }

WireType literal(std::string text) {
  WireType type = plain(Kind::kLiteral);
  type.literal = std::move(text);
  return type;
}

WireType literals(std::initializer_list<std::string_view> texts) {
  std::vector<WireType> alternatives;
  for (std::string_view text : texts) alternatives.push_back(literal(std::string(text)));
  return oneOf(std::move(alternatives));
}

WireType oneOf(std::vector<WireType> alternatives) {
  WireType type = plain(Kind::kUnion);
  type.items = std::move(alternatives);
  return type;
}

// The given type stays first, which is the order the printed text follows: "text | null".
WireType nullable(WireType type) { return oneOf({std::move(type), null()}); }

WireType listOf(WireType item) {
  WireType type = plain(Kind::kList);
  type.items = {std::move(item)};
  return type;
}

WireType mapOf(WireType item) {
  WireType type = plain(Kind::kMap);
  type.items = {std::move(item)};
  return type;
}

WireType record(std::vector<WireField> fields) {
  WireType type = plain(Kind::kRecord);
  type.fields = std::move(fields);
  return type;
}

WireType record(std::string name, std::vector<WireField> fields, std::string doc) {
  return named(std::move(name), record(std::move(fields)), std::move(doc));
}

// No declared fields plus a rest shape: any keys are accepted, as long as each value fits
// `wire::value()`.
WireType document() { return record({}).openTo(value()); }

// Takes the shape by value and overwrites its name and doc, so naming an already named shape
// renames the copy.
WireType named(std::string name, WireType type, std::string doc) {
  type.name = std::move(name);
  type.doc = std::move(doc);
  return type;
}

WireField field(std::string name, WireType type, std::string doc) {
  return WireField{std::move(name), std::move(type), false, std::move(doc)};
}

WireField optionalField(std::string name, WireType type, std::string doc) {
  return WireField{std::move(name), std::move(type), true, std::move(doc)};
}

}  // namespace wire

std::optional<std::string> wireMismatch(const WireType& type, const Value& value) {
  return mismatchAt(type, value, "");
}

// The name decides before the kind does, so a named shape of any kind is given as a reference.
Value describeWireType(const WireType& type) {
  if (!type.name.empty()) return Value(Map{{"kind", Value("ref")}, {"name", Value(type.name)}});
  return describeStructure(type);
}

// Calls `describeStructure` directly; going through `describeWireType` would only yield a
// reference to the very name being defined.
Value describeDefinition(const WireType& named) {
  Map out{{"name", Value(named.name)}};
  if (!named.doc.empty()) out.set("doc", Value(named.doc));
  out.set("type", describeStructure(named));
  return Value(std::move(out));
}

// A shape is added before its parts, so a `WaitlistMatch` comes ahead of the `WaitlistEntry` it
// extends. `out` may already hold shapes from earlier calls, which lets one list serve many
// commands.
void collectNamed(const WireType& type, std::vector<WireType>& out) {
  if (!type.name.empty()) {
    for (const WireType& known : out) {
      if (known.name != type.name) continue;
      // Definitions are compared in encoded form, doc included, so two shapes of one name that
      // differ only in their doc also throw. Inner named shapes appear as references here and are
      // compared under their own names.
      if (encodeValue(describeDefinition(known)) != encodeValue(describeDefinition(type))) {
        throw std::logic_error("dos tipos distintos se llaman " + type.name);
      }
      // The parts were collected when the name was first met, so they need no second walk.
      return;
    }
    out.push_back(type);
  }
  for (const WireType& item : type.items) collectNamed(item, out);
  for (const WireType& base : type.bases) collectNamed(base, out);
  for (const WireField& field : type.fields) collectNamed(field.type, out);
  for (const WireType& rest : type.rest) collectNamed(rest, out);
}

std::string wireTypeText(const WireType& type) {
  if (!type.name.empty()) return type.name;
  switch (type.kind) {
    case Kind::kLiteral:
      return "\"" + type.literal + "\"";
    case Kind::kList:
      return "list<" + wireTypeText(type.items.front()) + ">";
    case Kind::kMap:
      return "map<" + wireTypeText(type.items.front()) + ">";
    case Kind::kUnion: {
      std::string out;
      for (const WireType& alternative : type.items) {
        if (!out.empty()) out += " | ";
        out += wireTypeText(alternative);
      }
      return out;
    }
    case Kind::kRecord: {
      std::string out = "{";
      // Lists field names without their types, inherited ones included, and marks optional ones: a
      // record of `at` and an optional `note` prints as "{at, note?}".
      for (const WireField& field : type.allFields()) {
        // The text starts with the brace, so a size above 1 means a field has already been written
        // and a comma is due.
        out += out.size() > 1 ? ", " : "";
        out += field.name + (field.optional ? "?" : "");
      }
      return out + (type.rest.empty() ? "}" : ", …}");
    }
    default:
      return std::string(kindWord(type.kind));
  }
}

}  // namespace quelvo::app
