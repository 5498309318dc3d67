/*
 * Maps each column kind to the name used in schema-mismatch messages; unset and any out-of-range
 * value read "unknown".
 */
#include "bind/DataView.h"

namespace Tarquell {

const char* columnKindName(ColumnKind kind) {
  switch (kind) {
    case ColumnKind::number:
      return "number";
    case ColumnKind::string:
      return "string";
    case ColumnKind::boolean:
      return "boolean";
    case ColumnKind::datetime:
      return "datetime";
    default:
      return "unknown";
  }
}

}  // namespace Tarquell
