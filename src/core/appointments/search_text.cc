/*
 * Reduces text to a plain form for searching and cuts it into prefix tokens. Both public functions
 * start from fold, so a query passed through normalizeSearchText is spelled like the stored
 * tokens. Work is done on ICU strings by code point and turned into UTF-8 at the end, so lengths
 * count code points and no character is split.
 */
#include "core/appointments/search_text.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <unordered_set>

namespace quelvo::appointments {
namespace {

// The white space that separates words and is trimmed: ASCII blanks and line breaks plus the
// Unicode space separators, line/paragraph separators and the byte-order mark.
bool isBlank(UChar32 c) {
  switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// Decomposition turns "ñ" into "n" plus U+0303, and dropping that mark leaves the "n". Marks
// outside this range stay in the text.
bool isStrippedMark(UChar32 c) { return c >= 0x0300 && c <= 0x036F; }

// Decomposed, without the accents of U+0300..U+036F, lower-cased; not trimmed.
icu::UnicodeString fold(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  icu::UnicodeString decomposed =
      nfd->normalize(icu::UnicodeString::fromUTF8(
                         icu::StringPiece(text.data(), static_cast<int32_t>(text.size()))),
                     status);
  icu::UnicodeString stripped;
  for (int32_t i = 0; i < decomposed.length(); i = decomposed.moveIndex32(i, 1)) {
    const UChar32 c = decomposed.char32At(i);
    if (!isStrippedMark(c)) stripped.append(c);
  }
  // The root locale keeps lower-casing the same on every machine; under Turkish rules "I" would
  // become a dotless "ı" and stop matching.
  return stripped.toLower(icu::Locale::getRoot());
}

std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  return text.toUTF8String(out);
}

// The words of a folded text, each as its code points.
std::vector<std::vector<UChar32>> words(const icu::UnicodeString& text) {
  std::vector<std::vector<UChar32>> result;
  std::vector<UChar32> word;
  for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
    const UChar32 c = text.char32At(i);
    if (isBlank(c)) {
      // A run of blanks adds no empty words. The clear below gives the moved-from vector a known
      // empty state before it is filled again.
      if (!word.empty()) result.push_back(std::move(word));
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) result.push_back(std::move(word));
  return result;
}

}  // namespace

std::string normalizeSearchText(std::string_view text) {
  const icu::UnicodeString folded = fold(text);
  int32_t begin = 0;
  int32_t end = folded.length();
  while (begin < end && isBlank(folded.char32At(begin))) begin = folded.moveIndex32(begin, 1);
  while (end > begin && isBlank(folded.char32At(end - 1))) end = folded.moveIndex32(end, -1);
  // The temporary substring only refers to the characters of folded, so it is converted while
  // folded is still alive.
  return utf8(folded.tempSubStringBetween(begin, end));
}

std::vector<std::string> buildSearchTokens(const std::vector<std::optional<std::string>>& texts) {
  std::vector<std::string> tokens;
  std::unordered_set<std::string> seen;
  for (const auto& text : texts) {
    if (!text) continue;
    // Splitting comes after folding, and blanks at the ends need no trimming because words skips
    // them. "Ana María" gives "an", "ana", "ma", "mar", "mari", "maria".
    for (const auto& word : words(fold(*text))) {
      const size_t longest = std::min(word.size(), kMaxTokenLength);
      icu::UnicodeString prefix;
      for (size_t length = 1; length <= longest; ++length) {
        prefix.append(word[length - 1]);
        // The character is appended before this test, so prefixes that are too short still grow
        // into the first token. A one-character word gives none.
        if (length < kMinTokenLength) continue;
        std::string token = utf8(prefix);
        // The set spans all the texts, so "Ana" followed by "Anabel" adds only "anab", "anabe" and
        // "anabel".
        if (seen.insert(token).second) tokens.push_back(std::move(token));
      }
    }
  }
  return tokens;
}

}  // namespace quelvo::appointments
