#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <new>

#include "text/ParserAllocations.h"

// A request no allocator can serve must come back as a failure, also under AddressSanitizer,
// which otherwise stops the process on it.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace Tarquell {
namespace {

TEST(ParserAllocations, FailureThrowsAndTheScopeFreesWhatItHolds) {
  // Blocks taken before the failure are freed by the scope (the leak checker of the sanitizer
  // build reports them otherwise); the one released is the caller's.
  void* kept = nullptr;
  EXPECT_THROW(
      {
        ParserAllocations scope;
        kept = parserAllocate(64);
        scope.release(kept);
        parserAllocate(128);
        parserFree(parserAllocate(32));
        parserAllocate(std::numeric_limits<std::size_t>::max() / 2);
      },
      std::bad_alloc);
  ASSERT_NE(kept, nullptr);
  parserFree(kept);
}

TEST(ParserAllocations, EmptyRequestsGiveABlock) {
  void* block = parserAllocate(0);  // the parser asks for 0 bytes for an empty outline
  EXPECT_NE(block, nullptr);
  parserFree(block);
  parserFree(nullptr);
}

}  // namespace
}  // namespace Tarquell
