// The junction design commands: a roundabout made from a standard, sized
// by it and checked against the view, confirmed by the user and handed to
// the host's command, or dropped on every way out; the other sub-commands.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "JunctionBuilder.h"
#include "PathBuilder.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Messages.h"
#include "clay/CLAY_sChar.h"
#include "jtn/JTN_DesignCommand.h"
#include "jtn/JTN_Standards.h"
#include "platform/dialogs.h"

namespace {

using testing_support::EngineTest;
using testing_support::JunctionBuilder;
using testing_support::PathDrawing;

// What the user-interface and host doubles answer and what they saw.
struct Doubles {
  // The drawing the code under test is told is current; null stands for having none open.
  DrawingSettings* current = nullptr;
  // In drawing units; 0 plays a host that cannot tell the size of its view.
  double viewHeight = 0;
  // 1 lets the command go on, and any other value is a refusal.
  int32_t checkScale = 1;
  std::vector<int32_t> confirmations;  // message ids asked
  // The user's answer to the scale question: 1 goes on, 0 gives up.
  int32_t confirm = 1;
  int32_t addDialog = 1;
  int32_t hostCommand = 1;
  // Junctions the host has accepted. They are no longer the command's to drop, so TearDown drops
  // them.
  std::vector<CorvaldCadEntity*> handedOver;
  std::vector<std::u16string> events;
  // The standard the user picks in the explorer; null when none is picked.
  JunctionStandard* picked = nullptr;
  // Counts every lookup, including those that find nothing, to show which sub-commands ask for the
  // selection at all.
  int32_t selections = 0;
  CorvaldCadEntity* selected = nullptr;
  std::vector<int32_t> reports;
};
// The slots hold plain functions with no room for a context, so the doubles find their state
// through this pointer. It is valid only between SetUp and TearDown.
Doubles* doubles = nullptr;

DrawingSettings* Current() { return doubles->current; }
int32_t ViewDetails(double* height, double*, int32_t*, double*, double*) {
  *height = doubles->viewHeight;
  // Reports success even for a height of 0, so the code under test has to judge the height itself.
  return 1;
}
int32_t CheckScale(WindowHandle, DrawingSettings*, int32_t) { return doubles->checkScale; }
int32_t Confirm(WindowHandle, DrawingSettings*, int32_t, int32_t message) {
  // Notes which question was asked, as the message id tells too large from too small.
  doubles->confirmations.push_back(message);
  return doubles->confirm;
}
int32_t AddDialog(WindowHandle, CorvaldCadEntity*) { return doubles->addDialog; }
int32_t HostCommand(DrawingSettings*, CorvaldCadEntity* junction, int32_t) {
  // Only success takes the junction over; after a refusal it still belongs to the command, which
  // must drop it.
  if (doubles->hostCommand == 1) doubles->handedOver.push_back(junction);
  return doubles->hostCommand;
}
int32_t Event(const char16_t* event, const char16_t*, const char16_t* const* keys, const char16_t* const* values,
              int32_t pairs) {
  std::u16string line = event;
  // Joins the pairs in the order given, so the text also fixes the order of the keys.
  for (int32_t i = 0; i < pairs; ++i) line += u" " + std::u16string(keys[i]) + u"=" + values[i];
  doubles->events.push_back(line);
  return 1;
}
int32_t Explorer(DrawingSettings*, int32_t mode, int32_t*, JunctionStandard** standard, int32_t, void*) {
  // Only the picking mode fills in a standard; other modes succeed and leave the caller's pointer
  // alone.
  if (mode == -2 && standard) *standard = doubles->picked;
  return 1;
}
CorvaldCadEntity* Selection(int32_t structId, int32_t* count) {
  ++doubles->selections;
  CorvaldCadEntity* s = doubles->selected;
  // The selection is given out only when its type is the one asked for; otherwise the count is
  // left untouched and null comes back.
  if (s && HeaderOf(s)->StructID == structId) {
    *count = 1;
    return s;
  }
  return nullptr;
}
int32_t Report(DrawingSettings*, int32_t option) {
  doubles->reports.push_back(option);
  return 1;
}

// Puts the doubles in place of the host and the dialogs, and holds one roundabout standard with a
// 30 m island and a 2 m apron. Tests change the answers in doubles_ and then look at what was
// recorded there.
class JunctionDesignCommandTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Set before any slot is filled, since the doubles use this pointer without checking it.
    doubles = &doubles_;
    drawing_ = std::make_unique<PathDrawing>();
    doubles_.current = drawing_->Settings();
    // The size check is on and the first-object check off, so a test turns on only what it is
    // about.
    doubles_.current->AutoCheckScale = 1;
    doubles_.current->PromptScale = 0;
    // Without a pool the standard itself is attached, so its use count shows.
    pool_ = doubles_.current->JunctionStandardPool;
    doubles_.current->JunctionStandardPool = nullptr;
    StoreSlot<slot::CurrentDrawingSettingsPtr>(Settings, Current);
    StoreSlot<slot::GetHostCadViewDetails>(Settings, ViewDetails);
    StoreSlot<slot::CheckDrawingScale>(Settings, CheckScale);
    StoreSlot<slot::ConfirmScale>(Settings, Confirm);
    StoreSlot<slot::ShowAddJunctionDialog>(Settings, AddDialog);
    StoreSlot<slot::StartInteractiveCommandInHost>(Settings, HostCommand);
    StoreSlot<slot::LogDesktopAnalyticsWayPoint>(Settings, Event);
    StoreSlot<slot::JunctionExplorer>(Settings, Explorer);
    StoreSlot<slot::GetCurrentSelectionSetCorvaldCadEntity>(Settings, Selection);
    StoreSlot<slot::ShowRoundaboutReportDialog>(Settings, Report);
    // The drawing's metre.
    auto probe = JunctionBuilder(drawing_->Settings()).Build();
    // Read from a short-lived junction, since the metre is asked for through an entity; the probe
    // is gone when SetUp ends.
    metre_ = CorvaldCadEntity::_1m(probe.get());
    // The file owns the standard made in it, so TearDown drops only the file.
    file_ = NewJunctionStandardFile(nullptr, u"Test");
    standard_ = NewJunctionStandard(file_, kStructIdJunctionStandardRoundabout, nullptr, nullptr, nullptr);
    CopyTosChar(__FILE__, __LINE__, &standard_->Name, u"Compact 30");
    standard_->Type = kJunctionStandardTypeRoundabout;
    // Standard values are whole micrometres: 30000000 is 30 m, and the apron's 2000000 is 2 m.
    Set(standard_->Island.CentreIslandDiameter, 30000000);
    Set(standard_->Island.ApronWidth, 2000000);
    doubles_.picked = standard_;
    // High enough that the standard's roundabout passes the size check without a question.
    doubles_.viewHeight = 300 * metre_;
  }
  void TearDown() override {
    // Comes first, while the drawing that lists these junctions and the standard they point to
    // still exist.
    for (CorvaldCadEntity* junction : doubles_.handedOver) DropJunction(&junction);
    DropJunctionStandardFile(&file_);
    // The pool is put back before the drawing goes, so that the drawing ends with what it began
    // with.
    drawing_->Settings()->JunctionStandardPool = pool_;
    drawing_.reset();
    MessageBoxesAllowed = false;
    EngineTest::TearDown();
    // Cleared last, so that anything still called during the teardown finds the doubles in place.
    doubles = nullptr;
  }
  static void Set(DesignStandardsValue& value, int32_t v) {
    value.DefaultValue = v;
    // A value counts only with this bit set, so a 0 without it means unset and not zero.
    value.ValueBits |= kValueDefaultSet;
  }
  int32_t Junctions() const {
    int32_t count = 0;
    // Looks through all the drawing's objects and counts the junctions only; used to show that no
    // dropped junction is left behind.
    for (void* item = drawing_->Settings()->Objects.Head; item; item = HeaderOf(item)->Next)
      count += AsJunction(item) != nullptr;
    return count;
  }

  Doubles doubles_;
  std::unique_ptr<PathDrawing> drawing_;
  LibraryStandardFile* file_ = nullptr;
  LibraryStandardFile* pool_ = nullptr;
  JunctionStandard* standard_ = nullptr;
  double metre_ = 1;
};

TEST_F(JunctionDesignCommandTest, ARoundaboutTakesItsSizesFromTheStandard) {
  struct Case {
    const char* name;
    int32_t lanes;             // the standard's lane count, 0 unset
    int32_t laneWidth;         // its lane widths, 0 unset
    bool island;               // it gives an island diameter
    double ownIsland;          // the junction's island before (m)
    double ownApron;           // the junction's apron before (m)
    double island_m;           // expected island (m)
    int32_t expectedLanes;
    double expectedWidth_m;    // of each of those lanes
  } cases[] = {
      {"six lanes", 6, 5000000, true, 0, 3, 30, 6, 5},
      {"lanes unset", 0, 0, true, 0, 0, 30, 1, 0},
      {"no island diameter", 2, 4000000, false, 0, 0, 0, 2, 4},
      {"a negative island", 2, 4000000, false, -1, 0, 0, 2, 4},  // the standard's 0 is taken
      {"an island of its own", 2, 4000000, true, 40, 0, 40, 2, 4},
      // Any island above nothing is the junction's own, however small.
      {"an island of a micrometre", 2, 4000000, true, 1e-6, 0, 1e-6, 2, 4},
  };
  for (const Case& c : cases) {
    // Emptying a value clears its set bit as well, so nothing of the previous case stays in the
    // shared standard.
    standard_->Island.CirculatoryLanes = {};
    for (DesignStandardsValue& width : standard_->Island.CirculatoryLaneWidth) width = {};
    standard_->Island.CentreIslandDiameter = {};
    if (c.lanes) Set(standard_->Island.CirculatoryLanes, c.lanes);
    // Fills all 16 widths, or none when the case leaves the width at 0.
    for (int32_t i = 0; i < 16 && c.laneWidth; ++i) Set(standard_->Island.CirculatoryLaneWidth[i], c.laneWidth);
    if (c.island) Set(standard_->Island.CentreIslandDiameter, 30000000);
    auto junction = JunctionBuilder(drawing_->Settings()).Build();
    auto* r = AsRoundabout(junction.get());
    r->CentreIslandDiameter = c.ownIsland * metre_;
    r->ApronWidth = c.ownApron * metre_;
    // The lane count and widths start at 0, so whatever is found afterwards was put there by the
    // call.
    r->CirculatoryLanes = 0;
    for (double& width : r->CirculatoryLaneWidths) width = 0;
    ASSERT_EQ(ApplyRoundaboutStandardDimensions(r, standard_), 1) << c.name;
    // The standard's diameter is used only when the junction has none above zero: 0 becomes 30 m,
    // while 40 m and even a micrometre stay.
    EXPECT_DOUBLE_EQ(r->CentreIslandDiameter, c.island_m * metre_) << c.name;
    EXPECT_DOUBLE_EQ(r->ApronWidth, 2 * metre_) << c.name;  // always the standard's
    // An unset lane count becomes one lane, whose width stays 0 when the standard gives none.
    EXPECT_EQ(r->CirculatoryLanes, c.expectedLanes) << c.name;
    for (int32_t i = 0; i < c.expectedLanes; ++i)
      EXPECT_DOUBLE_EQ(r->CirculatoryLaneWidths[i], c.expectedWidth_m * metre_) << c.name << " lane " << i;
    // The very same record is expected here because SetUp took the pool away.
    EXPECT_EQ(r->Standard, standard_) << c.name;
  }
  // Without a standard only a negative island (10 m) and a missing lane
  // count (1) are mended.
  auto bare = JunctionBuilder(drawing_->Settings()).Build();
  auto* r = AsRoundabout(bare.get());
  // One drawing unit below zero, not a metre: any negative diameter is replaced by 10 m.
  r->CentreIslandDiameter = -1;
  r->CirculatoryLanes = 0;
  r->ApronWidth = 3 * metre_;
  ASSERT_EQ(ApplyRoundaboutStandardDimensions(r, nullptr), 1);
  EXPECT_DOUBLE_EQ(r->CentreIslandDiameter, 10 * metre_);
  EXPECT_EQ(r->CirculatoryLanes, 1);
  // With no standard the apron is left as it was, unlike above.
  EXPECT_DOUBLE_EQ(r->ApronWidth, 3 * metre_);
  auto intersection = JunctionBuilder(drawing_->Settings(), kJunctionKindIntersection).Build();
  // A junction of the wrong kind is refused with -1, and so is a null junction.
  EXPECT_EQ(ApplyRoundaboutStandardDimensions(intersection.get(), standard_), -1);
  EXPECT_EQ(ApplyJunctionStandardDimensions(nullptr, standard_), -1);
}

TEST_F(JunctionDesignCommandTest, TheSizeCheckCountsAtMostFourLanesAndAsksForAnEmptyView) {
  // The radius adds up as 15 m of island, 2 m of apron and 4 x 5 m of lanes, 37 m in all. Six
  // lanes would make 47 m, and 5 x 47 = 235 m is over the 200 m limit.
  Set(standard_->Island.CirculatoryLanes, 6);
  for (DesignStandardsValue& width : standard_->Island.CirculatoryLaneWidth) Set(width, 5000000);
  // Kerb radius with four lanes 37 m: 5 x 37 = 185 m, under two thirds of
  // a 300 m view (with six lanes it would be over).
  CorvaldCadEntity* junction = nullptr;
  EXPECT_EQ(CreateJunctionInDrawing(standard_, true, &junction, kJunctionKindRoundabout), 1);
  // No question may be asked when the size fits.
  EXPECT_TRUE(doubles_.confirmations.empty());
  ASSERT_NE(junction, nullptr);
  DropJunction(&junction);
  // No view size from the host: any roundabout is too large.
  doubles_.viewHeight = 0;
  doubles_.confirm = 0;
  EXPECT_EQ(CreateJunctionInDrawing(standard_, true, &junction, kJunctionKindRoundabout), 0);
  // The id for a roundabout that is too large for the view; the one for too small is 10782.
  EXPECT_EQ(doubles_.confirmations, std::vector<int32_t>{10783});
  ASSERT_NE(junction, nullptr);  // handed back for the caller to drop
  DropJunction(&junction);
  // A tiny roundabout in a huge view is too small.
  doubles_.confirmations.clear();
  // The declining answer from above still holds, so this call has to end in 0 as well.
  doubles_.viewHeight = 100000 * metre_;
  EXPECT_EQ(CreateJunctionInDrawing(standard_, true, &junction, kJunctionKindRoundabout), 0);
  EXPECT_EQ(doubles_.confirmations, std::vector<int32_t>{10782});
  DropJunction(&junction);
  // Without the check asked for, or with the drawing's check off, no
  // question.
  doubles_.confirmations.clear();
  // The view is still far too large and the answer still no, so a question would turn this result
  // into 0.
  EXPECT_EQ(CreateJunctionInDrawing(standard_, false, &junction, kJunctionKindRoundabout), 1);
  DropJunction(&junction);
  drawing_->Settings()->AutoCheckScale = 0;
  EXPECT_EQ(CreateJunctionInDrawing(standard_, true, &junction, kJunctionKindRoundabout), 1);
  DropJunction(&junction);
  EXPECT_TRUE(doubles_.confirmations.empty());
  // The junctions were all dropped by the test, and none may remain listed in the drawing.
  EXPECT_EQ(Junctions(), 0);
}

TEST_F(JunctionDesignCommandTest, TheFirstObjectCheckRunsOnlyForAnEmptyDrawingThatAsksForIt) {
  // Asks for the scale check before the first object, which SetUp had turned off.
  drawing_->Settings()->PromptScale = 1;
  doubles_.checkScale = 7;  // a refusal
  CorvaldCadEntity* junction = nullptr;
  // The refusal is passed on unchanged, and it comes before any junction is made.
  EXPECT_EQ(CreateJunctionInDrawing(standard_, false, &junction, kJunctionKindRoundabout), 7);
  EXPECT_EQ(junction, nullptr);
  EXPECT_EQ(Junctions(), 0);
  // With an object in the drawing the check is not made.
  auto other = JunctionBuilder(drawing_->Settings()).Build();
  // The check would still refuse with 7, so success shows that it was not asked.
  EXPECT_EQ(CreateJunctionInDrawing(standard_, false, &junction, kJunctionKindRoundabout), 1);
  DropJunction(&junction);
  // Nor for the road-design host.
  other.reset();
  // The drawing is empty again at this point, so only this setting keeps the check from running.
  Settings->RunningInLandrix = 1;
  EXPECT_EQ(CreateJunctionInDrawing(standard_, false, &junction, kJunctionKindRoundabout), 1);
  DropJunction(&junction);
  // Set back so that the setting does not outlast this test.
  Settings->RunningInLandrix = 0;
}

TEST_F(JunctionDesignCommandTest, WithoutADrawingOrARecordNothingIsMade) {
  // With no current drawing the call must fail and leave the out pointer null.
  doubles_.current = nullptr;
  CorvaldCadEntity* junction = nullptr;
  EXPECT_EQ(CreateJunctionInDrawing(standard_, true, &junction, kJunctionKindRoundabout), -1);
  EXPECT_EQ(junction, nullptr);
  doubles_.current = drawing_->Settings();
  // A maker that reports success without a record.
  StoreSlot<slot::CreateJunction>(Settings, [](int32_t, DrawingSettings*, CorvaldCadEntity** out, int32_t,
                                               JunctionStandard*) -> int32_t {
    *out = nullptr;
    // Success together with a null record has to be treated as a failure by both callers below.
    return 1;
  });
  EXPECT_EQ(CreateJunctionInDrawing(standard_, true, &junction, kJunctionKindRoundabout), -1);
  EXPECT_EQ(junction, nullptr);
  EXPECT_EQ(StartJunctionDesignCommand(drawing_->Settings(), 5004, standard_), -1);
  // The creation event is logged only for a junction that really came about.
  EXPECT_TRUE(doubles_.events.empty());
}

// Follows the whole command, with one way out in each case: accepted, confirmed, scale refused,
// dialog declined or host failing.
TEST_F(JunctionDesignCommandTest, CreatingARoundaboutEndsInTheHostOrDropsIt) {
  struct Case {
    const char* name;
    double view_m;
    int32_t confirm;
    int32_t addDialog;
    int32_t hostCommand;
    // Declining the add dialog is not an error and gives 1, a refused scale gives 0, and the
    // host's own failure code is passed through.
    int32_t result;
    int32_t confirmations;
    bool handedOver;
  } cases[] = {
      {"accepted", 300, 1, 1, 1, 1, 0, true},
      {"scale confirmed", 0, 1, 1, 1, 1, 1, true},
      {"scale not confirmed", 0, 0, 1, 1, 0, 1, false},
      {"add dialog declined", 300, 1, 0, 1, 1, 0, false},
      {"no host command", 300, 1, 1, -11, -11, 0, false},
  };
  for (const Case& c : cases) {
    // A view of 0 forces the scale question, whose answer then decides the case.
    doubles_.viewHeight = c.view_m * metre_;
    doubles_.confirm = c.confirm;
    doubles_.addDialog = c.addDialog;
    doubles_.hostCommand = c.hostCommand;
    doubles_.confirmations.clear();
    doubles_.events.clear();
    // Accepted junctions stay until TearDown, so each case is measured by how much the list grows.
    const size_t handed = doubles_.handedOver.size();
    const int32_t uses = standard_->UseCount;
    // No standard is passed in, so the command has to get it from the explorer, which hands back
    // the picked one.
    EXPECT_EQ(StartJunctionDesignCommand(drawing_->Settings(), 5004, nullptr), c.result) << c.name;
    EXPECT_EQ(static_cast<int32_t>(doubles_.confirmations.size()), c.confirmations) << c.name;
    EXPECT_EQ(doubles_.handedOver.size(), handed + (c.handedOver ? 1 : 0)) << c.name;
    // Only a junction handed over stays in the drawing.
    EXPECT_EQ(Junctions(), static_cast<int32_t>(doubles_.handedOver.size())) << c.name;
    if (c.handedOver) {
      ASSERT_EQ(doubles_.events.size(), 1u) << c.name;
      // The event names the standard and the kind of object, in that order.
      EXPECT_EQ(doubles_.events[0], u"ORV.CREATEENTITY ORV.STANDARD=Compact 30 ORV.OBJTYPE=Roundabout");
      EXPECT_EQ(AsJunction(doubles_.handedOver.back())->Standard, standard_);
    } else {
      EXPECT_TRUE(doubles_.events.empty()) << c.name;
    }
    // The standard counts its user once the roundabout passed the scale,
    // and keeps the count when the junction is dropped later.
    EXPECT_EQ(standard_->UseCount, uses + (c.result == 0 ? 0 : 1)) << c.name;
  }
}

TEST_F(JunctionDesignCommandTest, WithoutAnyStandardNothingIsMade) {
  // The explorer still reports success, so the command has to notice for itself that no standard
  // came back.
  doubles_.picked = nullptr;
  EXPECT_EQ(StartJunctionDesignCommand(drawing_->Settings(), 5004, nullptr), -1);
  EXPECT_EQ(Junctions(), 0);
}

TEST_F(JunctionDesignCommandTest, TheOtherSubCommands) {
  // The sub-commands below put up message boxes on purpose; TearDown turns this off again.
  MessageBoxesAllowed = true;
  // Gives the engine a module handle that is not null, using the fixture's own address.
  Settings->UIModule = reinterpret_cast<ModuleHandle>(this);
  // The report opens without a selection lookup.
  EXPECT_EQ(StartJunctionDesignCommand(drawing_->Settings(), 5007, nullptr), 1);
  EXPECT_EQ(doubles_.reports, std::vector<int32_t>{0});
  // Must be checked before the loop below, which does make lookups.
  EXPECT_EQ(doubles_.selections, 0);
  // Unwritten functions say so, after the selection lookup.
  for (const int32_t sub : {5002, 5003, 5005, 5008, 5023, 5099}) {
    // Emptied each time, so the single box found afterwards belongs to this sub-command.
    services_.boxes.clear();
    EXPECT_EQ(StartJunctionDesignCommand(drawing_->Settings(), sub, nullptr), 1) << sub;
    ASSERT_EQ(services_.boxes.size(), 1u) << sub;
    EXPECT_EQ(services_.boxes[0].Text, u"Function not yet written.") << sub;
    // The mask keeps only the icon part of the box type, so the choice of buttons does not matter.
    EXPECT_EQ(services_.boxes[0].Type & 0xF0, platform::MB_ICONWARNING) << sub;
  }
  EXPECT_GT(doubles_.selections, 0);
  // The capacity resynchronisation refuses a selected intersection.
  auto intersection = JunctionBuilder(drawing_->Settings(), kJunctionKindIntersection).Build();
  doubles_.selected = intersection.get();
  // There is a selection, but an intersection is the wrong kind for this sub-command, so it fails
  // with -1.
  EXPECT_EQ(StartJunctionDesignCommand(drawing_->Settings(), 5030, nullptr), -1);
  // The interactive ones go to the host's command with the selection.
  doubles_.handedOver.clear();
  EXPECT_EQ(StartJunctionDesignCommand(drawing_->Settings(), 5012, nullptr), 1);
  EXPECT_EQ(doubles_.handedOver, std::vector<CorvaldCadEntity*>{intersection.get()});
  // The intersection belongs to this test's own handle; left in the list, it would be dropped a
  // second time in TearDown.
  doubles_.handedOver.clear();
}

// The edit dialog and the explorer, recorded.
std::vector<std::string> gDialogs;
int32_t RecordEdit(WindowHandle, int32_t type, int32_t number, int32_t option, void*) {
  gDialogs.push_back("edit " + std::to_string(type) + " #" + std::to_string(number) + " " + std::to_string(option));
  // The three recorders return 4, 5 and 6, so the command's result shows which of them answered.
  return 4;
}
int32_t RecordExplorer(DrawingSettings*, int32_t mode, int32_t* sub, JunctionStandard**, int32_t, void*) {
  // The sub-command arrives by pointer, and a null one is written as 0.
  gDialogs.push_back("explorer " + std::to_string(mode) + " " + std::to_string(sub ? *sub : 0));
  return 6;
}
int32_t RecordHostCommand(DrawingSettings*, CorvaldCadEntity* junction, int32_t sub) {
  // Says only whether a junction came along, which is what separates a start with a selection from
  // one without.
  gDialogs.push_back("host " + std::string(junction ? "junction" : "none") + " " + std::to_string(sub));
  return 5;
}

TEST_F(JunctionDesignCommandTest, EditingOpensTheDialogForTheSelectedJunctionAndTheHostCommandWithout) {
  // The record is shared by the whole file, so it is emptied before use and again at the end.
  gDialogs.clear();
  // These take the place of the explorer and host doubles that SetUp stored.
  StoreSlot<slot::EditJunction>(Settings, RecordEdit);
  StoreSlot<slot::JunctionExplorer>(Settings, RecordExplorer);
  StoreSlot<slot::StartInteractiveCommandInHost>(Settings, RecordHostCommand);
  auto intersection = JunctionBuilder(drawing_->Settings(), kJunctionKindIntersection).Build();
  ASSERT_TRUE(intersection);
  // The edit dialog is told which junction to open by this number, which appears as #12 in the
  // expected call.
  intersection->HostData.ID = 12;
  struct Case {
    const char* name;
    int32_t sub;
    bool selected;
    int32_t result;  // the dialog's or the host command's
    std::string call;
  };
  // The same sub-command 5006 goes to the dialog with a selection and to the host's command
  // without one.
  const Case cases[] = {
      {"edit the selected intersection", 5006, true, 4, "edit 21 #12 0"},
      {"edit without a selection", 5006, false, 5, "host none 5006"},
      {"the explorer", 5001, false, 6, "explorer -1 5001"},
      {"an interactive command without a selection", 5031, false, 5, "host none 5031"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gDialogs.clear();
    doubles_.selected = c.selected ? intersection.get() : nullptr;
    EXPECT_EQ(StartJunctionDesignCommand(drawing_->Settings(), c.sub, nullptr), c.result);
    // Comparing the whole list also shows that nothing else was called.
    EXPECT_EQ(gDialogs, std::vector<std::string>{c.call});
  }
  // The selection must not point at the intersection once this test has let go of it.
  doubles_.selected = nullptr;
  gDialogs.clear();
}

}  // namespace
