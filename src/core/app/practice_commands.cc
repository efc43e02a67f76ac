// The practice rows of the command table: first-run setup's `createPractice`. It is reached
// before anyone can sign in, so it refuses once the practice exists: setup can create a
// practice, never replace one.
#include "core/app/commands.h"
#include "core/appointments/holiday_seed.h"
#include "core/practice/practice_setup.h"
#include "core/store/store.h"
#include "core/store/store_error.h"

namespace quelvo::app {
namespace {

// The map at `key`; an empty one when it is missing or null.
const Map& mapArgument(const Map& args, std::string_view key) {
  static const Map kEmpty;
  const Value* value = args.find(key);
  if (value == nullptr || value->isNull()) return kEmpty;
  if (!value->isMap()) {
    throw StoreError("invalid-argument",
                     "El dato \"" + std::string(key) + "\" tiene que ser un objeto.");
  }
  return value->asMap();
}

// The text at `key` in a form; the empty text when it is missing or null.
std::string formText(const Map& form, std::string_view formName, std::string_view key) {
  const Value* value = form.find(key);
  if (value == nullptr || value->isNull()) return std::string();
  if (!value->isString()) {
    throw StoreError("invalid-argument", "El dato \"" + std::string(formName) + "." +
                                             std::string(key) + "\" tiene que ser un texto.");
  }
  return value->asString();
}

bool flagArgument(const Map& args, std::string_view key) {
  const Value* value = args.find(key);
  if (value == nullptr || !value->isBool()) {
    throw StoreError("invalid-argument",
                     "El dato \"" + std::string(key) + "\" tiene que ser verdadero o falso.");
  }
  return value->asBool();
}

practice::SetupRequest setupRequest(const Map& args) {
  practice::SetupRequest request;
  const Map& form = mapArgument(args, "practice");
  // A name that is not a text gets the same answer as a missing one.
  if (const Value* name = form.find("name"); name != nullptr && name->isString()) {
    request.practice.name = name->asString();
  }
  request.practice.phone = formText(form, "practice", "phone");
  request.practice.address = formText(form, "practice", "address");
  request.practice.email = formText(form, "practice", "email");
  request.workingAlone = flagArgument(args, "solo");
  request.starterCatalog = flagArgument(args, "catalog");
  if (request.workingAlone) {
    const Map& professional = mapArgument(args, "professional");
    request.professional.firstName = formText(professional, "professional", "firstName");
    request.professional.lastName = formText(professional, "professional", "lastName");
    request.professional.specialty = formText(professional, "professional", "specialty");
    request.professional.licenseNational =
        formText(professional, "professional", "licenseNational");
  }
  return request;
}

Value createPractice(CommandContext& context) {
  Store& store = openStore(context);
  std::optional<std::string> professionalId =
      practice::createPractice(store, setupRequest(context.args));
  appointments::seedHolidays(store, context.services.clock->nowMillis());
  return professionalId ? Value(*professionalId) : Value(nullptr);
}

}  // namespace

void addPracticeCommands(CommandTable& table) {
  table.add(Command{"createPractice", createPractice, false});
}

}  // namespace quelvo::app
