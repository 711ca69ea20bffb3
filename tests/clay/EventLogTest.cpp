/*
 * Checks small engine services against an engine that the base fixture starts for each test: the
 * event log, the trace counters, the wait cursor, the please-wait indicator, version texts and the
 * numbering of drawing objects. Tests steer the code through the shared Settings record: they set
 * paths and flags, fill or empty function slots, and then read back files, captured output or
 * recorded calls. Namespace-level variables back the plain functions put into slots, since a slot
 * holds a bare function pointer. Base set-up has to run before Settings is touched, and what a
 * test builds is released before base tear-down.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AirportStands.h"
#include "clay/CLAY_EventLog.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Main.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_Version.h"
#include "EngineFixture.h"
#include "kovex/host.h"
#include "platform/cursor.h"
#include "Status.h"

using testing_support::CommandLineCapture;
using testing_support::EngineTest;
using testing_support::U16;

using testing_support::ReadBytes;

namespace {

namespace fs = std::filesystem;

// Points both log paths into a temporary folder, so that rotation and writing work on real files
// the test can seed and compare. The paths are set after the engine start because they live in the
// Settings record.
class EventLogTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    log_ = folder_.path() / "log.csv";
    last_ = folder_.path() / "lastlog.csv";
    SetPath(Settings->EventLogPath, log_);
    SetPath(Settings->LastEventLogPath, last_);
  }
  // A pointer parameter carries no array size, so 512 is given by hand and has to fit both path
  // fields passed here.
  static void SetPath(char16_t* field, const fs::path& path) { CopyText(field, 512, U16(path.string())); }

  testing_support::TempDir folder_;
  fs::path log_, last_;
};

// Both files are seeded first, so a rotation or an added line would change their bytes.
TEST_F(EventLogTest, NothingIsWrittenOrMovedWhileLoggingIsOff) {
  std::ofstream(log_) << "old log";
  std::ofstream(last_) << "older log";
  Settings->EventLogEnabled = 0;
  EXPECT_EQ(EventLog("..\\x", 1, u"a", nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(InitialiseEventLog(), -1);
  EXPECT_EQ(ReadBytes(log_), "old log");
  EXPECT_EQ(ReadBytes(last_), "older log");
  // With the log gone, a switched-off call has to leave it absent too, which the seeded file could
  // not show.
  fs::remove(log_);
  EXPECT_EQ(EventLog("..\\x", 1, u"a", nullptr, nullptr, nullptr), -1);
  EXPECT_FALSE(fs::exists(log_));
}

// The clock is fixed, so the time column is known: hour 9, minute 5, second 3 and millisecond 7
// give 09:05:03.007. After time, file and line comes an empty debug column, then one column per
// given text.
TEST_F(EventLogTest, LinesHaveOneFieldPerGivenTextAndEndInCrLf) {
  Settings->EventLogEnabled = 1;
  services_.now = {2026, 12, 12, 9, 5, 3, 7};
  EXPECT_EQ(EventLog("..\\clay\\CLAY_Test", 42, u"one", nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(EventLog("..\\clay\\CLAY_Test", 43, u"one", u"twö", nullptr, nullptr), 1);
  // With no text at all the line ends right after the comma that opens the debug column, giving
  // "44," and no data column.
  EXPECT_EQ(EventLog("..\\clay\\CLAY_Test", 44, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(DebugEventLog("..\\clay\\CLAY_Test", 45, u"never", nullptr, nullptr, nullptr), 1);
  // The narrow function name ends up as the first data text, in the same layout as an ordinary
  // event line.
  EXPECT_EQ(LogDLLFuncNotDefined("..\\db\\DB_X", 46, "ReadInVehicleLibrary"), 1);
  EXPECT_EQ(ReadBytes(log_),
            "09:05:03.007,..\\clay\\CLAY_Test,42,,one\r\n"
            "09:05:03.007,..\\clay\\CLAY_Test,43,,one,tw\xC3\xB6\r\n"
            "09:05:03.007,..\\clay\\CLAY_Test,44,\r\n"
            "09:05:03.007,..\\db\\DB_X,46,,ReadInVehicleLibrary\r\n");
  // A log that cannot be opened: -1 for that call only.
  Settings->EventLogPath[0] = u'\0';
  EXPECT_EQ(EventLog("..\\x", 1, u"a", nullptr, nullptr, nullptr), -1);
  // The folder "missing" does not exist, and the log does not create it, so the open fails and the
  // call gives -1.
  SetPath(Settings->EventLogPath, folder_.path() / "missing" / "log.csv");
  EXPECT_EQ(EventLog("..\\x", 1, u"a", nullptr, nullptr, nullptr), -1);
}

// Starting the log moves the previous one to the last-log path and begins a fresh one. Only one
// older generation is kept: "oldest" is gone at the end because the second start replaces that
// file and does not append to it.
TEST_F(EventLogTest, ASecondStartRotatesTheLog) {
  Settings->EventLogEnabled = 1;
  CopyText(Settings->HostVersionText, 250, u"23.0s (LMS Tech)");
  std::ofstream(last_) << "oldest";
  ASSERT_EQ(InitialiseEventLog(), 1);
  // Kept as the exact content of a fresh log: the second start has to produce the same bytes
  // again, and the rotated file has to be these bytes plus the one line logged in between.
  const std::string first = ReadBytes(log_);
  EventLog("..\\x", 1, u"first run", nullptr, nullptr, nullptr);
  ASSERT_EQ(InitialiseEventLog(), 1);
  EXPECT_EQ(ReadBytes(last_), first + "09:05:03.007,..\\x,1,,first run\r\n");
  EXPECT_EQ(ReadBytes(log_), first);
  // The column header comes first, then the start lines. The version text "23.0s (LMS Tech)"
  // appears once as given and once as the numbers 23 and 0, without its tail. The line numbers 132
  // to 139 are part of the expected text, so a change to the numbers those calls log has to be
  // repeated here.
  EXPECT_EQ(first,
            "Time, File,Line,Debug,Data 1,Data 2,Data 3,Data 4\r\n"
            "09:05:03.007,..\\clay\\CLAY_EventLog,132,,Host,Brindel Pathora Object Enabler For Kovex,1\r\n"
            "09:05:03.007,..\\clay\\CLAY_EventLog,133,,Host Name,Kovex DBX\r\n"
            "09:05:03.007,..\\clay\\CLAY_EventLog,134,,Host Version,23.0s (LMS Tech)\r\n"
            "09:05:03.007,..\\clay\\CLAY_EventLog,137,,Host Version,23,0\r\n"
            "09:05:03.007,..\\clay\\CLAY_EventLog,138,,Build Version,19,1,1515\r\n"
            "09:05:03.007,..\\clay\\CLAY_EventLog,139,,Build Date,20191003\r\n");
}

// Both switches are counters, not flags. The indent goes 0, 1, 2, 1, 0 and then stays 0 on the
// surplus call; a negative value would leave the next indent a level short.
TEST_F(EventLogTest, TraceSwitchesNeverGoBelowZero) {
  Settings->TraceIndent = 0;
  debugPrintfIndent(true);
  debugPrintfIndent(true);
  debugPrintfIndent(false);
  debugPrintfIndent(false);
  debugPrintfIndent(false);
  EXPECT_EQ(Settings->TraceIndent, 0);
  // Two calls to Off count to 2, so a single On leaves 1 and tracing is still off. The second On
  // reaches 0 and the third has to stay there.
  debugPrintfOff();
  debugPrintfOff();
  debugPrintfOn();
  EXPECT_EQ(Settings->TraceOff, 1);
  debugPrintfOn();
  debugPrintfOn();
  EXPECT_EQ(Settings->TraceOff, 0);
}

// The object enabler's core start enables the wait cursor before it starts.
class WaitCursorTest : public EngineTest {
 protected:
  void SetUp() override {
    WaitCursorEnabled = true;
    EngineTest::SetUp();
  }
  // The flag is a variable of its own outside the Settings record, so it is put back by hand or it
  // would carry over into later tests.
  void TearDown() override {
    EngineTest::TearDown();
    WaitCursorEnabled = false;
  }
};

// Only the outermost pair touches the cursor: On saves the arrow and shows the wait cursor, and
// the matching Off puts the arrow back. The levels run 1, 2, 1, 0, and the surplus Off at 0
// changes nothing.
TEST_F(WaitCursorTest, OnAndOffNest) {
  char arrow = 0;
  platform::SetCursor(&arrow);
  // Drops the record of setting the arrow, so the final comparison sees just the changes made by
  // the hourglass calls.
  services_.cursorsSet.clear();
  HourGlassCursorOn();
  HourGlassCursorOn();
  HourGlassCursorOff();
  EXPECT_EQ(platform::CurrentCursor(), platform::WaitCursor());
  HourGlassCursorOff();
  EXPECT_EQ(platform::CurrentCursor(), &arrow);
  HourGlassCursorOff();
  EXPECT_EQ(platform::CurrentCursor(), &arrow);
  // Two entries for five calls: the inner On, the inner Off and the surplus Off set no cursor, not
  // even the one already showing.
  EXPECT_EQ(services_.cursorsSet, (std::vector<platform::CursorHandle>{platform::WaitCursor(), &arrow}));
}

TEST_F(EventLogTest, WithoutTheFlagTheCursorIsNeverChanged) {
  WaitCursorEnabled = false;
  services_.cursorsSet.clear();
  HourGlassCursorOn();
  HourGlassCursorOff();
  EXPECT_TRUE(services_.cursorsSet.empty());
}

// Calls made while the cursor may not change still nest: once it may, the
// next outermost call shows the wait cursor and its end puts the arrow back.
TEST_F(WaitCursorTest, CallsWhileTheCursorWasOffLeaveNoLevelBehind) {
  WaitCursorEnabled = false;
  for (int i = 0; i < 3; ++i) {
    HourGlassCursorOn();
    HourGlassCursorOff();
  }
  HourGlassCursorOn();  // an outer level begun while off ...
  WaitCursorEnabled = true;
  HourGlassCursorOff();  // ... ends without putting back a cursor it never took
  char arrow = 0;
  platform::SetCursor(&arrow);
  services_.cursorsSet.clear();
  // This call shows the wait cursor only if the earlier pairs left the level at 0. With a level
  // left over it would count as nested and set nothing.
  HourGlassCursorOn();
  EXPECT_EQ(platform::CurrentCursor(), platform::WaitCursor());
  HourGlassCursorOff();
  EXPECT_EQ(platform::CurrentCursor(), &arrow);
  EXPECT_EQ(services_.cursorsSet, (std::vector<platform::CursorHandle>{platform::WaitCursor(), &arrow}));
}

// Please-wait through a host layer that offers it.
std::vector<std::u16string> hostCalls;
// The host functions return 5, 6, 7 and 8, values that differ from the plain 1 and 0 given without
// a host, so a test can tell whose answer came back. Their calls are recorded as text to check
// order and arguments.
int32_t HostShow(WindowHandle, const char16_t* title, const char16_t*, int32_t maximum, int32_t) {
  hostCalls.push_back(u"show " + std::u16string(title) + u" " + DecimalText(maximum));
  return 5;
}
int32_t HostUpdate(int32_t count) {
  hostCalls.push_back(u"update " + DecimalText(count));
  return 6;
}
int32_t HostKill() {
  hostCalls.push_back(u"kill");
  return 7;
}
// Records nothing, so polling for a cancel does not show up in hostCalls.
int32_t HostCancelling() { return 8; }

TEST_F(EventLogTest, PleaseWaitRouting) {
  // No host layer and no user-interface module: silent.
  EXPECT_EQ(ShowPleaseWaitDialog(nullptr, u"Working", u"", 100, 1), 1);
  EXPECT_EQ(UpdatePleaseWaitDialog(50), 1);
  EXPECT_EQ(IsPleaseWaitDialogCancelling(), 0);
  EXPECT_EQ(KillPleaseWaitDialog(), 1);

  // Once these slots are filled, the same calls return the host's values unchanged in place of the
  // silent answers above.
  StoreSlot<slot::HostShowPleaseWaitDialog>(Settings, HostShow);
  StoreSlot<slot::HostUpdatePleaseWaitDialog>(Settings, HostUpdate);
  StoreSlot<slot::HostKillPleaseWaitDialog>(Settings, HostKill);
  StoreSlot<slot::HostIsPleaseWaitDialogCancelling>(Settings, HostCancelling);
  EXPECT_EQ(ShowPleaseWaitDialog(nullptr, u"Working", u"", 100, 1), 5);
  EXPECT_EQ(UpdatePleaseWaitDialog(50), 6);
  EXPECT_EQ(IsPleaseWaitDialogCancelling(), 8);
  EXPECT_EQ(KillPleaseWaitDialog(), 7);
  EXPECT_EQ(hostCalls, (std::vector<std::u16string>{u"show Working 100", u"update 50", u"kill"}));
  // The host layer down: nothing to show it with.
  Settings->ModuleDown[kDownHOSTKRX] = 1;
  // The slots are still filled, yet the answer is 1 and not 5: the down flag of the host layer is
  // honoured before its slot is used.
  EXPECT_EQ(ShowPleaseWaitDialog(nullptr, u"Working", u"", 100, 1), 1);
  Settings->ModuleDown[kDownHOSTKRX] = 0;

  // With this flag set, all four calls refuse with kStatusNotAvailable, although the host slots
  // are still filled.
  Settings->ModuleDown[kDownCLAY] = 1;
  EXPECT_EQ(ShowPleaseWaitDialog(nullptr, u"Working", u"", 100, 1), kStatusNotAvailable);
  EXPECT_EQ(UpdatePleaseWaitDialog(1), kStatusNotAvailable);
  EXPECT_EQ(KillPleaseWaitDialog(), kStatusNotAvailable);
  EXPECT_EQ(IsPleaseWaitDialogCancelling(), kStatusNotAvailable);
  Settings->ModuleDown[kDownCLAY] = 0;
}

// With the host slots left alone, a loaded user-interface module serves the calls. Loading fills
// its slots, which the check on the show slot confirms before anything is shown.
TEST_F(EventLogTest, PleaseWaitReachesTheUserInterfaceModule) {
  CopyText(Settings->ModuleFolder, 512, U16(PATHORA_BIN_DIR) + u"/");
  ASSERT_EQ(LoadUIModule(), 1);
  ASSERT_NE(*SlotCell(Settings, slot::UIShowPleaseWaitDialog), nullptr);
  CommandLineCapture().clear();
  EXPECT_EQ(ShowPleaseWaitDialog(nullptr, u"Reading", u"library", 100, 1), 1);
  EXPECT_EQ(UpdatePleaseWaitDialog(40), 1);
  EXPECT_EQ(IsPleaseWaitDialogCancelling(), 0);
  // The first poll found no scripted input and answered 0. This line is the user's cancel: the
  // next poll consumes it and answers 1, so the script is empty afterwards.
  kovex::ScriptLines().push_back(u"Cancel");
  EXPECT_EQ(IsPleaseWaitDialogCancelling(), 1);
  EXPECT_TRUE(kovex::ScriptLines().empty());
  EXPECT_EQ(KillPleaseWaitDialog(), 1);
  EXPECT_EQ(CommandLineCapture(), u"Reading - library: 40/100\n");
  // Without slot 1187 the module is not used.
  *SlotCell(Settings, slot::UIKillPleaseWaitDialog) = nullptr;
  // One empty slot is enough to rule out the module altogether: showing still answers 1, but no
  // text reaches the command line. An indicator that could be opened but not closed is thus
  // avoided.
  CommandLineCapture().clear();
  EXPECT_EQ(ShowPleaseWaitDialog(nullptr, u"Again", u"", 100, 1), 1);
  EXPECT_EQ(KillPleaseWaitDialog(), 1);
  EXPECT_EQ(CommandLineCapture(), u"");
  Settings->UIModule = nullptr;
}

// The record says whether an indicator is open: set by a showing that
// reached a module, cleared by the closing; nothing to show it with leaves
// nothing open.
TEST_F(EventLogTest, TheRecordKnowsWhetherAnIndicatorIsOpen) {
  // The answer is 1 although nothing was shown, so the return value alone cannot tell whether an
  // indicator is open; PleaseWaitOpen can.
  EXPECT_EQ(ShowPleaseWaitDialog(nullptr, u"Working", u"", 100, 1), 1);
  EXPECT_EQ(Settings->PleaseWaitOpen, 0);
  StoreSlot<slot::HostShowPleaseWaitDialog>(Settings, HostShow);
  StoreSlot<slot::HostKillPleaseWaitDialog>(Settings, HostKill);
  EXPECT_EQ(ShowPleaseWaitDialog(nullptr, u"Working", u"", 100, 1), 5);
  EXPECT_EQ(Settings->PleaseWaitOpen, 1);
  EXPECT_EQ(KillPleaseWaitDialog(), 7);
  EXPECT_EQ(Settings->PleaseWaitOpen, 0);
  Settings->ModuleDown[kDownCLAY] = 1;
  EXPECT_EQ(ShowPleaseWaitDialog(nullptr, u"Working", u"", 100, 1), kStatusNotAvailable);
  EXPECT_EQ(Settings->PleaseWaitOpen, 0);
  Settings->ModuleDown[kDownCLAY] = 0;
}

// Showing an open indicator again changes only its texts: the range, the
// progress and the cancel button stay those it was opened with.
TEST_F(EventLogTest, ShowingAnOpenIndicatorChangesOnlyItsTexts) {
  CopyText(Settings->ModuleFolder, 512, U16(PATHORA_BIN_DIR) + u"/");
  ASSERT_EQ(LoadUIModule(), 1);
  CommandLineCapture().clear();
  EXPECT_EQ(ShowPleaseWaitDialog(nullptr, u"Loading Library", u"", 5, 1), 1);
  EXPECT_EQ(UpdatePleaseWaitDialog(2), 1);
  // Passes a maximum of 100 and no cancel button, both ignored because the indicator is open. The
  // later update to 3 therefore reads 3/5 and not 3/100, and the scripted cancel is still
  // accepted.
  EXPECT_EQ(ShowPleaseWaitDialog(nullptr, u"Loading Library", u"Site standards", 100, 0), 1);
  EXPECT_EQ(UpdatePleaseWaitDialog(3), 1);
  kovex::ScriptLines().push_back(u"Cancel");
  EXPECT_EQ(IsPleaseWaitDialogCancelling(), 1);
  EXPECT_EQ(KillPleaseWaitDialog(), 1);
  EXPECT_EQ(CommandLineCapture(), u"Loading Library - Site standards: 3/5\n");
  Settings->UIModule = nullptr;
}

TEST(VersionTest, VersionTextAndBuildDate) {
  struct Case {
    int32_t main, sub, build, beta, debug, date;
    const char16_t* expected;
  };
  // The sub-version and build take at least two digits and the date at least six, so 1003 becomes
  // 001003. A date of 0 drops the brackets. A build of 0 adds " Dev" unless the debug flag is set,
  // which gives " Debug" instead, and a beta number adds just "Beta" without the number.
  const Case cases[] = {
      {19, 1, 1515, 0, 0, 20191003, u"19.01.1515(20191003)"},
      {19, 1, 0, 0, 0, 20191003, u"19.01.00(20191003) Dev"},
      {19, 1, 1515, 2, 0, 20191003, u"19.01.1515Beta(20191003)"},
      {19, 1, 1515, 0, 1, 20191003, u"19.01.1515(20191003) Debug"},
      {19, 1, 0, 0, 1, 0, u"19.01.00 Debug"},
      {7, 12, 5, 0, 0, 1003, u"7.12.05(001003)"},
  };
  for (const Case& c : cases) {
    char16_t text[64];
    BuildVersionNumber(c.main, c.sub, c.build, c.beta, c.debug, c.date, text);
    EXPECT_EQ(std::u16string(text), c.expected);
  }
  struct Date {
    const char* text;
    int32_t expected;
  };
  // The texts have the form of the compiler's __DATE__, where a one-digit day is padded with a
  // blank. An unknown month counts as 0, so "Xyz  3 2019" gives 20190003.
  for (const Date& d : {Date{"Oct  3 2019", 20191003}, Date{"Xyz  3 2019", 20190003}, Date{"Jan 31 2020", 20200131},
                        Date{"Dec 25 1999", 19991225}})
    EXPECT_EQ(GetBuildDate(d.text), d.expected) << d.text;
}

// Next object numbers in a drawing built for the test.
DrawingSettings* testDrawing = nullptr;
// Serves as the current-drawing slot and answers null until a test sets testDrawing, which lets a
// test cover the case without a drawing.
DrawingSettings* TestDrawing() { return testDrawing; }
void* erasedRecord = nullptr;
// Marks at most one record as erased, found by its address. Setting erasedRecord to another record
// makes the former one count as present again.
int32_t ErasedIfMarked(CorvaldCadEntity* object, int32_t) { return object == erasedRecord ? 1 : 0; }

// Builds a drawing whose objects hang in a linked list; stands carry a list of centre lines, and
// these carry a list of stop points. The drawing is allocated at set-up but not made current, so
// each test decides when NextID can see it.
class NextIdTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    drawing_ = AllocateRecord<DrawingSettings>(500, kFile, 1);
    StoreSlot<slot::CurrentDrawingSettingsPtr>(Settings, TestDrawing);
    StoreSlot<slot::IsCorvaldCadEntityErased>(Settings, ErasedIfMarked);
  }
  void TearDown() override {
    // Releases the tree from the leaves up, while the engine is still running. The next pointer is
    // read before each release because it sits in the header of the record being released.
    for (void* record = drawing_->Objects.Head; record;) {
      void* next = HeaderOf(record)->Next;
      // Only records of kind 1420 are stands with child lists; reading CentreLines from another
      // kind would treat unrelated memory as a list.
      if (HeaderOf(record)->StructID == 1420) {
        auto* stand = static_cast<AirportStand*>(record);
        for (void* line = stand->CentreLines.Head; line;) {
          void* nextLine = HeaderOf(line)->Next;
          ReleaseListMemory(static_cast<AirportStandCentreLine*>(line)->StopPoints.Head, nullptr, kFile, 0);
          ReleaseMemory(line, kFile, 0);
          line = nextLine;
        }
      }
      ReleaseMemory(record, kFile, 0);
      record = next;
    }
    ReleaseMemory(drawing_, kFile, 0);
    testDrawing = nullptr;
    erasedRecord = nullptr;
    EngineTest::TearDown();
  }
  // Each kind gets room for a whole AirportStand, so the caller may cast a record of kind 1420 to
  // one. The number goes into HostData.ID, while centre lines and stop points carry theirs in
  // UniqueID.
  CorvaldCadEntity* AddObject(int32_t structId, int32_t number) {
    auto* record = static_cast<CorvaldCadEntity*>(AllocateMemory(structId, sizeof(AirportStand), kFile, 2));
    record->HostData.ID = number;
    AddToLList(record, &drawing_->Objects);
    return record;
  }
  AirportStandCentreLine* AddCentreLine(AirportStand* stand, int16_t number) {
    auto* line = AllocateRecord<AirportStandCentreLine>(1421, kFile, 3);
    line->UniqueID = number;
    AddToLList(line, &stand->CentreLines);
    return line;
  }
  void AddStopPoint(AirportStandCentreLine* line, int16_t number) {
    auto* stop = AllocateRecord<AirportStandStopPoint>(1422, kFile, 4);
    stop->UniqueID = number;
    AddToLList(stop, &line->StopPoints);
  }
  static constexpr char kFile[] = "..\\tests\\NextID";
  DrawingSettings* drawing_ = nullptr;
};

// The next number is the highest of the same kind plus one: 3 and 7 of kind 203 give 8, untouched
// by the 9 of kind 1100. A kind with no objects starts at 1.
TEST_F(NextIdTest, NumbersFollowTheHighestOfTheKind) {
  EXPECT_EQ(NextID(203), 1);  // no current drawing
  testDrawing = drawing_;
  EXPECT_EQ(NextID(203), 1);  // an empty drawing
  AddObject(203, 3);
  AddObject(1100, 9);
  AddObject(203, 7);
  EXPECT_EQ(NextID(203), 8);
  EXPECT_EQ(NextID(1100), 10);
  EXPECT_EQ(NextID(1500), 1);

  auto* stand = reinterpret_cast<AirportStand*>(AddObject(1420, 1));
  AddCentreLine(stand, 2);
  AirportStandCentreLine* line = AddCentreLine(stand, 5);
  AddStopPoint(line, 4);
  AddStopPoint(AddCentreLine(stand, 1), 11);
  EXPECT_EQ(NextID(1421), 6);
  EXPECT_EQ(NextID(1422), 12);
  EXPECT_EQ(NextID(1420), 2);
}

TEST_F(NextIdTest, ErasedObjectsArePassedOverNotAnEndOfTheScan) {
  testDrawing = drawing_;
  AddObject(203, 3);
  erasedRecord = AddObject(203, 20);
  AddObject(203, 7);
  // The erased 20 is passed over and 7 is the highest left, giving 8; counting the erased object
  // would give 21.
  EXPECT_EQ(NextID(203), 8);
  // A stand that is erased gives none of its centre lines.
  auto* stand = reinterpret_cast<AirportStand*>(AddObject(1420, 1));
  AddCentreLine(stand, 4);
  erasedRecord = stand;
  EXPECT_EQ(NextID(1421), 1);
  // Without an answering host layer nothing counts as erased.
  *SlotCell(Settings, slot::IsCorvaldCadEntityErased) = nullptr;
  EXPECT_EQ(NextID(1421), 5);
  EXPECT_EQ(NextID(203), 21);
}

// Adding one to INT32_MAX would overflow a signed integer, so the result stays at the largest
// value.
TEST_F(NextIdTest, TheLargestNumberDoesNotOverflow) {
  testDrawing = drawing_;
  AddObject(203, INT32_MAX);
  EXPECT_EQ(NextID(203), INT32_MAX);
}

}  // namespace
