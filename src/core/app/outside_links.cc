/*
 * Decides, from the text of an address alone, whether its scheme may be opened and whether a
 * mailto address adds recipients or files. The two checks are independent: isPlainMailto answers
 * true for anything that is not mailto, so it does not replace isOpenableExternally. Field names
 * are decoded and put in lower case before they are compared.
 */
#include "core/app/outside_links.h"

#include <cctype>
#include <string>

namespace quelvo::app {
namespace {

#ifndef QUELVO_DOWNLOADS_PAGE
#define QUELVO_DOWNLOADS_PAGE "https://quelvo.com.ar/descargas"
#endif

constexpr std::string_view kOpenableSchemes[] = {
    "http:", "https:", "mailto:", "tel:", "sms:", "whatsapp:"};

// Only `text` is lowered, so `prefix` must already be in lower case, as the entries of
// kOpenableSchemes are.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A field name with its %XX escapes undone, in lower case.
std::string decodedName(std::string_view name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    // "%63c" gives 6 * 16 + 3 = 99, the letter c, and so "cc"; a cut-off "%6" is copied as it
    // stands.
    if (name[i] == '%' && i + 2 < name.size() && hexValue(name[i + 1]) >= 0 &&
        hexValue(name[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(name[i + 1]) * 16 + hexValue(name[i + 2]));
      i += 2;
    } else {
      out += name[i];
    }
  }
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string_view downloadsPage() { return QUELVO_DOWNLOADS_PAGE; }

bool isOpenableExternally(std::string_view url) {
  for (std::string_view scheme : kOpenableSchemes) {
    if (startsWithIgnoringCase(url, scheme)) return true;
  }
  return false;
}

bool isPlainMailto(std::string_view url) {
  if (!startsWithIgnoringCase(url, "mailto:")) return true;
  const size_t query = url.find('?');
  // A recipient list ("a@x,b@y") adds people just as "cc" does.
  const std::string_view to = url.substr(7, query == std::string_view::npos ? url.npos : query - 7);
  if (to.find(',') != std::string_view::npos || to.find(';') != std::string_view::npos) {
    return false;
  }
  if (query == std::string_view::npos) return true;
  std::string_view fields = url.substr(query + 1);
  while (!fields.empty()) {
    const size_t end = fields.find('&');
    const std::string_view field = fields.substr(0, end);
    const std::string name = decodedName(field.substr(0, field.find('=')));
    if (!name.empty() && name != "subject" && name != "body") return false;
    // Needed for the last field: npos + 1 wraps to 0, so remove_prefix would take nothing off and
    // the loop would not end.
    if (end == std::string_view::npos) break;
    fields.remove_prefix(end + 1);
  }
  return true;
}

}  // namespace quelvo::app
