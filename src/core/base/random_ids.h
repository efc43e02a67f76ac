// Random identifiers: document ids and tokens. All randomness of the core comes from
// secureRandomBytes (libsodium's system generator). Thread-safe.
#ifndef QUELVO_CORE_BASE_RANDOM_IDS_H_
#define QUELVO_CORE_BASE_RANDOM_IDS_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quelvo {

// Fills `out` with cryptographically secure random bytes.
void secureRandomBytes(std::span<uint8_t> out);

// The 62 characters of automatic ids, in this order.
inline constexpr std::string_view kAutoIdAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
inline constexpr size_t kAutoIdLength = 20;

// 20 characters of kAutoIdAlphabet, each the alphabet entry at (random byte mod 62).
std::string autoId();

// `bytes` random bytes rendered as "hex" (lowercase, 2 per byte), "base64" (standard, padded)
// or any other name as base64url (URL-safe alphabet, no padding).
std::string randomToken(size_t bytes, std::string_view encoding = "hex");

}  // namespace quelvo

#endif  // QUELVO_CORE_BASE_RANDOM_IDS_H_
