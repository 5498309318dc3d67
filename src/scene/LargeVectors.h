#pragma once
// Sizing vectors of millions of elements. Fresh memory costs the kernel a page fault for each
// 4 KiB page when it is first written: for the 80 MB of positions of 10^7 markers that was
// most of the time of placing them. Large vectors ask for huge pages over their memory before
// it is first written, as NumPy does for its arrays; where there are none the request does
// nothing.
#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace Tarquell {

inline constexpr std::size_t kHugePageRequestBytes = std::size_t{4} << 20;

// Asks for huge pages over the whole 2 MiB pages inside [data, data + bytes).
inline void requestHugePages(void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHuge - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

// v.resize(n) for an empty v, with huge pages requested first when the elements are large.
template <class T>
void resizeEmptyLarge(std::vector<T>& v, std::size_t n) {
  if (n >= kHugePageRequestBytes / sizeof(T) && v.empty()) {
    v.reserve(n);
    requestHugePages(v.data(), n * sizeof(T));
  }
  v.resize(n);
}

}  // namespace Tarquell
