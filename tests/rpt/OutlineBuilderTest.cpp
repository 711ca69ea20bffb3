// The outline builder: its entry, the whole-vehicle symbols, the shapes of
// shape groups and the running gear, on vehicles of the test library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/rpt/OutlineTestSupport.h"

namespace {

using namespace outline_testing;

// ---------------------------------------------------------------------------
// Entry

TEST_F(OutlineBuilderTest, APathWithoutSpineOrLibraryBuildsNothing) {
  // A path made bare gives -1 and leaves the caller's pointer null, so a caller can test either
  // one.
  PathHeader* bare = NewPath();
  ShapeOutlines* model = Build(bare, k::kOctagon);
  EXPECT_EQ(status_, -1);
  EXPECT_EQ(model, nullptr);

  PathHeader* path = RigidTruckPath();
  ShapeOutlines* built = Build(path, k::kOctagon);
  ASSERT_NE(built, nullptr);
  // The second refusal meets a model that already exists. The call must return -1 before it
  // touches anything: the pointer still names the same model, and that model still holds its one
  // octagon.
  LibraryFileDetails* library = path->VehicleData;
  path->VehicleData = nullptr;
  ShapeOutlines* same = built;
  EXPECT_EQ(GetShapeOutLine(path, nullptr, nullptr, 0, 0, 0, k::kCross, 0, nullptr, nullptr, &same), -1);
  path->VehicleData = library;
  EXPECT_EQ(same, built);
  EXPECT_EQ(ElementsOf(built).size(), 1u);
}

// A model pointer that is not null on entry makes the call append to that model instead of making
// a new one, which is how several symbols end up in one outline.
TEST_F(OutlineBuilderTest, ASecondCallAddsToTheFirstCallsElementsAndExtents) {
  PathHeader* path = RigidTruckPath();
  ShapeOutlines* model = Build(path, k::kOctagon);
  ASSERT_NE(model, nullptr);
  // The corners and the extent are copied out before the second call, so the checks compare with
  // the state at that time and not with whatever the model holds afterwards. The corners are then
  // compared with a tolerance of 0, as the first element must not be recomputed.
  const std::vector<sPoint> octagon = Corners(Polylines(model)[0]);
  const double maxY = model->MaxY;
  ShapeOutlines* again = model;
  ASSERT_EQ(GetShapeOutLine(path, nullptr, nullptr, 0, 0, 0, k::kSquare, 0, nullptr, nullptr, &again), 1);
  EXPECT_EQ(again, model);
  const std::vector<ShapePolyLine*> polylines = Polylines(model);
  ASSERT_EQ(polylines.size(), 2u);
  ExpectPoints(polylines[0], Plan(octagon), 0);
  EXPECT_EQ(model->MaxY, maxY);  // the smaller square leaves the octagon's extents
}

// The extents record works both ways: its values widen the model's extents, and the result is
// written back to it. Here 1000 and -2000 lie beyond the octagon and survive as MaxY and MinX,
// while -0.001 and 0.002 lie inside it and give way to -M and M.
TEST_F(OutlineBuilderTest, AnExtentsRecordIsWidenedInAndReceivesTheModelsExtents) {
  PathHeader* path = RigidTruckPath();
  ShapeOutlineExtents extents{1000, -0.001, 0.002, -2000};
  ShapeOutlines* model = nullptr;
  ASSERT_EQ(GetShapeOutLine(path, nullptr, &extents, 0, 0, 0, k::kOctagon, 0, nullptr, nullptr, &model), 1);
  // This model comes from a direct call and not from Build, so it is put on the fixture's list by
  // hand.
  models_.push_back(model);
  // Lengths are millionths of a metre times the path's scale, so 1.25e6 stands for 1.25 m, half
  // the 2.5 m track.
  const double M = 1.25e6 * Scale(path);
  EXPECT_EQ(model->MaxY, 1000);
  EXPECT_EQ(model->MinX, -2000);
  EXPECT_NEAR(model->MinY, -M, 1e-12);
  EXPECT_NEAR(model->MaxX, M, 1e-12);
  EXPECT_EQ(extents.MaxY, model->MaxY);
  EXPECT_EQ(extents.MinY, model->MinY);
  EXPECT_EQ(extents.MaxX, model->MaxX);
  EXPECT_EQ(extents.MinX, model->MinX);
}

// Mirroring needs three things at once: a vertical clearance that is not 0, a sub-report, and a
// sub-report kind other than 511. Each of the last three cases takes away just one of them from
// the first case.
TEST_F(OutlineBuilderTest, OnlyASideViewOfANonProfileSubReportIsMirrored) {
  struct Case {
    const char* name;
    int32_t verticalClearance;
    int16_t subReportKind;  // 0: none
    int32_t mirrored;
  };
  const Case cases[] = {{"side view, outline", 1, 506, 1},
                        {"side view, profile", 1, 511, 0},
                        {"side view, no sub-report", 1, 0, 0},
                        {"plan, outline", 0, 506, 0}};
  PathHeader* path = RigidTruckPath();
  for (const Case& c : cases) {
    SubReport_Header subReport{};
    subReport.Header.StructID = c.subReportKind;
    path->VerticalClearance = c.verticalClearance;
    // Kind 0 is turned into a null sub-report here, so the third case tests a missing sub-report
    // and not one whose kind is 0.
    ShapeOutlines* model = Build(path, k::kSquare, nullptr, c.subReportKind ? &subReport : nullptr);
    ASSERT_NE(model, nullptr) << c.name;
    EXPECT_EQ(model->Mirrored, c.mirrored) << c.name;
    EXPECT_EQ(model->LibraryStamp, path->VehicleData->CurrentIDCounter) << c.name;
  }
}

// ---------------------------------------------------------------------------
// Whole-vehicle symbols

struct Expected {
  int32_t Unit;
  int32_t Attach;
  int32_t DrawFlags;
  // A closed shape repeats its first corner as its last point, so a square has five points.
  std::vector<XY> Points;
};

// Each row gives the exact elements of one symbol in drawing order. The symbols scale with M, half
// the track, and the chevrons also start from the front axle, which is why that axle is moved off
// the datum: at 0 a lost offset would go unnoticed.
TEST_F(OutlineBuilderTest, WholeVehicleSymbolsStandWhereTheyAreSizedFromTheTrack) {
  PathHeader* path = RigidTruckPath();
  SpineUnit& u = *SpineUnitOf(path, 0);
  const double s = Scale(path);
  // A front axle half a metre ahead of the datum.
  u.FrontAxles[1].Offset.x = -0.5e6 * s;
  const double M = 1.25e6 * s;  // half the 2.5 m track
  const double a = M / 5;
  const double c = M / 1.5;
  // Negative x points forwards. With M = 1.25 m and t = -0.5 m the forward chevron has its tip at
  // -0.5 m, its notch at about -0.143 m and its wings at about 0.393 m. The reverse one has its
  // tip at 0.393 m, and its bar runs from about 0.571 m to 0.75 m, the full M behind t.
  const double t = -0.5e6 * s;
  const double x0 = u.OverallMinX;
  const double L = path->SpineVehicle->OverallLength;
  struct Case {
    const char* name;
    int32_t kind;
    std::vector<Expected> polylines;
  };
  const Case cases[] = {
      {"crossed square", k::kCrossedSquare,
       {{kFrameOrigin, kAttachFixed, 0,
         {{a, a}, {-a, a}, {-a, -a}, {a, -a}, {a, a}, {-a, -a}, {-a, a}, {a, -a}}}}},
      {"square", k::kSquare, {{kFrameOrigin, kAttachFixed, 0, {{a, a}, {-a, a}, {-a, -a}, {a, -a}, {a, a}}}}},
      {"cross", k::kCross, {{0, -1, 0, {{c, c}, {-c, -c}}}, {0, -1, 0, {{-c, c}, {c, -c}}}}},
      {"octagon", k::kOctagon,
       {{0, -1, 0,
         {{0.414 * M, M}, {M, 0.414 * M}, {M, -0.414 * M}, {0.414 * M, -M}, {-0.414 * M, -M}, {-M, -0.414 * M},
          {-M, 0.414 * M}, {-0.414 * M, M}, {0.414 * M, M}}}}},
      {"forward chevron", k::kForwardMarker,
       {{0, -1, 2, {{t, 0}, {t + 5 * M / 7, M}, {t + 2 * M / 7, 0}, {t + 5 * M / 7, -M}, {t, 0}}}}},
      {"reverse chevron and bar", k::kReverseMarker,
       {{0, -1, 4, {{t + 5 * M / 7, 0}, {t, M}, {t + 3 * M / 7, 0}, {t, -M}, {t + 5 * M / 7, 0}}},
        {0, -1, 4, {{t + 6 * M / 7, M}, {t + M, M}, {t + M, -M}, {t + 6 * M / 7, -M}, {t + 6 * M / 7, M}}}}},
      {"vehicle line", k::kVehicleLine, {{0, -1, 0, {{x0, 0}, {x0 + L, 0}}}}},
  };
  for (const Case& row : cases) {
    ShapeOutlines* model = Build(path, row.kind);
    ASSERT_EQ(status_, 1) << row.name;
    const std::vector<ShapePolyLine*> polylines = Polylines(model);
    ASSERT_EQ(polylines.size(), row.polylines.size()) << row.name;
    // Counting all elements as well as the polylines shows that no label, circle or other kind was
    // added beside them.
    ASSERT_EQ(ElementsOf(model).size(), row.polylines.size()) << row.name;
    for (size_t i = 0; i < polylines.size(); ++i) {
      SCOPED_TRACE(row.name);
      EXPECT_EQ(polylines[i]->UnitIndex, row.polylines[i].Unit);
      EXPECT_EQ(polylines[i]->Attach, row.polylines[i].Attach);
      EXPECT_EQ(polylines[i]->DrawFlags, row.polylines[i].DrawFlags);
      EXPECT_EQ(polylines[i]->SubIndex, -1);
      ExpectPoints(polylines[i], row.polylines[i].Points, 1e-12);
    }
  }
}

// The sizes come from the axles' track and the chevrons' place from the front axle, so without
// axles both become 0. Every corner then falls on the origin, but the elements still exist, so a
// caller can't take an element's presence as proof of a visible symbol.
TEST_F(OutlineBuilderTest, WithoutAxlesTheSymbolsCollapseToPointsAndAreStillAdded) {
  PathHeader* path = RigidTruckPath();
  SpineUnit& u = *SpineUnitOf(path, 0);
  u.TotalAxlesFront = 0;
  u.TotalAxlesRear = 0;
  for (int32_t kind : {k::kForwardMarker, k::kReverseMarker, k::kOctagon, k::kCross, k::kSquare, k::kCrossedSquare}) {
    ShapeOutlines* model = Build(path, kind);
    const std::vector<ShapePolyLine*> polylines = Polylines(model);
    // Without this check an empty model would pass, as the loops below would have nothing to test.
    ASSERT_FALSE(polylines.empty()) << kind;
    for (const ShapePolyLine* polyline : polylines)
      for (const sPoint& p : Corners(polyline)) {
        EXPECT_EQ(p.x, 0) << kind;
        EXPECT_EQ(p.y, 0) << kind;
      }
  }
}

TEST_F(OutlineBuilderTest, TowLinesRunFromTheEndAxlesTwiceTheLongestReach) {
  PathHeader* path = TractorTrailerPath();
  const SpineUnit& first = *SpineUnitOf(path, 0);
  const SpineUnit& last = *SpineUnitOf(path, 1);
  const double s = Scale(path);
  // The trailer's rear end (at its axle, 9 m behind the kingpin) reaches
  // further than the fifth wheel (3.6 m) or a steering symbol (half of a
  // 2.5 m track).
  ASSERT_NEAR(last.RearCouplingOffset, 9e6 * s, 1e-9);
  // The longest reach is 9 m, so each line is 18 m long. Its points are relative to its Location,
  // which carries the axle's position: the rear line starts 9 m behind the kingpin and ends 27 m
  // behind it.
  const double L = 2 * 9e6 * s;
  struct Case {
    const char* name;
    int32_t frontKind;
    int32_t frontAttach;
  };
  // Only the attach differs between the two front groups: -1 for kind -21 and 1 for kind -29.
  // Position and length must stay the same.
  for (const Case& c : {Case{"steered front group", -21, -1}, Case{"front group of kind -29", -29, 1}}) {
    SpineUnitOf(path, 0)->AxleTypeFront = c.frontKind;
    ShapeOutlines* model = Build(path, k::kTowLines);
    const std::vector<ShapePolyLine*> lines = Polylines(model);
    ASSERT_EQ(lines.size(), 2u) << c.name;
    EXPECT_EQ(lines[0]->UnitIndex, 0);
    EXPECT_EQ(lines[0]->Attach, c.frontAttach) << c.name;
    EXPECT_NEAR(Cartesian(lines[0]->Location).x, first.FrontAxles[1].Offset.x, 1e-12);
    ExpectPoints(lines[0], {{0, 0}, {-L, 0}}, 1e-12);
    EXPECT_EQ(lines[1]->UnitIndex, 1);
    EXPECT_EQ(lines[1]->Attach, -1);
    // The axle arrays count from 1, so the total is itself the index of the last axle.
    EXPECT_NEAR(Cartesian(lines[1]->Location).x, last.RearAxles[last.TotalAxlesRear].Offset.x, 1e-12);
    ExpectPoints(lines[1], {{0, 0}, {L, 0}}, 1e-12);
  }
}

TEST_F(OutlineBuilderTest, TheRearTowLineStandsAtTheLastRearAxleOfAxleGroupsAndTurnsWithAGroupOfKind29) {
  PathHeader* path = TractorTrailerPath();
  SpineUnit& last = *SpineUnitOf(path, 1);
  const double s = Scale(path);
  // The trailer's one axle 9 m behind its kingpin; its group put at 8 m.
  ASSERT_EQ(last.TotalAxlesFront, 0);
  ASSERT_EQ(last.TotalAxlesRear, 1);
  ASSERT_NEAR(last.RearAxles[1].Offset.x, 9e6 * s, 1e-9);
  // The group's pivot is moved 1 m away from its only axle so that the result shows which of the
  // two was used. At equal positions every row of the table would pass with either.
  last.RearAxlePivotOffset = 8e6 * s;
  struct Case {
    int32_t kind;
    int32_t attach;
    double x;
  };
  // Kinds -29, -30, -23 and -21 take the last axle at 9 m, kinds -22 and -33 the pivot at 8 m. Of
  // these six only -29 gives an attach of 1.
  const Case cases[] = {{-29, 0 + 1, 9e6 * s}, {-30, -1, 9e6 * s}, {-23, -1, 9e6 * s},
                        {-21, -1, 9e6 * s},   {-22, -1, 8e6 * s}, {-33, -1, 8e6 * s}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    last.AxleTypeRear = c.kind;
    const std::vector<ShapePolyLine*> lines = Polylines(Build(path, k::kTowLines));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]->UnitIndex, 1);
    EXPECT_EQ(lines[1]->Attach, c.attach);
    EXPECT_NEAR(Cartesian(lines[1]->Location).x, c.x, 1e-9);
  }
}

TEST_F(OutlineBuilderTest, TheIdentityLabelIsCircledUpToTwoCharacters) {
  PathHeader* path = RigidTruckPath();
  path->HostData.ID = 5;
  settings_->PathLabelHeight = 500000;
  // The identity label is three times the set height: 0.5 m gives 1.5 m. Each character adds one
  // height to the width, so "42" is 3 m wide inside a circle of radius 1.8 m.
  const double h = 500000 * Scale(path) * 3;
  struct Case {
    const char16_t* text;
    std::u16string drawn;
    bool circled;
  };
  // An empty text falls back on the path's ID, here 5, and is circled like a given one. The circle
  // goes by the length of the text drawn, so "123" has none.
  for (const Case& c : {Case{u"", u"5", true}, Case{u"7", u"7", true}, Case{u"42", u"42", true},
                        Case{u"123", u"123", false}}) {
    ShapeOutlines* model = Build(path, k::kIdentityLabel, c.text);
    const std::vector<ShapeLabel*> labels = OfKind<ShapeLabel>(model, kStructIdShapeLabel);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(std::u16string(labels[0]->Text), c.drawn);
    EXPECT_EQ(labels[0]->UnitIndex, 0);
    EXPECT_EQ(labels[0]->Attach, kAttachFixed);
    EXPECT_NEAR(labels[0]->Height, h, 1e-12);
    EXPECT_NEAR(labels[0]->Width, h * static_cast<double>(c.drawn.size()), 1e-12);
    const std::vector<ShapeCircle*> circles = OfKind<ShapeCircle>(model, kStructIdShapeCircle);
    ASSERT_EQ(circles.size(), c.circled ? 1u : 0u);
    if (c.circled) {
      EXPECT_NEAR(circles[0]->Radius, 1.2 * h, 1e-12);
      EXPECT_EQ(circles[0]->UnitIndex, 0);
      EXPECT_EQ(circles[0]->Attach, 0);
      EXPECT_EQ(circles[0]->SubIndex, 0);
    }
  }
}

TEST_F(OutlineBuilderTest, TheNameLabelSitsCentredOnTheLongestUnit) {
  PathHeader* path = TractorTrailerPath();
  settings_->VehicleLabelHeight = 1000000;
  const double h = 1000000 * Scale(path);
  const SpineUnit& trailer = *SpineUnitOf(path, 1);
  ASSERT_GT(trailer.BodyLength, SpineUnitOf(path, 0)->BodyLength);
  ShapeOutlines* model = Build(path, k::kNameLabel, u"AB");
  std::vector<ShapeLabel*> labels = OfKind<ShapeLabel>(model, kStructIdShapeLabel);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0]->UnitIndex, 1);
  EXPECT_EQ(std::u16string(labels[0]->Text), u"AB");
  // At a height of 1 m the two characters take 0.3 m each, 0.6 m in all. The low corner therefore
  // lies 0.3 m ahead of the middle of the trailer's body.
  const double width = 2 * 0.3 * h;  // shorter than 95 % of the trailer
  EXPECT_NEAR(labels[0]->Width, width, 1e-12);
  EXPECT_NEAR(Cartesian(labels[0]->CornerLow).x, (trailer.BodyMinX + trailer.BodyMaxX) / 2 - width / 2, 1e-9);

  // With the vehicle's own name emptied too, an empty or null text leaves nothing to write, and no
  // element is added at all.
  path->SpineVehicle->VehicleName[0] = 0;
  EXPECT_TRUE(ElementsOf(Build(path, k::kNameLabel, u"")).empty());
  EXPECT_TRUE(ElementsOf(Build(path, k::kNameLabel, nullptr)).empty());
}

TEST_F(OutlineBuilderTest, TheSteeringIndicatorStandsOnTheSteeredAxleWithTheDisplayFlags) {
  PathHeader* path = RigidTruckPath();
  const double L = 1.25e6 * Scale(path);  // half the steered axle's track
  const double x = SpineUnitOf(path, 0)->FrontAxlePivotOffset;
  struct Case {
    const char* name;
    int32_t kind;
    int32_t displayFlags;
    int32_t drawFlags;
    bool line;
    bool label;
  };
  // Display flag 0x100 replaces the arrow by a plain line and 0x200 adds the label, each
  // independently, so 0x300 gives both. The draw flags are those of the forward and reverse
  // chevrons, 2 and 4, with 8 added.
  const Case cases[] = {{"forward arrow", k::kForwardIndicator, 0, 10, false, false},
                        {"reverse arrow", k::kReverseIndicator, 0, 12, false, false},
                        {"forward line", k::kForwardIndicator, 0x100, 10, true, false},
                        {"reverse arrow with percentage", k::kReverseIndicator, 0x200, 12, false, true},
                        {"forward line with percentage", k::kForwardIndicator, 0x300, 10, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    path->Graphics.Flags = c.displayFlags;
    ShapeOutlines* model = Build(path, c.kind);
    const std::vector<ShapePolyLine*> polylines = Polylines(model);
    ASSERT_EQ(polylines.size(), 1u);
    EXPECT_EQ(polylines[0]->Attach, kAttachSteering);
    EXPECT_EQ(polylines[0]->DrawFlags, c.drawFlags);
    EXPECT_NEAR(Cartesian(polylines[0]->Location).x, x, 1e-12);
    // The sign turns the arrow round lengthwise: its shaft runs from -sL to 0 and its head from 0
    // to the tip at sL. For L = 1.25 m the shaft is 0.625 m wide and the head 1.25 m.
    const double sL = c.kind == k::kForwardIndicator ? L : -L;
    if (c.line)
      ExpectPoints(polylines[0], {{0, 0}, {L, 0}}, 1e-12);
    else
      ExpectPoints(polylines[0],
                   {{-sL, 0}, {-sL, -L / 4}, {0, -L / 4}, {0, -L / 2}, {sL, 0}, {0, L / 2}, {0, L / 4}, {-sL, L / 4},
                    {-sL, 0}},
                   1e-12);
    const std::vector<ShapeLabel*> labels = OfKind<ShapeLabel>(model, kStructIdShapeLabel);
    ASSERT_EQ(labels.size(), c.label ? 1u : 0u);
    if (c.label) {
      EXPECT_EQ(std::u16string(labels[0]->Text), u"##steeringpercentage");
      EXPECT_EQ(labels[0]->DrawFlags, c.drawFlags);
      EXPECT_EQ(labels[0]->Attach, kAttachFixed);
      EXPECT_NEAR(labels[0]->Height, L / 4, 1e-12);
    }
  }
  path->Graphics.Flags = 0;
  // With no steered unit there is no axle to stand on, so nothing is added, unlike the
  // whole-vehicle symbols, which shrink to a point when axles are missing.
  path->SpineVehicle->SteeredSpineUnit = -1;
  EXPECT_TRUE(ElementsOf(Build(path, k::kForwardIndicator)).empty());
}

TEST_F(OutlineBuilderTest, TheCriticalPointOutlineMirrorsBothExtremePoints) {
  PathHeader* path = RigidTruckPath();
  std::vector<ObjectMapEntry*> groups = GroupsOf(path, 0);
  ShapeOutlines* model = Build(path, k::kCriticalPoints, nullptr, nullptr, 0, groups.data());
  const std::vector<ShapePolyLine*> polylines = Polylines(model);
  ASSERT_EQ(polylines.size(), 1u);
  // The four corners form two pairs, 0 with 1 and 2 with 3. Both corners of a pair share their x
  // and have opposite y, so the outline is symmetric about the vehicle's centre line. The check on
  // the outer pair uses the absolute y, as either side may come first.
  const std::vector<sPoint> p = Corners(polylines[0]);
  ASSERT_EQ(p.size(), 4u);
  EXPECT_NEAR(p[0].x, p[1].x, 1e-12);
  EXPECT_NEAR(p[0].y, -p[1].y, 1e-12);
  EXPECT_NEAR(p[2].x, p[3].x, 1e-12);
  EXPECT_NEAR(p[2].y, -p[3].y, 1e-12);
  // The outer point is a corner of the 8 m x 2.5 m body.
  EXPECT_NEAR(std::fabs(p[2].y), 1.25e6 * Scale(path), 1e-9);
}

}  // namespace
