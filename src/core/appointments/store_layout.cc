#include "core/appointments/store_layout.h"

#include <string>

#include "core/appointments/records.h"

namespace quelvo::appointments {

void declareStoreLayout(Store& store) {
  store.addEqualityIndex(std::string(kAppointments), "localDate");
  store.addEqualityIndex(std::string(kAppointments), "professionalId");
  store.addEqualityIndex(std::string(kAppointments), "patientDni");
  store.serveOnDemand(std::string(kAppointments) + "/*/events");
  store.serveOnDemand(std::string(kSlotLocks));
  store.serveOnDemand(std::string(kPublicLinks));
  store.serveOnDemand(std::string(kAuditLog));
}

void loadLargeCollectionsInBackground(Store& store) {
  store.loadInBackground(std::string(kAppointments));
  store.loadInBackground(std::string(kPatients));
}

}  // namespace quelvo::appointments
