#pragma once
// Legends generated from a layer: a legend whose `from` names a layer's id lists that layer's
// colour categories, in their order, each with the layer's icon.
#include <rapidjson/document.h>

namespace Tarquell {

// True when a legend of the template names a source layer in `from`.
bool usesLegendSources(const rapidjson::Value& root);

// A copy of the template in which every legend with `from` holds one element per colour category
// of that layer (label: the category; icon: the layer's marker shape, or a square swatch for a
// histogram, in the category's colour), or one element for the whole layer (label: its id; its
// fill colour) when it maps no colour categories; then its own hand-written elements. Throws
// std::runtime_error "compileTemplateToSpec: 'figure.legends[<i>].from' must be a string" and
// "compileTemplateToSpec: legend source '<id>' names no layer at 'figure.legends[<i>].from'".
rapidjson::Document expandLegendSources(const rapidjson::Value& root);

}  // namespace Tarquell
