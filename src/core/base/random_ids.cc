#include "core/base/random_ids.h"

#include <sodium.h>

#include <stdexcept>
#include <vector>

namespace quelvo {
namespace {

void ensureSodium() {
  // sodium_init is safe to call again and from several threads; a negative answer means the
  // system offers no usable random source, which nothing here can work around.
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw std::runtime_error("no hay una fuente segura de números aleatorios");
}

}  // namespace

void secureRandomBytes(std::span<uint8_t> out) {
  ensureSodium();
  randombytes_buf(out.data(), out.size());
}

std::string autoId() {
  uint8_t bytes[kAutoIdLength];
  secureRandomBytes(bytes);
  std::string id(kAutoIdLength, ' ');
  // Plain modulo, high bytes kept: "A" to "H" come up slightly more often, which is fine for ids.
  for (size_t i = 0; i < kAutoIdLength; ++i) id[i] = kAutoIdAlphabet[bytes[i] % 62];
  return id;
}

std::string randomToken(size_t bytes, std::string_view encoding) {
  std::vector<uint8_t> raw(bytes);
  secureRandomBytes(raw);
  if (encoding == "hex") {
    std::string out(bytes * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), raw.data(), raw.size());
    out.pop_back();
    return out;
  }
  int variant = encoding == "base64" ? sodium_base64_VARIANT_ORIGINAL
                                     : sodium_base64_VARIANT_URLSAFE_NO_PADDING;
  std::string out(sodium_base64_ENCODED_LEN(bytes, variant), '\0');
  sodium_bin2base64(out.data(), out.size(), raw.data(), raw.size(), variant);
  out.resize(std::char_traits<char>::length(out.c_str()));
  return out;
}

}  // namespace quelvo
