/*
 * Reads a heatmap layer's mapping, style and config blocks, along with the shared continuous
 * colour-scale keys, into a LayerSpec. Each block and key is read only when present; otherwise the
 * target's existing value stays.
 */
#include <optional>
#include <string>

#include "spec/LayerBlocks.h"

namespace Tarquell {

void readColorScale(const TemplateNode& node, ColorScaleSpec& target) {
  readEnum(node, "scheme", target.scheme, parseColorScheme);
  readEnum(node, "scale", target.scale, parseColorScaleKind);
  readBool(node, "reverse", target.reverse);
  // readOptionalNumber works on a float, but midpoint is a double. The current midpoint is
  // narrowed into a float temporary, so a reader that leaves it untouched gives the old value
  // back. That value then carries float precision: 0.1 returns as 0.100000001490116.
  std::optional<float> midpoint;
  if (target.midpoint) midpoint = static_cast<float>(*target.midpoint);
  readOptionalNumber(node, "midpoint", midpoint);
  // Cleared first so that a midpoint the reader removed stays removed.
  target.midpoint.reset();
  if (midpoint) target.midpoint = *midpoint;
  readNumberList(node, "domain", target.domain);
}

void compileHeatmapBlocks(const TemplateNode& layer, LayerSpec& target) {
  if (auto m = readObject(layer, "mapping")) {
    HeatmapMapping& mapping = target.heatmapMapping;
    readFieldName(*m, "x", mapping.x.field);
    readFieldName(*m, "y", mapping.y.field);
    readFieldName(*m, "value", mapping.value.field);
  }
  if (auto s = readObject(layer, "style")) {
    readColorScale(*s, target.heatmapStyle.color);
    readString(*s, "missingColor", target.heatmapStyle.missingColor);
  }
  if (auto c = readObject(layer, "config")) {
    HeatmapConfig& config = target.heatmapConfig;
    // Read as unsigned 32-bit counts.
    readUint32(*c, "binCountX", config.binCountX);
    readUint32(*c, "binCountY", config.binCountY);
    readString(*c, "aggregate", config.aggregate);
  }
}

}  // namespace Tarquell
