// The design check's shared machinery: the warning-type and test tables, the
// value and count checks with their allowances and value texts, the item
// texts of the context, the arm labels and the roundel measures.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "JunctionBuilder.h"
#include "JunctionStandards.h"
#include "PathBuilder.h"
#include "Slots.h"
#include "Units.h"
#include "clay/CLAY_Units.h"
#include "db/DB_WarningSymbols.h"
#include "dwg/DWG_Drawing.h"
#include "jtn/JTN_ArmOrder.h"
#include "jtn/JTN_Validate.h"

namespace {
namespace jtn_design_check_test {

namespace {

using testing_support::EngineTest;
using testing_support::JunctionBuilder;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

// A null pointer from sCharPtr becomes an empty string, because building a std::u16string from
// null is undefined. A text that was never set then shows up as an ordinary mismatch in an
// expectation.
std::u16string Text(const sChar* text) {
  const char16_t* chars = sCharPtr(text);
  return chars ? chars : u"";
}

// The size handed over is sizeof text, so 512 bytes for 256 characters, not a character count. The
// buffer starts zeroed, so a lookup that writes nothing yields an empty string.
std::u16string MessageOf(int32_t id) {
  char16_t text[256] = {};
  GetQZCoreString(id, text, static_cast<int32_t>(sizeof text), nullptr, nullptr, nullptr, nullptr);
  return text;
}

// The loop ends at the first negative TestID, before that row is compared, so the end row can't be
// found even when -1 is asked for. The table must have such a row, since no length is passed to
// bound the walk.
const WarningSymbolTestIDMap* FindTest(const WarningSymbolTestIDMap* rows, int32_t id) {
  for (const WarningSymbolTestIDMap* row = rows; row->TestID >= 0; ++row)
    if (row->TestID == id) return row;
  return nullptr;
}

class DesignCheckTest : public EngineTest {
 protected:
  // The order matters: the junction is built from the drawing's settings, and the context is then
  // set up on the junction and its warning list. The ASSERT leaves SetUp early if no junction was
  // built, before anything dereferences it.
  void SetUp() override {
    EngineTest::SetUp();
    drawing_ = std::make_unique<PathDrawing>();
    junction_ = JunctionBuilder(drawing_->Settings()).Arms({0, 90, 180, 270}).Build();
    ASSERT_TRUE(junction_);
    // With a factor of 1 the values under test and the stored limits are on the same scale, so a
    // case can set 2999500.0 directly against a limit of 3000000.
    junction_->HostData.DBUToDUFactorDistance = 1;  // 1 m = 1,000,000
    junction_->HostData.DrawingSettings = drawing_->Settings();
    // The metre is what gives the value texts their "m" and their size, such as "3.5m" for
    // 3500000. A failed lookup is stopped here rather than surfacing later as wrong texts.
    drawing_->Settings()->ReportingUnits = FindUnitFromAbreviation(kUnitLength, u"m");
    ASSERT_NE(drawing_->Settings()->ReportingUnits, nullptr);
    // The context is given the junction's own warning list, so a symbol added by a check is
    // visible to WarningCount and LastWarning.
    InitDesignCheckContext(&context_, nullptr, nullptr, junction_.get(), &junction_->Warnings);
    SetCheckLocation(&context_, &at_, nullptr);
  }
  // The reverse of SetUp: the junction goes first because its HostData still points to the
  // drawing's settings, and the engine base is torn down last.
  void TearDown() override {
    junction_.reset();
    drawing_.reset();
    EngineTest::TearDown();
  }
  // Counts by following the links from Head, so it reflects what is really in the list. Tests take
  // the count before and after a check and compare the difference.
  int32_t WarningCount() const {
    int32_t n = 0;
    for (const void* item = junction_->Warnings.Head; item; item = HeaderOf(item)->Next) ++n;
    return n;
  }
  // Reads the Tail, so it relies on new symbols being appended at the end of the list.
  const WarningSymbol* LastWarning() const { return static_cast<const WarningSymbol*>(junction_->Warnings.Tail); }

  std::unique_ptr<PathDrawing> drawing_;
  OwnedJunction junction_;
  DesignCheckContext context_{};
  sPoint at_{5, 6, 0};
};

// The bits decide which limits count, not the numbers: Limits(kValueMinimumSet, 3000000, 0) has no
// maximum at all, and even 1e12 passes it. Set a bit for each limit that a case is meant to test.
DesignStandardsValue Limits(int32_t bits, int32_t minimum, int32_t maximum) {
  return DesignStandardsValue{bits, minimum, maximum, 0};
}

// ---------------------------------------------------------------------------
// Tables

TEST_F(DesignCheckTest, TheTablesAreWalkedToTheirEndRowsAndCounted) {
  // Starting from -5 shows that the getter really writes the count. Passing null for the count is
  // allowed too and returns the same table.
  int32_t count = -5;
  const WarningSymbolTypeMap* types = GetJunctionWarningSymbolTypeMap(&count);
  EXPECT_EQ(count, 15);
  count = -5;
  const WarningSymbolTestIDMap* tests = GetJunctionWarningSymbolTestIDMap(&count);
  EXPECT_EQ(count, 299);
  EXPECT_EQ(GetJunctionWarningSymbolTypeMap(nullptr), types);
  EXPECT_EQ(GetJunctionWarningSymbolTestIDMap(nullptr), tests);
  // The module start stored both.
  EXPECT_EQ(*SlotCell(Settings, slot::GetJunctionWarningSymbolTypeMap),
            reinterpret_cast<SlotFn>(&GetJunctionWarningSymbolTypeMap));
  EXPECT_EQ(*SlotCell(Settings, slot::GetJunctionWarningSymbolTestIDMap),
            reinterpret_cast<SlotFn>(&GetJunctionWarningSymbolTestIDMap));

  // The end row is part of the reported count: 14 rows with a type plus the end row make 15. The
  // row pointer is declared outside the loop so that the end row can be examined afterwards.
  int32_t typeRows = 0;
  const WarningSymbolTypeMap* type = types;
  for (; type->Type >= 0; ++type, ++typeRows) {
    SCOPED_TRACE(type->Type);
    // Types 30, 33 and 10 are the ones with message ids, and type 10 uses one id for both texts. A
    // new type with messages needs its own branch here, or the zero checks below fail.
    if (type->Type == 30) {
      EXPECT_EQ(type->ShortTextMessage, 11144);
      EXPECT_EQ(type->DetailMessage, 11145);
    } else if (type->Type == 33) {
      EXPECT_EQ(type->ShortTextMessage, 11146);
      EXPECT_EQ(type->DetailMessage, 11147);
    } else if (type->Type == 10) {
      EXPECT_EQ(type->ShortTextMessage, 11339);
      EXPECT_EQ(type->DetailMessage, 11339);
    } else {
      EXPECT_EQ(type->ShortTextMessage, 0);
      EXPECT_EQ(type->DetailMessage, 0);
    }
    // Type 2 has neither message ids nor format strings, so code that reads its row must cope with
    // null formats.
    if (type->Type == 2) {
      EXPECT_EQ(type->ShortTextFormat, nullptr);
      EXPECT_EQ(type->DetailFormat, nullptr);
    }
  }
  // The end marker is negative when read as signed, which stops the loop, and 65535 when its low
  // 16 bits are read as unsigned.
  EXPECT_EQ(static_cast<uint16_t>(type->Type), 65535);
  EXPECT_EQ(typeRows + 1, 15);

  // insert().second is false for an id already in the set, so a repeated TestID fails with its
  // number. A search such as FindTest stops at the first match, so a second row with the same id
  // would never be reached.
  std::set<int32_t> ids;
  int32_t testRows = 0;
  const WarningSymbolTestIDMap* test = tests;
  for (; test->TestID >= 0; ++test, ++testRows) EXPECT_TRUE(ids.insert(test->TestID).second) << test->TestID;
  EXPECT_EQ(testRows + 1, 299);
  EXPECT_EQ(static_cast<uint16_t>(test->TestID), 65535);
  // The end row carries a literal name and no message id, so a walk that went one row too far
  // would produce "end" as a title.
  ASSERT_NE(test->NameText, nullptr);
  EXPECT_EQ(std::u16string(test->NameText), u"end");
  EXPECT_EQ(test->NameMessage, 0);
}

TEST_F(DesignCheckTest, RowsAreFoundByTheirTestIds) {
  const WarningSymbolTestIDMap* tests = GetJunctionWarningSymbolTestIDMap(nullptr);
  // Two different tests share one name and one format for their first custom id, so a name doesn't
  // identify a test; the TestID does.
  for (int32_t id : {42, 43}) {
    const WarningSymbolTestIDMap* row = FindTest(tests, id);
    ASSERT_NE(row, nullptr) << id;
    EXPECT_EQ(row->NameMessage, 11025);
    EXPECT_EQ(row->CustomID1FormatMessage, 11046);
    EXPECT_EQ(MessageOf(row->NameMessage), u"Road Lane Width");
  }
  const WarningSymbolTestIDMap* four = FindTest(tests, 4);
  ASSERT_NE(four, nullptr);
  EXPECT_EQ(four->NameMessage, 10995);
  EXPECT_EQ(MessageOf(10995), u"Non-Brindel Standard");
  const WarningSymbolTestIDMap* seventeen = FindTest(tests, 17);
  ASSERT_NE(seventeen, nullptr);
  // Only the second custom id has a format in this row. The two formats are independent, and 0
  // means there is none.
  EXPECT_EQ(seventeen->CustomID1FormatMessage, 0);
  EXPECT_EQ(seventeen->CustomID2FormatMessage, 11047);
  // Neither form of the end marker finds a row: 65535 matches no TestID and -1 is where the walk
  // stops. 189 is a gap, so ids can't be used as indexes into the table.
  EXPECT_EQ(FindTest(tests, 65535), nullptr);
  EXPECT_EQ(FindTest(tests, -1), nullptr);
  EXPECT_EQ(FindTest(tests, 189), nullptr);
  const WarningSymbolTestIDMap* tangential = FindTest(tests, 194);
  ASSERT_NE(tangential, nullptr);
  // A row's name comes either from a message id or, where that is 0 as here, from the literal
  // NameText.
  EXPECT_EQ(tangential->NameMessage, 0);
  ASSERT_NE(tangential->NameText, nullptr);
  EXPECT_EQ(std::u16string(tangential->NameText), u"Road Marking Tangential Offset");
  const WarningSymbolTestIDMap* percent = FindTest(tests, 195);
  ASSERT_NE(percent, nullptr);
  EXPECT_EQ(std::u16string(percent->NameText), u"Road Marking Percent");
}

// The title joins the test's name to the type's wording: test 15 gives "Apron Width" and type 30
// gives "too small". The second symbol uses test 194, whose name is a literal, so both sources of
// a name are covered.
TEST_F(DesignCheckTest, ADescribedSymbolTakesItsTitleFromBothTables) {
  const sPoint at{0, 0, 0};
  AddWarningSymbol(&junction_->Warnings, 30, 15, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   &at, nullptr, &junction_->HostData, nullptr);
  AddWarningSymbol(&junction_->Warnings, 30, 194, 2, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, &at, nullptr, &junction_->HostData, nullptr);
  // The result is 1 although two symbols get their titles, so it reports success and is not a
  // count.
  ASSERT_EQ(UpdateWarningSymbolsDescriptions(junction_.get(), &junction_->Warnings,
                                             GetJunctionWarningSymbolTypeMap(nullptr),
                                             GetJunctionWarningSymbolTestIDMap(nullptr)),
            1);
  const auto* first = static_cast<const WarningSymbol*>(junction_->Warnings.Head);
  EXPECT_EQ(Text(first->ShortText), u"Apron Width too small");
  const auto* second = static_cast<const WarningSymbol*>(first->Header.Next);
  EXPECT_EQ(Text(second->ShortText), u"Road Marking Tangential Offset too small");
}

// ---------------------------------------------------------------------------
// Value checks

// The checks' factors, by name (their addresses tell the kind).
enum class Factor { None, Scale, Thousandths, Angle };

// expected serves twice: as the result of the check and as the number of warnings added. type is
// read only when expected is 1.
struct ValueCase {
  const char* name;
  int32_t bits;
  int32_t minimum;
  int32_t maximum;
  double value;
  Factor factor;
  int32_t expected;  // result of CheckValueRange
  int16_t type;      // of the warning added, when one was
};

TEST_F(DesignCheckTest, ValueChecksAllowHalfAMillimetreOrHalfAStoredUnit) {
  // Pi / 180. Angles are passed to the check in radians, while their limits are stored in
  // thousandths of a degree.
  constexpr double kDegree = 0.017453292519943295;
  const ValueCase cases[] = {
      {"half a millimetre below", kValueMinimumSet, 3000000, 0, 2999500.0, Factor::None, 0, 0},
      {"just beyond half a millimetre", kValueMinimumSet, 3000000, 0, 2999499.9, Factor::None, 1, 30},
      {"with the unit scale as factor", kValueMinimumSet, 3000000, 0, 2999499.9, Factor::Scale, 1, 30},
      {"unit scale, within", kValueMinimumSet, 3000000, 0, 2999500.0, Factor::Scale, 0, 0},
      {"no maximum set: never 33", kValueMinimumSet, 3000000, 0, 1e12, Factor::None, 0, 0},
      {"below a minimum set alone", kValueMinimumSet, 3000000, 0, 1000000.0, Factor::None, 1, 30},
      {"below the minimum is not checked against the maximum", kValueMinimumSet | kValueMaximumSet, 5000000,
       1000000, 3000000.0, Factor::None, 1, 30},
      {"above the maximum", kValueMaximumSet, 0, 4000000, 4000500.1, Factor::None, 1, 33},
      {"at the maximum's allowance", kValueMaximumSet, 0, 4000000, 4000500.0, Factor::None, 0, 0},
      {"no limit set", kValueDefaultSet, 3000000, 3000000, 0.0, Factor::None, 0, 0},
      {"ratio within half a thousandth", kValueMinimumSet, 1000, 0, 0.9996, Factor::Thousandths, 0, 0},
      {"ratio beyond half a thousandth", kValueMinimumSet, 1000, 0, 0.9994, Factor::Thousandths, 1, 30},
      {"ratio above the maximum", kValueMaximumSet, 0, 1000, 1.0006, Factor::Thousandths, 1, 33},
      {"angle a tenth of a degree low", kValueMinimumSet, 30000, 0, 29.9 * kDegree, Factor::Angle, 1, 30},
      {"angle at its minimum", kValueMinimumSet, 30000, 0, 30.0 * kDegree, Factor::Angle, 0, 0},
  };
  // A factor that is neither of the two named constants counts as a length scale, so it must give
  // the same half-millimetre allowance as passing no factor.
  const double scale = 1.0;
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.name);
    const DesignStandardsValue limits = Limits(c.bits, c.minimum, c.maximum);
    // The constants themselves have to be passed, not copies of them, since the check goes by the
    // pointer.
    const double* factor = c.factor == Factor::Scale         ? &scale
                           : c.factor == Factor::Thousandths ? &kCheckFactorThousandths
                           : c.factor == Factor::Angle       ? &kCheckFactorAngle
                                                             : nullptr;
    const double display = 1.0;
    const int32_t before = WarningCount();
    EXPECT_EQ(CheckValueRange(&context_, 15, 1, 2, c.value, &limits, factor, factor ? &display : nullptr),
              c.expected);
    // One violation adds exactly one symbol. In the case with minimum 5000000 and maximum 1000000
    // the value 3000000 breaks both limits, yet only the minimum is reported, as type 30.
    ASSERT_EQ(WarningCount(), before + c.expected);
    if (c.expected) {
      EXPECT_EQ(LastWarning()->Type, c.type);
      EXPECT_EQ(context_.LastSymbol, LastWarning());
    }
  }
}

TEST_F(DesignCheckTest, AViolationCarriesTheContextAndItsValueTexts) {
  // The message id 11048 supplies "Entry" and the lane number 2 becomes "Lane 2".
  SetCheckItem(&context_, u"Arm 1 (North)", 11048, 2);
  EXPECT_EQ(std::u16string(context_.ItemSubName), u"Entry");
  EXPECT_EQ(std::u16string(context_.ItemLaneText), u"Lane 2");
  const DesignStandardsValue limits = Limits(kValueMinimumSet, 4000000, 0);
  ASSERT_EQ(CheckValueBelowMinimum(&context_, 22, 3, 4, 3500000.0, &limits, nullptr, nullptr), 1);
  const WarningSymbol* symbol = LastWarning();
  ASSERT_NE(symbol, nullptr);
  EXPECT_EQ(symbol->Type, 30);
  EXPECT_EQ(symbol->TestID, 22);
  EXPECT_EQ(symbol->CustomID1, 3);
  EXPECT_EQ(symbol->CustomID2, 4);
  EXPECT_EQ(Text(symbol->EntityName), u"Arm 1 (North)");
  EXPECT_EQ(Text(symbol->EntitySubName1), u"Entry");
  EXPECT_EQ(Text(symbol->EntitySubName2), u"Lane 2");
  EXPECT_DOUBLE_EQ(symbol->Location.x, 5);
  EXPECT_DOUBLE_EQ(symbol->Location.y, 6);
  EXPECT_EQ(Text(symbol->ActualValueText), u"3.5m");
  EXPECT_EQ(Text(symbol->StandardValueText), u"4m");
  // The display text is the actual value minus the standard one, sign included: 3.5 - 4 = -0.5.
  EXPECT_EQ(Text(symbol->DisplayText), u"-0.5m");
  // The numeric fields are in the reporting unit like the texts, not in stored units: 3500000 is
  // kept as 3.5.
  EXPECT_DOUBLE_EQ(symbol->ActualValue, 3.5);
  EXPECT_DOUBLE_EQ(symbol->TestValue, 4.0);
  EXPECT_EQ(symbol->MinMax, -1);
  EXPECT_EQ(symbol->GripGlyph, -1);
  EXPECT_EQ(symbol->GripColour, 17);

  // A units label replaces the abbreviation; a maximum gives MinMax 1.
  SetCheckUnitsLabel(&context_, u"%");
  // The stored 2500 times a thousandth is 2.5, and 3.0 exceeds it by more than the allowance. For
  // display the stored figure is divided by 1000, giving 2.5%, and 3.0 counts as 3000 and shows as
  // 3%.
  const DesignStandardsValue slope = Limits(kValueMaximumSet, 0, 2500);
  const double percent = 1000.0;  // stored thousandths of a percent, shown in percent
  ASSERT_EQ(CheckValueAboveMaximum(&context_, 170, 0, 0, 3.0, &slope, &kCheckFactorThousandths, &percent), 1);
  EXPECT_EQ(Text(LastWarning()->ActualValueText), u"3%");
  EXPECT_EQ(Text(LastWarning()->StandardValueText), u"2.5%");
  EXPECT_EQ(Text(LastWarning()->DisplayText), u"0.5%");
  EXPECT_EQ(LastWarning()->MinMax, 1);
  // Clearing the label brings back the abbreviation of the reporting unit, so a label has to be
  // reset before the next check that shows lengths.
  SetCheckUnitsLabel(&context_, nullptr);
  char16_t label[16] = {};
  EXPECT_EQ(std::u16string(GetCheckUnitsLabel(&context_, label, 16)), u"m");
}

TEST_F(DesignCheckTest, ChecksThatFindNothingLeaveTheLastSymbolAlone) {
  const DesignStandardsValue limits = Limits(kValueMinimumSet, 4000000, 0);
  // A first real violation, so that LastSymbol is not null and the later checks have something
  // they could wrongly overwrite.
  ASSERT_EQ(CheckValueBelowMinimum(&context_, 22, 0, 0, 1.0, &limits, nullptr, nullptr), 1);
  WarningSymbol* last = context_.LastSymbol;
  ASSERT_NE(last, nullptr);
  // A null value record (DefaultValue null), an unset limit, a refused
  // symbol (no list): 0 and nothing written.
  EXPECT_EQ(CheckValueRange(&context_, 22, 0, 0, 1.0, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(CheckCountRange(&context_, 21, 0, 0, 1, nullptr), 0);
  const DesignStandardsValue unset = Limits(kValueDefaultSet, 4000000, 4000000);
  EXPECT_EQ(CheckValueRange(&context_, 22, 0, 0, 1.0, &unset, nullptr, nullptr), 0);
  // Kept aside so the list can be put back. Without a list even a clear violation, 1.0 against
  // 4000000, returns 0 and leaves LastSymbol as it was.
  LinkedList* list = context_.WarningList;
  context_.WarningList = nullptr;
  EXPECT_EQ(CheckValueBelowMinimum(&context_, 23, 0, 0, 1.0, &limits, nullptr, nullptr), 0);
  EXPECT_EQ(CheckCountBelowMinimum(&context_, 21, 0, 0, 0, &unset), 0);
  context_.WarningList = list;
  EXPECT_EQ(context_.LastSymbol, last);
  EXPECT_EQ(WarningCount(), 1);
  // A default value record serves a check given none.
  context_.DefaultValue = &limits;
  // The same null record that gave 0 above now gives a warning, because DefaultValue stands in for
  // it.
  EXPECT_EQ(CheckValueBelowMinimum(&context_, 24, 0, 0, 1.0, nullptr, nullptr, nullptr), 1);
  // Without a junction a real value has no scale: -1.
  DesignCheckContext bare{};
  // With no factor passed, the scale has to come from the junction. The -1 keeps "could not be
  // checked" apart from 0, "nothing found", so callers shouldn't treat the result as a plain true
  // or false.
  EXPECT_EQ(CheckValueRange(&bare, 22, 0, 0, 1.0, &limits, nullptr, nullptr), -1);
}

TEST_F(DesignCheckTest, LengthsAreComparedAndShownThroughTheUnitScale) {
  // A drawing in millimetres: a stored 3 m minimum is 3000 drawing units,
  // half a millimetre is 0.5 of them, and the texts are back in metres.
  junction_->HostData.DBUToDUFactorDistance = 0.001;
  const DesignStandardsValue limits = Limits(kValueMinimumSet | kValueMaximumSet, 3000000, 4000000);
  struct {
    const char* name;
    double value;  // drawing units
    int32_t expected;
    int16_t type;
    const char16_t* actual;
    const char16_t* standard;
    const char16_t* display;
    int16_t minMax;
  } cases[] = {
      {"half a millimetre short", 2999.5, 0, 0, nullptr, nullptr, nullptr, 0},
      {"half a metre short", 2500.0, 1, 30, u"2.5m", u"3m", u"-0.5m", -1},
      {"half a millimetre over", 4000.5, 0, 0, nullptr, nullptr, nullptr, 0},
      {"half a metre over", 4500.0, 1, 33, u"4.5m", u"4m", u"0.5m", 1},
  };
  // The limits 3000000 and 4000000 become 3000 and 4000 drawing units. 2999.5 and 4000.5 lie
  // exactly on the allowance and pass, while 2500 is 2.5 m and is shown as -0.5m against 3 m.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t before = WarningCount();
    EXPECT_EQ(CheckValueRange(&context_, 22, 1, 0, c.value, &limits, nullptr, nullptr), c.expected);
    ASSERT_EQ(WarningCount(), before + c.expected);
    // Cases without a warning have null texts in the table, and comparing a string with a null
    // pointer would be undefined.
    if (!c.expected) continue;
    EXPECT_EQ(LastWarning()->Type, c.type);
    EXPECT_EQ(Text(LastWarning()->ActualValueText), c.actual);
    EXPECT_EQ(Text(LastWarning()->StandardValueText), c.standard);
    EXPECT_EQ(Text(LastWarning()->DisplayText), c.display);
    EXPECT_EQ(LastWarning()->MinMax, c.minMax);
  }
}

TEST_F(DesignCheckTest, ASpeedIsShownInTheValueUnit) {
  // 36 km/h (10 m/s) against a stored minimum of 50 km/h in micrometres per
  // second, compared in metres per second and shown in km/h.
  const ScalingUnitDetails* kmh = FindUnitFromAbreviation(2, u"km/h");
  // A null unit would simply clear the setting and the texts would come out in metres, so a failed
  // lookup must stop the test here.
  ASSERT_NE(kmh, nullptr);
  SetCheckValueUnit(&context_, kmh);
  const DesignStandardsValue limits = Limits(kValueMinimumSet, 13888889, 0);
  const double perKmh = 1000000.0 / 3.6;  // micrometres per second in 1 km/h
  // The limit 13888889 x 0.000001 is 13.89 m/s, above the 10 m/s given. For display 13888889 /
  // 277777.8 = 50, and 10 m/s, or 10000000 stored units, gives 36, hence the difference of -14.
  ASSERT_EQ(CheckValueBelowMinimum(&context_, 70, 1, 0, 10.0, &limits, &kCheckFactorMillionths, &perKmh), 1);
  EXPECT_EQ(Text(LastWarning()->ActualValueText), u"36km/h");
  EXPECT_EQ(Text(LastWarning()->StandardValueText), u"50km/h");
  EXPECT_EQ(Text(LastWarning()->DisplayText), u"-14km/h");
  EXPECT_EQ(LastWarning()->MinMax, -1);
  SetCheckValueUnit(&context_, nullptr);
  char16_t label[16] = {};
  EXPECT_EQ(std::u16string(GetCheckUnitsLabel(&context_, label, 16)), u"m");
}

TEST_F(DesignCheckTest, ACountCheckWithoutAJunctionFindsNothing) {
  // Everything a warning needs but the junction: a count below its minimum
  // of 2 and above its maximum of 4 is neither an error nor a warning.
  const DesignStandardsValue limits = Limits(kValueMinimumSet | kValueMaximumSet, 2, 4);
  // A copy, so the fixture's own context keeps its junction. Both still point to the same warning
  // list, so a symbol added through the copy would change WarningCount.
  DesignCheckContext noJunction = context_;
  noJunction.Junction = nullptr;
  const int32_t before = WarningCount();
  // Unlike a real value, which answers -1 without a junction when it needs the scale, a count
  // answers 0 here.
  EXPECT_EQ(CheckCountBelowMinimum(&noJunction, 21, 0, 0, 1, &limits), 0);
  EXPECT_EQ(CheckCountAboveMaximum(&noJunction, 21, 0, 0, 5, &limits), 0);
  EXPECT_EQ(CheckCountRange(&noJunction, 21, 0, 0, 1, &limits), 0);
  EXPECT_EQ(CheckCountRange(&noJunction, 21, 0, 0, 5, &limits), 0);
  EXPECT_EQ(WarningCount(), before);
  EXPECT_EQ(noJunction.LastSymbol, context_.LastSymbol);
}

struct CountCase {
  const char* name;
  int32_t count;
  int32_t expected;
  int16_t type;
  const char16_t* display;
  int16_t minMax;
};

// Counts are compared exactly: with limits 2 and 4 both ends pass, and 5 or 1 is reported at once.
// The difference carries an explicit plus sign, "+1", whereas a length above its maximum shows a
// bare "0.5m".
TEST_F(DesignCheckTest, CountChecksHaveNoAllowance) {
  const DesignStandardsValue limits = Limits(kValueMinimumSet | kValueMaximumSet, 2, 4);
  const CountCase cases[] = {
      {"at the minimum", 2, 0, 0, nullptr, 0},
      {"at the maximum", 4, 0, 0, nullptr, 0},
      {"one above the maximum", 5, 1, 33, u"+1", 1},
      {"one below the minimum", 1, 1, 30, u"-1", -1},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t before = WarningCount();
    EXPECT_EQ(CheckCountRange(&context_, 21, 1, 0, c.count, &limits), c.expected);
    ASSERT_EQ(WarningCount(), before + c.expected);
    if (!c.expected) continue;
    EXPECT_EQ(LastWarning()->Type, c.type);
    EXPECT_EQ(Text(LastWarning()->DisplayText), c.display);
    // Builds the text from a single digit, so a case with a count of 10 or more would need another
    // conversion.
    EXPECT_EQ(Text(LastWarning()->ActualValueText), u"" + std::u16string(1, static_cast<char16_t>(u'0' + c.count)));
    EXPECT_EQ(LastWarning()->MinMax, c.minMax);
    EXPECT_EQ(LastWarning()->GripColour, 17);
  }
}

TEST_F(DesignCheckTest, ItemTextsAreCutToTheirCapacities) {
  const std::u16string longName(150, u'n');
  const std::u16string longSub(80, u's');
  // Puts in a lane text first, so that the next call has something to clear: SetCheckItemTexts
  // sets the name and sub-name and empties the lane.
  SetCheckItem(&context_, u"x", 0, 3);
  SetCheckItemTexts(&context_, longName.c_str(), longSub.c_str());
  // The name keeps 99 characters and the sub-name 49; longer texts are cut without an error.
  EXPECT_EQ(std::u16string(context_.ItemName), longName.substr(0, 99));
  EXPECT_EQ(std::u16string(context_.ItemSubName), longSub.substr(0, 49));
  EXPECT_EQ(context_.ItemLaneText[0], u'\0');
  SetCheckItemTexts(&context_, nullptr, nullptr);
  EXPECT_EQ(context_.ItemName[0], u'\0');
  // A message id of 0 and a lane of 0 mean no sub-name and no lane.
  SetCheckItem(&context_, longName.c_str(), 0, 0);
  EXPECT_EQ(std::u16string(context_.ItemName), longName.substr(0, 99));
  EXPECT_EQ(context_.ItemSubName[0], u'\0');
  SetCheckUnitsLabel(&context_, longSub.c_str());
  EXPECT_EQ(std::u16string(context_.UnitsLabel), longSub.substr(0, 49));
  SetCheckUnitsLabel(&context_, nullptr);
  EXPECT_EQ(context_.UnitsLabel[0], u'\0');
}

// ---------------------------------------------------------------------------
// Labels and roundel measures

TEST_F(DesignCheckTest, AnArmLabelGivesNameSideAndLane) {
  JunctionArm* arm = testing_support::ArmAt(junction_.get(), 0);
  ASSERT_NE(arm, nullptr);
  // One character more than the name capacity leaves room for the terminator, so the reference
  // name comes from the arm itself and not from a literal.
  char16_t expectedName[kArmNameCapacity + 1] = {};
  GetJunctionArmName(arm, expectedName, kArmNameCapacity + 1);
  struct Case {
    int32_t side;
    int32_t lane;
    const char16_t* sideText;
    const char16_t* laneText;
  } cases[] = {{0, 0, u"Entry", u""}, {1, 2, u"Exit", u"Lane 2"}, {-1, 3, u"", u"Lane 3"}, {5, -1, u"Exit", u""}};
  // Side 0 is the entry, positive values are the exit (1 and 5 alike) and a negative side gives no
  // text. Only a positive lane number is written, so 0 and -1 leave it empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    char16_t name[64], side[16], lane[16];
    // Filled with x, so an empty result shows that the function wrote a terminator and didn't just
    // leave the buffer alone.
    std::fill(std::begin(side), std::end(side), u'x');
    std::fill(std::begin(lane), std::end(lane), u'x');
    FormatArmWarningLabel(arm, c.side, c.lane, name, 64, side, 16, lane, 16);
    EXPECT_EQ(std::u16string(name), std::u16string(expectedName).substr(0, 63));
    EXPECT_EQ(std::u16string(side), c.sideText);
    EXPECT_EQ(std::u16string(lane), c.laneText);
  }
  // Cut to the capacities; nothing for a null arm or name buffer.
  char16_t name[4], side[3], lane[4];
  // Capacities include the terminator: 3 leaves room for "En", and "Lane 12" in 4 becomes "Lan".
  FormatArmWarningLabel(arm, 0, 12, name, 4, side, 3, lane, 4);
  EXPECT_EQ(std::u16string(name), std::u16string(expectedName).substr(0, 3));
  EXPECT_EQ(std::u16string(side), u"En");
  EXPECT_EQ(std::u16string(lane), u"Lan");
  char16_t untouched[4] = {u'a', u'b', u'c', u'\0'};
  FormatArmWarningLabel(nullptr, 0, 1, untouched, 4, side, 3, lane, 4);
  EXPECT_EQ(std::u16string(untouched), u"abc");
  // A missing name buffer stops the whole call: the side buffer is valid here, yet it stays "abc".
  FormatArmWarningLabel(arm, 0, 1, nullptr, 4, untouched, 4, nullptr, 0);
  EXPECT_EQ(std::u16string(untouched), u"abc");
}

// The lane count is held to 1 to 4 before the widths are added up. 6 lanes give the same 1 + 2 + 3
// + 4 = 10 million as 4 lanes, and 0 or -3 still count the first lane.
TEST_F(DesignCheckTest, TheCirculatoryWidthCountsOneToFourLanes) {
  JunctionRoundabout* r = AsRoundabout(junction_.get());
  ASSERT_NE(r, nullptr);
  // Each lane gets a different width, so the sum shows which lanes were counted. Six are filled so
  // that lanes beyond the fourth would be noticed.
  for (int32_t i = 0; i < 6; ++i) r->CirculatoryLaneWidths[i] = (i + 1) * 1000000.0;
  struct Case {
    int32_t lanes;
    double width;
  } cases[] = {{6, 10000000.0}, {4, 10000000.0}, {2, 3000000.0}, {1, 1000000.0}, {0, 1000000.0}, {-3, 1000000.0}};
  for (const Case& c : cases) {
    r->CirculatoryLanes = c.lanes;
    EXPECT_DOUBLE_EQ(CalculateCirculatoryWidth(junction_.get()), c.width) << c.lanes;
  }
  // The loop above ends with -3 lanes, so the count is set again; two lanes contribute 1 + 2 = 3
  // million.
  r->CirculatoryLanes = 2;
  r->CentreIslandDiameter = 30000000.0;
  r->ApronWidth = 2000000.0;
  r->InsideLaneOffset = 500000.0;
  junction_->CurbOffset = 250000.0;
  // Half the island's diameter plus apron, inside offset, lanes and curb offset, 20750000 in all.
  // The curb offset is held on the junction, the other values on its roundabout.
  EXPECT_DOUBLE_EQ(CalculateInscribedRadius(junction_.get()), 15000000.0 + 2000000.0 + 500000.0 + 3000000.0 + 250000.0);
  EXPECT_EQ(CalculateCirculatoryWidth(nullptr), 0.0);
}

}  // namespace

}  // namespace jtn_design_check_test
}  // namespace
