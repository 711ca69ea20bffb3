// Moving the sight lines of an object with it: every sight-line record of
// the object's visibility list has its two ends (point, grip and direction),
// splay lines and areas mapped by the matrix.
#include "viz/VIZ_Transform.h"

#include "Visibility.h"
#include "clay/CLAY_Matrix.h"
#include "dwg/DWG_Drawing.h"

namespace {

void TransformEnd(const sMatrix* m, VisibilityLocation& end) {
  MatrixTransformAngle(m, &end.Point, &end.Direction);
  MatrixTransformPt(m, &end.Point);
  MatrixTransformPt(m, &end.Grip);
}

void TransformPolylines(const sMatrix* m, const LinkedList& list) {
  for (void* item = list.Head; item; item = HeaderOf(item)->Next) {
    if (HeaderOf(item)->StructID == kStructIdDwgEntityPLine) {
      sPLine& line = static_cast<DwgEntityPLine*>(item)->PLine;
      if (!sPLine::IsEmpty(&line)) TransformsPLine(m, &line);
    }
    if (HeaderOf(item)->Next == item) break;
  }
}

}  // namespace

// The result is -1 whatever was done: callers take nothing from it.
int32_t TransformVisibility(CorvaldCadEntity* object, const sMatrix* matrix) {
  if (!object || !matrix || IsCorvaldCadEntityErased(object, 1) != 0) return -1;
  for (void* item = object->HostData.Visibilities.Head; item; item = HeaderOf(item)->Next) {
    if (IsVisibilityRecordKind(HeaderOf(item)->StructID)) {
      auto* record = static_cast<CorvaldVisibility*>(item);
      TransformEnd(matrix, record->Subject);
      TransformEnd(matrix, record->Object);
      TransformPolylines(matrix, record->SplayLineList);
      TransformPolylines(matrix, record->VisibilityAreaList);
    }
    if (HeaderOf(item)->Next == item) break;
  }
  return -1;
}
