/*
 * Runs one table of names through isLookupField and isLookupCollection, which decide what may be
 * used as a lookup's field and collection.
 */
#include "core/db/lookup_field.h"

#include <gtest/gtest.h>

namespace quelvo {
namespace {

// A leading digit is refused in a field but not in a collection. An empty part, as in a..b or
// a//b, fails both.
TEST(LookupFieldTest, OnlyPlainNamesPass) {
  const struct {
    const char* text;
    bool field;
    bool collection;
  } cases[] = {
      {"localDate", true, true},
      {"patient.dni_2", true, false},
      {"orgs/local/appointments", false, true},
      {"orgs/local-2/x", false, true},
      {"2fast", false, true},
      {"", false, false},
      {"a.", false, false},
      {".a", false, false},
      {"a..b", false, false},
      {"a//b", false, false},
      {"a/", false, false},
      {"a'b", false, false},
      {"a\"b", false, false},
      {"a b", false, false},
      {"a;--", false, false},
      {"ñandú", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isLookupField(c.text), c.field) << c.text;
    EXPECT_EQ(isLookupCollection(c.text), c.collection) << c.text;
  }
}

}  // namespace
}  // namespace quelvo
