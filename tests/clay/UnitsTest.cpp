/*
 * Checks how unit records are built, looked up, extended, formatted and freed, and how doubles
 * turn into stored integers and back. The engine keeps its units in a linked list at
 * Settings->ScalingUnits, filled from the constant rows of UnitTable(). Tests on the UnitsTest
 * fixture work on that live list and may add to it or change its masks, so the order of statements
 * within a test matters. The plain tests need only the table, its messages or pure conversion
 * functions. Expected values are unit ids, with 0 standing for "no unit".
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Main.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Units.h"

using testing_support::EngineTest;

namespace {

class UnitsTest : public EngineTest {
 protected:
  // Gives the list's own record, not a copy: a change made through the pointer is seen by later
  // lookups. An unknown id yields null.
  static ScalingUnitDetails* Unit(int32_t id) {
    ScalingUnitDetails* unit = nullptr;
    FindScalingUnitFromID(id, &unit);
    return unit;
  }
  // Maps null to 0, so a case table can write "nothing found" as a number and a failed lookup is
  // reported instead of dereferenced.
  static int32_t IdOf(const ScalingUnitDetails* unit) { return unit ? unit->UnitID : 0; }
};

TEST(UnitTableTest, TwentyRowsWithTheirMessages) {
  ASSERT_EQ(UnitTableRowCount(), 20);
  // Sets drop duplicates, so a final size of 20 proves that each id occurs once. Two rows sharing
  // an id would make a lookup by that id ambiguous.
  std::set<int32_t> ids, oldIds;
  for (int32_t i = 0; i < UnitTableRowCount(); ++i) {
    const UnitTableRow& row = UnitTable()[i];
    ids.insert(row.UnitID);
    oldIds.insert(row.OldNameID);
    char16_t text[64];
    EXPECT_EQ(GetQZCoreString(row.NameID, text, sizeof text, nullptr, nullptr, nullptr, nullptr), 1) << row.UnitID;
    EXPECT_EQ(GetQZCoreString(row.AbbreviationID, text, sizeof text, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_GT(row.Factor, 0.0);
  }
  EXPECT_EQ(ids.size(), 20u);
  EXPECT_EQ(oldIds.size(), 20u);
  // Factors are stored integers per unit: a metre is 1000000, so a kilometre is 1000000000, and
  // divided by 3600 seconds this gives 277777.78.
  EXPECT_DOUBLE_EQ(UnitTable()[9].Factor, 277777.77777777775);       // km/h
  // Angles are stored in thousandths of a degree, so one radian is 1000 * 180 / pi = 57295.78.
  EXPECT_DOUBLE_EQ(UnitTable()[14].Factor, 57295.779513082323);      // radians
}

TEST_F(UnitsTest, StartBuildsOneRecordPerRowInTableOrder) {
  // Has to be an ASSERT: the loop below indexes the table by list position, and a longer list
  // would read past the last row.
  ASSERT_EQ(CountLListElements(&Settings->ScalingUnits), 20);
  int32_t i = 0;
  for (auto* unit = static_cast<ScalingUnitDetails*>(Settings->ScalingUnits.Head); unit;
       unit = static_cast<ScalingUnitDetails*>(unit->Header.Next), ++i) {
    const UnitTableRow& row = UnitTable()[i];
    EXPECT_EQ(unit->Header.StructID, 300);
    EXPECT_EQ(unit->UnitID, row.UnitID);
    EXPECT_EQ(unit->Kind, row.Kind);
    EXPECT_EQ(unit->DefaultFor, row.DefaultFor);
    // Compared exactly, not within a tolerance, because the factor is to be carried over from the
    // row unchanged.
    EXPECT_EQ(unit->Factor, row.Factor);
  }
}

// DefaultFor is a bit mask, 1 for system 1 (metric) and 2 for system 2 (imperial). Unit 40 is
// found for both systems, so it carries both bits. Kind 6 has no default and system 0 selects no
// bit, so both give no unit.
TEST_F(UnitsTest, DefaultUnitByKindAndMeasurementSystem) {
  const struct {
    int32_t kind, system, expected;
  } cases[] = {{1, 1, 12}, {1, 2, 21}, {2, 1, 30}, {2, 2, 32}, {3, 1, 40}, {3, 2, 40},
               {4, 2, 50}, {5, 1, 60}, {5, 2, 61}, {7, 2, 70}, {6, 1, 0},  {1, 0, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(IdOf(FindDefaultUnit(c.kind, c.system)), c.expected) << c.kind << "," << c.system;
}

TEST_F(UnitsTest, MatchingUnitGainsTheDefaultsOfTheRecordItMatches) {
  ScalingUnitDetails* metres = Unit(12);
  ASSERT_NE(metres, nullptr);

  // Copies the whole record, list links included. The add below must therefore set links of its
  // own, which the tail and the count of 21 confirm.
  ScalingUnitDetails other = *metres;
  // One step away from the factor of metres is enough to make it a different unit, so a new record
  // is appended.
  other.Factor = 1000001.0;
  other.DefaultFor = 2;
  ScalingUnitDetails* added = FindMatchingUnit(&other);
  ASSERT_NE(added, nullptr);
  EXPECT_NE(added, metres);
  EXPECT_EQ(added->Factor, 1000001.0);
  EXPECT_EQ(added->DefaultFor, 2);
  EXPECT_EQ(Settings->ScalingUnits.Tail, added);
  // The second call finds the record added by the first, so asking again does not lengthen the
  // list.
  EXPECT_EQ(FindMatchingUnit(&other), added);
  EXPECT_EQ(CountLListElements(&Settings->ScalingUnits), 21);

  // An exact copy of metres that is an imperial default makes metres the
  // default of both systems; metres stands before feet in the list, so it is
  // now the imperial length default too.
  ScalingUnitDetails copy = *metres;
  // The mask now differs from that of metres and the record still matches, so DefaultFor takes no
  // part in the comparison. The masks are combined instead: 1 | 2 = 3.
  copy.DefaultFor = 2;
  EXPECT_EQ(FindMatchingUnit(&copy), metres);
  EXPECT_EQ(metres->DefaultFor, 3);
  EXPECT_EQ(IdOf(FindDefaultUnit(1, 2)), 12);
  EXPECT_EQ(IdOf(FindDefaultUnit(1, 1)), 12);
  EXPECT_EQ(CountLListElements(&Settings->ScalingUnits), 21);
  // A match with no defaults of its own leaves the mask as it is.
  ScalingUnitDetails plainFeet = *Unit(21);
  plainFeet.DefaultFor = 0;
  EXPECT_EQ(FindMatchingUnit(&plainFeet), Unit(21));
  EXPECT_EQ(Unit(21)->DefaultFor, 2);

  EXPECT_EQ(FindMatchingUnit(nullptr), nullptr);
  // Makes every allocation fail until the hook is cleared.
  SetAllocationFailureHook([](int32_t, int32_t) { return true; });
  // A factor no record has, so the call cannot return an existing unit and has to allocate.
  other.Factor = 3.0;
  EXPECT_EQ(FindMatchingUnit(&other), nullptr);
  // Cleared before anything else runs, or later allocations would fail too. The count then shows
  // that the failed add left the list as it was.
  SetAllocationFailureHook(nullptr);
  EXPECT_EQ(CountLListElements(&Settings->ScalingUnits), 21);
}

// Kind 0 searches all kinds, any other kind only its own: "m" is a length, so kind 2 does not find
// it. Case is ignored, as "M" and "KM/H" show, and empty or null text finds nothing.
TEST_F(UnitsTest, AbbreviationLookupGoesThroughTheMessages) {
  const struct {
    int32_t kind;
    const char16_t* text;
    int32_t expected;
  } cases[] = {{0, u"in", 20}, {7, u"%", 70},  {2, u"m", 0},     {0, u"M", 12},
               {2, u"KM/H", 30}, {0, u"f/s/s", 61}, {1, u"", 0}, {0, nullptr, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(IdOf(FindUnitFromAbreviation(c.kind, c.text)), c.expected)
        << c.kind << " " << (c.text ? testing_support::U8(c.text) : "null");
}

TEST_F(UnitsTest, LookupsByIdOldResourceAndKind) {
  EXPECT_EQ(FindUnitIDByOldUINameResourceID(519), 21);
  EXPECT_EQ(FindUnitIDByOldUINameResourceID(38105), 42);
  EXPECT_EQ(FindUnitIDByOldUINameResourceID(520), 0);  // an old abbreviation id, not a name id

  std::vector<int32_t> lengths;
  int32_t position = -3;  // counts as 0
  ScalingUnitDetails* unit = nullptr;
  while (EnumerateUnitsByType(&position, 1, &unit) == 1) lengths.push_back(unit->UnitID);
  // Units come in list order. The call that ends the loop returns something other than 1, sets the
  // unit to null and leaves the position at 9, after the nine lengths.
  EXPECT_EQ(lengths, (std::vector<int32_t>{10, 11, 12, 13, 20, 21, 22, 23, 24}));
  EXPECT_EQ(position, 9);
  EXPECT_EQ(unit, nullptr);

  // Starts from a real record, so the null seen after the failed lookup must have been written by
  // the call.
  ScalingUnitDetails* found = Unit(12);
  EXPECT_EQ(FindScalingUnitFromID(99, &found), -1);
  EXPECT_EQ(found, nullptr);
  // Records without a positive id count only with kind -1.
  ScalingUnitDetails special{};
  special.UnitID = -5;
  special.Kind = -1;
  // FindMatchingUnit serves as the way to add a record here, since nothing in the list equals this
  // one.
  ASSERT_NE(FindMatchingUnit(&special), nullptr);
  special.UnitID = -6;
  special.Kind = 1;
  ASSERT_NE(FindMatchingUnit(&special), nullptr);
  EXPECT_EQ(FindScalingUnitFromID(-5, &found), 1);
  EXPECT_EQ(FindScalingUnitFromID(-6, &found), -1);

  // A negative kind walks every record with a positive id (not -5 and -6).
  int32_t count = 0;
  unit = nullptr;
  // The position still holds 9 from the walk over the lengths and must go back to 0, or the first
  // records would be skipped.
  position = 0;
  while (EnumerateUnitsByType(&position, -1, &unit) == 1) ++count;
  EXPECT_EQ(count, 20);
}

// The metric flag is 1 or -1, and -1 also covers null and ids without a table row. The text
// functions still return 1 in those cases and write an empty string.
TEST_F(UnitsTest, MetricFlagAndTextsComeFromTheTableRow) {
  EXPECT_EQ(ScalingUnitIsMetric(Unit(30)), 1);
  EXPECT_EQ(ScalingUnitIsMetric(Unit(21)), -1);
  EXPECT_EQ(ScalingUnitIsMetric(nullptr), -1);
  ScalingUnitDetails stranger{};
  stranger.UnitID = 14;  // not in the table
  stranger.Kind = 1;
  EXPECT_EQ(ScalingUnitIsMetric(&stranger), -1);

  char16_t text[32] = u"junk";
  EXPECT_EQ(GetUnitDescription(nullptr, text, 32), 1);
  EXPECT_EQ(std::u16string(text), u"");
  // Puts text back so that the next empty result is known to be written. Only the four characters
  // are copied, without a terminator; the zeros from the array's initializer end the string.
  std::u16string(u"junk").copy(text, 5);
  EXPECT_EQ(GetUnitAbbreviation(&stranger, text, 32), 1);
  EXPECT_EQ(std::u16string(text), u"");
  EXPECT_EQ(GetUnitDescription(Unit(12), text, 32), 1);
  EXPECT_EQ(std::u16string(text), u"meters");
  EXPECT_EQ(GetUnitAbbreviation(Unit(70), text, 32), 1);
  EXPECT_EQ(std::u16string(text), u"%");
  // The capacity counts the terminator: 5 leaves room for the four characters "mtr/". Cutting the
  // text is not reported as a failure.
  EXPECT_EQ(GetUnitDescription(Unit(60), text, 5), 1);
  EXPECT_EQ(std::u16string(text), u"mtr/");
}

TEST(StoredValueTest, ConversionsOfStoredValues) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // DoubleToDBLong multiplies by the factor and rounds halves away from zero, while DBAngleDeg
  // cuts towards zero: 12.3456 degrees is 12345.6 thousandths and is stored as 12345. Values out
  // of range stop at the int32 limits and NaN becomes 0. The decimals agree with log10(factor /
  // 1000) rounded up: feet give log10(304.8) = 2.48, so 3.
  const struct {
    const char* what;
    int32_t got, expected;
  } ints[] = {
      {"DoubleToDBLong(2.5, 1)", DoubleToDBLong(2.5, 1), 3},
      {"DoubleToDBLong(-2.5, 1)", DoubleToDBLong(-2.5, 1), -3},
      {"DoubleToDBLong(1.2345, 1000000)", DoubleToDBLong(1.2345, 1000000), 1234500},
      {"DBAngle(pi/2)", DBAngle(M_PI / 2), 90000},
      {"DBAngle(-pi/2)", DBAngle(-M_PI / 2), -90000},
      {"DBAngleDeg(12.3456)", DBAngleDeg(12.3456), 12345},
      {"DBAngleDeg(-12.3456)", DBAngleDeg(-12.3456), -12345},
      // Doubles from files and the user never make undefined int32 values.
      {"DoubleToDBLong(NaN)", DoubleToDBLong(nan, 1), 0},
      {"DoubleToDBLong(1e300)", DoubleToDBLong(1e300, 1), INT32_MAX},
      {"DoubleToDBLong(-1e300)", DoubleToDBLong(-1e300, 1), INT32_MIN},
      {"DoubleToDBLong(2147483647.4)", DoubleToDBLong(2147483647.4, 1), INT32_MAX},
      {"DBAngle(NaN)", DBAngle(nan), 0},
      {"DBAngle(inf)", DBAngle(inf), INT32_MAX},
      {"DBAngleDeg(-inf)", DBAngleDeg(-inf), INT32_MIN},
      {"DBAngleDeg(3e6)", DBAngleDeg(3e6), INT32_MAX},
      {"decimals metres", DecimalsOfFactor(1000000), 3},
      {"decimals mm", DecimalsOfFactor(1000), 0},
      {"decimals feet", DecimalsOfFactor(304800), 3},
      {"decimals inches", DecimalsOfFactor(25400), 2},
      {"decimals miles", DecimalsOfFactor(1609344000), 7},
      {"decimals km/h", DecimalsOfFactor(1000000000.0 / 3600.0), 3},
      {"decimals cm", DecimalsOfFactor(10000), 1},
      {"decimals of no factor", DecimalsOfFactor(0), 0},
  };
  for (const auto& c : ints) EXPECT_EQ(c.got, c.expected) << c.what;

  // DBLongToDouble divides by the factor and rounds to the decimals of that factor. 1234567 /
  // 1000000 = 1.234567 becomes 1.235 with three decimals, and 2500 / 1000 = 2.5 becomes 3 with
  // none.
  const struct {
    const char* what;
    double got, expected;
  } doubles[] = {
      {"RoundDouble(1.25, 1)", RoundDouble(1.25, 1), 1.3},
      {"RoundDouble(-1.25, 1)", RoundDouble(-1.25, 1), -1.3},
      {"RoundDouble(2.5, 0)", RoundDouble(2.5, 0), 3.0},
      {"DBLongToDouble(1234567, metres)", DBLongToDouble(1234567, 1000000), 1.235},
      {"DBLongToDouble(-1234567, metres)", DBLongToDouble(-1234567, 1000000), -1.235},
      {"DBLongToDouble(2500, mm)", DBLongToDouble(2500, 1000), 3.0},
      {"StdAngleDeg(12345)", StdAngleDeg(12345), 12.345},
      {"StdAngle(90000)", StdAngle(90000), M_PI / 2},
      {"StdValue(3, 2.5)", StdValue(3, 2.5), 7.5},
  };
  for (const auto& c : doubles) EXPECT_DOUBLE_EQ(c.got, c.expected) << c.what;

  // The text has the same number of decimals as the factor calls for and keeps trailing zeros, so
  // 250000 in metres is "0.250".
  const struct {
    int32_t stored;
    double factor;
    const char16_t* expected;
  } texts[] = {{2500000, 1000000, u"2.500"}, {250000, 1000000, u"0.250"},  {-2500000, 1000000, u"-2.500"},
               {0, 1000000, u"0.000"},       {12000000, 1000000, u"12.000"}, {2500, 1000, u"3"},
               {304800, 304800, u"1.000"}};
  for (const auto& c : texts) {
    char16_t text[32];
    DBLongToString(c.stored, c.factor, text, 32);
    EXPECT_EQ(std::u16string(text), c.expected) << c.stored << " / " << c.factor;
  }
  // Four places hold three characters and the terminator, so "2.500" is cut to "2.5".
  char16_t small[4] = u"xyz";
  DBLongToString(2500000, 1000000, small, 4);
  EXPECT_EQ(std::u16string(small), u"2.5");
}

// The number is printed with six decimals whatever the unit, and the abbreviation follows without
// a space. A null unit leaves just the number.
TEST_F(UnitsTest, FormatUnitValuePrintsTheValueAndTheAbbreviation) {
  char16_t text[32] = u"untouched";
  EXPECT_EQ(FormatUnitValue(Unit(12), 2.5, text, 32), 1);
  EXPECT_EQ(std::u16string(text), u"2.500000m");
  EXPECT_EQ(FormatUnitValue(nullptr, 2.5, text, 32), 1);
  EXPECT_EQ(std::u16string(text), u"2.500000");
  // Copies nine characters and no terminator. The string ends at text[9], the place where the nine
  // characters of "2.500000m" ended before.
  std::u16string(u"untouched").copy(text, 10);
  // With a capacity of 2 the buffer is left alone, yet the result is 1. With 6 the number itself
  // is cut to five characters and the abbreviation is lost.
  EXPECT_EQ(FormatUnitValue(Unit(12), 2.5, text, 2), 1);
  EXPECT_EQ(std::u16string(text), u"untouched");
  EXPECT_EQ(FormatUnitValue(Unit(21), 2.5, text, 6), 1);
  EXPECT_EQ(std::u16string(text), u"2.500");
}

// The slot takes a plain function, which cannot capture a local variable, so the test hands over
// its drawing through this pointer. It is valid only while that test runs.
DrawingSettings* feetDrawing = nullptr;
DrawingSettings* FeetDrawingSettings() { return feetDrawing; }

TEST_F(UnitsTest, ScaleToDrawingUnits) {
  // The input is in millimetres, 1000 stored units each: 250 * 1000 / 1000000 = 0.25 metres.
  DrawingSettings metres{};
  metres.DrawingUnits = Unit(12);
  metres.DrawingUnitsPerMasterUnit = 1.0;
  EXPECT_DOUBLE_EQ(ScaleToDrawingUnits(250, &metres), 0.25);
  DrawingSettings feet{};
  feet.DrawingUnits = Unit(21);
  EXPECT_EQ(ScaleToDrawingUnits(250, &feet), 250000.0 / 304800.0);
  DrawingSettings none{};  // no unit: metres; a factor of 0 counts as 1
  EXPECT_DOUBLE_EQ(ScaleToDrawingUnits(250, &none), 0.25);
  // Multiplies the result: 0.8202 feet * 12 = 9.8425.
  feet.DrawingUnitsPerMasterUnit = 12.0;
  EXPECT_DOUBLE_EQ(ScaleToDrawingUnits(250, &feet), 12.0 * 250000.0 / 304800.0);

  // Null settings: the working drawing's, and 0.25 when there are none.
  *SlotCell(Settings, slot::CurrentDrawingSettingsPtr) = nullptr;
  EXPECT_DOUBLE_EQ(ScaleToDrawingUnits(250, nullptr), 0.25);
  feetDrawing = &feet;
  StoreSlot<slot::CurrentDrawingSettingsPtr>(Settings, FeetDrawingSettings);
  EXPECT_DOUBLE_EQ(ScaleToDrawingUnits(250, nullptr), 12.0 * 250000.0 / 304800.0);
}

TEST_F(UnitsTest, ReleaseAndShutDownFreeTheUnitsAndClearTheDefaultsPointers) {
  DrawingSettings& defaults = Settings->DefaultDrawingSettings;
  // These fields point into the list without owning the records, so freeing the list has to clear
  // them all or they would dangle. Which unit a field gets does not matter here, only that it is
  // not null.
  defaults.DrawingUnits = defaults.LibraryUnits = defaults.ReportingUnits = Unit(12);
  defaults.LibraryPercentageUnits = defaults.ReportingPercentageUnits = Unit(70);
  defaults.LibrarySpeedUnits = defaults.ReportingTimeUnits = Unit(30);
  EXPECT_EQ(ReleaseScalingUnits(), 1);
  EXPECT_EQ(Settings->ScalingUnits.Head, nullptr);
  EXPECT_EQ(Settings->ScalingUnits.Tail, nullptr);
  for (ScalingUnitDetails* unit :
       {defaults.DrawingUnits, defaults.LibraryUnits, defaults.LibrarySpeedUnits, defaults.LibraryAngularUnits,
        defaults.LibraryTimeUnits, defaults.LibraryPercentageUnits, defaults.ReportingUnits,
        defaults.ReportingSpeedUnits, defaults.ReportingAngularUnits, defaults.ReportingTimeUnits,
        defaults.ReportingPercentageUnits})
    EXPECT_EQ(unit, nullptr);
  EXPECT_EQ(FindDefaultUnit(1, 1), nullptr);

  // Fills the list again so that ShutDown has records to free.
  BuildScalingUnitList();
  // Kept because the list head is read after ShutDown, when the test no longer relies on Settings.
  GlobalVariables* record = Settings;
  ShutDown();
  EXPECT_EQ(record->ScalingUnits.Head, nullptr);
}

}  // namespace
