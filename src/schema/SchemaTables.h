#pragma once
// What the schema says beyond the JSON types the compiler checks: the texts that later stages
// interpret, the size limits, the colour format and one line of meaning per key.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "spec/Enums.h"

namespace Tarquell {

// A key as the schema builder sees it: its name and the name of the object that holds it
// ("padding" for "figure.padding.left"; for array elements the array's name).
struct SchemaKey {
  std::string_view parent;
  std::string_view name;
};

// The vocabulary of a text the compiler keeps as a string and a later stage interprets (marker
// shapes, alignments, scale, ...), or nullptr.
const EnumVocabulary* styleVocabulary(SchemaKey key);

// True for texts read as "#RRGGBB" or "#RRGGBBAA".
bool isColorKey(SchemaKey key);

// The number range a later stage allows, for keys it checks (sizes, widths, paddings).
struct NumberBounds {
  std::optional<double> minimum;
  bool exclusiveMinimum = false;  // the minimum itself is refused
  std::optional<double> maximum;
};
NumberBounds numberBounds(SchemaKey key);

// One line of meaning; empty when the key has none yet.
std::string_view keyDescription(SchemaKey key);

}  // namespace Tarquell
