/*
 * Compiles one element of a panel's "layers" into a LayerSpec. It reads the keys that every layer
 * type shares, then looks up the "type" text and hands the node to the block compiler that
 * kBlockCompilers holds for that type's kind. The block compilers of the individual types share
 * the readers here for field names, color mappings and series mappings. A node that is not an
 * object, or whose type has no table row, stops compilation with an error that names the path.
 */
#include <string>

#include "spec/CompileParts.h"
#include "spec/LayerBlocks.h"
#include "spec/TemplateEnumParsers.h"
#include "template/MessageText.h"

namespace Tarquell {

namespace {

using BlockCompiler = void (*)(const TemplateNode& layer, LayerSpec& target);

// Indexed by LayerKind.
constexpr BlockCompiler kBlockCompilers[kLayerKindCount] = {
    compileScatterBlocks,
    compileHistogramBlocks,
    compileLineBlocks,
    compileAreaBlocks,
    compileRuleBlocks,
    compileTextBlocks,
    compileHeatmapBlocks,
};

// An absent "axisData" leaves the target untouched. When it is present, a missing side falls back
// to "primary", so {"x": "secondary"} gives x secondary and y primary. A bad role is reported at
// the path of its own key.
void readAxisData(const TemplateNode& layer, AxisData& target) {
  auto node = readObject(layer, "axisData");
  if (!node) return;
  std::string x = "primary";
  std::string y = "primary";
  readString(*node, "x", x);
  readString(*node, "y", y);
  target.x = parseAxisRoleAt(x, childPath(node->path, "x"));
  target.y = parseAxisRoleAt(y, childPath(node->path, "y"));
}

}  // namespace

void readFieldName(const TemplateNode& parent, std::string_view key, std::string& field) {
  if (auto node = readObject(parent, key)) readString(*node, "field", field);
}

void readColorMapping(const TemplateNode& parent, std::string_view key, ColorMapping& target) {
  auto node = readObject(parent, key);
  if (!node) return;
  readString(*node, "type", target.type);
  readStringList(*node, "categories", target.categories);
  readStringList(*node, "values", target.values);
  readString(*node, "minValue", target.minValue);
  readString(*node, "maxValue", target.maxValue);
  readString(*node, "scheme", target.scheme);
  readEnum(*node, "scale", target.colorScale.scale, parseColorScaleKind);
  readBool(*node, "reverse", target.colorScale.reverse);
  // The midpoint is read into an empty local first, and colorScale.midpoint is overwritten only
  // when that read yields a number.
  std::optional<float> midpoint;
  readOptionalNumber(*node, "midpoint", midpoint);
  if (midpoint) target.colorScale.midpoint = *midpoint;
  readNumberList(*node, "domain", target.colorScale.domain);
}

// The color mapping sits under mapping.series at the caller's key, so each layer type chooses the
// key name it reads.
void readSeriesMapping(const TemplateNode& mapping, std::string_view mappingKey, SeriesMapping& target) {
  auto node = readObject(mapping, "series");
  if (!node) return;
  readString(*node, "field", target.field);
  readColorMapping(*node, mappingKey, target.mapping);
}

LayerSpec compileLayer(const TemplateNode& node) {
  // A value that is not an object is rejected before any of its members is read.
  if (!node.value->IsObject()) throwAtPath(node.path, "must be an object");
  LayerSpec layer;
  readString(node, "id", layer.id);
  readString(node, "type", layer.type);
  readBool(node, "visible", layer.visible);
  readNumber(node, "opacity", layer.opacity);
  readInt32(node, "zIndex", layer.zIndex);
  readString(node, "dataset", layer.dataset);
  readAxisData(node, layer.axisData);

  // Only the blocks of the type's own parts are read; the others keep their defaults even when
  // the template holds keys for them.
  const LayerTypeRow* row = findLayerType(layer.type);
  // Only a type with a table row gets this far. The error message holds the type text as
  // appendShortened makes it.
  if (row == nullptr) {
    std::string message("unsupported layer type '");
    appendShortened(message, layer.type);
    message.append("' at '").append(childPath(node.path, "type")).append("'");
    throwCompileError(message);
  }
  // The row's kind is the index into kBlockCompilers, whose entries are listed in LayerKind order.
  kBlockCompilers[static_cast<std::size_t>(row->kind)](node, layer);
  return layer;
}

}  // namespace Tarquell
