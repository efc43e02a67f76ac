// The practice rows of the command table: first-run setup's `createPractice`, and the
// administration editors' saves. `createPractice` is reached before anyone can sign in, so it
// refuses once the practice exists: setup can create a practice, never replace one. The holiday
// calendar is seeded right after the practice's own commit. The saves are for administrators;
// each answers either {"messages": [...]} (what to fix; nothing written) or what its one write
// made.
#include "core/app/commands.h"
#include "core/app/wire_records.h"
#include "core/appointments/holiday_seed.h"
#include "core/identity/members.h"
#include "core/practice/appointment_type.h"
#include "core/practice/insurer.h"
#include "core/practice/practice_settings.h"
#include "core/practice/practice_setup.h"
#include "core/practice/professional_save.h"
#include "core/store/store.h"

namespace quelvo::app {
namespace {

// Turns the page's setup and settings forms into typed requests for the practice module, and the
// module's outcomes into answers for the page. The shape functions describe what travels, while
// the Arg lists bind each wire name to a struct member and carry the refusal text, so a new field
// needs both. A row's handler passes the request and the open store to a practice function. The
// saves then go through messagesReply or saveReply, so the page receives either messages or the
// written result. addPracticeCommands registers the setup and professional rows and then calls
// addAdministrationCommands for the rest.
WireType practiceFormShape() {
  return wire::record("PracticeForm",
                      {wire::field("name", wire::text()), wire::field("phone", wire::text()),
                       wire::field("address", wire::text()), wire::field("email", wire::text())});
}

// The setup form's professional, with a single specialty as one text. The editor's
// ProfessionalRecord is a different shape that holds a list of specialties. The names here have to
// match the ones bound in professionalFields.
WireType professionalFormShape() {
  return wire::record(
      "ProfessionalForm",
      {wire::field("firstName", wire::text()), wire::field("lastName", wire::text()),
       wire::field("specialty", wire::text()), wire::field("licenseNational", wire::text())});
}

// The three optional flags are the ones insurerFields also marks optional. `requiresAuthorization`
// and `active` are required in both places, so a change to one list belongs in the other too.
WireType insurerFormShape() {
  return wire::record("InsurerForm",
                      {wire::field("name", wire::text()), wire::field("plans", wire::text()),
                       wire::field("requiresAuthorization", wire::boolean()),
                       wire::optionalField("requiresOrder", wire::boolean()),
                       wire::optionalField("requiresToken", wire::boolean()),
                       wire::optionalField("requiresSignature", wire::boolean()),
                       wire::field("active", wire::boolean())},
                      "The insurers form as typed: the plans as one text, separated by commas; the "
                      "flags say what the insurer pays a visit only with.");
}

// `confirmationHours` travels as text, so a blank can be told apart from a field left out.
// `settingsAsRead` may be null as well as absent.
WireType practiceSettingsFormShape() {
  return wire::record(
      "PracticeSettingsForm",
      {wire::field("name", wire::text()), wire::field("address", wire::text()),
       wire::field("mapsUrl", wire::text()), wire::field("phone", wire::text()),
       wire::field("email", wire::text()), wire::field("soloProfesional", wire::boolean()),
       wire::optionalField(
           "idleSignOutMinutes", wire::number(),
           "\"Cerrar la sesión tras … minutos sin uso\"; left out, the time as read."),
       wire::optionalField(
           "confirmationHours", wire::text(),
           "\"Pedir confirmación hasta … horas antes\", as typed (blank: not asked for)."),
       wire::optionalField("settingsAsRead", wire::nullable(wire::document()))},
      "The practice settings form as typed, with the practice's `settings` map as the screen read "
      "it when it filled the form: the notice settings the screen has no controls for travel back "
      "in it.");
}

// Shared by the three saves that answer with an id: insurer, appointment type and professional.
// savePracticeSettings calls saveReplyShape itself, because its success is {"saved": true} and has
// no id.
WireType saveAnswerShape() {
  return wire::named("SaveAnswer", saveReplyShape(wire::record({wire::field("id", wire::text())})));
}

// `maxOverbooks` is nullable but not optional, so its key is expected even when there is no
// number. `room` and `validTo` are the reverse: they are left out rather than sent as null.
WireType scheduleRuleRecordShape() {
  return wire::record(
      "ScheduleRuleRecord",
      {wire::field("weekday", wire::number()), wire::field("start", wire::text()),
       wire::field("end", wire::text()), wire::field("slotMin", wire::number()),
       wire::optionalField("room", wire::text()),
       wire::field("maxOverbooks", wire::nullable(wire::number())),
       wire::field("validFrom", wire::text()), wire::optionalField("validTo", wire::text())},
      "One weekly working-hours line of a professional. `maxOverbooks` is null while its field is "
      "empty; `validTo` is left out for a rule without end.");
}

// Carries no id of its own. professionalRecordShape keeps these records in a map, so the map's key
// is what tells one entry from another.
WireType acceptedInsurerRecordShape() {
  return wire::record("AcceptedInsurerRecord", {wire::field("name", wire::text()),
                                                wire::optionalField("copay", wire::number()),
                                                wire::optionalField("notes", wire::text())});
}

// openTo lets keys that are not listed here travel with a value of any kind; without it the shape
// would not cover the stored fields the editor does not show. The professional's id goes beside
// the record, as the row's own `id` argument.
WireType professionalRecordShape() {
  return wire::record(
             "ProfessionalRecord",
             {wire::field("firstName", wire::text()), wire::field("lastName", wire::text()),
              wire::optionalField("licenseNational", wire::text()),
              wire::optionalField("licenseProvincial", wire::text()),
              wire::field("specialties", wire::listOf(wire::text())),
              wire::field("color", wire::text()), wire::field("onlineBooking", wire::boolean()),
              wire::field("active", wire::boolean()),
              wire::field("schedule", wire::listOf(scheduleRuleRecordShape())),
              wire::field("insurers", wire::mapOf(acceptedInsurerRecordShape())),
              wire::optionalField("notify",
                                  wire::record({wire::field("enabled", wire::boolean()),
                                                wire::optionalField("email", wire::text())}))},
             "A professional as its editor holds it: the stored document (without its id) with the "
             "edits. Fields the editor does not show travel back as they came.")
      .openTo(wire::value());
}

// Answers a bare id or null rather than a SaveAnswer, so there is no list of messages here: a
// refusal has to arrive as a thrown error.
Value createPractice(CommandContext& context, const practice::SetupRequest& request) {
  Store& store = context.store();
  std::optional<std::string> professionalId = practice::createPractice(store, request);
  // Runs only when the setup above returned. If that throws, for example because the practice
  // already exists, no holidays are seeded by this call.
  appointments::seedHolidays(store, context.now());
  // Null is also a success: the practice was created without a professional. The row declares its
  // result nullable for this case.
  return professionalId ? Value(*professionalId) : Value(nullptr);
}

// Wraps the texts in their order: one message "Falta el nombre" becomes {"messages": ["Falta el
// nombre"]}. An empty list would give {"messages": []}, which a page could read as a failed save,
// so the callers test for emptiness first.
Value messagesReply(const std::vector<std::string>& messages) {
  Array list;
  for (const std::string& message : messages) list.push_back(Value(message));
  return Value(Map{{"messages", Value(std::move(list))}});
}

// The linked user's e-mail lets a professional without one of its own get notices.
Value saveProfessional(CommandContext& context, const practice::ProfessionalSave& request) {
  Store& store = context.store();
  // Stays empty for a new professional and for one with no linked user. The save receives it
  // either way, so it has to accept an empty e-mail.
  std::string linkedUserEmail;
  // A new professional has no id yet, so there is nothing to look a linked user up by.
  if (request.id) {
    if (std::optional<identity::Member> user = identity::linkedUser(store, *request.id)) {
      linkedUserEmail = user->email;
    }
  }
  practice::ProfessionalSaveOutcome outcome =
      practice::saveProfessional(store, request, linkedUserEmail);
  // Messages are looked at before the id, since they mean nothing was written and the id then
  // names no saved professional. This outcome is a type of its own, not the SaveResult that
  // idReply takes, so the choice is made here.
  if (!outcome.messages.empty()) return messagesReply(outcome.messages);
  return Value(Map{{"id", Value(std::move(outcome.id))}});
}

// Shared by the insurer, appointment type and settings rows. saveProfessional has its own text.
constexpr char kSettingsAdminOnly[] =
    "Solo Administración cambia la configuración del consultorio.";
// Used for the id, for the form as a whole and for each of its fields, so the page gets the same
// text whichever of them is malformed.
constexpr char kBadInsurer[] = "Los datos de la obra social no son válidos.";
constexpr char kBadSettings[] = "Los datos del consultorio no son válidos.";

// The id is handed on untouched. Choosing between a new insurer and an edit, including the ""
// case, is left to practice::saveInsurer.
struct InsurerSave {
  std::optional<std::string> id;  // the stored insurer being edited; none (or "") for a new one
  practice::InsurerForm insurer;
};

// Unlike the insurer, the type stays a raw map with no field list. The table therefore does not
// look at its fields, and checking them falls to practice::saveAppointmentType.
struct TypeSave {
  std::optional<std::string> id;  // the stored type being edited; none (or "") for a new one
  Map type;                       // the whole record as edited
};

// Wraps the form so that the row has one argument, named `form`. There is no id, as the form is
// about the one practice.
struct SettingsSave {
  practice::PracticeSettingsForm form;
};

// {"messages": […]} when there is something to fix, else `written`.
Value saveReply(const std::vector<std::string>& messages, Value written) {
  // `written` is built by the caller before this test and is simply dropped when there are
  // messages. The explicit move matters: inside a conditional expression a parameter is not moved
  // implicitly, so it would be copied.
  return messages.empty() ? std::move(written) : messagesReply(messages);
}

// With no messages and id "a1" it answers {"id": "a1"}. With one message the id is ignored and
// only {"messages": [...]} goes out.
Value idReply(const practice::SaveResult& result) {
  return saveReply(result.messages, Map{{"id", Value(result.id)}});
}

// Each row's access keeps out those who are not administrators, so the lambdas below check no role
// themselves. They only pass on the store and the arguments.
void addAdministrationCommands(CommandTable& table) {
  using practice::InsurerForm;
  using practice::PracticeSettingsForm;

  // Blank texts may be left out; the flags are always sent.
  const std::vector<Arg<InsurerForm>> insurerFields = {
      Arg<InsurerForm>("name", &InsurerForm::name).optional().refusal(kBadInsurer),
      Arg<InsurerForm>("plans", &InsurerForm::plans).optional().refusal(kBadInsurer),
      Arg<InsurerForm>("requiresAuthorization", &InsurerForm::requiresAuthorization)
          .refusal(kBadInsurer),
      // Later flags: a caller that does not know them asks for none.
      Arg<InsurerForm>("requiresOrder", &InsurerForm::requiresOrder)
          .optional()
          .refusal(kBadInsurer),
      Arg<InsurerForm>("requiresToken", &InsurerForm::requiresToken)
          .optional()
          .refusal(kBadInsurer),
      Arg<InsurerForm>("requiresSignature", &InsurerForm::requiresSignature)
          .optional()
          .refusal(kBadInsurer),
      Arg<InsurerForm>("active", &InsurerForm::active).refusal(kBadInsurer)};
  table.add(Row<InsurerSave>{
      .name = "saveInsurer",
      .result = saveAnswerShape(),
      .access = Access::admin(kSettingsAdminOnly),
      .args = {Arg<InsurerSave>("id", &InsurerSave::id).refusal(kBadInsurer),
               Arg<InsurerSave>("insurer", &InsurerSave::insurer, insurerFields)
                   .shape(insurerFormShape())
                   .refusal(kBadInsurer)},
      .run =
          [](CommandContext& call, const InsurerSave& save) {
            return idReply(practice::saveInsurer(call.store(), save.id, save.insurer));
          },
  });

  // The id and the record share one refusal text, taken from the practice module instead of being
  // defined here.
  table.add(Row<TypeSave>{
      .name = "saveAppointmentType",
      .result = saveAnswerShape(),
      .access = Access::admin(kSettingsAdminOnly),
      .args = {Arg<TypeSave>("id", &TypeSave::id).refusal(practice::kBadTypeMessage),
               Arg<TypeSave>("type", &TypeSave::type).refusal(practice::kBadTypeMessage)},
      .run =
          [](CommandContext& call, const TypeSave& save) {
            return idReply(practice::saveAppointmentType(call.store(), save.id, save.type));
          },
  });

  // The five texts may be missing, but `soloProfesional` may not: a flag left out could not be
  // told from one switched off.
  const std::vector<Arg<PracticeSettingsForm>> settingsFields = {
      Arg<PracticeSettingsForm>("name", &PracticeSettingsForm::name)
          .optional()
          .refusal(kBadSettings),
      Arg<PracticeSettingsForm>("address", &PracticeSettingsForm::address)
          .optional()
          .refusal(kBadSettings),
      Arg<PracticeSettingsForm>("mapsUrl", &PracticeSettingsForm::mapsUrl)
          .optional()
          .refusal(kBadSettings),
      Arg<PracticeSettingsForm>("phone", &PracticeSettingsForm::phone)
          .optional()
          .refusal(kBadSettings),
      Arg<PracticeSettingsForm>("email", &PracticeSettingsForm::email)
          .optional()
          .refusal(kBadSettings),
      Arg<PracticeSettingsForm>("soloProfesional", &PracticeSettingsForm::soloProfesional)
          .refusal(kBadSettings),
      Arg<PracticeSettingsForm>("idleSignOutMinutes", &PracticeSettingsForm::idleSignOutMinutes)
          .refusal(kBadSettings),
      Arg<PracticeSettingsForm>("confirmationHours", &PracticeSettingsForm::confirmationHours)
          .refusal(kBadSettings),
      Arg<PracticeSettingsForm>("settingsAsRead", &PracticeSettingsForm::settingsAsRead)
          .refusal(kBadSettings)};
  table.add(Row<SettingsSave>{
      .name = "savePracticeSettings",
      .result = saveReplyShape(wire::record({wire::field("saved", wire::boolean())})),
      .access = Access::admin(kSettingsAdminOnly),
      .args = {Arg<SettingsSave>("form", &SettingsSave::form, settingsFields)
                   .shape(practiceSettingsFormShape())
                   .refusal(kBadSettings)},
      .run =
          [](CommandContext& call, const SettingsSave& save) {
            // savePracticeSettings returns the bare list of messages, not a SaveResult, so it goes
            // to saveReply directly. An empty list yields {"saved": true}.
            return saveReply(practice::savePracticeSettings(call.store(), save.form),
                             Map{{"saved", Value(true)}});
          },
  });
}

}  // namespace

// The only function here visible outside, through which the table gets these commands. The names
// given to the rows and arguments are what the page sends, so changing one breaks its callers.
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
  // No field is required at this level, because whether the professional counts at all depends on
  // `solo`, which a field list cannot see.
  const std::vector<Arg<ProfessionalForm>> professionalFields = {
      Arg<ProfessionalForm>("firstName", &ProfessionalForm::firstName).optional(),
      Arg<ProfessionalForm>("lastName", &ProfessionalForm::lastName).optional(),
      Arg<ProfessionalForm>("specialty", &ProfessionalForm::specialty).optional(),
      Arg<ProfessionalForm>("licenseNational", &ProfessionalForm::licenseNational).optional()};

  // `solo` and `catalog` fill members with other names, workingAlone and starterCatalog. The
  // binding is by member pointer, so the members can be renamed without touching the wire.
  table.add(Row<SetupRequest>{
      .name = "createPractice",
      .result = wire::nullable(wire::text()),
      .access = Access::anyone(),
      .args = {Arg<SetupRequest>("practice", &SetupRequest::practice, practiceFields)
                   .shape(practiceFormShape())
                   .optional(),
               {"solo", &SetupRequest::workingAlone},
               {"catalog", &SetupRequest::starterCatalog},
               // Read only when working alone.
               Arg<SetupRequest>("professional", &SetupRequest::professional, professionalFields)
                   .shape(professionalFormShape())
                   .optional()},
      .run = createPractice,
  });

  using practice::ProfessionalSave;
  // The id's refusal names its own code, "not-found", so a malformed id is answered as a
  // professional that does not exist. The record has a shape but no field list, so it reaches the
  // save whole, unlisted keys included.
  table.add(Row<ProfessionalSave>{
      .name = "saveProfessional",
      .result = saveAnswerShape(),
      .access = Access::admin("Solo Administración maneja los profesionales."),
      // An id that is not a text names no professional.
      .args = {Arg<ProfessionalSave>("id", &ProfessionalSave::id)
                   .refusal("not-found", practice::kNoSuchProfessionalMessage),
               Arg<ProfessionalSave>("professional", &ProfessionalSave::professional)
                   .shape(professionalRecordShape())
                   .refusal(practice::kBadProfessionalMessage)},
      .run = saveProfessional,
  });

  // Without this call the insurer, appointment type and settings saves would be missing from the
  // table.
  addAdministrationCommands(table);
}

}  // namespace quelvo::app
