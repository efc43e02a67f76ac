/*
 * The request readers share one lookup that folds missing and null together, then test the kind
 * and either return the value or throw through one refusal helper. The reader for stored documents
 * does not refuse: what is not a text becomes an empty string.
 */
#include "core/appointments/form_input.h"

#include <cmath>

#include "core/store/store_error.h"

namespace quelvo::appointments {
namespace {

const Value* presentField(const Map& request, std::string_view key) {
  const Value* value = request.find(key);
  return value == nullptr || value->isNull() ? nullptr : value;
}

[[noreturn]] void refuse(const std::string& message) {
  throw StoreError("invalid-argument", message);
}

}  // namespace

std::optional<std::string> textField(const Map& request, std::string_view key,
                                     const std::string& message) {
  const Value* value = presentField(request, key);
  if (value == nullptr) return std::nullopt;
  // An empty string is a text and is returned as it is, so callers can tell it from a missing
  // field.
  if (!value->isString()) refuse(message);
  return value->asString();
}

std::optional<double> numberField(const Map& request, std::string_view key,
                                  const std::string& message) {
  const Value* value = presentField(request, key);
  if (value == nullptr) return std::nullopt;
  // The kind is tested before the number is read; NaN and the infinities are then refused like a
  // wrong kind.
  if (!value->isNumber() || !std::isfinite(value->asNumber())) refuse(message);
  return value->asNumber();
}

std::optional<bool> boolField(const Map& request, std::string_view key,
                              const std::string& message) {
  const Value* value = presentField(request, key);
  if (value == nullptr) return std::nullopt;
  if (!value->isBool()) refuse(message);
  return value->asBool();
}

std::string storedText(const Map& document, std::string_view key) {
  const Value* value = document.find(key);
  return value != nullptr && value->isString() ? value->asString() : std::string();
}

}  // namespace quelvo::appointments
