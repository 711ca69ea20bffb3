// The 3D bodies of a path's units for the clearance analysis: each unit's
// plan outline and side elevation sliced along the unit and turned into
// planar quadrilateral faces.
#include <algorithm>
#include <cmath>
#include <vector>

#include "DoFuncData.h"
#include "ShapeOutlines.h"
#include "Slots.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "db/DB_Components.h"
#include "db/DB_ObjectMap.h"
#include "db/DB_Records.h"
#include "drv/DRV_Clearance.h"
#include "drv/DRV_PATH.h"
#include "lib_geom.h"

namespace {
// Builds one body record per position along the vehicle, working from the last position to the
// first, and hangs its faces below it. For each body the plan and side outlines are drawn at a
// scratch point, a callback sifts out the primitives of the wanted library id into a BodySlices,
// and walking those slices creates the face records. Once all bodies stand, a second round joins
// top and bottom faces that continue one another and then counts what is left. A single face
// counter runs through the whole build, so numbering carries on from body to body and merging
// leaves gaps in it.
constexpr char kSource[] = "..\\drv\\DRV_UnitBodies";

// Outline kinds of the outline builder and shape-group kinds of the library.
constexpr int32_t kOutlineShapes = -8;
constexpr int32_t kOutlineSideElevation = -39;
constexpr int32_t kBodyGroup = -2;
constexpr int32_t kDetailedBodyGroup = -13;
constexpr int32_t kElevationGroup = -4;

// The library id of a unit's body: its own, or the next unit's for a unit
// without one (a drawbar).
int32_t BodyIdOfUnit(const SpineVehicle* spine, int32_t unit) {
  // An index outside the vehicle gives 0, which callers read as no body.
  if (unit < 0 || unit >= spine->NumberOfSpines) return 0;
  const SpineUnit* units = SpineUnitsOf(spine);
  // Ids 5, 0, 7 are read as 5, 7, 7. The last unit has no follower to borrow from, so its own id
  // is returned even when it is 0.
  if (units[unit].UnitOMID != 0 || unit + 1 >= spine->NumberOfSpines) return units[unit].UnitOMID;
  return units[unit + 1].UnitOMID;
}

// The id of the position-th distinct body along the vehicle, 0 when there
// are fewer.
int32_t BodyIdAt(const SpineVehicle* spine, int32_t position) {
  int32_t current = 0, steps = 0;
  for (int32_t k = 0; k < spine->NumberOfSpines; ++k) {
    const int32_t id = BodyIdOfUnit(spine, k);
    // Only a change of id counts as a step, so a unit and its borrowed neighbour form one body:
    // ids 5, 7, 7 give 5 at position 1, 7 at position 2 and 0 at position 3. Because current
    // starts at 0, leading units without an id are not counted.
    if (id == current) continue;
    current = id;
    if (++steps == position) return current;
  }
  return 0;
}

// The shape groups of a kind of every unit, the last unit first; a unit
// sharing the next unit's library entry is left out. Null-terminated.
std::vector<ObjectMapEntry*> ShapeGroupsOf(PathHeader* path, int32_t kind) {
  std::vector<ObjectMapEntry*> groups;
  LibraryFileDetails* library = path->VehicleData;
  SpineVehicle* spine = path->SpineVehicle;
  const int32_t n = spine->NumberOfSpines;
  for (int32_t i = n - 1; i >= 0 && library; --i) {
    SpineUnit& u = SpineUnitsOf(spine)[i];
    // Compares the stored ids, not the borrowed ones, and only with the direct neighbour; the
    // later unit of such a pair supplies the groups.
    if (i + 1 < n && SpineUnitsOf(spine)[i + 1].UnitOMID == u.UnitOMID) continue;
    ObjectMapEntry* unitEntry = GetSpineUnitsOMEntry(library, &u);
    if (!unitEntry) continue;
    for (ObjectMapEntry* e = GetNextOrderedChild(library, unitEntry, 1, kStructIdShapeGroup, nullptr); e;
         e = GetNextOrderedChild(library, unitEntry, 1, kStructIdShapeGroup, e)) {
      const auto* group = MappedRecordAs<const ShapeGroup>(library, e, kStructIdShapeGroup);
      if (group && group->General.TypeID == kind) groups.push_back(e);
    }
  }
  // With the terminator added, a list of size 1 means that no group was found; BuildUnitBody
  // relies on this.
  groups.push_back(nullptr);
  return groups;
}

// Travels through the draw context as SinkData. It only borrows its pointers, so the slices and
// the vehicle must outlive the drawing call.
struct Collector {
  BodySlices* Slices;
  const SpineVehicle* Spine;
  int32_t BodyId;
  bool Plan;
};

// The emit callback of both outlines: the body's own primitives go to the
// slices.
int32_t CollectPrimitive(DoFuncData* context) {
  auto* c = static_cast<Collector*>(context->SinkData);
  const int32_t kind = context->PrimitiveKind;
  // Cleared before the test below, so primitives of other bodies are consumed as well; the kind is
  // saved first because AddPrimitive still needs it.
  context->PrimitiveKind = kPrimitiveNone;
  // UnitNumber counts from 1 and BodyIdOfUnit from 0. A number of 0 becomes index -1 and id 0,
  // which matches no body, since BuildUnitBody stops before drawing when its id is 0.
  if (!c || BodyIdOfUnit(c->Spine, context->UnitNumber - 1) != c->BodyId) return 1;
  c->Slices->AddPrimitive(*context, kind, c->Plan);
  return 1;
}

// A scratch point of the path with every unit at the origin, heading 0:
// the outlines drawn at it land in each unit's own coordinates.
PathPoint* OriginPoint(PathHeader* path) {
  PathPoint* point = GetFreeFloatingPathPoint(path);
  if (!point) return nullptr;
  point->Header.Parent = path;
  point->Model = static_cast<PathModel*>(path->Models.Head);
  // A point holds one location more than it has units: the rear end of the last unit.
  const int32_t locations = PathPointUnitCount(point) + 1;
  UnitLocation* at = UnitLocationsOf(point);
  for (int32_t i = 0; i < locations; ++i) at[i] = UnitLocation{};
  return point;
}

void DrawOutline(PathHeader* path, int32_t outlineKind, std::vector<ObjectMapEntry*>& groups, Collector* collector) {
  ShapeOutlines* model = nullptr;
  CallService<slot::GetShapeOutLine>(path, static_cast<SubReport_Header*>(nullptr),
                                     static_cast<ShapeOutlineExtents*>(nullptr), 0, 0, 0, outlineKind, 0,
                                     groups.data(), static_cast<const char16_t*>(nullptr), &model);
  // Without a model nothing reaches the collector, and the slices simply stay as they were.
  if (!model) return;
  PathPoint* point = OriginPoint(path);
  if (point) {
    DoFuncData context;
    context.CoreObject = path;
    context.Settings = path->HostData.DrawingSettings;
    context.EmitPrimitive = CollectPrimitive;
    context.SinkData = collector;
    CallService<slot::CalculateShapePolyLine>(&context, model, point, 3, static_cast<double*>(nullptr));
    if (path->PointPool && path->PointPool->UnitCount == UnitCountOf(path)) ReleasePathPointRun(point);
  }
  CallService<slot::ReleaseShapeOutline>(&model);
}

// Both corner sets start out equal, in the unit's own coordinates. The counter is raised first, so
// numbering begins at 1, and a failed allocation uses up no number.
PathClearanceUnitBodyFace* AddFace(PathClearanceUnitBody* body, int32_t* faceCounter, int16_t kind,
                                   const sPoint (&corners)[4]) {
  auto* face = AllocateRecord<PathClearanceUnitBodyFace>(kStructIdPathClearanceUnitBodyFace, kSource, __LINE__);
  if (!face) return nullptr;
  face->FaceNo = static_cast<int16_t>(++*faceCounter);
  face->Side = kind;
  for (int32_t i = 0; i < 4; ++i) face->FaceDefinition[i] = face->WorldCorners[i] = corners[i];
  AddToLList(face, &body->Faces);
  return face;
}

int32_t BuildUnitBody(PathHeader* path, PathClearanceData* data, int32_t position, int32_t* faceCounter) {
  SpineVehicle* spine = path->SpineVehicle;
  const SpineUnit& unit = SpineUnitsOf(spine)[position - 1];
  // A unit without body length has nothing to slice. This counts as success, so that the remaining
  // positions are still built.
  if (unit.BodyMaxX - unit.BodyMinX == 0) return 1;
  const int32_t bodyId = BodyIdAt(spine, position);
  if (bodyId == 0) return 1;
  BodySlices slices(unit.BodyMinX, unit.BodyMaxX, PathScale(path));
  std::vector<ObjectMapEntry*> plan = ShapeGroupsOf(path, kBodyGroup);
  // The detailed groups are only a fallback for a vehicle with no plain body group at all.
  if (plan.size() == 1) plan = ShapeGroupsOf(path, kDetailedBodyGroup);
  std::vector<ObjectMapEntry*> elevation = ShapeGroupsOf(path, kElevationGroup);
  Collector planCollector{&slices, spine, bodyId, true};
  Collector elevationCollector{&slices, spine, bodyId, false};
  DrawOutline(path, kOutlineShapes, plan, &planCollector);
  DrawOutline(path, kOutlineSideElevation, elevation, &elevationCollector);
  auto* body = AllocateRecord<PathClearanceUnitBody>(kStructIdPathClearanceUnitBody, kSource, __LINE__);
  if (!body) return -1;
  body->UnitNo = static_cast<int16_t>(position - 1);
  AddToLList(body, &data->UnitBodies);
  BuildBodyFaces(slices, body, faceCounter);
  return 1;
}

bool Close(double a, double b, double d) { return std::fabs(a - b) < d; }
bool CloseYZ(const sPoint& a, const sPoint& b, double d) { return Close(a.y, b.y, d) && Close(a.z, b.z, d); }
// Corners 0 and 1 form one end of a face, 3 and 2 the other. The face is straight when both ends
// agree in y and z, that is, when it runs parallel to the unit's x axis.
bool Straight(const PathClearanceUnitBodyFace* f, double d) {
  return CloseYZ(f->FaceDefinition[0], f->FaceDefinition[3], d) && CloseYZ(f->FaceDefinition[1], f->FaceDefinition[2], d);
}

}  // namespace

void BuildBodyFaces(BodySlices& slices, PathClearanceUnitBody* body, int32_t* faceCounter) {
  slices.WalkFaces([&](int16_t kind, const sPoint (&corners)[4]) { AddFace(body, faceCounter, kind, corners); });
}

// Lets a top or bottom face swallow its straight continuations. Three top faces over x 0 to 1, 1
// to 2 and 2 to 3 with equal y and z become one from 0 to 3, and 2 is returned. Faces of other
// sides are left alone.
int32_t MergeBodyFaces(PathClearanceUnitBody* body, double scale) {
  const double d = 1000.0 * scale;
  int32_t dropped = 0;
  for (void* item = body->Faces.Head; item; item = HeaderOf(item)->Next) {
    auto* first = static_cast<PathClearanceUnitBodyFace*>(item);
    if (first->Side != 5 && first->Side != 6) continue;
    for (;;) {
      PathClearanceUnitBodyFace* second = nullptr;
      // Only the nearest later face of the same side is a candidate. If it does not fit, the run
      // ends here, and the outer loop later tries that face as the start of its own run.
      for (void* next = HeaderOf(item)->Next; next; next = HeaderOf(next)->Next)
        if (static_cast<PathClearanceUnitBodyFace*>(next)->Side == first->Side) {
          second = static_cast<PathClearanceUnitBodyFace*>(next);
          break;
        }
      if (!second || !Straight(first, d) || !Straight(second, d) ||
          !CloseYZ(first->FaceDefinition[0], second->FaceDefinition[3], d) ||
          !CloseYZ(first->FaceDefinition[1], second->FaceDefinition[2], d))
        break;
      first->FaceDefinition[3] = first->WorldCorners[3] = second->FaceDefinition[3];
      first->FaceDefinition[2] = first->WorldCorners[2] = second->FaceDefinition[2];
      // Unlinked before it is freed. Only faces behind item are removed, so the outer loop can
      // still follow item's Next.
      RemoveFromList(second);
      ReleaseMemory(second, kSource, __LINE__);
      ++dropped;
    }
  }
  return dropped;
}

int32_t BuildUnitBodies(PathHeader* path, PathClearanceData* data) {
  if (!path || !data || !path->SpineVehicle) return -1;
  int32_t faceCounter = 0;
  for (int32_t position = path->SpineVehicle->NumberOfSpines; position >= 1; --position)
    if (BuildUnitBody(path, data, position, &faceCounter) != 1) return -1;
  ClearanceStatistics& stats = ClearanceStats();
  for (void* b = data->UnitBodies.Head; b; b = HeaderOf(b)->Next) {
    auto* body = static_cast<PathClearanceUnitBody*>(b);
    // Merging comes before the count, so the side totals cover only the faces that survive.
    stats.DroppedFaces += MergeBodyFaces(body, PathScale(path));
    ++stats.Bodies;
    for (void* f = body->Faces.Head; f; f = HeaderOf(f)->Next) {
      switch (static_cast<PathClearanceUnitBodyFace*>(f)->Side) {
        case 6: ++stats.BottomFaces; break;
        case 5: ++stats.TopFaces; break;
        case 3: ++stats.LeftFaces; break;
        case 4: ++stats.RightFaces; break;
        default: break;
      }
    }
  }
  return 1;
}
