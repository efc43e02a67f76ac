// How a commit turns write data into stored data: resolving FieldTransforms against the value
// they replace, walking dotted field names for updates, and merging nested maps for a set with
// merge. Used by Store::applyLocked; pure functions over values, thread-safe.
#ifndef QUELVO_CORE_STORE_WRITE_APPLY_H_
#define QUELVO_CORE_STORE_WRITE_APPLY_H_

#include "core/store/paths.h"
#include "core/store/value.h"

namespace quelvo {

// Write data as stored: transforms resolved (with no current value), maps rebuilt without the
// entries that hold the delete transform, arrays element by element. `now` is the commit time.
Value resolveValue(const Value& data, const Timestamp& now);
Map resolveMap(const Map& data, const Timestamp& now);
// True when a FieldTransform stands anywhere in `data` (nested maps and arrays included): only
// then does resolving change it.
bool holdsTransform(const Map& data);

// The new value of a field holding `current` (nullptr when absent) under `transform` (any kind
// but delete).
Value applyTransform(const FieldTransform& transform, const Value* current, const Timestamp& now);

// Update of one field: every name but the last must lead to a plain map (anything else there is
// replaced by an empty map); at the last name the delete transform removes the entry, another
// transform applies to the current value, and any other value replaces it whole.
void applyAtPath(Map& document, const FieldPath& names, const Value& value, const Timestamp& now);

// Set with merge: nested plain maps merge, everything else as applyAtPath with one name. Keys
// are field names, never split on ".".
void mergeInto(Map& document, const Map& data, const Timestamp& now);

}  // namespace quelvo

#endif  // QUELVO_CORE_STORE_WRITE_APPLY_H_
