// Converting the PIN records of an earlier version. Those held the PIN's SHA-256 digest as it
// was; each becomes today's slow hash over that digest, so it is converted without knowing the
// PIN and its member signs in with the same PIN as before. Single-threaded.
#ifndef QUELVO_CORE_IDENTITY_PIN_UPGRADE_H_
#define QUELVO_CORE_IDENTITY_PIN_UPGRADE_H_

#include <cstddef>

#include "core/store/store.h"

namespace quelvo::identity {

// Converts every PIN record that still holds a bare digest, in one commit, and answers how
// many. A record another computer converted meanwhile is left as that one wrote it.
size_t upgradeLegacyPinRecords(Store& store);

}  // namespace quelvo::identity

#endif  // QUELVO_CORE_IDENTITY_PIN_UPGRADE_H_
