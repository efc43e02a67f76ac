/*
 * Follows the billing data of a visit from the desk to the insurer's monthly report. Visits are
 * written straight to the store with whatever each test wants present or absent, and the report
 * then compares them with what the insurer's record requires and lists what is lacking. Later
 * tests record that data through recordCoverage and look at the stored visit, the patient and the
 * list of what is still missing. The last one checks who may record, on which visits, and that a
 * refusal leaves no write behind.
 */
#include "core/appointments/coverage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appointments/practice_fixture.h"
#include "core/appointments/insurer_report.h"
#include "core/locale/practice_time.h"

namespace quelvo::appointments {
namespace {

using testing::baMillis;
using testing::kPatientDni;

// Four insurers that ask for different things, and visits of March 2026 to bill them.
class CoverageTest : public testing::PracticeFixture {
 protected:
  CoverageTest() {
    commit({Write::set("orgs/local/insurers/plain", insurer("Plana", false, false, false)),
            Write::set("orgs/local/insurers/orden", insurer("Con orden", true, false, false)),
            Write::set("orgs/local/insurers/token", insurer("Con token", false, true, false)),
            Write::set("orgs/local/insurers/todo", insurer("Todo", true, true, true))});
  }

  // The flags come as order, token, authorization, which is not the order of the fields below. The
  // signature has no flag of its own and follows the order flag.
  static Map insurer(const std::string& name, bool order, bool token, bool authorization) {
    return Map{{"name", name},
               {"plans", Array{"A", "B"}},
               {"requiresAuthorization", authorization},
               {"requiresOrder", order},
               {"requiresToken", token},
               {"requiresSignature", order},
               {"active", true}};
  }

  // An appointment as booking stores it, for p1, with `fields` over it.
  void visit(const std::string& id, const std::string& insurerId, const Map& fields,
             int64_t start = baMillis(2026, 3, 2, 9)) {
    Map record{{"professionalId", "p1"},
               {"professionalName", "Gómez, Laura"},
               {"patientDni", kPatientDni},
               {"patientName", "Pérez, María José"},
               {"startsAt", Timestamp::fromMillis(static_cast<double>(start))},
               {"endsAt", Timestamp::fromMillis(static_cast<double>(start + 15 * 60'000))},
               {"localDate", locale::isoDateOf(start)},
               {"status", "ATENDIDO"},
               {"insurerId", insurerId.empty() ? Value() : Value(insurerId)},
               {"insurerName", insurerId.empty() ? Value("Particular") : Value(insurerId)},
               {"memberNumber", Value()}};
    // Goes last so that a test can replace a default, such as the status or the professional.
    for (const auto& [key, value] : fields) record.set(key, value);
    commit({Write::set("orgs/local/appointments/" + id, std::move(record))});
  }

  // Passes 2026-02-27 as today, which decides what counts as a past visit for a doctor.
  Value record(const identity::Caller& caller, CoverageRequest request) {
    return recordCoverage(db, caller, request, "2026-02-27");
  }
};

struct CloseCase {
  // Also used as the visit's document id, by which report rows are matched to cases, so it must be
  // unique and free of slashes.
  const char* name;
  std::string insurerId;
  Map recorded;
  std::string status;
  std::vector<std::string> missing;  // what the month's close lists for the visit
};

TEST_F(CoverageTest, TheCloseListsWhatEachInsurerNeedsAndTheVisitLacks) {
  // The gaps are compared in a fixed order: member number, order, token, authorization. One item
  // does not stand in for another, so a token leaves a missing order missing. An insurer without a
  // record still asks for the member number.
  const std::vector<CloseCase> cases = {
      {"a plain insurer without member number", "plain", {}, "ATENDIDO", {"memberNumber"}},
      {"a plain insurer with member number", "plain", {{"memberNumber", "9"}}, "ATENDIDO", {}},
      {"a blank member number is none",
       "plain",
       {{"memberNumber", "  "}},
       "ATENDIDO",
       {"memberNumber"}},
      {"an order insurer without order", "orden", {{"memberNumber", "9"}}, "ATENDIDO", {"order"}},
      {"an order insurer with order",
       "orden",
       {{"memberNumber", "9"}, {"orderNumber", "77"}},
       "ATENDIDO",
       {}},
      {"a token recorded where an order is wanted",
       "orden",
       {{"memberNumber", "9"}, {"token", "123456"}},
       "ATENDIDO",
       {"order"}},
      {"a token insurer without token",
       "token",
       {{"memberNumber", "9"}, {"orderNumber", "1"}},
       "ATENDIDO",
       {"token"}},
      {"everything wanted, nothing recorded",
       "todo",
       {},
       "ATENDIDO",
       {"memberNumber", "order", "token", "authorization"}},
      {"everything wanted, only the authorization missing",
       "todo",
       {{"memberNumber", "9"}, {"orderNumber", "1"}, {"token", "2"}},
       "ATENDIDO",
       {"authorization"}},
      {"everything wanted and recorded",
       "todo",
       {{"memberNumber", "9"}, {"orderNumber", "1"}, {"token", "2"}, {"authorization", "X"}},
       "ATENDIDO",
       {}},
      {"an absence is not billed, so it lacks nothing", "todo", {}, "AUSENTE", {}},
      {"a private visit needs nothing", "", {}, "ATENDIDO", {}},
      {"an insurer whose record is gone still needs the member number",
       "borrada",
       {},
       "ATENDIDO",
       {"memberNumber"}},
  };
  int minute = 0;
  for (const CloseCase& c : cases) {
    Map fields = c.recorded;
    // Set after the recorded fields are copied, so the status of the case wins.
    fields.set("status", c.status);
    visit(c.name, c.insurerId, fields, baMillis(2026, 3, 2, 9, minute));
    minute += 15;
  }
  const InsurerReport report = insurerReport(db, desk, {"2026-03", std::nullopt, true});
  size_t seen = 0;
  for (const ReportBlock& block : report.blocks) {
    for (const ReportVisit& row : block.visits) {
      ++seen;
      for (const CloseCase& c : cases) {
        if (row.id == c.name) {
          EXPECT_EQ(row.missing, c.missing) << c.name;
        }
      }
    }
  }
  // Without this, a visit left out of the report would go unnoticed, since the loop above only
  // checks the rows it finds. The absence and the private visit must be listed as well.
  EXPECT_EQ(seen, cases.size());
}

TEST_F(CoverageTest, EachBlockCountsItsVisitsByWhatTheyLack) {
  visit("v1", "todo", {{"memberNumber", "9"}});
  visit("v2", "todo", {{"memberNumber", "9"}, {"orderNumber", "1"}}, baMillis(2026, 3, 3, 9));
  visit("v3", "todo", {}, baMillis(2026, 3, 4, 9));
  visit("v4", "todo",
        {{"memberNumber", "9"}, {"orderNumber", "1"}, {"token", "2"}, {"authorization", "X"}},
        baMillis(2026, 3, 5, 9));
  visit("v5", "plain", {{"memberNumber", "9"}}, baMillis(2026, 3, 5, 10));
  const InsurerReport report = insurerReport(db, desk, {"2026-03", std::nullopt, false});
  ASSERT_EQ(report.blocks.size(), 2u);
  const ReportBlock& todo = report.blocks[1];
  ASSERT_EQ(todo.name, "Todo");
  EXPECT_TRUE(todo.needs.order && todo.needs.token && todo.needs.authorization &&
              todo.needs.signature);
  // v1 lacks the order, token and authorization, v2 the last two, v3 all four and v4 nothing. That
  // gives 1 member number, 2 orders, 3 tokens and 3 authorizations.
  EXPECT_EQ(todo.gaps.memberNumber, 1u);
  EXPECT_EQ(todo.gaps.order, 2u);
  EXPECT_EQ(todo.gaps.token, 3u);
  EXPECT_EQ(todo.gaps.authorization, 3u);
  // Counts visits, not gaps: v1, v2 and v3 are incomplete, though together they lack nine things.
  EXPECT_EQ(todo.gaps.incomplete, 3u);
  EXPECT_EQ(report.blocks[0].gaps.incomplete, 0u);
  EXPECT_FALSE(report.blocks[0].needs.signature);
  EXPECT_EQ(report.incomplete, 3u);
}

TEST_F(CoverageTest, RecordingFillsTrimsAndClearsOnlyWhatIsSent) {
  visit("v1", "todo", {{"memberNumber", "9"}, {"orderNumber", "viejo"}, {"plan", "A"}});
  // The values after the id are order, token, authorization, member number and plan. One that is
  // not sent leaves the stored value alone, an empty one clears it to null, and blanks around the
  // token are cut.
  const Value answer = record(desk, {"v1", std::nullopt, " 123456 ", "", std::nullopt, "b"});
  const DocumentPtr stored = appointment("v1");
  EXPECT_EQ(encodeValue(*stored->find("orderNumber")), R"("viejo")");
  EXPECT_EQ(encodeValue(*stored->find("token")), R"("123456")");
  EXPECT_TRUE(stored->find("authorization")->isNull());
  // The plan as the insurer writes it.
  EXPECT_EQ(encodeValue(*stored->find("plan")), R"("B")");
  EXPECT_EQ(encodeValue(*stored->find("updatedBy")), R"("u-desk")");
  // The answer is worked out after the change: the member number and the old order number were
  // already there and the token has just come in, which leaves the authorization.
  EXPECT_EQ(encodeValue(*answer.asMap().find("missing")), R"(["authorization"])");
}

TEST_F(CoverageTest, AMemberNumberGivenAtTheDeskIsKeptForAPatientWithout) {
  // Empties the patient's number first, because it is copied from a visit just when the patient
  // has none.
  commit({Write::update(std::string("orgs/local/patients/") + kPatientDni,
                        {FieldUpdate{{"memberNumber"}, Value()}})});
  visit("v1", "osde", {});
  record(desk, {"v1", std::nullopt, std::nullopt, std::nullopt, "55-1", std::nullopt});
  const DocumentPtr patient = store.get(std::string("orgs/local/patients/") + kPatientDni);
  EXPECT_EQ(encodeValue(*patient->find("memberNumber")), R"("55-1")");
  // A patient's number is not overwritten by a visit's.
  record(desk, {"v1", std::nullopt, std::nullopt, std::nullopt, "99", std::nullopt});
  // The patient keeps 55-1 although 99 was recorded on the visit.
  EXPECT_EQ(
      encodeValue(
          *store.get(std::string("orgs/local/patients/") + kPatientDni)->find("memberNumber")),
      R"("55-1")");
}

TEST_F(CoverageTest, RefusalsWriteNothing) {
  visit("past", "todo", {}, baMillis(2026, 2, 10, 9));
  visit("today", "todo", {}, baMillis(2026, 2, 27, 11));
  visit("cancelled", "todo", {{"status", "CANCELADO_PACIENTE"}});
  visit("private", "", {});
  visit("other", "todo", {{"professionalId", "p2"}});
  // One character over the limit of 60 named in the message.
  const std::string longText(61, 'x');
  const identity::Caller& doctor = this->doctor;
  struct Refusal {
    const char* name;
    const identity::Caller* caller;
    CoverageRequest request;
    std::string outcome;
  };
  // Fields left out at the end of a request count as not sent, so an id followed by "1" tries to
  // record just an order number. The doctor meets two separate limits: the visit must be their
  // own, and it must not be from a past day.
  const std::vector<Refusal> cases = {
      {"unknown", &desk, {"nadie", "1"}, "not-found Ese turno no existe."},
      {"bad id", &desk, {"a/b", "1"}, "invalid-argument Falta el turno"},
      {"cancelled",
       &desk,
       {"cancelled", "1"},
       std::string("failed-precondition ") + kCancelledCoverageMessage},
      {"private",
       &desk,
       {"private", "1"},
       std::string("failed-precondition ") + kPrivateCoverageMessage},
      {"too long",
       &desk,
       {"today", longText},
       "invalid-argument El número de orden o bono es demasiado largo (hasta 60 caracteres)."},
      {"two lines",
       &desk,
       {"today", std::nullopt, "12\n34"},
       "invalid-argument El token va en una sola línea."},
      {"a plan the insurer lacks",
       &desk,
       {"today", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "Oro"},
       "invalid-argument Ese plan no es de todo."},
      {"a doctor on another's visit",
       &doctor,
       {"other", "1"},
       std::string("permission-denied ") + kCoverageNotAllowedMessage},
      {"a doctor on a past visit",
       &doctor,
       {"past", "1"},
       std::string("permission-denied ") + kPastCoverageMessage},
  };
  // Read after the five visits are stored, so just the refused requests are measured.
  const size_t commits = backend.commitCount();
  for (const Refusal& c : cases) {
    EXPECT_EQ(outcome([&] { record(*c.caller, c.request); }), c.outcome) << c.name;
  }
  EXPECT_EQ(backend.commitCount(), commits);
  // The front desk corrects a past visit; the doctor records on today's own.
  EXPECT_EQ(outcome([&] { record(desk, {"past", "1"}); }), "ok");
  // The same caller and visit type as in the refused cases, but p1's own visit and dated today,
  // which is what makes it pass.
  EXPECT_EQ(outcome([&] { record(doctor, {"today", "1"}); }), "ok");
}

}  // namespace
}  // namespace quelvo::appointments
