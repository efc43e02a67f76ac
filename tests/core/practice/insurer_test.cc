/*
 * Checks what saveInsurer stores and what it refuses, against a store seeded with two insurers. A
 * table of forms runs through one parameterized body, which either compares the messages and shows
 * that the store is untouched, or compares the whole stored document as text. Two plain tests
 * cover the id: one that names no stored insurer throws, and an empty one counts as new. Commit
 * counts are compared with a baseline read inside the test, because seeding commits too.
 */
#include "core/practice/insurer.h"

#include <gtest/gtest.h>

#include "store/store_fixture.h"

namespace quelvo::practice {
namespace {

// One form with its expected outcome; an id of nullopt saves a new insurer. The form is filled by
// position: name, plans text, requiresAuthorization, active, and last the three flags for order,
// token and signature, which are stored as false when left out.
struct InsurerCase {
  const char* what;
  std::optional<std::string> id;
  InsurerForm form;
  std::vector<std::string> messages;  // empty: saved
  const char* stored;                 // the document written, when saved
};

// OSDE and an inactive IOMA, as setup's starter catalog stores them.
class InsurersTest : public testing::StoreFixture {
 protected:
  // The seeds leave out requiresOrder, requiresToken and requiresSignature, so the cases that edit
  // osde also show that a save adds them as false. One insurer is inactive so that the duplicate
  // check can be tried against it.
  InsurersTest() {
    commit({Write::set("orgs/local/insurers/osde",
                       decodeDocument(R"({"name":"OSDE","plans":["210","310"],)"
                                      R"("requiresAuthorization":false,"active":true})")),
            Write::set("orgs/local/insurers/ioma",
                       decodeDocument(R"({"name":"IOMA","plans":[],)"
                                      R"("requiresAuthorization":true,"active":false})"))});
  }
};

// The parameter comes in through WithParamInterface because the fixture already brings
// ::testing::Test; TestWithParam would add a second copy of that base.
class SaveInsurerTest : public InsurersTest, public ::testing::WithParamInterface<InsurerCase> {};

TEST_P(SaveInsurerTest, ChecksInOrderThenWritesTheWholeRecord) {
  const InsurerCase& c = GetParam();
  SCOPED_TRACE(c.what);
  const int commitsBefore = backend.commitCount();
  const std::vector<std::string> before = {json("orgs/local/insurers/osde"),
                                           json("orgs/local/insurers/ioma")};
  const SaveResult result = saveInsurer(store, c.id, c.form);
  EXPECT_EQ(result.messages, c.messages);
  // A refusal must leave no trace: no commit, still two insurers, and both documents the same text
  // as before. The size check would catch a stray new record, the text checks an overwritten one.
  if (!c.messages.empty()) {
    EXPECT_EQ(result.id, "");
    EXPECT_EQ(backend.commitCount(), commitsBefore) << "nothing is written";
    EXPECT_EQ(store.list("orgs/local/insurers").size(), 2u);
    EXPECT_EQ(json("orgs/local/insurers/osde"), before[0]);
    EXPECT_EQ(json("orgs/local/insurers/ioma"), before[1]);
    return;
  }
  EXPECT_EQ(backend.commitCount(), commitsBefore + 1);
  if (c.id) {
    EXPECT_EQ(result.id, *c.id) << "an edited insurer keeps its id";
  } else {
    EXPECT_EQ(result.id.size(), 20u);
  }
  // The comparison is on encoded text, so the order of the fields counts as well as their values.
  EXPECT_EQ(json("orgs/local/insurers/" + result.id), c.stored);
}

const std::vector<std::string> kSaved;

// Plans are cut first and judged after: " 1000, ,2000 ,,3000 " gives " 1000", " ", "2000 ", "" and
// "3000 ", of which three remain once trimmed. "Único" against "ÚNICO" shows that ignoring case
// reaches accented letters. The edited record is left out of the duplicate name check, so osde may
// become "Osde" but not "IOMA". Messages add up instead of stopping at the first.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveInsurerTest,
    ::testing::Values(
        InsurerCase{
            "new, plans cut at commas, trimmed, empties dropped",
            std::nullopt,
            {" Sancor Salud ", " 1000, ,2000 ,,3000 ", true, true},
            kSaved,
            R"({"name":"Sancor Salud","plans":["1000","2000","3000"],)"
            R"("requiresAuthorization":true,)"
            R"("requiresOrder":false,"requiresToken":false,"requiresSignature":false,"active":true})"},
        InsurerCase{
            "what a visit needs: order, token and signature",
            std::nullopt,
            {"PAMI Sur", "", false, true, true, true, true},
            kSaved,
            R"({"name":"PAMI Sur","plans":[],"requiresAuthorization":false,)"
            R"("requiresOrder":true,"requiresToken":true,"requiresSignature":true,"active":true})"},
        InsurerCase{
            "an empty plans text stores an empty list",
            std::nullopt,
            {"Sancor", "", false, false},
            kSaved,
            R"({"name":"Sancor","plans":[],"requiresAuthorization":false,)"
            R"("requiresOrder":false,"requiresToken":false,"requiresSignature":false,"active":false})"},
        InsurerCase{
            "a plans text of commas and blanks stores an empty list",
            std::nullopt,
            {"Sancor", " , ,", false, true},
            kSaved,
            R"({"name":"Sancor","plans":[],"requiresAuthorization":false,)"
            R"("requiresOrder":false,"requiresToken":false,"requiresSignature":false,"active":true})"},
        InsurerCase{
            "editing OSDE under its own name keeps the id",
            "osde",
            {"OSDE", "210, 310, 410", false, true},
            kSaved,
            R"({"name":"OSDE","plans":["210","310","410"],)"
            R"("requiresAuthorization":false,)"
            R"("requiresOrder":false,"requiresToken":false,"requiresSignature":false,"active":true})"},
        InsurerCase{
            "its own name in other case is no duplicate",
            "osde",
            {"Osde", "", false, false},
            kSaved,
            R"({"name":"Osde","plans":[],"requiresAuthorization":false,)"
            R"("requiresOrder":false,"requiresToken":false,"requiresSignature":false,"active":false})"},
        InsurerCase{"blank name", std::nullopt, {"   ", "A", false, true}, {"Falta el nombre"}, ""},
        InsurerCase{"a plan repeated in other case",
                    std::nullopt,
                    {"Sancor", "Plata, oro, ORO", false, true},
                    {"Hay planes repetidos"},
                    ""},
        InsurerCase{"accented plans repeated in other case",
                    std::nullopt,
                    {"Sancor", "Único, ÚNICO", false, true},
                    {"Hay planes repetidos"},
                    ""},
        InsurerCase{"a new insurer named like one stored, in other case",
                    std::nullopt,
                    {" osde ", "", false, true},
                    {"Ya existe una obra social con ese nombre"},
                    ""},
        InsurerCase{"an inactive insurer's name is taken too",
                    std::nullopt,
                    {"Ioma", "", false, true},
                    {"Ya existe una obra social con ese nombre"},
                    ""},
        InsurerCase{"renaming OSDE to IOMA",
                    "osde",
                    {"IOMA", "", false, true},
                    {"Ya existe una obra social con ese nombre"},
                    ""},
        InsurerCase{"every message, in order",
                    std::nullopt,
                    {"", "a, A", false, true},
                    {"Falta el nombre", "Hay planes repetidos"},
                    ""},
        InsurerCase{"repeated plans before the duplicate name",
                    "ioma",
                    {"OSDE", "1, 1", false, true},
                    {"Hay planes repetidos", "Ya existe una obra social con ese nombre"},
                    ""}),
    [](const ::testing::TestParamInfo<InsurerCase>& info) {
      // Test names in gtest may hold only letters, digits and underscores, so the text in `what`
      // can't serve and goes to SCOPED_TRACE instead. A case inserted in the middle renumbers
      // those after it.
      return "Case" + std::to_string(info.index);
    });

// The form is valid on its own, so the refusal can only come from the id. Besides an unknown id,
// the list has ids with slashes that would lead to another path if they were simply joined to the
// collection's.
TEST_F(InsurersTest, AnIdThatNamesNoStoredInsurerIsRefusedAndWritesNothing) {
  const int commitsBefore = backend.commitCount();
  for (const char* id : {"swiss", "osde/x", "../members/u1", "orgs/local/insurers/osde"}) {
    try {
      saveInsurer(store, std::string(id), {"Nueva", "", false, true});
      // ADD_FAILURE records the failure without leaving the test, so the remaining ids are still
      // tried.
      ADD_FAILURE() << id << " was accepted";
    } catch (const StoreError& e) {
      EXPECT_EQ(describe(e), "not-found Esa obra social no existe.") << id;
    }
  }
  EXPECT_EQ(backend.commitCount(), commitsBefore);
}

// An optional that holds an empty string is not nullopt, yet it is treated the same: a fresh id of
// 20 characters and a third insurer beside the two seeds.
TEST_F(InsurersTest, AnEmptyIdSavesANewInsurer) {
  const SaveResult result = saveInsurer(store, std::string(), {"Sancor", "", false, true});
  EXPECT_TRUE(result.messages.empty());
  EXPECT_EQ(result.id.size(), 20u);
  EXPECT_EQ(store.list("orgs/local/insurers").size(), 3u);
}

}  // namespace
}  // namespace quelvo::practice
