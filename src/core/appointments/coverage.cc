/*
 * Works out what an insurer asks of a visit, what the visit still lacks, and records what the desk
 * types for it. recordCoverage checks the typed texts first, then, in one transaction, reads the
 * appointment and its insurer, decides whether the caller may write, and updates the appointment
 * and sometimes the patient. Its answer comes from the same needs and missing-field functions that
 * other callers can use on a stored appointment. No state is kept here; it all lives in the store.
 */
#include "core/appointments/coverage.h"

#include <algorithm>
#include <utility>

#include "core/appointments/records.h"
#include "core/appointments/status.h"
#include "core/base/store_error.h"
#include "core/identity/member.h"
#include "core/identity/reach.h"
#include "core/locale/typed_text.h"

namespace quelvo::appointments {
namespace {

bool flag(const Map& record, std::string_view key) {
  const Value* value = record.find(key);
  return value != nullptr && value->isBool() && value->asBool();
}

// A field that is missing, not a text or only white space counts as blank.
bool blank(const Map& appointment, std::string_view key) {
  return locale::trimText(storedText(appointment, key)).empty();
}

// One typed field of the request: its stored key and the name its refusals use.
struct CoverageField {
  // A pointer to the request's member, so one loop can read every field of the table below; a new
  // typed field needs its row there.
  const std::optional<std::string> CoverageRequest::*typed;
  std::string_view key;
  std::string_view label;
};

constexpr CoverageField kFields[] = {
    {&CoverageRequest::orderNumber, "orderNumber", "El número de orden o bono"},
    {&CoverageRequest::token, "token", "El token"},
    {&CoverageRequest::authorization, "authorization", "El código de autorización"},
    {&CoverageRequest::memberNumber, "memberNumber", "El número de afiliado"},
    {&CoverageRequest::plan, "plan", "El plan"},
};

// The trimmed text, or null for an empty one; refused when it cannot be a code.
Value checkedText(const CoverageField& field, const std::string& typed) {
  // Trimming comes before the check for line breaks, so a code pasted with a trailing newline is
  // accepted, while a break or tab inside it is refused.
  std::string text = locale::trimText(typed);
  if (text.find_first_of("\r\n\t") != std::string::npos) {
    throw StoreError("invalid-argument", std::string(field.label) + " va en una sola línea.");
  }
  if (locale::textLength(text) > kMaxCoverageText) {
    throw StoreError("invalid-argument", std::string(field.label) + " es demasiado largo (hasta " +
                                             std::to_string(kMaxCoverageText) + " caracteres).");
  }
  // An emptied field is stored as null, which later reads as blank and so as missing.
  return text.empty() ? Value() : Value(std::move(text));
}

// A plan the insurer offers, written as the insurer writes it; any text when it lists none.
Value checkedPlan(const Value& typed, const Map* insurer, std::string_view insurerName) {
  // Clearing the plan needs no match, and without the insurer's record there is no list to match
  // against.
  if (typed.isNull() || insurer == nullptr) return typed;
  const Value* plans = insurer->find("plans");
  if (plans == nullptr || !plans->isArray() || plans->asArray().empty()) return typed;
  const std::string wanted = locale::lowerText(typed.asString());
  for (const Value& plan : plans->asArray()) {
    // Answers the insurer's own spelling, not the typed one: "plan a" against a listed "Plan A" is
    // stored as "Plan A".
    if (plan.isString() && locale::lowerText(plan.asString()) == wanted) return plan;
  }
  throw StoreError("invalid-argument", "Ese plan no es de " + std::string(insurerName) + ".");
}

// Who changes the appointment (identity's reach) records its coverage; a past visit's, only the
// front desk and Administración, or a professional of a practice that works alone.
void checkWhoRecords(const Store& store, const identity::Caller& caller, const Map& appointment,
                     std::string_view today) {
  // Reach is checked before the date, so a professional asking about someone else's past visit
  // gets the general refusal, not the one about past visits.
  if (!identity::changesAppointmentsOf(caller, storedText(appointment, "professionalId"))) {
    throw StoreError("permission-denied", kCoverageNotAllowedMessage);
  }
  if (caller.role != identity::kRoleProfessional) return;
  // ISO dates compare as text.
  if (storedText(appointment, "localDate") < today && !identity::practiceWorksAlone(store)) {
    // Today's visits are not past: with today at 2025-03-10, a visit of 2025-03-09 is refused and
    // one of 2025-03-10 passes. The store is asked whether the practice works alone only for a
    // past visit.
    throw StoreError("permission-denied", kPastCoverageMessage);
  }
}

}  // namespace

CoverageNeeds coverageNeedsOf(const Map* insurer) {
  if (insurer == nullptr) return {};
  return CoverageNeeds{.memberNumber = true,
                       .order = flag(*insurer, "requiresOrder"),
                       .token = flag(*insurer, "requiresToken"),
                       .authorization = flag(*insurer, "requiresAuthorization"),
                       .signature = flag(*insurer, "requiresSignature")};
}

CoverageNeeds coverageNeedsFor(const Store& store, const Map& appointment) {
  const std::string insurerId = storedText(appointment, "insurerId");
  if (insurerId.empty()) return {};
  // The stored id becomes part of a path, so one that cannot be a document id is handled like an
  // insurer whose record is gone.
  if (isDocumentId(insurerId)) {
    if (DocumentPtr insurer = store.get(documentPath(kInsurers, insurerId))) {
      return coverageNeedsOf(insurer.get());
    }
  }
  return CoverageNeeds{.memberNumber = true};
}

std::vector<std::string> missingCoverage(const Map& appointment, const CoverageNeeds& needs) {
  std::vector<std::string> missing;
  if (needs.memberNumber && blank(appointment, "memberNumber"))
    missing.emplace_back("memberNumber");
  // The answer says "order" although the stored field is "orderNumber"; missingText matches these
  // answer names, not the field names.
  if (needs.order && blank(appointment, "orderNumber")) missing.emplace_back("order");
  if (needs.token && blank(appointment, "token")) missing.emplace_back("token");
  if (needs.authorization && blank(appointment, "authorization")) {
    missing.emplace_back("authorization");
  }
  return missing;
}

std::string missingText(const std::vector<std::string>& missing) {
  std::string text;
  for (const std::string& what : missing) {
    if (!text.empty()) text += ", ";
    if (what == "memberNumber") {
      text += "N.º de afiliado";
    } else if (what == "order") {
      text += "orden";
    } else if (what == "authorization") {
      text += "autorización";
    } else {
      // "token" lands here, being already the word the sheets use; so would a name this function
      // does not know, shown as it is.
      text += what;
    }
  }
  return text;
}

Value coverageNeedsValue(const CoverageNeeds& needs) {
  return Map{{"memberNumber", needs.memberNumber},
             {"order", needs.order},
             {"token", needs.token},
             {"authorization", needs.authorization},
             {"signature", needs.signature}};
}

Value recordCoverage(const StoreRefs& db, const identity::Caller& caller,
                     const CoverageRequest& request, std::string_view today) {
  if (!isDocumentId(request.appointmentId)) {
    throw StoreError("invalid-argument", kNoAppointmentMessage);
  }
  // Holds only the fields the request gave, so one left out never overwrites what is stored. Bad
  // texts are refused here, before the transaction reads anything.
  Map typed;
  for (const CoverageField& field : kFields) {
    if (const std::optional<std::string>& text = request.*field.typed) {
      typed.set(std::string(field.key), checkedText(field, *text));
    }
  }

  const DocRef ref = db.doc(documentPath(kAppointments, request.appointmentId));
  // Filled inside the transaction and read after it for the answer. Each run that gets that far
  // assigns both afresh, so nothing is left over from an earlier run.
  Map recorded;
  CoverageNeeds needs;
  db.runTransaction([&](Transaction& transaction) {
    const DocSnapshot snapshot = transaction.get(ref);
    if (!snapshot.exists()) throw StoreError("not-found", "Ese turno no existe.");
    const Map& appointment = *snapshot.data;
    checkWhoRecords(db.store(), caller, appointment, today);
    if (isCancelled(storedText(appointment, "status"))) {
      throw StoreError("failed-precondition", kCancelledCoverageMessage);
    }
    const std::string insurerId = storedText(appointment, "insurerId");
    if (insurerId.empty()) throw StoreError("failed-precondition", kPrivateCoverageMessage);

    DocSnapshot insurer;
    // The insurer is read through the transaction, not with coverageNeedsFor, so the needs and the
    // plan list belong to the same view as the appointment.
    if (isDocumentId(insurerId))
      insurer = transaction.get(db.doc(documentPath(kInsurers, insurerId)));
    const Map* insurerRecord = insurer.exists() ? insurer.data.get() : nullptr;
    needs = insurerRecord != nullptr ? coverageNeedsOf(insurerRecord)
                                     : CoverageNeeds{.memberNumber = true};

    // A copy, because the plan may be respelled and the update stamps are added to it, while
    // `typed` stays what the request gave.
    Map fields = typed;
    if (const Value* plan = fields.find("plan")) {
      fields.set("plan", checkedPlan(*plan, insurerRecord, storedText(appointment, "insurerName")));
    }
    // The appointment as it will stand after the update, so the missing list already counts what
    // was just typed. It is built before the stamps go in, as the server's time is not a value
    // yet.
    recorded = appointment;
    for (auto&& [key, value] : fields) recorded.set(std::string(key), value);
    // A request with no fields writes nothing, not even the stamps, and still answers the visit's
    // needs and what it lacks.
    if (fields.empty()) return;
    fields.set("updatedBy", caller.uid);
    fields.set("updatedAt", FieldTransform::serverTimestamp());
    transaction.update(ref, fields);

    // The patient's record keeps a member number it did not have, for the next bookings.
    const Value* member = typed.find("memberNumber");
    const std::string dni = storedText(appointment, "patientDni");
    // A cleared member number stops here: clearing it on one visit never touches the patient's
    // record.
    if (member == nullptr || member->isNull() || !isDocumentId(dni)) return;
    const DocRef patientRef = db.doc(documentPath(kPatients, dni));
    const DocSnapshot patient = transaction.get(patientRef);
    // A member number belongs to one insurer, so it is copied only when the patient's record names
    // the same one, and never over a number already there.
    if (patient.exists() && storedText(*patient.data, "insurerId") == insurerId &&
        blank(*patient.data, "memberNumber")) {
      transaction.update(patientRef, Map{{"memberNumber", *member}});
    }
  });

  Array missing;
  for (std::string& each : missingCoverage(recorded, needs)) missing.emplace_back(std::move(each));
  return Map{{"appointmentId", request.appointmentId},
             {"needs", coverageNeedsValue(needs)},
             {"missing", std::move(missing)}};
}

}  // namespace quelvo::appointments
