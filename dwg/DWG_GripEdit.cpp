// Grips of the internal drawing's entities and the editing of an entity
// through a dragged grip; the grip events of wrapped core objects go to their
// kinds' handlers.
#include <cmath>

#include "EntityFunctions.h"
#include "Slots.h"
#include "clay/CLAY_Registry.h"
#include "clay/CLAY_sChar.h"
#include "dwg/DWG_Circles.h"
#include "dwg/DWG_Drawing.h"
#include "CorvaldCadEntity.h"
#include "lib_geom.h"

namespace {
constexpr char kSource[] = "..\\dwg\\DWG_GripEdit";

// This is compared with a squared distance, so no root is taken: places up to about 0.0003 drawing
// units apart count as one.
constexpr double kSamePlaceSquared = 1e-7;
// Where the polyline's first grip sits along its first segment.
constexpr double kFirstGripFraction = 0.25;
// How far the bulge grip of a segment stands off its midpoint, in grip sizes.
constexpr double kBulgeGripOffset = 6.0;
// GetDwgEntityGripGlyph uses a grip's stored angle for positive glyph types alone. This negative
// type is turned by the caller's angle instead, so the angle stored with it has no effect.
constexpr int32_t kInsertVertexGlyph = -3;
constexpr int32_t kBulgeGlyph = 1;
// External kinds build their grips at four times the size.
constexpr double kExternalGripScale = 4.0;
// A text's character cell is this part of its height times its width factor.
constexpr double kCharacterWidth = 0.9;

// Grip types of a polyline.
constexpr int32_t kVertexGrip = 0;
// For these two types the grip number names the vertex that starts the segment, not a vertex that
// the drag moves.
constexpr int32_t kInsertVertexGrip = 1;
constexpr int32_t kBulgeGrip = 2;

DwgEntityGrip* NextGrip(const DwgEntityGrip* grip) { return static_cast<DwgEntityGrip*>(grip->Header.Next); }

DwgEntityGrip* Add(DwgEntityGripList* list, void* entity, int32_t type, int32_t number, const sPoint& point) {
  return NewDwgEntityGrip(list, entity, type, number, &point, 0, nullptr);
}

// Points put together from coordinates lie at z zero, while grips copied straight from an entity's
// own point keep its z.
sPoint PlanPoint(double x, double y) { return sPoint{x, y, 0.0}; }

sPoint Polar(const sPoint& from, double length, double angle) {
  sPoint out;
  VectorEnd(&from, length, angle, &out);
  return out;
}

// The segment that follows a vertex: to the next vertex, or back to the first
// for the last vertex of a closed polyline.
const sPLineVertex* SegmentEndOf(const sPLine& pline, const sPLineVertex* vertex) {
  // A closed polyline with a single vertex has no segment here, as its last vertex is also its
  // first.
  if (vertex->Next) return vertex->Next;
  return pline.Closed && vertex != pline.FirstVertex ? pline.FirstVertex : nullptr;
}

int32_t CharacterCount(const DwgEntityText* text) { return sCharLen(text->Text); }

// MoveTextGrip inverts this formula to get a width factor from a dragged width, so the two must
// change together. Ten characters of height 2 with factor 1 give 10 x 2 x 1 x 0.9 = 18.
double TextWidth(const DwgEntityText* text) {
  return CharacterCount(text) * text->Height * text->WidthFactor * kCharacterWidth;
}

// Grip 0 moves the whole polyline. Numbers from 1 count the vertices, and the two grips of a
// segment share the number of its starting vertex; MovePolylineGrip finds the vertex again by that
// count. A polyline of one vertex gets the moving grip alone.
void DefinePolylineGrips(DwgEntityGripList* list, DwgEntityPLine* entity, double size) {
  const sPLine& pline = entity->PLine;
  const sPLineVertex* first = pline.FirstVertex;
  if (!first) return;
  if (!first->Next) {
    Add(list, entity, kVertexGrip, 0, first->Point);
    return;
  }
  sPoint point;
  // A quarter of the way along keeps the moving grip off both the first vertex and the segment's
  // midpoint. At either place HideCoincidentGrips would hide the later grip in favour of this one.
  // On a segment 40 long it lies 10 from the start.
  GetPointOnsPLineVertex(&pline, first, sPLineVertexLength(&pline, first) * kFirstGripFraction, 0, &point, nullptr);
  Add(list, entity, kVertexGrip, 0, point);
  int32_t c = 1;
  for (const sPLineVertex* v = first; v; v = v->Next, ++c) {
    if (SegmentEndOf(pline, v)) {
      sPoint middle;
      double tangent = 0.0;
      GetMidPointOnsPLineVertex(&pline, v, &middle, &tangent);
      SetDwgEntityGripGlyph(Add(list, entity, kInsertVertexGrip, c, middle), kInsertVertexGlyph, 0.0);
      // The bulge grip stands square to the segment's direction at its midpoint, and its glyph
      // takes the same angle, so its tip points away from the segment. With a grip size of 2.5 it
      // stands 15 units off.
      const double outwards = tangent + kHalfPi;
      SetDwgEntityGripGlyph(Add(list, entity, kBulgeGrip, c, Polar(middle, kBulgeGripOffset * size, outwards)),
                            kBulgeGlyph, outwards);
    }
    Add(list, entity, kVertexGrip, c, v->Point);
  }
}

// The numbers given here are a contract with DwgEntityMoveGrip and its helpers, which decide by
// number what a drag changes. Type 0 with number 0 is the grip that moves the whole entity.
void DefineEntityGrips(DwgEntityGripList* list, void* record, double size) {
  switch (DwgKindOf(record)) {
    case kStructIdDwgEntityBlockInsert:
      Add(list, record, 0, 0, static_cast<DwgEntityBlockInsert*>(record)->InsertPoint);
      break;
    case kStructIdDwgEntityCircle: {
      const auto* circle = static_cast<DwgEntityCircle*>(record);
      const sPoint& c = circle->Center;
      const double r = circle->Radius;
      Add(list, record, 0, 0, c);
      Add(list, record, 0, 1, PlanPoint(c.x + r, c.y));
      Add(list, record, 0, 2, PlanPoint(c.x - r, c.y));
      Add(list, record, 0, 3, PlanPoint(c.x, c.y + r));
      Add(list, record, 0, 4, PlanPoint(c.x, c.y - r));
      break;
    }
    case kStructIdDwgEntityArc: {
      const auto* arc = static_cast<DwgEntityArc*>(record);
      const sPoint start = Polar(arc->Center, arc->Radius, arc->StartAngle);
      const sPoint end = Polar(arc->Center, arc->Radius, arc->EndAngle);
      // An arc of less than half a circle has its moving grip at the middle of its chord,
      // otherwise at its centre. With ends at (10, 0) and (0, 10) about the origin, the short
      // arc's grip is at (5, 5). At exactly half a circle both places are the same.
      if (ClockWiseAngleBetween(arc->StartAngle, arc->EndAngle) < kPi)
        Add(list, record, 0, 0, PlanPoint((start.x + end.x) / 2.0, (start.y + end.y) / 2.0));
      else
        Add(list, record, 0, 0, arc->Center);
      Add(list, record, 0, 1, start);
      Add(list, record, 0, 2, Polar(arc->Center, arc->Radius, ClockWiseMidAngle(arc->StartAngle, arc->EndAngle)));
      Add(list, record, 0, 3, end);
      break;
    }
    case kStructIdDwgEntityPoint: Add(list, record, 0, 0, static_cast<DwgEntityPoint*>(record)->Center); break;
    case kStructIdDwgEntityLine: {
      const auto* line = static_cast<DwgEntityLine*>(record);
      Add(list, record, 0, 0, PlanPoint((line->StartPt.x + line->EndPt.x) / 2.0, (line->StartPt.y + line->EndPt.y) / 2.0));
      Add(list, record, 0, 1, line->StartPt);
      Add(list, record, 0, 2, line->EndPt);
      break;
    }
    case kStructIdDwgEntityPLine: DefinePolylineGrips(list, static_cast<DwgEntityPLine*>(record), size); break;
    // The grips go round the text's box from the insertion point: up by the height, along the top
    // through its middle, then down to the baseline. At angle 0 with height 2 and width 18 they
    // are (0, 0), (0, 2), (9, 2), (18, 2) and (18, 0) from the insertion point.
    case kStructIdDwgEntityText: {
      const auto* text = static_cast<DwgEntityText*>(record);
      const sPoint p1 = Polar(text->InsertPoint, text->Height, text->Angle + kHalfPi);
      const sPoint p2 = Polar(p1, TextWidth(text), text->Angle);
      Add(list, record, 0, 0, text->InsertPoint);
      Add(list, record, 0, 1, p1);
      Add(list, record, 0, 2, PlanPoint((p1.x + p2.x) / 2.0, (p1.y + p2.y) / 2.0));
      Add(list, record, 0, 3, p2);
      Add(list, record, 0, 4, Polar(p2, text->Height, text->Angle - kHalfPi));
      break;
    }
    case kStructIdDwgEntityEllipse: {
      const auto* ellipse = static_cast<DwgEntityEllipse*>(record);
      const sPoint& c = ellipse->Center;
      Add(list, record, 0, 0, c);
      Add(list, record, 0, 1, ellipse->MajorAxisEndPt);
      const double r = Distance2D(&c, &ellipse->MajorAxisEndPt);
      // With the axis end on the centre there is no direction to place the other grips along, so
      // the ellipse keeps its first two.
      if (r != 0.0) {
        const double a = CalcAngle(&c, &ellipse->MajorAxisEndPt);
        const double minor = r * ellipse->MinorToMajorAxisRatio;
        Add(list, record, 0, 2, Polar(c, r, a + kPi));
        Add(list, record, 0, 3, Polar(c, minor, a + kHalfPi));
        Add(list, record, 0, 4, Polar(c, minor, a - kHalfPi));
      }
      break;
    }
    default:
      if (IsDwgExternalKind(DwgKindOf(record))) {
        auto* core = static_cast<CorvaldCadEntity*>(static_cast<DwgExternalEntity*>(record)->EngineRecord);
        DwgExternalEntityFunctions* functions = FindExternalFuncFromObject(record);
        if (!core || !functions || !functions->DefineGripsFunc) break;
        core->HostData.GripsCurrent = 0;
        CallEntityHandler<DefineGripsHandlerFn>(functions->DefineGripsFunc, core, kExternalGripScale * size, list);
      }
      break;
  }
}

// Marks grips that lie where an earlier shown grip lies.
void HideCoincidentGrips(DwgEntityGripList* list) {
  // Show is set afresh on the whole list first, so a grip comes back once the grip that covered it
  // has been dropped.
  auto* first = static_cast<DwgEntityGrip*>(list->Grips.Head);
  for (DwgEntityGrip* grip = first; grip; grip = NextGrip(grip)) grip->Show = 1;
  for (DwgEntityGrip* grip = first; grip; grip = NextGrip(grip)) {
    // A hidden grip hides nothing itself. With grips in a row at 0, 0.0003 and 0.0006, the first
    // hides the second, and the third stays shown because it is too far from the first.
    if (!grip->Show) continue;
    for (DwgEntityGrip* later = NextGrip(grip); later; later = NextGrip(later))
      if (later->Show && Distance2DSQRD(&grip->Point, &later->Point) <= kSamePlaceSquared) later->Show = 0;
  }
}

// The arc is rebuilt as the circle through its start, middle and end, with the dragged one of the
// three replaced. The two points left alone therefore stay on the arc while centre, radius and
// both angles may change.
void MoveArcGrip(DwgEntityArc* arc, int32_t number, const sPoint& point) {
  sPoint points[3] = {Polar(arc->Center, arc->Radius, arc->StartAngle),
                      Polar(arc->Center, arc->Radius, ClockWiseMidAngle(arc->StartAngle, arc->EndAngle)),
                      Polar(arc->Center, arc->Radius, arc->EndAngle)};
  points[number == 1 ? 0 : number == 2 ? 1 : 2] = point;
  sPoint centre;
  double radius = 0.0;
  // With no circle through the three points the arc keeps its shape.
  if (!CircleThrough3Points(&points[0], &points[1], &points[2], &centre, &radius)) return;
  // The arc keeps its own height, whatever the plan calculation left in the centre's z.
  centre.z = arc->Center.z;
  double start = CalcAngle(&centre, &points[0]);
  double end = CalcAngle(&centre, &points[2]);
  // The middle point decides which of the two arcs between the ends is meant. If it falls outside
  // the sweep from start to end, the ends are exchanged so that the arc runs through it.
  if (!ClockWiseAngleInside(start, end, CalcAngle(&centre, &points[1]))) std::swap(start, end);
  arc->Center = centre;
  arc->Radius = radius;
  arc->StartAngle = start;
  arc->EndAngle = end;
}

void MovePolylineGrip(DwgEntityPLine* entity, const DwgEntityGrip* grip, const sPoint& point) {
  sPLine& pline = entity->PLine;
  sPLineVertex* vertex = pline.FirstVertex;
  // Numbers start at 1, so grip 3 takes two steps to the third vertex. A number beyond the last
  // vertex ends with a null vertex, and one below 1 would stay on the first vertex; the next test
  // turns both away.
  for (int32_t i = 1; vertex && i < grip->Number; ++i) vertex = vertex->Next;
  if (!vertex || grip->Number < 1) return;
  switch (grip->Type) {
    case kInsertVertexGrip:
      // Vertices after the inserted one now count one higher, so grips defined before the
      // insertion no longer carry the right numbers for them.
      if (sPLineVertex* inserted = NewsPLineInsertedVertex(&pline, vertex, kSource, __LINE__)) inserted->Point = point;
      break;
    case kBulgeGrip:
      // The bulge is worked out from the segment's two ends and the dragged point, and is kept on
      // the starting vertex. For the last vertex of a closed polyline the far end is the first
      // vertex.
      if (const sPLineVertex* next = SegmentEndOf(pline, vertex))
        Calc3PointBulge(&vertex->Point, &point, &next->Point, true, &vertex->Bulge);
      break;
    case kVertexGrip: vertex->Point = point; break;
    default: return;
  }
  // Moved points, new vertices and changed bulges can all alter the extents, so they are worked
  // out again once the edit is done.
  CalcDwgPLineExtents(entity);
}

void MoveTextGrip(DwgEntityText* text, int32_t number, const sPoint& point) {
  if (number == 1) {
    // Grip 1 stands a quarter turn ahead of the text's direction as seen from the insertion point,
    // hence the subtraction. Dragged to the left of that point, at 180 degrees, it gives text at
    // 90 degrees. Height and width factor stay as they are.
    text->Angle = modAngle(CalcAngle(&text->InsertPoint, &point) - kHalfPi);
    return;
  }
  if (number < 2 || number > 4) return;
  // The grip point in the text's own frame.
  sPoint local{point.x - text->InsertPoint.x, point.y - text->InsertPoint.y, 0.0};
  const sPoint origin{0.0, 0.0, 0.0};
  RotatePoint(&local, &origin, -text->Angle);
  // The top middle grip changes the height alone. Its x is replaced by the present width, taken
  // before the height changes, so the width factor below makes up for the new height: a width of
  // 18 with ten characters raised from height 2 to 3 gets factor 18 / (10 x 3 x 0.9), about 0.67.
  if (number == 2) local.x = TextWidth(text);
  // Grip 4 lies on the baseline and leaves the height alone. A drag onto the baseline would give
  // height zero, so the old height is kept.
  if (number != 4 && local.y != 0.0) {
    text->Height = std::fabs(local.y);
    // Dragged below the baseline, the text is not turned over: its insertion point moves down by
    // the new height, so its top lies on the old baseline. A drag left of the insertion point is
    // treated likewise along the text's direction.
    if (local.y < 0.0) text->InsertPoint = Polar(text->InsertPoint, local.y, text->Angle + kHalfPi);
  }
  const int32_t characters = CharacterCount(text);
  // An empty text or a zero height would divide by zero, and a zero width would leave a factor of
  // zero; in these cases the old factor stays.
  if (local.x != 0.0 && text->Height != 0.0 && characters > 0) {
    text->WidthFactor = std::fabs(local.x) / (characters * text->Height * kCharacterWidth);
    if (local.x < 0.0) text->InsertPoint = Polar(text->InsertPoint, local.x, text->Angle);
  }
}

void MoveEllipseGrip(DwgEntityEllipse* ellipse, int32_t number, const sPoint& point) {
  // Either end of the major axis can be dragged, and the dragged one becomes the stored end. The
  // ratio is kept, so the minor axis grows or shrinks along with the major one.
  if (number <= 2) {
    ellipse->MajorAxisEndPt = point;
    return;
  }
  const double major = Distance2D(&ellipse->Center, &ellipse->MajorAxisEndPt);
  // Just the distance from the centre counts, not the direction of the drag. With a major half
  // axis of 10, a point at (3, 4) from the centre gives 0.5.
  ellipse->MinorToMajorAxisRatio = major != 0.0 ? Distance2D(&ellipse->Center, &point) / major : 1.0;
}

}  // namespace

int32_t DwgEntityDefineGrips(DwgEntityGripList* list, int32_t releaseFirst, int32_t toggle, double size,
                             void* entity) {
  if (!list) return 1;
  if (releaseFirst) ReleaseDwgEntityGripList(list);
  DwgEntityGrip* own = nullptr;
  for (auto* grip = static_cast<DwgEntityGrip*>(list->Grips.Head); grip && !own; grip = NextGrip(grip))
    if (entity && grip->Entity == entity) own = grip;
  if (own) {
    list->Changed = 1;
    // This relies on an entity's grips standing next to each other in the list: it stops at the
    // first grip of another entity. The next grip is read before the drop because the drop frees
    // the record.
    while (own && own->Entity == entity) {
      DwgEntityGrip* next = NextGrip(own);
      DropDwgEntityGrip(own);
      own = next;
    }
  } else {
    // Toggling removes grips that are there; an entity without grips gets them whatever the caller
    // asked. That includes the case where the list was released just above.
    toggle = 0;
  }
  // An entity whose UndoTag is not zero gets no new grips, though its old ones have been dropped
  // by now.
  if (toggle == 0 && entity && static_cast<DwgRecord*>(entity)->UndoTag == 0) DefineEntityGrips(list, entity, size);
  HideCoincidentGrips(list);
  return 1;
}

int32_t DwgEntityMoveGrip(void* entity, DwgEntityGrip* grip, const sPoint* newPoint, int16_t* result) {
  // The kinds edited in this file leave the result at zero; a registered kind's handler is handed
  // the pointer and may set it.
  if (result) *result = 0;
  if (!entity || !grip || !newPoint) return 1;
  const int32_t kind = DwgKindOf(entity);
  const sPoint& p = *newPoint;
  // The moving grip is dealt with before the kinds, so their helpers below need not handle it. The
  // entity shifts by the way from the grip's recorded point to the new one, z included.
  if (grip->Type == 0 && grip->Number == 0 && kind != kStructIdDwgEntitySweptonPath) {
    const sPoint delta{p.x - grip->Point.x, p.y - grip->Point.y, p.z - grip->Point.z};
    return MoveDwgEntity(entity, &delta);
  }
  switch (kind) {
    case kStructIdDwgEntityCircle: {
      auto* circle = static_cast<DwgEntityCircle*>(entity);
      circle->Radius = Distance2D(&circle->Center, &p);
      break;
    }
    case kStructIdDwgEntityArc: MoveArcGrip(static_cast<DwgEntityArc*>(entity), grip->Number, p); break;
    case kStructIdDwgEntityLine: {
      auto* line = static_cast<DwgEntityLine*>(entity);
      (grip->Number == 1 ? line->StartPt : line->EndPt) = p;
      break;
    }
    case kStructIdDwgEntityPLine: MovePolylineGrip(static_cast<DwgEntityPLine*>(entity), grip, p); break;
    case kStructIdDwgEntityText: MoveTextGrip(static_cast<DwgEntityText*>(entity), grip->Number, p); break;
    case kStructIdDwgEntityEllipse: MoveEllipseGrip(static_cast<DwgEntityEllipse*>(entity), grip->Number, p); break;
    default:
      // A registered kind edits its own core object through its handler; without a core object or
      // a handler the drag changes nothing here and still returns 1.
      if (IsDwgExternalKind(kind)) {
        void* core = static_cast<DwgExternalEntity*>(entity)->EngineRecord;
        DwgExternalEntityFunctions* functions = FindExternalFuncFromObject(entity);
        if (!core) break;
        // Dragging one object's grip may drag another object of the same kind.
        if (grip->DragObject && grip->DragObject != core && DwgKindOf(grip->DragObject) == DwgKindOf(core)) {
          auto* dragged = static_cast<CorvaldCadEntity*>(grip->DragObject);
          dragged->HostData.InJig = 1;
          dragged->HostData.IsDragging = 1;
        }
        if (functions && functions->MoveGripFunc)
          CallEntityHandler<MoveGripHandlerFn>(functions->MoveGripFunc, core, grip, &p, result);
      }
      break;
  }
  return 1;
}

// The event goes to the handler of this entity's kind alone, with the flag cut to its low byte, so
// 0x101 arrives as 1. Entities of the internal drawing have nothing to finish.
int32_t DwgEntityGripEditFinished(void* entity, int32_t flag, int32_t argument1, void* argument2) {
  if (!IsDwgExternalKind(DwgKindOf(entity))) return 1;
  void* core = static_cast<DwgExternalEntity*>(entity)->EngineRecord;
  DwgExternalEntityFunctions* functions = FindExternalFuncFromObject(entity);
  if (core && functions && functions->GripStatusFunc)
    CallEntityHandler<GripEditFinishedHandlerFn>(functions->GripStatusFunc, core, flag & 0xFF, argument1,
                                                 argument2);
  return 1;
}

// The value and both arguments pass through unchanged to the kind's handler. The return is 1
// whether or not there was a handler to call.
int32_t DwgEntityUpdateInfoDialogs(void* entity, double value, void* argument1, void* argument2) {
  if (!IsDwgExternalKind(DwgKindOf(entity))) return 1;
  void* core = static_cast<DwgExternalEntity*>(entity)->EngineRecord;
  DwgExternalEntityFunctions* functions = FindExternalFuncFromObject(entity);
  if (core && functions && functions->UpdateInfoDialogsFunc)
    CallEntityHandler<UpdateInfoDialogsHandlerFn>(functions->UpdateInfoDialogsFunc, core, value, argument1, argument2);
  return 1;
}
