#pragma once
// Memory of the TrueType parser and rasteriser. Every block they ask for is checked: a failed
// allocation throws std::bad_alloc from inside them instead of handing back a null pointer that
// they would write through. A scope records the blocks allocated while it is open and frees the
// ones still held when it closes, so an exception thrown half-way leaks nothing.
#include <cstddef>
#include <vector>

namespace Tarquell {

class ParserAllocations {
 public:
  ParserAllocations();
  ~ParserAllocations();  // frees every block still recorded
  ParserAllocations(const ParserAllocations&) = delete;
  ParserAllocations& operator=(const ParserAllocations&) = delete;

  // The caller takes `block` over (a glyph shape it frees itself later).
  void release(void* block);

 private:
  friend void* parserAllocate(std::size_t bytes);
  friend void parserFree(void* block);
  std::vector<void*> live_;
  ParserAllocations* outer_;
};

void* parserAllocate(std::size_t bytes);  // never null; throws std::bad_alloc
void parserFree(void* block);

}  // namespace Tarquell
