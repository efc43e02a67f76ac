// Forwarding header: random ids and tokens live in core/base/random_ids.h. Kept only for the
// server backend (core/db/server_backend.cc), which is being changed elsewhere; include the base
// header in new code. Goes when that file includes core/base/random_ids.h itself.
#ifndef QUELVO_CORE_STORE_IDS_H_
#define QUELVO_CORE_STORE_IDS_H_

#include "core/base/random_ids.h"  // IWYU pragma: export

#endif  // QUELVO_CORE_STORE_IDS_H_
