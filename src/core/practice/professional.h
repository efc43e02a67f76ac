// Professional checks: the messages an administrator sees before a professional is stored, for
// the record as it will be written (names trimmed, specialties a list, schedule sorted). The
// messages are short phrases without a period, shown together. Pure function; thread-safe.
#ifndef QUELVO_CORE_PRACTICE_PROFESSIONAL_H_
#define QUELVO_CORE_PRACTICE_PROFESSIONAL_H_

#include <string>
#include <vector>

#include "core/store/value.h"

namespace quelvo::practice {

// In this order: "Falta el nombre", "Falta el apellido", "Cargá al menos una especialidad",
// "Color inválido" (for a colour given and not "#" and six hexadecimal digits), the messages of
// each schedule rule in list order, then, only when nothing was wrong so far, the overlaps
// between rules, and last "Copago inválido para {name}" for each accepted insurer whose copay is
// given and is not a number of 0 or more (the insurer id stands in for an empty name).
std::vector<std::string> validateProfessional(const Map& record);

}  // namespace quelvo::practice

#endif  // QUELVO_CORE_PRACTICE_PROFESSIONAL_H_
