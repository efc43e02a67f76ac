// StoreFixture: a Store over a MemoryBackend with a FakeClock, opened and ready, plus a
// recorder of what listeners hear. Shared by the store and app tests.
#ifndef QUELVO_TESTS_CORE_STORE_STORE_FIXTURE_H_
#define QUELVO_TESTS_CORE_STORE_STORE_FIXTURE_H_

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/base/store_error.h"
#include "core/store/json.h"
#include "core/store/memory_backend.h"
#include "core/store/store.h"
#include "testing/fake_clock.h"

namespace quelvo::testing {

class StoreFixture : public ::testing::Test {
 protected:
  StoreFixture() { store.open(backend); }

  // Commits `writes` and answers the changes.
  std::vector<Change> commit(std::vector<Write> writes) { return store.commit(writes); }
  // The stored document at `path` as JSON text, or "missing".
  std::string json(std::string_view path) const {
    DocumentPtr doc = store.get(path);
    return doc ? encodeDocument(*doc) : "missing";
  }
  // The StoreError code a commit of `writes` fails with, with its message.
  static std::string describe(const StoreError& e) {
    const auto& code = e.code();
    std::string text = std::holds_alternative<int>(code) ? std::to_string(std::get<int>(code))
                                                         : std::get<std::string>(code);
    return text + " " + e.what();
  }
  // "ok" when `action` runs without a StoreError, else "code message".
  static std::string outcome(const std::function<void()>& action) {
    try {
      action();
    } catch (const StoreError& e) {
      return describe(e);
    }
    return "ok";
  }
  std::string failure(std::vector<Write> writes) {
    try {
      store.commit(writes);
    } catch (const StoreError& e) {
      return describe(e);
    }
    return "no error";
  }

  FakeClock clock;
  MemoryBackend backend;
  Store store{clock};
};

}  // namespace quelvo::testing

#endif  // QUELVO_TESTS_CORE_STORE_STORE_FIXTURE_H_
