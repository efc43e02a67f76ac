/*
 * Exercises the reference layer over a store: document and collection refs that build paths,
 * queries that refine one another, batches and transactions. Batches and transactions gather their
 * writes and hand them to the store as one commit, which the tests confirm through the backend's
 * commit count. A transaction also occupies the store's section while its callback runs, so
 * neither another transaction nor a direct write may start inside it.
 */
#include "core/store/store_refs.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/base/store_error.h"
#include "store/store_fixture.h"

namespace quelvo {
namespace {

class StoreRefsTest : public testing::StoreFixture {
 protected:
  // Initialised after the base class, whose constructor has by then built and opened the store.
  StoreRefs db{store};
};

TEST_F(StoreRefsTest, ReferencesNameTheirPlaces) {
  // Leading, trailing and doubled slashes are dropped when a ref is made. Paths given straight to
  // a Write are not tidied like this: the store refuses "a//b".
  DocRef ref = db.doc("/orgs//local/");
  EXPECT_EQ(ref.path(), "orgs/local");
  EXPECT_EQ(ref.id(), "local");
  EXPECT_EQ(ref.parent().path(), "orgs");
  CollectionRef members = ref.collection("members");
  EXPECT_EQ(members.path(), "orgs/local/members");
  EXPECT_EQ(members.id(), "members");
  DocRef fresh = members.doc();
  // A ref made without an id gets a generated one of 20 characters, here 19 + 20 = 39 in all.
  // Nothing is written yet.
  EXPECT_EQ(fresh.path().size(), std::string("orgs/local/members/").size() + 20);
  EXPECT_EQ(fresh.parent().path(), "orgs/local/members");
}

TEST_F(StoreRefsTest, WritesThroughRefsAndQueriesCopyTheirSpec) {
  CollectionRef people = db.collection("people");
  DocRef added = people.add({{"name", "Ana"}, {"age", 30}});
  people.doc("b").create({{"name", "Beto"}, {"age", 40}});
  people.doc("b").update({{"age", 41}});
  people.doc("c").set({{"name", "Caro"}});
  // With merge the name set one line earlier survives; a plain set would have replaced the whole
  // document.
  people.doc("c").set({{"age", 20}}, {.merge = true});
  EXPECT_THROW(people.doc("b").create({}), StoreError);

  // where, orderBy and limit return new queries and leave the one they are called on as it was, so
  // "people" and "adults" can be reused. Ana at 30 and Beto at 41 match; Caro at 20 does not.
  QueryRef adults = people.where("age", ">=", 25);
  QueryRef ordered = adults.orderBy("age", Direction::kDesc).limit(1);
  EXPECT_TRUE(people.spec().filters.empty());
  EXPECT_TRUE(adults.spec().orders.empty());
  EXPECT_EQ(adults.get().size(), 2u);
  ASSERT_EQ(ordered.get().size(), 1u);
  EXPECT_EQ(ordered.get().docs[0].id(), "b");
  EXPECT_EQ(ordered.get().docs[0].get("age")->asNumber(), 41);
  EXPECT_EQ(json("people/c"), R"({"name":"Caro","age":20})");

  std::vector<DocRef> listed = people.listDocuments();
  ASSERT_EQ(listed.size(), 3u);
  // Documents are listed in the order they first appeared, not by id, so the one with the
  // generated id leads.
  EXPECT_EQ(listed[0].path(), added.path());
  people.doc("c").remove();
  // getAll answers in the order asked, and a removed document gives a snapshot that does not exist
  // instead of an error.
  EXPECT_FALSE(db.getAll({people.doc("c"), people.doc("b")})[0].exists());
}

TEST_F(StoreRefsTest, BatchIsOneCommit) {
  Batch batch = db.batch();
  // The update relies on the set before it in the same batch: c/a is not stored until the commit.
  batch.set(db.doc("c/a"), {{"v", 1}}).create(db.doc("c/b"), {}).update(db.doc("c/a"), {{"w", 2}});
  batch.commit();
  EXPECT_EQ(backend.commitCount(), 1);
  EXPECT_EQ(json("c/a"), R"({"v":1,"w":2})");
}

TEST_F(StoreRefsTest, TransactionReadsCommittedStateOnlyAndCommitsOnce) {
  commit({Write::set("c/a", {{"v", 1}})});
  int commitsBefore = backend.commitCount();
  double secondRead = db.runTransaction([&](Transaction& tx) {
    DocRef a = db.doc("c/a");
    double v = tx.get(a).get("v")->asNumber();
    tx.set(a, {{"v", v + 1}});
    tx.create(db.doc("c/b"), {});
    // Reads answer the stored state, so this gives 1 although 2 has been set. Code that needs its
    // new value must keep it itself.
    return tx.get(a).get("v")->asNumber();  // its own write is not visible
  });
  EXPECT_EQ(secondRead, 1);
  EXPECT_EQ(json("c/a"), R"({"v":2})");
  EXPECT_EQ(backend.commitCount(), commitsBefore + 1);
}

TEST_F(StoreRefsTest, FailedTransactionWritesNothing) {
  commit({Write::set("c/a", {{"v", 1}})});
  EXPECT_THROW(db.runTransaction([&](Transaction& tx) {
    tx.set(db.doc("c/x"), {});
    throw std::runtime_error("no");
  }),
               std::runtime_error);
  try {
    // The create of c/a fails when the gathered writes are committed, and the good write to c/y is
    // lost with it.
    db.runTransaction([&](Transaction& tx) {
      tx.set(db.doc("c/y"), {});
      tx.create(db.doc("c/a"), {});
    });
    ADD_FAILURE() << "create of an existing document succeeded";
  } catch (const StoreError& e) {
    EXPECT_TRUE(e.hasCode(StoreError::kAlreadyExistsOnCreate));
  }
  EXPECT_EQ(json("c/x"), "missing");
  EXPECT_EQ(json("c/y"), "missing");
  // Both failures must release the section, or later commits would be refused.
  EXPECT_FALSE(store.inSection());
}

TEST_F(StoreRefsTest, TransactionInsideASectionIsRefused) {
  EXPECT_THROW(db.runTransaction([&](Transaction&) { db.runTransaction([](Transaction&) {}); }),
               std::logic_error);
  // A direct write through a ref is a commit of its own, so it is refused too. Inside a
  // transaction, writes go through tx.
  EXPECT_THROW(db.runTransaction([&](Transaction&) { db.doc("c/a").set({}); }), std::logic_error);
  EXPECT_EQ(json("c/a"), "missing");
}

}  // namespace
}  // namespace quelvo
