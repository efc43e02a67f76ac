#include "core/appointments/patients.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <optional>
#include <string>

#include "core/appointments/form_input.h"
#include "core/appointments/patient_input.h"
#include "core/appointments/records.h"
#include "core/appointments/search_text.h"
#include "core/store/store_error.h"

namespace quelvo::appointments {
namespace {

const std::string kBadPatient = "Los datos del paciente no son válidos.";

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
DocumentPtr activeInsurer(const ServerDb& db, const std::optional<std::string>& insurerId) {
  if (!insurerId || !isDocumentId(*insurerId)) return nullptr;
  DocumentPtr insurer = db.doc(documentPath(kInsurers, *insurerId)).get().data;
  if (insurer == nullptr) return nullptr;
  const Value* active = insurer->find("active");
  return active != nullptr && active->isBool() && active->asBool() ? insurer : nullptr;
}

}  // namespace

Value searchPatients(const ServerDb& db, std::string_view text) {
  const std::string typed = trimText(text);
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

Value registerPatient(const ServerDb& db, const Map& request) {
  const std::string dni = textField(request, "dni", kBadPatient).value_or("");
  if (!isDniText(dni)) throw StoreError("invalid-argument", "El DNI debe tener de 6 a 9 dígitos.");
  const std::string firstName = trimText(textField(request, "firstName", kBadPatient).value_or(""));
  const std::string lastName = trimText(textField(request, "lastName", kBadPatient).value_or(""));
  if (firstName.empty() || lastName.empty()) {
    throw StoreError("invalid-argument", "Completá nombre y apellido del paciente.");
  }
  const auto phone = normalizePhone(textField(request, "phone", kBadPatient).value_or(""));
  const auto email = normalizeEmail(textField(request, "email", kBadPatient).value_or(""));
  const auto insurerId = textField(request, "insurerId", kBadPatient);
  const auto plan = textField(request, "plan", kBadPatient);
  const auto memberNumber = textField(request, "memberNumber", kBadPatient);
  const bool consent = boolField(request, "whatsappConsent", kBadPatient).value_or(false);

  const DocumentPtr insurer = activeInsurer(db, insurerId);
  const std::string path = documentPath(kPatients, dni);
  Map patient{
      {"dni", dni},
      {"firstName", firstName},
      {"lastName", lastName},
      {"phoneE164", nullable(phone)},
      {"email", nullable(email)},
      {"insurerId", insurer != nullptr ? Value(*insurerId) : Value()},
      {"insurerName", insurer != nullptr ? Value(storedText(*insurer, "name")) : Value()},
      {"plan", insurer != nullptr ? nullable(plan) : Value()},
      {"memberNumber", nullable(memberNumber)},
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
