#include "core/practice/clean_for_save.h"

#include <gtest/gtest.h>

#include "core/store/json.h"

namespace quelvo::practice {
namespace {

struct CleanCase {
  const char* input;
  const char* cleaned;
};

class CleanForSaveTest : public ::testing::TestWithParam<CleanCase> {};

TEST_P(CleanForSaveTest, DropsEmptyTextFieldsAtEveryDepth) {
  EXPECT_EQ(encodeDocument(cleanForSave(decodeDocument(GetParam().input))), GetParam().cleaned);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CleanForSaveTest,
    ::testing::Values(
        // A professional saved with an empty room and no end date stores neither.
        CleanCase{R"({"firstName":"Ana","licenseNational":"","schedule":[{"weekday":1,"room":"",)"
                  R"("validFrom":"2026-01-01","validTo":""}]})",
                  R"({"firstName":"Ana","schedule":[{"weekday":1,"validFrom":"2026-01-01"}]})"},
        // Nested maps are cleaned; a map left empty stays.
        CleanCase{
            R"({"insurers":{"osde":{"name":"OSDE","copay":0,"notes":""}},"notify":{"email":""}})",
            R"({"insurers":{"osde":{"name":"OSDE","copay":0}},"notify":{}})"},
        // Arrays, their blank elements, numbers, booleans, null and Timestamps stay.
        CleanCase{R"({"plans":[],"tags":["",""],"n":0,"b":false,"z":null,"t":{"__ts":5}})",
                  R"({"plans":[],"tags":["",""],"n":0,"b":false,"z":null,"t":{"__ts":5}})"},
        // A blank is not empty.
        CleanCase{R"({"room":" "})", R"({"room":" "})"}));

}  // namespace
}  // namespace quelvo::practice
