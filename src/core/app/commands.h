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
void addActivityCommands(CommandTable& table);

// Every command of the program.
std::unique_ptr<CommandTable> buildCommandTable(Services& services);

}  // namespace quelvo::app

#endif  // QUELVO_CORE_APP_COMMANDS_H_
