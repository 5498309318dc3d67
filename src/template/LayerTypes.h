#pragma once
// The layer types a template may name, and the default documents of each type's four parts.
// Every stage finds a layer's type here once and then dispatches through its own table,
// indexed by LayerKind; adding a type adds one row here and one entry per stage.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "template/DefaultDocuments.h"

namespace Tarquell {

enum class LayerKind : std::uint8_t {
  scatter = 0, histogram = 1, line = 2, area = 3, rule = 4, text = 5, heatmap = 6
};

struct LayerTypeRow {
  LayerKind kind;
  std::string_view name;  // the template's "type" text, matched byte for byte
  DefaultDocumentId mapping;
  DefaultDocumentId style;
  DefaultDocumentId stats;
  DefaultDocumentId config;
};

// Indexed by LayerKind. A layer without a "type" is a scatter layer (the first row).
inline constexpr std::array<LayerTypeRow, 7> kLayerTypes = {{
    {LayerKind::scatter, "scatter", DefaultDocumentId::scatterMapping, DefaultDocumentId::scatterStyle,
     DefaultDocumentId::scatterStats, DefaultDocumentId::scatterConfig},
    {LayerKind::histogram, "histogram", DefaultDocumentId::histogramMapping, DefaultDocumentId::histogramStyle,
     DefaultDocumentId::histogramStats, DefaultDocumentId::histogramConfig},
    {LayerKind::line, "line", DefaultDocumentId::lineMapping, DefaultDocumentId::lineStyle, DefaultDocumentId::lineStats,
     DefaultDocumentId::lineConfig},
    {LayerKind::area, "area", DefaultDocumentId::areaMapping, DefaultDocumentId::areaStyle, DefaultDocumentId::areaStats,
     DefaultDocumentId::areaConfig},
    {LayerKind::rule, "rule", DefaultDocumentId::ruleMapping, DefaultDocumentId::ruleStyle, DefaultDocumentId::ruleStats,
     DefaultDocumentId::ruleConfig},
    {LayerKind::text, "text", DefaultDocumentId::textMapping, DefaultDocumentId::textStyle, DefaultDocumentId::textStats,
     DefaultDocumentId::textConfig},
    {LayerKind::heatmap, "heatmap", DefaultDocumentId::heatmapMapping, DefaultDocumentId::heatmapStyle,
     DefaultDocumentId::heatmapStats, DefaultDocumentId::heatmapConfig},
}};

inline constexpr std::size_t kLayerKindCount = kLayerTypes.size();

constexpr bool layerTypesIndexedByKind() {
  for (std::size_t i = 0; i < kLayerKindCount; ++i) {
    if (static_cast<std::size_t>(kLayerTypes[i].kind) != i) return false;
  }
  return true;
}
static_assert(layerTypesIndexedByKind());

// The row whose name is exactly `name`, or nullptr.
constexpr const LayerTypeRow* findLayerType(std::string_view name) {
  for (const LayerTypeRow& row : kLayerTypes) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

// The default document of a layer part ("mapping", "style", "stats" or "config").
constexpr DefaultDocumentId layerPartDocument(const LayerTypeRow& row, std::string_view part) {
  if (part == "mapping") return row.mapping;
  if (part == "style") return row.style;
  if (part == "stats") return row.stats;
  return row.config;
}

}  // namespace Tarquell
