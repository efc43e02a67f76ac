// Form input: reading the fields of a request a page sends. Pages send JSON, so a field may be
// missing, null or of the wrong kind; each reader answers the value when it has the expected
// kind, nothing when it is missing or null, and refuses anything else with "invalid-argument"
// and the caller's message, before anything is written. Also the trimming of typed text, with
// the same notion of white space as the page's own JavaScript. Pure functions; thread-safe.
#ifndef QUELVO_CORE_APPOINTMENTS_FORM_INPUT_H_
#define QUELVO_CORE_APPOINTMENTS_FORM_INPUT_H_

#include <optional>
#include <string>
#include <string_view>

#include "core/locale/typed_text.h"
#include "core/store/value.h"

namespace quelvo::appointments {

std::optional<std::string> textField(const Map& request, std::string_view key,
                                     const std::string& message);
// Only finite numbers count as numbers.
std::optional<double> numberField(const Map& request, std::string_view key,
                                  const std::string& message);
std::optional<bool> boolField(const Map& request, std::string_view key, const std::string& message);

// Typed texts are trimmed the way every record does it.
using locale::trimText;

// The text field of a stored document, or empty when it is missing or not a text.
std::string storedText(const Map& document, std::string_view key);

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_FORM_INPUT_H_
