// The cash desk's rows of the command table: taking a payment (an appointment's copay or fee, or
// something sold without one), voiding one, the day's cash and its close, for a signed-in active
// member. Who may do what on whose cash is the domain's (appointments/payments.h,
// appointments/cash_desk.h). Each request reads the clock once; that reading is its "now".
#include <optional>
#include <string>

#include "core/app/commands.h"
#include "core/appointments/cash_desk.h"
#include "core/appointments/payments.h"
#include "core/locale/practice_time.h"
#include "core/store/store_refs.h"

namespace quelvo::app {
namespace {

// Used both by the payment record and by the report's byMethod rows. Because the shape is named,
// the contract defines it once; a second, different shape under the name PaymentMethod makes
// describeContract throw std::logic_error.
WireType paymentMethodShape() {
  return wire::named(
      "PaymentMethod",
      wire::literals({"EFECTIVO", "TRANSFERENCIA", "DEBITO", "CREDITO", "MERCADO_PAGO"}),
      "--- The cash desk ---");
}

// Reply of both recordPayment and voidPayment, and the base that the report's payment rows extend,
// so a field changed here changes all three. Nullable fields keep their key and carry null, unlike
// an optionalField, which may be left out. The record is also open to further fields of any value.
WireType paymentRecordShape() {
  return wire::record(
             "PaymentRecord",
             {wire::field("id", wire::text()),
              wire::field("appointmentId", wire::nullable(wire::text())),
              wire::field("patientDni", wire::nullable(wire::text())),
              wire::field("patientName", wire::nullable(wire::text())),
              wire::field("professionalId", wire::nullable(wire::text())),
              wire::field("professionalName", wire::nullable(wire::text())),
              wire::field("insurerName", wire::nullable(wire::text())),
              wire::field("amountCents", wire::number()),
              wire::field("method", paymentMethodShape()),
              wire::field("note", wire::nullable(wire::text())),
              wire::field("localDate", wire::text()), wire::field("memberId", wire::text()),
              wire::field("memberName", wire::text()), wire::field("voided", wire::boolean()),
              wire::field("voidReason", wire::nullable(wire::text())),
              wire::field("voidedByName", wire::nullable(wire::text()))})
      .openTo(wire::value());
}

// The part that the report's byProfessional and people rows have in common; each adds its own id
// through extending. The byMethod rows spell out their fields instead, because they carry a label
// where this has a name.
WireType cashTallyShape() {
  return wire::record("CashTally",
                      {wire::field("name", wire::text()), wire::field("count", wire::number()),
                       wire::field("cents", wire::number())});
}

// One definition for closeCash's reply and for the three places where the report shows a close:
// the closes list, and the nullable close under people and under own. Amounts are in cents, so
// 1500.50 is told as 150050.
WireType cashCloseShape() {
  return wire::record(
      "CashClose",
      {wire::field("id", wire::text()), wire::field("date", wire::text()),
       wire::field("memberId", wire::text()), wire::field("memberName", wire::text()),
       wire::field("time", wire::text()), wire::field("countedCents", wire::number()),
       wire::field("expectedCents", wire::number()), wire::field("differenceCents", wire::number()),
       wire::field("payments", wire::number())});
}

// Extends the whole payment record, so code on the page that reads a payment from recordPayment
// can read a listed one too. The voided flag and the reason come from that record; only the time
// of voiding is added here, null when there is none.
WireType cashPaymentRowShape() {
  return wire::record("CashPaymentRow",
                      {wire::field("time", wire::text()), wire::field("methodLabel", wire::text()),
                       wire::field("voidTime", wire::nullable(wire::text()))},
                      "A payment as the day's cash lists it.")
      .extending(paymentRecordShape());
}

// Groups one day's cash by method, by professional and by person, next to the payments and closes
// themselves. The professionalId of a byProfessional row is nullable, as it is in a payment. The
// inner records have no name, so they stay out of the contract's list of named types.
WireType cashReportDataShape() {
  return wire::record(
      "CashReportData",
      {wire::field("date", wire::text()),
       wire::field("dateLabel", wire::text(), "\"Viernes 27 de febrero de 2026\""),
       wire::field("memberId", wire::nullable(wire::text())),
       wire::field("everyone", wire::boolean()), wire::field("totalCents", wire::number()),
       wire::field("count", wire::number()),
       // Every method, in the order the form offers them, named by its label.
       wire::field(
           "byMethod",
           wire::listOf(wire::record(
               {wire::field("method", paymentMethodShape()), wire::field("label", wire::text()),
                wire::field("count", wire::number()), wire::field("cents", wire::number())}))),
       wire::field(
           "byProfessional",
           wire::listOf(wire::record({wire::field("professionalId", wire::nullable(wire::text()))})
                            .extending(cashTallyShape()))),
       wire::field(
           "people",
           wire::listOf(wire::record({wire::field("memberId", wire::text()),
                                      wire::field("cashCents", wire::number()),
                                      wire::field("close", wire::nullable(cashCloseShape()))})
                            .extending(cashTallyShape()))),
       wire::field("voids", wire::record({wire::field("count", wire::number()),
                                          wire::field("cents", wire::number())})),
       wire::field("payments", wire::listOf(cashPaymentRowShape())),
       wire::field("closes", wire::listOf(cashCloseShape())),
       wire::field("own",
                   wire::record({wire::field("memberId", wire::text()),
                                 wire::field("cashCents", wire::number()),
                                 wire::field("close", wire::nullable(cashCloseShape()))}),
                   "The caller's own cash of the day and their newest close.")});
}

}  // namespace

// Every row here asks for a member, so checkAccess has found an active one before a handler starts
// and call.caller() has somebody to return; with Access::anyone() it would throw std::logic_error.
// A row name already in the table, or an argument repeated within a row, stops the table from
// being built.
void addCashCommands(CommandTable& table) {
  using appointments::CashReportRequest;
  using appointments::CloseCashRequest;
  using appointments::PaymentRequest;
  using appointments::VoidRequest;
  // The note gets the ordinary bound, kMaxTextCharacters: textBound lists "notes" among the long
  // fields, not "note". Renaming an argument can therefore change how much text it accepts.
  table.add(Row<PaymentRequest>{
      .name = "recordPayment",
      .result = paymentRecordShape(),
      .access = Access::member(),
      .args = {{"appointmentId", &PaymentRequest::appointmentId},
               Arg<PaymentRequest>("amount", &PaymentRequest::amount)
                   .refusal(appointments::kBadAmountMessage),
               Arg<PaymentRequest>("method", &PaymentRequest::method)
                   .refusal(appointments::kBadMethodMessage),
               {"note", &PaymentRequest::note},
               {"patientDni", &PaymentRequest::patientDni},
               {"professionalId", &PaymentRequest::professionalId}},
      .run =
          [](CommandContext& call, const PaymentRequest& request) {
            // Work that store listeners queue during this call runs in finishCall before the reply
            // is returned, so the page sees the effects of the payment ahead of its record.
            return appointments::recordPayment(StoreRefs(call.store()), call.caller(), request,
                                               call.now());
          },
  });
  // A refused paymentId answers with the code "not-found", given explicitly here. The reason may
  // be left out, and as one of textBound's long fields it may run to kMaxLongTextCharacters.
  table.add(Row<VoidRequest>{
      .name = "voidPayment",
      .result = paymentRecordShape(),
      .access = Access::member(),
      .args = {Arg<VoidRequest>("paymentId", &VoidRequest::paymentId)
                   .refusal("not-found", appointments::kNoPaymentMessage),
               Arg<VoidRequest>("reason", &VoidRequest::reason)
                   .optional()
                   .refusal(appointments::kNoVoidReasonMessage)},
      .run =
          [](CommandContext& call, const VoidRequest& request) {
            // A StoreError thrown in here reaches the page as an error reply with its code and
            // message; the command's activity scope is closed on that path too, by the destructor
            // of CommandActivity.
            return appointments::voidPayment(StoreRefs(call.store()), call.caller(), request,
                                             call.now());
          },
  });
  // The report is for the date the page sends, not for the clock's today.
  table.add(Row<CashReportRequest>{
      .name = "cashReport",
      .result = cashReportDataShape(),
      .access = Access::member(),
      .args = {Arg<CashReportRequest>("date", &CashReportRequest::date)
                   .refusal(appointments::kBadCashDateMessage),
               {"memberId", &CashReportRequest::memberId}},
      .run =
          [](CommandContext& call, const CashReportRequest& request) {
            // The only handler here that passes no time on.
            return appointments::cashReport(StoreRefs(call.store()), call.caller(), request);
          },
  });
  // The page sends the amount as "counted", while the close it gets back names it countedCents.
  table.add(Row<CloseCashRequest>{
      .name = "closeCash",
      .result = cashCloseShape(),
      .access = Access::member(),
      .args = {Arg<CloseCashRequest>("date", &CloseCashRequest::date)
                   .refusal(appointments::kBadCashDateMessage),
               Arg<CloseCashRequest>("counted", &CloseCashRequest::counted)
                   .refusal(appointments::kBadCountedMessage)},
      .run =
          [](CommandContext& call, const CloseCashRequest& request) {
            // call.now() keeps its first reading for the whole command, so further calls within
            // this one would give the same instant.
            return appointments::closeCash(StoreRefs(call.store()), call.caller(), request,
                                           call.now());
          },
  });
}

}  // namespace quelvo::app
