// Moving, rotating and transforming entities of the internal drawing by a
// matrix stack; wrapped core objects go to their kind's transform handler,
// and core objects are moved and turned through it directly. Also the
// stacked insert transforms of an explode.
#include <algorithm>
#include <iterator>

#include "EntityFunctions.h"
#include "Slots.h"
#include "clay/CLAY_Matrix.h"
#include "clay/CLAY_Registry.h"
#include "dwg/DWG_Circles.h"
#include "dwg/DWG_Drawing.h"
#include "lib_geom.h"

namespace {

// The kinds of core object that have a base point. Their records are laid
// out by their own modules, above this one, so each kind's base-point entry
// answers for it; an intersection answers through the junction kind.
constexpr int32_t kBasePointKinds[] = {203, 1100, 1420, 1500, 1506};
constexpr int32_t kJunctionKind = 1500;
constexpr int32_t kIntersectionKind = 1506;

DwgExternalEntityFunctions* KindOf(const CorvaldCadEntity* core) { return FindExternalFuncFromObject(core); }

// Returns the handler's own result, or -1 when the object's kind is unknown or has no transform
// handler.
int32_t TransformCore(CorvaldCadEntity* core, const sMatrix* matrix) {
  DwgExternalEntityFunctions* kind = KindOf(core);
  if (!kind || !kind->TransformFunc) return -1;
  return CallEntityHandler<TransformHandlerFn>(kind->TransformFunc, core, matrix);
}

sPoint Transformed(const sMatrix* matrix, const sPoint& point) {
  sPoint out;
  MatrixTransform(matrix, &point, &out);
  return out;
}

// An arc goes through its transformed start, middle and end points.
void TransformArc(DwgEntityArc* arc, const sMatrix* matrix) {
  // These points must be computed from the old centre, radius and angles before any of them is
  // overwritten. The result is always a circular arc, even under unequal scaling: points (1,0),
  // (0,1) and (-1,0) stretched by 2 in x become (2,0), (0,1) and (-2,0), which gives centre
  // (0,-1.5) and radius 2.5.
  sPoint start, middle, end;
  VectorEnd(&arc->Center, arc->Radius, arc->StartAngle, &start);
  VectorEnd(&arc->Center, arc->Radius, ClockWiseMidAngle(arc->StartAngle, arc->EndAngle), &middle);
  VectorEnd(&arc->Center, arc->Radius, arc->EndAngle, &end);
  start = Transformed(matrix, start);
  middle = Transformed(matrix, middle);
  end = Transformed(matrix, end);
  // Serves twice: as the new centre when no circle fits the three points, and as the source of the
  // height when one does.
  const sPoint centre = Transformed(matrix, arc->Center);
  sPoint newCentre;
  double radius = 0.0;
  if (!CircleThrough3Points(&start, &middle, &end, &newCentre, &radius)) {
    // A degenerate arc (no radius or no sweep) only moves.
    arc->Center = centre;
    return;
  }
  newCentre.z = centre.z;
  arc->Center = newCentre;
  arc->Radius = radius;
  // The angles are measured from the new centre to the transformed ends, so they already include
  // whatever rotation the matrix holds.
  arc->StartAngle = CalcAngle(&newCentre, &start);
  arc->EndAngle = CalcAngle(&newCentre, &end);
}

}  // namespace

// Changes the entity in place and returns 1 in every case, also for null arguments, unhandled
// kinds and wrapped objects without a handler. Callers cannot learn from it whether anything
// changed.
int32_t TransformDwgEntity(void* entity, const sMatrix* matrix) {
  if (!entity || !matrix) return 1;
  switch (DwgKindOf(entity)) {
    case kStructIdDwgEntityBlockInsert: {
      auto* insert = static_cast<DwgEntityBlockInsert*>(entity);
      // The angle is converted first because the call takes the insert point as its base; after
      // the next line that point would already be the transformed one. The text case below keeps
      // the same order.
      MatrixTransformAngle(matrix, &insert->InsertPoint, &insert->RotationAngleXY);
      MatrixTransformPt(matrix, &insert->InsertPoint);
      break;
    }
    case kStructIdDwgEntityCircle: MatrixTransformPt(matrix, &static_cast<DwgEntityCircle*>(entity)->Center); break;
    case kStructIdDwgEntityPoint: MatrixTransformPt(matrix, &static_cast<DwgEntityPoint*>(entity)->Center); break;
    case kStructIdDwgEntityArc: TransformArc(static_cast<DwgEntityArc*>(entity), matrix); break;
    case kStructIdDwgEntityLine: {
      auto* line = static_cast<DwgEntityLine*>(entity);
      MatrixTransformPt(matrix, &line->StartPt);
      MatrixTransformPt(matrix, &line->EndPt);
      break;
    }
    case kStructIdDwgEntityEllipse: {
      auto* ellipse = static_cast<DwgEntityEllipse*>(entity);
      MatrixTransformPt(matrix, &ellipse->Center);
      // The axis end goes through the full matrix, translation included, so it is treated as a
      // position in the drawing and not as an offset from the centre.
      MatrixTransformPt(matrix, &ellipse->MajorAxisEndPt);
      break;
    }
    case kStructIdDwgEntityPLine: {
      auto* pline = static_cast<DwgEntityPLine*>(entity);
      TransformsPLine(matrix, &pline->PLine);
      // The extents are derived from the vertices, so they are recalculated after the vertices
      // have been transformed.
      CalcDwgPLineExtents(pline);
      break;
    }
    case kStructIdDwgEntityText: {
      // The justification point stays where it is.
      auto* text = static_cast<DwgEntityText*>(entity);
      MatrixTransformAngle(matrix, &text->InsertPoint, &text->Angle);
      MatrixTransformPt(matrix, &text->InsertPoint);
      break;
    }
    default:
      if (IsDwgExternalKind(DwgKindOf(entity))) {
        // The kind is looked up from the wrapper, but the handler is given the wrapped core
        // object. Its result is dropped.
        void* core = static_cast<DwgExternalEntity*>(entity)->EngineRecord;
        DwgExternalEntityFunctions* functions = FindExternalFuncFromObject(entity);
        if (core && functions && functions->TransformFunc)
          CallEntityHandler<TransformHandlerFn>(functions->TransformFunc, core, matrix);
      }
      break;
  }
  return 1;
}

int32_t MoveDwgEntity(void* entity, const sPoint* delta) {
  if (!entity || !delta) return 1;
  // Each matrix is initialised before use and finished afterwards on the same path, which is why
  // the null checks come before MatrixInit.
  sMatrix matrix;
  MatrixInit(&matrix);
  MatrixTranslate(&matrix, delta->x, delta->y, delta->z);
  TransformDwgEntity(entity, &matrix);
  MatrixFinish(&matrix);
  return 1;
}

int32_t RotateDwgEntity(void* entity, const sPoint* centre, double angle) {
  if (!entity || !centre) return 1;
  sMatrix matrix;
  MatrixInit(&matrix);
  MatrixXYRotateAboutRad(&matrix, angle, centre->x, centre->y, centre->z);
  TransformDwgEntity(entity, &matrix);
  MatrixFinish(&matrix);
  return 1;
}

int32_t MoveCorvaldCadEntity(CorvaldCadEntity* core, const sPoint* delta) {
  if (!core || !delta) return -1;
  sMatrix matrix;
  MatrixInit(&matrix);
  MatrixTranslate(&matrix, delta->x, delta->y, delta->z);
  // The result is held in a variable so that the matrix can be finished after the handler has used
  // it and before returning.
  const int32_t result = TransformCore(core, &matrix);
  MatrixFinish(&matrix);
  return result;
}

int32_t RotateCorvaldCadEntity(CorvaldCadEntity* core, const sPoint* centre, double angle) {
  if (!core || !centre) return -1;
  sMatrix matrix;
  MatrixInit(&matrix);
  MatrixXYRotateAboutRad(&matrix, angle, centre->x, centre->y, centre->z);
  const int32_t result = TransformCore(core, &matrix);
  MatrixFinish(&matrix);
  return result;
}

int32_t MoveCorvaldCadEntityViaPoints(CorvaldCadEntity* core, const sPoint* from, const sPoint* to) {
  if (!core || !to) return -1;
  // Declared outside the block below because from may be pointed at it and is still read after
  // that block ends.
  sPoint base{};
  if (!from) {
    // Without a start point the object's own base point is used, and the move fails unless the
    // handler answers exactly 1. A base of (2,3,0) and a target of (5,3,0) give a delta of
    // (3,0,0).
    DwgExternalEntityFunctions* kind = KindOf(core);
    if (!kind || !kind->BasePointFunc || CallEntityHandler<BasePointHandlerFn>(kind->BasePointFunc, core, &base) != 1)
      return -1;
    from = &base;
  }
  const sPoint delta{to->x - from->x, to->y - from->y, to->z - from->z};
  return MoveCorvaldCadEntity(core, &delta);
}

int32_t GetCorvaldCadEntityBasePoint(CorvaldCadEntity* core, sPoint* point) {
  if (!core || !point) return -1;
  // The kind is checked against the list before any handler is looked up, so an object of another
  // kind gets -1 even if its kind has a base-point handler.
  int32_t kind = HeaderOf(core)->StructID;
  if (std::find(std::begin(kBasePointKinds), std::end(kBasePointKinds), kind) == std::end(kBasePointKinds)) return -1;
  DwgExternalEntityFunctions* functions = FindExternalFuncFromID(kind);
  // An intersection is first looked up under its own ID; the junction kind answers only when that
  // finds nothing.
  if (!functions && kind == kIntersectionKind) functions = FindExternalFuncFromID(kJunctionKind);
  if (!functions || !functions->BasePointFunc) return -1;
  // Any handler result other than 1 is reported as -1, so callers have just two values to test.
  return CallEntityHandler<BasePointHandlerFn>(functions->BasePointFunc, core, point) == 1 ? 1 : -1;
}

// Carries a point in place from the innermost block out through each enclosing insert. The entries
// are stored outermost first, so a Count of 3 applies entries 2, 1 and 0. Count is capped at the
// array size, and a zero or negative one leaves the point as it is.
int32_t ApplyTranslations(const PrintTransferData* transferData, sPoint* point) {
  if (!transferData || !point) return 1;
  // The innermost insert first.
  for (int32_t i = std::min(transferData->Count, kDwgTransferEntries) - 1; i >= 0; --i) {
    const PrintTransferEntry& entry = transferData->Entries[i];
    // Each step works on the result of the one before, so the order matters once an insert scales
    // or rotates. Only x and y take the insert's scales; the third is fixed at 1.0.
    TranslatePoint(point, &entry.OriginPoint, &entry.InsertPoint, entry.ScaleX, entry.ScaleY, 1.0,
                   entry.RotationAngleXY);
  }
  return 1;
}
