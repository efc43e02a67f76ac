// The appointment book's rows of the command table: availability, booking and cancellation,
// the status change, patient search and registration, the patient's card, and the notices, all
// for a signed-in active member, with the afternoon round of notices (a day's list and the mark of
// each one sent). Each request reads the clock once; that reading is its "now". Correcting a
// patient answers either {"messages": [...], "fields": [...]} (what to fix; nothing written) or
// the stored patient; a quick registration is checked the same way before it is sent.
#include <optional>
#include <string>
#include <vector>

#include "core/activity/activity_recorder.h"
#include "core/app/commands.h"
#include "core/app/wire_records.h"
#include "core/appointments/availability.h"
#include "core/appointments/booking.h"
#include "core/appointments/booking_context.h"
#include "core/appointments/coverage.h"
#include "core/appointments/notice_panel.h"
#include "core/appointments/notice_round.h"
#include "core/appointments/patient_card.h"
#include "core/appointments/patients.h"
#include "core/appointments/records.h"
#include "core/appointments/status_change.h"
#include "core/base/store_error.h"
#include "core/identity/reach.h"
#include "core/locale/practice_time.h"
#include "core/store/store_refs.h"

namespace quelvo::app {
namespace {

// Each patient promises only `id`; openTo lets the record's other fields through without listing
// them here. Unlike the activity record's `more`, which is a boolean, this one is a count.
WireType patientSearchShape() {
  return wire::record(
      "PatientSearch",
      {wire::field("mode", wire::literals({"empty", "dni", "name"})),
       wire::field(
           "patients",
           wire::listOf(wire::record({wire::field("id", wire::text())}).openTo(wire::value()))),
       wire::optionalField("newPatientDni", wire::text()),
       wire::optionalField(
           "message", wire::text(),
           "Nothing found, or a DNI of the wrong length: the words to show by the search."),
       wire::optionalField("more", wire::number(),
                           "How many more patients matched a name search than it lists.")});
}

// Only `id` and `next` are sure to have a value. The rest may be null, so a screen has to be ready
// to show a row without a time, a professional or a status.
WireType patientAppointmentRowShape() {
  return wire::record(
      "PatientAppointmentRow",
      {wire::field("id", wire::text()), wire::field("startsAt", wire::nullable(wire::timestamp())),
       wire::field("endsAt", wire::nullable(wire::timestamp())),
       wire::field("localDate", wire::nullable(wire::text())),
       wire::field("professionalId", wire::nullable(wire::text())),
       wire::field("professionalName", wire::nullable(wire::text())),
       wire::field("typeName", wire::nullable(wire::text())),
       wire::field("status", wire::nullable(wire::text())),
       wire::field("isOverbook", wire::nullable(wire::boolean())),
       wire::field("reason", wire::nullable(wire::text())),
       wire::field("cancelReason", wire::nullable(wire::text())),
       wire::field("movedTo", wire::nullable(wire::text()),
                   "A moved appointment: the id of the one that took its place."),
       wire::field("next", wire::boolean(),
                   "The earliest appointment still to come that is not cancelled.")},
      "One of the patient's appointments as the card lists it.");
}

// `canEdit` and `ownOnly` depend on who asks, so a card answered to one member must not be kept
// and shown to another.
WireType patientCardDataShape() {
  return wire::record(
      "PatientCardData",
      {wire::field("patient",
                   wire::record({wire::field("id", wire::text())}).openTo(wire::value())),
       wire::field("phoneNote", wire::nullable(wire::text()),
                   "Why WhatsApp and SMS cannot reach the stored phone (a landline, a number that "
                   "does not exist)."),
       wire::field("canEdit", wire::boolean(),
                   "Whether the person may correct the patient's data."),
       wire::field("ownOnly", wire::boolean(),
                   "Only the person's own appointments are listed (a professional's)."),
       wire::field("appointments", wire::listOf(patientAppointmentRowShape()), "Newest first.")});
}

// Shared by checkPatientForm, which answers just this, and updatePatient, which answers either
// this or the stored patient.
WireType patientFormProblemsShape() {
  // These eight names are the same as the arguments in correctedFields below, so a field added to
  // the form has to be added in both places. `dni` is not among them: a correction takes it as a
  // separate argument, outside the form.
  const WireType field =
      wire::named("PatientField",
                  wire::literals({"firstName", "lastName", "phone", "email", "insurerId", "plan",
                                  "memberNumber", "whatsappConsent"}),
                  "A field of the patient's form, as the card and the quick registration name it.");
  return wire::record(
      "PatientFormProblems",
      {wire::field("messages", wire::listOf(wire::text())),
       wire::field("fields", wire::listOf(field))},
      "What keeps a patient's form from being stored, each message with the form's field it is "
      "about.");
}

// Used in three places: the `sent` list of a notice, and the answers of markNoticeSent and
// removeNoticeMark. `removable` is worked out for the person asking, so it can differ between two
// members looking at the same mark.
WireType noticeMarkShape() {
  return wire::record(
      "NoticeMark",
      {wire::field("id", wire::text()), wire::field("kind", wire::text()),
       wire::field("channel", wire::text()), wire::field("at", wire::timestamp()),
       wire::field("byUid", wire::text()), wire::field("byName", wire::text()),
       wire::field("label", wire::text()), wire::field("removable", wire::boolean())},
      "A notice already sent, as the core writes it, with the line that shows it and whether the "
      "person asking may take it back (\"Quitar marca\": its author or Administración).");
}

// Answers appointmentNotice by itself and is also the base of noticeRowShape, so a field added
// here reaches the afternoon round too. Each link is optional: one that is absent means that
// channel has no button, and `notes` tells why for the phone's.
WireType noticeTextShape() {
  return wire::record(
      "NoticeText",
      {wire::field("kind", wire::text()), wire::field("subject", wire::text()),
       wire::field("text", wire::text()),
       wire::field("links", wire::record({wire::optionalField("mail", wire::text()),
                                          wire::optionalField("whatsapp", wire::text()),
                                          wire::optionalField("sms", wire::text())})),
       wire::field("notes", wire::listOf(wire::text()),
                   "Why a phone's buttons are missing (a landline, a number that does not exist, "
                   "no consent)."),
       wire::field("closed", wire::nullable(wire::text()),
                   "The name of the closed day the appointment falls on (its notice is then the "
                   "cancellation)."),
       wire::field(
           "blocked", wire::nullable(wire::text()),
           "\"Agenda bloqueada: {reason}\" when a block of the professional covers it (the same)."),
       wire::field("sent", wire::listOf(noticeMarkShape()))});
}

// extending adds the fields of noticeTextShape to the ones listed here, so a row brings its text,
// links and sent marks with it and the screen need not ask for each notice separately.
WireType noticeRowShape() {
  return wire::record(
             "NoticeRow",
             {wire::field("id", wire::text()), wire::field("startsAt", wire::timestamp()),
              wire::field("endsAt", wire::timestamp()), wire::field("time", wire::text()),
              wire::field("professionalId", wire::text()),
              wire::field("typeId", wire::nullable(wire::text())),
              wire::field("patientName", wire::text()),
              wire::field("professionalName", wire::text()),
              wire::field("phone", wire::nullable(wire::text())),
              wire::field("status", wire::text()), wire::field("cancelled", wire::boolean()),
              wire::field("reply", wire::nullable(wire::text()),
                          "\"Confirmó\", \"Canceló\", or null when the patient has not answered."),
              wire::field("unconfirmed", wire::boolean(),
                          "Unanswered past the practice's point for asking a confirmation."),
              wire::field("note", wire::nullable(wire::text())),
              wire::field("missing", wire::nullable(wire::text())),
              wire::field("done", wire::boolean())},
             "One appointment of the afternoon round, with its notice already written by the core.")
      .extending(noticeTextShape());
}

// Compare `done` with `total`, not with the number of rows. With five rows, one of them cancelled
// by the patient, and three notices sent, `total` is 4 and `done` is 3: one notice is still owed,
// though two rows have none sent.
WireType noticeListResultShape() {
  return wire::record(
      "NoticeListResult",
      {wire::field("date", wire::text()),
       wire::field("closed", wire::nullable(wire::text()),
                   "The day's name when the practice closed it."),
       wire::field(
           "total", wire::number(),
           "The rows that owe a notice (a patient's own cancellation does not), and those sent."),
       wire::field("done", wire::number()),
       wire::field("unconfirmed", wire::number(),
                   "Rows still unanswered past the practice's point for asking a confirmation."),
       wire::field("confirmationHours", wire::number(),
                   "\"Pedir confirmación hasta … horas antes\"; 0 when not asked for."),
       wire::field("rows", wire::listOf(noticeRowShape()))});
}

// What is still missing comes back as part of a normal answer, not as a refusal, so the screen can
// store what the patient brought and show what is left to ask for.
WireType coverageAnswerShape() {
  return wire::record(
      "CoverageAnswer",
      {wire::field("appointmentId", wire::text()), wire::field("needs", coverageNeedsShape()),
       wire::field("missing", wire::listOf(coverageItemShape()))});
}

struct AppointmentArgs {
  std::string appointmentId;
};

// `status` is just a text at this point. Nothing in the row compares it with the statuses that
// exist; that is left to changeAppointmentStatus.
struct StatusArgs {
  std::string appointmentId;
  std::string status;
};

struct PatientArgs {
  std::string dni;
};

// The DNI travels apart from the form because it says which patient to correct and is not one of
// the fields being corrected.
struct PatientUpdateArgs {
  std::string dni;
  appointments::PatientForm patient;  // its `dni` comes from the argument above
};

struct DayArgs {
  std::string date;
};

struct RoundArgs {
  std::optional<std::string> date;  // the next working day when left out
  // The appointments of a block or a closed day, whatever their days; `date` is then not read.
  std::optional<Array> appointmentIds;
};

struct SearchArgs {
  std::string text;  // as typed in "DNI o apellido"; nothing typed when left out
};

// For values that cannot be read as their field's type. A blank or unsuitable value that can be
// read is reported through messagesReply instead, beside its field.
constexpr char kBadPatient[] = "Los datos del paciente no son válidos.";
constexpr char kBadNotice[] = "Los datos del aviso no son válidos.";

// The stored appointment `appointmentId`, or null when there is none (the command then answers
// its own "not found").
DocumentPtr storedAppointment(CommandContext& call, std::string_view appointmentId) {
  // The id comes straight from the call, so its form is checked before it is joined into a path. A
  // text that cannot be a document id gives the same null as an id nobody has.
  if (!isDocumentId(appointmentId)) return nullptr;
  return call.store().get(documentPath(appointments::kAppointments, appointmentId));
}

// Refuses an appointment the caller may not change: a professional's own only.
void checkChanges(CommandContext& call, std::string_view appointmentId) {
  // Has to run before the change it guards, as it answers nothing and stops the command only by
  // throwing.
  const DocumentPtr appointment = storedAppointment(call, appointmentId);
  // A missing appointment passes quietly, so whatever is called after this check must itself
  // handle an id that does not exist.
  if (appointment == nullptr) return;
  // The professional is read from the stored appointment and not from the call, so a request
  // cannot choose whose appointment it is judged as.
  appointments::assertCanManageAppointments(
      call.caller(), appointments::storedText(*appointment, "professionalId"));
}

// Refuses an appointment the caller may not see.
void checkSees(CommandContext& call, std::string_view appointmentId) {
  // Same pattern as checkChanges but for reading: it asks whether the appointment is within the
  // person's reach, not whether they may manage it. Keep the two apart, since seeing an
  // appointment and changing it follow different rules.
  const DocumentPtr appointment = storedAppointment(call, appointmentId);
  if (appointment == nullptr) return;
  // Reach is built from the store and the caller, then applied to the whole document, so it can
  // weigh more than the professional's id.
  if (!identity::Reach::of(call.store(), call.caller()).seesAppointment(*appointment)) {
    throw StoreError("permission-denied", appointments::kNotYourAppointmentMessage);
  }
}

// {"messages": [...], "fields": [...]}: each message with, at the same place, the form's field
// it is about, so the screen shows it beside that field.
Value messagesReply(const std::vector<appointments::FormProblem>& problems) {
  // Both lists are filled in the same pass, one element each per problem, which keeps them the
  // same length. Problems with the phone and then the email give two messages and the fields
  // "phone" and "email", so messages[1] belongs to fields[1]. With no problems both lists are
  // empty, which checkPatientForm uses to say the form is fine.
  Array messages;
  Array fields;
  for (const appointments::FormProblem& problem : problems) {
    messages.emplace_back(problem.message);
    fields.emplace_back(problem.field);
  }
  return Map{{"messages", std::move(messages)}, {"fields", std::move(fields)}};
}

// Has two normal endings, the problems or the stored patient, and the row's oneOf declares both.
// Being refused is a third way out, by an exception from the call below.
Value updatePatient(CommandContext& call, const PatientUpdateArgs& args) {
  appointments::PatientForm form = args.patient;
  // The form's arguments have no `dni`, so without this line the correction would reach
  // appointments::updatePatient with no patient named.
  form.dni = args.dni;
  appointments::PatientUpdateOutcome outcome =
      appointments::updatePatient(StoreRefs(call.store()), call.caller(), form, call.now());
  // Problems are looked at first: when there are any, nothing was written and outcome.record is
  // not to be used.
  if (!outcome.messages.empty()) return messagesReply(outcome.messages);
  // The move is needed to avoid a copy: the record is a member of a local, and the language does
  // not move those by itself on return.
  return std::move(outcome.record);
}

// A day's free starts and the next day with room are asked the same way.
std::vector<Arg<appointments::AvailabilityRequest>> availabilityArgs() {
  using appointments::AvailabilityRequest;
  // Two rows call this, so getAvailability and nextAvailableDay cannot drift apart in what they
  // accept. An unreadable typeId is refused with kBadAvailabilityLength, not with the message of
  // the first two, and durationMin sets no refusal of its own.
  return {Arg<AvailabilityRequest>("professionalId", &AvailabilityRequest::professionalId)
              .refusal(appointments::kBadAvailabilityRequest),
          Arg<AvailabilityRequest>("date", &AvailabilityRequest::date)
              .refusal(appointments::kBadAvailabilityRequest),
          Arg<AvailabilityRequest>("typeId", &AvailabilityRequest::typeId)
              .refusal(appointments::kBadAvailabilityLength),
          {"durationMin", &AvailabilityRequest::durationMin}};
}

}  // namespace

// Every row here asks for Access::member(), so the table only makes sure an active member is
// signed in. Any narrower rule, such as a professional's own appointments, is applied inside
// `run`: by checkChanges or checkSees, or by the function that receives call.caller(). A new row
// that touches one person's data has to do one or the other.
void addAppointmentCommands(CommandTable& table) {
  using appointments::AvailabilityRequest;
  using appointments::BookingRequest;
  using appointments::CancelRequest;
  using appointments::MoveRequest;
  using appointments::PatientForm;
  using appointments::SampleNoticeForm;

  // `slots` is part of each answer, possibly as an empty list, while `closedReason` may be absent,
  // so a screen should not count on a reason when there are no starts.
  table.add(Row<AvailabilityRequest>{
      .name = "getAvailability",
      .result = wire::record({wire::field("slots", wire::listOf(wire::text())),
                              wire::optionalField("closedReason", wire::text())}),
      .access = Access::member(),
      .args = availabilityArgs(),
      .run =
          [](CommandContext& call, const AvailabilityRequest& request) {
            // The caller is not passed, so the free starts are the same whoever asks. The time is,
            // so the answer depends on the moment of the request as well as on the day.
            return appointments::getAvailability(StoreRefs(call.store()), request, call.now());
          },
  });
  // Only the three required fields are checked here; booking checks the others at their own
  // steps, after who may book and the time.
  table.add(Row<BookingRequest>{
      .name = "bookAppointment",
      .result = wire::record(
          {wire::field("appointmentId", wire::text()), wire::field("publicToken", wire::text())}),
      .access = Access::member(),
      .args = {Arg<BookingRequest>("professionalId", &BookingRequest::professionalId)
                   .refusal(appointments::kBookingMissingData),
               Arg<BookingRequest>("patientDni", &BookingRequest::patientDni)
                   .refusal(appointments::kBookingMissingData),
               Arg<BookingRequest>("startsAt", &BookingRequest::startsAt)
                   .refusal(appointments::kBookingMissingData),
               {"typeId", &BookingRequest::typeId},
               {"durationMin", &BookingRequest::durationMin},
               {"isOverbook", &BookingRequest::isOverbook},
               {"reason", &BookingRequest::reason},
               {"source", &BookingRequest::source}},
      .run =
          [](CommandContext& call, const BookingRequest& request) {
            // Who may book is decided inside, which is why the caller goes along. The clock
            // reading is the request's single one, so the checks made on the way all compare with
            // the same instant.
            return appointments::bookAppointment(StoreRefs(call.store()), call.caller(), request,
                                                 call.now());
          },
  });
  // `reason` and `byPatient` are listed without a refusal of their own; only the appointment's id
  // has words for being missing or unreadable.
  table.add(Row<CancelRequest>{
      .name = "cancelAppointment",
      .result = wire::null(),
      .access = Access::member(),
      .args = {Arg<CancelRequest>("appointmentId", &CancelRequest::appointmentId)
                   .refusal(appointments::kNoAppointmentMessage),
               {"reason", &CancelRequest::reason},
               {"byPatient", &CancelRequest::byPatient}},
      .run =
          [](CommandContext& call, const CancelRequest& request) {
            // No checkChanges comes before this call, unlike in the status change below: the whole
            // caller is handed over, not just a uid, so the decision is taken inside.
            return appointments::cancelAppointment(StoreRefs(call.store()), call.caller(), request);
          },
  });
  // Takes two steps, the permission and then the change, because the function that makes the
  // change is not told the caller's role.
  table.add(Row<StatusArgs>{
      .name = "changeAppointmentStatus",
      .result = wire::null(),
      .access = Access::member(),
      .args =
          {Arg<StatusArgs>("appointmentId", &StatusArgs::appointmentId)
               .refusal(appointments::kNoAppointmentMessage),
           Arg<StatusArgs>("status", &StatusArgs::status).refusal(appointments::kBadStatusMessage)},
      .run =
          [](CommandContext& call, const StatusArgs& args) {
            // Must stay first. The next call receives only the caller's uid, so without this line
            // a professional could change the status of a colleague's appointment.
            checkChanges(call, args.appointmentId);
            // The clock's instant is turned into the practice's own date, since the two can fall
            // on different days. In a zone three hours behind UTC, 01:30 UTC on the 10th is still
            // 22:30 on the 9th, and the 9th is the date that counts.
            return appointments::changeAppointmentStatus(StoreRefs(call.store()), call.caller().uid,
                                                         args.appointmentId, args.status,
                                                         locale::todayInPractice(call.now()));
          },
  });
  // The order, voucher, token and authorization of a visit, on arrival or later.
  using appointments::CoverageRequest;
  // The five coverage fields are optional, so a visit can be completed in parts, for example the
  // order on arrival and the authorization later. The refusal on each is for a value that was sent
  // but cannot be read, not for one left out.
  table.add(Row<CoverageRequest>{
      .name = "recordCoverage",
      .result = coverageAnswerShape(),
      .access = Access::member(),
      .args = {Arg<CoverageRequest>("appointmentId", &CoverageRequest::appointmentId)
                   .refusal(appointments::kNoAppointmentMessage),
               Arg<CoverageRequest>("orderNumber", &CoverageRequest::orderNumber)
                   .optional()
                   .refusal(appointments::kBadCoverageMessage),
               Arg<CoverageRequest>("token", &CoverageRequest::token)
                   .optional()
                   .refusal(appointments::kBadCoverageMessage),
               Arg<CoverageRequest>("authorization", &CoverageRequest::authorization)
                   .optional()
                   .refusal(appointments::kBadCoverageMessage),
               Arg<CoverageRequest>("memberNumber", &CoverageRequest::memberNumber)
                   .optional()
                   .refusal(appointments::kBadCoverageMessage),
               Arg<CoverageRequest>("plan", &CoverageRequest::plan)
                   .optional()
                   .refusal(appointments::kBadCoverageMessage)},
      .run =
          [](CommandContext& call, const CoverageRequest& request) {
            // Takes the practice's date, as the status change does, and not the instant. The
            // caller is passed because there is no permission check in this row.
            return appointments::recordCoverage(StoreRefs(call.store()), call.caller(), request,
                                                locale::todayInPractice(call.now()));
          },
  });
  // A search with no text is a valid request and not an error: `text` then stays empty, and the
  // answer's `mode` has a value for it.
  table.add(Row<SearchArgs>{
      .name = "searchPatients",
      .result = patientSearchShape(),
      .access = Access::member(),
      .args = {Arg<SearchArgs>("text", &SearchArgs::text)
                   .optional()
                   .refusal("La búsqueda no es válida.")},
      .run =
          [](CommandContext& call, const SearchArgs& args) {
            // Built once, before the search, and then asked about one patient after another, so
            // the person's reach is not worked out again for each candidate.
            const identity::Reach reach = identity::Reach::of(call.store(), call.caller());
            Store& store = call.store();
            // The filter goes into the search and is not applied to its answer, so patients
            // outside the person's reach can be left out before the list is cut and `more` is
            // counted. The lambda holds references to `reach` and `store`, which are locals of
            // this run, so it must not be kept after the call returns.
            return appointments::searchPatients(
                StoreRefs(store), args.text,
                [&](std::string_view dni) { return reach.seesPatient(store, dni); });
          },
  });
  // The card's form (and the check of a quick registration's): blank names come back as
  // messages, not as a refusal of the call.
  const std::vector<Arg<PatientForm>> correctedFields = {
      Arg<PatientForm>("firstName", &PatientForm::firstName).optional().refusal(kBadPatient),
      Arg<PatientForm>("lastName", &PatientForm::lastName).optional().refusal(kBadPatient),
      Arg<PatientForm>("phone", &PatientForm::phone).optional().refusal(kBadPatient),
      Arg<PatientForm>("email", &PatientForm::email).optional().refusal(kBadPatient),
      Arg<PatientForm>("insurerId", &PatientForm::insurerId).optional().refusal(kBadPatient),
      Arg<PatientForm>("plan", &PatientForm::plan).optional().refusal(kBadPatient),
      Arg<PatientForm>("memberNumber", &PatientForm::memberNumber).optional().refusal(kBadPatient),
      Arg<PatientForm>("whatsappConsent", &PatientForm::whatsappConsent)
          .optional()
          .refusal(kBadPatient)};
  // A registration needs the DNI and both names; the rest as the card takes it.
  std::vector<Arg<PatientForm>> registrationFields = {
      Arg<PatientForm>("dni", &PatientForm::dni).refusal(appointments::kBadDniMessage),
      Arg<PatientForm>("firstName", &PatientForm::firstName)
          .refusal(appointments::kPatientNamesMessage),
      Arg<PatientForm>("lastName", &PatientForm::lastName)
          .refusal(appointments::kPatientNamesMessage)};
  // The + 2 skips correctedFields' firstName and lastName, which are already above in their
  // required form. Three required fields and the remaining six make nine arguments. The number
  // depends on the names being the first two there: a field placed before them would bring
  // lastName in a second time, as optional.
  registrationFields.insert(registrationFields.end(), correctedFields.begin() + 2,
                            correctedFields.end());
  // registrationFields is moved because this is its last use. correctedFields is copied instead,
  // as two more rows below still need it.
  table.add(Row<PatientForm>{
      .name = "registerPatient",
      .result = wire::record({wire::field("id", wire::text())}).openTo(wire::value()),
      .access = Access::member(),
      .args = std::move(registrationFields),
      .run =
          [](CommandContext& call, const PatientForm& form) {
            // Neither the caller nor the clock is passed, so registering a patient does not depend
            // on which member does it or when.
            return appointments::registerPatient(StoreRefs(call.store()), form);
          },
  });
  // The quick registration's form before it is sent: {"messages", "fields"} as a correction
  // answers them, both empty when it can be registered; nothing is written.
  table.add(Row<PatientForm>{
      .name = "checkPatientForm",
      .result = patientFormProblemsShape(),
      .access = Access::member(),
      .args = correctedFields,
      .run =
          [](CommandContext& call, const PatientForm& form) {
            // The DNI is not among this row's arguments, so an answer with no problems speaks for
            // the rest of the form and not for the number. Going through messagesReply gives the
            // screen one format to read for a check and for a correction.
            return messagesReply(appointments::patientFormProblems(StoreRefs(call.store()), form));
          },
  });
  // The two possible answers have no mark to tell them apart, so a reader goes by the keys:
  // `messages` and `fields` for a form to fix, `id` for the stored patient. The `patient` argument
  // is itself a record, read with the same correctedFields as the check.
  table.add(Row<PatientUpdateArgs>{
      .name = "updatePatient",
      .result =
          wire::oneOf({patientFormProblemsShape(),
                       wire::record({wire::field("id", wire::text())}).openTo(wire::value())}),
      .access = Access::member(),
      // A DNI that is not a text names no patient.
      .args = {Arg<PatientUpdateArgs>("dni", &PatientUpdateArgs::dni)
                   .refusal("not-found", appointments::kNoPatientMessage),
               Arg<PatientUpdateArgs>("patient", &PatientUpdateArgs::patient, correctedFields)
                   .refusal(kBadPatient)},
      .run = updatePatient,
  });
  // Although it only reads, this command leaves a trace in the activity record, so calling it in
  // the background, with nobody opening a card, would add false visits.
  table.add(Row<PatientArgs>{
      .name = "patientAppointments",
      .result = patientCardDataShape(),
      .access = Access::member(),
      .args = {Arg<PatientArgs>("dni", &PatientArgs::dni)
                   .refusal("not-found", appointments::kNoPatientMessage)},
      // Opening a patient's card (or choosing them for a booking) shows their data: recorded.
      .run =
          [](CommandContext& call, const PatientArgs& args) {
            // The card is read before anything is noted. If this throws, for an unknown patient or
            // one the person may not see, the lines below do not run and no visit is recorded.
            Value card = appointments::patientAppointments(StoreRefs(call.store()), call.caller(),
                                                           args.dni, call.now());
            activity::Activity viewed;
            viewed.action = "patient.view";
            // The path says which record was opened, while `patientDni` below says whom it is
            // about. Both are set because the activity record is filtered by patient through the
            // DNI and not by reading paths.
            viewed.record = documentPath(appointments::kPatients, args.dni);
            viewed.patientDni = args.dni;
            // A read makes no commit for the note to travel with. Inside a command's scope it
            // waits for the next commit, and if none comes it is committed alone when the scope
            // ends.
            activity::record(call.store(), std::move(viewed));
            return card;
          },
  });
  table.add(Row<AppointmentArgs>{
      .name = "appointmentNotice",
      .result = noticeTextShape(),
      .access = Access::member(),
      .args = {Arg<AppointmentArgs>("appointmentId", &AppointmentArgs::appointmentId)
                   .refusal(appointments::kNoAppointmentMessage)},
      .run =
          [](CommandContext& call, const AppointmentArgs& args) {
            // Comes before the notice is written, because its text and links carry the patient's
            // data. An id that does not exist passes here and is left to the next call.
            checkSees(call, args.appointmentId);
            // The caller goes along because each mark in `sent` says whether this person may take
            // it back.
            return appointments::appointmentNotice(StoreRefs(call.store()), args.appointmentId,
                                                   call.now(), &call.caller());
          },
  });
  // All four fields are optional, so the sample can be asked for while the practice's form is
  // still half filled in.
  table.add(Row<SampleNoticeForm>{
      .name = "sampleNotice",
      .result =
          wire::record({wire::field("subject", wire::text()), wire::field("text", wire::text()),
                        wire::field("mapLink", wire::nullable(wire::text()))}),
      .access = Access::member(),
      .args =
          {Arg<SampleNoticeForm>("name", &SampleNoticeForm::name).optional().refusal(kBadNotice),
           Arg<SampleNoticeForm>("address", &SampleNoticeForm::address)
               .optional()
               .refusal(kBadNotice),
           Arg<SampleNoticeForm>("mapsUrl", &SampleNoticeForm::mapsUrl)
               .optional()
               .refusal(kBadNotice),
           Arg<SampleNoticeForm>("phone", &SampleNoticeForm::phone).optional().refusal(kBadNotice)},
      .run =
          [](CommandContext& call, const SampleNoticeForm& form) {
            // Works from the form and the clock alone, without the store, so it shows what is
            // typed on the screen even if it has not been saved.
            return appointments::sampleNotice(form, call.now());
          },
  });
  // One command for two questions, a day's round or a given set of appointments. `appointmentIds`
  // is stored as a plain Array, which does not say what it holds, so the row declares with shape
  // that its elements are texts.
  table.add(Row<RoundArgs>{
      .name = "noticeList",
      .result = noticeListResultShape(),
      .access = Access::member(),
      .args = {Arg<RoundArgs>("date", &RoundArgs::date)
                   .optional()
                   .refusal(appointments::kBadRoundDateMessage),
               Arg<RoundArgs>("appointmentIds", &RoundArgs::appointmentIds)
                   .shape(wire::listOf(wire::text()))
                   .optional()
                   .refusal(appointments::kBadRoundAppointmentsMessage)},
      .run =
          [](CommandContext& call, const RoundArgs& args) {
            // Tests whether the list was sent, not whether it has elements. An empty list still
            // goes to noticeListFor and does not fall back to a whole day's round.
            if (args.appointmentIds) {
              return appointments::noticeListFor(StoreRefs(call.store()), call.caller(),
                                                 *args.appointmentIds, call.now());
            }
            // The date is passed on while still optional, so choosing the next working day happens
            // inside, from the same clock reading.
            return appointments::noticeList(StoreRefs(call.store()), call.caller(), args.date,
                                            call.now());
          },
  });
  using appointments::NoticeMarkRequest;
  // Answers a list of marks and not just the new one, so the screen can replace what it shows
  // without asking for the notice again.
  table.add(Row<NoticeMarkRequest>{
      .name = "markNoticeSent",
      .result = wire::listOf(noticeMarkShape()),
      .access = Access::member(),
      .args = {Arg<NoticeMarkRequest>("appointmentId", &NoticeMarkRequest::appointmentId)
                   .refusal(appointments::kNoAppointmentMessage),
               Arg<NoticeMarkRequest>("kind", &NoticeMarkRequest::kind)
                   .refusal(appointments::kBadNoticeMarkMessage),
               Arg<NoticeMarkRequest>("channel", &NoticeMarkRequest::channel)
                   .refusal(appointments::kBadNoticeMarkMessage)},
      .run =
          [](CommandContext& call, const NoticeMarkRequest& request) {
            // A mark keeps who sent the notice and when. Both come from the session and the
            // request's clock and are not arguments, so a caller cannot sign a mark with another
            // name or hour.
            return appointments::markNoticeSent(StoreRefs(call.store()), call.caller(), request,
                                                call.now());
          },
  });
  using appointments::NoticeUnmarkRequest;
  // An unreadable `markId` is refused as not-found, the same as a mark that is not there, while a
  // bad appointment id keeps its own message.
  table.add(Row<NoticeUnmarkRequest>{
      .name = "removeNoticeMark",
      .result = wire::listOf(noticeMarkShape()),
      .access = Access::member(),
      .args = {Arg<NoticeUnmarkRequest>("appointmentId", &NoticeUnmarkRequest::appointmentId)
                   .refusal(appointments::kNoAppointmentMessage),
               Arg<NoticeUnmarkRequest>("markId", &NoticeUnmarkRequest::markId)
                   .refusal("not-found", appointments::kNoSuchMarkMessage)},
      .run =
          [](CommandContext& call, const NoticeUnmarkRequest& request) {
            // The caller decides the outcome here, as a mark may be taken back by its author or by
            // an administrator. The marks come back in the same form as from markNoticeSent.
            return appointments::removeNoticeMark(StoreRefs(call.store()), call.caller(), request,
                                                  call.now());
          },
  });
  // The agenda's band on a day the practice does not open: {date, name} (name null when open).
  table.add(Row<DayArgs>{
      .name = "closedDay",
      .result = wire::record(
          {wire::field("date", wire::text()), wire::field("name", wire::nullable(wire::text()))}),
      .access = Access::member(),
      .args = {Arg<DayArgs>("date", &DayArgs::date).refusal(appointments::kBadRoundDateMessage)},
      .run = [](CommandContext& call, const DayArgs& args) -> Value {
        // The argument's own refusal covers a date that is missing or not a text; this covers a
        // text in another format, such as "10/03", with the same words. It stands before the
        // lookup so that a malformed date is not answered as an open day.
        if (!locale::isIsoDate(args.date)) {
          throw StoreError("invalid-argument", appointments::kBadRoundDateMessage);
        }
        const auto name = appointments::holidayName(StoreRefs(call.store()), args.date);
        // An open day has no name, and Value() is the null the shape allows. The name is read only
        // after testing that there is one. The date is sent back so the screen can match the
        // answer to the day it asked about.
        return Map{{"date", args.date}, {"name", name ? Value(*name) : Value()}};
      },
  });
  // `date` is null when no day with room was found, so it has to be tested before use. `slots` and
  // `message` are optional and may each be absent.
  table.add(Row<AvailabilityRequest>{
      .name = "nextAvailableDay",
      .result = wire::record({wire::field("date", wire::nullable(wire::text())),
                              wire::optionalField("slots", wire::listOf(wire::text())),
                              wire::optionalField("message", wire::text())}),
      .access = Access::member(),
      .args = availabilityArgs(),
      .run =
          [](CommandContext& call, const AvailabilityRequest& request) {
            // Takes the same request and clock reading as getAvailability and, like it, not the
            // caller, so the day found does not depend on who asks.
            return appointments::nextAvailableDay(StoreRefs(call.store()), request, call.now());
          },
  });
  // A move puts a new appointment in the old one's place, so the answer has the same form as a
  // booking's. From then on the screen has to use the new id, because the one it sent belongs to
  // the appointment that was moved. Only the appointment and the new start carry a refusal; the
  // other three arguments are listed without one.
  table.add(Row<MoveRequest>{
      .name = "moveAppointment",
      .result = wire::record(
          {wire::field("appointmentId", wire::text()), wire::field("publicToken", wire::text())}),
      .access = Access::member(),
      .args = {Arg<MoveRequest>("appointmentId", &MoveRequest::appointmentId)
                   .refusal(appointments::kNoAppointmentMessage),
               Arg<MoveRequest>("startsAt", &MoveRequest::startsAt)
                   .refusal(appointments::kBookingMissingData),
               {"professionalId", &MoveRequest::professionalId},
               {"typeId", &MoveRequest::typeId},
               {"byPatient", &MoveRequest::byPatient}},
      .run =
          [](CommandContext& call, const MoveRequest& request) {
            // The caller is passed because this row makes no permission check before the call, and
            // the time so that the new start is judged against the request's own reading.
            return appointments::moveAppointment(StoreRefs(call.store()), call.caller(), request,
                                                 call.now());
          },
  });
}

}  // namespace quelvo::app
