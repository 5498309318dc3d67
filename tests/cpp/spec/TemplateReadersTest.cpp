// The typed readers seen through the compiler: the JSON forms each accepts, and the message
// tail and error kind of each rejection.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CompileTestSupport.h"

using namespace Tarquell;
using namespace Tarquell::testing;

namespace {

// One rejected template, run through WithExactMessage: the text to compile, the ErrorKind
// expected, and the whole message that expectCompileError receives with them.
struct Rejection {
  // Template JSON that carries one offending value, such as a wrong type, a bad enumeration text
  // or an out-of-range integer, so that only one reader can fail.
  std::string json;
  // Differs by case: type and range failures in the compiler use RT, and unknown enumeration texts
  // use IA.
  ErrorKind kind;
  // The full text, operation name included, so the name tells which code refused the value:
  // compileTemplateToSpec for type and range checks, or a parse function for an enumeration.
  std::string message;
};

// Value-parameterized fixture: each Rejection in the TypeTails and IntegerTails lists below
// becomes one instance of WithExactMessage.
class ReaderRejects : public ::testing::TestWithParam<Rejection> {};

// Compares the exact message, so any change to a reader's wording, to its path form (dots between
// keys, [i] after array members) or to the error kind fails a case here.
TEST_P(ReaderRejects, WithExactMessage) {
  expectCompileError(GetParam().json, GetParam().kind, GetParam().message);
}

// Type checks for each reader: objects, arrays, booleans, strings, plain numbers, optional numbers
// and list elements. A required field refuses null like any other wrong type; only the "null or a
// number" readers take null. A list element fails at its own index: in [1, true] the first element
// is a number, so the path ends in tickValues[1]. Paths also run through mapping keys as they
// stand, hyphens included.
INSTANTIATE_TEST_SUITE_P(
    TypeTails, ReaderRejects,
    ::testing::Values(
        Rejection{R"({"figure": 1})", RT, "compileTemplateToSpec: 'figure' must be an object"},
        Rejection{R"({"figure": null})", RT, "compileTemplateToSpec: 'figure' must be an object"},
        Rejection{R"({"figure": {"padding": []}})", RT, "compileTemplateToSpec: 'figure.padding' must be an object"},
        Rejection{R"({"panels": {}})", RT, "compileTemplateToSpec: 'panels' must be an array"},
        Rejection{R"({"datasets": null})", RT, "compileTemplateToSpec: 'datasets' must be an array"},
        Rejection{R"({"figure": {"legends": {}}})", RT, "compileTemplateToSpec: 'figure.legends' must be an array"},
        Rejection{R"({"panels": [{"visible": 1}]})", RT, "compileTemplateToSpec: 'panels[0].visible' must be a boolean"},
        Rejection{R"({"panels": [{"clipContent": null}]})", RT,
                  "compileTemplateToSpec: 'panels[0].clipContent' must be a boolean"},
        Rejection{R"({"figure": {"background": 1}})", RT, "compileTemplateToSpec: 'figure.background' must be a string"},
        Rejection{R"({"figure": {"title": {"text": null}}})", RT,
                  "compileTemplateToSpec: 'figure.title.text' must be a string"},
        Rejection{R"({"layout": {"gap": "1"}})", RT, "compileTemplateToSpec: 'layout.gap' must be a number"},
        Rejection{R"({"layout": {"gap": true}})", RT, "compileTemplateToSpec: 'layout.gap' must be a number"},
        Rejection{R"({"figure": {"title": {"box": {"width": "10"}}}})", RT,
                  "compileTemplateToSpec: 'figure.title.box.width' must be null or a number"},
        Rejection{R"({"panels": [{"xAxis": {"min": false}}]})", RT,
                  "compileTemplateToSpec: 'panels[0].xAxis.min' must be null or a number"},
        Rejection{R"({"panels": [{"xAxis": {"tickValues": {}}}]})", RT,
                  "compileTemplateToSpec: 'panels[0].xAxis.tickValues' must be an array"},
        Rejection{R"({"panels": [{"xAxis": {"tickValues": [1, true]}}]})", RT,
                  "compileTemplateToSpec: 'panels[0].xAxis.tickValues[1]' must be a number"},
        Rejection{R"({"panels": [{"layers": [{"mapping": {"size": {"sizeMapping-scatter": {"values": [null]}}}}]}]})",
                  RT, "compileTemplateToSpec: 'panels[0].layers[0].mapping.size.sizeMapping-scatter.values[0]' must be a number"},
        Rejection{R"({"panels": [{"layers": [{"mapping": {"color": {"colorMapping-scatter": {"categories": "a"}}}}]}]})",
                  RT, "compileTemplateToSpec: 'panels[0].layers[0].mapping.color.colorMapping-scatter.categories' must be an array"},
        Rejection{R"({"panels": [{"layers": [{"mapping": {"label": {"labelMapping-scatter": {"values": ["a", "b", 3]}}}}]}]})",
                  RT, "compileTemplateToSpec: 'panels[0].layers[0].mapping.label.labelMapping-scatter.values[2]' must be a string"},
        // Enumerations: a non-string is the compiler's type error, an unknown text the parser's own.
        Rejection{R"({"figure": {"titlePlacement": 3}})", RT,
                  "compileTemplateToSpec: 'figure.titlePlacement' must be a string"},
        Rejection{R"({"figure": {"titlePlacement": "Top"}})", IA,
                  "parseFigureTitlePlacement: unsupported figure title placement 'Top'"},
        Rejection{R"({"figure": {"title": {"wrapMode": "Lines"}}})", IA,
                  "parseTextWrapMode: unsupported text wrap mode 'Lines'"},
        Rejection{R"({"figure": {"legends": [{"placement": "left"}]}})", IA,
                  "parseLegendPlacement: unsupported legend placement 'left'"},
        Rejection{R"({"panels": [{"yAxis": {"titlePosition": null}}]})", RT,
                  "compileTemplateToSpec: 'panels[0].yAxis.titlePosition' must be a string"},
        Rejection{R"({"panels": [{"layers": [{"type": "histogram", "config": {"valueMode": "percent"}}]}]})", IA,
                  "parseHistogramValueMode: unsupported histogram value mode 'percent'"}));

// The integer reader takes only JSON integer literals: 1200.0 and 1e3 are whole numbers but are
// refused as non-integers. After that, sign is checked before range, so -5 is "non-negative" while
// 4294967296 (2^32) is "out of uint32 range". A signed field such as zIndex accepts only literals
// that fit in int64: 2^63 is "not an integer" there, while the unsigned dpi reader reports 2^64-1
// as out of range. Past the unsigned 64-bit range a literal is a double and fails the integer
// check.
INSTANTIATE_TEST_SUITE_P(
    IntegerTails, ReaderRejects,
    ::testing::Values(
        Rejection{R"({"figure": {"width": 1200.0}})", RT, "compileTemplateToSpec: 'figure.width' must be an integer"},
        Rejection{R"({"figure": {"width": 1e3}})", RT, "compileTemplateToSpec: 'figure.width' must be an integer"},
        Rejection{R"({"figure": {"width": "1200"}})", RT, "compileTemplateToSpec: 'figure.width' must be an integer"},
        Rejection{R"({"figure": {"width": null}})", RT, "compileTemplateToSpec: 'figure.width' must be an integer"},
        Rejection{R"({"figure": {"width": -5}})", RT, "compileTemplateToSpec: 'figure.width' must be non-negative"},
        Rejection{R"({"figure": {"width": 4294967296}})", RT,
                  "compileTemplateToSpec: 'figure.width' is out of uint32 range"},
        Rejection{R"({"layout": {"rows": -9223372036854775808}})", RT,
                  "compileTemplateToSpec: 'layout.rows' must be non-negative"},
        Rejection{R"({"layout": {"cols": 9223372036854775807}})", RT,
                  "compileTemplateToSpec: 'layout.cols' is out of uint32 range"},
        Rejection{R"({"figure": {"dpi": 18446744073709551615}})", RT,
                  "compileTemplateToSpec: 'figure.dpi' is out of uint32 range"},
        // One past the unsigned 64-bit range is read as a double.
        Rejection{R"({"figure": {"height": 18446744073709551616}})", RT,
                  "compileTemplateToSpec: 'figure.height' must be an integer"},
        Rejection{R"({"figure": {"height": -9223372036854775809}})", RT,
                  "compileTemplateToSpec: 'figure.height' must be an integer"},
        Rejection{R"({"figure": {"title": {"fontWeight": 65536}}})", RT,
                  "compileTemplateToSpec: 'figure.title.fontWeight' is out of uint16 range"},
        Rejection{R"({"figure": {"title": {"fontWeight": -1}}})", RT,
                  "compileTemplateToSpec: 'figure.title.fontWeight' must be non-negative"},
        Rejection{R"({"figure": {"title": {"fontWeight": 700.0}}})", RT,
                  "compileTemplateToSpec: 'figure.title.fontWeight' must be an integer"},
        Rejection{R"({"figure": {"title": {"fontWeight": 18446744073709551615}}})", RT,
                  "compileTemplateToSpec: 'figure.title.fontWeight' is out of uint16 range"},
        Rejection{R"({"panels": [{"layers": [{"zIndex": 2147483648}]}]})", RT,
                  "compileTemplateToSpec: 'panels[0].layers[0].zIndex' is out of int32 range"},
        Rejection{R"({"panels": [{"layers": [{"zIndex": -2147483649}]}]})", RT,
                  "compileTemplateToSpec: 'panels[0].layers[0].zIndex' is out of int32 range"},
        Rejection{R"({"panels": [{"layers": [{"zIndex": 9223372036854775807}]}]})", RT,
                  "compileTemplateToSpec: 'panels[0].layers[0].zIndex' is out of int32 range"},
        Rejection{R"({"panels": [{"layers": [{"zIndex": -9223372036854775808}]}]})", RT,
                  "compileTemplateToSpec: 'panels[0].layers[0].zIndex' is out of int32 range"},
        // Above the signed 64-bit range a zIndex is not an integer at all.
        Rejection{R"({"panels": [{"layers": [{"zIndex": 9223372036854775808}]}]})", RT,
                  "compileTemplateToSpec: 'panels[0].layers[0].zIndex' must be an integer"},
        Rejection{R"({"panels": [{"layers": [{"zIndex": 18446744073709551615}]}]})", RT,
                  "compileTemplateToSpec: 'panels[0].layers[0].zIndex' must be an integer"},
        Rejection{R"({"panels": [{"layers": [{"zIndex": 1.5}]}]})", RT,
                  "compileTemplateToSpec: 'panels[0].layers[0].zIndex' must be an integer"},
        Rejection{R"({"panels": [{"layers": [{"zIndex": true}]}]})", RT,
                  "compileTemplateToSpec: 'panels[0].layers[0].zIndex' must be an integer"},
        Rejection{R"({"panels": [{"xAxis": {"tickCount": 5.5}}]})", RT,
                  "compileTemplateToSpec: 'panels[0].xAxis.tickCount' must be an integer"},
        Rejection{R"({"panels": [{"layers": [{"type": "histogram", "config": {"binCount": -1}}]}]})", RT,
                  "compileTemplateToSpec: 'panels[0].layers[0].config.binCount' must be non-negative"}));

// AcceptedValue values, each read back from the field it fills.
struct AcceptedValue {
  // A template that sets exactly one field, which the lambda then reads back.
  std::string json;
  // Returns the compiled field as a double, so integer, float and optional fields share one
  // comparison; the xAxis.min case dereferences the optional and so needs the value to be set.
  std::function<double(const PlotSpec&)> field;
  // Written already narrowed to the field's own type. For example, gap stores 0.1 as the float
  // nearest 0.1, which is not equal to the double 0.1.
  double expected;
};

// Accepted edges: both ends of the uint16, uint32 and int32 ranges, -0 read as 0, and the number
// reader taking integer, decimal and exponent forms alike. The largest uint64 literal is also
// accepted there, as its float value.
const AcceptedValue kAcceptedValues[] = {
    {R"({"figure": {"width": 0}})", [](const PlotSpec& s) { return s.figure.width; }, 0},
    {R"({"figure": {"width": 4294967295}})", [](const PlotSpec& s) { return s.figure.width; }, 4294967295.0},
    {R"({"figure": {"width": -0}})", [](const PlotSpec& s) { return s.figure.width; }, 0},
    {R"({"figure": {"title": {"fontWeight": 65535}}})",
     [](const PlotSpec& s) { return s.figure.title.fontWeight; }, 65535},
    {R"({"panels": [{"layers": [{"zIndex": -2147483648}]}]})",
     [](const PlotSpec& s) { return s.panels[0].layers[0].zIndex; }, -2147483648.0},
    {R"({"panels": [{"layers": [{"zIndex": 2147483647}]}]})",
     [](const PlotSpec& s) { return s.panels[0].layers[0].zIndex; }, 2147483647.0},
    // Integer and floating forms are the same number for the number reader.
    {R"({"layout": {"gap": 1}})", [](const PlotSpec& s) { return s.layout.gap; }, 1},
    {R"({"layout": {"gap": 1.0}})", [](const PlotSpec& s) { return s.layout.gap; }, 1},
    {R"({"layout": {"gap": 1e0}})", [](const PlotSpec& s) { return s.layout.gap; }, 1},
    {R"({"layout": {"gap": -2.5}})", [](const PlotSpec& s) { return s.layout.gap; }, -2.5},
    {R"({"layout": {"gap": 18446744073709551615}})", [](const PlotSpec& s) { return s.layout.gap; },
     static_cast<float>(18446744073709551615.0)},
    // Narrowed to float.
    {R"({"layout": {"gap": 0.1}})", [](const PlotSpec& s) { return s.layout.gap; }, static_cast<float>(0.1)},
    {R"({"panels": [{"xAxis": {"min": 3}}]})", [](const PlotSpec& s) { return *s.panels[0].xAxis.min; }, 3},
};

}  // namespace

// Each entry compiles a fresh template, so one failing case does not affect the others.
TEST(TemplateReaders, AcceptedValues) {
  for (const auto& c : kAcceptedValues) {
    // Adds the JSON text to any failure inside this iteration, since the loop has no other way to
    // say which case failed.
    SCOPED_TRACE(c.json);
    // EXPECT_EQ compares doubles exactly, which is why the expected values are written in the
    // field's narrowed precision.
    EXPECT_EQ(c.field(compileText(c.json)), c.expected);
  }
}

// tickValues keeps doubles: 0.1 must equal the double 0.1, and -1e300, far outside the float
// range, must survive unchanged.
TEST(TemplateReaders, TickValuesKeepDoublePrecision) {
  const PlotSpec spec = compileText(R"({"panels": [{"xAxis": {"tickValues": [0.1, 1, -1e300]}}]})");
  EXPECT_EQ(spec.panels[0].xAxis.tickValues, (std::vector<double>{0.1, 1.0, -1e300}));
}

// A list given in the template replaces the default vector as a whole rather than being merged
// with it; an empty [] leaves the vector empty.
TEST(TemplateReaders, ListsReplaceWholeVectors) {
  const PlotSpec spec = compileText(R"({"panels": [{"layers": [{"mapping": {
      "size": {"sizeMapping-scatter": {"categories": ["a", "b"], "values": [1, 2.5]}},
      "label": {"labelMapping-scatter": {"categories": [], "values": ["x"]}}}}]}]})");
  // The template's layer "mapping" entries land in the layer's scatterMapping, each channel's data
  // under .mapping.
  const ScatterMapping& m = spec.panels[0].layers[0].scatterMapping;
  EXPECT_EQ(m.size.mapping.categories, (std::vector<std::string>{"a", "b"}));
  // Size values become floats: the integer 1 and 2.5 both read as numbers.
  EXPECT_EQ(m.size.mapping.values, (std::vector<float>{1.0f, 2.5f}));
  EXPECT_TRUE(m.label.mapping.categories.empty());
  // Label values are read as strings, with the same list rules as the numeric size values.
  EXPECT_EQ(m.label.mapping.values, (std::vector<std::string>{"x"}));
}

TEST(TemplateReaders, OptionalNumberNullUnsetsAndAbsentKeeps) {
  // The figure title's box height defaults to 40: null clears it, absence keeps it.
  const PlotSpec cleared = compileText(R"({"figure": {"title": {"box": {"height": null, "x": 5}}}})");
  // Null turns the optional into nullopt rather than setting it to 0.
  EXPECT_FALSE(cleared.figure.title.box.height.has_value());
  // x, a sibling in the same box object, is still read after the null.
  EXPECT_EQ(cleared.figure.title.box.x, 5.0f);
  // y is not in the template, so it keeps its default, which is unset.
  EXPECT_FALSE(cleared.figure.title.box.y.has_value());

  const PlotSpec kept = compileText(R"({"figure": {"title": {"box": {"width": null}}}})");
  // Nulling width does not reset the rest of the box: height keeps its default of 40.
  EXPECT_EQ(kept.figure.title.box.height, 40.0f);
  EXPECT_FALSE(kept.figure.title.box.width.has_value());
}

TEST(TemplateReaders, StringsKeepEveryByte) {
  // Embedded NUL and non-ASCII bytes survive; keys are matched with their full length.
  const PlotSpec spec = compileText(R"({"figure": {"background": "a\u0000b\u00e9", "title\u0000": {"text": "no"}}})");
  EXPECT_EQ(spec.figure.background, std::string("a\0b\xC3\xA9", 5));
  // The key is "title" followed by a NUL, so it is not "title", and the title text keeps its
  // default.
  EXPECT_EQ(spec.figure.title.text, "Untitled Plot");
}
