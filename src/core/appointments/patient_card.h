// The patient's card: correcting a patient's data after registration, and the patient's
// appointments as the card lists them. A correction follows the registration's rules
// (patients.h) and reaches the patient's future appointments that are not cancelled in the same
// commit, so their notices go to the new number under the new name; past and cancelled ones
// keep the copies taken at booking. Both read the patient's appointments through the store's
// `patientDni` index. Single-threaded, like the Store.
#ifndef QUELVO_CORE_APPOINTMENTS_PATIENT_CARD_H_
#define QUELVO_CORE_APPOINTMENTS_PATIENT_CARD_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/appointments/patients.h"
#include "core/identity/caller.h"
#include "core/store/store_refs.h"

namespace quelvo::appointments {

inline constexpr char kCannotEditPatientMessage[] =
    "No tenés permiso para modificar los datos del paciente.";
inline constexpr char kNotYourPatientMessage[] = "No tenés permiso para ver a este paciente.";

// Administration and the front desk correct patients' data; a professional only when the
// practice works alone.
bool canEditPatients(const Store& store, const identity::Caller& caller);

struct PatientUpdateOutcome {
  std::vector<FormProblem> messages;  // what to fix; nothing was written
  Value record;                       // otherwise: the stored patient, with "id"
};

// `form.dni` names the patient; the DNI itself never changes (it is the record's id). Checks
// who may correct (canEditPatients, "permission-denied"), then that the patient exists
// ("not-found" kNoPatientMessage), then the form (patientFormProblems). Then, in one commit,
// writes the form's fields (patientFormFields) over the record, keeping its absences and dates,
// and gives each of the patient's appointments that starts at or after `nowMillis` and is not
// cancelled the new `patientName` and `patientPhone`, with `updatedBy` and `updatedAt`, when
// either differs.
PatientUpdateOutcome updatePatient(const StoreRefs& db, const identity::Caller& caller,
                                   const PatientForm& form, int64_t nowMillis);

// The card's reading of the patient `dni`:
//   {patient: the record with "id", phoneNote, canEdit, ownOnly, appointments: [row…]}
// `phoneNote` says when WhatsApp and SMS cannot reach the stored phone (storedPhoneNote), else
// null;
// with one row per appointment, newest first (ties by id): {id, startsAt, endsAt, localDate,
// professionalId, professionalName, typeName, status, isOverbook, reason, cancelReason, movedTo,
// next} (movedTo: the appointment that took a moved one's place, else null),
// `next` true on the earliest one that starts at or after `nowMillis` and is not cancelled. A
// professional outside a practice that works alone gets only the appointments of its own
// professional record (none without one), and `ownOnly` says so; the card of a patient none of
// whose appointments it sees is refused ("permission-denied" kNotYourPatientMessage).
// "not-found" kNoPatientMessage for an unknown DNI.
Value patientAppointments(const StoreRefs& db, const identity::Caller& caller, std::string_view dni,
                          int64_t nowMillis);

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_PATIENT_CARD_H_
