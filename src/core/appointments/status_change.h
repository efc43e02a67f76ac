// Status change: the agenda's buttons move an appointment between statuses ("Confirmó",
// "Llegó", "Hacer pasar", "Finalizar", "Ausente", "Deshacer llegada"). One update writes the
// status, the status's stamp, who changed it and when; the slot locks stay as they are, so the
// cancelled statuses go through cancellation instead. Single-threaded, like the Store.
#ifndef QUELVO_CORE_APPOINTMENTS_STATUS_CHANGE_H_
#define QUELVO_CORE_APPOINTMENTS_STATUS_CHANGE_H_

#include <string_view>

#include "core/store/server_db.h"

namespace quelvo::appointments {

inline constexpr char kBadStatusMessage[] = "Estado de turno inválido";

// Moves the appointment into `status` on behalf of `memberId`. An appointment that no longer
// exists fails with the store's code 5. Answers null.
Value changeAppointmentStatus(const ServerDb& db, std::string_view memberId,
                              std::string_view appointmentId, std::string_view status);

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_STATUS_CHANGE_H_
