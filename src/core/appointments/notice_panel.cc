/*
 * Turns an appointment into the notice its patient should get now, with the text and the links
 * that send it. noticeForAppointment gathers values from the appointment, the professional's
 * record and the practice's record, settles the kind, has patientNotice write the text, and puts
 * that same text in the links. A closed day or blocked agenda is looked up before the kind is
 * chosen, because either one overrides what status and time would give. appointmentNotice loads
 * the document by id and passes it on, while the round calls noticeForAppointment with documents
 * it already holds. sampleNotice works from typed values instead of stored ones.
 */
#include "core/appointments/notice_panel.h"

#include <string>

#include "core/appointments/booking_context.h"
#include "core/appointments/notice_marks.h"
#include "core/appointments/notices.h"
#include "core/appointments/patient_input.h"
#include "core/appointments/records.h"
#include "core/appointments/status.h"
#include "core/base/store_error.h"
#include "core/locale/typed_text.h"

namespace quelvo::appointments {
namespace {

constexpr int64_t kSampleLeadMillis = 72LL * 60 * 60 * 1000;

// Takes the first entry alone. A missing record, a field that is not a list, an empty list or a
// first entry that is not text gives an empty string, and the notice then leaves the specialty
// out.
std::string firstSpecialty(const DocumentPtr& professional) {
  if (professional == nullptr) return {};
  const Value* specialties = professional->find("specialties");
  if (specialties == nullptr || !specialties->isArray() || specialties->asArray().empty()) {
    return {};
  }
  const Value& first = specialties->asArray().front();
  return first.isString() ? first.asString() : std::string();
}

void fillPractice(PatientNoticeValues& values, const Map& practice) {
  values.practiceName = storedText(practice, "name");
  values.address = storedText(practice, "address");
  values.mapsUrl = storedText(practice, "mapsUrl");
  values.phone = storedText(practice, "phone");
}

// Acceptance is the presence of a timestamp; a flag or a text in that field does not count.
// Without a patient record the answer is false, so a reminder loses its WhatsApp link but can keep
// the SMS one.
bool acceptedReminders(const DocumentPtr& patient) {
  if (patient == nullptr) return false;
  const Value* optIn = patient->find("whatsappOptInAt");
  return optIn != nullptr && optIn->isTimestamp();
}

}  // namespace

std::optional<std::string> blockOver(const StoreRefs& db, std::string_view professionalId,
                                     const Map& appointment) {
  const auto start = timestampField(appointment, "startsAt");
  const auto end = timestampField(appointment, "endsAt");
  if (!start || !end) return std::nullopt;
  for (const ScheduleException& exception :
       exceptionsOverlapping(db, professionalId, *start, *end)) {
    // Exceptions of the extra kind are passed over. Among the rest, the first one returned decides
    // the text: a reason "Congreso" gives "Agenda bloqueada: Congreso".
    if (exception.isExtra()) continue;
    if (exception.reason.empty()) return std::string(kBlockedAgenda);
    return std::string(kBlockedAgenda) + ": " + exception.reason;
  }
  return std::nullopt;
}

Map noticeForAppointment(const StoreRefs& db, const Map& appointment, int64_t nowMillis,
                         const identity::Caller* caller) {
  PatientNoticeValues values;
  values.patientName = storedText(appointment, "patientName");
  values.professionalName = storedText(appointment, "professionalName");
  values.typeName = storedText(appointment, "typeName");
  // A missing start becomes 0, the 1970 epoch, which chooseNotice sees as long past: it then picks
  // the reminder unless the status is a cancellation.
  values.startsAtMillis = timestampField(appointment, "startsAt").value_or(0);
  const std::string professionalId = storedText(appointment, "professionalId");
  if (isDocumentId(professionalId)) {
    values.specialty =
        firstSpecialty(db.doc(documentPath(kProfessionals, professionalId)).get().data);
  }
  if (DocumentPtr practice = db.doc(kPracticePath).get().data) fillPractice(values, *practice);

  // A day the practice closed, or a block of the professional's agenda entered, after the
  // appointment was given: the patient must be told it will not happen, whatever the time.
  const std::string status = storedText(appointment, "status");
  std::optional<std::string> closed;
  std::optional<std::string> blocked;
  // A cancelled appointment already gets the cancellation, so neither lookup is made and both
  // answers stay null. Otherwise the closed day comes first and the block is sought only without
  // one, so at most one of the two is set.
  if (!isCancelled(status)) {
    closed = holidayName(db, storedText(appointment, "localDate"));
    if (!closed) blocked = blockOver(db, professionalId, appointment);
  }
  const NoticeKind kind = closed || blocked
                              ? NoticeKind::kCancelacion
                              : chooseNotice(status, values.startsAtMillis, nowMillis);
  const Notice notice = patientNotice(kind, values);

  Map links;
  Array notes;
  DocumentPtr patient;
  const std::string dni = storedText(appointment, "patientDni");
  // The patient's record serves the e-mail and the acceptance of reminders; the phone below comes
  // from the appointment, so a missing record does not remove the SMS link.
  if (isDocumentId(dni)) patient = db.doc(documentPath(kPatients, dni)).get().data;
  if (patient != nullptr) {
    const std::string email = storedText(*patient, "email");
    if (!email.empty()) links.set("mail", mailLink(email, notice.subject, notice.text));
  }
  const std::string phone = storedText(appointment, "patientPhone");
  // A number with a note gets the note in place of both phone links.
  if (const std::optional<std::string> note = storedPhoneNote(phone)) {
    notes.emplace_back(*note);
  } else if (!phone.empty()) {
    // A reminder by WhatsApp only to whom accepted them; confirmations and cancellations are
    // answers about the appointment itself and go either way.
    if (kind != NoticeKind::kRecordatorio || acceptedReminders(patient)) {
      links.set("whatsapp", whatsappLink(phone, notice.text));
    } else {
      notes.emplace_back(kNoRemindersNote);
    }
    links.set("sms", smsLink(phone, notice.text));
  }
  // The round's rows read `kind`, `links`, `closed` and `blocked` from this map and dereference
  // the last three without a null check, so those keys must be present even when their value is
  // null or empty.
  return Map{{"kind", noticeKindName(kind)},
             {"subject", notice.subject},
             {"text", notice.text},
             {"links", std::move(links)},
             {"notes", std::move(notes)},
             {"closed", closed ? Value(*closed) : Value()},
             {"blocked", blocked ? Value(*blocked) : Value()},
             {"sent", labelledMarks(appointment, caller)}};
}

Value appointmentNotice(const StoreRefs& db, std::string_view appointmentId, int64_t nowMillis,
                        const identity::Caller* caller) {
  if (!isDocumentId(appointmentId)) throw StoreError("invalid-argument", kNoAppointmentMessage);
  const DocSnapshot snapshot = db.doc(documentPath(kAppointments, appointmentId)).get();
  if (!snapshot.exists()) throw StoreError("not-found", kMissingAppointmentMessage);
  return noticeForAppointment(db, *snapshot.data, nowMillis, caller);
}

Value sampleNotice(const SampleNoticeForm& form, int64_t nowMillis) {
  PatientNoticeValues values;
  values.patientName = "Pérez, María";
  values.professionalName = "Gómez, Laura";
  values.specialty = "Kinesiología";
  values.startsAtMillis = nowMillis + kSampleLeadMillis;
  values.practiceName = locale::trimText(form.name);
  if (values.practiceName.empty()) values.practiceName = "Tu consultorio";
  values.address = locale::trimText(form.address);
  values.mapsUrl = locale::trimText(form.mapsUrl);
  values.phone = locale::trimText(form.phone);

  const Notice notice = patientNotice(NoticeKind::kConfirmacion, values);
  // patientNotice derives its "Cómo llegar" line from the same two values, so this field and the
  // text agree.
  const auto link = mapLink(values.address, values.mapsUrl);
  return Map{{"subject", notice.subject},
             {"text", notice.text},
             {"mapLink", link ? Value(*link) : Value()}};
}

}  // namespace quelvo::appointments
