/*
 * Produces the full form of a template. It parses the text, merges theme and config values when
 * the template uses them, completes every default through normalizeTemplate and serialises the
 * result, with getCompleteJson as the message prefix throughout.
 */
#include "template/CompleteJson.h"

#include "template/JsonText.h"
#include "template/Normalize.h"
#include "template/TemplateConfig.h"
#include "template/Themes.h"

namespace Tarquell {

std::string getCompleteJson(std::string_view templateJson, bool pretty, const ThemeFileReader& readThemeFile) {
  const rapidjson::Document parsed = parseJson(templateJson, JsonSource{"getCompleteJson", "template JSON", true});
  // Templates that do not use config skip themeConfig, so readThemeFile is never called for them.
  if (usesTemplateConfig(parsed)) {
    // Theme and config values sit beneath each object's own, above the built-in defaults.
    const rapidjson::Document merged = applyTemplateConfig(parsed, themeConfig(parsed, "getCompleteJson", readThemeFile));
    return writeJson(normalizeTemplate(merged), pretty, "getCompleteJson");
  }
  const rapidjson::Document complete = normalizeTemplate(parsed);
  return writeJson(complete, pretty, "getCompleteJson");
}

}  // namespace Tarquell
