#pragma once
// Mistakes between the attached columns and the template that leave a plot empty without an
// error: columns under names the template does not declare, and layers whose fields have none.
#include <string>
#include <vector>

#include "bind/DatasetStore.h"
#include "spec/PlotSpec.h"

namespace Tarquell {

// Messages, sorted by name for a stable order:
// "column 'd.xx' is attached but the template declares no such field; did you mean 'd.x'?"
std::vector<std::string> findUndeclaredColumns(const PlotSpec& spec, const DatasetStore& store);

// One message per visible layer of a visible panel whose x/y (scatter) or data (histogram)
// fields are all mapped to declared fields, one of which has no column:
// "panels[0].layers[1] draws nothing: field 'd.x' (mapping.x.field) has no column attached".
std::vector<std::string> findLayersWithoutColumns(const PlotSpec& spec, const DatasetStore& store);

// One message per colour, size or label channel of a drawn layer (its x/y or data columns are
// attached) that names a declared field with no column: "panels[0].layers[0] field 'd.g'
// (mapping.color.field) has no column attached: the layer is drawn as if color were not mapped".
std::vector<std::string> findChannelsWithoutColumns(const PlotSpec& spec, const DatasetStore& store);

}  // namespace Tarquell
