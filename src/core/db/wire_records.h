// The JSON forms of the database's wire records, as Values: DocRow {path, data}, Op {path,
// data} (data null deletes), Info {path, dir, size, backupsDir, backups} and BackupEntry
// {name, size, modified}, keys in exactly that order. Sizes and times are numbers.
// Reading checks every record before any is used, so bad input writes nothing; failures are
// StoreError("invalid-argument", …) with a Spanish message. Pure functions; thread-safe.
#ifndef QUELVO_CORE_DB_WIRE_RECORDS_H_
#define QUELVO_CORE_DB_WIRE_RECORDS_H_

#include <vector>

#include "core/db/backup_listing.h"
#include "core/db/local_db.h"
#include "core/store/store_backend.h"
#include "core/store/value.h"

namespace quelvo {

Map docRowToMap(const DocRow& row);
// `path` and `data` must be texts.
DocRow docRowFromValue(const Value& value);
// The answer to a load: a list of DocRow maps.
Value docRowsToValue(const std::vector<DocRow>& rows);

Map opToMap(const Op& op);
// `path` must be a text; `data` a text, null or missing (both delete).
Op opFromValue(const Value& value);
// A list of Op maps; the first bad element refuses the whole list.
std::vector<Op> opsFromValue(const Value& value);

Map backupEntryToMap(const BackupEntry& entry);
Map infoToMap(const Info& info);

}  // namespace quelvo

#endif  // QUELVO_CORE_DB_WIRE_RECORDS_H_
