// ConnectionSlot: the database connection behind its lock. The slot holds the one open
// connection or nothing (a restore empties it between closing the old file and opening the new
// one, and for good when reopening fails). Each user holds the lock for its whole run.
//
// Like a poisoned mutex, the lock is marked broken when a holder leaves by anything other than
// one of the expected answers (HostError): the connection may be mid-statement or
// mid-transaction, so every later user is refused instead of working on it.
// Thread-safe: users on different threads take turns.
#ifndef QUELVO_CORE_DB_CONNECTION_SLOT_H_
#define QUELVO_CORE_DB_CONNECTION_SLOT_H_

#include <memory>
#include <mutex>

#include "core/base/store_error.h"
#include "core/db/sqlite_connection.h"

namespace quelvo {

class ConnectionSlot {
 public:
  static constexpr const char* kBusyMessage = "La base está ocupada.";
  static constexpr const char* kClosedMessage = "La base está cerrada.";

  explicit ConnectionSlot(std::unique_ptr<Connection> connection)
      : connection_(std::move(connection)) {}
  ConnectionSlot(const ConnectionSlot&) = delete;
  ConnectionSlot& operator=(const ConnectionSlot&) = delete;

  // Runs `use(Connection&)` under the lock and answers what it answers. Throws
  // HostError(kBusyMessage) when the lock is broken and HostError(kClosedMessage) when the slot
  // is empty; `use` does not run then.
  template <typename Use>
  decltype(auto) withConnection(Use&& use) {
    return withSlot([&](std::unique_ptr<Connection>& slot) -> decltype(auto) {
      if (!slot) throw HostError(kClosedMessage);
      return use(*slot);
    });
  }

  // Runs `use(std::unique_ptr<Connection>&)` under the lock, with the slot itself, so it can
  // close the connection and put another in its place. Throws HostError(kBusyMessage) when the
  // lock is broken.
  template <typename Use>
  decltype(auto) withSlot(Use&& use) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (broken_) throw HostError(kBusyMessage);
    try {
      return use(connection_);
    } catch (const HostError&) {
      throw;
    } catch (...) {
      broken_ = true;
      throw;
    }
  }

 private:
  std::mutex mutex_;
  bool broken_ = false;
  std::unique_ptr<Connection> connection_;
};

}  // namespace quelvo

#endif  // QUELVO_CORE_DB_CONNECTION_SLOT_H_
