// Name order: how lists of names are ordered for people in Argentina, by ICU's es-AR collation
// ("Ñ" after "N", accents ignored at the first level). Thread-safe: each thread keeps its own
// collator, which is expensive to make.
#ifndef QUELVO_CORE_LOCALE_NAME_ORDER_H_
#define QUELVO_CORE_LOCALE_NAME_ORDER_H_

#include <string_view>

namespace quelvo::locale {

// Whether the UTF-8 text `a` comes before `b` in es-AR order; byte order when ICU fails.
bool nameBefore(std::string_view a, std::string_view b);

}  // namespace quelvo::locale

#endif  // QUELVO_CORE_LOCALE_NAME_ORDER_H_
