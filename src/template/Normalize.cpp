/*
 * Builds a complete template. The master defaults are copied into a new document and the template
 * is deep-merged over them. Then figure.legends, each legend's legendElements, panels and each
 * panel's layers are completed element by element against their default documents, and each
 * layer's four parts against its type's documents. All merging goes through mergeInto, which
 * merges objects member by member into the first target member with the same key and replaces
 * anything else. Every value stays in the result's pool, so replaced values are left behind there.
 */
#include "template/Normalize.h"

#include <stdexcept>
#include <string>
#include <unordered_map>

#include "template/JsonLimits.h"
#include "template/JsonText.h"
#include "template/LayerTypes.h"
#include "template/MessageText.h"

namespace Tarquell {
namespace {

using Value = rapidjson::Value;

// Above this many source members a key index replaces the linear member search, so that
// merging a huge object stays linear instead of quadratic.
constexpr rapidjson::SizeType kIndexedMergeThreshold = 32;

std::string_view keyOf(const Value& name) { return {name.GetString(), name.GetStringLength()}; }

void mergeInto(Value& target, const Value& source, JsonAllocator& allocator);

// Two objects merge recursively. In any other pairing the source wins: a source array replaces a
// target array whole rather than being merged element by element.
void mergeMember(Value& targetValue, const Value& sourceValue, JsonAllocator& allocator) {
  if (targetValue.IsObject() && sourceValue.IsObject()) {
    mergeInto(targetValue, sourceValue, allocator);
  } else {
    targetValue.CopyFrom(sourceValue, allocator);
  }
}

void appendMemberCopy(Value& target, const Value::Member& member, JsonAllocator& allocator) {
  Value name(member.name, allocator);
  Value value(member.value, allocator);
  target.AddMember(name, value, allocator);
}

// Gives the same result as the linear loop in mergeInto. Each key maps to its first target member,
// so a key repeated in the source merges into one member, with later values winning for scalars.
void mergeIndexed(Value& target, const Value& source, JsonAllocator& allocator) {
  // Indices, not pointers: appending members may move the member array.
  std::unordered_map<std::string, rapidjson::SizeType> firstIndex;
  firstIndex.reserve(target.MemberCount() + source.MemberCount());
  for (rapidjson::SizeType i = 0; i < target.MemberCount(); ++i) {
    firstIndex.emplace(std::string(keyOf((target.MemberBegin() + i)->name)), i);
  }
  for (auto it = source.MemberBegin(); it != source.MemberEnd(); ++it) {
    // target.MemberCount() before the append is the index the new member lands at, so a later
    // repeat of this key finds it.
    const auto [slot, added] = firstIndex.emplace(std::string(keyOf(it->name)), target.MemberCount());
    if (added) {
      appendMemberCopy(target, *it, allocator);
    } else {
      mergeMember((target.MemberBegin() + slot->second)->value, it->value, allocator);
    }
  }
}

void mergeInto(Value& target, const Value& source, JsonAllocator& allocator) {
  if (!target.IsObject() || !source.IsObject()) {
    target.CopyFrom(source, allocator);
    return;
  }
  // Example: a 40-member source takes the indexed path, while a 32-member one uses the linear
  // search.
  if (source.MemberCount() > kIndexedMergeThreshold) {
    mergeIndexed(target, source, allocator);
    return;
  }
  for (auto it = source.MemberBegin(); it != source.MemberEnd(); ++it) {
    if (Value* found = findMemberValue(target, it->name)) {  // the first member with an equal key
      mergeMember(*found, it->value, allocator);
    } else {
      appendMemberCopy(target, *it, allocator);
    }
  }
}

// The completion of `object` against `defaults`, in `allocator`'s pool.
Value completed(const Value& defaults, const Value& object, JsonAllocator& allocator) {
  // Defaults go in first and the object is merged over them: {"a":1,"b":2} completed with {"b":3}
  // gives {"a":1,"b":3}.
  Value result(defaults, allocator);
  mergeInto(result, object, allocator);
  return result;
}

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error("normalizeTemplate: " + what); }

std::string quoted(std::string_view text) { return quotedForMessage(text); }

// Returns null for a non-object as well as for a missing key, so one null check covers both cases.
Value* memberOf(Value& object, const char* key) {
  if (!object.IsObject()) return nullptr;
  return findMemberValue(object, key);
}

void normalizeArrayUnchecked(Value* array, const Value& defaults, const std::string& path, JsonAllocator& allocator) {
  if (array == nullptr || !array->IsArray()) fail(quoted(path) + " must be an array");
  // The added default element is also completed by the loop below, against a copy of itself.
  if (array->Empty()) array->PushBack(Value(defaults, allocator), allocator);
  for (rapidjson::SizeType k = 0; k < array->Size(); ++k) {
    Value& element = (*array)[k];
    if (!element.IsObject()) fail(quoted(path + "[" + std::to_string(k) + "]") + " must be an object");
    // The old element stays in the pool, and the completed copy takes its place.
    element = completed(defaults, element, allocator);
  }
}

}  // namespace

DefaultDocuments parseDefaultDocuments() {
  DefaultDocuments result;
  for (DefaultDocumentId id : defaultDocumentParseOrder()) {
    const DefaultDocumentText& text = defaultDocument(id);
    result.documents[static_cast<std::size_t>(id)] = parseJson(text.json, JsonSource{text.label, "JSON", false});
  }
  return result;
}

void mergeObjects(Value& target, const Value& source, JsonAllocator& allocator) {
  if (exceedsJsonDepth(source)) {
    throw std::runtime_error("mergeObjects: source is nested deeper than " + std::to_string(kMaxJsonDepth) +
                             " levels");
  }
  mergeInto(target, source, allocator);
}

void normalizeArray(Value& array, const Value& defaults, std::string_view path, JsonAllocator& allocator) {
  normalizeArrayUnchecked(&array, defaults, std::string(path), allocator);
}

void normalizeLayer(Value& layer, std::size_t panelIndex, std::size_t layerIndex, const DefaultDocuments& defaults,
                    JsonAllocator& allocator) {
  const std::string path = "panels[" + std::to_string(panelIndex) + "].layers[" + std::to_string(layerIndex) + "]";
  const Value* type = memberOf(layer, "type");
  // When this is called from normalizeTemplate, the layer was first completed against the layer
  // default document, so a type taken from there counts.
  if (type == nullptr || !type->IsString() || type->GetStringLength() == 0) {
    fail(quoted(path + ".type") + " must be a non-empty string");
  }
  const std::string_view typeText(type->GetString(), type->GetStringLength());
  const LayerTypeRow* row = findLayerType(typeText);
  // Matching is byte for byte, so "Scatter" is rejected.
  if (row == nullptr) fail("unsupported layer type " + quoted(typeText) + " at " + quoted(path + ".type"));
  for (const char* part : {"mapping", "style", "stats", "config"}) {
    Value* member = memberOf(layer, part);
    // Each part must already be an object; a missing part fails here rather than being created.
    if (member == nullptr || !member->IsObject()) fail(quoted(path + "." + part) + " must be an object");
    *member = completed(defaults[layerPartDocument(*row, part)], *member, allocator);
  }
}

rapidjson::Document normalizeTemplate(const Value& templateRoot) {
  // One bounded check here keeps every copy and merge below within the depth limit.
  if (exceedsJsonDepth(templateRoot)) {
    fail("template is nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  }
  const DefaultDocuments defaults = parseDefaultDocuments();
  // This is checked after the defaults are parsed, so a broken default document is reported first
  // even when the root is also bad.
  if (!templateRoot.IsNull() && !templateRoot.IsObject()) fail("template root must be a JSON object");

  rapidjson::Document result;
  JsonAllocator& allocator = result.GetAllocator();
  result.CopyFrom(defaults[DefaultDocumentId::master], allocator);
  // A null root leaves the master defaults as they are.
  if (templateRoot.IsObject()) mergeInto(result, templateRoot, allocator);

  Value* figure = memberOf(result, "figure");
  if (figure == nullptr || !figure->IsObject()) fail("'figure' must be an object");
  Value* legends = memberOf(*figure, "legends");
  normalizeArrayUnchecked(legends, defaults[DefaultDocumentId::legend], "figure.legends", allocator);
  // legends is non-null here because normalizeArrayUnchecked would have thrown otherwise, and
  // every element is now an object.
  for (rapidjson::SizeType i = 0; i < legends->Size(); ++i) {
    normalizeArrayUnchecked(memberOf((*legends)[i], "legendElements"), defaults[DefaultDocumentId::legendElement],
                            "figure.legends[" + std::to_string(i) + "].legendElements", allocator);
  }

  Value* panels = memberOf(result, "panels");
  normalizeArrayUnchecked(panels, defaults[DefaultDocumentId::panel], "panels", allocator);
  // Each panel is completed before its layers are looked up, so the layers may come from the panel
  // default.
  for (rapidjson::SizeType i = 0; i < panels->Size(); ++i) {
    Value* layers = memberOf((*panels)[i], "layers");
    normalizeArrayUnchecked(layers, defaults[DefaultDocumentId::layer], "panels[" + std::to_string(i) + "].layers",
                            allocator);
    for (rapidjson::SizeType j = 0; j < layers->Size(); ++j) normalizeLayer((*layers)[j], i, j, defaults, allocator);
  }
  return result;
}

}  // namespace Tarquell
