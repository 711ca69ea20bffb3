// The vertex lists of junction and arm records: fastest paths, surface
// construction lines and the polyline items of the junction's lists.
#include "db/DB_JunctionRecords.h"

#include "Slots.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "dwg/DWG_Drawing.h"

namespace {

// Copies and releases the polyline vertex lists held by junction and arm records. The two list
// routines work item by item through one clone routine and one drop routine, and null arguments
// end each call early.
constexpr char kSource[] = "..\\db\\DB_JunctionRecords";

}  // namespace

void FreeArmFastestPaths(JunctionArm* arm) {
  if (!arm) return;
  for (JunctionArmFastestLineMinRadius& record : arm->FastestLines) DropsPLineVertexList(&record.Path);
}

void DropJunctionArmSurfaceConstruction(JunctionArmSurfaceConstruction* construction) {
  if (!construction) return;
  ForEachSurfaceConstructionLine([](sPLine& line) { DropsPLineVertexList(&line); }, *construction);
  // Both vertex pointers are reset in the same step, so the record keeps no vertex reference once
  // its lines are empty.
  construction->CrownEtwVertex[0] = construction->CrownEtwVertex[1] = nullptr;
}

DwgEntityPLine* CloneJunctionPolylineItem(const DwgEntityPLine* source) {
  // A null source passes this check and gives an empty item.
  if (source && source->Header.StructID != kStructIdDwgEntityPLine) return nullptr;
  auto* item = AllocateRecord<DwgEntityPLine>(kStructIdDwgEntityPLine, kSource, __LINE__);
  if (!item) return nullptr;
  item->Attribs.LineTypeScale = 1.0f;
  // On a failed copy the half-filled item is dropped before returning.
  if (source && CopyListStructsPline(&item->PLine, &source->PLine, kSource, __LINE__, false) != 1) {
    DropDwgEntity(item);
    return nullptr;
  }
  return item;
}

int32_t CloneJunctionPolylineList(LinkedList* destination, const LinkedList* source) {
  if (!destination || !source) return -1;
  // The two lists must differ, because appending to the list being walked would keep feeding the
  // loop.
  for (const void* node = source->Head; node; node = HeaderOf(node)->Next)
    if (DwgEntityPLine* copy = CloneJunctionPolylineItem(static_cast<const DwgEntityPLine*>(node)))
      AddToLList(copy, destination);
  return 1;
}

void DropJunctionPolylineList(LinkedList* list) {
  if (!list) return;
  DropDwgPLineList(list);
  *list = LinkedList();
}
