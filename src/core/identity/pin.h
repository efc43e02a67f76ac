// PINs: the four-digit secret a member signs in with, and how it is kept. Only a slow hash of a
// PIN is ever stored (in _auth/{memberId}): Argon2id with a salt of its own over the PIN's
// digest, the SHA-256 of "kx-cod|{memberId}|{pin}" that earlier versions stored as it was. So a
// copy of the database costs hours of work per PIN instead of milliseconds, and an earlier
// record is converted without knowing its PIN: the same hash over the digest it holds. Pure
// functions; thread-safe, except setPinHashCostForTests.
#ifndef QUELVO_CORE_IDENTITY_PIN_H_
#define QUELVO_CORE_IDENTITY_PIN_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace quelvo::identity {

// Lowercase hex SHA-256 (64 digits) of "kx-cod|{memberId}|{pin}": what the slow hash is made
// over, and what earlier versions stored.
std::string pinHash(std::string_view memberId, std::string_view pin);

// Argon2id's cost. The program's makes one check take some 70 ms on this kind of computer
// (50-150 ms on a slower one with two cores): unnoticed at the keypad, hours for 10 000 guesses.
struct PinHashCost {
  unsigned long long opsLimit;
  size_t memLimitBytes;
};
inline constexpr PinHashCost kPinHashCost{3, size_t{64} << 20};
// Tests make PIN records cheaply with this; the program never calls it.
void setPinHashCostForTests(PinHashCost cost);

// A new PIN record's hash text ("$argon2id$v=19$m=…,t=…,p=1$salt$hash"), with a random salt.
std::string pinRecordHash(std::string_view memberId, std::string_view pin);
// An earlier version's record (its 64-digit digest) as a record of today, for the same PIN.
std::string upgradedPinHash(std::string_view legacyDigest);
// A record written by an earlier version: 64 lowercase hex digits.
bool isLegacyPinHash(std::string_view stored);
// Whether `pin` is the member's, against either kind of record; compares in constant time.
bool pinMatches(std::string_view stored, std::string_view memberId, std::string_view pin);

// True for exactly four ASCII digits; digits of other scripts do not count.
bool isValidPin(std::string_view pin);

inline constexpr char kPinFormatMessage[] = "El PIN tiene que tener 4 números.";
// Throws StoreError("invalid-argument", kPinFormatMessage) unless isValidPin.
void checkPinFormat(std::string_view pin);

}  // namespace quelvo::identity

#endif  // QUELVO_CORE_IDENTITY_PIN_H_
