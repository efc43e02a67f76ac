/*
 * Turns typed amounts into whole cents and cents back into text. Parsing drops blanks and "$",
 * cuts the cents off at a comma or at a lone late period, and leaves what remains to a check of
 * the thousands groups, so a period is tried as a decimal mark before it counts as a separator.
 * The arithmetic is on integers except when a double is converted, which rounds once.
 */
#include "core/locale/pesos.h"

#include <cmath>
#include <vector>

namespace quelvo::locale {
namespace {

// Empty text is refused too, which is how ",50", with nothing before its mark, gives no amount.
bool allDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Empty parts are kept, so "1..000" yields "1", "" and "000" and then fails the group check. There
// is at least one part even for empty text, and the parts are views into `text`.
std::vector<std::string_view> split(std::string_view text, char mark) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t at = text.find(mark, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? text.npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

// "3.000.000" or "3000000": the whole pesos' digits, without the periods.
std::optional<std::string> wholeDigits(std::string_view text) {
  const std::vector<std::string_view> groups = split(text, '.');
  if (groups.size() == 1) {
    if (!allDigits(text)) return std::nullopt;
    return std::string(text);
  }
  // Only the first group may be shorter than three digits: "12.000" passes, "1234.567" does not.
  if (!allDigits(groups.front()) || groups.front().size() > 3) return std::nullopt;
  std::string digits(groups.front());
  for (size_t i = 1; i < groups.size(); ++i) {
    if (groups[i].size() != 3 || !allDigits(groups[i])) return std::nullopt;
    digits += groups[i];
  }
  return digits;
}

}  // namespace

std::optional<int64_t> parsePesos(std::string_view typed) {
  std::string text;
  for (char c : typed) {
    if (c != ' ' && c != '\t' && c != '$') text += c;
  }
  // A "$" or blank anywhere but around the number is a typing slip all the same: "3 000" reads
  // as 3000 the way it was meant.
  std::string_view whole = text;
  std::string_view cents;
  // "3000.5" ends in cents, while "3.000" has three characters after its period and stays whole.
  if (const size_t comma = whole.find(','); comma != std::string_view::npos) {
    cents = whole.substr(comma + 1);
    whole = whole.substr(0, comma);
    if (cents.empty() || cents.size() > 2 || !allDigits(cents)) return std::nullopt;
  } else if (const size_t period = whole.rfind('.'); period != std::string_view::npos &&
                                                     whole.find('.') == period &&
                                                     whole.size() - period - 1 <= 2) {
    cents = whole.substr(period + 1);
    whole = whole.substr(0, period);
    if (cents.empty() || !allDigits(cents)) return std::nullopt;
  }
  const std::optional<std::string> digits = wholeDigits(whole);
  if (!digits) return std::nullopt;
  // Leading zeros aside, more than eleven digits is over the limit anyway.
  const size_t first = digits->find_first_not_of('0');
  // At most twelve significant digits reach the loop, so the value times 100 stays below 10^14 and
  // cannot overflow before the exact limit is compared.
  if (first != std::string::npos && digits->size() - first > 12) return std::nullopt;
  int64_t value = 0;
  for (char c : *digits) value = value * 10 + (c - '0');
  value *= 100;
  // A single decimal means tens of cents: ",5" adds 50 and ",05" adds 5.
  if (!cents.empty()) value += (cents[0] - '0') * 10 + (cents.size() == 2 ? cents[1] - '0' : 0);
  if (value > kMaxPesosCents) return std::nullopt;
  return value;
}

std::string formatPesos(int64_t cents) {
  const bool negative = cents < 0;
  // Adding 1 before negating keeps the lowest int64_t from overflowing: -150000 gives 149999, then
  // 150000.
  const uint64_t magnitude =
      negative ? static_cast<uint64_t>(-(cents + 1)) + 1 : static_cast<uint64_t>(cents);
  const std::string digits = std::to_string(magnitude / 100);
  std::string text = negative ? "-" : "";
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += '.';
    text += digits[i];
  }
  if (const uint64_t rest = magnitude % 100; rest != 0) {
    text += ',';
    text += static_cast<char>('0' + rest / 10);
    text += static_cast<char>('0' + rest % 10);
  }
  return text;
}

// NaN and infinities count as 0; a half cent rounds away from zero.
int64_t centsOf(double pesos) {
  if (!std::isfinite(pesos)) return 0;
  return std::llround(pesos * 100);
}

}  // namespace quelvo::locale
