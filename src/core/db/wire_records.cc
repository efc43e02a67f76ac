/*
 * Converts records to Maps and back. The writers build each Map key by key, while the readers pass
 * through requireMap and requireText, which throw the message their caller supplies. The list
 * functions call the single-record ones for each element.
 */
#include "core/db/wire_records.h"

#include "core/store/store_error.h"

namespace quelvo {
namespace {

// The result refers into `value`, so it must not outlive it.
const Map& requireMap(const Value& value, const char* message) {
  if (!value.isMap()) throw StoreError("invalid-argument", message);
  return value.asMap();
}

// A missing key and a value of another type give the same message; an empty text is accepted.
const std::string& requireText(const Map& map, std::string_view key, const char* message) {
  const Value* value = map.find(key);
  if (value == nullptr || !value->isString()) throw StoreError("invalid-argument", message);
  return value->asString();
}

// A double holds whole numbers exactly up to 2^53 (9007199254740992); beyond that, sizes and times
// may be rounded.
Value number(uint64_t n) { return Value(static_cast<double>(n)); }
Value number(int64_t n) { return Value(static_cast<double>(n)); }

}  // namespace

Map docRowToMap(const DocRow& row) {
  Map map;
  map.appendUnique("path", row.path);
  map.appendUnique("data", row.data);
  return map;
}

DocRow docRowFromValue(const Value& value) {
  const Map& map = requireMap(value, "Cada documento debe ser un objeto.");
  return DocRow{requireText(map, "path", "El documento no tiene una ruta de texto."),
                requireText(map, "data", "El documento no tiene sus datos como texto.")};
}

Value docRowsToValue(const std::vector<DocRow>& rows) {
  Array list;
  list.reserve(rows.size());
  for (const DocRow& row : rows) list.emplace_back(docRowToMap(row));
  return Value(std::move(list));
}

Map opToMap(const Op& op) {
  Map map;
  map.appendUnique("path", op.path);
  // Tests whether data is present, not whether it is empty: an empty text is written as text, and
  // only an absent one becomes null.
  map.appendUnique("data", op.data ? Value(*op.data) : Value(nullptr));
  return map;
}

Op opFromValue(const Value& value) {
  const Map& map = requireMap(value, "Cada operación debe ser un objeto.");
  Op op{requireText(map, "path", "La operación no tiene una ruta de texto."), std::nullopt};
  const Value* data = map.find("data");
  // `op` was built with no data, so returning here leaves it as a deletion.
  if (data == nullptr || data->isNull()) return op;
  if (!data->isString()) {
    throw StoreError("invalid-argument", "Los datos de la operación deben ser texto o null.");
  }
  op.data = data->asString();
  return op;
}

std::vector<Op> opsFromValue(const Value& value) {
  if (!value.isArray())
    throw StoreError("invalid-argument", "Las operaciones deben ser una lista.");
  std::vector<Op> ops;
  ops.reserve(value.asArray().size());
  // A throw from opFromValue discards the operations gathered so far: if the second of three is
  // bad, the caller receives none. An empty list gives an empty vector.
  for (const Value& element : value.asArray()) ops.push_back(opFromValue(element));
  return ops;
}

Map backupEntryToMap(const BackupEntry& entry) {
  Map map;
  map.appendUnique("name", entry.name);
  map.appendUnique("size", number(entry.size));
  map.appendUnique("modified", number(entry.modified));
  return map;
}

Map infoToMap(const Info& info) {
  Array backups;
  backups.reserve(info.backups.size());
  for (const BackupEntry& entry : info.backups) backups.emplace_back(backupEntryToMap(entry));
  Map map;
  map.appendUnique("path", info.path);
  map.appendUnique("dir", info.dir);
  map.appendUnique("size", number(info.size));
  map.appendUnique("backupsDir", info.backupsDir);
  map.appendUnique("backups", Value(std::move(backups)));
  return map;
}

}  // namespace quelvo
