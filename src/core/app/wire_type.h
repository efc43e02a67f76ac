// WireType: the shape of a value that crosses the bridge, a command's argument or its result.
// The command table carries one for every argument and every result; `quelvo --list-commands
// --json` prints them (core/app/command_contract.h), the page's typed contract is written from
// that print (web/make_contract.mjs), and a test checks each reply against its row's
// shape, so the page's types and what the core answers cannot drift apart.
//
// A shape is plain data built once with the functions of `wire` below:
//   wire::record("NoticeMark", {wire::field("id", wire::text()),
//                               wire::field("at", wire::timestamp()),
//                               wire::optionalField("note", wire::text(), "Only when typed.")})
// A named shape (a record or an alias) becomes one declared type of the page, with its doc; an
// unnamed one is written out where it is used. Thread-compatible.
#ifndef QUELVO_CORE_APP_WIRE_TYPE_H_
#define QUELVO_CORE_APP_WIRE_TYPE_H_

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/value.h"

namespace quelvo::app {

struct WireField;

struct WireType {
  enum class Kind {
    kText,
    kNumber,
    kInteger,  // a number with no fraction
    kBoolean,
    kNull,
    kTimestamp,
    kValue,    // anything a document may hold
    kLiteral,  // one exact text
    kList,     // items[0] each
    kMap,      // any keys, items[0] each
    kRecord,   // named fields (and those of `bases`), and others of `rest` when it has one
    kUnion,    // one of items
  };

  Kind kind = Kind::kValue;
  std::string name;  // empty: written out where used
  std::string doc;
  std::string literal;
  std::vector<WireType> items;
  std::vector<WireField> fields;
  std::vector<WireType> bases;  // named records whose fields this record has too
  std::vector<WireType> rest;   // none (no other field may come) or one: the other fields' shape

  // Every field, the bases' first.
  std::vector<WireField> allFields() const;
  // The same shape with other fields of `shape` allowed (a stored document's, for one).
  WireType openTo(WireType shape) const;
  // The same record with the fields of the named record `base` first, open to other fields as
  // `base` is when it has no rest shape of its own.
  WireType extending(WireType base) const;
};

struct WireField {
  std::string name;
  WireType type;
  bool optional = false;  // may be left out
  std::string doc;
};

namespace wire {

WireType text();
WireType number();
WireType integer();
WireType boolean();
WireType null();
WireType timestamp();
WireType value();
WireType literal(std::string text);
// One of the exact texts.
WireType literals(std::initializer_list<std::string_view> texts);
WireType oneOf(std::vector<WireType> alternatives);
WireType nullable(WireType type);
WireType listOf(WireType item);
WireType mapOf(WireType item);
WireType record(std::vector<WireField> fields);
WireType record(std::string name, std::vector<WireField> fields, std::string doc = {});
// The fields of a stored document, whatever they are.
WireType document();
// `type` under a name of its own.
WireType named(std::string name, WireType type, std::string doc = {});

WireField field(std::string name, WireType type, std::string doc = {});
WireField optionalField(std::string name, WireType type, std::string doc = {});

}  // namespace wire

// Where `value` is not of `type`: "rows[2].reply es un número; se espera text | null". Nothing
// when it is. Integers must be whole, records must have their required fields and, unless they
// have a rest shape, no others.
std::optional<std::string> wireMismatch(const WireType& type, const Value& value);

// The shape as data for --list-commands --json: {"kind": …} with its parts, a named shape as
// {"kind": "ref", "name": …} (its definition is `describeDefinition`).
Value describeWireType(const WireType& type);
// A named shape's definition: {"name", "doc", "type"}, its record's fields written out.
Value describeDefinition(const WireType& named);
// Every named shape `type` uses, itself included, each once, in the order first met. Two
// different shapes of one name are a programming error (std::logic_error).
void collectNamed(const WireType& type, std::vector<WireType>& out);

// "text | null", as the mismatches name shapes.
std::string wireTypeText(const WireType& type);

}  // namespace quelvo::app

#endif  // QUELVO_CORE_APP_WIRE_TYPE_H_
