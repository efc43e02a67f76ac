// Search text: how names and document numbers become searchable. Texts are reduced to lower
// case without accents ("Núñez" -> "nunez"), and a patient keeps the prefixes of its words as
// tokens, so typing the start of any word finds it with one equality query.
// Thread-safe: pure functions.
#ifndef QUELVO_CORE_APPOINTMENTS_SEARCH_TEXT_H_
#define QUELVO_CORE_APPOINTMENTS_SEARCH_TEXT_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelvo::appointments {

// Words shorter than this give no token; longer words stop at kMaxTokenLength characters.
inline constexpr size_t kMinTokenLength = 2;
inline constexpr size_t kMaxTokenLength = 15;

// Canonical decomposition (NFD), combining marks U+0300 to U+036F removed, lower-cased, and
// white space trimmed at both ends. Invalid UTF-8 bytes become U+FFFD.
std::string normalizeSearchText(std::string_view text);

// The search tokens of the texts, in order: for each word of each normalised text, its prefixes
// of 2 up to 15 characters, each token kept only where it first appears. A missing text counts
// as empty.
std::vector<std::string> buildSearchTokens(const std::vector<std::optional<std::string>>& texts);

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_SEARCH_TEXT_H_
