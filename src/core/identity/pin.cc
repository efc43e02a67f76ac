#include "core/identity/pin.h"

#include <sodium.h>

#include <algorithm>

#include "core/store/store_error.h"

namespace quelvo::identity {

std::string pinHash(std::string_view memberId, std::string_view pin) {
  std::string text = "kx-cod|";
  text.append(memberId);
  text += '|';
  text.append(pin);

  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return std::string(hex, crypto_hash_sha256_BYTES * 2);
}

bool isValidPin(std::string_view pin) {
  // Byte-wise on purpose: any non-ASCII digit is more than one UTF-8 byte and no byte of it is
  // in '0'..'9', so other scripts' digits fail here.
  return pin.size() == 4 &&
         std::all_of(pin.begin(), pin.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void checkPinFormat(std::string_view pin) {
  if (!isValidPin(pin)) {
    throw StoreError("invalid-argument", kPinFormatMessage);
  }
}

}  // namespace quelvo::identity
