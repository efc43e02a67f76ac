// The store indexes the appointment book needs so its lookups read one day or one professional
// instead of the whole history: appointments by `localDate` and by `professionalId` (the
// availability walk, the overbook count, the agenda's day), and by `patientDni` (the patient's
// card and the correction of a patient's future appointments). Call once per store, before or after
// it opens. Single-threaded, like the Store.
#ifndef QUELVO_CORE_APPOINTMENTS_STORE_INDEXES_H_
#define QUELVO_CORE_APPOINTMENTS_STORE_INDEXES_H_

#include "core/store/store.h"

namespace quelvo::appointments {

void declareStoreIndexes(Store& store);

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_STORE_INDEXES_H_
