/*
 * Saves appointment types from the record a screen sends and checks what ends up in the store. A
 * save can end in three ways: a thrown StoreError when the request itself is wrong, a list of
 * messages when the user has to correct a field, or one commit that replaces the whole document.
 * The first two must leave the store as it was, so the tests compare commit counts and contents
 * before and after.
 */
#include "core/practice/appointment_type.h"

#include <gtest/gtest.h>

#include "store/store_fixture.h"

namespace quelvo::practice {
namespace {

// A starter type, and a 25-minute type of one professional with a field no screen shows.
class AppointmentTypesTest : public testing::StoreFixture {
 protected:
  AppointmentTypesTest() {
    // Both documents go in with one commit, before the tests take their own commit count.
    // "control" has no professionalId, which means it is for every professional.
    commit({Write::set("orgs/local/appointmentTypes/control",
                       decodeDocument(R"({"name":"Control","durationMin":15,)"
                                      R"("onlineBookable":true,"active":true})")),
            Write::set("orgs/local/appointmentTypes/t25",
                       decodeDocument(R"({"name":"Kinesio","durationMin":25,"professionalId":"p1",)"
                                      R"("onlineBookable":false,"active":true,"color":"#abc"})"))});
  }

  // Gives the refusal as text so that one comparison covers code and message. A save that returns,
  // even with messages for the user, gives "no error".
  std::string failure(const std::optional<std::string>& id, const char* type) {
    try {
      saveAppointmentType(store, id, decodeDocument(type));
    } catch (const StoreError& e) {
      return describe(e);
    }
    return "no error";
  }
};

struct TypeCase {
  const char* what;
  // Empty for a new type, whose id the save makes up; otherwise the id of the type being edited.
  std::optional<std::string> id;
  const char* type;                   // the record as the screen sends it
  std::vector<std::string> messages;  // empty: saved
  // Empty when the case expects messages, as the test returns before it would be read.
  const char* stored;                 // the document written, when saved
};

// The shared fixture is already a test class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second test base.
class SaveAppointmentTypeTest : public AppointmentTypesTest,
                                public ::testing::WithParamInterface<TypeCase> {};

TEST_P(SaveAppointmentTypeTest, ChecksInOrderThenWritesTheWholeRecord) {
  const TypeCase& c = GetParam();
  SCOPED_TRACE(c.what);
  // Taken after the fixture's own commit, so the difference is what this save did.
  const int commitsBefore = backend.commitCount();
  const std::string t25 = json("orgs/local/appointmentTypes/t25");
  const SaveResult result = saveAppointmentType(store, c.id, decodeDocument(c.type));
  EXPECT_EQ(result.messages, c.messages);
  if (!c.messages.empty()) {
    EXPECT_EQ(result.id, "");
    EXPECT_EQ(backend.commitCount(), commitsBefore) << "nothing is written";
    // The two types of the fixture: a refused new type must not leave a document behind.
    EXPECT_EQ(store.list("orgs/local/appointmentTypes").size(), 2u);
    EXPECT_EQ(json("orgs/local/appointmentTypes/t25"), t25);
    // What follows holds for saved records only.
    return;
  }
  EXPECT_EQ(backend.commitCount(), commitsBefore + 1);
  if (c.id) {
    EXPECT_EQ(result.id, *c.id) << "an edited type keeps its id";
  } else {
    EXPECT_EQ(result.id.size(), 20u);
  }
  // Compared as complete JSON, so a field left over from the old document would show. The
  // "control" case sends no onlineBookable and the stored document loses it: the save replaces and
  // does not merge.
  EXPECT_EQ(json("orgs/local/appointmentTypes/" + result.id), c.stored);
}

// No messages, which is how a saved record is told from a refused one.
const std::vector<std::string> kSaved;
// 5, 25 and 240 pass; 0, 22, 245 and 7.5 do not, and neither does "15" sent as text. A missing
// duration gets the same message.
const std::vector<std::string> kDuration = {"Duración de 5 a 240 minutos, múltiplo de 5"};

// Empty texts and nulls are left out of the stored document, as with professionalId and notes, and
// the id inside the record is dropped because the path already holds it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveAppointmentTypeTest,
    ::testing::Values(
        TypeCase{"new, for every professional", std::nullopt,
                 R"({"name":" Ecografía ","durationMin":30,"professionalId":"",)"
                 R"("onlineBookable":true,"active":true})",
                 kSaved,
                 R"({"name":"Ecografía","durationMin":30,"onlineBookable":true,"active":true})"},
        TypeCase{"a stored 25-minute type saves as it is; its id field is not stored", "t25",
                 R"({"id":"t25","name":"Kinesio","durationMin":25,"professionalId":"p1",)"
                 R"("onlineBookable":false,"active":false,"color":"#abc"})",
                 kSaved,
                 R"({"name":"Kinesio","durationMin":25,"professionalId":"p1",)"
                 R"("onlineBookable":false,"active":false,"color":"#abc"})"},
        TypeCase{"\"Todos\" leaves professionalId out", "t25",
                 R"({"name":"Kinesio","durationMin":20,"professionalId":"",)"
                 R"("onlineBookable":false,"active":true,"color":"#abc"})",
                 kSaved,
                 R"({"name":"Kinesio","durationMin":20,"onlineBookable":false,"active":true,)"
                 R"("color":"#abc"})"},
        TypeCase{"a null professionalId is \"Todos\" too", "control",
                 R"({"name":"Control","durationMin":15,"professionalId":null,"active":true})",
                 kSaved, R"({"name":"Control","durationMin":15,"active":true})"},
        TypeCase{"the bounds are valid", std::nullopt,
                 R"({"name":"Corto","durationMin":5,"notes":""})", kSaved,
                 R"({"name":"Corto","durationMin":5})"},
        TypeCase{"240 minutes", std::nullopt, R"({"name":"Cirugía","durationMin":240})", kSaved,
                 R"({"name":"Cirugía","durationMin":240})"},
        TypeCase{
            "blank name", "control", R"({"name":"  ","durationMin":15})", {"Falta el nombre"}, ""},
        TypeCase{"no name", std::nullopt, R"({"durationMin":15})", {"Falta el nombre"}, ""},
        TypeCase{"a name that is not a text",
                 std::nullopt,
                 R"({"name":5,"durationMin":15})",
                 {"Falta el nombre"},
                 ""},
        TypeCase{"no duration", std::nullopt, R"({"name":"X"})", kDuration, ""},
        TypeCase{"0 minutes", std::nullopt, R"({"name":"X","durationMin":0})", kDuration, ""},
        TypeCase{"245 minutes", std::nullopt, R"({"name":"X","durationMin":245})", kDuration, ""},
        TypeCase{"22 minutes", std::nullopt, R"({"name":"X","durationMin":22})", kDuration, ""},
        TypeCase{"7.5 minutes", std::nullopt, R"({"name":"X","durationMin":7.5})", kDuration, ""},
        TypeCase{"minutes as text", std::nullopt, R"({"name":"X","durationMin":"15"})", kDuration,
                 ""},
        TypeCase{"both messages, in order",
                 "t25",
                 R"({"name":"","durationMin":-5})",
                 {"Falta el nombre", "Duración de 5 a 240 minutos, múltiplo de 5"},
                 ""}),
    [](const ::testing::TestParamInfo<TypeCase>& info) {
      // Names are made from the index because the descriptions contain blanks and quotes, which
      // googletest does not allow in test names. The description reaches the output through
      // SCOPED_TRACE.
      return "Case" + std::to_string(info.index);
    });

TEST_F(AppointmentTypesTest, RefusalsAboutTheRequestComeFirstAndWriteNothing) {
  const int commitsBefore = backend.commitCount();
  // The name is blank as well, yet the answer is about the missing type: the id is checked before
  // any message is collected.
  EXPECT_EQ(failure(std::string("primera"), R"({"name":"","durationMin":15})"),
            "not-found Ese tipo de turno no existe.");
  // "t25" exists, but an id with a slash would point below it, so it counts as not found.
  EXPECT_EQ(failure(std::string("t25/x"), R"({"name":"X","durationMin":15})"),
            "not-found Ese tipo de turno no existe.");
  // Fields of the wrong kind are thrown, not listed as messages. The last record also has a blank
  // name, which shows that the kinds are checked before the name.
  const char* badKinds[] = {
      R"({"name":"X","durationMin":15,"active":"sí"})",
      R"({"name":"X","durationMin":15,"onlineBookable":1})",
      R"({"name":"","durationMin":15,"professionalId":["p1"]})",
  };
  for (const char* type : badKinds) {
    EXPECT_EQ(failure(std::nullopt, type),
              "invalid-argument Los datos del tipo de turno no son válidos.")
        << type;
  }
  // Covers all five refusals above at once.
  EXPECT_EQ(backend.commitCount(), commitsBefore);
}

}  // namespace
}  // namespace quelvo::practice
