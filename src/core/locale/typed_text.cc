/*
 * Walks UTF-8 text one code point at a time, or converts it to UTF-16 where case or length
 * matters. Trimming and looksLikeEmail share one test for blanks, while isPlainEmail cuts the
 * address into pieces and holds each to a narrower set of characters. Malformed bytes are read as
 * a negative code point, which is not a blank: trimming stops there, and both e-mail checks refuse
 * the text.
 */
#include "core/locale/typed_text.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace quelvo::locale {
namespace {

bool isTrimmedSpace(UChar32 c) { return c == 0xFEFF || (c != 0x85 && u_isUWhiteSpace(c)); }

// A letter or digit of any script, or one of `extra`.
bool isAddressCharacter(UChar32 c, std::string_view extra) {
  if (c < 0) return false;
  // The cast needs the 0x80 limit: cut down to one byte, U+2E2E would pass for ".".
  if (c < 0x80 && extra.find(static_cast<char>(c)) != std::string_view::npos) return true;
  return u_isalnum(c) != 0;
}

// Non-empty and made of address characters, neither starting nor ending with `edge`.
bool isAddressPart(std::string_view utf8, std::string_view extra, char edge) {
  if (utf8.empty() || utf8.front() == edge || utf8.back() == edge) return false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
  const auto length = static_cast<int32_t>(utf8.size());
  for (int32_t offset = 0; offset < length;) {
    UChar32 c;
    U8_NEXT(bytes, offset, length, c);
    if (!isAddressCharacter(c, extra)) return false;
  }
  return true;
}

}  // namespace

std::string trimText(std::string_view utf8) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
  int32_t length = static_cast<int32_t>(utf8.size());

  int32_t begin = 0;
  while (begin < length) {
    int32_t next = begin;
    UChar32 c;
    U8_NEXT(bytes, next, length, c);
    if (!isTrimmedSpace(c)) break;
    begin = next;
  }
  int32_t end = length;
  while (end > begin) {
    int32_t previous = end;
    UChar32 c;
    // Going backwards stops at `begin`, so a text of blanks alone, already used up by the first
    // loop, gives an empty result.
    U8_PREV(bytes, begin, previous, c);
    if (!isTrimmedSpace(c)) break;
    end = previous;
  }
  return std::string(utf8.substr(begin, end - begin));
}

std::string trimLowerText(std::string_view utf8) { return lowerText(trimText(utf8)); }

std::string lowerText(std::string_view utf8) {
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8);
  text.toLower(icu::Locale::getRoot());
  std::string out;
  text.toUTF8String(out);
  return out;
}

size_t textLength(std::string_view utf8) {
  // A character beyond U+FFFF counts as two: an emoji of four UTF-8 bytes has length 2.
  return static_cast<size_t>(icu::UnicodeString::fromUTF8(utf8).length());
}

bool looksLikeEmail(std::string_view utf8) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
  const auto length = static_cast<int32_t>(utf8.size());
  int32_t at = -1;  // byte offset of the one "@"
  for (int32_t offset = 0; offset < length;) {
    const int32_t here = offset;
    UChar32 c;
    U8_NEXT(bytes, offset, length, c);
    if (c < 0 || isTrimmedSpace(c)) return false;
    if (c == '@') {
      if (at >= 0) return false;
      at = here;
    }
  }
  // Covers both no "@" (-1) and nothing before it (0).
  if (at <= 0) return false;
  // After the "@": a "." with something on both sides of it.
  for (int32_t offset = at + 2; offset < length - 1; ++offset) {
    if (bytes[offset] == '.') return true;
  }
  return false;
}

bool isPlainEmail(std::string_view utf8) {
  const size_t at = utf8.find('@');
  if (at == std::string_view::npos) return false;
  if (!isAddressPart(utf8.substr(0, at), "._+-", '.')) return false;
  std::string_view domain = utf8.substr(at + 1);
  int labels = 0;
  for (;;) {
    const size_t dot = domain.find('.');
    // Without a further dot, `dot` is npos and substr takes the whole remainder, so the last label
    // is checked before the loop ends. An empty label, as in "a@b..c", is refused here.
    if (!isAddressPart(domain.substr(0, dot), "-", '-')) return false;
    ++labels;
    if (dot == std::string_view::npos) break;
    domain.remove_prefix(dot + 1);
  }
  return labels >= 2;
}

}  // namespace quelvo::locale
