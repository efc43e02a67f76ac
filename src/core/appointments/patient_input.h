// Patient input: how what the front desk types for a patient becomes stored values. A mobile
// number keeps only digits and "+", and a local number gets the country and mobile prefix
// "+549"; an e-mail is trimmed and lower-cased; a DNI typed as 6 to 9 digits is looked up
// directly. Pure functions; thread-safe.
#ifndef QUELVO_CORE_APPOINTMENTS_PATIENT_INPUT_H_
#define QUELVO_CORE_APPOINTMENTS_PATIENT_INPUT_H_

#include <optional>
#include <string>
#include <string_view>

namespace quelvo::appointments {

// "11 2345-6789" and "+54 9 11 2345 6789" both give "+5491123456789"; nothing when no digit or
// "+" was typed.
std::optional<std::string> normalizePhone(std::string_view typed);

// Trimmed and lower-cased; nothing when that leaves it empty.
std::optional<std::string> normalizeEmail(std::string_view typed);

// Exactly 6 to 9 ASCII digits.
bool isDniText(std::string_view text);

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_PATIENT_INPUT_H_
