// Polyline pool and list operations. Targets: building 10^6 vertices
// <= 20 ns per vertex; reversing and copying 10^5 vertices <= 30 ns per
// vertex; dropping a list costs one free per block and nothing per vertex;
// the CRC of 10^5 vertices runs at >= 200 MB/s.
//
// Each build or copy here asks the heap for fresh blocks; where the C
// library hands freed memory back to the system, the figures include the
// system's cost of mapping it in again (see BM_PlineWarmHeap).
#include "PlineBench.h"

using namespace pline_bench;

BENCHMARK(BM_BuildWithAdd)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildWithNewsPLineVertex)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reverse)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Copy)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DropList)->Arg(180)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PolylineCRC)->Arg(100000)->Unit(benchmark::kMicrosecond);
