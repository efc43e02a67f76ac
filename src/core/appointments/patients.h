// Patients from the new-appointment dialog: finding one by DNI or by the start of a name, and
// the quick registration of a new one; and the rules by which a form becomes a patient's
// stored fields, which the patient's card uses again to correct them. A patient's document id
// is its DNI. Single-threaded, like the Store.
#ifndef QUELVO_CORE_APPOINTMENTS_PATIENTS_H_
#define QUELVO_CORE_APPOINTMENTS_PATIENTS_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/store_refs.h"

namespace quelvo::appointments {

// How many patients a name search lists.
inline constexpr size_t kSearchLimit = 8;

// `text` as typed in "DNI o apellido". Answers {mode, patients, newPatientDni?, message?}:
//   mode "empty": nothing typed (patients empty);
//   mode "dni": 6 to 9 digits, also written with dots or blanks between them ("20.804.880"),
//     looked up directly; patients holds the patient when on file, otherwise it is empty and
//     newPatientDni opens the registration for that DNI. Digits written with dots or blanks, a
//     single digit or more than 9 digits are a DNI of the wrong length: patients empty and
//     message kBadDniMessage;
//   mode "name": the patients whose search tokens hold the first normalised word (cut to 15
//     characters) and each further word as the start of a token (commas count as blanks), at
//     most 8 in id order; more: how many others matched; message when there are none.
// Each patient is its document's fields plus "id". `listable`, when given, says which patients a
// name search may list (the others are neither listed nor counted); a DNI is looked up whatever
// it says, since booking a patient takes knowing their DNI.
Value searchPatients(const StoreRefs& db, std::string_view text,
                     const std::function<bool(std::string_view dni)>& listable = {});

inline constexpr char kBadDniMessage[] = "El DNI debe tener de 6 a 9 dígitos.";
inline constexpr char kPatientNamesMessage[] = "Completá nombre y apellido del paciente.";
inline constexpr char kBadEmailMessage[] = "El email no es válido";
inline constexpr char kNoPatientMessage[] = "Paciente inexistente";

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

// One thing that keeps a form from being stored: the form's field it is about ("firstName",
// "lastName", "phone", "email") and the words the screen shows beside it.
struct FormProblem {
  std::string field;
  std::string message;
};

// What keeps a form from being stored (both names are required; a phone must be a number of
// the plan, read with the practice's own area code, see locale/argentine_phone.h; an e-mail
// must be a plain address); empty when it can be stored.
std::vector<FormProblem> patientFormProblems(const StoreRefs& db, const PatientForm& form);

// The practice's own phone as stored in its settings; empty when it has none.
std::string practicePhone(const StoreRefs& db);

// The stored fields a form gives, in record order from `firstName` to `whatsappOptInAt`: names
// trimmed; the phone in international form (mobiles "+549…", landlines "+54…") and the e-mail
// trimmed and lower-cased, null when blank; the insurer (an active insurer, or none: "Particular")
// with its current name, the plan only with an insurer; the member number as typed; the search
// tokens of first name, last name and `form.dni`; the WhatsApp consent time: the commit time when
// consent is given with a phone WhatsApp reaches (not a landline), null otherwise. The form must
// have no problems. `stored` is the patient's current record when it is being corrected (null for a
// new patient): then an earlier consent time stays while consent is kept, and the patient's own
// insurer stays when the form still names it, even after it stopped being active.
Map patientFormFields(const StoreRefs& db, const PatientForm& form, const Map* stored);

// Writes the patient and answers it (fields plus "id"). The DNI may be written with dots or
// blanks. The first problem of the form is refused ("invalid-argument"); a DNI already on file
// is refused rather than overwritten, so its history (absences, dates) is never lost.
Value registerPatient(const StoreRefs& db, const PatientForm& form);

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_PATIENTS_H_
