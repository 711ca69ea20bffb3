// Warning symbols of core objects: their values and descriptions, the shapes
// they draw, their grips, their placement, and copies of their lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "clay/CLAY_Colours.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Styles.h"
#include "clay/CLAY_Units.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_WarningSymbols.h"
#include "dwg/DWG_Drawing.h"
#include "CorvaldCadEntity.h"
#include "tests/dwg/DrawingTestSupport.h"

namespace {

using drawing_test::CaptureSink;
using drawing_test::Near;
using drawing_test::P;
using drawing_test::pi;
using drawing_test::Primitive;
using testing_support::EngineTest;

// Scaling unit id that the fixture looks up in SetUp; the unit found there is what puts the " m"
// behind the doubles in the expected texts.
constexpr int32_t kMetres = 12;

// Copies the text into a std::u16string so that the expectations compare characters, not pointers.
std::u16string Text(const sChar* text) { return sCharString(text); }

// Base of all the fixtures here. It owns one CAD entity and two symbol lists, and the symbols that
// Add returns belong to list_, so their pointers die when a test drops that list.
class WarningSymbolsTest : public EngineTest {
 protected:
  // The base set-up runs before the allocation and the base tear-down after the release, so the
  // record lives wholly between them. If the unit is not found, the fatal assertion keeps the test
  // body from running, but TearDown still runs.
  void SetUp() override {
    EngineTest::SetUp();
    object_ = AllocateRecord<CorvaldCadEntity>(1500, __FILE__, __LINE__);
    FindScalingUnitFromID(kMetres, &metres_);
    ASSERT_NE(metres_, nullptr);
  }
  // Both lists are dropped even when a test left them empty. The settings a test hangs on object_
  // are not released here, so the test itself must detach and release them.
  void TearDown() override {
    DropWarningSymbolList(&list_);
    DropWarningSymbolList(&other_);
    ReleaseMemory(object_, __FILE__, __LINE__);
    EngineTest::TearDown();
  }
  // Adds a symbol without names or values and returns the pointer the call hands out. EXPECT is
  // needed in place of ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value.
  WarningSymbol* Add(int16_t type, int16_t test = 1, sPoint at = P(0, 0)) {
    WarningSymbol* symbol = nullptr;
    EXPECT_EQ(AddWarningSymbol(&list_, type, test, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, &at, nullptr, nullptr, &symbol),
              1);
    return symbol;
  }
  std::vector<WarningSymbol*> Symbols(const LinkedList& list) const {
    return drawing_test::Records<WarningSymbol>(list);
  }

  CorvaldCadEntity* object_ = nullptr;
  // Borrowed from the unit lookup; TearDown does not release it.
  ScalingUnitDetails* metres_ = nullptr;
  // Starts as an empty, zeroed list; the tests add their symbols here and the update, draw and
  // placement calls walk it.
  LinkedList list_{};
  // A second list, used as the source of a foreign cursor and as the destination of a clone.
  LinkedList other_{};
};

// ---------------------------------------------------------------- values

struct ValueCase {
  // Becomes the suffix of the test's name, so it must be unique and made of letters and digits.
  const char* Name;
  // Null in this and the next three pointers means that no such value was given, which differs
  // from a value of zero.
  const double* ActualDouble;
  const int32_t* ActualInt;
  const double* TestDouble;
  const int32_t* TestInt;
  // A flag and not the unit itself, because the cases are built before any SetUp has looked
  // metres_ up.
  bool WithUnit;
  // Expected kind: 0 without values, 1 for integers, 2 for doubles. When the two values differ in
  // kind, the test value decides.
  int16_t ValueType;
  // Expected difference, actual minus test value: 12.5 - 10 gives "2.5 m", and 3 - 5 gives "-2"
  // without a unit.
  std::u16string Display;
  std::u16string Actual;
  std::u16string Standard;
};

// The cases store addresses, so these constants stand at namespace scope, where they outlive the
// parameterised tests.
const double kTwelveAndAHalf = 12.5;
const double kTen = 10.0;
// A value with endless decimals shows the rounding to two places: 1/3 - 10 is -9.666..., told as
// "-9.67 ". The blank before the missing unit stays.
const double kThird = 1.0 / 3.0;
const int32_t kThree = 3;
const int32_t kFive = 5;

class ValueTextTest : public WarningSymbolsTest, public testing::WithParamInterface<ValueCase> {};

// Goes through the struct form of the call, whereas Add uses the form with single arguments.
TEST_P(ValueTextTest, ValuesGiveTheirTexts) {
  const ValueCase& c = GetParam();
  const sPoint at = P(1, 2);
  WarningSymbol* symbol = nullptr;
  // The initialisers are positional and must follow the order of the struct's fields. The last one
  // is the address through which the new symbol comes back.
  WarningSymbolData data{30, 1, 0, 0, nullptr, nullptr, nullptr, c.ActualDouble, c.ActualInt, c.TestDouble,
                         c.TestInt, &at, nullptr, nullptr, c.WithUnit ? metres_ : nullptr, &symbol};
  // Fatal, as the lines below read through the symbol.
  ASSERT_EQ(AddWarningSymbolData(&list_, &data), 1);
  ASSERT_NE(symbol, nullptr);
  EXPECT_EQ(symbol->ValueType, c.ValueType);
  EXPECT_EQ(Text(symbol->DisplayText), c.Display);
  EXPECT_EQ(Text(symbol->ActualValueText), c.Actual);
  EXPECT_EQ(Text(symbol->StandardValueText), c.Standard);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ValueTextTest,
    testing::Values(
        ValueCase{"Doubles", &kTwelveAndAHalf, nullptr, &kTen, nullptr, true, 2, u"2.5 m", u"12.5 m", u"10 m"},
        ValueCase{"Ints", nullptr, &kThree, nullptr, &kFive, true, 1, u"-2", u"3", u"5"},
        // A value in units is told only as a pair with its limit.
        ValueCase{"DoubleWithoutUnit", &kThird, nullptr, nullptr, nullptr, false, 2, u"", u"", u""},
        ValueCase{"DoublesWithoutUnit", &kThird, nullptr, &kTen, nullptr, false, 2, u"-9.67 ", u"0.33 ", u"10 "},
        ValueCase{"LoneTestDouble", nullptr, nullptr, &kTen, nullptr, true, 2, u"", u"", u""},
        // Counts are told one by one.
        ValueCase{"LoneInt", nullptr, &kThree, nullptr, nullptr, true, 1, u"", u"3", u""},
        // The kind of the test value wins; the texts are those of doubles.
        ValueCase{"MixedKinds", &kTwelveAndAHalf, nullptr, nullptr, &kFive, true, 1, u"7.5 m", u"12.5 m", u"5 m"},
        ValueCase{"None", nullptr, nullptr, nullptr, nullptr, true, 0, u"", u"", u""}),
    [](const testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.Name); });

TEST_F(WarningSymbolsTest, ASymbolKeepsWhatItWasGiven) {
  DrawingSettings* settings = AllocateDrawingSettings(nullptr, 1);
  ASSERT_NE(settings, nullptr);
  // The add call below gets no unit of its own; it finds this one through the host data passed to
  // it, hence "10 m" for the standard value.
  settings->ReportingUnits = metres_;
  object_->HostData.DrawingSettings = settings;
  const sPoint at = P(1, 2, 3);
  const sPoint associate = P(4, 5, 6);
  WarningSymbol* symbol = nullptr;
  ASSERT_EQ(AddWarningSymbol(&list_, 33, 7, 2, 3, u"Arm A", u"Lane 1", nullptr, &kTwelveAndAHalf, nullptr, &kTen,
                             nullptr, &at, &associate, &object_->HostData, &symbol),
            1);
  // A new symbol goes to the end of the list.
  EXPECT_EQ(list_.Tail, symbol);
  EXPECT_EQ(symbol->Type, 33);
  EXPECT_EQ(symbol->TestID, 7);
  EXPECT_EQ(symbol->CustomID2, 3);
  EXPECT_TRUE(Near(symbol->Location, at));
  EXPECT_TRUE(Near(symbol->Associate, associate));
  EXPECT_EQ(symbol->AssociateValid, 1);
  EXPECT_EQ(Text(symbol->EntityName), u"Arm A");
  EXPECT_EQ(Text(symbol->EntitySubName1), u"Lane 1");
  EXPECT_EQ(symbol->ActualValue, 12.5);
  EXPECT_EQ(Text(symbol->StandardValueText), u"10 m");  // the drawing's reporting unit

  // Replaces both value texts of an existing symbol. The unit again comes from the settings hung
  // on object_, so this must run before they are detached.
  SetWarningSymbolValueTexts(symbol, object_, 1.25, 2);
  EXPECT_EQ(Text(symbol->ActualValueText), u"1.25 m");
  EXPECT_EQ(Text(symbol->StandardValueText), u"2 m");
  // Detached before the release, so that the object is not left pointing at freed settings when
  // TearDown handles it.
  object_->HostData.DrawingSettings = nullptr;
  ReleaseDrawingSettings(&settings);

  // With neither a place nor a result pointer the call gives -1 and adds nothing; the count of 1
  // below confirms that the list is unchanged.
  EXPECT_EQ(AddWarningSymbol(&list_, 1, 1, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr),
            -1);
  EXPECT_EQ(AddWarningSymbolData(nullptr, nullptr), -1);
  EXPECT_EQ(CountLListElements(&list_), 1);
}

// ---------------------------------------------------------- descriptions

const WarningSymbolTestIDMap kTests[] = {
    {1, 0, 11046, 11047, 0, 0, u"Road Width (for ##EN0)", nullptr, nullptr},
    {2, 0, 0, 0, 0, 0, u"Entry %s %n ##EN1", u" %d-%d", u"%ld%%"},
    {3, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr},
    {-1, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr},
};

// Shares a symbol with known names, values and ids, so that each expected text can be traced back
// to its source.
class DescriptionTest : public WarningSymbolsTest {
 protected:
  // Adds one more symbol and then updates the whole list, so symbols from earlier calls get their
  // texts made anew with the tables of this call. A null type table selects the built-in one.
  WarningSymbol* Described(int16_t type, int16_t test, const WarningSymbolTypeMap* types = nullptr) {
    WarningSymbol* symbol = Add(type, test);
    CopyTosChar(__FILE__, __LINE__, &symbol->EntityName, u"Arm A");
    CopyTosChar(__FILE__, __LINE__, &symbol->ActualValueText, u"12.5 m");
    CopyTosChar(__FILE__, __LINE__, &symbol->StandardValueText, u"10 m");
    symbol->CustomID1 = 2;
    symbol->CustomID2 = 3;
    // The sign picks the comparison wording where a format asks for it; the test of numbered
    // placeholders uses 1 and gets "exceeds the maximum".
    symbol->MinMax = -1;
    UpdateWarningSymbolsDescriptions(object_, &list_, types, kTests);
    return symbol;
  }
  // Wrapping turns a blank into a line feed, so the reverse swap restores the unwrapped text and
  // the expectation need not know where the lines break.
  static std::u16string Unwrapped(const sChar* text) {
    std::u16string s = Text(text);
    std::replace(s.begin(), s.end(), u'\n', u' ');
    return s;
  }
};

TEST_F(DescriptionTest, TheTypesMessagesTakeTheTestsName) {
  // The name of test 1 is "Road Width (for ##EN0)". EntityName "Arm A" replaces the ##EN0, and the
  // type's short format then adds "too small".
  WarningSymbol* small = Described(30, 1);
  EXPECT_EQ(Text(small->ShortText), u"Road Width (for Arm A) too small");
  // Actual and standard value appear in brackets, and CustomID1 2 and CustomID2 3 appear as "arm 2
  // lane 3", although row 1 of kTests has null for its own two id formats.
  EXPECT_EQ(Unwrapped(small->DetailText),
            u"The current value for Road Width (for Arm A)(12.5 m) arm 2 lane 3 is less than the minimum value "
            u"specified in the standard (10 m)");
  WarningSymbol* large = Described(33, 1);
  EXPECT_EQ(Text(large->ShortText), u"Road Width (for Arm A) too large");
  // Type 10 names the change in both texts.
  WarningSymbol* changed = Described(10, 1);
  EXPECT_EQ(Text(changed->ShortText), u"Recalculation required");
  EXPECT_EQ(Text(changed->DetailText), u"Recalculation required");
  // A type whose formats are null shows the name alone; empty ones nothing.
  EXPECT_EQ(Text(Described(2, 1)->ShortText), u"Road Width (for Arm A)");
  EXPECT_EQ(Text(Described(0, 1)->ShortText), u"");
}

TEST_F(DescriptionTest, UnknownRowsLeaveBlanks) {
  // There is no row for test 9 in kTests. The texts become a single blank and not an empty string,
  // which matters to the drawing: a blank is still drawn as a description, an empty text is not.
  WarningSymbol* noTest = Described(30, 9);
  EXPECT_EQ(Text(noTest->ShortText), u" ");
  EXPECT_EQ(Text(noTest->DetailText), u" ");
  WarningSymbol* noType = Described(77, 1);
  EXPECT_EQ(Text(noType->ShortText), u" ");
  UpdateWarningSymbolsDescriptions(object_, &list_, nullptr, nullptr);
  EXPECT_EQ(Text(Symbols(list_)[0]->ShortText), u" ");  // no test table at all
  // A test without a name text is named by a blank.
  EXPECT_EQ(Text(Described(2, 3)->ShortText), u" ");
}

// A format may name its arguments by number: %1 is the actual value, %2 the standard value, %3 the
// comparison taken from MinMax and %4 the label built from the three entity names.
TEST_F(DescriptionTest, NumberedPlaceholdersTakeValuesComparisonAndLabel) {
  const WarningSymbolTypeMap types[] = {
      {50, 0, 0, 0, u"", u"Value %1 against %2: %3 (%4) 100%% %d"},
      {-1, 0, 0, 0, nullptr, nullptr},
  };
  WarningSymbol* symbol = Add(50, 1);
  CopyTosChar(__FILE__, __LINE__, &symbol->EntityName, u"Arm A");
  CopyTosChar(__FILE__, __LINE__, &symbol->EntitySubName1, u"Lane 1");
  CopyTosChar(__FILE__, __LINE__, &symbol->EntitySubName2, u"Kerb");
  CopyTosChar(__FILE__, __LINE__, &symbol->ActualValueText, u"4");
  CopyTosChar(__FILE__, __LINE__, &symbol->StandardValueText, u"5");
  symbol->MinMax = 1;
  UpdateWarningSymbolsDescriptions(object_, &list_, types, kTests);
  // The values 4 and 5 come out in brackets, "%%" shrinks to one "%", and the trailing "%d" stays
  // as it is, because it is not one of the numbered placeholders.
  EXPECT_EQ(Unwrapped(symbol->DetailText), u"Value (4) against (5): exceeds the maximum (Arm A - Lane 1 Kerb) 100% %d");
}

// The names and values here contain conversions themselves. They must be inserted as plain
// characters and not scanned again; a real "%n" reaching printf would write through an argument
// that does not exist.
TEST_F(DescriptionTest, TextsFromTheDrawingAreNeverFormats) {
  const WarningSymbolTypeMap types[] = {
      {50, 0, 0, 0, nullptr, u"%s|%ls|%s|%s|%s|%s"},
      {-1, 0, 0, 0, nullptr, nullptr},
  };
  WarningSymbol* symbol = Add(50, 2);
  CopyTosChar(__FILE__, __LINE__, &symbol->EntitySubName1, u"%s%n%1");
  CopyTosChar(__FILE__, __LINE__, &symbol->ActualValueText, u"%p%%");
  symbol->CustomID1 = 4;
  symbol->CustomID2 = 6;
  UpdateWarningSymbolsDescriptions(object_, &list_, types, kTests);
  // The name keeps its own "%s %n"; a CustomID format with two conversions
  // gives nothing, "%ld%%" gives the number and a "%"; a sixth "%s" has no
  // text left.
  EXPECT_EQ(Text(symbol->DetailText), u"Entry %s %n %s%n%1|(%p%%)||6%|()|");
  EXPECT_EQ(Text(symbol->ShortText), u"Entry %s %n %s%n%1");
}

TEST_F(DescriptionTest, LongDetailsAreCutAndWrapped) {
  std::u16string words;
  // The result is 24 words of four letters with 23 blanks, 119 characters; the "x" makes 120. The
  // blanks stand at 4, 9, 14 and so on, in steps of five.
  for (int i = 0; i < 24; ++i) words += i == 0 ? u"abcd" : u" abcd";
  words += u"x";  // 120 characters
  ASSERT_EQ(words.size(), 120u);
  // The rows hold bare pointers into words, so that string must stay alive and unchanged until the
  // update has run.
  const WarningSymbolTypeMap types[] = {
      {50, 0, 0, 0, nullptr, words.c_str()},
      {51, 0, 0, 0, nullptr, nullptr},
      {-1, 0, 0, 0, nullptr, nullptr},
  };
  WarningSymbol* symbol = Add(50, 1);
  WarningSymbol* longName = Add(51, 2);
  const std::u16string name(400, u'n');
  CopyTosChar(__FILE__, __LINE__, &longName->EntitySubName1, name.c_str());
  UpdateWarningSymbolsDescriptions(object_, &list_, types, kTests);
  const std::u16string detail = Text(symbol->DetailText);
  // The first blank at 50 or beyond is at 54. The next line starts at 55, so its search begins at
  // 105 and hits the blank at 109. Ten characters then remain, too few for a third feed.
  ASSERT_EQ(std::count(detail.begin(), detail.end(), u'\n'), 2);
  EXPECT_EQ(detail.find(u'\n'), 54u);
  EXPECT_EQ(detail.find(u'\n', 55), 109u);
  // The test's name with 400 letters put into it is far longer than this; the short text is cut to
  // exactly 250 characters.
  EXPECT_EQ(Text(longName->ShortText).size(), 250u);
}

// The wrap's bounds: a line feed only while more than 50 characters remain,
// at the first blank 50 or more characters on.
TEST_F(DescriptionTest, WrappingStartsBeyondFiftyCharacters) {
  struct Case {
    const char* name;
    std::u16string detail;
    std::vector<size_t> feeds;  // where the line feeds stand
  };
  const std::u16string a(50, u'a');
  // The first detail has 52 characters and breaks at 50. The second is just as long, but its blank
  // at 49 comes too early. The third has exactly 50 characters, which is not more than 50. The
  // last has 152: after the feed at 50 the count restarts at 51, giving 101, and the final 50
  // characters stay whole.
  const Case cases[] = {
      {"a blank right at 50", a + u" b", {50}},
      {"the only blank before 50", a.substr(0, 49) + u" bc", {}},
      {"50 characters in all", a.substr(0, 48) + u" b", {}},
      {"a trailing blank at 50", a + u" ", {50}},
      {"each line counts from past the last feed", a + u" " + a + u" " + a, {50, 101}},
  };
  std::vector<WarningSymbolTypeMap> types;
  int16_t type = 60;
  // Types count up from 60 in the order of the cases, which the loop that adds the symbols
  // repeats. The row borrows the text of the case, so cases must outlive the update.
  for (const Case& c : cases) types.push_back({type++, 0, 0, 0, nullptr, c.detail.c_str()});
  // The row of type -1 ends the table; the reader gets no length, so it must come last.
  types.push_back({-1, 0, 0, 0, nullptr, nullptr});
  std::vector<WarningSymbol*> symbols;
  for (int16_t i = 0; i < static_cast<int16_t>(std::size(cases)); ++i) symbols.push_back(Add(static_cast<int16_t>(60 + i), 1));
  UpdateWarningSymbolsDescriptions(object_, &list_, types.data(), kTests);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const std::u16string detail = Text(symbols[i]->DetailText);
    // The length stays the same because a feed takes the place of a blank and is not inserted
    // beside it.
    EXPECT_EQ(detail.size(), cases[i].detail.size());
    std::vector<size_t> feeds;
    for (size_t k = 0; k < detail.size(); ++k) {
      if (detail[k] == u'\n') feeds.push_back(k);
    }
    EXPECT_EQ(feeds, cases[i].feeds);
  }
}

// --------------------------------------------------------------- drawing

class DrawingSymbolsTest : public WarningSymbolsTest {
 protected:
  // The two styles have different colours, so the colour of a captured primitive tells which of
  // them it was drawn with.
  void SetUp() override {
    WarningSymbolsTest::SetUp();
    sink_.LeaveFill = true;
    sink_.Attach(&context_);
    symbolStyle_.RGB = 0x0000FF;
    descriptionStyle_.RGB = 0x00FF00;
  }
  void TearDown() override {
    context_.PolyLine = nullptr;
    WarningSymbolsTest::TearDown();
  }
  // Returned by reference so that a test can clear it. Primitives pile up over several Draw calls
  // otherwise, and the fixed indexes would point at old ones.
  std::vector<Primitive>& Drawn() { return sink_.Primitives; }
  // Without label attributes the label takes the symbol's own TextColour; without types the
  // built-in table holds. The test table is kTests throughout.
  int32_t Draw(const StyleAttrib* label = nullptr, const WarningSymbolTypeMap* types = nullptr) {
    return DrawWarningSymbols(object_, &context_, &list_, types, kTests, &symbolStyle_, label, &descriptionStyle_);
  }
  // A point of a shape in multiples of the size around P.
  static sPoint At(const sPoint& p, double s, double x, double y) { return P(p.x + x * s, p.y + y * s); }

  DoFuncData context_;
  CaptureSink sink_;
  StyleAttrib symbolStyle_{};
  StyleAttrib descriptionStyle_{};
};

struct StyleCase {
  int16_t Type;
  // Kind 7 is a polyline and kind 5 a text.
  std::vector<int32_t> Kinds;        // kinds of the primitives, in order
  // A closed triangle has 3 points, the shield 5, an open chevron 3, and the exclamation mark 42:
  // 21 for its dot and 21 for the arc on top of its bar.
  std::vector<size_t> PointCounts;   // of the polylines among them
};

TEST_F(DrawingSymbolsTest, EachStyleDrawsItsShapesThenTheDescription) {
  // The built-in types 0, 1, 3 and 40 have empty short texts, so no
  // description; an unknown type has a blank one and no symbol.
  const StyleCase cases[] = {
      {0, {7, 7}, {3, 42}},        {1, {7, 7}, {3, 42}},        {3, {7, 7}, {3, 42}},
      {10, {7, 7, 5}, {5, 42}},    {30, {7, 7, 5, 5}, {3, 3}},  {33, {7, 7, 5, 5}, {3, 3}},
      {77, {5}, {}},               {40, {}, {}},                {2, {}, {}},
  };
  // The list is dropped in each round, so the captured primitives come from one symbol alone. Type
  // 2 draws nothing at all, although a description update does give it a short text.
  for (const StyleCase& c : cases) {
    SCOPED_TRACE(c.Type);
    DropWarningSymbolList(&list_);
    WarningSymbol* symbol = Add(c.Type, 1);
    // Set for each type, yet only 30 and 33 show it: they have two texts, the label and then the
    // description.
    CopyTosChar(__FILE__, __LINE__, &symbol->DisplayText, u"2.5 m");
    Drawn().clear();
    EXPECT_EQ(Draw(), 1);
    std::vector<int32_t> kinds;
    std::vector<size_t> counts;
    for (const Primitive& p : Drawn()) {
      kinds.push_back(p.Kind);
      if (p.Kind == kPrimitivePolyline) counts.push_back(p.Points.size());
    }
    EXPECT_EQ(kinds, c.Kinds);
    EXPECT_EQ(counts, c.PointCounts);
    if (!Drawn().empty() && Drawn().back().Kind == kPrimitiveText) {
      // The test never updates the descriptions itself; the draw call fills in ShortText before it
      // uses it.
      EXPECT_EQ(Drawn().back().Text, Text(symbol->ShortText));
    }
  }
  // The context must not keep pointers to the polyline or its vertices once the drawing is done.
  EXPECT_EQ(context_.PolyLine, nullptr);
  EXPECT_EQ(context_.WorkLine.FirstVertex, nullptr);
}

TEST_F(DrawingSymbolsTest, TheShapesLieAroundTheDisplayLocationInMultiplesOfTheSize) {
  object_->HostData.DBUToDUFactorDistance = 2;  // S = 10,000,000
  // Twice the 5e6 that the shield test sees, where the distance factor is left as it was.
  const double s = 1e7;
  const WarningSymbolTypeMap types[] = {
      {0, 0, 0, 0, u"Check %s", u""},
      {-1, 0, 0, 0, nullptr, nullptr},
  };
  WarningSymbol* symbol = Add(0, 1);
  // Moved away from Location, which stays at the origin, to show that the shapes follow
  // DisplayLocation.
  symbol->DisplayLocation = P(100, 200);
  const sPoint p = symbol->DisplayLocation;
  Draw(nullptr, types);
  ASSERT_EQ(Drawn().size(), 3u);
  const Primitive& triangle = Drawn()[0];
  EXPECT_EQ(triangle.Closed, 1);
  EXPECT_EQ(triangle.Fill, 0);
  EXPECT_EQ(triangle.RGB, 0x0000FF);
  EXPECT_TRUE(Near(triangle.Points[0], At(p, s, 0, 0.5)));
  EXPECT_TRUE(Near(triangle.Points[1], At(p, s, 0.5, -0.5)));
  EXPECT_TRUE(Near(triangle.Points[2], At(p, s, -0.5, -0.5)));
  const Primitive& mark = Drawn()[1];
  EXPECT_EQ(mark.Closed, 1);
  EXPECT_EQ(mark.Fill, 1);
  // The dot from its top round to its top, then the top of the bar from its
  // left over the top to its right.
  EXPECT_TRUE(Near(mark.Points[0], At(p, s, 0, -7.0 / 24 + 1.0 / 12), 1e-6));
  // The dot is a circle of 20 steps run counter-clockwise, so a quarter turn from the top, point
  // 5, is its leftmost point, and point 20 closes it at the top again.
  EXPECT_TRUE(Near(mark.Points[5], At(p, s, -1.0 / 12, -7.0 / 24), 1e-6));
  EXPECT_TRUE(Near(mark.Points[20], mark.Points[0], 1e-6));
  EXPECT_TRUE(Near(mark.Points[21], At(p, s, -1.0 / 12, 5.0 / 24), 1e-6));
  EXPECT_TRUE(Near(mark.Points[31], At(p, s, 0, 5.0 / 24 + 1.0 / 12), 1e-6));
  EXPECT_TRUE(Near(mark.Points[41], At(p, s, 1.0 / 12, 5.0 / 24), 1e-6));
  const Primitive& description = Drawn()[2];
  // The box of the description grows with the number of characters, so the expected width is
  // worked out from the text that was really composed.
  const double n = static_cast<double>(Text(symbol->ShortText).size());
  EXPECT_EQ(description.RGB, 0x00FF00);
  EXPECT_TRUE(Near(description.TextPosition, At(p, s, 1 / 3.5, 0), 1e-6));
  EXPECT_TRUE(Near(description.TextAlignPoint, At(p, s, 1 / 3.5 + 0.075 * n, 0.3), 1e-6));
  EXPECT_DOUBLE_EQ(description.TextHeight, 0.25 * s);
  // Each character counts as a third of the text height, here 0.25 * 1e7 / 3, or about 833,333
  // units.
  EXPECT_DOUBLE_EQ(description.TextWidth, 0.25 * s / 3 * n);
}

TEST_F(DrawingSymbolsTest, TheShieldMarkAndChevronsWithTheirLabel) {
  const double s = 5e6;
  Add(10, 1);
  Draw();
  ASSERT_EQ(Drawn().size(), 3u);
  EXPECT_TRUE(Near(Drawn()[0].Points[2], At(P(0, 0), s, 0, -0.5)));
  EXPECT_TRUE(Near(Drawn()[0].Points[4], At(P(0, 0), s, -1.0 / 3, 0.5)));
  // The mark has the same form as in the triangle but sits 0.125 of the size higher, so the top of
  // its dot is at about -0.083 of the size instead of -0.208.
  EXPECT_TRUE(Near(Drawn()[1].Points[0], At(P(0, 0), s, 0, 0.125 - 7.0 / 24 + 1.0 / 12), 1e-6));
  DropWarningSymbolList(&list_);

  WarningSymbol* less = Add(30, 1);
  CopyTosChar(__FILE__, __LINE__, &less->DisplayText, u"-2");
  less->TextColour = 0x123456;
  Drawn().clear();
  Draw();
  ASSERT_EQ(Drawn().size(), 4u);
  const Primitive& chevron = Drawn()[1];
  EXPECT_EQ(chevron.Closed, 0);
  // The middle point is the tip of the chevron. Its arms are 0.25 of the size long and open to the
  // right at 0.6 radians.
  EXPECT_TRUE(Near(chevron.Points[1], At(P(0, 0), s, -0.125, 0.1)));
  EXPECT_TRUE(Near(chevron.Points[0], At(P(0, 0), s, -0.125 + 0.25 * std::cos(0.6), 0.1 + 0.25 * std::sin(0.6)), 1e-6));
  const Primitive& label = Drawn()[2];
  // With a size of 5e6 the label's box is 1.5e6 high and 3.3e6 wide. It is centred 1,625,000 below
  // the symbol's place, and the text itself takes 0.8 of the box each way.
  const double h = 0.3 * s, w = 2.2 * h;
  EXPECT_EQ(label.Text, u"-2");
  EXPECT_EQ(label.RGB, 0x123456);  // the symbol's own label colour
  EXPECT_TRUE(Near(label.TextPosition, P(-w / 2, -0.325 * s - h / 2), 1e-6));
  EXPECT_TRUE(Near(label.TextAlignPoint, P(w / 2, -0.325 * s + h / 2), 1e-6));
  EXPECT_DOUBLE_EQ(label.TextHeight, 0.8 * h);
  EXPECT_DOUBLE_EQ(label.TextWidth, 0.8 * w);

  // Label attributes win; a colour that is not positive is colour 9.
  StyleAttrib labelStyle{};
  labelStyle.RGB = 0x654321;
  Drawn().clear();
  Draw(&labelStyle);
  EXPECT_EQ(Drawn()[2].RGB, 0x654321);
  less->TextColour = 0;
  Drawn().clear();
  Draw();
  EXPECT_EQ(Drawn()[2].RGB, GetRGBColour(9));

  // The greater-than chevron points the other way.
  less->Type = 33;
  Drawn().clear();
  Draw();
  EXPECT_TRUE(Near(Drawn()[1].Points[1], At(P(0, 0), s, 0.125, 0.1)));
  // The angle is 2.53 and not pi - 0.6, which would be about 2.542, so this chevron is not an
  // exact mirror image of the other and its points cannot be had by flipping signs.
  EXPECT_TRUE(Near(Drawn()[1].Points[0], At(P(0, 0), s, 0.125 + 0.25 * std::cos(2.53), 0.1 + 0.25 * std::sin(2.53)), 1e-6));
}

// The fourth field of a type row names the style to draw in place of the type's own. Type 40 draws
// nothing by itself; with 10 there it becomes a shield with its mark.
TEST_F(DrawingSymbolsTest, AStyleOverrideDrawsAnotherSymbol) {
  const WarningSymbolTypeMap types[] = {
      {40, 0, 0, 10, u"", u""},
      {-1, 0, 0, 0, nullptr, nullptr},
  };
  Add(40, 1);
  Draw(nullptr, types);
  ASSERT_EQ(Drawn().size(), 2u);  // a shield and its mark; no short text
  EXPECT_EQ(Drawn()[0].Points.size(), 5u);
  Add(40, 9);  // without its test row the override does not hold
  Drawn().clear();
  Draw(nullptr, types);
  EXPECT_EQ(Drawn().size(), 3u);  // the first again, then a blank description
}

TEST_F(DrawingSymbolsTest, ASinkThatStopsEndsTheDrawing) {
  Add(0, 1);
  Add(0, 1);
  // The unary plus turns the lambda into a plain function pointer. That rules out captures, so the
  // sink is reached through the context's SinkData.
  context_.EmitPrimitive = +[](DoFuncData* context) {
    context->Abort = 1;
    static_cast<CaptureSink*>(context->SinkData)->Primitives.push_back({});
    return 0;
  };
  // Two symbols of type 0 would give four polylines. The first one sets Abort, so the drawing
  // returns 0 and nothing further is emitted.
  EXPECT_EQ(Draw(), 0);
  EXPECT_EQ(Drawn().size(), 1u);
  // A missing context is no failure: there is nothing to draw on, and the result is still 1.
  EXPECT_EQ(DrawWarningSymbols(object_, nullptr, &list_, nullptr, kTests, nullptr, nullptr, nullptr), 1);
}

TEST_F(DrawingSymbolsTest, HelpersOutsideTheSymbols) {
  sPoint a, b, c, d;
  const sPoint centre = P(10, 0);
  // The length 4 lies along the angle and the width 2 across it. Turned by a quarter, the length
  // runs along y, so the corners are 1 from the centre in x and 2 in y, starting at the far end
  // and going counter-clockwise.
  EXPECT_EQ(CalcRectangleCorners(&centre, pi / 2, 4, 2, &a, &b, &c, &d), 1);
  EXPECT_TRUE(Near(a, P(9, 2)));
  EXPECT_TRUE(Near(b, P(9, -2)));
  EXPECT_TRUE(Near(c, P(11, -2)));
  EXPECT_TRUE(Near(d, P(11, 2)));
  EXPECT_EQ(CalcRectangleCorners(nullptr, 0, 1, 1, &a, &b, &c, &d), -1);
  EXPECT_EQ(DrawWarningQuad(&context_, &a, &b, &c, &d, 0x0A0B0C, 1), 1);
  ASSERT_EQ(Drawn().size(), 1u);
  EXPECT_EQ(Drawn()[0].Points.size(), 4u);
  EXPECT_EQ(Drawn()[0].RGB, 0x0A0B0C);
  EXPECT_EQ(Drawn()[0].Closed, 1);
  EXPECT_EQ(Drawn()[0].Fill, 1);
  // The quad's colour must not linger: the context has no current attributes after the call.
  EXPECT_EQ(context_.CurrentAttributes, nullptr);
}

// ------------------------------------------------------ grips and places

TEST_F(WarningSymbolsTest, EverySymbolButStyleTwoHasAGrip) {
  WarningSymbol* detailed = Add(30, 1, P(1, 1));
  CopyTosChar(__FILE__, __LINE__, &detailed->ShortText, u"short");
  CopyTosChar(__FILE__, __LINE__, &detailed->DetailText, u"detail");
  // Differs from the symbol's place at (1, 1), so the check of the grip's point shows that
  // GripLocation decides.
  detailed->GripLocation = P(3, 4);
  detailed->GripColour = 0x00FFFF;
  // Has no detail text, so its grip's tip falls back on the short text. Its grip colour is left
  // alone and arrives as -1.
  WarningSymbol* brief = Add(0, 1);
  CopyTosChar(__FILE__, __LINE__, &brief->ShortText, u"short only");
  Add(2, 1);
  drawing_test::GripList grips;
  // Serves merely as an address that the grip should hand back.
  int32_t entity = 0;
  EXPECT_EQ(DrawWarningSymbolGrips(&grips, &entity, &list_, 6), 1);
  const std::vector<DwgEntityGrip*> made = grips.All();
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0]->Type, 6);
  EXPECT_EQ(made[0]->Number, 0);
  EXPECT_EQ(made[0]->Entity, &entity);
  EXPECT_TRUE(Near(made[0]->Point, P(3, 4)));
  EXPECT_EQ(Text(made[0]->TipText), u"detail");
  EXPECT_EQ(made[0]->GripCode, 0x00FFFF);
  EXPECT_EQ(made[0]->GlyphType, -1);
  EXPECT_EQ(made[0]->GlyphAngle, 0.0);
  EXPECT_EQ(Text(made[1]->TipText), u"short only");
  EXPECT_EQ(made[1]->GripCode, -1);
}

TEST_F(WarningSymbolsTest, SymbolsAtOnePlaceMoveApartDownToTheRight) {
  // Half of the symbol's size of 5e6, which is also the radius of the disc that a placed symbol
  // keeps free.
  const double h = 2.5e6;
  // A push goes 1.01 * h along the diagonal, just past the rim of the disc. Split over both axes
  // that is about 1,785,445 units each.
  const double step = 1.01 * h / std::sqrt(2.0);
  WarningSymbol* first = Add(30, 1, P(0, 0));
  WarningSymbol* hidden = Add(2, 1, P(0, 0));
  // A symbol of style 2 is skipped, so this odd place must survive the call.
  hidden->DisplayLocation = P(7, 7);
  WarningSymbol* second = Add(33, 1, P(0, 0));
  WarningSymbol* third = Add(33, 1, P(0, 0));
  WarningSymbol* apart = Add(0, 1, P(1e8, 0));
  EXPECT_EQ(FixupWarningSymbolPosition(object_, &list_, nullptr), 1);
  EXPECT_TRUE(Near(first->DisplayLocation, P(0, 0)));
  EXPECT_TRUE(Near(hidden->DisplayLocation, P(7, 7)));
  EXPECT_TRUE(Near(second->DisplayLocation, P(step, -step), 1e-6));
  EXPECT_TRUE(Near(second->GripLocation, second->DisplayLocation));
  // The first symbol's disc pushes the third one step, right onto the second; that disc pushes it
  // one step more.
  EXPECT_TRUE(Near(third->DisplayLocation, P(2 * step, -2 * step), 1e-6));
  EXPECT_TRUE(Near(apart->DisplayLocation, P(1e8, 0)));

  // A grip on the spot pushes the first symbol away too.
  drawing_test::GripList grips;
  // A grip's disc has a tenth of the radius, but the push it gives is a symbol's full step.
  const sPoint origin = P(0, 0);
  NewDwgEntityGrip(&grips, nullptr, 0, 0, &origin, 0, nullptr);
  FixupWarningSymbolPosition(object_, &list_, &grips);
  EXPECT_TRUE(Near(first->DisplayLocation, P(step, -step), 1e-6));

  // Without an object the symbols are of size 1.
  FixupWarningSymbolPosition(nullptr, &list_, nullptr);
  // The earlier calls had moved this symbol by millions of units. Each call starts again from
  // Location, so shifts do not add up: with size 1, h is 0.5 and one step is 0.505 along the
  // diagonal.
  EXPECT_TRUE(Near(second->DisplayLocation, P(0.505 / std::sqrt(2.0), -0.505 / std::sqrt(2.0)), 1e-9));
  EXPECT_EQ(FixupWarningSymbolPosition(object_, nullptr, nullptr), -1);
}

// A disc pushes a symbol only when the symbol lies strictly inside it; the
// table holds 512 discs, grips first, and a symbol without room takes none.
TEST_F(WarningSymbolsTest, DiscsPushOnlyFromInsideAndTheTableHolds512) {
  // About 0.357 on each axis.
  const double step = 1.01 * 0.5 / std::sqrt(2.0);  // size 1 without an object: h = 0.5
  struct Case {
    const char* name;
    bool grip;  // the obstacle at the origin is a grip (radius h / 10), else a symbol (radius h)
    double x;   // the symbol's place on the x axis
    bool moved;
  };
  const Case cases[] = {
      {"on a symbol's rim", false, 0.5, false},   {"just inside it", false, 0.4999, true},
      {"just outside it", false, 0.5001, false},  {"on a grip's rim", true, 0.05, false},
      {"just inside a grip's", true, 0.0499, true}, {"just outside a grip's", true, 0.0501, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DropWarningSymbolList(&list_);
    drawing_test::GripList grips;
    const sPoint origin = P(0, 0);
    if (c.grip) {
      // A grip needs no symbol in the list, so the symbol under test is then the only one placed.
      NewDwgEntityGrip(&grips, nullptr, 0, 0, &origin, 0, nullptr);
    } else {
      Add(0, 1, origin);
    }
    WarningSymbol* symbol = Add(0, 1, P(c.x, 0));
    FixupWarningSymbolPosition(nullptr, &list_, &grips);
    // From 0.4999 the symbol moves to about (0.857, -0.357); at exactly 0.5 it is on the rim and
    // stays.
    EXPECT_TRUE(Near(symbol->DisplayLocation, c.moved ? P(c.x + step, -step) : P(c.x, 0), 1e-12));
  }

  struct Room {
    int32_t grips;     // far away, filling the table
    int32_t cSteps;    // how far the third of three symbols at one place moves
    int32_t bSteps;
  };
  // With 510 grips, a and b take the last two places and c is pushed by both. With 511, a takes
  // the last one, so b and c are each pushed once and end on the same spot. With 512 no symbol
  // gets a disc, and all three stay at the origin.
  const Room rooms[] = {{510, 2, 1}, {511, 1, 1}, {512, 0, 0}};
  for (const Room& r : rooms) {
    SCOPED_TRACE(r.grips);
    DropWarningSymbolList(&list_);
    drawing_test::GripList grips;
    for (int32_t i = 0; i < r.grips; ++i) {
      // Ten units apart and at least 1000 from the origin, so these grips use up places in the
      // table without pushing any of the symbols.
      const sPoint far = P(1000 + 10 * i, 0);
      NewDwgEntityGrip(&grips, nullptr, 0, 0, &far, 0, nullptr);
    }
    WarningSymbol* a = Add(0, 1, P(0, 0));
    WarningSymbol* b = Add(0, 1, P(0, 0));
    WarningSymbol* c = Add(0, 1, P(0, 0));
    FixupWarningSymbolPosition(nullptr, &list_, &grips);
    EXPECT_TRUE(Near(a->DisplayLocation, P(0, 0), 1e-12));
    EXPECT_TRUE(Near(b->DisplayLocation, P(r.bSteps * step, -r.bSteps * step), 1e-12));
    EXPECT_TRUE(Near(c->DisplayLocation, P(r.cSteps * step, -r.cSteps * step), 1e-12));
  }
}

TEST_F(WarningSymbolsTest, FindingStartsAtACursorOfTheList) {
  WarningSymbol* a = Add(0, 4);
  WarningSymbol* b = Add(0, 5);
  WarningSymbol* c = Add(0, 4);
  WarningSymbol* cursor = nullptr;
  // A null cursor starts the search at the head of the list, and the cursor comes back pointing at
  // the hit.
  EXPECT_EQ(FindWarningSymbol(&list_, 4, 0, 0, &cursor), 1);
  EXPECT_EQ(cursor, a);
  cursor = b;
  EXPECT_EQ(FindWarningSymbol(&list_, 4, 0, 0, &cursor), 1);
  EXPECT_EQ(cursor, c);
  // To get the next hit a caller must therefore move the cursor on first, or it finds the same
  // symbol again.
  cursor = c;  // the search starts at the cursor itself
  EXPECT_EQ(FindWarningSymbol(&list_, 4, 0, 0, &cursor), 1);
  EXPECT_EQ(cursor, c);
  // A cursor of another list is not followed.
  WarningSymbol* stranger = nullptr;
  const sPoint at = P(0, 0);
  // It carries test 4 as well, so following it would give a hit in the wrong list; the search must
  // start over at the head and return a.
  AddWarningSymbol(&other_, 0, 4, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &at, nullptr,
                   nullptr, &stranger);
  cursor = stranger;
  EXPECT_EQ(FindWarningSymbol(&list_, 4, 0, 0, &cursor), 1);
  EXPECT_EQ(cursor, a);
  // The custom ids must match too: the symbols were added with 0, so asking for 1 finds nothing.
  EXPECT_EQ(FindWarningSymbol(&list_, 4, 1, 0, &cursor), -1);
  EXPECT_EQ(FindWarningSymbol(nullptr, 4, 0, 0, &cursor), -1);
}

// ------------------------------------------------------- copies and frees

std::vector<const void*>& Freed() {
  // A static behind a function, so that the hook's lambda can reach it without a capture. It lives
  // on between tests and must be cleared before use.
  static std::vector<const void*> freed;
  return freed;
}

TEST_F(WarningSymbolsTest, ACloneReplacesAndFreesWhatTheDestinationHeld) {
  WarningSymbol* source = Add(30, 1, P(1, 2));
  // All eight texts are filled, so that a clone has a string to copy for each of them.
  for (sChar** text : {&source->ShortText, &source->DetailText, &source->DisplayText, &source->ActualValueText,
                       &source->StandardValueText, &source->EntityName, &source->EntitySubName1,
                       &source->EntitySubName2})
    CopyTosChar(__FILE__, __LINE__, text, u"text");
  const sPoint at = P(0, 0);
  WarningSymbol* old = nullptr;
  AddWarningSymbol(&other_, 0, 9, 0, 0, u"old", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &at, nullptr,
                   nullptr, &old);
  Freed().clear();
  // The hook is set around the clone call alone, so that other releases are not recorded. The
  // addresses are compared but never read through, since their records are gone by then.
  SetReleaseObserverHook(+[](const void* record) { Freed().push_back(record); });
  // The destination comes first. Its former symbol is released, not kept beside the copies, which
  // is why one symbol is expected below.
  EXPECT_EQ(CloneWarningSymbolList(&other_, &list_), 1);
  SetReleaseObserverHook(nullptr);
  EXPECT_NE(std::find(Freed().begin(), Freed().end(), old), Freed().end());

  const std::vector<WarningSymbol*> copies = Symbols(other_);
  ASSERT_EQ(copies.size(), 1u);
  WarningSymbol* copy = copies[0];
  EXPECT_NE(copy, source);
  EXPECT_EQ(copy->Type, 30);
  EXPECT_TRUE(Near(copy->Location, P(1, 2)));
  EXPECT_EQ(Text(copy->DetailText), u"text");
  // The copy needs strings of its own: TearDown drops both lists, and shared strings would be
  // freed twice.
  EXPECT_NE(copy->DetailText, source->DetailText);
  EXPECT_NE(copy->EntitySubName2, source->EntitySubName2);
  EXPECT_EQ(Text(copy->EntitySubName2), u"text");

  WarningSymbol* loose = copy;
  // Taken out of the list before it is dropped, or other_ would still link to a freed record when
  // TearDown walks it.
  RemoveFromList(loose);
  EXPECT_EQ(DropWarningSymbol(&loose), 1);
  EXPECT_EQ(loose, nullptr);
  // The first drop set the pointer to null, so a second one is harmless and answers -1.
  EXPECT_EQ(DropWarningSymbol(&loose), -1);
  EXPECT_EQ(DropWarningSymbol(nullptr), -1);
}

}  // namespace
