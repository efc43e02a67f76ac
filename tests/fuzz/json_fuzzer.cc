// Fuzzes the document JSON codec with any bytes. Text that is not JSON is refused with a
// StoreError and nothing else; what decodes encodes to a canonical text that decodes back to an
// equal value and encodes to the same text again, as a document too when it is an object.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/store_error.h"
#include "core/store/json.h"
#include "core/store/value.h"

using namespace quelvo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Value value;
  try {
    value = decodeValue(text);
  } catch (const StoreError&) {
    return 0;
  }
  const std::string canonical = encodeValue(value);
  const Value again = decodeValue(canonical);  // the codec's own text always reads back
  if (encodeValue(again) != canonical) __builtin_trap();
  if (!valuesEqual(value, again) || compareValues(value, again) != 0) __builtin_trap();
  if (value.isMap()) {
    if (encodeDocument(decodeDocument(text)) != canonical) __builtin_trap();
  } else {
    try {
      decodeDocument(text);
      __builtin_trap();  // only objects are documents
    } catch (const StoreError&) {
    }
  }
  return 0;
}
