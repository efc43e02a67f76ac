// Reading the activity record: the entries an administrator asks for, newest first, and the
// check of the whole chain from the newest entry to the first. Both read the stored rows
// straight from the database, never keeping the record in memory. Single-threaded, like the
// store.
#ifndef QUELVO_CORE_ACTIVITY_ACTIVITY_LOG_H_
#define QUELVO_CORE_ACTIVITY_ACTIVITY_LOG_H_

#include <cstdint>
#include <optional>
#include <string>

#include "core/store/store.h"
#include "core/store/value.h"

namespace quelvo::activity {

inline constexpr char kBadActivityDateMessage[] = "Las fechas tienen que ser días válidos.";

// Every field is optional. `from` and `to` are ISO days in the practice zone, both included;
// `action` is an action ("appointment.cancel") or the first part of one ("appointment").
struct ActivityFilter {
  std::optional<std::string> from;
  std::optional<std::string> to;
  std::optional<std::string> memberId;
  std::optional<std::string> patientDni;
  std::optional<std::string> action;
};

// {entries: [{n, at, memberId, memberName, action, record, patient, details}], more}: at
// most `limit` matching entries, newest first; `more` when older ones match too. A row that is
// not an entry (damaged by hand) is shown as it can be read; the check says where.
Value listActivity(const Store& store, const ActivityFilter& filter, size_t limit = 500);

struct Verification {
  bool ok = true;
  int64_t entries = 0;
  // The oldest entry that is not as it was written: changed, missing, out of its place, or the
  // newest one when the tail was cut off.
  std::optional<int64_t> brokenAt;
};

Verification verifyActivityLog(const Store& store);

// {ok, entries, brokenAt?}.
Value verificationValue(const Verification& verification);

}  // namespace quelvo::activity

#endif  // QUELVO_CORE_ACTIVITY_ACTIVITY_LOG_H_
