// The rows of the command table, one function per subsystem, and the function that builds the
// whole table. A page can reach only what is added here.
#ifndef QUELVO_CORE_APP_COMMANDS_H_
#define QUELVO_CORE_APP_COMMANDS_H_

#include <memory>

#include "core/app/command_table.h"

namespace quelvo::app {

void addDbCommands(CommandTable& table);
void addStoreCommands(CommandTable& table);
void addPlatformCommands(CommandTable& table);
void addAppointmentCommands(CommandTable& table);
void addIdentityCommands(CommandTable& table);
void addPracticeCommands(CommandTable& table);
void addBootCommands(CommandTable& table);
void addHolidayCommands(CommandTable& table);
void addReportCommands(CommandTable& table);
void addCashCommands(CommandTable& table);
void addActivityCommands(CommandTable& table);
void addWaitlistCommands(CommandTable& table);
void addExceptionCommands(CommandTable& table);
void addSeriesCommands(CommandTable& table);

// How many live reads (store.watch) one page may hold at once.
inline constexpr size_t kMaxWatchesPerPage = 300;

// After a command: every page whose reach (identity/reach.h) has changed since its live reads
// last delivered is sent what they show for its reach now, and the live reads it could not make
// before now subscribe. The host's other entry points that change who is signed in call it too.
void refreshLiveReads(Services& services, identity::PageSession& caller);

// Every command of the program.
std::unique_ptr<CommandTable> buildCommandTable(Services& services);

}  // namespace quelvo::app

#endif  // QUELVO_CORE_APP_COMMANDS_H_
