/*
 * Registers the function that returns the template schema as JSON, under a snake_case name and a
 * camelCase alias.
 */
#include "SchemaCalls.h"

#include "Docstrings.h"
#include "schema/TemplateSchema.h"

namespace Tarquell {

void registerSchemaCalls(pybind11::module_& m) {
  m.def("template_schema", &templateSchemaJson, doc::kTemplateSchema);
  m.def("templateSchema", &templateSchemaJson, doc::kAliasTemplateSchema);
}

}  // namespace Tarquell
