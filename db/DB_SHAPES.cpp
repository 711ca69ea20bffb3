// Shapes (struct id 107): their store, default and compare, the dimensions
// a shape is drawn with where its own are 0 (and the default wing-mirror
// position), and the lookups and replacements of the shapes of a unit.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "SpineVehicle.h"
#include "db/DB_ComponentStore.h"
#include "db/DB_ObjectMap.h"

namespace {

constexpr char kSource[] = "..\\db\\DB_SHAPES";
constexpr int32_t kLineShape = -42;
constexpr int32_t kTextShape = -54;
constexpr int32_t kAircraftBody = -55;
constexpr int32_t kTractorBody = -59;
constexpr int32_t kJetBlastContour = -60;
constexpr int32_t kWingMirror = -61;
constexpr int32_t kDefaultTextHeight = 1000000;

// Compares the values a shape holds itself. Its references are left to ReferencesMatch and the
// points of a line to VertexListsMatch, so a caller that needs those has to ask for them as well.
// The dimensions go through kShapeDims, the list CopyShapePayload also copies by, so a dimension
// missing from it would be neither compared nor copied.
bool SameFields(const Shape& a, const Shape& b) {
  if (a.General.Status != b.General.Status || a.AttributesID != b.AttributesID || a.Flags != b.Flags ||
      !(a.CG == b.CG) || !SameRecordText(a.Text, b.Text))
    return false;
  for (int32_t Shape::*dim : kShapeDims)
    if (a.*dim != b.*dim) return false;
  return true;
}

// Decides whether a stored record can serve for another shape. FindMatchingShapeID passes it to
// the store's search, and GetUpdatedShape and CloneShape hand that search on in turn.
bool SameShape(LibraryFileDetails* library, const Shape* stored, const Shape* shape) {
  // Lines are never shared: their points are their own.
  if (shape->General.TypeID == kLineShape || stored->General.TypeID == kLineShape) return false;
  return SameFields(*stored, *shape) && ReferencesMatch(library, stored->General,
                                                        component_store::LibraryOf(shape, library), shape->General,
                                                        kStructIdShape);
}

// Gives a stored record the values of the edited one. The vertex chain and the point count are not
// touched, so a change to a line's points does not travel this way.
void CopyShapePayload(Shape* target, const Shape* working) {
  // With one record on both sides its text would be source and target of the same copy, so that
  // case ends here.
  if (target == working) return;
  target->CG = working->CG;
  CopysChars(kSource, __LINE__, &target->Text, working->Text);
  for (int32_t Shape::*dim : kShapeDims) target->*dim = working->*dim;
  target->AttributesID = working->AttributesID;
  target->Flags = working->Flags;
}

// The shape-group entries of a unit and the shape entries of a group, in
// order.
template <typename Visit>
void ForEachGroup(LibraryFileDetails* library, ObjectMapEntry* unitEntry, Visit visit) {
  ForEachOrderedChild(library, unitEntry, kStructIdShapeGroup, visit);
}
template <typename Visit>
void ForEachShape(LibraryFileDetails* library, ObjectMapEntry* groupEntry, Visit visit) {
  ForEachOrderedChild(library, groupEntry, kStructIdShape, visit);
}

// Gives 0 for an entry without a record, which matches no real type asked for. The cast holds only
// for records with a classified header, as shapes and shape groups have.
int32_t TypeOf(LibraryFileDetails* library, const ObjectMapEntry* entry) {
  const void* record = MappedRecordOf(library, entry);
  return record ? static_cast<const ClassifiedHeader*>(StampOf(record))->TypeID : 0;
}

// Takes an entry out of a unit's shapes: the entry is deleted and its record
// loses one use (it goes when no other entry holds it).
void RemoveEntry(LibraryFileDetails* library, ObjectMapEntry* entry) {
  // The record loses its use only if the entry leads to one; an entry without a record is still
  // marked deleted.
  if (void* record = MappedRecordOf(library, entry)) SetRowUpdateStamps(library, record, kStampDelete);
  entry->General.Deleted = 1;
  library->Modified = 1;
}

// The dimensions of parametric shapes that are drawn as they are.
struct KeptDimension {
  int32_t Type;
  int32_t Shape::*Dim;
};
// Together with kDefaultDimensions this covers the three types without overlap: for the tractor
// body Dim1, Dim2, Dim5 and Dim6 stand here, Dim3 and Dim4 there. CalculateDefaultValues clears
// the drawn shape first, so a dimension left out of both tables is drawn as 0.
constexpr KeptDimension kKeptDimensions[] = {
    {kAircraftBody, &Shape::Dim1},    {kAircraftBody, &Shape::Dim2},    {kAircraftBody, &Shape::Dim4},
    {kAircraftBody, &Shape::Dim10},   {kTractorBody, &Shape::Dim1},     {kTractorBody, &Shape::Dim2},
    {kTractorBody, &Shape::Dim5},     {kTractorBody, &Shape::Dim6},     {kJetBlastContour, &Shape::Dim1},
    {kJetBlastContour, &Shape::Dim2}, {kJetBlastContour, &Shape::Dim5}, {kJetBlastContour, &Shape::Dim6},
    {kJetBlastContour, &Shape::Dim7}, {kJetBlastContour, &Shape::Dim8}, {kJetBlastContour, &Shape::Dim9},
};

// The dimensions that, when 0, are drawn as a share of the shape's length
// (Dim1) or width (Dim2), truncated to whole micrometres.
struct DefaultDimension {
  int32_t Type;
  int32_t Shape::*Dim;
  bool OfWidth;
  int32_t Numerator;
  int32_t Denominator;
};
// An aircraft body with Dim1 30000000 and Dim3 0 is drawn with Dim3 = 30000000 * 62 / 100 =
// 18600000. A tractor body takes Dim4 from its width instead: with Dim2 2500000 that gives 750000.
constexpr DefaultDimension kDefaultDimensions[] = {
    {kAircraftBody, &Shape::Dim3, false, 62, 100},      {kAircraftBody, &Shape::Dim5, false, 5, 100},
    {kAircraftBody, &Shape::Dim6, false, 36, 100},      {kAircraftBody, &Shape::Dim7, false, 17, 100},
    {kAircraftBody, &Shape::Dim8, true, 32, 100},       {kAircraftBody, &Shape::Dim9, false, 96, 100},
    {kAircraftBody, &Shape::Dim11, false, 4, 100},      {kAircraftBody, &Shape::Dim12, false, 89, 100},
    {kAircraftBody, &Shape::Dim13, false, 7, 100},      {kAircraftBody, &Shape::Dim14, true, 10, 100},
    {kAircraftBody, &Shape::Dim15, false, 15, 100},     {kAircraftBody, &Shape::Dim16, false, 275, 1000},
    {kTractorBody, &Shape::Dim3, false, 50, 100},       {kTractorBody, &Shape::Dim4, true, 30, 100},
    {kJetBlastContour, &Shape::Dim3, false, 10, 100},   {kJetBlastContour, &Shape::Dim4, false, 50, 100},
};

// The value of a dimension: its own when set, else the default.
int32_t OrDefault(int32_t own, int64_t whole, int64_t numerator, int64_t denominator) {
  // The product needs 64 bits: 40000000 * 62 is 2480000000, past the 32-bit limit of 2147483647,
  // while the result 24800000 fits again. Multiplying comes first because 62 / 100 in whole
  // numbers would be 0.
  return own != 0 ? own : static_cast<int32_t>(whole * numerator / denominator);
}

// The wing mirror's default position, relative to the unit's spine datum.
void WingMirrorPosition(ObjectMapEntry* entry, const SpineVehicle* spine, const Shape& drawn, sPoint* position) {
  *position = sPoint{0, 0, 0};
  // The position is already zeroed, so each early return below leaves the mirror at 0, 0, 0.
  LibraryFileDetails* library = entry->General.Library;
  if (!library || spine->NumberOfSpines < 1) return;
  const SpineUnit& spineUnit = SpineUnitsOf(spine)[0];
  // Without the spine's unit there is nothing to place the mirror by.
  ObjectMapEntry* unitEntry = spineUnit.UnitEntry ? spineUnit.UnitEntry : FindObjectMapStruct(library, spineUnit.UnitOMID);
  const auto* unit = static_cast<const Unit*>(MappedRecordOf(library, unitEntry));
  if (!unit || HeaderOf(unit)->StructID != kStructIdUnit) return;
  // A factor of 0 counts as 1, which keeps the divisions below defined.
  const double f = spine->DBUToDUFactor != 0 ? spine->DBUToDUFactor : 1.0;
  double width = spineUnit.OverallWidth / f;
  // This narrower width matters only for the reach, since y then comes from the entry's own
  // distance.
  if (entry->DistanceY != 0) width -= 2.0 * drawn.Dim2;
  double x0 = spine->PilotOffsetX / f;
  double y0 = spine->PilotOffsetY / f;
  sPoint own{0, 0, 0};
  CalcOffsetFromDatum(library, entry, &own, f);
  sPoint datum{0, 0, 0};
  ReferenceDatumOffsetFromSpineDatum(library, unitEntry, &datum, f, &spineUnit.OffsetAdjustment);
  // The datum's offset comes off only along an axis on which the unit has a distance of its own.
  if (unit->DistanceX != 0) x0 -= datum.x;
  if (unit->DistanceY != 0) y0 -= datum.y;
  // As far ahead of the driver's eye as the eye is from the side.
  const double reach = std::fabs(0.5 * width - std::fabs(y0));
  if (entry->DistanceX != 0) {
    position->x = own.x;
  } else if (unit->DistanceX != 0) {
    position->x = x0 - reach;
  } else {
    // This call is handed the whole point, so y and z must be set after it, as they are below.
    CalculateDefaultDriverPosition(unitEntry, spine, position);
    position->x -= reach;
  }
  // Without a distance of its own the mirror sits just outside the side: a width of 2500000 and a
  // Dim2 of 300000 give 150000 + 1250000 = 1400000.
  position->y = entry->DistanceY != 0 ? own.y : 0.5 * drawn.Dim2 + 0.5 * width;
  position->z = entry->DistanceZ != 0 ? own.z : 0;
}

}  // namespace

Shape* CreateShape(LibraryFileDetails* library) {
  return library ? component_store::Create<Shape>(library, &library->Shapes, kStructIdShape, kSource, __LINE__)
                 : nullptr;
}

Shape* FindShapeStruct(LibraryFileDetails* library, int32_t id) {
  return library ? component_store::FindLive<Shape>(library->Shapes, id) : nullptr;
}

int32_t FindMatchingShapeID(LibraryFileDetails* library, const Shape* shape) {
  return library ? component_store::FindIdenticalID(library, library->Shapes, shape, SameShape) : 0;
}

Shape* GetUpdatedShape(LibraryFileDetails* library, const Shape* edited, int32_t* storedID) {
  if (!library) return nullptr;
  return component_store::GetUpdated(library, &library->Shapes, kStructIdShape, edited, storedID, FindMatchingShapeID,
                                     UpdateClassifiedHeader, CopyShapePayload, kSource, __LINE__);
}

// Returns 1 when a new record was made and its points, if it is a line, were copied. Any other
// status from the store is passed on with *copy left null.
int32_t CloneShape(const Shape* shape, LibraryFileDetails* destination, Shape** copy, int32_t reuse) {
  if (copy) *copy = nullptr;
  if (!shape || !destination) return -1;
  Shape* made = nullptr;
  const int32_t status = component_store::Clone(
      shape, destination, &destination->Shapes, kStructIdShape, &made, reuse, 0, FindMatchingShapeID,
      [](Shape* s) {
        // The clone gets a text of its own and lets go of the source's vertex chain; the point
        // count restarts at 0 because it is added up again list by list below.
        CopyListStructsChars(kSource, __LINE__, &s->Text, s->Text);
        s->FirstVertexList = nullptr;
        s->PointCount = 0;
      },
      kSource, __LINE__);
  if (status != 1 || !made) return status;
  if (copy) *copy = made;
  // A line (never shared, so always a new record) takes copies of the
  // source's vertex lists.
  if (shape->General.TypeID != kLineShape) return 1;
  // A line that belongs to no library yields no lists here, so its clone has no points and the
  // result is still 1.
  LibraryFileDetails* source = shape->General.Library;
  std::vector<const VertexList*> lists;
  // The chain through NextInShape is followed only while the object map is current; otherwise the
  // lists are picked out of the whole vertex store by their ShapeID. Either way they are gathered
  // before the first is cloned, so the walk does not run over a store that is being added to.
  if (source && ObjectMapIsCurrent(source)) {
    for (const VertexList* list = shape->FirstVertexList; list; list = list->NextInShape) lists.push_back(list);
  } else if (source) {
    for (void* item = source->Vertices.Head; item; item = HeaderOf(item)->Next)
      if (static_cast<VertexList*>(item)->ShapeID == shape->General.ID) lists.push_back(static_cast<VertexList*>(item));
  }
  VertexList* last = nullptr;
  for (const VertexList* list : lists) {
    VertexList* cloned = CloneVertexList(list, destination, made->General.ID);
    // By now *copy is set, so a caller that gets -1 may hold a line with only the lists cloned so
    // far.
    if (!cloned) return -1;
    // A list counts its first point and its further ones, a negative number of those as 0. Lists
    // with 9 and 4 further points give 10 + 5 = 15.
    made->PointCount += 1 + std::max<int32_t>(cloned->FurtherPoints, 0);
    if (source && ObjectMapIsCurrent(source)) {
      // In chain order.
      if (last)
        last->NextInShape = cloned;
      else
        made->FirstVertexList = cloned;
      last = cloned;
    } else {
      // Lists found by scanning may come in any order, so each is put in by its Number: 3, 1, 2
      // are chained as 1, 2, 3.
      VertexList** link = &made->FirstVertexList;
      while (*link && (*link)->Number < cloned->Number) link = &(*link)->NextInShape;
      cloned->NextInShape = *link;
      *link = cloned;
    }
  }
  return 1;
}

// Chooses the type by the group first, and for a body group (-2) by the vehicle and unit as well:
// vehicle -2 with unit -1 gives the tractor body, with any other unit the rectangle. A groupType
// of 0 also gives the rectangle, although GetDefaultShapeGroup turns 0 into a body outline.
Shape* GetDefaultShape(LibraryFileDetails* library, int32_t vehicleType, int32_t groupType, int32_t unitType) {
  if (!library) return nullptr;
  auto* shape = AllocateRecord<Shape>(kStructIdShape, kSource, __LINE__);
  if (!shape) return nullptr;
  int32_t type = -41;  // rectangle
  if (groupType == -2) {
    if (vehicleType == -18)
      type = -46;  // tram body
    else if (vehicleType == -5)
      type = kAircraftBody;
    else if (vehicleType == -2 && unitType == -1)
      type = kTractorBody;  // the tractor of an articulated vehicle
  } else if (groupType == -9) {
    type = -45;  // field of vision
    shape->Dim2 = 180000;
    shape->Dim3 = 90000;
    shape->Dim4 = 10000000;
  } else if (groupType == -7 || groupType == -6) {
    // No dimensions are set for this type here; CalculateDefaultValues works out Dim3 and Dim4
    // when they are 0.
    type = kJetBlastContour;
  }
  component_store::SetDefaultReferences(&shape->General, type);
  return component_store::StoreNew(library, &library->Shapes, shape);
}

// Fills drawn with the dimensions to draw by and leaves shape as it is. The two must be different
// records, since drawn is cleared before shape is read. A type found in neither table nor the
// switch ends with cleared dimensions and still returns 1.
int32_t CalculateDefaultValues(const Shape* shape, ObjectMapEntry* entry, const SpineVehicle* spine, Shape* drawn,
                               sPoint* position) {
  if (!shape || !drawn) return -1;
  // The header is put back after the clearing, so drawn stays the record it was for its owner.
  const StructHeader header = drawn->Header;
  *drawn = Shape{};
  drawn->Header = header;
  // The dimensions a parametric shape is drawn with: those it keeps as they
  // are, and those that default to a share of its length or width.
  for (const KeptDimension& row : kKeptDimensions)
    if (row.Type == shape->General.TypeID) drawn->*row.Dim = shape->*row.Dim;
  for (const DefaultDimension& row : kDefaultDimensions) {
    if (row.Type != shape->General.TypeID) continue;
    // The share is taken of the source shape's own length or width, so a length of 0 makes the
    // defaults based on it 0 too.
    const int64_t whole = row.OfWidth ? shape->Dim2 : shape->Dim1;
    drawn->*row.Dim = OrDefault(shape->*row.Dim, whole, row.Numerator, row.Denominator);
  }
  Shape& o = *drawn;
  const Shape& s = *shape;
  switch (shape->General.TypeID) {
    case kJetBlastContour:
    case kTextShape:
      o.TextHeight = s.TextHeight != 0 ? s.TextHeight : kDefaultTextHeight;
      break;
    case kWingMirror:
      // Both sizes are settled before the position is worked out, because WingMirrorPosition reads
      // Dim2 from the drawn shape.
      o.Dim1 = s.Dim1 != 0 ? s.Dim1 : 150000;
      o.Dim2 = s.Dim2 != 0 ? s.Dim2 : 300000;
      if (entry && spine && position) WingMirrorPosition(entry, spine, o, position);
      break;
    default:
      break;
  }
  return 1;
}

// A type of 0 stands for any: group -2 with shape 0 finds the first shape in the unit's body
// groups. An empty group is passed over, and the result is null when nothing fits.
ObjectMapEntry* FindFirstShape(LibraryFileDetails* library, ObjectMapEntry* unitEntry, int32_t groupType,
                               int32_t shapeType) {
  if (!library || !unitEntry) return nullptr;
  ObjectMapEntry* found = nullptr;
  ForEachGroup(library, unitEntry, [&](ObjectMapEntry* group) {
    // The visit cannot stop the walk, so once a shape is found the remaining groups are merely
    // skipped.
    if (found || (groupType != 0 && TypeOf(library, group) != groupType)) return;
    ForEachShape(library, group, [&](ObjectMapEntry* shape) {
      if (!found && (shapeType == 0 || TypeOf(library, shape) == shapeType)) found = shape;
    });
  });
  return found;
}

// Returns 1 even when no shape had the type; -1 means that there was no library or no unit entry.
int32_t RemoveShapeType(void* libraryRecord, ObjectMapEntry* unitEntry, int32_t shapeType) {
  LibraryFileDetails* library = LibraryOfRecord(libraryRecord);
  if (!library || !unitEntry) return -1;
  // Use counts are what the releases below go by.
  BringObjectMapUpToDate(library);
  ForEachGroup(library, unitEntry, [&](ObjectMapEntry* group) {
    int32_t kept = 0;
    ForEachShape(library, group, [&](ObjectMapEntry* shape) {
      if (TypeOf(library, shape) == shapeType)
        RemoveEntry(library, shape);
      else
        ++kept;
    });
    // A group goes when none of its shapes is left, and so does one that had no shapes to begin
    // with.
    if (kept == 0) RemoveEntry(library, group);
  });
  return 1;
}

// Swaps the groups of one type in a unit for a single default group with one default shape. The
// two out pointers name the removed entries at first and the new ones at the end, so they are to
// be used only when the result is 1.
int32_t ReplaceShapes(ObjectMapEntry* vehicleEntry, ObjectMapEntry* unitEntry, ObjectMapEntry** groupEntry,
                      ObjectMapEntry** shapeEntry, int32_t groupType) {
  LibraryFileDetails* library = unitEntry ? unitEntry->General.Library : nullptr;
  const void* vehicleRecord = MappedRecordOf(library, vehicleEntry);
  const void* unitRecord = MappedRecordOf(library, unitEntry);
  if (!vehicleRecord || !unitRecord || HeaderOf(vehicleRecord)->StructID != kStructIdVehicle ||
      HeaderOf(unitRecord)->StructID != kStructIdUnit)
    return -1;
  // The new group and shape could not be stored: nothing may go first.
  if (library->AccessMode != kAccessFull) return -1;
  const auto* vehicle = static_cast<const Vehicle*>(vehicleRecord);
  const auto* unit = static_cast<const Unit*>(unitRecord);
  BringObjectMapUpToDate(library);
  // This datum serves when the unit has no group of the type yet; otherwise the removed group's
  // own origin replaces it, so the new group is measured from the same place. With several such
  // groups the last one counts.
  int32_t datumOMID = GetReferenceDatumOMID(library, unitEntry, unit->DatumID);
  ForEachGroup(library, unitEntry, [&](ObjectMapEntry* group) {
    if (TypeOf(library, group) != groupType) return;
    datumOMID = group->FromOMID;
    ForEachShape(library, group, [&](ObjectMapEntry* shape) {
      if (shapeEntry) *shapeEntry = shape;
      RemoveEntry(library, shape);
    });
    if (groupEntry) *groupEntry = group;
    RemoveEntry(library, group);
  });

  ShapeGroup* group = GetDefaultShapeGroup(library, groupType);
  ObjectMapEntry* newGroup = group ? AddObjectToObjectMap(library, unitEntry, kMapLastChild, group) : nullptr;
  if (!newGroup) return -1;
  newGroup->FromOMID = datumOMID;
  if (groupEntry) *groupEntry = newGroup;
  // The vehicle and unit types are needed here because a body group gets a different shape for
  // each kind of vehicle.
  Shape* shape = GetDefaultShape(library, vehicle->General.TypeID, groupType, unit->General.TypeID);
  ObjectMapEntry* newShape = shape ? AddObjectToObjectMap(library, newGroup, kMapLastChild, shape) : nullptr;
  if (!newShape) return -1;
  newShape->MyFeatureID = -61;
  // The shape is measured from its new group, so the group has to be in the map before its ID can
  // be used here.
  newShape->FromOMID = newGroup->General.ID;
  if (shapeEntry) *shapeEntry = newShape;
  return 1;
}

// Returns 0 for a vehicle that is not found as well as for one without such a group, so a caller
// cannot tell the two apart.
int32_t VehicleUsesShapeGroupType(LibraryFileDetails* library, int32_t vehicleOMID, int32_t groupType) {
  if (!library) return 0;
  BringObjectMapUpToDate(library);
  ObjectMapEntry* vehicle = library->FirstVehicleEntry;
  while (vehicle && vehicle->General.ID != vehicleOMID) vehicle = vehicle->NextVehicleEntry;
  if (!vehicle) return 0;
  bool uses = false;
  ForEachOrderedChild(library, vehicle, kStructIdUnit, [&](ObjectMapEntry* unit) {
    ForEachGroup(library, unit, [&](ObjectMapEntry* group) { uses = uses || TypeOf(library, group) == groupType; });
  });
  return uses ? 1 : 0;
}

bool ShapesMatch(LibraryFileDetails* library, ObjectMapEntry* entry, LibraryFileDetails* other,
                 ObjectMapEntry* otherEntry) {
  const auto [a, b] = component_store::MappedPair<Shape>(library, entry, other, otherEntry, kStructIdShape);
  // Only a is tested for null before both are read: the pair is taken to come back whole or not at
  // all.
  if (!a || !PlacementsMatch(entry, otherEntry) || !SameFields(*a, *b) ||
      !ReferencesMatch(library, a->General, other, b->General, kStructIdShape))
    return false;
  // For types other than the line the points play no part, so the fields and references already
  // decide.
  return a->General.TypeID != kLineShape || VertexListsMatch(library, a, other, b);
}
