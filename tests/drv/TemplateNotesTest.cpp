// The notes a turning-template page adds to its title block: how the turn
// was made (the transition), what limited the steering after it, the
// overturns and the kerb, each sentence after two blanks, with values to
// two decimals and the drawing's unit (metres here).
#include <gtest/gtest.h>

#include <string>

#include "PathTestSupport.h"
#include "TurningTemplates.h"
#include "VehicleSelection.h"
#include "clay/CLAY_sChar.h"
#include "drv/DRV_Templates.h"
#include "dwg/DWG_Drawing.h"

using namespace library_builder;
using namespace path_testing;

namespace {

class TemplateNotesTest : public PathTest {
 protected:
  void SetUp() override {
    PathTest::SetUp();
    page_ = NewDwgDrawing(1);
    ASSERT_NE(page_, nullptr);
  }
  void TearDown() override {
    DropDwgDrawing(&page_);
    PathTest::TearDown();
  }
  // The notes of a page of a rigid truck's 30-degree turn.
  std::u16string Notes(const TemplatePrinterOptions& options) {
    DropDwgDrawing(&page_);
    page_ = NewDwgDrawing(1);
    auto* view = static_cast<DwgEntityView*>(page_->Views.Head);
    DwgEntityBlock* block = NewDwgBlock(page_);
    Library own;
    ObjectMapEntry* vehicle = AddRigidTruck(own).Vehicle;
    VehicleSelection selection{own, vehicle->General.ID};
    int32_t counter = 0;
    TemplatePrinterOptions copy = options;
    EXPECT_EQ(CreateTemplateForVehicle(&copy, view, block, &selection, &counter, 0, 10, 0), 1);
    return sCharString(view->PlotSettings.Notes);
  }

  DwgEntityDrawing* page_ = nullptr;
};

TEST_F(TemplateNotesTest, EachSettingAddsItsSentence) {
  const std::u16string instant = u"  Turn(s) based upon instantaneous application of steering lock, i.e. no transition curve";
  const std::u16string smallest = u"  After transition, center of front axle follows smallest possible circular arc.";
  const struct {
    const char* Name;
    int32_t Transition;
    double LockToLock;
    int32_t Limit, Basis;
    double Radius, SideOverturn;
    int32_t Flags;
    std::u16string Notes;
  } cases[] = {
      {"instant lock, no limit", 0, 0, 0, -1, 0, -1, 0x13, instant + smallest},
      {"tangential arc, outer wheels limited", 3, 0, 1, -2, 10, -1, 0x13,
       u"  Turn(s) based upon front axle following a circular arc starting tangentially. "
       u"  After transition, outer wheels follow an arc of minimum radius 10.00m. "},
      {"lock to lock", 2, 12, 0, -1, 0, -1, 0x13,
       u"  Turn(s) based upon a lock to lock distance of 12.00m. " + smallest},
      {"inner wheels", 0, 0, 1, -1, 7.25, -1, 0x13,
       instant + u"  After transition, inner wheels follow an arc of minimum radius 7.25m. "},
      {"centre of the front axle", 0, 0, 1, -3, 9, -1, 0x13,
       instant + u"  After transition, centre of front axle follows an arc of minimum radius 9.00m. "},
      {"inside of body", 0, 0, 1, -5, 8.5, -1, 0x13,
       instant + u"  After transition, inside of body follows an arc of minimum radius 8.50m. "},
      // A basis outside the five adds no limit sentence at all.
      {"unknown basis", 0, 0, 1, -6, 8.5, -1, 0x13, instant},
      {"side overturn", 0, 0, 0, -1, 0, 2, 0x13,
       instant + smallest + u"  Side overturn distance = 2.00m.    Max overturn angle = 45"},
      // The kerb of the defaults: 300 mm.
      {"kerb", 0, 0, 0, -1, 0, -1, 0x33, instant + smallest + u"  Curb is located 0.30m from the vehicle."},
  };
  TemplatePrinterOptions defaults{};
  ASSERT_EQ(GetDefaultTemplateOptions(&defaults, settings_), 1);
  for (const auto& c : cases) {
    TemplatePrinterOptions options = defaults;
    options.AngleMask = 1;
    options.TransitionMode = c.Transition;
    options.LockToLockDistance = c.LockToLock;
    options.LimitRadius = c.Limit;
    options.LimitRadiusBasis = c.Basis;
    options.LimitRadiusValue = c.Radius;
    options.SideOverturnDistance = c.SideOverturn;
    options.DisplayFlags = c.Flags;
    const std::u16string notes = Notes(options);
    // A kick-out report may follow.
    EXPECT_EQ(notes.substr(0, c.Notes.size()), c.Notes) << c.Name << "\n" << testing::PrintToString(notes);
    const std::u16string rest = notes.size() > c.Notes.size() ? notes.substr(c.Notes.size()) : u"";
    if (std::string(c.Name) != "side overturn") {
      EXPECT_TRUE(rest.empty() || rest.rfind(u"  Maximum kick out distance is", 0) == 0)
          << c.Name << "\n" << testing::PrintToString(notes);
    }
  }
}

}  // namespace
