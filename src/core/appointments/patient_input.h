// Patient input: how what the front desk types for a patient becomes stored values. A phone is
// read by Argentina's numbering plan (locale/argentine_phone.h); an e-mail is trimmed and
// lower-cased; a DNI may be typed as printed on the card, with dots or blanks between its
// groups, and is 6 to 9 digits. Pure functions; thread-safe.
#ifndef QUELVO_CORE_APPOINTMENTS_PATIENT_INPUT_H_
#define QUELVO_CORE_APPOINTMENTS_PATIENT_INPUT_H_

#include <optional>
#include <string>
#include <string_view>

namespace quelvo::appointments {

// Why WhatsApp and SMS cannot reach a stored phone, in the words the card and the notices show.
inline constexpr char kInvalidPhoneNote[] =
    "El teléfono guardado no es un número válido: corregilo en la ficha del paciente.";
inline constexpr char kLandlineNote[] = "Es un teléfono fijo: no recibe WhatsApp ni SMS.";

// kInvalidPhoneNote for a stored number that is not a valid number (one stored before phones
// were checked), kLandlineNote for a landline; nothing for a mobile or no phone.
std::optional<std::string> storedPhoneNote(std::string_view e164);

// Trimmed and lower-cased; nothing when that leaves it empty.
std::optional<std::string> normalizeEmail(std::string_view typed);

// Exactly 6 to 9 ASCII digits.
bool isDniText(std::string_view text);

// The digits of a text written as a DNI: digits with dots or blanks between them
// ("20.804.880", "20 804 880", " 20804880 "); nothing when it holds anything else or no digit.
// The length is not checked.
std::optional<std::string> dniDigits(std::string_view typed);

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_PATIENT_INPUT_H_
