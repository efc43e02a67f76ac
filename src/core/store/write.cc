/*
 * Fills a default Write with the fields its kind uses, taking paths, maps and lists by value and
 * moving them in, so a caller's temporaries are not copied.
 */
#include "core/store/write.h"

#include <memory>
#include <utility>

namespace quelvo {

Write Write::create(std::string path, Map data) {
  Write w;
  w.kind = Kind::kCreate;
  w.path = std::move(path);
  w.data = std::make_shared<const Document>(std::move(data));
  return w;
}

Write Write::createAtNewPath(std::string path, Map data) {
  Write w = create(std::move(path), std::move(data));
  w.knownNew = true;
  return w;
}

Write Write::set(std::string path, Map data, bool merge) {
  Write w;
  w.kind = Kind::kSet;
  w.path = std::move(path);
  w.data = std::make_shared<const Document>(std::move(data));
  w.merge = merge;
  return w;
}

Write Write::update(std::string path, std::vector<FieldUpdate> fields) {
  Write w;
  w.kind = Kind::kUpdate;
  w.path = std::move(path);
  w.fields = std::move(fields);
  return w;
}

Write Write::updateFields(std::string path, const Map& fieldPaths) {
  // The dotted keys are split here, when the Write is built, and the updates keep the order
  // splitFieldPaths returns them in.
  return update(std::move(path), splitFieldPaths(fieldPaths));
}

Write Write::remove(std::string path) {
  // data stays null and fields empty: a delete carries its path alone.
  Write w;
  w.kind = Kind::kDelete;
  w.path = std::move(path);
  return w;
}

}  // namespace quelvo
