// Parking rows: creation, the standard's defaults, copies and working copies,
// the links to the standard and the per-row rules.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ParkingTestSupport.h"
#include "prk/PRK_LayoutStandard.h"

namespace {
namespace prk_parking_row_test {

namespace {

using parking_test::DrawingTest;
using parking_test::Records;
using parking_test::SetText;
using parking_test::Text;

// The recorded messages sit in a function-local static because the status slot takes a plain
// function, which has no fixture instance to write to. RecordStatus appends here and the tests
// read back from it. The vector lives for the whole process, so SetUp has to empty it before each
// test.
std::vector<std::u16string>& StatusTexts() {
  static std::vector<std::u16string> texts;
  return texts;
}
int32_t RecordStatus(int32_t, const char16_t* text) {
  // A null text is stored as an empty string, since a u16string cannot be built from a null
  // pointer.
  StatusTexts().push_back(text ? text : u"");
  return 1;
}
int32_t dialogRefreshes = 0;
// Counts calls in process-wide state, for the same reason as the status recorder; SetUp puts it
// back to zero.
int32_t CountDialogRefresh(DrawingSettings*) { return ++dialogRefreshes; }

// Each test starts with empty recorders, both recording slots filled and a layout standard at
// hand. A fatal failure in SetUp keeps the test body from running, so the tests use standard_
// without checking it again.
class ParkingRowTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    // Messages and refreshes from an earlier test in the same process would otherwise count
    // towards this one, and the checks on the first message and on the exact refresh count would
    // fail.
    StatusTexts().clear();
    dialogRefreshes = 0;
    StoreSlot<slot::DisplayCADStatus>(Settings, RecordStatus);
    StoreSlot<slot::UpdateParkingBayCountReportDialog>(Settings, CountDialogRefresh);
    standard_ = PoolStandard();
    ASSERT_NE(standard_, nullptr);
  }
  // A row of `bays` numbered bays on one vertex.
  ParkingRowDetails* RowWithBays(int32_t bays) {
    // The numbered bays alternate between the sides: for three bays, numbers 1, 2 and 3 lie on
    // sides 0, 1 and 0. The list ends up with one record more than `bays`, which matters to tests
    // that check its length or use its tail.
    ParkingRowDetails* row = NewRow(standard_);
    ParkingVertexDetails* vertex = CreateParkingVertexDetails(row);
    vertex->Number = 1;
    for (int32_t i = 0; i < bays; ++i) {
      ParkingBayDetails* bay = CreateParkingBayDetails(row);
      bay->Number = i + 1;
      bay->Vertex = vertex;
      bay->Side = &row->Sides[i % 2];
      bay->BayType = standard_->DefaultBayType;
    }
    CreateParkingBayDetails(row);  // an unnumbered bay counts for nothing
    return row;
  }
  ParkingLayoutStandard* standard_ = nullptr;
};

// A caller's pointer that already holds a row counts as success and nothing is made. A missing
// pointer or missing settings is refused with -1.
TEST_F(ParkingRowTest, CreationLeavesAHeldRowAloneAndRefusesWithoutPlace) {
  ParkingRowDetails* row = NewRow(nullptr);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->Header.Owner, &settings_->Objects);
  EXPECT_EQ(row->HostData.DrawingSettings, settings_);
  EXPECT_EQ(row->Standard, nullptr);
  EXPECT_EQ(row->Sides[0].SideDetailsID, 0);
  EXPECT_EQ(row->Sides[1].SideDetailsID, 1);
  EXPECT_EQ(row->Sides[0].Enabled + row->Sides[1].Enabled, 0);

  ParkingRowDetails* held = row;
  EXPECT_EQ(CreateParkingRow(0, settings_, &held), 1);
  EXPECT_EQ(held, row);
  // Still one object in the drawing, so the second call added no row behind the caller's back.
  EXPECT_EQ(CountLListElements(&settings_->Objects), 1);
  EXPECT_EQ(CreateParkingRow(0, settings_, nullptr), -1);
  ParkingRowDetails* none = nullptr;
  EXPECT_EQ(CreateParkingRow(0, nullptr, &none), -1);
  EXPECT_EQ(none, nullptr);
}

// The freers of a row's records take a null argument, or a pointer to null,
// as nothing to free and answer 1 all the same; a record they free leaves
// its list and the caller's pointer.
TEST_F(ParkingRowTest, TheFreersTakeANullRecordAndClearTheCallersPointer) {
  // Lambdas bring freers of different parameter types into one table. Vertices and special bays
  // are tried with both a null argument and a pointer to null, the other three with a null
  // argument only.
  const std::pair<const char*, std::function<int32_t()>> calls[] = {
      {"vertex", [] { return DropParkingVertexDetails(nullptr); }},
      {"no vertex", [] {
         ParkingVertexDetails* none = nullptr;
         return DropParkingVertexDetails(&none);
       }},
      {"special bay", [] { return DropParkingSpecialBayDetails(nullptr); }},
      {"no special bay", [] {
         ParkingSpecialBayDetails* none = nullptr;
         return DropParkingSpecialBayDetails(&none);
       }},
      {"bay", [] { return DropParkingBayDetails(nullptr); }},
      {"polygon", [] { return DropParkingPolygonDetails(nullptr); }},
      {"polygon vertex", [] { return DropParkingPolygonVertex(nullptr); }},
  };
  for (const auto& [name, call] : calls) EXPECT_EQ(call(), 1) << name;

  ParkingRowDetails* row = NewRow(standard_);
  ParkingVertexDetails* first = CreateParkingVertexDetails(row);
  ParkingVertexDetails* second = CreateParkingVertexDetails(row);
  // The freer clears the variable it is given, so a second variable is passed. `first` still holds
  // the old address afterwards and must not be followed.
  ParkingVertexDetails* dropping = first;
  EXPECT_EQ(DropParkingVertexDetails(&dropping), 1);
  EXPECT_EQ(dropping, nullptr);
  EXPECT_EQ(Records<ParkingVertexDetails>(row->Vertices), std::vector<ParkingVertexDetails*>{second});
}

// Taking a standard fills in both the pointers and the ids of a side. The ids are what a later
// repair goes by when the pointers are gone.
TEST_F(ParkingRowTest, AStandardGivesBothSidesItsDefaultsAndNewVerticesItsEndIsland) {
  ParkingRowDetails* row = NewRow(standard_);
  EXPECT_EQ(row->Standard, standard_);
  EXPECT_EQ(row->ParkingStandardID, standard_->ID);
  for (const ParkingSideDetails& side : row->Sides) {
    EXPECT_EQ(side.Enabled, 1);
    EXPECT_EQ(side.DirectionOfTravel, 0);
    EXPECT_EQ(side.StartCurbAngle, 90000);
    EXPECT_EQ(side.EndCurbAngle, 90000);
    EXPECT_EQ(side.BayType, standard_->DefaultBayType);
    EXPECT_EQ(side.ServiceType, standard_->DefaultServiceType);
    EXPECT_EQ(side.VehicleClass, standard_->DefaultVehicleClass);
    EXPECT_EQ(side.Angle, standard_->DefaultAngle);
    EXPECT_EQ(side.BayTypeID, standard_->DefaultBayType->ID);
  }
  EXPECT_EQ(row->StartCurbAnglesLocked, 1);
  EXPECT_EQ(row->EndCurbAnglesLocked, 1);
  // A negative width yields a footpath depth of 0, as the depth test shows for this same value.
  EXPECT_EQ(row->FootPathWidth, -2000000);
  EXPECT_EQ(row->BayInterlockMode, 0);
  EXPECT_EQ(row->BayPathEdgeMode, 0);

  ParkingVertexDetails* vertex = CreateParkingVertexDetails(row);
  ASSERT_NE(vertex, nullptr);
  EXPECT_EQ(vertex->IslandData.Flags, 0x53);
  EXPECT_EQ(vertex->IslandData.CurbMinWidth, 2000000);
  EXPECT_EQ(vertex->IslandData.Attribs.Type, 19);
  // A special bay takes its type from the row's standard too, and covers a single bay until told
  // otherwise.
  ParkingSpecialBayDetails* special = CreateParkingSpecialBayDetails(row);
  EXPECT_EQ(special->BayType, standard_->DefaultBayType);
  EXPECT_EQ(special->BayCount, 1);
  // Without a standard a vertex starts empty.
  ParkingVertexDetails* bare = CreateParkingVertexDetails(NewRow(nullptr));
  EXPECT_EQ(bare->IslandData.Flags, 0);
  EXPECT_EQ(CreateParkingVertexDetails(nullptr), nullptr);
}

// The width is scaled by the distance factor, then halved if both sides are enabled: 2000000 *
// 0.001 = 2000, so 1000 with two sides and 2000 with one. Widths of zero or less give 0. The
// Enabled flags decide this, for the row has no bay records at all.
TEST_F(ParkingRowTest, TheFootpathDepthIsSharedByTheSidesWithBays) {
  struct Case {
    int32_t width;
    int32_t side0;
    int32_t side1;
    double depth;
  };
  ParkingRowDetails* row = NewRow(standard_);
  row->HostData.DBUToDUFactorDistance = 0.001;
  for (const Case& c : {Case{2000000, 1, 1, 1000}, Case{2000000, 1, 0, 2000}, Case{2000000, 0, 1, 2000},
                        Case{-2000000, 1, 1, 0}, Case{0, 1, 1, 0}}) {
    // One row serves all the cases, so each pass sets all three inputs and nothing carries over
    // from the case before.
    row->FootPathWidth = c.width;
    row->Sides[0].Enabled = c.side0;
    row->Sides[1].Enabled = c.side1;
    EXPECT_DOUBLE_EQ(GetRowPathDepth(row), c.depth) << c.width << " " << c.side0 << c.side1;
  }
}

// With direction 0, side 0 flows as the convention says and side 1 the opposite way, which is 3
// minus the convention: convention 2 gives 2 for side 0 and 1 for side 1. An explicit direction of
// 1 or 2 is returned as it is, whatever the side or convention.
TEST_F(ParkingRowTest, EachSideFlowsByItsDirectionOrTheDrivingConvention) {
  struct Case {
    int32_t side;
    int32_t direction;
    int16_t convention;
    int32_t flow;
  };
  const Case cases[] = {
      {0, 0, 2, 2}, {0, 0, 1, 1}, {1, 0, 1, 2}, {1, 0, 2, 1},  // automatic
      {0, 1, 2, 1}, {1, 2, 2, 2}, {0, 2, 1, 2}, {1, 1, 1, 1},  // explicit
  };
  ParkingRowDetails* row = NewRow(standard_);
  for (const Case& c : cases) {
    row->HostData.DrivingConvention = c.convention;
    row->Sides[c.side].DirectionOfTravel = c.direction;
    EXPECT_EQ(BaySideFlowDirection(row, c.side), c.flow) << c.side << " " << c.direction << " " << c.convention;
  }
}

TEST_F(ParkingRowTest, TheBayCountLeavesOutRowsThatAWorkingCopyStandsFor) {
  // 12 + 18 gives the 30 expected below. Each row also has an unnumbered bay, so counting records
  // instead of numbers would give 13 and 31 or more.
  ParkingRowDetails* r = RowWithBays(12);
  ParkingRowDetails* s = RowWithBays(18);
  ReportParkingBayCounts(r);
  ASSERT_FALSE(StatusTexts().empty());
  EXPECT_EQ(StatusTexts().back(), u"Bays in row 12, bays in drawing 30");

  // Two working copies of S: S and the first copy stand aside for the newer
  // copy.
  ParkingRowDetails* first = NewRow(nullptr);
  // The order of the two clone calls matters: the later copy takes over the source's JigCloneRow
  // link and marks the earlier one superseded. The fourth argument, 1 here, makes a working copy;
  // the copy test passes 0 and gets no link to the source.
  ParkingRowDetails* second = NewRow(nullptr);
  ASSERT_EQ(CloneParkingRow(first, s, 1, 1, 0), 1);
  ASSERT_EQ(CloneParkingRow(second, s, 1, 1, 0), 1);
  EXPECT_EQ(first->JigCloneSuperseded, 1);
  EXPECT_EQ(second->JigCloneSuperseded, 0);
  EXPECT_EQ(s->JigCloneRow, second);
  EXPECT_EQ(second->JigSourceRow, s);
  EXPECT_EQ(second->OutlineOnly, 1);
  EXPECT_EQ(second->HostData.IsDragging, 1);
  // Four rows are now in play, and counting all of them would give 12 + 18 + 18 + 18 = 66. Only r
  // and the newest copy count, so the total stays 30.
  ReportParkingBayCounts(r);
  EXPECT_EQ(StatusTexts().back(), u"Bays in row 12, bays in drawing 30");

  // Working copies refresh no bay-count dialog; each dropped row refreshes
  // it once.
  EXPECT_EQ(dialogRefreshes, 0);

  // Dropping the copy gives the source back its place; dropping the source
  // leaves the older copy without a source.
  DropParkingRow(&second);
  // The link has to be cleared along with the copy, or the source would keep pointing at a dropped
  // row. The next drop checks the same from the other end of the link.
  EXPECT_EQ(s->JigCloneRow, nullptr);
  DropParkingRow(&s);
  EXPECT_EQ(first->JigSourceRow, nullptr);
  EXPECT_EQ(dialogRefreshes, 2);
}

// Erased rows and internal rows are left out of the drawing's count.
void* erasedRow = nullptr;
// The slot takes a plain function, so the row to be reported as erased is handed over in a
// variable outside the test.
int32_t ErasedIfMarked(CorvaldCadEntity* object, int32_t) { return object == erasedRow ? 1 : 0; }

TEST_F(ParkingRowTest, TheBayCountLeavesOutErasedAndInternalRows) {
  StoreSlot<slot::IsCorvaldCadEntityErased>(Settings, ErasedIfMarked);
  ParkingRowDetails* row = RowWithBays(2);
  ParkingRowDetails* erased = RowWithBays(3);
  ParkingRowDetails* internal = RowWithBays(5);
  // The returned pointer is not needed: the row belongs to the drawing and is counted from there.
  RowWithBays(7);
  erasedRow = erased;
  internal->HostData.IsInternal = 1;
  ReportParkingBayCounts(row);
  ASSERT_FALSE(StatusTexts().empty());
  // 2 + 7 = 9; with the erased row's 3 and the internal row's 5 it would be 17.
  EXPECT_EQ(StatusTexts().back(), u"Bays in row 2, bays in drawing 9");
  // The variable outlives the test, and a later row could be given the same address.
  erasedRow = nullptr;
  ClearSlot<slot::IsCorvaldCadEntityErased>(Settings);
}

// The source gets a second vertex, a polygon, texts and a special bay, so that each kind of record
// has something to lose or to point to wrongly in the copy.
TEST_F(ParkingRowTest, ACopyOwnsItsRecordsAndPointsIntoItself) {
  ParkingRowDetails* source = RowWithBays(3);
  ParkingVertexDetails* second = CreateParkingVertexDetails(source);
  second->Number = 2;
  second->Bulge = 0.5;
  SetText(&second->IslandData.Attribs.Attributes.LayerName, u"ISLANDS");
  // The tail is the unnumbered bay that RowWithBays adds last. Moved to the second vertex and side
  // 1, it shows that the copy finds the matching record and not just the first; it is bays[3]
  // below.
  auto* last = static_cast<ParkingBayDetails*>(source->Bays.Tail);
  last->Vertex = second;
  last->Side = &source->Sides[1];
  ParkingPolygonDetails* polygon = CreateParkingPolygonDetails(source);
  SetText(&polygon->PolygonAttribs.Attributes.LayerName, u"HATCH");
  for (double x : {0.0, 1.0, 2.0}) CreateParkingPolygonVertex(polygon)->Point = {x, 1, 0};
  ParkingSpecialBayDetails* special = CreateParkingSpecialBayDetails(source);
  special->VertexNumber = 1;

  ParkingRowDetails* copy = NewRow(nullptr);
  ASSERT_EQ(CloneParkingRow(copy, source, 1, 0, 0), 1);
  // The copy was made without a standard, so this one came from the source.
  EXPECT_EQ(copy->Standard, standard_);
  EXPECT_EQ(copy->JigSourceRow, nullptr);
  const auto vertices = Records<ParkingVertexDetails>(copy->Vertices);
  const auto bays = Records<ParkingBayDetails>(copy->Bays);
  ASSERT_EQ(vertices.size(), 2u);
  ASSERT_EQ(bays.size(), 4u);
  EXPECT_EQ(vertices[1]->Bulge, 0.5);
  EXPECT_EQ(Text(vertices[1]->IslandData.Attribs.Attributes.LayerName), u"ISLANDS");
  // Vertex and Side must be redirected to the copy's own records at the same position. A pointer
  // carried over unchanged would lead into the source and be left hanging once that is dropped.
  EXPECT_EQ(bays[0]->Vertex, vertices[0]);
  EXPECT_EQ(bays[0]->Side, &copy->Sides[0]);
  EXPECT_EQ(bays[3]->Vertex, vertices[1]);
  EXPECT_EQ(bays[3]->Side, &copy->Sides[1]);
  ASSERT_EQ(CountLListElements(&copy->Polygons), 1);
  const auto* copiedPolygon = static_cast<ParkingPolygonDetails*>(copy->Polygons.Head);
  EXPECT_EQ(CountLListElements(&copiedPolygon->Vertices), 3);
  EXPECT_EQ(Text(copiedPolygon->PolygonAttribs.Attributes.LayerName), u"HATCH");
  EXPECT_EQ(CountLListElements(&copy->SpecialBays), 1);
  // A copy of its own: the source goes, the copy keeps its texts.
  DropParkingRow(&source);
  EXPECT_EQ(Text(vertices[1]->IslandData.Attribs.Attributes.LayerName), u"ISLANDS");
  // The copy was reported.
  ASSERT_FALSE(StatusTexts().empty());
  // Source and plain copy both count, 3 + 3 = 6, unlike a source and its working copy. The
  // unnumbered bay is left out even though it now has a vertex and a side.
  EXPECT_EQ(StatusTexts().front(), u"Bays in row 3, bays in drawing 6");
}

// Every reference counts once however often the references are refreshed.
TEST_F(ParkingRowTest, RefreshingReferencesAgainCountsNothingTwice) {
  // Two rows use the standard, one with bays and one with a special bay only, so the counts
  // include uses of both kinds.
  ParkingRowDetails* row = RowWithBays(4);
  ParkingRowDetails* other = NewRow(standard_);
  CreateParkingSpecialBayDetails(other);
  ResetParkingStandardPointerIDs(standard_);
  std::vector<int32_t> once;
  // Lists the row count first and then the use count of each record in the seven lists, always in
  // the same order, so two snapshots can be compared as whole vectors.
  auto counts = [this] {
    std::vector<int32_t> all = {standard_->RowCount};
    for (const LinkedList* list : {&standard_->BayTypes, &standard_->ServiceTypes, &standard_->VehicleClasses,
                                   &standard_->ValidAngles, &standard_->SafetyZones, &standard_->BayMarkings,
                                   &standard_->BaySymbols})
      for (auto* record : Records<ParkingStandardSubRecord>(*list)) all.push_back(record->UseCount);
    return all;
  };
  once = counts();
  for (int i = 0; i < 3; ++i) {
    UpdateParkingRowStandardReferences(row);
    UpdateParkingRowStandardReferences(other);
  }
  EXPECT_EQ(counts(), once);
  // Each row was refreshed three times more and still counts as one user of the standard.
  EXPECT_EQ(standard_->RowCount, 2);
  // The default bay type: a use as default, one per side of both rows, per
  // bay and per special bay.
  EXPECT_EQ(standard_->DefaultBayType->UseCount, 1 + 4 + 4 + 1);
}

TEST_F(ParkingRowTest, SpecialBaysGoByRunStartThenSideThenLength) {
  ParkingRowDetails* row = NewRow(standard_);
  struct Run {
    int32_t vertex;
    int32_t first;
    int32_t count;
    int32_t side;
  };
  // 0: both sides, bays 1-10; 1: side 1, bays 3-4; 2: both sides, bays 3-3;
  // 3: side 0, bays 3-8; 4: inactive (no bay number); 5: another vertex.
  const Run runs[] = {{1, 1, 10, -1}, {1, 3, 2, 1}, {1, 3, 1, -1}, {1, 3, 6, 0}, {1, 0, 10, -1}, {2, 1, 10, -1}};
  // Kept in the order of `runs`, so the expected index of a case also picks the record made for
  // it.
  std::vector<ParkingSpecialBayDetails*> made;
  for (const Run& run : runs) {
    ParkingSpecialBayDetails* special = CreateParkingSpecialBayDetails(row);
    special->VertexNumber = run.vertex;
    special->BayNumber = run.first;
    special->BayCount = run.count;
    special->Side = run.side;
    made.push_back(special);
  }
  struct Case {
    int32_t vertex;
    int32_t bay;
    int32_t side;
    int32_t expected;  // index of the run, -1 for none
  };
  // A run covers bays from its first up to, but not including, first plus count, on its own side
  // or on both for -1. For bay 3 on side 1, runs 0, 1 and 2 apply; runs 1 and 2 start at 3, and
  // run 1 wins as the side's own. For bay 5 on side 1, run 1 has ended at 4 and run 2 at 3, and
  // run 3 is for side 0, which leaves run 0.
  const Case cases[] = {
      {1, 1, 0, 0},    // only the long run
      {1, 3, 1, 1},    // side 1's own run beats the shorter run of both sides
      {1, 3, 0, 3},    // side 0's run, though longer
      {1, 5, 1, 0},    // side 1's run ended
      {1, 5, 0, 3},
      {1, 11, 0, -1},  // past every run
      {2, 4, 1, 5},
      {3, 1, 0, -1},
  };
  for (const Case& c : cases) {
    ParkingSpecialBayDetails* found = FindSpecialBayRecord(row, c.vertex, c.bay, c.side);
    EXPECT_EQ(found, c.expected < 0 ? nullptr : made[c.expected]) << c.vertex << " " << c.bay << " " << c.side;
  }
  // Among runs of both sides that start together, the shorter wins.
  made[3]->Side = -1;
  // Runs 0, 2 and 3 now all apply to bay 3 on side 0. Runs 2 and 3 both start there, and run 2 is
  // one bay long against six.
  EXPECT_EQ(FindSpecialBayRecord(row, 1, 3, 0), made[2]);
}

// Ids that name no record of the standard fall back to its defaults, and a
// zone id that names no zone of the drawing to none; ids that resolve keep
// their records.
TEST_F(ParkingRowTest, RepairingARowFallsBackToTheStandardsDefaultsAndNoZone) {
  ParkingRowDetails* row = RowWithBays(1);
  // The type to be kept must differ from the default, or a wrong fallback to the default would
  // pass unnoticed.
  auto* accessible = static_cast<ParkingLayoutStandardBayType*>(standard_->BayTypes.Tail);
  ASSERT_NE(accessible, standard_->DefaultBayType);
  ParkingLayoutZone* zone = NewParkingLayoutZone(settings_);
  ASSERT_NE(zone, nullptr);
  ParkingSideDetails& lost = row->Sides[0];
  ParkingSideDetails& kept = row->Sides[1];
  lost.BayTypeID = lost.ServiceTypeID = lost.VehicleClassID = lost.AngleID = 99999;
  lost.ZoneID = 99999;
  kept.BayTypeID = accessible->ID;
  kept.ZoneID = zone->ID;
  auto* bay = static_cast<ParkingBayDetails*>(row->Bays.Head);
  // This bay has a valid pointer and an id that names nothing. It ends with the default type, so
  // the id decides and the old pointer does not save it.
  bay->BayTypeID = 99999;
  bay->BayType = accessible;
  // With the pointers cleared, whatever the sides hold afterwards was found through their ids or
  // by falling back.
  for (ParkingSideDetails* side : {&lost, &kept}) {
    side->BayType = nullptr;
    side->ServiceType = nullptr;
    side->VehicleClass = nullptr;
    side->Angle = nullptr;
    side->Zone = nullptr;
  }
  ASSERT_EQ(ValidateParkingRowPointers(row, 1), 1);
  EXPECT_EQ(lost.BayType, standard_->DefaultBayType);
  EXPECT_EQ(lost.ServiceType, standard_->DefaultServiceType);
  EXPECT_EQ(lost.VehicleClass, standard_->DefaultVehicleClass);
  EXPECT_EQ(lost.Angle, standard_->DefaultAngle);
  EXPECT_EQ(lost.Zone, nullptr);
  // The ids are rewritten as well: the unknown zone becomes 0, and the unknown bay type takes the
  // default's id.
  EXPECT_EQ(lost.ZoneID, 0);
  EXPECT_EQ(lost.BayTypeID, standard_->DefaultBayType->ID);
  EXPECT_EQ(bay->BayType, standard_->DefaultBayType);
  EXPECT_EQ(kept.BayType, accessible);
  EXPECT_EQ(kept.Zone, zone);
  EXPECT_EQ(kept.ZoneID, zone->ID);
}

TEST_F(ParkingRowTest, RowsLoseADroppedStandardAndItsRecordsButKeepTheirIds) {
  ParkingRowDetails* row = RowWithBays(2);
  ParkingLayoutStandardServiceType* service = standard_->DefaultServiceType;
  // Read before the drop, since the record must not be followed afterwards; the same goes for the
  // standard's id further down.
  const int32_t serviceId = service->ID;
  DropParkingLayoutStandardServiceType(&service);
  EXPECT_EQ(row->Sides[0].ServiceType, nullptr);
  // Only the pointer goes. The id stays as a trace of what the side referred to.
  EXPECT_EQ(row->Sides[0].ServiceTypeID, serviceId);
  EXPECT_EQ(standard_->DefaultServiceType, nullptr);

  const int32_t id = standard_->ID;
  const int32_t bayTypeId = row->Sides[1].BayTypeID;
  DropParkingLayoutStandard(&standard_);
  EXPECT_EQ(row->Standard, nullptr);
  EXPECT_EQ(row->Sides[1].BayType, nullptr);
  // Bays lose their type pointer too, not only the sides.
  EXPECT_EQ(static_cast<ParkingBayDetails*>(row->Bays.Head)->BayType, nullptr);
  EXPECT_EQ(row->ParkingStandardID, id);
  EXPECT_EQ(row->Sides[1].BayTypeID, bayTypeId);
  // Repairing the row finds no standard of that id, and leaves the ids.
  EXPECT_EQ(ValidateParkingRowPointers(row, 1), 1);
  // Without a standard there are no defaults to fall back to, so unlike in the repair test above
  // the unresolved ids are left as they were.
  EXPECT_EQ(row->Standard, nullptr);
  EXPECT_EQ(row->Sides[1].BayTypeID, bayTypeId);
}

}  // namespace

}  // namespace prk_parking_row_test
}  // namespace
