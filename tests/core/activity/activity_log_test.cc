/*
 * Tests the activity record: its chain of hashes, the place where tampering is reported, the
 * filters of the listing, and what happens to notes when a commit fails. Entries are written
 * through the store, whose recorder numbers and links them, while tampering edits the backend's
 * rows directly. verified sums up a check as text, so that one comparison covers the result, the
 * number of entries and the place of the break.
 */
#include "core/activity/activity_log.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/activity/activity_entry.h"
#include "core/activity/activity_recorder.h"
#include "store/store_fixture.h"

namespace quelvo::activity {
namespace {

// The using declarations make the inherited members public, because the tampering lambdas reach
// them through an ActivityLogTest reference.
class ActivityLogTest : public testing::StoreFixture {
 public:
  using StoreFixture::backend;
  using StoreFixture::store;
  ActivityLogTest() {
    declareActivityLayout(store);
    recorder = &ActivityRecorder::attachTo(store);
  }

  // Entries 1..count, one commit each, a minute apart, as the front desk's bookings.
  void writeEntries(int count) {
    for (int i = 1; i <= count; ++i) {
      // Even entries belong to u-desk and odd ones to u-doc, and the last digit of the DNI is i %
      // 3: entry 4 is u-desk with 30111221, entry 6 u-desk with 30111220. The expected lists and
      // the text replacements below rely on this.
      record(store, Activity{.action = "appointment.create",
                             .memberId = i % 2 == 0 ? "u-desk" : "u-doc",
                             .patientDni = "3011122" + std::to_string(i % 3)});
      clock.advance(60'000);
    }
  }
  // Where entry `n` is stored (its id has a random part).
  std::string pathOf(int64_t n) {
    for (const auto& [path, text] : backend.rows()) {
      // The backend holds other rows too, such as the chain head, so only paths under the log's
      // collection are considered.
      if (!path.starts_with(std::string(kActivityLog) + "/")) continue;
      if (entryNumber(path.substr(kActivityLog.size() + 1)) == n) return path;
    }
    // Not a real path: tests must ask for entries that exist.
    return "missing";
  }
  // These helpers go past the store, so a change made with them updates neither the chain head nor
  // the links of other entries.
  std::string row(int64_t n) { return *backend.row(pathOf(n)); }
  void putRow(int64_t n, std::string text) { backend.putRow(pathOf(n), std::move(text)); }
  void removeRow(int64_t n) { backend.commit({Op{pathOf(n), std::nullopt}}); }
  // Gives, for example, "ok 3", or "broken 9 at 6" when 9 entries are left and the chain first
  // fails at number 6.
  std::string verified() {
    const Verification v = verifyActivityLog(store);
    return std::string(v.ok ? "ok" : "broken") + " " + std::to_string(v.entries) +
           (v.brokenAt ? " at " + std::to_string(*v.brokenAt) : "");
  }

  ActivityRecorder* recorder = nullptr;
};

TEST_F(ActivityLogTest, EntriesAreChainedAndKeptApartFromMemory) {
  EXPECT_EQ(verified(), "ok 0");
  writeEntries(3);
  EXPECT_EQ(verified(), "ok 3");
  const Map first = decodeDocument(row(1));
  EXPECT_EQ(first.find("prev")->asString(), "");
  // The hash is taken over the stored text of the row, so any change to that text breaks the link
  // from the next entry.
  EXPECT_EQ(decodeDocument(row(2)).find("prev")->asString(), entryHash(row(1)));
  // The head keeps the number and hash of the newest entry, which has no later entry to vouch for
  // it.
  const Map head = *store.get(kChainHeadPath);
  EXPECT_EQ(head.find("n")->asNumber(), 3);
  EXPECT_EQ(head.find("hash")->asString(), entryHash(row(3)));
  // The record is read from the database when asked for, never held.
  EXPECT_FALSE(store.isOnDemand(kChainHeadCollection));
  EXPECT_TRUE(store.isOnDemand(kActivityLog));
}

TEST_F(ActivityLogTest, ChangedRemovedReorderedOrCutOffEntriesAreFoundWhereTheyAre) {
  struct Tampering {
    const char* what;
    std::function<void(ActivityLogTest&)> apply;
    const char* expected;
  };
  const std::vector<Tampering> cases = {
      {"nothing", [](ActivityLogTest&) {}, "ok 10"},
      {"entry 4 altered",
       [](ActivityLogTest& t) {
         std::string text = t.row(4);
         // Entry 4 is even, so it contains "u-desk". The replacement is also 6 characters long and
         // leaves a readable entry with only its content changed.
         text.replace(text.find("u-desk"), 6, "u-doc_");
         t.putRow(4, text);
       },
       "broken 10 at 4"},
      {"entry 6 removed", [](ActivityLogTest& t) { t.removeRow(6); }, "broken 9 at 6"},
      {"entries 7 and 8 swapped",
       [](ActivityLogTest& t) {
         const std::string seventh = t.row(7);
         // Only the texts change places, not the paths, so the count stays 10 and the first entry
         // out of place is 7.
         t.putRow(7, t.row(8));
         t.putRow(8, seventh);
       },
       "broken 10 at 7"},
      {"the newest cut off", [](ActivityLogTest& t) { t.removeRow(10); }, "broken 9 at 10"},
      {"the first removed", [](ActivityLogTest& t) { t.removeRow(1); }, "broken 9 at 1"},
      {"the newest altered",
       [](ActivityLogTest& t) {
         std::string text = t.row(10);
         // Both actions have 18 characters. No later entry holds the hash of entry 10, so only the
         // head can expose this change.
         text.replace(text.find("appointment.create"), 18, "appointment.cancel");
         t.putRow(10, text);
       },
       "broken 10 at 10"},
      {"a row that is not an entry", [](ActivityLogTest& t) { t.putRow(3, "{no"); },
       "broken 10 at 3"},
      {"the head set back, and the program writing on",
       [](ActivityLogTest& t) {
         // The head now claims that entry 8 is the newest, although 9 and 10 are still stored.
         t.backend.putRow(std::string(kChainHeadPath),
                          encodeDocument(Map{{"n", 8}, {"hash", entryHash(t.row(8))}}));
         // Reopened so that the store takes up the rewritten head. The next entry is then numbered
         // 9 again: 11 entries in all, with the break at the second 9.
         t.store.open(t.backend);
         record(t.store, Activity{.action = "signIn.ok", .memberId = "u-desk"});
       },
       "broken 11 at 9"},
  };
  for (const Tampering& tampering : cases) {
    SCOPED_TRACE(tampering.what);
    // Each case starts from an empty backend, so numbering begins at 1 again and no tampering
    // carries over.
    backend = MemoryBackend();
    store.open(backend);
    writeEntries(10);
    tampering.apply(*this);
    EXPECT_EQ(verified(), tampering.expected);
  }
}

TEST_F(ActivityLogTest, AllThreeAtOnceBreakAtTheOldest) {
  writeEntries(10);
  std::string text = row(4);
  // Turns the DNI 30111221 of entry 4 into 99999991, keeping its length.
  text.replace(text.find("3011122"), 7, "9999999");
  putRow(4, text);
  removeRow(6);
  const std::string seventh = row(7);
  putRow(7, row(8));
  putRow(8, seventh);
  // Of the breaks at 4, 6 and 7 the lowest number is reported; 9 entries remain because one was
  // removed.
  EXPECT_EQ(verified(), "broken 9 at 4");
}

TEST_F(ActivityLogTest, ListsNewestFirstByPersonPatientKindAndDays) {
  clock.set(1772452800000);  // 2 March 2026, 09:00 in the practice
  writeEntries(6);           // a minute apart
  // The seventh entry, the only cancellation, shares its member with the even entries and its DNI
  // with entries 3 and 6.
  record(store,
         Activity{.action = "appointment.cancel", .memberId = "u-desk", .patientDni = "30111220"});
  auto numbers = [&](const ActivityFilter& filter, size_t limit = 500) {
    Value page = listActivity(store, filter, limit);
    std::string text;
    for (const Value& entry : page.asMap().find("entries")->asArray()) {
      text += std::to_string(static_cast<int>(entry.asMap().find("n")->asNumber())) + " ";
    }
    // The last word tells whether the limit cut the list: with 7 entries and a limit of 3 the text
    // is "7 6 5 more".
    return text + (page.asMap().find("more")->asBool() ? "more" : "all");
  };
  EXPECT_EQ(numbers({}), "7 6 5 4 3 2 1 all");
  EXPECT_EQ(numbers({}, 3), "7 6 5 more");
  EXPECT_EQ(numbers({.memberId = "u-desk"}), "7 6 4 2 all");
  EXPECT_EQ(numbers({.patientDni = "30111220"}), "7 6 3 all");
  EXPECT_EQ(numbers({.action = "appointment"}), "7 6 5 4 3 2 1 all");
  EXPECT_EQ(numbers({.action = "appointment.cancel"}), "7 all");
  EXPECT_EQ(numbers({.action = "appoint"}), "all");  // a kind is a whole part of the action
  const std::string today = "2026-03-07";
  clock.set(1772900000000);  // 7 March 2026, 13:13 in the practice
  record(store, Activity{.action = "data.copy", .memberId = "u-admin"});
  EXPECT_EQ(numbers({.from = today, .to = today}), "8 all");
  // Entry 8 is from 7 March, so a list up to the 6th must start at 7; only that start is compared.
  EXPECT_EQ(numbers({.to = "2026-03-06"}).substr(0, 2), "7 ");
  // Days must be written as 2026-03-07; another form is refused, not ignored.
  EXPECT_THROW(listActivity(store, {.from = "7/3/2026"}), StoreError);
  // Listing leaves no trace of its own, and nothing in the record changed.
  EXPECT_EQ(verified(), "ok 8");
}

TEST_F(ActivityLogTest, ACommitThatFailsLeavesNoEntryAndItsNoteIsOfferedAgain) {
  recorder->beginScope("u-desk");
  recorder->note(Activity{.action = "patient.view", .patientDni = "30111222"});
  backend.failNextCommit("disco lleno");
  EXPECT_THROW(store.commit({Write::set("orgs/local/x/1", Map{})}), HostError);
  // The failed commit wrote neither the document nor the entry, but the recorder still holds the
  // note.
  EXPECT_EQ(verified(), "ok 0");
  recorder->endScope(store);  // the note goes alone
  EXPECT_EQ(verified(), "ok 1");
  recorder->beginScope("u-desk");
  // Unlike note, this one is written only along with a commit, so ending the scope does not save
  // it by itself.
  recorder->noteForNextCommit(Activity{.action = "calendar.close"});
  recorder->endScope(store);  // nothing was committed for it: dropped
  EXPECT_EQ(verified(), "ok 1");
}

}  // namespace
}  // namespace quelvo::activity
