// StoreError: the one error type of the core. A code ("invalid-argument", "not-found",
// "already-exists", "failed-precondition", "permission-denied", "resource-exhausted",
// "unavailable", or the numbers 6 and 5 for a create of an existing and an update of a missing
// document) and a Spanish message, ready to show, that reaches the screen unchanged. Header
// only; an exception value, thread-safe.
#ifndef QUELVO_CORE_BASE_STORE_ERROR_H_
#define QUELVO_CORE_BASE_STORE_ERROR_H_

#include <stdexcept>
#include <string>
#include <variant>

#include "core/base/host_error.h"  // the message-only failure that travels beside StoreError

namespace quelvo {

class StoreError : public std::runtime_error {
 public:
  // A text code; or the numeric codes below.
  using Code = std::variant<std::string, int>;
  static constexpr int kAlreadyExistsOnCreate = 6;
  static constexpr int kMissingOnUpdate = 5;

  StoreError(Code code, const std::string& message)
      : std::runtime_error(message), code_(std::move(code)) {}

  const Code& code() const { return code_; }
  bool hasCode(const std::string& text) const {
    const auto* s = std::get_if<std::string>(&code_);
    return s != nullptr && *s == text;
  }
  bool hasCode(int number) const {
    const auto* n = std::get_if<int>(&code_);
    return n != nullptr && *n == number;
  }

 private:
  Code code_;
};

}  // namespace quelvo

#endif  // QUELVO_CORE_BASE_STORE_ERROR_H_
