/*
 * Turns an edited professional into the record to be stored and writes it in one commit. The two
 * kinds of trouble part ways here: a field of the wrong kind throws at once, while a wrong value
 * becomes a message in the outcome. The shape check runs before any tidying, because the tidying
 * helpers read each field as its expected kind without testing it again. The validators then judge
 * the tidied copy, and only an empty list of messages lets the write go ahead.
 */
#include "core/practice/professional_save.h"

#include <algorithm>

#include "core/base/random_ids.h"
#include "core/base/store_error.h"
#include "core/locale/typed_text.h"
#include "core/practice/clean_for_save.h"
#include "core/practice/collections.h"
#include "core/practice/professional.h"
#include "core/practice/professional_notify.h"
#include "core/store/paths.h"

namespace quelvo::practice {
namespace {

[[noreturn]] void refuseShape() { throw StoreError("invalid-argument", kBadProfessionalMessage); }

// A field that, when present, must be of `type`.
void expectKind(const Map& map, std::string_view name, Value::Type type) {
  const Value* value = map.find(name);
  if (value != nullptr && value->type() != type) refuseShape();
}

// An empty array passes; a single element of another kind refuses the whole record.
void expectEach(const Array& elements, Value::Type type) {
  for (const Value& element : elements) {
    if (element.type() != type) refuseShape();
  }
}

// The weekday is required, unlike the other fields, because sortedSchedule reads it without a null
// test. Its range is not judged here: 9 or 1.5 passes and is left to the messages. `start` is not
// tested either, since startOf copes with any kind.
void checkRuleShape(const Map& rule) {
  const Value* weekday = rule.find("weekday");
  if (weekday == nullptr || !weekday->isNumber()) refuseShape();
  expectKind(rule, "room", Value::Type::kString);
}

// The copay is deliberately not looked at: a bad one earns a message instead of a refusal.
void checkEntryShape(const Map& entry) {
  expectKind(entry, "name", Value::Type::kString);
  expectKind(entry, "notes", Value::Type::kString);
}

// The kinds of the fields that no check judges: what an editor always sends as it is.
void checkShape(const Map& edited) {
  for (std::string_view name : {"firstName", "lastName", "licenseNational", "licenseProvincial"}) {
    expectKind(edited, name, Value::Type::kString);
  }
  for (std::string_view name : {"active", "onlineBooking"}) {
    expectKind(edited, name, Value::Type::kBool);
  }
  expectKind(edited, "specialties", Value::Type::kArray);
  // asArray is reached only after the kind has been checked on the line before; the schedule,
  // insurers and notify blocks keep the same order.
  if (const Value* specialties = edited.find("specialties")) {
    expectEach(specialties->asArray(), Value::Type::kString);
  }
  expectKind(edited, "schedule", Value::Type::kArray);
  if (const Value* schedule = edited.find("schedule")) {
    expectEach(schedule->asArray(), Value::Type::kMap);
    for (const Value& rule : schedule->asArray()) checkRuleShape(rule.asMap());
  }
  expectKind(edited, "insurers", Value::Type::kMap);
  if (const Value* insurers = edited.find("insurers")) {
    for (const auto& [id, entry] : insurers->asMap()) {
      if (!entry.isMap()) refuseShape();
      checkEntryShape(entry.asMap());
    }
  }
  expectKind(edited, "notify", Value::Type::kMap);
  if (const Value* notify = edited.find("notify")) {
    expectKind(notify->asMap(), "enabled", Value::Type::kBool);
    expectKind(notify->asMap(), "email", Value::Type::kString);
  }
}

// A missing field gives an empty text, so the record has both names even when the editor sent
// neither, and the name checks can report them.
std::string trimmedText(const Map& record, std::string_view name) {
  const Value* value = record.find(name);
  return value != nullptr ? locale::trimText(value->asString()) : std::string();
}

// Every piece between commas of every element, trimmed, blank ones dropped.
Array specialtiesOf(const Map& edited) {
  Array specialties;
  const Value* given = edited.find("specialties");
  if (given == nullptr) return specialties;
  for (const Value& element : given->asArray()) {
    std::string_view text = element.asString();
    // For "a, ,b" the pieces start at 0, 2 and 4: "a" is kept, the blank is dropped, "b" is kept,
    // and `from` becomes 6, past the size of 5, which ends the loop.
    for (size_t from = 0; from <= text.size();) {
      // The last piece has no comma after it; npos is brought down to the size so that the piece
      // ends with the text.
      size_t comma = std::min(text.find(',', from), text.size());
      std::string piece = locale::trimText(text.substr(from, comma - from));
      if (!piece.empty()) specialties.push_back(Value(std::move(piece)));
      from = comma + 1;
    }
  }
  return specialties;
}

// A start that is missing or not a text counts as empty, so its rule sorts first within its
// weekday instead of failing.
std::string_view startOf(const Value& rule) {
  const Value* start = rule.asMap().find("start");
  return start != nullptr && start->isString() ? std::string_view(start->asString())
                                               : std::string_view();
}

Array sortedSchedule(const Map& edited) {
  const Value* given = edited.find("schedule");
  Array schedule = given != nullptr ? given->asArray() : Array();
  // Starts compare as text, which follows the clock for zero-padded hours: "09:00" comes before
  // "10:30", but "9:00" would come after it.
  std::stable_sort(schedule.begin(), schedule.end(), [](const Value& a, const Value& b) {
    const double dayA = a.asMap().find("weekday")->asNumber();
    const double dayB = b.asMap().find("weekday")->asNumber();
    if (dayA != dayB) return dayA < dayB;
    return startOf(a) < startOf(b);
  });
  return schedule;
}

// The id's form is tested first, so a malformed one is never made into a path; it gets the same
// answer as an unknown one.
void checkExists(const Store& store, const std::string& id) {
  if (!isDocumentId(id) || store.get(documentPath(kProfessionals, id)) == nullptr) {
    throw StoreError("not-found", kNoSuchProfessionalMessage);
  }
}

}  // namespace

Map professionalRecord(const Map& edited) {
  checkShape(edited);
  // Starting from a full copy is what carries over the fields that nothing below touches.
  Map record = edited;
  record.set("firstName", Value(trimmedText(edited, "firstName")));
  record.set("lastName", Value(trimmedText(edited, "lastName")));
  record.set("specialties", Value(specialtiesOf(edited)));
  record.set("schedule", Value(sortedSchedule(edited)));
  if (!record.contains("insurers")) record.set("insurers", Value(Map()));
  tidyNoticeSettings(record);
  return record;
}

ProfessionalSaveOutcome saveProfessional(Store& store, const ProfessionalSave& request,
                                         std::string_view linkedUserEmail) {
  // Comes before the record is built, so an unknown id is reported as not found even when the data
  // is malformed too.
  if (request.id) checkExists(store, *request.id);
  const Map record = professionalRecord(request.professional);

  ProfessionalSaveOutcome outcome;
  outcome.messages = validateProfessional(record);
  // Runs even when the first validator found something, so the administrator sees everything to
  // fix at once.
  std::vector<std::string> notices = validateNoticeSettings(record, linkedUserEmail);
  outcome.messages.insert(outcome.messages.end(), notices.begin(), notices.end());
  if (!outcome.messages.empty()) return outcome;

  if (request.id) {
    outcome.id = *request.id;
    store.commit({Write::set(documentPath(kProfessionals, outcome.id), cleanForSave(record))});
  } else {
    // create, not set: a new professional never replaces one, however unlikely the id clash.
    outcome.id = autoId();
    store.commit({Write::create(documentPath(kProfessionals, outcome.id), cleanForSave(record))});
  }
  return outcome;
}

}  // namespace quelvo::practice
