#pragma once
// Template keys the format does not know at their place, found by walking the template beside
// the default documents that define every known key.
#include <string>
#include <vector>

#include <rapidjson/document.h>

namespace Tarquell {

// One message per unknown key, in document order:
// "unknown template key 'figure.titel'; did you mean 'title'?" (the suggestion only when a
// known key is close, and only for the first 100 keys). A top-level "$schema" is allowed;
// dataset schemas, and anything under a key whose default is not an object, are not checked.
std::vector<std::string> findUnknownKeys(const rapidjson::Value& templateRoot);

}  // namespace Tarquell
