// The practice rows of the command table: first-run setup's `createPractice`, and the
// administration editors' saves. `createPractice` is reached before anyone can sign in, so it
// refuses once the practice exists: setup can create a practice, never replace one. The holiday
// calendar is seeded right after the practice's own commit. A save answers either
// {"messages": [...]} (what to fix; nothing written) or what the write made.
#include "core/app/commands.h"
#include "core/appointments/holiday_seed.h"
#include "core/identity/members.h"
#include "core/practice/practice_setup.h"
#include "core/practice/professional_save.h"
#include "core/store/store.h"

namespace quelvo::app {
namespace {

Value createPractice(CommandContext& context, const practice::SetupRequest& request) {
  Store& store = context.store();
  std::optional<std::string> professionalId = practice::createPractice(store, request);
  appointments::seedHolidays(store, context.now());
  return professionalId ? Value(*professionalId) : Value(nullptr);
}

Value messagesReply(const std::vector<std::string>& messages) {
  Array list;
  for (const std::string& message : messages) list.push_back(Value(message));
  return Value(Map{{"messages", Value(std::move(list))}});
}

// The linked user's e-mail lets a professional without one of its own get notices.
Value saveProfessional(CommandContext& context, const practice::ProfessionalSave& request) {
  Store& store = context.store();
  std::string linkedUserEmail;
  if (request.id) {
    if (std::optional<identity::Member> user = identity::linkedUser(store, *request.id)) {
      linkedUserEmail = user->email;
    }
  }
  practice::ProfessionalSaveOutcome outcome =
      practice::saveProfessional(store, request, linkedUserEmail);
  if (!outcome.messages.empty()) return messagesReply(outcome.messages);
  return Value(Map{{"id", Value(std::move(outcome.id))}});
}

}  // namespace

void addPracticeCommands(CommandTable& table) {
  using practice::PracticeForm;
  using practice::ProfessionalForm;
  using practice::SetupRequest;
  // The forms' fields may be left out (blank); a name that is not a text counts as none.
  const std::vector<Arg<PracticeForm>> practiceFields = {
      Arg<PracticeForm>("name", &PracticeForm::name)
          .optional()
          .refusal(practice::kPracticeNameMessage),
      Arg<PracticeForm>("phone", &PracticeForm::phone).optional(),
      Arg<PracticeForm>("address", &PracticeForm::address).optional(),
      Arg<PracticeForm>("email", &PracticeForm::email).optional()};
  const std::vector<Arg<ProfessionalForm>> professionalFields = {
      Arg<ProfessionalForm>("firstName", &ProfessionalForm::firstName).optional(),
      Arg<ProfessionalForm>("lastName", &ProfessionalForm::lastName).optional(),
      Arg<ProfessionalForm>("specialty", &ProfessionalForm::specialty).optional(),
      Arg<ProfessionalForm>("licenseNational", &ProfessionalForm::licenseNational).optional()};

  table.add(Row<SetupRequest>{
      .name = "createPractice",
      .access = Access::anyone(),
      .args = {Arg<SetupRequest>("practice", &SetupRequest::practice, practiceFields).optional(),
               {"solo", &SetupRequest::workingAlone},
               {"catalog", &SetupRequest::starterCatalog},
               // Read only when working alone.
               Arg<SetupRequest>("professional", &SetupRequest::professional, professionalFields)
                   .optional()},
      .run = createPractice,
  });

  using practice::ProfessionalSave;
  table.add(Row<ProfessionalSave>{
      .name = "saveProfessional",
      .access = Access::admin("Solo Administración maneja los profesionales."),
      // An id that is not a text names no professional.
      .args = {Arg<ProfessionalSave>("id", &ProfessionalSave::id)
                   .refusal("not-found", practice::kNoSuchProfessionalMessage),
               Arg<ProfessionalSave>("professional", &ProfessionalSave::professional)
                   .refusal(practice::kBadProfessionalMessage)},
      .run = saveProfessional,
  });
}

}  // namespace quelvo::app
