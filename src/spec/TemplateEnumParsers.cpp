#include "spec/TemplateEnumParsers.h"

#include <string>

#include "spec/TemplateReaders.h"
#include "spec/TextNormalize.h"
#include "template/MessageText.h"

namespace Tarquell {

namespace {

// "<what> '<text>' at '<path>'", quoting the text as written.
[[noreturn]] void throwUnsupported(std::string_view what, std::string_view text, std::string_view path,
                                   std::string_view suffix = {}) {
  std::string message("unsupported ");
  message.append(what).append(" '").append(shortenedForMessage(text)).append("' at '").append(path).append("'").append(suffix);
  throwCompileError(message);
}

}  // namespace

AxisRole parseAxisRoleAt(std::string_view text, std::string_view path) {
  const std::string t = trimLower(text);
  if (t == "primary") return AxisRole::primary;
  if (t == "secondary") return AxisRole::secondary;
  if (t == "null") return AxisRole::none;
  throwUnsupported("axis role", text, path);
}

HistogramDataAxis parseHistogramDataAxisAt(std::string_view text, std::string_view path) {
  const std::string t = trimLower(text);
  if (t == "x") return HistogramDataAxis::x;
  if (t == "y") return HistogramDataAxis::y;
  throwUnsupported("histogram data axis", text, path, " (expected 'x' or 'y')");
}

FieldType parseFieldTypeAt(std::string_view text, std::string_view path) {
  const std::string t = trimLower(text);
  if (t == "number" || t == "numeric" || t == "int" || t == "integer" || t == "float" || t == "double") {
    return FieldType::number;
  }
  if (t == "string" || t == "text") return FieldType::string;
  if (t == "bool" || t == "boolean") return FieldType::boolean;
  throwUnsupported("dataset field type", text, path);
}

TickMode parseTickModeAt(std::string_view text, std::string_view path) {
  const std::string t = trimLower(text);
  if (t == "uniform") return TickMode::uniform;
  if (t == "nice") return TickMode::nice;
  if (t == "values") return TickMode::values;
  throwUnsupported("tick mode", text, path);
}

}  // namespace Tarquell
