/*
 * Turns the typed insurer form into a stored document, or into messages for the person to fix. A
 * save settles the record id first, since the duplicate-name search needs it to skip the insurer
 * being edited; it then builds and checks the record, and commits only when no message was
 * collected. The checks run on the trimmed record, not on the raw form, and each adds its own
 * message, so several can come back together.
 */
#include "core/practice/insurer.h"

#include "core/locale/typed_text.h"
#include "core/practice/clean_for_save.h"
#include "core/practice/collections.h"
#include "core/store/paths.h"

namespace quelvo::practice {
namespace {

std::vector<std::string> cutPlans(std::string_view text) {
  std::vector<std::string> plans;
  size_t start = 0;
  // With "A,,B" the pieces are "A", an empty one that is dropped, and "B"; the last takes comma =
  // 4, so start becomes 5 and passes the size, which ends the loop.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    std::string plan = locale::trimText(text.substr(start, comma - start));
    if (!plan.empty()) plans.push_back(std::move(plan));
    start = comma + 1;
  }
  return plans;
}

bool hasRepeatedPlan(const std::vector<std::string>& plans) {
  for (size_t i = 0; i < plans.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      if (sameIgnoringCase(plans[i], plans[j])) return true;
    }
  }
  return false;
}

// Whether an insurer other than `id` is called `name`, without regard to letter case.
bool nameTaken(const Store& store, std::string_view id, std::string_view name) {
  bool taken = false;
  store.forEachIn(kInsurers, [&](std::string_view otherId, const DocumentPtr& document) {
    // Nothing here stops the walk, so once a match is found later records are skipped, or they
    // would overwrite it with false.
    if (taken || otherId == id) return;
    const Value* other = document->find("name");
    taken = other != nullptr && other->isString() && sameIgnoringCase(other->asString(), name);
  });
  return taken;
}

}  // namespace

Insurer insurerFromForm(const InsurerForm& form) {
  // Values go in by position: the order must follow Insurer's fields, as swapped flags would still
  // compile.
  return Insurer{
      locale::trimText(form.name), cutPlans(form.plans), form.requiresAuthorization, form.active,
      form.requiresOrder,          form.requiresToken,   form.requiresSignature};
}

Map insurerDocument(const Insurer& insurer) {
  Array plans;
  plans.reserve(insurer.plans.size());
  for (const std::string& plan : insurer.plans) plans.push_back(Value(plan));
  return Map{{"name", Value(insurer.name)},
             {"plans", Value(std::move(plans))},
             {"requiresAuthorization", Value(insurer.requiresAuthorization)},
             {"requiresOrder", Value(insurer.requiresOrder)},
             {"requiresToken", Value(insurer.requiresToken)},
             {"requiresSignature", Value(insurer.requiresSignature)},
             {"active", Value(insurer.active)}};
}

std::vector<std::string> validateInsurer(const Insurer& insurer) {
  std::vector<std::string> messages;
  if (locale::trimText(insurer.name).empty()) messages.emplace_back(kMissingNameMessage);
  if (hasRepeatedPlan(insurer.plans)) messages.emplace_back(kRepeatedPlansMessage);
  return messages;
}

SaveResult saveInsurer(Store& store, const std::optional<std::string>& id,
                       const InsurerForm& form) {
  const std::string recordId = recordIdForSave(store, kInsurers, id, kNoSuchInsurerMessage);
  const Insurer insurer = insurerFromForm(form);
  SaveResult result{validateInsurer(insurer), {}};
  if (nameTaken(store, recordId, insurer.name)) {
    result.messages.emplace_back(kDuplicateInsurerMessage);
  }
  if (!result.messages.empty()) return result;
  // Only what insurerDocument lists is stored, so a new field must be added there too.
  store.commit(
      {Write::set(documentPath(kInsurers, recordId), cleanForSave(insurerDocument(insurer)))});
  result.id = recordId;
  return result;
}

}  // namespace quelvo::practice
