// The canonical JSON text of documents and values: compact, map keys in insertion order, the
// escapes JSON.stringify uses, the shortest number text that reads back the same double
// (integral values below 1e21 with no point or exponent), non-finite numbers as null, and a
// Timestamp as {"__ts": milliseconds}. Decoding turns every one-key map {"__ts": number} back
// into a Timestamp, at any depth. Pure functions; thread-safe.
#ifndef QUELVO_CORE_STORE_JSON_H_
#define QUELVO_CORE_STORE_JSON_H_

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/value.h"

namespace quelvo {

std::string encodeDocument(const Map& document);
std::string encodeValue(const Value& value);
// Appends to `out` (the hot path of query keys and commits avoids temporaries).
void appendEncoded(const Value& value, std::string& out);

// Throws StoreError("invalid-argument", …) on text that is not JSON, or (decodeDocument) not a
// JSON object.
Map decodeDocument(std::string_view json);
Value decodeValue(std::string_view json);

// Checks `json` as decodeDocument does, without building the document, and calls
// `found(i, text)` for each field path `fields[i]` at which the document would hold a text
// (dotted paths split into names; as fieldValue reads them). For indexing stored documents that
// are kept as text until first read. The text stays valid until the next decoding on this
// thread.
void scanTextFields(std::string_view json, std::span<const std::vector<std::string>> fields,
                    const std::function<void(size_t field, std::string_view text)>& found);

}  // namespace quelvo

#endif  // QUELVO_CORE_STORE_JSON_H_
