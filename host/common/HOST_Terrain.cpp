/*
 * Answers questions about ground height for drawing objects: at one point, at the vertices of a
 * polyline, and as profiles along one line or a linked list of lines. Each service chooses one of
 * the object's two surface identifiers and finds its kind, then either passes the request to the
 * matching road-design service or projects onto a host surface held open for that call. A
 * recognised kind is stored in the identifier, so later calls need not open the surface to
 * classify it. A missing required argument or an unrecognised surface gives -1.
 */
#include "host/common/HOST_Terrain.h"

#include <vector>

#include "CorvaldCadEntity.h"
#include "Paths.h"
#include "Slots.h"
#include "host/common/HOST_ObjectIds.h"
#include "kovex/kvdbents.h"
#include "kovex/kvrx.h"
#include "lib_dwg.h"

namespace {

// Bounds the walk up the parent chain; the class itself counts as the first of the 16.
constexpr int32_t kAncestorsExamined = 16;
constexpr char16_t kRoadDesignSurfaceDxfName[] = u"LNDC_Surface";
const KvGeVector3d kUp{0, 0, 1};

bool SameTextIgnoringCase(const std::u16string& a, const char16_t* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    // Only the letters a to z are folded; all other characters must match exactly.
    char16_t x = a[i], y = b[i];
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
    if (x != y) return false;
  }
  // Both texts must end together: "abc" against "abcd" leaves the loop at 3 with a letter still to
  // come and fails.
  return i == a.size() && b[i] == 0;
}

// Returns the identifier inside the object, not a copy, so the kind SurfaceKind records stays with
// the object.
CADObjectIdentifier* SurfaceOf(CorvaldCadEntity* object, int32_t selector) {
  return selector == 0 ? &object->HostData.SurfaceCADObjectID : &object->HostData.EGSurfaceCADObjectID;
}

// The kind of the surface, recognised and recorded on first use; 0 when the
// identifier names nothing that opens or no surface.
int16_t SurfaceKind(CADObjectIdentifier* surface) {
  if (surface->Present == 0) return kSurfaceKindUnknown;
  if (surface->ObjectType != kSurfaceKindUnknown) return surface->ObjectType;
  KvDbObjectId id;
  KvDbObject* object = nullptr;
  // The id is looked up first, and the open is tried only when that succeeded.
  if (GetCADObjectId(surface, id) != 1 || kvdbOpenObject(object, id, Kv::kForRead) != Kv::eOk)
    return kSurfaceKindUnknown;
  // If neither test matches, the kind stays unknown and is not remembered as a failure, so the
  // next call opens and examines the object again.
  if (KvDbSurface::cast(object))
    surface->ObjectType = kSurfaceKindHost;
  else if (IsEntityKovexNamedDXFEntity(object->isA(), kRoadDesignSurfaceDxfName, nullptr) == 1)
    surface->ObjectType = kSurfaceKindRoadDesign;
  object->close();
  return surface->ObjectType;
}

// A host surface open for read for the length of one service.
class OpenSurface {
 public:
  // A failed lookup or open leaves the pointer null. Callers must test the object before using it,
  // since the query methods do not check.
  explicit OpenSurface(const CADObjectIdentifier* identifier) {
    KvDbObjectId id;
    if (GetCADObjectId(identifier, id) == 1) kvdbOpenObject(surface_, id, Kv::kForRead);
  }
  ~OpenSurface() {
    if (surface_) surface_->close();
  }
  // A copy would close the same surface a second time.
  OpenSurface(const OpenSurface&) = delete;
  OpenSurface& operator=(const OpenSurface&) = delete;
  explicit operator bool() const { return surface_ != nullptr; }

  // The surface's z under (x, y); false where there is none. One probe
  // point serves every query of the open surface.
  bool ElevationAt(double x, double y, double& z) {
    probe_.setPosition(KvGePoint3d{x, y, 0});
    projected_.clear();
    // The projection returns new entities that this method must delete. Only the first is used,
    // and its height is read before the deletion below; clearing the list afterwards keeps no
    // dangling pointers for the next query.
    surface_->projectOnToSurface(&probe_, kUp, projected_);
    const auto* point = projected_.empty() ? nullptr : KvDbPoint::cast(projected_.front());
    if (point) z = point->position().z;
    for (KvDbEntity* entity : projected_) delete entity;
    projected_.clear();
    return point != nullptr;
  }

  // Appends the ground profile under the segment to the polyline; the
  // number of points appended.
  int32_t AppendProfile(const sPoint& start, const sPoint& end, sPLine* profile) const {
    KvDbLine segment(KvGePoint3d{start.x, start.y, start.z}, KvGePoint3d{end.x, end.y, end.z});
    std::vector<KvDbEntity*> projected;
    surface_->projectOnToSurface(&segment, kUp, projected);
    int32_t appended = 0;
    const auto* curve = projected.empty() ? nullptr : KvDbCurve::cast(projected.front());
    double from = 0, to = 0;
    if (curve && curve->getStartParam(from) == Kv::eOk && curve->getEndParam(to) == Kv::eOk) {
      for (int32_t i = 0; i < kProfileSamples; ++i) {
        KvGePoint3d at;
        // The samples are evenly spaced in the curve's parameter with both ends included, hence
        // the division by 99: over a range of 0 to 198 they fall at 0, 2, 4 and so on to 198. A
        // sample that cannot be evaluated is skipped, so fewer than 100 may be added.
        if (curve->getPointAtParam(from + i * (to - from) / (kProfileSamples - 1), at) != Kv::eOk) continue;
        if (sPLine::Add(profile, at.x, at.y, at.z)) ++appended;
      }
    }
    // The curve points into this list, so the entities are deleted only after sampling, and also
    // when no curve was found.
    for (KvDbEntity* entity : projected) delete entity;
    return appended;
  }

 private:
  KvDbSurface* surface_ = nullptr;
  KvDbPoint probe_;
  std::vector<KvDbEntity*> projected_;
};

}  // namespace

int32_t IsEntityKovexNamedDXFEntity(const KvRxClass* descriptor, const char16_t* dxfName,
                                    const char16_t* className) {
  const bool byDxf = dxfName && dxfName[0];
  const bool byClass = className && className[0];
  if (!byDxf && !byClass) return -1;
  for (int32_t examined = 0; descriptor && examined < kAncestorsExamined; ++examined) {
    if (byDxf && SameTextIgnoringCase(descriptor->dxfName(), dxfName)) return 1;
    if (byClass && SameTextIgnoringCase(descriptor->name(), className)) return 1;
    const KvRxClass* parent = descriptor->myParent();
    // A class that is its own parent ends the chain; a null parent ends it through the loop
    // condition.
    if (parent == descriptor) break;
    descriptor = parent;
  }
  return -1;
}

int32_t _impGetGroundElevationAtPoint(DoFuncData* context, CorvaldCadEntity* object, int32_t selector,
                                      int32_t dragging, const sPoint* point, double* elevation, double addedHeight,
                                      int32_t flag) {
  if (!object || !point || !elevation) return -1;
  CADObjectIdentifier* surface = SurfaceOf(object, selector);
  switch (SurfaceKind(surface)) {
    case kSurfaceKindRoadDesign:
      return GetGroundElevationAtPointLandrix(context, object, surface, dragging, point, elevation, addedHeight,
                                              flag);
    case kSurfaceKindHost: {
      OpenSurface open(surface);
      if (!open) return -1;
      *elevation = 0;
      double z = 0;
      // A point off the surface gives -1 with the elevation already set to 0, whereas the earlier
      // failures on this path leave it untouched.
      if (!open.ElevationAt(point->x, point->y, z)) return -1;
      *elevation = z + addedHeight;
      return 1;
    }
    default:
      return -1;
  }
}

int32_t _impGetGroundElevationsAtsPline(DoFuncData* context, CorvaldCadEntity* object, int32_t selector,
                                        sPLine* polyline, double addedHeight, int32_t flag) {
  if (!object || !polyline) return -1;
  CADObjectIdentifier* surface = SurfaceOf(object, selector);
  switch (SurfaceKind(surface)) {
    case kSurfaceKindRoadDesign:
      return GetGroundElevationsAtsPlineLandrix(context, object, surface, polyline, addedHeight, flag);
    case kSurfaceKindHost: {
      OpenSurface open(surface);
      if (!open) return -1;
      bool any = false;
      for (sPLineVertex* v = polyline->FirstVertex; v; v = v->Next) {
        double z = 0;
        // A vertex off the surface keeps its old height and the walk goes on; one hit is enough
        // for the result 1. Ground at 100 with an added height of 2.5 sets a vertex to 102.5.
        if (!open.ElevationAt(v->x, v->y, z)) continue;
        v->z = z + addedHeight;
        any = true;
      }
      return any ? 1 : -1;
    }
    default:
      return -1;
  }
}

int32_t _impGetElevationProfileFromSurface(CorvaldCadEntity* object, int32_t selector, const sPoint* start,
                                           const sPoint* end, sPLine* profile) {
  if (!object || !start || !end || !profile) return -1;
  CADObjectIdentifier* surface = SurfaceOf(object, selector);
  switch (SurfaceKind(surface)) {
    case kSurfaceKindRoadDesign:
      return GetElevationProfileFromSurfaceLandrix(object, surface, start, end, profile);
    case kSurfaceKindHost: {
      const OpenSurface open(surface);
      if (!open) return -1;
      // Points are added after those the profile already has; it is not emptied here, unlike the
      // lines in the list service below.
      return open.AppendProfile(*start, *end, profile) > 0 ? 1 : -1;
    }
    default:
      return -1;
  }
}

int32_t _impGetElevationProfilesFromSurface(CorvaldCadEntity* object, int32_t selector,
                                            PathClearanceGroundLine* first) {
  if (!object || !first) return -1;
  CADObjectIdentifier* surface = SurfaceOf(object, selector);
  switch (SurfaceKind(surface)) {
    case kSurfaceKindRoadDesign:
      return GetElevationProfilesFromSurfaceLandrix(object, surface, first);
    case kSurfaceKindHost: {
      const OpenSurface open(surface);
      if (!open) return -1;
      bool any = false;
      for (auto* line = first; line; line = static_cast<PathClearanceGroundLine*>(line->Header.Next)) {
        // The analysis reads each line's cross-section of the ground; the
        // profile along the line is its own, made from that.
        DropsPLineVertexList(&line->SurfaceCrossSection);
        // The call stands to the left of the "or" on purpose: the other way round, the first
        // success would stop all later lines from being projected.
        any = open.AppendProfile(line->StartPt, line->EndPt, &line->SurfaceCrossSection) > 0 || any;
      }
      return any ? 1 : -1;
    }
    default:
      return -1;
  }
}
