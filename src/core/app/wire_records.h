// The wire records that the commands of more than one subsystem answer: a save's reply, the
// appointments a change touches, what an insurer asks a visit for. Each subsystem's own records
// sit beside its rows (app/*_commands.cc). Thread-compatible.
#ifndef QUELVO_CORE_APP_WIRE_RECORDS_H_
#define QUELVO_CORE_APP_WIRE_RECORDS_H_

#include "core/app/wire_type.h"

namespace quelvo::app {

// What an administration save answers: {"messages": […]} when nothing was written because of
// them, else `written`.
WireType saveReplyShape(WireType written);

WireType touchedAppointmentShape();
WireType coverageItemShape();
WireType coverageNeedsShape();

}  // namespace quelvo::app

#endif  // QUELVO_CORE_APP_WIRE_RECORDS_H_
