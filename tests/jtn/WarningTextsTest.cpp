// Every message id the junction's warnings and the junction commands show
// reads as words, and a finding text uses only the inserts its callers fill.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "EngineFixture.h"
#include "JunctionBuilder.h"
#include "PathBuilder.h"
#include "Slots.h"
#include "clay/CLAY_Messages.h"
#include "db/DB_WarningSymbols.h"
#include "dwg/DWG_Drawing.h"
#include "jtn/JTN_Validate.h"

namespace {

using testing_support::EngineTest;
using testing_support::JunctionBuilder;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

const char16_t* RawText(int32_t id) {
  const CoreStringRow* rows = UsEnglishMessageRows();
  for (int32_t i = 0; i < UsEnglishMessageRowCount(); ++i)
    if (rows[i].Id == id) return rows[i].Text;
  return nullptr;
}

// A readable text: present, not empty, not the "[message <id>]" stand-in.
void ExpectReadable(int32_t id) {
  SCOPED_TRACE(id);
  const char16_t* text = RawText(id);
  ASSERT_NE(text, nullptr);
  const std::u16string words = text;
  EXPECT_FALSE(words.empty());
  EXPECT_EQ(words.find(u"[message"), std::u16string::npos) << std::string(words.begin(), words.end());
}

const WarningSymbolTestIDMap* FindTest(int32_t id) {
  for (const WarningSymbolTestIDMap* row = GetJunctionWarningSymbolTestIDMap(nullptr); row->TestID >= 0; ++row)
    if (row->TestID == id) return row;
  return nullptr;
}

std::u16string FindingOf(int32_t test) {
  const WarningSymbolTestIDMap* row = FindTest(test);
  if (!row) return u"<no test>";
  const char16_t* text = RawText(row->DetailMessage);
  return text ? text : u"<no text>";
}

bool Uses(const std::u16string& text, const char16_t* insert) { return text.find(insert) != std::u16string::npos; }

TEST(WarningTextsTest, EveryMessageOfBothTablesReadsAsWords) {
  std::set<int32_t> ids;
  int32_t types = 0;
  for (const WarningSymbolTypeMap* row = GetJunctionWarningSymbolTypeMap(nullptr); row->Type >= 0; ++row, ++types) {
    if (row->ShortTextMessage > 0) ids.insert(row->ShortTextMessage);
    if (row->DetailMessage > 0) ids.insert(row->DetailMessage);
  }
  EXPECT_EQ(types, 14);
  int32_t tests = 0;
  for (const WarningSymbolTestIDMap* row = GetJunctionWarningSymbolTestIDMap(nullptr); row->TestID >= 0;
       ++row, ++tests) {
    for (int32_t id : {row->NameMessage, row->CustomID1FormatMessage, row->CustomID2FormatMessage,
                       row->DescriptionMessage, row->DetailMessage})
      if (id > 0) ids.insert(id);
  }
  EXPECT_EQ(tests, 298);
  // The comparison words that fill %3.
  ids.insert(11087);
  ids.insert(11088);
  // The junction commands' own messages: the arm limit, a zero-length or
  // too-close arm, the last arm, a moved blend point, and the capacity
  // link's questions and notices.
  for (int32_t id : {10887, 10223, 10890, 10834, 11953, 11100, 11340, 11000, 11115, 11266, 11341, 11262, 11263,
                     11264, 11265, 11255, 10870, 10871, 10837})
    ids.insert(id);
  for (int32_t id : ids) ExpectReadable(id);
}

// Tests filed as plain findings, without an actual or a standard value (the
// structural faults, the remarks on the standard, the failed
// constructions). Their finding texts are shown, so they must not ask for
// %1, %2 or %3. Test 65 is also filed this way by the flare construction;
// its finding keeps the product's wording, whose value inserts then stay
// empty.
TEST(WarningTextsTest, FindingsFiledWithoutValuesUseNoValueInserts) {
  const int32_t plain[] = {1,   2,   3,   6,   7,   8,   20,  23,  67,  88,  89,  90,  91,  92,  96,  97,
                           98,  99,  104, 157, 158, 159, 163, 164, 190, 196, 201, 225, 226, 235, 236, 310,
                           311, 420, 440, 265, 278, 390, 400, 408};
  for (int32_t test : plain) {
    SCOPED_TRACE(test);
    const std::u16string text = FindingOf(test);
    EXPECT_FALSE(Uses(text, u"%1"));
    EXPECT_FALSE(Uses(text, u"%2"));
    EXPECT_FALSE(Uses(text, u"%3"));
    EXPECT_FALSE(Uses(text, u"%s"));
  }
}

// The checks that stop or qualify the whole run (no standard, no scaling
// units, unusable geometry, an edited or insecure standard) are filed
// without an entity name: their texts do not ask for %4.
TEST(WarningTextsTest, FindingsFiledWithoutANameUseNoEntityInsert) {
  for (int32_t test : {1, 2, 6, 7, 8}) {
    SCOPED_TRACE(test);
    EXPECT_FALSE(Uses(FindingOf(test), u"%4"));
  }
}

// Value checks file types 30 and 33 with both values; the finding texts of
// their tests compare in the quoted style.
TEST(WarningTextsTest, ValueChecksCompareWithTheStandard) {
  const struct {
    int32_t test;
    const char16_t* finding;
  } cases[] = {
      {15, u"%4: The Apron Width %3 %2 specified in the standard."},
      {16, u"%4: The number of Circulatory Lanes %3 %2 specified in the standard."},
      {100, u"%4: The Road Width %3 %2 specified in the standard."},
      {243, u"%4: The Slip Lane (Entry Side) Deceleration Region Length %3 %2 specified in the standard."},
      {94, u"%4: The Splitter Island Crossing Refuge Width %3 %2 specified in the standard."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.test);
    EXPECT_EQ(FindingOf(c.test), c.finding);
  }
  // Tests 42 and 43 share their texts.
  EXPECT_EQ(FindingOf(42), FindingOf(43));
  EXPECT_EQ(FindingOf(42), u"%4: The Road Lane Width %3 %2 specified in the standard.");
}

class WarningDescriptionTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    drawing_ = std::make_unique<PathDrawing>();
    junction_ = JunctionBuilder(drawing_->Settings()).Arms({0, 90, 180, 270}).Build();
    ASSERT_TRUE(junction_);
    junction_->HostData.DrawingSettings = drawing_->Settings();
  }
  void TearDown() override {
    junction_.reset();
    drawing_.reset();
    EngineTest::TearDown();
  }
  std::u16string Describe(int16_t type, int16_t test, const char16_t* name, const char16_t* subName) {
    const sPoint at{0, 0, 0};
    WarningSymbol* symbol = nullptr;
    AddWarningSymbol(&junction_->Warnings, type, test, 0, 0, name, subName, nullptr, nullptr, nullptr, nullptr,
                     nullptr, &at, nullptr, &junction_->HostData, &symbol);
    if (!symbol) return u"<no symbol>";
    if (UpdateWarningSymbolsDescriptions(junction_.get(), &junction_->Warnings,
                                         GetJunctionWarningSymbolTypeMap(nullptr),
                                         GetJunctionWarningSymbolTestIDMap(nullptr)) != 1)
      return u"<not described>";
    const char16_t* text = sCharPtr(symbol->DetailText);
    return text ? text : u"";
  }
  std::unique_ptr<PathDrawing> drawing_;
  OwnedJunction junction_;
};

// A plain finding is described by its test's own finding text, %4 being the
// entity name and its sub-name.
TEST_F(WarningDescriptionTest, AFindingReadsWithItsEntityLabel) {
  EXPECT_EQ(Describe(kWarningTypeFinding, 164, u"North", u"Sign 2"), u"North - Sign 2: Sign plates are overlapping");
  EXPECT_EQ(Describe(kWarningTypeFinding, 163, u"Arm 1", nullptr), u"Arm 1: Mandatory sign is not visible");
}

TEST_F(WarningDescriptionTest, ARemarkWithoutANameReadsAsASentence) {
  EXPECT_EQ(Describe(2, 6, nullptr, nullptr), u"The design standard has been edited.");
}

}  // namespace
