/*
 * Turns typed patient text into the form the record stores, and judges phones already stored. A
 * DNI goes through two steps: dniDigits strips the separators, then isDniText checks the length,
 * so a caller can tell a badly sized number from text that is no DNI.
 */
#include "core/appointments/patient_input.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>

#include "core/appointments/records.h"
#include "core/locale/argentine_phone.h"
#include "core/locale/typed_text.h"

namespace quelvo::appointments {
namespace {

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Lower-casing uses ICU's root locale, so "I" becomes "i" whatever language the machine runs in.
std::optional<std::string> normalizeEmail(std::string_view typed) {
  const std::string trimmed = locale::trimText(typed);
  if (trimmed.empty()) return std::nullopt;
  std::string lower;
  icu::UnicodeString::fromUTF8(trimmed).toLower(icu::Locale::getRoot()).toUTF8String(lower);
  return lower;
}

std::optional<std::string> storedPhoneNote(std::string_view e164) {
  if (e164.empty()) return std::nullopt;
  const std::optional<locale::PhoneKind> kind = locale::storedPhoneKind(e164);
  if (!kind) return std::string(kInvalidPhoneNote);
  if (*kind == locale::PhoneKind::kLandline) return std::string(kLandlineNote);
  return std::nullopt;
}

bool isDniText(std::string_view text) {
  return text.size() >= 6 && text.size() <= 9 &&
         std::all_of(text.begin(), text.end(), isAsciiDigit);
}

std::optional<std::string> dniDigits(std::string_view typed) {
  const std::string text = locale::trimText(typed);
  std::string digits;
  // "20.804.880" gives "20804880"; one other character, as in "20-804", rejects the whole text
  // instead of being skipped.
  for (char c : text) {
    if (isAsciiDigit(c)) {
      digits += c;
    } else if (c != '.' && c != ' ') {
      return std::nullopt;
    }
  }
  if (digits.empty()) return std::nullopt;
  return digits;
}

}  // namespace quelvo::appointments
