// What saving a catalog record (an insurer, an appointment type) shares between the records:
// the answer a save gives, and the id the record is written under. An administration screen
// sends either no id (a new record) or the id of the stored record it opened. Single-threaded,
// like the Store.
#ifndef QUELVO_CORE_PRACTICE_CATALOG_SAVE_H_
#define QUELVO_CORE_PRACTICE_CATALOG_SAVE_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/store.h"

namespace quelvo::practice {

inline constexpr char kMissingNameMessage[] = "Falta el nombre";

// Either the messages the screen lists for the person to fix, with nothing written, or the id
// of the record that the one write stored.
struct SaveResult {
  std::vector<std::string> messages;  // in the order the checks ran; empty once written
  std::string id;                     // the record written; empty while there are messages
};

// The id to write under: `id` when it names a stored document of `collection`; a new automatic
// id when it is absent or empty. Any other id (one that is not a single path segment, or names
// nothing stored) is refused with StoreError("not-found", `missingMessage`): a save never makes
// a record under an id the page chose.
std::string recordIdForSave(const Store& store, std::string_view collection,
                            const std::optional<std::string>& id, const char* missingMessage);

// Whether two typed texts are the same without regard to letter case.
bool sameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace quelvo::practice

#endif  // QUELVO_CORE_PRACTICE_CATALOG_SAVE_H_
