// The extension's object operations and host glue: undo marks over the host's
// transactions, copies of the system's objects, text and status output, the
// progress meter and the view details.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "ExtensionFixture.h"
#include "host/krx/KRX_ObjectOps.h"
#include "host/krx/KRX_ProgressBar.h"
#include "kovex/display.h"
#include "kovex/host.h"
#include "kovex/kvdbents.h"
#include "kovex/kvdbsymtb.h"
#include "kovex/kved.h"

namespace {

using extension_test::Calls;
using extension_test::ExtensionTest;
using extension_test::SlotDouble;

int32_t MessageDouble(int32_t id) {
  Calls().push_back("Message " + std::to_string(id));
  return 1;
}

class ObjectOpsTest : public ExtensionTest {
 protected:
  // A line of the working drawing, as a change that undo can take back.
  KvDbObjectId AddLine(double y) {
    KvDbObjectId id;
    EXPECT_EQ(InsertEntityIntoModelSpaceAndClose(Drawing(), new KvDbLine({0, y, 0}, {10, y, 0}), id), 0);
    return id;
  }
  SlotDouble message_{slot::DisplayCADResourceIDText, MessageDouble};
};

// Each mark ends the step before; an undo takes back the changes since the
// last mark and leaves a transaction open for the next step.
TEST_F(ObjectOpsTest, UndoTakesBackOneMarkedStepAtATime) {
  const int32_t openBefore = kvTransactionManager()->numActiveTransactions();
  ASSERT_EQ(StartUndoBlock(), 1);
  MarkSubCommandForUndo(2040);
  const KvDbObjectId a = AddLine(0);
  MarkSubCommandForUndo(2041);
  const KvDbObjectId b = AddLine(5);
  EXPECT_EQ(Settings->UndoTransactionCount, 4);

  EXPECT_EQ(SubCommandUndo(), 1);
  EXPECT_TRUE(b.isErased());
  EXPECT_FALSE(a.isErased());
  EXPECT_EQ(SubCommandUndo(), 1);
  EXPECT_TRUE(a.isErased());
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(SubCommandUndo(), -1);
  EXPECT_EQ(Calls(), std::vector<std::string>({"Message 406"}));

  EXPECT_EQ(EndUndoBlock(), 1);
  EXPECT_EQ(Settings->UndoTransactionCount, 0);
  EXPECT_EQ(kvTransactionManager()->numActiveTransactions(), openBefore);
}

// What changed before the group's first mark belongs to the outermost
// transaction: no mark's undo takes it back.
TEST_F(ObjectOpsTest, ChangesBeforeTheFirstMarkStay) {
  StartUndoBlock();
  const KvDbObjectId a = AddLine(0);
  MarkSubCommandForUndo(2040);
  const KvDbObjectId b = AddLine(5);
  EXPECT_EQ(SubCommandUndo(), 1);
  EXPECT_TRUE(b.isErased());
  EXPECT_EQ(SubCommandUndo(), -1);
  EXPECT_FALSE(a.isErased());
  EndUndoBlock();
  EXPECT_FALSE(a.isErased());
}

// A copy with a new number goes on the layer its layering names, less the
// characters no layer name may hold; the layer is made.
TEST_F(ObjectOpsTest, RenumberedCopyGoesOnItsLegalLayer) {
  PathHeader* path = AddPath();
  ASSERT_NE(path, nullptr);
  CopyTosChar(__FILE__, __LINE__, &path->Graphics.LayerName, u"A/B");
  const int32_t number = path->HostData.ID;
  CorvaldCadEntity* copy = nullptr;
  ASSERT_EQ(CopyCorvaldCadEntity(&copy, reinterpret_cast<CorvaldCadEntity*>(path), 1), 1);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, reinterpret_cast<CorvaldCadEntity*>(path));
  EXPECT_NE(copy->HostData.ID, number);
  KvDbEntity* entity = nullptr;
  ASSERT_EQ(kvdbOpenObject(entity, HostObjectIdOf(copy), Kv::kForRead), Kv::eOk);
  EXPECT_EQ(entity->layer(), u"AB");
  EXPECT_EQ(CoreRecordOfEntity(entity), copy);
  entity->close();
  // The original stays where it was.
  ASSERT_EQ(kvdbOpenObject(entity, HostObjectIdOf(reinterpret_cast<CorvaldCadEntity*>(path)), Kv::kForRead),
            Kv::eOk);
  EXPECT_NE(entity->layer(), u"AB");
  entity->close();
}

TEST_F(ObjectOpsTest, LayerNamesOfCopiesKeepOnlyLegalCharacters) {
  EXPECT_EQ(LegalCopyLayerName(u"A/B"), u"AB");
  EXPECT_EQ(LegalCopyLayerName(u"`,:;=?*<>/\\|'\""), u"0");
  EXPECT_EQ(LegalCopyLayerName(u"SWP 01-\u00c4"), u"SWP 01-\u00c4");
}

TEST_F(ObjectOpsTest, CommandLineTextStandsOnALineOfItsOwn) {
  const struct {
    const char16_t* Text;
    const char16_t* Printed;
  } cases[] = {{u"abc", u"\nabc\n"}, {u"\nabc\n", u"\nabc\n"}, {u"abc\n", u"\nabc\n"}, {u"", u"\n"},
               {u"100% %s %n", u"\n100% %s %n\n"}};
  for (const auto& c : cases) {
    kovex::ClearTranscript();
    EXPECT_EQ(DisplayCADText(c.Text), 1);
    EXPECT_EQ(kovex::Transcript(), c.Printed) << testing_support::U8(c.Text);
  }
  Settings->SuppressCommandLineText = 1;
  kovex::ClearTranscript();
  EXPECT_EQ(DisplayCADText(u"abc"), 1);
  EXPECT_EQ(kovex::Transcript(), u"");
}

TEST_F(ObjectOpsTest, StatusLineAndItsClear) {
  EXPECT_EQ(DisplayCADStatus(-1, u"Fwd: 5.00km/h"), 1);
  EXPECT_EQ(DisplayCADStatus(-1, nullptr), 1);
  EXPECT_EQ(DisplayCADStatus(-5, u""), 1);
  EXPECT_EQ(kovex::Transcript(), u"Status: Fwd: 5.00km/h\nStatus:\nStatus:\n");
}

// The progress and help services through their slots reach the host's
// status bar and help.
TEST_F(ObjectOpsTest, ProgressAndHelpReachTheHost) {
  KovexProgressBarControlData control{};
  ASSERT_EQ(InitalizeHostProgressBar(&control, u"Calculating"), 1);
  control.TotalSteps = 10;
  for (int32_t step = 0; step < 10; ++step) EXPECT_EQ(UpdateHostProgressBar(&control, 1), 1);
  EXPECT_EQ(CloseHostProgressBar(&control), 1);
  EXPECT_EQ(kovex::ProgressPositions(), (std::vector<int32_t>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
  EXPECT_EQ(KovexHtmlHelp(u"pathora.chm", 15), 1);
  EXPECT_EQ(KovexHtmlHelp(u"", 15), 0);
  EXPECT_EQ(kovex::Transcript(),
            u"Progress: Calculating (0-100)\nProgress: Calculating ended at 100\n[help pathora.chm 15]\n");
  // The status line's area is cleared by the empty text.
  DisplayCADStatus(-5, u"Fwd");
  DisplayCADStatus(-5, u"");
  EXPECT_TRUE(kovex::StatusAreas().empty());
}

std::vector<int32_t>& MeterPositions() {
  static std::vector<int32_t> positions;
  return positions;
}

TEST_F(ObjectOpsTest, ProgressMovesTheMeterInStepsOfTwoPercent) {
  MeterPositions().clear();
  SetHostProgressMeter({nullptr, [](int32_t position) { MeterPositions().push_back(position); }, nullptr});
  KovexProgressBarControlData control{};
  _impInitalizeHostProgressBar(&control, u"Calculating");
  control.TotalSteps = 200;
  std::vector<int32_t> movedAt;
  for (int32_t step = 1; step <= 200; ++step) {
    const size_t before = MeterPositions().size();
    _impUpdateHostProgressBar(&control, 1);
    if (MeterPositions().size() != before) movedAt.push_back(step);
  }
  ASSERT_EQ(MeterPositions().size(), 50u);
  for (size_t i = 0; i < MeterPositions().size(); ++i) {
    EXPECT_EQ(MeterPositions()[i], 2 * static_cast<int32_t>(i + 1));
    EXPECT_EQ(movedAt[i], 4 * static_cast<int32_t>(i + 1));
  }
  // Without a total the meter stays where it is; so do steps past the end.
  KovexProgressBarControlData empty{};
  EXPECT_EQ(_impUpdateHostProgressBar(&empty, 5), 1);
  EXPECT_EQ(_impUpdateHostProgressBar(&control, 1000), 1);
  EXPECT_EQ(_impUpdateHostProgressBar(nullptr, 1), 1);
  EXPECT_EQ(MeterPositions().size(), 50u);
  SetHostProgressMeter({});
}

TEST_F(ObjectOpsTest, ViewDetailsComeFromTheHostsView) {
  kovex::SetScreen({1600, 1000});
  kovex::SetView({20, 10}, 100);
  double height = 0, pixels = 0, grip = 0, twist = 1;
  int32_t plan = 0;
  ASSERT_EQ(GetHostCadViewDetails(&height, &pixels, &plan, &grip, &twist), 1);
  EXPECT_EQ(pixels, 1000);
  EXPECT_EQ(height, 100);
  EXPECT_DOUBLE_EQ(grip, 0.3125);  // 100 / 1600 x GRIPSIZE 5
  EXPECT_EQ(plan, 1);
  EXPECT_EQ(twist, 0);
  EXPECT_EQ(GetHostCadViewDetails(nullptr, nullptr, nullptr, nullptr, nullptr), 1);
}

}  // namespace

namespace {

// The two text copies between the system and the host: the value comes back
// as it was; a buffer, when given, holds as much of it as fits, terminated.
TEST(TextCopyTest, TheValueIsReturnedAndCopiedAsFarAsTheBufferHolds) {
  const char16_t* value = u"Pathora";
  for (auto copy : {CharToKovexChar, KovexCharToChar}) {
    char16_t buffer[8] = u"xxxxxxx";
    EXPECT_EQ(copy(value, buffer, 8), value);
    EXPECT_EQ(std::u16string(buffer), u"Pathora");
    char16_t small[4] = u"xxx";
    EXPECT_EQ(copy(value, small, 4), value);
    EXPECT_EQ(std::u16string(small), u"Pat");
    EXPECT_EQ(copy(value, nullptr, 0), value);
    char16_t untouched[2] = {u'x', u'y'};
    EXPECT_EQ(copy(value, untouched, 0), value);
    EXPECT_EQ(untouched[0], u'x');
    char16_t empty[3] = u"xx";
    EXPECT_EQ(copy(nullptr, empty, 3), nullptr);
    EXPECT_EQ(std::u16string(empty), u"");
  }
}

}  // namespace
