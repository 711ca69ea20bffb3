// Parking rows: making, copying and freeing a row and its records, its links
// to its standard, and the small rules every other part of the layout uses.
#include "prk/PRK_ParkingRow.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_RecordPool.h"
#include "clay/CLAY_Styles.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_HostData.h"
#include "DoFuncData.h"
#include "dwg/DWG_Drawing.h"
#include "prk/PRK_LayoutStandard.h"
#include "prk/PRK_Recalc.h"
#include "Slots.h"

namespace {

// Keeps parking rows and the records hanging from them: vertices, special bays, bays and polygons
// with their points. A row is linked into its drawing's object list, and its sub-records into
// lists of the row, so freeing works by dropping list heads until a list is empty. Vertices and
// special bays come from general memory, while the calculated bays, polygons and points come from
// pools. References to a standard are held twice, as pointers for use and as ids from which the
// pointers can be found again. Copying, assigning a standard and validating all end by bringing
// these two and the standard's use counts into step, unless a batch defers it.
constexpr char kSource[] = "..\\prk\\PRK_ParkingRow";
constexpr int32_t kBayCountMessage = 10246;  // "Bays in row %1, bays in drawing %2"
constexpr int32_t kSquareCurbAngle = 90000;
// Island flags of a new vertex: the end-island block of its standard less
// 0x20, with 0x40 and 0x01.
constexpr int32_t kVertexIslandCleared = 0x20;
constexpr int32_t kVertexIslandSet = 0x40 | 0x01;
constexpr int32_t kMessageChars = 256;

void FreeText(sChar** text) { CopyTosChar(kSource, __LINE__, text, nullptr); }
// Used after a whole structure was copied, when the field still holds the source's pointer.
// Setting it to null first keeps CopysChars from taking the source's text for an old value of this
// field; the text is then duplicated for the new record.
void OwnText(sChar** text) {
  const sChar* shared = *text;
  *text = nullptr;
  if (shared) CopysChars(kSource, __LINE__, text, shared);
}

// Makes a record from general memory and links it under its owner, or returns null with the list
// unchanged. Such records must be freed with Release; those made by NewPooled go back through
// ReleasePooled.
template <typename T>
T* NewOwned(int32_t structId, void* owner, LinkedList* list) {
  T* record = AllocateRecord<T>(structId, kSource, __LINE__);
  if (!record) return nullptr;
  record->Header.Parent = owner;
  AddToLList(record, list);
  return record;
}

// Nothing to free counts as success. The record leaves its list before its memory goes, and that
// moves the list head on, which the loops that drop until Head is null depend on.
template <typename T>
int32_t Release(T** record) {
  if (!record || !*record) return 1;
  T* dropping = *record;
  *record = nullptr;
  RemoveFromList(dropping);
  ReleaseMemory(dropping, kSource, __LINE__);
  return 1;
}

// Returns the first record with the id, or null. T must be the type the list really holds, as the
// cast is not checked here.
template <typename T>
T* WithId(const LinkedList& list, int32_t id) {
  for (void* item = list.Head; item; item = HeaderOf(item)->Next)
    if (static_cast<T*>(item)->ID == id) return static_cast<T*>(item);
  return nullptr;
}

// A null pointer keeps the id already stored, so a reference that is lost for now can still be
// found again by ValidateParkingRowPointers.
template <typename T>
int32_t IdOf(const T* record, int32_t kept) {
  return record ? record->ID : kept;
}

template <typename T>
void Use(T* record, bool count) {
  if (record && count) ++record->UseCount;
}

// Frees the bays, the polygons with their vertices, the vertices and the
// special bays of a row.
void ReleaseRowRecords(ParkingRowDetails* row) {
  while (auto* bay = static_cast<ParkingBayDetails*>(row->Bays.Head)) DropParkingBayDetails(&bay);
  while (auto* polygon = static_cast<ParkingPolygonDetails*>(row->Polygons.Head)) DropParkingPolygonDetails(&polygon);
  while (auto* vertex = static_cast<ParkingVertexDetails*>(row->Vertices.Head)) DropParkingVertexDetails(&vertex);
  // Head is read again on each pass; the drop has unlinked the previous record, so the list
  // shrinks until Head is null.
  while (auto* special = static_cast<ParkingSpecialBayDetails*>(row->SpecialBays.Head))
    DropParkingSpecialBayDetails(&special);
}

// The count of a row's bays that carry a number.
int64_t NumberedBays(const ParkingRowDetails* row) {
  int64_t count = 0;
  for (void* item = row->Bays.Head; item; item = HeaderOf(item)->Next)
    if (static_cast<const ParkingBayDetails*>(item)->Number != 0) ++count;
  return count;
}

// The flag is raised just for the length of the dialog update. A null row is allowed, which
// DropParkingRow uses because its row has already left the drawing.
void RefreshBayCountDialog(ParkingRowDetails* row, DrawingSettings* settings) {
  if (row) row->ReportingBayCounts = 1;
  UpdateParkingBayCountReportDialog(settings);
  if (row) row->ReportingBayCounts = 0;
}

// The vertex at a position of a row's vertex list, or null.
ParkingVertexDetails* VertexAt(const ParkingRowDetails* row, int32_t position) {
  int32_t at = 0;
  for (void* item = row->Vertices.Head; item; item = HeaderOf(item)->Next, ++at)
    if (at == position) return static_cast<ParkingVertexDetails*>(item);
  return nullptr;
}
// Together with VertexAt this carries a vertex reference from one row to its copy: the third
// vertex has position 2, and position 2 in the copy is its counterpart. A vertex not in the list
// gives -1, for which VertexAt finds nothing and returns null.
int32_t PositionOf(const ParkingRowDetails* row, const ParkingVertexDetails* vertex) {
  int32_t at = 0;
  for (void* item = row->Vertices.Head; item; item = HeaderOf(item)->Next, ++at)
    if (item == vertex) return at;
  return -1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Rows

int32_t CreateParkingRow(int32_t internal, DrawingSettings* settings, ParkingRowDetails** row) {
  // The order of the checks matters: a caller that already has a row gets 1 even when settings is
  // null.
  if (!row) return -1;
  if (*row) return 1;  // the caller's row stays as it is
  if (!settings) return -1;
  auto* created = AllocateRecord<ParkingRowDetails>(kStructIdParkingRowDetails, kSource, __LINE__);
  if (!created) return -1;
  // The row holds one use of its drawing's settings; dropping it gives it back.
  if (FindDrawingSettings(settings->OwnerDatabase) == settings) {
    // The use is counted just when these settings are the ones found for their own database.
    // HoldsSettings remembers that, so DropParkingRow gives back a use only if one was taken.
    ++settings->UsedCounter;
    created->HoldsSettings = 1;
  }
  // These ids tell the sides apart after a copy: CloneParkingRow finds a bay's side in the new row
  // by SideDetailsID.
  created->Sides[0].SideDetailsID = 0;
  created->Sides[1].SideDetailsID = 1;
  AddToLList(created, &settings->Objects);
  SetHostDataDrawingScaleData(reinterpret_cast<CorvaldCadEntity*>(created), internal, 0, settings, 0);
  *row = created;
  return 1;
}

// Empties the row but leaves the row itself allocated, linked in its drawing and holding its
// settings; DropParkingRow does the rest.
int32_t ReleaseParkingRowData(ParkingRowDetails* row) {
  if (!row) return 1;
  ReleaseRowRecords(row);
  DropHostInterfaceData(&row->HostData);
  return 1;
}

// Frees a row after undoing every link to it. A record of the wrong kind or size gives -1 and
// leaves the caller's pointer as it was; the size is compared by magnitude, so its sign does not
// matter.
int32_t DropParkingRow(ParkingRowDetails** row) {
  if (!row || !*row) return 1;
  // Only a whole row: a record of another kind, or only the common head of
  // one, is not this function's to free.
  if ((*row)->Header.StructID != kStructIdParkingRowDetails ||
      std::abs((*row)->Header.Size) < static_cast<int32_t>(sizeof(ParkingRowDetails)))
    return -1;
  ParkingRowDetails* dropping = *row;
  *row = nullptr;
  // The wrapper is detached just if it still points at this row, since it may have been given
  // another record meanwhile.
  if (DwgExternalEntity* wrapper = dropping->HostData.WrapperEntity; wrapper && wrapper->EngineRecord == dropping)
    wrapper->EngineRecord = nullptr;
  dropping->HostData.WrapperEntity = nullptr;
  // The same care for the source row: if it was copied to B and later to C, its JigCloneRow is C,
  // and dropping B must leave that link alone.
  if (ParkingRowDetails* source = dropping->JigSourceRow; source && source->JigCloneRow == dropping)
    source->JigCloneRow = nullptr;
  // Read now because the host data is dropped below, while the settings are still needed for the
  // dialog and for giving back the use.
  DrawingSettings* settings = dropping->HostData.DrawingSettings;
  // Working copies of this row lose their source.
  ForEachParkingRow(settings, [dropping](ParkingRowDetails* other) {
    if (other->JigSourceRow == dropping) other->JigSourceRow = nullptr;
  });
  ReleaseRowRecords(dropping);
  DropHostInterfaceData(&dropping->HostData);
  // The row leaves the drawing's list before the dialog is refreshed, so a walk over the rows no
  // longer meets it, and before the settings are released, because that list belongs to them.
  RemoveFromList(dropping);
  RefreshBayCountDialog(nullptr, settings);
  if (dropping->HoldsSettings) ReleaseDrawingSettings(&settings);
  ReleaseMemory(dropping, kSource, __LINE__);
  return 1;
}

// Turns an existing row into a copy of another. With share set, the copy becomes the source's
// working copy for a drag; with renumber set, it gets a new object number. A null row on either
// end is accepted as nothing to do, while copying a row onto itself is refused with -1. The
// unnamed parameter has no effect.
int32_t CloneParkingRow(ParkingRowDetails* destination, const ParkingRowDetails* source, int32_t, int32_t share,
                        int32_t renumber) {
  if (!destination || !source) return 1;
  if (destination == source) return -1;
  ParkingRowDetails* d = destination;
  // The destination's own records must go before the structure copy overwrites the list heads that
  // lead to them.
  ReleaseRowRecords(d);
  DropHostInterfaceData(&d->HostData);
  // The copy keeps its own drawing, its hold on it, its wrapper and its kind.
  DrawingSettings* settings = d->HostData.DrawingSettings;
  // Saved here because the structure copy below replaces the whole host data with the source's.
  DwgExternalEntity* wrapper = d->HostData.WrapperEntity;
  const uint8_t internal = d->HostData.IsInternal;
  const uint8_t holds = d->HoldsSettings;
  CopyListStruct(d, source);
  // After the structure copy these heads point at the source's records. They are reset without
  // freeing anything, and the loops below fill them with copies.
  d->SpecialBays = LinkedList();
  d->Vertices = LinkedList();
  d->Bays = LinkedList();
  d->Polygons = LinkedList();
  // Reset for the same reason: the copied host data still refers to what the source owns, and the
  // clone on the next line must start from an empty structure.
  d->HostData = HostInterfaceData{};
  CloneHostInterfaceData(&d->HostData, &source->HostData);
  d->HostData.DrawingSettings = settings;
  d->HostData.WrapperEntity = wrapper;
  d->HostData.IsInternal = internal;
  d->HoldsSettings = holds;
  if (renumber) SetUniqueObjectNumber(reinterpret_cast<CorvaldCadEntity*>(d));

  auto* from = const_cast<ParkingRowDetails*>(source);
  if (share) {
    d->HostData.IsDragging = 1;
    d->OutlineOnly = 1;
    d->JigSourceRow = from;
    d->JigCloneRow = nullptr;
    d->JigCloneSuperseded = 0;
    // A source has one current working copy. The previous one is marked as superseded, so
    // ReportParkingBayCounts no longer counts it beside the new one.
    if (from->JigCloneRow) from->JigCloneRow->JigCloneSuperseded = 1;
    from->JigCloneRow = d;
  } else {
    d->JigSourceRow = nullptr;
    d->JigCloneRow = nullptr;
  }

  // Vertices are copied before the bays, because each bay finds its new vertex by position in the
  // finished list.
  for (void* item = source->Vertices.Head; item; item = HeaderOf(item)->Next) {
    ParkingVertexDetails* copy = CreateParkingVertexDetails(d);
    if (!copy) break;
    // Creating the vertex may have given it a layer name from the row's standard. That text is
    // freed before the structure copy overwrites its pointer, and the copied name is then
    // duplicated so that the two rows do not share it.
    FreeText(&copy->IslandData.Attribs.Attributes.LayerName);
    CopyListStruct(copy, item);
    OwnText(&copy->IslandData.Attribs.Attributes.LayerName);
  }
  for (void* item = source->SpecialBays.Head; item; item = HeaderOf(item)->Next) {
    ParkingSpecialBayDetails* copy = CreateParkingSpecialBayDetails(d);
    if (!copy) break;
    CopyListStruct(copy, item);
  }
  for (void* item = source->Bays.Head; item; item = HeaderOf(item)->Next) {
    ParkingBayDetails* copy = CreateParkingBayDetails(d);
    if (!copy) break;
    const auto* bay = static_cast<const ParkingBayDetails*>(item);
    CopyListStruct(copy, bay);
    // The copied pointer leads into the source row's Sides array, so it is cleared and set again
    // to the side of this row with the same id. A bay without a side stays without one.
    copy->Side = nullptr;
    for (ParkingSideDetails& side : d->Sides)
      if (bay->Side && side.SideDetailsID == bay->Side->SideDetailsID) copy->Side = &side;
    // Translates the vertex by position, as the copied pointer belongs to the source row and would
    // dangle once that row is dropped.
    copy->Vertex = bay->Vertex ? VertexAt(d, PositionOf(source, bay->Vertex)) : nullptr;
  }
  for (void* item = source->Polygons.Head; item; item = HeaderOf(item)->Next) {
    ParkingPolygonDetails* copy = CreateParkingPolygonDetails(d);
    if (!copy) break;
    const auto* polygon = static_cast<const ParkingPolygonDetails*>(item);
    CopyListStruct(copy, polygon);
    // The copied head would lead to the source's points; it is emptied before new ones are
    // appended.
    copy->Vertices = LinkedList();
    OwnText(&copy->PolygonAttribs.Attributes.LayerName);
    for (void* point = polygon->Vertices.Head; point; point = HeaderOf(point)->Next)
      if (ParkingPolygonVertex* vertex = CreateParkingPolygonVertex(copy))
        vertex->Point = static_cast<const ParkingPolygonVertex*>(point)->Point;
  }

  // A copy into another drawing takes the standard of that drawing's pool
  // with the same id, if it has one.
  // Inside a batch of recalculations (a road cut) the copy is counted and
  // reported with the batch.
  const bool deferred = settings == source->HostData.DrawingSettings && ParkingRecalcBatch::Defer(d, false);
  // Between drawings, the copied pointers lead into the other drawing's standards and must be
  // looked up again by id. Within one drawing they remain right, so just the ids and use counts
  // are brought up to date, unless the batch will do it.
  if (settings != source->HostData.DrawingSettings)
    ValidateParkingRowPointers(d, 1);
  else if (!deferred)
    UpdateParkingRowStandardReferences(d);
  // A working copy is not announced, since it merely stands in for its source during a drag.
  if (!share && !deferred) {
    ReportParkingBayCounts(d);
    RefreshBayCountDialog(d, settings);
  }
  return 1;
}

// Puts the row on a standard and sets both sides back to that standard's defaults, discarding
// earlier choices of bay type, service type, vehicle class, angle and direction. A null row or
// standard gives -1 with nothing changed.
int32_t AssignParkingRowStandard(ParkingRowDetails* row, ParkingLayoutStandard* standard) {
  if (!row || !standard) return -1;
  row->Standard = standard;
  row->ParkingStandardID = standard->ID;
  for (int32_t i = 0; i < 2; ++i) {
    ParkingSideDetails& side = row->Sides[i];
    side.SideDetailsID = i;
    side.BayType = standard->DefaultBayType;
    side.ServiceType = standard->DefaultServiceType;
    side.VehicleClass = standard->DefaultVehicleClass;
    side.Angle = standard->DefaultAngle;
    side.Enabled = 1;
    side.DirectionOfTravel = 0;
    side.StartCurbAngle = kSquareCurbAngle;
    side.EndCurbAngle = kSquareCurbAngle;
  }
  row->StartCurbAnglesLocked = 1;
  row->EndCurbAnglesLocked = 1;
  // The footpath starts switched off, keeping the width it would have.
  row->FootPathWidth = standard->DefaultServiceType ? -standard->DefaultServiceType->DefaultFootpathWidth : 0;
  row->BayInterlockMode = 0;
  row->BayPathEdgeMode = 0;
  // Must come last: it takes the side ids from the pointers assigned above and then has the
  // standard's uses recounted.
  return UpdateParkingRowStandardReferences(row);
}

// ---------------------------------------------------------------------------
// Sub-records

ParkingVertexDetails* CreateParkingVertexDetails(ParkingRowDetails* row) {
  if (!row) return nullptr;
  auto* vertex = NewOwned<ParkingVertexDetails>(kStructIdParkingVertexDetails, row, &row->Vertices);
  if (!vertex) return nullptr;
  // A row without a standard gets a vertex whose island data stays as allocated.
  if (const ParkingLayoutStandard* standard = row->Standard) {
    vertex->IslandData = standard->EndIslandData;
    // The assignment above copied the pointer to the standard's layer name. Without a duplicate,
    // dropping the vertex would free the standard's own text.
    OwnText(&vertex->IslandData.Attribs.Attributes.LayerName);
    // Takes out one flag and adds two, leaving the others: 0x22 becomes 0x02 when 0x20 is cleared,
    // then 0x43 with 0x41 added.
    vertex->IslandData.Flags = (vertex->IslandData.Flags & ~kVertexIslandCleared) | kVertexIslandSet;
  }
  return vertex;
}

ParkingSpecialBayDetails* CreateParkingSpecialBayDetails(ParkingRowDetails* row) {
  if (!row) return nullptr;
  auto* special = NewOwned<ParkingSpecialBayDetails>(kStructIdParkingSpecialBayDetails, row, &row->SpecialBays);
  if (!special) return nullptr;
  if (const ParkingLayoutStandard* standard = row->Standard) {
    special->BayType = standard->DefaultBayType;
    special->BayTypeID = IdOf(special->BayType, 0);
    // A run of one bay. BayNumber and VertexNumber still have to be set by the caller, as
    // FindSpecialBayRecord passes over records where either is 0.
    special->BayCount = 1;
  }
  return special;
}

// The calculated records (bays, polygons and the polygons' vertices) are
// made by the thousand at every recalculation of a row: they come from
// pools, made on first use and kept while the module is loaded. A chunk of
// the larger records holds as many as fit in about as many bytes as a chunk
// of vertices, below the size the C library serves from fresh mappings.
namespace {
constexpr size_t kPoolChunkBytes = 96 * 1024;
// Reckons one extra pointer for each record. With 8-byte pointers, a record of 184 bytes takes
// 192, and 98304 / 192 gives 512 records in a chunk.
template <typename T>
constexpr int32_t RecordsPerChunk() {
  return static_cast<int32_t>(kPoolChunkBytes / (sizeof(T) + sizeof(void*)));
}
}  // namespace

// A bay made from this pool must be returned to this same pool, which DropParkingBayDetails does.
RecordPool& ParkingBayPool() {
  static LastingRecordPool::Storage storage;
  static const LastingRecordPool pool(storage, static_cast<int32_t>(sizeof(ParkingBayDetails)),
                                      RecordsPerChunk<ParkingBayDetails>());
  return pool.Get();
}

RecordPool& ParkingPolygonPool() {
  static LastingRecordPool::Storage storage;
  static const LastingRecordPool pool(storage, static_cast<int32_t>(sizeof(ParkingPolygonDetails)),
                                      RecordsPerChunk<ParkingPolygonDetails>());
  return pool.Get();
}

RecordPool& ParkingPolygonVertexPool() {
  static LastingRecordPool::Storage storage;
  // No record count is passed here, so points use the pool's default chunk, the one the larger
  // records are measured against.
  static const LastingRecordPool pool(storage, static_cast<int32_t>(sizeof(ParkingPolygonVertex)));
  return pool.Get();
}

namespace {

// A record from the pool, linked into its owner's list: zero-filled, or
// (unfilled) with only its header set, for a caller that writes every other
// field before it is read.
template <typename T>
T* NewPooled(RecordPool& pool, int32_t structId, void* owner, LinkedList* list, bool unfilled = false) {
  auto* record = static_cast<T*>(unfilled ? pool.AllocateUnfilled(structId, kSource, __LINE__)
                                          : pool.Allocate(structId, kSource, __LINE__));
  if (!record) return nullptr;
  record->Header.Parent = owner;
  AddToLList(record, list);
  return record;
}

// Counterpart of Release for pooled records. Unlinking comes first, because the pool may hand the
// same memory out again once it has it back.
template <typename T>
int32_t ReleasePooled(RecordPool& pool, T** record) {
  if (!record || !*record) return 1;
  T* dropping = *record;
  *record = nullptr;
  RemoveFromList(dropping);
  pool.Release(dropping);
  return 1;
}

}  // namespace

ParkingBayDetails* CreateParkingBayDetails(ParkingRowDetails* row) {
  return row ? NewPooled<ParkingBayDetails>(ParkingBayPool(), kStructIdParkingBayDetails, row, &row->Bays) : nullptr;
}

ParkingPolygonDetails* CreateParkingPolygonDetails(ParkingRowDetails* row) {
  return row ? NewPooled<ParkingPolygonDetails>(ParkingPolygonPool(), kStructIdParkingPolygonDetails, row,
                                                &row->Polygons)
             : nullptr;
}

ParkingPolygonVertex* CreateParkingPolygonVertex(ParkingPolygonDetails* polygon) {
  return polygon ? NewPooled<ParkingPolygonVertex>(ParkingPolygonVertexPool(), kStructIdParkingPolygonVertex, polygon,
                                                   &polygon->Vertices)
                 : nullptr;
}

// Spares the zero-filling that CreateParkingPolygonVertex does, which is allowed because Point is
// written at once. A field added to ParkingPolygonVertex would have to be written here too, or it
// would hold leftover bytes.
ParkingPolygonVertex* AppendParkingPolygonVertex(ParkingPolygonDetails* polygon, const sPoint& point) {
  if (!polygon) return nullptr;
  auto* vertex = NewPooled<ParkingPolygonVertex>(ParkingPolygonVertexPool(), kStructIdParkingPolygonVertex, polygon,
                                                 &polygon->Vertices, true);
  if (vertex) vertex->Point = point;
  return vertex;
}

int32_t DropParkingVertexDetails(ParkingVertexDetails** vertex) {
  // The layer name is the vertex's own text and is freed first, as Release gives back just the
  // record.
  if (vertex && *vertex) FreeText(&(*vertex)->IslandData.Attribs.Attributes.LayerName);
  return Release(vertex);
}
int32_t DropParkingSpecialBayDetails(ParkingSpecialBayDetails** specialBay) { return Release(specialBay); }
int32_t DropParkingBayDetails(ParkingBayDetails** bay) { return ReleasePooled(ParkingBayPool(), bay); }
int32_t DropParkingPolygonVertex(ParkingPolygonVertex** vertex) {
  return ReleasePooled(ParkingPolygonVertexPool(), vertex);
}
int32_t DropParkingPolygonDetails(ParkingPolygonDetails** polygon) {
  if (polygon && *polygon) {
    while (auto* vertex = static_cast<ParkingPolygonVertex*>((*polygon)->Vertices.Head)) DropParkingPolygonVertex(&vertex);
    // Like the points dropped before it, the text must go while the polygon can still be read; the
    // pool takes back the bare record.
    FreeText(&(*polygon)->PolygonAttribs.Attributes.LayerName);
  }
  return ReleasePooled(ParkingPolygonPool(), polygon);
}

// ---------------------------------------------------------------------------
// Links to the standard

void RefreshParkingRowIds(ParkingRowDetails* row, bool count) {
  // Copies ids from pointers, the opposite direction to ValidateParkingRowPointers. With count set
  // it also adds this row's uses to the totals without clearing them, so a caller must begin from
  // cleared counts or the uses are counted twice.
  ParkingLayoutStandard* standard = row ? row->Standard : nullptr;
  if (!standard) return;
  row->ParkingStandardID = standard->ID;
  if (count) ++standard->RowCount;
  for (void* item = row->Bays.Head; item; item = HeaderOf(item)->Next) {
    auto* bay = static_cast<ParkingBayDetails*>(item);
    bay->BayTypeID = IdOf(bay->BayType, bay->BayTypeID);
    Use(bay->BayType, count);
  }
  for (void* item = row->SpecialBays.Head; item; item = HeaderOf(item)->Next) {
    auto* special = static_cast<ParkingSpecialBayDetails*>(item);
    special->BayTypeID = IdOf(special->BayType, special->BayTypeID);
    Use(special->BayType, count);
  }
  for (ParkingSideDetails& side : row->Sides) {
    side.BayTypeID = IdOf(side.BayType, side.BayTypeID);
    side.ServiceTypeID = IdOf(side.ServiceType, side.ServiceTypeID);
    side.VehicleClassID = IdOf(side.VehicleClass, side.VehicleClassID);
    side.AngleID = IdOf(side.Angle, side.AngleID);
    Use(side.BayType, count);
    Use(side.ServiceType, count);
    Use(side.VehicleClass, count);
    Use(side.Angle, count);
    // Unlike the ids above, a missing zone sets the id to 0 instead of keeping the old one, so a
    // zone once removed is not looked up again.
    side.ZoneID = side.Zone ? side.Zone->ID : 0;
  }
}

int32_t UpdateParkingRowStandardReferences(ParkingRowDetails* row) {
  if (!row || !row->Standard) return 1;
  // The ids follow the pointers; the uses are recounted for the whole
  // standard, so that repeating this never counts a reference twice.
  RefreshParkingRowIds(row, false);
  ResetParkingStandardPointerIDs(row->Standard);
  return 1;
}

// Finds the pointers again from the stored ids, for instance after a row was copied into another
// drawing. A row whose standard is not in the drawing's pool ends with a null Standard but keeps
// ParkingStandardID, and the call still returns 1.
int32_t ValidateParkingRowPointers(ParkingRowDetails* row, int32_t) {
  if (!row) return 1;
  DrawingSettings* settings = row->HostData.DrawingSettings;
  ParkingLayoutStandardFile* pool = settings ? settings->ParkingStandardPool : nullptr;
  ParkingLayoutStandard* standard = nullptr;
  // The kind is tested before the cast because the list is not taken to hold standards alone; the
  // search stops at the first match.
  for (void* item = pool ? pool->Items.Head : nullptr; item && !standard; item = HeaderOf(item)->Next)
    if (HeaderOf(item)->StructID == kStructIdParkingLayoutStandard &&
        static_cast<ParkingLayoutStandard*>(item)->ID == row->ParkingStandardID)
      standard = static_cast<ParkingLayoutStandard*>(item);
  row->Standard = standard;
  if (!standard) return 1;
  // An id the standard does not have falls back to its default: a side with BayTypeID 7 in a
  // standard without a bay type 7 gets DefaultBayType. The result can still be null if the
  // standard has no default.
  auto orDefault = [](auto* found, auto* fallback) { return found ? found : fallback; };
  for (void* item = row->Bays.Head; item; item = HeaderOf(item)->Next) {
    auto* bay = static_cast<ParkingBayDetails*>(item);
    bay->BayType =
        orDefault(WithId<ParkingLayoutStandardBayType>(standard->BayTypes, bay->BayTypeID), standard->DefaultBayType);
  }
  for (void* item = row->SpecialBays.Head; item; item = HeaderOf(item)->Next) {
    auto* special = static_cast<ParkingSpecialBayDetails*>(item);
    special->BayType = orDefault(WithId<ParkingLayoutStandardBayType>(standard->BayTypes, special->BayTypeID),
                                 standard->DefaultBayType);
  }
  for (ParkingSideDetails& side : row->Sides) {
    side.BayType =
        orDefault(WithId<ParkingLayoutStandardBayType>(standard->BayTypes, side.BayTypeID), standard->DefaultBayType);
    side.ServiceType = orDefault(WithId<ParkingLayoutStandardServiceType>(standard->ServiceTypes, side.ServiceTypeID),
                                 standard->DefaultServiceType);
    side.VehicleClass =
        orDefault(WithId<ParkingLayoutStandardVehicleClass>(standard->VehicleClasses, side.VehicleClassID),
                  standard->DefaultVehicleClass);
    side.Angle =
        orDefault(WithId<ParkingLayoutStandardValidAngle>(standard->ValidAngles, side.AngleID), standard->DefaultAngle);
    // Zones belong to the drawing, not to the standard, and have no default, so an unknown ZoneID
    // leaves the side without a zone.
    side.Zone = settings ? WithId<ParkingLayoutZone>(settings->ParkingLayoutZones, side.ZoneID) : nullptr;
  }
  ResetParkingStandardPointerIDs(standard);
  return 1;
}

// Clears pointers in the drawing's rows that use this standard, so that a record of it can be
// freed. A null record stands for all of them. Just the address is compared and record is never
// read through.
void ForgetParkingRowReferences(ParkingLayoutStandard* standard, const void* record, bool dropStandard) {
  if (!standard || !standard->File) return;
  ForEachParkingRow(standard->File->DrawingSettings, [&](ParkingRowDetails* row) {
    if (row->Standard != standard) return;
    auto forget = [record](auto*& pointer) {
      if (!record || pointer == record) pointer = nullptr;
    };
    for (ParkingSideDetails& side : row->Sides) {
      forget(side.BayType);
      forget(side.ServiceType);
      forget(side.VehicleClass);
      forget(side.Angle);
    }
    for (void* item = row->Bays.Head; item; item = HeaderOf(item)->Next)
      forget(static_cast<ParkingBayDetails*>(item)->BayType);
    for (void* item = row->SpecialBays.Head; item; item = HeaderOf(item)->Next)
      forget(static_cast<ParkingSpecialBayDetails*>(item)->BayType);
    // The ids are left alone here, so a later validation can link the row again if a standard with
    // the same id turns up.
    if (dropStandard) row->Standard = nullptr;
  });
}

// ---------------------------------------------------------------------------
// Per-row rules

ParkingSpecialBayDetails* FindSpecialBayRecord(const ParkingRowDetails* row, int32_t vertexNumber, int32_t bayNumber,
                                               int32_t side) {
  if (!row) return nullptr;
  ParkingSpecialBayDetails* kept = nullptr;
  for (void* item = row->SpecialBays.Head; item; item = HeaderOf(item)->Next) {
    auto* candidate = static_cast<ParkingSpecialBayDetails*>(item);
    // Zero in either number marks a record that applies nowhere, so bay and vertex numbers count
    // from 1.
    if (candidate->BayNumber == 0 || candidate->VertexNumber == 0 || candidate->VertexNumber != vertexNumber) continue;
    const int64_t first = candidate->BayNumber;
    // A run from bay 4 with count 3 ends at 4 + 3 - 1 = 6, so bay 6 matches and bay 7 does not. A
    // count of 0 ends before it starts and matches nothing. The sum is made in 64 bits so that
    // large values cannot overflow.
    const int64_t last = first + static_cast<int64_t>(candidate->BayCount) - 1;
    if (bayNumber < first || bayNumber > last) continue;
    // Side -1 means that the override holds for both sides.
    if (candidate->Side != side && candidate->Side != -1) continue;
    // The most recently started run wins, then an override of this side over
    // one of both sides, then the shorter run.
    bool better = !kept || candidate->BayNumber > kept->BayNumber;
    // Reached for runs with the same start. An override of one side beats one of both sides even
    // if it is longer; between equals the smaller BayCount wins, and a full tie keeps the record
    // found earlier in the list.
    if (!better && candidate->BayNumber == kept->BayNumber) {
      const bool candidateSided = candidate->Side != -1;
      const bool keptSided = kept->Side != -1;
      better = (candidateSided && !keptSided) ||
               (candidateSided == keptSided && candidate->BayCount < kept->BayCount);
    }
    if (better) kept = candidate;
  }
  return kept;
}

// Gives 1 or 2. A direction set on the side itself decides; otherwise the driving convention does:
// right-hand traffic gives 1 for side 0 and 2 for side 1, left-hand traffic the reverse. An
// unknown side or convention gives 1.
int32_t BaySideFlowDirection(const ParkingRowDetails* row, int32_t side) {
  if (!row || side < 0 || side > 1) return 1;
  const int32_t direction = row->Sides[side].DirectionOfTravel;
  if (direction == 1 || direction == 2) return direction;
  constexpr int16_t kRightHandTraffic = 1;
  constexpr int16_t kLeftHandTraffic = 2;
  const int16_t convention = row->HostData.DrivingConvention;
  if (side == 0 && convention == kLeftHandTraffic) return 2;
  if (side == 1 && convention == kRightHandTraffic) return 2;
  return 1;
}

double GetRowPathDepth(const ParkingRowDetails* row) {
  // A negative width is a footpath that is switched off but keeps its size, as
  // AssignParkingRowStandard sets it: -1500 gives a depth of 0.
  if (!row || row->FootPathWidth <= 0) return 0;
  // A factor of 0 counts as not set and is replaced by 1, since it would otherwise wipe out the
  // width.
  const double factor = row->HostData.DBUToDUFactorDistance != 0 ? row->HostData.DBUToDUFactorDistance : 1.0;
  const double depth = row->FootPathWidth * factor;
  // Two enabled sides share the path: a width of 2000 with factor 0.001 is 2.0 deep, or 1.0 for
  // each side.
  return row->Sides[0].Enabled && row->Sides[1].Enabled ? depth / 2 : depth;
}

int32_t ReportParkingBayCounts(ParkingRowDetails* row) {
  if (!row) return 1;
  const int64_t inRow = NumberedBays(row);
  // Starts from the row's own count, and the walk skips the row, so it is counted once whether or
  // not it is in the drawing's list.
  int64_t inDrawing = inRow;
  ForEachParkingRow(row->HostData.DrawingSettings, [&](ParkingRowDetails* other) {
    // A row with a current working copy is left out because that copy is counted in its place;
    // superseded copies and internal rows are left out altogether.
    if (other == row || other->HostData.IsInternal || other->JigCloneRow || other->JigCloneSuperseded) return;
    // A working copy of the row stands for the row itself, which is counted
    // already (as the row a working copy stands for is left out when the
    // copy is the one counted).
    if (other->JigSourceRow == row) return;
    if (IsCorvaldCadEntityErased(reinterpret_cast<CorvaldCadEntity*>(other), 0) == 1) return;
    inDrawing += NumberedBays(other);
  });
  char16_t text[kMessageChars];
  // The size is given in bytes: 256 characters of two bytes make 512. The number texts are
  // temporaries that live until the end of this statement, so their pointers must not be kept for
  // later use.
  GetQZCoreString(kBayCountMessage, text, static_cast<int32_t>(sizeof text), DecimalText(inRow).c_str(),
                  DecimalText(inDrawing).c_str(), nullptr, nullptr);
  DisplayCADStatus(-1, text);
  return 1;
}
