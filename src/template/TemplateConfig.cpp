/*
 * Spreads the style kinds of a template's config over a copy of the template. The theme's config
 * is copied first and the template's own "config" is merged over it. Each kind found there is then
 * laid beneath the figure, its title, the legends and their elements, the panels, their axes and
 * their layers, so values already in the template win. The Kinds pointers point into the local
 * config, which is not changed after they are taken.
 */
#include "template/TemplateConfig.h"

#include <initializer_list>

#include "template/JsonText.h"
#include "template/Normalize.h"

namespace Tarquell {
namespace {

using Value = rapidjson::Value;

// The ten kind names, in the same order as the fields of Kinds.
constexpr std::string_view kKinds[] = {"axis",  "axisX",  "axisY",         "text",  "title",
                                       "panel", "legend", "legendElement", "layer", "figure"};

// Returns null unless `object` is an object holding `key` with an object value; the first member
// with that key decides.
const Value* objectMember(const Value* object, std::string_view key) {
  if (object == nullptr || !object->IsObject()) return nullptr;
  const auto it = object->FindMember(Value(rapidjson::StringRef(key.data(), key.size())));
  return it != object->MemberEnd() && it->value.IsObject() ? &it->value : nullptr;
}

// The member `key` of `object`, added as an empty object when absent; null when `object` is not an
// object or the member is of another type (the compiler reports that at its own path).
Value* objectSlot(Value& object, const char* key, JsonAllocator& allocator) {
  if (!object.IsObject()) return nullptr;
  if (Value* found = findMemberValue(object, key)) return found->IsObject() ? found : nullptr;
  object.AddMember(Value(key, allocator), Value(rapidjson::kObjectType), allocator);
  return &(object.MemberEnd() - 1)->value;
}

// `object` rebuilt as `bases` (lowest first) with its own values merged over them.
void underlay(Value* object, std::initializer_list<const Value*> bases, JsonAllocator& allocator) {
  if (object == nullptr || !object->IsObject()) return;
  bool any = false;
  for (const Value* base : bases) any = any || base != nullptr;
  // With nothing to lay beneath it, the object is left as it is and keeps its member order.
  if (!any) return;
  Value result(rapidjson::kObjectType);
  for (const Value* base : bases) {
    if (base != nullptr) mergeObjects(result, *base, allocator);
  }
  // Bases go first and the object's own values last, so the object's values win: bases
  // {"color":"red","size":2} under {"size":3} give {"color":"red","size":3}.
  mergeObjects(result, *object, allocator);
  *object = std::move(result);
}

// {"<key>": text, ...}: the `text` kind placed at the text blocks of an object.
Value textAt(const Value* text, std::initializer_list<const char*> keys, JsonAllocator& allocator) {
  Value wrapper(rapidjson::kObjectType);
  if (text == nullptr) return wrapper;
  for (const char* key : keys) wrapper.AddMember(Value(key, allocator), Value(*text, allocator), allocator);
  return wrapper;
}

// An empty wrapper means there is no text kind, and returning null makes underlay skip it.
const Value* orNull(const Value& wrapper) { return wrapper.MemberCount() > 0 ? &wrapper : nullptr; }

// The members of the `text` kind that a text layer's style shares with text blocks: the font and
// its colour (its other keys place the labels and belong to the layer alone).
Value textLayerFont(const Value* text, JsonAllocator& allocator) {
  Value font(rapidjson::kObjectType);
  if (text == nullptr) return font;
  for (const char* key : {"fontFamily", "fontSize", "fontWeight", "fontStyle", "color"}) {
    if (const auto it = text->FindMember(key); it != text->MemberEnd()) {
      font.AddMember(Value(key, allocator), Value(it->value, allocator), allocator);
    }
  }
  return font;
}

struct Kinds {
  const Value *axis, *axisX, *axisY, *text, *title, *panel, *legend, *legendElement, *layer, *figure;
};

void applyToLegends(Value& figure, const Kinds& k, JsonAllocator& allocator) {
  Value* legends = findMemberValue(figure, "legends");
  if (legends == nullptr || !legends->IsArray()) return;
  const Value labelText = textAt(k.text, {"label"}, allocator);
  const Value tickLabelText = textAt(k.text, {"tickLabel"}, allocator);
  for (Value& legend : legends->GetArray()) {
    underlay(&legend, {k.legend}, allocator);
    // A colour bar's tick labels are text like any other.
    if (k.text && legend.IsObject()) underlay(objectSlot(legend, "colorBar", allocator), {orNull(tickLabelText)}, allocator);
    Value* elements = legend.IsObject() ? findMemberValue(legend, "legendElements") : nullptr;
    if (elements == nullptr || !elements->IsArray()) continue;
    // Label text lies lowest, so legendElement settings override the text kind.
    for (Value& element : elements->GetArray()) underlay(&element, {orNull(labelText), k.legendElement}, allocator);
  }
}

// The style, stats and config blocks of `layer.<type>`; a text layer's style also gets the font of
// the `text` kind beneath its own.
Value layerBase(const Value& layer, const Kinds& k, JsonAllocator& allocator) {
  Value base(rapidjson::kObjectType);
  std::string_view type = "scatter";
  // findMemberValue only reads through a const view, so the cast changes nothing. A layer with no
  // type is treated as scatter.
  if (const Value* t = layer.IsObject() ? findMemberValue(const_cast<Value&>(layer), "type") : nullptr) {
    // A non-string type gets no base, so the layer is left as it is.
    if (!t->IsString()) return base;
    type = std::string_view(t->GetString(), t->GetStringLength());
  }
  const Value* forType = objectMember(k.layer, type);
  // Example: with text {"fontSize":12,"anchor":"start"} and layer.text.style {"fontSize":10}, the
  // style base is {"fontSize":10}, and anchor stays out.
  if (type == "text" && k.text != nullptr) {
    Value style = textLayerFont(k.text, allocator);
    if (const Value* own = objectMember(forType, "style")) mergeObjects(style, *own, allocator);
    if (style.MemberCount() > 0) base.AddMember("style", std::move(style), allocator);
  }
  if (forType == nullptr) return base;
  for (const char* part : {"style", "stats", "config"}) {
    // A text layer's style built above already holds layer.text.style, so it is not copied a
    // second time.
    if (base.HasMember(part)) continue;
    if (const Value* v = objectMember(forType, part)) base.AddMember(Value(part, allocator), Value(*v, allocator), allocator);
  }
  return base;
}

void applyToPanels(Value& root, const Kinds& k, JsonAllocator& allocator) {
  // When no panel-related kind is set, the panels are not touched, not even created.
  if (!k.panel && !k.axis && !k.axisX && !k.axisY && !k.text && !k.layer) return;
  Value* panels = findMemberValue(root, "panels");
  if (panels == nullptr) {
    root.AddMember("panels", Value(rapidjson::kArrayType), allocator);
    panels = &(root.MemberEnd() - 1)->value;
  }
  if (!panels->IsArray()) return;
  // An empty panels array gets one empty panel so the kinds have somewhere to land.
  if (panels->Empty()) panels->PushBack(Value(rapidjson::kObjectType), allocator);

  const Value panelText = textAt(k.text, {"title"}, allocator);
  const Value axisText = textAt(k.text, {"title", "tickLabel"}, allocator);
  for (Value& panel : panels->GetArray()) {
    if (!panel.IsObject()) continue;
    underlay(&panel, {orNull(panelText), k.panel}, allocator);
    for (const char* key : {"xAxis", "yAxis", "xSecondary", "ySecondary"}) {
      const bool isX = key[0] == 'x';
      // An axis is skipped, and so not created, when neither axis, the kind for its own direction,
      // nor text is set.
      if (!k.axis && !(isX ? k.axisX : k.axisY) && !k.text) continue;
      // From lowest to highest the layers are text, axis, then axisX or axisY; objectSlot creates
      // a missing axis.
      underlay(objectSlot(panel, key, allocator), {orNull(axisText), k.axis, isX ? k.axisX : k.axisY}, allocator);
    }
    Value* layers = findMemberValue(panel, "layers");
    if ((k.layer == nullptr && k.text == nullptr) || layers == nullptr || !layers->IsArray()) continue;
    for (Value& layer : layers->GetArray()) {
      // mapping is never part of the base; only style, stats and config come from layer.<type>.
      const Value base = layerBase(layer, k, allocator);
      underlay(&layer, {orNull(base)}, allocator);
    }
  }
}

}  // namespace

std::span<const std::string_view> configKinds() { return kKinds; }

bool usesTemplateConfig(const Value& root) {
  // Either member counts, whatever its type.
  return root.IsObject() && (root.HasMember("theme") || root.HasMember("config"));
}

rapidjson::Document applyTemplateConfig(const Value& root, const Value& themeConfig) {
  rapidjson::Document out;
  JsonAllocator& allocator = out.GetAllocator();
  out.CopyFrom(root, allocator);
  // A non-object root is returned as its copy, with no config applied.
  if (!out.IsObject()) return out;

  Value config(rapidjson::kObjectType);
  if (themeConfig.IsObject()) config.CopyFrom(themeConfig, allocator);
  // The template's own config overrides the theme's, key by key.
  if (const Value* own = objectMember(&root, "config")) mergeObjects(config, *own, allocator);
  const Kinds k{objectMember(&config, "axis"),   objectMember(&config, "axisX"),  objectMember(&config, "axisY"),
                objectMember(&config, "text"),   objectMember(&config, "title"),  objectMember(&config, "panel"),
                objectMember(&config, "legend"), objectMember(&config, "legendElement"),
                objectMember(&config, "layer"),  objectMember(&config, "figure")};

  // Each of these kinds needs the figure. objectSlot creates it when it is absent and skips a
  // figure that is not an object.
  if (k.figure || k.text || k.title || k.legend || k.legendElement) {
    if (Value* figure = objectSlot(out, "figure", allocator)) {
      underlay(figure, {k.figure}, allocator);
      // Title settings lie on top of text settings.
      if (k.text || k.title) underlay(objectSlot(*figure, "title", allocator), {k.text, k.title}, allocator);
      applyToLegends(*figure, k, allocator);
    }
  }
  applyToPanels(out, k, allocator);
  return out;
}

}  // namespace Tarquell
