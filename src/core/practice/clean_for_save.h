// cleanForSave: the shape a catalog record (professional, insurer, appointment type) is stored
// in. Editors send every field they show, blank ones as empty text; a blank optional field
// (a room, a note, a licence, an end date) must not be stored at all, so readers can treat
// "absent" as "not given". Pure function; thread-safe.
#ifndef QUELVO_CORE_PRACTICE_CLEAN_FOR_SAVE_H_
#define QUELVO_CORE_PRACTICE_CLEAN_FOR_SAVE_H_

#include "core/store/value.h"

namespace quelvo::practice {

// A copy of `record` without its empty-text fields, at every depth: inside nested maps and
// inside the maps held by arrays. Arrays (and their elements, blank texts included), numbers,
// booleans, null, Timestamps and maps left empty stay.
Map cleanForSave(const Map& record);

}  // namespace quelvo::practice

#endif  // QUELVO_CORE_PRACTICE_CLEAN_FOR_SAVE_H_
