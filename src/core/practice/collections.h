// Where the practice's own records live: the practice document and the collections of its
// catalog (professionals, appointment types, insurers), each record under its id. Pure data;
// thread-safe.
#ifndef QUELVO_CORE_PRACTICE_COLLECTIONS_H_
#define QUELVO_CORE_PRACTICE_COLLECTIONS_H_

#include <string_view>

namespace quelvo::practice {

inline constexpr std::string_view kPracticePath = "orgs/local";
inline constexpr std::string_view kProfessionals = "orgs/local/professionals";
inline constexpr std::string_view kAppointmentTypes = "orgs/local/appointmentTypes";
inline constexpr std::string_view kInsurers = "orgs/local/insurers";

}  // namespace quelvo::practice

#endif  // QUELVO_CORE_PRACTICE_COLLECTIONS_H_
