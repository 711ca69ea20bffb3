// The polyline benchmarks of BM_Pline on a heap that keeps the memory it is
// given back, as a long-running host's heap does: the figures show the pool's
// own cost without the system's cost of mapping fresh pages.
#include "PlineBench.h"

#if defined(__GLIBC__)
#include <malloc.h>

namespace {
// glibc returns the top of its heap to the system on every large free; keep it.
[[maybe_unused]] const bool heapKept = [] {
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  return true;
}();
}  // namespace
#endif

using namespace pline_bench;

BENCHMARK(BM_BuildWithAdd)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildWithNewsPLineVertex)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Copy)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DropList)->Arg(180)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
