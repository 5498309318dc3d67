#pragma once
// Pieces of the template compiler shared between its source files.
#include <string_view>

#include "spec/PlotSpec.h"
#include "spec/TemplateReaders.h"

namespace Tarquell {

// Each reads the object member `key` of `parent` when present; absent keys keep the target.
void readPadding(const TemplateNode& parent, std::string_view key, Padding& target);
void readBox(const TemplateNode& parent, std::string_view key, BoxSpec& target);
void readTextStyle(const TemplateNode& parent, std::string_view key, TextStyle& target);

// One element of a panel's "layers"; `node` may hold any JSON value.
LayerSpec compileLayer(const TemplateNode& node);

}  // namespace Tarquell
