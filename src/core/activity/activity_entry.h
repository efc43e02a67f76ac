// Activity entries: one line of the practice's record of who did what ("Registro de actividad").
// Each entry is a document under orgs/local/activityLog holding the hash of the entry before it,
// so an entry changed, removed or put out of order breaks the chain there; the newest entry's
// number and hash are also kept apart, in the chain's head, so a cut-off tail is found too.
// Entry ids count down from the first, so the record's path order is newest first. Pure
// functions; thread-safe.
#ifndef QUELVO_CORE_ACTIVITY_ACTIVITY_ENTRY_H_
#define QUELVO_CORE_ACTIVITY_ACTIVITY_ENTRY_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/store/value.h"

namespace quelvo::activity {

inline constexpr std::string_view kActivityLog = "orgs/local/activityLog";
// The head: {n, hash} of the newest entry. Under the record's prefix, apart from its entries.
inline constexpr std::string_view kChainHeadCollection = "orgs/local/activityLog/chain/head";
inline constexpr std::string_view kChainHeadPath = "orgs/local/activityLog/chain/head/last";

// What happened, as the core tells it. `memberId` is who did it (empty for the program itself),
// `record` the path of the record it was about (empty when none), `patientDni` the patient it
// concerns (empty when none); `details` what a reader needs beyond that: the values before a
// change, the file of a copy, the minutes of a lock.
struct Activity {
  std::string action;
  std::string memberId;
  std::string memberName;
  std::string record;
  std::string patientDni;
  Map details;
};

// The newest entry's number and hash; {0, ""} before the first.
struct ChainHead {
  int64_t n = 0;
  std::string hash;
};

// Twelve digits counting down from 999999999999 for entry 1, so newer entries sort first, then
// "-" and the first eight digits of the entry's hash: no two entries share a path, so an entry
// is written without looking whether its path is taken, and a head set back by hand never makes
// the program write over an entry.
std::string entryId(int64_t n, std::string_view hash);
// The entry number of an id made by entryId; nothing for any other text.
std::optional<int64_t> entryNumber(std::string_view id);
std::string entryPath(int64_t n, std::string_view hash);

// The stored document of entry `n`: {prev, n, at, memberId, memberName, action, record,
// patient (the DNI), details}, keys in that order. No key is one the database keeps a lookup of
// (a patient's appointments are looked up by "patientDni"), so an entry costs its commit no
// index.
Map entryDocument(const Activity& activity, int64_t n, std::string_view prevHash, int64_t atMillis);

// Lowercase hex BLAKE2b-256 of an entry's stored text: what the next entry and the head hold.
std::string entryHash(std::string_view storedText);

ChainHead headFromDocument(const Map* head);
Map headDocument(const ChainHead& head);

}  // namespace quelvo::activity

#endif  // QUELVO_CORE_ACTIVITY_ACTIVITY_ENTRY_H_
