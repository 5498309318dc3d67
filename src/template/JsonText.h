#pragma once
// Parsing and writing JSON text with the messages every caller shares.
#include <cstddef>
#include <string>
#include <string_view>

#include <rapidjson/document.h>

namespace Tarquell {

// The template held by a Plot: a JSON DOM with its own memory pool, root always an object.
using TemplateDocument = rapidjson::Document;
using JsonAllocator = rapidjson::Document::AllocatorType;

// Who parses what, for messages: "<operation>: failed to parse <subject> at offset <N>: <reason>"
// and "<operation>: <subject> is nested deeper than 512 levels at offset <N>".
struct JsonSource {
  std::string_view operation;  // e.g. "getCompleteJson"
  std::string subject;         // e.g. "template JSON"
  bool skipByteOrderMark = false;  // 0xEF, then 0xBB, then 0xBF, each skipped when it comes next
};

// Parses one JSON document from memory with RapidJSON's default (strict) flags. Offsets count
// from the start of `text`, skipped byte-order-mark bytes included. Throws std::runtime_error.
rapidjson::Document parseJson(std::string_view text, const JsonSource& source);

// RapidJSON's English text for a parse error code.
std::string parseErrorReason(rapidjson::ParseErrorCode code);

// Compact (no whitespace) or pretty (4 spaces per level) text. Throws std::runtime_error
// "<operation>: document is nested deeper than 512 levels" before writing too deep a value,
// and "<operation>: document holds a number JSON cannot represent" for NaN or infinity.
std::string writeJson(const rapidjson::Value& value, bool pretty, std::string_view operation);

// A document's pool never frees: every replaced value stays in it. Copies the document into a
// fresh pool when the pool, having grown past a power of two since `poolBytesBefore`, holds more
// than twice what the copy needs; true when it did. Checking only at those sizes keeps the cost
// of the copies in proportion to the bytes written.
bool reclaimTemplatePool(TemplateDocument& document, std::size_t poolBytesBefore);

// The value of the first member of `object` named `name`, or null. Looked up through a const
// view: C++20 finds comparing RapidJSON's mutable member iterators ambiguous.
template <typename Name>
rapidjson::Value* findMemberValue(rapidjson::Value& object, const Name& name) {
  const rapidjson::Value& view = object;
  const auto it = view.FindMember(name);
  return it == view.MemberEnd() ? nullptr : const_cast<rapidjson::Value*>(&it->value);
}

}  // namespace Tarquell
