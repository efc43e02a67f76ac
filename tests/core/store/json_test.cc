/*
 * Pins down the JSON text of stored values in both directions. Encoding must give what
 * JavaScript's JSON.stringify gives, checked against fixed texts and a simple byte-by-byte
 * reference, with timestamps written as {"__ts":millis}. Decoding must turn those maps back into
 * timestamps, keep key order and refuse bad text with a StoreError. Several tests chain the two,
 * since text that has been read and written again must stay the same.
 */
#include "core/store/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "core/base/store_error.h"

namespace quelvo {
namespace {

TEST(JsonEncodeTest, NumbersAsJavaScriptWritesThem) {
  struct Case {
    double number;
    const char* text;
  };
  // The switch points matter most: 1e20 is still written out in full while 1e21 takes an exponent,
  // and 0.000001 is the smallest power of ten without one. Negative zero loses its sign, and
  // infinity and NaN, which JSON cannot express, become null.
  const Case cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {1, "1"},
      {-42, "-42"},
      {1.5, "1.5"},
      {0.1, "0.1"},
      {1e20, "100000000000000000000"},
      {123456789012345680000.0, "123456789012345680000"},
      {1e21, "1e+21"},
      {1.5e300, "1.5e+300"},
      {1e-6, "0.000001"},
      {1e-7, "1e-7"},
      {-1.5e-7, "-1.5e-7"},
      {1700000000123, "1700000000123"},
      {std::numeric_limits<double>::infinity(), "null"},
      {std::nan(""), "null"},
  };
  for (const Case& c : cases) EXPECT_EQ(encodeValue(Value(c.number)), c.text) << c.text;
}

TEST(JsonEncodeTest, NumbersReadBackAsTheSameDouble) {
  // Compared with exact equality, so the encoder must write enough digits: 0.1 + 0.2 may not come
  // back as 0.3. The list includes the smallest and the largest positive doubles.
  for (double x : {0.1 + 0.2, 1.0 / 3, 5e-324, 1.7976931348623157e308, 123.456e-10}) {
    EXPECT_EQ(decodeValue(encodeValue(Value(x))).asNumber(), x);
  }
}

TEST(JsonEncodeTest, TextEscapesLikeJsonStringify) {
  EXPECT_EQ(encodeValue(Value("a\"b\\c\b\f\n\r\t\x01\x1f")), R"("a\"b\\c\b\f\n\r\t\u0001\u001f")");
  EXPECT_EQ(encodeValue(Value("Pérez ✓ 😀 /")), "\"Pérez ✓ 😀 /\"");
}

// What JSON.stringify makes of a text, a byte at a time: the reference for the encoder, which
// looks at eight bytes at a time.
std::string stringifiedByteByByte(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // The cast is needed where char is signed: UTF-8 bytes from 0x80 up would be negative
        // there, count as below 0x20 and be escaped.
        if (static_cast<unsigned char>(c) < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
          out += escape;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

TEST(JsonEncodeTest, AnEscapeIsFoundWhereverItStandsInTextsOfEveryLength) {
  // Texts of every length around the eight-byte steps, each byte in turn replaced by one that
  // needs escaping or by a neighbour that does not (a space, '!', '#', '[', ']', DEL, UTF-8).
  const std::string bytes[] = {
      "\"", "\\", "\n", std::string(1, '\0'), "\x1f", " ", "!", "#", "[", "]", "\x7f", "\xc3"};
  // Lengths 0 to 25 cover three full eight-byte steps and one byte more. With 12 bytes tried at
  // each position this makes 325 * 12 = 3900 texts. The lone \xc3 is not valid UTF-8 and must
  // still be copied as it is.
  for (size_t length = 0; length <= 25; ++length) {
    const std::string plain(length, 'a');
    EXPECT_EQ(encodeValue(Value(plain)), stringifiedByteByByte(plain));
    for (size_t at = 0; at < length; ++at) {
      for (const std::string& byte : bytes) {
        std::string text = plain;
        text[at] = byte[0];
        EXPECT_EQ(encodeValue(Value(text)), stringifiedByteByByte(text))
            << "length " << length << ", byte " << static_cast<int>(byte[0]) << " at " << at;
        // Keys go through the same encoder.
        EXPECT_EQ(encodeDocument(Map{{text, 1}}), "{" + stringifiedByteByByte(text) + ":1}");
      }
    }
  }
}

TEST(JsonEncodeTest, DocumentsAreCompactInInsertionOrder) {
  Map doc{{"z", 1}, {"a", Array{true, Value(), "x"}}, {"m", Map{{"k", Timestamp::fromMillis(5)}}}};
  EXPECT_EQ(encodeDocument(doc), R"({"z":1,"a":[true,null,"x"],"m":{"k":{"__ts":5}}})");
}

TEST(JsonDecodeTest, TimestampMapsBecomeTimestampsAtAnyDepth) {
  // A map counts as a timestamp when "__ts" is its sole key and holds a number. So "c", with a
  // second key, and "d", with a text value, stay maps, while -1, a moment before 1970, is
  // accepted.
  Map doc = decodeDocument(
      R"({"a":{"__ts":0},"b":[{"__ts":1700000000123}],"c":{"__ts":0,"b":1},"d":{"__ts":"0"},)"
      R"("e":{"x":{"__ts":-1}}})");
  ASSERT_TRUE(doc.find("a")->isTimestamp());
  EXPECT_EQ(doc.find("a")->asTimestamp().toMillis(), 0);
  ASSERT_TRUE(doc.find("b")->asArray()[0].isTimestamp());
  EXPECT_EQ(doc.find("b")->asArray()[0].asTimestamp().toMillis(), 1700000000123);
  EXPECT_TRUE(doc.find("c")->isMap());
  EXPECT_TRUE(doc.find("d")->isMap());
  EXPECT_EQ(doc.find("e")->asMap().find("x")->asTimestamp().toMillis(), -1);
}

// A repeated "__ts" decodes to a lone key (the last value wins), so it is judged by that value:
// otherwise its canonical text would read back as something else.
TEST(JsonDecodeTest, ARepeatedTimestampKeyIsJudgedByItsLastValue) {
  Map doc = decodeDocument(R"({"a":{"__ts":0,"__ts":-1.5},"b":{"__ts":"x","__ts":5},)"
                           R"("c":{"__ts":5,"__ts":"x"}})");
  ASSERT_TRUE(doc.find("a")->isTimestamp());
  ASSERT_TRUE(doc.find("b")->isTimestamp());
  EXPECT_EQ(doc.find("b")->asTimestamp().toMillis(), 5);
  EXPECT_TRUE(doc.find("c")->isMap());
  const std::string canonical = encodeDocument(doc);
  EXPECT_EQ(encodeDocument(decodeDocument(canonical)), canonical);
}

TEST(JsonDecodeTest, RoundTripKeepsOrderTypesAndTimestamps) {
  Map doc{{"b", Map{{"list", Array{1, Timestamp::fromMillis(1772900000000), "t"}}}},
          {"a", Value()},
          {"text", "línea\nnueva"}};
  std::string text = encodeDocument(doc);
  Map back = decodeDocument(text);
  EXPECT_TRUE(valuesEqual(Value(back), Value(doc)));
  EXPECT_EQ(encodeDocument(back), text);
}

TEST(JsonDecodeTest, IntegersBeyondSixtyFourBitsReadAsDoubles) {
  // The number has 30 digits, far beyond the 20 that an unsigned 64-bit integer can hold, so it is
  // read as the nearest double. The same kind of digits inside quotes stay text, with nothing
  // lost.
  Map doc = decodeDocument(R"({"a":123456789012345678901234567890,"b":"99999999999999999999999"})");
  EXPECT_DOUBLE_EQ(doc.find("a")->asNumber(), 1.2345678901234568e29);
  EXPECT_EQ(doc.find("b")->asString(), "99999999999999999999999");
}

TEST(JsonDecodeTest, DuplicateKeysKeepTheLastValueAtTheFirstPlace) {
  Map doc = decodeDocument(R"({"a":1,"b":2,"a":3})");
  EXPECT_EQ(encodeDocument(doc), R"({"a":3,"b":2})");
}

TEST(JsonDecodeTest, BadTextIsAnInvalidArgument) {
  // Besides broken syntax the list holds empty input, text after a complete value, and \xff, a
  // byte that does not occur in UTF-8. ADD_FAILURE lets the loop go on, so one run reports each
  // text that was wrongly accepted.
  for (const char* text : {"", "{", "{\"a\":}", "[1,2] x", "{\"a\":\"\xff\"}", "nul"}) {
    try {
      decodeValue(text);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const StoreError& e) {
      EXPECT_TRUE(e.hasCode("invalid-argument")) << text;
    }
  }
  EXPECT_THROW(decodeDocument("[1]"), StoreError);
  EXPECT_THROW(decodeDocument(R"({"__ts":5})"), StoreError);  // a Timestamp, not a document
}

}  // namespace
}  // namespace quelvo
