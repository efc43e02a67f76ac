// CheckedWhenRead: an optional field of a request whose kind is checked by the rule that reads
// it, at that rule's own step, instead of when the request is decoded. Booking, for one, looks at
// the appointment type's length before the length the page sent, and checks who may book before
// either, so a malformed length must not be refused ahead of those steps. It holds nothing (not
// sent, or sent as null), a value of the right kind, or the mark that the page sent a value of
// another kind. A value type; thread-compatible: any thread may read its own copy.
#ifndef QUELVO_CORE_BASE_CHECKED_WHEN_READ_H_
#define QUELVO_CORE_BASE_CHECKED_WHEN_READ_H_

#include <optional>
#include <string>
#include <utility>

#include "core/base/store_error.h"

namespace quelvo {

template <typename T>
class CheckedWhenRead {
 public:
  CheckedWhenRead() = default;
  // Implicit, so a request with a deferred field is written like any other struct.
  CheckedWhenRead(T value) : value_(std::move(value)) {}  // NOLINT(google-explicit-constructor)

  // The page sent something that is not a T.
  static CheckedWhenRead wrongKind() {
    CheckedWhenRead arg;
    arg.wrongKind_ = true;
    return arg;
  }

  // The value; nothing when it was not sent. Throws StoreError("invalid-argument", refusal) when
  // the page sent a value of another kind.
  std::optional<T> read(const std::string& refusal) const {
    if (wrongKind_) throw StoreError("invalid-argument", refusal);
    return value_;
  }

 private:
  std::optional<T> value_;
  bool wrongKind_ = false;
};

}  // namespace quelvo

#endif  // QUELVO_CORE_BASE_CHECKED_WHEN_READ_H_
