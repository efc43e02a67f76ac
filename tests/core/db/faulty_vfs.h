// FaultyVfs: a SQLite file layer over the platform's own that plays a full or failing disk.
// While a FaultyVfs lives it is SQLite's default layer, so every connection opened meanwhile
// (LocalDb's, a copy's, a check's) reads and writes through it; files it has not been told
// about behave normally. One at a time; single-threaded like the tests that use it.
//
//   FaultyVfs disk;                       // before LocalDb::open
//   disk.failWrites(FaultyVfs::Fault::kFull, endsWith("-wal"));
//   …                                     // writes to the WAL now fail with SQLITE_FULL
//   disk.heal();
//   disk.failOpens(endsWith("/quelvo.db"));  // opening that file fails from now on
#ifndef QUELVO_TESTS_CORE_DB_FAULTY_VFS_H_
#define QUELVO_TESTS_CORE_DB_FAULTY_VFS_H_

#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quelvo::testing {

// Which files a fault hits, by the full name SQLite opened them with.
using FileMatch = std::function<bool(std::string_view name)>;

inline FileMatch endsWith(std::string suffix) {
  return [suffix = std::move(suffix)](std::string_view name) { return name.ends_with(suffix); };
}
inline FileMatch contains(std::string part) {
  return [part = std::move(part)](std::string_view name) {
    return name.find(part) != std::string_view::npos;
  };
}

class FaultyVfs {
 public:
  enum class Fault {
    kFull,     // the write stops where the space ends and answers SQLITE_FULL
    kIoError,  // the write is refused with SQLITE_IOERR_WRITE
    kDamage,   // the write goes through with its page header overwritten: a disk that lies
  };

  FaultyVfs() {
    if (current() != nullptr) throw std::logic_error("only one FaultyVfs at a time");
    real_ = sqlite3_vfs_find(nullptr);
    vfs_ = *real_;
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.zName = "quelvo-faulty";
    vfs_.pAppData = this;
    vfs_.xOpen = &open;
    current() = this;
    sqlite3_vfs_register(&vfs_, /*makeDflt=*/1);
  }
  FaultyVfs(const FaultyVfs&) = delete;
  FaultyVfs& operator=(const FaultyVfs&) = delete;
  // Connections opened through it must be closed first.
  ~FaultyVfs() {
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(real_, /*makeDflt=*/1);
    current() = nullptr;
  }

  // From now on, writes to the files `match` accepts go through for `bytesLeft` more bytes in
  // all, then meet `fault`.
  void failWrites(Fault fault, FileMatch match, int64_t bytesLeft = 0) {
    fault_ = fault;
    match_ = std::move(match);
    bytesLeft_ = bytesLeft;
  }
  void heal() {
    match_ = nullptr;
    openMatch_ = nullptr;
  }
  // From now on, opening a file `match` accepts fails as a missing or unreadable file does.
  void failOpens(FileMatch match) { openMatch_ = std::move(match); }
  // How many writes met the fault so far.
  int faultsMet() const { return faultsMet_; }

 private:
  // What SQLite allocates for each open file: this header, then the real layer's file.
  struct File {
    sqlite3_file base;
    sqlite3_file* real;
    char* name;  // owned (malloc), null for files opened without a name
  };

  static FaultyVfs*& current() {
    static FaultyVfs* vfs = nullptr;
    return vfs;
  }
  static sqlite3_file* real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }

  // Answers SQLITE_OK to let the write through (with `data` possibly changed), or the fault.
  int meetWrite(const File& file, std::string& data, sqlite3_int64 offset) {
    if (!match_ || file.name == nullptr || !match_(file.name)) return SQLITE_OK;
    const auto size = static_cast<int64_t>(data.size());
    if (bytesLeft_ >= size) {
      bytesLeft_ -= size;
      return SQLITE_OK;
    }
    ++faultsMet_;
    switch (fault_) {
      case Fault::kFull:
        data.resize(static_cast<size_t>(bytesLeft_));  // what still fits is written
        bytesLeft_ = 0;
        return SQLITE_FULL;
      case Fault::kIoError:
        return SQLITE_IOERR_WRITE;
      case Fault::kDamage:
        // Every page but the first: its b-tree header becomes nonsense.
        if (offset > 0) std::memset(data.data(), 0x5A, std::min<size_t>(data.size(), 12));
        return SQLITE_OK;
    }
    return SQLITE_OK;
  }

  static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags,
                  int* outFlags) {
    auto* self = static_cast<FaultyVfs*>(vfs->pAppData);
    auto* faulty = reinterpret_cast<File*>(file);
    if (self->openMatch_ && name != nullptr && self->openMatch_(name)) {
      faulty->base.pMethods = nullptr;  // SQLite will not close it
      return SQLITE_CANTOPEN;
    }
    faulty->real = reinterpret_cast<sqlite3_file*>(faulty + 1);
    faulty->name = name != nullptr ? strdup(name) : nullptr;
    int code = self->real_->xOpen(self->real_, name, faulty->real, flags, outFlags);
    if (code != SQLITE_OK || faulty->real->pMethods == nullptr) {
      std::free(faulty->name);
      faulty->base.pMethods = nullptr;  // SQLite will not close it
      return code;
    }
    faulty->base.pMethods = &methods();
    return SQLITE_OK;
  }

  static int close(sqlite3_file* file) {
    auto* faulty = reinterpret_cast<File*>(file);
    int code = faulty->real->pMethods->xClose(faulty->real);
    std::free(faulty->name);
    return code;
  }

  static int write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    auto* faulty = reinterpret_cast<File*>(file);
    std::string data(static_cast<const char*>(buffer), static_cast<size_t>(amount));
    int fault = current()->meetWrite(*faulty, data, offset);
    if (!data.empty()) {
      int code = faulty->real->pMethods->xWrite(faulty->real, data.data(),
                                                static_cast<int>(data.size()), offset);
      if (code != SQLITE_OK) return code;
    }
    return fault;
  }

  static const sqlite3_io_methods& methods() {
    static const sqlite3_io_methods forwarding = {
        3,
        &close,
        [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
          return real(f)->pMethods->xRead(real(f), b, n, o);
        },
        &write,
        [](sqlite3_file* f, sqlite3_int64 size) {
          return real(f)->pMethods->xTruncate(real(f), size);
        },
        [](sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); },
        [](sqlite3_file* f, sqlite3_int64* size) {
          return real(f)->pMethods->xFileSize(real(f), size);
        },
        [](sqlite3_file* f, int lock) { return real(f)->pMethods->xLock(real(f), lock); },
        [](sqlite3_file* f, int lock) { return real(f)->pMethods->xUnlock(real(f), lock); },
        [](sqlite3_file* f, int* out) {
          return real(f)->pMethods->xCheckReservedLock(real(f), out);
        },
        [](sqlite3_file* f, int op, void* arg) {
          return real(f)->pMethods->xFileControl(real(f), op, arg);
        },
        [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); },
        [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); },
        [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
          return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
        },
        [](sqlite3_file* f, int offset, int n, int flags) {
          return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
        },
        [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); },
        [](sqlite3_file* f, int deleteFlag) {
          return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
        },
        [](sqlite3_file* f, sqlite3_int64 offset, int n, void** out) {
          return real(f)->pMethods->xFetch(real(f), offset, n, out);
        },
        [](sqlite3_file* f, sqlite3_int64 offset, void* page) {
          return real(f)->pMethods->xUnfetch(real(f), offset, page);
        },
    };
    return forwarding;
  }

  sqlite3_vfs* real_ = nullptr;
  sqlite3_vfs vfs_{};
  Fault fault_ = Fault::kFull;
  FileMatch match_;
  FileMatch openMatch_;
  int64_t bytesLeft_ = 0;
  int faultsMet_ = 0;
};

}  // namespace quelvo::testing

#endif  // QUELVO_TESTS_CORE_DB_FAULTY_VFS_H_
