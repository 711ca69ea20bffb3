/*
 * Exercises the table engine: building tables from templates, looking values up by interpolation,
 * adding, deleting and sorting rows, and copying tables and equations, singly and in lists. Tests
 * build input with SpeedTable or Plain, reach values through Cell and compare return codes, 1 for
 * done and -1 for refused. A table passed to Keep belongs to the fixture, which releases it in
 * TearDown; records put in a list go with that list instead. The failure tests use hooks that work
 * on namespace-level counters, so a counter must be set before its hook is installed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Tables.h"
#include "clay/CLAY_sChar.h"

using testing_support::EngineTest;

namespace {

constexpr char kTest[] = "TablesTest";
constexpr double kKmh = 1000000000.0 / 3600.0;  // micrometres per second in 1 km/h
// Lookups on the speed table take micrometres per second and answer in micrometres, while its
// cells hold km/h and metres. An expected 50 m is therefore compared as 50000000.
constexpr double kMetre = 1000000.0;
// 2026-12-12 09:05:03 UTC, the fake clock of the test services.
constexpr int32_t kNow = 1797066303;

// Cells lie row after row, TableColumns apart: in a two-column table, row 1, column 1 is element
// 3. The result is a reference into the table, so tests also assign through it, and neither index
// is checked.
double& Cell(TableData* table, int32_t row, int32_t column) {
  return TableCells(table)[row * table->TableColumns + column];
}

std::u16string Label(const TableData* table, int32_t row) { return sCharString(table->RowLabels[row]); }

class TablesTest : public EngineTest {
 protected:
  // The failure hook is cleared first because a failed ASSERT leaves a test early, possibly with
  // the hook still installed. The tables go before the base class tears the engine down.
  void TearDown() override {
    SetAllocationFailureHook(nullptr);
    for (TableData* table : tables_) ReleaseTableData(table);
    EngineTest::TearDown();
  }

  DrawingSettings* settings() { return &Settings->DefaultDrawingSettings; }

  // Takes over the release of the table and passes the pointer through, so it can wrap a creating
  // call. Keep a table once and don't release it in the test, or it would be released twice.
  TableData* Keep(TableData* table) {
    tables_.push_back(table);
    return table;
  }

  // A "Speed To Distance" table with (30 km/h, 40 m) and (50 km/h, 60 m).
  TableData* SpeedTable() {
    TableData* table = nullptr;
    EXPECT_EQ(CreateBaseTableData(12, &table), 1);
    for (uint32_t row = 0; row < 2; ++row) {
      // Adding a row returns a new, longer table and leaves the old one standing. The loop
      // therefore releases the shorter table before moving on, and only the final one is kept.
      TableData* longer = TableDataAddRow(table, row, settings());
      ReleaseTableData(table);
      table = longer;
    }
    Cell(table, 0, 0) = 30;
    Cell(table, 0, 1) = 40;
    Cell(table, 1, 0) = 50;
    Cell(table, 1, 1) = 60;
    return Keep(table);
  }

  // A table without units holding one value per row in column 0 and a
  // label per row.
  TableData* Plain(const std::vector<double>& values, int32_t columns = 2) {
    // Kept at once, so the table is released even if the test stops early. The columns after the
    // first are not filled here; tests that need them write them through Cell.
    TableData* table = Keep(NewTableData(12, columns, static_cast<int32_t>(values.size())));
    for (size_t row = 0; row < values.size(); ++row) {
      Cell(table, static_cast<int32_t>(row), 0) = values[row];
      // Rows beyond the label slots stay without a label, since writing one would run past
      // RowLabels. The label is a single character counted up from '0', giving L0 to L9 for the
      // first ten rows.
      if (row < kTableLabelSlots)
        CopyTosChar(kTest, __LINE__, &table->RowLabels[row], (u"L" + std::u16string(1, u'0' + row)).c_str());
    }
    return table;
  }

  std::vector<TableData*> tables_;
};

TEST_F(TablesTest, BaseTableFromItsTemplate) {
  TableData* table = nullptr;
  ASSERT_EQ(CreateBaseTableData(12, &table), 1);
  Keep(table);
  EXPECT_EQ(table->TableType, 12);
  EXPECT_EQ(table->TableColumns, 2);
  EXPECT_EQ(table->TableRows, 0);
  EXPECT_EQ(sCharString(table->TableName), u"Speed To Distance");
  EXPECT_EQ(sCharString(table->Columns[0].Title), u"Speed");
  EXPECT_EQ(table->Columns[0].UnitID, 30);
  ASSERT_NE(table->Columns[1].Unit, nullptr);
  EXPECT_EQ(table->Columns[1].Unit->UnitID, 12);
  // Type 11 has no base template. The failed call also sets the output pointer to null, which
  // loses nothing here because the fixture already holds the first table.
  EXPECT_EQ(CreateBaseTableData(11, &table), -1);
  EXPECT_EQ(table, nullptr);
}

TEST_F(TablesTest, ExtractsByInterpolation) {
  TableData* table = SpeedTable();
  struct Case {
    double Kmh;
    int32_t Options;
    int32_t Result;
    double Metres;
  };
  // With rows (30, 40) and (50, 60), 40 km/h lies halfway and gives 50 m, and 45 km/h gives 40 +
  // 15/20 * 20 = 55 m. Below the first row there is no answer, but above the last row its value
  // holds, so 70 km/h gives 60 m. In steps mode 45 km/h takes the value of the row below, 40 m.
  const Case cases[] = {{40, 0, 1, 50}, {20, 0, -1, 0}, {70, 0, 1, 60}, {30, 0, 1, 40}, {50, 0, 1, 60},
                        {45, kTableOptionSteps, 1, 40}, {45, kTableOptionLinear, 1, 55}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Kmh);
    // Set anew for each case because a lookup can change it: the check after the loop shows that
    // options of 0 become linear in the table itself.
    table->TableOptions = c.Options;
    double value = -7;
    EXPECT_EQ(ExtractTableDataValue(table, c.Kmh * kKmh, &value), c.Result);
    if (c.Result == 1) {
      EXPECT_NEAR(value, c.Metres * kMetre, 1e-6);
    }
  }
  table->TableOptions = 0;
  double value = 0;
  ASSERT_EQ(ExtractTableDataValue(table, 40 * kKmh, &value), 1);
  EXPECT_EQ(table->TableOptions, kTableOptionLinear);
  EXPECT_EQ(ExtractTableDataValue(table, NAN, &value), -1);
  EXPECT_EQ(ExtractTableDataValue(nullptr, 1, &value), -1);
}

TEST_F(TablesTest, OneRowTable) {
  TableData* table = Plain({10});
  Cell(table, 0, 1) = 3;
  double value = 0;
  EXPECT_EQ(ExtractTableDataValue(table, 10, &value), 1);
  EXPECT_EQ(value, 3);
  EXPECT_EQ(ExtractTableDataValue(table, 9, &value), -1);
  // Cleared so that the 3 left by the first lookup can't pass for the result of the next one.
  value = 0;
  EXPECT_EQ(ExtractTableDataValue(table, 11, &value), 1);
  EXPECT_EQ(value, 3);
  // A table with one column has nothing to read a value from, so the lookup is refused even though
  // x matches its row.
  EXPECT_EQ(ExtractTableDataValue(Plain({1}, 1), 1, &value), -1);
}

TEST_F(TablesTest, LogarithmicInterpolationFollowsTheLogarithmOfX) {
  TableData* table = Plain({1, 100});
  Cell(table, 0, 1) = 0;
  Cell(table, 1, 1) = 10;
  table->TableOptions = kTableOptionLogarithmic;
  double value = 0;
  ASSERT_EQ(ExtractTableDataValue(table, 10, &value), 1);
  EXPECT_NEAR(value, 5, 1e-12);
  ASSERT_EQ(ExtractTableDataValue(table, 99, &value), 1);
  // The fraction of the way is log(99/1) / log(100/1), about 0.998, so the result is about 9.98;
  // linear interpolation would give about 9.90.
  EXPECT_NEAR(value, 10 * std::log(99.0) / std::log(100.0), 1e-12);
  EXPECT_EQ(table->TableOptions, kTableOptionLogarithmic);

  // Between 10 and 1000, 100 lies halfway on the logarithm of x and the
  // square root of 1000 (log10 = 1.5) a quarter of the way.
  TableData* decades = Plain({10, 1000});
  Cell(decades, 0, 1) = 0;
  Cell(decades, 1, 1) = 10;
  decades->TableOptions = kTableOptionLogarithmic;
  ASSERT_EQ(ExtractTableDataValue(decades, 100, &value), 1);
  EXPECT_NEAR(value, 5, 1e-12);
  ASSERT_EQ(ExtractTableDataValue(decades, std::sqrt(1000.0), &value), 1);
  EXPECT_NEAR(value, 2.5, 1e-12);

  // From x0 = 0 there is no logarithm: linear.
  Cell(table, 0, 0) = 0;
  // The lookup must store 0 here, since the variable still holds 2.5 from the one before. At x =
  // 50 the linear path gives 10 * 50/100 = 5.
  ASSERT_EQ(ExtractTableDataValue(table, 0, &value), 1);
  EXPECT_EQ(value, 0);
  ASSERT_EQ(ExtractTableDataValue(table, 50, &value), 1);
  EXPECT_NEAR(value, 5, 1e-12);
}

TEST_F(TablesTest, AddsAndDeletesRows) {
  TableData* two = Plain({1, 2});
  Cell(two, 0, 1) = 10;
  Cell(two, 1, 1) = 20;
  // Inserting at row 0 moves the old rows and their labels down together; the new row has zero
  // cells and no label. The source stays as it was, which lets the next insertion start from two
  // rows again.
  TableData* front = Keep(TableDataAddRow(two, 0, settings()));
  ASSERT_NE(front, nullptr);
  EXPECT_EQ(front->TableRows, 3);
  EXPECT_EQ(Cell(front, 0, 0), 0);
  EXPECT_EQ(Cell(front, 0, 1), 0);
  EXPECT_EQ(front->RowLabels[0], nullptr);
  EXPECT_EQ(Cell(front, 1, 1), 10);
  EXPECT_EQ(Label(front, 1), u"L0");
  EXPECT_EQ(Label(front, 2), u"L1");

  // An index equal to the row count appends. One more, 3 for a table of two rows, is refused, and
  // so are null settings.
  TableData* end = Keep(TableDataAddRow(two, 2, settings()));
  EXPECT_EQ(end->TableRows, 3);
  EXPECT_EQ(Cell(end, 1, 1), 20);
  EXPECT_EQ(Cell(end, 2, 0), 0);
  EXPECT_EQ(end->RowLabels[2], nullptr);
  EXPECT_EQ(TableDataAddRow(two, 3, settings()), nullptr);
  EXPECT_EQ(TableDataAddRow(two, 0, nullptr), nullptr);

  // Unlike adding, deleting works on the table passed in and returns a code, so there is no second
  // table to keep.
  EXPECT_EQ(TableDataDeleteRow(end, 2, settings()), 1);
  EXPECT_EQ(end->TableRows, 2);
  EXPECT_EQ(Cell(end, 1, 1), 20);
  EXPECT_EQ(Label(end, 1), u"L1");

  TableData* three = Plain({1, 2, 3});
  ASSERT_EQ(TableDataDeleteRow(three, 0, settings()), 1);
  EXPECT_EQ(three->TableRows, 2);
  EXPECT_EQ(Cell(three, 0, 0), 2);
  EXPECT_EQ(Cell(three, 1, 0), 3);
  EXPECT_EQ(Label(three, 0), u"L1");
  EXPECT_EQ(Label(three, 1), u"L2");
  // Labels move up with their rows, and the slot left over must become null; otherwise two slots
  // would hold the same label.
  EXPECT_EQ(three->RowLabels[2], nullptr);
  // Row 2 existed before the deletion above, but with two rows left the last valid index is 1.
  EXPECT_EQ(TableDataDeleteRow(three, 2, settings()), -1);
  EXPECT_EQ(TableDataDeleteRow(nullptr, 0, settings()), -1);
}

TEST_F(TablesTest, TheLabelPushedPastTheLastSlotIsFreed) {
  // Inserting in front moves each label one slot on, so L8 ends up at row 9. The row that was last
  // still moves to index 10 with its value 9, since cells are not limited by the label slots.
  TableData* ten = Plain({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  TableData* eleven = Keep(TableDataAddRow(ten, 0, settings()));
  ASSERT_NE(eleven, nullptr);
  EXPECT_EQ(eleven->TableRows, 11);
  EXPECT_EQ(eleven->RowLabels[0], nullptr);
  EXPECT_EQ(Label(eleven, 9), u"L8");
  EXPECT_EQ(Cell(eleven, 10, 0), 9);
}

TEST_F(TablesTest, SortsRowsAndLeavesLabels) {
  // The second column holds ten times the first, which shows that whole rows move and not just the
  // sorted column. Labels stay in their slots: L0 is still on row 0, although the row it began
  // with, 3, is now last.
  TableData* table = Plain({3, 1, 2});
  for (int32_t row = 0; row < 3; ++row) Cell(table, row, 1) = 10 * Cell(table, row, 0);
  ASSERT_EQ(SortTableData(table, 0), 1);
  for (int32_t row = 0; row < 3; ++row) {
    EXPECT_EQ(Cell(table, row, 0), row + 1);
    EXPECT_EQ(Cell(table, row, 1), 10 * (row + 1));
  }
  EXPECT_EQ(Label(table, 0), u"L0");
  EXPECT_EQ(SortTableData(table, 2), -1);

  // NaN can't be ordered by a plain comparison, so the numbers must come out in front of the NaN
  // rows: 1, 2, then the two NaN.
  TableData* odd = Plain({2, NAN, 1, NAN});
  ASSERT_EQ(SortTableData(odd, 0), 1);
  EXPECT_EQ(Cell(odd, 0, 0), 1);
  EXPECT_EQ(Cell(odd, 1, 0), 2);

  // The rows of an equation table are parameters named by their labels. As sorting leaves labels
  // in place, it would put values under the wrong names, so it is refused and the cells stay
  // unchanged.
  TableData* equation = nullptr;
  ASSERT_EQ(CreateEquationTableData(10, &equation), 1);
  Keep(equation);
  const double before = Cell(equation, 0, 1);
  EXPECT_EQ(SortTableData(equation, 1), -1);
  EXPECT_EQ(Cell(equation, 0, 1), before);
  EXPECT_EQ(SortTableData(Plain({}), 0), -1);
}

TEST_F(TablesTest, EnumeratesTemplates) {
  std::vector<int32_t> types;
  // The position is a cursor that the enumerator moves on. A negative value starts at the first
  // listed template, as -1 does here and -3 does for the tables below.
  int32_t position = -1;
  int32_t type = 0;
  sChar* name = nullptr;
  while (EnumerateEquationDataID(&position, &type, &name) == 1) types.push_back(type);
  EXPECT_EQ(types, (std::vector<int32_t>{11, 10, 15, 14}));
  // The call that ends the enumeration leaves the name of the last template in place. One string
  // serves both loops and is given up at the end by copying null into it.
  EXPECT_EQ(sCharString(name), u"Conflict Sight Distance (METRIC)");
  // Position 0 yields an entry of type 0, which the run from -1 doesn't list. The name is
  // optional.
  position = 0;
  ASSERT_EQ(EnumerateEquationDataID(&position, &type, nullptr), 1);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(position, 1);

  types.clear();
  position = -3;
  while (EnumerateTableDataID(&position, &type, &name) == 1) types.push_back(type);
  EXPECT_EQ(types, (std::vector<int32_t>{12, 13}));
  EXPECT_EQ(sCharString(name), u"Inscribed Diameter To Distance");
  CopyTosChar(kTest, __LINE__, &name, nullptr);
}

TEST_F(TablesTest, EquationParameterTable) {
  TableData* table = nullptr;
  ASSERT_EQ(CreateEquationTableData(10, &table), 1);
  Keep(table);
  EXPECT_EQ(table->TableType, 11);
  EXPECT_EQ(table->TableColumns, 3);
  EXPECT_EQ(table->TableRows, 2);
  EXPECT_EQ(sCharString(table->TableName), u"Sight Stopping Distance (METRIC)");
  EXPECT_EQ(Label(table, 0), u"Reaction Time (t)");
  EXPECT_EQ(Label(table, 1), u"Deceleration (a)");
  EXPECT_EQ(Cell(table, 0, 1), 2.5);
  EXPECT_EQ(Cell(table, 1, 1), 3.4);
  // Time and deceleration have different units, so this table carries units per row and a third
  // column for them; equation 3 below has just two columns.
  EXPECT_EQ(table->TableOptions, kTableOptionRowUnits);
  EXPECT_EQ(table->Columns[1].UnitID, 60);
  EXPECT_NE(table->Columns[1].Unit, nullptr);
  EXPECT_EQ(sCharString(table->Columns[0].Title), u"Parameter");
  EXPECT_EQ(sCharString(table->Columns[1].Title), u"Value");
  EXPECT_EQ(sCharString(table->Columns[2].Title), u"Units");
  EXPECT_GE(table->TableID, kNow);

  // Reusing the pointer is fine, as the fixture already holds the first table.
  ASSERT_EQ(CreateEquationTableData(3, &table), 1);
  Keep(table);
  EXPECT_EQ(table->TableColumns, 2);
  EXPECT_EQ(Label(table, 1), u"Offset (c)");
  EXPECT_EQ(CreateEquationTableData(0, &table), -1);
  // Nowhere to put the table is a failure like any other.
  EXPECT_EQ(CreateEquationTableData(10, nullptr), -1);
}

TEST_F(TablesTest, CopiesOfTables) {
  TableData* table = Plain({1, 2});
  table->TableID = 100;
  table->TableOptions = kTableOption1 | kTableOptionLinear;
  // The %1 must come through as plain text in "Copy of Arm %1 widths", not be taken for a
  // placeholder when the prefix is added.
  CopyTosChar(kTest, __LINE__, &table->TableName, u"Arm %1 widths");
  TableData* copy = Keep(CopyTableData(table, nullptr, false));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->TableBasedOnID, 100);
  EXPECT_NE(copy->TableID, 100);
  EXPECT_GE(copy->TableID, kNow);
  EXPECT_EQ(sCharString(copy->TableName), u"Copy of Arm %1 widths");
  // An inexact copy drops kTableOption1 and gains the inexact-copy flag, while the interpolation
  // choice carries over.
  EXPECT_EQ(copy->TableOptions, kTableOptionInexactCopy | kTableOptionLinear);
  EXPECT_EQ(Label(copy, 1), u"L1");
  EXPECT_NE(copy->RowLabels[1], table->RowLabels[1]);

  TableData* again = Keep(CopyTableData(copy, nullptr, false));
  // A copy of a copy refers to the table at the root, 100, and not to the copy it was made from.
  EXPECT_EQ(again->TableBasedOnID, 100);
  TableData* exact = Keep(CopyTableData(table, nullptr, true));
  EXPECT_EQ(exact->TableID, 100);
  EXPECT_EQ(sCharString(exact->TableName), u"Arm %1 widths");
  EXPECT_EQ(CopyTableData(nullptr, nullptr, true), nullptr);
}

TEST_F(TablesTest, CopiesOfEquations) {
  EquationData* sight = NewEquationData(10);
  sight->EquationID = 5;
  sight->ControlID = 9;
  CopyTosChar(kTest, __LINE__, &sight->EquationName, u"Sight");
  ASSERT_EQ(CreateEquationTableData(10, &sight->Table), 1);
  sight->TableID = sight->Table->TableID;

  EquationData* exact = CopyEquationData(sight, nullptr, true);
  ASSERT_NE(exact, nullptr);
  // Copying also writes to the source: its table is renamed to the equation name with the equation
  // id in brackets, while the copy's table carries the template name.
  EXPECT_EQ(sCharString(sight->Table->TableName), u"Sight [5]");
  EXPECT_EQ(sCharString(exact->Table->TableName), u"Sight Stopping Distance (METRIC)");
  EXPECT_EQ(exact->EquationID, 5);
  EXPECT_EQ(exact->ControlID, 9);
  EXPECT_EQ(exact->TableID, sight->TableID);
  EXPECT_NE(exact->Table, sight->Table);

  EquationData* inexact = CopyEquationData(sight, nullptr, false);
  EXPECT_EQ(sCharString(inexact->EquationName), u"Copy of Sight");
  EXPECT_EQ(inexact->BasedOnID, 5);
  EXPECT_NE(inexact->EquationID, 5);
  // The equation stores its table's id next to the table pointer. Since the copied table gets a
  // new id, the stored one has to follow it.
  EXPECT_EQ(inexact->TableID, inexact->Table->TableID);
  EXPECT_NE(inexact->TableID, sight->TableID);

  LinkedList source, copies;
  // From here the list owns these two equations and releases them; the exact copy stays outside it
  // and needs its own release.
  AddToLList(sight, &source);
  AddToLList(inexact, &source);
  EXPECT_EQ(CopyEquationDataList(&copies, &source, nullptr), 1);
  EXPECT_EQ(CountLListElements(&copies), 2);
  ReleaseEquationDataList(&copies, true);
  ReleaseEquationDataList(&source, true);
  ReleaseEquationData(exact, true);
  EXPECT_EQ(copies.Head, nullptr);
}

int32_t tablesToFail = 0;
// The && skips the countdown for other record kinds, so only table allocations count. Starting
// from 3, two succeed and the third fails; later ones succeed again because the counter goes below
// 0.
bool FailTable(int32_t structId, int32_t) { return structId == kStructIdTableData && --tablesToFail == 0; }

TEST_F(TablesTest, AFailedListCopyFreesTheWholeDestination) {
  LinkedList source, destination;
  for (double v : {1.0, 2.0, 3.0}) {
    TableData* table = NewTableData(12, 1, 1);
    Cell(table, 0, 0) = v;
    AddToLList(table, &source);
  }
  // An entry from before the copy: a failure must clear it too, not just the copies already made.
  AddToLList(NewTableData(13, 1, 0), &destination);
  tablesToFail = 3;
  SetAllocationFailureHook(FailTable);
  EXPECT_EQ(CopyTableDataList(&destination, &source, nullptr), -1);
  SetAllocationFailureHook(nullptr);
  EXPECT_EQ(destination.Head, nullptr);
  EXPECT_EQ(destination.Tail, nullptr);
  // The emptied list must be usable again: the same call without the hook fills it with three
  // copies.
  EXPECT_EQ(CopyTableDataList(&destination, &source, nullptr), 1);
  EXPECT_EQ(CountLListElements(&destination), 3);
  EXPECT_EQ(CopyTableDataList(nullptr, &source, nullptr), -1);
  ReleaseTableDataList(&destination);
  ReleaseTableDataList(&source);
}

int32_t equationsToFail = 0;
bool FailEquation(int32_t structId, int32_t) {
  return structId == kStructIdEquationData && --equationsToFail == 0;
}
int32_t tablesReleased = 0;
// Adds 1 for a table record and 0 for another kind, told apart by the struct id in the record's
// header.
void CountReleasedTable(const void* record) { tablesReleased += HeaderOf(record)->StructID == kStructIdTableData; }

// The destination held one equation with its table; the first copy is made
// with its table and the second cannot be: both equations go, each with its
// own table.
TEST_F(TablesTest, AFailedEquationListCopyFreesEveryEquationWithItsTable) {
  LinkedList source, destination;
  for (int32_t type : {10, 11}) {
    EquationData* equation = NewEquationData(type);
    ASSERT_EQ(CreateEquationTableData(type, &equation->Table), 1);
    AddToLList(equation, &source);
  }
  EquationData* held = NewEquationData(3);
  ASSERT_EQ(CreateEquationTableData(3, &held->Table), 1);
  AddToLList(held, &destination);
  // Set after the source and held equations exist, because their allocations would otherwise use
  // up the countdown. The first copy then succeeds and the second fails.
  equationsToFail = 2;
  tablesReleased = 0;
  SetAllocationFailureHook(FailEquation);
  SetReleaseObserverHook(CountReleasedTable);
  EXPECT_EQ(CopyEquationDataList(&destination, &source, nullptr), -1);
  SetReleaseObserverHook(nullptr);
  SetAllocationFailureHook(nullptr);
  // One is the held equation's table and one the first copy's. The two source tables are not among
  // them: the source stays whole and is released below.
  EXPECT_EQ(tablesReleased, 2);
  EXPECT_EQ(destination.Head, nullptr);
  EXPECT_EQ(destination.Tail, nullptr);
  ReleaseEquationDataList(&source, true);
}

TEST_F(TablesTest, NewTablesAreBounded) {
  struct Case {
    int32_t Columns, Rows;
    bool Made;
  };
  // Zero to ten columns are accepted, and zero rows too. The last case needs 10 * 30000000 cells
  // of 8 bytes, 2.4 billion bytes, which is more than a signed 32-bit size can hold.
  const Case cases[] = {{0, 0, true}, {10, 3, true}, {11, 1, false}, {-1, 1, false}, {2, -1, false},
                        {10, 30000000, false}};
  for (const Case& c : cases) {
    TableData* table = NewTableData(12, c.Columns, c.Rows);
    EXPECT_EQ(table != nullptr, c.Made) << c.Columns << " " << c.Rows;
    ReleaseTableData(table);
  }
}

TEST_F(TablesTest, IdsAndTheHighestTableId) {
  DrawingSettings* settings = this->settings();
  int32_t value = 40;
  EXPECT_EQ(TableDataID(settings, 1, &value), 1);
  // Operation 1 raises the highest id and never lowers it, so after 40 and then 30, operation 2
  // reads 40. Operation 3 makes a new id and needs no settings.
  value = 30;
  EXPECT_EQ(TableDataID(settings, 1, &value), 1);
  value = 0;
  EXPECT_EQ(TableDataID(settings, 2, &value), 1);
  EXPECT_EQ(value, 40);
  EXPECT_EQ(TableDataID(nullptr, 1, &value), -1);
  EXPECT_EQ(TableDataID(nullptr, 2, &value), -1);
  EXPECT_EQ(TableDataID(settings, 4, &value), -1);
  ASSERT_EQ(TableDataID(nullptr, 3, &value), 1);
  EXPECT_GE(value, kNow);

  // The clock stands still: ids still differ.
  EquationData* first = NewEquationData(10);
  EquationData* second = NewEquationData(10);
  EXPECT_GT(second->EquationID, first->EquationID);
  // Equation ids continue from the id just made through TableDataID, so ids stay distinct across
  // both uses even within one clock second.
  EXPECT_GT(first->EquationID, value);
  TableData* a = nullptr;
  TableData* b = nullptr;
  CreateEquationTableData(14, &a);
  CreateEquationTableData(14, &b);
  EXPECT_NE(a->TableID, b->TableID);
  ReleaseTableData(a);
  ReleaseTableData(b);
  ReleaseEquationData(first, false);
  ReleaseEquationData(second, false);
}

}  // namespace
