#include "platform/memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace platform {

namespace {

size_t RoundedUp(size_t bytes) {
  if (bytes == 0 || bytes > SIZE_MAX - 2 * kLargePageBytes) return 0;
  return (bytes + kLargePageBytes - 1) / kLargePageBytes * kLargePageBytes;
}

}  // namespace

void* ReserveLargeMemory(size_t bytes) {
  const size_t size = RoundedUp(bytes);
  if (size == 0) return nullptr;
  // Mapped one large page longer and trimmed, so that the stretch starts on
  // a large page boundary.
  const size_t mapped = size + kLargePageBytes;
  void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (start + kLargePageBytes - 1) / kLargePageBytes * kLargePageBytes;
  if (aligned > start) ::munmap(raw, aligned - start);
  const uintptr_t end = start + mapped;
  if (end > aligned + size) ::munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
  void* memory = reinterpret_cast<void*>(aligned);
#if defined(MADV_HUGEPAGE)
  // Only advice: where the system has no large pages the stretch works as it is.
  ::madvise(memory, size, MADV_HUGEPAGE);
#endif
  return memory;
}

void ReleaseLargeMemory(void* memory, size_t bytes) {
  const size_t size = RoundedUp(bytes);
  if (memory && size) ::munmap(memory, size);
}

}  // namespace platform
