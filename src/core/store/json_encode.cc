// Writing the canonical JSON text (see json.h): a document or value out as JSON.stringify writes
// it, into a string grown ahead of the writing, on the path of every commit and query answer.
// Pure functions; thread-safe.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/store/json.h"

namespace quelvo {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// The text being written, grown ahead of the writing so that each token is copied without a
// check of its own: `room(n)` makes room for n more bytes once per token, then `put` and `push`
// write into it. The string holds the written bytes followed by spare room until the
// destructor trims it. Encoding a document is on the path of every commit and every query answer.
class JsonOut {
 public:
  explicit JsonOut(std::string& out) : out_(out), length_(out.size()) {}
  JsonOut(const JsonOut&) = delete;
  JsonOut& operator=(const JsonOut&) = delete;
  ~JsonOut() { out_.resize(length_); }

  void room(size_t n) {
    if (out_.size() - length_ < n) grow(n);
  }
  // After room() for what is written.
  void push(char c) { out_[length_++] = c; }
  void put(std::string_view text) {
    std::memcpy(out_.data() + length_, text.data(), text.size());
    length_ += text.size();
  }
  // room() and put() in one, for short tokens.
  void append(std::string_view text) {
    room(text.size());
    put(text);
  }

 private:
  [[gnu::noinline]] void grow(size_t n) {
    out_.resize(std::max(2 * out_.size(), length_ + n + 64));
  }

  std::string& out_;
  size_t length_;  // bytes written; out_.size() - length_ is the room left
};

// True for the bytes JSON escapes: controls, '"' and '\\'.
constexpr bool needsEscape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

// Non-zero when one of the eight bytes of `word` needs escaping (exact as to whether any does).
uint64_t escapeBits(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHighBits = 0x8080808080808080ULL;
  // Non-zero when some byte of `w` is below `n` (n <= 0x80).
  auto hasByteBelow = [](uint64_t w, uint64_t n) { return (w - kOnes * n) & ~w & kHighBits; };
  return hasByteBelow(word, 0x20) | hasByteBelow(word ^ (kOnes * '"'), 1) |
         hasByteBelow(word ^ (kOnes * '\\'), 1);
}

template <typename Word>
uint64_t load(const char* at) {
  Word word = 0;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// True when some byte of `text` needs escaping. Eight bytes are looked at a time, the last eight
// overlapping the ones before, and a short text as one word padded with spaces: names and ids
// rarely hold such a byte, and this runs for every key and text of every document written.
bool holdsEscape(std::string_view text) {
  constexpr uint64_t kSpaces = 0x2020202020202020ULL;
  const char* p = text.data();
  const size_t n = text.size();
  if (n >= 8) {
    for (size_t i = 0; i + 8 <= n; i += 8) {
      if (escapeBits(load<uint64_t>(p + i)) != 0) return true;
    }
    return escapeBits(load<uint64_t>(p + n - 8)) != 0;
  }
  uint64_t word = 0;
  if (n >= 4) {
    word = load<uint32_t>(p) | load<uint32_t>(p + n - 4) << 32;
  } else if (n >= 2) {
    word = load<uint16_t>(p) | load<uint16_t>(p + n - 2) << 16 | (kSpaces << 32);
  } else if (n == 1) {
    word = load<uint8_t>(p) | (kSpaces << 8);
  } else {
    return false;
  }
  return escapeBits(word) != 0;
}

// The escape JSON.stringify writes for `c`, which needsEscape.
std::string_view escapeOf(unsigned char c, char (&unicode)[6]) {
  switch (c) {
    case '"':
      return "\\\"";
    case '\\':
      return "\\\\";
    case '\b':
      return "\\b";
    case '\f':
      return "\\f";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    default:
      unicode[0] = '\\';
      unicode[1] = 'u';
      unicode[2] = '0';
      unicode[3] = '0';
      unicode[4] = kHexDigits[c >> 4];
      unicode[5] = kHexDigits[c & 0xF];
      return {unicode, 6};
  }
}

// `text` in quotes with the escapes JSON.stringify writes; the rare path of appendString, kept
// out of line so that the common one stays short.
[[gnu::noinline]] void appendEscaped(std::string_view text, JsonOut& out) {
  out.append("\"");
  size_t runStart = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!needsEscape(c)) continue;
    out.append(text.substr(runStart, i - runStart));
    char unicode[6];
    out.append(escapeOf(c, unicode));
    runStart = i + 1;
  }
  out.append(text.substr(runStart));
  out.append("\"");
}

// `text` in quotes with the escapes JSON.stringify writes; every other byte (UTF-8 included)
// goes out as it is.
void appendString(std::string_view text, JsonOut& out) {
  if (holdsEscape(text)) {
    appendEscaped(text, out);
    return;
  }
  out.room(text.size() + 2);
  out.push('"');
  out.put(text);
  out.push('"');
}

// The text of a finite `x` that is not a whole number a double holds exactly, as
// Number.prototype.toString writes it.
std::string fractionText(double x) {
  std::string out;
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific);
  std::string_view sci(buffer, static_cast<size_t>(result.ptr - buffer));
  // sci is "[-]d[.ddd]e±XX": split into sign, digits and decimal exponent.
  bool negative = sci.front() == '-';
  if (negative) sci.remove_prefix(1);
  size_t ePos = sci.find('e');
  std::string digits;
  digits.reserve(ePos);
  for (size_t i = 0; i < ePos; ++i) {
    if (sci[i] != '.') digits += sci[i];
  }
  int exponent = std::atoi(std::string(sci.substr(ePos + 1)).c_str());
  int k = static_cast<int>(digits.size());
  int n = exponent + 1;  // x = 0.digits × 10^n

  if (negative) out += '-';
  if (k <= n && n <= 21) {
    out += digits;
    out.append(static_cast<size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    out.append(digits, 0, static_cast<size_t>(n));
    out += '.';
    out.append(digits, static_cast<size_t>(n));
  } else if (-6 < n && n <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-n), '0');
    out += digits;
  } else {
    out += digits[0];
    if (k > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += 'e';
    out += n - 1 >= 0 ? '+' : '-';
    out += std::to_string(std::abs(n - 1));
  }
  return out;
}

// Numbers as JavaScript writes them (Number.prototype.toString): the shortest digits that read
// back as the same double, in plain notation from 1e-7 up to below 1e21, else with an exponent.
void appendNumber(double x, JsonOut& out) {
  if (!std::isfinite(x)) {
    out.append("null");
    return;
  }
  if (x == 0) {  // also -0, which JavaScript writes as 0
    out.append("0");
    return;
  }
  // Whole numbers that a double holds exactly (counts, prices, milliseconds) are the common case.
  constexpr double kExactIntegers = 9007199254740992.0;  // 2^53
  if (std::fabs(x) < kExactIntegers && std::trunc(x) == x) {
    char buffer[24];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<int64_t>(x)).ptr;
    out.append({buffer, static_cast<size_t>(end - buffer)});
    return;
  }
  out.append(fractionText(x));
}

void appendEncoded(const Value& value, JsonOut& out);

void appendMap(const Map& map, JsonOut& out) {
  out.room(1);
  out.push('{');
  bool first = true;
  for (const auto& [key, value] : map) {
    if (!first) {
      out.room(1);
      out.push(',');
    }
    first = false;
    appendString(key, out);
    out.room(1);
    out.push(':');
    appendEncoded(value, out);
  }
  out.room(1);
  out.push('}');
}

void appendTimestamp(const Timestamp& t, JsonOut& out) {
  char buffer[24];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, t.toMillis()).ptr;
  out.append("{\"__ts\":");
  out.append({buffer, static_cast<size_t>(end - buffer)});
  out.append("}");
}

// Transforms are never stored; they are written like the record they are ({kind, arg}) so that
// a stray one shows up readably instead of disappearing.
void appendTransform(const FieldTransform& t, JsonOut& out) {
  out.append("{\"kind\":");
  appendString(t.kindName(), out);
  if (t.kind == FieldTransform::Kind::kIncrement) {
    out.append(",\"arg\":");
    appendNumber(t.number, out);
  } else if (t.kind == FieldTransform::Kind::kArrayUnion ||
             t.kind == FieldTransform::Kind::kArrayRemove) {
    out.append(",\"arg\":");
    appendEncoded(Value(t.args), out);
  }
  out.append("}");
}

void appendEncoded(const Value& value, JsonOut& out) {
  switch (value.type()) {
    case Value::Type::kNull:
      out.append("null");
      return;
    case Value::Type::kBool:
      out.append(value.asBool() ? "true" : "false");
      return;
    case Value::Type::kNumber:
      appendNumber(value.asNumber(), out);
      return;
    case Value::Type::kString:
      appendString(value.asString(), out);
      return;
    case Value::Type::kTimestamp:
      appendTimestamp(value.asTimestamp(), out);
      return;
    case Value::Type::kArray: {
      out.append("[");
      bool first = true;
      for (const Value& item : value.asArray()) {
        if (!first) out.append(",");
        first = false;
        appendEncoded(item, out);
      }
      out.append("]");
      return;
    }
    case Value::Type::kMap:
      appendMap(value.asMap(), out);
      return;
    case Value::Type::kTransform:
      appendTransform(value.asTransform(), out);
      return;
  }
}

}  // namespace

void appendEncoded(const Value& value, std::string& out) {
  JsonOut writer(out);
  appendEncoded(value, writer);
}

std::string encodeDocument(const Map& document) {
  std::string out;
  {
    JsonOut writer(out);
    writer.room(64 * document.size());  // typical fields encode in well under 64 bytes
    appendMap(document, writer);
  }
  return out;
}

std::string encodeValue(const Value& value) {
  std::string out;
  appendEncoded(value, out);
  return out;
}

}  // namespace quelvo
