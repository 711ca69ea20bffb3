// The outer kerbs of roundabout arm sides on small hand-made source lines:
// the offset and taper they follow, the values clamped or rewritten in
// place, the radius warnings, the corner joins, the kerb grips and their
// drag dimension, and that driving on the left mirrors all of it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "CorvaldDimension.h"
#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "JunctionAccessors.h"
#include "JunctionBuilder.h"
#include "PathBuilder.h"
#include "RoundaboutFixture.h"
#include "RoundaboutSteps.h"
#include "Styles.h"
#include "dwg/DWG_PolyLinePointFunctions.h"
#include "jtn/JTN_Calculate.h"
#include "jtn/JTN_OuterKerb.h"
#include "jtn/JTN_SlipLanes.h"
#include "lib_geom.h"

namespace {

using junction_fixture::FourArmRoundabout;
using junction_fixture::kMetre;
using roundabout_steps::CountWarnings;
using testing_support::ArmAt;
using testing_support::EngineTest;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

// The y of a point on the driving side (mirrored for driving side 2).
double Y(bool mirrored, double y) { return mirrored ? -y : y; }

// A straight line from x = from to x = to (metres) at height y, a vertex
// every 5 m.
void StraightLine(sPLine* line, double from, double to, double y) {
  sPLine::Drop(line);
  const double step = from > to ? -5 : 5;
  for (double x = from; step < 0 ? x >= to - 1e-9 : x <= to + 1e-9; x += step) sPLine::Add(line, x * kMetre, y * kMetre, 0);
}

// The y (metres) of the kerb at x (metres): its nearest point there.
double KerbYAt(const sPLine* kerb, double x) {
  double best = 1e300, y = 0;
  for (const sPLineVertex* v = kerb->FirstVertex; v && v->Next; v = v->Next) {
    const double x0 = v->x / kMetre, x1 = v->Next->x / kMetre;
    if ((x - x0) * (x - x1) > 1e-12) continue;
    const double t = x1 == x0 ? 0 : (x - x0) / (x1 - x0);
    const double yy = (v->y + t * (v->Next->y - v->y)) / kMetre;
    if (std::fabs(yy) < best) {
      best = std::fabs(yy);
      y = yy;
    }
  }
  return y;
}

class OuterKerbTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    drawing_ = std::make_unique<PathDrawing>();
  }
  void TearDown() override {
    junction_.reset();
    drawing_.reset();
    EngineTest::TearDown();
  }
  // The east arm's entry gets a straight source line from x = 100 to 30 at
  // y = 5 (on the driving side), kerb offset 2 m over the junction's 0.5 m,
  // a 1:10 taper starting 20 m along.
  JunctionArm* Make(bool mirrored) {
    junction_ = FourArmRoundabout(drawing_->Settings(), mirrored);
    junction_->CurbOffset = 0.5 * kMetre;
    JunctionArm* east = ArmAt(junction_.get(), 0);
    StraightLine(&east->Entry.CalculatedLines.OuterDefinitionLine, 100, 30, Y(mirrored, 5));
    east->Entry.CurbOffset = 2 * kMetre;
    east->Entry.CurbTaperOffset = 20 * kMetre;
    east->Entry.CurbTaperLengthRatio = 10;
    mirrored_ = mirrored;
    return east;
  }
  const sPLine* Kerb(const JunctionArm* arm) const { return &arm->Entry.CalculatedLines.OuterCurbLine; }
  std::unique_ptr<PathDrawing> drawing_;
  OwnedJunction junction_;
  bool mirrored_ = false;
};

TEST_F(OuterKerbTest, TheKerbRunsAtTheSidesOffsetThenTapersToTheJunctions) {
  for (bool mirrored : {false, true}) {
    JunctionArm* east = Make(mirrored);
    ASSERT_TRUE(CalculateArmOuterKerb(junction_.get(), east, kSlipLaneEntrySide)) << mirrored;
    const sPLine* kerb = Kerb(east);
    ASSERT_TRUE(sPLine::IsALine(kerb));
    // 2 m out up to the taper start (x = 80), 0.5 m out from its end (65).
    struct At {
      double x, y;
    };
    for (const At& at : {At{100, 7}, At{85, 7}, At{80, 7}, At{72.5, 6.25}, At{65, 5.5}, At{40, 5.5}, At{30, 5.5}})
      EXPECT_NEAR(KerbYAt(kerb, at.x), Y(mirrored, at.y), 1e-6) << mirrored << " x " << at.x;
    EXPECT_EQ(east->Entry.CurbTaperLengthRatio, 10);
    EXPECT_EQ(east->Entry.CurbTaperOffset, 20 * kMetre);
  }
}

TEST_F(OuterKerbTest, ValuesThatDoNotFitAreClampedOrRewrittenInPlace) {
  struct Case {
    const char* name;
    double offset, taperOffset, ratio, lineFrom;
    double wantRatio, wantTaperOffset;
    double yAtEnd;
  };
  const Case cases[] = {
      // Equal offsets: no taper and the ratio stays.
      {"equal offsets", 0.5, 20, 7, 100, 7, 20, 5.5},
      {"ratio 0", 2, 20, 0, 100, 0.001, 20, 5.5},
      {"negative ratio", 2, 20, -3, 100, 0.001, 20, 5.5},
      // A taper start beyond the 70 m line moves back so the 15 m taper
      // ends at the line's end.
      {"taper start beyond the line", 2, 100, 10, 100, 10, 55, 5.5},
      // A taper from 60 m along a 70 m line runs past its end: shortened to
      // the 10 m left less 250 mm, 9.75 m over 1.5 m; its start stays.
      {"taper end beyond the line", 2, 60, 10, 100, 9.75 / 1.5, 60, 5.5},
      // A taper that cannot fit a 10 m line: it starts at 0 and keeps
      // 250 mm of line at the end: 9.75 m over 1.5 m.
      {"taper longer than the line", 2, 100, 10, 40, 9.75 / 1.5, 0, 5.5},
      // A 200 mm line: no taper length below 0, no ratio below 0.001.
      {"line shorter than 250 mm", 2, 100, 10, 30.2, 0.001, 0, 5.5},
      // A negative offset is 0.
      {"negative offset", -1, 20, 10, 100, 10, 20, 5.5},
  };
  for (const Case& c : cases) {
    JunctionArm* east = Make(false);
    sPLine* source = &east->Entry.CalculatedLines.OuterDefinitionLine;
    if (c.lineFrom == 30.2) {
      sPLine::Drop(source);
      sPLine::Add(source, 30.2 * kMetre, 5 * kMetre, 0);
      sPLine::Add(source, 30 * kMetre, 5 * kMetre, 0);
    } else {
      StraightLine(source, c.lineFrom, 30, 5);
    }
    east->Entry.CurbOffset = c.offset * kMetre;
    east->Entry.CurbTaperOffset = c.taperOffset * kMetre;
    east->Entry.CurbTaperLengthRatio = c.ratio;
    CalculateArmOuterKerb(junction_.get(), east, kSlipLaneEntrySide);
    EXPECT_NEAR(east->Entry.CurbTaperLengthRatio, c.wantRatio, 1e-9) << c.name;
    EXPECT_NEAR(east->Entry.CurbTaperOffset, c.wantTaperOffset * kMetre, 1e-3) << c.name;
    EXPECT_GE(east->Entry.CurbOffset, 0) << c.name;
    ASSERT_TRUE(sPLine::IsALine(Kerb(east))) << c.name;
    EXPECT_NEAR(Kerb(east)->LastVertex->y / kMetre, c.yAtEnd, 1e-6) << c.name;
  }
}

TEST_F(OuterKerbTest, AnEntryWithoutAnExitToGoToGetsNoKerb) {
  JunctionArm* east = Make(false);
  ASSERT_TRUE(CalculateArmOuterKerb(junction_.get(), east, kSlipLaneEntrySide));
  // No arm lets traffic out: the next exit arm, if any, has no exit.
  for (int32_t i = 0; i < 4; ++i) ArmAt(junction_.get(), i)->Flags |= kArmNoExit;
  EXPECT_FALSE(CalculateArmOuterKerb(junction_.get(), east, kSlipLaneEntrySide));
  EXPECT_TRUE(sPLine::IsEmpty(Kerb(east)));
  for (int32_t i = 0; i < 4; ++i) ArmAt(junction_.get(), i)->Flags &= ~kArmNoExit;
  // The arm itself lets no traffic in.
  ASSERT_TRUE(CalculateArmOuterKerb(junction_.get(), east, kSlipLaneEntrySide));
  east->Flags |= kArmNoEntry;
  EXPECT_FALSE(CalculateArmOuterKerb(junction_.get(), east, kSlipLaneEntrySide));
  EXPECT_TRUE(sPLine::IsEmpty(Kerb(east)));
  east->Flags &= ~kArmNoEntry;
  // No source line: false and the kerb left as it was.
  ASSERT_TRUE(CalculateArmOuterKerb(junction_.get(), east, kSlipLaneEntrySide));
  const int32_t vertices = sPLine::Vertexes(Kerb(east));
  sPLine::Drop(&east->Entry.CalculatedLines.OuterDefinitionLine);
  EXPECT_FALSE(CalculateArmOuterKerb(junction_.get(), east, kSlipLaneEntrySide));
  EXPECT_EQ(sPLine::Vertexes(Kerb(east)), vertices);
}

TEST_F(OuterKerbTest, ARadiusThatCannotBeFittedWarnsAndTheKerbIsStillBuilt) {
  JunctionArm* east = Make(false);
  east->Entry.CurbTaperOuterRadius = 1000 * kMetre;
  east->Entry.CurbTaperInnerRadius = 1000 * kMetre;
  CalculateArmOuterKerb(junction_.get(), east, kSlipLaneEntrySide);
  EXPECT_TRUE(sPLine::IsALine(Kerb(east)));
  EXPECT_EQ(CountWarnings(junction_.get(), kTestEntryKerbTaperOuterRadius), 1);
  EXPECT_EQ(CountWarnings(junction_.get(), kTestEntryKerbTaperInnerRadius), 1);
  EXPECT_EQ(CountWarnings(junction_.get(), kTestExitKerbTaperOuterRadius), 0);
  // A radius that fits gives none.
  JunctionArm* again = Make(false);
  again->Entry.CurbTaperOuterRadius = 5 * kMetre;
  CalculateArmOuterKerb(junction_.get(), again, kSlipLaneEntrySide);
  EXPECT_EQ(CountWarnings(junction_.get(), kTestEntryKerbTaperOuterRadius), 0);
}

// The east arm's entry kerb along y = 20 and the north arm's exit kerb along
// x = 20, both running towards the roundabout and past their corner.
class KerbCornerTest : public OuterKerbTest {
 protected:
  void Corner(bool mirrored, double roundelRadius) {
    JunctionArm* east = Make(mirrored);
    JunctionArm* north = ArmAt(junction_.get(), 1);
    ASSERT_EQ(JunctionArm::GetPrecedingEntryArm(north, junction_.get()), east);
    sPLine* entry = &east->Entry.CalculatedLines.OuterCurbLine;
    sPLine* exit = &north->Exit.CalculatedLines.OuterCurbLine;
    StraightLine(entry, 100, 10, Y(mirrored, 20));
    sPLine::Drop(exit);
    for (double y = 100; y >= 10; y -= 5) sPLine::Add(exit, 20 * kMetre, Y(mirrored, y) * kMetre, 0);
    east->EntryExitRadius.Distance = 10 * kMetre;
    east->Entry.OuterRoundelRadius.Distance = roundelRadius * kMetre;
    north->Exit.OuterRoundelRadius.Distance = roundelRadius * kMetre;
    ASSERT_TRUE(JoinOuterKerbsAtCorner(junction_.get(), east, north));
    entry_ = entry;
    exit_ = exit;
  }
  const sPLine* entry_ = nullptr;
  const sPLine* exit_ = nullptr;
};

TEST_F(KerbCornerTest, KerbsFarApartAreJoinedByArcHalvesAboutTheOffsetCrossing) {
  for (bool mirrored : {false, true}) {
    Corner(mirrored, 30);
    // The offset lines cross at X = (30, 30); the kerbs end where a 10 m
    // arc about X, split at its middle, meets: 45 degrees round.
    const sPoint X{30 * kMetre, Y(mirrored, 30) * kMetre, 0};
    const double m = 30 - 10 / std::sqrt(2.0);
    for (const sPLine* kerb : {entry_, exit_}) {
      EXPECT_NEAR(kerb->LastVertex->x / kMetre, m, 1e-6) << mirrored;
      EXPECT_NEAR(kerb->LastVertex->y / kMetre, Y(mirrored, m), 1e-6) << mirrored;
    }
    // Every vertex from the cut on lies on the arc.
    for (const sPLine* kerb : {entry_, exit_}) {
      int32_t onArc = 0;
      for (const sPLineVertex* v = kerb->LastVertex; v; v = v->Previous) {
        if (std::fabs(Distance2D(&v->Point, &X) - 10 * kMetre) > 1) break;
        ++onArc;
      }
      EXPECT_GE(onArc, 3) << mirrored;
    }
    // Nothing of either kerb reaches past the corner.
    for (const sPLineVertex* v = entry_->FirstVertex; v; v = v->Next) EXPECT_GE(v->x / kMetre, m - 1e-6);
  }
}

TEST_F(KerbCornerTest, KerbsCloserThan300mmMeetAtTheirMidpoint) {
  // Roundel radii of 0.1 m limit the corner radius to 0.1 m: the kerbs are
  // cut 0.1 m from the corner, about 141 mm apart.
  Corner(false, 0.1);
  for (const sPLine* kerb : {entry_, exit_}) {
    EXPECT_NEAR(kerb->LastVertex->x / kMetre, 20.05, 1e-6);
    EXPECT_NEAR(kerb->LastVertex->y / kMetre, 20.05, 1e-6);
  }
}

// A slip lane between the east arm's entry kerb (y = 20, westwards) and the
// north arm's exit kerb (x = 30, southwards): both are cut where they cross
// near the entry kerb's end.
TEST_F(OuterKerbTest, KerbsAtASlipLaneAreTrimmedWhereTheyCross) {
  for (bool mirrored : {false, true}) {
    JunctionArm* east = Make(mirrored);
    JunctionArm* north = ArmAt(junction_.get(), 1);
    east->Flags |= kArmHasSlipLanes;
    east->SlipLane.General.InnerLaneWidth = 6 * kMetre;
    sPLine* entry = &east->Entry.CalculatedLines.OuterCurbLine;
    sPLine* exit = &north->Exit.CalculatedLines.OuterCurbLine;
    StraightLine(entry, 100, 20, Y(mirrored, 20));
    sPLine::Drop(exit);
    for (double y = 100; y >= 10; y -= 5) sPLine::Add(exit, 30 * kMetre, Y(mirrored, y) * kMetre, 0);
    ASSERT_TRUE(JoinOuterKerbsAtSlipLane(junction_.get(), east, north)) << mirrored;
    for (const sPLine* kerb : {static_cast<const sPLine*>(entry), static_cast<const sPLine*>(exit)}) {
      EXPECT_NEAR(kerb->LastVertex->x / kMetre, 30, 1e-6) << mirrored;
      EXPECT_NEAR(kerb->LastVertex->y / kMetre, Y(mirrored, 20), 1e-6) << mirrored;
    }
    // Joined already: the ends meet and the lane is narrower than its
    // middle radius, so nothing more is done.
    east->SlipLane.Curve.MiddleRadius = 30 * kMetre;
    EXPECT_FALSE(JoinOuterKerbsAtSlipLane(junction_.get(), east, north)) << mirrored;
  }
}

// Kerbs at a slip lane that do not cross: the entry kerb (y = 20, westwards)
// stops short of the exit kerb (x = 30, southwards), which stops 5 mm short
// of the entry kerb. Only when both ends lie within 10 mm of the other kerb
// is the kerb with the wider gap cut where the other one's end meets it.
TEST_F(OuterKerbTest, KerbsAtASlipLaneThatDoNotCrossAreJoinedOnlyWithin10mm) {
  struct Case {
    const char* Name;
    double EntryEnd;  // x of the entry kerb's end (metres)
    bool Joined;
    double EntryEndAfter;
  };
  const Case cases[] = {
      // 50.2 mm from the exit kerb: too far, although the exit kerb's end
      // lies 5 mm from the entry kerb.
      {"50 mm short", 29.95, false, 29.95},
      // 7.1 mm from the exit kerb's end, which is 5 mm from the entry kerb:
      // the entry kerb is cut at (30, 20), beneath the exit kerb's end.
      {"5 mm short", 29.995, true, 30},
  };
  for (bool mirrored : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.Name << (mirrored ? ", mirrored" : ""));
      JunctionArm* east = Make(mirrored);
      JunctionArm* north = ArmAt(junction_.get(), 1);
      east->Flags |= kArmHasSlipLanes;
      east->SlipLane.General.InnerLaneWidth = 6 * kMetre;
      sPLine* entry = &east->Entry.CalculatedLines.OuterCurbLine;
      sPLine* exit = &north->Exit.CalculatedLines.OuterCurbLine;
      StraightLine(entry, 100, 35, Y(mirrored, 20));
      sPLine::Add(entry, c.EntryEnd * kMetre, Y(mirrored, 20) * kMetre, 0);
      sPLine::Drop(exit);
      for (double y = 100; y >= 25; y -= 5) sPLine::Add(exit, 30 * kMetre, Y(mirrored, y) * kMetre, 0);
      sPLine::Add(exit, 30 * kMetre, Y(mirrored, 20.005) * kMetre, 0);
      EXPECT_EQ(JoinOuterKerbsAtSlipLane(junction_.get(), east, north), c.Joined);
      EXPECT_NEAR(entry->LastVertex->x / kMetre, c.EntryEndAfter, 1e-6);
      EXPECT_NEAR(entry->LastVertex->y / kMetre, Y(mirrored, 20), 1e-6);
      EXPECT_NEAR(exit->LastVertex->x / kMetre, 30, 1e-6);
      EXPECT_NEAR(exit->LastVertex->y / kMetre, Y(mirrored, 20.005), 1e-6);
    }
  }
}

// ---------------------------------------------------------------------------
// Grips

TEST_F(OuterKerbTest, DraggedGripsSetTheSidesValues) {
  struct Case {
    const char* name;
    int32_t kind;
    double x, y;              // the dragged point (metres, driving side up)
    double offset;            // the side's CurbOffset before (metres)
    double wantOffset;        // after
    double wantTaperOffset;   // after
    double wantRatio;         // after
    double gripX, gripY;      // where the grip went
  };
  const Case cases[] = {
      {"offset onto the line's start", 900, 100, 5, 2, 0, 20, 10, 100, 5},
      {"offset towards the arm", 900, 100, 3, 2, 0, 20, 10, 100, 5},
      {"offset 15 m out", 900, 100, 20, 2, 10, 20, 10, 100, 15},
      {"offset 4 m out", 900, 101, 9, 2, 4, 20, 10, 100, 9},
      {"taper start before the line", 901, 105, 6, 2, 2, 0, 10, 100, 5},
      {"taper start 30 m along", 901, 70, 8, 2, 2, 30, 10, 70, 5},
      // 12.5 m over 2.5 m: 1:5.
      {"taper length", 902, 67.5, 8, 3, 3, 20, 5, 67.5, 5},
      {"taper length before its start", 902, 90, 6, 2, 2, 20, 0.5 / 1.5, 80, 5},
      {"taper length, equal offsets", 902, 60, 6, 0.5, 0.5, 20, 10, 60, 5},
  };
  for (bool mirrored : {false, true}) {
    for (const Case& c : cases) {
      JunctionArm* east = Make(mirrored);
      east->Entry.CurbOffset = c.offset * kMetre;
      sPoint point{c.x * kMetre, Y(mirrored, c.y) * kMetre, 0};
      ASSERT_EQ(ProcessOuterKerbGrip(junction_.get(), east, c.kind, &point), 1) << c.name;
      EXPECT_NEAR(east->Entry.CurbOffset / kMetre, c.wantOffset, 1e-9) << c.name;
      EXPECT_NEAR(east->Entry.CurbTaperOffset / kMetre, c.wantTaperOffset, 1e-9) << c.name;
      EXPECT_NEAR(east->Entry.CurbTaperLengthRatio, c.wantRatio, 1e-9) << c.name;
      EXPECT_NEAR(point.x / kMetre, c.gripX, 1e-6) << c.name << mirrored;
      EXPECT_NEAR(point.y / kMetre, Y(mirrored, c.gripY), 1e-6) << c.name << mirrored;
    }
  }
}

TEST_F(OuterKerbTest, GripPointsSitOnTheKerbsValues) {
  for (bool mirrored : {false, true}) {
    JunctionArm* east = Make(mirrored);
    sPoint p{};
    // The offset grip 250 mm before the line's start, 2 m out.
    ASSERT_TRUE(GetOuterKerbOffsetGripPoint(junction_.get(), east, kSlipLaneEntrySide, &p));
    EXPECT_NEAR(p.x / kMetre, 100.25, 1e-9);
    EXPECT_NEAR(p.y / kMetre, Y(mirrored, 7), 1e-9);
    ASSERT_TRUE(GetOuterKerbTaperOffsetGripPoint(junction_.get(), east, kSlipLaneEntrySide, &p));
    EXPECT_NEAR(p.x / kMetre, 80, 1e-9);
    EXPECT_NEAR(p.y / kMetre, Y(mirrored, 7), 1e-9);
    // The taper's end at the junction's offset.
    ASSERT_TRUE(GetOuterKerbTaperLengthGripPoint(junction_.get(), east, kSlipLaneEntrySide, &p));
    EXPECT_NEAR(p.x / kMetre, 65, 1e-9);
    EXPECT_NEAR(p.y / kMetre, Y(mirrored, 5.5), 1e-9);
    // A side without a source line has none.
    EXPECT_FALSE(GetOuterKerbOffsetGripPoint(junction_.get(), east, kSlipLaneExitSide, &p));
  }
}

TEST_F(OuterKerbTest, TheTaperLengthDragShowsLengthAndRatio) {
  JunctionArm* east = Make(false);
  junction_->HostData.IsDragging = 1;
  east->Entry.CurbOffset = 3 * kMetre;
  sPoint point{67.5 * kMetre, 8 * kMetre, 0};
  ASSERT_EQ(ProcessOuterKerbGrip(junction_.get(), east, kGripOuterKerbTaperLength, &point), 1);
  const CorvaldDimension& d = junction_->DragDimensions[4];
  EXPECT_EQ(std::u16string(d.Format), u"%.2f (1:%.1f)");
  EXPECT_NEAR(d.Value, 12.5, 1e-9);
  EXPECT_NEAR(d.ExtraValue, 5, 1e-9);
  // The dimension follows the source line from the taper start to the grip.
  ASSERT_TRUE(sPLine::IsALine(&d.Polyline));
  EXPECT_NEAR(d.Polyline.FirstVertex->x / kMetre, 80, 1e-6);
  EXPECT_NEAR(d.Polyline.LastVertex->x / kMetre, 67.5, 1e-6);
  // Not dragging: the dimension is cleared.
  junction_->HostData.IsDragging = 0;
  ASSERT_EQ(ProcessOuterKerbGrip(junction_.get(), east, kGripOuterKerbOffset, &point), 1);
  EXPECT_EQ(junction_->DragDimensions[4].DimensionType, 0);
  EXPECT_FALSE(sPLine::IsALine(&junction_->DragDimensions[4].Polyline));
}

// The kerb grips' drag dimension (slot 4) shows only while the junction is
// dragged or its grips edited and its dimensions element (20017) is shown
// while dragging; otherwise the slot is cleared.
TEST_F(OuterKerbTest, TheDragDimensionShowsOnlyWhileItsElementIsShownDuringADrag) {
  struct Case {
    const char* name;
    bool dragging, gripEdit, shown;
    int32_t wantType;  // 0: cleared
  };
  const Case cases[] = {
      {"dragged, element shown", true, false, true, 4},
      {"grip edit, element shown", false, true, true, 4},
      {"dragged, element hidden while dragging", true, false, false, 0},
      {"not dragged, element shown", false, false, true, 0},
  };
  for (const Case& c : cases) {
    JunctionArm* east = Make(false);
    // A dimension left in the slot by an earlier move: cleared unless shown.
    junction_->DragDimensions[4].DimensionType = 4;
    StyleAttrib* style = GetReportStyleAttrib(nullptr, junction_.get(), 20017);
    ASSERT_NE(style, nullptr);
    style->Flags = c.shown ? (style->Flags | 0x4) : (style->Flags & ~0x4);
    junction_->HostData.IsDragging = c.dragging ? 1 : 0;
    junction_->HostData.GripEditActive = c.gripEdit ? 1 : 0;
    east->Entry.CurbOffset = 3 * kMetre;
    // 12.5 m of taper from x = 80 over 3 - 0.5 m: 1:5.
    sPoint point{67.5 * kMetre, 8 * kMetre, 0};
    ASSERT_EQ(ProcessOuterKerbGrip(junction_.get(), east, kGripOuterKerbTaperLength, &point), 1) << c.name;
    EXPECT_NEAR(east->Entry.CurbTaperLengthRatio, 5, 1e-9) << c.name;
    const CorvaldDimension& d = junction_->DragDimensions[4];
    EXPECT_EQ(d.DimensionType, c.wantType) << c.name;
    if (c.wantType != 0) {
      EXPECT_NEAR(d.Value, 12.5, 1e-9) << c.name;
    }
    // The offset grip's linear dimension follows the same rule: 1 m out
    // from the line's start (100, 5).
    sPoint offset{100 * kMetre, 6 * kMetre, 0};
    ASSERT_EQ(ProcessOuterKerbGrip(junction_.get(), east, kGripOuterKerbOffset, &offset), 1) << c.name;
    EXPECT_EQ(d.DimensionType, c.wantType == 0 ? 0 : 1) << c.name;
    if (c.wantType != 0) {
      EXPECT_NEAR(d.Value, 1, 1e-9) << c.name;
    }
  }
}

// An offset grip dragged more than 10 m from the source line's start, away
// from the blend point, sets the 10 m limit and sits 10 m out on the kerb's
// side of the line, whichever way across the line it was dragged.
TEST_F(OuterKerbTest, AnOffsetDraggedBeyondTenMetresSitsTenMetresOutOnTheKerbsSide) {
  for (bool mirrored : {false, true}) {
    JunctionArm* east = Make(mirrored);
    // The source line at y = 25 (start d0 = (100, 25)), its kerb side +y;
    // the blend point beyond it at y = 40, so a drag towards the arm's
    // alignment (to y = 1, 24 m across) moves away from the blend point.
    StraightLine(&east->Entry.CalculatedLines.OuterDefinitionLine, 100, 30, Y(mirrored, 25));
    east->BlendPoint = sPoint{100 * kMetre, Y(mirrored, 40) * kMetre, 0};
    sPoint point{100 * kMetre, Y(mirrored, 1) * kMetre, 0};
    ASSERT_EQ(ProcessOuterKerbGrip(junction_.get(), east, kGripOuterKerbOffset, &point), 1) << mirrored;
    EXPECT_NEAR(east->Entry.CurbOffset / kMetre, 10, 1e-9) << mirrored;
    EXPECT_NEAR(point.x / kMetre, 100, 1e-9) << mirrored;
    EXPECT_NEAR(point.y / kMetre, Y(mirrored, 35), 1e-9) << mirrored;
  }
}

TEST_F(OuterKerbTest, RefusedGripsChangeNothing) {
  JunctionArm* east = Make(false);
  JunctionArm* next = JunctionArm::GetNextExitArm(east, junction_.get());
  auto unchanged = [&](const char* name) {
    EXPECT_EQ(east->Entry.CurbOffset, 2 * kMetre) << name;
    EXPECT_EQ(east->Entry.CurbTaperOffset, 20 * kMetre) << name;
    EXPECT_EQ(east->Entry.CurbTaperLengthRatio, 10) << name;
  };
  sPoint point{90 * kMetre, 9 * kMetre, 0};
  EXPECT_EQ(ProcessOuterKerbGrip(junction_.get(), east, 903, &point), -1);
  EXPECT_EQ(ProcessOuterKerbGrip(nullptr, east, 900, &point), -1);
  EXPECT_EQ(ProcessOuterKerbGrip(junction_.get(), east, 900, nullptr), -1);
  sPoint nan{std::nan(""), 0, 0};
  EXPECT_EQ(ProcessOuterKerbGrip(junction_.get(), east, 900, &nan), -1);
  unchanged("bad arguments");

  // A slip lane that adjusts the kerb with its flare: the offset grip
  // stays, the taper grips go.
  east->Flags |= kArmHasSlipLanes;
  east->SlipLane.Entry.EntryAdjustCurbOffsetWithFlare = 1;
  for (sPLine* line : {&east->Entry.CalculatedLines.SlipLaneInnerDefinitionLine,
                       &next->Exit.CalculatedLines.SlipLaneInnerDefinitionLine,
                       &next->Exit.CalculatedLines.SlipLaneOuterDefinitionLine})
    StraightLine(line, 100, 90, 30);
  StraightLine(&east->Entry.CalculatedLines.SlipLaneOuterDefinitionLine, 100, 30, 5);
  ASSERT_TRUE(IsSlipLaneUsable(junction_.get(), east, kSlipLaneEntrySide));
  sPoint p{};
  EXPECT_TRUE(GetOuterKerbOffsetGripPoint(junction_.get(), east, kSlipLaneEntrySide, &p));
  EXPECT_FALSE(GetOuterKerbTaperOffsetGripPoint(junction_.get(), east, kSlipLaneEntrySide, &p));
  EXPECT_FALSE(GetOuterKerbTaperLengthGripPoint(junction_.get(), east, kSlipLaneEntrySide, &p));
  for (int32_t kind : {901, 902}) EXPECT_EQ(ProcessOuterKerbGrip(junction_.get(), east, kind, &point), -1) << kind;
  unchanged("flare");

  // An unusable slip lane (its exit half not built): no grips at all.
  sPLine::Drop(&next->Exit.CalculatedLines.SlipLaneOuterDefinitionLine);
  ASSERT_FALSE(IsSlipLaneUsable(junction_.get(), east, kSlipLaneEntrySide));
  EXPECT_FALSE(GetOuterKerbOffsetGripPoint(junction_.get(), east, kSlipLaneEntrySide, &p));
  for (int32_t kind : {900, 901, 902}) EXPECT_EQ(ProcessOuterKerbGrip(junction_.get(), east, kind, &point), -1) << kind;
  unchanged("unusable");
}

TEST_F(OuterKerbTest, AFlareSideWithTheSlipLanesOffsetKeepsTheSlipLaneKerb) {
  JunctionArm* east = Make(false);
  JunctionArm* next = JunctionArm::GetNextExitArm(east, junction_.get());
  east->Flags |= kArmHasSlipLanes;
  east->SlipLane.Entry.EntryAdjustCurbOffsetWithFlare = 1;
  east->SlipLane.Curve.OuterCurbOffset = 1 * kMetre;
  east->Entry.CurbOffset = 1 * kMetre;  // l = B
  StraightLine(&east->Entry.CalculatedLines.SlipLaneOuterDefinitionLine, 60, 30, 12);
  ASSERT_TRUE(CalculateArmOuterKerb(junction_.get(), east, kSlipLaneEntrySide));
  const sPLine* kerb = Kerb(east);
  ASSERT_TRUE(sPLine::IsALine(kerb));
  for (const sPLineVertex* v = kerb->FirstVertex; v; v = v->Next) EXPECT_NEAR(v->y / kMetre, 13, 1e-6);
  (void)next;
}

}  // namespace

namespace {

// A recalculated roundabout whose east arm has a slip lane of one 4 m lane
// that sets the kerb with its flare: the slip lane's kerb offset B against
// the side's kerb offset l. With l = B the kerb is the slip lane's own;
// otherwise the arm's kerb, at l beside the source line (and beyond the
// new lane where l > B), turns into the slip lane's kerb round a fillet.
TEST_F(OuterKerbTest, TheFlareKerbLeavesTheArmsKerbForTheSlipLanes) {
  struct Case {
    const char* name;
    double l, B;
  };
  const Case cases[] = {{"l = B", 1, 1}, {"l < B", 0.5, 1.5}, {"l > B", 2, 0.5}};
  std::vector<sPoint> kerbs[2][3];  // metres, by mirror and case
  for (bool mirrored : {false, true}) {
    DrawingSettings* settings = drawing_->Settings();
    settings->DrivingConvention = mirrored ? 2 : 1;
    testing_support::JunctionBuilder builder(settings);
    builder.Calculable().Arms(mirrored ? std::vector<double>{0, -90, -180, -270} : std::vector<double>{0, 90, 180, 270});
    builder.SlipLane(0, 0);
    junction_ = builder.Build();
    ASSERT_TRUE(junction_);
    Junction* j = junction_.get();
    j->HostData.DrivingConvention = mirrored ? 2 : 1;
    j->HostData.DrawingSettings = settings;
    const double m = CorvaldCadEntity::_1m(j);
    JunctionRoundabout* r = AsRoundabout(j);
    r->CirculatoryLaneWidths[0] = r->CirculatoryLaneWidths[1] = 4 * m;
    j->FastestPathSettings.InnerRadius = 40 * m;
    j->FastestPathSettings.OuterRadius = 50 * m;
    JunctionArm* east = ArmAt(j, 0);
    testing_support::SetSampleSlipLane(east->SlipLane, m);
    east->SlipLane.Curve.MaxIslandWidth = 3 * m;
    roundabout_steps::OwnedStandard standard = roundabout_steps::AttachBlankStandard(j);
    ASSERT_EQ(RecalculateJunction(j, kSkipSightLines | kSkipSignage | kSkipMarkings | kSkipDesignCheck), 1);
    east->SlipLane.Entry.EntryAdjustCurbOffsetWithFlare = 1;
    const sPLine* slipOuter = &east->Entry.CalculatedLines.SlipLaneOuterDefinitionLine;
    const sPLine* outer = &east->Entry.CalculatedLines.OuterDefinitionLine;
    ASSERT_TRUE(sPLine::IsALine(slipOuter));
    ASSERT_TRUE(sPLine::IsALine(outer));
    // The plan distance (metres) of a point from a line.
    auto away = [&](const sPLine* line, const sPoint& p) {
      sPoint foot{};
      EXPECT_TRUE(ProjectPointOntoPolylineOrNearVertex(line, &p, false, &foot, nullptr, nullptr, nullptr));
      return Distance2D(&p, &foot) / m;
    };
    for (int32_t k = 0; k < 3; ++k) {
      const Case& c = cases[k];
      east->Entry.CurbOffset = c.l * m;
      east->SlipLane.Curve.OuterCurbOffset = c.B * m;
      ASSERT_TRUE(CalculateArmOuterKerb(j, east, kSlipLaneEntrySide)) << c.name << mirrored;
      const sPLine* kerb = &east->Entry.CalculatedLines.OuterCurbLine;
      ASSERT_TRUE(sPLine::IsALine(kerb)) << c.name;
      // It starts as the arm's kerb and ends as the slip lane's.
      EXPECT_NEAR(away(outer, kerb->FirstVertex->Point), c.l, 1e-3) << c.name;
      EXPECT_NEAR(away(slipOuter, kerb->LastVertex->Point), c.B, 1e-3) << c.name;
      // Nowhere does it come nearer the arm's source line than the arm's
      // own offset: a kerb nearer than the slip lane's stays out until the
      // slip lane's kerb is as far out. (Both kerbs are cut where they
      // cross within the 20 mm their trim allows: a vertex of the flaring
      // slip-lane kerb that near the crossing serves as the cut.)
      for (const sPLineVertex* v = kerb->FirstVertex; v; v = v->Next) {
        EXPECT_GE(away(outer, v->Point), c.l - 20e-3) << c.name;
        kerbs[mirrored][k].push_back(sPoint{v->x / m, (mirrored ? -v->y : v->y) / m, 0});
      }
    }
    junction_.reset();
  }
  // Driving on the left mirrors each kerb.
  for (int32_t k = 0; k < 3; ++k) {
    ASSERT_EQ(kerbs[1][k].size(), kerbs[0][k].size()) << cases[k].name;
    for (size_t i = 0; i < kerbs[0][k].size(); ++i) {
      EXPECT_NEAR(kerbs[1][k][i].x, kerbs[0][k][i].x, 1e-6) << cases[k].name << " " << i;
      EXPECT_NEAR(kerbs[1][k][i].y, kerbs[0][k][i].y, 1e-6) << cases[k].name << " " << i;
    }
  }
}

}  // namespace
