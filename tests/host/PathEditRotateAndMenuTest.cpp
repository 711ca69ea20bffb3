// The path edit command on real paths of the example vehicles: its rotation
// about a base point by the angle given, the articulation option that its
// menu offers only for a vehicle of more than one unit, and the undo option
// offered only after more than two undo marks of the command.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "DrivenPathTest.h"
#include "ExtensionFixture.h"
#include "VehicleSelection.h"
#include "kovex/host.h"
#include "platform/text.h"

namespace {
namespace host_path_edit_rotate_and_menu_test {

namespace {

using extension_test::ExtensionTest;

constexpr double kPi = std::numbers::pi;

using extension_test::CountInTranscript;
using extension_test::Transcript;

class PathEditRotateAndMenuTest : public extension_test::DrivenPathTest {
 protected:
};

// A quarter turn anticlockwise about (10,0): the base point, then a point
// seen from it straight up (+y). Every unit location moves to
// (10 - y, x - 10) and every unit angle grows by pi/2, at the first point
// and at the last alike.
TEST_F(PathEditRotateAndMenuTest, RotateTurnsThePathAboutTheBasePointByTheAngleGiven) {
  PathHeader* path = AddDrivenPath(u"Car", {{30, 10, 0}});
  ASSERT_NE(path, nullptr);
  const UnitLocation firstBefore = UnitLocationsOf(FirstPoint(path))[0];
  const UnitLocation lastBefore = UnitLocationsOf(LastPoint(path))[0];
  ASSERT_NE(FirstPoint(path), LastPoint(path));
  Answer({u"10,0", u"10,5"});
  EXPECT_EQ(EditPathCommand(4080, path), 1) << Transcript();
  EXPECT_EQ(CountInTranscript(u"Base point of the rotation: "), 1) << Transcript();
  EXPECT_EQ(CountInTranscript(u"Rotation angle: "), 1) << Transcript();
  const struct {
    const char* Name;
    UnitLocation Before, After;
  } cases[] = {
      {"first point", firstBefore, UnitLocationsOf(FirstPoint(path))[0]},
      {"last point", lastBefore, UnitLocationsOf(LastPoint(path))[0]},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(c.After.Point.x, 10 - c.Before.Point.y, 1e-6) << c.Name;
    EXPECT_NEAR(c.After.Point.y, c.Before.Point.x - 10, 1e-6) << c.Name;
    EXPECT_NEAR(std::remainder(c.After.Angle - c.Before.Angle - kPi / 2, 2 * kPi), 0, 1e-9) << c.Name;
  }
  // The car starts at the origin heading east: its start is now at
  // (10,-10), heading north.
  EXPECT_NEAR(firstBefore.Point.x, 0, 1e-9);
  EXPECT_NEAR(firstBefore.Point.y, 0, 1e-9);
  EXPECT_NEAR(UnitLocationsOf(FirstPoint(path))[0].Point.x, 10, 1e-6);
  EXPECT_NEAR(UnitLocationsOf(FirstPoint(path))[0].Point.y, -10, 1e-6);
}

// The menu offers "Articulation" for the two-unit vehicle, and the option
// leads to the angle of its last unit; for the one-unit car it is not
// offered at all.
TEST_F(PathEditRotateAndMenuTest, TheArticulationOptionNeedsMoreThanOneUnit) {
  PathHeader* car = AddDrivenPath(u"Car", {{20, 0, 0}});
  ASSERT_NE(car, nullptr);
  ASSERT_EQ(UnitCountOf(car), 1);
  Answer({u"eXit"});
  EXPECT_EQ(EditPathCommand(0, car), 1) << Transcript();
  EXPECT_EQ(CountInTranscript(u"Edit path "), 1) << Transcript();
  EXPECT_EQ(CountInTranscript(u"Articulation"), 0) << Transcript();

  PathHeader* truck = AddDrivenPath(u"Articulated 21 m", {{30, 0, 0}});
  ASSERT_NE(truck, nullptr);
  ASSERT_EQ(UnitCountOf(truck), 2);
  Answer({u"Articulation", u"10", u"eXit"});
  EXPECT_EQ(EditPathCommand(0, truck), 1) << Transcript();
  EXPECT_EQ(CountInTranscript(u"Articulation/"), 2) << Transcript();
  EXPECT_EQ(CountInTranscript(u"Articulation angle: "), 1) << Transcript();
  const UnitLocation* units = UnitLocationsOf(FirstPoint(truck));
  EXPECT_NEAR(std::remainder(units[1].Angle - units[0].Angle, 2 * kPi), 10 * kPi / 180, 1e-9);
}

// The menu's undo option: with 2 undo marks of the command it is not
// offered, with 3 it is.
TEST_F(PathEditRotateAndMenuTest, TheUndoOptionNeedsMoreThanTwoUndoMarks) {
  PathHeader* car = AddDrivenPath(u"Car", {{20, 0, 0}});
  ASSERT_NE(car, nullptr);
  const int32_t before = Settings->UndoTransactionCount;
  const struct {
    int32_t Marks;
    int32_t Offered;
  } cases[] = {{2, 0}, {3, 1}};
  std::vector<int32_t> offered;
  for (const auto& c : cases) {
    kovex::ClearTranscript();
    Settings->UndoTransactionCount = c.Marks;
    Answer({u"eXit"});
    EXPECT_EQ(EditPathCommand(0, car), 1) << c.Marks << Transcript();
    offered.push_back(CountInTranscript(u"/Undo/"));
  }
  Settings->UndoTransactionCount = before;
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(offered[i], cases[i].Offered) << cases[i].Marks;
}

}  // namespace

}  // namespace host_path_edit_rotate_and_menu_test
}  // namespace
