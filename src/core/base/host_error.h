// HostError: a failure with nothing but a message (host failures, database errors, the update
// client's refusals). The page shows the text as it is and the reply carries no code. Header
// only, so code outside the core (the update client) can throw it without linking the core.
// Thread-safe: an exception value.
#ifndef QUELVO_CORE_BASE_HOST_ERROR_H_
#define QUELVO_CORE_BASE_HOST_ERROR_H_

#include <stdexcept>

namespace quelvo {

class HostError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace quelvo

#endif  // QUELVO_CORE_BASE_HOST_ERROR_H_
