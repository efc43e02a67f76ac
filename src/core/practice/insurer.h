// Insurers ("obras sociales" and "prepagas"): the record the insurers screen saves, its
// validator and the save itself. A name is unique among the practice's insurers without regard
// to letter case, and plan names within one insurer likewise. The record is always written whole,
// under its own id when it exists, so professionals' entries keyed by that id stay attached.
// Single-threaded, like the Store.
#ifndef QUELVO_CORE_PRACTICE_INSURER_H_
#define QUELVO_CORE_PRACTICE_INSURER_H_

#include <optional>
#include <string>
#include <vector>

#include "core/practice/catalog_save.h"
#include "core/store/store.h"
#include "core/store/value.h"

namespace quelvo::practice {

inline constexpr char kRepeatedPlansMessage[] = "Hay planes repetidos";
inline constexpr char kDuplicateInsurerMessage[] = "Ya existe una obra social con ese nombre";
inline constexpr char kNoSuchInsurerMessage[] = "Esa obra social no existe.";

// The insurers form as typed: the plans as one text, separated by commas. The four flags say
// what the insurer pays a visit only with: an authorization asked for beforehand, the doctor's
// order or the patient's voucher ("bono"), a token validated at the desk, and the patient's
// signature on the month's sheet.
struct InsurerForm {
  std::string name;
  std::string plans;
  bool requiresAuthorization = false;
  bool active = true;
  bool requiresOrder = false;
  bool requiresToken = false;
  bool requiresSignature = false;
};

struct Insurer {
  std::string name;
  std::vector<std::string> plans;
  bool requiresAuthorization = false;
  bool active = true;
  bool requiresOrder = false;
  bool requiresToken = false;
  bool requiresSignature = false;
};

// The record "Guardar" builds: the name trimmed; the plans text cut at every comma, each piece
// trimmed and the empty ones dropped.
Insurer insurerFromForm(const InsurerForm& form);

// The stored document: name, plans (an empty list when none), requiresAuthorization,
// requiresOrder, requiresToken, requiresSignature, active. A record stored before the last three
// existed reads as asking for none of them.
Map insurerDocument(const Insurer& insurer);

// What is wrong with the record itself, in order: "Falta el nombre" for an empty name, "Hay
// planes repetidos" when two plans are equal without regard to letter case.
std::vector<std::string> validateInsurer(const Insurer& insurer);

// Builds the record from `form`, validates it, and adds kDuplicateInsurerMessage when another
// insurer (another id) has the same name without regard to letter case. Without messages it
// writes the whole document in one commit, under `id` when given (an existing insurer being
// edited) or a new automatic id, and answers that id. An `id` that names no stored insurer is
// refused with StoreError("not-found", kNoSuchInsurerMessage), before anything is checked.
SaveResult saveInsurer(Store& store, const std::optional<std::string>& id, const InsurerForm& form);

}  // namespace quelvo::practice

#endif  // QUELVO_CORE_PRACTICE_INSURER_H_
