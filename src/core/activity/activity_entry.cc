#include "core/activity/activity_entry.h"

#include <sodium.h>

#include <charconv>

#include "core/store/paths.h"

namespace quelvo::activity {
namespace {

constexpr int64_t kLastId = 999'999'999'999;
constexpr size_t kIdDigits = 12;

}  // namespace

std::string entryId(int64_t n) {
  std::string digits = std::to_string(kLastId - (n - 1));
  return std::string(kIdDigits - std::min(kIdDigits, digits.size()), '0') + digits;
}

std::optional<int64_t> entryNumber(std::string_view id) {
  if (id.size() != kIdDigits) return std::nullopt;
  int64_t value = 0;
  auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), value);
  if (error != std::errc() || end != id.data() + id.size() || value < 0) return std::nullopt;
  return kLastId - value + 1;
}

std::string entryPath(int64_t n) { return documentPath(kActivityLog, entryId(n)); }

Map entryDocument(const Activity& activity, int64_t n, std::string_view prevHash,
                  int64_t atMillis) {
  return Map{{"prev", Value(std::string(prevHash))},
             {"n", Value(n)},
             {"at", Value(Timestamp::fromMillis(atMillis))},
             {"memberId", Value(activity.memberId)},
             {"memberName", Value(activity.memberName)},
             {"action", Value(activity.action)},
             {"record", Value(activity.record)},
             {"patientDni", Value(activity.patientDni)},
             {"details", Value(activity.details)}};
}

std::string entryHash(std::string_view storedText) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(storedText.data()),
                     storedText.size());
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return std::string(hex, crypto_hash_sha256_BYTES * 2);
}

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
