/*
 * Finds patients by DNI or by name, and checks, builds and stores their records. A form passes
 * through patientFormProblems before patientFormFields, which reports no errors itself;
 * registration then adds the fields that only a new record gets. The DNI is the document id, so a
 * full DNI is read directly, while names go through the `searchTokens` index that
 * patientFormFields fills. Stored text and search text must therefore be cut into words
 * compatibly.
 */
#include "core/appointments/patients.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <optional>
#include <string>
#include <vector>

#include "core/appointments/patient_input.h"
#include "core/appointments/records.h"
#include "core/appointments/search_text.h"
#include "core/base/store_error.h"
#include "core/locale/argentine_phone.h"
#include "core/locale/typed_text.h"

namespace quelvo::appointments {
namespace {

// Works on a copy, so the "id" goes only into the answer and not into the document passed in.
Value withId(std::string_view id, const Map& document) {
  Map row = document;
  row.set("id", id);
  return row;
}

// The words of the normalised text, each cut to the longest token length. Commas count as
// blanks, so "Acosta, Paula" (the way names are written back) reads as two words.
std::vector<std::string> searchWords(std::string_view text) {
  std::string normalized = normalizeSearchText(text);
  for (char& c : normalized) {
    if (c == ',') c = ' ';
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(normalized.data());
  const auto length = static_cast<int32_t>(normalized.size());
  std::vector<std::string> words;
  int32_t at = 0;
  while (at < length) {
    int32_t begin = at;
    UChar32 c = 0;
    U8_NEXT(bytes, at, length, c);
    if (u_isUWhiteSpace(c)) continue;
    int32_t end = at;
    size_t characters = 1;
    // Runs to the end of the word even after the cut, so the rest of a long word is dropped and
    // not read as another word. `end` moves by whole code points, which keeps a multi-byte letter
    // from being split. With a limit of 3, "acosta" would give "aco".
    while (at < length) {
      int32_t next = at;
      U8_NEXT(bytes, next, length, c);
      if (u_isUWhiteSpace(c)) break;
      at = next;
      if (characters < kMaxTokenLength) {
        end = next;
        ++characters;
      }
    }
    words.push_back(
        normalized.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin)));
  }
  return words;
}

// True when each word is the start of some word of the patient: tokens are the words' prefixes
// from two characters on, so a one-letter word matches any token that starts with it.
bool matchesEveryWord(const Map& patient, const std::vector<std::string>& words) {
  const Value* tokens = patient.find("searchTokens");
  // Without a token list, a patient matches only when there are no words left to check.
  if (tokens == nullptr || !tokens->isArray()) return words.empty();
  for (const std::string& word : words) {
    bool found = false;
    for (const Value& token : tokens->asArray()) {
      if (token.isString() && token.asString().starts_with(word)) {
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

Value nullable(const std::optional<std::string>& text) {
  return text && !text->empty() ? Value(*text) : Value();
}

// The active insurer the form names, or nothing ("Particular").
DocumentPtr activeInsurer(const StoreRefs& db, const std::string& insurerId) {
  // The id comes from the form, so it is checked before it becomes part of a document path; an
  // empty one means no insurer.
  if (!isDocumentId(insurerId)) return nullptr;
  DocumentPtr insurer = db.doc(documentPath(kInsurers, insurerId)).get().data;
  if (insurer == nullptr) return nullptr;
  const Value* active = insurer->find("active");
  // Only a stored boolean true counts as active; a missing flag or another type gives no insurer.
  return active != nullptr && active->isBool() && active->asBool() ? insurer : nullptr;
}

}  // namespace

Value searchPatients(const StoreRefs& db, std::string_view text,
                     const std::function<bool(std::string_view dni)>& listable) {
  const std::string typed = locale::trimText(text);
  if (typed.empty()) return Map{{"mode", "empty"}, {"patients", Array()}};
  // "20.804.880" is read as a full DNI and answered from its record, or with `newPatientDni` if
  // there is none. "208" goes on to the word search. "20.8" also has the digits 208 but differs
  // from what was typed, so it gets the bad DNI message, as does a ten-digit number.
  if (const std::optional<std::string> dni = dniDigits(typed)) {
    if (isDniText(*dni)) {
      const DocSnapshot patient = db.doc(documentPath(kPatients, *dni)).get();
      if (patient.exists()) {
        return Map{{"mode", "dni"}, {"patients", Array{withId(*dni, *patient.data)}}};
      }
      return Map{{"mode", "dni"}, {"patients", Array()}, {"newPatientDni", *dni}};
    }
    // A run of 2 to 5 digits alone is the start of a DNI, searched as a word below.
    const bool dniStart = *dni == typed && dni->size() >= 2 && dni->size() <= 5;
    if (!dniStart) {
      return Map{{"mode", "dni"}, {"patients", Array()}, {"message", kBadDniMessage}};
    }
  }
  // A text such as "," is not empty when trimmed but leaves no words, and `front()` below needs
  // one. The index matches whole tokens, which is why searchWords cuts each word to the token
  // limit.
  const std::vector<std::string> words = searchWords(typed);
  if (words.empty()) return Map{{"mode", "empty"}, {"patients", Array()}};
  // The first word is looked up in the index; the others narrow what it found.
  const QueryResult found =
      db.collection(kPatients).where("searchTokens", "array-contains", words.front()).get();
  const std::vector<std::string> others(words.begin() + 1, words.end());
  Array patients;
  size_t more = 0;
  for (const DocSnapshot& patient : found.docs) {
    if (!matchesEveryWord(*patient.data, others)) continue;
    if (listable && !listable(patient.id())) continue;
    // Matches past the limit are still filtered and counted, so `more` is the number of matches
    // left out of the list.
    if (patients.size() < kSearchLimit) {
      patients.push_back(withId(patient.id(), *patient.data));
    } else {
      ++more;
    }
  }
  // Read before the list is moved into the answer, since its contents cannot be relied on
  // afterwards.
  const bool none = patients.empty();
  Map answer{
      {"mode", "name"}, {"patients", std::move(patients)}, {"more", static_cast<double>(more)}};
  if (none) {
    answer.set("message", "No se encontraron pacientes. Buscá por DNI para darlo de alta.");
  }
  return answer;
}

// Empty when the practice has no document. The check and the building of fields both pass this to
// readTypedPhone, so a number is read the same way in each.
std::string practicePhone(const StoreRefs& db) {
  const DocumentPtr practice = db.doc(kPracticePath).get().data;
  return practice != nullptr ? storedText(*practice, "phone") : std::string();
}

// Gathers one problem per kind instead of stopping at the first. If both names are blank, only
// "firstName" is reported. An empty e-mail is accepted.
std::vector<FormProblem> patientFormProblems(const StoreRefs& db, const PatientForm& form) {
  std::vector<FormProblem> problems;
  const bool noFirst = locale::trimText(form.firstName).empty();
  if (noFirst || locale::trimText(form.lastName).empty()) {
    problems.push_back({noFirst ? "firstName" : "lastName", kPatientNamesMessage});
  }
  if (const locale::TypedPhone phone = locale::readTypedPhone(form.phone, practicePhone(db));
      !phone.problem.empty()) {
    problems.push_back({"phone", phone.problem});
  }
  // Anything but a plain address could add recipients or fields to the notices' mail link.
  if (const auto email = normalizeEmail(form.email); email && !locale::isPlainEmail(*email)) {
    problems.push_back({"email", kBadEmailMessage});
  }
  return problems;
}

// `stored` is the current record in a correction and null in a registration; it lets an old
// insurer and an earlier consent time survive.
Map patientFormFields(const StoreRefs& db, const PatientForm& form, const Map* stored) {
  const std::string firstName = locale::trimText(form.firstName);
  const std::string lastName = locale::trimText(form.lastName);
  const locale::TypedPhone typedPhone = locale::readTypedPhone(form.phone, practicePhone(db));
  const std::optional<std::string>& phone = typedPhone.e164;
  const bool reachedByWhatsapp = phone && typedPhone.kind != locale::PhoneKind::kLandline;

  Value insurerId;
  Value insurerName;
  // An active insurer supplies its current name. An inactive one is kept, under the stored name,
  // only if the patient already had it, so correcting a phone does not make that patient private.
  // A new patient naming the same insurer is stored as private.
  if (const DocumentPtr insurer = activeInsurer(db, form.insurerId)) {
    insurerId = form.insurerId;
    insurerName = storedText(*insurer, "name");
  } else if (stored != nullptr && !form.insurerId.empty() &&
             storedText(*stored, "insurerId") == form.insurerId) {
    insurerId = form.insurerId;
    if (const Value* name = stored->find("insurerName"); name != nullptr) insurerName = *name;
  }
  const bool hasInsurer = !insurerId.isNull();

  // Renewed consent keeps the time first recorded. Without consent, or with no phone or a
  // landline, the field becomes null, so a later consent starts with a new time.
  Value optIn;
  if (form.whatsappConsent && reachedByWhatsapp) {
    const Value* earlier = stored != nullptr ? stored->find("whatsappOptInAt") : nullptr;
    optIn = earlier != nullptr && earlier->isTimestamp() ? *earlier
                                                         : Value(FieldTransform::serverTimestamp());
  }

  // The DNI is indexed with the names, which is how typing "208" finds 20804880.
  Array tokens;
  for (std::string& token : buildSearchTokens({firstName, lastName, form.dni})) {
    tokens.emplace_back(std::move(token));
  }
  // Missing values are written as null, not left out: updatePatient dereferences the lookup of
  // each field it corrects, and a null also clears what was stored before.
  return Map{
      {"firstName", firstName},
      {"lastName", lastName},
      {"phoneE164", nullable(phone)},
      {"email", nullable(normalizeEmail(form.email))},
      {"insurerId", insurerId},
      {"insurerName", insurerName},
      {"plan", hasInsurer ? nullable(form.plan) : Value()},
      // A private patient has no insurer to be a member of.
      {"memberNumber", hasInsurer ? nullable(form.memberNumber) : Value()},
      {"isPrivate", !hasInsurer},
      {"searchTokens", std::move(tokens)},
      {"whatsappOptInAt", std::move(optIn)},
  };
}

// The DNI is reduced to digits first, because it becomes the document id and a search token. Text
// that is no DNI becomes empty and fails the length check. Only the first form problem is thrown.
Value registerPatient(const StoreRefs& db, const PatientForm& typedForm) {
  PatientForm form = typedForm;
  form.dni = dniDigits(typedForm.dni).value_or(std::string());
  const std::string& dni = form.dni;
  if (!isDniText(dni)) throw StoreError("invalid-argument", kBadDniMessage);
  const std::vector<FormProblem> problems = patientFormProblems(db, form);
  if (!problems.empty()) throw StoreError("invalid-argument", problems.front().message);

  Map patient{{"dni", dni}};
  for (auto&& [key, value] : patientFormFields(db, form, nullptr))
    patient.set(std::string(key), value);
  patient.set("dataConsentAt", FieldTransform::serverTimestamp());
  patient.set("noShowCount", 0);
  patient.set("createdAt", FieldTransform::serverTimestamp());

  const std::string path = documentPath(kPatients, dni);
  db.runTransaction([&](Transaction& transaction) {
    const DocRef ref = db.doc(path);
    // Checked in the same transaction as the write, so two registrations of one DNI cannot both
    // succeed and overwrite each other.
    if (transaction.get(ref).exists()) {
      throw StoreError("already-exists", "Ya hay un paciente cargado con ese DNI.");
    }
    transaction.set(ref, std::move(patient));
  });
  // Read back after the commit so the answer carries the times the store wrote in place of the
  // serverTimestamp markers.
  return withId(dni, *db.doc(path).get().data);
}

}  // namespace quelvo::appointments
