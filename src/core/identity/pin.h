// PINs: the four-digit secret a member signs in with, and how it is kept. Only the hash of a
// PIN is ever stored (in _auth/{memberId}); the member id is part of the hashed text, so two
// people with the same PIN have different hashes. Pure functions; thread-safe.
#ifndef QUELVO_CORE_IDENTITY_PIN_H_
#define QUELVO_CORE_IDENTITY_PIN_H_

#include <string>
#include <string_view>

namespace quelvo::identity {

// Lowercase hex SHA-256 (64 digits) of "kx-cod|{memberId}|{pin}".
std::string pinHash(std::string_view memberId, std::string_view pin);

// True for exactly four ASCII digits; digits of other scripts do not count.
bool isValidPin(std::string_view pin);

inline constexpr char kPinFormatMessage[] = "El PIN tiene que tener 4 números.";
// Throws StoreError("invalid-argument", kPinFormatMessage) unless isValidPin.
void checkPinFormat(std::string_view pin);

}  // namespace quelvo::identity

#endif  // QUELVO_CORE_IDENTITY_PIN_H_
