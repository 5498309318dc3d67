/*
 * Turns a parsed template root into a PlotSpec. compileTemplateToSpec first checks whether the
 * root uses a config or legend sources. If it does, the function loads the theme, checks the theme
 * and config values by compiling them as the objects they give defaults to, merges them in with
 * applyTemplateConfig, and expands the legend sources. compileMerged then reads version, figure,
 * layout, datasets and panels in that order, and each compile function fills a spec that starts
 * from its default values. Most errors name the path of the offending value, built from the keys
 * and array indices that lead to it.
 */
#include "spec/CompileTemplate.h"

#include <string>
#include <unordered_set>

#include "spec/CompileParts.h"
#include "spec/LegendSources.h"
#include "spec/LayerBlocks.h"
#include "spec/TemplateEnumParsers.h"
#include "template/MessageText.h"
#include "template/TemplateConfig.h"
#include "template/Themes.h"

namespace Tarquell {

namespace {

// Gives the node for one element together with its indexed path. Callers keep index below the
// array's Size().
TemplateNode element(const TemplateNode& array, rapidjson::SizeType index) {
  return TemplateNode{&(*array.value)[index], elementPath(array.path, index)};
}

void requireObject(const TemplateNode& node) {
  if (!node.value->IsObject()) throwAtPath(node.path, "must be an object");
}

// Compiles one entry of "legendElements". Keys that q lacks keep the LegendElementSpec defaults.
LegendElementSpec compileLegendElement(const TemplateNode& q) {
  LegendElementSpec element;
  readString(q, "id", element.id);
  readString(q, "iconShape", element.iconShape);
  readString(q, "iconColor", element.iconColor);
  readNumber(q, "iconSize", element.iconSize);
  readNumber(q, "iconLineWidth", element.iconLineWidth);
  readNumberList(q, "iconDash", element.iconDash);
  readString(q, "iconStrokeColor", element.iconStrokeColor);
  readNumber(q, "iconStrokeWidth", element.iconStrokeWidth);
  readNumber(q, "labelGap", element.labelGap);
  readTextStyle(q, "label", element.label);
  readBox(q, "iconBox", element.iconBox);
  return element;
}

LegendSpec compileLegend(const TemplateNode& p) {
  LegendSpec legend;
  readString(p, "id", legend.id);
  readString(p, "from", legend.from);
  readBool(p, "visible", legend.visible);
  readBool(p, "overlay", legend.overlay);
  readEnum(p, "placement", legend.placement, parseLegendPlacement);
  readString(p, "background", legend.background);
  readString(p, "borderColor", legend.borderColor);
  readNumber(p, "borderWidth", legend.borderWidth);
  readNumber(p, "gap", legend.gap);
  readBox(p, "box", legend.box);
  readPadding(p, "padding", legend.padding);
  // A given array replaces the default element list entirely, and each entry must be an object. An
  // empty array leaves the list empty until the check below adds one default element.
  if (auto elements = readArray(p, "legendElements")) {
    legend.legendElements.clear();
    for (rapidjson::SizeType i = 0; i < elements->value->Size(); ++i) {
      const TemplateNode q = element(*elements, i);
      requireObject(q);
      legend.legendElements.push_back(compileLegendElement(q));
    }
  }
  readString(p, "kind", legend.kind);
  if (auto bar = readObject(p, "colorBar")) {
    ColorBarSpec& c = legend.colorBar;
    readString(*bar, "layer", c.layer);
    // The color scale is read from the colorBar object itself rather than from a member of it.
    readColorScale(*bar, c.color);
    readNumber(*bar, "length", c.length);
    readNumber(*bar, "thickness", c.thickness);
    readUint32(*bar, "tickCount", c.tickCount);
    readNumber(*bar, "tickLength", c.tickLength);
    readString(*bar, "tickLabelFormat", c.tickLabelFormat);
    readTextStyle(*bar, "tickLabel", c.tickLabel);
  }
  // Every legend read from the template draws at least one element.
  if (legend.legendElements.empty()) legend.legendElements.emplace_back();
  return legend;
}

void compileFigure(const TemplateNode& root, FigureSpec& figure) {
  std::optional<TemplateNode> legends;
  if (auto f = readObject(root, "figure")) {
    readUint32(*f, "width", figure.width);
    readUint32(*f, "height", figure.height);
    readUint32(*f, "dpi", figure.dpi);
    // dpiGiven becomes true when the figure object has a "dpi" member of any value. Once it is
    // true, this line never clears it.
    figure.dpiGiven = figure.dpiGiven || findMember(*f->value, "dpi") != nullptr;
    readString(*f, "background", figure.background);
    readPadding(*f, "padding", figure.padding);
    readTextStyle(*f, "title", figure.title);
    readEnum(*f, "titlePlacement", figure.titlePlacement, parseFigureTitlePlacement);
    readBool(*f, "antialias", figure.antialias);
    readBool(*f, "hideEmptyTitle", figure.hideEmptyTitle);
    legends = readArray(*f, "legends");
  }
  // An absent "legends" key and an empty array give the same result, one default legend. A
  // non-empty array replaces the list.
  if (legends && legends->value->Size() > 0) {
    figure.legends.clear();
    for (rapidjson::SizeType i = 0; i < legends->value->Size(); ++i) {
      const TemplateNode p = element(*legends, i);
      requireObject(p);
      figure.legends.push_back(compileLegend(p));
    }
  } else {
    // The default legend is invisible and has no elements; later stages still find one legend.
    figure.legends.assign(1, LegendSpec{});
  }
}

void compileLayout(const TemplateNode& root, LayoutSpec& layout) {
  auto node = readObject(root, "layout");
  if (!node) return;
  readUint32(*node, "rows", layout.rows);
  readUint32(*node, "cols", layout.cols);
  readNumber(*node, "gap", layout.gap);
}

// The name must be a non-empty string that no earlier dataset in this compile used. The schema
// must be an object that maps field names to type strings. "missing" is optional.
DatasetSpec compileDataset(const TemplateNode& d, std::unordered_set<std::string>& seenNames) {
  requireObject(d);
  DatasetSpec dataset;
  const rapidjson::Value* name = findMember(*d.value, "name");
  if (!name) throwAtPath(childPath(d.path, "name"), "is required");
  if (!name->IsString()) throwAtPath(childPath(d.path, "name"), "must be a string");
  if (name->GetStringLength() == 0) throwAtPath(childPath(d.path, "name"), "must not be empty");
  dataset.name.assign(name->GetString(), name->GetStringLength());
  // insert reports false for a name already in the set, so the second dataset named "a" stops
  // compilation.
  if (!seenNames.insert(dataset.name).second) {
    throwCompileError("duplicate dataset name " + quotedForMessage(dataset.name));
  }

  const std::string schemaPath = childPath(d.path, "schema");
  const rapidjson::Value* schema = findMember(*d.value, "schema");
  if (!schema) throwAtPath(schemaPath, "is required");
  if (!schema->IsObject()) throwAtPath(schemaPath, "must be an object");
  // Each schema member is checked at its own path under "schema": the name must be non-empty and
  // the value must be a string that parseFieldTypeAt accepts.
  for (auto it = schema->MemberBegin(); it != schema->MemberEnd(); ++it) {
    const std::string_view fieldName(it->name.GetString(), it->name.GetStringLength());
    const std::string f = childPath(schemaPath, fieldName);
    if (fieldName.empty()) throwAtPath(f, "must not be empty");
    if (!it->value.IsString()) throwAtPath(f, "must be a string");
    const std::string_view typeText(it->value.GetString(), it->value.GetStringLength());
    // A repeated field name keeps the type read last.
    dataset.fields.insert_or_assign(std::string(fieldName), parseFieldTypeAt(typeText, f));
  }
  // "skip" sets the skip policy and "error" leaves the default policy. Anything else fails,
  // including a value that is not a string, because that is compared as an empty view.
  if (const rapidjson::Value* missing = findMember(*d.value, "missing")) {
    const std::string missingPath = childPath(d.path, "missing");
    const std::string_view policy = missing->IsString() ? std::string_view(missing->GetString(), missing->GetStringLength())
                                                        : std::string_view();
    if (policy == "skip") {
      dataset.missing = MissingPolicy::skip;
    } else if (policy != "error") {
      throwAtPath(missingPath, "must be \"error\" or \"skip\"");
    }
  }
  return dataset;
}

// An axis end: null, a number, or (for time axes) ISO 8601 text.
void readAxisEnd(const TemplateNode& a, std::string_view key, std::optional<double>& number,
                 std::optional<double>& exact, std::optional<std::string>& text) {
  // A string end clears number and exact and stores the text. Otherwise number comes from
  // readOptionalNumber. For example, "min": 5 clears the text and sets exact to 5.0.
  const rapidjson::Value* v = findMember(*a.value, key);
  if (v && v->IsString()) {
    number.reset();
    exact.reset();
    text = std::string(v->GetString(), v->GetStringLength());
    return;
  }
  readOptionalNumber(a, key, number);
  // An absent key leaves text and exact as they were.
  if (!v) return;
  text.reset();
  exact.reset();
  if (v->IsNumber()) exact = v->GetDouble();
}

// Tick values: numbers, and ISO 8601 texts for time axes.
void readTickValues(const TemplateNode& a, AxisSpec& axis) {
  // An absent or non-array value goes through readNumberList unchanged, so that reader decides
  // what to do with it.
  const rapidjson::Value* v = findMember(*a.value, "tickValues");
  if (!v || !v->IsArray()) {
    readNumberList(a, "tickValues", axis.tickValues);
    return;
  }
  // Strings go to texts, and every other element is copied into a temporary array. That array is
  // wrapped under the same key so that readNumberList reads it at the axis path. For example, [1,
  // "a", 3] gives tickValues from [1, 3] and tickValueTexts ["a"].
  std::vector<std::string> texts;
  rapidjson::Value numbers(rapidjson::kArrayType);
  rapidjson::MemoryPoolAllocator<> allocator;
  for (rapidjson::SizeType i = 0; i < v->Size(); ++i) {
    const rapidjson::Value& e = (*v)[i];
    if (e.IsString()) {
      texts.emplace_back(e.GetString(), e.GetStringLength());
    } else {
      numbers.PushBack(rapidjson::Value(e, allocator), allocator);
    }
  }
  rapidjson::Value holder(rapidjson::kObjectType);
  holder.AddMember("tickValues", numbers, allocator);
  readNumberList(TemplateNode{&holder, a.path}, "tickValues", axis.tickValues);
  // Any array replaces tickValueTexts, even with an empty list when it holds no strings.
  axis.tickValueTexts = std::move(texts);
}

void readAxis(const TemplateNode& panel, std::string_view key, AxisSpec& axis) {
  auto node = readObject(panel, key);
  if (!node) return;
  const TemplateNode& a = *node;
  readBool(a, "visible", axis.visible);
  readBool(a, "axisLineVisible", axis.axisLineVisible);
  readBool(a, "tickLineVisible", axis.tickLineVisible);
  readEnum(a, "titlePosition", axis.titlePosition, parseAxisTitlePosition);
  readString(a, "scale", axis.scale);
  // Each end fills three fields: the optional number, the exact number, and the text form.
  readAxisEnd(a, "min", axis.min, axis.minNumber, axis.minText);
  readAxisEnd(a, "max", axis.max, axis.maxNumber, axis.maxText);
  readBool(a, "invert", axis.invert);
  readBool(a, "grid", axis.grid);
  readString(a, "gridColor", axis.gridColor);
  readNumber(a, "gridWidth", axis.gridWidth);
  readString(a, "lineColor", axis.lineColor);
  readNumber(a, "lineWidth", axis.lineWidth);
  readString(a, "tickColor", axis.tickColor);
  readNumber(a, "tickWidth", axis.tickWidth);
  readNumber(a, "tickLength", axis.tickLength);
  readUint32(a, "tickCount", axis.tickCount);
  std::string tickMode;
  readString(a, "tickMode", tickMode);
  // tickMode is parsed only when the key exists, so an absent key keeps axis.tickMode.
  if (findMember(*a.value, "tickMode")) axis.tickMode = parseTickModeAt(tickMode, childPath(a.path, "tickMode"));
  readBool(a, "niceDomain", axis.niceDomain);
  readNumber(a, "tickValueGap", axis.tickValueGap);
  readString(a, "tickLabelFormat", axis.tickLabelFormat);
  readBool(a, "showMinorTicks", axis.showMinorTicks);
  readUint32(a, "minorTickCount", axis.minorTickCount);
  readTickValues(a, axis);
  readString(a, "timeZone", axis.timeZone);
  readTextStyle(a, "tickLabel", axis.tickLabel);
  readTextStyle(a, "title", axis.title);
}

PanelSpec compilePanel(const TemplateNode& p) {
  requireObject(p);
  PanelSpec panel;
  readString(p, "id", panel.id);
  readBool(p, "visible", panel.visible);
  readString(p, "background", panel.background);
  readString(p, "borderColor", panel.borderColor);
  readNumber(p, "borderWidth", panel.borderWidth);
  readBool(p, "clipContent", panel.clipContent);
  readPadding(p, "padding", panel.padding);
  readTextStyle(p, "title", panel.title);
  readAxis(p, "xAxis", panel.xAxis);
  readAxis(p, "yAxis", panel.yAxis);
  readAxis(p, "xSecondary", panel.xSecondary);
  readAxis(p, "ySecondary", panel.ySecondary);
  auto layers = readArray(p, "layers");
  // An absent or empty "layers" gives one default LayerSpec, and a non-empty array replaces the
  // list. Each element is checked inside compileLayer.
  if (layers && layers->value->Size() > 0) {
    panel.layers.clear();
    for (rapidjson::SizeType i = 0; i < layers->value->Size(); ++i) {
      panel.layers.push_back(compileLayer(element(*layers, i)));
    }
  } else {
    // A panel of the template always draws something: a scatter layer on dataset "", which
    // binding later skips.
    panel.layers.assign(1, LayerSpec{});
  }
  return panel;
}

// Config values are read as the objects they give defaults to would be, so that a value of the
// wrong type is reported at its own path under `config` (or `theme`, for a theme file).
void checkConfigValues(const TemplateNode& config) {
  // Every result below is thrown away. Only the errors that the reads raise matter.
  requireObject(config);
  AxisSpec axis;
  // All three axis entries are read into one throwaway AxisSpec, so each of them is checked
  // against the same reader.
  for (const char* kind : {"axis", "axisX", "axisY"}) readAxis(config, kind, axis);
  TextStyle text;
  readTextStyle(config, "text", text);
  readTextStyle(config, "title", text);
  if (auto panel = readObject(config, "panel")) compilePanel(*panel);
  if (auto legend = readObject(config, "legend")) compileLegend(*legend);
  if (auto element = readObject(config, "legendElement")) compileLegendElement(*element);
  FigureSpec figure;
  // compileFigure reads the config's "figure" member, including its legends.
  compileFigure(config, figure);
  if (auto layers = readObject(config, "layer")) {
    for (auto it = layers->value->MemberBegin(); it != layers->value->MemberEnd(); ++it) {
      // The member name is the layer type, and errors point under this type's own path.
      const TemplateNode forType{&it->value, childPath(layers->path, {it->name.GetString(), it->name.GetStringLength()})};
      requireObject(forType);
      // Read as a layer of that type holding these blocks.
      rapidjson::Document layer(rapidjson::kObjectType);
      layer.AddMember("type", rapidjson::Value(it->name, layer.GetAllocator()), layer.GetAllocator());
      for (const char* part : {"style", "stats", "config"}) {
        if (const rapidjson::Value* v = findMember(*forType.value, part)) {
          layer.AddMember(rapidjson::StringRef(part), rapidjson::Value(*v, layer.GetAllocator()), layer.GetAllocator());
        }
      }
      compileLayer(TemplateNode{&layer, forType.path});
    }
  }
}

PlotSpec compileMerged(const rapidjson::Value& root);

}  // namespace

// There are four routes. With neither config nor legend sources, the root is compiled as it is.
// With sources only, they are expanded against the root itself. With a config, the theme is loaded
// through readThemeFile, the theme and config are checked under the paths "theme" and "config",
// and both are merged in.
PlotSpec compileTemplateToSpec(const rapidjson::Value& root, const ThemeFileReader& readThemeFile) {
  if (!root.IsObject()) throwCompileError("template root must be a JSON object");
  const bool sources = usesLegendSources(root);
  if (!usesTemplateConfig(root) && !sources) return compileMerged(root);
  if (!usesTemplateConfig(root)) return compileMerged(expandLegendSources(root, root));
  const rapidjson::Document theme = themeConfig(root, "compileTemplateToSpec", readThemeFile);
  checkConfigValues(TemplateNode{&theme, "theme"});
  if (const rapidjson::Value* config = findMember(root, "config")) checkConfigValues(TemplateNode{config, "config"});
  if (!sources) return compileMerged(applyTemplateConfig(root, theme));
  // Generated elements show their layers with the config's defaults and take the config's
  // legend element defaults like hand-written ones.
  const rapidjson::Document layers = applyTemplateConfig(root, theme);
  return compileMerged(applyTemplateConfig(expandLegendSources(root, layers), theme));
}

namespace {

// The root path is the empty string, so top-level errors name only their key.
PlotSpec compileMerged(const rapidjson::Value& root) {
  const TemplateNode node{&root, std::string()};
  PlotSpec spec;

  // "version" is optional. When it is given, it must be exactly the string "2.0".
  if (const rapidjson::Value* version = findMember(root, "version")) {
    if (!version->IsString()) throwAtPath("version", "must be a string");
    const std::string_view text(version->GetString(), version->GetStringLength());
    if (text != "2.0") throwCompileError("unsupported version " + quotedForMessage(text));
    spec.version = std::string(text);
  }

  compileFigure(node, spec.figure);
  compileLayout(node, spec.layout);

  // The seenNames set spans the whole array, which makes dataset names unique across the template.
  if (auto datasets = readArray(node, "datasets")) {
    std::unordered_set<std::string> seenNames;
    for (rapidjson::SizeType i = 0; i < datasets->value->Size(); ++i) {
      spec.datasets.push_back(compileDataset(element(*datasets, i), seenNames));
    }
  }

  auto panels = readArray(node, "panels");
  // An absent or empty "panels" gives one default PanelSpec.
  if (panels && panels->value->Size() > 0) {
    for (rapidjson::SizeType i = 0; i < panels->value->Size(); ++i) {
      spec.panels.push_back(compilePanel(element(*panels, i)));
    }
  } else {
    // Without panels in the template the figure still gets one, empty.
    spec.panels.assign(1, PanelSpec{});
  }
  return spec;
}

}  // namespace
}  // namespace Tarquell
