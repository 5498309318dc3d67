/*
 * Tests the property-path setters on a TemplateDocument. setByPath follows a dotted path whose
 * tokens may carry one index, creating or reshaping containers on the way; setProperty and
 * setJsonRaw call it, and setJsonRaw first parses its value from JSON text. The cases fix how
 * paths are parsed and refused, the depth limit over route plus value, the order of checks in
 * setJsonRaw, and that a long-lived document's pool does not keep values that were replaced.
 */
#include <gtest/gtest.h>

#include <string>

#include "CompactJson.h"
#include "ExpectThrow.h"
#include "template/JsonText.h"
#include "template/PropertyPath.h"

namespace Tarquell {
namespace {

// Parses into a TemplateDocument and records a parse failure with its text; this works only
// because the type offers Parse and HasParseError like a rapidjson document.
TemplateDocument parseDocument(const std::string& text) {
  TemplateDocument doc;
  doc.Parse(text.data(), text.size());
  EXPECT_FALSE(doc.HasParseError()) << text;
  return doc;
}

// Builds a path of the given number of tokens, for example 3 gives "a.a.a".
std::string repeatedPath(std::size_t tokens) {
  std::string path = "a";
  for (std::size_t i = 1; i < tokens; ++i) path += ".a";
  return path;
}

struct SetCase {
  const char* before;
  const char* path;
  const char* value;  // JSON text
  const char* after;
};

// Existing members are replaced in place and missing ones appended; a non-object on the route
// becomes an object and a non-array under an index becomes an array. An index past the end appends
// one element whatever its value, so panels[5] on two panels adds a third, and leading zeros in
// 007 are accepted.
TEST(SetByPath, CreatesReplacesAndReshapes) {
  const SetCase cases[] = {
      {R"({"figure":{"title":{"text":"a","size":1}}})", "figure.title.text", R"("b")",
       R"({"figure":{"title":{"text":"b","size":1}}})"},
      {R"({"figure":{"w":1}})", "figure.note", "1", R"({"figure":{"w":1,"note":1}})"},
      {R"({"x":0})", "a.b.c", "true", R"({"x":0,"a":{"b":{"c":true}}})"},
      {R"({"version":"2.0"})", "version.major", "2", R"({"version":{"major":2}})"},
      {R"({"panels":[]})", "panels[0].id", R"("p")", R"({"panels":[{"id":"p"}]})"},
      {R"({"panels":[{"id":1},{"id":2}]})", "panels[5].id", R"("q")",
       R"({"panels":[{"id":1},{"id":2},{"id":"q"}]})"},
      {R"({"panels":[{"id":1}]})", "panels[0]", "5", R"({"panels":[5]})"},
      {R"({"panels":[1,2]})", "panels[007]", "null", R"({"panels":[1,2,null]})"},
      {R"({"panels":[1,"s"]})", "panels[1].id", "0", R"({"panels":[1,{"id":0}]})"},
      {R"({"panels":{"a":1}})", "panels[0]", "0", R"({"panels":[0]})"},
      {R"({"a":[0,1,2]})", "a[18446744073709551617]", "9", R"({"a":[0,9,2]})"},  // index taken modulo 2^64
      {R"({"a]b c":1})", "a]b c", "2", R"({"a]b c":2})"},
      {R"({"a":1,"a":2})", "a", "3", R"({"a":3,"a":2})"},  // the first equal key
      {R"([1,2])", "k", R"({"v":[]})", R"({"k":{"v":[]}})"},  // a non-object root becomes an object
  };
  // The parsed value is deep-copied with doc's allocator, so what is set no longer refers to the
  // temporary value document.
  for (const SetCase& c : cases) {
    TemplateDocument doc = parseDocument(c.before);
    rapidjson::Document value;
    value.Parse(c.value);
    setByPath(doc, c.path, rapidjson::Value(value, doc.GetAllocator()));
    EXPECT_EQ(compact(doc), c.after) << c.path;
  }
}

// Tokens are checked from the left and the first bad one is reported: empty tokens give a
// whole-path message, while two indices, an index without a name, an unclosed bracket or trailing
// text name the token.
TEST(SetByPath, MalformedPathsAreRefusedLeftToRight) {
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {".a", "set: invalid property path '.a'"},
      {"a..b", "set: invalid property path 'a..b'"},
      {"a.", "set: invalid property path 'a.'"},
      {"", "set: invalid property path ''"},
      {"a[1][2]", "set: invalid token 'a[1][2]'"},
      {"[0]", "set: invalid token '[0]'"},
      {"a[1", "set: invalid token 'a[1'"},
      {"a[1]x.b", "set: invalid token 'a[1]x'"},
      {"legends[]", "set: missing array index in token 'legends[]'"},
      {"a[-1]", "set: array index must be numeric in token 'a[-1]'"},
      {"a[ 1]", "set: array index must be numeric in token 'a[ 1]'"},
      {"b.a[x].", "set: array index must be numeric in token 'a[x]'"},  // the token comes before the trailing dot
      {"a[]..b", "set: missing array index in token 'a[]'"},
  };
  // Each case throws std::invalid_argument and the document must still read {"a":1}, so a refused
  // path creates nothing, not even b.
  for (const auto& c : cases) {
    TemplateDocument doc = parseDocument(R"({"a":1})");
    expectThrow<std::invalid_argument>([&] { setByPath(doc, c.path, rapidjson::Value(1)); }, c.message);
    EXPECT_EQ(compact(doc), R"({"a":1})") << c.path;
  }
}

// The 512 levels count each dotted token, one more for an index, and the value's own nesting: 511
// tokens plus [0] plus an empty array make 513 and fail, while 510 plus [0] plus the array make
// 512 and pass.
TEST(SetByPath, RouteAndValueStayWithinTheDepthLimit) {
  const std::string tooDeep = "set: property path and value are nested deeper than 512 levels";
  TemplateDocument doc = parseDocument("{}");
  EXPECT_NO_THROW(setByPath(doc, repeatedPath(512), rapidjson::Value(1)));
  expectThrow<std::runtime_error>([&] { setByPath(doc, repeatedPath(513), rapidjson::Value(1)); }, tooDeep);
  // A path of 100000 tokens gets the same depth message as one of 513.
  expectThrow<std::runtime_error>([&] { setByPath(doc, repeatedPath(100000), rapidjson::Value(1)); }, tooDeep);
  // Indexed tokens add an array level; the value's own containers count too.
  const auto emptyArray = [] { return rapidjson::Value(rapidjson::kArrayType); };
  expectThrow<std::runtime_error>([&] { setByPath(doc, repeatedPath(511) + "[0]", emptyArray()); }, tooDeep);
  EXPECT_NO_THROW(setByPath(doc, repeatedPath(510) + "[0]", emptyArray()));
  // A malformed token before the limit is still the one reported.
  expectThrow<std::invalid_argument>([&] { setByPath(doc, "a[]." + repeatedPath(1000), rapidjson::Value(1)); },
                                     "set: missing array index in token 'a[]'");
}

// setJsonRaw checks the empty property before parsing, so the text not json does not produce a
// parse error here.
TEST(SetProperty, EmptyPropertiesAreRefused) {
  TemplateDocument doc = parseDocument("{}");
  expectThrow<std::invalid_argument>([&] { setProperty(doc, "", rapidjson::Value(1)); },
                                     "set: property cannot be empty");
  expectThrow<std::invalid_argument>([&] { setJsonRaw(doc, "", "not json"); },
                                     "setJsonRaw: property cannot be empty");
}

// Any JSON type is accepted at the root; surrounding whitespace and the three escaped leading
// bytes are skipped, 640 stays an integer and 640.0 a double.
TEST(SetJsonRaw, ParsesOneValueOfAnyType) {
  const struct {
    std::string json;
    const char* after;
  } cases[] = {
      {"null", R"({"v":null})"},
      {" \t[1,{\"a\":2.0}]\r\n", R"({"v":[1,{"a":2.0}]})"},
      {"\xEF\xBB\xBF\"s\"", R"({"v":"s"})"},
      {"640", R"({"v":640})"},
      {"640.0", R"({"v":640.0})"},
  };
  for (const auto& c : cases) {
    TemplateDocument doc = parseDocument("{}");
    setJsonRaw(doc, "v", c.json);
    EXPECT_EQ(compact(doc), c.after) << c.json;
  }
}

// Parse errors carry rapidjson's offset and message; the three escaped bytes alone leave an empty
// document at offset 3, and 600 open brackets stop at offset 512 with the depth message.
TEST(SetJsonRaw, ParseFailures) {
  const struct {
    std::string json;
    std::string message;
  } cases[] = {
      {"", "setJsonRaw: failed to parse JSON value at offset 0: The document is empty."},
      {"1 2", "setJsonRaw: failed to parse JSON value at offset 2: The document root must not be followed by other "
              "values."},
      {"\xEF\xBB\xBF", "setJsonRaw: failed to parse JSON value at offset 3: The document is empty."},
      {std::string(600, '['), "setJsonRaw: JSON value is nested deeper than 512 levels at offset 512"},
  };
  for (const auto& c : cases) {
    TemplateDocument doc = parseDocument("{}");
    expectThrow<std::runtime_error>([&] { setJsonRaw(doc, "v", c.json); }, c.message);
  }
  // Path errors come after the value was parsed.
  TemplateDocument doc = parseDocument("{}");
  expectThrow<std::invalid_argument>([&] { setJsonRaw(doc, "a..b", "1"); }, "set: invalid property path 'a..b'");
  // Invalid text with an invalid path still gets the parse error, so the value is parsed before
  // the path is checked.
  expectThrow<std::runtime_error>([&] { setJsonRaw(doc, "a..b", "x"); },
                                  "setJsonRaw: failed to parse JSON value at offset 0: Invalid value.");
}

}  // namespace
}  // namespace Tarquell

namespace Tarquell {
namespace {

// A long-lived Plot whose title is set again and again: the replaced values must not pile up
// in the document's pool, and the document must stay what the calls made it.
TEST(TemplatePool, ReplacedValuesAreReclaimed) {
  // Each round replaces a 10000-byte title; if replaced strings stayed in the pool, 20000 rounds
  // would need about 200 MB, far above the 4 MiB bound checked below.
  TemplateDocument doc = parseDocument(R"({"figure":{"title":{"text":"t"}},"panels":[{"layers":[]}]})");
  std::string title(10000, 'a');
  for (int i = 0; i < 20000; ++i) {
    // Changing the first byte makes each title differ from the last.
    title[0] = static_cast<char>('a' + i % 26);
    rapidjson::Value value(title.data(), static_cast<rapidjson::SizeType>(title.size()), doc.GetAllocator());
    setProperty(doc, "figure.title.text", std::move(value));
    // Every thousandth round also replaces a whole layer through setJsonRaw; the first such call
    // appends to the empty layers array.
    if (i % 1000 == 0) setJsonRaw(doc, "panels[0].layers[0]", R"({"type":"scatter","n":[1,2,3]})");
  }
  // 4 << 20 is 4 MiB.
  EXPECT_LT(doc.GetAllocator().Size(), std::size_t(4) << 20);
  // title holds the last round's value, so the document must show only the final replacement.
  EXPECT_EQ(compact(doc), R"({"figure":{"title":{"text":")" + title +
                                  R"("}},"panels":[{"layers":[{"type":"scatter","n":[1,2,3]}]}]})");
}

// reclaimTemplatePool returns whether it copied the document into a fresh pool; the cases show no
// copy while the big string is live and a copy once it is not.
TEST(TemplatePool, ACopyIsMadeOnlyWhenMostOfThePoolIsGarbage) {
  TemplateDocument doc = parseDocument(R"({"a":"x"})");
  // 3 << 20 bytes is 3 MiB, enough to outweigh everything else in the pool.
  const std::string big(3 << 20, 'b');
  doc.AddMember("big", rapidjson::Value(big.data(), static_cast<rapidjson::SizeType>(big.size()), doc.GetAllocator()),
                doc.GetAllocator());
  EXPECT_FALSE(reclaimTemplatePool(doc, 0));  // all of it is live
  // Replacing the string with an integer leaves its 3 MiB in the pool unused, so the next call
  // copies.
  doc["big"].SetInt(1);
  EXPECT_TRUE(reclaimTemplatePool(doc, 0));
  // After the copy the pool holds only the small live document, well under 1 MiB.
  EXPECT_LT(doc.GetAllocator().Size(), std::size_t(1) << 20);
  EXPECT_EQ(compact(doc), R"({"a":"x","big":1})");
}

}  // namespace
}  // namespace Tarquell
