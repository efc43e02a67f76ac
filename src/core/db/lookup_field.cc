/*
 * Accepts or refuses a name in one pass, with a flag marking that a new part must begin.
 */
#include "core/db/lookup_field.h"

namespace quelvo {
namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool isLookupField(std::string_view field) {
  bool nameStart = true;
  for (char c : field) {
    // In "a..b" the second dot finds nameStart still true and falls through to the refusal.
    if (c == '.' && !nameStart) {
      nameStart = true;
    } else if (isLetter(c) || (isDigit(c) && !nameStart)) {
      nameStart = false;
    } else {
      return false;
    }
  }
  return !field.empty() && !nameStart;
}

bool isLookupCollection(std::string_view collectionPath) {
  bool segmentStart = true;
  for (char c : collectionPath) {
    if (c == '/' && !segmentStart) {
      segmentStart = true;
    } else if (isLetter(c) || isDigit(c) || c == '-') {
      // Unlike a field name, a segment may begin with a digit.
      segmentStart = false;
    } else {
      return false;
    }
  }
  // A trailing "/" leaves segmentStart true, so "a/" is refused.
  return !collectionPath.empty() && !segmentStart;
}

}  // namespace quelvo
