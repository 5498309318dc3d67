/*
 * Tests normalizeTemplate and mergeObjects. normalizeTemplate checks a parsed template's structure
 * and returns a new document completed from the built-in default documents; mergeObjects is the
 * recursive object merge it completes with. Small helpers parse JSON text, list member names in
 * stored order, and compact a normalized result so whole documents compare as strings. The cases
 * fix the key order after merging, the exact message and order of each structural error, the
 * nesting limit, and that merging large objects gives the same result as merging small ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CompactJson.h"
#include "ExpectThrow.h"
#include "template/DefaultDocuments.h"
#include "template/JsonText.h"
#include "template/Normalize.h"

namespace Tarquell {
namespace {

// A parse failure is recorded with the offending text as a non-fatal failure, so the test goes on
// with whatever the parser produced.
rapidjson::Document parse(const std::string& text) {
  rapidjson::Document doc;
  doc.Parse(text.data(), text.size());
  EXPECT_FALSE(doc.HasParseError()) << text;
  return doc;
}

// Returns member names in stored order, so comparisons also check ordering and repeated keys; the
// value must be an object.
std::vector<std::string> keysOf(const rapidjson::Value& object) {
  std::vector<std::string> keys;
  for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it) keys.emplace_back(it->name.GetString());
  return keys;
}

// Runs the whole pipeline from JSON text to compact normalized text, so two templates can be
// compared as strings.
std::string completedText(const std::string& templateText) { return compact(normalizeTemplate(parse(templateText))); }

// Each default document must parse to an object; its label is printed on failure to name the one
// that did not.
TEST(DefaultDocuments, AllParseUnderTheirLabels) {
  const DefaultDocuments docs = parseDefaultDocuments();
  for (DefaultDocumentId id : defaultDocumentParseOrder()) {
    EXPECT_TRUE(docs[id].IsObject()) << defaultDocument(id).label;
  }
  EXPECT_EQ(defaultDocument(DefaultDocumentId::scatterConfig).label, "normalizeTemplate: scatter config defaults");
  // Literal forms survive: 2.0 stays a double, 24 an integer.
  const auto& axis = docs[DefaultDocumentId::panel]["yAxis"];
  EXPECT_TRUE(axis["tickValueGap"].IsDouble());
  EXPECT_TRUE(docs[DefaultDocumentId::master]["figure"]["padding"]["left"].IsInt());
  // Title keys must keep the order written in the panel default, because the merged output keeps
  // the target's key order.
  EXPECT_EQ(keysOf(axis["title"]),
            (std::vector<std::string>{"visible", "text", "fontFamily", "fontSize", "fontWeight", "fontStyle", "color",
                                      "hAlign", "vAlign", "overflow", "clip", "orientation", "wrapMode", "widthMode",
                                      "heightMode", "box"}));
}

// An empty template gains every top-level key in a fixed order, one legend holding one default
// element, and one panel holding one layer completed with the scatter defaults.
TEST(Normalize, EmptyTemplateGetsOneOfEverything) {
  const rapidjson::Document doc = normalizeTemplate(parse("{}"));
  const DefaultDocuments d = parseDefaultDocuments();
  EXPECT_EQ(keysOf(doc), (std::vector<std::string>{"version", "fonts", "figure", "datasets", "layout", "panels", "theme", "config"}));
  ASSERT_EQ(doc["figure"]["legends"].Size(), 1u);
  const auto& legend = doc["figure"]["legends"][0];
  ASSERT_EQ(legend["legendElements"].Size(), 1u);
  EXPECT_EQ(compact(legend["legendElements"][0]), compact(d[DefaultDocumentId::legendElement]));
  ASSERT_EQ(doc["panels"].Size(), 1u);
  const auto& layers = doc["panels"][0]["layers"];
  ASSERT_EQ(layers.Size(), 1u);
  EXPECT_EQ(compact(layers[0]["mapping"]), compact(d[DefaultDocumentId::scatterMapping]));
  EXPECT_EQ(compact(layers[0]["config"]), compact(d[DefaultDocumentId::scatterConfig]));
  // A null root normalizes to the same text as an empty object, whereas the number 3 and an array
  // are refused below.
  EXPECT_EQ(completedText("null"), compact(doc));
}

// Template values override defaults member by member, defaults keep their positions, and keys the
// defaults lack, such as extra and zz, are appended after them.
TEST(Normalize, TemplateValuesMergeIntoDefaultsInPlace) {
  const rapidjson::Document doc = normalizeTemplate(parse(
      R"({"extra":1,"figure":{"padding":{"left":0},"legends":[]},"fonts":[{"path":"a"}],"datasets":[5,"x"],)"
      R"("panels":[{"zz":true,"layers":[{"type":"histogram","config":{"binCount":3}}]},{}]})"));
  // Only left is overridden; the other three sides keep the default 24.
  EXPECT_EQ(compact(doc["figure"]["padding"]), R"({"left":0,"right":24,"top":24,"bottom":24})");
  EXPECT_EQ(keysOf(doc).back(), "extra");
  EXPECT_EQ(keysOf(doc["panels"][0]).back(), "zz");
  // Fonts and datasets are taken as given, with no per-entry completion or checks, so 5 and "x"
  // survive.
  EXPECT_EQ(compact(doc["fonts"]), R"([{"path":"a"}])");
  EXPECT_EQ(compact(doc["datasets"]), R"([5,"x"])");
  ASSERT_EQ(doc["panels"].Size(), 2u);
  // The second panel, given as {}, still receives one default layer.
  EXPECT_EQ(doc["panels"][1]["layers"].Size(), 1u);
  const auto& histogram = doc["panels"][0]["layers"][0];
  // binCount 3 stays first because it overrides a default in place, and the remaining histogram
  // defaults follow in their own order.
  EXPECT_EQ(compact(histogram["config"]), R"({"binCount":3,"valueMode":"count","showEmptyBins":false,"domainPadding":0.05,)"
                                          R"("binWidth":null,"binStart":0.0,"binRange":"data","discrete":false})");
  EXPECT_EQ(compact(histogram["style"]), R"({"fillColor":"#88aaff","strokeColor":"#3355aa","strokeWidth":1.0})");
  EXPECT_FALSE(histogram["mapping"].HasMember("x"));
}

// Comparing the compact text before and after shows that normalizing did not change the input in
// any way.
TEST(Normalize, InputIsLeftUnchanged) {
  const rapidjson::Document input = parse(R"({"panels":[{"layers":[]}],"figure":{"legends":[{}]}})");
  const std::string before = compact(input);
  normalizeTemplate(input);
  EXPECT_EQ(compact(input), before);
}

// Each case carries one fault; the checks run root, figure, legends and their elements, then
// panels and their layers, then each layer's type, mapping, config and style, and each message
// names the exact path with its indices.
TEST(Normalize, StructuralErrorsInOrder) {
  const struct {
    const char* json;
    const char* message;
  } cases[] = {
      {"[]", "normalizeTemplate: template root must be a JSON object"},
      {"3", "normalizeTemplate: template root must be a JSON object"},
      {R"({"figure":1})", "normalizeTemplate: 'figure' must be an object"},
      {R"({"figure":{"legends":{}}})", "normalizeTemplate: 'figure.legends' must be an array"},
      {R"({"figure":{"legends":[{},2]}})", "normalizeTemplate: 'figure.legends[1]' must be an object"},
      {R"({"figure":{"legends":[{"legendElements":null}]}})",
       "normalizeTemplate: 'figure.legends[0].legendElements' must be an array"},
      {R"({"figure":{"legends":[{"legendElements":[[]]}]}})",
       "normalizeTemplate: 'figure.legends[0].legendElements[0]' must be an object"},
      {R"({"panels":{}})", "normalizeTemplate: 'panels' must be an array"},
      {R"({"panels":[3]})", "normalizeTemplate: 'panels[0]' must be an object"},
      {R"({"panels":[{},{"layers":"x"}]})", "normalizeTemplate: 'panels[1].layers' must be an array"},
      // Every layer of a panel is checked to be an object before any type is read.
      {R"({"panels":[{"layers":[{"type":"bad"},7]}]})", "normalizeTemplate: 'panels[0].layers[1]' must be an object"},
      {R"({"panels":[{"layers":[{"type":""}]}]})",
       "normalizeTemplate: 'panels[0].layers[0].type' must be a non-empty string"},
      {R"({"panels":[{"layers":[{"type":3}]}]})",
       "normalizeTemplate: 'panels[0].layers[0].type' must be a non-empty string"},
      {R"({"panels":[{"layers":[{"type":"Scatter"}]}]})",
       "normalizeTemplate: unsupported layer type 'Scatter' at 'panels[0].layers[0].type'"},
      {R"({"panels":[{},{"layers":[{},{"type":" histogram"}]}]})",
       "normalizeTemplate: unsupported layer type ' histogram' at 'panels[1].layers[1].type'"},
      {R"({"panels":[{"layers":[{"mapping":"m"}]}]})",
       "normalizeTemplate: 'panels[0].layers[0].mapping' must be an object"},
      {R"({"panels":[{"layers":[{"type":"histogram","config":[]}]}]})",
       "normalizeTemplate: 'panels[0].layers[0].config' must be an object"},
      {R"({"panels":[{"layers":[{"stats":null,"style":1}]}]})",
       "normalizeTemplate: 'panels[0].layers[0].style' must be an object"},
  };
  // Each case must throw std::runtime_error with exactly this message; a layer without a type
  // passes the type check and fails later on its mapping, and type names match only when case and
  // spaces are exact.
  for (const auto& c : cases) {
    expectThrow<std::runtime_error>([&] { normalizeTemplate(parse(c.json)); }, c.message);
  }
}

// Builds 600 nested objects in memory rather than through the parser, so the 512-level refusal
// must come from normalizeTemplate itself.
TEST(Normalize, TooDeepTemplateIsRefused) {
  rapidjson::Document deep(rapidjson::kObjectType);
  rapidjson::Value* node = &deep;
  for (int i = 0; i < 600; ++i) {
    node->AddMember("a", rapidjson::Value(rapidjson::kObjectType), deep.GetAllocator());
    // Descends into the member just added so the next level nests inside it.
    node = &(*node)["a"];
  }
  expectThrow<std::runtime_error>([&] { normalizeTemplate(deep); },
                                  "normalizeTemplate: template is nested deeper than 512 levels");
}

// Source values win; objects merge recursively, arrays and null replace whole, new keys go after
// the target's, and when either side is not an object the source replaces the target.
TEST(MergeObjects, OrderReplacementAndDuplicates) {
  const struct {
    const char* target;
    const char* source;
    const char* merged;
  } cases[] = {
      {R"({"a":1,"b":{"c":1,"d":2}})", R"({"b":{"d":3,"e":4},"z":0})", R"({"a":1,"b":{"c":1,"d":3,"e":4},"z":0})"},
      {R"({"a":[1,2],"b":{"c":1}})", R"({"a":[3],"b":null})", R"({"a":[3],"b":null})"},
      {R"({"a":1})", R"({"a":{"x":1}})", R"({"a":{"x":1}})"},
      // A key given twice merges twice: last scalar wins, both objects contribute.
      {R"({"a":1,"o":{"p":1}})", R"({"a":2,"a":3,"o":{"q":2},"o":{"r":3}})", R"({"a":3,"o":{"p":1,"q":2,"r":3}})"},
      {R"({"a":1})", R"([1])", R"([1])"},
      {R"(5)", R"({"a":1})", R"({"a":1})"},
  };
  // Merges in place with the target's own allocator, so values copied from the source live in the
  // target document.
  for (const auto& c : cases) {
    rapidjson::Document target = parse(c.target);
    const rapidjson::Document source = parse(c.source);
    mergeObjects(target, source, target.GetAllocator());
    EXPECT_EQ(compact(target), c.merged) << c.source;
  }
}

// Target, source and expected text are built by hand: 100 target keys, 8 touched by the source, 20
// new keys each given twice, and a repeated k0 on both sides.
TEST(MergeObjects, LargeObjectsMergeLikeSmallOnes) {
  // Past a few dozen members the merge indexes keys; the result must not differ.
  auto member = [](std::string& out, const std::string& key, const std::string& value) {
    // out starts as "{", so a size above 1 means a member is already present and needs a comma
    // before the next.
    if (out.size() > 1) out += ',';
    out += '"';
    out += key;
    out += "\":";
    out += value;
  };
  auto key = [](char prefix, int i) {
    std::string k(1, prefix);
    k += std::to_string(i);
    return k;
  };
  std::string target = "{", source = "{", expected = "{";
  for (int i = 0; i < 100; ++i) {
    const std::string v = std::to_string(i);
    // The touched keys are those counted down from 99 in steps of 7 down to 50, matching the
    // source loop below: 99, 92, ..., 57, 50; for i = 92, (99 - 92) % 7 is 0.
    const bool touched = i >= 50 && (99 - i) % 7 == 0;
    member(target, key('k', i), "{\"v\":" + v + "}");
    member(expected, key('k', i), "{\"v\":" + v + (touched ? ",\"w\":1" : i == 0 ? ",\"w\":2" : "") + "}");
  }
  // The merge must find the first k0, so the first gains w:2 and this 9 stays as it is.
  member(target, "k0", "9");  // a second k0: only the first one is merged into
  member(expected, "k0", "9");
  for (int i = 99; i >= 50; i -= 7) member(source, key('k', i), "{\"w\":1}");
  // Forty members reuse the twenty keys n0 to n19; the first of each is appended to the target and
  // the second replaces it, so n_i ends as i + 20, for example n3 as 23.
  for (int i = 0; i < 40; ++i) member(source, key('n', i % 20), std::to_string(i));
  for (int i = 0; i < 20; ++i) member(expected, key('n', i), std::to_string(i + 20));
  // k0 comes last in the source, after all the n keys, yet it still merges into the target's first
  // k0.
  member(source, "k0", "{\"w\":2}");
  target += '}';
  source += '}';
  expected += '}';
  rapidjson::Document t = parse(target);
  const rapidjson::Document s = parse(source);
  mergeObjects(t, s, t.GetAllocator());
  EXPECT_EQ(compact(t), expected);
}

}  // namespace
}  // namespace Tarquell
