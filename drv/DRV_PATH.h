#pragma once
// The driving module's own records; the path records are in Paths.h.
#include <cstdint>

#include "Paths.h"
#include "StructHeader.h"

// A node of the global list of free-floating path points: the point
// buffers kept for vehicles of one unit count.
constexpr int32_t kStructIdPathPointBufferHolder = 211;
struct PathPointBufferHolder {  // struct id 211
  StructHeader Header;
  LinkedList Buffers;
};
