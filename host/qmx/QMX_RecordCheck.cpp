/*
 * Checks records from another module from the inside out: strings and doubles first, then the
 * details and arms made of them, then whole roundabouts and parking rows. Each check returns false
 * at its first failure and changes nothing. Sizes, counts and pointers are tested before the
 * memory they describe is read, so the order of the tests matters.
 */
#include "QMX_RecordCheck.h"

#include <cmath>
#include <cstring>

using namespace ORV_INTEROP;

namespace qmx {

namespace {

// One NaN or infinity fails the run; a count of 0 passes.
bool Finite(const double* values, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (!std::isfinite(values[i])) return false;
  return true;
}

bool LaneCount(int32_t lanes) { return lanes >= 0 && lanes <= kMaxLanes; }

}  // namespace

bool IsSoundWideString(const QMXWideString& text) {
  // Must precede the inline branch: there it holds Length to at most 7, an index inside the eight
  // characters.
  if (text.Length > text.Capacity || text.Length > kMaxTextLength) return false;
  if (text.Capacity < QMXWideString::kInlineCapacity) {
    // The length is below the inline capacity here: the zero lies inside.
    char16_t held[QMXWideString::kInlineCapacity];
    // Copying the bytes avoids reading a union member that may not be the active one. "North" has
    // length 5 and capacity 7, so held[5] must be zero.
    std::memcpy(held, &text, sizeof held);
    return held[text.Length] == 0;
  }
  const char16_t* pointer = nullptr;
  std::memcpy(&pointer, &text, sizeof pointer);
  // Only the address is tested; the characters behind it are not read.
  return pointer != nullptr;
}

bool IsSoundRoundaboutDetails(const QMXRoundaboutDetails& d) {
  for (const QMXWideString* text :
       {&d.ExternalID, &d.Name, &d.StandardGUID, &d.Unused1, &d.Unused2, &d.ExistingGroundSurface})
    if (!IsSoundWideString(*text)) return false;
  // The unused doubles count too: a NaN in one refuses the record.
  const double singles[] = {d.ElevationAtCentre, d.CentralIslandDiameter, d.ApronWidth, d.Unused4,
                            d.CrossSlopeDirection, d.CrossSlope, d.Unused5, d.KerbOffset};
  return Finite(d.Position, 3) && Finite(d.Origin, 3) && Finite(d.Unused3, 16) && Finite(d.Unused6, 2) &&
         Finite(singles, sizeof singles / sizeof singles[0]) && LaneCount(d.CirculatoryLanes);
}

bool IsSoundArmDetails(const QMXRoundaboutARMDetails& a) {
  if (!IsSoundWideString(a.ExternalID) || !IsSoundWideString(a.AlignmentName)) return false;
  const double singles[] = {a.Unused1, a.ElevationAtStart, a.EntryRoadLaneWidth, a.ExitRoadLaneWidth,
                            a.RoadCentreGapWidth, a.VerticalTransitionRadius};
  return Finite(a.BlendPoint, 2) && Finite(a.Unused2, 2) && Finite(singles, sizeof singles / sizeof singles[0]) &&
         LaneCount(a.ApproachLanes) && LaneCount(a.DepartureLanes) && LaneCount(a.EntryLanes) &&
         LaneCount(a.ExitLanes);
}

bool IsSoundRoundaboutData(const ORVRoundaboutData* data) {
  if (!data || !IsSoundRoundaboutDetails(data->Details)) return false;
  // The array is compared as addresses: nothing is read before it is known
  // to be whole.
  const auto first = reinterpret_cast<uintptr_t>(data->First);
  const auto last = reinterpret_cast<uintptr_t>(data->Last);
  const auto end = reinterpret_cast<uintptr_t>(data->End);
  // Without storage all three addresses must be null; such a roundabout has no arms and passes.
  if (!first) return !last && !end;
  if (first > last || last > end) return false;
  const uintptr_t bytes = last - first;
  // The order test above keeps the unsigned difference from wrapping. Four arms of 168 bytes span
  // 672, an exact multiple; a span of 700 leaves 28 over and is refused.
  if (bytes % sizeof(QMXRoundaboutARMDetails) != 0) return false;
  if (bytes / sizeof(QMXRoundaboutARMDetails) > static_cast<uintptr_t>(kMaxArms)) return false;
  for (const QMXRoundaboutARMDetails* arm = data->First; arm != data->Last; ++arm)
    if (!IsSoundArmDetails(*arm)) return false;
  return true;
}

bool IsSoundParkingRow(const QMXParkingRowDetails* row, const QMXParkingRowVertexDetails* vertices,
                       int32_t vertexCount, const QMXParkingRowBayOverrides* overrides, int32_t overrideCount) {
  if (!row) return false;
  for (const QMXWideString* text : {&row->ExternalID, &row->Name, &row->StandardGUID, &row->Unused1})
    if (!IsSoundWideString(*text)) return false;
  if (vertexCount < 0 || vertexCount > kMaxParkingRowItems || overrideCount < 0 ||
      overrideCount > kMaxParkingRowItems)
    return false;
  // A null array is accepted with a count of 0, since its loop below then never runs.
  if ((vertexCount && !vertices) || (overrideCount && !overrides)) return false;
  for (int32_t i = 0; i < vertexCount; ++i)
    if (!Finite(&vertices[i].X, 1) || !Finite(&vertices[i].Y, 1) || !Finite(&vertices[i].Bulge, 1)) return false;
  for (int32_t i = 0; i < overrideCount; ++i)
    if (!Finite(&overrides[i].WidthMetres, 1)) return false;
  return true;
}

}  // namespace qmx
