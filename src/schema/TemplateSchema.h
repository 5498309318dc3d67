#pragma once
// The JSON Schema (draft 2020-12) of the template format, built from the default documents,
// the enumeration tables and the compiler itself, so that it cannot drift from the engine.
#include <string>

namespace Tarquell {

// The schema as pretty JSON text (two spaces per level). Deterministic: the same text every call.
std::string templateSchemaJson();

}  // namespace Tarquell
