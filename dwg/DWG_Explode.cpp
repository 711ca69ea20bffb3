// Explode: an entity of the internal drawing broken into simpler entities of
// a container. An insert becomes copies of its block's contents placed by the
// insert's transform (nested inserts through a stack of transforms), a
// polyline becomes lines and arcs, a wrapped core object becomes the entities
// it draws. Every entity made takes the source entity's attributes and is
// recorded as created.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "EntityFunctions.h"
#include "Slots.h"
#include "clay/CLAY_Registry.h"
#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_Circles.h"
#include "dwg/DWG_Drawing.h"
#include "lib_geom.h"

namespace {

constexpr int32_t kExplodeDepth = 64;
// A circle whose two transformed radii differ by less than this part of the
// smaller stays a circle.
constexpr double kCircleTolerance = 1.0 / 10000.0;

class Explode {
 public:
  Explode(PrintTransferData* transfer, void* owner) : transfer_(transfer), owner_(owner) {}

  void Entity(const DwgEntity* entity, int32_t depth, int32_t explodeMode) {
    switch (DwgKindOf(entity)) {
      case kStructIdDwgEntityBlockInsert: Insert(static_cast<const DwgEntityBlockInsert*>(entity), depth); break;
      case kStructIdDwgEntityCircle: Circle(static_cast<const DwgEntityCircle*>(entity)); break;
      case kStructIdDwgEntityArc: Arc(static_cast<const DwgEntityArc*>(entity)); break;
      case kStructIdDwgEntityPoint: {
        if (auto* point = Clone<DwgEntityPoint>(entity)) {
          point->Center = Placed(point->Center);
          Done(point);
        }
        break;
      }
      case kStructIdDwgEntityLine: {
        if (auto* line = Clone<DwgEntityLine>(entity)) {
          line->StartPt = Placed(line->StartPt);
          line->EndPt = Placed(line->EndPt);
          Done(line);
        }
        break;
      }
      case kStructIdDwgEntityPLine:
        if (explodeMode == 0)
          PolylineWhole(static_cast<const DwgEntityPLine*>(entity));
        else
          PolylineInPieces(static_cast<const DwgEntityPLine*>(entity));
        break;
      case kStructIdDwgEntityText: Text(static_cast<const DwgEntityText*>(entity)); break;
      case kStructIdDwgEntityEllipse: Ellipse(static_cast<const DwgEntityEllipse*>(entity)); break;
      default:
        if (IsDwgExternalKind(DwgKindOf(entity))) External(entity, explodeMode);
        break;
    }
  }

 private:
  sPoint Placed(sPoint point) const {
    ApplyTranslations(transfer_, &point);
    return point;
  }
  // An odd number of mirroring inserts turns every arc the other way round.
  bool Mirrored() const {
    bool mirrored = false;
    for (int32_t i = 0; i < std::min(transfer_->Count, kDwgTransferEntries); ++i)
      if (transfer_->Entries[i].ScaleX * transfer_->Entries[i].ScaleY < 0.0) mirrored = !mirrored;
    return mirrored;
  }

  template <typename T>
  T* Clone(const DwgEntity* entity) {
    return static_cast<T*>(CloneDrawingEntity(nullptr, owner_, entity, 0));
  }
  // A new entity that is no copy takes the source's attributes.
  static void TakeAttributes(DwgEntity* made, const DwgEntity* source) {
    CopyDwgEntityAttribs(made->Drawing, &made->Attribs, source->Drawing, &source->Attribs);
  }
  static void Done(void* made) { SaveEntityForUndo(made, 1); }

  // The arc through three points that run from its start over its middle to
  // its end; false when they make no circle.
  static bool ArcThrough(const sPoint& start, const sPoint& middle, const sPoint& end, double z, DwgEntityArc* arc) {
    sPoint centre;
    double radius = 0.0;
    if (!CircleThrough3Points(&start, &middle, &end, &centre, &radius)) return false;
    centre.z = z;
    arc->Center = centre;
    arc->Radius = radius;
    // Arcs run towards increasing angles: points that now run the other way
    // (a mirroring insert) swap their ends.
    const bool clockwise = SideOfLine(&start, &middle, &end) < 0;
    arc->StartAngle = CalcAngle(&centre, clockwise ? &end : &start);
    arc->EndAngle = CalcAngle(&centre, clockwise ? &start : &end);
    return true;
  }
  // The arc of centre, radius and angles after the transforms, into `arc`.
  bool PlaceArc(const sPoint& centre, double radius, double start, double end, DwgEntityArc* arc) const {
    sPoint a, m, b;
    VectorEnd(&centre, radius, start, &a);
    VectorEnd(&centre, radius, ClockWiseMidAngle(start, end), &m);
    VectorEnd(&centre, radius, end, &b);
    return ArcThrough(Placed(a), Placed(m), Placed(b), Placed(centre).z, arc);
  }

  void Insert(const DwgEntityBlockInsert* insert, int32_t depth) {
    const DwgEntityBlock* block = insert->Block;
    if (!block || insert->ScaleX == 0.0 || insert->ScaleY == 0.0) return;
    // Blocks come from files: a block inserting itself, directly or through
    // others, would be entered again and again.
    if (transfer_->Count >= kDwgTransferEntries) return;
    for (int32_t i = 0; i < transfer_->Count; ++i)
      if (transfer_->Entries[i].Block == block) return;
    transfer_->Entries[transfer_->Count++] = PrintTransferEntry{block->OriginPoint, insert->InsertPoint, insert->ScaleX,
                                                                insert->ScaleY,     1.0,                 insert->RotationAngleXY,
                                                                block};
    ExplodeDwgEntityList(transfer_, depth - 1, nullptr, owner_, static_cast<const DwgEntity*>(block->Entities.Head), 1,
                         0);
    --transfer_->Count;
  }

  void Circle(const DwgEntityCircle* circle) {
    const sPoint centre = Placed(circle->Center);
    const sPoint at0 = Placed(sPoint{circle->Center.x + circle->Radius, circle->Center.y, circle->Center.z});
    const sPoint at90 = Placed(sPoint{circle->Center.x, circle->Center.y + circle->Radius, circle->Center.z});
    const double d1 = Distance2D(&centre, &at0);
    const double d2 = Distance2D(&centre, &at90);
    if (std::min(d1, d2) * kCircleTolerance >= std::fabs(d1 - d2)) {
      if (auto* copy = Clone<DwgEntityCircle>(circle)) {
        copy->Center = centre;
        copy->Radius = d1;
        Done(copy);
      }
      return;
    }
    DwgEntityEllipse* ellipse = NewDwgEllipse(owner_);
    if (!ellipse) return;
    TakeAttributes(ellipse, circle);
    ellipse->Center = centre;
    // The major axis is the longer one, so the ratio stays within 1.
    ellipse->MajorAxisEndPt = d1 >= d2 ? at0 : at90;
    ellipse->MinorToMajorAxisRatio = d1 >= d2 ? d2 / d1 : d1 / d2;
    ellipse->StartAngle = ellipse->EndAngle = 0.0;
    Done(ellipse);
  }

  void Arc(const DwgEntityArc* arc) {
    auto* copy = Clone<DwgEntityArc>(arc);
    if (!copy) return;
    if (!PlaceArc(arc->Center, arc->Radius, arc->StartAngle, arc->EndAngle, copy)) copy->Center = Placed(arc->Center);
    Done(copy);
  }

  void PolylineWhole(const DwgEntityPLine* pline) {
    auto* copy = Clone<DwgEntityPLine>(pline);
    if (!copy) return;
    const bool mirrored = Mirrored();
    for (sPLineVertex* v = copy->PLine.FirstVertex; v; v = v->Next) {
      v->Point = Placed(v->Point);
      if (mirrored) v->Bulge = -v->Bulge;
    }
    CalcDwgPLineExtents(copy);
    Done(copy);
  }

  void Segment(const DwgEntityPLine* pline, const sPLineVertex* from, const sPLineVertex* to) {
    if (BulgeIsStraight(from->Bulge)) {
      DwgEntityLine* line = NewDwgLine(owner_);
      if (!line) return;
      TakeAttributes(line, pline);
      line->StartPt = Placed(from->Point);
      line->EndPt = Placed(to->Point);
      Done(line);
      return;
    }
    sPoint centre;
    double radius = 0.0, start = 0.0, end = 0.0;
    int32_t increasing = 1;
    CalcPLineBulgeArc(&from->Point, &to->Point, from->Bulge, &centre, &radius, &start, &end, 0, &increasing);
    if (!increasing) std::swap(start, end);
    centre.z = from->z;
    DwgEntityArc* arc = NewDwgArc(owner_);
    if (!arc) return;
    TakeAttributes(arc, pline);
    if (!PlaceArc(centre, radius, start, end, arc)) arc->Center = Placed(centre);
    Done(arc);
  }

  void PolylineInPieces(const DwgEntityPLine* pline) {
    const sPLine& line = pline->PLine;
    for (const sPLineVertex* v = line.FirstVertex; v && v->Next; v = v->Next) Segment(pline, v, v->Next);
    if (line.Closed && line.FirstVertex && line.FirstVertex != line.LastVertex)
      Segment(pline, line.LastVertex, line.FirstVertex);
  }

  void Text(const DwgEntityText* text) {
    auto* copy = Clone<DwgEntityText>(text);
    if (!copy) return;
    sPoint up;
    VectorEnd(&text->InsertPoint, text->Height, text->Angle + kHalfPi, &up);
    copy->InsertPoint = Placed(text->InsertPoint);
    copy->JustificationPoint = Placed(text->JustificationPoint);
    up = Placed(up);
    copy->Height = Distance2D(&copy->InsertPoint, &up);
    copy->Angle = modAngle(CalcAngle(&copy->InsertPoint, &up) - kHalfPi);
    Done(copy);
  }

  void Ellipse(const DwgEntityEllipse* ellipse) {
    auto* copy = Clone<DwgEntityEllipse>(ellipse);
    if (!copy) return;
    const double major = Distance2D(&ellipse->Center, &ellipse->MajorAxisEndPt);
    if (major != 0.0) {
      sPoint minorEnd;
      VectorEnd(&ellipse->Center, major * ellipse->MinorToMajorAxisRatio,
                CalcAngle(&ellipse->Center, &ellipse->MajorAxisEndPt) + kHalfPi, &minorEnd);
      copy->Center = Placed(ellipse->Center);
      copy->MajorAxisEndPt = Placed(ellipse->MajorAxisEndPt);
      minorEnd = Placed(minorEnd);
      const double newMajor = Distance2D(&copy->Center, &copy->MajorAxisEndPt);
      if (newMajor != 0.0) copy->MinorToMajorAxisRatio = Distance2D(&copy->Center, &minorEnd) / newMajor;
    }
    Done(copy);
  }

  void External(const DwgEntity* entity, int32_t explodeMode) {
    if (explodeMode == 0) {
      // Inside a block a wrapped object is copied as it is.
      if (void* copy = CloneDrawingEntity(nullptr, owner_, entity, 0)) Done(copy);
      return;
    }
    DwgExternalEntityFunctions* kind = FindExternalFuncFromObject(entity);
    if (kind && kind->ExplodeFunc)
      CallEntityHandler<ExplodeHandlerFn>(kind->ExplodeFunc, const_cast<DwgEntity*>(entity), 0, owner_,
                                          &DwgDrawingSink);
  }

  PrintTransferData* transfer_;
  void* owner_;
};

}  // namespace

int32_t ExplodeDwgEntityList(PrintTransferData* transferData, int32_t depth, DwgEntityDrawing*, void* owner,
                             const DwgEntity* entity, int32_t wholeList, int32_t explodeMode) {
  if (depth <= 0 || !transferData || !owner) return 1;
  Explode explode(transferData, owner);
  for (; entity; entity = wholeList ? NextDwgRecord(entity) : nullptr) explode.Entity(entity, depth, explodeMode);
  return 1;
}

int32_t ExplodeDwgEntityIntoDrawing(void* owner, void* entity, int32_t deleteOriginal) {
  if (!owner || !IsDwgRecordKind(DwgKindOf(entity))) return 1;
  PrintTransferData transfer;
  std::memset(&transfer, 0, sizeof transfer);
  const int32_t result =
      ExplodeDwgEntityList(&transfer, kExplodeDepth, nullptr, owner, static_cast<const DwgEntity*>(entity), 0, 1);
  if (deleteOriginal && result == 1) SaveEntityForUndo(entity, 3);
  return result;
}
