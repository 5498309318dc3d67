#pragma once
// Each layer type reads its own blocks ("mapping", "style", "stats", "config") of a layer
// object; compileLayer picks the reader by the layer's type.
#include <string_view>

#include "spec/PlotSpec.h"
#include "spec/TemplateReaders.h"
#include "template/LayerTypes.h"

namespace Tarquell {

// Shared readers of the blocks; absent keys keep the target.
void readFieldName(const TemplateNode& parent, std::string_view key, std::string& field);
void readColorMapping(const TemplateNode& parent, std::string_view key, ColorMapping& target);
// "series": {"field": ..., "<mappingKey>": {...}}
void readSeriesMapping(const TemplateNode& mapping, std::string_view mappingKey, SeriesMapping& target);

void compileScatterBlocks(const TemplateNode& layer, LayerSpec& target);
void compileHistogramBlocks(const TemplateNode& layer, LayerSpec& target);
void compileLineBlocks(const TemplateNode& layer, LayerSpec& target);
void compileAreaBlocks(const TemplateNode& layer, LayerSpec& target);
void compileRuleBlocks(const TemplateNode& layer, LayerSpec& target);
void compileTextBlocks(const TemplateNode& layer, LayerSpec& target);
void compileHeatmapBlocks(const TemplateNode& layer, LayerSpec& target);
// The keys of a continuous colour scale (scheme, scale, reverse, midpoint, domain) in `node`.
void readColorScale(const TemplateNode& node, ColorScaleSpec& target);

}  // namespace Tarquell
