// Copies of a practice kept on a server, in the very format of the local file's copies (a whole
// SQLite database of this program), so a copy made in either mode restores in either mode: the
// manual copy ("Guardar una copia…"), the day's copy, which one computer writes per day into
// its own backup folder, and restoring any copy onto the server. Failures are HostErrors whose
// text is the answer to show. Single-threaded, like the ServerBackend it uses;
// startServerDailyBackup runs the day's copy on a thread of its own, with a connection of its own.
#ifndef QUELVO_CORE_DB_SERVER_COPIES_H_
#define QUELVO_CORE_DB_SERVER_COPIES_H_

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "core/base/clock.h"
#include "core/db/server_backend.h"
#include "core/store/store_backend.h"

namespace quelvo {

// Writes `rows` (a whole practice, in their order) as a copy at `dest`, checked and put in
// place as vacuumInto puts a copy of the local file: whatever `dest` was stays untouched by a
// copy that fails.
void writeRowsAsCopy(const std::vector<DocRow>& rows, const std::filesystem::path& dest);

// Writes a copy of every document on the server to `dest`. Throws the server's refusal when it
// cannot be reached.
void saveServerCopy(ServerBackend& server, const std::filesystem::path& dest);

// The day's copy with the data on a server: the first computer to start on a day writes it as
// dailyCopyName into `backupsDir` (the server keeps which day is done), then trims that folder
// as the local day's copy does. Every start also trims the server's change rows
// (ServerBackend::trimChanges), so they do not grow without bound. Never fails: a missing copy must
// not stop the program; a failure is written to standard error and leaves the day to the next
// computer that starts.
void serverDailyBackup(ServerBackend& server, const std::filesystem::path& backupsDir,
                       const Clock& clock) noexcept;

// Restore with the data on a server: the copy at `src` is checked and read as restoreFrom checks
// it (the same answers; nothing touched), a copy of what the server holds now is written as
// safetyCopyName into `backupsDir` (trimmed as restoreFrom's are; when it cannot be written,
// restoreFrom's refusal and nothing restored), then ServerBackend::replaceAll puts the copy's
// documents in place in one transaction, and every other computer loads them again.
void restoreServerFrom(ServerBackend& server, const std::filesystem::path& src,
                       const std::filesystem::path& backupsDir, const Clock& clock);

// serverDailyBackup on a thread of its own, with a connection of its own to the server
// `params` names, made once `delay` has passed, so the caller (the window) never waits for the
// copy. A server that cannot be reached then leaves the day to the next computer. Destroying
// what this answers before the delay has passed cancels the copy; after it, waits for the copy
// to be written. `clock` must outlive the thread.
std::jthread startServerDailyBackup(ServerParams params, std::filesystem::path backupsDir,
                                    const Clock& clock, std::chrono::milliseconds delay);

}  // namespace quelvo

#endif  // QUELVO_CORE_DB_SERVER_COPIES_H_
