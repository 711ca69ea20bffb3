// The 3D clearance analysis of a driven box vehicle over an analytic
// terrain: the smallest gap or deepest penetration, grounded and contour
// sections, trimmed lines, re-runs, stopping, and the command's questions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "EngineRun.h"
#include "PathTestSupport.h"
#include "TerrainFake.h"
#include "clay/CLAY_Messages.h"
#include "clay/CLAY_Units.h"
#include "db/DB_PathFiling.h"
#include "drv/DRV_Clearance.h"
#include "drv/DRV_PathExtents.h"
#include "tests/db/StreamTestSupport.h"
#include "platform/dialogs.h"

namespace {
namespace drv_clearance_analysis_test {

using namespace library_builder;
using namespace path_testing;

namespace {

struct ProgressCall {
  int32_t percent;
  std::u16string text;
};
std::vector<ProgressCall> gCalls;
int32_t gStopAfter = -1;  // answer "stop" at this call (-1 never)

int32_t RecordProgress(int32_t percent, const char16_t* text, void*) {
  gCalls.push_back({percent, text});
  return gStopAfter >= 0 && static_cast<int32_t>(gCalls.size()) > gStopAfter ? 0 : 1;
}
int32_t FakeWaitDialog(PathHeader* path) { return CheckPathClearanceInternal(path, RecordProgress, nullptr); }
int32_t gSurfaceAnswer = 0;
int32_t gSurfaceCalls = 0;
int32_t FakeConfigurePathSurface(DrawingSettings*, PathHeader* path) {
  ++gSurfaceCalls;
  if (gSurfaceAnswer == 1) NameSurface(path);
  return gSurfaceAnswer;
}

class ClearanceAnalysisTest : public PathTest {
 protected:
  void SetUp() override {
    PathTest::SetUp();
    gCalls.clear();
    gStopAfter = -1;
    gSurfaceAnswer = 0;
    gSurfaceCalls = 0;
    StoreSlot<slot::CheckPathClearanceUsingWaitDialog>(::Settings, FakeWaitDialog);
    StoreSlot<slot::ConfigurePathSurface>(::Settings, FakeConfigurePathSurface);
    ::Settings->DebugGroundClearanceFlags = 0;
    testing_support::CommandLineCapture().clear();
  }
  void TearDown() override {
    ClearSlot<slot::CheckPathClearanceUsingWaitDialog>(::Settings);
    ClearSlot<slot::ConfigurePathSurface>(::Settings);
    MessageBoxesAllowed = false;
    ::Settings->UIModule = nullptr;
    PathTest::TearDown();
  }
  // A box vehicle driven east from (10, 50) over the distance.
  PathHeader* BoxPath(const BoxVehicleDimensions& dims = {}, double distance = 30, bool surface = true) {
    PathHeader* path = NewPath(library_, AddBoxVehicle(library_, dims).Vehicle);
    if (!path) return nullptr;
    const sPoint start{10, 50, 0};
    EXPECT_EQ(PositionPathAtPoint(path, &start, 0), 1);
    EXPECT_EQ(testing_support::DrivePath(path, {{0, distance}}), 1);
    if (surface) NameSurface(path);
    return path;
  }
  static std::vector<PathClearanceGroundLine*> Lines(const PathHeader* path) {
    std::vector<PathClearanceGroundLine*> out;
    if (!path->ClearanceData) return out;
    for (void* g = path->ClearanceData->GroundLines.Head; g; g = HeaderOf(g)->Next)
      out.push_back(static_cast<PathClearanceGroundLine*>(g));
    return out;
  }
  static std::vector<std::pair<double, double>> Sections(const LinkedList& list) {
    std::vector<std::pair<double, double>> out;
    for (void* s = list.Head; s; s = HeaderOf(s)->Next) {
      const auto* section = static_cast<const PathCrossSectionGroundedSection*>(s);
      out.emplace_back(section->StartStation, section->EndStation);
    }
    return out;
  }
  static const std::u16string& Printed() { return testing_support::CommandLineCapture(); }
  void AllowBoxes() {
    MessageBoxesAllowed = true;
    ::Settings->UIModule = &uiToken_;
  }
  char uiToken_ = 0;
};

// The gap is printed in the drawing's length unit. A path that knows no
// drawing unit still gets its report (the figure then has no unit to be
// converted into and no abbreviation).
TEST_F(ClearanceAnalysisTest, LevelGroundUnderTheBodyReportsTheGap) {
  struct Case {
    int32_t clearance;
    bool unit;
    const char16_t* printed;
  };
  const Case cases[] = {{250000, true, u"Minimum gap found between the body and the ground was 0.25m"},
                        {500000, true, u"Minimum gap found between the body and the ground was 0.5m"},
                        {250000, false, u"Minimum gap found between the body and the ground was "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clearance);
    SCOPED_TRACE(c.unit ? "in metres" : "without a drawing unit");
    TerrainFake terrain;
    BoxVehicleDimensions dims;
    dims.GroundClearance = c.clearance;
    PathHeader* path = BoxPath(dims);
    ASSERT_NE(path, nullptr);
    if (!c.unit) path->HostData.DrawingUnits = nullptr;
    testing_support::CommandLineCapture().clear();
    ASSERT_EQ(CheckPathClearance(path, 0), 1);
    EXPECT_NE(Printed().find(u"Initalizing analysis"), std::u16string::npos);
    EXPECT_NE(Printed().find(c.printed), std::u16string::npos) << std::string(Printed().begin(), Printed().end());
    EXPECT_EQ(PathClearanceDataIsValid(path), 1);
    const auto lines = Lines(path);
    ASSERT_EQ(lines.size(), static_cast<size_t>(Count(path->Points)));
    for (const PathClearanceGroundLine* line : lines) EXPECT_EQ(line->GroundedSections.Head, nullptr);
    // The body reaches from 1.5 ahead of the front axle to 6.5 behind it: it
    // stands over the first point's line at the start and over the last
    // point's line at the end, so both have a bottom edge at the clearance.
    for (const PathClearanceGroundLine* line : {lines.front(), lines.back()}) {
      ASSERT_NE(line->VehicleBottomProfile.FirstVertex, nullptr);
      EXPECT_NEAR(line->MinDistMaxDepth, c.clearance * 1e-6, 1e-9);
    }
    Drop(path);
  }
}

// A body wholly to one side of the unit's reference point never passes over
// the lines at one end of the path: those lines say nothing about the gap.
TEST_F(ClearanceAnalysisTest, LinesNoBodyPassedDoNotMakeTheGapZero) {
  TerrainFake terrain;
  BoxVehicleDimensions dims;
  dims.BodyFront = 1000000;
  dims.BodyLength = 5000000;
  PathHeader* path = BoxPath(dims);
  ASSERT_NE(path, nullptr);
  ASSERT_EQ(CheckPathClearance(path, 0), 1);
  int32_t untouched = 0;
  for (const PathClearanceGroundLine* line : Lines(path)) {
    if (line->VehicleBottomProfile.FirstVertex) continue;
    ++untouched;
    EXPECT_EQ(line->StartVehicleFaceStation, line->Length);
    EXPECT_EQ(line->EndVehicleFaceStation, 0);
    EXPECT_EQ(line->MinDistMaxDepth, 0);
  }
  EXPECT_GT(untouched, 0);
  EXPECT_NE(Printed().find(u"Minimum gap found between the body and the ground was 0.25m"), std::u16string::npos);
}

// A body that no ground line reaches: no line has a bottom edge, so there
// is no gap to report rather than a gap of 0.
TEST_F(ClearanceAnalysisTest, ABodyNoLineReachesReportsNoResults) {
  TerrainFake terrain;
  BoxVehicleDimensions dims;
  dims.BodyFront = 20000000;
  dims.BodyLength = 2000000;
  PathHeader* path = BoxPath(dims, 1);
  ASSERT_NE(path, nullptr);
  testing_support::CommandLineCapture().clear();
  EXPECT_EQ(CheckPathClearance(path, 0), 1);
  ASSERT_FALSE(Lines(path).empty());
  for (const PathClearanceGroundLine* line : Lines(path)) EXPECT_EQ(line->VehicleBottomProfile.FirstVertex, nullptr);
  EXPECT_NE(Printed().find(u"Analysis failed to produce results"), std::u16string::npos);
  EXPECT_EQ(Printed().find(u"Minimum gap"), std::u16string::npos);
}

// A unit without body length makes no body and the worker finds nothing to
// do: the run did not complete, and the command says so in its result as
// in its message.
TEST_F(ClearanceAnalysisTest, WithoutABodyTheRunIsReportedAborted) {
  TerrainFake terrain;
  BoxVehicleDimensions dims;
  dims.BodyLength = 0;
  PathHeader* path = BoxPath(dims);
  ASSERT_NE(path, nullptr);
  testing_support::CommandLineCapture().clear();
  EXPECT_EQ(CheckPathClearance(path, 0), -1);
  EXPECT_NE(Printed().find(u"Analysis aborted"), std::u16string::npos);
  ASSERT_NE(path->ClearanceData, nullptr);
  EXPECT_EQ(path->ClearanceData->Changed, 1);
  EXPECT_EQ(PathClearanceDataIsValid(path), -1);
}

// Message rows of a language of their own made current while it lives; the
// rows and the language are process-wide, so both go back however the case
// ends.
class TranslatedRows {
 public:
  TranslatedRows(const CoreStringRow* rows, int32_t count) {
    SetLanguageMessageRows(4, rows, count);
    ::Settings->ActiveSystemSettings.UserUILanguageID = 4;
  }
  ~TranslatedRows() {
    ::Settings->ActiveSystemSettings.UserUILanguageID = before_;
    SetLanguageMessageRows(4, nullptr, 0);
  }
  TranslatedRows(const TranslatedRows&) = delete;
  TranslatedRows& operator=(const TranslatedRows&) = delete;

 private:
  int32_t before_ = ::Settings->ActiveSystemSettings.UserUILanguageID;
};

// The gap is printed in the drawing's unit with that unit's abbreviation,
// which is read into a text of 200 characters: a longer abbreviation from
// the message table is cut to the 199 characters that fit.
TEST_F(ClearanceAnalysisTest, TheGapIsPrintedInFeetWithTheAbbreviationCutToFit) {
  static const std::u16string abbreviation(300, u'x');
  static const CoreStringRow rows[] = {{10053, abbreviation.c_str()}};  // the abbreviation of feet
  const TranslatedRows language(rows, 1);
  TerrainFake terrain;
  PathHeader* path = BoxPath();
  ASSERT_NE(path, nullptr);
  path->HostData.DrawingUnits = FindDefaultUnit(kUnitLength, kImperial);
  ASSERT_NE(path->HostData.DrawingUnits, nullptr);
  testing_support::CommandLineCapture().clear();
  EXPECT_EQ(CheckPathClearance(path, 0), 1);
  // 0.25 m is 0.8202 ft: two decimals.
  const std::u16string expected =
      u"Minimum gap found between the body and the ground was 0.82" + std::u16string(199, u'x');
  const size_t at = Printed().find(expected);
  ASSERT_NE(at, std::u16string::npos);
  EXPECT_NE(Printed()[at + expected.size()], u'x');
  Drop(path);
}

TEST_F(ClearanceAnalysisTest, ARidgeAboveTheUndersideGroundsTheVehicle) {
  AnalyticTerrain ridge;
  ridge.RidgeFrom = 24;
  ridge.RidgeTo = 26;
  ridge.RidgeHeight = 0.5;
  TerrainFake terrain(ridge);
  PathHeader* path = BoxPath();
  ASSERT_NE(path, nullptr);
  ASSERT_EQ(CheckPathClearance(path, 0), 1);
  EXPECT_NE(Printed().find(u"Deepest ground penetration found was 0.25m"), std::u16string::npos);
  int32_t grounded = 0;
  for (const PathClearanceGroundLine* line : Lines(path)) {
    const double x = line->MidPoint.x;
    if (x < 24.2 || x > 25.8) continue;
    // The whole bottom edge lies under the ridge: one section over it.
    const auto sections = Sections(line->GroundedSections);
    ASSERT_EQ(sections.size(), 1u) << x;
    EXPECT_DOUBLE_EQ(sections[0].first, line->VehicleBottomProfile.FirstVertex->x);
    EXPECT_DOUBLE_EQ(sections[0].second, line->VehicleBottomProfile.LastVertex->x);
    EXPECT_NEAR(line->MinDistMaxDepth, -0.25, 1e-9);
    ++grounded;
  }
  EXPECT_GT(grounded, 0);
}

// A hump 0.5 high between the wheels, along the path (y 49.8 to 50.2). The
// ground across a cross line 16 long (twice the vehicle's 8) is sampled 41
// times, 0.4 apart with one on the path's line: only that one lies on the
// hump, so the underside, 0.25 up, starts above the ground, meets it halfway
// to the sample on either side and comes out again. The one grounded section
// runs from the first crossing to the second, 0.2 either side of the line.
TEST_F(ClearanceAnalysisTest, AHumpBetweenTheWheelsGroundsTheUndersideOverItOnly) {
  AnalyticTerrain hump;
  hump.HumpFrom = 49.8;
  hump.HumpTo = 50.2;
  hump.HumpHeight = 0.5;
  TerrainFake terrain(hump);
  PathHeader* path = BoxPath();
  ASSERT_NE(path, nullptr);
  ASSERT_DOUBLE_EQ(path->SpineVehicle->OverallLength, 8);
  ASSERT_EQ(CheckPathClearance(path, 0), 1);
  int32_t grounded = 0;
  for (const PathClearanceGroundLine* line : Lines(path)) {
    if (!line->GroundedSections.Head) continue;
    const auto sections = Sections(line->GroundedSections);
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_NEAR(sections[0].first, line->PathLineStation - 0.2, 1e-9);
    EXPECT_NEAR(sections[0].second, line->PathLineStation + 0.2, 1e-9);
    ++grounded;
  }
  EXPECT_GT(grounded, 5);
}

TEST_F(ClearanceAnalysisTest, ContourLevelsBelowTheGapAreNotExamined) {
  TerrainFake terrain;
  BoxVehicleDimensions dims;
  dims.GroundClearance = 70000;
  PathHeader* path = BoxPath(dims);
  ASSERT_NE(path, nullptr);
  ASSERT_EQ(CheckPathClearance(path, 0), 1);
  int32_t within = 0;
  for (const PathClearanceGroundLine* line : Lines(path)) {
    if (!line->VehicleBottomProfile.FirstVertex) continue;
    EXPECT_NEAR(line->MinDistMaxDepth, 0.07, 1e-9);
    // Within 100 mm over the whole edge; the 50 mm and lower levels are
    // below the gap and the 0 level belongs to the grounded sections.
    if (line->ContourSections[0].Head) ++within;
    for (int32_t k = 1; k < kClearanceContours; ++k) EXPECT_EQ(line->ContourSections[k].Head, nullptr) << k;
  }
  EXPECT_GT(within, 0);
}

TEST_F(ClearanceAnalysisTest, LinesAreTrimmedToAMetreBeyondTheBody) {
  TerrainFake terrain;
  PathHeader* path = BoxPath();
  ASSERT_NE(path, nullptr);
  ASSERT_EQ(CheckPathClearance(path, 0), 1);
  int32_t checked = 0;
  for (const PathClearanceGroundLine* line : Lines(path)) {
    if (!(line->StartVehicleFaceStation < line->EndVehicleFaceStation)) {
      // A line no body passed over keeps its first values.
      EXPECT_EQ(line->StartVehicleFaceStation, line->Length);
      EXPECT_EQ(line->EndVehicleFaceStation, 0);
      continue;
    }
    // The box is 2.5 m wide about the path point.
    EXPECT_NEAR(line->StartVehicleFaceStation, 1.0, 1e-6);
    EXPECT_NEAR(line->PathLineStation, 2.25, 1e-6);
    EXPECT_NEAR(line->Length, 4.5, 1e-6);
    EXPECT_NEAR(line->SurfaceProfile.FirstVertex->x, 0, 1e-9);
    EXPECT_NEAR(line->SurfaceProfile.LastVertex->x, 4.5, 1e-9);
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

// The terrain's profiles, each running on half a metre beyond its line's end.
int32_t ProfilesPastTheEnd(CorvaldCadEntity* object, int32_t surface, PathClearanceGroundLine* first) {
  if (FakeElevationProfilesFromSurface(object, surface, first) != 1) return -11;
  for (auto* line = first; line; line = static_cast<PathClearanceGroundLine*>(HeaderOf(line)->Next)) {
    const double length = std::hypot(line->EndPt.x - line->StartPt.x, line->EndPt.y - line->StartPt.y);
    const double x = line->EndPt.x + (line->EndPt.x - line->StartPt.x) * 0.5 / length;
    const double y = line->EndPt.y + (line->EndPt.y - line->StartPt.y) * 0.5 / length;
    sPLine::Add(&line->SurfaceCrossSection, x, y, 0);
  }
  return 1;
}

// A line is trimmed only where it reaches more than a metre beyond the body
// and the path point. With a distance factor of 1e-5 that metre is 10
// drawing units: the lines across the 8 m box (16 long, the 2.5 m body over
// 6.75 to 9.25) reach no further, so each keeps its length, its stations and
// its ground profile as the terrain gave it, out to the vertex half a unit
// past its end.
TEST_F(ClearanceAnalysisTest, ALineReachingNoFurtherThanAMetreBeyondTheBodyKeepsItsGround) {
  TerrainFake terrain;
  StoreSlot<slot::GetElevationProfilesFromSurface>(::Settings, ProfilesPastTheEnd);
  PathHeader* path = BoxPath();
  ASSERT_NE(path, nullptr);
  path->HostData.DBUToDUFactorDistance = 1e-5;
  ASSERT_EQ(CheckPathClearance(path, 0), 1);
  int32_t checked = 0;
  for (const PathClearanceGroundLine* line : Lines(path)) {
    if (!(line->StartVehicleFaceStation < line->EndVehicleFaceStation)) continue;
    EXPECT_NEAR(line->Length, 16, 1e-6);
    EXPECT_NEAR(line->PathLineStation, 8, 1e-6);
    EXPECT_NEAR(line->StartVehicleFaceStation, 6.75, 1e-6);
    EXPECT_NEAR(line->EndVehicleFaceStation, 9.25, 1e-6);
    ASSERT_NE(line->SurfaceProfile.LastVertex, nullptr);
    EXPECT_NEAR(line->SurfaceProfile.LastVertex->x, 16.5, 1e-6);
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

TEST_F(ClearanceAnalysisTest, ASecondRunKeepsTheBodiesAndTheKeyPoint) {
  TerrainFake terrain;
  PathHeader* path = BoxPath();
  ASSERT_NE(path, nullptr);
  ASSERT_EQ(CheckPathClearance(path, 0), 1);
  std::vector<int16_t> faces;
  for (void* b = path->ClearanceData->UnitBodies.Head; b; b = HeaderOf(b)->Next)
    for (void* f = static_cast<PathClearanceUnitBody*>(b)->Faces.Head; f; f = HeaderOf(f)->Next)
      faces.push_back(static_cast<PathClearanceUnitBodyFace*>(f)->FaceNo);
  ASSERT_FALSE(faces.empty());
  const sPoint key{123, 456, 0};
  path->ClearanceData->FirstProfileOriginPoint = key;
  ASSERT_EQ(CheckPathClearance(path, 0), 1);
  std::vector<int16_t> again;
  for (void* b = path->ClearanceData->UnitBodies.Head; b; b = HeaderOf(b)->Next)
    for (void* f = static_cast<PathClearanceUnitBody*>(b)->Faces.Head; f; f = HeaderOf(f)->Next)
      again.push_back(static_cast<PathClearanceUnitBodyFace*>(f)->FaceNo);
  EXPECT_EQ(again, faces);
  EXPECT_EQ(path->ClearanceData->FirstProfileOriginPoint.x, 123);
  EXPECT_EQ(path->ClearanceData->FirstProfileOriginPoint.y, 456);
  // Results against another surface than the path's no longer hold.
  path->HostData.SurfaceCADObjectID.Identity[0] = 99;
  EXPECT_EQ(PathClearanceDataIsValid(path), -1);
}

// The results are placed one metre right of the drawing's extents, at their
// lowest y, so they clear whatever else the drawing holds; the path's own
// extents are used only when the host cannot give the drawing's.
int32_t gExtentsAnswer = 1;
bool gExtentsInverted = false;  // the extents of a drawing not measured
DrawingSettings* gExtentsAskedFor = nullptr;
int32_t FakeDrawingExtents(DrawingSettings* settings, sPoint* low, sPoint* high) {
  gExtentsAskedFor = settings;
  *low = sPoint{-20, -7, -3};
  *high = sPoint{300, 90, 5};
  if (gExtentsInverted) std::swap(*low, *high);
  return gExtentsAnswer;
}

TEST_F(ClearanceAnalysisTest, TheKeyPointLiesRightOfTheDrawingsExtents) {
  SlotFn* cell = SlotCell(::Settings, slot::GetDrawingExtents);
  ASSERT_NE(cell, nullptr);
  const SlotFn saved = *cell;
  struct Case {
    bool slotFilled;
    int32_t answer;
    bool inverted;
    bool drawingExtents;  // else the path's
  };
  const Case cases[] = {
      {true, 1, false, true}, {true, -1, false, false}, {true, 1, true, false}, {false, 0, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    TerrainFake terrain;
    PathHeader* path = BoxPath();
    ASSERT_NE(path, nullptr);
    gExtentsAnswer = c.answer;
    gExtentsInverted = c.inverted;
    gExtentsAskedFor = nullptr;
    if (c.slotFilled) {
      StoreSlot<slot::GetDrawingExtents>(::Settings, FakeDrawingExtents);
    } else {
      ClearSlot<slot::GetDrawingExtents>(::Settings);
    }
    // The path's own extents before the run (the results drawn beside it
    // widen them afterwards).
    sPoint low{}, high{};
    ASSERT_EQ(CalculatePathExtents(path, 0, &low, &high), 1);
    const int32_t status = CheckPathClearance(path, 0);
    *cell = saved;
    ASSERT_EQ(status, 1);
    const double metre = 1000000.0 * PathScale(path);
    const sPoint key = path->ClearanceData->FirstProfileOriginPoint;
    if (c.slotFilled) {
      EXPECT_EQ(gExtentsAskedFor, path->HostData.DrawingSettings);
    }
    if (c.drawingExtents) {
      EXPECT_DOUBLE_EQ(key.x, 300 + metre);
      EXPECT_DOUBLE_EQ(key.y, -7);
    } else {
      // The box's front axle ends at x 40 with the body 1.5 ahead of it, so
      // the path reaches x 41.5; its lowest y is below the body's right side
      // at 50 - 1.25.
      EXPECT_NEAR(key.x, 41.5 + metre, 1e-6);
      EXPECT_DOUBLE_EQ(key.y, low.y);
      EXPECT_LT(key.y, 50 - 1.25);
    }
    EXPECT_EQ(key.z, 0);
    Drop(path);
  }
}

TEST_F(ClearanceAnalysisTest, TheWaitDialogsProgressEndsCompleteOrStopsTheRun) {
  TerrainFake terrain;
  PathHeader* path = BoxPath();
  ASSERT_NE(path, nullptr);
  ASSERT_EQ(CheckPathClearance(path, 1), 1);
  ASSERT_GE(gCalls.size(), 2u);
  EXPECT_EQ(gCalls.back().percent, 100);
  EXPECT_EQ(gCalls.back().text, u"Checking Path Clearance Complete");
  EXPECT_EQ(gCalls.front().text, u"Creating Top and Bottom Profile Faces");
  EXPECT_EQ(gCalls.front().percent, 5);
  for (size_t i = 1; i < gCalls.size(); ++i) {
    EXPECT_GE(gCalls[i].percent, gCalls[i - 1].percent);
    EXPECT_TRUE(gCalls[i].percent != gCalls[i - 1].percent || gCalls[i].text != gCalls[i - 1].text);
  }
  gCalls.clear();
  gStopAfter = 2;
  testing_support::CommandLineCapture().clear();
  EXPECT_EQ(CheckPathClearance(path, 1), -1);
  EXPECT_NE(Printed().find(u"Analysis aborted"), std::u16string::npos);
  ASSERT_NE(path->ClearanceData, nullptr);
  EXPECT_EQ(path->ClearanceData->Changed, 1);
  EXPECT_EQ(PathClearanceDataIsValid(path), -1);
}

TEST_F(ClearanceAnalysisTest, AProgressTextIsCutToFourHundredCharacters) {
  // A translation whose first step text runs to 450 characters: the
  // callback sees its first 399, the rest of a 400-character text being
  // its end.
  static const std::u16string longText = u"Faces " + std::u16string(444, u'x');
  static const CoreStringRow rows[] = {{10142, longText.c_str()}};
  const TranslatedRows language(rows, 1);
  TerrainFake terrain;
  PathHeader* path = BoxPath();
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(CheckPathClearance(path, 1), 1);
  ASSERT_FALSE(gCalls.empty());
  EXPECT_EQ(gCalls.front().text, longText.substr(0, 399));
}

TEST_F(ClearanceAnalysisTest, FlatLinesThroughThePathWithoutTheProfileServices) {
  AnalyticTerrain unavailable;
  unavailable.Base = 4;  // the unit stands at 4, the flat lines at the path's own level
  unavailable.ProfilesUnavailable = true;
  TerrainFake terrain(unavailable);
  PathHeader* path = BoxPath();
  ASSERT_NE(path, nullptr);
  ASSERT_EQ(CheckPathClearance(path, 0), 1);
  for (const PathClearanceGroundLine* line : Lines(path)) {
    ASSERT_NE(line->SurfaceProfile.FirstVertex, nullptr);
    EXPECT_EQ(line->SurfaceProfile.FirstVertex->y, line->SurfaceProfile.LastVertex->y);
  }
}

// Without the service that drapes every line at once, each line is draped
// on its own, in order, as long as that service is there: every line gets
// the terrain's own profile, the first and all the others.
int32_t NoProfilesAtOnce(CorvaldCadEntity*, int32_t, PathClearanceGroundLine*) { return -11; }

TEST_F(ClearanceAnalysisTest, WithoutTheAllLinesServiceEveryLineIsDrapedOnItsOwn) {
  AnalyticTerrain ground;
  ground.Base = 4;
  TerrainFake terrain(ground);
  StoreSlot<slot::GetElevationProfilesFromSurface>(::Settings, NoProfilesAtOnce);
  PathHeader* path = BoxPath();
  ASSERT_NE(path, nullptr);
  ASSERT_EQ(CheckPathClearance(path, 0), 1);
  const auto lines = Lines(path);
  ASSERT_GE(lines.size(), 2u);
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    int32_t samples = 0;
    for (const sPLineVertex* v = lines[i]->SurfaceCrossSection.FirstVertex; v; v = v->Next, ++samples)
      EXPECT_EQ(v->z, 4);
    EXPECT_EQ(samples, ground.ProfileSamples);
  }
  Drop(path);
}

TEST_F(ClearanceAnalysisTest, TheCommandsChecksAndQuestions) {
  TerrainFake terrain;
  // No surface, and the choice cancelled: nothing made, nothing said.
  PathHeader* path = BoxPath({}, 30, false);
  ASSERT_NE(path, nullptr);
  testing_support::CommandLineCapture().clear();
  EXPECT_EQ(CheckPathClearance(path, 0), -1);
  EXPECT_EQ(gSurfaceCalls, 1);
  EXPECT_EQ(path->ClearanceData, nullptr);
  EXPECT_TRUE(Printed().empty());
  gSurfaceAnswer = 1;
  EXPECT_EQ(CheckPathClearance(path, 0), 1);

  // The last unit with a default height, the first with a default ground
  // clearance: the last unit is asked about; "no" ends the command.
  PathHeader* artic = NewPath(library_, AddPlainTractorAndTrailer(library_).Vehicle);
  ASSERT_NE(artic, nullptr);
  NameSurface(artic);
  SpineUnitOf(artic, 0)->DefaultBodyAmountAboveCoupling = 0;
  SpineUnitOf(artic, 0)->DefaultBodyAmountBelowCoupling = 1;
  SpineUnitOf(artic, 1)->DefaultBodyAmountAboveCoupling = 1;
  SpineUnitOf(artic, 1)->DefaultBodyAmountBelowCoupling = 0;
  AllowBoxes();
  services_.answers.push_back(platform::IDNO);
  EXPECT_EQ(CheckPathClearance(artic, 0), -1);
  ASSERT_EQ(services_.boxes.size(), 1u);
  EXPECT_EQ(services_.boxes[0].Text.find(u"Unit 2 in this vehicle has default height set."), 0u);
  EXPECT_EQ(artic->ClearanceData, nullptr);

  // A path without points: the set-up fails and the run is reported
  // aborted.
  PathHeader* empty = NewPath(library_, AddBoxVehicle(library_).Vehicle);
  ASSERT_NE(empty, nullptr);
  NameSurface(empty);
  while (empty->Points.Head) {
    void* point = empty->Points.Head;
    RemoveFromList(point);
    HeaderOf(point)->Next = nullptr;
    ReleasePathPointRun(static_cast<PathPoint*>(point));
  }
  testing_support::CommandLineCapture().clear();
  EXPECT_EQ(CheckPathClearance(empty, 0), -1);
  EXPECT_NE(Printed().find(u"Analysis aborted"), std::u16string::npos);
}

TEST_F(ClearanceAnalysisTest, YesSwitchesTheWarningSymbolsAndConstructionLinesOn) {
  TerrainFake terrain;
  PathHeader* path = BoxPath();
  ASSERT_NE(path, nullptr);
  PathGraphicDetails& g = path->Graphics;
  g.Flags &= ~1;
  ReportAttribDetails* others[] = {&g.PathAttributes,    &g.ErroredPathAttributes,   &g.PathMaximumAttributes,
                                   &g.TowLineAttributes, &g.SectionMarkerAttributes, &g.ModelMarkerAttributes,
                                   &g.NoseAttributes};
  for (ReportAttribDetails* item : others) item->ReportFlags |= 1;
  g.WarningSymbolAttributes.ReportFlags &= ~1;
  AllowBoxes();
  services_.answers.push_back(platform::IDYES);
  ASSERT_EQ(CheckPathClearance(path, 0), 1);
  ASSERT_EQ(services_.boxes.size(), 1u);
  EXPECT_EQ(services_.boxes[0].Text.find(u"The Ground Conflict Report requires"), 0u);
  EXPECT_EQ(g.Flags & 1, 1);
  EXPECT_EQ(g.WarningSymbolAttributes.ReportFlags & 1, 1);
  for (ReportAttribDetails* item : others) EXPECT_EQ(item->ReportFlags & 1, 0);
  // With both on nothing is asked.
  ASSERT_EQ(CheckPathClearance(path, 0), 1);
  EXPECT_EQ(services_.boxes.size(), 1u);
}

// Results filed with their path read back valid; results that no longer
// hold (another surface) are not filed.
TEST_F(ClearanceAnalysisTest, ValidResultsAreFiledWithThePath) {
  TerrainFake terrain;
  PathHeader* path = BoxPath();
  ASSERT_NE(path, nullptr);
  ASSERT_EQ(CheckPathClearance(path, 0), 1);
  auto roundTrip = [this](PathHeader* from) {
    stream_test::BufferWriter out;
    EXPECT_EQ(WritePathDetailsToStream(&out.writer, u"Path", from), 1);
    PathHeader* read = NewPath();
    stream_test::ByteReader in(out.Finish(), 0, 500);
    EXPECT_EQ(ReadPathDetailsFromStream(&in.reader, u"Path", read), 1);
    // The test's surface is no host object: the read path names whatever
    // surface its results were read with.
    if (read->ClearanceData) read->HostData.SurfaceCADObjectID = read->ClearanceData->SurfaceCADObjectID;
    return read;
  };
  PathHeader* read = roundTrip(path);
  ASSERT_NE(read->ClearanceData, nullptr);
  EXPECT_EQ(PathClearanceDataIsValid(read), 1);
  EXPECT_EQ(Lines(read).size(), Lines(path).size());
  EXPECT_EQ(CountLListElements(&read->ClearanceData->UnitBodies),
            CountLListElements(&path->ClearanceData->UnitBodies));
  path->HostData.SurfaceCADObjectID.Identity[0] = 42;
  EXPECT_EQ(roundTrip(path)->ClearanceData, nullptr);
}

// The debug flags are bits: with statistics and kept profiles asked for
// together, the run prints its statistics and timings, keeps the section
// profiles and leaves the lines their whole length.
TEST_F(ClearanceAnalysisTest, DebugFlagsAreReadBitByBit) {
  TerrainFake terrain;
  PathHeader* path = BoxPath();
  ASSERT_NE(path, nullptr);
  ::Settings->DebugGroundClearanceFlags = 0x8 | 0x2;
  testing_support::CommandLineCapture().clear();
  ASSERT_EQ(CheckPathClearance(path, 0), 1);
  EXPECT_NE(Printed().find(u"Analysis Stats"), std::u16string::npos);
  EXPECT_NE(Printed().find(u"Profile Analyser Timing (Min Profile)"), std::u16string::npos);
  int32_t crossed = 0;
  for (const PathClearanceGroundLine* line : Lines(path)) {
    EXPECT_NEAR(line->Length, 2 * line->PathLineStation, 1e-9);
    if (!line->VehicleBottomProfile.FirstVertex) continue;
    EXPECT_NE(line->SectionProfiles.Head, nullptr);
    ++crossed;
  }
  EXPECT_GT(crossed, 0);
  ::Settings->DebugGroundClearanceFlags = 0;
}

// In a drawing in metres (a millionth of a drawing unit to the library's
// micrometre) the lines close in to 1 m beyond a box 2.45 wide: 4.45 long,
// the path's line half-way along at 2.225, the body over 1 to 3.45. The
// stations are measured from an origin 100 m behind each line's start,
// close enough that they keep their micrometres.
TEST_F(ClearanceAnalysisTest, InADrawingInMetresTheStationsKeepTheirMicrometres) {
  TerrainFake terrain;
  BoxVehicleDimensions dims;
  dims.BodyWidth = 2450000;
  PathHeader* path = BoxPath(dims);
  ASSERT_NE(path, nullptr);
  path->HostData.DBUToDUFactorDistance = 1e-6;
  ASSERT_EQ(CheckPathClearance(path, 0), 1);
  int32_t checked = 0;
  for (const PathClearanceGroundLine* line : Lines(path)) {
    if (!(line->StartVehicleFaceStation < line->EndVehicleFaceStation)) continue;
    EXPECT_NEAR(line->Length, 4.45, 1e-9);
    EXPECT_NEAR(line->PathLineStation, 2.225, 1e-9);
    EXPECT_NEAR(line->StartVehicleFaceStation, 1.0, 1e-9);
    EXPECT_NEAR(line->EndVehicleFaceStation, 3.45, 1e-9);
    EXPECT_NEAR(line->MinDistMaxDepth, 0.25, 1e-9);
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

// Keeping every face cut as a section profile does not stop the trimming:
// the lines close in to a metre beyond the 2.5 m box about the path point,
// and the kept cuts move with them, from side to side of the box.
TEST_F(ClearanceAnalysisTest, KeptFaceCutsAreTrimmedWithTheirLines) {
  TerrainFake terrain;
  PathHeader* path = BoxPath();
  ASSERT_NE(path, nullptr);
  ::Settings->DebugGroundClearanceFlags = 0x2;
  ASSERT_EQ(CheckPathClearance(path, 0), 1);
  ::Settings->DebugGroundClearanceFlags = 0;
  int32_t checked = 0;
  for (const PathClearanceGroundLine* line : Lines(path)) {
    if (!(line->StartVehicleFaceStation < line->EndVehicleFaceStation)) continue;
    EXPECT_NEAR(line->PathLineStation, 2.25, 1e-6);
    EXPECT_NEAR(line->Length, 4.5, 1e-6);
    EXPECT_NEAR(line->StartVehicleFaceStation, 1.0, 1e-6);
    EXPECT_NEAR(line->EndVehicleFaceStation, 3.5, 1e-6);
    ASSERT_NE(line->SectionProfiles.Head, nullptr);
    for (void* p = line->SectionProfiles.Head; p; p = HeaderOf(p)->Next) {
      const sPLine& section = static_cast<const PathClearanceVehicleProfile*>(p)->Section;
      ASSERT_NE(section.FirstVertex, nullptr);
      EXPECT_NEAR(section.FirstVertex->x, 1.0, 1e-6);
      EXPECT_NEAR(section.LastVertex->x, 3.5, 1e-6);
    }
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

// Where the host places in 3D every body takes its unit's own tilt and
// slope, level here, even when the fixed test rotation is asked for: the
// underside stays 0.5 m above the level ground all across every line.
TEST_F(ClearanceAnalysisTest, AHostPlacingIn3DIgnoresTheTestRotation) {
  TerrainFake terrain;
  BoxVehicleDimensions dims;
  dims.GroundClearance = 500000;
  PathHeader* path = BoxPath(dims);
  ASSERT_NE(path, nullptr);
  const int32_t hostFlags = ::Settings->HostFlags;
  ::Settings->HostFlags |= 1;
  ::Settings->DebugGroundClearanceFlags = 0x4;
  testing_support::CommandLineCapture().clear();
  const int32_t status = CheckPathClearance(path, 0);
  ::Settings->HostFlags = hostFlags;
  ::Settings->DebugGroundClearanceFlags = 0;
  ASSERT_EQ(status, 1);
  EXPECT_NE(Printed().find(u"Minimum gap found between the body and the ground was 0.5m"), std::u16string::npos);
  int32_t crossed = 0;
  for (const PathClearanceGroundLine* line : Lines(path)) {
    if (!line->VehicleBottomProfile.FirstVertex) continue;
    for (const sPLineVertex* v = line->VehicleBottomProfile.FirstVertex; v; v = v->Next)
      EXPECT_NEAR(v->y, 0.5, 1e-6) << v->x;
    EXPECT_NEAR(line->MinDistMaxDepth, 0.5, 1e-6);
    ++crossed;
  }
  EXPECT_GT(crossed, 0);
}

TEST_F(ClearanceAnalysisTest, StatisticsLinesShowAShareOfANonZeroReference) {
  PrintClearanceStatisticsLine("Faces", "faces", 200, 50);
  PrintClearanceStatisticsLine("Bodies", "", 0, 3);
  const std::u16string expected = u"Faces                          50 faces (25 percent)";
  EXPECT_NE(Printed().find(expected), std::u16string::npos);
  EXPECT_NE(Printed().find(u"Bodies                         3 "), std::u16string::npos);
  EXPECT_EQ(Printed().find(u"3  ("), std::u16string::npos);
}

}  // namespace

}  // namespace drv_clearance_analysis_test
}  // namespace
