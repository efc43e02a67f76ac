// Patients from the new-appointment dialog: finding one by DNI or by the start of a name, and
// the quick registration of a new one. A patient's document id is its DNI. Single-threaded,
// like the Store.
#ifndef QUELVO_CORE_APPOINTMENTS_PATIENTS_H_
#define QUELVO_CORE_APPOINTMENTS_PATIENTS_H_

#include <string>
#include <string_view>

#include "core/store/server_db.h"

namespace quelvo::appointments {

// How many patients a name search lists.
inline constexpr size_t kSearchLimit = 8;

// `text` as typed in "DNI o apellido". Answers {mode, patients, newPatientDni?, message?}:
//   mode "empty": nothing typed (patients empty);
//   mode "dni": 6 to 9 digits, looked up directly; patients holds the patient when on file,
//     otherwise it is empty and newPatientDni opens the registration for that DNI;
//   mode "name": the patients whose search tokens hold the first normalised word (cut to 15
//     characters), at most 8 in id order; message when there are none.
// Each patient is its document's fields plus "id".
Value searchPatients(const ServerDb& db, std::string_view text);

inline constexpr char kBadDniMessage[] = "El DNI debe tener de 6 a 9 dígitos.";
inline constexpr char kPatientNamesMessage[] = "Completá nombre y apellido del paciente.";

// The quick registration form, as typed; empty texts count as none. An insurer that is not an
// active insurer makes the patient private ("Particular").
struct PatientForm {
  std::string dni;
  std::string firstName;
  std::string lastName;
  std::string phone;
  std::string email;
  std::string insurerId;
  std::string plan;
  std::string memberNumber;
  bool whatsappConsent = false;
};

// Writes the patient and answers it (fields plus "id"). A DNI already on file is refused rather
// than overwritten, so its history (absences, dates) is never lost.
Value registerPatient(const ServerDb& db, const PatientForm& form);

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_PATIENTS_H_
