/*
 * Finds template keys that have no place in the format by walking the template alongside the
 * default documents, which act as the schema: a key is known when the matching default object
 * holds it. Objects recurse into their default. Arrays recurse only under list keys that have an
 * element schema. A layer's mapping, style, stats and config follow the layer's type. The schemas
 * are built once per process and shared, and each call collects messages in document order.
 */
#include "template/UnknownKeys.h"

#include <string_view>

#include "template/CloseMatches.h"
#include "template/JsonLimits.h"
#include "template/JsonText.h"
#include "template/LayerTypes.h"
#include "template/MessageText.h"
#include "template/Normalize.h"

namespace Tarquell {
namespace {

using Value = rapidjson::Value;

std::string_view keyOf(const Value& name) { return {name.GetString(), name.GetStringLength()}; }

// Every text block reads these, though not every block's defaults list them.
constexpr std::string_view kTextBlockKeys[] = {"fontWeight", "hAlign", "vAlign"};

constexpr std::size_t kSuggestedKeys = 100;

// Text blocks are recognised by a `fontFamily` key in their defaults, so every such object also
// accepts the keys of kTextBlockKeys.
bool isTextBlock(const Value& defaults) { return defaults.HasMember("fontFamily"); }

// What the entries of "fonts" and "datasets" may hold; null: nothing under them is checked
// (a dataset schema names the user's own fields).
constexpr std::string_view kFontEntryKeys = R"({"family":null,"path":null,"weight":null,"style":null})";
// Null values are not objects, so walk never descends beneath these keys.
constexpr std::string_view kDatasetEntryKeys = R"({"name":null,"schema":null,"missing":null})";

// The keys `config` may hold: each kind takes the keys of the objects it gives defaults to.
rapidjson::Document configKeys(const DefaultDocuments& d) {
  using Id = DefaultDocumentId;
  // The result mirrors the shape of `config`: one member per kind, plus `layer` holding `scatter`
  // and `histogram`, each with `style`, `stats` and `config`. `text` takes the figure title's
  // keys, and `axis` shares the x axis's keys. Only those two layer types are listed, so any other
  // `config.layer.<type>` is reported as unknown.
  rapidjson::Document config(rapidjson::kObjectType);
  JsonAllocator& a = config.GetAllocator();
  const auto add = [&](Value& object, const char* key, const Value& known) {
    object.AddMember(Value(key, a), Value(known, a), a);
  };
  const Value& panel = d[Id::panel];
  const Value& figure = d[Id::master]["figure"];
  add(config, "axis", panel["xAxis"]);
  add(config, "axisX", panel["xAxis"]);
  add(config, "axisY", panel["yAxis"]);
  add(config, "text", figure["title"]);
  add(config, "title", figure["title"]);
  add(config, "panel", panel);
  add(config, "legend", d[Id::legend]);
  add(config, "legendElement", d[Id::legendElement]);
  add(config, "figure", figure);
  Value layer(rapidjson::kObjectType);
  for (const bool scatter : {true, false}) {
    Value parts(rapidjson::kObjectType);
    add(parts, "style", d[scatter ? Id::scatterStyle : Id::histogramStyle]);
    add(parts, "stats", d[scatter ? Id::scatterStats : Id::histogramStats]);
    add(parts, "config", d[scatter ? Id::scatterConfig : Id::histogramConfig]);
    layer.AddMember(Value(scatter ? "scatter" : "histogram", a), parts, a);
  }
  config.AddMember("layer", layer, a);
  return config;
}

struct KnownKeys {
  DefaultDocuments defaults = parseDefaultDocuments();
  rapidjson::Document config = configKeys(defaults);
  rapidjson::Document fontEntry = parseJson(kFontEntryKeys, JsonSource{"findUnknownKeys", "font entry keys", false});
  rapidjson::Document datasetEntry =
      parseJson(kDatasetEntryKeys, JsonSource{"findUnknownKeys", "dataset entry keys", false});
};

// Parsed once; only ever read afterwards, so threads may share them.
const KnownKeys& sharedKnownKeys() {
  // A function-local static is initialised exactly once, even when several threads reach it at the
  // same time.
  static const KnownKeys known;
  return known;
}

class Walker {
 public:
  Walker() : known_(sharedKnownKeys()), defaults_(known_.defaults) {}

  std::vector<std::string> run(const Value& root) {
    // A non-object root, or one past the JSON depth limit, yields no messages. The walk recurses
    // once per nesting level, so the depth check must come first.
    if (root.IsObject() && !exceedsJsonDepth(root)) walk(root, defaults_[DefaultDocumentId::master], "", nullptr);
    return std::move(found_);
  }

 private:
  // `layer` is set while walking a layer: its mapping, style, stats and config follow its type.
  void walk(const Value& object, const Value& defaults, const std::string& path, const Value* layer) {
    for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it) {
      const std::string_view key = keyOf(it->name);
      if (path.empty() && key == "$schema") continue;
      const std::string at = path.empty() ? std::string(key) : path + "." + std::string(key);
      // Only the root's `config` is swapped for the built schema; a nested key named `config` (as
      // in a layer) takes its defaults as usual.
      const Value* known = path.empty() && key == "config" ? &known_.config : knownValue(defaults, key, layer);
      if (known == nullptr) {
        if (!isKnownTextKey(defaults, key)) report(at, key, defaults);
        continue;
      }
      const Value& value = it->value;
      // A key whose default is not an object is not checked beneath, unless its value is an array
      // under a list key. Example: an object at `figure.title` recurses into the title defaults
      // and gives paths such as "figure.title.fontSize".
      if (known->IsObject() && value.IsObject()) {
        walk(value, *known, at, nullptr);
      } else if (value.IsArray()) {
        walkArray(value, key, at);
      }
    }
  }

  void walkArray(const Value& array, std::string_view key, const std::string& at) {
    const Value* element = nullptr;
    if (key == "legends") element = &defaults_[DefaultDocumentId::legend];
    if (key == "legendElements") element = &defaults_[DefaultDocumentId::legendElement];
    if (key == "panels") element = &defaults_[DefaultDocumentId::panel];
    if (key == "layers") element = &defaults_[DefaultDocumentId::layer];
    if (key == "fonts") element = &known_.fontEntry;
    if (key == "datasets") element = &known_.datasetEntry;
    if (element == nullptr) return;
    for (rapidjson::SizeType i = 0; i < array.Size(); ++i) {
      if (!array[i].IsObject()) continue;
      // Indices go into the path, as in "panels[2].xAxis", and non-object entries are skipped.
      // Only `layers` entries pass themselves on, so their parts can follow their type.
      walk(array[i], *element, at + "[" + std::to_string(i) + "]", key == "layers" ? &array[i] : nullptr);
    }
  }

  const Value* knownValue(const Value& defaults, std::string_view key, const Value* layer) const {
    // The layer check comes before the lookup, so on a layer these four keys never fall back to
    // the generic layer defaults.
    if (layer != nullptr && (key == "mapping" || key == "style" || key == "stats" || key == "config")) {
      return layerPart(*layer, key);
    }
    const auto it = defaults.FindMember(Value(rapidjson::StringRef(key.data(), key.size())));
    return it == defaults.MemberEnd() ? nullptr : &it->value;
  }

  // The defaults of a layer part for the layer's type; an unknown type is the compiler's error.
  const Value* layerPart(const Value& layer, std::string_view part) const {
    static const Value kUnchecked;  // null: nothing under it is checked
    const auto type = layer.FindMember("type");
    // A layer without `type` is checked as scatter. A non-string or unrecognised type gets the
    // null schema, which checks nothing beneath it.
    std::string_view typeText = "scatter";
    if (type != layer.MemberEnd()) {
      if (!type->value.IsString()) return &kUnchecked;
      typeText = keyOf(type->value);
    }
    const LayerTypeRow* row = findLayerType(typeText);
    if (row == nullptr) return &kUnchecked;
    return &defaults_[layerPartDocument(*row, part)];
  }

  static bool isKnownTextKey(const Value& defaults, std::string_view key) {
    if (!isTextBlock(defaults)) return false;
    for (std::string_view known : kTextBlockKeys) {
      if (key == known) return true;
    }
    return false;
  }

  void report(const std::string& at, std::string_view key, const Value& defaults) {
    // Only the first few are ever shown; the rest are counted, without the cost of suggestions.
    if (found_.size() >= kSuggestedKeys) {
      found_.push_back("unknown template key " + quotedForMessage(at));
      return;
    }
    std::vector<std::string> names;
    for (auto it = defaults.MemberBegin(); it != defaults.MemberEnd(); ++it) names.emplace_back(keyOf(it->name));
    // The implicit text keys are added only when the defaults do not already list them, so no
    // candidate is offered twice.
    if (isTextBlock(defaults)) {
      for (std::string_view extra : kTextBlockKeys) {
        if (!defaults.HasMember(Value(rapidjson::StringRef(extra.data(), extra.size())))) names.emplace_back(extra);
      }
    }
    found_.push_back("unknown template key " + quotedForMessage(at) + didYouMean(key, names));
  }

  const KnownKeys& known_;
  const DefaultDocuments& defaults_;
  std::vector<std::string> found_;
};

}  // namespace

std::vector<std::string> findUnknownKeys(const rapidjson::Value& templateRoot) { return Walker().run(templateRoot); }

}  // namespace Tarquell
