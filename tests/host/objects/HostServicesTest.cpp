// The object enabler's own host services: the registrar, version details,
// the host language, the database lookups and the shut-down.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "ObjectsTestSupport.h"
#include "clay/CLAY_EventLog.h"
#include "clay/CLAY_Main.h"
#include "clay/CLAY_sChar.h"
#include "host/common/HOST_ObjectClasses.h"
#include "host/common/HOST_Services.h"
#include "kovex/host.h"
#include "kovex/kvrx.h"
#include "platform/registry.h"

namespace objects_test {
namespace {

using testing_support::U8;

class HostServicesTest : public ObjectsTest {};

// The 47 host services the object enabler owns.
const std::set<int32_t> kOwnSlots = {427, 428, 429, 437, 440, 441, 445, 446, 447, 449, 450, 451,
                                     457, 458, 462, 463, 468, 471, 472, 473, 475, 493, 515, 517,
                                     518, 519, 522, 530, 538, 541, 542, 543, 544, 545, 546, 551,
                                     554, 562, 564, 565, 582, 587, 588, 589, 598, 1511, 1512};

TEST_F(HostServicesTest, TheRegistrarFillsOnlyItsOwnSlotsAndMarksItself) {
  ASSERT_EQ(kOwnSlots.size(), 47u);
  auto record = std::make_unique<GlobalVariables>();
  GlobalVariables* engine = Settings;
  Settings = record.get();
  RegisterHostServices();
  Settings = engine;
  std::set<int32_t> filled;
  for (int32_t i = 0; i < kSlotTableSize; ++i)
    if (*SlotCell(record.get(), kSlotTable[i].Number)) filled.insert(kSlotTable[i].Number);
  for (int32_t slot : filled) EXPECT_EQ(kOwnSlots.count(slot), 1u) << slot << " is not the registrar's";
  for (int32_t slot : kOwnSlots) EXPECT_EQ(filled.count(slot), 1u) << slot << " is not filled";
  EXPECT_EQ(record->HostFlags & 1, 1);
}

TEST_F(HostServicesTest, HostDetailsGiveTheBuildsIdentity) {
  char16_t name[250] = u"x", revision[64] = u"x", date[50] = u"x", time[50] = u"x", path[512] = u"x";
  int32_t main = 0, sub = 0, build = 0, beta = -1, size = 0, debug = -1;
  EXPECT_EQ(GetHOSTDetails(name, &main, &sub, &build, &beta, &size, &debug, revision, date, time, path), 1);
  EXPECT_EQ(main, 19);
  EXPECT_EQ(sub, 1);
  EXPECT_EQ(build, 1515);
  EXPECT_EQ(beta, 0);
  EXPECT_EQ(size, 64);
  EXPECT_EQ(debug, 0);
  EXPECT_EQ(Text(revision), u"");
  EXPECT_EQ(Text(date), u"Oct  3 2019");
  EXPECT_EQ(Text(time), u"06:07:04");
  EXPECT_EQ(Text(name), Text(Settings->HostDescription));
  EXPECT_EQ(Text(path), Text(Settings->ModulePath));
  EXPECT_EQ(GetHOSTDetails(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr),
            1);
}

// The size and debug values are those the host layer's own services answer
// through their slots: stand-ins there are heard, and empty slots give the
// stub's answer for a missing service.
int32_t SmallerSystem() { return 32; }
int32_t DebugBuild() { return 7; }

TEST_F(HostServicesTest, HostDetailsTakeSizeAndDebugFromTheirSlots) {
  SlotFn* const size = SlotCell(Settings, slot::HOSTSystemSize);
  SlotFn* const debug = SlotCell(Settings, slot::HOSTSystemDebug);
  const SlotFn ownSize = *size, ownDebug = *debug;
  struct Case {
    const char* name;
    SlotFn size, debug;
    int32_t expectedSize, expectedDebug;
  };
  const Case cases[] = {
      {"own services", ownSize, ownDebug, 64, 0},
      {"stand-ins", reinterpret_cast<SlotFn>(SmallerSystem), reinterpret_cast<SlotFn>(DebugBuild), 32, 7},
      {"empty slots", nullptr, nullptr, -11, -11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    *size = c.size;
    *debug = c.debug;
    int32_t systemSize = 0, debugFlag = 0, build = 0;
    EXPECT_EQ(GetHOSTDetails(nullptr, nullptr, nullptr, &build, nullptr, &systemSize, &debugFlag, nullptr, nullptr,
                             nullptr, nullptr),
              1);
    EXPECT_EQ(systemSize, c.expectedSize);
    EXPECT_EQ(debugFlag, c.expectedDebug);
    EXPECT_EQ(build, 1515);
  }
  *size = ownSize;
  *debug = ownDebug;
}

class HostLanguageTest : public HostServicesTest {
 protected:
  void SetLanguage(const char16_t* abbreviation) {
    platform::RegistryKey key = 0;
    ASSERT_EQ(platform::RegistryOpenKey(platform::RegistryRoot::kLocalMachine, kvrxProductKey(), true, &key),
              platform::kRegistrySuccess);
    platform::RegistrySetString(key, u"LangAbbrev", abbreviation);
    platform::RegistryCloseKey(key);
  }
  void TearDown() override {
    platform::RegistryDeleteTree(platform::RegistryRoot::kLocalMachine, kvrxProductKey());
    HostServicesTest::TearDown();
  }
};

TEST_F(HostLanguageTest, TheHostsLanguageComesFromItsProductKey) {
  SetLanguage(u"DEU");
  char16_t buffer[8] = u"zzzzzzz";
  EXPECT_EQ(GetHostLanguage(buffer, sizeof buffer), 1);
  EXPECT_EQ(Text(buffer), u"DEU");
}

TEST_F(HostLanguageTest, ABufferTooSmallFailsAndStaysTerminated) {
  SetLanguage(u"DEU");
  // One byte holds no character: nothing may be written at all.
  auto tiny = std::make_unique<char16_t[]>(1);
  tiny[0] = u'q';
  EXPECT_EQ(GetHostLanguage(tiny.get(), 1), -1);
  EXPECT_EQ(tiny[0], u'q');
  EXPECT_EQ(GetHostLanguage(nullptr, 64), -1);
  // Room for two characters and the terminator: "DEU" does not fit, and
  // nothing is written past the buffer.
  auto three = std::make_unique<char16_t[]>(3);
  EXPECT_EQ(GetHostLanguage(three.get(), 6), -1);
  EXPECT_EQ(three[0], u'\0');
  // Exactly enough: three characters and the terminator.
  auto four = std::make_unique<char16_t[]>(4);
  EXPECT_EQ(GetHostLanguage(four.get(), 8), 1);
  EXPECT_EQ(Text(four.get()), u"DEU");
}

TEST_F(HostLanguageTest, WithoutTheValueTheAnswerIsAnEmptyText) {
  char16_t buffer[8] = u"zzzzzzz";
  EXPECT_EQ(GetHostLanguage(buffer, sizeof buffer), -1);
  EXPECT_EQ(Text(buffer), u"");
}

TEST_F(HostServicesTest, AGuidIsFiledAsLowerCaseTextWithoutBraces) {
  sChar* text = nullptr;
  EXPECT_EQ(GetsCharGUID(&text), 1);
  const std::u16string guid = sCharString(text);
  ASSERT_EQ(guid.size(), 36u);
  for (size_t i = 0; i < guid.size(); ++i) {
    SCOPED_TRACE(i);
    if (i == 8 || i == 13 || i == 18 || i == 23)
      EXPECT_EQ(guid[i], u'-');
    else
      EXPECT_TRUE((guid[i] >= u'0' && guid[i] <= u'9') || (guid[i] >= u'a' && guid[i] <= u'f'));
  }
  // A second one is another; the field is reused.
  EXPECT_EQ(GetsCharGUID(&text), 1);
  EXPECT_NE(sCharString(text), guid);
  CopyTosChar(__FILE__, __LINE__, &text, nullptr);
  // No field to fill is no failure.
  EXPECT_EQ(GetsCharGUID(nullptr), 1);
}

TEST_F(HostServicesTest, TheDrawingBeingReadStandsForTheWorkingOne) {
  EXPECT_EQ(GetCurrentCADDwgDatabasePtr(), db_);
  KvDbDatabase* read = NewDrawing(false);
  ASSERT_EQ(LockCurrentCADDwgDatabasePtr(read), 1);
  EXPECT_EQ(GetCurrentCADDwgDatabasePtr(), read);
  FreeCurrentCADDwgDatabasePtr();
  EXPECT_EQ(GetCurrentCADDwgDatabasePtr(), db_);
}

// Settings name the database they are shown in; without settings or one the
// working database stands in, and a pointer that is no live host database
// (an internal drawing's) is never handed out as one.
TEST_F(HostServicesTest, TheSettingsNameTheDatabaseTheyAreShownIn) {
  DrawingSettings* settings = SettingsOf(db_);
  KvDbDatabase* other = NewDrawing(false);
  void* const shownIn = settings->ParentDatabase;
  int notADrawing = 0;
  struct Case {
    const char* name;
    void* parent;
    KvDbDatabase* expected;
  };
  const Case cases[] = {
      {"its own drawing", db_, db_},
      {"another drawing", other, other},
      {"none", nullptr, db_},
      {"no host database", &notADrawing, nullptr},
  };
  const KvDbObjectId pathId = AddPath(db_);
  swpaPathData* path = nullptr;
  ASSERT_EQ(kvdbOpenObject(path, pathId, Kv::kForRead), Kv::eOk);
  ASSERT_EQ(path->CoreRecord->HostData.DrawingSettings, settings);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings->ParentDatabase = c.parent;
    EXPECT_EQ(GetCurrentCADDwgDatabaseFromDrawingSettings(settings), c.expected);
    EXPECT_EQ(GetCurrentCADDwgDatabaseFromPath(path->CoreRecord), c.expected);
  }
  settings->ParentDatabase = shownIn;
  path->close();
  EXPECT_EQ(GetCurrentCADDwgDatabaseFromDrawingSettings(nullptr), db_);
  EXPECT_EQ(GetCurrentCADDwgDatabaseFromPath(nullptr), db_);
}

std::vector<std::u16string> traceLines;
void KeepTraceLine(const char16_t* text) { traceLines.push_back(text); }

TEST_F(HostServicesTest, ShutDownTakesTheEngineDownOnce) {
  kovex::SetWorkingDatabase(nullptr);
  drawings_.clear();
  traceLines.clear();
  SetDebugTraceHook(KeepTraceLine);
  EXPECT_EQ(ShutdownDbx(), 1);
  EXPECT_EQ(Settings, nullptr);
  EXPECT_EQ(ShutdownDbx(), 1);  // the record is gone: nothing to do
  SetDebugTraceHook(nullptr);
  // Two rules of 62 asterisks and the start line before the modules go down,
  // the end line after; nothing from the second call.
  const std::u16string rule(62, u'*');
  ASSERT_GE(traceLines.size(), 4u);
  EXPECT_EQ(traceLines[0], rule);
  EXPECT_EQ(traceLines[1], rule);
  EXPECT_EQ(traceLines[2], u"Pathora Shutting Down...");
  EXPECT_EQ(traceLines.back(), u"Pathora Shutdown...");
}

}  // namespace
}  // namespace objects_test
