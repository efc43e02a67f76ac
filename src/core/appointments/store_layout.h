// How the appointment book's collections live in the store. Appointments keep equality indexes
// on `localDate` and `professionalId`, so the availability walk, the overbook count and the
// agenda's day read one day or one professional instead of the whole history, and on
// `patientDni`, so the patient's card and the correction of a patient's future appointments read
// that patient's only. The records that
// are written once and then read by id or never — status events, slot locks, public links, the
// audit log — are served from the database on demand and never held in memory, so years of
// them cost neither start-up time nor memory. Appointments and patients, which the agenda and
// the patient search list, are loaded in the background once the program has started; until the
// appointments have, a day's or a patient's are read through the database's lookups on the
// indexed fields, so the first agenda does not wait for the history; until the patients have,
// the patient search's first word is read through the lookup of the patients' words.
// Single-threaded, like the Store.
#ifndef QUELVO_CORE_APPOINTMENTS_STORE_LAYOUT_H_
#define QUELVO_CORE_APPOINTMENTS_STORE_LAYOUT_H_

#include "core/store/store.h"

namespace quelvo::appointments {

// The indexes and the collections served on demand; once per store, before or after it opens.
void declareStoreLayout(Store& store);

// Queues the background loads; after the store has opened.
void loadLargeCollectionsInBackground(Store& store);

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_STORE_LAYOUT_H_
