#pragma once
// Writing one value into a template at a dotted property path such as panels[0].layers[1].mapping.x.field.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <rapidjson/document.h>

#include "template/JsonText.h"

namespace Tarquell {

struct PathToken {
  std::string_view key;                // never empty
  std::optional<std::uint64_t> index;  // decimal digits in brackets, taken modulo 2^64
};

// Splits and checks `path` left to right, so the first malformed token decides the message.
// `valueDepth` is the nesting of the value to be written: the route the path creates plus the
// value must stay within kMaxJsonDepth containers. Throws std::invalid_argument with the
// "set: " path messages, std::runtime_error "set: property path and value are nested deeper
// than 512 levels".
std::vector<PathToken> parsePropertyPath(std::string_view path, std::size_t valueDepth);

// Writes `value` (already in the document's pool; taken over) at `path`, creating missing
// members, array elements and objects and replacing whatever is in the way.
void setByPath(rapidjson::Document& document, std::string_view path, rapidjson::Value&& value);

// Plot.set after its value was converted: "set: property cannot be empty", then setByPath.
void setProperty(TemplateDocument& document, std::string_view property, rapidjson::Value&& value);

// Plot.set_json_raw: "setJsonRaw: property cannot be empty", then parses `json` as one value
// (byte-order mark skipped), copies it into the document's pool and calls setByPath.
void setJsonRaw(TemplateDocument& document, std::string_view property, std::string_view json);

}  // namespace Tarquell
