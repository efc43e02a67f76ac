#include "core/appointments/patients.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <optional>
#include <string>

#include "core/appointments/patient_input.h"
#include "core/appointments/records.h"
#include "core/appointments/search_text.h"
#include "core/locale/typed_text.h"
#include "core/store/store_error.h"

namespace quelvo::appointments {
namespace {

Value withId(std::string_view id, const Map& document) {
  Map row = document;
  row.set("id", id);
  return row;
}

// The first word of the normalised text, cut to the longest token length.
std::string searchWord(std::string_view text) {
  const std::string normalized = normalizeSearchText(text);
  const auto* bytes = reinterpret_cast<const uint8_t*>(normalized.data());
  const auto length = static_cast<int32_t>(normalized.size());
  int32_t end = 0;
  for (size_t characters = 0; end < length && characters < kMaxTokenLength; ++characters) {
    int32_t next = end;
    UChar32 c = 0;
    U8_NEXT(bytes, next, length, c);
    if (u_isUWhiteSpace(c)) break;
    end = next;
  }
  return normalized.substr(0, static_cast<size_t>(end));
}

Value nullable(const std::optional<std::string>& text) {
  return text && !text->empty() ? Value(*text) : Value();
}

// The active insurer the form names, or nothing ("Particular").
DocumentPtr activeInsurer(const ServerDb& db, const std::string& insurerId) {
  if (!isDocumentId(insurerId)) return nullptr;
  DocumentPtr insurer = db.doc(documentPath(kInsurers, insurerId)).get().data;
  if (insurer == nullptr) return nullptr;
  const Value* active = insurer->find("active");
  return active != nullptr && active->isBool() && active->asBool() ? insurer : nullptr;
}

}  // namespace

Value searchPatients(const ServerDb& db, std::string_view text) {
  const std::string typed = locale::trimText(text);
  if (typed.empty()) return Map{{"mode", "empty"}, {"patients", Array()}};
  if (isDniText(typed)) {
    const DocSnapshot patient = db.doc(documentPath(kPatients, typed)).get();
    if (patient.exists()) {
      return Map{{"mode", "dni"}, {"patients", Array{withId(typed, *patient.data)}}};
    }
    return Map{{"mode", "dni"}, {"patients", Array()}, {"newPatientDni", typed}};
  }
  const QueryResult found = db.collection(kPatients)
                                .where("searchTokens", "array-contains", searchWord(typed))
                                .limit(kSearchLimit)
                                .get();
  Array patients;
  for (const DocSnapshot& patient : found.docs)
    patients.push_back(withId(patient.id(), *patient.data));
  Map answer{{"mode", "name"}, {"patients", std::move(patients)}};
  if (found.empty()) {
    answer.set("message", "No se encontraron pacientes. Buscá por DNI para darlo de alta.");
  }
  return answer;
}

Value registerPatient(const ServerDb& db, const PatientForm& form) {
  const std::string& dni = form.dni;
  if (!isDniText(dni)) throw StoreError("invalid-argument", kBadDniMessage);
  const std::string firstName = locale::trimText(form.firstName);
  const std::string lastName = locale::trimText(form.lastName);
  if (firstName.empty() || lastName.empty()) {
    throw StoreError("invalid-argument", kPatientNamesMessage);
  }
  const auto phone = normalizePhone(form.phone);
  const auto email = normalizeEmail(form.email);
  const bool consent = form.whatsappConsent;

  const DocumentPtr insurer = activeInsurer(db, form.insurerId);
  const std::string path = documentPath(kPatients, dni);
  Map patient{
      {"dni", dni},
      {"firstName", firstName},
      {"lastName", lastName},
      {"phoneE164", nullable(phone)},
      {"email", nullable(email)},
      {"insurerId", insurer != nullptr ? Value(form.insurerId) : Value()},
      {"insurerName", insurer != nullptr ? Value(storedText(*insurer, "name")) : Value()},
      {"plan", insurer != nullptr ? nullable(form.plan) : Value()},
      {"memberNumber", nullable(form.memberNumber)},
      {"isPrivate", insurer == nullptr},
      {"searchTokens", Value()},
      {"whatsappOptInAt", consent && phone ? Value(FieldTransform::serverTimestamp()) : Value()},
      {"dataConsentAt", FieldTransform::serverTimestamp()},
      {"noShowCount", 0},
      {"createdAt", FieldTransform::serverTimestamp()},
  };
  Array tokens;
  for (std::string& token : buildSearchTokens({firstName, lastName, dni})) {
    tokens.emplace_back(std::move(token));
  }
  patient.set("searchTokens", std::move(tokens));

  db.runTransaction([&](Transaction& transaction) {
    const DocRef ref = db.doc(path);
    if (transaction.get(ref).exists()) {
      throw StoreError("already-exists", "Ya hay un paciente cargado con ese DNI.");
    }
    transaction.set(ref, std::move(patient));
  });
  return withId(dni, *db.doc(path).get().data);
}

}  // namespace quelvo::appointments
