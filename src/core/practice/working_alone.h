// Working alone: whether the practice is one professional who also runs the front desk
// (`settings.soloProfesional` of the practice document). A professional who works alone may do
// what the front desk does. Pure function over the store; single-threaded, like the Store.
#ifndef QUELVO_CORE_PRACTICE_WORKING_ALONE_H_
#define QUELVO_CORE_PRACTICE_WORKING_ALONE_H_

#include "core/store/store.h"

namespace quelvo::practice {

// True only when the practice document's `settings.soloProfesional` is the boolean true.
bool worksAlone(const Store& store);

}  // namespace quelvo::practice

#endif  // QUELVO_CORE_PRACTICE_WORKING_ALONE_H_
