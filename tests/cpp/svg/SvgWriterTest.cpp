/*
 * Renders CommandLists with renderSvg and a text engine loaded from a font file, and compares
 * exact SVG text. The SvgWriter fixture builds an opaque white canvas, removes the content-derived
 * id prefix so ids read as c0 or g0, and cuts out the body between the background rect line and
 * </svg>. Parameterized shape cases check whole-pixel geometry for rects, polylines and marker
 * batches. Other tests cover clip nesting, glyph text, errors passing through, the id prefix, and
 * the choice between rectangles and an embedded PNG for image grids.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <set>
#include <string>

#include "ExpectThrow.h"
#include "svg/SvgWriter.h"

using namespace Tarquell;

namespace {

// Each fixture instance builds its engine from this path, so every SvgWriter test loads this font.
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class SvgWriter : public ::testing::Test {
 protected:
  SvgWriter() : engine_(kFont) {}
  // The document with its id prefix taken out, so that cases read as the ids' plain numbers;
  // the prefix is checked on its own (IdsCarryOnePrefixOfTheContent).
  std::string svg(const CommandList& list) { return withoutIdPrefix(renderSvg(list, engine_)); }
  // Finds the first id="t and takes the 10 characters from the 't' on: a 't', eight lowercase hex
  // digits and a '-'. It checks that shape, then erases every occurrence, so id="tXXXXXXXX-c0"
  // becomes id="c0" and the matching url(#...) becomes url(#c0). A document with no such id is
  // returned unchanged.
  static std::string withoutIdPrefix(std::string doc) {
    const std::size_t at = doc.find("id=\"t");
    if (at == std::string::npos) return doc;
    const std::string prefix = doc.substr(at + 4, 10);
    EXPECT_EQ(prefix.size(), 10u);
    EXPECT_EQ(prefix.find_first_not_of("0123456789abcdef", 1), 9u) << prefix;
    EXPECT_EQ(prefix.back(), '-') << prefix;
    // The search restarts at p after each erase, so occurrences that end up next to each other are
    // not skipped.
    for (std::size_t p = doc.find(prefix); p != std::string::npos; p = doc.find(prefix, p)) doc.erase(p, prefix.size());
    return doc;
  }
  // A 40x30 canvas with an opaque white background and no commands; tests change fields or add
  // commands afterwards.
  static CommandList canvas(std::uint32_t w = 40, std::uint32_t h = 30) {
    CommandList list;
    list.width = w;
    list.height = h;
    list.background = Rgba{255, 255, 255, 255};
    return list;
  }
  // Returns everything after the line that holds the first "<rect width=", which is the
  // background, up to but not including </svg>. A list with no commands gives an empty body. Clip
  // rects are written as "<rect x=", so they never match the search.
  static std::string bodyOf(const std::string& doc) {
    const std::size_t start = doc.find("<rect width=");
    return doc.substr(doc.find('\n', start) + 1, doc.rfind("</svg>") - doc.find('\n', start) - 1);
  }
  StbTextEngine engine_;
};

// Alpha 64 gives fill-opacity 64/255 = 0.251; the canvas size sets both the width and height
// attributes and the viewBox.
TEST_F(SvgWriter, CanvasSizeAndBackground) {
  CommandList list = canvas(40, 30);
  list.background = Rgba{16, 32, 48, 64};
  EXPECT_EQ(svg(list),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"40\" "
            "height=\"30\" viewBox=\"0 0 40 30\">\n"
            "<rect width=\"40\" height=\"30\" fill=\"#102030\" fill-opacity=\"0.251\"/>\n"
            "</svg>\n");
}

struct ShapeCase {
  const char* name;
  DrawCommand command;
  const char* body;
};

class SvgShapes : public SvgWriter, public ::testing::WithParamInterface<ShapeCase> {};

// Each shape where the whole-pixel rules put it: pixel k spans [k, k + 1).
TEST_P(SvgShapes, Geometry) {
  // Each case's command is the only one on the canvas, so the body holds its output alone.
  CommandList list = canvas();
  list.commands.push_back(GetParam().command);
  EXPECT_EQ(bodyOf(svg(list)), GetParam().body);
}

// Builds a marker batch with one size for all markers, a blue stroke and the given fills.
// renderSvg accepts either one shared fill or one fill per position.
MarkerBatch batch(MarkerShape shape, std::vector<PointF> at, std::vector<Rgba> fills, float size,
                  float strokeWidth = 0.0f) {
  MarkerBatch b;
  b.shape = shape;
  b.positions = std::move(at);
  b.fills = std::move(fills);
  // A single size applies to every marker; a case that wants per-marker sizes replaces this
  // vector.
  b.sizes = {size};
  b.stroke = Rgba{0, 0, 255, 255};
  b.strokeWidth = strokeWidth;
  return b;
}

const Rgba kRed{255, 0, 0, 255};
const Rgba kHalfRed{255, 0, 0, 128};

// The rect outline is drawn inward as four bars of strokeWidth: x 2.5..12.5 and y 3..9 with width
// 2 gives bars at y 3..5 and 7..9 and at x 2.5..4.5 and 10.5..12.5. A zero-height rect still draws
// its edge lines, and a huge rect is cut to one pixel past the canvas (-1..41). A NaN coordinate
// draws nothing. One circle is a zero-length round-capped stroke at the rounded pixel centre:
// 10.4,20.6 becomes 10.5,21.5. Markers off the canvas are dropped, and translucent markers get one
// path each.
INSTANTIATE_TEST_SUITE_P(
    Cases, SvgShapes,
    ::testing::Values(
        ShapeCase{"rect_fill_and_inward_outline",
                  RectCommand{{2.5f, 3.0f, 10.0f, 6.0f}, kRed, Rgba{0, 0, 0, 255}, 2.0f},
                  "<path d=\"M2.5 3h10v6h-10z\" fill=\"#ff0000\"/>\n"
                  "<g fill=\"#000000\"><path d=\"M2.5 3h10v2h-10z\"/><path d=\"M2.5 7h10v2h-10z\"/>"
                  "<path d=\"M2.5 3h2v6h-2z\"/><path d=\"M10.5 3h2v6h-2z\"/></g>\n"},
        ShapeCase{"rect_without_area_keeps_its_edge_lines",
                  RectCommand{{5.0f, 10.0f, 4.0f, 0.0f}, kRed, Rgba{0, 0, 0, 255}, 1.0f},
                  "<g fill=\"#000000\"><path d=\"M5 10h4v1h-4z\"/><path d=\"M5 9h4v1h-4z\"/></g>\n"},
        ShapeCase{"rect_cut_to_the_canvas", RectCommand{{-1e30f, 2.0f, 2e30f, 1.0f}, kRed, kRed, 0.0f},
                  "<path d=\"M-1 2h42v1h-42z\" fill=\"#ff0000\"/>\n"},
        ShapeCase{"nan_rect_draws_nothing", RectCommand{{NAN, 2.0f, 3.0f, 1.0f}, kRed, kRed, 1.0f}, ""},
        ShapeCase{"polyline_square_stamps_swept",
                  PolylineCommand{{{2.0f, 5.0f}, {8.0f, 5.0f}, {8.0f, 9.0f}}, kRed, 1.0f},
                  "<path d=\"M1 4L10 4 10 7 1 7zM7 4L10 4 10 11 7 11z\" fill=\"#ff0000\"/>\n"},
        ShapeCase{"diagonal_polyline_is_a_hexagon", PolylineCommand{{{2.0f, 2.0f}, {6.0f, 4.0f}}, kRed, 0.0f},
                  "<path d=\"M2 2L3 2 7 4 7 5 6 5 2 3z\" fill=\"#ff0000\"/>\n"},
        ShapeCase{"circle_on_the_rounded_centre", batch(MarkerShape::circle, {{10.4f, 20.6f}}, {kRed}, 6.0f),
                  "<path d=\"M10.5 21.5h0\" fill=\"none\" stroke=\"#ff0000\" stroke-width=\"6\" "
                  "stroke-linecap=\"round\"/>\n"},
        ShapeCase{"circles_of_many_sizes_are_arcs",
                  [] {
                    // Two different sizes force the arc form. The size-0 marker still draws an arc
                    // of radius 0.5, one pixel across.
                    MarkerBatch b = batch(MarkerShape::circle, {{10.4f, 20.6f}, {30.0f, 5.0f}}, {kRed}, 6.0f);
                    b.sizes = {6.0f, 0.0f};
                    return b;
                  }(),
                  "<path d=\"M7.5 21.5a3 3 0 1 0 6 0a3 3 0 1 0 -6 0zM30 5.5a0.5 0.5 0 1 0 1 0a0.5 0.5 0 1 0 -1 0z\" "
                  "fill=\"#ff0000\"/>\n"},
        ShapeCase{"square_with_outline", batch(MarkerShape::square, {{10.0f, 10.0f}}, {kRed}, 6.0f, 1.0f),
                  "<path d=\"M7 7h6v6h-6z\" fill=\"#ff0000\"/>\n"
                  "<g fill=\"#0000ff\"><path d=\"M7 7h6v1h-6z\"/><path d=\"M7 12h6v1h-6z\"/>"
                  "<path d=\"M7 7h1v6h-1z\"/><path d=\"M12 7h1v6h-1z\"/></g>\n"},
        ShapeCase{"diamond", batch(MarkerShape::diamond, {{10.0f, 10.0f}}, {kRed}, 6.0f),
                  "<path d=\"M10.5 7L14 10.5 10.5 14 7 10.5z\" fill=\"#ff0000\"/>\n"},
        ShapeCase{"triangle_points_down", batch(MarkerShape::triangle, {{10.0f, 10.0f}}, {kRed}, 2.0f),
                  "<path d=\"M8.63 9L12.37 9 10.5 12.74z\" fill=\"#ff0000\"/>\n"},
        ShapeCase{"one_path_per_colour_run",
                  batch(MarkerShape::circle, {{5.0f, 5.0f}, {9.0f, 5.0f}, {-50.0f, 5.0f}}, {kRed}, 2.0f),
                  "<path d=\"M5.5 5.5h0M9.5 5.5h0\" fill=\"none\" stroke=\"#ff0000\" stroke-width=\"2\" "
                  "stroke-linecap=\"round\"/>\n"},
        ShapeCase{"translucent_markers_blend_one_by_one",
                  batch(MarkerShape::circle, {{5.0f, 5.0f}, {6.0f, 5.0f}}, {kHalfRed}, 2.0f),
                  "<path d=\"M5.5 5.5h0\" fill=\"none\" stroke=\"#ff0000\" stroke-opacity=\"0.502\" stroke-width=\"2\" "
                  "stroke-linecap=\"round\"/>\n"
                  "<path d=\"M6.5 5.5h0\" fill=\"none\" stroke=\"#ff0000\" stroke-opacity=\"0.502\" stroke-width=\"2\" "
                  "stroke-linecap=\"round\"/>\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The first clip, x 1.5..11.5 and y 2..12, is widened to whole pixels, giving x 1 and width 11.
// The second clip lies outside the first, so it is not defined and the rect inside it is not
// drawn. The third pop has no matching push and is ignored. The clip pushed last and never popped
// still gets a closed, empty group.
TEST_F(SvgWriter, ClipsNestAndAnEmptyClipHidesWhatItHolds) {
  CommandList list = canvas();
  const RectCommand rect{{0.0f, 0.0f, 4.0f, 4.0f}, kRed, kRed, 0.0f};
  list.commands = {PushClipRect{{1.5f, 2.0f, 10.0f, 10.0f}}, rect, PushClipRect{{30.0f, 0.0f, 5.0f, 5.0f}}, rect,
                   PopClipRect{}, PopClipRect{}, PopClipRect{}, rect, PushClipRect{{0.0f, 0.0f, 2.0f, 2.0f}}};
  const std::string doc = svg(list);
  EXPECT_NE(doc.find("<defs>\n<clipPath id=\"c0\"><rect x=\"1\" y=\"2\" width=\"11\" height=\"10\"/></clipPath>\n"
                     "<clipPath id=\"c1\"><rect x=\"0\" y=\"0\" width=\"2\" height=\"2\"/></clipPath>\n</defs>\n"),
            std::string::npos)
      << doc;
  EXPECT_EQ(bodyOf(doc),
            "<g clip-path=\"url(#c0)\">\n<path d=\"M0 0h4v4h-4z\" fill=\"#ff0000\"/>\n</g>\n"
            "<path d=\"M0 0h4v4h-4z\" fill=\"#ff0000\"/>\n<g clip-path=\"url(#c1)\">\n</g>\n");
}

// Each distinct glyph is defined once as a path and drawn with <use>. The drawing sits inside a
// clip group and in a group whose aria-label holds the original text, escaped.
TEST_F(SvgWriter, TextIsGlyphOutlinesKeptOnceWithItsTextForReaders) {
  CommandList list = canvas(200, 60);
  TextElement text;
  text.box = {10.0f, 10.0f, 180.0f, 40.0f};
  text.text = "a<a & \"b\"";
  text.fontSize = 20.0f;
  text.color = Rgba{0, 0, 255, 255};
  list.commands = {text};
  const std::string doc = svg(list);
  // One definition per distinct glyph (a, <, &, ", b, and no path for the space).
  const auto count = [&](const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = doc.find(what); at != std::string::npos; at = doc.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("<path id=\"g"), 5u);
  // Seven non-space characters give seven uses; the two spaces draw nothing.
  EXPECT_EQ(count("<use "), 7u);
  // The first glyph is drawn inside the text box's clip c0, in the text colour.
  EXPECT_NE(doc.find("<g clip-path=\"url(#c0)\">\n<g role=\"img\" aria-label=\"a&lt;a &amp; &quot;b&quot;\" "
                     "fill=\"#0000ff\"><use xlink:href=\"#g0\" transform=\"matrix(0.00976562 0 0 -0.00976562 "),
            std::string::npos)
      << doc;
}

// A layout error from the text engine leaves renderSvg with its own exception type and message.
TEST_F(SvgWriter, TextErrorsPassThrough) {
  CommandList list = canvas();
  TextElement text;
  text.text = "x";
  text.fontSize = 0.0f;
  list.commands = {text};
  expectThrow<std::invalid_argument>([&] { svg(list); }, "StbTextEngine::layoutText: fontSizePx must be positive");
}

// Three positions with two fills is neither one shared fill nor one per position, so the batch is
// refused with a runtime error.
TEST_F(SvgWriter, MarkerBatchChecks) {
  CommandList list = canvas();
  MarkerBatch b = batch(MarkerShape::circle, {{1.0f, 1.0f}, {2.0f, 2.0f}, {3.0f, 3.0f}}, {kRed, kRed}, 2.0f);
  list.commands = {b};
  expectRuntimeError([&] { svg(list); }, "renderSvg: 'fills' must have size 1 or match 'positions' size");
}

// Every id of a document carries one prefix made from its content: the same list gives the same
// document, another list other ids.
TEST_F(SvgWriter, IdsCarryOnePrefixOfTheContent) {
  // Lists that differ only in the clip's x, so any change in the prefix must come from that value.
  const auto withClip = [](float x) {
    CommandList list = canvas();
    list.commands.push_back(PushClipRect{RectF{x, 2, 11, 10}});
    list.commands.push_back(PopClipRect{});
    return list;
  };
  // Rendered directly rather than through svg(), so the prefix stays in the text.
  const std::string a = renderSvg(withClip(1), engine_), b = renderSvg(withClip(2), engine_);
  // Rendering the same list again gives the same text, so the prefix depends only on the list's
  // content.
  EXPECT_EQ(renderSvg(withClip(1), engine_), a);
  // Captures the prefix on the clip definition and on its url reference. The two must match within
  // a document and must differ between a and b.
  const std::regex id("id=\"(t[0-9a-f]{8}-)c0\"[\\s\\S]*url\\(#(t[0-9a-f]{8}-)c0\\)");
  std::smatch ma, mb;
  ASSERT_TRUE(std::regex_search(a, ma, id)) << a;
  ASSERT_TRUE(std::regex_search(b, mb, id)) << b;
  EXPECT_EQ(ma[1], ma[2]);
  EXPECT_NE(ma[1], mb[1]);
}

}  // namespace

namespace {

// A small grid is cheaper as rectangles: one per run of equal cells in a row, between the
// whole-pixel cell edges the raster uses (x edges 2.4, 5.4, 8.4, 11.4 hold pixel centres from
// 2, 5, 8 and 11 on).
TEST_F(SvgWriter, SmallImageIsRectanglesOnTheRasterCellEdges) {
  const Rgba blue{0, 0, 255, 255};
  CommandList list = canvas();
  // Three by two cells over x 2.4..11.4 and y 3..7, each cell 3 wide and 2 tall. Row 0 is red,
  // red, blue, giving runs 6 and 3 wide; row 1 is blue, blue, then translucent red.
  list.commands.push_back(ImageCommand{{2.4f, 3.0f, 9.0f, 4.0f}, 3, 2, {kRed, kRed, blue, blue, blue, kHalfRed}});
  EXPECT_EQ(bodyOf(svg(list)),
            "<path d=\"M2 3h6v2h-6z\" fill=\"#ff0000\"/>\n"
            "<path d=\"M8 3h3v2h-3z\" fill=\"#0000ff\"/>\n"
            "<path d=\"M2 5h6v2h-6z\" fill=\"#0000ff\"/>\n"
            "<path d=\"M8 5h3v2h-3z\" fill=\"#ff0000\" fill-opacity=\"0.502\"/>\n");
}

// A grid of distinct colours is far shorter as one embedded PNG of the canvas pixels it covers
// (cells 0.47 pixels wide here, so the PNG holds the cells whose span holds a pixel centre).
TEST_F(SvgWriter, LargeImageIsAnEmbeddedPngOfItsPixels) {
  // 64 by 64 cells over a 30 by 20 area, about 0.47 pixels per cell across, so one rectangle per
  // run would make many paths.
  ImageCommand image{{0.5f, 1.0f, 30.0f, 20.0f}, 64, 64, {}};
  // The colours change with the index, so neighbouring cells in a row rarely match and runs stay
  // short.
  for (std::uint32_t i = 0; i < 64 * 64; ++i) {
    image.cells.push_back(Rgba{static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i / 64 * 3),
                               static_cast<std::uint8_t>(i * 13), 255});
  }
  CommandList list = canvas();
  list.commands.push_back(image);
  const std::string body = bodyOf(svg(list));
  // The image is placed on whole pixels (x 0.5 widened to 0) and asks for unsmoothed scaling; its
  // href is a base64 PNG data URL.
  const std::string head =
      "<image x=\"0\" y=\"1\" width=\"30\" height=\"20\" "
      "image-rendering=\"optimizeSpeed\" style=\"image-rendering:pixelated\" "
      "xlink:href=\"data:image/png;base64,iVBORw0KGgo";
  EXPECT_EQ(body.substr(0, head.size()), head);
  EXPECT_EQ(body.substr(body.size() - 4), "\"/>\n");
  // No rectangle paths are written next to the image, so the grid is drawn once only.
  EXPECT_EQ(body.find("<path"), std::string::npos);
}

}  // namespace
