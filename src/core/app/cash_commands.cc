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

void addCashCommands(CommandTable& table) {
  using appointments::CashReportRequest;
  using appointments::CloseCashRequest;
  using appointments::PaymentRequest;
  using appointments::VoidRequest;
  table.add(Row<PaymentRequest>{
      .name = "recordPayment",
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
            return appointments::recordPayment(StoreRefs(call.store()), call.caller(), request,
                                               call.now());
          },
  });
  table.add(Row<VoidRequest>{
      .name = "voidPayment",
      .access = Access::member(),
      .args = {Arg<VoidRequest>("paymentId", &VoidRequest::paymentId)
                   .refusal("not-found", appointments::kNoPaymentMessage),
               Arg<VoidRequest>("reason", &VoidRequest::reason)
                   .optional()
                   .refusal(appointments::kNoVoidReasonMessage)},
      .run =
          [](CommandContext& call, const VoidRequest& request) {
            return appointments::voidPayment(StoreRefs(call.store()), call.caller(), request,
                                             call.now());
          },
  });
  table.add(Row<CashReportRequest>{
      .name = "cashReport",
      .access = Access::member(),
      .args = {Arg<CashReportRequest>("date", &CashReportRequest::date)
                   .refusal(appointments::kBadCashDateMessage),
               {"memberId", &CashReportRequest::memberId}},
      .run =
          [](CommandContext& call, const CashReportRequest& request) {
            return appointments::cashReport(StoreRefs(call.store()), call.caller(), request);
          },
  });
  table.add(Row<CloseCashRequest>{
      .name = "closeCash",
      .access = Access::member(),
      .args = {Arg<CloseCashRequest>("date", &CloseCashRequest::date)
                   .refusal(appointments::kBadCashDateMessage),
               Arg<CloseCashRequest>("counted", &CloseCashRequest::counted)
                   .refusal(appointments::kBadCountedMessage)},
      .run =
          [](CommandContext& call, const CloseCashRequest& request) {
            return appointments::closeCash(StoreRefs(call.store()), call.caller(), request,
                                           call.now());
          },
  });
}

}  // namespace quelvo::app
