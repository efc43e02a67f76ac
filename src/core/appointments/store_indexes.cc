/*
 * Registers equality indexes on three appointment fields; declareStoreLayout names the same three,
 * giving two of them a loading mode as well.
 */
#include "core/appointments/store_indexes.h"

#include <string>

#include "core/appointments/records.h"

namespace quelvo::appointments {

void declareStoreIndexes(Store& store) {
  store.addEqualityIndex(std::string(kAppointments), "localDate");
  store.addEqualityIndex(std::string(kAppointments), "professionalId");
  store.addEqualityIndex(std::string(kAppointments), "patientDni");
}

}  // namespace quelvo::appointments
