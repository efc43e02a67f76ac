// Arguments: how a command row declares what it takes, and the one decoder that turns the page's
// JSON object into the typed struct its handler receives. Each Arg names one key and the struct
// member it fills; the member's type gives the argument's kind and whether it may be left out:
//
//   std::string, double, int64_t, bool, Map, Array   required text, number, integer, boolean,
//                                                    object, list
//   std::optional<T>                                 optional: missing or null leaves it empty
//   std::optional<std::optional<T>>                  optional; a null counts as given (inner empty)
//   CheckedWhenRead<T>                               optional; its kind is checked by the handler
//                                                    at its own step
//                                                    (core/base/checked_when_read.h)
//   a struct, with a list of Args for its fields     an object read field by field
//   anything, with a kind and a parse function       an object (or other kind) parse turns into it
//
// A missing, null or wrong-kind value of a required argument, and a wrong-kind value of an
// optional one, is refused before the handler runs with StoreError("invalid-argument",
// `El dato "name" tiene que ser un texto.`) (the kind's wording), or with the row's own refusal
// where a screen expects a particular one. Keys the row does not name are ignored (a page's
// `orgId`, for one). Each argument also carries the shape the page's types give its value
// (core/app/wire_type.h): its kind's, a nested struct's fields, or the row's own `shape`.
// Thread-compatible.
#ifndef QUELVO_CORE_APP_ARGUMENTS_H_
#define QUELVO_CORE_APP_ARGUMENTS_H_

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/app/wire_type.h"
#include "core/base/checked_when_read.h"
#include "core/base/store_error.h"
#include "core/store/value.h"

namespace quelvo::app {

enum class ArgKind { kText, kNumber, kInteger, kBoolean, kObject, kList };

// "text", "number", "integer", "boolean", "object", "list": the words of --list-commands.
std::string_view kindName(ArgKind kind);

// `El dato "{name}" tiene que ser {un texto | un número | …}.`
std::string uniformRefusal(std::string_view name, ArgKind kind);

// The shape of any value of `kind`: an object's is any document, a list's any items.
WireType wireOfKind(ArgKind kind);

// What the page is told about one argument.
struct ArgInfo {
  std::string name;
  ArgKind kind = ArgKind::kText;
  bool required = true;
  WireType type;  // of the value when given; of `kind`, or narrower
};

namespace argument_kinds {

// The plain value types an argument can hold, and how each is read from a present, non-null
// Value (nothing for a value of another kind).
template <typename T>
struct Plain;

template <>
struct Plain<std::string> {
  static constexpr ArgKind kKind = ArgKind::kText;
  static std::optional<std::string> read(const Value& value) {
    if (!value.isString()) return std::nullopt;
    return value.asString();
  }
};

template <>
struct Plain<double> {
  static constexpr ArgKind kKind = ArgKind::kNumber;
  static std::optional<double> read(const Value& value) {
    if (!value.isNumber() || !std::isfinite(value.asNumber())) return std::nullopt;
    return value.asNumber();
  }
};

// Whole numbers small enough to be exact in JavaScript.
template <>
struct Plain<int64_t> {
  static constexpr ArgKind kKind = ArgKind::kInteger;
  static std::optional<int64_t> read(const Value& value) {
    constexpr double kMaxExact = 9007199254740991.0;
    if (!value.isNumber()) return std::nullopt;
    const double number = value.asNumber();
    if (std::floor(number) != number || std::fabs(number) > kMaxExact) return std::nullopt;
    return static_cast<int64_t>(number);
  }
};

template <>
struct Plain<bool> {
  static constexpr ArgKind kKind = ArgKind::kBoolean;
  static std::optional<bool> read(const Value& value) {
    if (!value.isBool()) return std::nullopt;
    return value.asBool();
  }
};

template <>
struct Plain<Map> {
  static constexpr ArgKind kKind = ArgKind::kObject;
  static std::optional<Map> read(const Value& value) {
    if (!value.isMap()) return std::nullopt;
    return value.asMap();
  }
};

template <>
struct Plain<Array> {
  static constexpr ArgKind kKind = ArgKind::kList;
  static std::optional<Array> read(const Value& value) {
    if (!value.isArray()) return std::nullopt;
    return value.asArray();
  }
};

// How a member type holds its argument: the plain type inside, whether it may be left out, and
// how a read value (or the lack of one) is put in it.
template <typename M>
struct Holder {
  using PlainType = M;
  static constexpr bool kOptional = false;
  static void put(M& member, M value) { member = std::move(value); }
};

template <typename T>
struct Holder<std::optional<T>> {
  using PlainType = T;
  static constexpr bool kOptional = true;
  static void put(std::optional<T>& member, T value) { member = std::move(value); }
};

template <typename T>
struct Holder<std::optional<std::optional<T>>> {
  using PlainType = T;
  static constexpr bool kOptional = true;
  static void put(std::optional<std::optional<T>>& member, T value) {
    member.emplace(std::move(value));
  }
  static void putNull(std::optional<std::optional<T>>& member) { member.emplace(std::nullopt); }
};

template <typename T>
struct Holder<CheckedWhenRead<T>> {
  using PlainType = T;
  static constexpr bool kOptional = true;
  static void put(CheckedWhenRead<T>& member, T value) {
    member = CheckedWhenRead<T>(std::move(value));
  }
  static void putWrongKind(CheckedWhenRead<T>& member) { member = CheckedWhenRead<T>::wrongKind(); }
};

template <typename H, typename M>
concept TakesNull = requires(M& member) {
  H::putNull(member);
};
template <typename H, typename M>
concept DefersKind = requires(M& member) {
  H::putWrongKind(member);
};

}  // namespace argument_kinds

// One argument of the struct `Args`. Copyable; modifiers return the changed copy so a row can
// write Arg<X>("dest", &X::dest).nonEmpty().refusal("…").
template <typename Args>
class Arg {
 public:
  // The argument `name`, held in `member`; kind and whether it is required follow from the
  // member's type (see the table at the top).
  template <typename Member>
  Arg(std::string name, Member Args::*member) {
    using H = argument_kinds::Holder<Member>;
    using P = argument_kinds::Plain<typename H::PlainType>;
    info_ = {std::move(name), P::kKind, !H::kOptional, wireOfKind(P::kKind)};
    put_ = [member](const Value& value, Args& out, const std::string&) {
      std::optional<typename H::PlainType> read = P::read(value);
      if (!read) {
        if constexpr (argument_kinds::DefersKind<H, Member>) {
          H::putWrongKind(out.*member);
          return true;
        }
        return false;
      }
      H::put(out.*member, std::move(*read));
      return true;
    };
    if constexpr (argument_kinds::TakesNull<H, Member>) {
      putNull_ = [member](Args& out) { H::putNull(out.*member); };
    }
  }

  // An object argument read into the struct `member` by its own list of fields; refusals of a
  // field name it as "{name}.{field}".
  template <typename Nested>
  Arg(std::string name, Nested Args::*member, std::vector<Arg<Nested>> fields) {
    std::vector<WireField> shape;
    for (const Arg<Nested>& field : fields) {
      const ArgInfo& inner = field.info();
      // An optional field may also be sent as null.
      shape.push_back(inner.required ? wire::field(inner.name, inner.type)
                                     : wire::optionalField(inner.name, wire::nullable(inner.type)));
    }
    for (const WireField& field : shape) fieldNames_.push_back(field.name);
    info_ = {std::move(name), ArgKind::kObject, true, wire::record(std::move(shape))};
    put_ = [member, fields = std::move(fields)](const Value& value, Args& out,
                                                const std::string& path) {
      if (!value.isMap()) return false;
      for (const Arg<Nested>& field : fields) field.decode(value.asMap(), out.*member, path);
      return true;
    };
  }

  // An argument of `kind` that `parse` turns into the member's value: parse answers nothing for
  // a value it cannot use (refused as a bad value), or may throw a StoreError of its own.
  template <typename Member, typename Parse>
  Arg(std::string name, Member Args::*member, ArgKind kind, Parse parse) {
    info_ = {std::move(name), kind, true, wireOfKind(kind)};
    put_ = [member, parse = std::move(parse)](const Value& value, Args& out, const std::string&) {
      std::optional<Member> parsed = parse(value);
      if (!parsed) return false;
      out.*member = std::move(*parsed);
      return true;
    };
  }

  // Missing or null leaves the member as the struct's default has it.
  Arg optional() const {
    Arg copy = *this;
    copy.info_.required = false;
    return copy;
  }
  // The page's type of the value, narrower than the kind's: an object's fields, a list's items.
  // Only what the page is told; the handler still checks what it reads. An object read field by
  // field may be given a named record of the same fields, stricter about which the page sends
  // (a shape naming other fields is a programming error, std::logic_error).
  Arg shape(const WireType& type) const {
    if (!fieldNames_.empty()) {
      std::vector<std::string> named;
      for (const WireField& field : type.allFields()) named.push_back(field.name);
      if (type.kind != WireType::Kind::kRecord || named != fieldNames_) {
        throw std::logic_error("la forma de " + info_.name + " no nombra sus campos");
      }
    }
    Arg copy = *this;
    copy.info_.type = type;
    return copy;
  }
  // An empty text is refused as a missing one.
  Arg nonEmpty() const {
    Arg copy = *this;
    copy.nonEmpty_ = true;
    return copy;
  }
  // Refuses a bad value with this message (code "invalid-argument") instead of the uniform one.
  Arg refusal(std::string message) const { return refusal("invalid-argument", std::move(message)); }
  // Refuses a bad value with this code and message: where a screen treats a malformed value as
  // the fault it stands for ("Esa persona no existe.").
  Arg refusal(const std::string& code, const std::string& message) const {
    Arg copy = *this;
    copy.code_ = code;
    copy.message_ = message;
    return copy;
  }

  const ArgInfo& info() const { return info_; }

  // Reads the argument from `args` into `out`, or throws its refusal. `prefix` is "" at the top
  // and "{object}." inside an object argument.
  void decode(const Map& args, Args& out, const std::string& prefix = {}) const {
    const Value* value = args.find(info_.name);
    if (value == nullptr || value->isNull()) {
      if (info_.required) refuse(prefix);
      if (value != nullptr && putNull_) putNull_(out);
      return;
    }
    if (nonEmpty_ && value->isString() && value->asString().empty()) refuse(prefix);
    if (!put_(*value, out, prefix + info_.name + ".")) refuse(prefix);
  }

 private:
  [[noreturn]] void refuse(const std::string& prefix) const {
    throw StoreError(code_,
                     message_.empty() ? uniformRefusal(prefix + info_.name, info_.kind) : message_);
  }

  ArgInfo info_;
  std::vector<std::string> fieldNames_;  // of an object read field by field, in order
  bool nonEmpty_ = false;
  std::string code_ = "invalid-argument";
  std::string message_;  // empty: the uniform refusal
  // Puts a present, non-null value in `out`; false when it is not of the argument's kind.
  std::function<bool(const Value& value, Args& out, const std::string& path)> put_;
  // Puts a null in `out`, for members where a null counts as given.
  std::function<void(Args& out)> putNull_;
};

// Every argument of `args`, in the order the row lists them: the first bad one is refused.
template <typename Args>
Args decodeArguments(const std::vector<Arg<Args>>& list, const Map& args) {
  Args out{};
  for (const Arg<Args>& arg : list) arg.decode(args, out);
  return out;
}

}  // namespace quelvo::app

#endif  // QUELVO_CORE_APP_ARGUMENTS_H_
