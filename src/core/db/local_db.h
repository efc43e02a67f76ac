// LocalDb: the practice's SQLite file "quelvo.db" in the data folder, with its one connection
// behind the slot's lock. It loads every stored document, applies lists of writes all or none,
// and reports where the file and its copies are (Info). Backups and restore work on it through
// core/db/backups.h.
//
// Every failure is a HostError whose text is the answer to show: "Error de la base local: …",
// "La base está cerrada.", "La base está ocupada.". Thread-safe: commands take turns on the lock;
// `info` never takes it.
#ifndef QUELVO_CORE_DB_LOCAL_DB_H_
#define QUELVO_CORE_DB_LOCAL_DB_H_

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/db/backup_listing.h"
#include "core/db/connection_slot.h"
#include "core/store/store_backend.h"

namespace quelvo {

class DailyCopy;

// Where the database lives, as db_info reports it. Paths are full, native and UTF-8.
struct Info {
  std::string path;        // the database file
  std::string dir;         // the data folder
  uint64_t size = 0;       // the database file's bytes; 0 when they cannot be read
  std::string backupsDir;  // "copias" in the data folder, whether or not it exists yet
  std::vector<BackupEntry> backups;
};

class LocalDb final : public StoreBackend {
 public:
  static constexpr const char* kFileName = "quelvo.db";
  static constexpr const char* kBackupsFolderName = "copias";

  // Opens (creating when absent) "quelvo.db" in `dataDir`, which must exist. Throws
  // HostError("Error de la base local: …") when the file cannot be opened or set up; the
  // program cannot run without it.
  static std::unique_ptr<LocalDb> open(const std::filesystem::path& dataDir);

  LocalDb(const LocalDb&) = delete;
  LocalDb& operator=(const LocalDb&) = delete;
  // Stops a daily copy still being written.
  ~LocalDb() override;

  // Reads the rows through the kept statements of the one connection; the sequence of a row is
  // its rowid. A scan walks the path index, so it reads the rows of its collection and nothing
  // of the collections beside or below it.
  void check() override;
  bool read(std::string_view path,
            const std::function<void(std::string_view data)>& visit) override;
  void scan(std::string_view collectionPath, std::string_view after,
            const RowVisitor& visit) override;
  std::vector<std::string> pathsUnder(std::string_view prefix) override;
  // Applies the ops in order in one transaction: an op with data upserts its path, one without
  // deletes it (a missing row is no error). At the first failure nothing of the list stays.
  void commit(const std::vector<Op>& ops) override;
  // A lookup is an index of the file on the field's JSON text (rows whose text is not JSON hold
  // none), kept by SQLite with every write from then on. Only fields named by plain names
  // (letters, digits, "_", joined by ".") get one; scanEqual on any other field, or before the
  // lookup exists, reads the collection's rows instead, with the same answer.
  void keepLookup(std::string_view collectionPath, std::string_view field) override;
  void scanEqual(std::string_view collectionPath, std::string_view field, std::string_view text,
                 const RowVisitor& visit) override;
  // A contains lookup is a table of the array's texts and their rows, kept by triggers in the
  // transaction of every write under the collection. Only collections and fields named by plain
  // names get one; scanContains elsewhere reads the collection's rows, with the same answer.
  void keepContainsLookup(std::string_view collectionPath, std::string_view field) override;
  void scanContains(std::string_view collectionPath, std::string_view field, std::string_view text,
                    const RowVisitor& visit) override;

  // Every stored row, in no particular order.
  std::vector<DocRow> load();
  // Never touches the connection, so it answers even while the slot is empty.
  Info info() const;

  const std::filesystem::path& file() const { return file_; }
  const std::filesystem::path& dataDir() const { return dataDir_; }
  std::filesystem::path backupsDir() const { return dataDir_ / kBackupsFolderName; }
  ConnectionSlot& slot() { return slot_; }

  // The day's copy while it is being written (startDailyBackup in core/db/backups.h), kept here
  // so that it ends before this file is replaced or closed. One thread at a time: the host's at
  // start-up, then the core's.
  void keepDailyCopy(std::unique_ptr<DailyCopy> copy);
  // Stops a copy still being written; nothing is left under its name.
  void stopDailyCopy();
  // Waits for a copy still being written to end.
  void waitForDailyCopy();

 private:
  LocalDb(std::filesystem::path dataDir, std::unique_ptr<Connection> connection);
  bool holdsTable(const std::string& name);
  // Runs a lookup statement whose ?1 is the looked-up text and ?2..?4 bound the rows directly
  // inside the collection, visiting the rows it answers.
  void scanLookup(const std::string& sql, std::string_view collectionPath, std::string_view text,
                  const RowVisitor& visit);

  std::filesystem::path dataDir_;
  std::filesystem::path file_;
  ConnectionSlot slot_;
  std::unique_ptr<DailyCopy> dailyCopy_;
};

}  // namespace quelvo

#endif  // QUELVO_CORE_DB_LOCAL_DB_H_
