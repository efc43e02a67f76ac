// Value: what a document holds. A document is an insertion-ordered Map of field names to
// Values; a Value is null, a boolean, a number (double), a text, a Timestamp, an Array, a Map
// or, in write data only, a FieldTransform (never stored).
//
// Values are plain, copyable data. Stored documents are shared as DocumentPtr
// (shared_ptr<const Map>) so a reader can never change what the store holds.
// Not thread-safe beyond what const access to standard containers gives.
#ifndef QUELVO_CORE_STORE_VALUE_H_
#define QUELVO_CORE_STORE_VALUE_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/store/map_key.h"

namespace quelvo {

class Clock;
class Value;
using Array = std::vector<Value>;

// A point in time: whole seconds since the epoch (may be negative) and the nanoseconds of that
// second (0 to 999 999 999). Every Timestamp the program makes comes from whole milliseconds.
struct Timestamp {
  int64_t seconds = 0;
  int32_t nanoseconds = 0;

  static Timestamp fromMillis(double millis);
  // fromMillis of the clock's current time.
  static Timestamp now(const Clock& clock);
  int64_t toMillis() const;
  // toMillis as decimal text left-padded with "0" to 16 characters; for instants from 1970 on,
  // comparing two keys as text orders the instants.
  std::string orderingKey() const;

  bool operator==(const Timestamp& other) const = default;
};

// Map keeping keys in insertion order (the order is observable: it is the JSON order and part of
// equality). Lookups are linear, which beats hashing for the few fields a document has. Keys
// are interned MapKeys, so an entry costs a pointer and a Value.
//
// Iteration yields {first, second} pairs of references (the key text and the value): write
// `for (const auto& [key, value] : map)`.
class Map {
 public:
  // What initializer lists take.
  using Entry = std::pair<std::string, Value>;
  template <typename V>
  struct EntryRef {
    const std::string& first;
    V& second;
  };
  struct Slot;
  template <bool kConst>
  class Iterator;
  using const_iterator = Iterator<true>;
  using iterator = Iterator<false>;

  Map() = default;
  Map(std::initializer_list<Entry> entries);
  // Defined below, once Slot is complete: a vector's members need their element type whole,
  // and clang instantiates them where Value names Map.
  Map(const Map& other);
  Map(Map&& other) noexcept;
  Map& operator=(const Map& other);
  Map& operator=(Map&& other) noexcept;
  ~Map();

  // nullptr when absent.
  const Value* find(std::string_view key) const;
  Value* find(std::string_view key);
  bool contains(std::string_view key) const { return find(key) != nullptr; }
  // Replaces the value in place when the key exists (keeping its position), else appends.
  Value& set(std::string key, Value value);
  // Appends without looking for the key; the caller knows it is new (decoding, building).
  void appendUnique(std::string key, Value value);
  void appendUniqueView(std::string_view key, Value value);
  // True when the key was there.
  bool erase(std::string_view key);

  size_t size() const;
  bool empty() const;
  void reserve(size_t n);
  const_iterator begin() const;
  const_iterator end() const;
  iterator begin();
  iterator end();

 private:
  std::vector<Slot> slots_;
};

using Document = Map;
using DocumentPtr = std::shared_ptr<const Document>;

// A write-time instruction that a commit resolves against the current field value.
struct FieldTransform {
  enum class Kind { kServerTimestamp, kIncrement, kDelete, kArrayUnion, kArrayRemove };
  Kind kind = Kind::kDelete;
  double number = 0;        // kIncrement
  std::vector<Value> args;  // kArrayUnion, kArrayRemove

  static FieldTransform serverTimestamp();
  static FieldTransform increment(double by);
  static FieldTransform deleteField();
  static FieldTransform arrayUnion(std::vector<Value> values);
  static FieldTransform arrayRemove(std::vector<Value> values);
  // "serverTimestamp", "increment", "delete", "arrayUnion", "arrayRemove".
  std::string_view kindName() const;
};

class Value {
 public:
  enum class Type { kNull, kBool, kNumber, kString, kTimestamp, kArray, kMap, kTransform };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : v_(b) {}
  Value(int n) : v_(static_cast<double>(n)) {}
  Value(int64_t n) : v_(static_cast<double>(n)) {}
  Value(double n) : v_(n) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(Timestamp t) : v_(t) {}
  Value(Array a) : v_(std::move(a)) {}
  Value(Map m) : v_(std::move(m)) {}
  Value(FieldTransform t) : v_(std::make_shared<const FieldTransform>(std::move(t))) {}

  Type type() const { return static_cast<Type>(v_.index()); }
  bool isNull() const { return type() == Type::kNull; }
  bool isBool() const { return type() == Type::kBool; }
  bool isNumber() const { return type() == Type::kNumber; }
  bool isString() const { return type() == Type::kString; }
  bool isTimestamp() const { return type() == Type::kTimestamp; }
  bool isArray() const { return type() == Type::kArray; }
  bool isMap() const { return type() == Type::kMap; }
  bool isTransform() const { return type() == Type::kTransform; }

  // Accessors require the matching type (std::bad_variant_access otherwise).
  bool asBool() const { return std::get<bool>(v_); }
  double asNumber() const { return std::get<double>(v_); }
  const std::string& asString() const { return std::get<std::string>(v_); }
  const Timestamp& asTimestamp() const { return std::get<Timestamp>(v_); }
  const Array& asArray() const { return std::get<Array>(v_); }
  Array& asArray() { return std::get<Array>(v_); }
  const Map& asMap() const { return std::get<Map>(v_); }
  Map& asMap() { return std::get<Map>(v_); }
  const FieldTransform& asTransform() const { return *std::get<kTransformIndex>(v_); }

 private:
  static constexpr size_t kTransformIndex = 7;
  std::variant<std::monostate, bool, double, std::string, Timestamp, Array, Map,
               std::shared_ptr<const FieldTransform>>
      v_;
};

struct Map::Slot {
  MapKey key;
  Value value;
};

inline Map::Map(const Map& other) = default;
inline Map::Map(Map&& other) noexcept = default;
inline Map& Map::operator=(const Map& other) = default;
inline Map& Map::operator=(Map&& other) noexcept = default;
inline Map::~Map() = default;

template <bool kConst>
class Map::Iterator {
 public:
  using SlotPointer = std::conditional_t<kConst, const Slot*, Slot*>;
  using value_type = EntryRef<std::conditional_t<kConst, const Value, Value>>;
  using reference = value_type;
  using difference_type = std::ptrdiff_t;
  using iterator_category = std::forward_iterator_tag;

  Iterator() = default;
  explicit Iterator(SlotPointer slot) : slot_(slot) {}

  value_type operator*() const { return {slot_->key.text(), slot_->value}; }
  Iterator& operator++() {
    ++slot_;
    return *this;
  }
  Iterator operator++(int) {
    Iterator before = *this;
    ++slot_;
    return before;
  }
  bool operator==(const Iterator& other) const { return slot_ == other.slot_; }

 private:
  SlotPointer slot_ = nullptr;
};

inline size_t Map::size() const { return slots_.size(); }
inline bool Map::empty() const { return slots_.empty(); }
inline void Map::reserve(size_t n) { slots_.reserve(n); }
inline Map::const_iterator Map::begin() const { return const_iterator(slots_.data()); }
inline Map::const_iterator Map::end() const {
  return const_iterator(slots_.data() + slots_.size());
}
inline Map::iterator Map::begin() { return iterator(slots_.data()); }
inline Map::iterator Map::end() { return iterator(slots_.data() + slots_.size()); }

// A map: not null, not an array, not a Timestamp, not a FieldTransform.
inline bool isPlainMap(const Value& v) { return v.isMap(); }

// null 0, boolean 1, number 2, Timestamp 3, text 4, array 6, map (and anything else) 7.
int typeRank(const Value& v);

// Negative, zero or positive. Different ranks by rank; Timestamps by milliseconds; numbers and
// booleans numerically; texts by UTF-16 code units; arrays element-wise then by length;
// everything else (two nulls, two maps) 0.
int compareValues(const Value& a, const Value& b);

// Same rank and: arrays and maps by their JSON text, everything else by compareValues == 0.
bool valuesEqual(const Value& a, const Value& b);

// Texts (UTF-8) in the order of their UTF-16 code units, as compareValues orders texts.
int compareText(std::string_view a, std::string_view b);

}  // namespace quelvo

#endif  // QUELVO_CORE_STORE_VALUE_H_
