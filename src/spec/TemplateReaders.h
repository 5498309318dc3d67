#pragma once
// Typed readers of template values. Each looks one key up in a JSON object: an absent key
// leaves the target as it is; a present key of the wrong JSON type throws std::runtime_error
// "compileTemplateToSpec: '<path>' <tail>" naming the key's template path.
#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tarquell {

// A JSON value of the template with its template path (used only in messages).
struct TemplateNode {
  const rapidjson::Value* value = nullptr;
  std::string path;
};

// "figure" + "width" -> "figure.width"; an empty parent gives the key alone.
std::string childPath(std::string_view parent, std::string_view key);
// "panels" + 2 -> "panels[2]".
std::string elementPath(std::string_view parent, std::size_t index);

[[noreturn]] void throwCompileError(std::string_view message);
// "compileTemplateToSpec: '<path>' <tail>"
[[noreturn]] void throwAtPath(std::string_view path, std::string_view tail);

// The first member named `key`, or null when absent. `object` must be a JSON object.
const rapidjson::Value* findMember(const rapidjson::Value& object, std::string_view key);

// Descend into an object or array member; nullopt when the key is absent.
std::optional<TemplateNode> readObject(const TemplateNode& parent, std::string_view key);
std::optional<TemplateNode> readArray(const TemplateNode& parent, std::string_view key);

void readBool(const TemplateNode& parent, std::string_view key, bool& target);
void readString(const TemplateNode& parent, std::string_view key, std::string& target);
void readNumber(const TemplateNode& parent, std::string_view key, float& target);
void readNumber(const TemplateNode& parent, std::string_view key, double& target);
void readUint32(const TemplateNode& parent, std::string_view key, std::uint32_t& target);
void readUint16(const TemplateNode& parent, std::string_view key, std::uint16_t& target);
void readInt32(const TemplateNode& parent, std::string_view key, std::int32_t& target);
// null unsets the target; a number sets it.
void readOptionalNumber(const TemplateNode& parent, std::string_view key, std::optional<float>& target);
void readOptionalNumber(const TemplateNode& parent, std::string_view key, std::optional<double>& target);
void readStringList(const TemplateNode& parent, std::string_view key, std::vector<std::string>& target);
void readNumberList(const TemplateNode& parent, std::string_view key, std::vector<float>& target);
void readNumberList(const TemplateNode& parent, std::string_view key, std::vector<double>& target);

// A string turned into an enumeration by `parse`, whose own std::invalid_argument passes through.
template <typename E>
void readEnum(const TemplateNode& parent, std::string_view key, E& target, E (*parse)(std::string_view)) {
  const rapidjson::Value* v = findMember(*parent.value, key);
  if (!v) return;
  if (!v->IsString()) throwAtPath(childPath(parent.path, key), "must be a string");
  target = parse(std::string_view(v->GetString(), v->GetStringLength()));
}

}  // namespace Tarquell
