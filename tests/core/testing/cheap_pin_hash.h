// Test programs that make PIN records include this: it sets Argon2id to its cheapest cost once
// per program, so hundreds of PINs stay fast. The program itself always uses kPinHashCost.
#ifndef QUELVO_TESTS_CORE_TESTING_CHEAP_PIN_HASH_H_
#define QUELVO_TESTS_CORE_TESTING_CHEAP_PIN_HASH_H_

#include <sodium.h>

#include "core/identity/pin.h"

namespace quelvo::testing {

inline const bool kCheapPinHash = [] {
  identity::setPinHashCostForTests(
      {crypto_pwhash_OPSLIMIT_MIN, static_cast<size_t>(crypto_pwhash_MEMLIMIT_MIN)});
  return true;
}();

}  // namespace quelvo::testing

#endif  // QUELVO_TESTS_CORE_TESTING_CHEAP_PIN_HASH_H_
