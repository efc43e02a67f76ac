/*
 * Gives an activity entry its id, its stored document and its hash, and turns the chain's head
 * into a document and back. A writer builds the document with the previous entry's hash, hashes
 * its encoded text, and only then can form the path, because the id holds part of that hash. The
 * reading side undoes the id to learn which number a row claims.
 */
#include "core/activity/activity_entry.h"

#include <sodium.h>

#include <charconv>

#include "core/store/paths.h"

namespace quelvo::activity {
namespace {

constexpr int64_t kLastId = 999'999'999'999;
constexpr size_t kIdDigits = 12;
constexpr size_t kRandomChars = 8;
constexpr size_t kHashBytes = 32;  // BLAKE2b-256

}  // namespace

std::string entryId(int64_t n, std::string_view hash) {
  // Entry 42 gives 999999999958, and entryNumber gets 42 back as 999999999999 - 999999999958 + 1.
  std::string digits = std::to_string(kLastId - (n - 1));
  return std::string(kIdDigits - std::min(kIdDigits, digits.size()), '0') + digits + "-" +
         std::string(hash.substr(0, kRandomChars));
}

std::optional<int64_t> entryNumber(std::string_view id) {
  if (id.size() != kIdDigits + 1 + kRandomChars || id[kIdDigits] != '-') return std::nullopt;
  int64_t value = 0;
  auto [end, error] = std::from_chars(id.data(), id.data() + kIdDigits, value);
  // from_chars takes a leading minus and stops at the first non-digit, so a sign or a short run of
  // digits must be refused here.
  if (error != std::errc() || end != id.data() + kIdDigits || value < 0) return std::nullopt;
  return kLastId - value + 1;
}

std::string entryPath(int64_t n, std::string_view hash) {
  return documentPath(kActivityLog, entryId(n, hash));
}

Map entryDocument(const Activity& activity, int64_t n, std::string_view prevHash,
                  int64_t atMillis) {
  return Map{{"prev", Value(std::string(prevHash))},
             {"n", Value(n)},
             {"at", Value(Timestamp::fromMillis(static_cast<double>(atMillis)))},
             {"memberId", Value(activity.memberId)},
             {"memberName", Value(activity.memberName)},
             {"action", Value(activity.action)},
             {"record", Value(activity.record)},
             {"patient", Value(activity.patientDni)},
             {"details", Value(activity.details)}};
}

std::string entryHash(std::string_view storedText) {
  unsigned char digest[kHashBytes];
  crypto_generichash(digest, sizeof digest,
                     reinterpret_cast<const unsigned char*>(storedText.data()), storedText.size(),
                     nullptr, 0);
  // Nothing secret here: a plain table is enough (and several times cheaper than the
  // constant-time sodium_bin2hex, on every commit).
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex(kHashBytes * 2, '0');
  for (size_t i = 0; i < kHashBytes; ++i) {
    // The high half of each byte comes first: 0xA7 becomes "a7".
    hex[2 * i] = kDigits[digest[i] >> 4];
    hex[2 * i + 1] = kDigits[digest[i] & 0xF];
  }
  return hex;
}

// A missing document, or a field of the wrong type, leaves the defaults, so the next entry written
// is number 1 with an empty "prev".
ChainHead headFromDocument(const Map* head) {
  ChainHead chain;
  if (head == nullptr) return chain;
  if (const Value* n = head->find("n"); n != nullptr && n->isNumber()) {
    chain.n = static_cast<int64_t>(n->asNumber());
  }
  if (const Value* hash = head->find("hash"); hash != nullptr && hash->isString()) {
    chain.hash = hash->asString();
  }
  return chain;
}

Map headDocument(const ChainHead& head) {
  return Map{{"n", Value(head.n)}, {"hash", Value(head.hash)}};
}

}  // namespace quelvo::activity
