// The appointment change trigger: every change of an appointment's status (its creation
// included) gets an event record under the appointment, and the patient's count of absences
// follows appointments in and out of "AUSENTE". Both are written in the very commit that changes
// the status (a companion of the store), so a status is never stored without its event and its
// count, nor they without it. The trigger's own writes (events, patients) do not wake it again.
// Single-threaded, like the Store.
#ifndef QUELVO_CORE_APPOINTMENTS_CHANGE_TRIGGER_H_
#define QUELVO_CORE_APPOINTMENTS_CHANGE_TRIGGER_H_

#include <functional>

#include "core/store/store.h"

namespace quelvo::appointments {

// Starts following `store`'s commits; call the answer to stop (safe more than once and after the
// store is gone).
std::function<void()> startAppointmentChangeTrigger(Store& store);

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_CHANGE_TRIGGER_H_
