// The sight lines of a roundabout: sight distances, names and notes, the
// rules that place a sight line's ends, every calculator, the driver, the
// grips and the transform.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "CalculatedRoundabout.h"
#include "DrawingSettings.h"
#include "Grips.h"
#include "Styles.h"
#include "JunctionStandards.h"
#include "Units.h"
#include "Visibility.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Matrix.h"
#include "clay/CLAY_Tables.h"
#include "clay/CLAY_sChar.h"
#include "drv/DRV_TransitionCurve.h"
#include "dwg/DWG_PolylineEditing.h"
#include "jtn/JTN_CrossingsStripes.h"
#include "jtn/JTN_FastestPaths.h"
#include "jtn/JTN_Grips.h"
#include "jtn/JTN_InnerDefinitionLine.h"
#include "jtn/JTN_SightLinePaths.h"
#include "jtn/JTN_SightLines.h"
#include "lib_geom.h"
#include "viz/VIZ_Visibility.h"

namespace {

using namespace calculated_roundabout;
namespace vf = visibility_failure;

// 50 km/h in micrometres per second.
constexpr double kSpeed50 = 50.0 / 3.6 * 1000000.0;
constexpr int32_t kSsdEquation = 7001;

std::vector<sPoint> LinePoints(const LinkedList& list, int32_t index = 0) {
  int32_t i = 0;
  for (void* item = list.Head; item; item = HeaderOf(item)->Next, ++i)
    if (i == index) return Points(static_cast<DwgEntityPLine*>(item)->PLine);
  return {};
}

bool Closed(const LinkedList& list, int32_t index = 0) {
  int32_t i = 0;
  for (void* item = list.Head; item; item = HeaderOf(item)->Next, ++i)
    if (i == index) return static_cast<DwgEntityPLine*>(item)->PLine.Closed != 0;
  return false;
}

double Gap(const sPoint& a, const sPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// A value as the notes show it.
std::u16string Fixed(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return std::u16string(text, text + std::strlen(text));
}

class SightLinesTest : public CalculatedRoundaboutTest {
 protected:
  void TearDown() override {
    if (standard_) {
      DropVisibilityStandardList(&standard_->VisibilityList);
      ReleaseEquationDataList(&standard_->EquationDataList, true);
      ReleaseTableDataList(&standard_->TableDataList);
    }
    CalculatedRoundaboutTest::TearDown();
  }

  // The 4-arm roundabout with a crossing on arm 1, an equation of the
  // metric stopping sight distance in its standard, and metres and km/h as
  // the reporting units.
  JunctionRoundabout* MakeJunction(bool mirrored = false, bool oneLane = false, const Adjustment& more = {}) {
    JunctionRoundabout* r = Make(mirrored, oneLane, [&](Junction* j, double m) {
      JunctionArm* arm = FindArmById(j, kEast);
      arm->Flags |= kArmHasCrossings;
      arm->Entry.Crossing.Type = 1;
      arm->Entry.Crossing.Offset = 6 * m;
      arm->Entry.Crossing.Width = 3 * m;
      arm->Exit.Crossing.Type = kCrossingFollowsEntry;
      // Fastest paths from 20 m out on every arm to 20 m out on the exits.
      j->FastestLine.StartDistanceFromIntersect = 20 * m;
      j->FastestLine.EndDistanceFromIntersect = 20 * m;
      if (more) more(j, m);
    });
    if (!r) return nullptr;
    CopyTosChar("SightLinesTest", __LINE__, &r->HostData.Title, u"Roundabout 1");
    CopyTosChar("SightLinesTest", __LINE__, &FindArmById(r, kEast)->Name, u"Arm 1");
    EquationData* equation = NewEquationData(10);
    equation->EquationID = kSsdEquation;
    AddToLList(equation, &standard_->EquationDataList);
    drawing_->Settings()->ReportingUnits = FindUnitFromAbreviation(1, u"m");
    drawing_->Settings()->ReportingSpeedUnits = FindUnitFromAbreviation(2, u"km/h");
    return r;
  }

  // A visibility standard of the junction's design standard: enabled, 50
  // km/h, distance by the stopping-sight equation, both ends on lane 1.
  DesignStandard_Visibility* Standard(int32_t type, const char16_t* name = u"SSD 50", int32_t id = 0) {
    DesignStandard_Visibility* s = nullptr;
    EXPECT_EQ(NewVisibilityStandard(&s, kStructIdDesignStandardJunctionVisibility, nullptr, "SightLinesTest", __LINE__),
              1);
    s->ID = id ? id : ++ids_;
    CopyTosChar("SightLinesTest", __LINE__, &s->Name, name);
    s->Type = type;
    s->Flags = kVisibilityStandardEnabled;
    s->SpeedMethod = 0;
    s->FixedSpeed = static_cast<int32_t>(std::lround(kSpeed50));
    s->DistanceMethod = 1;
    s->EquationID = kSsdEquation;
    s->Subject = VisibilityLocationRule{21, 0, 0, 1, 0, 0, 0, 0, 1050000, 1500000, 2};
    s->Object = VisibilityLocationRule{21, 0, 0, 1, 0, 0, 0, 0, 0, 600000, 1};
    AddToLList(s, &standard_->VisibilityList);
    return s;
  }

  // A backward circulatory view (type 5) round the ring: the object placed
  // by method 20 on the circle the lateral method gives, the subject 15 m
  // back, a fixed 20 m between them.
  DesignStandard_Visibility* BackwardRingView(int32_t lateral) {
    DesignStandard_Visibility* s = Standard(5, u"Backward");
    s->Object.PositionMethod = 20;
    s->Object.LateralMethod = lateral;
    s->Subject.LongitudalOffset = 15000000;
    s->DistanceMethod = 0;
    s->FixedDistance = 20000000;
    return s;
  }

  // A record of the arm for the standard, ready to calculate.
  CorvaldVisibility* Record(DesignStandard_Visibility* s, int32_t armId = kEast) {
    return FindOrCreateJunctionVisibility(junction_.get(), armId ? ArmById(armId) : nullptr, s, true, true);
  }

  bool Run(CorvaldVisibility* record, DesignStandard_Visibility* s, int32_t armId = kEast, int32_t extra = 0) {
    const VisibilityTypeRow* row = FindVisibilityType(s->Type);
    return row && row->Calculator(record, s, junction_.get(), armId ? ArmById(armId) : nullptr, extra);
  }

  int32_t ids_ = 0;
};

int32_t Count(const LinkedList& list) {
  int32_t n = 0;
  for (void* item = list.Head; item; item = HeaderOf(item)->Next) ++n;
  return n;
}

// ---------------------------------------------------------------------------
// Sight distance

TEST_F(SightLinesTest, SightDistanceEquationsFollowTheirFormulas) {
  ASSERT_TRUE(MakeJunction());
  const double vk = 50.0, vm = kSpeed50 * 3600.0 / 1609344000.0;
  struct Case {
    int32_t type;
    double expected;
  } cases[] = {
      {10, 63426470.588},  // 0.278 x 2.5 x 50 + 0.039 x 2500 / 3.4 metres
      {11, (1.468 * 2.5 * vm + 1.087 * vm * vm / 11.2) * 304800.0},
      {14, 0.278 * 2.5 * vk * 1000000.0},
      {15, 1.468 * 2.5 * vm * 304800.0},
      {1, kSpeed50},
      {2, 1.0 / kSpeed50},
  };
  for (const Case& c : cases) {
    EquationData* equation = NewEquationData(c.type);
    double distance = -1;
    EXPECT_EQ(EvaluateSightDistanceEquation(equation, junction_.get(), nullptr, kSpeed50, &distance), 1) << c.type;
    EXPECT_NEAR(distance, c.expected, std::max(1.0, 1e-9 * c.expected) * (c.type == 2 ? 1e-12 : 1)) << c.type;
    ReleaseEquationData(equation, true);
  }
  EXPECT_NEAR(cases[0].expected, 63426471, 1);
  // A linear slope is no sight-distance equation: the output is untouched.
  EquationData* slope = NewEquationData(3);
  double untouched = 5;
  EXPECT_EQ(EvaluateSightDistanceEquation(slope, junction_.get(), nullptr, kSpeed50, &untouched), -1);
  EXPECT_EQ(untouched, 5);
  ReleaseEquationData(slope, true);
  // Through the standard, the fixed distance stays and the scale applies.
  DesignStandard_Visibility* s = Standard(1);
  s->FixedDistance = 40000000;
  standard_->EquationDataList.Head ? static_cast<EquationData*>(standard_->EquationDataList.Head)->EquationType = 3
                                   : 0;
  junction_->HostData.DBUToDUFactorDistance = 0.001;
  EXPECT_DOUBLE_EQ(GetVisibilityDistance(junction_.get(), nullptr, kSpeed50, s), 40000.0);
  static_cast<EquationData*>(standard_->EquationDataList.Head)->EquationType = 10;
  EXPECT_NEAR(GetVisibilityDistance(junction_.get(), nullptr, kSpeed50, s), 63426.471, 0.001);
}

// The metric stopping distance at 50 km/h reads its reaction time t from the
// first value of the parameter table's first row and its deceleration a from
// that of the second row; a table too small for a value leaves its default
// (t = 2.5 s, a = 3.4 m/s2). In metres: 0.278 t 50 + 0.039 2500 / a.
TEST_F(SightLinesTest, StoppingDistanceTakesTimeAndDecelerationFromItsParameterTable) {
  ASSERT_TRUE(MakeJunction());
  struct Case {
    const char* Name;
    int32_t Columns, Rows;
    double Metres;
  };
  for (const Case& c : {Case{"t 2 s, a 4 m/s2", 2, 2, 27.8 + 24.375}, Case{"t 2 s only", 2, 1, 27.8 + 28.676470588},
                        Case{"a single column: both defaults", 1, 2, 34.75 + 28.676470588}}) {
    SCOPED_TRACE(c.Name);
    EquationData* equation = NewEquationData(10);
    ASSERT_TRUE(equation);
    equation->Table = NewTableData(kTableTypeEquation, c.Columns, c.Rows);
    ASSERT_TRUE(equation->Table);
    double* cells = TableCells(equation->Table);
    // Column 0 holds the label; the values 2 and 4 stand in column 1 (a
    // single-column table holds them in its only column, which is no value).
    for (int32_t r = 0; r < c.Rows; ++r) cells[r * c.Columns + c.Columns - 1] = r == 0 ? 2.0 : 4.0;
    double distance = 0;
    EXPECT_EQ(EvaluateSightDistanceEquation(equation, junction_.get(), nullptr, kSpeed50, &distance), 1);
    EXPECT_NEAR(distance, c.Metres * 1000000.0, 1.0);
    ReleaseEquationData(equation, true);
  }
}

TEST_F(SightLinesTest, SpeedComesFromTheMethodAndAFixedDistanceNeedsNone) {
  ASSERT_TRUE(MakeJunction());
  DesignStandard_Visibility* s = Standard(1);
  JunctionArm* arm = ArmById(kEast);
  // No speed, a fixed distance: speed 1 and the fixed distance.
  s->FixedSpeed = 0;
  s->DistanceMethod = 0;
  s->FixedDistance = 30000000;
  EXPECT_EQ(GetVisibilitySpeed(junction_.get(), arm, s), 1.0);
  EXPECT_NEAR(GetVisibilityDistance(junction_.get(), arm, 1.0, s), 30 * m_, 1e-9 * m_);
  // A table of the inscribed diameter is for roundabouts only.
  TableData* table = NewTableData(13, 2, 2);
  table->TableID = 77;
  AddToLList(table, &standard_->TableDataList);
  s->DistanceMethod = 2;
  s->TableID = 77;
  EXPECT_EQ(GetVisibilitySpeed(junction_.get(), arm, s), 1.0);
  junction_->Type = kJunctionKindIntersection;
  EXPECT_NEAR(GetVisibilityDistance(junction_.get(), arm, 1.0, s), 30 * m_, 1e-9 * m_);
  junction_->Type = kJunctionKindRoundabout;
  // The mean of paths 1 and 2, or the one that is active.
  s->SpeedMethod = 5;
  for (JunctionArmPathRadius& path : arm->HUDValues.Paths) path.Active = 0;
  arm->HUDValues.Paths[2].Active = 1;
  arm->HUDValues.Paths[2].Speed = 30;  // km/h
  EXPECT_NEAR(GetVisibilitySpeed(junction_.get(), arm, s), 30 / 3.6 * 1000000.0, 1e-3);
  arm->HUDValues.Paths[1].Active = 1;
  arm->HUDValues.Paths[1].Speed = 40;
  EXPECT_NEAR(GetVisibilitySpeed(junction_.get(), arm, s), 35 / 3.6 * 1000000.0, 1e-3);
  // A speed the distance needs that is not there fails the calculator.
  s->SpeedMethod = 1;
  s->DistanceMethod = 1;
  arm->VisibilitySpeed = 0;
  EXPECT_EQ(GetVisibilitySpeed(junction_.get(), arm, s), 0.0);
  CorvaldVisibility* record = Record(s);
  record->Flags |= kVisibilityCurrent;
  EXPECT_FALSE(Run(record, s));
  EXPECT_EQ(record->FailureMessage, vf::kSpeed);
  arm->VisibilitySpeed = 10;
  EXPECT_EQ(GetVisibilitySpeed(junction_.get(), arm, s), 10000000.0);
}

// ---------------------------------------------------------------------------
// Names and notes

TEST_F(SightLinesTest, RecordsAreNamedAfterJunctionArmAndStandard) {
  ASSERT_TRUE(MakeJunction());
  DesignStandard_Visibility* s = Standard(1);
  JunctionArm* arm = ArmById(kEast);
  EXPECT_EQ(VisibilityRecordName(junction_.get(), arm, s), u"Roundabout 1 - Arm 1 - SSD 50");
  EXPECT_EQ(VisibilityRecordName(junction_.get(), nullptr, s), u"Roundabout 1 - SSD 50");
  EXPECT_EQ(VisibilityRecordName(nullptr, arm, s), u"Arm 1 - SSD 50");
  // Texts are data: a format in a name stays as it is; long names are cut.
  const std::u16string longName(300, u'%');
  CopyTosChar("SightLinesTest", __LINE__, &s->Name, longName.c_str());
  const std::u16string cut = VisibilityRecordName(junction_.get(), arm, s);
  EXPECT_EQ(cut.size(), 250u);
  EXPECT_EQ(cut.substr(0, 24), u"Roundabout 1 - Arm 1 - %");
}

TEST_F(SightLinesTest, NotesShowTheStandardDistanceAndSpeedAndTheModifiedMark) {
  ASSERT_TRUE(MakeJunction());
  DesignStandard_Visibility* s = Standard(1);
  CorvaldVisibility* record = Record(s);
  const double metre = m_;
  SetVisibilityNotes(record, junction_.get(), kSpeed50, 63426471.0 * m_ / 1000000.0);
  EXPECT_EQ(sCharString(record->Notes), u"Visibility Subject\n'SSD 50'\nDistance 63.43 m\nSpeed 50.00 km/h");
  record->Flags |= kVisibilityModified;
  SetVisibilityNotes(record, junction_.get(), 0, 0);
  EXPECT_EQ(sCharString(record->Notes), u"Visibility Subject (Modified) \n'SSD 50'");
  // A distance counts from a hundredth of a millimetre (in metres shown).
  SetVisibilityNotes(record, junction_.get(), 0, 0.000015 * m_);
  EXPECT_EQ(sCharString(record->Notes), u"Visibility Subject (Modified) \n'SSD 50'\nDistance 0.00 m");
  SetVisibilityNotes(record, junction_.get(), 0, 0.000009 * m_);
  EXPECT_EQ(sCharString(record->Notes), u"Visibility Subject (Modified) \n'SSD 50'");
  // The subject's grip: at its point, or 3 m behind a vehicle symbol.
  record->Subject.Point = sPoint{10 * metre, 0, 0};
  record->Subject.Direction = 0;
  record->Subject.Symbol = 3;
  SetVisibilityNotes(record, junction_.get(), 0, 0);
  EXPECT_NEAR(record->Subject.Grip.x, 7 * metre, 1e-6 * metre);
  EXPECT_TRUE(record->Subject.GripSet);
  EXPECT_FALSE(record->Object.GripSet);
}

TEST_F(SightLinesTest, FindOrCreateMakesOneRecordAndEmptiesItOnReset) {
  ASSERT_TRUE(MakeJunction());
  DesignStandard_Visibility* s = Standard(1);
  EXPECT_EQ(FindOrCreateJunctionVisibility(junction_.get(), ArmById(kEast), s, false, false), nullptr);
  CorvaldVisibility* record = Record(s);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->Header.StructID, kStructIdJunctionVisibility);
  EXPECT_EQ(record->ArmIndex, kEast);
  EXPECT_EQ(record->StandardID, s->ID);
  EXPECT_EQ(record->LengthUnit, CorvaldCadEntity::_1mm(junction_.get()));
  EXPECT_EQ(sCharString(record->Name), u"Roundabout 1 - Arm 1 - SSD 50");
  record->Flags |= kVisibilityCurrent;
  ASSERT_TRUE(Run(record, s));
  ASSERT_GT(Count(record->SplayLineList), 0);
  EXPECT_EQ(FindOrCreateJunctionVisibility(junction_.get(), ArmById(kEast), s, true, false), record);
  EXPECT_GT(Count(record->SplayLineList), 0);
  EXPECT_EQ(Record(s), record);
  EXPECT_EQ(Count(record->SplayLineList), 0);
  EXPECT_EQ(Count(record->VisibilityAreaList), 0);
  EXPECT_EQ(Count(junction_->HostData.Visibilities), 1);
}

// ---------------------------------------------------------------------------
// Location rules

TEST_F(SightLinesTest, LateralMethodsOnOneAndTwoLaneApproaches) {
  ASSERT_TRUE(MakeJunction());
  JunctionArm* arm = ArmById(kNorth);
  VisibilityLocationRule rule{21, 1, 0, 1, 1000000, 0, 0, 0, 0, 0, 1};
  sPoint p{123, 456, 0};
  double direction = 7;
  // Two lanes: method 1 is refused and writes nothing.
  EXPECT_FALSE(LocateVisibilityPoint(junction_.get(), arm, &rule, 5 * m_, &p, &direction));
  EXPECT_EQ(p.x, 123);
  EXPECT_EQ(direction, 7);
}

TEST_F(SightLinesTest, OneLaneApproachesTakeMethodTwoAsThreeAndMethodOneAsTheLaneCentre) {
  ASSERT_TRUE(MakeJunction(false, true));
  JunctionArm* arm = ArmById(kNorth);
  auto place = [&](int32_t method) {
    VisibilityLocationRule rule{21, method, 0, 1, 1000000, 0, 0, 0, 0, 0, 1};
    sPoint p{};
    double direction = 0;
    EXPECT_TRUE(LocateVisibilityPoint(junction_.get(), arm, &rule, 10 * m_, &p, &direction)) << method;
    return p;
  };
  EXPECT_LT(Gap(place(2), place(3)), 1e-6 * m_);
  EXPECT_LT(Gap(place(1), place(0)), 1e-6 * m_);
}

TEST_F(SightLinesTest, PointsRunFromTheYieldLineAndStraightOnBeyondThePath) {
  ASSERT_TRUE(MakeJunction());
  JunctionArm* arm = ArmById(kNorth);
  VisibilityLocationRule rule{21, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
  sPoint atYield{}, near{}, far{}, farther{};
  double d0 = 0, d1 = 0, d2 = 0, d3 = 0;
  ASSERT_TRUE(LocateVisibilityPoint(junction_.get(), arm, &rule, 30 * m_, &atYield, &d0));
  ASSERT_TRUE(LocateVisibilityPoint(junction_.get(), arm, &rule, 40 * m_, &near, &d1));
  // The arm is a straight approach from the north: 10 m further out.
  EXPECT_NEAR(Gap(atYield, near), 10 * m_, 0.01 * m_);
  EXPECT_GT(near.y, atYield.y);
  // Facing the junction.
  EXPECT_NEAR(std::sin(d1), -1, 1e-3);
  // Measured from the crossing without a crossing: still from the yield line.
  rule.LongitudalMethod = 11;
  sPoint same{};
  ASSERT_TRUE(LocateVisibilityPoint(junction_.get(), arm, &rule, 40 * m_, &same, &d1));
  EXPECT_LT(Gap(same, near), 1e-6 * m_);
  // Far beyond the end of the approach, straight on.
  rule.LongitudalMethod = 0;
  ASSERT_TRUE(LocateVisibilityPoint(junction_.get(), arm, &rule, 500 * m_, &far, &d2));
  ASSERT_TRUE(LocateVisibilityPoint(junction_.get(), arm, &rule, 600 * m_, &farther, &d3));
  EXPECT_NEAR(Gap(far, farther), 100 * m_, 1e-6 * m_);
  EXPECT_NEAR(d2, d3, 1e-9);
  // On the crossing arm the crossing's outer line is the start.
  sPoint crossingStart{}, yieldStart{};
  JunctionArm* east = ArmById(kEast);
  ASSERT_TRUE(LocateVisibilityPoint(junction_.get(), east, &rule, 0, &yieldStart, &d0));
  rule.LongitudalMethod = 11;
  ASSERT_TRUE(LocateVisibilityPoint(junction_.get(), east, &rule, 0, &crossingStart, &d0));
  EXPECT_GT(crossingStart.x, yieldStart.x + m_);
}

TEST_F(SightLinesTest, ACircleMeetingThePathOnlyOnTheJunctionSideGivesTheFallback) {
  ASSERT_TRUE(MakeJunction());
  JunctionArm* arm = ArmById(kNorth);
  VisibilityLocationRule rule{21, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
  const JunctionArmIntersectPoints& ip = arm->Entry.IntersectPoints;
  // A small circle about the middle of the roundabout meets nothing beyond
  // the entry.
  sPoint reference = junction_->Location;
  sPoint p{};
  double direction = 0;
  EXPECT_FALSE(LocateVisibilityPoint(junction_.get(), arm, &rule, 20 * m_, &p, &direction, -1, &reference));
  EXPECT_LT(Gap(p, MidPoint(ip.PointA, ip.PointB)), 1e-9 * m_);
  EXPECT_NEAR(direction, Bearing(ip.PointA, ip.PointB) + kPi / 2, 1e-12);
  // A circle reaching out along the approach: placed, at that distance.
  EXPECT_TRUE(LocateVisibilityPoint(junction_.get(), arm, &rule, 60 * m_, &p, &direction, -1, &reference));
  EXPECT_NEAR(Gap(p, reference), 60 * m_, 1e-6 * m_);
}

TEST_F(SightLinesTest, CirculatoryRadiusFollowsThePositionAndLateralMethods) {
  ASSERT_TRUE(MakeJunction());
  // Island radius 15 m, apron 2 m: I = 17 m; two lanes of 5 m: R = 27 m.
  const double I = 17, R = 27, e = 1;
  constexpr double kRefused = -1;
  struct Case {
    int32_t position, lateral;
    double radius;  // metres
  } cases[] = {
      {20, 0, R - 2.5}, {20, 3, R - e}, {20, 4, R - 5 + e}, {20, 7, R},
      {21, 0, I + 2.5}, {21, 3, I + 5 - e}, {21, 4, I + e}, {21, 7, I},
      {22, 0, I + 5 + 2.5}, {22, 3, I + 5 + e}, {22, 4, I + 10 - e}, {22, 7, I + 5},
      // The carriageway as a whole with methods 1 and 2 on two lanes: the
      // centre itself, radius 0.
      {23, 0, I + 5}, {23, 3, R - e}, {23, 4, I + e}, {23, 1, 0}, {23, 2, 0},
      {24, 0, kRefused},
  };
  for (const Case& c : cases) {
    VisibilityLocationRule rule{c.position, c.lateral, 0, 2, 1000000, 0, 0, 0, 0, 0, 1};
    sPoint p{7, 7, 7};
    double direction = 5;
    const bool found = GetCirculatoryVisibilityRadius(junction_.get(), &rule, &p, &direction);
    EXPECT_EQ(found, c.radius != kRefused) << c.position << "/" << c.lateral;
    if (!found) continue;
    EXPECT_NEAR(p.x - junction_->Location.x, c.radius * m_, 1e-6 * m_) << c.position << "/" << c.lateral;
    EXPECT_NEAR(p.y - junction_->Location.y, 0, 1e-6 * m_);
    EXPECT_EQ(direction, 0);
  }
}

TEST_F(SightLinesTest, PathDirectionAheadLooksThreeMetresOn) {
  ASSERT_TRUE(MakeJunction());
  sPLine empty;
  EXPECT_EQ(PathDirectionAhead(&empty, 1, nullptr), 0);
  sPLine bend;
  sPLine::Add(&bend, 0, 0);
  sPLine::Add(&bend, 2 * m_, 0);
  sPLine::Add(&bend, 2 * m_, 10 * m_);
  const sPoint start{0, 0, 0};
  EXPECT_NEAR(PathDirectionAhead(&bend, CorvaldCadEntity::LengthScale(junction_.get()), &start), kPi / 2, 1e-12);
  // Beyond the path's end: the tangent where the point is.
  const sPoint end{2 * m_, 9 * m_, 0};
  EXPECT_NEAR(PathDirectionAhead(&bend, CorvaldCadEntity::LengthScale(junction_.get()), &end), kPi / 2, 1e-12);
  EXPECT_NEAR(PathDirectionAhead(&bend, 0, nullptr), 0, 1e-12);
  sPLine::Drop(&bend);
}

// On an arc the direction is the arc's own tangent at the position 3 m on,
// not a chord's: a quarter circle of 100 m about the origin from
// (100, 0), anticlockwise (the tangent is the bearing from the centre plus a
// right angle) and clockwise back (minus one).
TEST_F(SightLinesTest, PathDirectionAheadOnAnArcIsTheArcsOwnTangent) {
  ASSERT_TRUE(MakeJunction());
  const double s = CorvaldCadEntity::LengthScale(junction_.get());
  const double r = 100 * m_;
  const double quarter = std::tan(kPi / 8);
  auto onCircle = [&](double theta, double out) {
    return sPoint{out * r * std::cos(theta), out * r * std::sin(theta), 0};
  };
  sPLine anticlockwise;
  sPLine::Add(&anticlockwise, r, 0, 0, quarter);
  sPLine::Add(&anticlockwise, 0, r);
  sPLine clockwise;
  sPLine::Add(&clockwise, 0, r, 0, -quarter);
  sPLine::Add(&clockwise, r, 0);
  struct Case {
    const char* name;
    const sPLine* path;
    double k;            // in units of the length scale
    double at;           // the point's bearing from the centre; < 0: no point
    double out;          // the point's distance from the centre, in radii
    double expected;
  };
  const Case cases[] = {
      {"from the start, 3 m on", &anticlockwise, 1, -1, 1, kPi / 2 + 0.03},
      {"from 9 m along, 3 m on", &anticlockwise, 1, 0.09, 1, kPi / 2 + 0.12},
      {"from 9 m along, 3 m back", &anticlockwise, -1, 0.09, 1, kPi / 2 + 0.06},
      {"a point off the arc, outside", &anticlockwise, 1, 0.5, 1.2, kPi / 2 + 0.53},
      {"3 m past the end: the tangent at the point", &anticlockwise, 1, kPi / 2 - 0.01, 1, kPi - 0.01},
      {"before the start: the tangent at the point", &anticlockwise, -1, 0.02, 1, kPi / 2 + 0.02},
      {"clockwise from the start, 3 m on", &clockwise, 1, -1, 1, -0.03},
      {"clockwise from 0.5 rad, 3 m on", &clockwise, 1, 0.5, 1, 0.47 - kPi / 2},
  };
  for (const Case& c : cases) {
    const sPoint point = onCircle(c.at, c.out);
    EXPECT_NEAR(PathDirectionAhead(c.path, c.k * s, c.at < 0 ? nullptr : &point), c.expected, 1e-9) << c.name;
  }
  sPLine::Drop(&anticlockwise);
  sPLine::Drop(&clockwise);
}

// ---------------------------------------------------------------------------
// The calculators

TEST_F(SightLinesTest, ApproachStoppingSightDistanceSpansTheDistance) {
  ASSERT_TRUE(MakeJunction());
  DesignStandard_Visibility* s = Standard(1);
  CorvaldVisibility* record = Record(s, kNorth);
  junction_->Flags2 |= kJunctionSightLinesDrawn;
  ArmById(kNorth)->Flags2 |= kArmSightLinesShown;
  ASSERT_TRUE(Run(record, s, kNorth));
  EXPECT_EQ(record->FailureMessage, 0);
  EXPECT_NEAR(Gap(record->Subject.Point, record->Object.Point), 63426.471 * CorvaldCadEntity::_1mm(junction_.get()),
              CorvaldCadEntity::_1mm(junction_.get()));
  EXPECT_EQ(Count(record->SplayLineList), 1);
  ASSERT_EQ(Count(record->VisibilityAreaList), 1);
  EXPECT_TRUE(Closed(record->VisibilityAreaList));
  EXPECT_TRUE(record->Flags & kVisibilityCalculated);
  EXPECT_EQ(record->Subject.Symbol, 2);
  EXPECT_EQ(record->Object.Symbol, 1);
  EXPECT_EQ(record->Subject.Height, 1050000);
  EXPECT_EQ(record->Subject.Range, 450000);
  EXPECT_NEAR(NormalisedAngle(record->Object.Direction - record->Subject.Direction - kPi), 0, 1e-9);
  // No area when the standard says so.
  s->Flags |= kVisibilityStandardNoArea;
  ASSERT_TRUE(Run(Record(s, kNorth), s, kNorth));
  EXPECT_EQ(Count(record->VisibilityAreaList), 0);
}

TEST_F(SightLinesTest, EveryTypeEitherBuildsOrFailsWithItsReasonAndNoLines) {
  ASSERT_TRUE(MakeJunction());
  junction_->Flags2 |= kJunctionSightLinesDrawn;
  // The arm whose next exit is the crossing arm.
  constexpr int32_t kBeforeEast = -7;
  int32_t beforeEast = 0;
  for (int32_t id : {kNorth, kWest, kSouth})
    if (GetNextArm(junction_.get(), ArmById(id), kSightLineArmMask) == ArmById(kEast)) beforeEast = id;
  ASSERT_NE(beforeEast, 0);
  // Circulatory targets seen from 15 m back on the approach.
  auto OnTheRing = [](Junction*, DesignStandard_Visibility* s) {
    s->Object.PositionMethod = 23;
    s->Subject.LongitudalOffset = 15000000;
  };
  struct Case {
    const char* name;
    int32_t type;
    int32_t arm;
    std::function<void(Junction*, DesignStandard_Visibility*)> adjust;
    int32_t failure;  // 0: built
  } cases[] = {
      {"type 1 from a missing crossing", 1, kNorth, [](Junction*, DesignStandard_Visibility* s) { s->Object.LongitudalMethod = 11; },
       vf::kCrossingMissing},
      {"type 6 towards the crossing", 6, kBeforeEast, {}, 0},
      {"type 10 without a crossing", 10, kNorth, {}, vf::kCrossingMissing},
      {"type 10 on the crossing", 10, kEast, {}, 0},
      {"type 10 on a crossing of type 99", 10, kEast,
       [](Junction* j, DesignStandard_Visibility*) { FindArmById(j, kEast)->Entry.Crossing.Type = 99; },
       vf::kCrossingMissing},
      {"type 14", 14, kNorth, {}, 0},
      {"type 999", 999, kNorth, {}, 0},
      {"type 2 with lateral method 1", 2, 0, [](Junction*, DesignStandard_Visibility* s) { s->Subject.LateralMethod = 1; },
       vf::kConfiguration},
      {"type 2", 2, 0, {}, 0},
      {"type 4", 4, kNorth, OnTheRing, 0},
      {"type 5", 5, kNorth, OnTheRing, 0},
      {"type 4 on the centre", 4, kNorth,
       [](Junction*, DesignStandard_Visibility* s) {
         s->Object.PositionMethod = 23;
         s->Object.LateralMethod = 1;
       },
       vf::kObjectNotLocated},
      {"type 4 seeing half the object circle", 4, kNorth,
       [](Junction*, DesignStandard_Visibility* s) {
         s->Object.PositionMethod = 23;
         s->Subject.LongitudalOffset = 15000000;
         s->DistanceMethod = 0;
         s->FixedDistance = static_cast<int32_t>(std::lround(kPi * 22000000));
       },
       0},
      {"type 4 seen from within the kerb circle", 4, kNorth,
       [](Junction*, DesignStandard_Visibility* s) {
         s->Object.PositionMethod = 23;
         s->Subject.LongitudalOffset = -2000000;
       },
       vf::kIntersectionMissing},
      {"type 8 on fastest lines that do not cross", 8, kNorth, {}, vf::kIntersectionMissing},
      // Any distance above nothing is one to see along, however short.
      {"type 1 at a fixed half millimetre", 1, kNorth,
       [](Junction*, DesignStandard_Visibility* s) {
         s->DistanceMethod = 0;
         s->FixedDistance = 500;
       },
       0},
      {"type 1 at a fixed distance of none", 1, kNorth,
       [](Junction*, DesignStandard_Visibility* s) {
         s->DistanceMethod = 0;
         s->FixedDistance = 0;
       },
       vf::kDistance},
      {"type 18", 18, kNorth, {}, 0},
      {"type 15", 15, kNorth, {}, 0},
      {"type 3", 3, kNorth, {}, vf::kNotAvailable},
      {"type 7", 7, kNorth, {}, vf::kNotAvailable},
      {"type 9", 9, kNorth, {}, vf::kNotAvailable},
      {"type 11", 11, kNorth, {}, vf::kNotAvailable},
      {"type 12", 12, kNorth, {}, vf::kNotAvailable},
      {"type 13", 13, kNorth, {}, vf::kNotAvailable},
      {"type 17", 17, kNorth, {}, vf::kNotAvailable},
      // Last: it takes the crossing's exit line away.
      {"type 6 to an entry crossing only", 6, kBeforeEast,
       [](Junction* j, DesignStandard_Visibility*) {
         JunctionArm* east = FindArmById(j, kEast);
         east->Exit.Crossing.Type = 0;
         sPLine::Empty(&east->Exit.Crossing.InnerLine);
       },
       vf::kCrossingMissing},
  };
  for (const Case& c : cases) {
    DesignStandard_Visibility* s = Standard(c.type, u"Check");
    const int32_t armId = c.arm == kBeforeEast ? beforeEast : c.arm;
    if (c.adjust) c.adjust(junction_.get(), s);
    CorvaldVisibility* record = Record(s, armId);
    ASSERT_TRUE(record) << c.name;
    record->Flags |= kVisibilityCalculated;
    const bool built = Run(record, s, armId, kVisibilityModified);
    EXPECT_EQ(built, c.failure == 0) << c.name;
    EXPECT_EQ(record->FailureMessage, c.failure) << c.name;
    EXPECT_TRUE(record->Flags & kVisibilityModified) << c.name;
    if (c.failure) {
      EXPECT_EQ(Count(record->SplayLineList), 0) << c.name;
      EXPECT_EQ(Count(record->VisibilityAreaList), 0) << c.name;
    } else {
      EXPECT_GT(Count(record->SplayLineList), 0) << c.name;
      EXPECT_TRUE(record->Subject.GripSet) << c.name;
      EXPECT_TRUE(record->Object.Active) << c.name;
    }
  }
}

// Next-exit-crossing visibility (type 6) from the south approach, whose
// next exit is the east arm with the crossing; the subject 20 m back from
// the yield line, where the lane runs straight north. A subject shown as a
// circle (1) or an eye (2) looks at the object, the first vertex of the
// exit crossing's inner line: both ends take the bearing from subject to
// object. A vehicle (3) keeps the direction of its lane, pi/2, and the
// object takes the same.
TEST_F(SightLinesTest, TheNextExitCrossingIsFacedUnlessTheSubjectIsAVehicle) {
  ASSERT_TRUE(MakeJunction());
  ASSERT_EQ(GetNextArm(junction_.get(), ArmById(kSouth), kSightLineArmMask), ArmById(kEast));
  const sPoint crossing = ArmById(kEast)->Exit.Crossing.InnerLine.FirstVertex->Point;
  for (int32_t symbol : {1, 2, 3}) {
    SCOPED_TRACE(symbol);
    DesignStandard_Visibility* s = Standard(6, u"Next exit");
    s->Subject.Symbol = symbol;
    s->Subject.LongitudalOffset = 20000000;
    CorvaldVisibility* record = Record(s, kSouth);
    ASSERT_TRUE(Run(record, s, kSouth));
    EXPECT_EQ(record->FailureMessage, 0);
    const sPoint subject = record->Subject.Point;
    EXPECT_EQ(record->Object.Point.x, crossing.x);
    EXPECT_EQ(record->Object.Point.y, crossing.y);
    const double expected = symbol == 3 ? kPi / 2 : std::atan2(crossing.y - subject.y, crossing.x - subject.x);
    // The two differ by over half a radian here.
    ASSERT_GT(std::fabs(std::atan2(crossing.y - subject.y, crossing.x - subject.x) - kPi / 2), 0.5);
    EXPECT_NEAR(NormalisedAngle(record->Subject.Direction - expected), 0, 1e-9);
    EXPECT_NEAR(NormalisedAngle(record->Object.Direction - expected), 0, 1e-9);
  }
}

TEST_F(SightLinesTest, AnAdHocSightLineToAnUnplacedTargetRunsToTheEntrysMiddle) {
  ASSERT_TRUE(MakeJunction());
  DesignStandard_Visibility* s = Standard(999);
  // The lane-edge method needs one entry lane; the north arm has two.
  s->Object.LateralMethod = 1;
  JunctionArm* arm = ArmById(kNorth);
  CorvaldVisibility* record = Record(s, kNorth);
  ASSERT_TRUE(Run(record, s, kNorth));
  const JunctionArmIntersectPoints& ip = arm->Entry.IntersectPoints;
  const sPoint middle = MidPoint(ip.PointA, ip.PointB);
  EXPECT_LT(Gap(record->Object.Point, middle), 1e-9 * m_);
  EXPECT_EQ(record->Object.Direction, 0);
  const std::vector<sPoint> splay = LinePoints(record->SplayLineList);
  ASSERT_EQ(splay.size(), 2u);
  EXPECT_LT(Gap(splay[0], record->Subject.Point), 1e-9 * m_);
  EXPECT_LT(Gap(splay[1], middle), 1e-9 * m_);
  EXPECT_GT(Gap(record->Subject.Point, middle), 1 * m_) << "the subject is placed by its own rule";
}

TEST_F(SightLinesTest, AFailedCalculationLeavesTheCurrentRecordEmptyAndNotCalculated) {
  ASSERT_TRUE(MakeJunction());
  junction_->Flags2 |= kJunctionSightLinesDrawn;
  // Not available, and a crossing type on an arm without a crossing.
  for (int32_t type : {3, 10}) {
    DesignStandard_Visibility* s = Standard(type);
    CorvaldVisibility* record = Record(s, kNorth);
    record->Flags |= kVisibilityCurrent | kVisibilityCalculated;
    EXPECT_EQ(CalculateJunctionVisibility(junction_.get(), 0), 1);
    EXPECT_NE(record->FailureMessage, 0) << type;
    EXPECT_EQ(record->Flags & kVisibilityCalculated, 0) << type;
    EXPECT_EQ(Count(record->SplayLineList), 0) << type;
    EXPECT_EQ(Count(record->VisibilityAreaList), 0) << type;
    s->Flags = 0;
  }
}

// The previous entry's line of sight leaves its object facing 0 and shows it
// as a circle only when the rule asks for one.
TEST_F(SightLinesTest, ThePreviousEntrysObjectFacesNoWayAndIsACircleOnlyWhenAsked) {
  ASSERT_TRUE(MakeJunction());
  for (int32_t symbol : {1, 2}) {
    SCOPED_TRACE(symbol);
    DesignStandard_Visibility* s = Standard(15, u"Previous entry");
    s->Object.Symbol = symbol;
    CorvaldVisibility* record = Record(s, kNorth);
    record->Object.Direction = 1;
    ASSERT_TRUE(Run(record, s, kNorth)) << record->FailureMessage;
    EXPECT_EQ(record->Object.Direction, 0);
    EXPECT_EQ(record->Object.Symbol, symbol == 1 ? 1 : 0);
  }
}

// A sight distance longer than the ring at the subject's radius: the ring
// itself is the clear area, round the outside edge from one end to the
// other 0.0005 rad apart the long way, so that it reaches across the whole
// ring (54 m), and the object stands on the subject.
void ExpectTheWholeRing(const CorvaldVisibility* record, const sPoint& c, double m) {
  ASSERT_EQ(Count(record->VisibilityAreaList), 1);
  const std::vector<sPoint> area = LinePoints(record->VisibilityAreaList);
  ASSERT_GE(area.size(), 4u);
  EXPECT_NEAR(Gap(area.front(), c), 27 * m, 1e-6 * m);
  size_t inner = 0;
  while (inner < area.size() && Gap(area[inner], c) > 20 * m) ++inner;
  ASSERT_GT(inner, 1u);
  ASSERT_LT(inner, area.size());
  EXPECT_NEAR(std::fabs(NormalisedAngle(Bearing(c, area.front()) - Bearing(c, area[inner - 1]))), 0.0005, 1e-9);
  double across = 0;
  for (const sPoint& p : area) across = std::max(across, Gap(p, area.front()));
  EXPECT_NEAR(across, 54 * m, 0.01 * m);
  EXPECT_LT(Gap(record->Object.Point, record->Subject.Point), 1e-9 * m);
}

TEST_F(SightLinesTest, TheWholeRingIsTheAreaWhenTheDistanceGoesRoundIt) {
  ASSERT_TRUE(MakeJunction());
  DesignStandard_Visibility* s = Standard(2);
  s->DistanceMethod = 0;
  s->FixedDistance = 400000000;  // 400 m, more than the ring
  CorvaldVisibility* record = Record(s, 0);
  ASSERT_TRUE(Run(record, s, 0));
  ExpectTheWholeRing(record, junction_->Location, m_);
  // One lane, lateral method 6: the subject at the inner edge plus e.
  s->Subject.LateralMethod = 6;
  s->Subject.LateralOffset = 1000000;
  AsRoundabout(junction_.get())->CirculatoryLanes = 1;
  ASSERT_TRUE(Run(Record(s, 0), s, 0));
  EXPECT_NEAR(Gap(record->Subject.Point, junction_->Location), 18 * m_, 1e-6 * m_);
}

TEST_F(SightLinesTest, TheWholeRingIsTheAreaWhenDrivingOnTheLeftToo) {
  ASSERT_TRUE(MakeJunction(true));
  DesignStandard_Visibility* s = Standard(2);
  s->DistanceMethod = 0;
  s->FixedDistance = 400000000;
  CorvaldVisibility* record = Record(s, 0);
  ASSERT_TRUE(Run(record, s, 0));
  ExpectTheWholeRing(record, junction_->Location, m_);
}

TEST_F(SightLinesTest, TheRingSubjectStandsAtTheRadiusOfItsLateralMethod) {
  ASSERT_TRUE(MakeJunction());
  const sPoint& c = junction_->Location;
  // Island 15 m, apron 2 m: the carriageway runs from 17 m to 27 m in two
  // 5 m lanes. The subject's offset is an angle: 30 degrees back from the
  // quarter turn puts it at 60 degrees; the object lies 20 m further round.
  struct {
    int32_t position, lateral, lane;
    double e;       // metres
    int32_t symbol;
    double radius;  // metres
    double direction;  // radians, for a subject at that radius
  } cases[] = {
      {21, 0, 1, 0, 1, 22, 150 * kPi / 180},      // half way across
      {22, 0, 2, 0, 1, 24.5, 150 * kPi / 180},    // the middle of lane 2
      {21, 2, 1, 1, 1, 21, 150 * kPi / 180},      // lane 1's outer edge less e
      {21, 5, 2, 1, 1, 26, 150 * kPi / 180},      // lane 2's outer edge less e
      {21, 3, 1, 1, 1, 26, 150 * kPi / 180},      // the outside edge less e
      {21, 4, 1, 1, 1, 18, 150 * kPi / 180},      // the inside edge plus e
      {21, 6, 2, 1, 1, 23, 150 * kPi / 180},      // lane 2's inner edge plus e
      {21, 6, 1, 1, 1, 18, 150 * kPi / 180},      // lane 1's inner edge plus e
      {21, 0, 1, 0, 3, 22, 150 * kPi / 180 - 5.0 / 22},  // a vehicle turns in by 5 m over its radius
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << "lateral " << k.lateral << " lane " << k.lane << " symbol " << k.symbol);
    DesignStandard_Visibility* s = Standard(2, u"Ring");
    s->DistanceMethod = 0;
    s->FixedDistance = 20000000;
    s->Subject = VisibilityLocationRule{k.position, k.lateral, 0, k.lane, static_cast<int32_t>(k.e * 1000000),
                                        static_cast<int32_t>(std::lround(30 * 1000000 / m_)), 0, 0, 0, 0, k.symbol};
    CorvaldVisibility* record = Record(s, 0);
    ASSERT_TRUE(Run(record, s, 0)) << record->FailureMessage;
    EXPECT_EQ(s->Subject.LongitudalMethod, 12);
    const double t = k.radius * m_;
    const double beta = kPi / 3;
    const sPoint subject{c.x + t * std::cos(beta), c.y + t * std::sin(beta), 0};
    const double round = beta + 20.0 / k.radius;
    const sPoint object{c.x + t * std::cos(round), c.y + t * std::sin(round), 0};
    EXPECT_LT(Gap(record->Subject.Point, subject), 1e-6 * m_);
    EXPECT_LT(Gap(record->Object.Point, object), 1e-6 * m_);
    EXPECT_NEAR(record->Subject.Direction, k.direction, 1e-9);
    EXPECT_NEAR(record->Object.Direction, k.direction, 1e-9);
    // The sight line runs on to the outside edge, where the chord leaves it.
    const std::vector<sPoint> splay = LinePoints(record->SplayLineList);
    ASSERT_EQ(splay.size(), 3u);
    const double leaves = beta + 10.0 / k.radius + std::acos(k.radius * std::cos(10.0 / k.radius) / 27);
    EXPECT_LT(Gap(splay[2], sPoint{c.x + 27 * m_ * std::cos(leaves), c.y + 27 * m_ * std::sin(leaves), 0}),
              1e-6 * m_);
    s->Flags = 0;
  }
}

TEST_F(SightLinesTest, AForwardRingSightLineLeavesTheObjectCircleAChordOfTheDistance) {
  ASSERT_TRUE(MakeJunction());
  const sPoint& c = junction_->Location;
  // The object circle is the carriageway's middle, 22 m; 20 m round it is
  // an angle of 20/22, so the sight line passes 22 cos(10/22) from the centre.
  DesignStandard_Visibility* s = Standard(4);
  s->Object.PositionMethod = 23;
  s->Subject.LongitudalOffset = 15000000;
  s->DistanceMethod = 0;
  s->FixedDistance = 20000000;
  CorvaldVisibility* record = Record(s, kNorth);
  ASSERT_TRUE(Run(record, s, kNorth)) << record->FailureMessage;
  const sPoint& subject = record->Subject.Point;
  auto passes = [&](const std::vector<sPoint>& line) {
    const sPoint& a = line.front();
    const sPoint& b = line.back();
    return std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / Gap(a, b);
  };
  ASSERT_EQ(Count(record->SplayLineList), 3);
  // The object is where the subject's view touches the object circle.
  EXPECT_NEAR(Gap(record->Object.Point, c), 22 * m_, 1e-6 * m_);
  EXPECT_NEAR(passes({subject, record->Object.Point}), 22 * m_, 1e-6 * m_);
  // The view that touches the kerb circle, 27.5 m.
  EXPECT_NEAR(passes(LinePoints(record->SplayLineList, 1)), 27.5 * m_, 1e-6 * m_);
  EXPECT_NEAR(Gap(LinePoints(record->SplayLineList, 1).back(), c), 27.5 * m_, 1e-6 * m_);
  // The line that leaves the object circle a chord of 20 m round.
  EXPECT_NEAR(passes(LinePoints(record->SplayLineList, 2)), 22 * std::cos(10.0 / 22) * m_, 1e-6 * m_);
  EXPECT_NEAR(Gap(LinePoints(record->SplayLineList, 2).back(), c), 27.5 * m_, 1e-6 * m_);
}

TEST_F(SightLinesTest, CirculatoryTypesOnApproachTakeHalfTheKerbCircleWithoutADistance) {
  ASSERT_TRUE(MakeJunction());
  for (int32_t type : {4, 5}) {
    DesignStandard_Visibility* s = Standard(type);
    s->Object.PositionMethod = 23;
    s->Subject.LongitudalOffset = 15000000;
    s->DistanceMethod = 0;
    s->FixedDistance = 0;
    CorvaldVisibility* record = Record(s, kNorth);
    ASSERT_TRUE(Run(record, s, kNorth)) << type;
    const double K = (27 + 0.5) * m_;
    EXPECT_NE(sCharString(record->Notes).find(u"Distance " + std::u16string(u"86.39")), std::u16string::npos)
        << type << " " << std::string(sCharString(record->Notes).begin(), sCharString(record->Notes).end());
    (void)K;
  }
}

TEST_F(SightLinesTest, PreviousArmTypesNeedAPreviousArmAndAModestAngle) {
  ASSERT_TRUE(MakeJunction());
  // One usable arm: the previous arm is the arm itself.
  for (int32_t id : {kEast, kWest, kSouth}) ArmById(id)->Flags |= kArmNoEntry;
  for (int32_t type : {8, 18}) {
    DesignStandard_Visibility* s = Standard(type);
    CorvaldVisibility* record = Record(s, kNorth);
    EXPECT_FALSE(Run(record, s, kNorth)) << type;
    EXPECT_EQ(record->FailureMessage, vf::kPreviousArmMissing) << type;
  }
  // Two arms half a turn apart: too wide for the previous-entry types.
  ArmById(kSouth)->Flags &= ~kArmNoEntry;
  for (int32_t type : {14, 15}) {
    DesignStandard_Visibility* s = Standard(type);
    CorvaldVisibility* record = Record(s, kNorth);
    EXPECT_FALSE(Run(record, s, kNorth)) << type;
    EXPECT_EQ(record->FailureMessage, vf::kAngleTooLarge) << type;
    EXPECT_EQ(Count(record->SplayLineList), 0);
  }
}

TEST_F(SightLinesTest, BackwardFastestLinePrefersTheHeadUpPaths) {
  ASSERT_TRUE(MakeJunction());
  DesignStandard_Visibility* s = Standard(8);
  JunctionArm* arm = ArmById(kNorth);
  JunctionArm* previous = GetPreviousArm(junction_.get(), arm, kSightLineArmMask);
  ASSERT_TRUE(previous && previous != arm);
  // The fastest line of an arm to an exit, pointed at by a head-up path.
  auto toExit = [&](JunctionArm* from, int32_t exitArmId) -> JunctionArmFastestLineMinRadius* {
    for (JunctionArmFastestLineMinRadius& line : from->FastestLines)
      if (sPLine::IsALine(&line.Path) && junction_->ArmTable[line.ExitArm].Arm == ArmById(exitArmId)) return &line;
    return nullptr;
  };
  auto point = [&](JunctionArmPathRadius& path, const JunctionArmFastestLineMinRadius* line) {
    path.Active = 1;
    path.Point = sPLine::GetVertex(&line->Path, sPLine::Vertexes(&line->Path) / 2)->Point;
  };
  for (JunctionArm* a : {arm, previous})
    for (JunctionArmPathRadius& path : a->HUDValues.Paths) path.Active = 0;
  // The fastest lines themselves do not cross: north's first exit and the
  // east arm's.
  CorvaldVisibility* record = Record(s, kNorth);
  EXPECT_FALSE(Run(record, s, kNorth));
  EXPECT_EQ(record->FailureMessage, vf::kIntersectionMissing);
  // Through lines behind path 4 cross; path 2 names another line and wins.
  JunctionArmFastestLineMinRadius* ownThrough = toExit(arm, kSouth);
  JunctionArmFastestLineMinRadius* west = toExit(previous, kWest);
  JunctionArmFastestLineMinRadius* south = toExit(previous, kSouth);
  ASSERT_TRUE(ownThrough && west && south);
  point(arm->HUDValues.Paths[4], ownThrough);
  point(previous->HUDValues.Paths[4], west);
  record = Record(s, kNorth);
  ASSERT_TRUE(Run(record, s, kNorth)) << record->FailureMessage;
  const std::u16string viaFour = sCharString(record->Notes);
  EXPECT_NE(viaFour.find(u"Speed " + Fixed(west->MaxSpeedAtMinRadius * 3.6)), std::u16string::npos)
      << std::string(viaFour.begin(), viaFour.end());
  point(previous->HUDValues.Paths[2], south);
  record = Record(s, kNorth);
  const bool viaTwo = Run(record, s, kNorth);
  const std::u16string notes = sCharString(record->Notes);
  if (viaTwo)
    EXPECT_NE(notes.find(u"Speed " + Fixed(south->MaxSpeedAtMinRadius * 3.6)), std::u16string::npos);
  else
    EXPECT_EQ(record->FailureMessage, vf::kIntersectionMissing);
  // Three sight lines: the triangle, and each path round the crossing.
  record = Record(s, kNorth);
  previous->HUDValues.Paths[2].Active = 0;
  ASSERT_TRUE(Run(record, s, kNorth));
  EXPECT_EQ(Count(record->SplayLineList), 3);
  EXPECT_EQ(LinePoints(record->SplayLineList).size(), 4u);
  EXPECT_EQ(Count(record->VisibilityAreaList), 1);
}

TEST_F(SightLinesTest, MinimumBackwardFastestLineWithoutACrossingHasOnlyTheSightLine) {
  ASSERT_TRUE(MakeJunction());
  DesignStandard_Visibility* s = Standard(18);
  // Paths that cannot cross: the previous arm's path moved far away.
  JunctionArm* previous = nullptr;
  for (int32_t i = 0; i < kJunctionMaxArms; ++i)
    if (junction_->ArmTable[i].Arm == ArmById(kNorth)) previous = junction_->ArmTable[(i + 3) % 4].Arm;
  ASSERT_TRUE(previous);
  const double far = 1000 * m_;
  for (JunctionArmFastestLineMinRadius& line : previous->FastestLines)
    for (sPLineVertex* v = line.Path.FirstVertex; v; v = v->Next) v->x += far;
  for (sPLineVertex* v = previous->Entry.CalculatedLines.YieldLine.FirstVertex; v; v = v->Next) v->x += far;
  CorvaldVisibility* record = Record(s, kNorth);
  ASSERT_TRUE(Run(record, s, kNorth));
  EXPECT_EQ(Count(record->SplayLineList), 1);
  EXPECT_EQ(LinePoints(record->SplayLineList).size(), 2u);
  EXPECT_EQ(Count(record->VisibilityAreaList), 0);
}

TEST_F(SightLinesTest, LeftHandTrafficMirrorsTheSightLines) {
  std::vector<std::vector<sPoint>> sides;
  for (bool mirrored : {false, true}) {
    ASSERT_TRUE(MakeJunction(mirrored));
    std::vector<sPoint> points;
    for (int32_t type : {1, 2, 4}) {
      DesignStandard_Visibility* s = Standard(type);
      if (type == 4) {
        s->Object.PositionMethod = 23;
        s->Subject.LongitudalOffset = 15000000;
      }
      CorvaldVisibility* record = Record(s, type == 2 ? 0 : kNorth);
      ASSERT_TRUE(Run(record, s, type == 2 ? 0 : kNorth)) << type;
      // The circulatory subject stands at the drawing's base angle on either
      // side; its sight line turns the other way round.
      auto put = [&](const sPoint& p) { points.push_back(type == 2 && mirrored ? sPoint{-p.x, -p.y, 0} : p); };
      put(record->Subject.Point);
      put(record->Object.Point);
      for (const sPoint& p : LinePoints(record->SplayLineList)) put(p);
    }
    sides.push_back(points);
    DropVisibilityStandardList(&standard_->VisibilityList);
    ReleaseEquationDataList(&standard_->EquationDataList, true);
    junction_.reset();
    standard_.reset();
  }
  ASSERT_EQ(sides[0].size(), sides[1].size());
  for (size_t i = 0; i < sides[0].size(); ++i) EXPECT_LT(Gap(Mirror(sides[0][i]), sides[1][i]), 1e-6 * m_) << i;
}

// ---------------------------------------------------------------------------
// The driver

TEST_F(SightLinesTest, TheDriverMakesARecordPerUsableArmAndCalculatesOnlyActiveOnes) {
  ASSERT_TRUE(MakeJunction());
  DropVisibilityList(&junction_->HostData.Visibilities);
  DesignStandard_Visibility* s = Standard(1);
  Standard(1, u"Disabled")->Flags = 0;
  EXPECT_EQ(CalculateJunctionVisibility(junction_.get(), 0), 1);
  EXPECT_EQ(Count(junction_->HostData.Visibilities), 4);
  for (void* item = junction_->HostData.Visibilities.Head; item; item = HeaderOf(item)->Next) {
    auto* record = static_cast<CorvaldVisibility*>(item);
    EXPECT_EQ(record->Standard, s);
    EXPECT_EQ(Count(record->SplayLineList), 0);
  }
  // The active record gets its lines.
  CorvaldVisibility* north = Record(s, kNorth);
  north->Flags |= kVisibilityCurrent;
  EXPECT_EQ(CalculateJunctionVisibility(junction_.get(), 0), 1);
  EXPECT_EQ(Count(north->SplayLineList), 1);
  // A pending suppress: nothing calculated, the word cleared.
  ReleaseVisibilityLines(&north->SplayLineList);
  junction_->HostData.VisibilityOptionFlags = kVisibilitySuppressNext | 0x8;
  EXPECT_EQ(CalculateVisibility(junction_.get()), 1);
  EXPECT_EQ(junction_->HostData.VisibilityOptionFlags, 0);
  EXPECT_EQ(Count(north->SplayLineList), 0);
  // A no-entry arm gets no new record; its old one stays until the arm goes.
  ArmById(kWest)->Flags |= kArmNoEntry;
  CorvaldVisibility* west = Record(s, kWest);
  west->Flags |= kVisibilityCurrent;
  EXPECT_EQ(CalculateJunctionVisibility(junction_.get(), 0), 1);
  EXPECT_EQ(Count(junction_->HostData.Visibilities), 4);
  EXPECT_EQ(Count(west->SplayLineList), 0);
  EXPECT_EQ(DropArmVisibility(junction_.get(), ArmById(kWest)), 1);
  EXPECT_EQ(Count(junction_->HostData.Visibilities), 3);
  EXPECT_EQ(DropArmVisibility(junction_.get(), nullptr), -1);
  // Without a design standard nothing is touched.
  JunctionStandard* design = junction_->Standard;
  junction_->Standard = nullptr;
  EXPECT_EQ(CalculateJunctionVisibility(junction_.get(), 0), 1);
  EXPECT_EQ(CalculateVisibility(junction_.get()), 1);
  EXPECT_EQ(Count(north->SplayLineList), 1);
  junction_->Standard = design;
  EXPECT_EQ(CalculateJunctionVisibility(nullptr, 0), -1);
}

// The first arm of the arm table, in table order, that has none of the
// masked flags; an empty entry is passed over.
TEST_F(SightLinesTest, TheFirstUsableArmIsTheFirstInTableOrderWithoutTheMaskedFlags) {
  ASSERT_TRUE(MakeJunction());
  JunctionArmTableEntry* table = junction_->ArmTable;
  JunctionArm* first = table[0].Arm;
  JunctionArm* second = table[1].Arm;
  JunctionArm* third = table[2].Arm;
  ASSERT_TRUE(first && second && third);
  EXPECT_EQ(GetFirstUsableArm(junction_.get(), kSightLineArmMask), first);
  first->Flags |= kArmNoEntry;
  EXPECT_EQ(GetFirstUsableArm(junction_.get(), kSightLineArmMask), second);
  // Bits outside the mask do not count.
  EXPECT_EQ(GetFirstUsableArm(junction_.get(), 0x1), first);
  table[1].Arm = nullptr;
  EXPECT_EQ(GetFirstUsableArm(junction_.get(), kSightLineArmMask), third);
  table[1].Arm = second;
  first->Flags &= ~kArmNoEntry;
  EXPECT_EQ(GetFirstUsableArm(nullptr, kSightLineArmMask), nullptr);
}

TEST_F(SightLinesTest, RelinkFillsWhatIsMissingAndRemovesNothing) {
  ASSERT_TRUE(MakeJunction());
  DropVisibilityList(&junction_->HostData.Visibilities);
  DesignStandard_Visibility* s = Standard(1);
  CorvaldVisibility* record = Record(s, kNorth);
  CorvaldVisibility* orphan = Record(s, kSouth);
  record->OwnerObject = nullptr;
  record->Arm = nullptr;
  record->Standard = nullptr;
  record->LengthUnit = 0;
  orphan->Arm = nullptr;
  orphan->ArmIndex = 12;
  orphan->Standard = nullptr;
  orphan->StandardID = 999;
  EXPECT_EQ(ValidateVisibilityPointers(junction_.get()), 1);
  EXPECT_EQ(record->OwnerObject, junction_.get());
  EXPECT_EQ(record->Arm, ArmById(kNorth));
  EXPECT_EQ(record->Standard, s);
  EXPECT_EQ(record->LengthUnit, CorvaldCadEntity::_1mm(junction_.get()));
  EXPECT_EQ(orphan->Arm, nullptr);
  EXPECT_EQ(orphan->Standard, nullptr);
  EXPECT_EQ(Count(junction_->HostData.Visibilities), 2);
  EXPECT_EQ(ValidateJunctionVisibility(nullptr), -1);
}

TEST_F(SightLinesTest, FindVisibilityStandardMatchesIdAndKindAndStopsAtASelfLink) {
  ASSERT_TRUE(MakeJunction());
  DesignStandard_Visibility* a = Standard(1, u"A", 5);
  DesignStandard_Visibility* b = Standard(1, u"B", 6);
  DesignStandard_Visibility* found = nullptr;
  EXPECT_EQ(FindVisibilityStandard(6, 0, &standard_->VisibilityList, &found), 1);
  EXPECT_EQ(found, b);
  EXPECT_EQ(FindVisibilityStandard(6, kStructIdDesignStandardVisibility, &standard_->VisibilityList, &found), -1);
  // A list whose first record links to itself ends there.
  void* next = HeaderOf(a)->Next;
  HeaderOf(a)->Next = a;
  found = nullptr;
  EXPECT_EQ(FindVisibilityStandard(6, 0, &standard_->VisibilityList, &found), -1);
  EXPECT_EQ(found, nullptr);
  HeaderOf(a)->Next = next;
}

// ---------------------------------------------------------------------------
// Grips and transform

TEST_F(SightLinesTest, OnlyACirculatorySubjectMovesAndKeepsOneOwnCopy) {
  ASSERT_TRUE(MakeJunction());
  DesignStandard_Visibility* approach = Standard(1);
  DesignStandard_Visibility* ring = Standard(2, u"Ring");
  CorvaldVisibility* one = Record(approach, kNorth);
  ASSERT_TRUE(Run(one, approach, kNorth));
  const sPoint before = one->Subject.Point;
  DwgEntityGrip grip{};
  grip.Type = kVisibilitySubjectGrip;
  grip.Number = one->ID;
  const sPoint moved{5 * m_, 20 * m_, 0};
  EXPECT_EQ(ProcessVisibilityGrip(junction_.get(), &grip, &moved), -1);
  EXPECT_EQ(one->OwnStandard, nullptr);
  EXPECT_EQ(one->Subject.Point.x, before.x);
  // Object grips are refused.
  grip.Type = kVisibilityObjectGrip;
  EXPECT_EQ(ProcessVisibilityGrip(junction_.get(), &grip, &moved), -1);

  CorvaldVisibility* two = Record(ring, 0);
  ASSERT_TRUE(Run(two, ring, 0));
  grip.Type = kVisibilitySubjectGrip;
  grip.Number = two->ID;
  const sPoint first{0, 22 * m_, 0}, second{-22 * m_, 0, 0};
  // The subject moves, yet the answer is -1: the sight line was
  // recalculated on its own and the junction's geometry is as it was.
  EXPECT_EQ(ProcessVisibilityGrip(junction_.get(), &grip, &first), -1);
  DesignStandard_Visibility* copy = two->OwnStandard;
  ASSERT_TRUE(copy);
  // Moved as a grip of the roundabout, the junction is not recalculated.
  junction_->RecalculationState = 0x5;
  const int32_t arcady = AsRoundabout(junction_.get())->ArcadyFlags;
  EXPECT_EQ(ProcessJunctionGripEvent(junction_.get(), &grip, &second), -1);
  EXPECT_EQ(junction_->RecalculationState, 0x5);
  EXPECT_EQ(AsRoundabout(junction_.get())->ArcadyFlags, arcady);
  EXPECT_EQ(two->OwnStandard, copy);
  EXPECT_EQ(copy->Subject.LongitudalMethod, 12);
  // The subject stands on the bearing of the second point.
  EXPECT_NEAR(NormalisedAngle(Bearing(junction_->Location, two->Subject.Point) - kPi), 0, 1e-3);
  EXPECT_EQ(ring->Subject.LongitudalOffset, 0);
  EXPECT_NE(sCharString(two->Notes).find(u"(Modified)"), std::u16string::npos);
  EXPECT_EQ(Count(standard_->VisibilityList), 2);
}

TEST_F(SightLinesTest, ASubjectMovedAtATinyScaleKeepsItsOffsetWithinRange) {
  ASSERT_TRUE(MakeJunction());
  DesignStandard_Visibility* ring = Standard(2, u"Ring");
  CorvaldVisibility* record = Record(ring, 0);
  ASSERT_TRUE(Run(record, ring, 0));
  // Degrees over a scale this small leave the stored integer's range.
  junction_->HostData.DBUToDUFactorDistance = 1e-12;
  DwgEntityGrip grip{};
  grip.Type = kVisibilitySubjectGrip;
  grip.Number = record->ID;
  const sPoint point{0, -22 * m_, 0};
  EXPECT_EQ(MoveVisibilitySubject(junction_.get(), &grip, &point), 1);
  ASSERT_TRUE(record->OwnStandard);
  EXPECT_EQ(record->OwnStandard->Subject.LongitudalOffset, std::numeric_limits<int32_t>::max());
  // West is -90 degrees: below the stored integer's range.
  const sPoint west{-22 * m_, 0, 0};
  EXPECT_EQ(MoveVisibilitySubject(junction_.get(), &grip, &west), 1);
  EXPECT_EQ(record->OwnStandard->Subject.LongitudalOffset, std::numeric_limits<int32_t>::min());
}

TEST_F(SightLinesTest, CurrentCalculatedRecordsOfferTheirGrips) {
  ASSERT_TRUE(MakeJunction());
  DesignStandard_Visibility* s = Standard(1);
  CorvaldVisibility* record = Record(s, kNorth);
  ASSERT_TRUE(Run(record, s, kNorth));
  record->Object.Grip = record->Object.Point;
  record->Object.GripSet = 1;
  StyleAttrib* element = GetReportStyleAttrib(drawing_->Settings(), junction_.get(), 21004);
  ASSERT_TRUE(element);
  element->Flags |= 0x1;
  DwgEntityGripList grips{};
  auto count = [&]() {
    ReleaseDwgEntityGripList(&grips);
    EXPECT_EQ(DrawVisibilityGrips(junction_.get(), &grips), 1);
    return Count(grips.Grips);
  };
  EXPECT_EQ(count(), 0);  // not current
  record->Flags |= kVisibilityCurrent | kVisibilityCalculated;
  ASSERT_EQ(count(), 2);
  const auto* subject = static_cast<const DwgEntityGrip*>(grips.Grips.Head);
  EXPECT_EQ(subject->Type, kVisibilitySubjectGrip);
  EXPECT_EQ(subject->Number, record->ID);
  EXPECT_EQ(subject->GripCode, 1);
  EXPECT_EQ(sCharString(subject->TipText), sCharString(record->Notes));
  EXPECT_EQ(static_cast<const DwgEntityGrip*>(HeaderOf(subject)->Next)->Type, kVisibilityObjectGrip);
  element->Flags &= ~0x1;
  EXPECT_EQ(count(), 0);
  ReleaseDwgEntityGripList(&grips);
  EXPECT_EQ(DrawVisibilityGrips(nullptr, &grips), -1);
}

TEST_F(SightLinesTest, TransformMovesPointsGripsDirectionsAndLines) {
  ASSERT_TRUE(MakeJunction());
  DesignStandard_Visibility* s = Standard(1);
  CorvaldVisibility* record = Record(s, kNorth);
  ASSERT_TRUE(Run(record, s, kNorth));
  const VisibilityLocation subject = record->Subject;
  const std::vector<sPoint> area = LinePoints(record->VisibilityAreaList);
  // 90 degrees about the origin, then (12 m, -5 m) along.
  sMatrix matrix;
  MatrixInit(&matrix);
  const double values[16] = {0, -1, 0, 12 * m_, 1, 0, 0, -5 * m_, 0, 0, 1, 0, 0, 0, 0, 1};
  MatrixLoad(&matrix, values);
  TransformVisibility(junction_.get(), &matrix);
  auto map = [&](const sPoint& p) { return sPoint{-p.y + 12 * m_, p.x - 5 * m_, 0}; };
  EXPECT_LT(Gap(record->Subject.Point, map(subject.Point)), 1e-6 * m_);
  EXPECT_LT(Gap(record->Subject.Grip, map(subject.Grip)), 1e-6 * m_);
  EXPECT_NEAR(NormalisedAngle(record->Subject.Direction - subject.Direction - kPi / 2), 0, 1e-9);
  const std::vector<sPoint> moved = LinePoints(record->VisibilityAreaList);
  ASSERT_EQ(moved.size(), area.size());
  for (size_t i = 0; i < area.size(); ++i) EXPECT_LT(Gap(moved[i], map(area[i])), 1e-6 * m_) << i;
}

// Each speed method reads its own source: the fixed speed, the arm's own
// speed and entry speed limit (metres per second), and the fastest paths 1 to
// 5 of the arm's display values (km/h here) for methods 3, 4, 6, 7 and 8.
// An unknown method has no speed; with the fixed distance it still gets 1.
TEST_F(SightLinesTest, EachSpeedMethodReadsItsOwnSource) {
  ASSERT_TRUE(MakeJunction());
  DesignStandard_Visibility* s = Standard(1);
  JunctionArm* arm = ArmById(kEast);
  s->FixedSpeed = 7000000;
  s->DistanceMethod = 1;
  arm->VisibilitySpeed = 11;
  arm->Entry.SpeedLimit = 13;
  for (int32_t i = 0; i < 6; ++i) {
    arm->HUDValues.Paths[i].Active = 1;
    arm->HUDValues.Paths[i].Speed = 20.0 + 10.0 * i;  // path i at 20 + 10 i km/h
  }
  auto kmh = [](double v) { return v / 3.6 * 1000000.0; };
  struct Case {
    int32_t Method;
    double Speed;
  };
  for (const Case& c : {Case{0, 7000000.0}, Case{1, 11000000.0}, Case{2, 13000000.0}, Case{3, kmh(30)},
                        Case{4, kmh(40)}, Case{5, kmh(35)}, Case{6, kmh(50)}, Case{7, kmh(60)}, Case{8, kmh(70)},
                        Case{9, 0.0}, Case{-2, 0.0}}) {
    s->SpeedMethod = c.Method;
    EXPECT_NEAR(GetVisibilitySpeed(junction_.get(), arm, s), c.Speed, 1e-6) << c.Method;
  }
  // Without an arm only the fixed speed is had.
  s->SpeedMethod = 4;
  EXPECT_EQ(GetVisibilitySpeed(junction_.get(), nullptr, s), 0.0);
  s->DistanceMethod = 0;
  s->SpeedMethod = 9;
  EXPECT_EQ(GetVisibilitySpeed(junction_.get(), arm, s), 1.0);
}

// A moved circulatory subject stores its bearing as an angle in degrees
// measured back from a quarter turn past the drawing's base angle (whole
// degrees), over the length scale, not wrapped into one turn (west is -90,
// not 270); and the lane it was
// dropped in, counted from 1. Island radius 15 m and apron 2 m put the
// inner lane between 17 and 22 m, the outer between 22 and 27 m.
TEST_F(SightLinesTest, AMovedCirculatorySubjectStoresItsAngleAndLane) {
  ASSERT_TRUE(MakeJunction());
  DesignStandard_Visibility* ring = Standard(2, u"Ring");
  CorvaldVisibility* record = Record(ring, 0);
  ASSERT_TRUE(Run(record, ring, 0));
  const double a = CorvaldCadEntity::LengthScale(junction_.get());
  const sPoint& c = junction_->Location;
  DwgEntityGrip grip{};
  grip.Type = kVisibilitySubjectGrip;
  grip.Number = record->ID;
  const int32_t base = drawing_->Settings()->AngleBase;
  struct Case {
    const char* Name;
    int32_t AngleBase;      // thousandths of a degree
    double Bearing, Radius;  // degrees, metres
    double Degrees;          // stored x scale
    int32_t Lane;
  };
  // -(bearing - (base + 90)) as it stands.
  for (const Case& k : {Case{"west, outer lane", 0, 180, 24.5, -90, 2}, Case{"north, inner lane", 0, 90, 19.5, 0, 1},
                        Case{"west with a base of 30.5 degrees", 30500, 180, 19.5, -60, 1},
                        Case{"south-east", 0, -45, 24.5, 135, 2}}) {
    SCOPED_TRACE(k.Name);
    drawing_->Settings()->AngleBase = k.AngleBase;
    const double t = k.Bearing * kPi / 180;
    const sPoint p{c.x + k.Radius * m_ * std::cos(t), c.y + k.Radius * m_ * std::sin(t), 0};
    ASSERT_EQ(MoveVisibilitySubject(junction_.get(), &grip, &p), 1);
    ASSERT_TRUE(record->OwnStandard);
    // Truncated: within one stored unit of the value.
    EXPECT_NEAR(record->OwnStandard->Subject.LongitudalOffset, k.Degrees / a, 1.0 + 1e-9 * std::fabs(k.Degrees / a));
    EXPECT_EQ(record->OwnStandard->Subject.LaneNumber, k.Lane);
  }
  drawing_->Settings()->AngleBase = base;
}

// ---------------------------------------------------------------------------
// Sight distances by table, the completion's flags

// At 50 km/h (13,888,889 um/s) a table through (0, 0) and (20, 40) m/s-um
// gives twice the input; a "Speed To Distance" table (12) and type 10 take
// the speed, 27,777.778 mm; the inscribed-diameter table (13) takes the
// roundabout's 2 x 27 m through (0, 0) and (100 m, 200 m), 108 m; any other
// type keeps the fixed 30 m.
TEST_F(SightLinesTest, DistanceTablesTakeTheSpeedOrTheInscribedDiameter) {
  ASSERT_TRUE(MakeJunction());
  DesignStandard_Visibility* s = Standard(1);
  s->FixedDistance = 30000000;
  s->DistanceMethod = 2;
  const double mm = CorvaldCadEntity::_1mm(junction_.get());
  struct Case {
    int32_t Type;
    double Millimetres;
  };
  for (const Case& c : {Case{10, 27777.778}, Case{12, 27777.778}, Case{11, 30000}, Case{13, 108000}}) {
    SCOPED_TRACE(c.Type);
    TableData* table = NewTableData(c.Type, 2, 2);
    ASSERT_TRUE(table);
    table->TableID = 600 + c.Type;
    double* cells = TableCells(table);
    cells[0] = cells[1] = 0;
    cells[2] = c.Type == 13 ? 100000000 : 20000000;
    cells[3] = 2 * cells[2];
    AddToLList(table, &standard_->TableDataList);
    s->TableID = table->TableID;
    EXPECT_NEAR(GetVisibilityDistance(junction_.get(), nullptr, kSpeed50, s), c.Millimetres * mm, 0.001 * mm);
  }
}

// The completion shows a record (0x2) only when the junction draws sight
// lines (Flags2 0x2) and the record's arm shows them (arm Flags2 0x4), or,
// for the junction-wide type 2, when the junction has 0x4 as well; the hatch
// bit 0x10 follows the standard whatever the record held.
TEST_F(SightLinesTest, TheCompletionShowsTheRecordOnlyWhereTheBrowsingAsked) {
  ASSERT_TRUE(MakeJunction());
  DesignStandard_Visibility* approach = Standard(1);
  DesignStandard_Visibility* ring = Standard(2, u"Ring");
  JunctionArm* north = ArmById(kNorth);
  struct Case {
    const char* Name;
    int32_t Type, JunctionFlags2, ArmFlags2, StandardFlags;
    bool Shown, Hatched;
  };
  for (const Case& c : {Case{"arm shown", 1, 0x2, 0x4, 0x1, true, false},
                        Case{"arm not shown", 1, 0x2, 0, 0x11, false, true},
                        Case{"junction draws none", 1, 0x4, 0x4, 0x11, false, true},
                        Case{"ring shown", 2, 0x6, 0, 0x1, true, false},
                        Case{"ring without 0x4", 2, 0x2, 0x4, 0x1, false, false},
                        Case{"ring without 0x2", 2, 0x4, 0x4, 0x11, false, true}}) {
    SCOPED_TRACE(c.Name);
    DesignStandard_Visibility* s = c.Type == 2 ? ring : approach;
    const int32_t armId = c.Type == 2 ? 0 : kNorth;
    junction_->Flags2 = c.JunctionFlags2;
    north->Flags2 = c.ArmFlags2;
    s->Flags = c.StandardFlags;
    CorvaldVisibility* record = Record(s, armId);
    record->Flags = kVisibilityCurrent | kVisibilityCalculated | kVisibilityHatchArea;
    ASSERT_TRUE(Run(record, s, armId));
    EXPECT_EQ((record->Flags & kVisibilityCalculated) != 0, c.Shown);
    EXPECT_EQ((record->Flags & kVisibilityHatchArea) != 0, c.Hatched);
    EXPECT_EQ(record->ArmIndex, c.Type == 2 ? -1 : kNorth);
  }
}

// ---------------------------------------------------------------------------
// Where each lateral method puts a point

// The north arm's entry (driving side 1): inner definition line at x = -1 m,
// the marking line of lane 1 at -4.5 m, the outer definition line at -8 m,
// lanes of 3.5 m, kerb offset 0.5 m. 120 m out from the yield line, beyond
// the far end of every line, a point keeps the offset of the lines' first
// vertex: the lane centre of lane 1 (-2.75) or of the outer lane (-6.25),
// the approach's centre (A x 3.5 / 2 from the inner line: -4.5), the inner
// line itself when the position method builds no path (-1), the outer line
// moved in by the lateral offset plus the kerb offset (1 + 0.5: -6.5), the
// inner line moved out by the lateral offset (-2); a method that cannot be
// used writes nothing.
TEST_F(SightLinesTest, EachLateralMethodPutsThePointAcrossTheApproach) {
  ASSERT_TRUE(MakeJunction());
  JunctionArm* arm = ArmById(kNorth);
  constexpr double kNothing = 999;
  struct Case {
    const char* Name;
    int32_t Position, Lateral, Lane;
    double X;  // metres
  };
  for (const Case& c : {Case{"lane 1", 21, 0, 1, -2.75}, Case{"last lane", 20, 0, 1, -6.25},
                        Case{"lane 2 of 2", 22, 0, 2, -6.25}, Case{"lane 5 is the last", 22, 0, 5, -6.25},
                        Case{"lane 0 is the first", 22, 0, 0, -2.75}, Case{"the approach", 23, 0, 1, -4.5},
                        Case{"no path: the inner line", 24, 0, 1, -1.0}, Case{"kerb offset", 21, 3, 1, -6.5},
                        Case{"kerb offset (20)", 21, 20, 1, -6.5}, Case{"from the inner line", 21, 4, 1, -2.0},
                        Case{"lane edge on two lanes", 21, 1, 1, kNothing}, Case{"method 5", 21, 5, 1, kNothing},
                        Case{"method 19", 21, 19, 1, kNothing}, Case{"method 22", 21, 22, 1, kNothing},
                        Case{"method -1", 21, -1, 1, kNothing}}) {
    SCOPED_TRACE(c.Name);
    const VisibilityLocationRule rule{c.Position, c.Lateral, 0, c.Lane, 1000000, 0, 0, 0, 0, 0, 1};
    sPoint p{123, 456, 0};
    double direction = 7;
    const bool placed = LocateVisibilityPoint(junction_.get(), arm, &rule, 120 * m_, &p, &direction);
    EXPECT_EQ(placed, c.X != kNothing);
    if (c.X == kNothing) {
      EXPECT_EQ(p.x, 123);
      EXPECT_EQ(direction, 7);
    } else {
      EXPECT_NEAR(p.x, c.X * m_, 1e-6 * m_);
      EXPECT_NEAR(direction, 3 * kPi / 2, 1e-9);  // towards the junction, south
    }
  }
}

// A circle about the reference meets the inner line (x = -1) at y = 30 and
// y = 50; the side line runs from PointA through a point near (-1, 50). The
// crossing at y = 50 counts only when it lies beyond that line, away from
// the centre: the line a micrometre below it takes it, a micrometre above
// leaves only the fallback.
TEST_F(SightLinesTest, ACrossingCountsOnlyBeyondTheSideLine) {
  ASSERT_TRUE(MakeJunction());
  JunctionArm* arm = ArmById(kNorth);
  JunctionArmIntersectPoints& ip = arm->Entry.IntersectPoints;
  const sPoint a = ip.PointA;
  const sPoint outer = ip.YieldOuterETWIntersect;
  const VisibilityLocationRule rule{24, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
  const sPoint reference{-1 * m_, 40 * m_, 0};
  struct Case {
    double LineY;  // metres
    bool Placed;
  };
  for (const Case& c : {Case{50 - 1e-6, true}, Case{50 + 1e-6, false}}) {
    SCOPED_TRACE(c.LineY);
    // The far end of the side line, mirrored through PointA.
    ip.YieldOuterETWIntersect = sPoint{2 * a.x + 1 * m_, 2 * a.y - c.LineY * m_, 0};
    sPoint p{};
    double direction = 0;
    EXPECT_EQ(LocateVisibilityPoint(junction_.get(), arm, &rule, 10 * m_, &p, &direction, -1, &reference), c.Placed);
    const sPoint expected = c.Placed ? sPoint{-1 * m_, 50 * m_, 0} : MidPoint(ip.PointA, ip.PointB);
    EXPECT_LT(Gap(p, expected), 1e-6 * m_);
  }
  ip.YieldOuterETWIntersect = outer;
}

// Roundabout of the fixture: I = 17 m, lanes of 5 m. The lane number is
// held within 1..N; with one circulatory lane method 1 is the lane centre
// and method 2 the offset from the inner edge (method 3's row); a radius
// that would pass the centre is no place.
TEST_F(SightLinesTest, TheRingRuleHoldsTheLaneAndTurnsMethodsOnOneLane) {
  ASSERT_TRUE(MakeJunction());
  JunctionRoundabout* r = AsRoundabout(junction_.get());
  const int32_t lanes = r->CirculatoryLanes;
  constexpr double kRefused = -1;
  struct Case {
    const char* Name;
    int32_t Lanes, Position, Lateral, Lane, Override;
    double Offset, Radius;  // metres
  };
  for (const Case& c : {Case{"lane 5 of 2", 2, 22, 0, 5, -1, 0, 24.5}, Case{"lane 0", 2, 22, 0, 0, -1, 0, 19.5},
                        Case{"lane -3", 2, 22, 0, -3, -1, 0, 19.5}, Case{"one lane, method 1", 1, 22, 1, 1, -1, 1, 19.5},
                        Case{"one lane, method 2", 1, 22, 2, 1, -1, 1, 18},
                        Case{"one lane, the carriageway, method 1", 1, 23, 1, 1, -1, 1, 19.5},
                        Case{"override 0 over method 7", 2, 21, 7, 1, 0, 1, 19.5},
                        Case{"offset to the centre", 2, 21, 3, 1, -1, 22, 0},
                        Case{"offset past the centre", 2, 21, 3, 1, -1, 30, kRefused}}) {
    SCOPED_TRACE(c.Name);
    r->CirculatoryLanes = c.Lanes;
    const VisibilityLocationRule rule{c.Position, c.Lateral, 0, c.Lane, static_cast<int32_t>(c.Offset * 1000000), 0, 0, 0, 0, 0, 1};
    sPoint p{7, 7, 7};
    double direction = 5;
    const bool found = GetCirculatoryVisibilityRadius(junction_.get(), &rule, &p, &direction, c.Override);
    EXPECT_EQ(found, c.Radius != kRefused);
    if (found) {
      EXPECT_NEAR(p.x - junction_->Location.x, c.Radius * m_, 1e-6 * m_);
    }
  }
  r->CirculatoryLanes = lanes;
}

// Along (0,0)-(10,0)-(10,3) m, 13 m long: a look exactly to either end is
// still on the path (the last segment's bearing ahead, the first's back),
// a step beyond gives the tangent where the point is.
TEST_F(SightLinesTest, PathDirectionAheadReachesEachEndAndNoFurther) {
  ASSERT_TRUE(MakeJunction());
  sPLine line;
  sPLine::Add(&line, 0, 0);
  sPLine::Add(&line, 10 * m_, 0);
  sPLine::Add(&line, 10 * m_, 3 * m_);
  const sPoint start{0, 0, 0}, end{10 * m_, 3 * m_, 0};
  const double k = CorvaldCadEntity::LengthScale(junction_.get()) / 3;  // 1 m a unit of k
  struct Case {
    double Metres;
    bool FromStart;
    double Bearing;
  };
  for (const Case& c : {Case{12.999, true, kPi / 2}, Case{13, true, kPi / 2}, Case{13.001, true, 0},
                        Case{-12.999, false, 0}, Case{-13, false, 0}, Case{-13.001, false, kPi / 2}}) {
    SCOPED_TRACE(c.Metres);
    EXPECT_NEAR(PathDirectionAhead(&line, c.Metres * k, c.FromStart ? &start : &end), c.Bearing, 1e-12);
  }
  sPLine::Drop(&line);
}

// ---------------------------------------------------------------------------
// The approach crossing and the stopping area

// Type 10 needs an entry crossing of type 1 to 98. Its area runs from the
// subject to the entry crossing's inner line, last then first vertex, and on
// over the exit crossing's first inner and outer vertices (5 points), or,
// without an exit crossing, to the entry crossing's first outer vertex (4);
// the third sight line ends at the exit crossing, else at the entry
// crossing's first inner vertex.
TEST_F(SightLinesTest, TheApproachCrossingTakesCrossingTypesOneTo98AndItsExitSide) {
  ASSERT_TRUE(MakeJunction());
  junction_->Flags2 |= kJunctionSightLinesDrawn;
  JunctionArm* east = ArmById(kEast);
  const JunctionArmCrossing& entry = east->Entry.Crossing;
  const JunctionArmCrossing& exit = east->Exit.Crossing;
  const int32_t entryType = entry.Type, exitType = exit.Type;
  struct Case {
    int32_t EntryType, ExitType;
    bool Built;
    size_t AreaPoints;
  };
  for (const Case& c : {Case{0, exitType, false, 0}, Case{1, exitType, true, 5}, Case{98, exitType, true, 5},
                        Case{99, exitType, false, 0}, Case{1, 0, true, 4}}) {
    SCOPED_TRACE(c.EntryType * 1000 + c.ExitType);
    east->Entry.Crossing.Type = c.EntryType;
    east->Exit.Crossing.Type = c.ExitType;
    DesignStandard_Visibility* s = Standard(10, u"Crossing");
    CorvaldVisibility* record = Record(s, kEast);
    EXPECT_EQ(Run(record, s, kEast), c.Built);
    EXPECT_EQ(record->FailureMessage, c.Built ? 0 : vf::kCrossingMissing);
    const std::vector<sPoint> area = LinePoints(record->VisibilityAreaList);
    ASSERT_EQ(area.size(), c.AreaPoints);
    if (!c.Built) continue;
    EXPECT_LT(Gap(area[0], record->Subject.Point), 1e-9 * m_);
    EXPECT_LT(Gap(area[1], entry.InnerLine.LastVertex->Point), 1e-9 * m_);
    EXPECT_LT(Gap(area[2], entry.InnerLine.FirstVertex->Point), 1e-9 * m_);
    const sPoint thirdEnd = c.ExitType ? exit.InnerLine.FirstVertex->Point : entry.InnerLine.FirstVertex->Point;
    EXPECT_LT(Gap(LinePoints(record->SplayLineList, 2).at(1), thirdEnd), 1e-9 * m_);
    if (c.ExitType) {
      EXPECT_LT(Gap(area[3], exit.InnerLine.FirstVertex->Point), 1e-9 * m_);
      EXPECT_LT(Gap(area[4], exit.OuterLine.FirstVertex->Point), 1e-9 * m_);
    } else {
      EXPECT_LT(Gap(area[3], entry.OuterLine.FirstVertex->Point), 1e-9 * m_);
    }
  }
  east->Entry.Crossing.Type = entryType;
  east->Exit.Crossing.Type = exitType;
}

// The stopping area follows the inner definition line from its vertex
// nearest the subject to its vertex nearest the object, or to its last
// vertex (PointA) when the object's lateral offset is not positive.
TEST_F(SightLinesTest, TheStoppingAreaEndsAtTheObjectOnlyForAPositiveOffset) {
  ASSERT_TRUE(MakeJunction());
  sPLine inner;
  ASSERT_EQ(GetInnerDefinitionLine(junction_.get(), ArmById(kNorth), 0, &inner), 1);
  const sPoint last = inner.LastVertex->Point;
  for (int32_t offset : {-1, 0, 1}) {
    SCOPED_TRACE(offset);
    DesignStandard_Visibility* s = Standard(1, u"Area");
    s->Object.LateralOffset = offset;
    s->Object.LongitudalOffset = 5000000;
    CorvaldVisibility* record = Record(s, kNorth);
    ASSERT_TRUE(Run(record, s, kNorth));
    const std::vector<sPoint> area = LinePoints(record->VisibilityAreaList);
    ASSERT_GE(area.size(), 4u);
    EXPECT_LT(Gap(area[area.size() - 2], record->Object.Point), 1e-9 * m_);
    EXPECT_LT(Gap(area.back(), record->Subject.Point), 1e-9 * m_);
    sPoint nearest = inner.FirstVertex->Point;
    for (const sPLineVertex* v = inner.FirstVertex; v; v = v->Next)
      if (Gap(v->Point, record->Object.Point) < Gap(nearest, record->Object.Point)) nearest = v->Point;
    EXPECT_LT(Gap(area[area.size() - 3], offset > 0 ? nearest : last), 1e-9 * m_);
    EXPECT_GT(Gap(nearest, last), 1 * m_);
  }
  sPLine::Drop(&inner);
}

// ---------------------------------------------------------------------------
// The driver's arms and its flags

// Records [arm id : standard] after a calculation with one approach
// standard and one stub: the ring record first, then each arm of the table
// in order; an arm meeting 0x1403 has none, other bits do not count, and an
// empty table entry ends the walk.
TEST_F(SightLinesTest, TheDriverSkipsTheMaskedArmsAndStopsAtAnEmptyEntry) {
  ASSERT_TRUE(MakeJunction());
  DesignStandard_Visibility* s = Standard(1, u"Approach", 1);
  Standard(16, u"No calculator", 2);
  Standard(3, u"Stub", 3);
  Standard(2, u"Ring", 4);
  Standard(2, u"Ring off", 5)->Flags = kVisibilityStandardHatch;
  auto made = [&] {
    std::string text;
    for (void* item = junction_->HostData.Visibilities.Head; item; item = HeaderOf(item)->Next) {
      const auto* record = static_cast<const CorvaldVisibility*>(item);
      text += "[" + std::to_string(record->ArmIndex) + ":" + std::to_string(record->StandardID) + "]";
    }
    return text;
  };
  JunctionArm* third = junction_->ArmTable[2].Arm;
  ASSERT_TRUE(third);
  ASSERT_EQ(third->ArmIndex, kWest);
  const std::string all = "[-1:4][1:1][1:3][2:1][2:3][3:1][3:3][4:1][4:3]";
  const std::string withoutWest = "[-1:4][1:1][1:3][2:1][2:3][4:1][4:3]";
  for (int32_t flag : {0x1, 0x2, 0x400, 0x1000, 0x800, 0x4, 0x200}) {
    SCOPED_TRACE(flag);
    DropVisibilityList(&junction_->HostData.Visibilities);
    third->Flags |= flag;
    EXPECT_EQ(CalculateJunctionVisibility(junction_.get(), 0), 1);
    third->Flags &= ~flag;
    EXPECT_EQ(made(), flag & kSightLineArmMask ? withoutWest : all);
  }
  DropVisibilityList(&junction_->HostData.Visibilities);
  JunctionArm* second = junction_->ArmTable[1].Arm;
  junction_->ArmTable[1].Arm = nullptr;
  EXPECT_EQ(CalculateJunctionVisibility(junction_.get(), 0), 1);
  junction_->ArmTable[1].Arm = second;
  EXPECT_EQ(made(), "[-1:4][1:1][1:3]");
  EXPECT_EQ(s->Type, 1);
}

// The pending word replaces the flags only when asked (0x10000) and is then
// cleared; flags given directly leave it alone.
TEST_F(SightLinesTest, ThePendingWordStandsInForTheFlagsOnlyWhenAsked) {
  ASSERT_TRUE(MakeJunction());
  Standard(1);
  struct Case {
    const char* Name;
    int32_t Flags, Pending;
    bool Calculated;
    int32_t PendingAfter;
  };
  for (const Case& c : {Case{"asked, nothing pending", 0x10001, 0, true, 0},
                        Case{"asked, other bits pending", 0x10000, 0x2, true, 0},
                        Case{"suppressed directly", 0x1, 0x11, false, 0x11}}) {
    SCOPED_TRACE(c.Name);
    DropVisibilityList(&junction_->HostData.Visibilities);
    junction_->HostData.VisibilityOptionFlags = c.Pending;
    EXPECT_EQ(CalculateJunctionVisibility(junction_.get(), c.Flags), 1);
    EXPECT_EQ(Count(junction_->HostData.Visibilities), c.Calculated ? 4 : 0);
    EXPECT_EQ(junction_->HostData.VisibilityOptionFlags, c.PendingAfter);
  }
}

// A vehicle subject (symbol 3) stores its angle less the 3 m it stands
// ahead of its grip: from radius 22 m to a bearing of 45 degrees, base 0,
// -(pi/4 + 3/22 - pi/2) in degrees over the scale. The lane is found within
// 100 mm of the island's edge (15 m + 2 m apron): 16.95 m is on the inner
// lane, 16.85 m is not on the carriageway and keeps the lane held.
TEST_F(SightLinesTest, AMovedVehicleSubjectAllowsForItsLengthAndTheLaneForTheTolerance) {
  ASSERT_TRUE(MakeJunction());
  DesignStandard_Visibility* ring = Standard(2, u"Ring");
  ring->Subject.Symbol = 3;
  CorvaldVisibility* record = Record(ring, 0);
  ASSERT_TRUE(Run(record, ring, 0));
  const sPoint& c = junction_->Location;
  ASSERT_NEAR(Gap(c, record->Subject.Point), 22 * m_, 1e-6 * m_);
  const double a = CorvaldCadEntity::LengthScale(junction_.get());
  drawing_->Settings()->AngleBase = 0;
  DwgEntityGrip grip{};
  grip.Type = kVisibilitySubjectGrip;
  grip.Number = record->ID;
  const sPoint diagonal{c.x + 20 * m_, c.y + 20 * m_, 0};
  ASSERT_EQ(MoveVisibilitySubject(junction_.get(), &grip, &diagonal), 1);
  ASSERT_TRUE(record->OwnStandard);
  const double degrees = -(kPi / 4 + 3.0 / 22.0 - kPi / 2) * 180 / kPi;  // 37.1869...
  EXPECT_NEAR(record->OwnStandard->Subject.LongitudalOffset, degrees / a, 1.0);
  struct Case {
    double Radius;  // metres, due north
    int32_t Lane;
  };
  for (const Case& k : {Case{24.5, 2}, Case{16.95, 1}, Case{24.5, 2}, Case{16.85, 2}}) {
    SCOPED_TRACE(k.Radius);
    const sPoint p{c.x, c.y + k.Radius * m_, 0};
    ASSERT_EQ(MoveVisibilitySubject(junction_.get(), &grip, &p), 1);
    EXPECT_EQ(record->OwnStandard->Subject.LaneNumber, k.Lane);
  }
}


// A speed is shown from a hundredth of a thousandth of the reporting unit
// on: 0.000015 km/h appears (as 0.00), 0.000009 km/h does not.
TEST_F(SightLinesTest, NotesShowASpeedFromAHundredThousandthOfTheUnit) {
  ASSERT_TRUE(MakeJunction());
  DesignStandard_Visibility* s = Standard(1);
  CorvaldVisibility* record = Record(s);
  const double kmh = 1000000.0 / 3.6;
  SetVisibilityNotes(record, junction_.get(), 0.000015 * kmh, 0);
  EXPECT_EQ(sCharString(record->Notes), u"Visibility Subject\n'SSD 50'\nSpeed 0.00 km/h");
  SetVisibilityNotes(record, junction_.get(), 0.000009 * kmh, 0);
  EXPECT_EQ(sCharString(record->Notes), u"Visibility Subject\n'SSD 50'");
  // Without a standard the name is the "Unknown" message.
  record->Standard = nullptr;
  SetVisibilityNotes(record, junction_.get(), 0, 0);
  EXPECT_EQ(sCharString(record->Notes), u"Visibility Subject\n'Unknown'");
  record->Standard = s;
}


// Type 6 looks to the next arm's exit crossing: an arm that is its own next
// arm (the only usable one) fails with 10185; a next arm whose crossing is
// typed on its entry side only still serves while its exit line is there.
TEST_F(SightLinesTest, TheNextExitCrossingNeedsAnotherArmWithACrossingOnEitherSide) {
  ASSERT_TRUE(MakeJunction());
  JunctionArm* east = ArmById(kEast);
  DesignStandard_Visibility* s = Standard(6, u"Next exit");
  east->Exit.Crossing.Type = 0;
  ASSERT_FALSE(sPLine::IsEmpty(&east->Exit.Crossing.InnerLine));
  CorvaldVisibility* south = Record(s, kSouth);
  ASSERT_EQ(GetNextArm(junction_.get(), ArmById(kSouth), kSightLineArmMask), east);
  EXPECT_TRUE(Run(south, s, kSouth));
  EXPECT_EQ(south->FailureMessage, 0);
  for (int32_t id : {kNorth, kWest, kSouth}) ArmById(id)->Flags |= kArmNoEntry;
  CorvaldVisibility* alone = Record(s, kEast);
  EXPECT_FALSE(Run(alone, s, kEast));
  EXPECT_EQ(alone->FailureMessage, vf::kNextArmMissing);
  EXPECT_EQ(Count(alone->SplayLineList), 0);
  for (int32_t id : {kNorth, kWest, kSouth}) ArmById(id)->Flags &= ~kArmNoEntry;
}

// The object's grip offers the record's name as its tip.
TEST_F(SightLinesTest, TheObjectGripTipIsTheRecordsName) {
  ASSERT_TRUE(MakeJunction());
  DesignStandard_Visibility* s = Standard(1);
  CorvaldVisibility* record = Record(s, kNorth);
  ASSERT_TRUE(Run(record, s, kNorth));
  record->Flags |= kVisibilityCurrent | kVisibilityCalculated;
  record->Object.Grip = record->Object.Point;
  record->Object.GripSet = 1;
  StyleAttrib* element = GetReportStyleAttrib(drawing_->Settings(), junction_.get(), 21004);
  ASSERT_TRUE(element);
  element->Flags |= 0x1;
  DwgEntityGripList grips{};
  ASSERT_EQ(DrawVisibilityGrips(junction_.get(), &grips), 1);
  ASSERT_EQ(Count(grips.Grips), 2);
  const auto* object = static_cast<const DwgEntityGrip*>(HeaderOf(grips.Grips.Head)->Next);
  EXPECT_EQ(object->Type, kVisibilityObjectGrip);
  EXPECT_EQ(sCharString(object->TipText), u"Roundabout 1 - Arm 2 - SSD 50");
  EXPECT_EQ(object->GripCode, 1);
  ReleaseDwgEntityGripList(&grips);
}

// A lane path is carried five lane widths (17.5 m) on towards the junction:
// lane 1's marking line cut 11 m short of the yield line still reaches it.
// With the lateral offset of half a lane the path is the lane centre, x =
// -2.75 m, and the point 10 m out lies 10 m north of where that meets the
// yield line.
TEST_F(SightLinesTest, ALanePathIsCarriedOnToTheYieldLine) {
  ASSERT_TRUE(MakeJunction());
  JunctionArm* arm = ArmById(kNorth);
  sPLine& lane = arm->Entry.CalculatedLines.Lanes[0].LaneMarkingLine;
  while (!sPLine::IsEmpty(&lane) && lane.LastVertex->y < 37.8 * m_) DropsPLineLastVertex(&lane);
  ASSERT_NEAR(lane.LastVertex->x, -4.5 * m_, 1e-6 * m_);
  // Where x = -2.75 m meets the yield line.
  double yieldY = 0;
  for (const sPLineVertex* v = arm->Entry.CalculatedLines.YieldLine.FirstVertex; v && v->Next; v = v->Next)
    if ((v->x - -2.75 * m_) * (v->Next->x - -2.75 * m_) <= 0)
      yieldY = v->y + (v->Next->y - v->y) * (-2.75 * m_ - v->x) / (v->Next->x - v->x);
  ASSERT_NEAR(yieldY, 26.86 * m_, 0.05 * m_);
  const VisibilityLocationRule rule{21, 2, 0, 1, 1750000, 0, 0, 0, 0, 0, 1};
  sPoint p{};
  double direction = 0;
  ASSERT_TRUE(LocateVisibilityPoint(junction_.get(), arm, &rule, 10 * m_, &p, &direction));
  EXPECT_NEAR(p.x, -2.75 * m_, 1e-6 * m_);
  EXPECT_NEAR(p.y, yieldY + 10 * m_, 1e-6 * m_);
}


// A vehicle-path request for the sight lines starts from nothing but the
// bend window of 30 slices that every junction route uses, the junction and
// the output path: whatever the record held before is gone.
TEST_F(SightLinesTest, AVehiclePathRequestStartsWithTheJunctionRoutesBendWindow) {
  ASSERT_TRUE(MakeJunction());
  JunctionPathData request;
  std::memset(static_cast<void*>(&request), 0x5a, sizeof request);
  sPLine output;
  InitJunctionPathData(&request, junction_.get(), &output);
  EXPECT_EQ(request.Corridor.BendWindow, 30u);
  EXPECT_EQ(request.Corridor.CentreLine, &output);
  EXPECT_EQ(request.Roundabout, AsRoundabout(junction_.get()));
  EXPECT_EQ(request.Corridor.Options, 0u);
  EXPECT_EQ(request.Corridor.Slices, nullptr);
  EXPECT_EQ(request.Corridor.BendFactor, nullptr);
  EXPECT_EQ(request.EntryArm, 0);
  EXPECT_EQ(request.ExitLane, 0);
  ReleaseJunctionPathData(&request);
  EXPECT_EQ(request.Corridor.Slices, nullptr);
}

// Backward circulatory visibility (type 5) whose object circle is the outer
// edge itself (27 m: the outermost lane's edge, lateral methods 1 and 2):
// the view from the subject to the object's tangent point only touches the
// edge there, and that touching point is where the turn back starts. The
// object lies 20 m back round the edge from it: at the tangent point's
// bearing, bearing(centre, subject) + acos(27 / |subject - centre|) for
// driving side 1, less 20/27 rad.
TEST_F(SightLinesTest, ABackwardRingViewThatTouchesTheOuterEdgeTurnsBackFromWhereItTouches) {
  ASSERT_TRUE(MakeJunction());
  const sPoint& c = junction_->Location;
  for (int32_t lateral : {1, 2}) {
    SCOPED_TRACE(lateral);
    DesignStandard_Visibility* s = BackwardRingView(lateral);
    CorvaldVisibility* record = Record(s, kNorth);
    ASSERT_TRUE(Run(record, s, kNorth)) << record->FailureMessage;
    const sPoint& subject = record->Subject.Point;
    const double touches = Bearing(c, subject) + std::acos(27 * m_ / Gap(c, subject));
    const double back = touches - 20.0 / 27;
    EXPECT_LT(Gap(record->Object.Point, sPoint{c.x + 27 * m_ * std::cos(back), c.y + 27 * m_ * std::sin(back), 0}),
              1e-6 * m_);
    s->Flags = 0;
  }
}

// The same backward view (type 5) misses the island: its island point is
// the subject's tangent point on the island circle on the driving side's
// hand, as the object's tangent point is (bearing(centre, subject) +
// acos(r / |subject - centre|) for driving side 1), and the first sight line
// runs to it. The object faces by its symbol: 2 back to the subject, 3 along
// the circle (a quarter turn on from its bearing about the centre, for
// driving side 1), any other from the first tangent point on the object
// circle (bearing(centre, subject) - acos(27 / |subject - centre|)) to the
// subject.
TEST_F(SightLinesTest, ABackwardRingViewMissingTheIslandLooksAtItsTangentPointAndTheObjectFacesByItsSymbol) {
  ASSERT_TRUE(MakeJunction());
  const sPoint& c = junction_->Location;
  const double r = AsRoundabout(junction_.get())->CentreIslandDiameter / 2;
  for (int32_t symbol : {1, 2, 3}) {
    SCOPED_TRACE(symbol);
    DesignStandard_Visibility* s = BackwardRingView(1);
    s->Object.Symbol = symbol;
    CorvaldVisibility* record = Record(s, kNorth);
    ASSERT_TRUE(Run(record, s, kNorth)) << record->FailureMessage;
    const sPoint& subject = record->Subject.Point;
    const double d = Gap(c, subject);
    const double island = Bearing(c, subject) + std::acos(r / d);
    const std::vector<sPoint> first = LinePoints(record->SplayLineList, 0);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_LT(Gap(first[0], subject), 1e-6 * m_);
    EXPECT_LT(Gap(first[1], sPoint{c.x + r * std::cos(island), c.y + r * std::sin(island), 0}), 1e-6 * m_);
    const sPoint& object = record->Object.Point;
    const double firstTangent = Bearing(c, subject) - std::acos(27 * m_ / d);
    const sPoint tangent{c.x + 27 * m_ * std::cos(firstTangent), c.y + 27 * m_ * std::sin(firstTangent), 0};
    const double facing = symbol == 2   ? Bearing(object, subject)
                          : symbol == 3 ? Bearing(c, object) + std::numbers::pi / 2
                                        : Bearing(tangent, subject);
    EXPECT_NEAR(NormalisedAngle(record->Object.Direction - facing), 0, 1e-9);
    s->Flags = 0;
  }
}

// Forward circulatory visibility (type 4) whose sight line passes outside
// the kerb circle: the object circle is the outer edge (27 m) and the kerb
// circle, with a kerb offset of -1 m that no calculation has clamped yet,
// 26 m; 5 m round a circle of 27 m is 5/27 rad, so the line passes
// 27 cos(5/54) = 26.88 m from the centre. The reason left is the value -1,
// which names no message, and nothing is drawn.
TEST_F(SightLinesTest, AForwardRingSightLineThatMissesTheKerbCircleLeavesMinusOne) {
  ASSERT_TRUE(MakeJunction());
  junction_->CurbOffset = -1 * m_;
  DesignStandard_Visibility* s = Standard(4, u"Forward");
  s->Object.PositionMethod = 20;
  s->Object.LateralMethod = 1;
  s->Subject.LongitudalOffset = 15000000;
  s->DistanceMethod = 0;
  s->FixedDistance = 5000000;
  CorvaldVisibility* record = Record(s, kNorth);
  EXPECT_FALSE(Run(record, s, kNorth));
  EXPECT_EQ(record->FailureMessage, -1);
  EXPECT_EQ(Count(record->SplayLineList), 0);
  EXPECT_EQ(Count(record->VisibilityAreaList), 0);
}

}  // namespace
namespace {

// The previous-entry sight line runs its vehicle path to the next arm's exit
// lane of the subject's lane number, taken no further than that exit's own
// lanes: a flare lane on the exit is not one to end in. With two exit lanes
// and a flare lane beside them, lane 3 ends in lane 2 as lane 2 does.
TEST_F(SightLinesTest, PreviousEntryPathEndsInAnExitLaneNotItsFlare) {
  ASSERT_TRUE(MakeJunction());
  JunctionArm* next = GetNextArm(junction_.get(), ArmById(kNorth), kSightLineArmMask);
  ASSERT_NE(next, nullptr);
  ASSERT_EQ(next->Exit.Lanes, 2);
  next->Exit.IntersectPoints.FlareLane = 1;
  std::vector<std::vector<sPoint>> lines[2];
  for (int32_t lane : {2, 3}) {
    DesignStandard_Visibility* s = Standard(14);
    s->Subject.LaneNumber = lane;
    CorvaldVisibility* record = Record(s, kNorth);
    ASSERT_TRUE(Run(record, s, kNorth)) << lane << " failed with " << record->FailureMessage;
    ASSERT_EQ(Count(record->SplayLineList), 2) << lane;
    for (int32_t k = 0; k < 2; ++k) lines[lane - 2].push_back(LinePoints(record->SplayLineList, k));
    // The second line runs from the subject to the island point, on the
    // inner edge of the circulatory carriageway (island radius, apron and
    // inside lane offset out from the centre).
    const JunctionRoundabout* r = AsRoundabout(junction_.get());
    const double inner = r->CentreIslandDiameter / 2 + r->ApronWidth + r->InsideLaneOffset;
    const std::vector<sPoint>& island = lines[lane - 2][1];
    ASSERT_EQ(island.size(), 2u) << lane;
    EXPECT_LT(Gap(island[0], record->Subject.Point), 1e-6 * m_) << lane;
    EXPECT_NEAR(Gap(island[1], junction_->Location), inner, 1e-6 * m_) << lane;
  }
  for (int32_t k = 0; k < 2; ++k) {
    ASSERT_EQ(lines[0][k].size(), lines[1][k].size()) << k;
    for (size_t i = 0; i < lines[0][k].size(); ++i) {
      EXPECT_NEAR(lines[1][k][i].x, lines[0][k][i].x, 1e-6 * m_) << "line " << k << " point " << i;
      EXPECT_NEAR(lines[1][k][i].y, lines[0][k][i].y, 1e-6 * m_) << "line " << k << " point " << i;
    }
  }
}

}  // namespace
