// The test kit's field reader: an assertion on the fields it names ignores the others, and
// still fails when one of those fields is wrong or missing.
#include "testing/json_fields.h"

#include <gtest/gtest.h>

namespace quelvo::testing {
namespace {

TEST(JsonFieldsTest, ReadsTheNamedFieldsInTheirOrderAndLeavesOutTheMissing) {
  const char* json = R"({"z":1,"name":"Sur","active":true,"extra":{"a":1}})";
  EXPECT_EQ(fieldsOf(json, {"active", "name"}), R"({"active":true,"name":"Sur"})");
  // A named field the object lacks is not there: comparing against it fails.
  EXPECT_EQ(fieldsOf(json, {"name", "phone"}), R"({"name":"Sur"})");
  EXPECT_NE(fieldsOf(R"({"name":"Norte"})", {"name"}), fieldsOf(json, {"name"}));
  EXPECT_EQ(fieldsOf(R"([{"id":"a","n":1},{"id":"b"}])", {"id"}), R"([{"id":"a"},{"id":"b"}])");
}

TEST(JsonFieldsTest, AnswerFieldsReadsTheAnswerAndGivesOtherRepliesWhole) {
  EXPECT_EQ(answerFields(R"({"ok":{"id":"p1","new":true}})", {"id"}), R"({"id":"p1"})");
  const char* refusal = R"({"error":{"code":"invalid-argument","message":"No."}})";
  EXPECT_EQ(answerFields(refusal, {"code"}), refusal);
  EXPECT_EQ(answerFields("no es JSON", {"id"}), "no es JSON");
  EXPECT_EQ(valueFields(Value(Map{{"a", 1}, {"b", 2}}), {"b"}), R"({"b":2})");
}

}  // namespace
}  // namespace quelvo::testing
