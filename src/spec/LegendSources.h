#pragma once
// Legends generated from a layer: a legend whose `from` names a layer's id lists that layer's
// colour categories, in their order, each with the layer's icon.
#include <rapidjson/document.h>

namespace Tarquell {

// True when a legend of the template names a source layer in `from`.
bool usesLegendSources(const rapidjson::Value& root);

// A copy of the template in which every legend with `from` holds one element per colour category
// of that layer (label: the category; icon in the category's colour: a scatter layer's marker
// shape, a square for a histogram, a line sample in the line's width and dash for a line (its
// series) or rule layer, a swatch for an area (its series) or text layer), or one element for the
// whole layer (label: its id; its own colour) when it maps no colour categories; then its own
// hand-written elements. The layers are looked up in `layerSource` (the template with its config
// applied, so that their defaults show). Throws std::runtime_error
// "compileTemplateToSpec: 'figure.legends[<i>].from' must be a string",
// "compileTemplateToSpec: legend source '<id>' names no layer at 'figure.legends[<i>].from'" and, for a
// heatmap, "compileTemplateToSpec: legend source '<id>' is a heatmap layer, whose colours a colorBar
// legend shows, at 'figure.legends[<i>].from'".
rapidjson::Document expandLegendSources(const rapidjson::Value& root, const rapidjson::Value& layerSource);

}  // namespace Tarquell
