/*
 * Tracks the parser's blocks in a per-thread stack of scopes. A new scope becomes the current one
 * and remembers the outer scope; its destructor restores the outer one and frees every block it
 * still holds. parserAllocate records each new block in the innermost open scope, while parserFree
 * and release drop it from there. Scopes on a thread have to close in the reverse order of
 * opening.
 */
#include "text/ParserAllocations.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace Tarquell {

namespace {

thread_local ParserAllocations* currentScope = nullptr;

}  // namespace

ParserAllocations::ParserAllocations() : outer_(currentScope) {
  live_.reserve(16);
  currentScope = this;
}

ParserAllocations::~ParserAllocations() {
  currentScope = outer_;
  for (void* block : live_) std::free(block);
}

void ParserAllocations::release(void* block) {
  // The search starts from the newest block; a block the scope does not hold is ignored.
  const auto it = std::find(live_.rbegin(), live_.rend(), block);
  if (it != live_.rend()) live_.erase(std::next(it).base());
}

void* parserAllocate(std::size_t bytes) {
  // The parser asks for 0 bytes for an empty outline; malloc may answer that with null.
  void* block = std::malloc(bytes == 0 ? 1 : bytes);
  if (block == nullptr) throw std::bad_alloc();
  if (currentScope != nullptr) {
    // If the block cannot be recorded, it is freed before the exception goes on, so it is neither
    // lost nor returned.
    try {
      currentScope->live_.push_back(block);
    } catch (...) {
      std::free(block);
      throw;
    }
  }
  return block;
}

void parserFree(void* block) {
  if (block == nullptr) return;
  // Whether or not an open scope recorded the block, it is freed here.
  if (currentScope != nullptr) currentScope->release(block);
  std::free(block);
}

}  // namespace Tarquell
