#include "template/DuplicateKeys.h"

#include <string_view>
#include <unordered_map>

#include "template/JsonLimits.h"
#include "template/MessageText.h"

namespace Tarquell {
namespace {

using Value = rapidjson::Value;

constexpr rapidjson::SizeType kDirectSearchMembers = 16;

void walk(const Value& value, const std::string& path, std::vector<std::string>& found) {
  // Paths are only spelled out for containers and findings: long arrays of numbers or strings
  // cost no allocation per element.
  const auto isContainer = [](const Value& v) { return v.IsObject() || v.IsArray(); };
  if (value.IsArray()) {
    for (rapidjson::SizeType i = 0; i < value.Size(); ++i) {
      if (isContainer(value[i])) walk(value[i], path + "[" + std::to_string(i) + "]", found);
    }
    return;
  }
  if (!value.IsObject()) return;
  // Counts per key; a key is reported once, at its second appearance. Small objects, nearly all
  // of a template, are searched directly; large ones through a map, so the walk stays linear.
  const auto keyOf = [](const rapidjson::Value& name) { return std::string_view(name.GetString(), name.GetStringLength()); };
  const bool small = value.MemberCount() <= kDirectSearchMembers;
  std::unordered_map<std::string_view, int> seen;
  if (!small) seen.reserve(value.MemberCount());
  for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it) {
    const std::string_view key = keyOf(it->name);
    bool repeated = false;
    if (small) {
      int earlier = 0;
      for (auto other = value.MemberBegin(); other != it; ++other) earlier += keyOf(other->name) == key ? 1 : 0;
      repeated = earlier == 1;
    } else {
      repeated = ++seen[key] == 2;
    }
    if (!repeated && !isContainer(it->value)) continue;
    const std::string at = path.empty() ? std::string(key) : path + "." + std::string(key);
    if (repeated) found.push_back("duplicate template key " + quotedForMessage(at) + "; rendering uses its first value");
    walk(it->value, at, found);
  }
}

}  // namespace

std::vector<std::string> findDuplicateKeys(const rapidjson::Value& templateRoot) {
  std::vector<std::string> found;
  if (!exceedsJsonDepth(templateRoot)) walk(templateRoot, "", found);
  return found;
}

}  // namespace Tarquell
