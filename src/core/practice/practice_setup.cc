/*
 * Builds the first records of a store that has no practice yet and writes them together.
 * createPractice checks the name, gathers the practice document, the optional catalog and the
 * optional professional into one list of writes, and only then enters the exclusive section, which
 * tests that no practice exists and applies the list. The presence of the practice document is
 * what marks setup as done, so that test and the writes must stay in the same section. Documents
 * here are built directly, without cleanForSave.
 */
#include "core/practice/practice_setup.h"

#include <vector>

#include "core/base/store_error.h"
#include "core/locale/practice_time.h"
#include "core/locale/typed_text.h"
#include "core/practice/starter_catalog.h"
#include "core/store/paths.h"

namespace quelvo::practice {
namespace {

constexpr int kSampleWeekdays[] = {1, 2, 3, 4, 5};  // Monday to Friday
constexpr const char* kSoloProfessionalColor = "#0f766e";

Map practiceDocument(const PracticeForm& form, bool workingAlone) {
  Map modules{
      {"notificaciones", Value(false)}, {"whatsapp", Value(false)}, {"pagos", Value(false)}};
  // The flags are stored as false rather than left out, because practice_settings.cc reads an
  // absent flag as true: without them, the next settings save would take these notices as on and
  // store true.
  Map notify{{"emailConfirmation", Value(false)},
             {"emailReminder", Value(false)},
             {"whatsappReminder", Value(false)}};
  Map professionalNotify{
      {"enabled", Value(false)}, {"daily", Value(false)}, {"dailyHour", Value(7)}};
  Map settings{{"reminderHoursBefore", Value(24)},
               {"onlineBookingEnabled", Value(false)},
               {"onlineBookingMaxDaysAhead", Value(60)},
               {"cancelMinHoursBefore", Value(12)},
               {"lockGranularityMin", Value(5)},
               {"notify", Value(std::move(notify))},
               {"professionalNotify", Value(std::move(professionalNotify))},
               {"soloProfesional", Value(workingAlone)}};
  return Map{{"name", Value(locale::trimText(form.name))},
             {"active", Value(true)},
             {"slug", Value("local")},
             {"phone", Value(locale::trimText(form.phone))},
             {"address", Value(locale::trimText(form.address))},
             {"email", Value(locale::trimLowerText(form.email))},
             {"timezone", Value(locale::kPracticeZone)},
             {"modules", Value(std::move(modules))},
             {"settings", Value(std::move(settings))},
             {"createdAt", Value(FieldTransform::serverTimestamp())}};
}

// Mornings of the working week, from today on: a starting point the professional edits later.
Array sampleSchedule(const std::string& today) {
  Array rules;
  for (int weekday : kSampleWeekdays) {
    rules.push_back(Value(Map{{"weekday", Value(weekday)},
                              {"start", Value("09:00")},
                              {"end", Value("13:00")},
                              {"slotMin", Value(15)},
                              {"maxOverbooks", Value(2)},
                              {"validFrom", Value(today)}}));
  }
  return rules;
}

Map soloProfessional(const ProfessionalForm& form, const std::string& today) {
  Map professional{{"firstName", Value(locale::trimText(form.firstName))},
                   {"lastName", Value(locale::trimText(form.lastName))}};
  std::string license = locale::trimText(form.licenseNational);
  // A blank licence is left out by hand, so that readers can take absence as "not given"; a blank
  // specialty still leaves an empty specialties list.
  if (!license.empty()) professional.appendUnique("licenseNational", Value(std::move(license)));
  std::string specialty = locale::trimText(form.specialty);
  Array specialties;
  if (!specialty.empty()) specialties.push_back(Value(std::move(specialty)));
  professional.appendUnique("specialties", Value(std::move(specialties)));
  professional.appendUnique("color", Value(kSoloProfessionalColor));
  professional.appendUnique("onlineBooking", Value(false));
  professional.appendUnique("active", Value(true));
  professional.appendUnique("schedule", Value(sampleSchedule(today)));
  professional.appendUnique("insurers", Value(Map()));
  return professional;
}

}  // namespace

bool practiceExists(const Store& store) { return store.get(kPracticePath) != nullptr; }

std::optional<std::string> createPractice(Store& store, const SetupRequest& request) {
  if (locale::textLength(locale::trimText(request.practice.name)) < 2) {
    throw StoreError("invalid-argument", kPracticeNameMessage);
  }
  std::vector<Write> writes;
  writes.push_back(Write::set(std::string(kPracticePath),
                              practiceDocument(request.practice, request.workingAlone)));
  if (request.starterCatalog) {
    for (CatalogRecord& insurer : starterInsurers()) {
      // The path is made from the id and only the fields are moved, so the order in which the
      // arguments are evaluated does not matter.
      writes.push_back(Write::set(documentPath(kInsurers, insurer.id), std::move(insurer.fields)));
    }
    for (CatalogRecord& type : starterAppointmentTypes()) {
      writes.push_back(
          Write::set(documentPath(kAppointmentTypes, type.id), std::move(type.fields)));
    }
  }
  const int64_t now = store.clock().nowMillis();
  // The last name decides: working alone with a blank one still stores soloProfesional as true,
  // but writes no professional and answers nullopt.
  const bool writesProfessional =
      request.workingAlone && !locale::trimText(request.professional.lastName).empty();
  if (writesProfessional) {
    // The sample week's validFrom comes from the store's clock, not from the request.
    writes.push_back(
        Write::set(documentPath(kProfessionals, kSoloProfessionalId),
                   soloProfessional(request.professional, locale::computerIsoDate(now))));
  }
  // Checked in the section that writes: two computers setting up one empty server at once do
  // not both write a practice; the second is told it exists.
  store.exclusive([&] {
    // Throwing here leaves the section before applyLocked, so an existing practice and its catalog
    // stay untouched.
    if (practiceExists(store)) {
      throw StoreError("failed-precondition", "El consultorio ya está configurado.");
    }
    // The whole list goes in with one call, so the practice is not stored separately from its
    // catalog or its professional.
    store.applyLocked(writes);
  });
  if (!writesProfessional) return std::nullopt;
  return std::string(kSoloProfessionalId);
}

}  // namespace quelvo::practice
