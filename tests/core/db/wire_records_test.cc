/*
 * Checks the conversions between records and the Value maps that carry them, in both directions.
 * Reading is strict about types but lets an op's data be absent, and one bad op makes the whole
 * list fail with a StoreError. Writing is checked for key order as well as for values, and a
 * document row is sent through both directions to come back unchanged.
 */
#include "core/db/wire_records.h"

#include <gtest/gtest.h>

#include "core/store/store_error.h"

namespace quelvo {
namespace {

// Follows the map's own iteration order, so comparing the result with a vector checks the order of
// the keys and not just which ones are there.
std::vector<std::string> keysOf(const Map& map) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : map) keys.push_back(key);
  return keys;
}

TEST(WireRecordsTest, OpDataIsTextOrDeletes) {
  Op text = opFromValue(Value(Map{{"path", "a/1"}, {"data", "{\"x\":1}"}}));
  EXPECT_EQ(text.path, "a/1");
  EXPECT_EQ(text.data, std::optional<std::string>("{\"x\":1}"));
  EXPECT_EQ(opFromValue(Value(Map{{"path", "a/1"}, {"data", nullptr}})).data, std::nullopt);
  // A missing data key reads the same as a null one: both give nullopt, which marks a delete.
  EXPECT_EQ(opFromValue(Value(Map{{"path", "a/1"}})).data, std::nullopt);
}

TEST(WireRecordsTest, BadOpsAreRefusedAsAWhole) {
  // Stands first in the list cases, so the refusal has to come from the second element.
  const Value good(Map{{"path", "a/1"}, {"data", "{}"}});
  const std::vector<std::pair<const char*, Value>> cases = {
      {"ops not a list", Value(Map{{"path", "a/1"}})},
      {"element not a map", Value(Array{good, Value("a/2")})},
      {"no path", Value(Array{good, Value(Map{{"data", "{}"}})})},
      {"path not text", Value(Array{good, Value(Map{{"path", 3}, {"data", "{}"}})})},
      {"data a number", Value(Array{good, Value(Map{{"path", "a/2"}, {"data", 1}})})},
      {"data a map", Value(Array{good, Value(Map{{"path", "a/2"}, {"data", Map{}}})})},
  };
  for (const auto& [name, ops] : cases) {
    SCOPED_TRACE(name);
    try {
      opsFromValue(ops);
      ADD_FAILURE() << "accepted";
    } catch (const StoreError& e) {
      EXPECT_TRUE(e.hasCode("invalid-argument"));
      EXPECT_FALSE(std::string(e.what()).empty());
    }
  }
}

TEST(WireRecordsTest, RecordsKeepTheirKeyOrder) {
  Info info{"/d/quelvo.db", "/d", 8192, "/d/copias", {{"quelvo-2026-03-07.db", 4096, 1772900000}}};
  Map map = infoToMap(info);
  EXPECT_EQ(keysOf(map),
            (std::vector<std::string>{"path", "dir", "size", "backupsDir", "backups"}));
  EXPECT_EQ(map.find("size")->asNumber(), 8192);
  const Map& entry = map.find("backups")->asArray().at(0).asMap();
  EXPECT_EQ(keysOf(entry), (std::vector<std::string>{"name", "size", "modified"}));
  EXPECT_EQ(entry.find("modified")->asNumber(), 1772900000);

  EXPECT_EQ(keysOf(docRowToMap({"a/1", "{}"})), (std::vector<std::string>{"path", "data"}));
  EXPECT_TRUE(opToMap({"a/1", std::nullopt}).find("data")->isNull());
  DocRow row = docRowFromValue(Value(docRowToMap({"a/1", "{\"x\":1}"})));
  EXPECT_EQ(row.path, "a/1");
  EXPECT_EQ(row.data, "{\"x\":1}");
}

}  // namespace
}  // namespace quelvo
