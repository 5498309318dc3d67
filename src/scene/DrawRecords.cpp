/*
 * Maps a marker shape name, with case and surrounding space ignored, to its enum value, and throws
 * for any other name.
 */
#include "scene/DrawRecords.h"

#include <stdexcept>
#include <string>

#include "spec/TextNormalize.h"

namespace Tarquell {

MarkerShape parseMarkerShape(std::string_view text, std::string_view path) {
  const std::string n = trimLower(text);
  if (n == "circle") return MarkerShape::circle;
  if (n == "square") return MarkerShape::square;
  if (n == "diamond") return MarkerShape::diamond;
  if (n == "triangle") return MarkerShape::triangle;
  // The message quotes the text as given, not the trimmed and lowered form.
  throw std::runtime_error("resolvePlotIR: unsupported marker shape '" + std::string(text) + "' at '" +
                           std::string(path) + "'");
}

}  // namespace Tarquell
