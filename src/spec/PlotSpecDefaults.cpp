/*
 * Builds the default text styles for each kind of plot text, and the default x and y axis specs,
 * each of which pairs a visibility flag with the matching axis title style. Every style factory
 * goes through makeStyle, so any TextStyle field it does not set keeps the value of a
 * default-constructed TextStyle.
 */
#include "spec/PlotSpec.h"

namespace Tarquell {

namespace {
TextStyle makeStyle(bool visible, const char* text, float size, std::uint16_t weight, const char* color,
                    const char* hAlign, const char* vAlign, std::optional<float> boxHeight) {
  // Only the height is set on the box; its other members keep their default values.
  TextStyle s;
  s.visible = visible;
  s.text = text;
  s.fontSize = size;
  s.fontWeight = weight;
  s.color = color;
  s.hAlign = hAlign;
  s.vAlign = vAlign;
  s.box.height = boxHeight;
  return s;
}
}  // namespace

TextStyle TextStyle::figureTitle() { return makeStyle(true, "Untitled Plot", 24, 700, "#111111", "left", "top", 40.0f); }
// Hidden and with empty text by default, unlike the other title styles.
TextStyle TextStyle::panelTitle() { return makeStyle(false, "", 16, 400, "#111111", "left", "top", 24.0f); }
TextStyle TextStyle::xAxisTitle() { return makeStyle(true, "X", 14, 400, "#222222", "left", "top", 20.0f); }
TextStyle TextStyle::yAxisTitle() { return makeStyle(true, "Y", 14, 500, "#222222", "center", "middle", 20.0f); }
// No box height (nullopt), while the title styles get fixed heights.
TextStyle TextStyle::tickLabel() { return makeStyle(true, "", 12, 400, "#333333", "left", "top", std::nullopt); }
TextStyle TextStyle::legendElementLabel() {
  return makeStyle(true, "Untitled Plot", 24, 700, "#111111", "left", "middle", 40.0f);
}

TextStyle TextStyle::layerText() { return makeStyle(true, "", 12, 400, "#333333", "center", "bottom", std::nullopt); }

AxisSpec AxisSpec::xDefaults(bool visible) {
  AxisSpec a;
  a.visible = visible;
  a.title = TextStyle::xAxisTitle();
  return a;
}

AxisSpec AxisSpec::yDefaults(bool visible) {
  AxisSpec a;
  a.visible = visible;
  a.title = TextStyle::yAxisTitle();
  return a;
}

}  // namespace Tarquell
