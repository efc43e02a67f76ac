// The starter catalog a new practice may begin with: the common insurers and two appointment
// types, under fixed ids so a later setup run cannot duplicate them. Pure data; thread-safe.
#ifndef QUELVO_CORE_PRACTICE_STARTER_CATALOG_H_
#define QUELVO_CORE_PRACTICE_STARTER_CATALOG_H_

#include <string>
#include <vector>

#include "core/store/value.h"

namespace quelvo::practice {

struct CatalogRecord {
  std::string id;
  Map fields;
};

// Seven insurers, in the order they are written (orgs/local/insurers/{id}).
std::vector<CatalogRecord> starterInsurers();
// Two appointment types, written after the insurers (orgs/local/appointmentTypes/{id}).
std::vector<CatalogRecord> starterAppointmentTypes();

}  // namespace quelvo::practice

#endif  // QUELVO_CORE_PRACTICE_STARTER_CATALOG_H_
