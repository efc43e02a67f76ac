// Fuzzes the query wire form and its evaluation. Any JSON text is refused by decodeQuerySpec
// with a StoreError, or gives a spec that the store runs over a few collections of real and
// odd documents; the result then passes every filter, keeps the orders, respects the limit,
// and comes out the same from a store that keeps equality indexes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/store_error.h"
#include "core/store/json.h"
#include "core/store/memory_backend.h"
#include "core/store/query.h"
#include "core/store/store.h"
#include "testing/fake_clock.h"

using namespace quelvo;

namespace {

// Documents of the appointment book as the program stores them, and some that no screen
// writes, so that every type rank meets every operator. The second store holds the same
// documents with equality indexes, which must never change a result.
MemoryBackend& backend() {
  static MemoryBackend rows({
      {"orgs/local/appointments/a1",
       R"({"professionalId":"p1","patientDni":"30111222","status":"RESERVADO",)"
       R"("localDate":"2026-03-02","startsAt":{"__ts":1772452800000},)"
       R"("endsAt":{"__ts":1772453700000},"lockIds":["p1_202603021000","p1_202603021005"],)"
       R"("isOverbook":false,"durationMin":15})"},
      {"orgs/local/appointments/a2",
       R"({"professionalId":"p1","patientDni":"30111333","status":"EN_SALA",)"
       R"("localDate":"2026-03-02","startsAt":{"__ts":1772454600000},"lockIds":[],)"
       R"("isOverbook":true,"durationMin":30,"reason":null})"},
      {"orgs/local/appointments/a3",
       R"({"professionalId":"p2","status":"CANCELADO_PACIENTE","localDate":"2026-03-03",)"
       R"("startsAt":{"__ts":1772539200000},"tags":["a",1,null,{"x":[]}],"durationMin":-0.5})"},
      {"orgs/local/appointments/a4", R"({"startsAt":"2026-03-02T10:00","durationMin":"15"})"},
      {"orgs/local/appointments/a5", R"({"a":{"b":{"c":[1,2,{"__ts":0}]}},"z":true})"},
      {"orgs/local/appointments/a6", R"({})"},
      {"orgs/local/patients/30111222",
       R"({"dni":"30111222","lastName":"Pérez","firstName":"María José","noShowCount":2,)"
       R"("searchTokens":["perez","maria","jose"],"insurerId":"osde"})"},
      {"orgs/local/patients/30111333",
       R"({"dni":"30111333","lastName":"López","firstName":"Juan","noShowCount":0,)"
       R"("searchTokens":["lopez","juan"],"insurerId":null})"},
      {"orgs/local/members/u-admin", R"({"fullName":"Zoe Dueña","role":"ADMIN","active":true})"},
      {"c/x", R"({"n":1e308,"m":-1e-308,"s":"\u0000\ud83d\ude00","e":"","t":{"__ts":-1}})"},
      {"c/y", R"({"n":9007199254740993,"s":"Zeta","t":{"__ts":8.64e15}})"},
      {"c/z", R"({"n":[1,[2,[3]]],"s":"alfa","t":{"__ts":"0"}})"},
  });
  return rows;
}

Store& openStore(bool indexed) {
  static testing::FakeClock clock{1772197200000};
  auto* store = new Store(clock);  // lives as long as the process
  if (indexed) {
    store->addEqualityIndex("orgs/local/appointments", "professionalId");
    store->addEqualityIndex("orgs/local/appointments", "localDate");
    store->addEqualityIndex("orgs/local/patients", "dni");
    store->addEqualityIndex("c", "s");
  }
  store->open(backend());
  return *store;
}

Store& plainStore() {
  static Store& store = openStore(false);
  return store;
}
Store& indexedStore() {
  static Store& store = openStore(true);
  return store;
}

void checkResult(const QuerySpec& spec, const std::vector<ListedDoc>& result) {
  if (spec.limit && result.size() > *spec.limit) __builtin_trap();
  for (size_t i = 0; i < result.size(); ++i) {
    for (const Filter& filter : spec.filters) {
      if (!matchesFilter(*result[i].data, filter)) __builtin_trap();
    }
    if (i == 0) continue;
    for (const Order& order : spec.orders) {
      const FieldPath names = splitFieldPath(order.field);
      const Value* before = fieldValue(*result[i - 1].data, names);
      const Value* after = fieldValue(*result[i].data, names);
      if (before == nullptr || after == nullptr) __builtin_trap();
      int c = compareValues(*before, *after);
      if (order.dir == Direction::kDesc) c = -c;
      if (c < 0) break;
      if (c > 0) __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QuerySpec spec;
  try {
    spec =
        decodeQuerySpec(decodeValue(std::string_view(reinterpret_cast<const char*>(data), size)));
  } catch (const StoreError&) {
    return 0;
  }
  const std::vector<ListedDoc> result = plainStore().query(spec);
  checkResult(spec, result);
  const std::vector<ListedDoc> again = indexedStore().query(spec);
  if (again.size() != result.size()) __builtin_trap();
  for (size_t i = 0; i < result.size(); ++i) {
    if (again[i].path != result[i].path) __builtin_trap();
  }
  return 0;
}
