// A commit's write list and what a commit did: a Write names one change to make at a path
// (create, set, update, delete), a Change what came of it there, before and after. Plain values
// with no synchronisation of their own; the documents they point to are shared and never change,
// so copies are cheap.
#ifndef QUELVO_CORE_STORE_WRITE_H_
#define QUELVO_CORE_STORE_WRITE_H_

#include <string>
#include <vector>

#include "core/store/paths.h"
#include "core/store/value.h"

namespace quelvo {

// One element of a commit's write list. Build it with the named constructors.
struct Write {
  enum class Kind { kCreate, kSet, kUpdate, kDelete };

  Kind kind = Kind::kDelete;
  std::string path;
  // kCreate, kSet: may hold FieldTransforms. Shared, so that data without them is stored as it
  // is instead of copied.
  DocumentPtr data;
  bool merge = false;  // kSet: merge into the existing document
  // kCreate: the path was just made with a part no other document's path holds (random, or the
  // document's own hash), so none can be there and the commit does not look (a read of the
  // database saved, for records served on demand).
  bool knownNew = false;
  std::vector<FieldUpdate> fields;  // kUpdate: applied in order

  // Makes a new document; the commit fails with code 6 if one exists.
  static Write create(std::string path, Map data);
  // create at a path that holds a part made for this document alone (see `knownNew`).
  static Write createAtNewPath(std::string path, Map data);
  // Replaces the document (or, with merge, merges into the existing one).
  static Write set(std::string path, Map data, bool merge = false);
  // Changes fields of an existing document; the commit fails with code 5 if there is none.
  static Write update(std::string path, std::vector<FieldUpdate> fields);
  // update with a map keyed by dotted field paths ("settings.notify").
  static Write updateFields(std::string path, const Map& fieldPaths);
  // Removes the document; no error if there is none.
  static Write remove(std::string path);
};

// What a commit did to one path. `before`/`after` are null where there was/is no document. On a
// shared backend a whole document set on a collection served on demand is not read first, and
// its `before` is null.
struct Change {
  std::string path;
  DocumentPtr before;
  DocumentPtr after;
  // Written by another computer sharing the backend: what follows from it (the change trigger's
  // writes) went into that computer's own commit, so this one only shows it.
  bool remote = false;
};

}  // namespace quelvo

#endif  // QUELVO_CORE_STORE_WRITE_H_
