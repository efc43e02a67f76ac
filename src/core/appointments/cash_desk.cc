/*
 * Adds up one day's payments and records cash counts against them. cashReport only reads: it
 * settles whose payments the caller may see, sums them by method, professional and person, and
 * attaches the day's closes. closeCash recomputes the caller's expected cash inside a transaction
 * and stores it beside the counted amount. Both leave voided payments out of the sums and decide
 * what is cash through isCash, so the two figures stay comparable. Amounts are whole cents
 * throughout.
 */
#include "core/appointments/cash_desk.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>
#include <vector>

#include "core/appointments/payments.h"
#include "core/appointments/records.h"
#include "core/base/store_error.h"
#include "core/locale/date_format.h"
#include "core/locale/name_order.h"
#include "core/locale/pesos.h"
#include "core/locale/practice_time.h"

namespace quelvo::appointments {
namespace {

// Fixes which methods the report lists and in what order. A new payment method has to be added
// here to get its own row; the total is summed apart from this list.
constexpr std::array<std::string_view, 5> kMethodOrder = {"EFECTIVO", "TRANSFERENCIA", "DEBITO",
                                                          "CREDITO", "MERCADO_PAGO"};
constexpr char kNoProfessionalName[] = "Sin profesional";

int64_t integerOf(const Map& document, std::string_view key) {
  // A missing or non-numeric field counts as 0, and the cast drops any fraction.
  const Value* value = document.find(key);
  return value != nullptr && value->isNumber() ? static_cast<int64_t>(value->asNumber()) : 0;
}

int64_t millisOf(const Map& document, std::string_view key) {
  // A missing time reads as 0, so such a record sorts before the dated ones.
  const Value* value = document.find(key);
  return value != nullptr && value->isTimestamp() ? value->asTimestamp().toMillis() : 0;
}

bool isVoided(const Map& payment) {
  // Only a boolean true voids a payment; a missing field leaves it standing.
  const Value* voided = payment.find("voided");
  return voided != nullptr && voided->isBool() && voided->asBool();
}

bool isCash(const Map& payment) { return storedText(payment, "method") == "EFECTIVO"; }

void checkDate(std::string_view date) {
  if (!locale::isIsoDate(date)) throw StoreError("invalid-argument", kBadCashDateMessage);
}

// Gives a close the same shape in the report and in the answer of closeCash. Only the fields named
// here get out, and the stored instant is reduced to a clock time, so a field added to the record
// must be added here too.
Value closeValue(std::string_view id, const Map& close) {
  Map value{{"id", id}};
  for (const char* key : {"date", "memberId", "memberName"}) value.set(key, storedText(close, key));
  value.set("time", locale::clockText(millisOf(close, "at")));
  for (const char* key : {"countedCents", "expectedCents", "differenceCents", "payments"}) {
    value.set(key, integerOf(close, key));
  }
  return value;
}

// A running sum in which cashCents is the part of cents paid in cash. After 5000 in EFECTIVO and
// 3000 in DEBITO, count is 2, cents 8000 and cashCents 5000. The code that fills a tally sets its
// name; add leaves it alone.
struct Tally {
  std::string name;
  int64_t count = 0;
  int64_t cents = 0;
  int64_t cashCents = 0;
  void add(const Map& payment) {
    ++count;
    const int64_t amount = integerOf(payment, "amountCents");
    cents += amount;
    if (isCash(payment)) cashCents += amount;
  }
};

// The day's closes, oldest first, each with its id.
std::vector<std::pair<std::string, Map>> closesOf(const QueryResult& found,
                                                  const std::optional<std::string>& memberId) {
  std::vector<std::pair<std::string, Map>> closes;
  for (const DocSnapshot& snapshot : found.docs) {
    // Without a memberId everyone's closes are kept.
    if (memberId && storedText(*snapshot.data, "memberId") != *memberId) continue;
    closes.emplace_back(std::string(snapshot.id()), *snapshot.data);
  }
  std::stable_sort(closes.begin(), closes.end(), [](const auto& a, const auto& b) {
    const int64_t at = millisOf(a.second, "at");
    const int64_t bt = millisOf(b.second, "at");
    // Equal times fall back to the id, so the order is the same on each read. newestOf and
    // latestClose both rely on the newest coming last.
    return at != bt ? at < bt : a.first < b.first;
  });
  return closes;
}

// The newest of `closes` made by `memberId`.
const std::pair<std::string, Map>* newestOf(const std::vector<std::pair<std::string, Map>>& closes,
                                            std::string_view memberId) {
  const std::pair<std::string, Map>* newest = nullptr;
  for (const auto& close : closes) {
    // There is no early exit because the list runs oldest first: the last match is the newest. The
    // pointer leads into `closes` and holds only as long as that vector is unchanged.
    if (storedText(close.second, "memberId") == memberId) newest = &close;
  }
  return newest;
}

Value newestValue(const std::vector<std::pair<std::string, Map>>& closes,
                  std::string_view memberId) {
  const auto* newest = newestOf(closes, memberId);
  return newest != nullptr ? closeValue(newest->first, newest->second) : Value();
}

Value paymentRow(std::string_view id, const Map& payment) {
  Map row{{"id", id}, {"time", locale::clockText(millisOf(payment, "at"))}};
  for (const auto& [key, value] : payment) {
    // Raw instants stay out of the row; `time` and `voidTime` carry the clock text of `at` and
    // `voidedAt` instead.
    if (key == "createdAt" || key == "at" || key == "voidedAt") continue;
    row.set(key, value);
  }
  row.set("methodLabel", std::string(paymentMethodLabel(storedText(payment, "method"))));
  row.set("voidTime",
          isVoided(payment) ? Value(locale::clockText(millisOf(payment, "voidedAt"))) : Value());
  return row;
}

// A map of tallies as a list ordered by name, "Sin profesional" last.
Array talliesByName(const std::map<std::string, Tally>& tallies, const char* idKey) {
  std::vector<std::pair<std::string, const Tally*>> ordered;
  ordered.reserve(tallies.size());
  for (const auto& [id, tally] : tallies) ordered.emplace_back(id, &tally);
  std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
    // When just one id is empty, the other entry goes first, whatever the names. The id at the end
    // separates two people of the same name, whose order would otherwise be left open.
    if (a.first.empty() != b.first.empty()) return b.first.empty();
    if (a.second->name != b.second->name) return locale::nameBefore(a.second->name, b.second->name);
    return a.first < b.first;
  });
  Array list;
  for (const auto& [id, tally] : ordered) {
    list.push_back(Map{{idKey, id.empty() ? Value() : Value(id)},
                       {"name", tally->name},
                       {"count", tally->count},
                       {"cents", tally->cents}});
  }
  return list;
}

}  // namespace

std::optional<Map> latestClose(const Transaction& transaction, const StoreRefs& db,
                               std::string_view date, std::string_view memberId) {
  // Reads through the caller's transaction, so the answer belongs to the same state as the
  // caller's other reads and writes.
  const auto closes =
      closesOf(transaction.get(db.collection(kCashCloses).where("date", "==", std::string(date))),
               std::string(memberId));
  if (closes.empty()) return std::nullopt;
  return closes.back().second;
}

Value cashReport(const StoreRefs& db, const identity::Caller& caller,
                 const CashReportRequest& request) {
  checkDate(request.date);
  const bool admin = caller.role == "ADMIN";
  std::optional<std::string> memberId = request.memberId;
  // An empty id means the same as none: everyone for an ADMIN, the caller for other roles.
  if (memberId && memberId->empty()) memberId.reset();
  if (!admin) {
    // Roles other than ADMIN may name themselves or nobody; both end in their own payments, and
    // another person's id is refused before any payment is read.
    if (memberId && *memberId != caller.uid) {
      throw StoreError("permission-denied", kOthersCashMessage);
    }
    memberId = caller.uid;
  }

  const QueryResult found = db.collection(kPayments).where("localDate", "==", request.date).get();
  std::vector<std::pair<std::string, const Map*>> payments;
  for (const DocSnapshot& snapshot : found.docs) {
    if (memberId && storedText(*snapshot.data, "memberId") != *memberId) continue;
    // Only pointers are kept, so `found` must outlive `payments`.
    payments.emplace_back(std::string(snapshot.id()), snapshot.data.get());
  }
  std::stable_sort(payments.begin(), payments.end(), [](const auto& a, const auto& b) {
    const int64_t at = millisOf(*a.second, "at");
    const int64_t bt = millisOf(*b.second, "at");
    return at != bt ? at < bt : a.first < b.first;
  });

  std::map<std::string, Tally> byMethod;
  std::map<std::string, Tally> byProfessional;
  std::map<std::string, Tally> byPerson;
  Tally total;
  Tally voids;
  int64_t ownCash = 0;
  Array rows;
  for (const auto& [id, payment] : payments) {
    rows.push_back(paymentRow(id, *payment));
    const std::string person = storedText(*payment, "memberId");
    // The entry is made before the void test, so a person whose payments were all voided still
    // appears among the people, with zero sums.
    Tally& personTally = byPerson[person];
    if (personTally.name.empty()) personTally.name = storedText(*payment, "memberName");
    // A voided payment keeps its row and counts under voids, but enters no other sum.
    if (isVoided(*payment)) {
      voids.add(*payment);
      continue;
    }
    total.add(*payment);
    byMethod[storedText(*payment, "method")].add(*payment);
    Tally& professional = byProfessional[storedText(*payment, "professionalId")];
    // The first payment seen for the professional sets the name, and later ones do not change it.
    if (professional.name.empty()) {
      const std::string name = storedText(*payment, "professionalName");
      professional.name = name.empty() ? kNoProfessionalName : name;
    }
    professional.add(*payment);
    personTally.add(*payment);
    if (person == caller.uid && isCash(*payment)) {
      ownCash += integerOf(*payment, "amountCents");
    }
  }

  const auto closes =
      closesOf(db.collection(kCashCloses).where("date", "==", request.date).get(), memberId);
  // Whoever closed without a payment that day is still one of the day's people.
  for (const auto& [id, close] : closes) {
    Tally& person = byPerson[storedText(close, "memberId")];
    if (person.name.empty()) person.name = storedText(close, "memberName");
  }

  Array methods;
  for (std::string_view method : kMethodOrder) {
    const auto it = byMethod.find(std::string(method));
    // A method without payments still gets its row, with zeros, so the list has the same length
    // each day.
    const Tally tally = it != byMethod.end() ? it->second : Tally();
    methods.push_back(Map{{"method", method},
                          {"label", paymentMethodLabel(method)},
                          {"count", tally.count},
                          {"cents", tally.cents}});
  }
  Array people = talliesByName(byPerson, "memberId");
  for (Value& entry : people) {
    Map& person = entry.asMap();
    const std::string id = storedText(person, "memberId");
    // talliesByName leaves out the cash part and the close, so they are added here. The ids come
    // from byPerson itself, so the lookup finds the tally already summed.
    person.set("cashCents", byPerson[id].cashCents);
    person.set("close", newestValue(closes, id));
  }
  Array closeList;
  for (const auto& [id, close] : closes) closeList.push_back(closeValue(id, close));

  const std::string dateLabel = locale::upperFirst(locale::formatInPractice(
      locale::practiceInstant(request.date, 12 * 60), "cccc d 'de' LLLL 'de' y"));
  // `closes` may be narrowed to another person an ADMIN asked for, so the caller's own closes are
  // read separately.
  const auto ownClose =
      closesOf(db.collection(kCashCloses).where("date", "==", request.date).get(), caller.uid);
  return Map{{"date", request.date},
             {"dateLabel", dateLabel},
             {"memberId", memberId ? Value(*memberId) : Value()},
             {"everyone", !memberId.has_value()},
             {"totalCents", total.cents},
             {"count", total.count},
             {"byMethod", std::move(methods)},
             {"byProfessional", talliesByName(byProfessional, "professionalId")},
             {"people", std::move(people)},
             {"voids", Map{{"count", voids.count}, {"cents", voids.cents}}},
             {"payments", std::move(rows)},
             {"closes", std::move(closeList)},
             {"own", Map{{"memberId", caller.uid},
                         {"cashCents", ownCash},
                         {"close", newestValue(ownClose, caller.uid)}}}};
}

Value closeCash(const StoreRefs& db, const identity::Caller& caller,
                const CloseCashRequest& request, int64_t nowMillis) {
  // The date's form is checked first because the text comparison below holds only for ISO dates.
  // These refusals come before the transaction, so a refused request writes nothing.
  checkDate(request.date);
  // ISO dates compare as text.
  if (request.date > locale::isoDateOf(nowMillis)) {
    throw StoreError("failed-precondition", kFutureCashMessage);
  }
  const std::optional<int64_t> counted = locale::parsePesos(request.counted);
  // The test is for a parsed value, not for a non-zero one, so an empty drawer can be closed with
  // a count of 0.
  if (!counted) throw StoreError("invalid-argument", kBadCountedMessage);

  // Each close gets a new document, so a person may close the same day more than once and earlier
  // counts remain. The reference is made outside the transaction to read the record back
  // afterwards.
  const DocRef ref = db.collection(kCashCloses).doc();
  db.runTransaction([&](Transaction& transaction) {
    // Both sums start inside the body, so each run of it counts from zero.
    int64_t expected = 0;
    int64_t standing = 0;
    const QueryResult found =
        transaction.get(db.collection(kPayments).where("localDate", "==", request.date));
    for (const DocSnapshot& snapshot : found.docs) {
      const Map& payment = *snapshot.data;
      if (storedText(payment, "memberId") != caller.uid || isVoided(payment)) continue;
      // Counts the caller's standing payments of every method, while `expected` takes only cash.
      // With 5000 in cash, 3000 by debit and a voided 2000 in cash, standing is 2 and expected is
      // 5000.
      ++standing;
      if (isCash(payment)) expected += integerOf(payment, "amountCents");
    }
    transaction.create(ref, Map{{"date", request.date},
                                {"memberId", caller.uid},
                                {"memberName", memberName(db.store(), caller.uid)},
                                {"countedCents", *counted},
                                {"expectedCents", expected},
                                {"differenceCents", *counted - expected},
                                {"payments", standing},
                                {"at", Timestamp::fromMillis(static_cast<double>(nowMillis))},
                                {"createdAt", FieldTransform::serverTimestamp()}});
  });
  return closeValue(ref.id(), *ref.get().data);
}

}  // namespace quelvo::appointments
