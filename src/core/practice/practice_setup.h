// Practice setup: what first-run setup writes before the owner exists. The practice document
// orgs/local, optionally the starter catalog, and for a professional working alone that
// professional ("p1") with a sample week, all in one commit. (The setup command then seeds the
// holiday calendar.) Single-threaded, like the Store.
#ifndef QUELVO_CORE_PRACTICE_PRACTICE_SETUP_H_
#define QUELVO_CORE_PRACTICE_PRACTICE_SETUP_H_

#include <optional>
#include <string>
#include <string_view>

#include "core/practice/collections.h"
#include "core/store/store.h"

namespace quelvo::practice {

inline constexpr char kPracticeNameMessage[] = "Poné el nombre del consultorio.";
// The id of the professional that setup writes for someone working alone.
inline constexpr std::string_view kSoloProfessionalId = "p1";

// The texts as typed; setup trims them (and lower-cases the e-mail).
struct PracticeForm {
  std::string name;
  std::string phone;
  std::string address;
  std::string email;
};

struct ProfessionalForm {
  std::string firstName;
  std::string lastName;
  std::string specialty;
  std::string licenseNational;
};

struct SetupRequest {
  PracticeForm practice;
  bool workingAlone = false;  // "Trabajo solo"
  bool starterCatalog = false;
  ProfessionalForm professional;  // read only when working alone
};

// Whether orgs/local exists.
bool practiceExists(const Store& store);

// Writes the practice (and catalog, and "p1") in one commit. Answers
// "p1" when it wrote the professional: working alone with a last name. Refuses with
// "invalid-argument" kPracticeNameMessage for a name shorter than 2 characters,
// and with "failed-precondition" once the practice exists, so setup can never replace a
// practice's data or catalog.
std::optional<std::string> createPractice(Store& store, const SetupRequest& request);

}  // namespace quelvo::practice

#endif  // QUELVO_CORE_PRACTICE_PRACTICE_SETUP_H_
