// CommitHook: a part of the program that adds writes of its own to every commit, inside the
// same backend transaction (the activity record: who did what, stored with what they did). The
// store asks it once the commit's write list is resolved and before the backend sees it, and
// tells it afterwards whether that commit was stored. Called on the store's thread, inside the
// commit's section: it may read the store, never start a section.
#ifndef QUELVO_CORE_STORE_COMMIT_HOOK_H_
#define QUELVO_CORE_STORE_COMMIT_HOOK_H_

#include <vector>

namespace quelvo {

class Store;
struct Change;
struct Write;

class CommitHook {
 public:
  virtual ~CommitHook() = default;
  // What to add to a commit that makes `changes` (the committed document before, what the
  // commit makes of it after). Called for an empty commit too, so notes waiting for one can go.
  // The added writes are resolved after the commit's own and must not write its paths.
  virtual std::vector<Write> extraWrites(const Store& store,
                                         const std::vector<Change>& changes) = 0;
  // The commit that extraWrites was asked about was stored (true), or failed or was run again
  // (false), extraWrites itself throwing included: what it took can be offered to the next one.
  virtual void finished(bool stored) = 0;
};

}  // namespace quelvo

#endif  // QUELVO_CORE_STORE_COMMIT_HOOK_H_
