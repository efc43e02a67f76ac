// Argentine phones: what the front desk types for a patient's phone, read the way Argentines
// write numbers ("011 15 5555-1234", "(0351) 15 555-1234", "+54 9 11 2345 6789", "4555-1234"),
// through libphonenumber's metadata for region AR, into the international form the notices
// dial. The national "0", the mobile "15" after the area code and the "9" after +54 are rules
// of the numbering plan, not string edits. A number written without its area code takes the
// area code of the practice's own phone. Pure functions; thread-safe (libphonenumber's instance
// is immutable once built).
#ifndef QUELVO_CORE_LOCALE_ARGENTINE_PHONE_H_
#define QUELVO_CORE_LOCALE_ARGENTINE_PHONE_H_

#include <optional>
#include <string>
#include <string_view>

namespace quelvo::locale {

// kMobile: "+549…" in Argentina, or a foreign mobile; kLandline: "+54…" without the 9, or a
// foreign fixed line; kEither: a foreign number its plan does not tell apart.
enum class PhoneKind { kMobile, kLandline, kEither };

inline constexpr char kPhoneCharactersMessage[] =
    "El teléfono solo puede tener números, espacios, guiones y paréntesis (y un + adelante).";
inline constexpr char kPhoneInvalidMessage[] =
    "Ese teléfono no existe: revisá el código de área y el número (por ejemplo 11 2345 6789).";
inline constexpr char kPhoneAreaMessage[] =
    "Poné el teléfono con su código de área (por ejemplo 11 2345 6789).";

// What a typed phone becomes: nothing typed, or no digit (no e164, no problem), a number (e164
// and kind),
// or a refusal (problem, one of the messages above).
struct TypedPhone {
  std::optional<std::string> e164;
  PhoneKind kind = PhoneKind::kMobile;
  std::string problem;
};

// Reads `typed` as a number dialled in Argentina. Mobiles: with "15" after the area code, with
// 9 after the country code, or written as area code and number alone, as a mobile is written in
// a contact list ("11 2345-6789"): "+549…". Landlines: written as dialled, with the national "0"
// ("011 4555-1234"), with +54 and no 9, or without area code ("4555-1234", which takes the area
// code of `practicePhone`): "+54…". Anything that is not a valid number of the plan is refused.
TypedPhone readTypedPhone(std::string_view typed, std::string_view practicePhone);

// The area code of the practice's own phone as typed in its settings ("11" for "011 4321-0000",
// "351" for "(0351) 422-1111"); empty when it has none that the plan knows.
std::string areaCodeOf(std::string_view practicePhone);

// The kind of a stored international number; nothing when it is not a valid number (a number
// stored before phones were checked, such as "+5490111555551234").
std::optional<PhoneKind> storedPhoneKind(std::string_view e164);

// Whether WhatsApp and SMS can reach the stored number: a valid number that is not a landline.
bool reachesMobile(std::string_view e164);

}  // namespace quelvo::locale

#endif  // QUELVO_CORE_LOCALE_ARGENTINE_PHONE_H_
