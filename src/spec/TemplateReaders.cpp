/*
 * Implements the typed template readers. Each one finds one member of a JSON object by exact key,
 * checks its JSON type and writes it into the caller's target, leaving the target alone when the
 * key is absent. On failure a reader builds the dotted and indexed template path with childPath
 * and elementPath, then throws std::runtime_error through throwAtPath. The unsigned readers share
 * readUnsigned for their range checks, and readInt32 does its own. The list readers build a fresh
 * vector and move it in only after every element's type passes, so a type error never leaves a
 * half-filled target.
 */
#include "spec/TemplateReaders.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace Tarquell {

// Nested calls chain: childPath(childPath("layers[0]", "style"), "dash") gives
// "layers[0].style.dash".
std::string childPath(std::string_view parent, std::string_view key) {
  std::string out;
  out.reserve(parent.size() + 1 + key.size());
  out.append(parent);
  if (!parent.empty()) out.push_back('.');
  out.append(key);
  return out;
}

std::string elementPath(std::string_view parent, std::size_t index) {
  std::string out(parent);
  out.push_back('[');
  out.append(std::to_string(index));
  out.push_back(']');
  return out;
}

// Adds the prefix without any path, while throwAtPath adds the prefix plus a quoted path.
void throwCompileError(std::string_view message) {
  std::string text("compileTemplateToSpec: ");
  text.append(message);
  throw std::runtime_error(text);
}

void throwAtPath(std::string_view path, std::string_view tail) {
  std::string text("compileTemplateToSpec: '");
  text.append(path).append("' ").append(tail);
  throw std::runtime_error(text);
}

// A linear scan over the members, so with duplicate keys the earliest one wins and the later ones
// are never read.
const rapidjson::Value* findMember(const rapidjson::Value& object, std::string_view key) {
  // Compared with lengths, so keys holding NUL characters never match by accident.
  for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it) {
    const rapidjson::Value& name = it->name;
    if (name.GetStringLength() == key.size() && std::memcmp(name.GetString(), key.data(), key.size()) == 0) {
      return &it->value;
    }
  }
  return nullptr;
}

namespace {

// The member named `key`, or null when absent; a present member that `accepts` rejects throws
// with `tail`.
template <typename Accepts>
const rapidjson::Value* findTyped(const TemplateNode& parent, std::string_view key, Accepts accepts,
                                  std::string_view tail) {
  const rapidjson::Value* v = findMember(*parent.value, key);
  // An absent member is not an error; only a present value of the wrong type throws, naming the
  // member's full path.
  if (v && !accepts(*v)) throwAtPath(childPath(parent.path, key), tail);
  return v;
}

// Integers are those RapidJSON keeps as integers: written without fraction or exponent and
// within the signed or unsigned 64-bit range (3.0, 1e0 and 2^64 are doubles).
std::optional<std::uint64_t> readUnsigned(const TemplateNode& parent, std::string_view key, std::uint64_t max,
                                          std::string_view rangeTail) {
  const rapidjson::Value* v = findMember(*parent.value, key);
  if (!v) return std::nullopt;
  // Every non-negative integer within 64 bits passes IsUint64 first, so the IsInt64 check below
  // sees only negatives. With max 65535, the value 70000 throws the range tail, -1 throws "must be
  // non-negative", and 2.5 or "7" throws "must be an integer".
  if (v->IsUint64()) {
    std::uint64_t u = v->GetUint64();
    if (u > max) throwAtPath(childPath(parent.path, key), rangeTail);
    return u;
  }
  // Integers that are not unsigned are negative.
  if (v->IsInt64()) throwAtPath(childPath(parent.path, key), "must be non-negative");
  // throwAtPath never returns, so this path of the function needs no return statement.
  throwAtPath(childPath(parent.path, key), "must be an integer");
}

template <typename T>
void readNumberListInto(const TemplateNode& parent, std::string_view key, std::vector<T>& target) {
  const rapidjson::Value* v = findTyped(parent, key, [](const rapidjson::Value& x) { return x.IsArray(); },
                                        "must be an array");
  if (!v) return;
  std::vector<T> values;
  // Built in a local vector, so a bad element throws before the target changes: [1, "a"] throws at
  // '<path>[1]' and the target keeps its old list.
  values.reserve(v->Size());
  for (rapidjson::SizeType i = 0; i < v->Size(); ++i) {
    const rapidjson::Value& e = (*v)[i];
    if (!e.IsNumber()) throwAtPath(elementPath(childPath(parent.path, key), i), "must be a number");
    // Integers are read through GetDouble as well, so integers beyond 2^53 can lose precision
    // before the cast to T.
    values.push_back(static_cast<T>(e.GetDouble()));
  }
  // An empty JSON array replaces the target with an empty list rather than keeping the old one.
  target = std::move(values);
}

}  // namespace

std::optional<TemplateNode> readObject(const TemplateNode& parent, std::string_view key) {
  const rapidjson::Value* v = findTyped(parent, key, [](const rapidjson::Value& x) { return x.IsObject(); },
                                        "must be an object");
  if (!v) return std::nullopt;
  // The child node points into the document, so the document must outlive it; only the path is
  // owned by the node.
  return TemplateNode{v, childPath(parent.path, key)};
}

std::optional<TemplateNode> readArray(const TemplateNode& parent, std::string_view key) {
  const rapidjson::Value* v = findTyped(parent, key, [](const rapidjson::Value& x) { return x.IsArray(); },
                                        "must be an array");
  if (!v) return std::nullopt;
  return TemplateNode{v, childPath(parent.path, key)};
}

void readBool(const TemplateNode& parent, std::string_view key, bool& target) {
  if (const rapidjson::Value* v =
          findTyped(parent, key, [](const rapidjson::Value& x) { return x.IsBool(); }, "must be a boolean")) {
    target = v->GetBool();
  }
}

void readString(const TemplateNode& parent, std::string_view key, std::string& target) {
  if (const rapidjson::Value* v =
          findTyped(parent, key, [](const rapidjson::Value& x) { return x.IsString(); }, "must be a string")) {
    // Assigned with the stored length, so strings holding NUL characters keep them.
    target.assign(v->GetString(), v->GetStringLength());
  }
}

void readNumber(const TemplateNode& parent, std::string_view key, float& target) {
  if (const rapidjson::Value* v =
          findTyped(parent, key, [](const rapidjson::Value& x) { return x.IsNumber(); }, "must be a number")) {
    target = static_cast<float>(v->GetDouble());
  }
}

void readNumber(const TemplateNode& parent, std::string_view key, double& target) {
  if (const rapidjson::Value* v =
          findTyped(parent, key, [](const rapidjson::Value& x) { return x.IsNumber(); }, "must be a number")) {
    target = v->GetDouble();
  }
}

void readUint32(const TemplateNode& parent, std::string_view key, std::uint32_t& target) {
  if (auto u = readUnsigned(parent, key, std::numeric_limits<std::uint32_t>::max(), "is out of uint32 range")) {
    // The range check in readUnsigned makes this cast lossless.
    target = static_cast<std::uint32_t>(*u);
  }
}

void readUint16(const TemplateNode& parent, std::string_view key, std::uint16_t& target) {
  if (auto u = readUnsigned(parent, key, std::numeric_limits<std::uint16_t>::max(), "is out of uint16 range")) {
    target = static_cast<std::uint16_t>(*u);
  }
}

void readInt32(const TemplateNode& parent, std::string_view key, std::int32_t& target) {
  const rapidjson::Value* v = findMember(*parent.value, key);
  if (!v) return;
  // Integers above the signed 64-bit range are only unsigned and count as not integers here.
  if (!v->IsInt64()) throwAtPath(childPath(parent.path, key), "must be an integer");
  std::int64_t i = v->GetInt64();
  if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max()) {
    throwAtPath(childPath(parent.path, key), "is out of int32 range");
  }
  target = static_cast<std::int32_t>(i);
}

namespace {

template <class T>
void readOptional(const TemplateNode& parent, std::string_view key, std::optional<T>& target) {
  // Strings, booleans, arrays and objects all throw "must be null or a number".
  const rapidjson::Value* v = findTyped(
      parent, key, [](const rapidjson::Value& x) { return x.IsNull() || x.IsNumber(); }, "must be null or a number");
  if (!v) return;
  if (v->IsNull()) {
    target.reset();
  } else {
    target = static_cast<T>(v->GetDouble());
  }
}

}  // namespace

void readOptionalNumber(const TemplateNode& parent, std::string_view key, std::optional<float>& target) {
  readOptional(parent, key, target);
}

void readOptionalNumber(const TemplateNode& parent, std::string_view key, std::optional<double>& target) {
  readOptional(parent, key, target);
}

void readStringList(const TemplateNode& parent, std::string_view key, std::vector<std::string>& target) {
  const rapidjson::Value* v = findTyped(parent, key, [](const rapidjson::Value& x) { return x.IsArray(); },
                                        "must be an array");
  if (!v) return;
  std::vector<std::string> values;
  values.reserve(v->Size());
  for (rapidjson::SizeType i = 0; i < v->Size(); ++i) {
    const rapidjson::Value& e = (*v)[i];
    // Elements are checked in order and the first non-string throws, naming its index; the
    // elements read before it are discarded with the local vector.
    if (!e.IsString()) throwAtPath(elementPath(childPath(parent.path, key), i), "must be a string");
    values.emplace_back(e.GetString(), e.GetStringLength());
  }
  target = std::move(values);
}

void readNumberList(const TemplateNode& parent, std::string_view key, std::vector<float>& target) {
  readNumberListInto(parent, key, target);
}

void readNumberList(const TemplateNode& parent, std::string_view key, std::vector<double>& target) {
  readNumberListInto(parent, key, target);
  // Values set from Python may be NaN or infinite, which no JSON text can hold.
  for (std::size_t i = 0; i < target.size(); ++i) {
    if (!std::isfinite(target[i])) throwAtPath(elementPath(childPath(parent.path, key), i), "must be a number");
  }
}

}  // namespace Tarquell
