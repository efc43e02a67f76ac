#include "core/locale/argentine_phone.h"

#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>

#include "core/locale/typed_text.h"

namespace quelvo::locale {
namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

constexpr char kRegion[] = "AR";
constexpr int kArgentina = 54;

PhoneNumberUtil& plan() { return *PhoneNumberUtil::GetInstance(); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Digits, blanks, "-", ".", "/", parentheses, and one "+" before the first digit. Letters are
// refused rather than read as a keypad's digits or dropped.
bool hasOnlyPhoneCharacters(std::string_view text) {
  bool digitSeen = false;
  bool plusSeen = false;
  for (char c : text) {
    if (isDigit(c)) {
      digitSeen = true;
    } else if (c == '+') {
      if (digitSeen || plusSeen) return false;
      plusSeen = true;
    } else if (c != ' ' && c != '-' && c != '.' && c != '/' && c != '(' && c != ')' && c != '\t') {
      return false;
    }
  }
  return true;
}

std::optional<PhoneNumber> validNumber(const std::string& text) {
  PhoneNumber number;
  if (plan().Parse(text, kRegion, &number) != PhoneNumberUtil::NO_PARSING_ERROR) {
    return std::nullopt;
  }
  if (!plan().IsValidNumber(number)) return std::nullopt;
  return number;
}

std::string e164Of(const PhoneNumber& number) {
  std::string text;
  plan().Format(number, PhoneNumberUtil::E164, &text);
  return text;
}

std::optional<PhoneKind> kindOf(const PhoneNumber& number) {
  switch (plan().GetNumberType(number)) {
    case PhoneNumberUtil::MOBILE:
      return PhoneKind::kMobile;
    case PhoneNumberUtil::FIXED_LINE:
      return PhoneKind::kLandline;
    case PhoneNumberUtil::FIXED_LINE_OR_MOBILE:
      return PhoneKind::kEither;
    default:
      // Free, shared-cost, premium and the like: not a patient's own line. Abroad the plan
      // may not say, and WhatsApp may still reach it.
      if (number.country_code() == kArgentina) return std::nullopt;
      return PhoneKind::kEither;
  }
}

TypedPhone refused(const char* message) {
  return TypedPhone{std::nullopt, PhoneKind::kMobile, message};
}

}  // namespace

std::string areaCodeOf(std::string_view practicePhone) {
  const std::optional<PhoneNumber> number = validNumber(std::string(practicePhone));
  if (!number || number->country_code() != kArgentina) return {};
  std::string national;
  plan().GetNationalSignificantNumber(*number, &national);
  const int length = plan().GetLengthOfGeographicalAreaCode(*number);
  if (length <= 0 || static_cast<size_t>(length) > national.size()) return {};
  // A mobile's national number carries the 9 in front of its area code.
  if (plan().GetNumberType(*number) == PhoneNumberUtil::MOBILE && national.front() == '9') {
    return national.substr(1, static_cast<size_t>(length) - 1);
  }
  return national.substr(0, static_cast<size_t>(length));
}

TypedPhone readTypedPhone(std::string_view typed, std::string_view practicePhone) {
  const std::string text = trimText(typed);
  if (text.empty()) return {};
  if (!hasOnlyPhoneCharacters(text)) return refused(kPhoneCharactersMessage);
  std::string digits;
  for (char c : text) {
    if (isDigit(c)) digits += c;
  }
  if (digits.empty()) return {};  // only blanks and dashes: no phone given
  const bool international = text.front() == '+' || digits.starts_with("00");
  const bool dialledNationally = !international && digits.front() == '0';

  std::optional<PhoneNumber> number = validNumber(text);
  bool local = false;
  if (!number && !international && !dialledNationally) {
    // Written without the area code, as dialled within the practice's own area.
    const std::string area = areaCodeOf(practicePhone);
    if (area.empty()) {
      return refused(digits.size() <= 8 ? kPhoneAreaMessage : kPhoneInvalidMessage);
    }
    number = validNumber("0" + area + digits);
    local = true;
  }
  if (!number) return refused(kPhoneInvalidMessage);
  const std::optional<PhoneKind> kind = kindOf(*number);
  if (!kind) return refused(kPhoneInvalidMessage);

  // Area code and number alone, as a contact list writes a mobile: the field asks for the
  // patient's mobile, and a landline is written as dialled, with its "0".
  if (*kind == PhoneKind::kLandline && number->country_code() == kArgentina && !international &&
      !dialledNationally && !local && !digits.starts_with("54")) {
    std::string national;
    plan().GetNationalSignificantNumber(*number, &national);
    if (const auto mobile = validNumber("+549" + national);
        mobile && kindOf(*mobile) == PhoneKind::kMobile) {
      return TypedPhone{e164Of(*mobile), PhoneKind::kMobile, ""};
    }
  }
  return TypedPhone{e164Of(*number), *kind, ""};
}

std::optional<PhoneKind> storedPhoneKind(std::string_view e164) {
  if (!e164.starts_with("+")) return std::nullopt;
  const std::optional<PhoneNumber> number = validNumber(std::string(e164));
  if (!number) return std::nullopt;
  return kindOf(*number);
}

bool reachesMobile(std::string_view e164) {
  const std::optional<PhoneKind> kind = storedPhoneKind(e164);
  return kind && *kind != PhoneKind::kLandline;
}

}  // namespace quelvo::locale
