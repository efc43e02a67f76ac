/*
 * Drives a command table with a name, a JSON argument text and a signed-in member, and compares
 * the JSON text that comes back. The fixture seeds members in a store and registers rows whose
 * handlers just keep what they were given, so a test sees both the reply and what reached the
 * handler. A call has to pass the row's access rule, then the checks on its arguments, before the
 * handler runs. Who is calling comes from the page session, not from the arguments.
 */
#include "core/app/command_table.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/store/json.h"
#include "core/store/store.h"
#include "testing/command_fixture.h"

namespace quelvo::app {
namespace {

// Every kind and shape the decoder knows, in one struct.
struct Everything {
  std::string text;
  double number = 0;
  int64_t whole = 0;
  bool flag = false;
  Map object;
  Array list;
  std::optional<std::string> maybe;
  // Two levels keep three cases apart: key left out (outer empty), null given (outer set, inner
  // empty) and a text given (both set).
  std::optional<std::optional<std::string>> nullable;
  // A value of the wrong kind passes decoding here and turns into a StoreError once the handler
  // calls read().
  CheckedWhenRead<double> later;
};

struct Inner {
  std::string name;
  std::string note;
};

struct Outer {
  Inner form;
};

class CommandTableTest : public CommandFixture {
 protected:
  CommandTableTest() {
    openStore();
    // u-gone has the ADMIN role but is inactive, so its refusals come from the active flag and not
    // from the role. Just u-doc has a professionalId, which lets a test tell a missing one from a
    // given one.
    store->commit({
        Write::set("orgs/local/members/u-admin", {{"role", "ADMIN"}, {"active", true}}),
        Write::set("orgs/local/members/u-desk", {{"role", "SECRETARIA"}, {"active", true}}),
        Write::set("orgs/local/members/u-doc",
                   {{"role", "MEDICO"}, {"active", true}, {"professionalId", "p-1"}}),
        Write::set("orgs/local/members/u-gone", {{"role", "ADMIN"}, {"active", false}}),
    });
    // Echoes the caller the table built.
    auto whoCalls = [this](CommandContext& call, const NoArgs&) -> Value {
      seen = call.caller();
      return Value(seen->uid);
    };
    table->add(Row<NoArgs>{.name = "forMembers", .access = Access::member(), .run = whoCalls});
    table->add(Row<NoArgs>{.name = "forAdmins", .access = Access::admin(), .run = whoCalls});
    table->add(Row<NoArgs>{.name = "forCopyAdmins",
                           .access = Access::admin("Solo Administración maneja las copias."),
                           .run = whoCalls});
    // A message given to member() takes the place of the usual sign-in refusal; one given to
    // admin(), as above, does so just for the role refusal.
    table->add(Row<NoArgs>{
        .name = "forMembersFirst", .access = Access::member("Ingresá primero."), .run = whoCalls});
    table->add(Row<Everything>{.name = "everything",
                               .access = Access::anyone(),
                               .args = {{"text", &Everything::text},
                                        {"number", &Everything::number},
                                        {"whole", &Everything::whole},
                                        {"flag", &Everything::flag},
                                        {"object", &Everything::object},
                                        {"list", &Everything::list},
                                        {"maybe", &Everything::maybe},
                                        {"nullable", &Everything::nullable},
                                        {"later", &Everything::later}},
                               .run = [this](CommandContext&, const Everything& args) -> Value {
                                 decoded = args;
                                 return Value();
                               }});
    // The inner list describes the fields of `form`. `name` keeps the uniform refusal, while
    // `note` may be missing and brings its own message.
    table->add(Row<Outer>{
        .name = "nested",
        .access = Access::anyone(),
        .args = {Arg<Outer>("form", &Outer::form,
                            {{"name", &Inner::name},
                             Arg<Inner>("note", &Inner::note).optional().refusal("Nota rara.")})},
        .run = [this](CommandContext&, const Outer& args) -> Value {
          nested = args.form;
          return Value();
        }});
  }

  // Signs in `uid` on the page before calling; the id stays there until the next call replaces it.
  // The base's call() needs its qualifier, because the unqualified name would find the one below,
  // which comes back here without end.
  std::string callAs(const std::string& uid, std::string_view name, std::string_view args = "{}") {
    page.memberId = uid;
    return CommandFixture::call(name, args);
  }
  std::string call(std::string_view name, std::string_view args) { return callAs("", name, args); }

  // These three stay empty until a handler fills them and then keep the last value, so a test that
  // expects no run has to reset them first.
  std::optional<identity::Caller> seen;
  std::optional<Everything> decoded;
  std::optional<Inner> nested;
};

constexpr char kSignIn[] =
    R"({"error":{"code":"permission-denied","message":"Ingresá con tu PIN."}})";

// Has the six required keys plus `orgId`, which the row does not name. It ends in the closing
// brace, so a test adds keys by inserting before the last character.
constexpr char kGoodEverything[] =
    R"({"text":"a","number":1.5,"whole":-3,"flag":true,"object":{"k":1},"list":[1],)"
    R"("orgId":"otra"})";

TEST_F(CommandTableTest, UnknownNamesAreUnavailable) {
  EXPECT_EQ(callAs("u-admin", "bookAppointmentV2"),
            R"({"error":{"code":"unavailable","message":"Esta función es de la versión web y no )"
            R"(está en la versión de escritorio."}})");
}

TEST_F(CommandTableTest, MemberRowsNeedAnActiveMemberReadOnEveryCall) {
  // Nobody signed in, an id without a document, an inactive member, and an id that would lead to
  // the administrator's document if its dots were followed as a path: the reply is the same for
  // the four.
  for (const char* uid : {"", "u-missing", "u-gone", "../members/u-admin"}) {
    EXPECT_EQ(callAs(uid, "forMembers"), kSignIn) << uid;
  }
  EXPECT_EQ(callAs("u-doc", "forMembers"), R"({"ok":"u-doc"})");
  EXPECT_EQ(seen->orgId, "local");
  EXPECT_EQ(seen->role, "MEDICO");
  EXPECT_EQ(seen->professionalId, "p-1");
  EXPECT_EQ(callAs("u-desk", "forMembers"), R"({"ok":"u-desk"})");
  EXPECT_FALSE(seen->professionalId.has_value());

  // The same member was accepted just above, so a membership remembered from that call would
  // wrongly pass here.
  store->commit({Write::updateFields("orgs/local/members/u-desk", {{"active", false}})});
  EXPECT_EQ(callAs("u-desk", "forMembers"), kSignIn);
  EXPECT_EQ(callAs("", "forMembersFirst"),
            R"({"error":{"code":"permission-denied","message":"Ingresá primero."}})");
}

TEST_F(CommandTableTest, AdminRowsNeedTheAdminRoleWithTheirOwnRefusal) {
  EXPECT_EQ(callAs("u-desk", "forAdmins"),
            R"({"error":{"code":"permission-denied","message":"Solo Administración maneja los )"
            R"(usuarios."}})");
  EXPECT_EQ(callAs("u-desk", "forCopyAdmins"),
            R"({"error":{"code":"permission-denied","message":"Solo Administración maneja las )"
            R"(copias."}})");
  // Without an active member the sign-in refusal wins over the row's own message; u-gone gets it
  // too, although its role would do.
  EXPECT_EQ(callAs("", "forCopyAdmins"), kSignIn);
  EXPECT_EQ(callAs("u-gone", "forAdmins"), kSignIn);
  EXPECT_EQ(callAs("u-admin", "forAdmins"), R"({"ok":"u-admin"})");
}

TEST_F(CommandTableTest, AccessIsCheckedBeforeTheArguments) {
  table->add(Row<Inner>{.name = "memberWithArgs",
                        .access = Access::member(),
                        .args = {{"name", &Inner::name}},
                        .run = [](CommandContext&, const Inner&) { return Value(); }});
  EXPECT_EQ(callAs("", "memberWithArgs", R"({"name":5})"), kSignIn);
  EXPECT_EQ(callAs("u-desk", "memberWithArgs", R"({"name":5})"),
            invalid(R"(El dato \"name\" tiene que ser un texto.)"));
}

TEST_F(CommandTableTest, DecodesEveryKindAndIgnoresKeysItDoesNotName) {
  ASSERT_EQ(call("everything", kGoodEverything), R"({"ok":null})");
  EXPECT_EQ(decoded->text, "a");
  EXPECT_EQ(decoded->number, 1.5);
  EXPECT_EQ(decoded->whole, -3);
  EXPECT_TRUE(decoded->flag);
  EXPECT_EQ(encodeValue(Value(decoded->object)), R"({"k":1})");
  EXPECT_EQ(decoded->list.size(), 1u);
  EXPECT_FALSE(decoded->maybe.has_value());
  EXPECT_FALSE(decoded->nullable.has_value());
  EXPECT_EQ(decoded->later.read("x"), std::nullopt);
}

TEST_F(CommandTableTest, NullLeavesOptionalsEmptyExceptWhereNullCountsAsGiven) {
  std::string args = kGoodEverything;
  args.insert(args.size() - 1, R"(,"maybe":null,"nullable":null,"later":null)");
  ASSERT_EQ(call("everything", args), R"({"ok":null})");
  EXPECT_FALSE(decoded->maybe.has_value());
  // Null was given, so the outer level is set, unlike in the test above where the key was left
  // out.
  ASSERT_TRUE(decoded->nullable.has_value());
  EXPECT_FALSE(decoded->nullable->has_value());
  EXPECT_EQ(decoded->later.read("x"), std::nullopt);
}

TEST_F(CommandTableTest, BadValuesGetTheUniformMessageNamingTheArgument) {
  struct Case {
    const char* key;
    const char* value;  // JSON; nullptr: left out
    const char* message;
  };
  // Null for a required key is refused like a missing one. 9007199254740992 is 2 to the 53rd,
  // whole but still refused for `whole`, and an object with `__ts` does not count as a plain
  // object. The backslashes are real characters of the raw strings, since the message is compared
  // as it stands inside the JSON reply.
  const Case cases[] = {
      {"text", nullptr, R"(El dato \"text\" tiene que ser un texto.)"},
      {"text", "null", R"(El dato \"text\" tiene que ser un texto.)"},
      {"text", "5", R"(El dato \"text\" tiene que ser un texto.)"},
      {"number", "\"1\"", R"(El dato \"number\" tiene que ser un número.)"},
      {"whole", "1.5", R"(El dato \"whole\" tiene que ser un número entero.)"},
      {"whole", "9007199254740992", R"(El dato \"whole\" tiene que ser un número entero.)"},
      {"flag", "\"sí\"", R"(El dato \"flag\" tiene que ser verdadero o falso.)"},
      {"object", "[]", R"(El dato \"object\" tiene que ser un objeto.)"},
      {"object", R"({"__ts":5})", R"(El dato \"object\" tiene que ser un objeto.)"},
      {"list", "{}", R"(El dato \"list\" tiene que ser una lista.)"},
      {"maybe", "false", R"(El dato \"maybe\" tiene que ser un texto.)"},
      {"nullable", "7", R"(El dato \"nullable\" tiene que ser un texto.)"},
  };
  for (const Case& c : cases) {
    // Starts from good arguments and changes one key, so the refusal can come from that key alone.
    Map args = decodeDocument(kGoodEverything);
    if (c.value == nullptr) {
      args.erase(c.key);
    } else {
      args.set(c.key, decodeValue(c.value));
    }
    decoded.reset();
    EXPECT_EQ(call("everything", encodeDocument(args)), invalid(c.message)) << c.key;
    EXPECT_FALSE(decoded.has_value()) << "the handler ran for " << c.key;
  }
}

TEST_F(CommandTableTest, DeferredArgumentsReachTheHandlerMarked) {
  std::string args = kGoodEverything;
  args.insert(args.size() - 1, R"(,"later":"mucho")");
  ASSERT_EQ(call("everything", args), R"({"ok":null})");
  try {
    decoded->later.read("Duración rara.");
    FAIL() << "a wrong kind reads as a refusal";
  } catch (const StoreError& e) {
    EXPECT_STREQ(e.what(), "Duración rara.");
  }
}

TEST_F(CommandTableTest, NestedFieldsAreNamedThroughTheirObject) {
  EXPECT_EQ(call("nested", R"({"form":{"name":3}})"),
            invalid(R"(El dato \"form.name\" tiene que ser un texto.)"));
  EXPECT_EQ(call("nested", R"({"form":{"name":"a","note":3}})"), invalid("Nota rara."));
  EXPECT_EQ(call("nested", R"({"form":"a"})"),
            invalid(R"(El dato \"form\" tiene que ser un objeto.)"));
  EXPECT_EQ(call("nested", R"({"form":{"name":"a"}})"), R"({"ok":null})");
  EXPECT_EQ(nested->name, "a");
  EXPECT_EQ(nested->note, "");
}

// A 3 MB surname is refused as any text over its bound, wherever in the arguments it is; the
// bound counts characters, so "ñ" counts once.
TEST_F(CommandTableTest, TextsLongerThanTheirBoundAreRefusedBeforeTheHandler) {
  // `n` counts repetitions of `unit`: 200 times "ñ" is 200 characters but 400 bytes in UTF-8,
  // which tells a character bound from a byte bound.
  const auto text = [](size_t n, const std::string& unit = "a") {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += unit;
    return out;
  };
  const size_t bound = CommandTable::kMaxTextCharacters;
  const size_t longBound = CommandTable::kMaxLongTextCharacters;
  struct Case {
    std::string args;
    std::string refusal;  // empty: accepted
  };
  // Both bounds are tried at the limit and one past it: 200 passes and 201 is refused, and for
  // `address` 2000 and 2001. The row names neither `address` nor `extra`, so the check covers keys
  // the decoder ignores. A text in a list is reported under the list's name, and an overlong key
  // is quoted whole.
  const Case cases[] = {
      {R"({"form":{"name":")" + text(bound, "ñ") + R"("}})", ""},
      {R"({"form":{"name":")" + text(bound + 1) + R"("}})",
       R"(El dato \"form.name\" es demasiado largo: hasta 200 caracteres.)"},
      {R"({"form":{"name":")" + text(3 << 20) + R"("}})",
       R"(El dato \"form.name\" es demasiado largo: hasta 200 caracteres.)"},
      {R"({"form":{"name":"a","address":")" + text(longBound) + R"("}})", ""},
      {R"({"form":{"name":"a","address":")" + text(longBound + 1) + R"("}})",
       R"(El dato \"form.address\" es demasiado largo: hasta 2000 caracteres.)"},
      {R"({"form":{"name":"a"},"extra":{"lista":["a",")" + text(bound + 1) + R"("]}})",
       R"(El dato \"extra.lista\" es demasiado largo: hasta 200 caracteres.)"},
      {R"({"form":{"name":"a"},"extra":{")" + text(bound + 1) + R"(":1}})",
       "El dato \\\"extra." + text(bound + 1) + "\\\" es demasiado largo: hasta 200 caracteres."},
  };
  for (const Case& c : cases) {
    nested.reset();
    const std::string reply = call("nested", c.args);
    if (c.refusal.empty()) {
      EXPECT_EQ(reply, R"({"ok":null})") << c.args.substr(0, 80);
    } else {
      EXPECT_EQ(reply, invalid(c.refusal)) << c.args.substr(0, 80);
      EXPECT_FALSE(nested.has_value());
    }
  }
}

TEST_F(CommandTableTest, RowsListTheirAccessAndArguments) {
  table->add(Row<Outer>{.name = "aaa",
                        .access = Access::anyone(),
                        .args = {Arg<Outer>("form", &Outer::form, {}).optional()},
                        .run = [](CommandContext&, const Outer&) { return Value(); }});
  const std::vector<RowInfo> rows = table->rows();
  // Six rows from the fixture and this one. They come sorted by name, so `aaa` is first though
  // added last, and index 3, skipped below, is `forCopyAdmins`.
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(describeRow(rows[0]), "aaa anyone form:object?");
  EXPECT_EQ(describeRow(rows[1]),
            "everything anyone text:text number:number whole:integer flag:boolean "
            "object:object list:list maybe:text? nullable:text? later:number?");
  EXPECT_EQ(describeRow(rows[2]), "forAdmins admin");
  EXPECT_EQ(describeRow(rows[4]), "forMembers member");
}

TEST_F(CommandTableTest, BadRowsAreProgrammingErrors) {
  auto run = [](CommandContext&, const Inner&) { return Value(); };
  // The table refuses a bad row when it is added, not at its first call: here a name already
  // taken, then one key listed twice, then no handler.
  EXPECT_THROW(table->add(Row<Inner>{.name = "nested", .access = Access::anyone(), .run = run}),
               std::logic_error);
  EXPECT_THROW(table->add(Row<Inner>{.name = "twice",
                                     .access = Access::anyone(),
                                     .args = {{"name", &Inner::name}, {"name", &Inner::note}},
                                     .run = run}),
               std::logic_error);
  EXPECT_THROW(table->add(Row<Inner>{.name = "noHandler", .access = Access::anyone()}),
               std::logic_error);
}

}  // namespace
}  // namespace quelvo::app
