// The table of localised feature-line codes: the reading of the code file,
// the lines it skips, its limits, and the translations both ways.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "GlobalVariables.h"
#include "RoadDesignFixture.h"
#include "TestSupport.h"
#include "clay/CLAY_sChar.h"
#include "host/landrix/net/LANDRIX_FeatureLineCodeFile.h"
#include "host/landrix/net/LANDRIX_FeatureLineCodes.h"
#include "platform/registry.h"

namespace {

namespace fs = std::filesystem;
using road_design_test::kRoadDesignKey;
using road_design_test::RoadDesignTest;
using testing_support::U16;

// Writes the text as little-endian UTF-16, low byte first, so a comma becomes the bytes 2C 00
// whatever the byte order of the machine. The mark FF FE goes in front unless the test wants a
// file without one.
std::string Utf16File(const std::u16string& text, bool byteOrderMark = true) {
  std::string bytes = byteOrderMark ? std::string("\xFF\xFE", 2) : std::string();
  for (const char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

// Holds its own copies of the strings, so a snapshot of the table stays valid after the table is
// emptied or loaded again.
struct Code {
  int32_t number;
  std::u16string localized, original, description;
  bool operator==(const Code&) const = default;
};

// A null string reads as an empty one, so the comparisons do not tell the two apart.
std::u16string Text(const sChar* text) { return text ? std::u16string(sCharText(text)) : std::u16string(); }

class FeatureLineCodesTest : public RoadDesignTest {
 protected:
  // The table hangs off the global Settings, not off this fixture, so each test empties it before
  // the base class tears down.
  void TearDown() override {
    EmptyFeatureLineCodes();
    RoadDesignTest::TearDown();
  }
  // Binary mode keeps the bytes exact. The stream is a temporary that closes at the end of its
  // statement, so the file is complete before its path is returned. Writing the same name again
  // replaces the content.
  fs::path Write(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_.path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::vector<Code> Table() {
    std::vector<Code> codes;
    // The link to the next code sits in a header reached through HeaderOf, not in the code itself.
    // The walk keeps list order, so the expectations check order as well as content.
    for (void* at = Settings->FeatureLineCodes.Head; at; at = HeaderOf(at)->Next) {
      const auto* code = static_cast<const FeatureLineCode*>(at);
      codes.push_back({code->Number, Text(code->LocalizedCode), Text(code->OriginalCode), Text(code->Description)});
    }
    return codes;
  }
  testing_support::TempDir dir_;
};

TEST_F(FeatureLineCodesTest, LoadsTheCodesAndSkipsWhatIsNoCode) {
  // Skipped are number 0, the line starting with a slash, the line with only two fields and the
  // blank one. Three fields are enough: code 3 has no description and gets its last field, Curb.
  // Code 12 ends without a line break, and its fifth field is ignored.
  const fs::path file = Write("codes", Utf16File(
                                           u"1,ETW,ETW,Edge of travelled way\r\n"
                                           u"0,X,X,x\r\n"
                                           u"/note,a,b,c\r\n"
                                           u"2,Crown\r\n"
                                           u"\r\n"
                                           u"3,Kerb,Curb\r\n"
                                           u"12,Bord,Back_Curb,Back of kerb,extra"));
  const std::vector<Code> expected{{1, u"ETW", u"ETW", u"Edge of travelled way"},
                                   {3, u"Kerb", u"Curb", u"Curb"},
                                   {12, u"Bord", u"Back_Curb", u"Back of kerb"}};
  EXPECT_EQ(LoadLocalizedFeatureLineCodesFrom(U16(file.string())), 1);
  EXPECT_EQ(Table(), expected);
  // Loading again (a reload, or the other extension) replaces the table.
  EXPECT_EQ(LoadLocalizedFeatureLineCodesFrom(U16(file.string())), 1);
  EXPECT_EQ(Table(), expected);
}

TEST_F(FeatureLineCodesTest, FilesItCannotTrustGiveAnEmptyTable) {
  const std::u16string good = u"1,ETW,ETW,Edge of travelled way\r\n";
  // The oversized file starts with a valid record, so an empty table means the whole file was
  // refused. Its spaces alone take two bytes each and fill the limit; the mark and the record push
  // it over.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"no byte-order mark", Utf16File(good, false)},
      {"over 4 MiB", Utf16File(good + std::u16string(kMaxFeatureLineCodeFileBytes / 2, u' '))},
      {"empty", ""},
  };
  // A good file is loaded before each bad one, so the empty table also proves that a refused file
  // clears the earlier codes.
  for (const auto& c : cases) {
    ASSERT_EQ(LoadLocalizedFeatureLineCodesFrom(U16(Write("good", Utf16File(good)).string())), 1);
    ASSERT_EQ(Table().size(), 1u);
    EXPECT_EQ(LoadLocalizedFeatureLineCodesFrom(U16(Write("bad", c.bytes).string())), 1) << c.name;
    EXPECT_TRUE(Table().empty()) << c.name;
  }
  // The answer is 1 for a missing file too, so it does not tell whether any codes were read; only
  // the table does.
  EXPECT_EQ(LoadLocalizedFeatureLineCodesFrom(U16((dir_.path() / "missing").string())), 1);
  EXPECT_TRUE(Table().empty());
}

TEST_F(FeatureLineCodesTest, ALineOverTheLimitIsSkippedWhole) {
  // The seven characters of the prefix come on top of the full limit, so the line is too long by
  // seven.
  const std::u16string longLine = u"1,Long," + std::u16string(kMaxFeatureLineCodeLineChars, u'x');
  ASSERT_EQ(LoadLocalizedFeatureLineCodesFrom(U16(Write("codes", Utf16File(longLine + u"\r\n3,B,B,b")).string())), 1);
  EXPECT_EQ(Table(), (std::vector<Code>{{3, u"B", u"B", u"b"}}));
  // Its tail, which looks like a record of its own, is not read as one.
  const std::u16string piecesLine = u"1,Long," + std::u16string(kMaxFeatureLineCodeLineChars, u'x') + u",4,Tail,T,t";
  ASSERT_EQ(LoadLocalizedFeatureLineCodesFrom(U16(Write("codes", Utf16File(piecesLine)).string())), 1);
  EXPECT_TRUE(Table().empty());
}

TEST_F(FeatureLineCodesTest, TheFileIsFoundThroughTheContentFolder) {
  const fs::path folder = dir_.path() / "content";
  fs::create_directories(folder);
  std::ofstream(folder / "LdxStockSubassemblyScripts.codes", std::ios::binary)
      << Utf16File(u"4,Bord,Curb,Back of kerb");
  platform::RegistryKey key = 0;
  ASSERT_EQ(platform::RegistryOpenKey(platform::RegistryRoot::kLocalMachine, kRoadDesignKey, true, &key),
            platform::kRegistrySuccess);
  // The loader that takes no path gets its folder from this value, under the same product key the
  // fixture sets for the host.
  platform::RegistrySetString(key, u"LNDCContent_Dir", U16(folder.string()) + u"/");
  platform::RegistryCloseKey(key);
  EXPECT_EQ(LoadLocalizedFeatureLineCodes(), 1);
  EXPECT_EQ(Table(), (std::vector<Code>{{4, u"Bord", u"Curb", u"Back of kerb"}}));

  // Translations both ways; what the table does not hold passes through.
  EXPECT_EQ(GetLocalizeFeatureLineCodeFromOriginalCode(u"Curb"), u"Bord");
  EXPECT_EQ(GetOriginalFeatureLineCodeFromLocalizedCode(u"Bord"), u"Curb");
  EXPECT_EQ(GetLocalizedFeatureLineDescriptionFromLocalizedCode(u"Bord"), u"Back of kerb");
  // Matching is case-sensitive: curb does not find Curb and comes back unchanged.
  EXPECT_EQ(GetLocalizeFeatureLineCodeFromOriginalCode(u"curb"), u"curb");
  EXPECT_EQ(GetOriginalFeatureLineCodeFromLocalizedCode(u"Crown"), u"Crown");
  // A description has nothing to pass through, so an unknown code gives an empty string instead of
  // itself.
  EXPECT_EQ(GetLocalizedFeatureLineDescriptionFromLocalizedCode(u"Crown"), u"");
  // Bord is in the table only as a localized code, and this search looks at original codes alone.
  EXPECT_EQ(FindFeatureLineCodeBasedOnOriginalCode(u"Bord"), nullptr);

  ASSERT_EQ(platform::RegistryOpenKey(platform::RegistryRoot::kLocalMachine, kRoadDesignKey, true, &key),
            platform::kRegistrySuccess);
  // This folder is never created. The load must read the changed value again and drop the codes of
  // the first folder.
  platform::RegistrySetString(key, u"LNDCContent_Dir", U16((dir_.path() / "elsewhere").string()) + u"/");
  platform::RegistryCloseKey(key);
  EXPECT_EQ(LoadLocalizedFeatureLineCodes(), 1);
  EXPECT_TRUE(Table().empty());
}

TEST(FeatureLineCodeFields, NextFieldStopsAtTheCommaAndRepeatsTheLast) {
  const std::u16string_view text = u"3,Kerb,Curb";
  // Starts at a value no call here returns, so the first check shows that the position was really
  // written.
  size_t next = 99;
  EXPECT_EQ(NextFLCodeParameter(text, 0, &next), u"3");
  EXPECT_EQ(next, 2u);
  EXPECT_EQ(NextFLCodeParameter(text, 2, &next), u"Kerb");
  EXPECT_EQ(next, 7u);
  EXPECT_EQ(NextFLCodeParameter(text, 7, &next), u"Curb");
  // At the last field the position stays at its start, 7, instead of moving past the end, so
  // another call returns Curb again. That is how a record of three fields gets its description.
  EXPECT_EQ(next, 7u);
  EXPECT_EQ(NextFLCodeParameter(text, 40, &next), u"");
}

}  // namespace
