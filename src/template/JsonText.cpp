#include "template/JsonText.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <bit>
#include <stdexcept>

#include "template/JsonLimits.h"

namespace Tarquell {

std::string parseErrorReason(rapidjson::ParseErrorCode code) { return rapidjson::GetParseError_En(code); }

namespace {

void parseInto(rapidjson::Document& doc, std::string_view text, bool skipByteOrderMark) {
  if (skipByteOrderMark) {
    // RapidJSON's memory parse skips 0xEF, 0xBB, 0xBF byte by byte and keeps offsets
    // counting from the first byte given.
    doc.Parse(text.data(), text.size());
  } else {
    rapidjson::MemoryStream stream(text.data(), text.size());
    doc.ParseStream(stream);
  }
}

[[noreturn]] void throwParseFailure(const JsonSource& source, const rapidjson::Document& doc) {
  throw std::runtime_error(std::string(source.operation) + ": failed to parse " + source.subject + " at offset " +
                           std::to_string(doc.GetErrorOffset()) + ": " + parseErrorReason(doc.GetParseError()));
}

}  // namespace

rapidjson::Document parseJson(std::string_view text, const JsonSource& source) {
  rapidjson::Document doc;
  if (const auto tooDeep = findExcessiveNesting(text)) {
    // The text before the offending bracket nests within the limit. A syntax error there
    // comes first in the text, so it is the one reported; the parser stops at it before
    // reaching the deep part.
    parseInto(doc, text.substr(0, *tooDeep), source.skipByteOrderMark);
    if (doc.HasParseError() && doc.GetErrorOffset() < *tooDeep) throwParseFailure(source, doc);
    throw std::runtime_error(std::string(source.operation) + ": " + source.subject + " is nested deeper than " +
                             std::to_string(kMaxJsonDepth) + " levels at offset " + std::to_string(*tooDeep));
  }
  parseInto(doc, text, source.skipByteOrderMark);
  if (doc.HasParseError()) throwParseFailure(source, doc);
  return doc;
}

bool reclaimTemplatePool(TemplateDocument& document, std::size_t poolBytesBefore) {
  constexpr std::size_t kSmallPoolBytes = std::size_t(1) << 20;  // not worth a copy below this
  const std::size_t poolBytes = document.GetAllocator().Size();
  if (poolBytes < kSmallPoolBytes || std::bit_width(poolBytes) <= std::bit_width(poolBytesBefore)) return false;
  TemplateDocument fresh;
  fresh.CopyFrom(document, fresh.GetAllocator());
  if (poolBytes <= 2 * fresh.GetAllocator().Size()) return false;
  document.Swap(fresh);
  return true;
}

std::string writeJson(const rapidjson::Value& value, bool pretty, std::string_view operation) {
  if (exceedsJsonDepth(value)) {
    throw std::runtime_error(std::string(operation) + ": document is nested deeper than " +
                             std::to_string(kMaxJsonDepth) + " levels");
  }
  rapidjson::StringBuffer buffer(nullptr, 256);
  bool complete = false;
  if (pretty) {
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    complete = value.Accept(writer);
  } else {
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    complete = value.Accept(writer);
  }
  // The writer stops at NaN or infinity and would leave truncated text behind.
  if (!complete) throw std::runtime_error(std::string(operation) + ": document holds a number JSON cannot represent");
  return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace Tarquell
