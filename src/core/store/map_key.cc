#include "core/store/map_key.h"

#include <array>
#include <functional>
#include <mutex>
#include <unordered_set>

namespace quelvo {
namespace {

// Longer texts are data, not field names; they are not worth keeping forever.
constexpr size_t kMaxInternedLength = 64;
// Beyond this many distinct keys every new key is owned by its map instead.
constexpr size_t kMaxInternedKeys = 1 << 20;

struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

class KeyPool {
 public:
  // The interned string for `text`, or nullptr when it is not to be interned.
  const std::string* intern(std::string_view text) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = keys_.find(text);
    if (it != keys_.end()) return &*it;
    if (keys_.size() >= kMaxInternedKeys) return nullptr;
    return &*keys_.emplace(text).first;  // set nodes never move: the pointer stays valid
  }
  size_t size() {
    std::lock_guard<std::mutex> lock(mutex_);
    return keys_.size();
  }

 private:
  std::mutex mutex_;
  std::unordered_set<std::string, TextHash, std::equal_to<>> keys_;
};

KeyPool& pool() {
  static auto* instance = new KeyPool();  // never destroyed: keys may outlive static teardown
  return *instance;
}

// A small direct-mapped cache in front of the pool, so decoding thousands of documents with
// the same field names rarely takes the lock.
const std::string* lookup(std::string_view text) {
  if (text.size() > kMaxInternedLength) return nullptr;
  thread_local std::array<const std::string*, 256> cache{};
  size_t slot = text.size() * 131;
  if (!text.empty()) {
    slot += static_cast<unsigned char>(text.front()) * 31 +
            static_cast<unsigned char>(text[text.size() / 2]) * 7 +
            static_cast<unsigned char>(text.back());
  }
  const std::string*& cached = cache[slot & 255];
  if (cached != nullptr && *cached == text) return cached;
  const std::string* interned = pool().intern(text);
  if (interned != nullptr) cached = interned;
  return interned;
}

}  // namespace

MapKey::MapKey(std::string_view text) {
  const std::string* interned = lookup(text);
  bits_ = interned != nullptr ? reinterpret_cast<uintptr_t>(interned) : own(text);
}

MapKey::MapKey(std::string&& text) {
  const std::string* interned = lookup(text);
  bits_ = interned != nullptr
              ? reinterpret_cast<uintptr_t>(interned)
              : reinterpret_cast<uintptr_t>(new std::string(std::move(text))) | kOwnedBit;
}

uintptr_t MapKey::emptyBits() {
  static const auto* empty = new std::string();  // what a moved-from key holds
  return reinterpret_cast<uintptr_t>(empty);
}

size_t MapKey::internedCount() { return pool().size(); }

}  // namespace quelvo
