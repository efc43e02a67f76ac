#include <gtest/gtest.h>

#include <stdexcept>

#include "core/app/command_table.h"
#include "core/app/commands.h"
#include "core/store/json.h"
#include "core/store/memory_backend.h"
#include "core/store/store.h"
#include "testing/cheap_pin_hash.h"
#include "testing/fake_clock.h"

namespace quelvo::app {
namespace {

class StoreCommandsTest : public ::testing::Test {
 protected:
  StoreCommandsTest() {
    store->open(backend);
    services.clock = &clock;
    services.store = store;
    addStoreCommands(table);
    page.push = [this](const std::string& json) { pushes.push_back(json); };
  }

  std::string call(std::string_view name, std::string_view args) {
    return table.call(page, name, args);
  }
  void write(const std::vector<Write>& writes) { store->commit(writes); }

  quelvo::testing::FakeClock clock;
  MemoryBackend backend;
  std::shared_ptr<Store> store = std::make_shared<Store>(clock);
  Services services;
  CommandTable table{services};
  identity::PageSession page;
  std::vector<std::string> pushes;
};

TEST_F(StoreCommandsTest, GetAnswersASnapshot) {
  write({Write::set("orgs/local", {{"name", "Consultorio"}, {"t", Timestamp::fromMillis(5)}})});
  EXPECT_EQ(call("store.get", R"({"path":"/orgs/local"})"),
            R"({"ok":{"id":"local","path":"orgs/local","exists":true,)"
            R"("data":{"name":"Consultorio","t":{"__ts":5}}}})");
  EXPECT_EQ(call("store.get", R"({"path":"orgs/none"})"),
            R"({"ok":{"id":"none","path":"orgs/none","exists":false,"data":null}})");
}

TEST_F(StoreCommandsTest, QueryAnswersDocsInResultOrder) {
  write({Write::set("c/b", {{"n", 1}}), Write::set("c/a", {{"n", 2}}), Write::set("c/z", {})});
  EXPECT_EQ(
      call("store.query", R"({"spec":{"collection":"c","orders":[{"field":"n","dir":"desc"}]}})"),
      R"({"ok":{"docs":[{"id":"a","path":"c/a","exists":true,"data":{"n":2}},)"
      R"({"id":"b","path":"c/b","exists":true,"data":{"n":1}}]}})");
}

TEST_F(StoreCommandsTest, AuthIsNeverReadable) {
  write({Write::set("_auth/u-1", {{"hash", "secret"}})});
  const std::string refusal =
      R"({"error":{"code":"permission-denied","message":"No tenés permiso para leer esos datos."}})";
  EXPECT_EQ(call("store.get", R"({"path":"_auth/u-1"})"), refusal);
  EXPECT_EQ(call("store.get", R"({"path":"//_auth/u-1"})"), refusal);
  EXPECT_EQ(call("store.query", R"({"spec":{"collection":"_auth"}})"), refusal);
  EXPECT_EQ(call("store.watch", R"({"id":1,"target":{"path":"_auth/u-1"}})"), refusal);
  EXPECT_EQ(call("store.watch", R"({"id":2,"target":{"spec":{"collection":"/_auth/"}}})"), refusal);
  EXPECT_TRUE(pushes.empty());
  EXPECT_TRUE(page.watches.empty());
}

TEST_F(StoreCommandsTest, BadInputIsRefusedClearly) {
  struct Case {
    const char* name;
    const char* args;
  };
  const Case cases[] = {
      {"store.get", "{}"},
      {"store.get", R"({"path":5})"},
      {"store.get", R"({"path":"orgs"})"},
      {"store.get", R"({"path":""})"},
      {"store.get", "not json"},
      {"store.query", R"({"spec":{"collection":"c","filters":[{"op":"=="}]}})"},
      {"store.watch", R"({"id":1.5,"target":{"path":"c/a"}})"},
      {"store.watch", R"({"id":1,"target":{"path":"c/a","spec":{}}})"},
      {"store.watch", R"({"id":1,"target":{"doc":"c/a"}})"},
      {"store.unwatch", R"({"id":7})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(call(c.name, c.args).rfind(R"({"error":{"code":"invalid-argument")", 0), 0u)
        << c.name << " " << c.args << " -> " << call(c.name, c.args);
  }
  EXPECT_TRUE(page.watches.empty());
}

TEST_F(StoreCommandsTest, WatchPushesFirstThenOnChangeUntilUnwatched) {
  EXPECT_EQ(call("store.watch", R"({"id":3,"target":{"path":"c/a"}})"), R"({"ok":null})");
  // The first delivery went out before the reply.
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0], R"({"type":"watch","id":3,"snapshot":{"id":"a","path":"c/a","exists":false,)"
                       R"("data":null}})");
  EXPECT_EQ(call("store.watch", R"({"id":3,"target":{"path":"c/b"}})"),
            R"({"error":{"code":"invalid-argument","message":"Ya hay una suscripción con el )"
            R"(número 3."}})");

  write({Write::set("c/a", {{"v", 1}})});
  ASSERT_EQ(pushes.size(), 2u);
  EXPECT_EQ(pushes[1], R"({"type":"watch","id":3,"snapshot":{"id":"a","path":"c/a",)"
                       R"("exists":true,"data":{"v":1}}})");

  EXPECT_EQ(call("store.unwatch", R"({"id":3})"), R"({"ok":null})");
  write({Write::set("c/a", {{"v", 2}})});
  EXPECT_EQ(pushes.size(), 2u);
}

TEST_F(StoreCommandsTest, QueryWatchStopsWhenThePageGoes) {
  call("store.watch", R"({"id":1,"target":{"spec":{"collection":"c"}}})");
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0], R"({"type":"watch","id":1,"snapshot":{"docs":[]}})");
  write({Write::set("c/a", {})});
  EXPECT_EQ(pushes.size(), 2u);
  page.pageReloaded();
  write({Write::set("c/b", {})});
  EXPECT_EQ(pushes.size(), 2u);
}

TEST_F(StoreCommandsTest, DeliveryFailureBecomesAWatchErrorPush) {
  page.push = [this](const std::string& json) {
    if (json.find(R"("type":"watch",)") != std::string::npos) {
      throw std::runtime_error("La página no respondió.");
    }
    pushes.push_back(json);
  };
  call("store.watch", R"({"id":9,"target":{"path":"c/a"}})");
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0], R"({"type":"watchError","id":9,"message":"La página no respondió."})");
}

}  // namespace
}  // namespace quelvo::app
