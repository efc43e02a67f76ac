/*
 * Collects the messages about a professional's record without changing it. validateProfessional
 * checks the names, specialties and colour, hands each schedule rule to its own validator, and
 * then looks for overlaps and bad copays. The helpers read fields of the wrong kind as missing or
 * blank where they can, so a malformed record yields messages rather than a failed read.
 */
#include "core/practice/professional.h"

#include <cmath>
#include <string_view>

#include "core/locale/typed_text.h"
#include "core/practice/schedule_overlaps.h"
#include "core/practice/schedule_rule.h"

namespace quelvo::practice {
namespace {

bool isBlankText(const Value* value) {
  return value == nullptr || !value->isString() || locale::trimText(value->asString()).empty();
}

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// "#" and six hexadecimal digits, in either case.
bool isColor(const Value& color) {
  if (!color.isString()) return false;
  const std::string& text = color.asString();
  if (text.size() != 7 || text[0] != '#') return false;
  for (size_t i = 1; i < text.size(); ++i) {
    if (!isHexDigit(text[i])) return false;
  }
  return true;
}

// An empty colour text is not given: it is not stored.
bool colorGiven(const Value* color) {
  return color != nullptr && !(color->isString() && color->asString().empty());
}

const Array& listIn(const Map& record, std::string_view name) {
  // The answer is a reference, so the empty list must outlive the call; a static one does.
  static const Array kNone;
  const Value* value = record.find(name);
  return value != nullptr && value->isArray() ? value->asArray() : kNone;
}

void addCopayMessages(const Map& record, std::vector<std::string>& messages) {
  const Value* insurers = record.find("insurers");
  if (insurers == nullptr || !insurers->isMap()) return;
  for (const auto& [insurerId, entry] : insurers->asMap()) {
    if (!entry.isMap()) continue;
    const Value* copay = entry.asMap().find("copay");
    // An absent copay is fine and so is 0. A negative number, NaN, infinity, text or a stored null
    // gets the message.
    if (copay == nullptr ||
        (copay->isNumber() && std::isfinite(copay->asNumber()) && copay->asNumber() >= 0)) {
      continue;
    }
    const Value* name = entry.asMap().find("name");
    const bool named = name != nullptr && name->isString() && !name->asString().empty();
    messages.push_back("Copago inválido para " + (named ? name->asString() : insurerId));
  }
}

}  // namespace

std::vector<std::string> validateProfessional(const Map& record) {
  std::vector<std::string> messages;
  if (isBlankText(record.find("firstName"))) messages.push_back("Falta el nombre");
  if (isBlankText(record.find("lastName"))) messages.push_back("Falta el apellido");
  if (listIn(record, "specialties").empty()) {
    messages.push_back("Cargá al menos una especialidad");
  }
  const Value* color = record.find("color");
  // Only an empty text counts as not given, so a null or a number stored as the colour is judged
  // and refused.
  if (colorGiven(color) && !isColor(*color)) messages.push_back("Color inválido");

  const Array& schedule = listIn(record, "schedule");
  for (const Value& rule : schedule) {
    std::vector<std::string> ruleMessages =
        validateScheduleRule(rule.isMap() ? rule.asMap() : Map());
    messages.insert(messages.end(), ruleMessages.begin(), ruleMessages.end());
  }
  // An overlap is only judged between rules that are right on their own.
  if (messages.empty()) messages = findScheduleOverlaps(schedule);

  addCopayMessages(record, messages);
  return messages;
}

}  // namespace quelvo::practice
