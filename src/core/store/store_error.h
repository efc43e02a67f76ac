// Forwarding header: StoreError lives in core/base/store_error.h. Kept only for the server
// backend (core/db/server_backend.cc), which is being changed elsewhere; include the base header
// in new code. Goes when that file includes core/base/store_error.h itself.
#ifndef QUELVO_CORE_STORE_STORE_ERROR_H_
#define QUELVO_CORE_STORE_STORE_ERROR_H_

#include "core/base/store_error.h"  // IWYU pragma: export

#endif  // QUELVO_CORE_STORE_STORE_ERROR_H_
