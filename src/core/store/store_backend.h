// StoreBackend: where the store keeps its documents. The store reads from it on demand — one
// document by path, the documents of one collection, the paths under a prefix — and applies
// lists of operations to it all or none. The rows are the host's wire records: a DocRow is a
// path and its JSON text; an Op with no data deletes its path.
//
// Rows handed to a visitor are views into the backend's own buffers, valid only during the call,
// so a large collection streams into documents without a copy of its text. A visitor must not
// call back into the backend. Every row carries its sequence: a number that grows with each new
// path stored (rewriting a path keeps its number; deleting and storing it again gives a new
// one), so sorting by it gives the order in which the documents first appeared.
//
// A backend may also keep a lookup of the rows by the text one field holds (keepLookup), so that
// scanEqual reads a day's rows of a long history without reading the history; without one,
// scanEqual reads the whole collection, with the same answer. Likewise a lookup of the rows by
// the texts an array field holds (keepContainsLookup, scanContains): the patients holding one
// search word.
//
// A backend shared with other computers (ServerBackend) also hands the store what the others
// wrote: each commit section starts with beginCommit, which answers every path others changed
// since the last one it answered (or, when it has heard of no change by others, may answer
// nothing and let the section read memory at once), and ends with endCommit; pull answers the
// same outside a commit. The store applies those rows to memory before the section reads. The
// commit then checks, in the shared database and in the same step as its writes, that nobody
// committed since what memory held: if somebody did, it writes nothing and throws
// SectionOutdated, and the store runs the section again once the changes are in memory. No lock
// is held between the section's reads and its commit.
//
// Implementations: LocalDb (the SQLite file), ServerBackend (PostgreSQL) and MemoryBackend
// (tests). Failures are thrown as
// HostError with the message to show. Single-threaded.
#ifndef QUELVO_CORE_STORE_STORE_BACKEND_H_
#define QUELVO_CORE_STORE_STORE_BACKEND_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelvo {

// Thrown by commit when another computer committed after what its section read, and by a read
// from a shared backend inside a section when memory is behind it; nothing was written. Not a
// std::exception, so that no handler in a section's code mistakes it for a failure to report: only
// the store catches it.
struct SectionOutdated {};

struct DocRow {
  std::string path;
  std::string data;
};

struct Op {
  std::string path;
  std::optional<std::string> data;  // absent: delete the row
  // What the writer's memory held at the path before the commit, for a shared backend to check
  // against what it holds (a backend of its own needs no such check).
  // kNew: a create of a path the writer did not read, to be refused (code 6) where it exists.
  enum class Held { kUnknown, kDocument, kNothing, kNew };
  Held held = Held::kUnknown;
};

// One stored row: its sequence, path and JSON text. Answers false to stop the scan.
using RowVisitor =
    std::function<bool(int64_t sequence, std::string_view path, std::string_view data)>;

class StoreBackend {
 public:
  virtual ~StoreBackend() = default;

  // Throws when the rows cannot be read at all (the database is closed or unreadable).
  virtual void check() = 0;
  // Calls `visit` with the stored text of `path` and answers true, or answers false when there
  // is no such row.
  virtual bool read(std::string_view path,
                    const std::function<void(std::string_view data)>& visit) = 0;
  // Calls `visit` with the path and stored text of each of `paths` that has a row, in no
  // particular order; this default reads them one by one, a shared backend all in one go.
  virtual void readMany(
      const std::vector<std::string>& paths,
      const std::function<void(std::string_view path, std::string_view data)>& visit);
  // Whether commit itself refuses a create (an op held kNew) of a path it holds, so the store
  // need not read a path it is about to create. This default does not.
  virtual bool checksCreates() const { return false; }
  // Visits the rows directly inside `collectionPath` whose path sorts after `after` (every row
  // when it is empty), in path order (bytewise), until `visit` answers false.
  virtual void scan(std::string_view collectionPath, std::string_view after,
                    const RowVisitor& visit) = 0;
  // The paths of every row that begins with `prefix`, in no particular order.
  virtual std::vector<std::string> pathsUnder(std::string_view prefix) = 0;
  // Applies every op in order, or none.
  virtual void commit(const std::vector<Op>& ops) = 0;

  // Visits, in no particular order and until `visit` answers false, every row directly inside
  // `collectionPath` whose document holds exactly the text `text` at the dotted field path
  // `field`; it may visit a few more (the caller filters what it reads), never fewer. A row whose
  // text is not a JSON object holds no field. This default scans the whole collection.
  virtual void scanEqual(std::string_view collectionPath, std::string_view field,
                         std::string_view text, const RowVisitor& visit);
  // Keeps a lookup of the rows by the text `field` holds, so that scanEqual on it reads only
  // the rows it answers. The first call on a large store may take a while (it builds the lookup
  // from every row); later ones find it made. This default keeps none.
  virtual void keepLookup(std::string_view collectionPath, std::string_view field);
  // As scanEqual, for the rows whose document holds at `field` an array with the text `text`
  // among its elements. This default scans the whole collection.
  virtual void scanContains(std::string_view collectionPath, std::string_view field,
                            std::string_view text, const RowVisitor& visit);
  // As keepLookup, for scanContains on `field`. This default keeps none.
  virtual void keepContainsLookup(std::string_view collectionPath, std::string_view field);

  // Starts a commit section: answers what other computers changed since the last answer (an op
  // per path, with its current text or none). Throws, and starts nothing, when the write cannot
  // happen. With `mayGuess` a shared backend may answer nothing when it has heard of no change
  // (see the top of this file). A backend of its own answers nothing.
  virtual std::vector<Op> beginCommit(bool /*mayGuess*/) { return {}; }
  // Ends the section beginCommit started, whether or not commit ran; never throws.
  virtual void endCommit() {}
  // What other computers changed since the last answer, outside a commit section.
  virtual std::vector<Op> pull() { return {}; }

  // The time by the clock of whoever keeps the data, in milliseconds since the epoch: a shared
  // server's own, so that no computer's clock decides what is measured against times stored
  // there (the end of a sign-in lock). Nothing for a backend of this computer alone, whose
  // keeper is this program and its clock. Throws, like a read, when the keeper cannot be asked.
  virtual std::optional<int64_t> keeperClockMillis() { return std::nullopt; }
};

}  // namespace quelvo

#endif  // QUELVO_CORE_STORE_STORE_BACKEND_H_
