// Status change: the agenda's buttons move an appointment between statuses ("Confirmó",
// "Llegó", "Hacer pasar", "Finalizar", "Ausente", "Deshacer llegada"). Only the moves those
// buttons offer from the appointment's current status are accepted, and the day's moves only on
// the appointment's own day. One update writes the status, the status's stamp, who changed it and
// when; the slot locks stay as they are, so the cancelled statuses go through cancellation
// instead. Calling a patient in ("Hacer pasar") also leaves the call for the waiting room's
// screen (calls.h) in the same commit. Single-threaded, like the Store.
#ifndef QUELVO_CORE_APPOINTMENTS_STATUS_CHANGE_H_
#define QUELVO_CORE_APPOINTMENTS_STATUS_CHANGE_H_

#include <string_view>

#include "core/store/store_refs.h"

namespace quelvo::appointments {

inline constexpr char kBadStatusMessage[] = "Estado de turno inválido";
inline constexpr char kWrongMoveMessage[] =
    "Ese cambio de estado no corresponde al estado actual del turno.";
inline constexpr char kNotTodayMessage[] = "Ese cambio de estado es solo para los turnos de hoy.";
inline constexpr char kFutureAbsenceMessage[] =
    "Solo se marca ausente un turno de hoy o de un día pasado.";

// True when a button of the agenda's detail moves an appointment from `from` to `to`.
bool isOfferedMove(std::string_view from, std::string_view to);

// Moves the appointment into `status` on behalf of `memberId`. `today` is the practice's ISO date
// the move happens on: arrival, calling in and finishing need the appointment to be of that day,
// an absence one of that day or earlier. An appointment that no longer exists fails with the
// store's code 5. Answers null.
Value changeAppointmentStatus(const StoreRefs& db, std::string_view memberId,
                              std::string_view appointmentId, std::string_view status,
                              std::string_view today);

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_STATUS_CHANGE_H_
