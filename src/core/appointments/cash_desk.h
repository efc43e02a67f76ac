// The day's cash ("Caja del día"): what each person took on one practice day, by method and by
// professional, with the voided payments apart, and the close of a person's cash — the cash
// counted in the drawer against the cash payments that stand, and the difference — stored
// under orgs/local/cashCloses/{id}. A day may be closed again after a late payment or a void;
// every close stays and the newest one is the day's. Payments and closes are read one day at a
// time through their date indexes. Single-threaded, like the Store.
#ifndef QUELVO_CORE_APPOINTMENTS_CASH_DESK_H_
#define QUELVO_CORE_APPOINTMENTS_CASH_DESK_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/identity/caller.h"
#include "core/store/store_refs.h"
#include "core/store/value.h"

namespace quelvo::appointments {

inline constexpr std::string_view kCashCloses = "orgs/local/cashCloses";

inline constexpr char kBadCashDateMessage[] = "Elegí un día válido.";
inline constexpr char kOthersCashMessage[] = "Solo Administración ve la caja de otra persona.";
inline constexpr char kFutureCashMessage[] = "No se cierra la caja de un día que todavía no llegó.";
inline constexpr char kBadCountedMessage[] =
    "Lo contado no es válido: escribilo como 25.000 o 25.000,50 (0 si no hay efectivo).";

struct CashReportRequest {
  std::string date;                     // ISO
  std::optional<std::string> memberId;  // Administración: one person's; everyone's when absent
};

// The day's payments. Administración reads everyone's, or one person's with `memberId`; anyone
// else reads only their own (kOthersCashMessage, "permission-denied", when asking for
// another's). Answers
//   {date, dateLabel, memberId, everyone, totalCents, count,
//    byMethod: [{method, label, count, cents}], byProfessional: [{professionalId, name, count,
//    cents}], people: [{memberId, name, count, cents, cashCents, close}],
//    voids: {count, cents}, payments: [{id, time, …the stored payment}], closes: [close…],
//    own: {memberId, cashCents, close}}
// with amounts in cents; a person's `close` is their newest one that day or null, and each close
// is {id, date, memberId, memberName, time, countedCents, expectedCents, differenceCents,
// payments}. `own` is the caller's cash, whoever's the report shows. Methods in their fixed
// order, professionals and people by name, payments by time.
Value cashReport(const StoreRefs& db, const identity::Caller& caller,
                 const CashReportRequest& request);

struct CloseCashRequest {
  std::string date;     // ISO
  std::string counted;  // the cash in the drawer, as typed
};

// Closes the caller's cash of `date` (today or an earlier day): expected is the sum of their cash
// payments of that day that stand. Answers the stored close.
Value closeCash(const StoreRefs& db, const identity::Caller& caller,
                const CloseCashRequest& request, int64_t nowMillis);

// The newest close of `memberId` on `date`, read inside a transaction; none when not closed.
std::optional<Map> latestClose(const Transaction& transaction, const StoreRefs& db,
                               std::string_view date, std::string_view memberId);

}  // namespace quelvo::appointments

#endif  // QUELVO_CORE_APPOINTMENTS_CASH_DESK_H_
