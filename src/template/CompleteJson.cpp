#include "template/CompleteJson.h"

#include "template/JsonText.h"
#include "template/Normalize.h"

namespace Tarquell {

std::string getCompleteJson(std::string_view templateJson, bool pretty) {
  const rapidjson::Document parsed = parseJson(templateJson, JsonSource{"getCompleteJson", "template JSON", true});
  const rapidjson::Document complete = normalizeTemplate(parsed);
  return writeJson(complete, pretty, "getCompleteJson");
}

}  // namespace Tarquell
