/*
 * Records and voids the payments taken at the desk. Both operations check what was typed first,
 * then do their reads, their permission checks and their writes in one transaction, so a payment
 * and its line on the appointment change together or not at all. The typed request passes through
 * the checked helpers into a single payment map; the patient, professional and insurer are then
 * filled in, either from the appointment or from the parties named in the request. A void keeps
 * the payment's document and takes only its line off the appointment. Both answer by reading the
 * stored payment back after the commit.
 */
#include "core/appointments/payments.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/appointments/booking.h"
#include "core/appointments/cash_desk.h"
#include "core/appointments/patients.h"
#include "core/appointments/records.h"
#include "core/appointments/status.h"
#include "core/base/store_error.h"
#include "core/identity/member.h"
#include "core/locale/pesos.h"
#include "core/locale/practice_time.h"
#include "core/locale/typed_text.h"

namespace quelvo::appointments {
namespace {

// Both views point at string literals, so they stay valid for the life of the program.
struct Method {
  std::string_view code;
  std::string_view label;
};

// The one list of accepted methods: the code is what a payment stores in `method`, and the label
// is only handed out by paymentMethodLabel. Dropping a code makes new payments with it refused and
// leaves stored ones shown by their bare code.
constexpr std::array<Method, 5> kMethods = {{
    {"EFECTIVO", "Efectivo"},
    {"TRANSFERENCIA", "Transferencia"},
    {"DEBITO", "Débito"},
    {"CREDITO", "Crédito"},
    {"MERCADO_PAGO", "Mercado Pago"},
}};

// Absent texts are stored as null rather than as "", so a reader has one form of "none" to test
// for.
Value textOrNull(std::string text) { return text.empty() ? Value() : Value(std::move(text)); }

// A note or reason: trimmed, at most kMaxPaymentNote characters; empty when none.
std::string checkedNote(const std::optional<std::string>& typed, std::string_view what) {
  std::string note = locale::trimText(typed.value_or(""));
  // The length is taken after trimming, so blanks around the text never count against it: 200 is
  // accepted and 201 refused. `what` begins the message, as in "La nota es demasiado largo…".
  if (locale::textLength(note) > kMaxPaymentNote) {
    throw StoreError("invalid-argument", std::string(what) + " es demasiado largo (hasta " +
                                             std::to_string(kMaxPaymentNote) + " caracteres).");
  }
  return note;
}

// Turns the typed amount into whole cents, so "3.000,50" gives 300050. Unreadable text and a
// readable amount that is not above zero are refused with different messages, since the person at
// the desk corrects them differently.
int64_t checkedAmount(const std::string& typed) {
  const std::optional<int64_t> cents = locale::parsePesos(typed);
  if (!cents) throw StoreError("invalid-argument", kBadAmountMessage);
  if (*cents <= 0) throw StoreError("invalid-argument", kZeroAmountMessage);
  return *cents;
}

// The conversion to double loses nothing here: whole milliseconds are exact up to 2^53, far beyond
// present-day dates.
Value timestampOf(int64_t millis) { return Timestamp::fromMillis(static_cast<double>(millis)); }

// The appointment's line of one payment.
Value paymentLine(std::string_view id, const Map& payment) {
  Map line{{"id", id}};
  // A field the payment lacks is written as null, so each line has the same five keys whatever the
  // payment holds.
  for (const char* key : {"amountCents", "method", "at", "memberName"}) {
    const Value* value = payment.find(key);
    line.set(key, value != nullptr ? *value : Value());
  }
  return line;
}

// Copies the appointment's lines, leaving out those with `paymentId`. A missing or non-array
// `payments` counts as no lines, and an entry that is not a map is kept as it is. The caller
// writes the whole array back, so it must come from a read in the same transaction or another
// payment's line could be lost.
Array linesWithout(const Map& appointment, std::string_view paymentId) {
  Array lines;
  const Value* stored = appointment.find("payments");
  if (stored == nullptr || !stored->isArray()) return lines;
  for (const Value& line : stored->asArray()) {
    if (line.isMap() && storedText(line.asMap(), "id") == paymentId) continue;
    lines.push_back(line);
  }
  return lines;
}

// The id goes on a copy: the stored payment has no "id" field, its id being the document's own
// name.
Value withId(std::string_view id, const Map& document) {
  Map row = document;
  row.set("id", id);
  return row;
}

// The patient and professional of a payment without an appointment, when named.
void copyNamedParties(const StoreRefs& db, Transaction& transaction, const PaymentRequest& request,
                      Map& payment) {
  // The name is copied beside the DNI, so the payment goes on showing it as it was on the day.
  // Nobody named leaves both fields null; a DNI that is named must be on file.
  if (const std::string dni = request.patientDni.value_or(""); !dni.empty()) {
    if (!isDocumentId(dni)) throw StoreError("not-found", kNoPatientMessage);
    const DocSnapshot patient = transaction.get(db.doc(documentPath(kPatients, dni)));
    if (!patient.exists()) throw StoreError("not-found", kNoPatientMessage);
    payment.set("patientDni", dni);
    payment.set("patientName", storedName(*patient.data));
  }
  if (const std::string id = request.professionalId.value_or(""); !id.empty()) {
    DocSnapshot professional;
    // The id is checked before it becomes part of a path, so a malformed one is never looked up.
    if (isDocumentId(id)) professional = transaction.get(db.doc(documentPath(kProfessionals, id)));
    if (!professional.exists()) {
      throw StoreError("not-found", "Ese profesional no existe.");
    }
    payment.set("professionalId", id);
    payment.set("professionalName", storedName(*professional.data));
  }
}

}  // namespace

// The match is exact, case included: "efectivo" is not a method.
bool isPaymentMethod(std::string_view method) {
  return std::any_of(kMethods.begin(), kMethods.end(),
                     [&](const Method& each) { return each.code == method; });
}

std::string_view paymentMethodLabel(std::string_view method) {
  for (const Method& each : kMethods) {
    if (each.code == method) return each.label;
  }
  // An unknown code is shown as it is instead of failing. The answer then views the caller's own
  // text, so it must not outlive that text.
  return method;
}

std::string memberName(const Store& store, std::string_view memberId) {
  if (!isDocumentId(memberId)) return {};
  const DocumentPtr member = store.get(identity::memberPath(memberId));
  return member != nullptr ? storedText(*member, "fullName") : std::string();
}

Value recordPayment(const StoreRefs& db, const identity::Caller& caller,
                    const PaymentRequest& request, int64_t nowMillis) {
  // These checks need no stored data, so they run before the transaction; their order decides
  // which message appears when several things are wrong.
  const int64_t cents = checkedAmount(request.amount);
  if (!isPaymentMethod(request.method)) throw StoreError("invalid-argument", kBadMethodMessage);
  const std::string note = checkedNote(request.note, "La nota");
  const std::string appointmentId = request.appointmentId.value_or("");
  // With an appointment the concept is clear; without one the note is the sole record of what was
  // charged.
  if (appointmentId.empty() && note.empty()) {
    throw StoreError("invalid-argument", kNoConceptMessage);
  }
  if (!appointmentId.empty() && !isDocumentId(appointmentId)) {
    throw StoreError("not-found", "Ese turno no existe.");
  }

  // Each field is set from the start, null where it does not apply yet, so payments with and
  // without an appointment, standing or voided, share one shape. `at` and `localDate` both come
  // from `nowMillis` and so cannot disagree about the day.
  Map payment{
      {"appointmentId", textOrNull(appointmentId)},
      {"patientDni", Value()},
      {"patientName", Value()},
      {"professionalId", Value()},
      {"professionalName", Value()},
      {"insurerName", Value()},
      {"amountCents", cents},
      {"method", request.method},
      {"note", textOrNull(note)},
      {"localDate", locale::isoDateOf(nowMillis)},
      {"at", timestampOf(nowMillis)},
      {"memberId", caller.uid},
      {"memberName", memberName(db.store(), caller.uid)},
      {"voided", false},
      {"voidedAt", Value()},
      {"voidedBy", Value()},
      {"voidedByName", Value()},
      {"voidReason", Value()},
      {"createdAt", FieldTransform::serverTimestamp()},
  };
  // The id is taken before the transaction because the appointment's line must carry it too.
  const DocRef ref = db.collection(kPayments).doc();
  db.runTransaction([&](Transaction& transaction) {
    if (appointmentId.empty()) {
      copyNamedParties(db, transaction, request, payment);
      transaction.create(ref, payment);
      return;
    }
    const DocRef appointmentRef = db.doc(documentPath(kAppointments, appointmentId));
    const DocSnapshot found = transaction.get(appointmentRef);
    if (!found.exists()) throw StoreError("not-found", "Ese turno no existe.");
    const Map& appointment = *found.data;
    const std::string professionalId = storedText(appointment, "professionalId");
    try {
      assertCanManageAppointments(caller, professionalId);
    } catch (const StoreError&) {
      // Whatever the reason for the refusal, it is reworded to speak of charging instead of
      // changing appointments.
      throw StoreError("permission-denied", kPaymentNotAllowedMessage);
    }
    if (isCancelled(storedText(appointment, "status"))) {
      throw StoreError("failed-precondition", "Ese turno está cancelado: no se cobra.");
    }
    // The appointment decides these fields; a patient or professional named in the request is not
    // looked at on this path.
    for (const char* key :
         {"patientDni", "patientName", "professionalId", "professionalName", "insurerName"}) {
      payment.set(key, textOrNull(storedText(appointment, key)));
    }
    transaction.create(ref, payment);
    // The empty id matches no line that carries one, so the earlier payments stay and the new line
    // goes at the end.
    Array lines = linesWithout(appointment, "");
    lines.push_back(paymentLine(ref.id(), payment));
    transaction.update(appointmentRef, Map{{"payments", std::move(lines)}});
  });
  // Read back rather than built from `payment`, whose `createdAt` is still a transform there and
  // not a time.
  return withId(ref.id(), *ref.get().data);
}

Value voidPayment(const StoreRefs& db, const identity::Caller& caller, const VoidRequest& request,
                  int64_t nowMillis) {
  if (!isDocumentId(request.paymentId)) throw StoreError("not-found", kNoPaymentMessage);
  const std::string reason = checkedNote(request.reason, "El motivo");
  if (reason.empty()) throw StoreError("invalid-argument", kNoVoidReasonMessage);
  const DocRef ref = db.doc(documentPath(kPayments, request.paymentId));
  db.runTransaction([&](Transaction& transaction) {
    const DocSnapshot found = transaction.get(ref);
    if (!found.exists()) throw StoreError("not-found", kNoPaymentMessage);
    const Map& payment = *found.data;
    const Value* voided = payment.find("voided");
    // Refusing a second void keeps the first one's author, time and reason from being overwritten.
    if (voided != nullptr && voided->isBool() && voided->asBool()) {
      throw StoreError("failed-precondition", kAlreadyVoidedMessage);
    }
    // An ADMIN skips both tests. Anyone else must have taken the payment, and must not have closed
    // the cash desk for the payment's own day, which may be earlier than today.
    if (caller.role != "ADMIN") {
      if (storedText(payment, "memberId") != caller.uid) {
        throw StoreError("permission-denied", kVoidNotAllowedMessage);
      }
      if (latestClose(transaction, db, storedText(payment, "localDate"), caller.uid)) {
        throw StoreError("permission-denied", kVoidClosedMessage);
      }
    }
    transaction.update(ref, Map{{"voided", true},
                                {"voidedAt", timestampOf(nowMillis)},
                                {"voidedBy", caller.uid},
                                {"voidedByName", memberName(db.store(), caller.uid)},
                                {"voidReason", reason}});
    const std::string appointmentId = storedText(payment, "appointmentId");
    // A payment without an appointment has no line to remove, so the void alone is complete.
    if (appointmentId.empty() || !isDocumentId(appointmentId)) return;
    const DocRef appointmentRef = db.doc(documentPath(kAppointments, appointmentId));
    const DocSnapshot appointment = transaction.get(appointmentRef);
    // An appointment that is gone does not stop the void.
    if (!appointment.exists()) return;
    transaction.update(appointmentRef,
                       Map{{"payments", linesWithout(*appointment.data, request.paymentId)}});
  });
  return withId(request.paymentId, *ref.get().data);
}

}  // namespace quelvo::appointments
