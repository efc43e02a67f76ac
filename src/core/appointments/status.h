// The eight appointment statuses, their labels as users read them, which of them count as
// cancelled, and the stamp field a move into each one writes. Pure functions; thread-safe.
#ifndef QUELVO_CORE_APPOINTMENTS_STATUS_H_
#define QUELVO_CORE_APPOINTMENTS_STATUS_H_

#include <string_view>

namespace quelvo::appointments {

inline constexpr std::string_view kReservado = "RESERVADO";
inline constexpr std::string_view kConfirmado = "CONFIRMADO";
inline constexpr std::string_view kEnSala = "EN_SALA";
inline constexpr std::string_view kEnAtencion = "EN_ATENCION";
inline constexpr std::string_view kAtendido = "ATENDIDO";
inline constexpr std::string_view kAusente = "AUSENTE";
inline constexpr std::string_view kCanceladoPaciente = "CANCELADO_PACIENTE";
inline constexpr std::string_view kCanceladoConsultorio = "CANCELADO_CONSULTORIO";

// True for one of the eight statuses above.
bool isKnownStatus(std::string_view status);

// True for the two cancelled statuses only.
bool isCancelled(std::string_view status);

// "Reservado", "En sala", "Canceló el paciente", …; empty for a text that is no status.
std::string_view statusLabel(std::string_view status);

// The field stamped with the commit time when an appointment moves into `status`
// ("confirmedAt", "arrivedAt", "calledAt", "finishedAt"); empty when the status has none.
std::string_view stampFieldFor(std::string_view status);

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_STATUS_H_
