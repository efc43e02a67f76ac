// The demonstration practice: a practice a newcomer can open and use at once, written fresh
// around today each time. Three professionals with their hours and colours, the starter
// catalog, about 300 patients, two weeks of appointments around today in every status (some
// attended, some waiting, one being seen, one absent, cancellations, an overbook) and one person
// per role, each with a PIN the sign-in screen shows in demonstration mode. Everything is
// written through the program's own operations — setup, people, patient registration, booking,
// status changes and cancellation, with the change trigger listening — so every record is one
// the program itself would write. Single-threaded.
#ifndef QUELVO_CORE_DEMO_DEMO_PRACTICE_H_
#define QUELVO_CORE_DEMO_DEMO_PRACTICE_H_

#include <cstdint>
#include <map>
#include <string>

#include "core/store/store_backend.h"

namespace quelvo::demo {

inline constexpr char kDemoPracticeName[] = "Consultorio del Parque";

struct DemoPractice {
  // Each person's PIN, by member id.
  std::map<std::string, std::string> pins;
};

// Writes the practice into `backend`, which must hold no documents, around the practice-zone
// day of `nowMillis`. Throws what the operations throw (a programming error: the demonstration
// is made to fit every rule).
DemoPractice writeDemoPractice(StoreBackend& backend, int64_t nowMillis);

}  // namespace quelvo::demo

#endif  // QUELVO_CORE_DEMO_DEMO_PRACTICE_H_
