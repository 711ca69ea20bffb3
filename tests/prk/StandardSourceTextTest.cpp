// The source texts of a standard whose GUID is the name of its file: the
// fixed source text, found by the name in any letter case, in place of the
// file and group names.
#include <gtest/gtest.h>

#include <string>

#include "ParkingTestSupport.h"
#include "TestSupport.h"
#include "prk/PRK_LayoutStandard.h"

namespace {

using parking_test::DrawingTest;
using parking_test::SetText;
using parking_test::Text;

class StandardSourceTextTest : public DrawingTest {
 protected:
  void TearDown() override {
    CopyTosChar(__FILE__, __LINE__, &text_, nullptr);
    while (auto* file = static_cast<ParkingLayoutStandardFile*>(Settings->ParkingStandards.Head))
      DropParkingLayoutStandardFile(&file);
    DrawingTest::TearDown();
  }
  sChar* text_ = nullptr;
};

TEST_F(StandardSourceTextTest, AGuidNamingItsFileGivesTheFixedSourceText) {
  ParkingLayoutStandardFile* file = NewParkingLayoutStandardFile(nullptr, u"Lib-7a");
  ParkingLayoutStandardGroup* group = NewParkingLayoutStandardGroup(file, nullptr, u"G");
  ParkingLayoutStandard* standard = NewParkingLayoutStandard(file, group, nullptr, nullptr);
  struct Case {
    const char16_t* guid;
    const char16_t* source;    // full source with "|"
    const char16_t* document;  // source document
  };
  for (const Case& c : {Case{u"Lib-7a", u"ZO Zidudad Uviradidu", u"ZO Zidudad Uviradidu"},
                        Case{u"LIB-7A", u"ZO Zidudad Uviradidu", u"ZO Zidudad Uviradidu"},
                        Case{u"Lib-7b", u"Lib-7a|G", u"G"}}) {
    SetText(&standard->GUID, c.guid);
    EXPECT_EQ(GetParkingStandardFullSource(standard, &text_, u"|"), 1) << testing_support::U8(c.guid);
    EXPECT_EQ(Text(text_), c.source) << testing_support::U8(c.guid);
    EXPECT_EQ(GetParkingStandardSourceDocument(standard, &text_), 1) << testing_support::U8(c.guid);
    EXPECT_EQ(Text(text_), c.document) << testing_support::U8(c.guid);
  }
}

}  // namespace
