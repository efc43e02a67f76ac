/*
 * Builds the program's command table and, at compile time, checks that collection names declared
 * separately in several subsystems are equal. The checks produce no runtime code: a mismatch stops
 * the build. At run time, one function creates an empty table over the shared services, lets each
 * subsystem add its rows under a group name, and hands the finished table to the caller.
 */
#include "core/app/commands.h"

#include "core/activity/activity_recorder.h"
#include "core/appointments/calls.h"
#include "core/appointments/cash_desk.h"
#include "core/appointments/payments.h"
#include "core/appointments/records.h"
#include "core/appointments/waitlist.h"
#include "core/identity/member.h"
#include "core/identity/reach.h"
#include "core/practice/collections.h"

namespace quelvo::app {

// Identity names the professionals' collection itself (it sits beside the practice's records);
// both names must agree.
static_assert(identity::kProfessionals == practice::kProfessionals);
// The activity record names the records it watches itself (it sits below them).
static_assert(activity::kPracticeRecord == practice::kPracticePath);
static_assert(activity::kMemberRecords == identity::kMembers);
static_assert(activity::kPatientRecords == appointments::kPatients);
static_assert(activity::kAppointmentRecords == appointments::kAppointments);
static_assert(activity::kProfessionalRecords == practice::kProfessionals);
static_assert(activity::kInsurerRecords == practice::kInsurers);
static_assert(activity::kAppointmentTypeRecords == practice::kAppointmentTypes);
static_assert(activity::kPaymentRecords == appointments::kPayments);
static_assert(activity::kCashCloseRecords == appointments::kCashCloses);
// The same for what identity's table of reads names.
static_assert(identity::kPracticeDocument == practice::kPracticePath);
// Some names are held in three places: renaming appointments::kAppointments alone fails both here
// and at activity::kAppointmentRecords above, so all three constants change together.
static_assert(identity::kAppointmentsCollection == appointments::kAppointments);
static_assert(identity::kExceptionsCollection == appointments::kExceptions);
static_assert(identity::kWaitlistCollection == appointments::kWaitlist);
static_assert(identity::kCallsCollection == appointments::kCalls);
static_assert(identity::kPatientsCollection == appointments::kPatients);
static_assert(identity::kAppointmentTypesCollection == practice::kAppointmentTypes);
static_assert(identity::kInsurersCollection == practice::kInsurers);
static_assert(identity::kHolidaysCollection == appointments::kHolidays);

// The table keeps a reference to `services`, not a copy, so `services` must outlive it. A command
// name used by two groups throws std::logic_error here, and no table is returned.
std::unique_ptr<CommandTable> buildCommandTable(Services& services) {
  auto table = std::make_unique<CommandTable>(services);
  // The group is only a label on each row and adds no prefix: "db_info" carries its full name in
  // its own row. Rows are kept sorted by name, so the order of these calls does not affect lookup
  // or listing. A subsystem left out still compiles, but its commands answer "unavailable".
  table->addGroup("db", addDbCommands);
  table->addGroup("store", addStoreCommands);
  table->addGroup("platform", addPlatformCommands);
  table->addGroup("appointments", addAppointmentCommands);
  table->addGroup("identity", addIdentityCommands);
  table->addGroup("practice", addPracticeCommands);
  table->addGroup("boot", addBootCommands);
  table->addGroup("holidays", addHolidayCommands);
  table->addGroup("reports", addReportCommands);
  table->addGroup("activity", addActivityCommands);
  table->addGroup("cash", addCashCommands);
  table->addGroup("waitlist", addWaitlistCommands);
  table->addGroup("exceptions", addExceptionCommands);
  table->addGroup("series", addSeriesCommands);
  return table;
}

}  // namespace quelvo::app
