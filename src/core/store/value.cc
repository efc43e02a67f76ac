/*
 * Implements the data model behind documents: time conversion, an insertion-ordered map searched
 * slot by slot, write instructions, and the ordering and equality of values. Comparison starts
 * from typeRank: values of different rank are settled by rank alone, and only equal ranks reach
 * the typed accessors in compareValues. valuesEqual builds on the same ranks but turns to encoded
 * text for arrays and maps, because compareValues calls any two maps equal.
 */
#include "core/store/value.h"

#include <algorithm>
#include <cmath>

#include "core/base/clock.h"
#include "core/store/json.h"

namespace quelvo {

// ---- Timestamp ----

Timestamp Timestamp::fromMillis(double millis) {
  Timestamp t;
  // floor, not truncation, keeps the remainder non-negative before the epoch: -1 ms becomes second
  // -1 plus 999000000 ns.
  double seconds = std::floor(millis / 1000);
  auto nanos = static_cast<int64_t>(std::llround((millis - seconds * 1000) * 1e6));
  // Rounding a fraction just below the next second must not give 1e9 nanoseconds.
  if (nanos >= 1000000000) {
    seconds += 1;
    nanos -= 1000000000;
  }
  t.seconds = static_cast<int64_t>(seconds);
  t.nanoseconds = static_cast<int32_t>(nanos);
  return t;
}

Timestamp Timestamp::now(const Clock& clock) {
  return fromMillis(static_cast<double>(clock.nowMillis()));
}

// nanoseconds is never negative, so the division drops any part below a millisecond and negative
// instants come back intact: -1 s and 999000000 ns give -1000 + 999 = -1.
int64_t Timestamp::toMillis() const { return seconds * 1000 + nanoseconds / 1000000; }

std::string Timestamp::orderingKey() const {
  std::string digits = std::to_string(toMillis());
  // Returning early also keeps the unsigned subtraction below from wrapping around.
  if (digits.size() >= 16) return digits;
  return std::string(16 - digits.size(), '0') + digits;
}

// ---- Map ----

Map::Map(std::initializer_list<Entry> entries) {
  slots_.reserve(entries.size());
  // Going through set means a repeated key keeps its first position and takes its last value.
  for (const auto& [key, value] : entries) set(key, value);
}

const Value* Map::find(std::string_view key) const {
  for (const Slot& slot : slots_) {
    // The pointer leads into slots_, so a later append or erase can leave it dangling.
    if (slot.key.text() == key) return &slot.value;
  }
  return nullptr;
}

Value* Map::find(std::string_view key) {
  for (Slot& slot : slots_) {
    if (slot.key.text() == key) return &slot.value;
  }
  return nullptr;
}

Value& Map::set(std::string key, Value value) {
  if (Value* existing = find(key)) {
    *existing = std::move(value);
    return *existing;
  }
  slots_.push_back(Slot{MapKey(std::move(key)), std::move(value)});
  return slots_.back().value;
}

void Map::appendUnique(std::string key, Value value) {
  // A key that is already present would get a second slot: find would keep returning the first,
  // while size and iteration would count both.
  slots_.push_back(Slot{MapKey(std::move(key)), std::move(value)});
}

void Map::appendUniqueView(std::string_view key, Value value) {
  slots_.push_back(Slot{MapKey(key), std::move(value)});
}

bool Map::erase(std::string_view key) {
  for (auto it = slots_.begin(); it != slots_.end(); ++it) {
    if (it->key.text() == key) {
      // Later slots shift down, which preserves their order; the iterator is invalid from here on,
      // hence the immediate return.
      slots_.erase(it);
      return true;
    }
  }
  return false;
}

// ---- FieldTransform ----

FieldTransform FieldTransform::serverTimestamp() { return {Kind::kServerTimestamp, 0, {}}; }
FieldTransform FieldTransform::increment(double by) { return {Kind::kIncrement, by, {}}; }
FieldTransform FieldTransform::deleteField() { return {Kind::kDelete, 0, {}}; }
FieldTransform FieldTransform::arrayUnion(std::vector<Value> values) {
  return {Kind::kArrayUnion, 0, std::move(values)};
}
FieldTransform FieldTransform::arrayRemove(std::vector<Value> values) {
  return {Kind::kArrayRemove, 0, std::move(values)};
}

std::string_view FieldTransform::kindName() const {
  switch (kind) {
    case Kind::kServerTimestamp:
      return "serverTimestamp";
    case Kind::kIncrement:
      return "increment";
    case Kind::kDelete:
      return "delete";
    case Kind::kArrayUnion:
      return "arrayUnion";
    case Kind::kArrayRemove:
      return "arrayRemove";
  }
  return "delete";
}

// ---- ordering and equality ----

int typeRank(const Value& v) {
  switch (v.type()) {
    case Value::Type::kNull:
      return 0;
    case Value::Type::kBool:
      return 1;
    case Value::Type::kNumber:
      return 2;
    case Value::Type::kTimestamp:
      return 3;
    case Value::Type::kString:
      return 4;
    case Value::Type::kArray:
      return 6;
    // Maps and transforms share this rank. valuesEqual tests for 6 and 7 by number, so renumbering
    // here must be matched there.
    default:
      return 7;
  }
}

namespace {

// Numbers order numerically; NaN (which no stored document holds, but arithmetic can make)
// sorts before every other number so sorting always sees a total order.
int compareNumbers(double a, double b) {
  bool aNan = std::isnan(a);
  bool bNan = std::isnan(b);
  // With only a NaN this is 0 - 1 = -1, with only b NaN it is 1, and two NaNs tie at 0.
  if (aNan || bNan) return static_cast<int>(bNan) - static_cast<int>(aNan);
  return a < b ? -1 : (a > b ? 1 : 0);
}

// The code point starting at s[i] (s is UTF-8).
uint32_t codePointAt(std::string_view s, size_t i) {
  // Positions past the end read as 0, so a sequence cut short never reads outside the view.
  auto byte = [&](size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
  uint32_t b0 = byte(i);
  if (b0 < 0x80) return b0;
  if (b0 < 0xE0) return ((b0 & 0x1F) << 6) | (byte(i + 1) & 0x3F);
  if (b0 < 0xF0) return ((b0 & 0x0F) << 12) | ((byte(i + 1) & 0x3F) << 6) | (byte(i + 2) & 0x3F);
  return ((b0 & 0x07) << 18) | ((byte(i + 1) & 0x3F) << 12) | ((byte(i + 2) & 0x3F) << 6) |
         (byte(i + 3) & 0x3F);
}

}  // namespace

// UTF-8 byte order is code point order, which differs from UTF-16 order only between a
// character above U+FFFF (a surrogate pair, D800–DFFF) and one in E000–FFFF; that case is
// settled by hand at the first differing character.
int compareText(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  size_t i = 0;
  while (i < n && a[i] == b[i]) ++i;
  if (i == n) return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
  // The first differing byte may lie inside a character. Everything before i is equal in both
  // texts, so backing up to the lead byte in one finds it for both.
  size_t start = i;
  while (start > 0 && (static_cast<unsigned char>(a[start]) & 0xC0) == 0x80) --start;
  uint32_t ca = codePointAt(a, start);
  uint32_t cb = codePointAt(b, start);
  auto utf16Lead = [](uint32_t cp) -> uint32_t {
    // U+1F600 gives 0xD800 + 0x3D = 0xD83D and so sorts before U+FF5E, although its first UTF-8
    // byte (F0) is larger than the other's (EF).
    return cp >= 0x10000 ? 0xD800 + ((cp - 0x10000) >> 10) : cp;
  };
  uint32_t ua = utf16Lead(ca);
  uint32_t ub = utf16Lead(cb);
  if (ua != ub) return ua < ub ? -1 : 1;
  // Equal leads mean both characters fall in the same block of 1024, where code point order
  // matches the order of the second surrogates.
  return ca < cb ? -1 : (ca > cb ? 1 : 0);
}

int compareValues(const Value& a, const Value& b) {
  int rankA = typeRank(a);
  int rankB = typeRank(b);
  // The result can be any signed difference, such as -4 for null against text, so callers should
  // test only its sign.
  if (rankA != rankB) return rankA - rankB;
  switch (a.type()) {
    case Value::Type::kTimestamp: {
      // Timestamps that differ only below a millisecond tie here, though their operator== tells
      // them apart.
      int64_t ma = a.asTimestamp().toMillis();
      int64_t mb = b.asTimestamp().toMillis();
      return ma < mb ? -1 : (ma > mb ? 1 : 0);
    }
    case Value::Type::kNumber:
      return compareNumbers(a.asNumber(), b.asNumber());
    case Value::Type::kBool:
      return static_cast<int>(a.asBool()) - static_cast<int>(b.asBool());
    case Value::Type::kString:
      return compareText(a.asString(), b.asString());
    case Value::Type::kArray: {
      const Array& x = a.asArray();
      const Array& y = b.asArray();
      size_t n = std::min(x.size(), y.size());
      for (size_t i = 0; i < n; ++i) {
        // The first unequal pair decides, so [1, 3] sorts after [1, 2, 9]; length counts only when
        // one array is a prefix of the other.
        int c = compareValues(x[i], y[i]);
        if (c != 0) return c;
      }
      return x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0);
    }
    default:
      return 0;
  }
}

bool valuesEqual(const Value& a, const Value& b) {
  int rank = typeRank(a);
  if (rank != typeRank(b)) return false;
  // Arrays need the text too, since they may contain maps, which compareValues would report as 0
  // whatever they hold.
  if (rank == 6 || rank == 7) return encodeValue(a) == encodeValue(b);
  return compareValues(a, b) == 0;
}

}  // namespace quelvo
