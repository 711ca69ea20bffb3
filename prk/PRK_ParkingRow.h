#pragma once
// Parking rows: creation, copying and freeing of a row and its sub-records,
// the links of a row to its standard, and the small per-row rules (travel
// direction of a side, footpath depth, special-bay lookup, the bay-count
// report). The slot services are declared in Slots.h; these are the module's
// own.
#include <cstdint>

#include "DrawingSettings.h"
#include "Parking.h"

// Gives the row the standard with both sides on its defaults: sides enabled,
// automatic travel direction, square curb angles, both curb-angle locks set,
// the footpath switched off at the default service type's width, interlock
// and edge modes 0. 1; -1 for a missing row or standard.
int32_t AssignParkingRowStandard(ParkingRowDetails* row, ParkingLayoutStandard* standard);

// Refreshes the ids the row files from its pointers (standard, sides, bays,
// special bays) and recounts the uses of its standard. Nothing for a row
// without standard.
int32_t UpdateParkingRowStandardReferences(ParkingRowDetails* row);

// The ids of one row from its pointers; with `count` each record referred to
// gains one use and the standard one row. The recount of a standard
// (ResetParkingStandardPointerIDs) is its only counting caller.
void RefreshParkingRowIds(ParkingRowDetails* row, bool count);

// Shows "Bays in row %1, bays in drawing %2" in the host's status bar: the
// numbered bays of the row, and of every row of its drawing that is neither
// erased, internal, held by a working copy nor a superseded working copy.
int32_t ReportParkingBayCounts(ParkingRowDetails* row);

// Freers of the calculated records: each unlinks and frees one record and
// clears the caller's pointer; 1, also for none.
int32_t DropParkingBayDetails(ParkingBayDetails** bay);
int32_t DropParkingPolygonDetails(ParkingPolygonDetails** polygon);
int32_t DropParkingPolygonVertex(ParkingPolygonVertex** vertex);
// A polygon's next vertex at the point: as CreateParkingPolygonVertex with
// the point set, the record's header alone zeroed before it is written (the
// islands and safety zones make them by the hundred thousand).
ParkingPolygonVertex* AppendParkingPolygonVertex(ParkingPolygonDetails* polygon, const sPoint& point);
// The pools the calculated records come from (CreateParkingBayDetails,
// CreateParkingPolygonDetails, CreateParkingPolygonVertex) and go back to
// (the freers above).
class RecordPool;
RecordPool& ParkingBayPool();
RecordPool& ParkingPolygonPool();
RecordPool& ParkingPolygonVertexPool();

// Calls `visit` for every parking row of the drawing's object list.
template <typename Visit>
void ForEachParkingRow(DrawingSettings* settings, Visit visit) {
  if (!settings) return;
  for (void* item = settings->Objects.Head; item;) {
    void* next = HeaderOf(item)->Next;
    if (HeaderOf(item)->StructID == kStructIdParkingRowDetails) visit(static_cast<ParkingRowDetails*>(item));
    item = next;
  }
}

// Forgets every pointer of the drawing's rows into the standard (rows keep
// their ids): to `record` alone, or to every sub-record of the standard for
// a null record; `dropStandard` also takes the standard from the rows.
void ForgetParkingRowReferences(ParkingLayoutStandard* standard, const void* record, bool dropStandard);
