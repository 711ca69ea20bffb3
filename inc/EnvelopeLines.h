#pragma once
// The envelope lines that an outline sub-report (kinds 506 and 508) caches
// for the spans of a path it drew; its list and stamp are the sub-report's
// (SubReportEnvelopes), which frees them with itself.
#include <cstdint>

#include "StructHeader.h"
#include "lib_dwg.h"

struct PathHeader;

constexpr int16_t kStructIdCachedEnvelopeLine = 570;

// One computed envelope line of one span of a path, cached by the outline
// sub-report that drew it (struct id 570). In memory only.
struct CachedEnvelopeLine {
  StructHeader Header;
  PathHeader* Path;       // the path the line was computed for
  int32_t SidesSelector;  // the context's EnvelopeSides at computation
  int32_t CalcMode;       // 1 angle-based, 2 no-trigonometry, 3 mathematical
  double StartDistance;   // distance along the path of the span's first point
  double EndDistance;
  int32_t Offset;       // offset of an offset output, 0 for the envelope itself
  int32_t OutputIndex;  // 0 the envelope, 1 and 2 its offsets
  int32_t IsHatch;      // 1: Line holds the hatch segments as vertex pairs
  int32_t HatchAngle;   // thousandths of a degree
  int32_t HatchSpacing;
  sPLine Line;  // owned by the record
};

