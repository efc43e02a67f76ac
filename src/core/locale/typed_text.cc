#include "core/locale/typed_text.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace quelvo::locale {
namespace {

bool isTrimmedSpace(UChar32 c) { return c == 0xFEFF || (c != 0x85 && u_isUWhiteSpace(c)); }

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
  if (at <= 0) return false;
  // After the "@": a "." with something on both sides of it.
  for (int32_t offset = at + 2; offset < length - 1; ++offset) {
    if (bytes[offset] == '.') return true;
  }
  return false;
}

}  // namespace quelvo::locale
