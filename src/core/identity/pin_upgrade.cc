/*
 * Converts bare digests in three steps: it collects them in a scan, makes the slow hashes outside
 * the exclusive section, then reads each record again inside it and writes those that have not
 * changed. A second run finds nothing to do, since a converted record no longer looks like a
 * digest.
 */
#include "core/identity/pin_upgrade.h"

#include <string>
#include <utility>
#include <vector>

#include "core/activity/activity_recorder.h"
#include "core/identity/member.h"
#include "core/identity/pin.h"

namespace quelvo::identity {
namespace {

struct Upgrade {
  std::string id;
  // The digest as first read, kept to recognise inside the section whether the record is still the
  // same.
  std::string legacy;
  std::string hash;
};

std::string hashOf(const Document& record) {
  const Value* hash = record.find("hash");
  return hash != nullptr && hash->isString() ? hash->asString() : std::string();
}

}  // namespace

size_t upgradeLegacyPinRecords(Store& store) {
  std::vector<Upgrade> upgrades;
  store.forEachIn(kPinRecords, [&](std::string_view id, const DocumentPtr& record) {
    std::string stored = hashOf(*record);
    if (isLegacyPinHash(stored)) upgrades.push_back({std::string(id), std::move(stored), {}});
  });
  if (upgrades.empty()) return 0;
  // The slow hashes are made before the section, which then only checks and writes.
  for (Upgrade& upgrade : upgrades) upgrade.hash = upgradedPinHash(upgrade.legacy);
  return store.exclusive([&] {
    std::vector<Write> writes;
    for (const Upgrade& upgrade : upgrades) {
      DocumentPtr record = store.get(pinRecordPath(upgrade.id));
      // A record deleted or rewritten since the scan is skipped; otherwise a PIN set in the
      // meantime would be replaced by the old one.
      if (record == nullptr || hashOf(*record) != upgrade.legacy) continue;
      writes.push_back(
          Write::set(pinRecordPath(upgrade.id), Map{{"hash", Value(upgrade.hash)}}, true));
    }
    if (writes.empty()) return size_t{0};
    activity::Activity converted;
    converted.action = "pin.upgrade";
    // Counts the writes, not the records collected: if three were found and one changed meanwhile,
    // both this detail and the answer are 2.
    converted.details = Map{{"records", Value(static_cast<int64_t>(writes.size()))}};
    activity::recordWithCommit(store, {std::move(converted)});
    store.applyLocked(writes);
    return writes.size();
  });
}

}  // namespace quelvo::identity
