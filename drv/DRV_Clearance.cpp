// The 3D clearance results a path keeps: freeing, copying, the staleness
// mark and whether they still hold; the analysis that fills them belongs to
// the clearance drive.
#include <algorithm>

#include "Slots.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "db/DB_PathFiling.h"
#include "drv/DRV_Clearance.h"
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
    for (void* f = body->Faces.Head; f; f = HeaderOf(f)->Next)
      for (sPoint& corner : static_cast<PathClearanceUnitBodyFace*>(f)->WorldCorners) corner = sPoint{};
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
    line->StationOriginOffset = 0;
    line->StationOrigin = line->MidPoint = sPoint{};
    line->HalfLength = 0;
    line->NearBody = 0;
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
  if (!path || !path->ClearanceData || path->ClearanceData->Changed) return -1;
  // Results found against another surface than the path's own do not hold.
  const int32_t same = CallService<slot::CompairCADObjectIds>(
      static_cast<const CADObjectIdentifier*>(&path->ClearanceData->SurfaceCADObjectID),
      static_cast<const CADObjectIdentifier*>(&path->HostData.SurfaceCADObjectID));
  return same == 1 ? 1 : -1;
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

namespace {

// One side of a gap measurement: every vertex of `along` within the station
// range of `across`, measured against the elevation of `across` there.
// `sign` 1: the gap is along - across (a body edge over the ground), -1 the
// reverse (ground vertices under a body edge).
void MeasureVertices(const sPLine* along, const sPLine* across, double sign, double* penetration,
                     double* penetrationStation, double* penetrationGround, double* gap, double* gapStation,
                     double* gapGround) {
  const double first = across->FirstVertex->x;
  const double last = across->LastVertex->x;
  for (const sPLineVertex* v = along->FirstVertex; v; v = v->Next) {
    if (v->x < first) continue;
    if (v->x > last) break;
    double elevation = 0;
    uint8_t outside = 1;
    if (GetElevationAtStationFromProfileLine(across, v->x, &elevation, &outside) != 1 || outside) continue;
    const double value = sign * (v->y - elevation);
    // The ground elevation goes with the station found: the profile's own
    // elevation where the vertex is the ground's.
    const double groundThere = sign > 0 ? elevation : v->y;
    if (-value > *penetration) {
      *penetration = -value;
      *penetrationStation = v->x;
      *penetrationGround = groundThere;
    }
    if (value > *gap) {
      *gap = value;
      *gapStation = v->x;
      *gapGround = groundThere;
    }
  }
}

}  // namespace

int32_t MeasureProfileGaps(const sPLine* ground, const sPLine* edge, double* penetration, double* penetrationStation,
                           double* penetrationGround, double* gap, double* gapStation, double* gapGround) {
  if (!ground || !edge || !ground->FirstVertex || !edge->FirstVertex) return -1;
  if (!penetration || !penetrationStation || !penetrationGround || !gap || !gapStation || !gapGround) return -1;
  MeasureVertices(edge, ground, 1, penetration, penetrationStation, penetrationGround, gap, gapStation, gapGround);
  MeasureVertices(ground, edge, -1, penetration, penetrationStation, penetrationGround, gap, gapStation, gapGround);
  return 1;
}

int32_t AddGroundedSection(LinkedList* sections, double a, double b) {
  if (!sections) return -1;
  const double lo = std::min(a, b);
  const double hi = std::max(a, b);
  void* before = nullptr;
  for (void* item = sections->Head; item; item = HeaderOf(item)->Next) {
    auto* section = static_cast<PathCrossSectionGroundedSection*>(item);
    if (section->StartStation > hi) {
      before = item;
      break;
    }
    const bool touches = (lo >= section->StartStation && lo <= section->EndStation) ||
                         (hi >= section->StartStation && hi <= section->EndStation) ||
                         (section->StartStation >= lo && section->EndStation <= hi);
    if (!touches) continue;
    section->StartStation = std::min(section->StartStation, lo);
    section->EndStation = std::max(section->EndStation, hi);
    // The range may reach over the sections that follow: they join this one.
    for (void* next = HeaderOf(item)->Next; next;) {
      auto* following = static_cast<PathCrossSectionGroundedSection*>(next);
      if (following->StartStation > hi) break;
      void* after = HeaderOf(next)->Next;
      section->EndStation = std::max(section->EndStation, following->EndStation);
      RemoveFromList(following);
      ReleaseMemory(following, kSource, __LINE__);
      next = after;
    }
    return 1;
  }
  auto* added =
      AllocateRecord<PathCrossSectionGroundedSection>(kStructIdPathCrossSectionGroundedSection, kSource, __LINE__);
  if (!added) return -1;
  added->StartStation = lo;
  added->EndStation = hi;
  if (before)
    InsertIntoLListBeforeNode(added, before, sections);
  else
    AddToLList(added, sections);
  return 1;
}
