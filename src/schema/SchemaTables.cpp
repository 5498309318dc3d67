/*
 * Holds the schema's fixed tables: the accepted spellings of text-valued keys, the number bounds
 * that the engine's limits put on keys, which keys hold colours, and a description per key. Every
 * query takes a SchemaKey made of a name and its parent. It matches mostly by name, and narrows by
 * parent only where one name means different things. All results point to or view static
 * constants, so they stay valid for the whole program.
 */
#include "schema/SchemaTables.h"

#include <string>

#include "spec/Limits.h"

namespace Tarquell {

namespace {

// Texts that resolution interprets: the same spellings as its parsers, trimmed and lower-cased.
constexpr std::string_view kMarkerShapes[] = {"circle", "square", "diamond", "triangle"};
// Both "center" and "middle" are listed for horizontal alignment, so either spelling passes the
// check; what each means is left to resolution.
constexpr std::string_view kHAligns[] = {"left", "center", "middle", "right"};
// The vertical list likewise takes "middle" and "center" for the same middle position.
constexpr std::string_view kVAligns[] = {"top", "middle", "center", "bottom"};
// The axis scale list includes "time", which datetime fields also set by themselves, as the
// "scale" description says.
constexpr std::string_view kScales[] = {"linear", "log", "time"};
// Scatter colour and size mappings use this list, and styleVocabulary also hands it to line and
// area colour mappings.
constexpr std::string_view kScatterMappingTypes[] = {"bins", "contiguous"};
// Histogram colour mappings accept only "bins", so "contiguous" is out of vocabulary there.
constexpr std::string_view kHistogramMappingTypes[] = {"bins"};
// The spellings for what colours a heatmap cell.
constexpr std::string_view kAggregates[] = {"count", "sum", "mean"};
// Icon shapes are the four marker shapes plus "line" and "swatch".
constexpr std::string_view kIconShapes[] = {"circle", "square", "diamond", "triangle", "line", "swatch"};
// Line and area joins: straight, or one of three step placements.
constexpr std::string_view kInterpolations[] = {"linear", "step-after", "step-before", "step-mid"};
// Point order: data order, or by x.
constexpr std::string_view kSorts[] = {"none", "x"};
// Whether series are stacked.
constexpr std::string_view kStacks[] = {"none", "stacked"};

// Each vocabulary holds its display name, the folding applied before matching, a flag and its
// spellings. The flag is true only for the two mapping types, interpolate, sort and stack.
constexpr EnumVocabulary kMarkerShape{"marker shape", TextFolding::trimLower, false, kMarkerShapes};
constexpr EnumVocabulary kHAlign{"horizontal align", TextFolding::trimLower, false, kHAligns};
constexpr EnumVocabulary kVAlign{"vertical align", TextFolding::trimLower, false, kVAligns};
constexpr EnumVocabulary kScale{"axis scale", TextFolding::trimLower, false, kScales};
constexpr EnumVocabulary kScatterMappingType{"scatter mapping type", TextFolding::trimLower, true,
                                             kScatterMappingTypes};
// The display name says "histogram color mapping type", and that is the name vocabularyNamed would
// match.
constexpr EnumVocabulary kHistogramMappingType{"histogram color mapping type", TextFolding::trimLower, true,
                                               kHistogramMappingTypes};
// The aggregate vocabulary is returned for the key name "aggregate" under any parent.
constexpr EnumVocabulary kAggregate{"heatmap aggregate", TextFolding::trimLower, false, kAggregates};

// Used for legend "iconShape" keys.
constexpr EnumVocabulary kIconShape{"legend icon shape", TextFolding::trimLower, false, kIconShapes};
// Display names such as "interpolate" are the names vocabularyNamed compares against.
constexpr EnumVocabulary kInterpolation{"interpolate", TextFolding::trimLower, true, kInterpolations};
constexpr EnumVocabulary kSort{"sort", TextFolding::trimLower, true, kSorts};
constexpr EnumVocabulary kStack{"stack", TextFolding::trimLower, true, kStacks};

// A linear search of enumVocabularies() by display name. The first match wins, and nullptr comes
// back when no vocabulary has that name.
const EnumVocabulary* vocabularyNamed(std::string_view name) {
  for (const EnumVocabulary& v : enumVocabularies()) {
    if (v.name == name) return &v;
  }
  return nullptr;
}

// A key's description entry, matched against a SchemaKey by keyDescription.
struct Description {
  // For example, {"", "padding"} describes a padding key anywhere, while {"padding", "left"}
  // describes only left inside padding.
  std::string_view parent;  // empty: any parent
  // The key's own name as it appears in a template, such as "tickCount".
  std::string_view name;
  // One sentence shown for the key; keyDescription returns a view of it.
  std::string_view text;
};

// Looked up with the parent first, then by name alone.
constexpr Description kDescriptions[] = {
    {"", "$schema", "Address of this schema for editors; the engine ignores it."},
    {"", "version", "Template format version; only \"2.0\" is read."},
    {"", "fonts", "Font files registered before rendering, looked up by family, weight and style."},
    {"fonts", "family", "Family name that text styles refer to in fontFamily."},
    {"fonts", "style", "Style this file provides."},
    {"fonts", "path", "Path of the TrueType or OpenType file."},
    {"fonts", "weight", "Weight this file provides (400 regular, 700 bold)."},
    {"", "figure", "The whole image: size, background, padding, title and legends."},
    {"figure", "width", "Image width in pixels; width x height is at most 134217728."},
    {"figure", "height", "Image height in pixels; width x height is at most 134217728."},
    {"figure", "dpi", "Resolution recorded for the image, in dots per inch."},
    {"", "background", "Fill colour."},
    {"", "padding", "Space kept free inside the edges, in pixels."},
    {"padding", "left", "Space inside the left edge, in pixels."},
    {"padding", "right", "Space inside the right edge, in pixels."},
    {"padding", "top", "Space inside the top edge, in pixels."},
    {"padding", "bottom", "Space inside the bottom edge, in pixels."},
    {"figure", "title", "Title of the figure, drawn above the panels."},
    {"figure", "titlePlacement", "Horizontal placement of the figure title."},
    {"figure", "legends", "Legends; an empty array means one invisible legend."},
    {"", "datasets", "Datasets the layers draw from, each with the type of every field."},
    {"datasets", "name", "Dataset name, unique in the template; columns attach to name.field."},
    {"datasets", "schema", "Field names mapped to their types: number, string, boolean (and their synonyms) or datetime."},
    {"datasets", "missing",
     "Rows with a missing or non-finite value in a field a layer maps: error stops the render, skip leaves the "
     "row out of that layer."},
    {"", "layout", "Grid of panels."},
    {"layout", "rows", "Rows of the panel grid; rows x cols is at most 10000."},
    {"layout", "cols", "Columns of the panel grid; rows x cols is at most 10000."},
    {"layout", "gap", "Space between neighbouring panels, in pixels."},
    {"", "panels", "Panels in row-major order; an empty array means one empty panel."},
    {"", "id", "Identifier, for the template's author."},
    {"", "visible", "Whether it is drawn."},
    {"", "overlay", "Whether the legend floats over the panels instead of taking space beside them."},
    {"", "placement", "Where the legend sits when its box gives no position."},
    {"", "borderColor", "Colour of the border."},
    {"", "borderWidth", "Width of the border in pixels; 0 draws none."},
    {"legends", "gap", "Space between legend elements, in pixels."},
    {"", "box", "Explicit position and size in pixels; null leaves a coordinate to the layout."},
    {"", "iconBox", "Explicit position and size of the icon in pixels; null leaves it to the layout."},
    {"", "x", "Left edge in pixels, or null."},
    {"", "y", "Top edge in pixels, or null."},
    {"", "width", "Width in pixels, or null."},
    {"", "height", "Height in pixels, or null."},
    {"", "legendElements", "Entries of the legend; an empty array means one default entry."},
    {"legendElements", "label", "Text of the legend entry."},
    {"", "iconShape", "Shape of the legend icon."},
    {"", "iconColor", "Colour of the legend icon."},
    {"", "iconSize", "Size of the legend icon in pixels."},
    {"", "labelGap", "Space between the icon and its label, in pixels."},
    {"", "text", "The text itself."},
    {"", "fontFamily", "Font family, as registered by set_default_font (\"Default\") or in fonts."},
    {"", "fontSize", "Font size in pixels, at most 4096."},
    {"", "fontWeight", "Font weight from 0 to 65535 (400 regular, 700 bold)."},
    {"", "fontStyle", "Font style."},
    {"", "color", "Text colour."},
    {"", "overflow", "What happens to text beyond its box; kept for the template's author."},
    {"", "clip", "Whether the text is cut at its box."},
    {"", "hAlign", "Horizontal alignment of the text in its box."},
    {"", "vAlign", "Vertical alignment of the text in its box."},
    {"", "orientation", "Reading direction; vertical texts are turned a quarter turn."},
    {"", "wrapMode", "Where long lines break."},
    {"", "widthMode", "How the box width follows the text: auto, fixed (box.width) or at most box.width."},
    {"", "heightMode", "How the box height follows the text: auto, fixed (box.height) or at most box.height."},
    {"", "clipContent", "Whether layers are cut at the data rectangle."},
    {"panels", "title", "Title of the panel, drawn above its data rectangle."},
    {"", "xAxis", "Primary horizontal axis, below the data."},
    {"", "xSecondary", "Secondary horizontal axis, above the data."},
    {"", "yAxis", "Primary vertical axis, left of the data."},
    {"", "ySecondary", "Secondary vertical axis, right of the data."},
    {"", "layers", "Layers of the panel, drawn in ascending zIndex; an empty array means one empty layer."},
    {"", "axisLineVisible", "Whether the axis line is drawn."},
    {"", "tickLineVisible", "Whether tick marks are drawn."},
    {"", "titlePosition", "Where the axis title sits along the axis."},
    {"xAxis", "title", "Title of the axis."},
    {"xSecondary", "title", "Title of the axis."},
    {"yAxis", "title", "Title of the axis."},
    {"ySecondary", "title", "Title of the axis."},
    {"", "scale", "Scale of the axis: linear, log (base 10), or time (set by itself for datetime fields)."},
    {"", "min",
     "Lower end of the axis, or null to follow the data; on time axes an ISO 8601 text or seconds since 1970."},
    {"", "max",
     "Upper end of the axis, or null to follow the data; on time axes an ISO 8601 text or seconds since 1970."},
    {"", "timeZone", "Zone of a time axis' calendar: \"UTC\", an offset such as \"+05:30\", or a name such as \"Europe/Berlin\"."},
    {"", "invert", "Whether values grow towards the origin."},
    {"", "grid", "Whether grid lines are drawn at the ticks."},
    {"", "gridColor", "Colour of the grid lines."},
    {"", "gridWidth", "Width of the grid lines in pixels."},
    {"", "lineColor", "Colour of the axis line."},
    {"", "lineWidth", "Width of the axis line in pixels."},
    {"", "tickColor", "Colour of the tick marks."},
    {"", "tickWidth", "Width of the tick marks in pixels."},
    {"", "tickLength", "Length of the tick marks in pixels."},
    {"", "tickCount", "Number of evenly spaced ticks, at most 10000."},
    {"", "tickValues", "Explicit tick values (ISO 8601 texts or seconds on time axes); empty means evenly spaced ticks."},
    {"", "tickValueGap", "Space between a tick mark and its label, in pixels."},
    {"", "tickLabelFormat",
     "Tick label format: \"auto\", a printf-style pattern with one of %d %i %f %e %g, e.g. \"%.1f%%\", or one "
     "field \"{:.0%}\" (a fraction as a percent: 0.25 gives 25%) or \"{:.2s}\" (SI prefix: 1.2k, 3.4M); on time "
     "axes a date pattern of %Y %m %d %H %M %S %L %b %B %a %j %%, e.g. \"%b %d\"."},
    {"", "tickMode", "Where ticks go: uniform (evenly spread), nice (round steps inside the domain) or values (tickValues)."},
    {"", "niceDomain",
     "Whether free axis ends widen the data's unpadded extent to the enclosing round tick step (no padding)."},
    {"", "tickLabel", "Style of the tick labels."},
    {"", "showMinorTicks", "Whether minor ticks are drawn between the major ticks."},
    {"", "minorTickCount", "Minor ticks between two major ticks; at most 100000 per axis in all."},
    {"layers", "type", "Layer type: scatter, histogram, line, area, rule, text or heatmap."},
    {"", "opacity", "Opacity of the whole layer, 0 to 1."},
    {"", "zIndex", "Drawing order within the panel; higher is drawn later."},
    {"", "dataset", "Name of the dataset the layer draws; empty draws nothing."},
    {"", "axisData", "Which axes of the panel the layer is measured against."},
    {"axisData", "x", "Horizontal axis: primary, secondary or null."},
    {"axisData", "y", "Vertical axis: primary, secondary or null."},
    {"", "mapping", "Dataset fields mapped to the layer's channels."},
    {"", "style", "Look of the layer's marks."},
    {"", "stats", "Summary marks drawn over the layer."},
    {"", "config", "How the layer computes its marks."},
    {"mapping", "x", "Field of the horizontal positions."},
    {"mapping", "y", "Field of the vertical positions."},
    {"mapping", "color", "Field and mapping of the colours."},
    {"mapping", "size", "Field and mapping of the marker sizes."},
    {"mapping", "label", "Field and mapping of the labels."},
    {"mapping", "data", "Field of the values to bin."},
    {"", "field", "Field of the layer's dataset; empty leaves the channel unmapped."},
    {"data", "axis", "Axis along which the values are binned: x or y."},
    {"", "colorMapping-scatter", "How field values become marker colours."},
    {"", "sizeMapping-scatter", "How field values become marker sizes."},
    {"", "labelMapping-scatter", "How field values become labels."},
    {"", "colorMapping-histogram", "How field values split the bars into coloured groups."},
    {"colorMapping-scatter", "type", "bins: one colour per category; contiguous: a blend from minValue to maxValue."},
    {"sizeMapping-scatter", "type", "bins: one size per category; contiguous: from minValue to maxValue."},
    {"colorMapping-histogram", "type", "bins: one colour per category."},
    {"", "categories", "Field values, matched in order with values."},
    {"colorMapping-scatter", "values", "Colour of each category."},
    {"colorMapping-histogram", "values", "Colour of each category."},
    {"sizeMapping-scatter", "values", "Marker size of each category, in pixels."},
    {"labelMapping-scatter", "values", "Label of each category."},
    {"colorMapping-scatter", "minValue", "Colour of the smallest value."},
    {"colorMapping-scatter", "maxValue", "Colour of the largest value."},
    {"colorMapping-histogram", "minValue", "Colour of the smallest value."},
    {"colorMapping-histogram", "maxValue", "Colour of the largest value."},
    {"sizeMapping-scatter", "minValue", "Marker size of the smallest value, in pixels."},
    {"sizeMapping-scatter", "maxValue", "Marker size of the largest value, in pixels."},
    {"mapping", "series", "Field whose distinct values split the rows into series, one line or area each."},
    {"mapping", "y2", "Field of the lower edge of the area; empty: the baseline."},
    {"mapping", "x2", "With x: the other edge of vertical spans."},
    {"mapping", "text", "Field of the labels: strings, or numbers written with the format."},
    {"x", "values", "Constant values, used when the field is empty."},
    {"y", "values", "Constant values, used when the field is empty."},
    {"x2", "values", "Constant values, used when the field is empty."},
    {"y2", "values", "Constant values, used when the field is empty."},
    {"", "colorMapping-line", "How series values become line colours; no categories: a ten-colour cycle."},
    {"", "colorMapping-area", "How series values become area colours; no categories: a ten-colour cycle."},
    {"colorMapping-line", "type", "bins: one colour per category; contiguous: a blend from minValue to maxValue."},
    {"colorMapping-area", "type", "bins: one colour per category; contiguous: a blend from minValue to maxValue."},
    {"colorMapping-line", "values", "Colour of each category."},
    {"colorMapping-area", "values", "Colour of each category."},
    {"colorMapping-line", "minValue", "Colour of the smallest series value."},
    {"colorMapping-line", "maxValue", "Colour of the largest series value."},
    {"colorMapping-area", "minValue", "Colour of the smallest series value."},
    {"colorMapping-area", "maxValue", "Colour of the largest series value."},
    {"", "dash", "Dash pattern: on and off lengths in pixels; empty: solid."},
    {"", "interpolate", "How points are joined: linear, or steps that change after, before or midway."},
    {"", "fillOpacity", "Opacity of the fill, 0 to 1."},
    {"", "sort", "Drawing order of the points: none (data order) or x (stably by x)."},
    {"", "baseline", "Value the area is filled down to when there is no y2 field."},
    {"", "stack", "none, or stacked: series on top of each other, matched by equal x."},
    {"config", "domain", "Whether the rules take part in the axis ranges."},
    {"", "format", "How number labels are written: \"auto\", or a pattern like those of tickLabelFormat."},
    {"config", "dx", "Horizontal offset of the labels, in pixels."},
    {"config", "dy", "Vertical offset of the labels, in pixels (negative: up)."},
    {"", "iconLineWidth", "Width of a line icon in pixels."},
    {"", "iconDash", "Dash pattern of a line icon."},
    {"", "iconStrokeColor", "Outline colour of a marker or swatch icon."},
    {"", "iconStrokeWidth", "Outline width of a marker or swatch icon, in pixels."},
    {"", "markerShape", "Shape of the markers."},
    {"", "fillColor", "Fill colour."},
    {"", "strokeColor", "Outline colour."},
    {"", "strokeWidth", "Outline width in pixels."},
    {"", "markerSize", "Marker size in pixels."},
    {"", "showMeanPoint", "Whether a marker is drawn at the mean of the points."},
    {"", "meanPointShape", "Shape of the mean marker."},
    {"", "meanPointColor", "Fill colour of the mean marker."},
    {"", "meanPointStrokeColor", "Outline colour of the mean marker."},
    {"", "meanPointStrokeWidth", "Outline width of the mean marker in pixels."},
    {"", "meanPointSize", "Size of the mean marker in pixels."},
    {"", "jitterX", "Largest deterministic horizontal offset of a marker, in data units."},
    {"", "jitterY", "Largest deterministic vertical offset of a marker, in data units."},
    {"", "domainPadding", "Share of the data range added at both ends of the axis."},
    {"", "showMeanLine", "Whether a line is drawn at the mean."},
    {"", "meanLineColor", "Colour of the mean line."},
    {"", "meanLineWidth", "Width of the mean line in pixels."},
    {"", "showMedianLine", "Whether a line is drawn at the median."},
    {"", "medianLineColor", "Colour of the median line."},
    {"", "medianLineWidth", "Width of the median line in pixels."},
    {"", "binCount", "Number of bins, at most 100000 (bins x colour categories at most 1000000)."},
    {"", "valueMode", "What the bar heights show."},
    {"", "showEmptyBins", "Whether bins without values are drawn."},
    {"", "binWidth", "Width of every bin in data units; null: binCount equal bins over the bin range."},
    {"", "binStart", "Anchor of the bin edges with binWidth: edges at binStart + k x binWidth."},
    {"", "binRange", "What the bins span: data (the data's extent) or axis (the data axis's min and max; values "
                     "outside are left out)."},
    {"", "discrete", "One bin per integer value, centred on it; the values must be integers."},
    {"figure", "antialias", "Whether PNG output smooths edges when the call does not pass antialias."},
    {"legends", "from", "Id of a layer whose colour categories become elements (with its marker, or a swatch), before "
                        "the hand-written ones; empty: none."},
    {"figure", "hideEmptyTitle", "Whether a figure title without text is left out (and takes no space)."},
    {"", "value", "Field whose values each cell sums or averages."},
    {"", "scheme", "Colour map: viridis, magma, inferno, plasma, cividis, greys, blues, or rdbu (diverging)."},
    {"style", "scale", "How values spread over the colour map: linear, or log (positive values only)."},
    {"colorBar", "scale", "How values spread over the colour map: linear, or log (positive values only)."},
    {"colorMapping-scatter", "scale", "How values spread over the colour map: linear, or log (positive values only)."},
    {"colorMapping-scatter", "scheme",
     "Colour map of contiguous mode (viridis, magma, inferno, plasma, cividis, greys, blues, rdbu); empty blends "
     "minValue to maxValue."},
    {"", "kind", "What the legend shows: elements (its legendElements), or colorBar (a colour scale)."},
    {"", "colorBar", "The colour bar of a legend of kind colorBar."},
    {"colorBar", "layer", "Id of the heatmap layer whose colour scale the bar shows; empty: the bar's own keys."},
    {"colorBar", "length", "Length of the strip in pixels."},
    {"colorBar", "thickness", "Thickness of the strip in pixels."},
    {"colorBar", "tickCount", "Largest number of intervals between round tick values."},
    {"colorBar", "tickLength", "Length of the ticks in pixels."},
    {"", "reverse", "Whether the colour map runs from its high end down to its low end."},
    {"", "midpoint", "Value placed at the colour map's centre (for diverging maps), or null."},
    {"", "domain", "Values at the colour map's two ends: [] for the range of the data, or [low, high]."},
    {"", "missingColor", "Colour of cells that no row falls into; empty leaves them clear."},
    {"", "binCountX", "Number of bins along x; binCountX x binCountY is at most 16777216."},
    {"", "binCountY", "Number of bins along y; binCountX x binCountY is at most 16777216."},
    {"", "aggregate", "What colours a cell: the count of its rows, or the sum or mean of their value field."},
};

}  // namespace

// The name tests run in order, and only "type" is narrowed by parent. {"colorMapping-area",
// "type"} gets the scatter mapping types, while {"layers", "type"} matches nothing and returns
// nullptr. "scale" gets the axis-scale list whatever its parent.
const EnumVocabulary* styleVocabulary(SchemaKey key) {
  // Layer markers and the mean marker share the marker shape spellings.
  if (key.name == "markerShape" || key.name == "meanPointShape") return &kMarkerShape;
  if (key.name == "iconShape") return &kIconShape;
  if (key.name == "interpolate") return &kInterpolation;
  if (key.name == "sort") return &kSort;
  if (key.name == "stack") return &kStack;
  if (key.name == "hAlign") return &kHAlign;
  if (key.name == "vAlign") return &kVAlign;
  if (key.name == "scale") return &kScale;
  // Font style is not in this file's tables; it is found by name in enumVocabularies(), so the
  // result is null if no vocabulary there is called "font style".
  if (key.name == "fontStyle") return vocabularyNamed("font style");
  // Scatter colour and size mapping types share one list.
  if (key.name == "type" && (key.parent == "colorMapping-scatter" || key.parent == "sizeMapping-scatter")) {
    return &kScatterMappingType;
  }
  // Only "bins" for histogram colour mappings.
  if (key.name == "type" && key.parent == "colorMapping-histogram") return &kHistogramMappingType;
  // The aggregate test comes after the "type" tests, but the names differ, so the order does not
  // change its result.
  if (key.name == "aggregate") return &kAggregate;
  // Line and area colour mappings reuse the scatter list, so both "bins" and "contiguous" are
  // accepted.
  if (key.name == "type" && (key.parent == "colorMapping-line" || key.parent == "colorMapping-area")) {
    return &kScatterMappingType;
  }
  // Any other key, such as free text or a number, has no vocabulary.
  return nullptr;
}

// A key holds a colour either by its name or by sitting under a colour mapping.
bool isColorKey(SchemaKey key) {
  const std::string_view n = key.name;
  // "background" and "color" match exactly, and any longer name ending in "Color" matches too:
  // "gridColor" and "missingColor" do, while "Color" alone (five letters) does not.
  if (n == "background" || n == "color" || (n.size() > 5 && n.ends_with("Color"))) return true;
  // Under colorMapping-* parents, minValue, maxValue and values are colours. sizeMapping-scatter
  // and labelMapping-scatter do not start with "colorMapping-", so their values stay sizes and
  // labels.
  return key.parent.starts_with("colorMapping-") && (n == "minValue" || n == "maxValue" || n == "values");
}

// The tests run one after another, so a key with none of these names gets NumberBounds as
// default-constructed.
NumberBounds numberBounds(SchemaKey key) {
  const std::string_view n = key.name;
  NumberBounds b;
  // One side of a product limit can be no larger than the product.
  if (key.parent == "figure" && (n == "width" || n == "height")) b.maximum = static_cast<double>(kMaxCanvasPixels);
  // Rows and columns each get the whole grid cell limit as their maximum.
  if (key.parent == "layout" && (n == "rows" || n == "cols")) b.maximum = static_cast<double>(kMaxGridCells);
  // Any tickCount is capped, whether under an axis or under colorBar.
  if (n == "tickCount") b.maximum = static_cast<double>(kMaxTickCount);
  if (n == "minorTickCount") b.maximum = static_cast<double>(kMaxMinorTicks);
  // binCount must be at least 1, so zero bins are rejected.
  if (n == "binCount") {
    b.minimum = 1.0;
    b.maximum = static_cast<double>(kMaxHistogramBins);
  }
  // An exclusive minimum of 0 means 0.5 passes but 0 itself fails.
  if (n == "binWidth") {
    b.minimum = 0.0;
    b.exclusiveMinimum = true;
  }
  // Each side alone is capped at the full cell limit; the product of the two is not checked here.
  if (n == "binCountX" || n == "binCountY") {
    b.minimum = 1.0;
    b.maximum = static_cast<double>(kMaxHeatmapCells);
  }
  // fontSize lies in (0, kMaxFontSizePx]; the same limit is what scaleCommands checks again after
  // scaling.
  if (n == "fontSize") {
    b.minimum = 0.0;
    b.exclusiveMinimum = true;
    b.maximum = static_cast<double>(kMaxFontSizePx);
  }
  // Lengths that layout refuses when negative.
  const bool boxSide = (key.parent == "box" || key.parent == "iconBox") && (n == "width" || n == "height");
  // Every key under padding is at least 0. The width and height of box and iconBox are too, but
  // not those of figure, whose bounds come from the canvas limit above.
  if (key.parent == "padding" || boxSide || (key.parent == "layout" && n == "gap") ||
      (key.parent == "legends" && n == "gap") || n == "iconSize" || n == "labelGap" || n == "markerSize" ||
      n == "lineWidth" || n == "tickWidth" || n == "tickLength" || n == "gridWidth" || n == "iconLineWidth" ||
      n == "iconStrokeWidth") {
    b.minimum = 0.0;
  }
  // fillOpacity is limited to the closed range 0 to 1.
  if (n == "fillOpacity") {
    b.minimum = 0.0;
    b.maximum = 1.0;
  }
  return b;
}

// {"figure", "title"} finds its own entry. {"box", "width"} finds none and falls back to the
// generic width text. {"legends", "title"} has no exact or generic entry and gets an empty view.
std::string_view keyDescription(SchemaKey key) {
  for (const Description& d : kDescriptions) {
    if (d.parent == key.parent && d.name == key.name) return d.text;
  }
  // The generic pass runs only after no entry matched both parent and name.
  for (const Description& d : kDescriptions) {
    if (d.parent.empty() && d.name == key.name) return d.text;
  }
  // An empty view marks a key with no description.
  return {};
}

}  // namespace Tarquell
