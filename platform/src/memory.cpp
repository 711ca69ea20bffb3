/*
 * Asks the kernel to back the whole large pages inside a memory block with huge pages, where the
 * platform offers this.
 */
#include "platform/memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace platform {

void AdviseLargePages(void* memory, size_t bytes) {
#if defined(MADV_HUGEPAGE)
  const uintptr_t start = reinterpret_cast<uintptr_t>(memory);
  if (!memory || bytes > UINTPTR_MAX - start) return;
  const uintptr_t first = (start + kLargePageBytes - 1) / kLargePageBytes * kLargePageBytes;
  const uintptr_t end = (start + bytes) / kLargePageBytes * kLargePageBytes;
  // The first test catches rounding up that wrapped past the address range.
  if (first < start || end <= first) return;
  ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
  (void)memory;
  (void)bytes;
#endif
}

}  // namespace platform
