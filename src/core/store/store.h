// Store: the document database of the core. It answers reads from memory where it can and
// from its backend where it must, and applies writes as commits: the whole write list is
// resolved against the current state, sent to the backend as one round trip, and only when the
// backend has accepted it does memory change and do the listeners hear of it.
//
// What is held in memory. The backend always holds every committed document, so memory is a
// mirror of part of it and never the only copy. A collection becomes resident — every document
// in memory, in the order their ids first appeared (the backend's row sequence) — the first time
// it is listed or queried, or once a background load of it ends; until then a read by id asks
// the backend and keeps what it got. Collections declared on demand (serveOnDemand) are never
// held: every read of them asks the backend, so large collections that are written once and read
// by id or never cost neither start-up time nor memory. Every read answers exactly as if every
// document were in memory.
//
// While a collection is loading in the background, a query with an "==" filter on one of its
// equality-indexed fields declared with a lookup and a text operand (a day of appointments, say),
// or with an "array-contains" filter on a field declared with a contains lookup, is answered from
// the backend's lookup of that field, with the rows holding that text read now, instead of waiting
// for the rest of the collection: the answer is the one the whole collection would give, since the
// backend holds every committed document. What a lookup read is kept until the load ends, so the
// same query again (a watch's after a commit elsewhere, the booking dialog's after the agenda's)
// is answered from memory; it stays true, since a write to the collection, or one another
// computer made, finishes its load first. Other reads of it finish the load first.
//
// Sections and the deferred queue. Commits, batch commits, transactions and `idle` are
// sections; they run one at a time, to completion, on the caller's stack (on a shared backend a
// section that turns out outdated has written nothing and runs again: see `exclusive`). Work that
// must wait for the section in progress (a commit that a listener starts through `commitLater`, the
// first evaluation of a new watch) is queued with `defer` and runs, in queue order, in
// `runDeferred`, which the command table calls after every command, and which every top-level
// section runs first so that queued work keeps its place. Starting a section from inside a running
// one (from a listener or a transaction function) is a programming error and throws
// std::logic_error.
//
// Reads may throw what the backend throws (the database closed, say), and StoreError naming a
// stored document whose text is damaged. Stored documents are immutable and shared
// (DocumentPtr): readers can keep them as long as they like and never see them change.
// Single-threaded: use one Store from one thread.
//
// One class, one file per part: its opening and declarations (store.cc), what memory holds and
// the reads it answers (store_cache.cc), loading in the background and lookups while loading
// (store_loading.cc), sections and the commit algorithm (store_sections.cc), applying what other
// computers wrote (store_remote.cc), and the listeners and the deferred queue
// (store_listeners.cc). A commit's writes and changes are in write.h.
#ifndef QUELVO_CORE_STORE_STORE_H_
#define QUELVO_CORE_STORE_STORE_H_

#include <chrono>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/base/clock.h"
#include "core/base/host_error.h"
#include "core/store/collection.h"
#include "core/store/collection_load.h"
#include "core/store/commit_hook.h"
#include "core/store/memory_backend.h"
#include "core/store/paths.h"
#include "core/store/query.h"
#include "core/store/snapshot.h"
#include "core/store/store_backend.h"
#include "core/store/value.h"
#include "core/store/write.h"

namespace quelvo {

using Listener = std::function<void(const std::vector<Change>& changes)>;

class Store {
 public:
  // `clock` is not owned and must outlive the store. The store starts empty, over an internal
  // MemoryBackend, not ready.
  explicit Store(const Clock& clock);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Forgets every document and reads from `backend` (not owned; must outlive the store) from
  // now on, after checking that it can be read. On failure the store is left empty and not
  // ready, and the backend's error is thrown. Declarations (indexes, on-demand collections) are
  // kept.
  void open(StoreBackend& backend);
  bool ready() const { return ready_; }
  const Clock& clock() const { return clock_; }
  // The commit time a commit starting now would use.
  Timestamp now() const { return Timestamp::now(clock_); }
  // Now by the clock of whoever keeps the data (StoreBackend::keeperClockMillis): the server's
  // for a shared backend, `clock` otherwise.
  int64_t keeperNowMillis() const {
    std::optional<int64_t> keeper = backend_->keeperClockMillis();
    return keeper ? *keeper : clock_.nowMillis();
  }

  // ---- reads (never queued; they see the last finished commit) ----

  // The document at `path`, or null.
  DocumentPtr get(std::string_view path) const;
  // The documents at `paths` (null where there is none), in their order; what memory does not
  // hold is read from the backend in one go.
  std::vector<DocumentPtr> getMany(const std::vector<std::string>& paths) const;
  // The documents directly inside `collectionPath`, in the order their ids first appeared
  // (an id deleted and created again goes to the end). Empty for a collection never seen.
  std::vector<ListedDoc> list(std::string_view collectionPath) const;
  // Calls `visit` for each document of `list`, without building the records.
  void forEachIn(
      std::string_view collectionPath,
      const std::function<void(std::string_view id, const DocumentPtr& document)>& visit) const;
  // The matching documents, in result order.
  std::vector<ListedDoc> query(const QuerySpec& spec) const;
  // Paths of every document at any depth below `path` (path + "/" as prefix; a path already
  // ending in "/" is taken as it is). Order not significant.
  std::vector<std::string> allUnder(std::string_view path) const;

  // How a query on an indexed field is answered while its collection loads in the background.
  enum class WhileLoading {
    kFinishLoad,  // the load is finished first
    // The backend is asked to keep a lookup on the field (StoreBackend::keepLookup), and the
    // matching rows are read through it. For fields a text narrows to a few rows (a day, a
    // patient), whose queries the first screens make.
    kLookUp,
  };
  // Keeps an equality index on `field` (a dotted field path) of the documents directly inside
  // `collectionPath` while it is resident: a query with an "==" filter on it and a text operand
  // then reads only the documents holding that text, with the same result and order. A query
  // that could take several lookups takes the one declared first. Kept across `open`; may be
  // declared before or after it.
  void addEqualityIndex(std::string collectionPath, std::string field,
                        WhileLoading whileLoading = WhileLoading::kFinishLoad);
  // While `collectionPath` loads in the background, a query with an "array-contains" filter on
  // `field` and a text operand (a search word among a patient's words) is answered from the
  // backend's lookup of the array's texts (StoreBackend::keepContainsLookup), as an "==" on a
  // field declared kLookUp is. Once resident, such a query reads the collection in memory as
  // before. Kept across `open`; may be declared before or after it.
  void addContainsLookup(std::string collectionPath, std::string field);

  // Serves every collection whose path matches `pattern` ("*" for any one segment, as in
  // orgs/local/appointments/*/events) from the backend on each read, never from memory. Kept
  // across `open`; may be declared before or after it.
  void serveOnDemand(std::string pattern);
  bool isOnDemand(std::string_view collectionPath) const;

  // ---- loading in the background ----

  // Queues `collectionPath` to be made resident by loadSome, a part at a time. A collection
  // already resident, on demand or queued is left alone.
  void loadInBackground(std::string collectionPath);
  bool hasBackgroundLoad() const { return !loads_.empty(); }
  // Reads queued collections for about `budget` (a little more when a collection ends and is
  // put in place); answers whether any remains. A failed load is dropped (its collection loads
  // when first needed instead) and its failure written to standard error.
  bool loadSome(std::chrono::microseconds budget);

  // ---- writes ----

  // Runs `section` as a section (see the top of this file) and answers its result. A section
  // on a shared backend that turns out outdated (SectionOutdated: another computer committed
  // after it read memory, or it read from the server while memory was behind) has written
  // nothing and runs again once what the others wrote is in memory; so `section` must be safe to
  // run again, which it is when its only effects are its reads and its writes here. After
  // kSectionRuns runs that all turned out outdated (others committing without a pause), it fails
  // with kSectionBusyMessage instead.
  static constexpr int kSectionRuns = 20;
  static constexpr const char* kSectionBusyMessage =
      "Las otras computadoras del consultorio están guardando mucho a la vez; no se guardó nada. "
      "Probá de nuevo en un momento.";
  template <typename Section>
  auto exclusive(Section&& section) -> std::invoke_result_t<Section&> {
    for (int run = 1;; ++run) {
      try {
        SectionScope scope(*this, /*mayGuess=*/run == 1);
        return section();
      } catch (const SectionOutdated&) {
        if (run >= kSectionRuns) throw HostError(kSectionBusyMessage);
        pauseBeforeRunning(run);
      }
    }
  }
  // The commit algorithm, for code already running inside a section (a transaction). Answers
  // one Change per path written, in the order the paths were first written.
  std::vector<Change> applyLocked(const std::vector<Write>& writes);
  // exclusive(applyLocked(writes)).
  std::vector<Change> commit(const std::vector<Write>& writes);
  // Queues a commit behind the work in progress; for listeners that need to write. A failure is
  // written to standard error and otherwise dropped.
  void commitLater(std::vector<Write> writes);
  // Waits for nothing (everything runs to completion) but runs the deferred queue; throws
  // std::logic_error inside a section, like every section.
  void idle();
  // Applies what other computers sharing the backend wrote since the last time (listeners hear
  // of it as remote changes) and runs the deferred queue. Does nothing inside a section; throws
  // what the backend throws.
  void catchUp();
  bool inSection() const { return inSection_; }

  // Adds `hook`'s writes to every commit from now on (null: none). Kept across `open`.
  void setCommitHook(std::shared_ptr<CommitHook> hook) { commitHook_ = std::move(hook); }
  CommitHook* commitHook() const { return commitHook_.get(); }

  // Visits the stored rows directly inside `collectionPath` whose path sorts after `after`, in
  // path order, straight from the backend and without keeping them: for collections served on
  // demand that are read through once (a long record checked from end to end). Rows are views
  // valid only during the call; the visitor answers false to stop.
  void scanStored(std::string_view collectionPath, std::string_view after,
                  const RowVisitor& visit) const;
  // A companion adds writes to every commit this store makes (never to what other computers
  // wrote, whose own store added them there): it is called with the commit's changes as they
  // will be, before the backend sees them, and with a lookup of any path as the commit leaves it,
  // and the writes it answers go into the same commit, all or nothing. They are resolved after
  // the commit's own writes; companions do not see each other's writes, nor run again on them.
  using Companion = std::function<std::vector<Write>(
      const std::vector<Change>& changes,
      const std::function<DocumentPtr(const std::string& path)>& current)>;
  // Adds a companion; answers the function that removes it (safe to call more than once, and
  // after the store is gone).
  std::function<void()> addCompanion(Companion companion);

  // ---- listeners and the deferred queue ----

  // Adds a listener for the changes of every commit; answers the function that removes it (safe
  // to call more than once, and after the store is gone).
  std::function<void()> subscribe(Listener listener);
  // Calls every listener (those registered when it starts) with `changes`; a listener that
  // throws is written to standard error and the others still run.
  void notify(const std::vector<Change>& changes);
  // Queues `task` to run after the work in progress, in order.
  void defer(std::function<void()> task);
  // Runs queued tasks (and those they queue) until none is left. Never throws: a failing task is
  // written to standard error. Does nothing when called inside a section or while already
  // running the queue.
  void runDeferred();

 private:
  // ---- declarations (store.cc) ----

  struct IndexedField {
    std::string collectionPath;
    std::string field;
    WhileLoading whileLoading;
  };
  struct ContainsLookup {
    std::string collectionPath;
    std::string field;
  };

  std::vector<std::string> indexedFieldsOf(std::string_view collectionPath) const;
  // Asks the backend for the lookup `indexed` wants, if it wants one.
  void keepLookup(const IndexedField& indexed);
  // Asks the backend for a contains lookup, reporting a failure instead of throwing.
  void keepContainsLookup(const ContainsLookup& lookup);
  // Writes a failure nobody waits for (a background load, a listener, a queued task) to standard
  // error; `error` may be null for one that is not a std::exception.
  static void reportFailure(const std::string& what, const std::exception* error);

  // ---- what memory holds (store_cache.cc) ----

  using TextHash = Collection::TextHash;
  using CollectionMap =
      std::unordered_map<std::string, std::unique_ptr<Collection>, TextHash, std::equal_to<>>;

  // Puts `document` at `path` in memory (null removes it), as far as memory mirrors the path.
  void index(const std::string& path, DocumentPtr document);
  // The collection's documents, all of them: the resident collection (made resident first when
  // it is not), or for a collection on demand one read now into `scratch`.
  const Collection& wholeCollection(std::string_view collectionPath,
                                    std::unique_ptr<Collection>& scratch) const;
  // The stored document at `path`, read from the backend now.
  DocumentPtr readStored(std::string_view path) const;
  // What memory holds at `path`, without asking the backend (null when it holds nothing).
  DocumentPtr held(std::string_view path) const;
  // Whether memory knows what is at `path` (then `out` is it, maybe null) without the backend:
  // a resident collection, a document it keeps, or an on-demand one this section read already.
  bool knows(std::string_view path, DocumentPtr& out) const;
  // Keeps what was read from the backend at `path`, as far as memory keeps it.
  void keepRead(std::string_view path, const DocumentPtr& document) const;

  // ---- loading, and lookups while loading (store_loading.cc) ----

  // Reads `collectionPath` to its end (on from a background load of it, if one is under way) and
  // answers it, resident.
  std::unique_ptr<Collection> loadWhole(std::string_view collectionPath) const;
  // The resident collection a finished load gives, with every index declared for it.
  std::unique_ptr<Collection> finishLoad(CollectionLoad& load) const;
  // Finishes a background load of `collectionPath`, if one is under way, and puts it in place.
  void settleLoad(std::string_view collectionPath) const;
  bool isLoading(std::string_view collectionPath) const;
  // The first "==" filter of `spec` with a text operand on a field of its collection indexed
  // with a lookup, by declaration order, else its first "array-contains" filter with a text
  // operand on a field with a contains lookup; null when there is none.
  const Filter* lookupFilter(const QuerySpec& spec) const;
  // The documents of a loading collection that a lookup filter may match.
  struct LookedUp {
    std::vector<std::string> ids;
    std::vector<DocumentPtr> documents;
  };
  // The documents of `spec`'s collection that `filter` may match: read from the backend's
  // lookup the first time, from what that read kept afterwards.
  const LookedUp& lookUp(const QuerySpec& spec, const Filter& filter) const;
  // Forgets what lookups of `collectionPath` read: its load has ended.
  void forgetLookedUp(std::string_view collectionPath) const;

  // ---- sections and commits (store_sections.cc) ----

  class SectionScope {
   public:
    SectionScope(Store& store, bool mayGuess);
    ~SectionScope();
    SectionScope(const SectionScope&) = delete;
    SectionScope& operator=(const SectionScope&) = delete;

   private:
    Store& store_;
  };

  class Overlay;

  // A short, random pause before a section runs again after `run` outdated runs, so computers
  // that keep colliding fall out of step.
  static void pauseBeforeRunning(int run);
  // For a write of a path memory does not know: how the commit may go without reading it
  // (Op::Held::kNew for a create the backend checks itself, kUnknown for a whole document set on
  // a collection served on demand), or nothing when it must be read.
  std::optional<Op::Held> leftUnread(const Write& write) const;

  // ---- other computers' writes (store_remote.cc) ----

  // Puts rows another computer wrote in memory and tells the listeners.
  void applyRemote(const std::vector<Op>& ops);

  // ---- listeners (store_listeners.cc) ----

  void removeListener(uint64_t id);

  const Clock& clock_;
  MemoryBackend defaultBackend_;
  StoreBackend* backend_;
  bool ready_ = false;
  // What memory holds; reads fill it in, hence mutable.
  mutable CollectionMap collections_;
  // Background loads, the one under way first.
  mutable std::deque<CollectionLoad> loads_;
  // Documents of on-demand collections read during the section under way, by path (null: none
  // stored), dropped when it ends.
  mutable std::unordered_map<std::string, DocumentPtr, TextHash, std::equal_to<>> sectionReads_;
  // What lookups read while their collection loads, by collection, field, operator and text.
  mutable std::unordered_map<std::string, LookedUp> lookedUp_;
  // Every equality index declared, for collections made later.
  std::vector<IndexedField> indexedFields_;
  std::vector<ContainsLookup> containsLookups_;
  std::vector<std::string> onDemandPatterns_;
  std::shared_ptr<CommitHook> commitHook_;

  uint64_t nextListenerId_ = 0;
  std::vector<std::pair<uint64_t, std::shared_ptr<const Listener>>> listeners_;
  uint64_t nextCompanionId_ = 0;
  std::vector<std::pair<uint64_t, std::shared_ptr<const Companion>>> companions_;
  // Lets remove functions and watch end functions outlive the store safely.
  std::shared_ptr<Store*> self_;

  bool inSection_ = false;
  bool draining_ = false;
  std::deque<std::function<void()>> deferred_;
};

}  // namespace quelvo

#endif  // QUELVO_CORE_STORE_STORE_H_
