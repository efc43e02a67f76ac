/*
 * Checks how slash-separated store paths and dotted field paths are cut up, joined, validated and
 * matched. The cases run from lenient input, where surplus slashes are dropped, to strict checks
 * that refuse the same input, then to lookups inside a document and patterns with a star. The
 * tests call free functions on literal values and share no state, so they can run in any order.
 */
#include "core/store/paths.h"

#include <gtest/gtest.h>

namespace quelvo {
namespace {

TEST(PathsTest, SegmentsDropEmptyPieces) {
  EXPECT_EQ(pathSegments("//a///b/"), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(pathSegments("").empty());
}

TEST(PathsTest, JoinNormalises) {
  EXPECT_EQ(joinPath("orgs/local", "members"), "orgs/local/members");
  EXPECT_EQ(joinPath("/orgs//local/", "/members/", "u-1"), "orgs/local/members/u-1");
  EXPECT_EQ(joinPath(""), "");
}

// The number of segments decides what a path names: one or three make a collection, two or four a
// document. A single segment has the empty string as its parent.
TEST(PathsTest, ParityParentAndLastSegment) {
  struct Case {
    const char* path;
    bool document;
    const char* parent;
    const char* last;
  };
  const Case cases[] = {
      {"orgs", false, "", "orgs"},
      {"orgs/local", true, "orgs", "local"},
      {"orgs/local/members", false, "orgs/local", "members"},
      {"orgs/local/members/u-1", true, "orgs/local/members", "u-1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isDocumentPath(c.path), c.document) << c.path;
    EXPECT_EQ(parentPath(c.path), c.parent) << c.path;
    EXPECT_EQ(lastSegment(c.path), c.last) << c.path;
  }
}

TEST(PathsTest, NormalizedPathRejectsEmptySegments) {
  EXPECT_TRUE(isNormalizedPath("a/b"));
  for (const char* bad : {"", "/a/b", "a/b/", "a//b"}) EXPECT_FALSE(isNormalizedPath(bad)) << bad;
}

TEST(FieldValueTest, WalksPlainMapsOnly) {
  Map doc{{"a", Map{{"b", Value()}, {"c", Map{{"d", 4}}}}}, {"n", 5}, {"t", Timestamp{}}};
  // The pointer keeps two cases apart: nullptr when a step is absent, and a pointer to a null
  // Value when the field exists and holds null.
  const Value* ab = fieldValue(doc, "a.b");
  ASSERT_NE(ab, nullptr);
  EXPECT_TRUE(ab->isNull());  // present, null
  EXPECT_EQ(fieldValue(doc, "a.c.d")->asNumber(), 4);
  EXPECT_EQ(fieldValue(doc, "n.b"), nullptr);  // through a number: absent
  EXPECT_EQ(fieldValue(doc, "t.seconds"), nullptr);
  EXPECT_EQ(fieldValue(doc, "a.x"), nullptr);
  EXPECT_EQ(fieldValue(doc, FieldPath{"a", "c", "d"})->asNumber(), 4);
}

TEST(FieldValueTest, SplitFieldPathsKeepsKeyOrder) {
  std::vector<FieldUpdate> updates = splitFieldPaths(Map{{"settings.notify", true}, {"name", "x"}});
  ASSERT_EQ(updates.size(), 2u);
  EXPECT_EQ(updates[0].names, (FieldPath{"settings", "notify"}));
  EXPECT_TRUE(updates[0].value.asBool());
  EXPECT_EQ(updates[1].names, (FieldPath{"name"}));
}

TEST(DocumentIdTest, OnlyOneNonEmptySegmentIsAnId) {
  EXPECT_TRUE(isDocumentId("30111222"));
  for (const char* id : {"", "a/b", "/a", "a/", ".."}) {
    // ".." is one non-empty segment without a slash, so it counts as an id. The comparison expects
    // true for that entry and false for the other four.
    EXPECT_EQ(isDocumentId(id), std::string_view(id) == "..") << id;
  }
  EXPECT_EQ(documentPath("orgs/local/patients", "30111222"), "orgs/local/patients/30111222");
}

// A star takes one whole segment: a1 fits, "appointments/events" leaves it nothing, and a1/b
// offers it two. Literal segments must match in full, so auditLogs fails against auditLog.
TEST(PathPatternTest, AStarStandsForExactlyOneSegment) {
  struct Case {
    const char* path;
    const char* pattern;
    bool matches;
  };
  const Case cases[] = {
      {"orgs/local/appointments/a1/events", "orgs/local/appointments/*/events", true},
      {"orgs/local/appointments/events", "orgs/local/appointments/*/events", false},
      {"orgs/local/appointments/a1/b/events", "orgs/local/appointments/*/events", false},
      {"orgs/local/appointments/a1/eventsX", "orgs/local/appointments/*/events", false},
      {"orgs/local/auditLog", "orgs/local/auditLog", true},
      {"orgs/local/auditLogs", "orgs/local/auditLog", false},
      {"orgs/local/auditLog/x/y", "orgs/local/auditLog", false},
      {"orgs/local", "orgs/local/auditLog", false},
      {"publicLinks", "*", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matchesPathPattern(c.path, c.pattern), c.matches) << c.path << " ~ " << c.pattern;
  }
}

}  // namespace
}  // namespace quelvo
