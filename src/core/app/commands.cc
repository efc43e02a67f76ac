#include "core/app/commands.h"

namespace quelvo::app {

std::unique_ptr<CommandTable> buildCommandTable(Services& services) {
  auto table = std::make_unique<CommandTable>(services);
  addDbCommands(*table);
  addStoreCommands(*table);
  addPlatformCommands(*table);
  addAppointmentCommands(*table);
  addIdentityCommands(*table);
  addPracticeCommands(*table);
  addBootCommands(*table);
  return table;
}

}  // namespace quelvo::app
