/*
 * Compares two names with a collator built on the calling thread's first comparison and kept for
 * later ones, and falls back to comparing bytes when ICU supplies no collator or reports an error.
 */
#include "core/locale/name_order.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>

#include <memory>

namespace quelvo::locale {
namespace {

const icu::Collator* collator() {
  // A failed creation is kept as null too, so that thread stays on byte order and does not try
  // again.
  thread_local std::unique_ptr<icu::Collator> made = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> one(
        icu::Collator::createInstance(icu::Locale("es", "AR"), status));
    return U_SUCCESS(status) ? std::move(one) : nullptr;
  }();
  return made.get();
}

}  // namespace

bool nameBefore(std::string_view a, std::string_view b) {
  const icu::Collator* order = collator();
  if (order == nullptr) return a < b;
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult result =
      order->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                         icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
  return U_SUCCESS(status) ? result == UCOL_LESS : a < b;
}

}  // namespace quelvo::locale
