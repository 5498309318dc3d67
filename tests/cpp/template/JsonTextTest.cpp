/*
 * Tests the JSON text layer. It checks parseJson's error messages, the skipping of byte-order-mark
 * bytes and the depth limit checked before parsing, as well as writeJson's compact and pretty
 * output and the documents it refuses. It also checks jsonDepth's count of nested containers. A
 * JsonSource gives the operation and subject named in each message and says whether
 * byte-order-mark bytes are skipped; the limit kMaxJsonDepth shows as 512 in the messages.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ExpectThrow.h"
#include "template/JsonLimits.h"
#include "template/JsonText.h"

namespace Tarquell {
namespace {

// Wraps inner in levels of brackets: nested(2, "1") gives [[1]], which has depth 2.
std::string nested(std::size_t levels, const std::string& inner = "") {
  return std::string(levels, '[') + inner + std::string(levels, ']');
}

TEST(JsonText, ParseFailuresNameOperationSubjectOffsetAndReason) {
  // The third field turns on skipping of byte-order-mark bytes; the strict source below has it off
  // and reads those bytes as an invalid value at offset 0.
  const JsonSource skipping{"getCompleteJson", "template JSON", true};
  const JsonSource strict{"plot", "JSON template 't.json'", false};
  const struct {
    std::string text;
    const JsonSource* source;
    std::string message;
  } cases[] = {
      {"", &skipping, "getCompleteJson: failed to parse template JSON at offset 0: The document is empty."},
      {"1 2", &skipping,
       "getCompleteJson: failed to parse template JSON at offset 2: The document root must not be followed by other "
       "values."},
      // Offsets count the skipped byte-order-mark bytes.
      {"\xEF\xBB\xBF{\"a\" 1}", &skipping,
       "getCompleteJson: failed to parse template JSON at offset 8: Missing a colon after a name of object member."},
      {"\xEF\xBB\xBF{}", &strict, "plot: failed to parse JSON template 't.json' at offset 0: Invalid value."},
      {"{\"a\":NaN}", &strict, "plot: failed to parse JSON template 't.json' at offset 5: Invalid value."},
      {"[1,]", &strict, "plot: failed to parse JSON template 't.json' at offset 3: Invalid value."},
  };
  for (const auto& c : cases) {
    // Each case must throw a runtime_error with exactly this message; the offset is where the
    // parser stopped, e.g. 3 for the ']' after the trailing comma in [1,].
    expectThrow<std::runtime_error>([&] { parseJson(c.text, *c.source); }, c.message);
  }
}

TEST(JsonText, ByteOrderMarkBytesAreSkippedOneByOne) {
  // 0xEF, 0xBB and 0xBF are each skipped when they come next, in that order.
  for (const std::string prefix : {"\xEF\xBB\xBF", "\xEF\xBB", "\xEF", "\xBB\xBF", "\xEF\xBF", "\xBF", ""}) {
    // The space after the prefix shows that ordinary whitespace is still allowed after the skipped
    // bytes.
    const rapidjson::Document doc = parseJson(prefix + " {\"a\":1}", JsonSource{"x", "y", true});
    ASSERT_TRUE(doc.IsObject()) << prefix;
    EXPECT_EQ(doc["a"].GetInt(), 1);
  }
  // 0xBF is skipped, and 0xBB cannot follow it, so the parse fails at offset 1.
  expectThrow<std::runtime_error>([] { parseJson("\xBF\xBB{}", JsonSource{"x", "y", true}); },
                                  "x: failed to parse y at offset 1: Invalid value.");
}

// Depth is checked by a scan before parsing. Exactly kMaxJsonDepth levels passes. With 513 or a
// million brackets, the scan stops at the 513th bracket, offset 512, never looking at the rest.
TEST(JsonText, NestingBeyondTheLimitIsRefusedBeforeParsing) {
  const JsonSource source{"setJsonRaw", "JSON value", true};
  EXPECT_NO_THROW(parseJson(nested(kMaxJsonDepth), source));
  expectThrow<std::runtime_error>([&] { parseJson(nested(kMaxJsonDepth + 1), source); },
                                  "setJsonRaw: JSON value is nested deeper than 512 levels at offset 512");
  expectThrow<std::runtime_error>([&] { parseJson(std::string(1000000, '['), source); },
                                  "setJsonRaw: JSON value is nested deeper than 512 levels at offset 512");
  // Deep braces are a syntax error long before the limit: an object needs a key.
  expectThrow<std::runtime_error>([&] { parseJson(std::string(1000000, '{'), source); },
                                  "setJsonRaw: failed to parse JSON value at offset 1: Missing a name for object member.");
  // A syntax error before the deep part is reported as such.
  expectThrow<std::runtime_error>([&] { parseJson("[1 2," + nested(600), source); },
                                  "setJsonRaw: failed to parse JSON value at offset 3: Missing a comma or ']' after "
                                  "an array element.");
  // Brackets inside strings, also after escaped quotes, are not nesting.
  const std::string inString = "[\"\\\"" + std::string(600, '[') + "\"]";
  // The escaped quote must not end the string; if it did, the 600 brackets would count as nesting.
  EXPECT_NO_THROW(parseJson(inString, source));
}

// Both writers keep member order and the number forms that were read: 2.0 stays 2.0, 24 stays 24
// and 0.05 is unchanged. Pretty output indents by four spaces per level and writes empty
// containers as [] and {}.
TEST(JsonText, WritersKeepNumberFormsAndOrder) {
  rapidjson::Document doc;
  doc.Parse(R"({"z":2.0,"a":24,"e":[],"o":{},"f":0.05,"s":"q\"\n","n":null,"l":[1,{"k":true}]})");
  EXPECT_EQ(writeJson(doc, false, "op"), R"({"z":2.0,"a":24,"e":[],"o":{},"f":0.05,"s":"q\"\n","n":null,"l":[1,{"k":true}]})");
  EXPECT_EQ(writeJson(doc, true, "op"),
            "{\n"
            "    \"z\": 2.0,\n"
            "    \"a\": 24,\n"
            "    \"e\": [],\n"
            "    \"o\": {},\n"
            "    \"f\": 0.05,\n"
            "    \"s\": \"q\\\"\\n\",\n"
            "    \"n\": null,\n"
            "    \"l\": [\n"
            "        1,\n"
            "        {\n"
            "            \"k\": true\n"
            "        }\n"
            "    ]\n"
            "}");
}

// NaN has no JSON form, so writeJson throws, and the message starts with the operation name it was
// given.
TEST(JsonText, WriterRefusesWhatItCannotWriteWhole) {
  rapidjson::Document doc(rapidjson::kArrayType);
  doc.PushBack(rapidjson::Value(std::nan("")), doc.GetAllocator());
  expectThrow<std::runtime_error>([&] { writeJson(doc, false, "getCompleteJson"); },
                                  "getCompleteJson: document holds a number JSON cannot represent");

  // Nests kMaxJsonDepth arrays inside the root, one level past the limit, so the writer's depth
  // check is the one that fires.
  rapidjson::Document deep(rapidjson::kArrayType);
  rapidjson::Value* node = &deep;
  for (std::size_t i = 1; i <= kMaxJsonDepth; ++i) {
    node->PushBack(rapidjson::Value(rapidjson::kArrayType), deep.GetAllocator());
    // Steps into the array just added, so the next push goes one level deeper.
    node = &(*node)[0];
  }
  expectThrow<std::runtime_error>([&] { writeJson(deep, true, "getCompleteJson"); },
                                  "getCompleteJson: document is nested deeper than 512 levels");
  EXPECT_EQ(jsonDepth(deep), kMaxJsonDepth + 1);
}

// Only containers count: a scalar is 0 and {} is 1. In the last case the deepest path, root
// object, then the array, the object, and b's {}, gives 4.
TEST(JsonText, DepthCountsContainers) {
  const struct {
    const char* json;
    std::size_t depth;
  } cases[] = {{"1", 0}, {"{}", 1}, {"[[]]", 2}, {R"({"a":[1,{"b":{}}],"c":{}})", 4}};
  for (const auto& c : cases) {
    rapidjson::Document doc;
    doc.Parse(c.json);
    EXPECT_EQ(jsonDepth(doc), c.depth) << c.json;
  }
}

}  // namespace
}  // namespace Tarquell
