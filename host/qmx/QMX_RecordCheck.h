#pragma once
// The records of a model-exchange import come from another module and are
// checked whole before anything reads them: a record that fails any check
// is refused and changes nothing.
#include <cstdint>

#include "QMX_Records.h"

namespace qmx {

inline constexpr uint64_t kMaxTextLength = 1024;  // characters of any text of a record
inline constexpr int64_t kMaxArms = 16;
inline constexpr int32_t kMaxLanes = 16;

// A string object whose length fits its capacity and the bound, held inline
// with a zero at its length below the inline capacity, else through a
// pointer that is not null.
bool IsSoundWideString(const ORV_INTEROP::QMXWideString& text);
// Every string sound, every double finite, the circulatory lanes 0-16.
bool IsSoundRoundaboutDetails(const ORV_INTEROP::QMXRoundaboutDetails& details);
// Every string sound, every double finite, the four lane counts 0-16.
bool IsSoundArmDetails(const ORV_INTEROP::QMXRoundaboutARMDetails& arm);
// The details and the arm array (first <= last <= end, a whole number of
// arms, at most 16) and every arm.
bool IsSoundRoundaboutData(const ORV_INTEROP::ORVRoundaboutData* data);

inline constexpr int32_t kMaxParkingRowItems = 10'000;  // vertices or overrides of a parking row
// A parking row: its strings sound, the vertex and override counts 0-10,000
// with their arrays present when not 0, every double finite.
bool IsSoundParkingRow(const ORV_INTEROP::QMXParkingRowDetails* row,
                       const ORV_INTEROP::QMXParkingRowVertexDetails* vertices, int32_t vertexCount,
                       const ORV_INTEROP::QMXParkingRowBayOverrides* overrides, int32_t overrideCount);

}  // namespace qmx
