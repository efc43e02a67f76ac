#include "core/app/commands.h"

#include "core/identity/member.h"
#include "core/practice/collections.h"

namespace quelvo::app {

// Identity names the professionals' collection itself (it sits beside the practice's records);
// both names must agree.
static_assert(identity::kProfessionals == practice::kProfessionals);

std::unique_ptr<CommandTable> buildCommandTable(Services& services) {
  auto table = std::make_unique<CommandTable>(services);
  addDbCommands(*table);
  addStoreCommands(*table);
  addPlatformCommands(*table);
  addAppointmentCommands(*table);
  addIdentityCommands(*table);
  addPracticeCommands(*table);
  addBootCommands(*table);
  addHolidayCommands(*table);
  addReportCommands(*table);
  addActivityCommands(*table);
  return table;
}

}  // namespace quelvo::app
