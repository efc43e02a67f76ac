// MapKey: the key of one Map entry. Field names repeat in every document of a collection, so
// keys are interned: equal texts share one immutable string for the life of the process, and a
// key costs one pointer in its map. Texts too long to be field names, and any text once the
// pool is full, are owned by their key instead, so page input cannot grow the pool without
// bound. Thread-safe: the pool is locked, each thread keeps its own lookup cache.
#ifndef QUELVO_CORE_STORE_MAP_KEY_H_
#define QUELVO_CORE_STORE_MAP_KEY_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace quelvo {

class MapKey {
 public:
  explicit MapKey(std::string_view text);
  explicit MapKey(std::string&& text);
  MapKey(const MapKey& other) : bits_(other.owned() ? own(other.text()) : other.bits_) {}
  MapKey(MapKey&& other) noexcept : bits_(std::exchange(other.bits_, emptyBits())) {}
  MapKey& operator=(const MapKey& other) {
    if (this != &other) *this = MapKey(other);
    return *this;
  }
  MapKey& operator=(MapKey&& other) noexcept {
    std::swap(bits_, other.bits_);
    return *this;
  }
  ~MapKey() {
    if (owned()) delete pointer();
  }

  const std::string& text() const { return *pointer(); }

  // Keys interned so far (for tests and diagnostics).
  static size_t internedCount();

 private:
  static constexpr uintptr_t kOwnedBit = 1;  // std::string is at least 2-aligned

  static uintptr_t own(std::string_view text) {
    return reinterpret_cast<uintptr_t>(new std::string(text)) | kOwnedBit;
  }
  static uintptr_t emptyBits();
  bool owned() const { return (bits_ & kOwnedBit) != 0; }
  const std::string* pointer() const {
    // The key's own tagged pointer: the low bit says whether it owns the text.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    return reinterpret_cast<const std::string*>(bits_ & ~kOwnedBit);
  }

  uintptr_t bits_;
};

}  // namespace quelvo

#endif  // QUELVO_CORE_STORE_MAP_KEY_H_
