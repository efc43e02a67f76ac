// Appointment types: the record the types screen saves, its validator and the save itself. The
// screen edits a copy of the whole stored record, so fields it does not show (and fields a later
// version adds) travel back unchanged; the save writes that copy whole. A type without
// `professionalId` is offered for every professional. Single-threaded, like the Store.
#ifndef QUELVO_CORE_PRACTICE_APPOINTMENT_TYPE_H_
#define QUELVO_CORE_PRACTICE_APPOINTMENT_TYPE_H_

#include <optional>
#include <string>
#include <vector>

#include "core/practice/catalog_save.h"
#include "core/store/store.h"
#include "core/store/value.h"

namespace quelvo::practice {

inline constexpr char kDurationMessage[] = "Duración de 5 a 240 minutos, múltiplo de 5";
inline constexpr char kNoSuchTypeMessage[] = "Ese tipo de turno no existe.";
inline constexpr char kBadTypeMessage[] = "Los datos del tipo de turno no son válidos.";

// What is wrong with the record, in order: "Falta el nombre" for a name that is missing or
// empty after trimming; kDurationMessage for a `durationMin` (0 when absent) outside 5 to 240 or
// not a multiple of 5.
std::vector<std::string> validateAppointmentType(const Map& type);

// Takes the edited record without its `id`, trims its name, validates it and, without messages,
// writes it through cleanForSave in one commit under `id` (a stored type) or a new automatic id,
// and answers that id. A `professionalId` that is empty or null ("Todos") is left out. An `id`
// that names no stored type is refused with StoreError("not-found", kNoSuchTypeMessage); a
// `professionalId`, `onlineBookable` or `active` of the wrong kind with
// StoreError("invalid-argument", kBadTypeMessage). Both refusals come before the checks.
SaveResult saveAppointmentType(Store& store, const std::optional<std::string>& id, Map type);

}  // namespace quelvo::practice

#endif  // QUELVO_CORE_PRACTICE_APPOINTMENT_TYPE_H_
