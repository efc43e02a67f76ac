// Payments: the money taken at the desk — an appointment's copay or fee, or something sold
// without one (a deposit, a private visit paid ahead) — each one stored under
// orgs/local/payments/{id} with its amount in whole cents, how it was paid, who took it and the
// practice's day it was taken on. A payment is never deleted: a mistake is voided, with who
// voided it, when and why, and leaves the day's totals. An appointment keeps, in `payments`, a
// short line of each of its payments that stands ({id, amountCents, method, at, memberName}),
// written in the same commit as the payment or its void, so the agenda's detail shows it without
// reading the payments. Single-threaded, like the Store.
#ifndef QUELVO_CORE_APPOINTMENTS_PAYMENTS_H_
#define QUELVO_CORE_APPOINTMENTS_PAYMENTS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/identity/caller.h"
#include "core/store/store_refs.h"
#include "core/store/value.h"

namespace quelvo::appointments {

inline constexpr std::string_view kPayments = "orgs/local/payments";

inline constexpr char kBadAmountMessage[] =
    "El importe no es válido: escribilo como 3.000 o 3.000,50.";
inline constexpr char kZeroAmountMessage[] = "Poné un importe mayor que cero.";
inline constexpr char kBadMethodMessage[] =
    "Elegí cómo pagó: efectivo, transferencia, débito, crédito o Mercado Pago.";
inline constexpr char kNoConceptMessage[] =
    "Escribí qué se cobra (una seña, una consulta particular…).";
inline constexpr char kNoVoidReasonMessage[] = "Escribí por qué se anula el cobro.";
inline constexpr char kAlreadyVoidedMessage[] = "Ese cobro ya está anulado.";
inline constexpr char kNoPaymentMessage[] = "Ese cobro no existe.";
inline constexpr char kPaymentNotAllowedMessage[] =
    "No tenés permiso para cobrar los turnos de ese profesional.";
inline constexpr char kVoidNotAllowedMessage[] =
    "Solo quien hizo el cobro o Administración pueden anularlo.";
inline constexpr char kVoidClosedMessage[] =
    "La caja de ese día ya está cerrada: el cobro lo anula Administración.";

// Notes and reasons longer than this are refused.
inline constexpr size_t kMaxPaymentNote = 200;

// "EFECTIVO", "TRANSFERENCIA", "DEBITO", "CREDITO", "MERCADO_PAGO".
bool isPaymentMethod(std::string_view method);
// "Efectivo", "Transferencia", "Débito", "Crédito", "Mercado Pago".
std::string_view paymentMethodLabel(std::string_view method);

struct PaymentRequest {
  std::optional<std::string> appointmentId;  // none: a payment without an appointment
  std::string amount;                        // as typed: "3.000", "3.000,50"
  std::string method;
  std::optional<std::string> note;  // what was sold, required without an appointment
  // Without an appointment, whose patient and professional it is for, when known.
  std::optional<std::string> patientDni;
  std::optional<std::string> professionalId;
};

// Records one payment taken by `caller` at `nowMillis`, on that instant's practice day. With an
// appointment: one that exists ("not-found") and is not cancelled ("failed-precondition"), of a
// professional whose appointments the caller may change (Administración and Secretaría all, a
// professional their own: kPaymentNotAllowedMessage, "permission-denied"); the payment copies
// its patient, professional and insurer. The amount, method and note are refused with the
// messages above ("invalid-argument"). Answers the stored payment with its "id".
Value recordPayment(const StoreRefs& db, const identity::Caller& caller,
                    const PaymentRequest& request, int64_t nowMillis);

struct VoidRequest {
  std::string paymentId;
  std::string reason;
};

// Voids the payment: `voided` true with voidedAt, voidedBy, voidedByName and voidReason, and its
// line leaves its appointment's `payments`. Administración voids any payment; whoever took it,
// one of their own whose day they have not closed yet (kVoidNotAllowedMessage,
// kVoidClosedMessage). Answers the stored payment with its "id".
Value voidPayment(const StoreRefs& db, const identity::Caller& caller, const VoidRequest& request,
                  int64_t nowMillis);

// The display name of the member `memberId` (their full name), empty when unknown.
std::string memberName(const Store& store, std::string_view memberId);

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_PAYMENTS_H_
