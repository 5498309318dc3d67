#pragma once
// Template-wide defaults: the theme's and the template's `config` values placed beneath the
// values of every object of their kind, so that the template's own values still win.
#include <span>
#include <string_view>

#include <rapidjson/document.h>

namespace Tarquell {

// The members of `config`, each naming the objects it gives defaults to.
std::span<const std::string_view> configKinds();

// True when the root holds `theme` or `config`: only then is there anything to merge.
bool usesTemplateConfig(const rapidjson::Value& root);

// A new document: `root` with, beneath each object's own values, those of `themeConfig` and then
// the root's `config` (which wins over the theme). Per object, lowest first: `text` (every text
// block), then `title` (figure title) or `legendElement` (legend element labels and icons),
// `axis` then `axisX`/`axisY` (the four axes of every panel), `panel`, `legend`, `figure`,
// `layer.<type>` (the style, stats and config of every layer of that type). The `text` kind also
// reaches colour-bar tick labels and, for its font and colour only, text layers' styles (beneath
// `layer.text.style`). Objects merge key by
// key; anything else (arrays included) replaces. A template without panels gets one, so that the
// defaults reach the panel every figure draws. Values of the wrong JSON type are left where they
// are, for the compiler to report at their paths.
rapidjson::Document applyTemplateConfig(const rapidjson::Value& root, const rapidjson::Value& themeConfig);

}  // namespace Tarquell
