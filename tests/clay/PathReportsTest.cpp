// Report settings records of driven paths: main reports copied into a path
// (what applies to an ordinary path, a vertical-clearance path, an
// aircraft; outline sub-reports resolved against the vehicle's shape
// groups), missing sub-reports completed, discrete offsets shifted with the
// path's start, and the active graph or profile report.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "LibraryBuilder.h"
#include "PathBuilder.h"
#include "clay/CLAY_Colours.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Reports.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_Records.h"

namespace {
namespace clay_path_reports_test {

using namespace library_builder;

namespace {

constexpr char kTest[] = "PathReportsTest";

std::vector<SubReport_Header*> SubReportsOf(const MainReport* report) {
  std::vector<SubReport_Header*> list;
  for (void* s = report->SubReports.Head; s; s = HeaderOf(s)->Next) list.push_back(static_cast<SubReport_Header*>(s));
  return list;
}

// Kind and group of every sub-report of a report, in order.
using KindAndGroup = std::pair<int32_t, int32_t>;
std::vector<KindAndGroup> KindsOf(const MainReport* report) {
  std::vector<KindAndGroup> kinds;
  for (const SubReport_Header* s : SubReportsOf(report)) kinds.emplace_back(s->Header.StructID, s->ShapeGroupTypeID);
  return kinds;
}

// The (unit, id) pairs of an outline set.
std::vector<std::pair<int32_t, int32_t>> Outlines(const SubReportOutlineSet& set) {
  std::vector<std::pair<int32_t, int32_t>> ids;
  for (int32_t i = 0; i < kOutlineTableUsed && set.OMID[i] != 0; ++i) ids.emplace_back(set.UnitIndex[i], set.OMID[i]);
  return ids;
}

std::vector<int32_t> Offsets(const SubReport_Header* subReport) {
  std::vector<int32_t> values;
  for (void* o = subReport->DiscreteOffsets.Head; o; o = HeaderOf(o)->Next)
    values.push_back(static_cast<SubReportDiscreteOffset*>(o)->DiscreteOffset);
  return values;
}

void SetNames(ObjectMapEntry* groupEntry, const char16_t* name, const char16_t* group) {
  auto* record = RecordOf<ShapeGroup>(groupEntry);
  CopyTosChar(kTest, __LINE__, &record->Name, name);
  CopyTosChar(kTest, __LINE__, &record->Group, group);
}

class PathReportsTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    drawing_.emplace();
    library_.emplace();
  }
  void TearDown() override {
    while (auto* report = static_cast<MainReport*>(reports_.Head)) ReleaseMainReport(&report);
    drawing_.reset();
    library_.reset();
    EngineTest::TearDown();
  }
  DrawingSettings* Settings_() { return drawing_->Settings(); }
  MainReport* NewReport(LinkedList* list = nullptr) {
    auto* report = AllocateRecord<MainReport>(kStructIdMainReport, kTest, __LINE__);
    AddToLList(report, list ? list : &reports_);
    return report;
  }
  SubReport_Header* Add(MainReport* report, int16_t kind, int32_t group = 0, int32_t attribType = 0) {
    SubReport_Header* subReport = CreateSubReport(report, kind, group);
    if (kind == kSubReportServiceReport) static_cast<SubReport_ServiceReport*>(subReport)->ObjectAttribTypeID = attribType;
    return subReport;
  }
  // The tractor and semi-trailer: bodies named alike (letter case aside), a
  // detailed body on the tractor alone.
  PathHeader* Artic() {
    SemiTrailerDimensions trailer;
    trailer.Axles = 1;
    const TractorSemiTrailer v = AddTractorSemiTrailer(*library_, {}, trailer);
    const std::vector<ObjectMapEntry*> tractorGroups = Ordered(*library_, v.Tractor.Unit, kStructIdShapeGroup);
    const std::vector<ObjectMapEntry*> trailerGroups = Ordered(*library_, v.Trailer.Unit, kStructIdShapeGroup);
    EXPECT_EQ(tractorGroups.size(), 1u);
    EXPECT_EQ(trailerGroups.size(), 1u);
    SetNames(tractorGroups.at(0), u"Body", u"Box");
    SetNames(trailerGroups.at(0), u"BODY", u"box");
    ObjectMapEntry* detailed = Place(AddShapeGroup(*library_, v.Tractor.Unit, -13), 0, v.Tractor.Front);
    Place(AddShape(*library_, detailed, -41, 6000000, 2500000), -1400000, detailed);
    SetNames(detailed, u"Body", u"Box");
    return drawing_->NewPath(*library_, v.Vehicle);
  }
  PathHeader* Truck() {
    RigidTruckDimensions dims;
    dims.BodyLength = 8000000;
    dims.BodyWidth = 2500000;
    return drawing_->NewPath(*library_, AddRigidTruck(*library_, dims).Vehicle);
  }
  // The path's own copy of its vehicle's record and first unit.
  static Vehicle* VehicleOf(PathHeader* path) {
    return RecordOf<Vehicle>(GetSpineVehiclesOMEntry(path->VehicleData, path->SpineVehicle));
  }
  static Unit* FirstUnitOf(PathHeader* path) {
    return RecordOf<Unit>(GetSpineUnitsOMEntry(path->VehicleData, SpineUnitOf(path, 0)));
  }
  // The shape groups of a unit of the path's vehicle, by kind.
  static std::vector<int32_t> GroupIds(PathHeader* path, int32_t unit, int32_t kind) {
    std::vector<int32_t> ids;
    ObjectMapEntry* unitEntry = GetSpineUnitsOMEntry(path->VehicleData, SpineUnitOf(path, unit));
    for (ObjectMapEntry* g : Ordered(path->VehicleData, unitEntry, kStructIdShapeGroup))
      if (RecordOf<ShapeGroup>(g)->General.TypeID == kind) ids.push_back(g->General.ID);
    return ids;
  }

  std::optional<testing_support::PathDrawing> drawing_;
  std::optional<Library> library_;
  LinkedList reports_;
};

TEST_F(PathReportsTest, CopyingIntoAPathTakesWhatAppliesToIt) {
  MainReport* source = NewReport();
  Add(source, kSubReportOutlineWithLoci, -2);
  Add(source, kSubReportOutlineWithLoci, -4);
  Add(source, kSubReportChassis);
  Add(source, kSubReportSteeringGraph);
  Add(source, kSubReportServiceReport, 0, 7);
  Add(source, kSubReportSafetyBox);
  Add(source, kSubReportSightLines);

  struct Case {
    const char* Name;
    int32_t VerticalClearance;
    bool Aircraft;
    int32_t Attribute;  // carried by the first unit; 0 none
    std::vector<KindAndGroup> Expected;
  };
  const Case cases[] = {
      {"an ordinary path drops the elevation outline and the aircraft's reports", 0, false, 712,
       {{506, -2}, {508, 0}, {513, 0}, {516, 0}}},
      {"a vertical-clearance path keeps only the elevation outline among the outlines", 1, false, 0,
       {{506, -4}, {508, 0}, {513, 0}}},
      {"an aircraft gets its safety box", 0, true, 0, {{506, -2}, {508, 0}, {513, 0}, {515, 0}, {516, 0}}},
      {"an aircraft whose unit carries the attribute (its id / 100) gets the service report", 0, true, 712,
       {{506, -2}, {508, 0}, {513, 0}, {514, 0}, {515, 0}, {516, 0}}},
      {"an aircraft's attribute of that id itself", 0, true, 7,
       {{506, -2}, {508, 0}, {513, 0}, {514, 0}, {515, 0}, {516, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    PathHeader* path = Truck();
    ASSERT_NE(path, nullptr);
    path->VerticalClearance = c.VerticalClearance;
    if (c.Aircraft) VehicleOf(path)->General.TypeID = -5;
    if (c.Attribute) {
      auto* attribute = AllocateRecord<ObjectAttrib>(kStructIdObjectAttrib, kTest, __LINE__);
      attribute->Data.ObjectAttribTypeID = c.Attribute;
      attribute->Header.Parent = FirstUnitOf(path);
      AddToLList(attribute, &FirstUnitOf(path)->Attributes);
    }
    MainReport* copy = NewReport();
    ASSERT_EQ(CopyMainReport(0, Settings_(), path, copy, source), 1);
    EXPECT_EQ(KindsOf(copy), c.Expected);
    drawing_->Drop(path);
  }
}

// From the last unit down to the first, a unit drawn in one set only is
// drawn the same in the other; a unit in both sets or in neither is left.
TEST(OutlineCompletionTest, EachUnitIsCompletedFromTheOtherSet) {
  using Ids = std::vector<std::pair<int32_t, int32_t>>;
  struct Case {
    const char* Name;
    Ids Plain, Detailed;
    int32_t Units;
    Ids WantPlain, WantDetailed;
  };
  const Case cases[] = {
      {"each set lacks the other's unit", {{1, 20}}, {{0, 30}}, 2, {{1, 20}, {0, 30}}, {{0, 30}, {1, 20}}},
      {"a unit in both sets", {{0, 10}}, {{0, 11}}, 2, {{0, 10}}, {{0, 11}}},
      {"the plain set has one unit more", {{0, 10}, {1, 20}, {1, 21}}, {{0, 11}}, 2,
       {{0, 10}, {1, 20}, {1, 21}}, {{0, 11}, {1, 20}, {1, 21}}},
      {"units past the count are left", {{0, 10}}, {{0, 11}, {2, 32}}, 2, {{0, 10}}, {{0, 11}, {2, 32}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SubReportOutlines outlines{};
    for (const auto& [unit, id] : c.Plain) AppendOutline(outlines.Plain, id, unit, nullptr);
    for (const auto& [unit, id] : c.Detailed) AppendOutline(outlines.Detailed, id, unit, nullptr);
    CompleteOutlinesPerUnit(&outlines, c.Units);
    EXPECT_EQ(Outlines(outlines.Plain), c.WantPlain);
    EXPECT_EQ(Outlines(outlines.Detailed), c.WantDetailed);
  }
}

TEST_F(PathReportsTest, OutlinesAreResolvedAgainstTheVehiclesShapeGroupsByTheirNames) {
  PathHeader* path = Artic();
  ASSERT_NE(path, nullptr);
  ASSERT_EQ(UnitCountOf(path), 2);
  const int32_t tractorBody = GroupIds(path, 0, -2).at(0);
  const int32_t tractorDetail = GroupIds(path, 0, -13).at(0);
  const int32_t trailerBody = GroupIds(path, 1, -2).at(0);

  MainReport* source = NewReport();
  Add(source, kSubReportOutlineWithoutLoci, -2)->DiscreteOutlineFlags = 5;
  Add(source, kSubReportOutlineWithoutLoci, -5);  // no such group on the vehicle
  MainReport* copy = NewReport();
  ASSERT_EQ(CopyMainReport(0, Settings_(), path, copy, source), 1);
  // One outline sub-report for the equally named bodies of both units.
  ASSERT_EQ(KindsOf(copy), (std::vector<KindAndGroup>{{507, -2}}));
  const SubReport_Header* bodies = SubReportsOf(copy).at(0);
  EXPECT_EQ(bodies->DiscreteOutlineFlags, 5);
  const SubReportOutlines* outlines = OutlinesOf(bodies);
  using Ids = std::vector<std::pair<int32_t, int32_t>>;
  EXPECT_EQ(Outlines(outlines->Plain), (Ids{{0, tractorBody}, {1, trailerBody}}));
  // The trailer has no detailed body: its plain one stands in.
  EXPECT_EQ(Outlines(outlines->Detailed), (Ids{{0, tractorDetail}, {1, trailerBody}}));
  for (int32_t i = 0; i < 2; ++i) EXPECT_NE(outlines->Plain.MapEntry[i], nullptr);

  // Named apart, each body gets its own sub-report.
  for (ObjectMapEntry* g : Ordered(path->VehicleData, GetSpineUnitsOMEntry(path->VehicleData, SpineUnitOf(path, 1)),
                                   kStructIdShapeGroup))
    SetNames(g, u"Tank", u"Box");
  MainReport* apart = NewReport();
  ASSERT_EQ(CopyMainReport(0, Settings_(), path, apart, source), 1);
  ASSERT_EQ(KindsOf(apart), (std::vector<KindAndGroup>{{507, -2}, {507, -2}}));
  EXPECT_EQ(Outlines(OutlinesOf(SubReportsOf(apart)[1])->Plain), (Ids{{1, trailerBody}}));
  // The trailer's own sub-report has no detailed body to complete from, so
  // its detailed set stays empty.
  EXPECT_TRUE(Outlines(OutlinesOf(SubReportsOf(apart)[1])->Detailed).empty());
}

TEST_F(PathReportsTest, MissingSubReportsComeSwitchedOffAndResolvedForThePath) {
  PathHeader* path = Truck();
  ASSERT_NE(path, nullptr);
  const int32_t body = GroupIds(path, 0, -2).at(0);
  MainReport* report = NewReport();
  ASSERT_EQ(AddMissingSubReports(Settings_(), path, report), 1);
  bool bodyFound = false;
  for (const SubReport_Header* s : SubReportsOf(report)) {
    EXPECT_EQ(s->Flags & 1, 0) << s->Header.StructID;
    EXPECT_NE(s->ShapeGroupTypeID, -4);
    if (s->Header.StructID == kSubReportOutlineWithLoci && s->ShapeGroupTypeID == -2) {
      bodyFound = true;
      EXPECT_EQ(Outlines(OutlinesOf(s)->Plain), (std::vector<std::pair<int32_t, int32_t>>{{0, body}}));
    }
    // Outline sub-reports of groups the truck lacks are gone.
    const SubReportOutlines* outlines = OutlinesOf(s);
    if (outlines && s->Header.StructID != kSubReportChassis && s->Header.StructID != kSubReportProfile) {
      EXPECT_FALSE(Outlines(outlines->Plain).empty()) << s->ShapeGroupTypeID;
    }
  }
  EXPECT_TRUE(bodyFound);

  // On a side view, "no outline" empties both tables of an elevation
  // outline; the truck has no elevation groups to fill them again.
  path->VerticalClearance = 1;
  MainReport* side = NewReport();
  SubReport_Header* elevation = Add(side, kSubReportOutlineWithLoci, -4);
  elevation->Flags = 1;
  SubReportOutlines* outlines = OutlinesOf(elevation);
  outlines->Plain.OMID[0] = kOutlineIdNone;
  outlines->Plain.OMID[1] = body;
  outlines->Detailed.OMID[0] = body;
  ASSERT_EQ(AddMissingSubReports(Settings_(), path, side), 1);
  ASSERT_EQ(SubReportsOf(side).at(0), elevation);
  EXPECT_TRUE(Outlines(outlines->Plain).empty());
  EXPECT_TRUE(Outlines(outlines->Detailed).empty());
  EXPECT_EQ(elevation->Flags & 1, 1);
  for (const SubReport_Header* s : SubReportsOf(side)) EXPECT_EQ(s->ShapeGroupTypeID, -4);
}

TEST_F(PathReportsTest, DiscreteOffsetsFollowACutOfThePathsStart) {
  PathHeader* path = Truck();
  ASSERT_NE(path, nullptr);
  while (auto* report = static_cast<MainReport*>(path->MainReports.Head)) ReleaseMainReport(&report);
  path->HostData.DBUToDUFactorDistance = 1e-6;  // micrometres to metres
  MainReport* report = NewReport(&path->MainReports);
  SubReport_Header* body = Add(report, kSubReportOutlineWithLoci, -2);
  for (int32_t offset : {3000000, 2000000}) {
    auto* record = AllocateRecord<SubReportDiscreteOffset>(kStructIdSubReportDiscreteOffset, kTest, __LINE__);
    record->DiscreteOffset = offset;
    AddToLList(record, &body->DiscreteOffsets);
  }
  auto* graph = static_cast<SubReport_SteeringGraph*>(Add(report, kSubReportSteeringGraph));
  graph->DisplayFlags = 0x8;
  graph->BasePoint[0] = 10;
  const sPoint cut{4, 0, 0};
  ASSERT_EQ(ShiftSubReportDiscreteOffsets(path, &cut, 2.5), 1);
  EXPECT_EQ(Offsets(body), std::vector<int32_t>{500000});
  EXPECT_DOUBLE_EQ(graph->BasePoint[0], 6);
  // A cut beyond the range of any offset removes them all.
  ASSERT_EQ(ShiftSubReportDiscreteOffsets(path, nullptr, 1e300), 1);
  EXPECT_TRUE(Offsets(body).empty());
}

// A path's display settings copied into a path of another drawing that has
// reports of its own: every block keeps its component code and direction and
// takes the source's colours, line type and weight (resolved in the target
// drawing); the layer name only when names are copied; the reports are not
// the display settings' and stay as they were.
TEST_F(PathReportsTest, PathGraphicsCopyIntoAPathOfAnotherDrawing) {
  testing_support::PathDrawing other;
  PathHeader* from = Truck();
  PathHeader* to = other.NewPath(*library_, AddRigidTruck(*library_).Vehicle);
  ASSERT_NE(from, nullptr);
  ASSERT_NE(to, nullptr);
  NewReport(&to->MainReports);  // the two report sets differ
  const int32_t reports = CountLListElements(&to->MainReports);
  const MainReport* firstReport = static_cast<const MainReport*>(to->MainReports.Head);
  ASSERT_NE(reports, CountLListElements(&from->MainReports));

  struct Block {
    ReportAttribDetails PathGraphicDetails::*Member;
    int32_t Code;
  };
  const Block blocks[] = {
      {&PathGraphicDetails::PathAttributes, 100},          {&PathGraphicDetails::ErroredPathAttributes, 101},
      {&PathGraphicDetails::SectionMarkerAttributes, 102}, {&PathGraphicDetails::ModelMarkerAttributes, 103},
      {&PathGraphicDetails::TowLineAttributes, 104},       {&PathGraphicDetails::NoseAttributes, 105},
      {&PathGraphicDetails::WarningSymbolAttributes, 106}, {&PathGraphicDetails::PathMaximumAttributes, 107},
  };
  PathGraphicDetails& source = from->Graphics;
  source.ZOrder = 7;
  source.Flags = 0x15;
  CopyTosChar(kTest, __LINE__, &source.LayerName, u"PATH-LAYER");
  source.WarningSymbolHeight = 1100;
  source.PathMaximumTextHeight = 1200;
  source.PathMaximumArrowHeight = 1300;
  source.PathMaximumMaxRadiusLineLength = 1400;
  int32_t colour = 1;
  for (const Block& b : blocks) {
    ASSERT_EQ(SetReportAttribDefaults(Settings_(), &(source.*b.Member), 1, 2, 2000, 1000, colour, colour + 1), 1);
    colour += 2;
  }
  for (int32_t copyNames : {0, 1}) {
    SCOPED_TRACE(copyNames);
    ASSERT_EQ(CopyPathGraphics(copyNames, other.Settings(), &to->Graphics, &source), 1);
    const PathGraphicDetails& copy = to->Graphics;
    EXPECT_EQ(copy.ZOrder, 7);
    EXPECT_EQ(copy.Flags, 0x15);
    EXPECT_EQ(std::u16string(sCharPtr(copy.LayerName)), copyNames ? u"PATH-LAYER" : u"");
    EXPECT_EQ(copy.WarningSymbolHeight, 1100);
    EXPECT_EQ(copy.PathMaximumTextHeight, 1200);
    EXPECT_EQ(copy.PathMaximumArrowHeight, 1300);
    EXPECT_EQ(copy.PathMaximumMaxRadiusLineLength, 1400);
    colour = 1;
    for (const Block& b : blocks) {
      SCOPED_TRACE(b.Code);
      const ReportAttribDetails& block = copy.*b.Member;
      EXPECT_EQ(block.OutlineDirty, 1);
      for (int32_t d = 0; d < 2; ++d) {
        const EntityAttribDetails& a = block.Attributes[d];
        EXPECT_EQ(a.AttribType, b.Code);
        EXPECT_EQ(a.Direction, d);
        EXPECT_EQ(a.OwnerRecord, &to->Graphics);
        EXPECT_EQ(a.RGB, GetRGBColour(colour + d));
        ASSERT_NE(a.LineType, nullptr);
        EXPECT_EQ(a.LineType->StandardID, 2);
        EXPECT_EQ(a.LineType->Header.Owner, &other.Settings()->LineTypes);
        EXPECT_EQ(a.LineTypeScale, 2000);
      }
      colour += 2;
    }
    EXPECT_EQ(CountLListElements(&to->MainReports), reports);
    EXPECT_EQ(to->MainReports.Head, firstReport);
  }
  EXPECT_EQ(CopyPathGraphics(1, other.Settings(), nullptr, &source), -1);
  other.Drop(to);
}

TEST_F(PathReportsTest, TheActiveGraphIsTheFirstSwitchedOffOneOrANewReportOfItsOwn) {
  PathHeader* path = Truck();
  ASSERT_NE(path, nullptr);
  while (auto* report = static_cast<MainReport*>(path->MainReports.Head)) ReleaseMainReport(&report);
  MainReport* off = NewReport(&path->MainReports);
  Add(off, kSubReportSteeringGraph);
  MainReport* on = NewReport(&path->MainReports);
  on->Flags = 1;
  SubReport_Header* shown = Add(on, kSubReportSteeringGraph);
  shown->Flags = 1;
  SubReport_Header* hidden = Add(on, kSubReportSteeringGraph);

  // Slot 457 (the host's report layers) is empty here.
  ASSERT_EQ(SetActiveGraphOrProfileReport(path, kSubReportSteeringGraph), 1);
  EXPECT_EQ(path->ActiveMainReport, on);
  EXPECT_EQ(path->ActiveSubReport, hidden);
  EXPECT_EQ(hidden->Flags & 1, 1);
  EXPECT_EQ(SubReportsOf(off).at(0)->Flags & 1, 0);

  // Every graph of the enabled reports shown: a new report shows the graph
  // alone.
  ASSERT_EQ(SetActiveGraphOrProfileReport(path, kSubReportSteeringGraph), 1);
  auto* added = static_cast<MainReport*>(path->MainReports.Tail);
  ASSERT_NE(added, on);
  EXPECT_EQ(path->ActiveMainReport, added);
  EXPECT_EQ(added->Flags & 1, 1);
  ASSERT_NE(path->ActiveSubReport, nullptr);
  EXPECT_EQ(path->ActiveSubReport->Header.StructID, kSubReportSteeringGraph);
  for (const SubReport_Header* s : SubReportsOf(added))
    EXPECT_EQ(s->Flags & 1, s == path->ActiveSubReport ? 1 : 0) << s->Header.StructID;
}

}  // namespace

}  // namespace clay_path_reports_test
}  // namespace
