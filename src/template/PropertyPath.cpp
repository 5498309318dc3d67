/*
 * Writes one value into a template at a dotted path. parsePropertyPath checks the whole path and
 * the depth bound before setByPath touches the document. setByPath then walks from the root,
 * creating or overwriting containers token by token. setProperty and setJsonRaw record the pool
 * size before the write and pass it to reclaimTemplatePool afterwards.
 */
#include "template/PropertyPath.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "template/JsonLimits.h"
#include "template/MessageText.h"

namespace Tarquell {
namespace {

using Value = rapidjson::Value;

[[noreturn]] void badToken(const char* what, std::string_view token) {
  throw std::invalid_argument(std::string("set: ") + what + " " + quotedForMessage(token));
}

// Examples: "a" gives key a and no index, and "a[3]" gives a and 3. "[3]", "a[3]b" and "a[1][2]"
// are invalid, "a[]" lacks an index and "a[x]" is not numeric.
PathToken readToken(std::string_view token) {
  const std::size_t open = token.find('[');
  if (open == std::string_view::npos) return {token, std::nullopt};
  const std::size_t close = token.find(']', open + 1);
  if (open == 0 || close == std::string_view::npos || close + 1 != token.size()) badToken("invalid token", token);
  const std::string_view digits = token.substr(open + 1, close - open - 1);
  if (digits.empty()) badToken("missing array index in token", token);
  std::uint64_t index = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') badToken("array index must be numeric in token", token);
    index = index * 10 + static_cast<std::uint64_t>(c - '0');  // wraps modulo 2^64 by design
  }
  return {token.substr(0, open), index};
}

Value& appendMember(Value& object, std::string_view key, Value&& value, JsonAllocator& allocator) {
  Value name(key.data(), static_cast<rapidjson::SizeType>(key.size()), allocator);
  object.AddMember(name, value, allocator);
  // AddMember appends, so the new member is the last one.
  return (object.MemberEnd() - 1)->value;
}

Value* findMember(Value& object, std::string_view key) {
  const Value name(rapidjson::StringRef(key.data(), key.size()));
  return findMemberValue(object, name);  // the first member with an equal key
}

}  // namespace

std::vector<PathToken> parsePropertyPath(std::string_view path, std::size_t valueDepth) {
  std::vector<PathToken> tokens;
  // Each non-final token adds the object it leads into, and each index adds the array it selects.
  // Example: "panels[0].layers" with a scalar value counts 1, then 3 after panels[0], and stays at
  // 3 for layers.
  std::size_t levels = 1 + valueDepth;  // the root object, and the value at the end
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = path.find('.', start);
    const bool final = dot == std::string_view::npos;
    const std::string_view text = path.substr(start, final ? std::string_view::npos : dot - start);
    // An empty segment, as in ".a", "a." or "a..b", is rejected before any later token is read.
    if (text.empty()) throw std::invalid_argument("set: invalid property path " + quotedForMessage(path));
    PathToken token = readToken(text);
    levels += (final ? 0 : 1) + (token.index ? 1 : 0);
    if (levels > kMaxJsonDepth) {
      throw std::runtime_error("set: property path and value are nested deeper than " +
                               std::to_string(kMaxJsonDepth) + " levels");
    }
    tokens.push_back(token);
    if (final) return tokens;
    start = dot + 1;
  }
}

void setByPath(rapidjson::Document& document, std::string_view path, Value&& value) {
  // Checking the whole path first leaves the document untouched when the path is malformed.
  const std::vector<PathToken> tokens = parsePropertyPath(path, jsonDepth(value));
  JsonAllocator& allocator = document.GetAllocator();
  Value* node = &document;
  for (std::size_t t = 0; t < tokens.size(); ++t) {
    const PathToken& token = tokens[t];
    const bool final = t + 1 == tokens.size();
    // Whatever stands where a container is needed is replaced by an empty object, and its old
    // content is dropped.
    if (!node->IsObject()) node->SetObject();
    Value* member = findMember(*node, token.key);
    if (!token.index) {
      if (final) {
        if (member != nullptr) {
          *member = value;  // RapidJSON assignment moves
        } else {
          appendMember(*node, token.key, std::move(value), allocator);
        }
        return;
      }
      // An existing member of any type is entered; the next step turns it into an object if it is
      // not one already.
      node = member != nullptr ? member : &appendMember(*node, token.key, Value(rapidjson::kObjectType), allocator);
      continue;
    }
    if (member == nullptr) member = &appendMember(*node, token.key, Value(rapidjson::kArrayType), allocator);
    // A member that is not an array becomes an empty one, so any index into it then appends.
    if (!member->IsArray()) member->SetArray();
    const std::uint64_t index = *token.index;
    if (final) {
      if (index < member->Size()) {
        (*member)[static_cast<rapidjson::SizeType>(index)] = value;
      } else {
        member->PushBack(value, allocator);  // lands at the old length, whatever index was written
      }
      return;
    }
    // An index at or past the end appends one empty object and descends into it, so "a[9].b" on an
    // empty array writes a[0].b.
    if (index >= member->Size()) {
      member->PushBack(Value(rapidjson::kObjectType), allocator);
      node = &(*member)[member->Size() - 1];
    } else {
      node = &(*member)[static_cast<rapidjson::SizeType>(index)];
    }
  }
}

void setProperty(TemplateDocument& document, std::string_view property, Value&& value) {
  if (property.empty()) throw std::invalid_argument("set: property cannot be empty");
  // A string value was put into the pool just before this call: the pool's size before it
  // counts, or its own growth would never be seen.
  std::size_t poolBytes = document.GetAllocator().Size();
  // min keeps the subtraction from wrapping below zero.
  if (value.IsString()) poolBytes -= std::min<std::size_t>(poolBytes, value.GetStringLength() + 16);
  setByPath(document, property, std::move(value));
  reclaimTemplatePool(document, poolBytes);
}

void setJsonRaw(TemplateDocument& document, std::string_view property, std::string_view json) {
  if (property.empty()) throw std::invalid_argument("setJsonRaw: property cannot be empty");
  const std::size_t poolBytes = document.GetAllocator().Size();
  // The JSON is parsed into its own document first, so a parse failure leaves the template
  // untouched.
  const rapidjson::Document parsed = parseJson(json, JsonSource{"setJsonRaw", "JSON value", true});
  Value copy(parsed, document.GetAllocator());  // within the depth limit: the text was checked
  setByPath(document, property, std::move(copy));
  reclaimTemplatePool(document, poolBytes);
}

}  // namespace Tarquell
