// Writes the template JSON Schema to the file named by its argument; run by the build so the
// schema ships as a file beside the module.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>

#include "schema/TemplateSchema.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: write_template_schema OUTPUT.json\n";
    return 2;
  }
  try {
    const std::string schema = Tarquell::templateSchemaJson();
    std::ofstream out(argv[1], std::ios::binary);
    out << schema;
    if (!out.flush()) {
      std::cerr << "write_template_schema: cannot write " << argv[1] << "\n";
      return 1;
    }
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
