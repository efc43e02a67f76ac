/*
 * Reads one flag step by step, so a missing document, settings that are not a map or a flag of
 * another kind all answer false.
 */
#include "core/practice/working_alone.h"

#include "core/practice/collections.h"

namespace quelvo::practice {

bool worksAlone(const Store& store) {
  const DocumentPtr practice = store.get(kPracticePath);
  if (practice == nullptr) return false;
  const Value* settings = practice->find("settings");
  if (settings == nullptr || !settings->isMap()) return false;
  const Value* alone = settings->asMap().find("soloProfesional");
  return alone != nullptr && alone->isBool() && alone->asBool();
}

}  // namespace quelvo::practice
