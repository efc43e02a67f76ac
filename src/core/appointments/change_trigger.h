// The appointment change trigger: a store listener that answers every change of an
// appointment's status (its creation included) with an event record under the appointment,
// and keeps the patient's count of absences as appointments enter and leave "AUSENTE". Its
// writes go in one commit queued behind the commit that caused them, so they follow closely but
// not atomically; a failure of that commit is written to standard error and otherwise ignored.
// The trigger's own writes (events, patients) do not wake it again. Single-threaded, like the
// Store.
#ifndef QUELVO_CORE_APPOINTMENTS_CHANGE_TRIGGER_H_
#define QUELVO_CORE_APPOINTMENTS_CHANGE_TRIGGER_H_

#include <functional>

#include "core/store/store.h"

namespace quelvo::appointments {

// Starts listening to `store`; call the answer to stop (safe more than once and after the
// store is gone).
std::function<void()> startAppointmentChangeTrigger(Store& store);

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_CHANGE_TRIGGER_H_
