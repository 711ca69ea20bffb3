// The status text of a path: its layout, the errors at its end, what is
// shown on the host's status line and when.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PathTestSupport.h"
#include "clay/CLAY_Messages.h"
#include "clay/CLAY_Utilities.h"

using namespace library_builder;
using namespace path_testing;

namespace {

std::vector<std::u16string>& Shown() {
  static std::vector<std::u16string> shown;
  return shown;
}

int32_t ShowStatus(int32_t field, const char16_t* text) {
  EXPECT_EQ(field, -1);
  Shown().push_back(text ? text : u"<none>");
  return 1;
}

class PathStatusTest : public PathTest {
 protected:
  void SetUp() override {
    PathTest::SetUp();
    Shown().clear();
    StoreSlot<slot::DisplayCADStatus>(Settings, ShowStatus);
    path_ = NewPath(library_, AddRigidTruck(library_).Vehicle);
    PathSection* section = CreatePathSection(path_, nullptr, nullptr);
    section->Command = kCommandSteered;
    section->DriveMode = 0;
    section->RequestedLengthInDU = 5;
    EXPECT_EQ(RecalculatePath(path_, section, 0, 0, 0, 0), 1);
  }
  std::u16string Text() const { return sCharString(path_->HostData.StatusText); }
  // The expected text up to the error part.
  std::u16string Values(const char16_t* percent = u"") {
    const CalculatedModelMode& mode = *LastModel(path_)->Modes[kForwards];
    char16_t radius[64];
    FormatDouble(mode.MinCenterLineRadius, 0, 2, false, radius);
    return u"Fwd: 5.00km/h Min Centre Radius: " + std::u16string(radius) + u"m" + percent + u" Length: 5.00m";
  }

  PathHeader* path_ = nullptr;
};

TEST_F(PathStatusTest, SpeedRadiusAndLength) {
  EXPECT_EQ(Text(), Values());
  ASSERT_FALSE(Shown().empty());
  EXPECT_EQ(Shown().back(), Values());
  EXPECT_EQ(SetPathStatusText(path_, 0), 0);  // no errors
  // Unchanged: not shown again unless forced.
  const size_t shown = Shown().size();
  SetPathStatusText(path_, 0);
  EXPECT_EQ(Shown().size(), shown);
  SetPathStatusText(path_, 1);
  EXPECT_EQ(Shown().size(), shown + 1);
}

// A path that ends reversing shows the reverse speed and the reverse
// mode's smallest radius: the 5 m wheelbase over the sine of its lock.
TEST_F(PathStatusTest, ReverseSpeedAndRadius) {
  PathSection* section = CreatePathSection(path_, nullptr, nullptr);
  section->Command = kCommandSteered;
  section->DriveMode = 0;
  section->Direction = kReverse;
  section->RequestedLengthInDU = 2.5;
  ASSERT_EQ(RecalculatePath(path_, section, 0, 0, 0, 0), 1);
  const double lock = LastModel(path_)->Modes[kReverse]->MaxLockAngle;
  char16_t radius[64];
  FormatDouble(5.0 / std::sin(lock), 0, 2, false, radius);
  EXPECT_EQ(Text(), u"Rev: 2.50km/h Min Centre Radius: " + std::u16string(radius) + u"m Length: 7.50m");
  EXPECT_EQ(SetPathStatusText(path_, 0), 0);
}

// A unit's abbreviation comes from the message table, which a language's
// rows may fill with any text: the speed's is read into its 64 characters
// and cut to the 63 that fit.
TEST_F(PathStatusTest, ALongUnitAbbreviationIsCutToItsText) {
  const std::u16string abbreviation(300, u'x');
  const CoreStringRow rows[] = {{10063, abbreviation.c_str()}, {10066, abbreviation.c_str()}};
  SetLanguageMessageRows(4, rows, 2);
  const int32_t language = ::Settings->ActiveSystemSettings.UserUILanguageID;
  ::Settings->ActiveSystemSettings.UserUILanguageID = 4;
  SetPathStatusText(path_, 1);
  ::Settings->ActiveSystemSettings.UserUILanguageID = language;
  SetLanguageMessageRows(4, nullptr, 0);
  std::u16string expected = Values();
  expected.replace(expected.find(u"km/h"), 4, std::u16string(63, u'x'));
  EXPECT_EQ(Text(), expected);
}

TEST_F(PathStatusTest, ErrorsOfTheLastPoint) {
  struct Case {
    int32_t Flags;
    const char16_t* Errors;
  };
  const Case cases[] = {
      {kPointOverSteered | kPointOverArticulated,
       u"Error - Vehicle over steered & Error - Vehicle over articulated"},
      {kPointOverArticulated | kPointSectionTooLong, u"Error - Section too long & Error - Vehicle over articulated"},
      {kPointInternalError, u"Error - Internal error at last point"},
      {kPointTurnedTooFast | kPointTurnTooTight, u"Error - Vehicle turned too fast & Error - Attempting to turn too tight"},
      // Every error bit: over steered, too fast, too long, over articulated,
      // too tight, internal.
      {kPointErrors,
       u"Error - Vehicle over steered & Error - Vehicle turned too fast & Error - Section too long & Error - Vehicle "
       u"over articulated & Error - Attempting to turn too tight & Error - Internal error at last point"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Flags);
    LastPoint(path_)->StatusFlags = c.Flags;
    EXPECT_EQ(SetPathStatusText(path_, 0), 1);
    EXPECT_EQ(Text(), Values() + u" - " + c.Errors);
    EXPECT_EQ(Shown().back(), Text());
  }
}

TEST_F(PathStatusTest, LimitedLockShowsItsShare) {
  FirstModel(path_)->LimitSteeringMode = kLimitSteeringPercent;
  FirstModel(path_)->LimitSteeringPercent = 8000;
  CalculateModelValues(path_, FirstModel(path_));
  SetPathStatusText(path_, 0);
  EXPECT_EQ(Text(), Values(u" (80.00%)"));
}

// The path ends before its last section (a section without points, whose
// start is the last point of an earlier one) or its last section failed:
// the turn-too-tight text, even without error bits at the last point.
TEST_F(PathStatusTest, ALastSectionWithoutPointsOrAFailedOneIsAnError) {
  const std::u16string error = Values() + u" - Error - Attempting to turn too tight";
  LastSection(path_)->StatusFlags |= kSectionFailed;
  EXPECT_EQ(SetPathStatusText(path_, 0), 1);
  EXPECT_EQ(Text(), error);
  LastSection(path_)->StatusFlags &= ~kSectionFailed;
  EXPECT_EQ(SetPathStatusText(path_, 0), 0);
  EXPECT_EQ(Text(), Values());

  PathSection* fresh = CreatePathSection(path_, nullptr, nullptr);
  ASSERT_NE(LastPoint(path_)->Section, fresh);
  EXPECT_EQ(SetPathStatusText(path_, 0), 1);
  EXPECT_EQ(Text(), error);
  EXPECT_EQ(Shown().back(), error);
  // A caller that waits for the section's command keeps the text quiet.
  path_->SuppressStatusText = 1;
  EXPECT_EQ(SetPathStatusText(path_, 1), 1);
  EXPECT_EQ(Text(), error);
  path_->SuppressStatusText = 0;
  // A path of one point with one section not yet driven ends before it too.
  PathHeader* undriven = NewPath(library_, AddRigidTruck(library_).Vehicle);
  CreatePathSection(undriven, nullptr, nullptr);
  EXPECT_EQ(SetPathStatusText(undriven, 0), 1);
  EXPECT_NE(sCharString(undriven->HostData.StatusText).find(u" - Error - Attempting to turn too tight"),
            std::u16string::npos);
}

TEST_F(PathStatusTest, InternalPathsAndEmptyPaths) {
  // An internal path drives the vehicle of the library it names.
  PathHeader* internal = NewPath(1, 0);
  const ObjectMapEntry* vehicle = AddRigidTruck(library_).Vehicle;
  ASSERT_EQ(SetPathVehicle(internal, library_, vehicle->General.ID), 1);
  EXPECT_EQ(internal->VehicleData, library_);
  Shown().clear();
  FirstPoint(internal)->StatusFlags = kPointOverSteered;
  EXPECT_EQ(SetPathStatusText(internal, 1), 1);
  EXPECT_TRUE(Shown().empty());
  EXPECT_NE(sCharString(internal->HostData.StatusText).find(u"- Error - Vehicle over steered"), std::u16string::npos);
  LastPoint(path_)->StatusFlags = kPointOverSteered;
  SetPathStatusText(path_, 0);
  EXPECT_EQ(Text(), Values() + u" - Error - Vehicle over steered");
  Shown().clear();
  // Suppressed: nothing changes.
  path_->SuppressStatusText = 1;
  LastPoint(path_)->StatusFlags = 0;
  EXPECT_EQ(SetPathStatusText(path_, 1), 1);
  EXPECT_EQ(Text(), Values() + u" - Error - Vehicle over steered");

  PathHeader* empty = NewPath();
  EXPECT_EQ(SetPathStatusText(empty, 0), 1);
  EXPECT_EQ(sCharString(empty->HostData.StatusText), u"");
  EXPECT_TRUE(Shown().empty());
  SetPathStatusText(empty, 1);
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown().back(), u"");
}

}  // namespace
