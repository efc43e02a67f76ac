// Shapes of the bridge's values: which values fit them and how a misfit is named, how they are
// told to the page, and the named shapes of a table collected once.
#include "core/app/wire_type.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/app/arguments.h"
#include "core/store/json.h"

namespace quelvo::app {
namespace {

// The field note is free in two ways: it may be absent (optionalField) and it may be present as
// null (nullable). Tests below rely on the order id, at, note.
WireType noticeMark() {
  return wire::record(
      "NoticeMark",
      {wire::field("id", wire::text()), wire::field("at", wire::timestamp()),
       wire::optionalField("note", wire::nullable(wire::text()), "Only when typed.")},
      "A notice already sent.");
}

// A problem of nullopt means that the value fits; otherwise it is the exact message expected.
struct MismatchCase {
  const char* what;
  WireType type;
  Value value;
  std::optional<std::string> problem;
};

TEST(WireMismatchTest, NamesWhereAValueDoesNotFit) {
  const Value mark(Map{{"id", Value("m1")}, {"at", Value(Timestamp::fromMillis(5))}});
  Map withNote = mark.asMap();
  withNote.set("note", Value(nullptr));
  Map extra = mark.asMap();
  extra.set("by", Value("u1"));
  // A problem starts with the path to the misfit, with an index for list items, so "[1].id" is the
  // id of the second item. When the value itself is wrong there is no path and the message speaks
  // of "la respuesta". For a nullable record, an object can only be meant as the record, so the
  // message names the missing field inside it instead of listing both alternatives.
  const std::vector<MismatchCase> cases = {
      {"a record with its optional field left out", noticeMark(), mark, std::nullopt},
      {"an optional field as null", noticeMark(), Value(withNote), std::nullopt},
      {"a field the record does not name", noticeMark(), Value(extra), "by no está en NoticeMark"},
      {"a missing field", noticeMark(), Value(Map{{"id", Value("m1")}}),
       "at falta; se espera timestamp"},
      {"a list item of another kind", wire::listOf(noticeMark()),
       Value(Array{mark, Value(Map{{"id", Value(3)}, {"at", Value(Timestamp::fromMillis(5))}})}),
       "[1].id es un número; se espera text"},
      {"a record open to other fields", wire::document(), Value(Map{{"x", Value(1)}}),
       std::nullopt},
      {"a fraction where a whole number goes", wire::integer(), Value(1.5),
       "la respuesta es un número; se espera integer"},
      {"a text outside the literals", wire::literals({"EXTRA", "BLOQUEO"}), Value("OTRO"),
       "la respuesta es un texto; se espera \"EXTRA\" | \"BLOQUEO\""},
      {"the one alternative of the value's kind says what it lacks", wire::nullable(noticeMark()),
       Value(Map{{"id", Value("m1")}}), "at falta; se espera timestamp"},
      {"null where a text goes", wire::text(), Value(nullptr),
       "la respuesta es null; se espera text"},
  };
  for (const MismatchCase& c : cases) {
    EXPECT_EQ(wireMismatch(c.type, c.value), c.problem) << c.what;
  }
}

TEST(WireTypeTest, ExtendingARecordAddsItsBaseFieldsFirst) {
  // The base is the argument, yet its fields come first: id, at and note from the mark, then the
  // row's own time.
  const WireType row =
      wire::record("Row", {wire::field("time", wire::text())}).extending(noticeMark());
  std::vector<std::string> names;
  for (const WireField& field : row.allFields()) names.push_back(field.name);
  EXPECT_EQ(names, (std::vector<std::string>{"id", "at", "note", "time"}));
  // With no name on either record, extending throws instead of giving a shape.
  EXPECT_THROW(wire::record({}).extending(wire::record({})), std::logic_error);
  // Extending an open record (a stored document with what the core adds) is open too.
  const WireType payment =
      wire::record("Payment", {wire::field("id", wire::text())}).openTo(wire::value());
  const WireType listed = wire::record("Listed", {}).extending(payment);
  // Neither record declares voidedBy. It fits because the openness of payment passes on to listed;
  // in a closed record it would be reported, as "by" is in the mismatch cases.
  EXPECT_EQ(wireMismatch(listed, Value(Map{{"id", Value("p1")}, {"voidedBy", Value("u1")}})),
            std::nullopt);
}

TEST(WireTypeTest, ANamedShapeIsToldByItsNameAndDefinedOnce) {
  const WireType list = wire::listOf(noticeMark());
  EXPECT_EQ(encodeValue(describeWireType(list)),
            R"({"kind":"list","item":{"kind":"ref","name":"NoticeMark"}})");
  std::vector<WireType> named;
  // Collecting looks inside lists and nullable types. The second call meets the same NoticeMark
  // again and adds nothing, hence one entry.
  collectNamed(list, named);
  collectNamed(wire::nullable(noticeMark()), named);
  ASSERT_EQ(named.size(), 1u);
  const Value definition = describeDefinition(named.front());
  EXPECT_EQ(definition.asMap().find("doc")->asString(), "A notice already sent.");
  // Index 2 is note, the third field of noticeMark().
  const Value& note = definition.asMap().find("type")->asMap().find("fields")->asArray()[2];
  EXPECT_EQ(note.asMap().find("optional")->asBool(), true);
  EXPECT_EQ(note.asMap().find("doc")->asString(), "Only when typed.");
}

TEST(WireTypeTest, TwoShapesOfOneNameAreAProgrammingError) {
  std::vector<WireType> named;
  collectNamed(noticeMark(), named);
  // Same name, other fields: unlike the repeat in the test above, this throws, because a reference
  // by name could then mean either shape.
  EXPECT_THROW(collectNamed(wire::record("NoticeMark", {}), named), std::logic_error);
}

struct Form {
  std::string name;
  // The std::optional member is what makes the field optional in the shape told to the page, shown
  // there as "phone?".
  std::optional<std::string> phone;
};
struct Save {
  Form form;
};

TEST(ArgShapeTest, AnObjectReadFieldByFieldIsToldAsItsFields) {
  // Each field pairs the name on the wire with the member it fills; the object's shape is derived
  // from this list.
  const std::vector<Arg<Form>> fields = {Arg<Form>("name", &Form::name),
                                         Arg<Form>("phone", &Form::phone)};
  const Arg<Save> arg("form", &Save::form, fields);
  EXPECT_EQ(wireTypeText(arg.info().type), "{name, phone?}");
  // An optional field may come as null.
  EXPECT_EQ(wireMismatch(arg.info().type, Value(Map{{"name", Value("A")}, {"phone", Value()}})),
            std::nullopt);
  // A named shape of the same fields may say the page always sends them; one of other fields
  // is refused when the table is built.
  const WireType strict =
      wire::record("Form", {wire::field("name", wire::text()), wire::field("phone", wire::text())});
  // Strict requires phone where the C++ side takes it as optional. That is accepted because the
  // field names agree, and the argument is then told by the name Form.
  EXPECT_EQ(wireTypeText(arg.shape(strict).info().type), "Form");
  // This Form lacks phone, which the argument reads, so the two no longer describe the same
  // object.
  EXPECT_THROW(arg.shape(wire::record("Form", {wire::field("name", wire::text())})),
               std::logic_error);
}

}  // namespace
}  // namespace quelvo::app
