#include "core/appointments/patient_card.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "core/appointments/booking.h"
#include "core/appointments/patient_input.h"
#include "core/appointments/records.h"
#include "core/appointments/status.h"
#include "core/base/store_error.h"
#include "core/identity/reach.h"

namespace quelvo::appointments {
namespace {

// The editable fields a correction writes; the rest of the record (DNI, absences, dates) stays.
constexpr std::string_view kCorrectedFields[] = {
    "firstName", "lastName",     "phoneE164", "email",        "insurerId",      "insurerName",
    "plan",      "memberNumber", "isPrivate", "searchTokens", "whatsappOptInAt"};

// The fields of an appointment that the card lists.
constexpr std::string_view kRowFields[] = {
    "startsAt", "endsAt",     "localDate", "professionalId", "professionalName", "typeName",
    "status",   "isOverbook", "reason",    "cancelReason",   "movedTo"};

Value withId(std::string_view id, const Map& document) {
  Map row = document;
  row.set("id", id);
  return row;
}

// The appointment's start in milliseconds; nothing when it holds no Timestamp.
std::optional<int64_t> startOf(const Map& appointment) {
  const Value* start = appointment.find("startsAt");
  if (start == nullptr || !start->isTimestamp()) return std::nullopt;
  return start->asTimestamp().toMillis();
}

// The limit is inclusive: with nowMillis at 1000, a start of 1000 is upcoming and 999 is not. An
// appointment without a Timestamp start is not upcoming, so corrections leave it alone and it is
// not marked as next.
bool upcoming(const Map& appointment, int64_t nowMillis) {
  const std::optional<int64_t> start = startOf(appointment);
  return start && *start >= nowMillis && !isCancelled(storedText(appointment, "status"));
}

// Answered by the `patientDni` index: the patient's appointments only, never the whole book.
QueryRef appointmentsOf(const StoreRefs& db, std::string_view dni) {
  return db.collection(kAppointments).where("patientDni", "==", std::string(dni));
}

// Whether a field of `fields` differs from the stored one (a missing field counts as null).
bool changesAny(const Map& stored, const Map& fields) {
  // Only the keys of `fields` are compared; whatever else the stored document holds has no effect
  // on the answer.
  for (const auto& [key, value] : fields) {
    const Value* now = stored.find(key);
    if (!(now != nullptr ? valuesEqual(*now, value) : value.isNull())) return true;
  }
  return false;
}

DocSnapshot existingPatient(const StoreRefs& db, std::string_view dni) {
  if (!isDocumentId(dni)) throw StoreError("not-found", kNoPatientMessage);
  DocSnapshot patient = db.doc(documentPath(kPatients, dni)).get();
  if (!patient.exists()) throw StoreError("not-found", kNoPatientMessage);
  return patient;
}

}  // namespace

bool canEditPatients(const Store& store, const identity::Caller& caller) {
  return identity::Reach::of(store, caller).seesEveryProfessional();
}

PatientUpdateOutcome updatePatient(const StoreRefs& db, const identity::Caller& caller,
                                   const PatientForm& form, int64_t nowMillis) {
  if (!canEditPatients(db.store(), caller)) {
    throw StoreError("permission-denied", kCannotEditPatientMessage);
  }
  existingPatient(db, form.dni);
  std::vector<FormProblem> messages = patientFormProblems(db, form);
  if (!messages.empty()) return {std::move(messages), Value()};

  const DocRef ref = db.doc(documentPath(kPatients, form.dni));
  db.runTransaction([&](Transaction& transaction) {
    const DocSnapshot current = transaction.get(ref);
    if (!current.exists()) throw StoreError("not-found", kNoPatientMessage);
    const Map fields = patientFormFields(db, form, current.data.get());
    Map corrected;
    for (std::string_view field : kCorrectedFields) {
      corrected.set(std::string(field), *fields.find(field));
    }
    transaction.update(ref, corrected);

    // What upcoming appointments copy of the patient: the name, the phone and the coverage,
    // whose copay is each professional's for the new insurer.
    Map patient = *current.data;
    for (auto&& [key, value] : corrected) patient.set(std::string(key), value);
    std::map<std::string, Map, std::less<>> professionals;
    const QueryResult booked = transaction.get(appointmentsOf(db, form.dni));
    for (const DocSnapshot& appointment : booked.docs) {
      const Map& stored = *appointment.data;
      if (!upcoming(stored, nowMillis)) continue;
      const std::string professionalId = storedText(stored, "professionalId");
      auto found = professionals.find(professionalId);
      if (found == professionals.end()) {
        DocSnapshot professional;
        if (isDocumentId(professionalId)) {
          professional = transaction.get(db.doc(documentPath(kProfessionals, professionalId)));
        }
        found = professionals
                    .emplace(professionalId, professional.exists() ? *professional.data : Map())
                    .first;
      }
      Map copied = appointmentCoverage(patient, found->second);
      // An order, token or authorization belongs to the insurer it was given for.
      if (storedText(stored, "insurerId") != storedText(copied, "insurerId")) {
        for (const char* key : {"orderNumber", "token", "authorization"}) {
          if (stored.contains(key)) copied.set(key, Value());
        }
      }
      copied.set("patientName", storedName(patient));
      copied.set("patientPhone", *fields.find("phoneE164"));
      if (!changesAny(stored, copied)) continue;
      copied.set("updatedBy", caller.uid);
      copied.set("updatedAt", FieldTransform::serverTimestamp());
      transaction.update(db.doc(appointment.path), copied);
    }
  });
  return {{}, withId(form.dni, *ref.get().data)};
}

Value patientAppointments(const StoreRefs& db, const identity::Caller& caller, std::string_view dni,
                          int64_t nowMillis) {
  const DocSnapshot patient = existingPatient(db, dni);
  // A professional outside a practice that works alone reads only its own agenda, and the
  // cards of its own patients.
  const identity::Reach reach = identity::Reach::of(db.store(), caller);
  if (!reach.seesPatient(db.store(), dni)) {
    throw StoreError("permission-denied", kNotYourPatientMessage);
  }
  const bool ownOnly = !reach.seesEveryProfessional();

  struct Row {
    int64_t start;
    const DocSnapshot* snapshot;
  };
  const QueryResult found = appointmentsOf(db, dni).get();
  std::vector<Row> rows;
  rows.reserve(found.size());
  for (const DocSnapshot& appointment : found.docs) {
    if (!reach.seesAppointment(*appointment.data)) continue;
    rows.push_back({startOf(*appointment.data).value_or(0), &appointment});
  }
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    if (a.start != b.start) return a.start > b.start;
    return a.snapshot->id() < b.snapshot->id();
  });

  // The next one is the earliest upcoming start; at equal starts the smaller id, as listed.
  const Row* next = nullptr;
  for (const Row& row : rows) {
    if (!upcoming(*row.snapshot->data, nowMillis)) continue;
    if (next == nullptr || row.start < next->start ||
        (row.start == next->start && row.snapshot->id() < next->snapshot->id())) {
      next = &row;
    }
  }
  Array list;
  list.reserve(rows.size());
  for (const Row& row : rows) {
    const Map& stored = *row.snapshot->data;
    Map item{{"id", row.snapshot->id()}};
    for (std::string_view field : kRowFields) {
      const Value* value = stored.find(field);
      item.set(std::string(field), value != nullptr ? *value : Value());
    }
    item.set("next", &row == next);
    list.push_back(std::move(item));
  }
  const auto phoneNote = storedPhoneNote(storedText(*patient.data, "phoneE164"));
  return Map{{"patient", withId(dni, *patient.data)},
             {"phoneNote", phoneNote ? Value(*phoneNote) : Value()},
             {"canEdit", canEditPatients(db.store(), caller)},
             {"ownOnly", ownOnly},
             {"appointments", std::move(list)}};
}

}  // namespace quelvo::appointments
