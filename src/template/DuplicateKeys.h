#pragma once
// Keys that appear twice in one JSON object of a template. Rendering reads the first of them
// while completion (get_complete_json) merges them in order, so the last one shows there.
#include <string>
#include <vector>

#include <rapidjson/document.h>

namespace Tarquell {

// One message per key repeated in an object, in document order:
// "duplicate template key 'figure.width'; rendering uses its first value".
std::vector<std::string> findDuplicateKeys(const rapidjson::Value& templateRoot);

}  // namespace Tarquell
