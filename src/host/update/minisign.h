// Minisign signatures: checking that an installer was signed with the maker's key. The public
// key travels as one base64 text of the whole ".pub" file (a comment line and the key line);
// a signature as the text of the ".minisig" file (untrusted comment, signature, trusted
// comment, global signature). Both algorithms are accepted: "ED", Ed25519 over the file's
// BLAKE2b-512 digest (what minisign writes today), and the legacy "Ed", Ed25519 over the file
// itself. The key id must match, and the global signature over the signature and the trusted
// comment must verify too. Pure functions; safe from any thread.
#ifndef QUELVO_HOST_UPDATE_MINISIGN_H_
#define QUELVO_HOST_UPDATE_MINISIGN_H_

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace quelvo::host {

struct MinisignPublicKey {
  std::array<uint8_t, 8> keyId{};
  std::array<uint8_t, 32> key{};
};

struct MinisignSignature {
  bool prehashed = false;  // "ED"; false for the legacy "Ed"
  std::array<uint8_t, 8> keyId{};
  std::array<uint8_t, 64> signature{};
  std::string trustedComment;
  std::array<uint8_t, 64> globalSignature{};
};

// What went wrong, for the message shown; the user's data is never at stake.
enum class MinisignFailure {
  kNone,
  kMalformed,    // not a signature (or key) in minisign's format
  kWrongKey,     // signed with another key
  kBadSignature  // the file (or the trusted comment) is not what was signed
};

// Parses the base64 text of a ".pub" file. Throws std::invalid_argument when malformed.
MinisignPublicKey parseMinisignPublicKeyText(std::string_view base64Text);

// Parses the text of a ".minisig" file. Throws std::invalid_argument when malformed.
MinisignSignature parseMinisignSignature(std::string_view text);

// Checks the file at `file` against the signature text. Reads the file in pieces for "ED"; the
// legacy "Ed" needs the whole file in memory, so it is refused above `maxLegacyBytes`.
MinisignFailure verifyMinisignFile(const MinisignPublicKey& key, std::string_view signatureText,
                                   const std::filesystem::path& file,
                                   uint64_t maxLegacyBytes = uint64_t{1} << 30);

}  // namespace quelvo::host

#endif  // QUELVO_HOST_UPDATE_MINISIGN_H_
