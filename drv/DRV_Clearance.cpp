// The 3D clearance results a path keeps: freeing, copying, the staleness
// mark and whether they still hold; the analysis that fills them belongs to
// the clearance drive.
#include <algorithm>

#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "db/DB_PathFiling.h"
#include "drv/DRV_PATH.h"
#include "lib_geom.h"

namespace {
constexpr char kSource[] = "..\\drv\\DRV_Clearance";

// Appends to `to` a copy of every record of `from` (plain records only).
template <typename Record>
bool CopyPlainList(LinkedList* to, const LinkedList* from, int32_t structId) {
  for (void* item = from->Head; item; item = HeaderOf(item)->Next) {
    auto* copy = AllocateRecord<Record>(structId, kSource, __LINE__);
    if (!copy) return false;
    CopyListStruct(copy, static_cast<const Record*>(item));
    AddToLList(copy, to);
  }
  return true;
}

void CopyPLine(sPLine* to, const sPLine* from) {
  sPLine::Zap(to);
  to->Closed = from->Closed;
  for (const sPLineVertex* v = from->FirstVertex; v; v = v->Next)
    sPLine::Add(to, v->x, v->y, v->z, v->Bulge, v->UserData1, v->UserData2, v->UserPtr);
}

bool CopyRecords(PathClearanceData* copy, const PathClearanceData* source) {
  for (void* b = source->UnitBodies.Head; b; b = HeaderOf(b)->Next) {
    auto* body = AllocateRecord<PathClearanceUnitBody>(kStructIdPathClearanceUnitBody, kSource, __LINE__);
    if (!body) return false;
    const auto* from = static_cast<const PathClearanceUnitBody*>(b);
    CopyListStruct(body, from);
    body->Faces = LinkedList();
    AddToLList(body, &copy->UnitBodies);
    if (!CopyPlainList<PathClearanceUnitBodyFace>(&body->Faces, &from->Faces, kStructIdPathClearanceUnitBodyFace))
      return false;
  }
  for (void* g = source->GroundLines.Head; g; g = HeaderOf(g)->Next) {
    auto* line = AllocateRecord<PathClearanceGroundLine>(kStructIdPathClearanceGroundLine, kSource, __LINE__);
    if (!line) return false;
    const auto* from = static_cast<const PathClearanceGroundLine*>(g);
    CopyListStruct(line, from);
    CopyPLine(&line->SurfaceCrossSection, &from->SurfaceCrossSection);
    CopyPLine(&line->SurfaceProfile, &from->SurfaceProfile);
    CopyPLine(&line->VehicleBottomProfile, &from->VehicleBottomProfile);
    CopyPLine(&line->VehicleTopProfile, &from->VehicleTopProfile);
    line->GroundedSections = LinkedList();
    for (LinkedList& list : line->ContourSections) list = LinkedList();
    // The profiles stay with the source: a copy starts without them.
    line->SectionProfiles = LinkedList();
    line->SpareProfiles = LinkedList();
    AddToLList(line, &copy->GroundLines);
    if (!CopyPlainList<PathCrossSectionGroundedSection>(&line->GroundedSections, &from->GroundedSections,
                                                        kStructIdPathCrossSectionGroundedSection))
      return false;
    for (int32_t i = 0; i < kClearanceContours; ++i)
      if (!CopyPlainList<PathCrossSectionGroundedSection>(&line->ContourSections[i], &from->ContourSections[i],
                                                          kStructIdPathCrossSectionGroundedSection))
        return false;
  }
  return true;
}

}  // namespace

void MarkClearanceStale(PathHeader* path) {
  if (path && path->ClearanceData) path->ClearanceData->Changed = 1;
}

int32_t PathClearanceDataIsValid(PathHeader* path) {
  return path && path->ClearanceData && !path->ClearanceData->Changed ? 1 : 0;
}

int32_t DropPathClearanceData(PathHeader* path) {
  if (!path || !path->ClearanceData) return 1;
  ReleasePathClearanceRecords(path->ClearanceData);
  ReleaseMemory(path->ClearanceData, kSource, __LINE__);
  path->ClearanceData = nullptr;
  return 1;
}

int32_t CopyPathClearanceData(PathHeader* destination, const PathHeader* source) {
  if (!destination || destination == source) return 1;
  DropPathClearanceData(destination);
  if (!source || !source->ClearanceData) return 1;
  auto* copy = AllocateRecord<PathClearanceData>(kStructIdPathClearanceData, kSource, __LINE__);
  if (!copy) return -1;
  CopyListStruct(copy, source->ClearanceData);
  copy->UnitBodies = LinkedList();
  copy->GroundLines = LinkedList();
  copy->Header.Parent = destination;
  destination->ClearanceData = copy;
  if (!CopyRecords(copy, source->ClearanceData)) {
    DropPathClearanceData(destination);
    return -1;
  }
  return 1;
}

int32_t GetElevationAtStationFromProfileLine(const sPLine* profile, double station, double* elevation,
                                             uint8_t* outOfRange) {
  double y = 0;
  uint8_t outside = 1;
  auto answer = [&](int32_t result) {
    if (elevation) *elevation = y;
    if (outOfRange) *outOfRange = outside;
    return result;
  };
  const sPLineVertex* first = profile ? profile->FirstVertex : nullptr;
  if (!first) return answer(-1);
  const sPLineVertex* last = profile->LastVertex;
  // Beyond either end the profile continues level from its end vertex.
  if (station <= first->x) {
    y = first->y;
    outside = station == first->x ? 0 : 1;
    return answer(1);
  }
  if (station >= last->x) {
    y = last->y;
    outside = station == last->x ? 0 : 1;
    return answer(1);
  }
  outside = 0;
  for (const sPLineVertex* q = first; q && q->Next; q = q->Next) {
    const sPLineVertex* r = q->Next;
    if (!(q->x <= station && station <= r->x)) continue;
    if (q->x == r->x) {
      y = std::max(q->y, r->y);  // a vertical step: its top
    } else if (station == q->x) {
      y = q->y;
    } else if (station == r->x) {
      // A station on a vertical step (a kerb) answers the step's top, also
      // where a segment leads up to it: the segment found first ends at the
      // step's foot or top, the step's own vertices follow.
      y = r->y;
      for (const sPLineVertex* s = r->Next; s && s->x == station; s = s->Next) y = std::max(y, s->y);
    } else if (YOnLineGivenX(&q->Point, &r->Point, station, &y) != 1) {
      return answer(-1);
    }
    return answer(1);
  }
  return answer(-1);
}
