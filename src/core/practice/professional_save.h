// Saving a professional: what "Guardar" of the professionals editor does. The page sends the
// record as its editor holds it (a copy of the stored document with the edits, so fields the
// editor does not show survive); here it is tidied, checked, and either written whole in one
// commit or answered with the list of what to fix, with nothing written. Single-threaded, like
// the Store.
#ifndef QUELVO_CORE_PRACTICE_PROFESSIONAL_SAVE_H_
#define QUELVO_CORE_PRACTICE_PROFESSIONAL_SAVE_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/store.h"
#include "core/store/value.h"

namespace quelvo::practice {

inline constexpr char kNoSuchProfessionalMessage[] = "Profesional inexistente.";
inline constexpr char kBadProfessionalMessage[] = "Los datos del profesional no son válidos.";

struct ProfessionalSave {
  std::optional<std::string> id;  // the professional edited; absent for a new one
  Map professional;               // the edited record, without its id
};

struct ProfessionalSaveOutcome {
  std::vector<std::string> messages;  // what to fix; when there is any, nothing was written
  std::string id;                     // the professional written, when there is no message
};

// The record as it is checked and stored: `firstName` and `lastName` trimmed; `specialties` each
// cut at commas, trimmed, blank pieces dropped; `schedule` sorted by weekday, then by start as
// text (equal ones keep their order); `insurers` an empty map when missing; the notice settings
// tidied (core/practice/professional_notify.h); every other field as sent. A field of a kind no
// editor sends (a name that is not a text, a rule without a numeric weekday, an insurer entry
// that is not a map, …) is refused with StoreError("invalid-argument", kBadProfessionalMessage).
// Values the checks judge (times, dates, slot lengths, overbooks, copays, the colour) may be of
// any kind: they earn their message instead.
Map professionalRecord(const Map& edited);

// Saves `request.professional`:
//  1. a given id that names no stored professional is refused with
//     StoreError("not-found", kNoSuchProfessionalMessage);
//  2. the record is built as professionalRecord says (and may be refused as it says);
//  3. the messages are validateProfessional's, then validateNoticeSettings' with
//     `linkedUserEmail` (the e-mail of the professional's user; empty when none); with any,
//     they are answered and nothing is written;
//  4. otherwise cleanForSave of the record is written whole, without merge, in one commit: over
//     the stored document for a given id, or as a new document under a new automatic id. A
//     failed commit throws its error and leaves the store as it was.
ProfessionalSaveOutcome saveProfessional(Store& store, const ProfessionalSave& request,
                                         std::string_view linkedUserEmail);

}  // namespace quelvo::practice

#endif  // QUELVO_CORE_PRACTICE_PROFESSIONAL_SAVE_H_
