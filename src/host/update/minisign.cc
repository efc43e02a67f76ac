/*
 * Checks a file against a minisign signature with libsodium. The texts are split into lines, their
 * base64 is decoded, and fixed offsets give algorithm, key id and key or signature. Verification
 * then goes from cheap to costly: format, key id, the file's own signature, and last the global
 * signature that covers the trusted comment.
 */
#include "host/update/minisign.h"

#include <sodium.h>

#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace quelvo::host {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment:";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

// sodium_init may be called repeatedly; it returns 1 when already initialised, so only negative
// values are failures.
void ensureSodium() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium no pudo iniciarse");
}

// Decodes strictly: no character is skipped, and since the decoder can stop early at a foreign one
// and still succeed, the end pointer must reach the end of the text. The buffer is sized
// generously and cut afterwards: 56 characters reserve 45 bytes, of which a key line fills 42.
std::vector<uint8_t> decodeBase64(std::string_view text) {
  std::vector<uint8_t> out(text.size() * 3 / 4 + 3);
  size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    throw std::invalid_argument("base64 no válido");
  }
  out.resize(length);
  return out;
}

// Lines without their "\n" or "\r\n"; a last empty line (the file's final newline) is dropped.
std::vector<std::string_view> splitLines(std::string_view text) {
  // The views point into the caller's text, which must outlive them.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Does no bounds check; callers verify the size of `from` first.
template <size_t N>
void copyBytes(const std::vector<uint8_t>& from, size_t offset, std::array<uint8_t, N>& to) {
  std::memcpy(to.data(), from.data() + offset, N);
}

bool verifyPrehashed(const MinisignPublicKey& key, const MinisignSignature& signature,
                     const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
  std::vector<char> buffer(1 << 16);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    // The last read usually falls short and sets the fail state, yet its bytes still count: a file
    // of 70000 bytes is hashed as 65536 and then 4464.
    const std::streamsize got = in.gcount();
    if (got > 0) {
      crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(buffer.data()),
                                static_cast<unsigned long long>(got));
    }
  }
  // Reaching the end also sets failbit, so only badbit tells a real read error.
  if (in.bad()) return false;
  std::array<uint8_t, crypto_generichash_BYTES_MAX> digest{};
  crypto_generichash_final(&state, digest.data(), digest.size());
  return crypto_sign_verify_detached(signature.signature.data(), digest.data(), digest.size(),
                                     key.key.data()) == 0;
}

bool verifyLegacy(const MinisignPublicKey& key, const MinisignSignature& signature,
                  const std::filesystem::path& file, uint64_t maxBytes) {
  std::error_code ec;
  const uint64_t size = std::filesystem::file_size(file, ec);
  // The size is checked before the buffer is allocated, so an oversized file never gets loaded.
  if (ec || size > maxBytes) return false;
  std::ifstream in(file, std::ios::binary);
  std::vector<unsigned char> content(size);
  if (!in.read(reinterpret_cast<char*>(content.data()), static_cast<std::streamsize>(size))) {
    return false;
  }
  return crypto_sign_verify_detached(signature.signature.data(), content.data(), content.size(),
                                     key.key.data()) == 0;
}

}  // namespace

MinisignPublicKey parseMinisignPublicKeyText(std::string_view base64Text) {
  ensureSodium();
  const std::vector<uint8_t> fileBytes = decodeBase64(base64Text);
  const std::string file(fileBytes.begin(), fileBytes.end());
  const std::vector<std::string_view> lines = splitLines(file);
  if (lines.size() != 2 || !lines[0].starts_with(kUntrustedPrefix)) {
    throw std::invalid_argument("no es una clave pública de minisign");
  }
  const std::vector<uint8_t> raw = decodeBase64(lines[1]);
  // 42 bytes are 2 of algorithm, 8 of key id and 32 of key, which gives the offsets 2 and 10
  // below.
  if (raw.size() != 42 || raw[0] != 'E' || raw[1] != 'd') {
    throw std::invalid_argument("no es una clave pública Ed25519 de minisign");
  }
  MinisignPublicKey key;
  copyBytes(raw, 2, key.keyId);
  copyBytes(raw, 10, key.key);
  return key;
}

MinisignSignature parseMinisignSignature(std::string_view text) {
  ensureSodium();
  const std::vector<std::string_view> lines = splitLines(text);
  if (lines.size() != 4 || !lines[0].starts_with(kUntrustedPrefix) ||
      !lines[2].starts_with(kTrustedPrefix)) {
    throw std::invalid_argument("no es una firma de minisign");
  }
  const std::vector<uint8_t> raw = decodeBase64(lines[1]);
  // 74 bytes are 2 of algorithm, 8 of key id and 64 of signature. The second letter picks the
  // algorithm.
  if (raw.size() != 74 || raw[0] != 'E' || (raw[1] != 'D' && raw[1] != 'd')) {
    throw std::invalid_argument("algoritmo de firma desconocido");
  }
  const std::vector<uint8_t> global = decodeBase64(lines[3]);
  if (global.size() != 64) throw std::invalid_argument("firma global incompleta");

  MinisignSignature signature;
  signature.prehashed = raw[1] == 'D';
  copyBytes(raw, 2, signature.keyId);
  copyBytes(raw, 10, signature.signature);
  // Kept without its prefix, because the global signature covers only the text after it.
  signature.trustedComment = std::string(lines[2].substr(kTrustedPrefix.size()));
  copyBytes(global, 0, signature.globalSignature);
  return signature;
}

MinisignFailure verifyMinisignFile(const MinisignPublicKey& key, std::string_view signatureText,
                                   const std::filesystem::path& file, uint64_t maxLegacyBytes) {
  MinisignSignature signature;
  try {
    signature = parseMinisignSignature(signatureText);
  } catch (const std::invalid_argument&) {
    // Only format errors end up here; a libsodium that cannot start throws runtime_error, which
    // passes on to the caller.
    return MinisignFailure::kMalformed;
  }
  // Compared before the file is read, so a signature by another key is told apart from an altered
  // file.
  if (signature.keyId != key.keyId) return MinisignFailure::kWrongKey;

  const bool fileSigned = signature.prehashed ? verifyPrehashed(key, signature, file)
                                              : verifyLegacy(key, signature, file, maxLegacyBytes);
  // A file that cannot be read, or a legacy one above the limit, also gives this result.
  if (!fileSigned) return MinisignFailure::kBadSignature;

  // The trusted comment is signed together with the signature, so it cannot be swapped.
  std::vector<unsigned char> global(signature.signature.begin(), signature.signature.end());
  // The signed message is the 64 signature bytes followed directly by the comment, so a
  // 10-character ASCII comment makes 74 bytes.
  global.insert(global.end(), signature.trustedComment.begin(), signature.trustedComment.end());
  if (crypto_sign_verify_detached(signature.globalSignature.data(), global.data(), global.size(),
                                  key.key.data()) != 0) {
    return MinisignFailure::kBadSignature;
  }
  return MinisignFailure::kNone;
}

}  // namespace quelvo::host
