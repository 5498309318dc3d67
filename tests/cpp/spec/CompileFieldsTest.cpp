// A template that gives every key a distinct value: each key must land in its own field. The
// same template, with each of its values replaced in turn by every kind of JSON value, must
// always compile or fail with a message.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CompileTestSupport.h"

using namespace Tarquell;
using namespace Tarquell::testing;

namespace {

// Each key gets a value that differs from its default and, where possible, from other keys, so a
// key read into the wrong field shows up as a wrong number or color. Some values also test
// normalisation: "Italic" is kept as written, and " Values" with a leading space and a capital
// still parses as a tick mode. The string "null" as an axis role means none, and a null box height
// or axis minimum leaves the field unset.
const char* const kFullTemplate = R"({
  "version": "2.0",
  "fonts": [],
  "figure": {
    "width": 640, "height": 480, "dpi": 72, "background": "#010101",
    "padding": {"left": 1, "right": 2, "top": 3, "bottom": 4},
    "title": {
      "visible": false, "text": "T", "fontFamily": "Serif", "fontSize": 31, "fontWeight": 300,
      "fontStyle": "Italic", "color": "#020202", "overflow": "ellipsis", "clip": false,
      "hAlign": "right", "vAlign": "bottom", "orientation": "vertical-clockwise", "wrapMode": "word",
      "widthMode": "fixed", "heightMode": "max",
      "box": {"x": 5, "y": 6, "width": 7, "height": null}
    },
    "titlePlacement": "end",
    "legends": [{
      "id": "L", "visible": true, "overlay": false, "placement": "bottom", "background": "#030303",
      "borderColor": "#040404", "borderWidth": 2.5, "gap": 9,
      "box": {"x": 10, "y": 11, "width": 12, "height": 13},
      "padding": {"left": 14, "right": 15, "top": 16, "bottom": 17},
      "legendElements": [{
        "id": "E", "iconShape": "circle", "iconColor": "#050505", "iconSize": 18, "labelGap": 19,
        "label": {"text": "lbl", "fontSize": 20, "wrapMode": "character"},
        "iconBox": {"x": 21, "height": 22}
      }]
    }]
  },
  "layout": {"rows": 2, "cols": 3, "gap": 23},
  "datasets": [{"name": "d", "schema": {"x": "number", "c": "string"}}],
  "panels": [{
    "id": "P", "visible": false, "background": "#060606", "borderColor": "#070707", "borderWidth": 24,
    "clipContent": false, "padding": {"left": 25, "right": 26, "top": 27, "bottom": 28},
    "title": {"visible": true, "text": "panel"},
    "xAxis": {
      "visible": false, "axisLineVisible": false, "tickLineVisible": false, "titlePosition": "start",
      "scale": "log", "min": -1, "max": 1, "invert": true, "grid": false, "gridColor": "#080808",
      "gridWidth": 29, "lineColor": "#090909", "lineWidth": 30, "tickColor": "#0a0a0a", "tickWidth": 31,
      "tickLength": 32, "tickCount": 33, "tickMode": " Values", "tickValueGap": 34, "tickLabelFormat": ".2f",
      "showMinorTicks": true, "minorTickCount": 35, "tickValues": [0.25, 0.5],
      "tickLabel": {"fontSize": 36}, "title": {"text": "xt"}
    },
    "yAxis": {"titlePosition": "end", "title": {"text": "yt"}},
    "xSecondary": {"visible": true},
    "ySecondary": {"visible": true, "min": null},
    "layers": [{
      "id": "S", "type": "scatter", "visible": false, "opacity": 0.5, "zIndex": -3, "dataset": "d",
      "axisData": {"x": "secondary", "y": "null"},
      "mapping": {
        "x": {"field": "x"}, "y": {"field": "y"},
        "color": {"field": "c", "colorMapping-scatter": {"type": "categorical", "categories": ["a"],
                  "values": ["#0b0b0b"], "minValue": "#0c0c0c", "maxValue": "#0d0d0d"}},
        "size": {"field": "s", "sizeMapping-scatter": {"type": "bins", "categories": ["b"], "values": [37],
                 "minValue": 38, "maxValue": 39}},
        "label": {"field": "l", "labelMapping-scatter": {"categories": ["k"], "values": ["v"]}}
      },
      "style": {"markerShape": "cross", "fillColor": "#0e0e0e", "strokeColor": "#0f0f0f", "strokeWidth": 40,
                "markerSize": 41},
      "stats": {"showMeanPoint": true, "meanPointShape": "square", "meanPointColor": "#101010",
                "meanPointStrokeColor": "#111112", "meanPointStrokeWidth": 42, "meanPointSize": 43},
      "config": {"jitterX": 44, "jitterY": 45, "domainPadding": 46}
    }, {
      "id": "H", "type": "histogram", "zIndex": 7, "dataset": "d",
      "mapping": {
        "data": {"field": "x", "axis": "y"},
        "color": {"field": "c", "colorMapping-histogram": {"type": "categorical", "categories": ["a", "b"],
                  "values": ["#121212", "#131313"], "minValue": "#141414", "maxValue": "#151515"}}
      },
      "style": {"fillColor": "#161616", "strokeColor": "#171717", "strokeWidth": 47},
      "stats": {"showMeanLine": true, "meanLineColor": "#181818", "meanLineWidth": 48, "showMedianLine": true,
                "medianLineColor": "#191919", "medianLineWidth": 49},
      "config": {"binCount": 50, "valueMode": "density", "showEmptyBins": true, "domainPadding": 51}
    }]
  }]
})";

}  // namespace

TEST(CompileFields, EveryKeyFillsItsField) {
  // Keys are checked in template order. Fields the template leaves out, such as the axis title
  // weights, are checked as well, to show that partial objects keep the defaults of their role.
  const PlotSpec spec = compileText(kFullTemplate);

  const FigureSpec& f = spec.figure;
  EXPECT_EQ(f.width, 640u);
  EXPECT_EQ(f.height, 480u);
  EXPECT_EQ(f.dpi, 72u);
  EXPECT_EQ(f.background, "#010101");
  EXPECT_EQ(f.padding.left, 1);
  EXPECT_EQ(f.padding.right, 2);
  EXPECT_EQ(f.padding.top, 3);
  EXPECT_EQ(f.padding.bottom, 4);
  const TextStyle& t = f.title;
  EXPECT_FALSE(t.visible);
  EXPECT_EQ(t.text, "T");
  EXPECT_EQ(t.fontFamily, "Serif");
  EXPECT_EQ(t.fontSize, 31);
  EXPECT_EQ(t.fontWeight, 300);
  EXPECT_EQ(t.fontStyle, "Italic");  // kept as written
  EXPECT_EQ(t.color, "#020202");
  EXPECT_EQ(t.overflow, "ellipsis");
  EXPECT_FALSE(t.clip);
  EXPECT_EQ(t.hAlign, "right");
  EXPECT_EQ(t.vAlign, "bottom");
  // The hyphenated "vertical-clockwise" maps to the verticalClockwise enumerator.
  EXPECT_EQ(t.orientation, TextOrientation::verticalClockwise);
  EXPECT_EQ(t.wrapMode, TextWrapMode::word);
  EXPECT_EQ(t.widthMode, TextBoxSizeMode::fixed);
  EXPECT_EQ(t.heightMode, TextBoxSizeMode::max);
  EXPECT_EQ(t.box.x, 5.0f);
  EXPECT_EQ(t.box.y, 6.0f);
  EXPECT_EQ(t.box.width, 7.0f);
  EXPECT_FALSE(t.box.height.has_value());
  // The template's "end" compiles to the right placement.
  EXPECT_EQ(f.titlePlacement, FigureTitlePlacement::right);

  ASSERT_EQ(f.legends.size(), 1u);
  const LegendSpec& g = f.legends[0];
  EXPECT_EQ(g.id, "L");
  EXPECT_TRUE(g.visible);
  EXPECT_FALSE(g.overlay);
  EXPECT_EQ(g.placement, LegendPlacement::bottom);
  EXPECT_EQ(g.background, "#030303");
  EXPECT_EQ(g.borderColor, "#040404");
  EXPECT_EQ(g.borderWidth, 2.5f);
  EXPECT_EQ(g.gap, 9);
  EXPECT_EQ(g.box.x, 10.0f);
  EXPECT_EQ(g.box.y, 11.0f);
  EXPECT_EQ(g.box.width, 12.0f);
  EXPECT_EQ(g.box.height, 13.0f);
  EXPECT_EQ(g.padding.left, 14);
  EXPECT_EQ(g.padding.right, 15);
  EXPECT_EQ(g.padding.top, 16);
  EXPECT_EQ(g.padding.bottom, 17);
  ASSERT_EQ(g.legendElements.size(), 1u);
  const LegendElementSpec& e = g.legendElements[0];
  EXPECT_EQ(e.id, "E");
  EXPECT_EQ(e.iconShape, "circle");
  EXPECT_EQ(e.iconColor, "#050505");
  EXPECT_EQ(e.iconSize, 18);
  EXPECT_EQ(e.labelGap, 19);
  EXPECT_EQ(e.label.text, "lbl");
  EXPECT_EQ(e.label.fontSize, 20);
  EXPECT_EQ(e.label.fontWeight, 700);  // untouched keys keep the legend label defaults
  EXPECT_EQ(e.label.vAlign, "middle");
  EXPECT_EQ(e.label.wrapMode, TextWrapMode::character);
  // iconBox gives only x and height, so y is left unset rather than zero.
  EXPECT_EQ(e.iconBox.x, 21.0f);
  EXPECT_FALSE(e.iconBox.y.has_value());
  EXPECT_EQ(e.iconBox.height, 22.0f);

  EXPECT_EQ(spec.layout.rows, 2u);
  EXPECT_EQ(spec.layout.cols, 3u);
  EXPECT_EQ(spec.layout.gap, 23);
  ASSERT_EQ(spec.datasets.size(), 1u);
  EXPECT_EQ(spec.datasets[0].name, "d");
  // Only the number of dataset fields is checked. The layers' field names "y", "s" and "l" are not
  // in this schema, and the template still compiles.
  EXPECT_EQ(spec.datasets[0].fields.size(), 2u);

  ASSERT_EQ(spec.panels.size(), 1u);
  const PanelSpec& p = spec.panels[0];
  EXPECT_EQ(p.id, "P");
  EXPECT_FALSE(p.visible);
  EXPECT_EQ(p.background, "#060606");
  EXPECT_EQ(p.borderColor, "#070707");
  EXPECT_EQ(p.borderWidth, 24);
  EXPECT_FALSE(p.clipContent);
  EXPECT_EQ(p.padding.left, 25);
  EXPECT_EQ(p.padding.right, 26);
  EXPECT_EQ(p.padding.top, 27);
  EXPECT_EQ(p.padding.bottom, 28);
  EXPECT_TRUE(p.title.visible);
  EXPECT_EQ(p.title.text, "panel");
  // The panel title gives only visibility and text, so its size stays the panel default of 16.
  EXPECT_EQ(p.title.fontSize, 16);

  const AxisSpec& x = p.xAxis;
  EXPECT_FALSE(x.visible);
  EXPECT_FALSE(x.axisLineVisible);
  EXPECT_FALSE(x.tickLineVisible);
  EXPECT_EQ(x.titlePosition, AxisTitlePosition::start);
  EXPECT_EQ(x.scale, "log");
  // min and max are optionals; comparing one with a float needs it to hold a value equal to that
  // float.
  EXPECT_EQ(x.min, -1.0f);
  EXPECT_EQ(x.max, 1.0f);
  EXPECT_TRUE(x.invert);
  EXPECT_FALSE(x.grid);
  EXPECT_EQ(x.gridColor, "#080808");
  EXPECT_EQ(x.gridWidth, 29);
  EXPECT_EQ(x.lineColor, "#090909");
  EXPECT_EQ(x.lineWidth, 30);
  EXPECT_EQ(x.tickColor, "#0a0a0a");
  EXPECT_EQ(x.tickWidth, 31);
  EXPECT_EQ(x.tickLength, 32);
  EXPECT_EQ(x.tickCount, 33u);
  EXPECT_EQ(x.tickMode, TickMode::values);
  EXPECT_EQ(x.tickValueGap, 34);
  EXPECT_EQ(x.tickLabelFormat, ".2f");
  EXPECT_TRUE(x.showMinorTicks);
  EXPECT_EQ(x.minorTickCount, 35u);
  EXPECT_EQ(x.tickValues, (std::vector<double>{0.25, 0.5}));
  EXPECT_EQ(x.tickLabel.fontSize, 36);
  EXPECT_EQ(x.title.text, "xt");
  // The x and y axis titles keep their different default weights, 400 and 500, when only the text
  // is given.
  EXPECT_EQ(x.title.fontWeight, 400);
  EXPECT_EQ(p.yAxis.titlePosition, AxisTitlePosition::end);
  EXPECT_EQ(p.yAxis.title.text, "yt");
  EXPECT_EQ(p.yAxis.title.fontWeight, 500);
  EXPECT_TRUE(p.xSecondary.visible);
  // Secondary axes given only visibility keep the default titles of the primary axes.
  EXPECT_EQ(p.xSecondary.title.text, "X");
  EXPECT_TRUE(p.ySecondary.visible);
  EXPECT_EQ(p.ySecondary.title.text, "Y");

  ASSERT_EQ(p.layers.size(), 2u);
  const LayerSpec& s = p.layers[0];
  EXPECT_EQ(s.id, "S");
  EXPECT_EQ(s.type, "scatter");
  EXPECT_FALSE(s.visible);
  EXPECT_EQ(s.opacity, 0.5f);
  EXPECT_EQ(s.zIndex, -3);
  EXPECT_EQ(s.dataset, "d");
  EXPECT_EQ(s.axisData.x, AxisRole::secondary);
  // The string "null", not a JSON null, selects no axis.
  EXPECT_EQ(s.axisData.y, AxisRole::none);
  const ScatterMapping& sm = s.scatterMapping;
  EXPECT_EQ(sm.x.field, "x");
  EXPECT_EQ(sm.y.field, "y");
  EXPECT_EQ(sm.color.field, "c");
  // Each layer kind has its own mapping key, "colorMapping-scatter" or "colorMapping-histogram".
  // Distinct colors in both show that each lands in its own layer's part.
  EXPECT_EQ(sm.color.mapping.type, "categorical");
  EXPECT_EQ(sm.color.mapping.categories, (std::vector<std::string>{"a"}));
  EXPECT_EQ(sm.color.mapping.values, (std::vector<std::string>{"#0b0b0b"}));
  EXPECT_EQ(sm.color.mapping.minValue, "#0c0c0c");
  EXPECT_EQ(sm.color.mapping.maxValue, "#0d0d0d");
  EXPECT_EQ(sm.size.field, "s");
  EXPECT_EQ(sm.size.mapping.type, "bins");
  EXPECT_EQ(sm.size.mapping.categories, (std::vector<std::string>{"b"}));
  // Size mapping values and bounds are numbers, unlike the color strings of the color mappings.
  EXPECT_EQ(sm.size.mapping.values, (std::vector<float>{37}));
  EXPECT_EQ(sm.size.mapping.minValue, 38);
  EXPECT_EQ(sm.size.mapping.maxValue, 39);
  EXPECT_EQ(sm.label.field, "l");
  EXPECT_EQ(sm.label.mapping.categories, (std::vector<std::string>{"k"}));
  EXPECT_EQ(sm.label.mapping.values, (std::vector<std::string>{"v"}));
  EXPECT_EQ(s.scatterStyle.markerShape, "cross");
  EXPECT_EQ(s.scatterStyle.fillColor, "#0e0e0e");
  EXPECT_EQ(s.scatterStyle.strokeColor, "#0f0f0f");
  EXPECT_EQ(s.scatterStyle.strokeWidth, 40);
  EXPECT_EQ(s.scatterStyle.markerSize, 41);
  EXPECT_TRUE(s.scatterStats.showMeanPoint);
  EXPECT_EQ(s.scatterStats.meanPointShape, "square");
  EXPECT_EQ(s.scatterStats.meanPointColor, "#101010");
  EXPECT_EQ(s.scatterStats.meanPointStrokeColor, "#111112");
  EXPECT_EQ(s.scatterStats.meanPointStrokeWidth, 42);
  EXPECT_EQ(s.scatterStats.meanPointSize, 43);
  EXPECT_EQ(s.scatterConfig.jitterX, 44);
  EXPECT_EQ(s.scatterConfig.jitterY, 45);
  EXPECT_EQ(s.scatterConfig.domainPadding, 46);

  const LayerSpec& h = p.layers[1];
  EXPECT_EQ(h.id, "H");
  EXPECT_EQ(h.type, "histogram");
  EXPECT_EQ(h.zIndex, 7);
  EXPECT_EQ(h.histogramMapping.data.field, "x");
  EXPECT_EQ(h.histogramMapping.data.axis, HistogramDataAxis::y);
  const ColorMapping& hc = h.histogramMapping.color.mapping;
  EXPECT_EQ(h.histogramMapping.color.field, "c");
  EXPECT_EQ(hc.type, "categorical");
  EXPECT_EQ(hc.categories, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(hc.values, (std::vector<std::string>{"#121212", "#131313"}));
  EXPECT_EQ(hc.minValue, "#141414");
  EXPECT_EQ(hc.maxValue, "#151515");
  EXPECT_EQ(h.histogramStyle.fillColor, "#161616");
  EXPECT_EQ(h.histogramStyle.strokeColor, "#171717");
  EXPECT_EQ(h.histogramStyle.strokeWidth, 47);
  EXPECT_TRUE(h.histogramStats.showMeanLine);
  EXPECT_EQ(h.histogramStats.meanLineColor, "#181818");
  EXPECT_EQ(h.histogramStats.meanLineWidth, 48);
  EXPECT_TRUE(h.histogramStats.showMedianLine);
  EXPECT_EQ(h.histogramStats.medianLineColor, "#191919");
  EXPECT_EQ(h.histogramStats.medianLineWidth, 49);
  EXPECT_EQ(h.histogramConfig.binCount, 50u);
  EXPECT_EQ(h.histogramConfig.valueMode, HistogramValueMode::density);
  EXPECT_TRUE(h.histogramConfig.showEmptyBins);
  EXPECT_EQ(h.histogramConfig.domainPadding, 51);
}

// Visits every value of the document (members and array elements), with its template path.
void forEachValue(rapidjson::Value& v, const std::string& path,
                  const std::function<void(rapidjson::Value&, const std::string&)>& visit) {
  // Visits a value before its children, so a visitor that swaps the value and restores it before
  // returning leaves the children intact for the descent. Paths join keys with dots and put
  // indexes in brackets. The root has the empty path, so a top-level key has no leading dot, as in
  // "panels[0].layers[1].zIndex".
  visit(v, path);
  if (v.IsObject()) {
    for (auto it = v.MemberBegin(); it != v.MemberEnd(); ++it) {
      // The key is built with its stated length, so a key containing a null character is kept
      // whole.
      const std::string key(it->name.GetString(), it->name.GetStringLength());
      forEachValue(it->value, path.empty() ? key : path + "." + key, visit);
    }
  } else if (v.IsArray()) {
    for (rapidjson::SizeType i = 0; i < v.Size(); ++i) {
      forEachValue(v[i], path + "[" + std::to_string(i) + "]", visit);
    }
  }
}

TEST(CompileFields, AnyValueAnywhereCompilesOrFailsWithAMessage) {
  // Twelve replacements cover null, a boolean, zero, negative, fractional and very large numbers,
  // empty and non-empty strings, and empty and non-empty arrays and objects.
  const char* const replacements[] = {"null", "true", "0", "-1", "1.5", "18446744073709551615",
                                      "\"\"", "\"x\"", "[]", "[null]", "{}", "{\"a\": []}"};
  // The document is changed in place and restored after each compile, so one parse serves every
  // slot and every replacement.
  rapidjson::Document doc = parseJson(kFullTemplate);
  // Every value gets every replacement, the root included, so the number of compiles is twelve
  // times the number of values in the template.
  forEachValue(doc, "", [&](rapidjson::Value& slot, const std::string& path) {
    for (const char* text : replacements) {
      rapidjson::Document replacement = parseJson(text);
      // The slot is deep-copied before being overwritten, because the next CopyFrom replaces it
      // and the original would otherwise be lost.
      rapidjson::Value saved;
      saved.CopyFrom(slot, doc.GetAllocator());
      // CopyFrom copies into the document's allocator, so the slot stays valid after replacement,
      // a document local to this iteration, is destroyed.
      slot.CopyFrom(replacement, doc.GetAllocator());
      try {
        // Compiling without error is fine; the only failures accepted are the two exception types
        // below, each with its own message prefix.
        compileTemplateToSpec(doc);
      } catch (const std::runtime_error& e) {
        // rfind from position 0 can match only at the start, so this checks that the message
        // begins with the prefix.
        EXPECT_EQ(std::string(e.what()).rfind("compileTemplateToSpec: ", 0), 0u) << e.what();
      } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()).rfind("parse", 0), 0u) << e.what();
      } catch (...) {
        // Any other exception fails the test and reports the replacement and path, so the slot
        // that caused it can be found.
        ADD_FAILURE() << "unexpected exception with " << text << " at '" << path << "'";
      }
      // Restoring before the next replacement keeps each compile to a single changed value. It
      // also leaves the original in place when forEachValue descends into its children.
      slot.CopyFrom(saved, doc.GetAllocator());
    }
  });
}
