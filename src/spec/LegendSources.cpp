/*
 * Expands legends whose "from" names a layer into generated legend elements, working on raw JSON
 * before compilation. usesLegendSources decides whether any expansion is needed.
 * expandLegendSources copies the template, finds each source layer by id in layerSource across all
 * panels, builds its elements with elementsOf, and puts the legend's hand-written elements after
 * them. Missing layer keys fall back to a default-constructed LayerSpec, so generated colours and
 * shapes match what the compiler would give.
 */
#include "spec/LegendSources.h"

#include <string>
#include <string_view>

#include "spec/PlotSpec.h"
#include "spec/TemplateReaders.h"
#include "template/JsonText.h"
#include "template/MessageText.h"

namespace Tarquell {
namespace {

using Value = rapidjson::Value;

// The defaults the compiler gives a layer that leaves these keys out.
const LayerSpec& layerDefaults() {
  // Built once on first use and shared by every lookup.
  static const LayerSpec defaults;
  return defaults;
}

// Accepts null and non-objects and returns null for them, so chains such as member(member(&root,
// "figure"), "legends") stop quietly at the first missing level.
const Value* member(const Value* object, const char* key) {
  if (object == nullptr || !object->IsObject()) return nullptr;
  const auto it = object->FindMember(key);
  return it == object->MemberEnd() ? nullptr : &it->value;
}

// Any non-string value, such as a numeric id, gives the fallback.
std::string_view stringOr(const Value* v, std::string_view fallback) {
  return v != nullptr && v->IsString() ? std::string_view(v->GetString(), v->GetStringLength()) : fallback;
}

// Returns the first match in panel, then layer, order. A layer with no id is compared as the
// default id "layer_1".
const Value* layerWithId(const Value& root, std::string_view id) {
  const Value* panels = member(&root, "panels");
  if (panels == nullptr || !panels->IsArray()) return nullptr;
  for (const Value& panel : panels->GetArray()) {
    const Value* layers = member(&panel, "layers");
    if (layers == nullptr || !layers->IsArray()) continue;
    for (const Value& layer : layers->GetArray()) {
      if (layer.IsObject() && stringOr(member(&layer, "id"), layerDefaults().id) == id) return &layer;
    }
  }
  return nullptr;
}

// Copies the characters into the given allocator, so the new value does not point into the source
// document.
Value text(std::string_view s, JsonAllocator& a) { return Value(s.data(), static_cast<rapidjson::SizeType>(s.size()), a); }

Value element(std::string_view id, std::string_view label, std::string_view color, std::string_view shape,
              JsonAllocator& a) {
  Value e(rapidjson::kObjectType);
  e.AddMember("id", text(id, a), a);
  Value l(rapidjson::kObjectType);
  l.AddMember("text", text(label, a), a);
  e.AddMember("label", l, a);
  e.AddMember("iconShape", text(shape, a), a);
  e.AddMember("iconColor", text(color, a), a);
  return e;
}

Value stringList(const Value* v, JsonAllocator& a) {
  Value out(rapidjson::kArrayType);
  // A deep copy. A missing or non-array value gives an empty array.
  if (v != nullptr && v->IsArray()) out.CopyFrom(*v, a);
  return out;
}

// Where a layer type keeps its colour categories, and how its marks show in a legend.
struct SourceKind {
  // An empty channel (rule or text layers) means there are no colour categories to read.
  const char* channel = "color";               // member of "mapping" holding the field
  const char* mappingKey = "colorMapping-scatter";
  std::string_view colorKey = "fillColor";     // style member giving the one colour
  std::string_view defaultColor;
  std::string_view shape;                      // empty: the scatter layer's marker shape
};

// A missing or unrecognised type falls through to the scatter kind. Heatmaps throw because their
// colours are continuous.
SourceKind sourceKindOf(std::string_view type, std::string_view path, std::string_view id) {
  const LayerSpec& d = layerDefaults();
  if (type == "histogram") return {"color", "colorMapping-histogram", "fillColor", d.histogramStyle.fillColor, "square"};
  if (type == "line") return {"series", "colorMapping-line", "strokeColor", d.line.strokeColor, "line"};
  if (type == "area") return {"series", "colorMapping-area", "fillColor", d.area.fillColor, "swatch"};
  if (type == "rule") return {"", "", "strokeColor", d.rule.strokeColor, "line"};
  if (type == "text") return {"", "", "color", d.text.style.color, "swatch"};
  if (type == "heatmap") {
    throwCompileError("legend source " + quotedForMessage(id) +
                      " is a heatmap layer, whose colours a colorBar legend shows, at '" + std::string(path) + "'");
  }
  return {"color", "colorMapping-scatter", "fillColor", d.scatterStyle.fillColor, ""};
}

// The generated elements of one layer.
Value elementsOf(const Value& layer, std::string_view path, JsonAllocator& a) {
  const std::string_view id = stringOr(member(&layer, "id"), layerDefaults().id);
  const SourceKind kind = sourceKindOf(stringOr(member(&layer, "type"), "scatter"), path, id);
  const Value* style = member(&layer, "style");
  // The key is copied into a std::string only to get a null-terminated char pointer for member.
  const std::string_view fill = stringOr(member(style, std::string(kind.colorKey).c_str()), kind.defaultColor);
  // Markers show as their shape, bars as square swatches, lines as line samples in their width and dash.
  const std::string_view shape =
      kind.shape.empty() ? stringOr(member(style, "markerShape"), layerDefaults().scatterStyle.markerShape) : kind.shape;
  // Only line samples carry a width and dash. A non-numeric strokeWidth or a non-array dash is
  // left off the element.
  const auto finish = [&](Value e) {
    if (shape == "line") {
      const Value* width = member(style, "strokeWidth");
      if (width != nullptr && width->IsNumber()) e.AddMember("iconLineWidth", Value(*width, a), a);
      if (const Value* dash = member(style, "dash"); dash != nullptr && dash->IsArray()) {
        e.AddMember("iconDash", stringList(dash, a), a);
      }
    }
    return e;
  };
  // Each lookup is null-tolerant, so a missing mapping or channel leads to byCategory being false.
  const Value* channel = *kind.channel ? member(member(&layer, "mapping"), kind.channel) : nullptr;
  const Value* mapping = *kind.mappingKey ? member(channel, kind.mappingKey) : nullptr;
  const Value* categories = member(mapping, "categories");
  const Value* values = member(mapping, "values");
  // Categories are used only with a non-empty field, a non-empty categories array and a mapping
  // type without "contiguous" (absent counts as "bins"). A "contiguous" mapping gives one element
  // for the whole layer.
  const bool byCategory = !stringOr(member(channel, "field"), "").empty() && categories != nullptr &&
                          categories->IsArray() && !categories->Empty() &&
                          stringOr(member(mapping, "type"), "bins").find("contiguous") == std::string_view::npos;
  Value out(rapidjson::kArrayType);
  if (!byCategory) {
    // The layer's id serves as both the element id and its label.
    out.PushBack(finish(element(id, id, fill, shape, a)), a);
    return out;
  }
  for (rapidjson::SizeType k = 0; k < categories->Size(); ++k) {
    // A non-string category becomes empty text.
    const std::string_view category = stringOr(&(*categories)[k], "");
    // When there are fewer colours than categories, the layer colour fills in. With 3 categories
    // and 2 values, the third element gets fill.
    const Value* v = values != nullptr && values->IsArray() && k < values->Size() ? &(*values)[k] : nullptr;
    out.PushBack(finish(element(category, category, stringOr(v, fill), shape, a)), a);
  }
  return out;
}

}  // namespace

// Only the presence of "from" counts, even if it is empty or not a string; expandLegendSources
// checks its type.
bool usesLegendSources(const Value& root) {
  const Value* legends = member(member(&root, "figure"), "legends");
  if (legends == nullptr || !legends->IsArray()) return false;
  for (const Value& legend : legends->GetArray()) {
    if (member(&legend, "from") != nullptr) return true;
  }
  return false;
}

rapidjson::Document expandLegendSources(const Value& root, const Value& layerSource) {
  rapidjson::Document out;
  JsonAllocator& a = out.GetAllocator();
  out.CopyFrom(root, a);
  // Dereferenced without checks, so this needs figure.legends to exist as an array, which a true
  // usesLegendSources result guarantees.
  Value* legends = findMemberValue(*findMemberValue(out, "figure"), "legends");
  for (rapidjson::SizeType i = 0; i < legends->Size(); ++i) {
    Value& legend = (*legends)[i];
    const Value* from = member(&legend, "from");
    if (from == nullptr) continue;
    // Used in every error about this legend.
    const std::string path = "figure.legends[" + std::to_string(i) + "].from";
    if (!from->IsString()) throwAtPath(path, "must be a string");
    const std::string_view id(from->GetString(), from->GetStringLength());
    if (id.empty()) continue;  // no source: the hand-written elements alone
    const Value* layer = layerWithId(layerSource, id);
    if (layer == nullptr) throwCompileError("legend source " + quotedForMessage(id) + " names no layer at '" + path + "'");
    // Built in out's allocator, so the new elements belong to the returned document.
    Value elements = elementsOf(*layer, path, a);
    if (Value* own = findMemberValue(legend, "legendElements"); own != nullptr && own->IsArray()) {
      // Hand-written elements are deep-copied after the generated ones, keeping generated elements
      // first.
      for (Value& e : own->GetArray()) elements.PushBack(Value(e, a), a);
    }
    // Replaces an existing legendElements member, or adds one when absent.
    if (Value* own = findMemberValue(legend, "legendElements")) {
      *own = std::move(elements);
    } else {
      legend.AddMember("legendElements", elements, a);
    }
  }
  return out;
}

}  // namespace Tarquell
