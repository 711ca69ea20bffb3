// The five checks the parking suite runs over the standards files of the
// global pool: what each prints over a pool of two files, and a write that
// fails leaving its file in the pool as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "Parking.h"
#include "SelfTestCounters.h"
#include "Slots.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_Records.h"
#include "platform/text.h"

using testing_support::EngineTest;
using testing_support::U16;

namespace {

namespace fs = std::filesystem;

class StandardFileChecksTest : public EngineTest {
 protected:
  void TearDown() override {
    while (Settings->ParkingStandards.Head) {
      auto* file = static_cast<ParkingLayoutStandardFile*>(Settings->ParkingStandards.Head);
      DropParkingLayoutStandardFile(&file);
    }
    EngineTest::TearDown();
  }
  // A file of the global pool with a path and the two default users a new
  // file has, the maker's and user 1 with full access; user 1 read only
  // when `locked`.
  ParkingLayoutStandardFile* AddFile(const std::string& name, bool locked) {
    ParkingLayoutStandardFile* file = NewParkingLayoutStandardFile(nullptr, U16(name).c_str());
    EXPECT_NE(file, nullptr);
    if (!file) return nullptr;
    const std::u16string path = U16((root_.path() / name).string());
    path.copy(file->FilePath, path.size());
    file->FilePath[path.size()] = u'\0';
    int32_t users = 0;
    for (void* item = file->Users.Head; item; item = HeaderOf(item)->Next) {
      auto* user = static_cast<User*>(item);
      ++users;
      if (locked && user->General.ID == 1) user->AccessLevel = 1;
    }
    EXPECT_EQ(users, 2);
    return file;
  }
  static ParkingLayoutStandard* AddStandard(ParkingLayoutStandardFile* file, const char16_t* name,
                                            const char16_t* guid) {
    ParkingLayoutStandard* standard = NewParkingLayoutStandard(file, nullptr, nullptr, nullptr);
    EXPECT_NE(standard, nullptr);
    if (!standard) return nullptr;
    CopyTosChar(__FILE__, __LINE__, &standard->Name, name);
    CopyTosChar(__FILE__, __LINE__, &standard->GUID, guid);
    return standard;
  }
  std::string Run(const fs::path& output, testing_support::SelfTestCounters* c) {
    testing::internal::CaptureStdout();
    RunPRKUnitTests(&c->result, &c->started, &c->passed, &c->failed, U16(root_.path().string()).c_str(),
                    U16(output.string()).c_str(), u"");
    return testing::internal::GetCapturedStdout();
  }
  // The lines from the first test's start to the sixth's.
  static std::string Checks(const std::string& out) {
    const size_t from = out.find("starting test 1: ");
    const size_t to = out.find("starting test 6: ");
    if (from == std::string::npos || to == std::string::npos) return out;
    return out.substr(from, to - from);
  }
};

TEST_F(StandardFileChecksTest, EachCheckNamesTheFilesAndStandardsItFinds) {
  // GB_A: locked; a standard with a GUID that GB_B shares, one marked unset.
  // B: open to user 1; the shared GUID, the same GUID in capitals (another
  // GUID: the comparison heeds case), one more copy under a group the file
  // does not hold (left out), and a standard with no GUID.
  ParkingLayoutStandardFile* a = AddFile("GB_A.kts", true);
  ParkingLayoutStandardFile* b = AddFile("B.kts", false);
  ASSERT_TRUE(a && b);
  AddStandard(a, u"S1", u"6f1c2d3e-aaaa");
  AddStandard(a, u"S2", u"UNSET-1");
  AddStandard(b, u"S3", u"6f1c2d3e-aaaa");
  AddStandard(b, u"S4", u"6F1C2D3E-AAAA");
  ParkingLayoutStandard* orphan = AddStandard(b, u"S5", u"6f1c2d3e-aaaa");
  ASSERT_NE(orphan, nullptr);
  orphan->ParentID = 9999;
  AddStandard(b, u"S6", u"");
  const std::string aPath = (root_.path() / "GB_A.kts").string();
  const std::string bPath = (root_.path() / "B.kts").string();
  const fs::path output = root_.path() / "out";
  fs::create_directories(output);

  testing_support::SelfTestCounters c;
  const std::string out = Run(output, &c);
  EXPECT_EQ(Checks(out),
            "starting test 1: Parking Standard File Count Test\n"
            "finished test: FAILED\n"
            "starting test 2: Starting PRK None-Locked Standard Check\n"
            "=====================> Library is NOT a BRDL Locked parking standard:- " + bPath + "\n"
            "finished test: FAILED\n"
            "starting test 3: parking Standards with unset GUID Test\n"
            "=====================> Parking Standard has UNSET GUIDS:- " + aPath + "\n"
            "=====================> Parking Standard has UNSET GUIDS:- " + bPath + "\n"
            "finished test: FAILED\n"
            "starting test 4: Parking Standard Duplicated GUID Test\n"
            "Standard GUID Duplicated:- " + bPath + " - S3\n"
            "Standard GUID Duplicated:- " + aPath + " - S1\n"
            "finished test: FAILED\n"
            "starting test 5: Parking Standard New File Format write-read test\n"
            "Created Test Standard Filename:- " + output.string() + "\\ParkingStandard190010.kts\n"
            "finished test: PASSED\n");
  // The GB_ file was written, and has left the pool for the rest of the
  // run; the file read back was freed too.
  EXPECT_TRUE(fs::exists(output / "ParkingStandard190010.kts"));
  ASSERT_NE(Settings->ParkingStandards.Head, nullptr);
  EXPECT_EQ(Settings->ParkingStandards.Head, b);
  EXPECT_EQ(HeaderOf(b)->Next, nullptr);
}

// The standards file keeps the unit system it is saved in: a write that
// fails leaves the GB_ file in the pool with its own, so that saving it
// later writes it as it was read.
TEST_F(StandardFileChecksTest, AFailedWriteLeavesTheFileInThePoolAsItWas) {
  ParkingLayoutStandardFile* gb = AddFile("GB_C.kts", true);
  ASSERT_NE(gb, nullptr);
  AddStandard(gb, u"S1", u"0d9e-1");
  gb->FileType = 0;
  const fs::path output = root_.path() / "missing";
  testing_support::SelfTestCounters c;
  const std::string out = Run(output, &c);
  const std::string file = output.string() + "\\ParkingStandard190010.kts";
  EXPECT_NE(out.find("starting test 5: Parking Standard New File Format write-read test\n"
                     "Created Test Standard Filename:- " + file + "\nStandard Failed to write:- " + file +
                     "\nfinished test: FAILED\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(Settings->ParkingStandards.Head, gb);
  EXPECT_EQ(gb->FileType, 0);
  EXPECT_EQ(c.result, -1);
}

}  // namespace
