// Sections and the commit algorithm: a section runs alone, to completion, on the caller's stack,
// after the deferred queue and after memory has caught up with what other computers wrote; a
// commit resolves its whole write list (with the companions' and the commit hook's writes)
// against memory, sends it to the backend in one round trip, and only then changes memory and
// tells the listeners. A section a shared backend finds outdated runs again (`exclusive`, in
// store.h). Single-threaded, like the Store; a section started inside another throws
// std::logic_error.
#include <algorithm>
#include <chrono>
#include <memory>
#include <span>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include "core/base/random_ids.h"
#include "core/base/store_error.h"
#include "core/store/json.h"
#include "core/store/store.h"
#include "core/store/write_apply.h"

namespace quelvo {
namespace {

// The write's data as stored: shared as it is when nothing in it needs resolving.
DocumentPtr resolvedData(const Write& write, const Timestamp& now) {
  if (!holdsTransform(*write.data)) return write.data;
  return std::make_shared<const Document>(resolveMap(*write.data, now));
}

// What one write makes of the document it finds (null: none, or deleted).
DocumentPtr resolveWrite(const Write& write, const DocumentPtr& existing, const Timestamp& now) {
  switch (write.kind) {
    case Write::Kind::kCreate:
      if (existing) {
        throw StoreError(StoreError::kAlreadyExistsOnCreate,
                         "El documento ya existe: " + write.path);
      }
      return resolvedData(write, now);
    case Write::Kind::kSet:
      if (write.merge && existing) {
        Document merged = *existing;
        mergeInto(merged, *write.data, now);
        return std::make_shared<const Document>(std::move(merged));
      }
      return resolvedData(write, now);
    case Write::Kind::kUpdate: {
      if (!existing) {
        throw StoreError(StoreError::kMissingOnUpdate,
                         "No existe el documento a actualizar: " + write.path);
      }
      Document updated = *existing;
      for (const FieldUpdate& field : write.fields) {
        applyAtPath(updated, field.names, field.value, now);
      }
      return std::make_shared<const Document>(std::move(updated));
    }
    case Write::Kind::kDelete:
      return nullptr;
  }
  return nullptr;
}

}  // namespace

// The paths a commit writes, in the order they were first written, each with the committed
// document (`before`) and what the writes so far make of it (`after`).
class Store::Overlay {
 public:
  struct Entry {
    std::string path;
    DocumentPtr before;
    DocumentPtr after;
    Op::Held held = Op::Held::kUnknown;  // what memory held there, for the backend to check
  };

  // Room for `capacity` entries to begin with (a companion's writes may add more).
  explicit Overlay(size_t capacity) { entries_.reserve(capacity); }
  // The path's entry, made from the committed document when it is new. `unread` makes a new
  // entry without reading the path: nothing before, and `held` as given.
  Entry& entryFor(const std::string& path, const Store& store,
                  std::optional<Op::Held> unread = std::nullopt) {
    if (Entry* entry = find(path)) return *entry;
    // The index points into the entries' paths: it is made again when they move.
    const bool moves = entries_.size() == entries_.capacity();
    if (unread) {
      entries_.push_back({path, nullptr, nullptr, *unread});
    } else {
      DocumentPtr committed = store.get(path);
      entries_.push_back(
          {path, committed, committed, committed ? Op::Held::kDocument : Op::Held::kNothing});
    }
    if (moves) {
      index_.clear();
    } else if (!index_.empty()) {
      index_.emplace(entries_.back().path, entries_.size() - 1);
    }
    return entries_.back();
  }
  Entry* find(const std::string& path) {
    if (entries_.size() <= kLinearSearchLimit) {
      for (Entry& entry : entries_) {
        if (entry.path == path) return &entry;
      }
      return nullptr;
    }
    if (index_.empty()) {
      for (size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].path, i);
    }
    auto it = index_.find(path);
    return it == index_.end() ? nullptr : &entries_[it->second];
  }
  std::vector<Entry>& entries() { return entries_; }

 private:
  // Most lists are short, and a linear search beats hashing there; long ones get an index.
  static constexpr size_t kLinearSearchLimit = 16;

  std::vector<Entry> entries_;
  std::unordered_map<std::string_view, size_t> index_;
};

Store::SectionScope::SectionScope(Store& store, bool mayGuess) : store_(store) {
  if (store.inSection_) {
    throw std::logic_error(
        "quelvo: se empezó un commit, una transacción o idle dentro de otro; dentro de una "
        "sección se escribe con applyLocked o commitLater");
  }
  store.runDeferred();  // work queued earlier keeps its place in line
  store.inSection_ = true;
  store.sectionReads_.clear();
  // A shared backend's section first brings memory up to what the other computers wrote, so
  // the section's reads and checks see it.
  try {
    store.applyRemote(store.backend_->beginCommit(mayGuess));
  } catch (...) {
    store.backend_->endCommit();
    store.inSection_ = false;
    throw;
  }
}

Store::SectionScope::~SectionScope() {
  store_.sectionReads_.clear();
  store_.backend_->endCommit();
  store_.inSection_ = false;
}

void Store::pauseBeforeRunning(int run) {
  if (run < 3) return;
  uint8_t byte = 0;
  secureRandomBytes(std::span<uint8_t>(&byte, 1));
  const int most = 1 << std::min(run - 2, 5);  // up to 2, 4, … 32 ms
  std::this_thread::sleep_for(std::chrono::milliseconds(1 + byte % most));
}

std::vector<Change> Store::commit(const std::vector<Write>& writes) {
  return exclusive([&] { return applyLocked(writes); });
}

void Store::commitLater(std::vector<Write> writes) {
  defer([this, writes = std::move(writes)] { commit(writes); });
}

void Store::idle() {
  exclusive([] {});
}

std::optional<Op::Held> Store::leftUnread(const Write& write) const {
  // Only a backend that refuses a create of a path it holds is spared the read; memory answers
  // at no cost where it knows.
  if (!backend_->checksCreates()) return std::nullopt;
  DocumentPtr known;
  if (knows(write.path, known)) return std::nullopt;
  if (write.kind == Write::Kind::kCreate) return Op::Held::kNew;
  // A whole document set where nobody keeps what was there: its change has no `before`.
  if (write.kind == Write::Kind::kSet && !write.merge &&
      isOnDemand(splitDocumentPath(write.path).first)) {
    return Op::Held::kUnknown;
  }
  return std::nullopt;
}

std::vector<Change> Store::applyLocked(const std::vector<Write>& writes) {
  if (!inSection_) return commit(writes);

  // One commit time for every serverTimestamp of the list. Each write sees the ones before it
  // through the overlay; any failure ends the commit before the backend is touched.
  const Timestamp now = this->now();
  Overlay overlay(writes.size());
  const auto resolve = [&](const Write& write) {
    if (!isNormalizedPath(write.path) || !isDocumentPath(write.path)) {
      throw StoreError("invalid-argument", "Ruta de documento inválida: " + write.path);
    }
    // A create at a path made for it alone (knownNew) is never read; the backend still checks.
    const std::optional<Op::Held> unread =
        write.knownNew ? std::optional<Op::Held>(Op::Held::kNew) : leftUnread(write);
    Overlay::Entry& entry = overlay.entryFor(write.path, *this, unread);
    entry.after = resolveWrite(write, entry.after, now);
  };
  const auto pending = [&] {
    std::vector<Change> changes;
    changes.reserve(overlay.entries().size());
    for (const Overlay::Entry& entry : overlay.entries()) {
      changes.push_back({entry.path, entry.before, entry.after});
    }
    return changes;
  };
  for (const Write& write : writes) resolve(write);
  // The companions' writes follow from the commit's own; the hook's (the activity record) take
  // note of all of them. All join the same commit, and the hook hears afterwards whether it was
  // stored.
  if (!companions_.empty() && !overlay.entries().empty()) {
    const std::vector<Change> tentative = pending();
    const std::function<DocumentPtr(const std::string&)> current =
        [&](const std::string& path) -> DocumentPtr {
      if (Overlay::Entry* entry = overlay.find(path)) return entry->after;
      return get(path);
    };
    std::vector<Write> added;
    const auto companions = companions_;
    for (const auto& [id, companion] : companions) {
      for (Write& write : (*companion)(tentative, current)) added.push_back(std::move(write));
    }
    for (const Write& write : added) resolve(write);
  }
  CommitHook* hook = commitHook_.get();
  struct HookOutcome {
    CommitHook* hook;
    bool stored = false;
    ~HookOutcome() {
      if (hook != nullptr) hook->finished(stored);
    }
  } outcome{hook};
  if (hook != nullptr) {
    for (const Write& write : hook->extraWrites(*this, pending())) resolve(write);
  }
  std::vector<Overlay::Entry>& entries = overlay.entries();
  if (entries.empty()) return {};
  // A collection half read in the background is read to its end before it changes, so what was
  // read stays true.
  if (!loads_.empty()) {
    for (const Overlay::Entry& entry : entries) settleLoad(splitDocumentPath(entry.path).first);
  }

  // One backend round trip; if it fails, memory and listeners are untouched.
  std::vector<Op> ops;
  ops.reserve(entries.size());
  for (Overlay::Entry& entry : entries) {
    ops.push_back({entry.path, std::nullopt, entry.held});
    if (entry.after) ops.back().data = encodeDocument(*entry.after);
  }
  backend_->commit(ops);
  outcome.stored = true;

  // Memory follows the backend, and listeners hear of it before the commit returns.
  std::vector<Change> changes;
  changes.reserve(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    if (auto kept = sectionReads_.find(ops[i].path); kept != sectionReads_.end()) {
      kept->second = entries[i].after;
    }
    index(ops[i].path, entries[i].after);
    changes.push_back(
        {std::move(ops[i].path), std::move(entries[i].before), std::move(entries[i].after)});
  }
  notify(changes);
  return changes;
}

std::function<void()> Store::addCompanion(Companion companion) {
  uint64_t id = nextCompanionId_++;
  companions_.emplace_back(id, std::make_shared<const Companion>(std::move(companion)));
  return [weak = std::weak_ptr<Store*>(self_), id] {
    if (auto self = weak.lock()) {
      std::erase_if((*self)->companions_, [id](const auto& entry) { return entry.first == id; });
    }
  };
}

}  // namespace quelvo
