// Shapes, shape groups and vertex lists: defaults, the dimensions shapes are
// drawn with, the wing mirror's place, and the lookups, removals and
// replacements of a unit's shapes.
#include <gtest/gtest.h>

#include <vector>

#include "EngineFixture.h"
#include "LibraryBuilder.h"
#include "SpineVehicle.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_Components.h"

namespace {
namespace db_shapes_test {

using library_builder::Library;
using library_builder::Ordered;
using library_builder::Place;
using library_builder::RecordOf;
using testing_support::EngineTest;

namespace {

// Runs the engine's shape functions against small libraries built in memory and checks the
// records, entries and vertex chains they leave behind. A test takes its records from
// GetDefaultShape, GetDefaultShapeGroup or the library_builder helpers, calls the function under
// test and then reads the library's lists directly. Order matters for lines: FirstVertexList and
// PointCount are read after ForceObjectMapRebuild or after a call that sets up the chain itself.
// Drawn dimensions go to a separate Shape, so the source shape stays as it was set. Sharing is
// followed through UseCount, and removal through the Deleted mark on an entry and on its record.
constexpr char kTest[] = "ShapesTest";

// A line shape of the library with vertex lists of the given points.
Shape* AddLine(LibraryFileDetails* library, const std::vector<std::vector<VertexPoint>>& lists) {
  // For these arguments the default is a shape of type -41, so the type is overwritten below. The
  // call also files the shape in the library and gives it the ID that its vertex lists refer to.
  Shape* line = GetDefaultShape(library, -3, -5, -1);
  line->General.TypeID = -42;
  int16_t number = 0;
  for (const std::vector<VertexPoint>& points : lists) {
    // Numbers start at 1 and follow the order of the argument: {{p}, {q, r}} becomes list 1 with
    // one point and list 2 with two. The shape's chain is not set here, so a test that reads
    // PointCount rebuilds the object map first. An empty argument gives a line without vertex
    // lists.
    VertexList* list = NewVertexList(library, line->General.ID, ++number, static_cast<int32_t>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) PointsOf(list)[i] = points[i];
  }
  return line;
}

// Walks the library's whole vertex list and adds 1 for a list that carries the shape's ID. The
// count does not depend on the shape's chain, so it also holds while the object map is not
// current.
int32_t ListsOf(LibraryFileDetails* library, int32_t shapeID) {
  int32_t lists = 0;
  for (void* item = library->Vertices.Head; item; item = HeaderOf(item)->Next)
    lists += static_cast<VertexList*>(item)->ShapeID == shapeID;
  return lists;
}

class ShapesTest : public EngineTest {};

// Types without a name of their own, such as -1 and -21, keep their number and are called "User
// defined". Only 0 changes its number, to -2, and it still does not take the name "Body".
TEST_F(ShapesTest, DefaultShapeGroupsAreNamedByType) {
  struct Case {
    int32_t type;
    int32_t expectedType;
    std::u16string name;
  };
  const Case cases[] = {
      // A type of 0 is a body outline that is named as a group of the user's.
      {0, -2, u"User defined"},
      {-2, -2, u"Body"},
      {-3, -3, u"Chassis"},
      {-4, -4, u"Elevation"},
      {-5, -5, u"Load"},
      {-6, -6, u"Jet exhaust temperature contour"},
      {-7, -7, u"Jet exhaust velocity contour"},
      {-8, -8, u"Noise contour"},
      {-9, -9, u"Field of vision"},
      {-11, -11, u"Pantograph"},
      {-12, -12, u"Servicing points"},
      {-13, -13, u"Detailed Body"},
      {-21, -21, u"User defined"},
      {-1, -1, u"User defined"},
  };
  Library library;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // One library serves all the cases, so a group asked for later is added behind the earlier
    // ones; the check of the list's tail below relies on that.
    const ShapeGroup* group = GetDefaultShapeGroup(library, c.type);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->General.TypeID, c.expectedType);
    EXPECT_EQ(sCharString(group->Name), c.name);
    // A default group already counts one use when it is handed out, before any entry refers to it.
    EXPECT_EQ(group->General.UseCount, 1);
    EXPECT_EQ(group->General.Status, -1);
    EXPECT_EQ(group->General.CategoryID, -1);
    EXPECT_EQ(group->General.ClassificationID, -1);
    EXPECT_EQ(group->ZOrder, 0);
    EXPECT_EQ(sCharString(group->Group), u"");
    EXPECT_EQ(library->ShapeGroups.Tail, group);
  }
}

// The unit decides the body's shape where the vehicle has several: for vehicle -2 and group -2,
// unit -1 gives -59 and unit -2 gives -41. For an aircraft the group decides: -5 with its body
// group gives -55, with its load group the plain -41.
TEST_F(ShapesTest, DefaultShapesByVehicleGroupAndUnit) {
  struct Case {
    const char* what;
    int32_t vehicle, group, unit;
    int32_t type;
  };
  const Case cases[] = {
      {"the tractor of an articulated vehicle", -2, -2, -1, -59},
      {"its trailer", -2, -2, -2, -41},
      {"a tram", -18, -2, -6, -46},
      {"an aircraft", -5, -2, -1, -55},
      {"a jet blast", -5, -7, -1, -60},
      {"a load", -3, -5, -1, -41},
      {"the field of vision of a tram", -18, -9, -6, -45},
      {"a temperature contour", -3, -6, -1, -60},
      {"the load of an aircraft", -5, -5, -1, -41},
      {"a rigid vehicle's body", -3, -2, -1, -41},
  };
  Library library;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(GetDefaultShape(library, c.vehicle, c.group, c.unit)->General.TypeID, c.type);
  }
  // The field of vision is a default that comes with dimensions already stored in the record. Dim1
  // stays 0, so a caller cannot take a 0 there as a sign that the shape was left unfilled.
  const Shape* vision = GetDefaultShape(library, -3, -9, -1);
  EXPECT_EQ(vision->General.TypeID, -45);
  EXPECT_EQ(vision->Dim2, 180000);
  EXPECT_EQ(vision->Dim3, 90000);
  EXPECT_EQ(vision->Dim4, 10000000);
  EXPECT_EQ(vision->Dim1, 0);
  EXPECT_EQ(vision->General.Status, -1);
  EXPECT_EQ(vision->General.UseCount, 1);
  EXPECT_EQ(library->Shapes.Tail, vision);
}

// Every dimension of the parametric shapes as drawn: kept when set, else the
// share of the length L or width W, truncated; any other field stays 0.
TEST_F(ShapesTest, EveryDefaultedDimensionOfTheParametricShapes) {
  Shape aircraft{};
  aircraft.General.TypeID = -55;
  // L and W are the base of the defaults below: Dim3 is 24800000, which is 0.62 of 40000000, and
  // Dim9 is 38400000, which is 0.96 of it. Dim4 is set to 11 and comes through unchanged instead
  // of being derived.
  aircraft.Dim1 = 40000000;  // L
  aircraft.Dim2 = 5000000;   // W
  aircraft.Dim4 = 11;
  // Text height and flags are set to odd values to show that they are not carried over to the
  // drawn aircraft.
  aircraft.TextHeight = 77;
  aircraft.Flags = 1;
  Shape drawn{};
  ASSERT_EQ(CalculateDefaultValues(&aircraft, nullptr, nullptr, &drawn, nullptr), 1);
  const int32_t expectedAircraft[16] = {40000000, 5000000,  24800000, 11,      2000000,  14400000,
                                        6800000,  1600000,  38400000, 0,       1600000,  35600000,
                                        2800000,  500000,   6000000,  11000000};
  for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(drawn.*kShapeDims[i], expectedAircraft[i]) << "Dim" << i + 1;
  EXPECT_EQ(drawn.TextHeight, 0);
  EXPECT_EQ(drawn.Flags, 0);

  Shape jet{};
  jet.General.TypeID = -60;
  // The odd last digit makes the truncation visible: a tenth of 30000001 is 3000000.1 and is drawn
  // as 3000000, and half of it is 15000000.5 and is drawn as 15000000.
  jet.Dim1 = 30000001;  // L
  jet.Dim2 = 8000000;
  jet.Dim5 = 5;
  jet.Dim6 = 6;
  jet.Dim7 = 7;
  jet.Dim8 = 8;
  jet.Dim9 = 9;
  // Dim5 to Dim9 are passed on as they are, but a jet's Dim10 is not: the 10 set here comes out as
  // 0.
  jet.Dim10 = 10;
  jet.TextWidth = 44;
  // The output still holds the aircraft's Dim11 to Dim16 from the call above, so the zeros
  // expected for them show that old values do not survive a new calculation.
  ASSERT_EQ(CalculateDefaultValues(&jet, nullptr, nullptr, &drawn, nullptr), 1);
  const int32_t expectedJet[16] = {30000001, 8000000, 3000000, 15000000, 5, 6, 7, 8, 9, 0, 0, 0, 0, 0, 0, 0};
  for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(drawn.*kShapeDims[i], expectedJet[i]) << "Dim" << i + 1;
  EXPECT_EQ(drawn.TextHeight, 1000000);
  EXPECT_EQ(drawn.TextWidth, 0);
  // Once they are set, the shape's own Dim3 and text height replace the derived 3000000 and the
  // default 1000000.
  jet.Dim3 = 123;
  jet.TextHeight = 400000;
  CalculateDefaultValues(&jet, nullptr, nullptr, &drawn, nullptr);
  EXPECT_EQ(drawn.Dim3, 123);
  EXPECT_EQ(drawn.TextHeight, 400000);

  Shape mirror{};
  mirror.General.TypeID = -61;
  // Only Dim1 and Dim2 of a mirror have defaults, 150000 and 300000. A value in Dim3 is dropped.
  mirror.Dim3 = 5;
  CalculateDefaultValues(&mirror, nullptr, nullptr, &drawn, nullptr);
  EXPECT_EQ(drawn.Dim1, 150000);
  EXPECT_EQ(drawn.Dim2, 300000);
  EXPECT_EQ(drawn.Dim3, 0);

  Shape rectangle{};
  rectangle.General.TypeID = -41;
  // A rectangle has no parametric defaults, and even the Dim1 it has set is not passed on: the
  // mirror's 150000 left in the output becomes 0, not 4000000.
  rectangle.Dim1 = 4000000;
  rectangle.TextHeight = 0;
  CalculateDefaultValues(&rectangle, nullptr, nullptr, &drawn, nullptr);
  EXPECT_EQ(drawn.Dim1, 0);
  EXPECT_EQ(drawn.TextHeight, 0);
}

// Identical shapes and groups are found with their texts compared without
// regard to case; a shape's text size takes no part, a group's order does.
TEST_F(ShapesTest, IdenticalShapesAndGroupsAreFound) {
  Library library;
  Shape* stored = GetDefaultShape(library, -3, -2, -1);
  CopyTosChar(kTest, __LINE__, &stored->Text, u"Cab");
  stored->Dim1 = 5000000;
  Shape other = *stored;
  // With an ID of 0 the copy stands for a shape that is not filed yet, so the match has to come
  // from its contents.
  other.General.ID = 0;
  // The struct copy holds the same text pointer as the stored shape. It is cleared before a text
  // is written, so that the write works on the copy's own text and not on the stored one's.
  other.Text = nullptr;
  CopyTosChar(kTest, __LINE__, &other.Text, u"cAB");
  other.TextHeight = 300000;
  EXPECT_EQ(FindMatchingShapeID(library, &other), stored->General.ID);
  // One differing dimension is enough to lose the match, even the last of the sixteen; the text
  // height changed above was not.
  other.Dim16 = 1;
  EXPECT_EQ(FindMatchingShapeID(library, &other), 0);
  CopyTosChar(kTest, __LINE__, &other.Text, nullptr);

  ShapeGroup* group = GetDefaultShapeGroup(library, -5);
  ShapeGroup same = *group;
  same.General.ID = 0;
  // Both text pointers are cleared for the same reason as the shape's text above. Group stays
  // empty, which agrees with the empty group text of a default group.
  same.Name = nullptr;
  same.Group = nullptr;
  CopyTosChar(kTest, __LINE__, &same.Name, u"LOAD");
  EXPECT_EQ(FindMatchingShapeGroupID(library, &same), group->General.ID);
  same.ZOrder = 1;
  EXPECT_EQ(FindMatchingShapeGroupID(library, &same), 0);
  CopyTosChar(kTest, __LINE__, &same.Name, nullptr);
}

// A dimension that is set wins over its share one by one: Dim5 keeps 7 where 2000000 would be
// derived, while its neighbours are still filled in. Dim10 has no default, but a value set in it
// is kept.
TEST_F(ShapesTest, DimensionsDrawnWhereTheShapesOwnAre0) {
  Shape aircraft{};
  aircraft.General.TypeID = -55;
  aircraft.Dim1 = 40000000;
  aircraft.Dim2 = 5000000;
  aircraft.Dim5 = 7;
  aircraft.Dim10 = 33;
  Shape drawn{};
  ASSERT_EQ(CalculateDefaultValues(&aircraft, nullptr, nullptr, &drawn, nullptr), 1);
  EXPECT_EQ(drawn.Dim1, 40000000);
  EXPECT_EQ(drawn.Dim3, 24800000);
  EXPECT_EQ(drawn.Dim5, 7);
  EXPECT_EQ(drawn.Dim8, 1600000);
  EXPECT_EQ(drawn.Dim10, 33);
  EXPECT_EQ(drawn.Dim14, 500000);
  EXPECT_EQ(drawn.Dim16, 11000000);

  Shape tractor{};
  tractor.General.TypeID = -59;
  // Half of 6000001 is 3000000.5, drawn as 3000000. The 750000 expected for Dim4 is 0.3 of the
  // width 2500000.
  tractor.Dim1 = 6000001;
  tractor.Dim2 = 2500000;
  CalculateDefaultValues(&tractor, nullptr, nullptr, &drawn, nullptr);
  EXPECT_EQ(drawn.Dim3, 3000000);  // truncated
  EXPECT_EQ(drawn.Dim4, 750000);

  Shape text{};
  text.General.TypeID = -54;
  // A text is drawn by its height alone: Dim1 is dropped, and a height of 0 becomes 1000000.
  text.Dim1 = 99;
  CalculateDefaultValues(&text, nullptr, nullptr, &drawn, nullptr);
  EXPECT_EQ(drawn.TextHeight, 1000000);
  EXPECT_EQ(drawn.Dim1, 0);
  text.TextHeight = 250000;
  CalculateDefaultValues(&text, nullptr, nullptr, &drawn, nullptr);
  EXPECT_EQ(drawn.TextHeight, 250000);

  Shape mirror{};
  mirror.General.TypeID = -61;
  // The two mirror defaults are independent: Dim1 is filled in while the set Dim2 is kept.
  mirror.Dim2 = 200000;
  CalculateDefaultValues(&mirror, nullptr, nullptr, &drawn, nullptr);
  EXPECT_EQ(drawn.Dim1, 150000);
  EXPECT_EQ(drawn.Dim2, 200000);

  Shape tram{};
  tram.General.TypeID = -46;
  // Type -46 has no parametric defaults either, so its length is not passed on.
  tram.Dim1 = 30000000;
  CalculateDefaultValues(&tram, nullptr, nullptr, &drawn, nullptr);
  EXPECT_EQ(drawn.Dim1, 0);
}

// Half the width of 2500000 is 1250000; less PilotOffsetY of 800 this leaves 1249200 from the
// driver's eye to the side. The same distance is taken off the driver's 500000 along the unit, so
// x is -749200. The y of 1400000 is the mirror's default Dim1 of 150000 beyond the half width.
TEST_F(ShapesTest, TheWingMirrorSitsAsFarAheadOfTheDriverAsTheDriverIsFromTheSide) {
  Library library;
  ObjectMapEntry* vehicle = library_builder::AddVehicle(library, library);
  ObjectMapEntry* unit = library_builder::AddUnit(library, vehicle, true);
  ObjectMapEntry* front = Place(library_builder::AddAxleGroup(library, unit, -1), 0);
  ObjectMapEntry* group = Place(library_builder::AddShapeGroup(library, unit), 0, front);
  ObjectMapEntry* mirror = library_builder::AddShape(library, group, -61);
  Place(mirror, 0, group);
  // The spine is one block with its units behind the header, so the size is asked for by the
  // number of units, and NumberOfSpines has to agree with it.
  auto* spine = static_cast<SpineVehicle*>(AllocateMemory(kStructIdSpineVehicle, SpineVehicleBytes(1), kTest, __LINE__));
  spine->NumberOfSpines = 1;
  spine->DBUToDUFactor = 1.0;
  spine->PilotOffsetX = 2000;
  spine->PilotOffsetY = 800;
  SpineUnit& first = SpineUnitsOf(spine)[0];
  first.UnitOMID = unit->General.ID;
  first.OverallWidth = 2500000;
  first.FrontOverhang = 1000000;

  Shape drawn{};
  // The coordinates start at 9, a value no expectation uses, so a coordinate that was left
  // unwritten would show.
  sPoint position{9, 9, 9};
  const Shape* shape = RecordOf<Shape>(mirror);
  ASSERT_EQ(CalculateDefaultValues(shape, mirror, spine, &drawn, &position), 1);
  // The default driver sits 0.5 m behind the front; the eye is 1.2492 m in
  // from the side.
  EXPECT_DOUBLE_EQ(position.x, 500000 - 1249200);
  EXPECT_DOUBLE_EQ(position.y, 150000 + 1250000);
  EXPECT_DOUBLE_EQ(position.z, 0);

  // A place of its own is kept.
  mirror->DistanceX = 4321;
  mirror->DistanceZ = 1800000;
  // The set DistanceX is returned as it stands, without the driver's distance being taken off, and
  // the height follows DistanceZ.
  ASSERT_EQ(CalculateDefaultValues(shape, mirror, spine, &drawn, &position), 1);
  EXPECT_DOUBLE_EQ(position.x, 4321);
  EXPECT_DOUBLE_EQ(position.z, 1800000);

  // A spine of another unit places nothing.
  first.UnitOMID = 424242;
  // The mirror's own DistanceX is still 4321, yet x comes back as 0: without a spine unit for the
  // mirror's unit, not even a set place is used. The call still returns 1, so the status does not
  // tell the two outcomes apart.
  ASSERT_EQ(CalculateDefaultValues(shape, mirror, spine, &drawn, &position), 1);
  EXPECT_EQ(position.x, 0);
  EXPECT_EQ(position.y, 0);
  ReleaseMemory(spine, kTest, __LINE__);
}

TEST_F(ShapesTest, AWingMirrorBesideASetDriverPosition) {
  Library library;
  ObjectMapEntry* vehicle = library_builder::AddVehicle(library, library);
  ObjectMapEntry* unit = library_builder::AddUnit(library, vehicle, true);
  ObjectMapEntry* front = Place(library_builder::AddAxleGroup(library, unit, -1), 0);
  ObjectMapEntry* group = Place(library_builder::AddShapeGroup(library, unit), 0, front);
  ObjectMapEntry* mirror = Place(library_builder::AddShape(library, group, -61), 0, group);
  auto* spine =
      static_cast<SpineVehicle*>(AllocateMemory(kStructIdSpineVehicle, SpineVehicleBytes(1), kTest, __LINE__));
  spine->NumberOfSpines = 1;
  // Spine lengths are divided by this factor to reach the library's units: the width of 2500000
  // becomes 5000000 and PilotOffsetY of 800 becomes 1600.
  spine->DBUToDUFactor = 0.5;
  spine->PilotOffsetX = 2000;
  spine->PilotOffsetY = 800;
  SpineUnit& first = SpineUnitsOf(spine)[0];
  first.UnitOMID = unit->General.ID;
  first.OverallWidth = 2500000;
  // The adjustment is multiplied by the factor instead: 100 counts as 50 along the unit and 40 as
  // 20 across it.
  first.OffsetAdjustment = {100, 40, 0};
  // The driver's place is set along the unit: the eye is 2000 / 0.5 less the
  // datum's 0.5 x 100 from the spine datum, 1600 from the centre of a unit
  // 5,000,000 wide.
  Unit* record = RecordOf<Unit>(unit);
  // The 3000 itself is not part of any expected value. Being set, it makes the driver's place come
  // from the spine: 2000 / 0.5 - 50 = 3950.
  record->DistanceX = 3000;
  struct Case {
    const char* what;
    int32_t mirrorY, pilotY;
    sPoint expected;
  };
  // The first x is 3950 - 2498400 = -2494450. In the second case the mirror's width of 300000
  // comes off both sides, 5000000 - 600000 = 4400000, and half of that is 2200000, so x is 3950 -
  // 2198420 = -2194470. Its y of 50000 equals 150000 less the mirror's own 100000.
  const Case cases[] = {
      {"beside the unit", 0, 0, {3950 - (2500000 - 1600), 150000 + 2500000, 0}},
      // Its own lateral place narrows the unit by twice the mirror's width;
      // a set lateral driver place is taken from the datum too (1600 - 20).
      {"a lateral place of its own", 100000, 5, {3950 - (2200000 - 1580), 50000, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mirror->DistanceY = c.mirrorY;
    record->DistanceY = c.pilotY;
    Shape drawn{};
    sPoint position{9, 9, 9};
    ASSERT_EQ(CalculateDefaultValues(RecordOf<Shape>(mirror), mirror, spine, &drawn, &position), 1);
    EXPECT_DOUBLE_EQ(position.x, c.expected.x);
    EXPECT_DOUBLE_EQ(position.y, c.expected.y);
    EXPECT_DOUBLE_EQ(position.z, c.expected.z);
  }
  ReleaseMemory(spine, kTest, __LINE__);
}

// A type of 0 matches any group or any shape. When both types are given they must be met together:
// the unit has a body group and an arc, but the arc is in the vision group, so -2 with -45 finds
// nothing.
TEST_F(ShapesTest, FindingTheFirstShapeOfAUnit) {
  Library library;
  ObjectMapEntry* vehicle = library_builder::AddVehicle(library, library);
  ObjectMapEntry* unit = library_builder::AddUnit(library, vehicle, true);
  ObjectMapEntry* body = library_builder::AddShapeGroup(library, unit, -2);
  ObjectMapEntry* rectangle = library_builder::AddShape(library, body, -41);
  ObjectMapEntry* mirror = library_builder::AddShape(library, body, -61);
  ObjectMapEntry* vision = library_builder::AddShapeGroup(library, unit, -9);
  ObjectMapEntry* arc = library_builder::AddShape(library, vision, -45);
  EXPECT_EQ(FindFirstShape(library, unit, 0, 0), rectangle);
  EXPECT_EQ(FindFirstShape(library, unit, -9, 0), arc);
  EXPECT_EQ(FindFirstShape(library, unit, 0, -61), mirror);
  EXPECT_EQ(FindFirstShape(library, unit, -2, -45), nullptr);
  EXPECT_EQ(VehicleUsesShapeGroupType(library, vehicle->General.ID, -9), 1);
  EXPECT_EQ(VehicleUsesShapeGroupType(library, vehicle->General.ID, -5), 0);
  // The ID has to be that of a vehicle. The unit's own ID gives 0 although the unit does hold a
  // group of type -9.
  EXPECT_EQ(VehicleUsesShapeGroupType(library, unit->General.ID, -9), 0);
}

TEST_F(ShapesTest, RemovingAShapeTypeReleasesSharedRecords) {
  Library library;
  const auto v = library_builder::AddArticulatedVehicle(library);
  // Receives the ID of the copied vehicle's entry, which is then used to look the twin up.
  int32_t omid = 0;
  // A second vehicle that shares every record with the first.
  ASSERT_EQ(CopyObjectTreeObject(library, v.Vehicle->General.ID, library, 0, -1, &omid, 1, 0), 1);
  ObjectMapEntry* twin = FindObjectMapStruct(library, omid);
  ObjectMapEntry* body = Ordered(library, v.Tractor, kStructIdShapeGroup)[0];
  ObjectMapEntry* rectangle = Ordered(library, body, kStructIdShape)[0];
  Shape* shape = RecordOf<Shape>(rectangle);
  ShapeGroup* group = RecordOf<ShapeGroup>(body);
  // The rest of the test depends on this count: one use by the tractor and one by the twin's
  // tractor.
  ASSERT_EQ(shape->General.UseCount, 2);

  // Removal works on two levels. The entry in the tree is marked deleted at once, while the record
  // behind it only loses one use, from 2 to 1, and is marked deleted when the last use goes.
  EXPECT_EQ(RemoveShapeType(library, v.Tractor, -41), 1);
  // The group kept no shape and went with it; the records stay for the twin.
  EXPECT_EQ(rectangle->General.Deleted, 1);
  EXPECT_EQ(body->General.Deleted, 1);
  EXPECT_EQ(shape->General.Deleted, 0);
  EXPECT_EQ(shape->General.UseCount, 1);
  EXPECT_EQ(group->General.Deleted, 0);
  ObjectMapEntry* twinTractor = Ordered(library, twin, kStructIdUnit)[0];
  ObjectMapEntry* twinBody = Ordered(library, twinTractor, kStructIdShapeGroup)[0];
  EXPECT_EQ(Ordered(library, twinBody, kStructIdShape).size(), 1u);

  // Removed from the twin too, the shape goes; the group record, which the
  // twin's trailer shares as well (both are default bodies), stays for it.
  EXPECT_EQ(RemoveShapeType(twin, twinTractor, -41), 1);
  EXPECT_EQ(shape->General.Deleted, 1);
  EXPECT_EQ(group->General.Deleted, 0);
  EXPECT_EQ(group->General.UseCount, 1);
}

// The refusal must come before any change: the old group is not marked deleted and the ID counter
// stands still, so no record was made and then given up.
TEST_F(ShapesTest, ReplacingShapesNeedsFullAccess) {
  Library library;
  const auto v = library_builder::AddArticulatedVehicle(library);
  ObjectMapEntry* body = Ordered(library, v.Tractor, kStructIdShapeGroup)[0];
  ObjectMapEntry* groupEntry = nullptr;
  ObjectMapEntry* shapeEntry = nullptr;
  library->AccessMode = kAccessReadOnly;
  const int32_t counter = library->CurrentIDCounter;
  EXPECT_EQ(ReplaceShapes(v.Vehicle, v.Tractor, &groupEntry, &shapeEntry, -2), -1);
  EXPECT_EQ(body->General.Deleted, 0);
  EXPECT_EQ(library->CurrentIDCounter, counter);
  EXPECT_EQ(ReplaceShapes(v.Tractor, v.Tractor, &groupEntry, &shapeEntry, -2), -1);

  library->AccessMode = kAccessFull;
  ASSERT_EQ(ReplaceShapes(v.Vehicle, v.Tractor, &groupEntry, &shapeEntry, -2), 1);
  EXPECT_EQ(body->General.Deleted, 1);
  ASSERT_NE(groupEntry, nullptr);
  ASSERT_NE(shapeEntry, nullptr);
  EXPECT_EQ(groupEntry->ParentOMID, v.Tractor->General.ID);
  // The new group takes over the place of the one it replaces by copying what it was measured
  // from. The old entry can still be read here, because deletion only marks it.
  EXPECT_EQ(groupEntry->FromOMID, body->FromOMID);
  EXPECT_EQ(RecordOf<ShapeGroup>(groupEntry)->General.TypeID, -2);
  EXPECT_EQ(shapeEntry->ParentOMID, groupEntry->General.ID);
  EXPECT_EQ(shapeEntry->FromOMID, groupEntry->General.ID);
  // This -61 is a feature number of the entry, not a shape type; the type is in the record and is
  // -59.
  EXPECT_EQ(shapeEntry->MyFeatureID, -61);
  EXPECT_EQ(RecordOf<Shape>(shapeEntry)->General.TypeID, -59);  // the tractor of an articulated vehicle
  // The unit's groups hold the new one alone, so the old body was replaced and not merely joined
  // by another.
  EXPECT_EQ(Ordered(library, v.Tractor, kStructIdShapeGroup), std::vector<ObjectMapEntry*>{groupEntry});
  // Both new entries sit at the place they are measured from.
  for (const ObjectMapEntry* entry : {groupEntry, shapeEntry}) {
    EXPECT_EQ(entry->DistanceX, 0);
    EXPECT_EQ(entry->DistanceY, 0);
    EXPECT_EQ(entry->DistanceZ, 0);
    EXPECT_EQ(entry->Direction, -2);
    EXPECT_EQ(entry->FromFeatureID, -102);
    EXPECT_EQ(entry->LinkedToOMID, 0);
  }
  EXPECT_EQ(groupEntry->MyFeatureID, -102);

  // A unit without a group of the type: the new group is measured from the
  // unit's reference datum, the tractor's front axle group.
  ObjectMapEntry* visionGroup = nullptr;
  ObjectMapEntry* visionShape = nullptr;
  ASSERT_EQ(ReplaceShapes(v.Vehicle, v.Tractor, &visionGroup, &visionShape, -9), 1);
  ASSERT_NE(visionGroup, nullptr);
  EXPECT_EQ(visionGroup->FromOMID, v.TractorFront->General.ID);
  EXPECT_EQ(RecordOf<ShapeGroup>(visionGroup)->General.TypeID, -9);
  EXPECT_EQ(RecordOf<Shape>(visionShape)->General.TypeID, -45);
  // The body group made earlier is untouched by a replacement of type -9 and stays first in order.
  EXPECT_EQ(Ordered(library, v.Tractor, kStructIdShapeGroup),
            (std::vector<ObjectMapEntry*>{groupEntry, visionGroup}));
}

// A group that keeps no shape goes with the removed ones, and so does one
// that had none; a group that keeps one stays.
TEST_F(ShapesTest, RemovingAShapeTypeTakesEmptyGroups) {
  Library library;
  ObjectMapEntry* vehicle = library_builder::AddVehicle(library, library);
  ObjectMapEntry* unit = library_builder::AddUnit(library, vehicle, true);
  ObjectMapEntry* body = library_builder::AddShapeGroup(library, unit, -2);
  ObjectMapEntry* rectangle = library_builder::AddShape(library, body, -41);
  ObjectMapEntry* mirror = library_builder::AddShape(library, body, -61);
  ObjectMapEntry* load = library_builder::AddShapeGroup(library, unit, -5);
  ObjectMapEntry* loadRectangle = library_builder::AddShape(library, load, -41);
  ObjectMapEntry* empty = library_builder::AddShapeGroup(library, unit, -9);
  // The type is removed from the whole unit, not from one group: both the body's and the load's
  // rectangle go. The body survives through its mirror.
  EXPECT_EQ(RemoveShapeType(library, unit, -41), 1);
  EXPECT_EQ(rectangle->General.Deleted, 1);
  // Nothing else uses this record, so it is marked deleted together with its entry, unlike the
  // shared records in the test with the twin.
  EXPECT_EQ(RecordOf<Shape>(rectangle)->General.Deleted, 1);
  EXPECT_EQ(mirror->General.Deleted, 0);
  EXPECT_EQ(body->General.Deleted, 0);
  EXPECT_EQ(loadRectangle->General.Deleted, 1);
  EXPECT_EQ(load->General.Deleted, 1);
  EXPECT_EQ(RecordOf<ShapeGroup>(load)->General.Deleted, 1);
  EXPECT_EQ(empty->General.Deleted, 1);
  EXPECT_EQ(Ordered(library, unit, kStructIdShapeGroup), std::vector<ObjectMapEntry*>{body});
}

// An equal line is not offered as a match, so storing the copy makes a new record. Sharing one
// would tie the points of two lines together, as vertex lists belong to a shape by its ID.
TEST_F(ShapesTest, LinesAreNeverSharedAndCarryTheirPoints) {
  Library library;
  Shape* line = AddLine(library, {{{0, 0, 0}, {100, 0, 0}}, {{100, 50, 0}}});
  Shape copy = *line;
  copy.General.ID = 0;
  EXPECT_EQ(FindMatchingShapeID(library, &copy), 0);
  int32_t id = 0;
  Shape* stored = GetUpdatedShape(library, &copy, &id);
  EXPECT_NE(stored, line);

  // Copied into another library, with its points in chain order.
  ASSERT_EQ(ForceObjectMapRebuild(library), 1);
  // The rebuild has linked the lists into the shape's chain and counted their points: two in the
  // first and one in the second.
  ASSERT_EQ(line->PointCount, 3);
  Library other;
  Shape* cloned = nullptr;
  ASSERT_EQ(CloneShape(line, other, &cloned, 1), 1);
  ASSERT_NE(cloned, nullptr);
  EXPECT_EQ(cloned->PointCount, 3);
  ASSERT_NE(cloned->FirstVertexList, nullptr);
  // The cloned lists carry the ID the shape got in the other library, not the one it had in the
  // source.
  EXPECT_EQ(cloned->FirstVertexList->ShapeID, cloned->General.ID);
  EXPECT_EQ(ListsOf(other, cloned->General.ID), 2);
  EXPECT_TRUE(VertexListsMatch(library, line, other, cloned));
  // One changed coordinate in the last list is enough for a mismatch, so the comparison runs
  // through to the end of the chain.
  PointsOf(cloned->FirstVertexList->NextInShape)[0].y = 51;
  EXPECT_FALSE(VertexListsMatch(library, line, other, cloned));
}

// Copied from a library whose map is not current, a line takes every list of
// its id ascending by number, an equal number before the one already there.
TEST_F(ShapesTest, LinesCopiedWithoutAChainTakeTheirListsByNumber) {
  Library library;
  Shape* line = AddLine(library, {});
  const struct {
    int16_t number;
    int32_t x;
  } lists[] = {{2, 20}, {1, 10}, {2, 21}};
  // Traced in this order: 20 goes in first, 10 has the lower number and goes before it, and 21 has
  // the same number as 20 and goes before that one. The result is 10, 21, 20.
  for (const auto& l : lists) {
    VertexList* list = NewVertexList(library, line->General.ID, l.number, 2);
    PointsOf(list)[0] = {l.x, 0, 0};
    PointsOf(list)[1] = {l.x, 1, 0};
  }
  // This is the condition the test is about: without a current map there is no chain to follow,
  // and the lists must be found by the shape's ID.
  ASSERT_FALSE(ObjectMapIsCurrent(library));
  Library other;
  Shape* cloned = nullptr;
  ASSERT_EQ(CloneShape(line, other, &cloned, 0), 1);
  ASSERT_NE(cloned, nullptr);
  EXPECT_EQ(cloned->PointCount, 6);
  std::vector<int32_t> order;
  for (const VertexList* list = cloned->FirstVertexList; list; list = list->NextInShape)
    order.push_back(PointsOf(list)[0].x);
  EXPECT_EQ(order, (std::vector<int32_t>{10, 21, 20}));
}

// With both chains built the points are compared in chain order, however
// the lists split them; without chains each list must find one of the same
// number with the same points.
TEST_F(ShapesTest, VertexListsMatchByChainOrByNumber) {
  Library a, b;
  Shape* left = AddLine(a, {{{1, 1, 1}}, {{2, 2, 2}, {3, 3, 3}}});
  Shape* right = AddLine(b, {{{1, 1, 1}, {2, 2, 2}}, {{3, 3, 3}}});
  EXPECT_FALSE(VertexListsMatch(a, left, b, right));  // no chains: list 1 has one point against two
  ASSERT_EQ(ForceObjectMapRebuild(a), 1);
  ASSERT_EQ(ForceObjectMapRebuild(b), 1);
  ASSERT_EQ(left->PointCount, 3);
  // Split as 1 | 2, 3 on one side and 1, 2 | 3 on the other, the chains give the same sequence of
  // points, so they match now although the first comparison failed.
  EXPECT_TRUE(VertexListsMatch(a, left, b, right));
  PointsOf(right->FirstVertexList->NextInShape)[0].z = 4;
  EXPECT_FALSE(VertexListsMatch(a, left, b, right));

  Library c, d;
  Shape* first = AddLine(c, {{{1, 1, 1}}, {{2, 2, 2}, {3, 3, 3}}});
  Shape* second = AddLine(d, {});
  // List 2 is filed before list 1, and neither library is rebuilt, so the comparison pairs the
  // lists by number and not by their position.
  VertexList* two = NewVertexList(d, second->General.ID, 2, 2);
  PointsOf(two)[0] = {2, 2, 2};
  PointsOf(two)[1] = {3, 3, 3};
  VertexList* one = NewVertexList(d, second->General.ID, 1, 1);
  PointsOf(one)[0] = {1, 1, 1};
  EXPECT_TRUE(VertexListsMatch(c, first, d, second));  // the same lists in another order
  PointsOf(one)[0].x = 9;
  EXPECT_FALSE(VertexListsMatch(c, first, d, second));
}

// The line starts with two lists of three points in all, and the source has one list of three.
// PointCount is therefore 3 before and after, and it is the x of 9 that shows the new points are
// in place.
TEST_F(ShapesTest, StoringVertexListsReplacesAShapesLists) {
  Library library;
  Shape* line = AddLine(library, {{{0, 0, 0}}, {{1, 1, 1}, {2, 2, 2}}});
  Shape* source = AddLine(library, {{{7, 7, 7}, {8, 8, 8}, {9, 9, 9}}});
  ASSERT_EQ(ForceObjectMapRebuild(library), 1);
  ASSERT_EQ(line->PointCount, 3);
  // The search starts at the head of the library's list, where the line's own lists come first;
  // the source's ID picks out the lists to copy. The source keeps its list.
  EXPECT_EQ(GetUpdatedVertices(library, line->General.ID, static_cast<VertexList*>(library->Vertices.Head),
                               source->General.ID),
            1);
  EXPECT_EQ(ListsOf(library, line->General.ID), 1);
  EXPECT_EQ(ListsOf(library, source->General.ID), 1);
  // The shape's chain follows at once.
  ASSERT_NE(line->FirstVertexList, nullptr);
  EXPECT_EQ(line->PointCount, 3);
  EXPECT_EQ(PointsOf(line->FirstVertexList)[2].x, 9);

  // Its own lists as the source.
  EXPECT_EQ(GetUpdatedVertices(library, line->General.ID, line->FirstVertexList, line->General.ID), 1);
  EXPECT_EQ(ListsOf(library, line->General.ID), 1);
  EXPECT_EQ(PointsOf(line->FirstVertexList)[0].x, 7);

  // An empty source leaves none.
  EXPECT_EQ(GetUpdatedVertices(library, line->General.ID, nullptr, source->General.ID), 1);
  EXPECT_EQ(ListsOf(library, line->General.ID), 0);
  EXPECT_EQ(line->FirstVertexList, nullptr);
  EXPECT_EQ(line->PointCount, 0);

  const VertexList* found = nullptr;
  VertexList key{};
  // A vertex list is looked up by shape ID and number together. The source has a list 1 but no
  // list 2, so the second lookup returns null.
  key.ShapeID = source->General.ID;
  key.Number = 1;
  found = FindVertexStruct(library, &key);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(PointsOf(found)[1].y, 8);
  key.Number = 2;
  EXPECT_EQ(FindVertexStruct(library, &key), nullptr);
}

}  // namespace

}  // namespace db_shapes_test
}  // namespace
