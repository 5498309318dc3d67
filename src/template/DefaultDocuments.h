#pragma once
// The built-in documents that hold the default value of every template key.
#include <array>
#include <string_view>

namespace Tarquell {

enum class DefaultDocumentId {
  master,
  legend,
  legendElement,
  panel,
  layer,
  scatterMapping,
  scatterStyle,
  scatterStats,
  scatterConfig,
  histogramMapping,
  histogramStyle,
  histogramStats,
  histogramConfig,
  lineMapping,
  lineStyle,
  lineStats,
  lineConfig,
  areaMapping,
  areaStyle,
  areaStats,
  areaConfig,
  ruleMapping,
  ruleStyle,
  ruleStats,
  ruleConfig,
  textMapping,
  textStyle,
  textStats,
  textConfig,
  heatmapMapping,
  heatmapStyle,
  heatmapStats,
  heatmapConfig,
};

inline constexpr std::size_t kDefaultDocumentCount = 33;

struct DefaultDocumentText {
  DefaultDocumentId id;
  std::string_view label;  // names the document in messages, e.g. "normalizeTemplate: master defaults"
  std::string_view json;   // key order and literal forms (2.0 vs 2) are part of the output
};

const DefaultDocumentText& defaultDocument(DefaultDocumentId id);

// The order in which normalizeTemplate parses them.
const std::array<DefaultDocumentId, kDefaultDocumentCount>& defaultDocumentParseOrder();

}  // namespace Tarquell
