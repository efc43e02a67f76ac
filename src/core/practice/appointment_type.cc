/*
 * Checks an appointment type and stores it. Faults surface in two ways: a field of the wrong kind
 * throws StoreError, while a bad name or duration comes back as messages with nothing written.
 * Saving settles the record id first, then checks kinds, tidies the fields, validates the tidied
 * map and commits it in one write.
 */
#include "core/practice/appointment_type.h"

#include <cmath>

#include "core/base/store_error.h"
#include "core/locale/typed_text.h"
#include "core/practice/clean_for_save.h"
#include "core/practice/collections.h"
#include "core/store/paths.h"

namespace quelvo::practice {
namespace {

constexpr double kMinDuration = 5;
constexpr double kMaxDuration = 240;
constexpr double kDurationStep = 5;

// A missing duration counts as 0 and a non-number as -1, both below the minimum, so the range test
// refuses them. 45 passes; 47 leaves 2 over the step of 5 and fails.
bool validDuration(const Value* duration) {
  const double minutes = duration == nullptr ? 0 : duration->isNumber() ? duration->asNumber() : -1;
  return minutes >= kMinDuration && minutes <= kMaxDuration &&
         std::fmod(minutes, kDurationStep) == 0;
}

// The fields other records and screens read by kind: a stored type must keep them readable.
void checkKinds(const Map& type) {
  // Null is accepted for professionalId alone, because saving erases it; a null flag throws.
  const Value* professional = type.find("professionalId");
  const bool professionalOk =
      professional == nullptr || professional->isNull() || professional->isString();
  const Value* onlineBookable = type.find("onlineBookable");
  const Value* active = type.find("active");
  if (!professionalOk || (onlineBookable != nullptr && !onlineBookable->isBool()) ||
      (active != nullptr && !active->isBool())) {
    throw StoreError("invalid-argument", kBadTypeMessage);
  }
}

}  // namespace

std::vector<std::string> validateAppointmentType(const Map& type) {
  std::vector<std::string> messages;
  const Value* name = type.find("name");
  if (name == nullptr || !name->isString() || locale::trimText(name->asString()).empty()) {
    messages.emplace_back(kMissingNameMessage);
  }
  if (!validDuration(type.find("durationMin"))) messages.emplace_back(kDurationMessage);
  return messages;
}

SaveResult saveAppointmentType(Store& store, const std::optional<std::string>& id, Map type) {
  const std::string recordId = recordIdForSave(store, kAppointmentTypes, id, kNoSuchTypeMessage);
  checkKinds(type);
  // The id goes into the document path, so it is not stored as a field as well.
  type.erase("id");
  if (Value* name = type.find("name"); name != nullptr && name->isString()) {
    *name = Value(locale::trimText(name->asString()));
  }
  if (const Value* professional = type.find("professionalId");
      professional != nullptr && professional->isNull()) {
    type.erase("professionalId");
  }
  // With messages to report, the result returns before the commit and its id keeps its default.
  SaveResult result{validateAppointmentType(type), {}};
  if (!result.messages.empty()) return result;
  store.commit({Write::set(documentPath(kAppointmentTypes, recordId), cleanForSave(type))});
  result.id = recordId;
  return result;
}

}  // namespace quelvo::practice
