// A junction's signage: the records and standards with their copies and
// tidying, placement of a sign location from the junction's lines, the
// generation from the standard with its identifiers and callout layout, the
// sign block folders and the lookup of the sibling sign-design program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ControlRecorder.h"
#include "DoFuncData.h"
#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "EngineRun.h"
#include "JunctionAccessors.h"
#include "JunctionStandards.h"
#include "PathBuilder.h"
#include "RoundaboutFixture.h"
#include "RoundaboutSteps.h"
#include "Grips.h"
#include "Slots.h"
#include "Styles.h"
#include "TestSupport.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Matrix.h"
#include "clay/CLAY_Styles.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_sChar.h"
#include "dwg/DWG_Drawing.h"
#include "jtn/JTN_Calculate.h"
#include "jtn/JTN_RoadSurfaceElevations.h"
#include "jtn/JTN_Signage.h"
#include "jtn/JTN_Validate.h"
#include "lib_geom.h"
#include "platform/registry.h"

namespace {
namespace jtn_signage_test {

namespace {

using junction_fixture::kMetre;
using testing_support::EngineTest;
using testing_support::JunctionBuilder;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

constexpr double kPi = std::numbers::pi;

sPoint Pt(double x, double y) { return sPoint{x, y, 0}; }
double Dist(const sPoint& a, const sPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

void SetLine(sPLine* line, std::initializer_list<sPoint> points) {
  DropsPLineVertexList(line);
  for (const sPoint& p : points) sPLine::Add(line, &p);
}

void SetDefault(DesignStandardsValue* value, double v) {
  value->ValueBits |= kValueDefaultSet;
  value->DefaultValue = static_cast<int32_t>(v);
}

std::u16string Text(const sChar* text) { return sCharString(text); }

int32_t CountWarnings(const LinkedList& list, int16_t test) {
  int32_t n = 0;
  for (const void* item = list.Head; item; item = HeaderOf(item)->Next)
    if (static_cast<const WarningSymbol*>(item)->TestID == test) ++n;
  return n;
}

std::vector<JunctionSignageLocation*> Locations(const Junction* junction) {
  std::vector<JunctionSignageLocation*> out;
  for (void* item = junction->Signage.Locations.Head; item; item = HeaderOf(item)->Next)
    out.push_back(static_cast<JunctionSignageLocation*>(item));
  return out;
}

std::vector<Signage*> Signs(const JunctionSignageLocation* location) {
  std::vector<Signage*> out;
  for (void* item = location->Signs.Head; item; item = HeaderOf(item)->Next) out.push_back(static_cast<Signage*>(item));
  return out;
}

class SignageTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    drawing_ = std::make_unique<PathDrawing>();
    testing_support::CommandLineCapture().clear();
  }
  void TearDown() override {
    for (Signage* sign : loose_) DropSignage(sign);
    for (JunctionSignageLocation* location : looseLocations_) DropSignageLocation(location);
    junction_.reset();
    if (standard_) DropSignageLocationStandardList(&standard_->JunctionSignageStandard.Locations);
    standard_.reset();
    drawing_.reset();
    platform::RegistryClear();
    EngineTest::TearDown();
  }

  // The four-arm roundabout of the arm tests (island 30 m, apron 2 m, two
  // 5 m lanes: outside radius 27 m; kerb offset 0.5 m) with the lines of
  // every arm laid out straight in the arm's own frame (d along the arm from
  // the centre, w across it, the entry on the side a driver on the right
  // keeps to): outer lines at |w| 8 m, inner lines at |w| 1 m, from d 60 m
  // in to d 27 m; one entry lane line at w 4.5 m to d 30 m; the entry's
  // yield line across at d 28 m (w 0.5 to 8.5 m); PointA (28, 1) and PointB
  // (28, 8) on each side. Mirrored: reflected in the x axis.
  Junction* Make(bool mirrored = false) {
    junction_ = junction_fixture::FourArmRoundabout(drawing_->Settings(), mirrored);
    EXPECT_TRUE(junction_);
    junction_->HostData.DrawingSettings = drawing_->Settings();
    junction_->CurbOffset = 0.5 * kMetre;
    standard_ = roundabout_steps::AttachBlankStandard(junction_.get());
    mirrored_ = mirrored;
    for (int32_t i = 0; i < 4; ++i) {
      JunctionArm* arm = junction_->ArmTable[i].Arm;
      arm->ArmAngle = i * kPi / 2 * (mirrored ? -1 : 1);
      for (int32_t side = 0; side < 2; ++side) {
        JunctionArmSideValues& v = side == 0 ? arm->Entry : arm->Exit;
        const double k = side == 0 ? 1 : -1;
        SetLine(&v.CalculatedLines.OuterDefinitionLine, {At(i, 60, 8 * k), At(i, 27, 8 * k)});
        SetLine(&v.CalculatedLines.InnerDefinitionLine, {At(i, 60, 1 * k), At(i, 27, 1 * k)});
        v.IntersectPoints.PointA = At(i, 28, 1 * k);
        v.IntersectPoints.PointB = At(i, 28, 8 * k);
        v.LaneWidth = 3.5 * kMetre;
        v.Lanes = 2;
      }
      SetLine(&arm->Entry.CalculatedLines.Lanes[0].LaneMarkingLine, {At(i, 60, 4.5), At(i, 30, 4.5)});
      SetLine(&arm->Entry.CalculatedLines.YieldLine, {At(i, 28, 0.5), At(i, 28, 8.5)});
    }
    return junction_.get();
  }
  // A point of arm i's frame (metres).
  sPoint At(int32_t i, double d, double w) const {
    const double a = i * kPi / 2 * (mirrored_ ? -1 : 1);
    const double m = mirrored_ ? -1 : 1;
    return Pt((d * std::cos(a) - m * w * std::sin(a)) * kMetre, (d * std::sin(a) + m * w * std::cos(a)) * kMetre);
  }
  JunctionArm* Arm(int32_t i) const { return junction_->ArmTable[i].Arm; }

  // A location of arm i with the placement given (lengths in metres), not
  // in the junction's list; freed by the fixture.
  JunctionSignageLocation* Location(int32_t arm, int32_t position, int32_t lateral, int32_t longitudinal,
                                    double lateralOffset, double longitudinalOffset, int32_t height = 33) {
    JunctionSignageLocation* l = nullptr;
    EXPECT_EQ(NewSignageLocation(&l, kStructIdJunctionSignageLocation, nullptr, "SignageTest", __LINE__), 1);
    CopyTosChar("SignageTest", __LINE__, &l->Name, u"Post");
    l->Junction = junction_.get();
    l->Arm = Arm(arm);
    l->SubEntityID = Arm(arm)->ArmIndex;
    l->SignageConfig.PositionMethod = position;
    l->SignageConfig.LateralMethod = lateral;
    l->SignageConfig.LongitudalMethod = longitudinal;
    l->SignageConfig.HeightMethod = height;
    l->SignageConfig.LateralOffset = lateralOffset * kMetre;
    l->SignageConfig.LongitudalOffset = longitudinalOffset * kMetre;
    l->Flags = 0x3;
    looseLocations_.push_back(l);
    return l;
  }

  // A sign-location standard of the fixture's standard with `signs` sign
  // standards ("Sign 1", "Sign 2" ...), ids from 100.
  DesignStandard_SignageLocation* LocationStandard(const char16_t* name, int32_t position, int32_t lateral,
                                                   int32_t longitudinal, double lateralOffset,
                                                   double longitudinalOffset, int32_t signs) {
    DesignStandard_SignageLocation* s = nullptr;
    EXPECT_EQ(NewSignageLocationStandard(&s, kStructIdDesignStandardSignageLocation, nullptr, "SignageTest", __LINE__),
              1);
    s->ID = ++nextId_;
    CopyTosChar("SignageTest", __LINE__, &s->Name, name);
    s->SignageConfig.PositionMethod = position;
    s->SignageConfig.LateralMethod = lateral;
    s->SignageConfig.LongitudalMethod = longitudinal;
    s->SignageConfig.HeightMethod = 33;
    SetDefault(&s->LateralOffset, lateralOffset * kMetre);
    SetDefault(&s->LongitudalOffset, longitudinalOffset * kMetre);
    for (int32_t k = 1; k <= signs; ++k) {
      DesignStandard_Signage* g = nullptr;
      EXPECT_EQ(NewSignageStandard(&g, kStructIdDesignStandardSignage, nullptr, "SignageTest", __LINE__), 1);
      g->ID = ++nextId_;
      g->Type = 1;
      const std::u16string signName = u"Sign " + std::u16string(1, static_cast<char16_t>(u'0' + k));
      CopyTosChar("SignageTest", __LINE__, &g->Name, signName.c_str());
      g->Width = 0.6;
      g->Height = 0.9;
      SetDefault(&g->MountHeight, 2.0 * kMetre);
      AddToLList(g, &s->Signs);
    }
    AddToLList(s, &standard_->JunctionSignageStandard.Locations);
    return s;
  }

  Signage* LooseSign(const char16_t* name) {
    Signage* sign = nullptr;
    EXPECT_EQ(NewSignage(&sign, kStructIdSignage, nullptr, "SignageTest", __LINE__), 1);
    CopyTosChar("SignageTest", __LINE__, &sign->Name, name);
    loose_.push_back(sign);
    return sign;
  }

  std::unique_ptr<PathDrawing> drawing_;
  OwnedJunction junction_;
  roundabout_steps::OwnedStandard standard_;
  std::vector<Signage*> loose_;
  std::vector<JunctionSignageLocation*> looseLocations_;
  bool mirrored_ = false;
  int32_t nextId_ = 100;
};

// ---------------------------------------------------------------------------
// Records and standards

TEST_F(SignageTest, TheTypeTextNamesEachTypeAndFitsTheBytesGiven) {
  Signage* sign = LooseSign(u"STOP");
  struct Case {
    int32_t type;
    int32_t bytes;
    std::u16string text;
  };
  const Case cases[] = {
      {1, 64, u"Fixed Sign"}, {2, 64, u"Dynamic Sign"}, {3, 64, u"Unknown"},
      {-1, 64, u"Invalid Sign Type"}, {0, 64, u"Unknown"},
      // Two bytes a character, one of them the terminator.
      {1, 10, u"Fixe"}, {1, 3, u""},
  };
  for (const Case& c : cases) {
    sign->Type = c.type;
    char16_t buffer[40];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(GetSignageTypeText(sign, buffer, c.bytes), 1) << c.type;
    EXPECT_EQ(std::u16string(buffer), c.text) << c.type << " " << c.bytes;
    EXPECT_EQ(buffer[c.bytes / 2], u'#') << "written past the bytes given";
  }
  char16_t buffer[8];
  EXPECT_EQ(GetSignageTypeText(nullptr, buffer, 16), -1);
  EXPECT_EQ(GetSignageTypeText(sign, nullptr, 16), -1);
  EXPECT_EQ(GetSignageTypeText(sign, buffer, 0), -1);
}

TEST_F(SignageTest, TidyingRemovesMarkedEntriesAndEverySignOfAMarkedLocation) {
  Make();
  DesignStandard_SignageLocation* marked = LocationStandard(u"Marked", 2, 10, 20, 1, 0, 2);
  DesignStandard_SignageLocation* kept = LocationStandard(u"Kept", 2, 10, 20, 1, 0, 2);
  marked->Flags |= 0x100000;
  static_cast<DesignStandard_Signage*>(kept->Signs.Head)->Flags |= 0x100000 | 0x8;
  static_cast<DesignStandard_Signage*>(kept->Signs.Tail)->Flags |= 0x100000 >> 1;
  EXPECT_EQ(TidyUpSignageStandard(&standard_->JunctionSignageStandard), 1);
  ASSERT_EQ(CountLListElements(&standard_->JunctionSignageStandard.Locations), 1);
  EXPECT_EQ(standard_->JunctionSignageStandard.Locations.Head, kept);
  ASSERT_EQ(CountLListElements(&kept->Signs), 1);
  const auto* left = static_cast<const DesignStandard_Signage*>(kept->Signs.Head);
  EXPECT_EQ(Text(left->Name), u"Sign 2");
  EXPECT_EQ(left->Flags, 0x100000 >> 1);
  EXPECT_EQ(TidyUpSignageStandard(nullptr), -1);
}

TEST_F(SignageTest, ACopiedLocationOwnsItsTextsAndSigns) {
  Make();
  JunctionSignageLocation* source = Location(0, 1, 10, 20, 1, 2);
  CopyTosChar("SignageTest", __LINE__, &source->Reference, u"R1");
  source->StandardID = 77;
  for (const char16_t* name : {u"Give Way", u"Roundabout"}) {
    Signage* sign = nullptr;
    ASSERT_EQ(NewSignage(&sign, kStructIdSignage, nullptr, "SignageTest", __LINE__), 1);
    CopyTosChar("SignageTest", __LINE__, &sign->Name, name);
    CopyTosChar("SignageTest", __LINE__, &sign->BlockName, u"GIVEWAY");
    CopyTosChar("SignageTest", __LINE__, &sign->ExtendedName, u"X");
    sign->SignLocation = source;
    AddToLList(sign, &source->Signs);
  }
  JunctionSignageLocation* copy = nullptr;
  ASSERT_EQ(NewSignageLocation(&copy, kStructIdJunctionSignageLocation, source, "SignageTest", __LINE__), 1);
  EXPECT_EQ(copy->StandardID, 77);
  EXPECT_NE(copy->Name, source->Name);
  ASSERT_EQ(Signs(copy).size(), 2u);
  EXPECT_NE(Signs(copy)[0], Signs(source)[0]);
  EXPECT_EQ(Signs(copy)[1]->SignLocation, copy);
  EXPECT_EQ(DropSignageLocation(copy), 1);
  // Without a place for the new record nothing is made.
  EXPECT_EQ(NewSignageLocation(nullptr, kStructIdJunctionSignageLocation, source, "SignageTest", __LINE__), -1);
  // The source's texts and signs are its own still (ASan would see a
  // shared one freed).
  EXPECT_EQ(Text(source->Name), u"Post");
  EXPECT_EQ(Text(source->Reference), u"R1");
  ASSERT_EQ(Signs(source).size(), 2u);
  EXPECT_EQ(Text(Signs(source)[1]->Name), u"Roundabout");
  EXPECT_EQ(Text(Signs(source)[0]->BlockName), u"GIVEWAY");

  // A sign has nothing of its own to clone; there is no standard search.
  Signage* sign = Signs(source)[0];
  const int32_t id = sign->UniqueID;
  EXPECT_EQ(CloneSignage(sign, Signs(source)[1]), 1);
  EXPECT_EQ(Text(sign->Name), u"Give Way");
  EXPECT_EQ(sign->UniqueID, id);
  EXPECT_EQ(FindSignageStandard(), -1);
}

int32_t gLocationAllocations = 0;
bool FailSecondLocation(int32_t structId, int32_t) {
  return structId == kStructIdJunctionSignageLocation && ++gLocationAllocations == 2;
}
int32_t gSignStandardAllocations = 0;
bool FailSecondSignStandard(int32_t structId, int32_t) {
  return structId == kStructIdDesignStandardSignage && ++gSignStandardAllocations == 2;
}

TEST_F(SignageTest, CopiesThatFailPartWayLeaveNothingHalfMade) {
  Junction* source = Make();
  for (int32_t i = 0; i < 3; ++i) {
    JunctionSignageLocation* l = nullptr;
    ASSERT_EQ(NewSignageLocation(&l, kStructIdJunctionSignageLocation, nullptr, "SignageTest", __LINE__), 1);
    l->SubEntityID = Arm(i)->ArmIndex;
    AddToLList(l, &source->Signage.Locations);
  }
  OwnedJunction destination = junction_fixture::FourArmRoundabout(drawing_->Settings(), false);
  gLocationAllocations = 0;
  SetAllocationFailureHook(FailSecondLocation);
  EXPECT_EQ(CloneJunctionSignage(destination.get(), source, "SignageTest", __LINE__), -1);
  SetAllocationFailureHook(nullptr);
  EXPECT_EQ(destination->Signage.Locations.Head, nullptr);
  ASSERT_EQ(CloneJunctionSignage(destination.get(), source, "SignageTest", __LINE__), 1);
  ASSERT_EQ(Locations(destination.get()).size(), 3u);
  ASSERT_NE(Locations(destination.get())[2]->Arm, nullptr);
  EXPECT_NE(Locations(destination.get())[2]->Arm, Arm(2));
  EXPECT_EQ(Locations(destination.get())[2]->Arm->ArmIndex, Arm(2)->ArmIndex);
  EXPECT_EQ(Locations(destination.get())[2]->Junction, destination.get());

  // A location standard whose second sign cannot be copied is not handed
  // out as a complete copy.
  DesignStandard_SignageLocation* standard = LocationStandard(u"Two", 2, 10, 20, 1, 0, 2);
  DesignStandard_SignageLocation* copy = nullptr;
  gSignStandardAllocations = 0;
  SetAllocationFailureHook(FailSecondSignStandard);
  EXPECT_EQ(NewSignageLocationStandard(&copy, kStructIdDesignStandardSignageLocation, standard, "SignageTest",
                                       __LINE__),
            -1);
  EXPECT_EQ(copy, nullptr);
  DesignStandard_JunctionSignage whole{};
  gSignStandardAllocations = 0;
  EXPECT_EQ(CloneSignageStandard(&whole, &standard_->JunctionSignageStandard), -1);
  SetAllocationFailureHook(nullptr);
  EXPECT_EQ(whole.Locations.Head, nullptr);
  ASSERT_EQ(CloneSignageStandard(&whole, &standard_->JunctionSignageStandard), 1);
  ASSERT_EQ(CountLListElements(&whole.Locations), 1);
  const auto* copied = static_cast<const DesignStandard_SignageLocation*>(whole.Locations.Head);
  EXPECT_EQ(CountLListElements(&copied->Signs), 2);
  EXPECT_NE(copied->Name, standard->Name);
  DropSignageLocationStandardList(&whole.Locations);
}

// A junction standard's signage copied into one that already holds a
// location: that location stays first, the copies follow in the source's
// order with their own signs, and the flags are the source's.
TEST_F(SignageTest, ACopiedSignageStandardFollowsTheLocationsHeld) {
  Make();
  LocationStandard(u"Radial", 2, 10, 20, 1, 0, 1);
  LocationStandard(u"Entry", 1, 10, 20, 1, 2, 2);
  standard_->JunctionSignageStandard.Flags = 5;
  DesignStandard_JunctionSignage destination{};
  DesignStandard_SignageLocation* held = nullptr;
  ASSERT_EQ(NewSignageLocationStandard(&held, kStructIdDesignStandardSignageLocation, nullptr, "SignageTest", __LINE__),
            1);
  CopyTosChar("SignageTest", __LINE__, &held->Name, u"Held");
  AddToLList(held, &destination.Locations);
  ASSERT_EQ(CloneSignageStandard(&destination, &standard_->JunctionSignageStandard), 1);
  std::vector<std::u16string> names;
  std::vector<int32_t> signs;
  for (const void* item = destination.Locations.Head; item; item = HeaderOf(item)->Next) {
    const auto* location = static_cast<const DesignStandard_SignageLocation*>(item);
    names.push_back(Text(location->Name));
    signs.push_back(CountLListElements(&location->Signs));
  }
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Held", u"Radial", u"Entry"}));
  EXPECT_EQ(signs, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(destination.Flags, 5);
  DropSignageLocationStandardList(&destination.Locations);
}

// ---------------------------------------------------------------------------
// Placement

struct LineCase {
  const char* name;
  bool mirrored;
  int32_t position, lateral, longitudinal;
  double lateralOffset, longitudinalOffset;  // metres
  bool placed;
  double d, w;  // the expected post in arm 0's frame (metres)
  int32_t warnings;
};

TEST_F(SignageTest, LinePlacementsMeasureAlongAndBesideTheArmsLines) {
  const double extra = 1 / kMetre;  // one unit
  const LineCase cases[] = {
      // The centre's nearest point is the outer line's end: an offset of the
      // line's whole length reaches its first vertex exactly.
      {"whole length from the end", false, 1, 10, 23, 0, 33, true, 60, 8, 0},
      {"one unit more", false, 1, 10, 23, 0, 33 + extra, false, 60, 8, 1},
      {"on the base line", false, 1, 10, 20, 0, 2, true, 30, 8, 0},
      {"beside the outer line", false, 1, 10, 20, 2, 2, true, 30, 10, 0},
      {"beside the outer line, mirrored", true, 1, 10, 20, 2, 2, true, 30, 10, 0},
      {"kerb offset added", false, 1, 11, 20, 1, 2, true, 30, 9.5, 0},
      {"no crossing", false, 1, 10, 21, 0, 2, false, 0, 0, 0},
      {"no crossing falls back to the yield line", false, 1, 10, 22, 0, 2, true, 30, 8, 0},
      {"exit side", false, 5, 10, 20, 2, 2, true, 30, -10, 0},
      {"exit side, mirrored", true, 5, 10, 20, 2, 2, true, 30, -10, 0},
      {"exit side takes no lane method", false, 5, 62, 20, 0, 2, false, 0, 0, 0},
      {"unknown lateral method", false, 1, 99, 20, 0, 2, false, 0, 0, 0},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    Make(c.mirrored);
    JunctionSignageLocation* l = Location(0, c.position, c.lateral, c.longitudinal, c.lateralOffset,
                                          c.longitudinalOffset);
    EXPECT_EQ(CalculateSignLocationPosition(l), c.placed ? 1 : -1);
    EXPECT_EQ((l->Flags & 0x10) != 0, !c.placed);
    if (c.placed || c.warnings) {
      EXPECT_LT(Dist(l->Location, At(0, c.d, c.w)), 1e-6 * kMetre)
          << l->Location.x / kMetre << " " << l->Location.y / kMetre;
    }
    const LinkedList& pending = AsRoundabout(junction_.get())->UnfiledWarnings;
    EXPECT_EQ(CountWarnings(pending, 158), c.warnings);
    if (c.warnings) {
      const auto* w = static_cast<const WarningSymbol*>(pending.Head);
      EXPECT_EQ(Text(w->EntitySubName1), u"Post");
      EXPECT_LT(Dist(w->Location, At(0, 60, 8)), 1e-6 * kMetre);
      // A second calculation does not repeat the finding.
      EXPECT_EQ(CalculateSignLocationPosition(l), -1);
      EXPECT_EQ(CountWarnings(pending, 158), 1);
    }
    if (c.placed && c.position == 1) {
      EXPECT_NEAR(l->TrafficDirection, l->Alignment, 1e-12);
    }
  }
}

TEST_F(SignageTest, LaneMethodsNeedTheLaneAndRadialMethodsARoundabout) {
  Make();
  Arm(0)->Entry.Lanes = 1;
  EXPECT_EQ(CalculateSignLocationPosition(Location(0, 1, 63, 20, 0, 2)), -1);
  EXPECT_EQ(CalculateSignLocationPosition(Location(0, 1, 62, 20, 0, 2)), 1);
  // A flare lane offset needs a flare lane.
  EXPECT_EQ(CalculateSignLocationPosition(Location(0, 1, 61, 20, 0, 2)), -1);

  OwnedJunction intersection =
      JunctionBuilder(drawing_->Settings(), kJunctionKindIntersection).Arms({0, 90, 180}).Build();
  ASSERT_TRUE(intersection);
  JunctionSignageLocation* l = Location(0, 2, 10, 20, 3, 0);
  l->Junction = intersection.get();
  l->Arm = testing_support::ArmAt(intersection.get(), 0);
  EXPECT_EQ(CalculateSignLocationPosition(l), -1);
  EXPECT_EQ(l->Flags & 0x10, 0x10u);
  EXPECT_EQ(CalculateSignLocationPosition(nullptr), -1);
}

// A four-lane entry of 3.5 m lanes between its inner line (w 1 m) and its
// outer line (w 15 m): lane n runs from w 1 + 3.5 n to 1 + 3.5 (n + 1), so
// its centre is at w 1 + 3.5 (n + 0.5) = 2.75, 6.25, 9.75 and 13.25 m, and
// the lateral offset moves the post on outwards from there. The post stands
// 2 m out along the inner line from the yield line's outer end (d 28 m),
// at d 30 m; on the mirror everything is reflected, the lanes too.
TEST_F(SignageTest, LaneMethodsPutThePostOnTheCentreOfTheirLane) {
  struct Case {
    bool mirrored;
    int32_t method;
    double offset, w;  // metres
  };
  const Case cases[] = {
      {false, 62, 0, 2.75},  {false, 63, 0, 6.25},  {false, 64, 0, 9.75},  {false, 65, 0, 13.25},
      {false, 62, 0.5, 3.25}, {false, 65, -0.5, 12.75}, {true, 62, 0, 2.75}, {true, 63, 0, 6.25},
      {true, 64, 0, 9.75},   {true, 65, 0.5, 13.75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.method << " offset " << c.offset << (c.mirrored ? " mirrored" : ""));
    Make(c.mirrored);
    Arm(0)->Entry.Lanes = 4;
    SetLine(&Arm(0)->Entry.CalculatedLines.OuterDefinitionLine, {At(0, 60, 15), At(0, 27, 15)});
    JunctionSignageLocation* l = Location(0, 1, c.method, 20, c.offset, 2);
    ASSERT_EQ(CalculateSignLocationPosition(l), 1);
    EXPECT_LT(Dist(l->Location, At(0, 30, c.w)), 1e-6 * kMetre)
        << l->Location.x / kMetre << " " << l->Location.y / kMetre;
    // Measured along the inner line: its point beside the post.
    EXPECT_LT(Dist(l->BaselinePoint, At(0, 30, 1)), 1e-6 * kMetre);
  }
}

TEST_F(SignageTest, RadialPlacementTurnsAboutTheCentreWithTheDrivingSide) {
  for (bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored ? "mirrored" : "right-hand");
    Make(mirrored);
    const double s = mirrored ? -1 : 1;
    const double angle = Arm(1)->ArmAngle;
    JunctionSignageLocation* l = Location(1, 2, 10, 20, 3, 0);
    ASSERT_EQ(CalculateSignLocationPosition(l), 1);
    EXPECT_NEAR(Dist(l->Location, junction_->Location), 30 * kMetre, 1e-6);
    EXPECT_NEAR(std::atan2(l->Location.y, l->Location.x), angle, 1e-12);
    EXPECT_NEAR(l->Alignment, angle, 1e-12);
    EXPECT_NEAR(Dist(l->BaselinePoint, junction_->Location), 27 * kMetre, 1e-6);

    JunctionSignageLocation* turned = Location(1, 2, 10, 20, 3, 2);
    ASSERT_EQ(CalculateSignLocationPosition(turned), 1);
    EXPECT_NEAR(std::atan2(turned->Location.y, turned->Location.x), angle + s * 2.0 / 30.0, 1e-12);
    EXPECT_NEAR(turned->Alignment, angle, 1e-12);
    EXPECT_NEAR(std::atan2(turned->BaselinePoint.y, turned->BaselinePoint.x), angle + s * 2.0 / 30.0, 1e-12);
    EXPECT_NEAR(Dist(turned->OriginPoint, junction_->Location), 30 * kMetre, 1e-6);
  }
  // Measured in from the island's edge (radius 15 m): an offset of the whole
  // radius stands the post on the centre, where it cannot be turned along a
  // circle; one past the centre would stand it on the far side, facing away.
  Make();
  EXPECT_EQ(CalculateSignLocationPosition(Location(1, 2, 13, 20, 15, 2)), -1);
  EXPECT_EQ(CalculateSignLocationPosition(Location(1, 2, 13, 20, 14, 2)), 1);
  JunctionSignageLocation* centred = Location(1, 2, 13, 20, 15, 0);
  ASSERT_EQ(CalculateSignLocationPosition(centred), 1);
  EXPECT_LT(Dist(centred->Location, junction_->Location), 1e-9);
  EXPECT_LT(Dist(centred->BaselinePoint, At(1, 15, 0)), 1e-6);
  EXPECT_EQ(CalculateSignLocationPosition(Location(1, 2, 13, 20, 15 + 1 / kMetre, 0)), -1);
  // Towards the next arm: none usable when the others are all left out.
  EXPECT_EQ(CalculateSignLocationPosition(Location(1, 3, 11, 20, 1, 0)), 1);
  for (int32_t i : {0, 2, 3}) Arm(i)->Flags |= 0x2;
  EXPECT_EQ(CalculateSignLocationPosition(Location(1, 3, 11, 20, 1, 0)), -1);
}

TEST_F(SignageTest, IslandPlacementsStartAtTheirCorner) {
  struct Case {
    const char* name;
    int32_t method;
    bool singleNose;
    int32_t base;  // corner index of P
    double lateralD, lateralW;  // a point the lateral direction aims at
    double alongD, alongW;      // and the longitudinal one
    bool reversed;              // Alignment = g + pi
  };
  // Corners in arm 1's frame: entry (30, 3), exit (30, -3), nose (50, 1),
  // second nose (50, -1).
  const Case cases[] = {
      {"50", 50, false, 0, 30, -3, 50, 1, true},
      {"51 square nose", 51, false, 1, 30, 3, 50, -1, false},
      {"51 single nose", 51, true, 1, 30, 3, 50, 1, false},
      {"52 square nose", 52, false, 2, 50, -1, 30, 3, false},
      {"53 square nose", 53, false, 3, 50, 1, 30, -3, true},
  };
  const double corners[4][2] = {{30, 3}, {30, -3}, {50, 1}, {50, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make();
    JunctionArm* arm = Arm(1);
    arm->Flags &= ~0x4;
    EXPECT_EQ(CalculateSignLocationPosition(Location(1, c.method, 10, 20, 1, 2)), -1) << "without an island";
    arm->Flags |= 0x4;
    for (int32_t k = 0; k < 4; ++k) arm->SplitterIsland.Corners[k].Centre = At(1, corners[k][0], corners[k][1]);
    if (c.singleNose) arm->SplitterIsland.Flags |= 0x10000;
    JunctionSignageLocation* l = Location(1, c.method, 10, 20, 1, 2, 30);
    ASSERT_EQ(CalculateSignLocationPosition(l), 1);
    const sPoint p = At(1, corners[c.base][0], corners[c.base][1]);
    const sPoint fAim = At(1, c.lateralD, c.lateralW), gAim = At(1, c.alongD, c.alongW);
    const double f = std::atan2(fAim.y - p.y, fAim.x - p.x), g = std::atan2(gAim.y - p.y, gAim.x - p.x);
    const sPoint expected = Pt(p.x + kMetre * std::cos(f) + 2 * kMetre * std::cos(g),
                               p.y + kMetre * std::sin(f) + 2 * kMetre * std::sin(g));
    EXPECT_LT(Dist(l->Location, expected), 1e-6);
    EXPECT_NEAR(std::remainder(l->Alignment - (c.reversed ? g + kPi : g), 2 * kPi), 0, 1e-12);
    // The island's posts stand on the island: their datum is the post.
    EXPECT_LT(Dist(l->DatumPoint, l->Location), 1e-9);
  }
  // A single nose turns square off the longitudinal direction.
  Make();
  Arm(1)->Flags |= 0x4;
  for (int32_t k = 0; k < 4; ++k) Arm(1)->SplitterIsland.Corners[k].Centre = At(1, corners[k][0], corners[k][1]);
  Arm(1)->SplitterIsland.Flags |= 0x10000;
  JunctionSignageLocation* l = Location(1, 52, 10, 20, 1, 0);
  ASSERT_EQ(CalculateSignLocationPosition(l), 1);
  // g from the nose (50, 1) to the entry corner (30, 3); f = g + pi/2.
  const sPoint nose = At(1, 50, 1), entry = At(1, 30, 3);
  const double g = std::atan2(entry.y - nose.y, entry.x - nose.x);
  EXPECT_LT(Dist(l->Location, Pt(nose.x + kMetre * std::cos(g + kPi / 2), nose.y + kMetre * std::sin(g + kPi / 2))),
            1e-6);
}

TEST_F(SignageTest, TheDatumOfAKerbSidePostLiesAKerbOffsetShortOfTheLine) {
  Make();
  JunctionSignageLocation* l = Location(0, 1, 11, 20, 1, 2, 32);
  ASSERT_EQ(CalculateSignLocationPosition(l), 1);
  EXPECT_LT(Dist(l->Location, At(0, 30, 9.5)), 1e-6);
  EXPECT_LT(Dist(l->BaselinePoint, At(0, 30, 8)), 1e-6);
  EXPECT_LT(Dist(l->DatumPoint, At(0, 30, 8.5)), 1e-6);
  // Without a kerb offset the datum is the line's point.
  junction_->CurbOffset = 0;
  ASSERT_EQ(CalculateSignLocationPosition(l), 1);
  EXPECT_LT(Dist(l->DatumPoint, l->BaselinePoint), 1e-6);
  // Height method 30 takes the base line point, 33 the post.
  l->SignageConfig.HeightMethod = 30;
  ASSERT_EQ(CalculateSignLocationPosition(l), 1);
  EXPECT_LT(Dist(l->DatumPoint, l->BaselinePoint), 1e-6);
  l->SignageConfig.HeightMethod = 33;
  ASSERT_EQ(CalculateSignLocationPosition(l), 1);
  EXPECT_LT(Dist(l->DatumPoint, l->Location), 1e-6);

  // A post beside the inner line (w 0.5 m) of an arm with a splitter island
  // takes the nearer island kerb; at equal distances the second kerb line.
  JunctionSignageLocation* island = Location(0, 1, 12, 20, 0.5, 2, 32);
  Arm(0)->Flags |= 0x4;
  SetLine(&Arm(0)->SplitterIsland.KerbLine1, {At(0, 60, 0.7), At(0, 27, 0.7)});
  struct Kerb {
    double w0;  // KerbLine0's offset (metres)
    double datumW;
  };
  for (const Kerb& k : {Kerb{0.3, 0.7}, Kerb{0.4, 0.4}}) {
    SetLine(&Arm(0)->SplitterIsland.KerbLine0, {At(0, 60, k.w0), At(0, 27, k.w0)});
    ASSERT_EQ(CalculateSignLocationPosition(island), 1);
    EXPECT_LT(Dist(island->DatumPoint, At(0, 30, k.datumW)), 1e-6) << k.w0;
  }
}

// Height method 31 where the crown runs island to island: the nearest point
// of every arm's island-to-island line joined into one.
TEST_F(SignageTest, AnIslandToIslandCrownPutsTheDatumOnTheJoinedLines) {
  Make();
  junction_->Surface.Flags = 0x1 | 0x8;
  JunctionSignageLocation* l = Location(1, 2, 10, 20, 3, 0, 31);
  ASSERT_EQ(CalculateSignLocationPosition(l), 1);
  sPLine joined{};
  for (int32_t i = 0; i < 4; ++i) BuildIslandToIslandLine(junction_.get(), Arm(i), kMetre, 0, &joined, false);
  ASSERT_TRUE(sPLine::IsALine(&joined));
  double onLine = 0, fromPost = 0;
  MinDistanceTosPLine(&joined, &l->DatumPoint, nullptr, &onLine, nullptr, nullptr, nullptr);
  MinDistanceTosPLine(&joined, &l->Location, nullptr, &fromPost, nullptr, nullptr, nullptr);
  DropsPLineVertexList(&joined);
  EXPECT_LT(onLine, 1e-6);
  EXPECT_NEAR(Dist(l->Location, l->DatumPoint), fromPost, 1e-6);
  EXPECT_GT(Dist(l->DatumPoint, junction_->Location), 20 * kMetre);
}

TEST_F(SignageTest, TheLaneMarkingReferenceFollowsTheLaneOrderAndNeedsTheOuterLine) {
  Make();
  JunctionArm* arm = Arm(0);
  SetLine(&arm->Entry.CalculatedLines.Lanes[1].LaneMarkingLine, {At(0, 60, 6), At(0, 40, 6)});
  sPoint p{};
  ASSERT_EQ(FindLaneMarkingReferencePoint(&p, arm, &arm->Entry.CalculatedLines, true), 1);
  EXPECT_LT(Dist(p, At(0, 40, 8)), 1e-6);
  ASSERT_EQ(FindLaneMarkingReferencePoint(&p, arm, &arm->Entry.CalculatedLines, false), 1);
  EXPECT_LT(Dist(p, At(0, 30, 8)), 1e-6);

  // Measured from that point, the post stands 2 m before it; a side whose
  // segment meets no outer line is not placed (rather than measured from
  // the drawing's origin).
  arm->Flags2 |= 0x2;
  JunctionSignageLocation* l = Location(0, 1, 10, 24, 0, 2);
  ASSERT_EQ(CalculateSignLocationPosition(l), 1);
  EXPECT_LT(Dist(l->Location, At(0, 32, 8)), 1e-6);
  SetLine(&arm->Entry.CalculatedLines.Lanes[0].LaneMarkingLine, {At(0, 60, 4.5), At(0, 70, 4.5)});
  sPoint untouched = Pt(1, 2);
  EXPECT_EQ(FindLaneMarkingReferencePoint(&untouched, arm, &arm->Entry.CalculatedLines, false), -1);
  EXPECT_EQ(untouched.x, 1);
  EXPECT_EQ(CalculateSignLocationPosition(l), -1);
  // Without the arm's lane-marking reference, method 25 falls back to the
  // yield line.
  arm->Flags2 &= ~0x2;
  l->SignageConfig.LongitudalMethod = 25;
  ASSERT_EQ(CalculateSignLocationPosition(l), 1);
  EXPECT_LT(Dist(l->Location, At(0, 30, 8)), 1e-6);
}

TEST_F(SignageTest, APostBeyondTheCarriagewayOnTheSlipLaneSideIsNotClear) {
  for (bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored ? "mirrored" : "right-hand");
    Make(mirrored);
    JunctionSignageLocation* l = Location(0, 1, 10, 20, 0, 2);
    struct Case {
      double d, w;
      bool slipLanes;
      int32_t clear;
    };
    const Case cases[] = {
        {40, 12, true, 0},   // beyond the entry's outer line
        {40, 4, true, 1},    // on the entry carriageway
        {40, 12, false, 1},  // no slip lanes
        {20, 12, true, 1},   // within the outside radius
    };
    for (const Case& c : cases) {
      JunctionArm::SetHasSlipLanes(Arm(0), c.slipLanes);
      l->Location = At(0, c.d, c.w);
      EXPECT_EQ(IsSignLocationClearOfSlipLanes(l), c.clear) << c.d << " " << c.w;
    }
    // The preceding arm's slip lane joins this arm's exit.
    JunctionArm::SetHasSlipLanes(Arm(0), false);
    JunctionArm::SetHasSlipLanes(JunctionArm::GetPrecedingEntryArm(Arm(0), junction_.get()), true);
    l->Location = At(0, 40, -12);
    EXPECT_EQ(IsSignLocationClearOfSlipLanes(l), 0);
    l->Location = At(0, 40, -4);
    EXPECT_EQ(IsSignLocationClearOfSlipLanes(l), 1);

    // Only a post beyond the outside radius (27 m: (21.6, 16.2) lies on it)
    // is tested, and one within 1 mm of the outer line is not on its
    // carriageway side.
    JunctionArm::SetHasSlipLanes(JunctionArm::GetPrecedingEntryArm(Arm(0), junction_.get()), false);
    JunctionArm::SetHasSlipLanes(Arm(0), true);
    SetLine(&Arm(0)->Entry.CalculatedLines.OuterDefinitionLine, {At(0, 60, 8), At(0, 10, 8)});
    const Case edges[] = {
        {21.6, 16.2, true, 1},  {21.6, 16.2 + 1 / kMetre, true, 0}, {40, 8.0005, true, 0},
        {40, 7.9995, true, 0},  {40, 7.998, true, 1},
    };
    for (const Case& c : edges) {
      l->Location = At(0, c.d, c.w);
      EXPECT_EQ(IsSignLocationClearOfSlipLanes(l), c.clear) << c.d << " " << c.w;
    }
  }
  EXPECT_EQ(IsSignLocationClearOfSlipLanes(nullptr), 1);
}

// ---------------------------------------------------------------------------
// Generation

TEST_F(SignageTest, GenerationMakesEachArmItsLocationsAndKeepsThemOnTheNextRun) {
  Junction* junction = Make();
  CopyTosChar("SignageTest", __LINE__, &junction->HostData.Title, u"Roundabout 1");
  for (int32_t i = 0; i < 4; ++i)
    CopyTosChar("SignageTest", __LINE__, &Arm(i)->Name, (u"Arm " + std::u16string(1, static_cast<char16_t>(u'A' + i))).c_str());
  DesignStandard_SignageLocation* radial = LocationStandard(u"Radial", 2, 11, 20, 1, 0, 2);
  radial->Flags = 0x08 | 0x20;
  SetDefault(&radial->Rotation, 90000);
  SetDefault(&radial->NumberOfPosts, 2);
  LocationStandard(u"Entry", 1, 10, 20, 1, 2, 2);
  auto* firstSign = static_cast<DesignStandard_Signage*>(radial->Signs.Head);
  firstSign->Flags = 0x8;
  SetDefault(&firstSign->Rotation, 45000);

  ASSERT_EQ(CalculateSignage(junction), 1);
  std::vector<JunctionSignageLocation*> made = Locations(junction);
  ASSERT_EQ(made.size(), 8u);
  std::set<int32_t> ids;
  std::vector<int32_t> order;
  for (JunctionSignageLocation* l : made) {
    EXPECT_EQ(l->Flags & 0x10, 0u);
    EXPECT_EQ(l->Flags & 0x3, 0x3u);
    EXPECT_EQ(l->EntityLevel, 2);
    ids.insert(l->UniqueID);
    ASSERT_EQ(Signs(l).size(), 2u);
    for (Signage* n : Signs(l)) {
      ids.insert(n->UniqueID);
      EXPECT_EQ(n->LocationID, l->UniqueID);
      EXPECT_EQ(n->SignLocation, l);
      EXPECT_EQ(n->Flags & 0x3, 0x3u);
      EXPECT_NEAR(n->Width, 600000, 1e-9);
      EXPECT_NEAR(n->MountHeight, 2 * kMetre, 1e-9);
    }
  }
  EXPECT_EQ(ids.size(), 24u);
  EXPECT_EQ(*ids.begin(), 2);
  EXPECT_EQ(*ids.rbegin(), 48);
  // The values the standard gives.
  JunctionSignageLocation* first = made[0];
  EXPECT_EQ(Text(first->Name), u"Radial");
  EXPECT_EQ(first->UniqueID, 2);
  EXPECT_EQ(first->Flags & 0x380, 0x200u | 0x80u);
  EXPECT_NEAR(first->Rotation, kPi / 2, 1e-12);
  EXPECT_EQ(first->SignageConfig.NumberOfPosts, 2);
  EXPECT_NEAR(first->SignageConfig.LateralOffset, kMetre, 1e-9);
  EXPECT_EQ(first->LayoutFlags & 0x2, 0x2u) << "a location with a callout is laid out";
  EXPECT_EQ(made[1]->LayoutFlags & 0x2, 0u);
  Signage* sign = Signs(first)[0];
  EXPECT_EQ(sign->Flags & 0x8, 0x8u);
  EXPECT_NEAR(sign->Rotation, kPi / 4, 1e-12);
  EXPECT_EQ(Text(sign->ExtendedName), u"Roundabout 1 - Arm A - Sign 1 [Fixed Sign]");
  EXPECT_EQ(sign->Arm, Arm(0));

  // A second run makes nothing and keeps every identifier.
  std::vector<int32_t> before;
  for (JunctionSignageLocation* l : Locations(junction)) {
    before.push_back(l->UniqueID);
    for (Signage* n : Signs(l)) before.push_back(n->UniqueID);
  }
  ASSERT_EQ(CalculateSignage(junction), 1);
  std::vector<int32_t> after;
  for (JunctionSignageLocation* l : Locations(junction)) {
    after.push_back(l->UniqueID);
    for (Signage* n : Signs(l)) after.push_back(n->UniqueID);
  }
  EXPECT_EQ(after, before);
  EXPECT_EQ(Text(sign->ExtendedName), u"Roundabout 1 - Arm A - Sign 1 [Fixed Sign]");
}

TEST_F(SignageTest, AnUnplaceableStandardLeavesNoLocationAndOldOnesKeepTheirValues) {
  Junction* junction = Make();
  LocationStandard(u"Entry", 1, 10, 20, 1, 2, 1);
  ASSERT_EQ(CalculateSignage(junction), 1);
  ASSERT_EQ(Locations(junction).size(), 4u);
  // The arm whose entry lines are gone: no new location; the old one stays,
  // unchanged but marked.
  JunctionSignageLocation* old = Locations(junction)[0];
  const sPoint was = old->Location;
  LocationStandard(u"Radial far", 2, 13, 20, 20, 0, 1);  // past the centre: never placed
  DropsPLineVertexList(&Arm(0)->Entry.CalculatedLines.OuterDefinitionLine);
  ASSERT_EQ(CalculateSignage(junction), 1);
  ASSERT_EQ(Locations(junction).size(), 4u);
  EXPECT_EQ(Locations(junction)[0], old);
  EXPECT_EQ(old->Flags & 0x10, 0x10u);
  EXPECT_LT(Dist(old->Location, was), 1e-9);
  EXPECT_EQ(Signs(old).size(), 1u);
  EXPECT_EQ(CalculateSignage(nullptr), -1);
  junction->Standard = nullptr;
  EXPECT_EQ(CalculateSignage(junction), -1);
  junction->Standard = standard_.get();
}

TEST_F(SignageTest, IdentifiersContinueAboveTheLargestHeldAndStayInTheHostWindow) {
  Junction* junction = Make();
  LocationStandard(u"Radial", 2, 11, 20, 1, 0, 1);
  ASSERT_EQ(CalculateSignage(junction), 1);
  ASSERT_EQ(Locations(junction).size(), 4u);
  // As after reading the junction from a file: the counter is not filed.
  junction->Signage.NextUniqueID = 0;
  LocationStandard(u"Radial 2", 2, 11, 20, 2, 0, 1);
  ASSERT_EQ(CalculateSignage(junction), 1);
  std::set<int32_t> ids;
  int32_t count = 0;
  for (JunctionSignageLocation* l : Locations(junction)) {
    ids.insert(l->UniqueID);
    ++count;
    for (Signage* n : Signs(l)) {
      ids.insert(n->UniqueID);
      ++count;
    }
  }
  EXPECT_EQ(count, 16);
  EXPECT_EQ(ids.size(), 16u);
  EXPECT_EQ(*ids.rbegin(), 32);

  // Near the end of the window: what would pass 999 is not made.
  junction->Signage.NextUniqueID = 995;
  LocationStandard(u"Radial 3", 2, 11, 20, 3, 0, 1);
  ASSERT_EQ(CalculateSignage(junction), 1);
  int32_t largest = 0;
  count = 0;
  for (JunctionSignageLocation* l : Locations(junction)) {
    largest = std::max(largest, l->UniqueID);
    ++count;
    for (Signage* n : Signs(l)) {
      largest = std::max(largest, n->UniqueID);
      ++count;
    }
  }
  EXPECT_EQ(largest, 999);
  EXPECT_EQ(count, 18);  // 997 the location, 999 its sign, then nothing more
}

// A location standard that no arm can place (measured from a crossing that
// none has) is made and dropped again on every calculation; its identifier
// goes back, so that the calculations do not use up the host's key window.
// Near the window's end (995), arm 0's unplaceable location would take 997:
// given back, the placeable location that follows takes 997 and its sign
// 999, rather than the location 999 and no room left for its sign.
TEST_F(SignageTest, AnUnplacedLocationGivesItsIdentifierBack) {
  Junction* junction = Make();
  LocationStandard(u"Crossing", 1, 10, 21, 1, 2, 1);
  LocationStandard(u"Radial", 2, 11, 20, 1, 0, 1);
  junction->Signage.NextUniqueID = 995;
  ASSERT_EQ(CalculateSignage(junction), 1);
  ASSERT_EQ(Locations(junction).size(), 1u);
  const JunctionSignageLocation* l = Locations(junction)[0];
  EXPECT_EQ(Text(l->Name), u"Radial");
  EXPECT_EQ(l->UniqueID, 997);
  ASSERT_EQ(Signs(l).size(), 1u);
  EXPECT_EQ(Signs(l)[0]->UniqueID, 999);
}

TEST_F(SignageTest, AFoundSignTakesTheStandardsPresetFolderOnEveryRun) {
  Junction* junction = Make();
  DesignStandard_SignageLocation* s = LocationStandard(u"Radial", 2, 11, 20, 1, 0, 1);
  auto* g = static_cast<DesignStandard_Signage*>(s->Signs.Head);
  CopyTosChar("SignageTest", __LINE__, &g->BlockName, u"STOP");
  ASSERT_EQ(CalculateSignage(junction), 1);
  Signage* sign = Signs(Locations(junction)[0])[0];
  EXPECT_EQ(sign->BlockFolder, nullptr);
  CopyTosChar("SignageTest", __LINE__, &sign->BlockFolder, u"C:\\Found");
  ASSERT_EQ(CalculateSignage(junction), 1);
  EXPECT_EQ(sign->BlockFolder, nullptr);
  CopyTosChar("SignageTest", __LINE__, &g->BlockFolder, u"C:\\Preset");
  ASSERT_EQ(CalculateSignage(junction), 1);
  EXPECT_EQ(Text(sign->BlockFolder), u"C:\\Preset");
  EXPECT_EQ(Text(sign->BlockName), u"STOP");
}

TEST_F(SignageTest, TheCalculatedRoundaboutGetsTwoLocationsAnArm) {
  junction_ = JunctionBuilder(drawing_->Settings()).Calculable().Arms({0, 90, 180, 270}).Build();
  ASSERT_TRUE(junction_);
  junction_->HostData.DrawingSettings = drawing_->Settings();
  standard_ = roundabout_steps::AttachBlankStandard(junction_.get());
  const double m = CorvaldCadEntity::_1m(junction_.get());
  LocationStandard(u"Radial", 2, 11, 20, 1, 0, 2);
  LocationStandard(u"Entry", 1, 10, 20, 1, 5, 2);
  EXPECT_GT(m, 0);
  ASSERT_EQ(RecalculateJunction(junction_.get(), 0), 1);
  ASSERT_EQ(Locations(junction_.get()).size(), 8u);
  for (JunctionSignageLocation* l : Locations(junction_.get())) {
    EXPECT_EQ(l->Flags & 0x10, 0u) << testing_support::U8(Text(l->Name));
    EXPECT_EQ(Signs(l).size(), 2u);
  }
  // The next run (the recalculation's own, here called alone to keep the
  // test short) keeps them and their places.
  const std::vector<JunctionSignageLocation*> first = Locations(junction_.get());
  const sPoint was = first[0]->Location;
  first[0]->Location = Pt(1, 1);
  ASSERT_EQ(CalculateSignage(junction_.get()), 1);
  EXPECT_EQ(Locations(junction_.get()), first);
  EXPECT_LT(Dist(first[0]->Location, was), 1e-6);
}

// ---------------------------------------------------------------------------
// Callouts

TEST_F(SignageTest, CalloutsGroupPlatesByFacingAndStackThemFromThePost) {
  Make();
  JunctionSignageLocation* l = Location(0, 2, 10, 20, 3, 0);
  ASSERT_EQ(CalculateSignLocationPosition(l), 1);
  l->Flags |= 0x200;
  struct Plate {
    double rotationDegrees, mountHeight, height;
  };
  // Two plates of equal mounting height face the first sector, the taller
  // first; one faces the second; one at -10 degrees counts as 350.
  // A plate at exactly 45 degrees opens the second sector.
  const Plate plates[] = {{44, 2.5, 0.6}, {46, 2.0, 0.6}, {-10, 2.5, 0.9}, {0, 1.0, 0.5}, {45, 1.0, 0.5}};
  for (const Plate& p : plates) {
    Signage* sign = nullptr;
    ASSERT_EQ(NewSignage(&sign, kStructIdSignage, nullptr, "SignageTest", __LINE__), 1);
    sign->Flags = 0x3;
    sign->Rotation = p.rotationDegrees * kPi / 180;
    sign->MountHeight = p.mountHeight * kMetre;
    sign->Height = p.height * kMetre;
    sign->Width = 0.6 * kMetre;
    AddToLList(sign, &l->Signs);
  }
  LayOutSignCallouts(l);
  const std::vector<Signage*> s = Signs(l);
  EXPECT_EQ(l->LayoutFlags & 0x2, 0x2u);
  EXPECT_NEAR(s[0]->CalloutAngle, 0, 1e-12);
  EXPECT_NEAR(s[1]->CalloutAngle, -kPi / 2, 1e-12);
  EXPECT_NEAR(s[2]->CalloutAngle, 0, 1e-12);
  EXPECT_NEAR(s[4]->CalloutAngle, -kPi / 2, 1e-12);
  // Sector 0: the 0.9 m plate at 2.5 m first (its near edge 300 mm from the
  // post), the 0.6 m plate at 2.5 m next, the 1 m plate farthest.
  auto nearEdge = [&](const Signage* n) {
    return Dist(l->Location, n->CalloutRectangle[0]) - n->Height / 2;
  };
  EXPECT_NEAR(nearEdge(s[2]), 0.3 * kMetre, 1e-6);
  EXPECT_GT(Dist(l->Location, s[0]->CalloutRectangle[0]), Dist(l->Location, s[2]->CalloutRectangle[0]));
  EXPECT_GT(Dist(l->Location, s[3]->CalloutRectangle[0]), Dist(l->Location, s[0]->CalloutRectangle[0]));
  // Each further plate keeps its height difference to the top one.
  EXPECT_NEAR(nearEdge(s[3]) - nearEdge(s[2]), (3.4 - 1.5) * kMetre, 1e-6);
  // The second sector's own top plate starts 300 mm out too.
  EXPECT_NEAR(nearEdge(s[1]), 0.3 * kMetre, 1e-6);
  // The box is axis-aligned round everything, its point 0 the post.
  const sPoint* box = l->CalloutBox;
  EXPECT_EQ(box[0].x, l->Location.x);
  EXPECT_EQ(box[0].y, l->Location.y);
  EXPECT_EQ(box[1].x, box[3].x);
  EXPECT_EQ(box[2].x, box[4].x);
  EXPECT_EQ(box[1].y, box[2].y);
  EXPECT_EQ(box[3].y, box[4].y);
  for (const Signage* n : s)
    for (int32_t k = 1; k < 5; ++k) {
      EXPECT_GE(n->CalloutRectangle[k].x, box[1].x - 1e-6);
      EXPECT_LE(n->CalloutRectangle[k].x, box[2].x + 1e-6);
      EXPECT_GE(n->CalloutRectangle[k].y, box[3].y - 1e-6);
      EXPECT_LE(n->CalloutRectangle[k].y, box[1].y + 1e-6);
    }
  // A location that could not be placed is not laid out.
  l->LayoutFlags = 0;
  l->Flags |= 0x10;
  LayOutSignCallouts(l);
  EXPECT_EQ(l->LayoutFlags, 0u);
}

// ---------------------------------------------------------------------------
// Sign block folders and the sign-design program

class SignFolderTest : public SignageTest {
 protected:
  void SetUp() override {
    SignageTest::SetUp();
    for (const char* name : {"product", "public", "user"}) std::filesystem::create_directories(Folder(name) / "Signs");
    Copy(Settings->ProductLibraryDir, Folder("product"));
    Copy(Settings->PublicLibraryDir, Folder("public"));
    Copy(Settings->MyDocumentsLibraryDir, Folder("user"));
  }
  std::filesystem::path Folder(const char* name) const { return folders_.path() / name; }
  static void Copy(char16_t* destination, const std::filesystem::path& path) {
    const std::u16string text = path.u16string();
    std::copy(text.begin(), text.end(), destination);
    destination[text.size()] = u'\0';
  }
  static void Touch(const std::filesystem::path& file) { std::ofstream(file).put('\n'); }
  std::u16string SignsFolder(const char* name) const { return Folder(name).u16string() + u"\\Signs"; }
  testing_support::TempDir folders_;
};

TEST_F(SignFolderTest, ASignFindsTheFirstLibraryFolderHoldingItsDescription) {
  Signage* sign = LooseSign(u"Stop");
  EXPECT_FALSE(FindSignBlockFolder(sign)) << "a sign without block name";
  EXPECT_EQ(sign->BlockFolder, nullptr);
  CopyTosChar("SignageTest", __LINE__, &sign->BlockName, u"STOP");
  EXPECT_FALSE(FindSignBlockFolder(sign));
  Touch(Folder("user") / "Signs" / "STOP.info");
  ASSERT_TRUE(FindSignBlockFolder(sign));
  EXPECT_EQ(Text(sign->BlockFolder), SignsFolder("user"));
  Touch(Folder("public") / "Signs" / "STOP.info");
  ASSERT_TRUE(FindSignBlockFolder(sign));
  EXPECT_EQ(Text(sign->BlockFolder), SignsFolder("public"));
  Touch(Folder("product") / "Signs" / "STOP.info");
  ASSERT_TRUE(FindSignBlockFolder(sign));
  EXPECT_EQ(Text(sign->BlockFolder), SignsFolder("product"));

  // A name from a standard or a drawing must not lead out of the folders.
  Touch(Folder("product") / "OUT.info");
  for (const char16_t* name : {u"..\\OUT", u"../OUT", u"Signs\\..\\..\\OUT", u"C:OUT", u"\\\\server\\OUT", u""}) {
    Signage* other = LooseSign(u"Other");
    CopyTosChar("SignageTest", __LINE__, &other->BlockName, name);
    EXPECT_FALSE(FindSignBlockFolder(other)) << testing_support::U8(name);
    EXPECT_EQ(other->BlockFolder, nullptr);
  }
}

TEST_F(SignFolderTest, TheFolderEnumerationWalksTheTableOnce) {
  char16_t buffer[600];
  int32_t position = 0;
  for (const char* name : {"product", "public", "user"}) {
    ASSERT_EQ(EnumateSignageDirectories(&position, buffer, 600), 1) << name;
    EXPECT_EQ(std::u16string(buffer), SignsFolder(name));
  }
  EXPECT_EQ(position, 3);
  // No sign-design program installed: the entry is there, empty.
  ASSERT_EQ(EnumateSignageDirectories(&position, buffer, 600), 1);
  EXPECT_EQ(buffer[0], u'\0');
  EXPECT_EQ(position, 4);
  EXPECT_EQ(EnumateSignageDirectories(&position, buffer, 600), -1);
  EXPECT_EQ(position, 4);
  position = 5;
  EXPECT_EQ(EnumateSignageDirectories(&position, buffer, 600), -1);
  position = 0;
  EXPECT_EQ(EnumateSignageDirectories(&position, nullptr, 600), -1);
  EXPECT_EQ(position, 0);
  // A folder that would not fit the buffer is left out, the walk goes on.
  ASSERT_EQ(EnumateSignageDirectories(&position, buffer, 4), 1);
  EXPECT_EQ(buffer[0], u'\0');
  EXPECT_EQ(position, 1);
}

TEST_F(SignFolderTest, TheSignDesignProgramIsFoundThroughItsRegistryKey) {
  const std::filesystem::path exe = Folder("product") / "tessign.exe";
  Touch(exe);
  platform::RegistryKey key = 0;
  ASSERT_EQ(platform::RegistryOpenKey(platform::RegistryRoot::kLocalMachine, u"Software\\TessaroSoftware\\Tessign",
                                      true, &key),
            platform::kRegistrySuccess);
  platform::RegistrySetString(key, u"EXECUTABLE_Kovex2010_64", exe.u16string());
  platform::RegistrySetString(key, u"ZuviVor64", SignsFolder("user"));
  platform::RegistryCloseKey(key);
  Settings->HostProductCode = 1;
  Settings->HostVersionMain = 18;
  char16_t buffer[300];
  EXPECT_EQ(ValidateSolution(3, buffer, 300, nullptr), -1);
  ASSERT_EQ(ValidateSolution(1, buffer, 300, nullptr), 1);
  EXPECT_EQ(std::u16string(buffer), exe.u16string());
  ASSERT_EQ(ValidateSolution(1, buffer, 300, u"ZuviVor64"), 1);
  EXPECT_EQ(std::u16string(buffer), SignsFolder("user"));
  EXPECT_EQ(ValidateSolution(1, buffer, 300, u"Missing"), -1);
  EXPECT_EQ(ValidateSolution(2, buffer, 300, nullptr), -1) << "no line-design program";
  // The sign-design program's folder is the table's fourth entry.
  int32_t position = 3;
  ASSERT_EQ(EnumateSignageDirectories(&position, buffer, 300), 1);
  EXPECT_EQ(std::u16string(buffer), SignsFolder("user"));
  // A result longer than the buffer is cut and terminated.
  ASSERT_EQ(ValidateSolution(1, buffer, 5, u"ZuviVor64"), 1);
  EXPECT_EQ(std::u16string(buffer), SignsFolder("user").substr(0, 4));

  // An edition module named for the host's language is tried under the
  // host's own name.
  const std::filesystem::path adjusted = Folder("product") / "tessign_uk_Kovex.dll";
  ASSERT_EQ(platform::RegistryOpenKey(platform::RegistryRoot::kLocalMachine, u"Software\\TessaroSoftware\\Tessign",
                                      false, &key),
            platform::kRegistrySuccess);
  platform::RegistrySetString(key, u"EXECUTABLE_Kovex2010_64", (Folder("product") / "tessign_UK.dll").u16string());
  platform::RegistryCloseKey(key);
  EXPECT_EQ(ValidateSolution(1, buffer, 300, nullptr), -1);
  Touch(adjusted);
  // The path is looked at in lower case; the retry keeps it so.
  std::string folder = Folder("product").string();
  const bool lowerCaseFolder =
      std::none_of(folder.begin(), folder.end(), [](char ch) { return ch >= 'A' && ch <= 'Z'; });
  if (lowerCaseFolder) {
    ASSERT_EQ(ValidateSolution(1, buffer, 300, nullptr), 1);
    EXPECT_EQ(std::u16string(buffer), adjusted.u16string());
  }

  // Hosts other than those named have no entry; the console's version 23
  // is one of them.
  Settings->HostVersionMain = 23;
  EXPECT_EQ(ValidateSolution(1, buffer, 300, nullptr), -1);

  // In hidden testing mode every step is reported.
  Settings->HostVersionMain = 18;
  Settings->HiddenTestingMode = 1;
  testing_support::CommandLineCapture().clear();
  ValidateSolution(1, buffer, 300, u"ZuviVor64");
  Settings->HiddenTestingMode = 0;
  const std::u16string said = testing_support::CommandLineCapture();
  EXPECT_NE(said.find(u"Checking registry entry - Software\\TessaroSoftware\\Tessign\\EXECUTABLE_Kovex2010_64"),
            std::u16string::npos)
      << testing_support::U8(said);
  EXPECT_NE(said.find(u" entry found - "), std::u16string::npos);
}

// An executable that is missing and names no language module is looked
// for, and reported, under its whole path in lower case.
TEST_F(SignFolderTest, AMissingProgramIsTriedInLowerCase) {
  const std::u16string path = Folder("product").u16string() + u"/Tessign.EXE";
  platform::RegistryKey key = 0;
  ASSERT_EQ(platform::RegistryOpenKey(platform::RegistryRoot::kLocalMachine, u"Software\\TessaroSoftware\\Tessign",
                                      true, &key),
            platform::kRegistrySuccess);
  platform::RegistrySetString(key, u"EXECUTABLE_Kovex2010_64", path);
  platform::RegistryCloseKey(key);
  Settings->HostProductCode = 1;
  Settings->HostVersionMain = 18;
  Settings->HiddenTestingMode = 1;
  testing_support::CommandLineCapture().clear();
  char16_t buffer[300];
  EXPECT_EQ(ValidateSolution(1, buffer, 300, nullptr), -1);
  Settings->HiddenTestingMode = 0;
  std::u16string lower = path;
  for (char16_t& ch : lower)
    if (ch >= u'A' && ch <= u'Z') ch = static_cast<char16_t>(ch + 32);
  const std::u16string said = testing_support::CommandLineCapture();
  EXPECT_NE(said.find(u" entry found - " + lower + u" and ADJUSTED FILE does not exist"), std::u16string::npos)
      << testing_support::U8(said);
}

// ---------------------------------------------------------------------------
// Drawing and hand-over to the host

// One primitive as the sink saw it.
struct Drawn {
  int32_t Kind = 0;
  int32_t Element = 0;
  double Radius = 0;
  sPoint Centre{};
  std::vector<sPoint> Points;
};

struct DrawnRecorder {
  std::vector<Drawn> shapes;
  void Attach(DoFuncData* context) {
    context->EmitPrimitive = &DrawnRecorder::Emit;
    context->SinkData = this;
  }
  static int32_t Emit(DoFuncData* context) {
    auto* self = static_cast<DrawnRecorder*>(context->SinkData);
    Drawn d;
    d.Kind = context->PrimitiveKind;
    d.Element = context->CurrentAttributes ? context->CurrentAttributes->AttribType : 0;
    if (d.Kind == kPrimitiveCircle) {
      d.Radius = context->CircleRadius;
      d.Centre = context->CircleCentre;
    } else if (d.Kind == kPrimitivePolyline) {
      for (const sPLineVertex* v = sPLine::GetFirstVertex(context->PolyLine); v; v = v->Next) d.Points.push_back(v->Point);
    }
    self->shapes.push_back(d);
    return 1;
  }
  std::vector<const Drawn*> Of(int32_t element, int32_t kind) const {
    std::vector<const Drawn*> found;
    for (const Drawn& d : shapes)
      if (d.Element == element && d.Kind == kind) found.push_back(&d);
    return found;
  }
};

// Byte positions of the sign description the host reads.
constexpr size_t kAtDatum = 168, kAtPostHeight = 224, kAtPostPosition = 240, kAtPostRowOffset = 264,
                 kAtPlatePosition = 320, kAtMountHeight = 376;

class SignageOutputTest : public SignageTest {
 protected:
  void SetUp() override {
    SignageTest::SetUp();
    Make();
    junction_->Flags |= 0x10000;
    Show(20034, 0x1);
  }
  void Show(int32_t element, int16_t flags) {
    auto* attribute = const_cast<StyleAttrib*>(GetReportStyleAttrib(drawing_->Settings(), junction_.get(), element));
    ASSERT_NE(attribute, nullptr) << element;
    attribute->Flags = flags;
  }
  // A placed location of arm 0's entry, 2 m beside and 2 m along its outer
  // line (the post at d 30 m, w 10 m), in the junction's list.
  JunctionSignageLocation* Post(int32_t uniqueId, int32_t posts, double separation, double radius) {
    JunctionSignageLocation* l = Location(0, 1, 10, 20, 2, 2);
    looseLocations_.erase(std::find(looseLocations_.begin(), looseLocations_.end(), l));
    AddToLList(l, &junction_->Signage.Locations);
    l->UniqueID = uniqueId;
    l->SignageConfig.NumberOfPosts = posts;
    l->SignageConfig.PostSeparation = separation * kMetre;
    l->SignageConfig.PostRadius = radius * kMetre;
    EXPECT_EQ(CalculateSignLocationPosition(l), 1);
    return l;
  }
  Signage* Plate(JunctionSignageLocation* l, int32_t uniqueId, double mount, double height, double width = 0.6) {
    Signage* n = nullptr;
    EXPECT_EQ(NewSignage(&n, kStructIdSignage, nullptr, "SignageTest", __LINE__), 1);
    n->UniqueID = uniqueId;
    n->Flags = 0x3;
    n->MountHeight = mount * kMetre;
    n->Height = height * kMetre;
    n->Width = width * kMetre;
    CopyTosChar("SignageTest", __LINE__, &n->BlockName, u"Give Way");
    CopyTosChar("SignageTest", __LINE__, &n->BlockFolder, u"C:\\Signs");
    n->SignLocation = l;
    n->Junction = l->Junction;
    n->Arm = l->Arm;
    AddToLList(n, &l->Signs);
    return n;
  }
  DrawnRecorder Draw() {
    DrawnRecorder recorder;
    DoFuncData context;
    context.Settings = drawing_->Settings();
    recorder.Attach(&context);
    EXPECT_EQ(DrawSignage(junction_.get(), &context), 1);
    return recorder;
  }
  // The offsets of circle centres along the location's post row.
  static std::vector<double> RowOffsets(const DrawnRecorder& drawn, const JunctionSignageLocation* l, double s) {
    const double row = l->Rotation + l->Alignment + s * kPi / 2;
    std::vector<double> offsets;
    for (const Drawn* c : drawn.Of(20034, kPrimitiveCircle)) {
      const double along = (c->Centre.x - l->Location.x) * std::cos(row) + (c->Centre.y - l->Location.y) * std::sin(row);
      offsets.push_back(std::round(along / kMetre * 1e6) / 1e6);
    }
    std::sort(offsets.begin(), offsets.end());
    return offsets;
  }
};

TEST_F(SignageOutputTest, PostRowsAreCentredOnTheLocation) {
  struct Case {
    int32_t posts;
    double separation, radius;
    std::vector<double> offsets;
    double drawnRadius;
  };
  const Case cases[] = {
      {3, 1, 0.05, {-1, 0, 1}, 0.05},
      {2, 1, 0.05, {-0.5, 0.5}, 0.05},
      {1, 1, 0, {0}, 0},
      // Posts without a radius are one circle at the location.
      {2, 1, 0, {0}, 0},
      {0, 1, 0.05, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.posts << " posts of radius " << c.radius);
    junction_->Signage.Locations = LinkedList();
    JunctionSignageLocation* l = Post(1, c.posts, c.separation, c.radius);
    const DrawnRecorder drawn = Draw();
    EXPECT_EQ(RowOffsets(drawn, l, 1), c.offsets);
    for (const Drawn* circle : drawn.Of(20034, kPrimitiveCircle)) EXPECT_NEAR(circle->Radius, c.drawnRadius * kMetre, 1e-6);
    RemoveFromList(l);
    DropSignageLocation(l);
  }
}

TEST_F(SignageOutputTest, APlateWithoutWidthIsAMetreAndStandsBehindThePost) {
  JunctionSignageLocation* l = Post(1, 1, 0, 0.1);
  Plate(l, 2, 2, 0.6, 0);
  const DrawnRecorder drawn = Draw();
  const std::vector<const Drawn*> lines = drawn.Of(20034, kPrimitivePolyline);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0]->Points.size(), 2u);
  EXPECT_NEAR(Dist(lines[0]->Points[0], lines[0]->Points[1]), kMetre, 1e-6);
  // The plate faces the traffic (Alignment) and stands a post radius behind.
  const sPoint middle{(lines[0]->Points[0].x + lines[0]->Points[1].x) / 2,
                      (lines[0]->Points[0].y + lines[0]->Points[1].y) / 2, 0};
  EXPECT_LT(Dist(middle, At(0, 30.1, 10)), 1e-6 * kMetre);
}

TEST_F(SignageOutputTest, TheSignSymbolElementSwitchesAllSignageOff) {
  JunctionSignageLocation* l = Post(1, 1, 0, 0.1);
  l->Flags |= 0x200;
  Plate(l, 2, 2, 0.6);
  Show(20035, 0x1);
  Show(20040, 0x1);
  DrawnRecorder drawn = Draw();
  EXPECT_EQ(drawn.Of(20034, kPrimitiveCircle).size(), 1u);
  EXPECT_EQ(drawn.Of(20035, kPrimitivePolyline).size(), 3u);  // datum line and its cross
  EXPECT_EQ(drawn.Of(20040, kPrimitivePolyline).size(), 1u);
  testing_support::ControlRecorder recorder;
  EXPECT_EQ(OutputJunctionSignage(junction_.get(), 0, nullptr), 1);
  EXPECT_FALSE(recorder.Records.empty());

  Show(20034, 0);
  EXPECT_TRUE(Draw().shapes.empty());
  recorder.Records.clear();
  EXPECT_EQ(OutputJunctionSignage(junction_.get(), 0, nullptr), 1);
  EXPECT_TRUE(recorder.Records.empty());
  // The junction's own switch does the same.
  Show(20034, 0x1);
  junction_->Flags &= ~0x10000;
  EXPECT_TRUE(Draw().shapes.empty());
  // A location that could not be placed is neither drawn nor handed over.
  junction_->Flags |= 0x10000;
  l->Flags |= 0x10;
  EXPECT_TRUE(Draw().shapes.empty());
  EXPECT_EQ(OutputJunctionSignage(junction_.get(), 0, nullptr), 1);
  EXPECT_TRUE(recorder.Records.empty());
}

TEST_F(SignageOutputTest, ALocationGoesToTheHostAsContainerPostsSignsAndEnd) {
  JunctionSignageLocation* l = Post(7, 2, 1, 0.05);
  l->SignageConfig.Height = 2 * kMetre;
  Plate(l, 8, 2.1, 0.6);
  Signage* hidden = Plate(l, 9, 1, 0.5);
  hidden->Flags = 0;
  Signage* unsafe = Plate(l, 10, 1, 0.5);
  CopyTosChar("SignageTest", __LINE__, &unsafe->BlockName, u"..\\..\\evil");
  testing_support::ControlRecorder recorder;
  ASSERT_EQ(OutputJunctionSignage(junction_.get(), 0, nullptr), 1);
  std::vector<int32_t> kinds;
  for (const auto& r : recorder.Records) kinds.push_back(r.Kind);
  // The hidden sign and the one whose block is not a plain file name stay
  // out.
  EXPECT_EQ(kinds, (std::vector<int32_t>{40, 42, 42, 41, 43}));
  for (const auto& r : recorder.Records) {
    EXPECT_EQ(r.IntAt(396), 4007);
    EXPECT_EQ(r.IntAt(416), Arm(0)->ArmIndex);
  }
  const auto& post1 = recorder.Records[1];
  const auto& post2 = recorder.Records[2];
  EXPECT_EQ(post1.SubPartID, 100);
  EXPECT_EQ(post2.SubPartID, 101);
  EXPECT_EQ(post1.UniqueID, 4007);
  // 2.1 m + 0.6 m + 30 mm above the post's own 2 m.
  EXPECT_NEAR(post1.DoubleAt(kAtPostHeight), 2.73 * kMetre, 1e-6);
  EXPECT_NEAR(post1.DoubleAt(kAtPostRowOffset), -0.5 * kMetre, 1e-6);
  EXPECT_NEAR(post2.DoubleAt(kAtPostRowOffset), 0.5 * kMetre, 1e-6);
  EXPECT_NEAR(Dist(post1.PointAt(kAtPostPosition), post2.PointAt(kAtPostPosition)), kMetre, 1e-6);
  EXPECT_LT(Dist(post1.PointAt(kAtDatum), l->DatumPoint), 1e-6);
  const auto& sign = recorder.Records[3];
  EXPECT_EQ(sign.UniqueID, 4008);
  EXPECT_EQ(sign.SubPartID, 50);
  EXPECT_EQ(sign.Name, u"Give Way");
  EXPECT_EQ(sign.Folder, u"C:\\Signs");
  EXPECT_NEAR(sign.DoubleAt(kAtMountHeight), 2.1 * kMetre, 1e-6);
  sPoint plate{};
  GetSignPlatePosition(static_cast<Signage*>(l->Signs.Head), &plate, nullptr, 1.0);
  EXPECT_LT(Dist(sign.PointAt(kAtPlatePosition), plate), 1e-6);

  // A post taller than its plates keeps its own height; a plate without a
  // mounting height takes the post's.
  l->SignageConfig.Height = 3 * kMetre;
  static_cast<Signage*>(l->Signs.Head)->MountHeight = 0;
  recorder.Records.clear();
  ASSERT_EQ(OutputJunctionSignage(junction_.get(), 0, nullptr), 1);
  ASSERT_EQ(recorder.Records.size(), 5u);
  EXPECT_NEAR(recorder.Records[1].DoubleAt(kAtPostHeight), 3 * kMetre, 1e-6);
  EXPECT_NEAR(recorder.Records[3].DoubleAt(kAtMountHeight), 3 * kMetre, 1e-6);
  static_cast<Signage*>(l->Signs.Head)->MountHeight = 2.1 * kMetre;

  // No posts: container, signs and end.
  l->SignageConfig.NumberOfPosts = 0;
  recorder.Records.clear();
  ASSERT_EQ(OutputJunctionSignage(junction_.get(), 0, nullptr), 1);
  kinds.clear();
  for (const auto& r : recorder.Records) kinds.push_back(r.Kind);
  EXPECT_EQ(kinds, (std::vector<int32_t>{40, 41, 43}));

  // A callout adds a second group in stage 20 at the callout centres.
  l->Flags |= 0x200;
  recorder.Records.clear();
  ASSERT_EQ(OutputJunctionSignage(junction_.get(), 0, nullptr), 1);
  std::vector<std::pair<int32_t, int32_t>> staged;
  for (const auto& r : recorder.Records) staged.push_back({r.Kind, r.IntAt(400)});
  EXPECT_EQ(staged, (std::vector<std::pair<int32_t, int32_t>>{{40, 10}, {41, 10}, {43, 10}, {40, 20}, {41, 20}, {43, 20}}));
  const auto* first = static_cast<const Signage*>(l->Signs.Head);
  EXPECT_LT(Dist(recorder.Records[4].PointAt(kAtPlatePosition), first->CalloutRectangle[0]), 1e-6);
}

// A plate whose standard names no block still goes to the host, between its
// post and the container end, with its own key (4000 + 8) and an empty
// block name; the host keeps its place.
TEST_F(SignageOutputTest, APlateWithoutABlockNameStillGoesToTheHost) {
  JunctionSignageLocation* l = Post(7, 1, 0, 0.05);
  Signage* plate = Plate(l, 8, 2.1, 0.6);
  ReleaseMemory(plate->BlockName, "SignageTest", __LINE__);
  plate->BlockName = nullptr;
  testing_support::ControlRecorder recorder;
  ASSERT_EQ(OutputJunctionSignage(junction_.get(), 0, nullptr), 1);
  std::vector<int32_t> kinds;
  for (const auto& r : recorder.Records) kinds.push_back(r.Kind);
  EXPECT_EQ(kinds, (std::vector<int32_t>{40, 42, 41, 43}));
  ASSERT_EQ(recorder.Records.size(), 4u);
  EXPECT_EQ(recorder.Records[2].UniqueID, 4008);
  EXPECT_EQ(recorder.Records[2].Name, u"");
}

TEST_F(SignageOutputTest, ARefusalEndsTheLocationAndIsReported) {
  JunctionSignageLocation* l = Post(7, 3, 1, 0.05);
  Plate(l, 8, 2.1, 0.6);
  struct Case {
    const char* name;
    int32_t refusedKind;
    int32_t answer;
    std::vector<int32_t> kinds;
  };
  const Case cases[] = {
      {"refused post", 42, -1, {40, 42, 43}},
      {"unavailable host service", 42, -11, {40, 42, 43}},
      {"refused container", 40, -1, {40}},
      {"refused sign", 41, -1, {40, 42, 42, 42, 41, 43}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::ControlRecorder recorder;
    recorder.Answer = [&](const testing_support::ControlRecord& r) { return r.Kind == c.refusedKind ? c.answer : 1; };
    EXPECT_EQ(OutputJunctionSignage(junction_.get(), 0, nullptr), -1);
    std::vector<int32_t> kinds;
    for (const auto& r : recorder.Records) kinds.push_back(r.Kind);
    EXPECT_EQ(kinds, c.kinds);
  }
  testing_support::ControlRecorder recorder;
  EXPECT_EQ(OutputJunctionSignage(nullptr, 0, nullptr), -1);
  EXPECT_EQ(DrawSignage(nullptr, nullptr), -1);
}

// ---------------------------------------------------------------------------
// Editing, transformation and arm edits

TEST_F(SignageOutputTest, AMovedPostTakesTheOffsetsThatPlaceItThere) {
  struct Case {
    const char* name;
    bool mirrored;
    int32_t position, lateral;
    double d, w;          // the picked point in arm 0's frame (metres)
    double lateralOffset, longitudinalOffset;
  };
  const Case cases[] = {
      {"2 m outside the entry outer line", false, 1, 10, 30, 10, 2, 2},
      {"the same, mirrored", true, 1, 10, 30, 10, 2, 2},
      // Measured outwards from the reference at the yield line (d 28 m).
      {"further out", false, 1, 10, 35, 9, 1, 7},
      {"kerb-side method takes the kerb offset off", false, 1, 11, 30, 10, 1.5, 2},
      {"exit side", false, 5, 10, 30, -11, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(c.mirrored);
    JunctionSignageLocation* l = Location(0, c.position, c.lateral, 20, 0, 2);
    ASSERT_EQ(CalculateSignLocationPosition(l), 1);
    const sPoint to = At(0, c.d, c.w);
    ASSERT_EQ(MoveSignLocation(l, &to, c.position), 1);
    EXPECT_NEAR(l->SignageConfig.LateralOffset, c.lateralOffset * kMetre, 1e-6);
    EXPECT_NEAR(l->SignageConfig.LongitudalOffset, c.longitudinalOffset * kMetre, 1e-6);
    ASSERT_EQ(CalculateSignLocationPosition(l), 1);
    EXPECT_LT(Dist(l->Location, to), 1e-6 * kMetre);
  }
}

TEST_F(SignageOutputTest, ARadialPostTurnsAboutTheCentre) {
  testing_support::FakeServices services;
  for (bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored ? "mirrored" : "right-hand");
    Make(mirrored);
    const double s = mirrored ? -1 : 1;
    JunctionSignageLocation* l = Location(1, 2, 10, 20, 1, 0);
    ASSERT_EQ(CalculateSignLocationPosition(l), 1);
    const double angle = Arm(1)->ArmAngle;
    const double radius = 30 * kMetre;  // R + 3 m
    const sPoint out = Pt(radius * std::cos(angle), radius * std::sin(angle));
    ASSERT_EQ(MoveSignLocation(l, &out, 2), 1);
    EXPECT_NEAR(l->SignageConfig.LateralOffset, 3 * kMetre, 1e-6);
    EXPECT_NEAR(l->SignageConfig.LongitudalOffset, 0, 1e-6);
    EXPECT_EQ(l->Rotation, 0);
    // Turned 0.1 rad about the centre with Ctrl held.
    services.controlDown = true;
    const sPoint turned = Pt(radius * std::cos(angle + 0.1), radius * std::sin(angle + 0.1));
    ASSERT_EQ(MoveSignLocation(l, &turned, 2), 1);
    services.controlDown = false;
    EXPECT_NEAR(l->SignageConfig.LongitudalOffset, 0.1 * radius * s, 1e-3);
    EXPECT_NEAR(l->Rotation, 0.1, 1e-9);
    ASSERT_EQ(CalculateSignLocationPosition(l), 1);
    EXPECT_LT(Dist(l->Location, turned), 1e-6 * kMetre);
  }
}

TEST_F(SignageOutputTest, ARefusedMoveChangesNothing) {
  testing_support::FakeServices services;
  services.controlDown = true;
  struct Case {
    const char* name;
    int32_t position, lateral;
  };
  // A lane method, the alignment method on a radial post, an unknown
  // position method.
  for (const Case& c : {Case{"lane method", 1, 62}, Case{"radial by another method", 2, 14}, Case{"method 7", 7, 10}}) {
    SCOPED_TRACE(c.name);
    JunctionSignageLocation* l = Location(0, c.position, c.lateral, 20, 0.5, 2);
    l->Rotation = 0.25;
    const SignageConfig before = l->SignageConfig;
    DwgEntityGrip grip{};
    grip.Entity = l;
    grip.Type = kGripSignMove;
    const sPoint to = At(0, 35, 12);
    EXPECT_EQ(MoveJunctionSignGrip(junction_.get(), &grip, &to), -1);
    EXPECT_EQ(l->SignageConfig.LateralOffset, before.LateralOffset);
    EXPECT_EQ(l->SignageConfig.LongitudalOffset, before.LongitudalOffset);
    EXPECT_EQ(l->Rotation, 0.25);
  }
}

TEST_F(SignageOutputTest, GripsMoveAndAimThePostOfTheirOwnJunction) {
  JunctionSignageLocation* first = Post(1, 1, 0, 0.05);
  JunctionSignageLocation* second = Post(2, 1, 0, 0.05);
  Plate(second, 3, 2, 0.6);
  DwgEntityGripList list{};
  ASSERT_EQ(AddSignLocationGrips(junction_.get(), &list), 1);
  int32_t grips = 0;
  for (void* g = list.Grips.Head; g; g = HeaderOf(g)->Next) {
    const auto* grip = static_cast<const DwgEntityGrip*>(g);
    EXPECT_TRUE(grip->Type == kGripSignMove || grip->Type == kGripSignRotate);
    ++grips;
  }
  EXPECT_EQ(grips, 4);
  ReleaseDwgEntityGripList(&list);

  // Rotate: the plates face the picked point.
  DwgEntityGrip grip{};
  grip.Entity = second;
  grip.Type = kGripSignRotate;
  const sPoint aim = At(0, 40, 20);
  ASSERT_EQ(MoveJunctionSignGrip(junction_.get(), &grip, &aim), 1);
  double facing = 0;
  GetSignPlatePosition(static_cast<Signage*>(second->Signs.Head), nullptr, &facing, 1.0);
  EXPECT_NEAR(modAngle(facing - CalcAngle(&second->Location, &aim)), 0, 1e-9);

  // A grip made for another copy of the junction moves this junction's
  // location at the same list position.
  OwnedJunction copy = junction_fixture::FourArmRoundabout(drawing_->Settings(), false);
  JunctionSignageLocation* a = Location(0, 1, 10, 20, 2, 2);
  JunctionSignageLocation* b = Location(0, 1, 10, 20, 2, 2);
  for (JunctionSignageLocation* l : {a, b}) {
    looseLocations_.erase(std::find(looseLocations_.begin(), looseLocations_.end(), l));
    l->Junction = copy.get();
    AddToLList(l, &copy->Signage.Locations);
  }
  grip.Entity = b;
  grip.Type = kGripSignMove;
  const sPoint to = At(0, 30, 11);
  ASSERT_EQ(MoveJunctionSignGrip(junction_.get(), &grip, &to), 1);
  EXPECT_NEAR(second->SignageConfig.LateralOffset, 3 * kMetre, 1e-6);
  EXPECT_NEAR(first->SignageConfig.LateralOffset, 2 * kMetre, 1e-6);
  EXPECT_NEAR(b->SignageConfig.LateralOffset, 2 * kMetre, 1e-6);
  EXPECT_LT(Dist(second->Location, to), 1e-6 * kMetre);
  grip.Type = 352;
  EXPECT_EQ(MoveJunctionSignGrip(junction_.get(), &grip, &to), -1);
  EXPECT_EQ(MoveJunctionSignGrip(junction_.get(), nullptr, &to), -1);
}

TEST_F(SignageOutputTest, AHostBlockMovesItsLocationByIdentifier) {
  Post(3, 1, 0, 0.05);
  JunctionSignageLocation* l = Post(10, 1, 0, 0.05);
  const double block = l->Rotation + l->Alignment - kPi / 2;
  const int32_t arm = Arm(0)->ArmIndex;
  const sPoint nearby = Pt(l->Location.x + 0.0005 * kMetre, l->Location.y);
  const double a = 0.05 * kPi / 180;
  struct Case {
    const char* name;
    sPoint at;
    double rotation;
    int32_t result;
  };
  const Case cases[] = {
      {"half a millimetre and a twentieth of a degree", nearby, block + a, -1},
      {"the same turn a whole circle round", nearby, block - 2 * kPi + a, -1},
      {"moved 2 mm", Pt(l->Location.x + 0.002 * kMetre, l->Location.y), block, 1},
      {"turned a degree", l->Location, block + kPi / 180, 1},
      {"moved exactly 1 mm", Pt(l->Location.x + 0.001 * kMetre, l->Location.y), block, -1},
      {"moved 1 mm and a unit", Pt(l->Location.x + 0.001 * kMetre + 1, l->Location.y), block, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UpdateJunctionArmSignLocation(junction_.get(), arm, 4010, &c.at, c.rotation, 0, 1), c.result);
  }
  EXPECT_EQ(UpdateJunctionArmSignLocation(junction_.get(), arm, 4011, &nearby, block, 0, 1), -1);
  EXPECT_EQ(UpdateJunctionArmSignLocation(junction_.get(), Arm(1)->ArmIndex, 4010, &nearby, block, 0, 1), -1);
  EXPECT_EQ(UpdateJunctionArmSignLocation(junction_.get(), arm, 4000, &nearby, block, 0, 1), -1);

  const sPoint to = At(0, 32, 11);
  ASSERT_EQ(UpdateJunctionArmSignLocation(junction_.get(), arm, 10, &to, block + 0.5, 0, 0), 1);
  EXPECT_LT(Dist(l->Location, to), 1e-6 * kMetre);
  EXPECT_NEAR(l->Rotation, 0.5, 1e-9);
}

// A block the host turned and moved where its location cannot follow: the
// offsets stay, the turn is taken (the block's rotation less the post's
// direction) and the update answers 1.
TEST_F(SignageOutputTest, AHostBlockTurnsALocationThatCannotMove) {
  testing_support::FakeServices services;
  struct Case {
    const char* name;
    int32_t position, lateral;
  };
  const Case cases[] = {{"lane method", 1, 62}, {"position method 7", 7, 10}, {"radial by the alignment method", 2, 14}};
  int32_t id = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JunctionSignageLocation* l = Location(0, c.position, c.lateral, 20, 0.5, 2);
    looseLocations_.erase(std::find(looseLocations_.begin(), looseLocations_.end(), l));
    AddToLList(l, &junction_->Signage.Locations);
    l->UniqueID = ++id;
    l->Alignment = 0.3;
    l->Rotation = 0.25;
    const SignageConfig before = l->SignageConfig;
    const sPoint to = At(0, 35, 12);
    EXPECT_EQ(UpdateJunctionArmSignLocation(junction_.get(), Arm(0)->ArmIndex, 4000 + id, &to, 1.0, 0, 0), 1);
    EXPECT_EQ(l->SignageConfig.LateralOffset, before.LateralOffset);
    EXPECT_EQ(l->SignageConfig.LongitudalOffset, before.LongitudalOffset);
    EXPECT_NEAR(l->Rotation, 1.0 - 0.3 + kPi / 2, 1e-12);
  }
}

TEST_F(SignageOutputTest, TransformedSignageMovesWithTheJunctionAndKeepsItsRotation) {
  JunctionSignageLocation* l = Post(1, 1, 0, 0.05);
  l->Flags |= 0x200;
  l->Rotation = 0.3;
  Signage* n = Plate(l, 2, 2, 0.6);
  LayOutSignCallouts(l);
  const JunctionSignageLocation before = *l;
  const Signage plate = *n;
  sMatrix m;
  MatrixInit(&m);
  MatrixTranslate(&m, 12 * kMetre, -5 * kMetre, 0);
  ASSERT_EQ(TransformSignage(junction_.get(), &m), 1);
  auto moved = [&](const sPoint& a, const sPoint& b) { return Dist(Pt(a.x + 12 * kMetre, a.y - 5 * kMetre), b) < 1e-6; };
  EXPECT_TRUE(moved(before.Location, l->Location));
  EXPECT_TRUE(moved(before.DatumPoint, l->DatumPoint));
  EXPECT_TRUE(moved(before.BaselinePoint, l->BaselinePoint));
  EXPECT_TRUE(moved(before.OriginPoint, l->OriginPoint));
  for (int32_t k = 0; k < 5; ++k) {
    EXPECT_TRUE(moved(before.CalloutBox[k], l->CalloutBox[k])) << k;
    EXPECT_TRUE(moved(plate.CalloutRectangle[k], n->CalloutRectangle[k])) << k;
  }
  EXPECT_EQ(l->Rotation, 0.3);
  EXPECT_NEAR(l->Alignment, before.Alignment, 1e-12);

  MatrixInit(&m);
  MatrixXYRotateAboutRad(&m, kPi / 2, 0, 0, 0);
  ASSERT_EQ(TransformSignage(junction_.get(), &m), 1);
  EXPECT_NEAR(modAngle(l->Alignment - before.Alignment - kPi / 2), 0, 1e-9);
  EXPECT_NEAR(modAngle(l->TrafficDirection - before.TrafficDirection - kPi / 2), 0, 1e-9);
  EXPECT_EQ(l->Rotation, 0.3);
  EXPECT_EQ(TransformSignage(junction_.get(), nullptr), -1);
}

TEST_F(SignageOutputTest, ArmEditsDropTheLocationsThatLoseTheirReference) {
  auto adopt = [&](int32_t arm, int32_t position, int32_t longitudinal) {
    JunctionSignageLocation* l = Location(arm, position, 10, longitudinal, 0, 2);
    looseLocations_.erase(std::find(looseLocations_.begin(), looseLocations_.end(), l));
    AddToLList(l, &junction_->Signage.Locations);
    CopyTosChar("SignageTest", __LINE__, &l->Name,
                (std::u16string(1, static_cast<char16_t>(u'0' + arm)) + u"/" +
                 std::u16string(1, static_cast<char16_t>(u'0' + position % 10)) + u"/" +
                 std::u16string(1, static_cast<char16_t>(u'0' + longitudinal % 10)))
                    .c_str());
  };
  adopt(0, 1, 21);  // measured from the entry crossing
  adopt(0, 5, 21);  // from the exit crossing
  adopt(0, 1, 20);
  adopt(0, 50, 20);  // at the island
  adopt(1, 1, 21);
  auto names = [&] {
    std::vector<std::u16string> out;
    for (const JunctionSignageLocation* l : Locations(junction_.get())) out.push_back(Text(l->Name));
    return out;
  };
  ASSERT_EQ(DropArmCrossingSignLocations(junction_.get(), Arm(0)), 1);
  EXPECT_EQ(names(), (std::vector<std::u16string>{u"0/1/0", u"0/0/0", u"1/1/1"}));
  ASSERT_EQ(DropArmIslandSignLocations(junction_.get(), Arm(0)), 1);
  EXPECT_EQ(names(), (std::vector<std::u16string>{u"0/1/0", u"1/1/1"}));
  ASSERT_EQ(DropArmSignLocations(junction_.get(), Arm(0)), 1);
  EXPECT_EQ(names(), (std::vector<std::u16string>{u"1/1/1"}));
  EXPECT_EQ(DropArmSignLocations(junction_.get(), nullptr), -1);
  EXPECT_EQ(DropArmIslandSignLocations(nullptr, Arm(0)), -1);
}

// ---------------------------------------------------------------------------
// Design check

class SignageCheckTest : public SignageOutputTest {
 protected:
  void SetUp() override {
    SignageOutputTest::SetUp();
    InitDesignCheckContext(&context_, nullptr, nullptr, junction_.get(), &junction_->Warnings);
  }
  int32_t Count(int16_t test) { return CountWarnings(junction_->Warnings, test); }
  const WarningSymbol* First(int16_t test) {
    for (const void* item = junction_->Warnings.Head; item; item = HeaderOf(item)->Next)
      if (static_cast<const WarningSymbol*>(item)->TestID == test) return static_cast<const WarningSymbol*>(item);
    return nullptr;
  }
  DesignCheckContext context_{};
};

TEST_F(SignageCheckTest, PlatesOnOnePostOverlapOnlyWhenTheyShareSpace) {
  struct Case {
    const char* name;
    double lowMount, lowHeight, highMount, highHeight;
    double highRotation, highMountOffset;
    int32_t warnings;
  };
  const Case cases[] = {
      {"same facing, overlapping", 2.0, 0.6, 2.5, 0.5, 0, 0, 1},
      {"same facing, touching", 2.0, 0.5, 2.5, 0.5, 0, 0, 0},
      {"other facing, apart", 2.0, 0.6, 2.5, 0.5, kPi, 3, 0},
      {"other facing, crossing", 2.0, 0.6, 2.5, 0.5, kPi / 2, 0, 1},
      // Equal mounting heights: the taller plate comes first and is named.
      {"same mounting height, the taller named", 2.0, 0.5, 2.0, 0.6, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    junction_->Signage.Locations = LinkedList();
    DropWarningSymbolList(&junction_->Warnings);
    JunctionSignageLocation* l = Post(1, 1, 0, 0);
    Plate(l, 2, c.lowMount, c.lowHeight);
    Signage* high = Plate(l, 3, c.highMount, c.highHeight);
    CopyTosChar("SignageTest", __LINE__, &high->ExtendedName, u"High plate");
    high->Rotation = c.highRotation;
    high->MountOffset = c.highMountOffset * kMetre;
    EXPECT_EQ(CheckJunctionSignage(junction_.get(), &context_), 1);
    EXPECT_EQ(Count(164), c.warnings);
    if (c.warnings) {
      EXPECT_EQ(Text(First(164)->EntityName), u"High plate");
    }
    RemoveFromList(l);
    DropSignageLocation(l);
  }
}

// A plate stands where its post does: one that belongs to no post has no
// place in plan, so it gives no position or facing and crosses no plate.
TEST_F(SignageCheckTest, APlateOfNoPostHasNoPlaceAndCrossesNothing) {
  JunctionSignageLocation* l = Post(1, 1, 0, 0);
  Signage* placed = Plate(l, 2, 2.0, 0.6);
  Signage* lone = LooseSign(u"Lone plate");
  lone->Width = 0.6 * kMetre;
  ASSERT_EQ(lone->SignLocation, nullptr);
  sPoint position{7, 8, 9};
  double facing = 0.5;
  EXPECT_FALSE(GetSignPlatePosition(lone, &position, &facing, 1.0));
  EXPECT_EQ(position.x, 7);
  EXPECT_EQ(position.y, 8);
  EXPECT_EQ(facing, 0.5);
  EXPECT_FALSE(GetSignPlatePosition(nullptr, &position, &facing, 1.0));
  EXPECT_FALSE(SignPlatesCross(lone, placed));
  EXPECT_FALSE(SignPlatesCross(placed, lone));
  // The placed plate has its place.
  EXPECT_TRUE(GetSignPlatePosition(placed, &position, &facing, 1.0));
  EXPECT_EQ(position.x, l->Location.x);
  EXPECT_EQ(position.y, l->Location.y);
}

// Three plates facing one way, from the top: 2.5-3.0 m, 2.2-2.8 m and
// 2.0-2.6 m. Each pair in which the lower plate reaches above the higher
// one's foot is a finding for the higher: the top plate with both below it
// (2.8 and 2.6 above 2.5), the middle one with the lowest (2.6 above 2.2).
TEST_F(SignageCheckTest, EveryPairOfOverlappingPlatesIsAFindingForTheHigher) {
  JunctionSignageLocation* l = Post(1, 1, 0, 0);
  Plate(l, 2, 2.0, 0.6);
  CopyTosChar("SignageTest", __LINE__, &Plate(l, 3, 2.2, 0.6)->ExtendedName, u"Middle plate");
  CopyTosChar("SignageTest", __LINE__, &Plate(l, 4, 2.5, 0.5)->ExtendedName, u"Top plate");
  EXPECT_EQ(CheckJunctionSignage(junction_.get(), &context_), 1);
  std::vector<std::u16string> named;
  for (const void* item = junction_->Warnings.Head; item; item = HeaderOf(item)->Next)
    if (static_cast<const WarningSymbol*>(item)->TestID == 164)
      named.push_back(Text(static_cast<const WarningSymbol*>(item)->EntityName));
  EXPECT_EQ(named, (std::vector<std::u16string>{u"Top plate", u"Top plate", u"Middle plate"}));
}

// The first 50 shown plates of a post are checked: plates a metre apart
// (2.0-2.5 m, 3.0-3.5 m ...) and, last, one at 2.0-2.6 m that overlaps the
// lowest. As the 50th it is a finding; as the 51st it is not looked at.
TEST_F(SignageCheckTest, AtMostFiftyPlatesOfAPostAreChecked) {
  for (const auto& [apart, findings] : {std::pair{49, 1}, std::pair{50, 0}}) {
    SCOPED_TRACE(apart);
    junction_->Signage.Locations = LinkedList();
    DropWarningSymbolList(&junction_->Warnings);
    JunctionSignageLocation* l = Post(1, 1, 0, 0);
    for (int32_t k = 0; k < apart; ++k) Plate(l, 10 + k, 2.0 + k, 0.5);
    Plate(l, 9, 2.0, 0.6);
    EXPECT_EQ(CheckJunctionSignage(junction_.get(), &context_), 1);
    EXPECT_EQ(Count(164), findings);
    RemoveFromList(l);
    DropSignageLocation(l);
  }
}

// A hidden mandatory sign of an arm left out of the junction (arm flag 0x1
// or 0x2) is not reported; another arm flag does not matter.
TEST_F(SignageCheckTest, AMandatorySignOfAnArmLeftOutIsNotReported) {
  DesignStandard_Signage mandatory{};
  mandatory.Flags = 0x8;
  JunctionSignageLocation* l = Post(1, 1, 0, 0);
  Signage* hidden = Plate(l, 2, 2, 0.6);
  hidden->Standard = &mandatory;
  hidden->Flags = 0;
  const int32_t flags = Arm(0)->Flags;
  for (const auto& [armFlag, findings] : {std::pair{0x1, 0}, std::pair{0x2, 0}, std::pair{0x4, 1}}) {
    SCOPED_TRACE(armFlag);
    Arm(0)->Flags = flags | armFlag;
    DropWarningSymbolList(&junction_->Warnings);
    EXPECT_EQ(CheckJunctionSignage(junction_.get(), &context_), 1);
    EXPECT_EQ(Count(163), findings);
  }
  Arm(0)->Flags = flags;
  hidden->Standard = nullptr;
}

TEST_F(SignageCheckTest, AHiddenMandatorySignIsReportedEvenWithSignageOff) {
  DesignStandard_Signage mandatory{};
  mandatory.Flags = 0x8;
  JunctionSignageLocation* l = Post(1, 1, 0, 0);
  Signage* shown = Plate(l, 2, 2, 0.6);
  shown->Standard = &mandatory;
  Signage* hidden = Plate(l, 3, 2, 0.6);
  hidden->Standard = &mandatory;
  hidden->Flags = 0;
  CopyTosChar("SignageTest", __LINE__, &hidden->ExtendedName, u"Keep Left");
  junction_->Flags &= ~0x10000;
  EXPECT_EQ(CheckJunctionSignage(junction_.get(), &context_), 1);
  EXPECT_EQ(Count(163), 1);
  EXPECT_EQ(Text(First(163)->EntityName), u"Keep Left");
  for (void* s = l->Signs.Head; s; s = HeaderOf(s)->Next) static_cast<Signage*>(s)->Standard = nullptr;
  EXPECT_EQ(CheckJunctionSignage(nullptr, &context_), 1);
}

TEST_F(SignageCheckTest, ARoundaboutPostInTheCarriagewayIsFound) {
  CopyTosChar("SignageTest", __LINE__, &Arm(1)->Name, u"North");
  struct Case {
    const char* name;
    double lateralOffset;  // metres; the post radius is 0.1 m
    int32_t posts;
    int32_t inRoadway, beyond;
  };
  const Case cases[] = {
      {"three radii in", -0.3, 1, 1, 0},
      {"one radius in", -0.1, 1, 0, 0},
      // In when more than two radii in; beyond when past the island's edge
      // by the width of the carriageway and its kerb (15 - 27.5 = -12.5 m).
      {"two radii in", -0.2, 1, 0, 0},
      {"just over two radii in", -0.2001, 1, 1, 0},
      {"just under two radii in", -0.1999, 1, 0, 0},
      {"in, just short of the far side", -12.4999, 1, 1, 0},
      {"on the far side", -12.5, 1, 1, 0},
      {"just beyond the whole carriageway", -12.5001, 1, 0, 1},
      {"beyond the whole carriageway", -13, 1, 0, 1},
      // A row across the arm reaches back into the carriageway at its ends.
      {"a row whose ends reach in", 0.05, 3, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    junction_->Signage.Locations = LinkedList();
    DropWarningSymbolList(&junction_->Warnings);
    JunctionSignageLocation* l = Location(1, 2, 10, 20, c.lateralOffset, 0);
    looseLocations_.erase(std::find(looseLocations_.begin(), looseLocations_.end(), l));
    AddToLList(l, &junction_->Signage.Locations);
    l->SignageConfig.PostRadius = 0.1 * kMetre;
    l->SignageConfig.NumberOfPosts = c.posts;
    l->SignageConfig.PostSeparation = 1 * kMetre;
    CalculateSignLocationPosition(l);
    EXPECT_EQ(CheckJunctionSignage(junction_.get(), &context_), 1);
    EXPECT_EQ(Count(157), c.inRoadway);
    EXPECT_EQ(Count(159), c.beyond);
    if (const WarningSymbol* w = First(c.inRoadway ? 157 : 159)) {
      EXPECT_EQ(Text(w->EntityName).rfind(u"North", 0), 0u) << testing_support::U8(Text(w->EntityName));
      EXPECT_EQ(Text(w->EntitySubName1), u"Post");
    }
    RemoveFromList(l);
    DropSignageLocation(l);
  }
}

// A roundabout post measured from the kerb (lateral method 11, post radius
// 0.1 m, kerb offset 0.5 m) is in the carriageway when its offset is below
// the kerb offset less two radii (0.3 m). A post beside a line (position
// method 1, method 14, post radius 0.125 m) is in it when it stands less
// than a radius outside the circle of the outside edge and kerb (27.5 m).
TEST_F(SignageCheckTest, KerbAndLinePostsAreInTheCarriagewayOnlyInsideTheirLimits) {
  struct Case {
    const char* name;
    int32_t position, lateral;
    double offset;      // lateral offset (metres)
    double fromCentre;  // line posts: distance of the post from the centre (metres)
    int32_t inRoadway;
  };
  const Case cases[] = {
      {"kerb post on the limit", 2, 11, 0.3, 0, 0},
      {"kerb post just inside the limit", 2, 11, 0.2999, 0, 1},
      {"line post a radius out", 1, 14, 3, 27.625, 0},
      {"line post just under a radius out", 1, 14, 3, 27.6249, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    junction_->Signage.Locations = LinkedList();
    DropWarningSymbolList(&junction_->Warnings);
    JunctionSignageLocation* l = Location(c.position == 2 ? 1 : 0, c.position, c.lateral, 20, c.offset, 0);
    looseLocations_.erase(std::find(looseLocations_.begin(), looseLocations_.end(), l));
    AddToLList(l, &junction_->Signage.Locations);
    l->SignageConfig.PostRadius = (c.position == 2 ? 0.1 : 0.125) * kMetre;
    l->SignageConfig.NumberOfPosts = 1;
    CalculateSignLocationPosition(l);
    if (c.fromCentre > 0) l->Location = Pt(junction_->Location.x, junction_->Location.y + c.fromCentre * kMetre);
    EXPECT_EQ(CheckJunctionSignage(junction_.get(), &context_), 1);
    EXPECT_EQ(Count(157), c.inRoadway);
    EXPECT_EQ(Count(159), 0);
    RemoveFromList(l);
    DropSignageLocation(l);
  }
}

TEST_F(SignageCheckTest, APostAboveTheStandardsHeightIsOneFinding) {
  DesignStandard_SignageLocation standard{};
  standard.Height.ValueBits = kValueMaximumSet;
  standard.Height.MaxValue = 3000000;
  JunctionSignageLocation* l = Post(1, 1, 0, 0);
  l->Standard = &standard;
  l->SignageConfig.Height = 3.5 * kMetre;
  EXPECT_EQ(CheckJunctionSignage(junction_.get(), &context_), 1);
  EXPECT_EQ(Count(152), 1);
  // Filed under the post's arm, with no second sub id.
  ASSERT_NE(First(152), nullptr);
  ASSERT_NE(l->Arm, nullptr);
  EXPECT_EQ(First(152)->CustomID1, l->Arm->ArmIndex);
  EXPECT_EQ(First(152)->CustomID2, 0);
  l->SignageConfig.Height = 2.9 * kMetre;
  DropWarningSymbolList(&junction_->Warnings);
  EXPECT_EQ(CheckJunctionSignage(junction_.get(), &context_), 1);
  EXPECT_EQ(Count(152), 0);
  l->Standard = nullptr;
}

}  // namespace

namespace {

// Posts measured from the inner lines and the alignment. The inner lines
// (w +-1 m) and the alignment (w 0, from d 100 m to 27 m) run towards the
// centre like the outer lines, so a positive lateral offset goes across
// them the same way: to the island from an entry's or an exit's inner line,
// to the entry side from the alignment on the entry methods and to the exit
// side on the exit methods. The yield-line reference of the inner-line
// methods is the side's PointA (d 28 m), 2 m before it d 30 m; the exit's
// alignment method measures from the arm's IntersectPoint (d 27 m), so its
// post stands at d 29 m. Entry posts face the centre, exit posts away.
TEST_F(SignageTest, InnerLineAndAlignmentPostsStandOnTheirSideOfTheLine) {
  struct Case {
    const char* name;
    int32_t position, lateral;
    double d, w;  // metres, arm 0's frame
  };
  const Case cases[] = {
      {"entry inner line", 1, 12, 30, 0.5},
      {"entry inner line, method 13", 1, 13, 30, 0.5},
      {"entry alignment", 1, 14, 30, 0.5},
      {"exit inner line", 5, 12, 30, -0.5},
      {"exit inner line, method 13", 5, 13, 30, -0.5},
      {"exit alignment, from the intersect point", 5, 14, 29, -0.5},
  };
  for (bool mirrored : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (mirrored ? ", mirrored" : ""));
      Make(mirrored);
      JunctionSignageLocation* l = Location(0, c.position, c.lateral, 20, 0.5, 2);
      ASSERT_EQ(CalculateSignLocationPosition(l), 1);
      EXPECT_LT(Dist(l->Location, At(0, c.d, c.w)), 1e-6 * kMetre)
          << l->Location.x / kMetre << " " << l->Location.y / kMetre;
      EXPECT_NEAR(std::cos(l->Alignment), c.position == 1 ? -1 : 1, 1e-12);
      EXPECT_NEAR(std::sin(l->Alignment), 0, 1e-12);
      EXPECT_NEAR(l->TrafficDirection, l->Alignment, 1e-12);
    }
  }
}

}  // namespace

namespace {

// A post dragged to a point takes the offsets that place it there, on the
// inner lines and the alignment as on the outer lines: the move measures
// along the line from the reference the placement measures from. On arm 0
// (inner lines at w +-1 m and the alignment at w 0, all running in towards
// d 27 m): the entry inner line measures from PointA (d 28 m), the entry
// alignment from the yield line's outer end (d 28 m, w 8.5 m), the exit
// inner line from the exit's PointA and the exit alignment from the arm's
// IntersectPoint (d 27 m). Picked at d 35 m: 7 m along from d 28 m, 8 m
// from d 27 m.
TEST_F(SignageTest, APostMovedBesideAnInnerLineOrTheAlignmentLandsWhereItWasDropped) {
  struct Case {
    const char* name;
    int32_t position, lateral;
    double w;  // the picked point at d 35 m (metres)
    double lateralOffset, longitudinalOffset;
  };
  const Case cases[] = {
      {"entry inner line, on the island", 1, 12, 0.2, 0.8, 7},
      {"entry inner line, method 13, in the lane", 1, 13, 1.5, -0.5, 7},
      {"entry alignment", 1, 14, 0.6, 0.6, 7},
      {"exit inner line", 5, 12, -0.2, 0.8, 7},
      {"exit alignment", 5, 14, -0.6, 0.6, 8},
  };
  for (bool mirrored : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (mirrored ? ", mirrored" : ""));
      Make(mirrored);
      JunctionSignageLocation* l = Location(0, c.position, c.lateral, 20, 0, 2);
      ASSERT_EQ(CalculateSignLocationPosition(l), 1);
      const sPoint to = At(0, 35, c.w);
      ASSERT_EQ(MoveSignLocation(l, &to, c.position), 1);
      EXPECT_NEAR(l->SignageConfig.LateralOffset, c.lateralOffset * kMetre, 1e-6);
      EXPECT_NEAR(l->SignageConfig.LongitudalOffset, c.longitudinalOffset * kMetre, 1e-6);
      ASSERT_EQ(CalculateSignLocationPosition(l), 1);
      EXPECT_LT(Dist(l->Location, to), 1e-6 * kMetre)
          << l->Location.x / kMetre << " " << l->Location.y / kMetre;
    }
  }
}

// Dragged 2 m beyond the start of the entry's outer line (d 62 m, w 10 m):
// the nearest point of the line is its first vertex (d 60 m, w 8 m), the
// lateral offset is measured square to the line there (2 m, not the 2.8 m
// to the picked point) and the longitudinal offset reaches that vertex
// from the reference at d 28 m (32 m); the post stands at the vertex's
// offset point.
TEST_F(SignageTest, APostDraggedBeyondItsLinesStartKeepsItsSquareOffset) {
  for (bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored ? "mirrored" : "right-hand");
    Make(mirrored);
    JunctionSignageLocation* l = Location(0, 1, 10, 20, 2, 2);
    ASSERT_EQ(CalculateSignLocationPosition(l), 1);
    const sPoint to = At(0, 62, 10);
    ASSERT_EQ(MoveSignLocation(l, &to, 1), 1);
    EXPECT_NEAR(l->SignageConfig.LateralOffset, 2 * kMetre, 1e-6);
    EXPECT_NEAR(l->SignageConfig.LongitudalOffset, 32 * kMetre, 1e-6);
    ASSERT_EQ(CalculateSignLocationPosition(l), 1);
    EXPECT_LT(Dist(l->Location, At(0, 60, 10)), 1e-6 * kMetre);
  }
}

// An island post dragged to P + a f + b g (P, f and g of its method: corners
// in arm 1's frame entry (30, 3), exit (30, -3), nose (50, 1), second nose
// (50, -1)) takes the lateral offset a and the longitudinal offset b.
TEST_F(SignageTest, AnIslandPostMovedTakesItsOffsetsAlongItsCornerDirections) {
  struct Case {
    int32_t method;
    bool singleNose;
    int32_t base;               // corner index of P
    double lateralD, lateralW;  // where f aims (metres)
    double alongD, alongW;      // where g aims
  };
  const Case cases[] = {
      {50, false, 0, 30, -3, 50, 1},
      {51, false, 1, 30, 3, 50, -1},
      {51, true, 1, 30, 3, 50, 1},
      {52, false, 2, 50, -1, 30, 3},
      {53, false, 3, 50, 1, 30, -3},
  };
  const double corners[4][2] = {{30, 3}, {30, -3}, {50, 1}, {50, -1}};
  for (bool mirrored : {false, true}) {
    for (const Case& c : cases) {
      for (const auto& [a, b] : {std::pair{1.0, 2.0}, std::pair{-1.5, 0.5}}) {
        SCOPED_TRACE(testing::Message() << c.method << (c.singleNose ? " single nose" : "") << " a " << a << " b "
                                        << b << (mirrored ? ", mirrored" : ""));
        Make(mirrored);
        JunctionArm* arm = Arm(1);
        arm->Flags |= 0x4;
        for (int32_t k = 0; k < 4; ++k) arm->SplitterIsland.Corners[k].Centre = At(1, corners[k][0], corners[k][1]);
        if (c.singleNose) arm->SplitterIsland.Flags |= 0x10000;
        JunctionSignageLocation* l = Location(1, c.method, 10, 20, 0, 0);
        ASSERT_EQ(CalculateSignLocationPosition(l), 1);
        const sPoint p = At(1, corners[c.base][0], corners[c.base][1]);
        const sPoint fAim = At(1, c.lateralD, c.lateralW), gAim = At(1, c.alongD, c.alongW);
        const double f = std::atan2(fAim.y - p.y, fAim.x - p.x), g = std::atan2(gAim.y - p.y, gAim.x - p.x);
        const sPoint to = Pt(p.x + a * kMetre * std::cos(f) + b * kMetre * std::cos(g),
                             p.y + a * kMetre * std::sin(f) + b * kMetre * std::sin(g));
        ASSERT_EQ(MoveSignLocation(l, &to, c.method), 1);
        EXPECT_NEAR(l->SignageConfig.LateralOffset, a * kMetre, 1e-3);
        EXPECT_NEAR(l->SignageConfig.LongitudalOffset, b * kMetre, 1e-3);
        ASSERT_EQ(CalculateSignLocationPosition(l), 1);
        EXPECT_LT(Dist(l->Location, to), 1e-3);
      }
    }
  }
}

}  // namespace

namespace {

// A line post is in the roadway when it stands between the side's outer and
// inner lines (w 1 m to 8 m on arm 0's entry), at d 30 m: 3 m in from the
// outer line (lateral method 10, offset -3 m: w 5 m), 2 m out from the
// inner line into the lanes (method 12, offset -2 m: w 3 m). On the verge
// (method 10, offset 2 m: w 10 m) and on the island (method 12, offset 0.5
// m: w 0.5 m) it is not; a post on the alignment (method 14) is not
// checked against the lanes.
TEST_F(SignageCheckTest, ALinePostBetweenTheSidesLinesIsInTheRoadway) {
  struct Case {
    const char* name;
    int32_t lateral;
    double offset;  // metres
    int32_t inRoadway;
  };
  const Case cases[] = {
      {"in from the outer line", 10, -3, 1},
      {"on the verge", 10, 2, 0},
      {"out from the inner line into the lanes", 12, -2, 1},
      {"on the island", 12, 0.5, 0},
      {"beside the alignment", 14, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    junction_->Signage.Locations = LinkedList();
    DropWarningSymbolList(&junction_->Warnings);
    JunctionSignageLocation* l = Location(0, 1, c.lateral, 20, c.offset, 2);
    looseLocations_.erase(std::find(looseLocations_.begin(), looseLocations_.end(), l));
    AddToLList(l, &junction_->Signage.Locations);
    l->SignageConfig.PostRadius = 0.1 * kMetre;
    ASSERT_EQ(CalculateSignLocationPosition(l), 1);
    EXPECT_EQ(CheckJunctionSignage(junction_.get(), &context_), 1);
    EXPECT_EQ(Count(157), c.inRoadway);
    EXPECT_EQ(Count(159), 0);
    RemoveFromList(l);
    DropSignageLocation(l);
  }
}

}  // namespace

}  // namespace jtn_signage_test
}  // namespace
