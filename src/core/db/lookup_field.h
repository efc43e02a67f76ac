// The names a backend may write into the text of its own lookup statements: a looked-up field
// path and the collection it is kept for. They come from the program's declared layout, never
// from what a person typed, and are checked here anyway, so the text put into a statement is
// nothing but letters, digits, "_" and the path separators. Any thread.
#ifndef QUELVO_CORE_DB_LOOKUP_FIELD_H_
#define QUELVO_CORE_DB_LOOKUP_FIELD_H_

#include <string_view>

namespace quelvo {

// Plain names joined by ".": each a letter or "_" followed by letters, digits and "_".
bool isLookupField(std::string_view field);

// Segments of letters, digits, "_" and "-", joined by "/".
bool isLookupCollection(std::string_view collectionPath);

}  // namespace quelvo

#endif  // QUELVO_CORE_DB_LOOKUP_FIELD_H_
