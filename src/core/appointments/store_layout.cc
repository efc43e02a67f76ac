#include "core/appointments/store_layout.h"

#include <string>

#include "core/appointments/cash_desk.h"
#include "core/appointments/payments.h"
#include "core/appointments/records.h"

namespace quelvo::appointments {

void declareStoreLayout(Store& store) {
  // A day and a patient are looked up in the database while the history loads; a
  // professional's appointments are always asked for with a day.
  store.addEqualityIndex(std::string(kAppointments), "localDate", Store::WhileLoading::kLookUp);
  store.addEqualityIndex(std::string(kAppointments), "professionalId");
  store.addEqualityIndex(std::string(kAppointments), "patientDni", Store::WhileLoading::kLookUp);
  // The day's cash reads one day's payments and closes.
  store.addEqualityIndex(std::string(kPayments), "localDate", Store::WhileLoading::kLookUp);
  store.addEqualityIndex(std::string(kCashCloses), "date", Store::WhileLoading::kLookUp);
  // The patient search looks its first word up among the patients' words.
  store.addContainsLookup(std::string(kPatients), "searchTokens");
  store.serveOnDemand(std::string(kAppointments) + "/*/events");
  store.serveOnDemand(std::string(kSlotLocks));
  store.serveOnDemand(std::string(kPublicLinks));
  store.serveOnDemand(std::string(kAuditLog));
}

void loadLargeCollectionsInBackground(Store& store) {
  // Patients first: they are far fewer, and every search reads them once they are in memory.
  store.loadInBackground(std::string(kPatients));
  store.loadInBackground(std::string(kAppointments));
  // Years of payments wait too: the day's cash reads its day through the lookups meanwhile.
  store.loadInBackground(std::string(kPayments));
  store.loadInBackground(std::string(kCashCloses));
}

}  // namespace quelvo::appointments
