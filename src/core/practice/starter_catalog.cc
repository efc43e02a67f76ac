/*
 * Builds the records a new practice can start from, using one helper per kind so that records of a
 * kind share the same fields. Nothing is written here; the caller receives fresh copies.
 */
#include "core/practice/starter_catalog.h"

namespace quelvo::practice {
namespace {

CatalogRecord insurer(std::string id, std::string name, Array plans, bool requiresAuthorization) {
  // The id stays outside the fields, since it names the document. Every starter insurer begins
  // active.
  return {std::move(id), Map{{"name", Value(std::move(name))},
                             {"plans", Value(std::move(plans))},
                             {"requiresAuthorization", Value(requiresAuthorization)},
                             {"active", Value(true)}}};
}

// Starter types begin active but not bookable online, whichever type it is.
CatalogRecord appointmentType(std::string id, std::string name, int durationMin) {
  return {std::move(id), Map{{"name", Value(std::move(name))},
                             {"durationMin", Value(durationMin)},
                             {"onlineBookable", Value(false)},
                             {"active", Value(true)}}};
}

}  // namespace

std::vector<CatalogRecord> starterInsurers() {
  return {
      insurer("osde", "OSDE", Array{Value("210"), Value("310"), Value("410"), Value("450")}, false),
      insurer("swiss", "Swiss Medical", {}, false),
      insurer("galeno", "Galeno", {}, false),
      insurer("medife", "Medifé", {}, false),
      insurer("omint", "OMINT", {}, false),
      insurer("ioma", "IOMA", {}, true),
      insurer("pami", "PAMI", {}, true),
  };
}

std::vector<CatalogRecord> starterAppointmentTypes() {
  return {
      appointmentType("control", "Control", 15),
      appointmentType("primera", "Primera vez", 30),
  };
}

}  // namespace quelvo::practice
