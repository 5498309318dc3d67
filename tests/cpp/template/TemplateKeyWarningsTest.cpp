/*
 * Tests the two warning passes over a parsed template. findUnknownKeys names keys that have no
 * place in the template's defaults and offers close spellings as hints. findDuplicateKeys names
 * keys repeated within one object. Both return their messages as a vector of strings, and each
 * test compares the whole vector, so message text and order are checked together. Keys are written
 * as dotted paths with array indices, such as 'panels[1].xAxis.gridColour'.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "template/DuplicateKeys.h"
#include "template/UnknownKeys.h"

namespace Tarquell {
namespace {

// Parses with an explicit length, so the text needs no terminating NUL. A parse failure is
// recorded, but the document is still returned, so the later comparison fails as well.
rapidjson::Document parsedTemplate(const std::string& text) {
  rapidjson::Document doc;
  doc.Parse(text.data(), text.size());
  EXPECT_FALSE(doc.HasParseError()) << text;
  return doc;
}

// One parameterised case: name becomes the test-name suffix, and expected lists the messages in
// the order the pass must produce them; an empty vector means the template draws no warning.
struct KeyCase {
  const char* name;
  std::string templateText;
  std::vector<std::string> expected;
};

class UnknownKeys : public testing::TestWithParam<KeyCase> {};

// Equality on the whole vector means an extra, missing or reordered warning fails the case.
TEST_P(UnknownKeys, AreFoundAtTheirPlace) { EXPECT_EQ(findUnknownKeys(parsedTemplate(GetParam().templateText)), GetParam().expected); }

// The cases show up to three hints, joined by commas and "or", and none when no spelling is close,
// as with "colour". "$schema" is accepted only at the root. A typed layer's config is checked
// against that type, so jitterX is unknown for a histogram. The pie layer's style key "any" draws
// no warning. A dataset's schema accepts any field names, and values whose default is not an
// object are not searched.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnknownKeys,
    testing::Values(
        KeyCase{"TopLevelAndNested",
                R"({"figure":{"titel":{"text":"a"},"title":{"txt":"b"}},"colour":1})",
                {"unknown template key 'figure.titel'; did you mean 'title'?",
                 "unknown template key 'figure.title.txt'; did you mean 'text'?",
                 "unknown template key 'colour'"}},
        KeyCase{"SchemaKeyOnlyAtTheTop", R"({"$schema":"x","figure":{"$schema":"y"}})",
                {"unknown template key 'figure.$schema'"}},
        // Panels, legends and their elements are checked against their own defaults.
        KeyCase{"ArrayElements",
                R"({"panels":[{},{"xAxis":{"gridColour":"#fff"}}],)"
                R"("figure":{"legends":[{"legendElements":[{"iconColour":"#000"}]}]}})",
                {"unknown template key 'panels[1].xAxis.gridColour'; did you mean 'gridColor', 'tickColor' or "
                 "'lineColor'?",
                 "unknown template key 'figure.legends[0].legendElements[0].iconColour'; did you mean 'iconColor' or "
                 "'iconStrokeColor'?"}},
        // A layer's parts follow its type; a key of the other type is unknown.
        KeyCase{"LayerPartsByType",
                R"({"panels":[{"layers":[{"type":"histogram","config":{"binCount":3,"jitterX":1}},)"
                R"({"style":{"markerShape":"square","binCount":2}},{"type":"pie","style":{"any":1}}]}]})",
                {"unknown template key 'panels[0].layers[0].config.jitterX'",
                 "unknown template key 'panels[0].layers[1].style.binCount'"}},
        // Every text block reads fontWeight and the alignments, listed in its defaults or not.
        KeyCase{"TextBlockKeys", R"({"panels":[{"title":{"fontWeight":700,"hAlign":"left","fontWieght":1}}]})",
                {"unknown template key 'panels[0].title.fontWieght'; did you mean 'fontWeight' or 'fontSize'?"}},
        // Font and dataset entries have their own keys; a dataset's schema holds the user's fields.
        KeyCase{"FontAndDatasetEntries",
                R"({"datasets":[{"name":"d","schema":{"anything":"number"},"shema":{}}],)"
                R"("fonts":[{"family":"F","path":"f.ttf","weigth":700,"style":"normal"}]})",
                {"unknown template key 'datasets[0].shema'; did you mean 'schema'?",
                 "unknown template key 'fonts[0].weigth'; did you mean 'weight'?"}},
        // Values whose default is not an object are the compiler's to check.
        KeyCase{"NonObjectDefaults", R"({"panels":[{"xAxis":{"min":{"odd":1},"tickValues":[{"a":1}]}}]})", {}},
        KeyCase{"CleanTemplate", R"({"figure":{"width":10,"title":{"text":"t"}},"layout":{"rows":1}})", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A key repeated three times, like "width", is reported once. The same key in different objects,
// like "id" in panels[0] and in layers[0], is not a duplicate. The expected order lists the nested
// findings before the root's second "figure".
TEST(DuplicateKeys, AreNamedOnceWithTheirPath) {
  EXPECT_EQ(findDuplicateKeys(parsedTemplate(R"({"figure":{"width":1,"width":2,"width":3},)"
                                    R"("panels":[{"id":"a"},{"layers":[{"id":"x","id":"y"}]}],"figure":{}})")),
            (std::vector<std::string>{"duplicate template key 'figure.width'; rendering uses its first value",
                                      "duplicate template key 'panels[1].layers[0].id'; rendering uses its first value",
                                      "duplicate template key 'figure'; rendering uses its first value"}));
  // "b" appears in two different objects, one of them inside an array, so nothing is reported.
  EXPECT_EQ(findDuplicateKeys(parsedTemplate(R"({"a":{"b":1},"c":[1,2,{"b":2}]})")), std::vector<std::string>{});
  // Large objects take the other search.
  std::string large = "{";
  // Keys cycle through k0 to k29, so i = 30 to 39 repeat k0 to k9 (i = 35 writes "k5":35). The
  // closing "k0" makes k0 appear three times, yet only 10 names are expected.
  for (int i = 0; i < 40; ++i) large += "\"k" + std::to_string(i % 30) + "\":" + std::to_string(i) + ",";
  large += "\"k0\":0}";
  const std::vector<std::string> found = findDuplicateKeys(parsedTemplate(large));
  ASSERT_EQ(found.size(), 10u);
  // The order follows each key's first appearance: k0 first, k9 last.
  EXPECT_EQ(found.front(), "duplicate template key 'k0'; rendering uses its first value");
  EXPECT_EQ(found.back(), "duplicate template key 'k9'; rendering uses its first value");
}

}  // namespace
}  // namespace Tarquell
