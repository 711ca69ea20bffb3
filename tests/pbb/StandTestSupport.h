#pragma once
// Stands for tests: a drawing in metres (factor 1e-6) whose stands are
// dropped with it, bridges from short descriptions of their legs, and the
// items of a stand made as the editing commands make them.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "AirportStands.h"
#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "PathBuilder.h"
#include "Slots.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_sChar.h"
#include "lib_dwg.h"
#include "lib_geom.h"
#include "pbb/PBB_AirportStand.h"
#include "pbb/PBB_Kinematics.h"
#include "pbb/PBB_Library.h"

namespace stand_testing {

constexpr char kFile[] = "..\\tests\\pbb";

// Micrometres and thousandths of a degree.
inline int32_t Metres(double metres) { return static_cast<int32_t>(std::lround(metres * 1e6)); }
inline int32_t Degrees(double degrees) { return static_cast<int32_t>(std::lround(degrees * 1000)); }
inline double Radians(double degrees) { return degrees * kPi / 180; }

// A physical limit (level 0) from two values.
inline BoardingBridgeLimit Physical(int32_t low, int32_t high) {
  BoardingBridgeLimit limit{};
  SetBoardingBridgeLimit(&limit, 0, low, high);
  return limit;
}

// A leg as the tests describe it.
struct LegSpec {
  int32_t Flags = 0;
  double ParkedLength = 0;  // metres
  double ParkedAngle = 0;   // degrees
  BoardingBridgeLimit Length{};
  BoardingBridgeLimit Turning{};
  double BufferLength = 0;  // metres
  int32_t Sections = 1;
};

inline std::u16string Text(const sChar* text) { return sCharString(text); }

class StandTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    drawing_.emplace();
    settings_ = drawing_->Settings();
    ASSERT_NE(settings_, nullptr);
  }
  void TearDown() override {
    for (AirportStand*& stand : stands_) DropAirportStand(&stand);
    stands_.clear();
    drawing_.reset();
    settings_ = nullptr;
    EngineTest::TearDown();
  }

  AirportStand* NewStand() {
    AirportStand* stand = nullptr;
    EXPECT_EQ(CreateAirportStand(0, settings_, &stand), 1);
    if (stand) stands_.push_back(stand);
    return stand;
  }
  // Drops a stand before the drawing goes.
  void Drop(AirportStand* stand) {
    for (AirportStand*& held : stands_)
      if (held == stand) DropAirportStand(&held);
  }

  // A definition of the drawing's pool with the legs.
  BoardingBridgeDefinition* NewDefinition(const std::vector<LegSpec>& legs) {
    BoardingBridgeDefinition* definition = NewBoardingBridgeDefinition(nullptr, nullptr, settings_, nullptr);
    EXPECT_NE(definition, nullptr);
    for (const LegSpec& spec : legs) {
      BoardingBridgeLeg* leg = NewBoardingBridgeLeg(definition);
      leg->Flags = spec.Flags;
      leg->ParkedLength = Metres(spec.ParkedLength);
      leg->ParkedHorizontalAngle = Degrees(spec.ParkedAngle);
      leg->LengthLimits = spec.Length;
      leg->HorizontalAngleLimits = spec.Turning;
      leg->TunnelBoxSections = spec.Sections;
      if (spec.Flags & kLegCabBuffer) {
        leg->BufferParkedLength = Metres(spec.BufferLength);
        CopyTosChar(kFile, __LINE__, &leg->BufferName, u"Cab");
      }
    }
    return definition;
  }
  // A bridge of the legs on the stand at the base point.
  AirportStandBoardingBridge* AddBridge(AirportStand* stand, const std::vector<LegSpec>& legs, sPoint base = {},
                                        double cillAngle = 0, double cillHeight = 0) {
    AirportStandBoardingBridge model{};
    model.CillAngle = cillAngle;
    model.CillHeight = cillHeight;
    EXPECT_EQ(CreateBoardingBridge(stand, &model, NewDefinition(legs), &base), 1);
    return static_cast<AirportStandBoardingBridge*>(stand->Bridges.Tail);
  }
  template <typename T>
  T* Append(int32_t structId, LinkedList* list, void* owner) {
    auto* item = AllocateRecord<T>(structId, kFile, __LINE__);
    item->Header.Parent = owner;
    if constexpr (!std::is_same_v<T, AirportStandAircraft>) {
      SetNextUniqueID(item, list);
    }
    AddToLList(item, list);
    return item;
  }
  AirportStandCentreLine* AddCentreLine(AirportStand* stand, sPoint from, double angle, double length) {
    auto* line = Append<AirportStandCentreLine>(kStructIdAirportStandCentreLine, &stand->CentreLines, stand);
    line->Location = from;
    line->Angle = angle;
    line->Length = length;
    return line;
  }
  AirportStandStopPoint* AddStopPoint(AirportStandCentreLine* line, double offset) {
    auto* stop = Append<AirportStandStopPoint>(kStructIdAirportStandStopPoint, &line->StopPoints, line);
    stop->Offset = offset;
    VectorEnd(&line->Location, offset, line->Angle, &stop->Location);
    return stop;
  }
  AirportStandAircraft* AddAircraft(AirportStandStopPoint* stop) {
    return Append<AirportStandAircraft>(kStructIdAirportStandAircraft, &stop->Aircraft, stop);
  }
  // A door of the aircraft at (x, y) metres from its datum, facing the angle
  // (degrees).
  AirportStandObjectAttrib* AddDoor(AirportStandAircraft* aircraft, double x, double y, double angle = 0) {
    auto* door = Append<AirportStandObjectAttrib>(kStructIdAirportStandObjectAttrib, &aircraft->Attributes, aircraft);
    door->Data.x = Metres(x);
    door->Data.y = Metres(y);
    door->Data.Angle = Degrees(angle);
    return door;
  }

  std::optional<testing_support::PathDrawing> drawing_;
  DrawingSettings* settings_ = nullptr;
  std::vector<AirportStand*> stands_;
};

}  // namespace stand_testing
