// Typed text: how typed texts are tidied before a record stores them, the same way the
// screens' own checks see them. Trimming removes the blanks a JavaScript `trim` removes, and a
// length is counted in UTF-16 units like a JavaScript `length`, so "at least 2 characters" means
// the same on both sides of the bridge. Pure functions; thread-safe.
#ifndef QUELVO_CORE_LOCALE_TYPED_TEXT_H_
#define QUELVO_CORE_LOCALE_TYPED_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace quelvo::locale {

// The UTF-8 text without white space (Unicode White_Space except U+0085, and U+FEFF) at either
// end.
std::string trimText(std::string_view utf8);
// Lower case by the Unicode rules of no particular language, like a JavaScript `toLowerCase`.
std::string lowerText(std::string_view utf8);
// trimText, then lowerText (for e-mails).
std::string trimLowerText(std::string_view utf8);
// The number of UTF-16 code units of the UTF-8 text.
size_t textLength(std::string_view utf8);
// Whether the text has the rough shape of an e-mail address: one or more characters other than
// blanks (those trimText removes) and "@", an "@", one or more such characters, a ".", one or
// more such characters. Only a typing slip is caught; whether the address exists is not known.
bool looksLikeEmail(std::string_view utf8);
// Whether the text is a plain address "local@domain" with nothing else in it: the local part of
// letters, digits, ".", "_", "+" and "-"; the domain two or more dot-separated labels of letters,
// digits and "-". No blank, quote, "?", "&", "%" or second "@", which would change a "mailto:"
// link.
bool isPlainEmail(std::string_view utf8);

}  // namespace quelvo::locale

#endif  // QUELVO_CORE_LOCALE_TYPED_TEXT_H_
