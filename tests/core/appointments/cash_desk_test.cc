/*
 * Exercises taking payments, voiding them, the day's cash report and the close of a person's cash,
 * against appointments written straight to the store. Payments go in through the pay helper, which
 * moves the clock on a minute each time, so later expectations about times and row order depend on
 * how many payments came before. The checks then read the payment document, the copy of it on the
 * appointment and the report, which have to agree. Refused requests are compared by error code and
 * message.
 */
#include "core/appointments/cash_desk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appointments/practice_fixture.h"
#include "core/appointments/payments.h"
#include "core/identity/member.h"
#include "core/locale/practice_time.h"
#include "testing/json_fields.h"

namespace quelvo::appointments {
namespace {

using testing::baMillis;
using testing::kPatientDni;

// Two people at the desk take the copays of Friday 2026-02-27 (today in the fixture).
class CashDeskTest : public testing::PracticeFixture {
 protected:
  // The member records supply the names that payments and reports show, since the callers carry a
  // uid and a role but no name. The clock is set last, so the first payment of a test is stamped
  // 10:42.
  CashDeskTest() {
    commit({Write::set(identity::memberPath("u-desk"),
                       Map{{"fullName", "Marta Sosa"}, {"role", "SECRETARIA"}, {"active", true}}),
            Write::set(identity::memberPath("u-desk2"),
                       Map{{"fullName", "Beto Gil"}, {"role", "SECRETARIA"}, {"active", true}}),
            Write::set(identity::memberPath("u-admin"),
                       Map{{"fullName", "Zoe Dueña"}, {"role", "ADMIN"}, {"active", true}})});
    appointmentAt("a1", "p1", 9);
    appointmentAt("a2", "p2", 10);
    appointmentAt("gone", "p1", 11, "CANCELADO_PACIENTE");
    clock.set(baMillis(2026, 2, 27, 10, 42));
  }

  // Writes the appointment document directly instead of booking it, which lets a test start from a
  // chosen status such as a cancelled one. An id other than p1 gets the name Ruiz, Pablo.
  void appointmentAt(const std::string& id, const std::string& professionalId, int hour,
                     const std::string& status = "EN_SALA") {
    const int64_t start = baMillis(2026, 2, 27, hour);
    commit({Write::set(
        "orgs/local/appointments/" + id,
        Map{{"professionalId", professionalId},
            {"professionalName", professionalId == "p1" ? "Gómez, Laura" : "Ruiz, Pablo"},
            {"patientDni", kPatientDni},
            {"patientName", "Pérez, María José"},
            {"startsAt", Timestamp::fromMillis(static_cast<double>(start))},
            {"localDate", "2026-02-27"},
            {"status", status},
            {"insurerId", "osde"},
            {"insurerName", "OSDE"},
            {"copay", 3000}})});
  }

  // Returns the new payment's id for later lookups and voids. When recordPayment throws, the line
  // that moves the clock is not reached, so a refused payment does not shift the times of those
  // after it.
  std::string pay(const identity::Caller& caller, std::optional<std::string> appointmentId,
                  const std::string& amount, const std::string& method,
                  std::optional<std::string> note = std::nullopt) {
    const Value payment = recordPayment(
        db, caller, {std::move(appointmentId), amount, method, std::move(note)}, clock.nowMillis());
    clock.set(clock.nowMillis() + 60'000);  // one a minute, so the day lists them in this order
    return payment.asMap().find("id")->asString();
  }

  // The day is fixed to the fixture's today. Without a memberId an admin gets the whole desk,
  // while a secretary gets just their own payments.
  Value report(const identity::Caller& caller, std::optional<std::string> memberId = {}) {
    return cashReport(db, caller, {"2026-02-27", std::move(memberId)});
  }

  // Reads whole numbers in general: the tests also use it for counts, not just for amounts.
  static int64_t cents(const Value& value, std::string_view key) {
    return static_cast<int64_t>(value.asMap().find(key)->asNumber());
  }

  identity::Caller desk2{"u-desk2", "local", "SECRETARIA", std::nullopt};
};

TEST_F(CashDeskTest, APaymentIsStoredInCentsAndShownOnItsAppointment) {
  // The dot groups thousands and the comma marks decimals, so 3.000,50 is 3000.50 and is stored as
  // 300050 cents.
  const std::string id = pay(desk, "a1", "3.000,50", "EFECTIVO");
  const DocumentPtr payment = store.get(std::string(kPayments) + "/" + id);
  EXPECT_EQ(encodeValue(*payment->find("amountCents")), "300050");
  EXPECT_EQ(encodeValue(*payment->find("memberName")), R"("Marta Sosa")");
  EXPECT_EQ(encodeValue(*payment->find("localDate")), R"("2026-02-27")");
  EXPECT_EQ(encodeValue(*payment->find("professionalId")), R"("p1")");
  EXPECT_EQ(encodeValue(*payment->find("insurerName")), R"("OSDE")");
  // The appointment holds a shorter copy of the payment, in which the time is 10:42 because pay
  // moves the clock after recording.
  EXPECT_EQ(encodeValue(*appointment("a1")->find("payments")),
            R"([{"id":")" + id + R"(","amountCents":300050,"method":"EFECTIVO","at":{"__ts":)" +
                std::to_string(baMillis(2026, 2, 27, 10, 42)) + R"(},"memberName":"Marta Sosa"}])");
}

TEST_F(CashDeskTest, BadPaymentsAreRefusedAndWriteNothing) {
  struct Case {
    std::optional<std::string> appointmentId;
    std::string amount;
    std::string method;
    std::optional<std::string> note;
    std::string outcome;
  };
  // The amounts fail for different reasons: words, three decimals and a minus sign are bad
  // amounts, while 0 reads well and gets a message of its own. A payment without an appointment
  // needs a note saying what it is for, and a note of blanks counts as none.
  const std::vector<Case> cases = {
      {"a1", "tres mil", "EFECTIVO", {}, std::string("invalid-argument ") + kBadAmountMessage},
      {"a1", "3.000,505", "EFECTIVO", {}, std::string("invalid-argument ") + kBadAmountMessage},
      {"a1", "-100", "EFECTIVO", {}, std::string("invalid-argument ") + kBadAmountMessage},
      {"a1", "0", "EFECTIVO", {}, std::string("invalid-argument ") + kZeroAmountMessage},
      {"a1", "100", "CHEQUE", {}, std::string("invalid-argument ") + kBadMethodMessage},
      {std::nullopt, "100", "EFECTIVO", "  ", std::string("invalid-argument ") + kNoConceptMessage},
      {"nadie", "100", "EFECTIVO", {}, "not-found Ese turno no existe."},
      {"gone", "100", "EFECTIVO", {}, "failed-precondition Ese turno está cancelado: no se cobra."},
  };
  // Taken after the fixture's own writes, so that a single write by a refused payment would show
  // as a difference at the end.
  const size_t commits = backend.commitCount();
  for (const Case& c : cases) {
    EXPECT_EQ(outcome([&] { pay(desk, c.appointmentId, c.amount, c.method, c.note); }), c.outcome)
        << c.amount;
  }
  // A professional takes only their own appointments' payments.
  EXPECT_EQ(outcome([&] { pay(doctor, "a2", "100", "EFECTIVO"); }),
            std::string("permission-denied ") + kPaymentNotAllowedMessage);
  EXPECT_EQ(backend.commitCount(), commits);
}

TEST_F(CashDeskTest, TheDaysCashAddsUpByMethodProfessionalAndPersonWithoutTheVoids) {
  // The five payments are stamped 10:42 to 10:46 in this order; the checks on rows further down
  // count on it.
  const std::string cash = pay(desk, "a1", "3.000", "EFECTIVO");
  pay(desk, "a2", "2.500,50", "DEBITO");
  const std::string mistake = pay(desk, "a2", "0,10", "EFECTIVO");
  pay(desk2, std::nullopt, "10.000", "EFECTIVO", "Seña de una cirugía");
  pay(desk2, "a1", "0,20", "MERCADO_PAGO");
  clock.set(baMillis(2026, 2, 27, 11, 5));
  voidPayment(db, desk, {mistake, "Cargado de más"}, clock.nowMillis());

  const Value everyone = report(admin);
  // The voided 10 cents are left out: 300000 + 250050 + 1000000 + 20 makes 1550070, from four
  // payments.
  EXPECT_EQ(cents(everyone, "totalCents"), 300000 + 250050 + 1000000 + 20);
  EXPECT_EQ(cents(everyone, "count"), 4);
  EXPECT_EQ(encodeValue(*everyone.asMap().find("voids")), R"({"count":1,"cents":10})");
  // Methods nobody used are still listed, with zeros. Cash is 300000 from Marta plus 1000000 from
  // Beto.
  EXPECT_EQ(testing::valueFields(*everyone.asMap().find("byMethod"),
                                 {"method", "label", "count", "cents"}),
            R"([{"method":"EFECTIVO","label":"Efectivo","count":2,"cents":1300000},)"
            R"({"method":"TRANSFERENCIA","label":"Transferencia","count":0,"cents":0},)"
            R"({"method":"DEBITO","label":"Débito","count":1,"cents":250050},)"
            R"({"method":"CREDITO","label":"Crédito","count":0,"cents":0},)"
            R"({"method":"MERCADO_PAGO","label":"Mercado Pago","count":1,"cents":20}])");
  // The payment is credited to its appointment's professional, so p1 gets 300000 + 20. The deposit
  // taken without an appointment goes under a null professional.
  EXPECT_EQ(testing::valueFields(*everyone.asMap().find("byProfessional"),
                                 {"professionalId", "name", "count", "cents"}),
            R"([{"professionalId":"p1","name":"Gómez, Laura","count":2,"cents":300020},)"
            R"({"professionalId":"p2","name":"Ruiz, Pablo","count":1,"cents":250050},)"
            R"({"professionalId":null,"name":"Sin profesional","count":1,"cents":1000000}])");
  const Array& people = everyone.asMap().find("people")->asArray();
  ASSERT_EQ(people.size(), 2u);
  EXPECT_EQ(encodeValue(*people[0].asMap().find("name")), R"("Beto Gil")");
  EXPECT_EQ(cents(people[0], "cashCents"), 1000000);
  // Marta's total is 300000 + 250050. Her cash figure leaves out both the debit payment and the
  // voided one.
  EXPECT_EQ(cents(people[1], "cents"), 550050);
  EXPECT_EQ(cents(people[1], "cashCents"), 300000);
  // The voided payment stays listed, with who voided it and why.
  const Array& rows = everyone.asMap().find("payments")->asArray();
  ASSERT_EQ(rows.size(), 5u);
  // Index 2 is the third payment made, the mistaken one. It keeps its place in the list, and its
  // void time is the 11:05 set before voidPayment.
  EXPECT_EQ(encodeValue(*rows[2].asMap().find("voidReason")), R"("Cargado de más")");
  EXPECT_EQ(encodeValue(*rows[2].asMap().find("voidTime")), R"("11:05")");
  EXPECT_EQ(encodeValue(*rows[0].asMap().find("time")), R"("10:42")");
  EXPECT_EQ(encodeValue(*store.get(std::string(kPayments) + "/" + cash)->find("voided")), "false");

  // The front desk sees their own only, and may not ask for another's.
  EXPECT_EQ(cents(report(desk2), "totalCents"), 1000020);
  EXPECT_EQ(outcome([&] { report(desk2, "u-desk"); }),
            std::string("permission-denied ") + kOthersCashMessage);
  EXPECT_EQ(cents(report(admin, "u-desk2"), "totalCents"), 1000020);
}

TEST_F(CashDeskTest, AVoidTakesTheLineOffItsAppointmentAndHappensOnce) {
  const std::string kept = pay(desk, "a1", "1.000", "EFECTIVO");
  const std::string wrong = pay(desk, "a1", "3.000", "TRANSFERENCIA");
  // The two refusals come first and must leave the payment as it was, or the valid void after them
  // would fail as already voided.
  EXPECT_EQ(outcome([&] {
              voidPayment(db, desk, {wrong, " "}, clock.nowMillis());
            }),
            std::string("invalid-argument ") + kNoVoidReasonMessage);
  EXPECT_EQ(outcome([&] {
              voidPayment(db, desk2, {wrong, "No"}, clock.nowMillis());
            }),
            std::string("permission-denied ") + kVoidNotAllowedMessage);
  voidPayment(db, desk, {wrong, "Era otro paciente"}, clock.nowMillis());
  const Array& lines = appointment("a1")->find("payments")->asArray();
  // Just the voided line goes; the other payment of the same appointment stays.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(encodeValue(*lines[0].asMap().find("id")), "\"" + kept + "\"");
  // Not even an admin can void twice, so the first reason and name are not replaced.
  EXPECT_EQ(outcome([&] {
              voidPayment(db, admin, {wrong, "Otra vez"}, clock.nowMillis());
            }),
            std::string("failed-precondition ") + kAlreadyVoidedMessage);
  const DocumentPtr voided = store.get(std::string(kPayments) + "/" + wrong);
  EXPECT_EQ(encodeValue(*voided->find("voidedByName")), R"("Marta Sosa")");
  // The payment document outlives the void with its amount intact; what changes is the record of
  // who voided it.
  EXPECT_EQ(encodeValue(*voided->find("amountCents")), "300000");
}

TEST_F(CashDeskTest, TheCloseCountsTheCashAgainstTheExpectedAndKeepsTheDifference) {
  pay(desk, "a1", "3.000", "EFECTIVO");
  pay(desk, "a2", "1.500,50", "EFECTIVO");
  pay(desk, "a2", "9.999", "CREDITO");
  pay(desk2, "a1", "700", "EFECTIVO");
  const Value close = closeCash(db, desk, {"2026-02-27", "4.400"}, clock.nowMillis());
  // Expected cash is Marta's own cash alone: 300000 + 150050 = 450050. Her credit card payment and
  // Beto's 700 are not in it. Counting 440000 leaves -10050, where a negative difference means
  // money is short.
  EXPECT_EQ(cents(close, "expectedCents"), 450050);
  EXPECT_EQ(cents(close, "countedCents"), 440000);
  EXPECT_EQ(cents(close, "differenceCents"), -10050);
  // This counts Marta's payments by any method, so the credit one is included.
  EXPECT_EQ(cents(close, "payments"), 3);
  // Four payments moved the clock from 10:42 to 10:46.
  EXPECT_EQ(encodeValue(*close.asMap().find("time")), R"("10:46")");

  // Once closed, the person's own payments of the day are voided by Administración only.
  const std::string late = pay(desk, "a1", "100", "EFECTIVO");
  EXPECT_EQ(outcome([&] {
              voidPayment(db, desk, {late, "Error"}, clock.nowMillis());
            }),
            std::string("permission-denied ") + kVoidClosedMessage);
  voidPayment(db, admin, {late, "Error de la caja"}, clock.nowMillis());

  // Closing again keeps both; the newest is the day's.
  clock.set(baMillis(2026, 2, 27, 18));
  // The late payment of 100 was voided, so the expected cash is again 450050 and the 4.500,50
  // typed here matches it exactly.
  closeCash(db, desk, {"2026-02-27", "4.500,50"}, clock.nowMillis());
  const Value mine = report(desk);
  const Value& own = *mine.asMap().find("own");
  EXPECT_EQ(cents(own, "cashCents"), 450050);
  const Value& newest = *own.asMap().find("close");
  EXPECT_EQ(cents(newest, "differenceCents"), 0);
  EXPECT_EQ(encodeValue(*newest.asMap().find("time")), R"("18:00")");
  EXPECT_EQ(mine.asMap().find("closes")->asArray().size(), 2u);
  // Beto has not closed.
  EXPECT_TRUE(report(desk2).asMap().find("own")->asMap().find("close")->isNull());
}

TEST_F(CashDeskTest, ACloseIsForTodayOrBeforeAndCountsAsTyped) {
  EXPECT_EQ(outcome([&] {
              closeCash(db, desk, {"2026-02-28", "0"}, clock.nowMillis());
            }),
            std::string("failed-precondition ") + kFutureCashMessage);
  EXPECT_EQ(outcome([&] {
              closeCash(db, desk, {"27/02/2026", "0"}, clock.nowMillis());
            }),
            std::string("invalid-argument ") + kBadCashDateMessage);
  EXPECT_EQ(outcome([&] {
              closeCash(db, desk, {"2026-02-27", "mucho"}, clock.nowMillis());
            }),
            std::string("invalid-argument ") + kBadCountedMessage);
  // A past day without payments can be closed: nothing expected, nothing counted. Zero is a valid
  // count, though it is refused as a payment amount.
  const Value empty = closeCash(db, desk, {"2026-02-26", "0"}, clock.nowMillis());
  EXPECT_EQ(cents(empty, "differenceCents"), 0);
}

}  // namespace
}  // namespace quelvo::appointments
