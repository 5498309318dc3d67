#pragma once
// Compact JSON text of a value, for comparing documents as strings.
#include <string>

#include "template/JsonText.h"

namespace Tarquell {

inline std::string compact(const rapidjson::Value& v) { return writeJson(v, false, "test"); }

}  // namespace Tarquell
