// Slot locks: one document per 5-minute cell a regular appointment occupies, named by the
// professional and the cell's UTC start ("p1_202603021200"). Two live regular appointments of
// one professional that overlap would need the same lock document, and a lock is only ever
// created, never overwritten, so the second booking fails. Pure functions; thread-safe.
#ifndef QUELVO_CORE_APPOINTMENTS_SLOT_LOCKS_H_
#define QUELVO_CORE_APPOINTMENTS_SLOT_LOCKS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quelvo::appointments {

inline constexpr int64_t kSlotCellMillis = 300'000;  // five minutes

// "{professionalId}_{yyyyMMddHHmm}" of every 5-minute cell from the start (included) to the end
// (excluded), in time order. The start is expected on a cell boundary.
std::vector<std::string> slotLockIds(std::string_view professionalId, int64_t startMillis,
                                     int64_t endMillis);

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_SLOT_LOCKS_H_
