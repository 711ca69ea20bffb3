// Data tables and equations: built from templates, copied, edited, sorted,
// freed, and read with interpolation.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Tables.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_Units.h"
#include "clay/CLAY_sChar.h"
#include "platform/clock.h"
#include "platform/lock.h"

namespace {

constexpr char kSource[] = "..\\clay\\CLAY_TABLES";
constexpr int32_t kCopyOfMessage = 10457;  // "Copy of %1"
// Capacity in char16_t units. The buffers of this size are passed to GetQZCoreString with sizeof,
// so the call receives 4096, a byte count, and not 2048.
constexpr int32_t kTextChars = 2048;

// A positive TitleMessage wins over the literal Title, and a column with neither ends the column
// list. UnitKind is tested only for being above zero, as the switch that lets CreateBaseTableData
// look up UnitID; the equation builder ignores both unit fields.
struct ColumnTemplate {
  int32_t TitleMessage;
  const char16_t* Title;
  int32_t UnitKind;
  int32_t UnitID;
};

// Entries of Columns that an initializer leaves out are zeroed, and the first such entry marks the
// end of the columns. A gap in the middle would therefore cut off the columns after it.
struct BaseTableTemplate {
  int32_t Type;
  bool Offered;
  int32_t NameMessage;
  const char16_t* Name;
  ColumnTemplate Columns[kTableMaxColumns];
};

struct EquationTypeRow {
  int32_t Type;
  int32_t NameMessage;
  bool Offered;
};

// One row of an equation table. Symbol is appended to the label in parentheses, Value goes into
// column 1, and a UnitID of 0 means the row has no unit.
struct ParameterTemplate {
  int32_t LabelMessage;
  const char16_t* Label;
  const char16_t* Symbol;
  double Value;
  int32_t UnitID;
};

struct EquationTemplate {
  int32_t Type;
  bool Offered;
  ColumnTemplate Columns[kTableMaxColumns];
  ParameterTemplate Rows[kTableLabelSlots];
};

// clang-format off
const BaseTableTemplate kBaseTables[] = {
    {12, true, 11398, nullptr, {{10464, nullptr, kUnitSpeed, 30}, {10459, nullptr, kUnitLength, 12}}},
    {13, true, 11411, nullptr, {{10176, nullptr, kUnitLength, 12}, {10459, nullptr, kUnitLength, 12}}},
};

// Supplies the names of equation tables and the list that EnumerateEquationDataID walks.
// CreateEquationTableData takes a name from here without looking at Offered, so type 3 can be
// built although its flag here is false. The offered rows must stay together at the end, because
// the enumeration tests Offered only when it starts from a negative position.
const EquationTypeRow kEquationTypes[] = {
    {0, 11399, false}, {1, 11400, false}, {2, 11401, false}, {3, 11402, false},
    {11, 11403, true}, {10, 11404, true}, {15, 11413, true}, {14, 11414, true},
};

constexpr ColumnTemplate kParameter = {11405, nullptr, 0, 0};
constexpr ColumnTemplate kValue = {11406, nullptr, 0, 0};
constexpr ColumnTemplate kUnits = {10669, nullptr, 0, 0};

// The columns and starting rows of each equation table. Type 11, for example, yields three columns
// and two rows, with 2.5 and 11.2 in the value column.
const EquationTemplate kEquations[] = {
    {3, true, {kParameter, kValue}, {{11407, nullptr, u"m", 1.0, 0}, {11408, nullptr, u"c", 0.0, 0}}},
    {11, true, {kParameter, kValue, kUnits}, {{11409, nullptr, u"t", 2.5, 50}, {11410, nullptr, u"a", 11.2, 61}}},
    {10, true, {kParameter, kValue, kUnits}, {{11409, nullptr, u"t", 2.5, 50}, {11410, nullptr, u"a", 3.4, 60}}},
    {15, true, {kParameter, kValue, kUnits}, {{11415, nullptr, u"t", 6.5, 50}}},
    {14, true, {kParameter, kValue, kUnits}, {{11415, nullptr, u"t", 6.5, 50}}},
};
// clang-format on

template <typename T, size_t N>
constexpr int32_t Count(const T (&)[N]) {
  return static_cast<int32_t>(N);
}

// A message number above zero takes precedence over the literal. With neither, the result is an
// empty string, which StoreText does not count as a failure.
std::u16string TemplateText(int32_t message, const char16_t* literal) {
  if (message > 0) {
    char16_t text[kTextChars];
    GetQZCoreString(message, text, sizeof text, nullptr, nullptr, nullptr, nullptr);
    return text;
  }
  return literal ? literal : u"";
}

bool ColumnPresent(const ColumnTemplate& column) { return column.TitleMessage > 0 || (column.Title && column.Title[0]); }
bool RowPresent(const ParameterTemplate& row) { return row.LabelMessage > 0 || (row.Label && row.Label[0]); }

// Copies a text into a string; false when a non-empty text could not be
// stored.
bool StoreText(sChar** string, const std::u16string& text) {
  CopyTosChar(kSource, __LINE__, string, text.c_str());
  return text.empty() || *string;
}

bool CopyString(sChar** destination, const sChar* source) { return StoreText(destination, sCharString(source)); }

// Days from 1970-01-01 to a civil date.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  // Years are counted from March, so that a leap day falls at the end of its year; January and
  // February belong to the year before. For 1970-01-01 the year becomes 1969, the era 4, the year
  // of era 369 and the day of year 306, which gives 584388 + 135080 - 719468 = 0.
  year -= month <= 2;
  // Division truncates toward zero, so negative years are shifted first to round down: year -1
  // gives -400 / 400 = era -1, which keeps yearOfEra within 0 to 399.
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  // With March as month 0, (153 * m + 2) / 5 gives the days before month m: 0 for March, 31 for
  // April, 61 for May.
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

int64_t SecondsSince1970() {
  const platform::SystemTime now = platform::UtcNow();
  return DaysFromCivil(now.Year, now.Month, now.Day) * 86400 + now.Hour * 3600 + now.Minute * 60 + now.Second;
}

platform::CriticalSection idSection;
platform::CriticalSection sortSection;

// A table like `table` with `rows` rows: options, columns, labels and the
// cells of the rows both have; the name and ids as an exact or an inexact
// copy. Null when anything cannot be made.
TableData* CopyTableDataSized(const TableData* table, int32_t rows, bool exact) {
  // The new table gets its own block and its own strings, so either table can be released without
  // touching the other. Cells of rows beyond those of the source are not written here;
  // TableDataAddRow fills its new row itself.
  TableData* copy = NewTableData(table->TableType, table->TableColumns, rows);
  if (!copy) return nullptr;
  // Once one string fails, the && chains skip the remaining string copies, while plain fields are
  // still copied. The half-made table is released at the end in one place.
  bool complete = true;
  copy->TableOptions = table->TableOptions;
  for (int32_t c = 0; c < kTableMaxColumns; ++c) {
    const TableColumnDetails& from = table->Columns[c];
    TableColumnDetails& to = copy->Columns[c];
    complete = complete && CopyString(&to.Title, from.Title);
    to.Align = from.Align;
    to.Width = from.Width;
    to.DataType = from.DataType;
    to.UnitID = from.UnitID;
    // The unit is shared by pointer. ReleaseTableData frees the column titles but leaves Unit
    // alone, so the table does not own it.
    to.Unit = from.Unit;
  }
  for (int32_t r = 0; r < kTableLabelSlots; ++r) complete = complete && CopyString(&copy->RowLabels[r], table->RowLabels[r]);
  const int32_t shared = std::min(rows, table->TableRows);
  if (shared > 0 && table->TableColumns > 0)
    std::memcpy(TableCells(copy), TableCells(table),
                static_cast<size_t>(shared) * static_cast<size_t>(table->TableColumns) * sizeof(double));
  if (exact) {
    complete = complete && CopyString(&copy->TableName, table->TableName);
    copy->TableID = table->TableID;
    copy->TableBasedOnID = table->TableBasedOnID;
  } else {
    char16_t name[kTextChars];
    const std::u16string old = sCharString(table->TableName);
    GetQZCoreString(kCopyOfMessage, name, sizeof name, old.c_str(), nullptr, nullptr, nullptr);
    complete = complete && StoreText(&copy->TableName, name);
    // Keeps the first ancestor through a chain of copies: a copy of table 7, which is based on
    // nothing, gets 7, and a copy of that copy gets 7 again.
    copy->TableBasedOnID = table->TableBasedOnID > 0 ? table->TableBasedOnID : table->TableID;
    copy->TableID = NextTableDataID();
    copy->TableOptions = (copy->TableOptions & ~kTableOption1) | kTableOptionInexactCopy;
  }
  if (complete) return copy;
  ReleaseTableData(copy);
  return nullptr;
}

void FreeLabel(TableData* table, int32_t slot) { CopyTosChar(kSource, __LINE__, &table->RowLabels[slot], nullptr); }

// Orders NaN after every number, so that the sort always has a strict order.
bool Before(double a, double b) {
  // Two NaNs compare false both ways and so count as equal. Without this rule NaN would break the
  // strict ordering that std::sort requires, and its behaviour would be undefined.
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a < b;
}

}  // namespace

// The cells follow the TableData struct directly in the same block, row by row, as NewTableData
// sizes it. The size of the struct must therefore remain a multiple of the alignment of double.
double* TableCells(TableData* table) {
  return reinterpret_cast<double*>(reinterpret_cast<char*>(table) + sizeof(TableData));
}
const double* TableCells(const TableData* table) {
  return reinterpret_cast<const double*>(reinterpret_cast<const char*>(table) + sizeof(TableData));
}

// Returns the stored number multiplied by the factor of the column's unit, or unchanged when the
// column has none. With three columns, row 2 and column 1 read cell 2 * 3 + 1 = 7. A position
// outside the table reads 0.0, which a caller cannot tell from a stored zero.
double TableCellValue(const TableData* table, int32_t row, int32_t column) {
  if (!table || row < 0 || row >= table->TableRows || column < 0 || column >= table->TableColumns) return 0.0;
  const double stored = TableCells(table)[static_cast<size_t>(row) * table->TableColumns + column];
  const ScalingUnitDetails* unit = column < kTableMaxColumns ? table->Columns[column].Unit : nullptr;
  return unit ? stored * unit->Factor : stored;
}

int32_t NextTableDataID() {
  static int64_t last = 0;
  platform::ScopedLock lock(idSection);
  // Ids are the current second, pushed up by one where needed: three calls within second
  // 1700000000 give 1700000000, 1700000001 and 1700000002. Taking the larger value also keeps ids
  // rising when the clock is set back. The lock covers the read and the update of last together.
  int64_t next = std::max(SecondsSince1970(), last + 1);
  next = std::min<int64_t>(next, INT32_MAX);
  last = next;
  return static_cast<int32_t>(next);
}

// Operation 1 raises the settings' highest table id to the value if that is larger, 2 reads it
// back, and 3 draws a fresh id. Operation 3 works without settings and does not update the highest
// id.
int32_t TableDataID(DrawingSettings* settings, int32_t operation, int32_t* value) {
  if (!value) return -1;
  switch (operation) {
    case 1:
      if (!settings) return -1;
      settings->HighestTableID = std::max(settings->HighestTableID, *value);
      return 1;
    case 2:
      if (!settings) return -1;
      *value = settings->HighestTableID;
      return 1;
    case 3:
      *value = NextTableDataID();
      return 1;
    default:
      return -1;
  }
}

TableData* NewTableData(int32_t type, int32_t columns, int32_t rows) {
  if (columns < 0 || columns > kTableMaxColumns || rows < 0) return nullptr;
  // Computed in 64 bits because rows times columns times 8 can exceed 32 bits, while
  // AllocateMemory is given an int32_t size. Zero rows or columns are allowed and leave just the
  // struct.
  const int64_t bytes = static_cast<int64_t>(sizeof(TableData)) +
                        static_cast<int64_t>(rows) * columns * static_cast<int64_t>(sizeof(double));
  if (bytes > INT32_MAX - 8) return nullptr;
  auto* table = static_cast<TableData*>(AllocateMemory(kStructIdTableData, static_cast<int32_t>(bytes), kSource, __LINE__));
  if (!table) return nullptr;
  table->TableType = type;
  table->TableColumns = columns;
  table->TableRows = rows;
  return table;
}

TableData* CopyTableData(const TableData* table, DrawingSettings*, bool exact) {
  if (!table) return nullptr;
  return CopyTableDataSized(table, table->TableRows, exact);
}

// Frees the strings first, since their pointers live in the block, then unlinks the table from its
// list and gives the block back. The pointer is dead afterwards.
int32_t ReleaseTableData(TableData* table) {
  if (!table) return 1;
  CopyTosChar(kSource, __LINE__, &table->TableName, nullptr);
  for (TableColumnDetails& column : table->Columns) CopyTosChar(kSource, __LINE__, &column.Title, nullptr);
  for (int32_t slot = 0; slot < kTableLabelSlots; ++slot) FreeLabel(table, slot);
  RemoveFromList(table);
  ReleaseMemory(table, kSource, __LINE__);
  return 1;
}

int32_t ReleaseTableDataList(LinkedList* list) {
  if (!list) return 1;
  for (void* table = list->Head; table;) {
    // The link sits in the record's own header, so it has to be read before the release frees it.
    void* next = HeaderOf(table)->Next;
    ReleaseTableData(static_cast<TableData*>(table));
    table = next;
  }
  *list = LinkedList();
  return 1;
}

// Appends exact copies, ids included, in source order. If one copy fails, the whole destination
// list is released, along with anything it held before the call.
int32_t CopyTableDataList(LinkedList* destination, const LinkedList* source, DrawingSettings* settings) {
  if (!destination || !source) return -1;
  for (void* table = source->Head; table; table = HeaderOf(table)->Next) {
    TableData* copy = CopyTableData(static_cast<const TableData*>(table), settings, true);
    if (!copy) {
      ReleaseTableDataList(destination);
      return -1;
    }
    AddToLList(copy, destination);
  }
  return 1;
}

// Returns a new table and leaves the given one as it was; the caller then has both to release. A
// row equal to the row count appends. Inserting at 1 in a table of three rows moves old rows 1 and
// 2 to 2 and 3 and leaves row 1 zeroed.
TableData* TableDataAddRow(const TableData* table, uint32_t row, DrawingSettings* settings) {
  if (!table || !settings) return nullptr;
  const int32_t rows = table->TableRows;
  if (row > static_cast<uint32_t>(rows) || rows == INT32_MAX) return nullptr;
  const int32_t at = static_cast<int32_t>(row);
  TableData* added = CopyTableDataSized(table, rows + 1, true);
  if (!added) return nullptr;
  const size_t columns = static_cast<size_t>(added->TableColumns);
  double* cells = TableCells(added);
  if (at < rows) {
    std::memmove(cells + (at + 1) * columns, cells + at * columns, (rows - at) * columns * sizeof(double));
    if (at < kTableLabelSlots) {
      // The last slot's label has nowhere to go.
      FreeLabel(added, kTableLabelSlots - 1);
      // Pointers move, not texts, and they move from the top down so that none is overwritten
      // before it has been passed on. The slot at the new row must then be cleared, or two slots
      // would own one string and it would be freed twice.
      for (int32_t slot = kTableLabelSlots - 1; slot > at; --slot) added->RowLabels[slot] = added->RowLabels[slot - 1];
      added->RowLabels[at] = nullptr;
    }
  } else if (at < kTableLabelSlots) {
    // All label slots were copied, even those past the last row, so a leftover label could
    // otherwise attach itself to the appended row.
    FreeLabel(added, at);
  }
  // Needed after an insert too: memmove leaves the old values of the shifted row in place.
  std::fill(cells + at * columns, cells + (at + 1) * columns, 0.0);
  return added;
}

// Works in place, unlike TableDataAddRow: the block keeps its size and just the row count drops.
// The clamp to zero stops a negative row count from turning into a huge unsigned limit.
int32_t TableDataDeleteRow(TableData* table, uint32_t row, DrawingSettings*) {
  if (!table || row >= static_cast<uint32_t>(std::max(table->TableRows, 0)) || table->TableColumns <= 0) return -1;
  const int32_t at = static_cast<int32_t>(row);
  const size_t columns = static_cast<size_t>(table->TableColumns);
  double* cells = TableCells(table);
  // The ranges overlap, hence memmove. Deleting row 1 of 4 moves two rows up; deleting the last
  // row moves nothing.
  std::memmove(cells + at * columns, cells + (at + 1) * columns, (table->TableRows - at - 1) * columns * sizeof(double));
  --table->TableRows;
  if (at < kTableLabelSlots) {
    FreeLabel(table, at);
    for (int32_t slot = at; slot < kTableLabelSlots - 1; ++slot) table->RowLabels[slot] = table->RowLabels[slot + 1];
    // The string of the last slot now belongs to the slot before it, so this pointer is dropped
    // without freeing.
    table->RowLabels[kTableLabelSlots - 1] = nullptr;
  }
  return 1;
}

int32_t SortTableData(TableData* table, uint32_t column) {
  if (!table || table->TableType == kTableTypeEquation || table->TableRows <= 0 || table->TableColumns <= 0 ||
      column >= static_cast<uint32_t>(table->TableColumns))
    return -1;
  // One lock for all tables: it makes sorts wait for each other, but does not hold off other
  // functions that change the same table.
  platform::ScopedLock lock(sortSection);
  TableData* copy = CopyTableData(table, nullptr, true);
  if (!copy) return -1;
  const size_t rows = static_cast<size_t>(table->TableRows);
  const size_t columns = static_cast<size_t>(table->TableColumns);
  std::vector<size_t> order;
  try {
    order.resize(rows);
  } catch (const std::bad_alloc&) {
    ReleaseTableData(copy);
    return -1;
  }
  // Row numbers are sorted instead of rows, then whole rows are written back from the copy. Keys
  // 3, 1, 2 give the order 1, 2, 0. The stored numbers are compared without their unit factor, and
  // rows with equal keys may end up in either order.
  for (size_t i = 0; i < rows; ++i) order[i] = i;
  const double* sorted = TableCells(copy);
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return Before(sorted[a * columns + column], sorted[b * columns + column]); });
  double* cells = TableCells(table);
  for (size_t i = 0; i < rows; ++i)
    std::memcpy(cells + i * columns, sorted + order[i] * columns, columns * sizeof(double));
  ReleaseTableData(copy);
  return 1;
}

// Looks x up in column 0 and returns the value from column 1, both with their units applied. It
// expects column 0 in ascending order. An x below the first key fails, while one above the last
// key gets the last value.
int32_t ExtractTableDataValue(TableData* table, double x, double* value) {
  if (!table || !value || table->TableRows <= 0 || table->TableColumns < 2) return -1;
  const int32_t last = table->TableRows - 1;
  if (x < TableCellValue(table, 0, 0)) return -1;
  if (x > TableCellValue(table, last, 0)) {
    *value = TableCellValue(table, last, 1);
    return 1;
  }
  int32_t r = -1;
  // Keeps the last row whose key is not above x, so among equal keys the later row wins: with keys
  // 1, 2, 2, 5 and x = 2, r is 2.
  for (int32_t row = 0; row <= last; ++row)
    if (TableCellValue(table, row, 0) <= x) r = row;
  if (r < 0) return -1;  // x is not a number
  if (r == last || (table->TableOptions & kTableOptionSteps)) {
    *value = TableCellValue(table, r, 1);
    return 1;
  }
  // A table without an interpolation mode is set to linear, and the choice stays in the table.
  // This is why the table cannot be const here.
  if (!(table->TableOptions & (kTableOptionLinear | kTableOptionLogarithmic | kTableOptionSteps)))
    table->TableOptions |= kTableOptionLinear;
  const double x0 = TableCellValue(table, r, 0);
  const double y0 = TableCellValue(table, r, 1);
  const double x1 = TableCellValue(table, r + 1, 0);
  const double y1 = TableCellValue(table, r + 1, 1);
  // Every row after r lies above x, so x1 > x >= x0.
  double t = (x - x0) / (x1 - x0);
  // The logarithm applies to x alone, and y stays linear in t. Between keys 1 and 100, x = 10
  // gives t = 0.5, where the linear formula gives about 0.09. The linear option wins if both are
  // set, and a key x0 of zero or less keeps the linear t because it has no logarithm.
  if (!(table->TableOptions & kTableOptionLinear) && (table->TableOptions & kTableOptionLogarithmic) && x0 > 0)
    t = (std::log(x) - std::log(x0)) / (std::log(x1) - std::log(x0));
  *value = y0 + (y1 - y0) * t;
  return 1;
}

// Builds a table with named columns and no rows; rows come later through TableDataAddRow. On
// failure the output pointer is null. No TableID is assigned here.
int32_t CreateBaseTableData(int32_t type, TableData** table) {
  if (!table) return -1;
  *table = nullptr;
  const BaseTableTemplate* found = nullptr;
  for (const BaseTableTemplate& entry : kBaseTables)
    if (entry.Offered && entry.Type == type) found = &entry;
  if (!found) return -1;
  int32_t columns = 0;
  while (columns < kTableMaxColumns && ColumnPresent(found->Columns[columns])) ++columns;
  if (columns == 0) return -1;
  TableData* made = NewTableData(type, columns, 0);
  if (!made) return -1;
  bool complete = StoreText(&made->TableName, TemplateText(found->NameMessage, found->Name));
  for (int32_t c = 0; c < columns; ++c) {
    const ColumnTemplate& column = found->Columns[c];
    complete = complete && StoreText(&made->Columns[c].Title, TemplateText(column.TitleMessage, column.Title));
    ScalingUnitDetails* unit = nullptr;
    // A unit that cannot be found is not an error: the column then has none, and TableCellValue
    // returns its numbers unscaled.
    if (column.UnitKind > 0 && FindScalingUnitFromID(column.UnitID, &unit) == 1) {
      made->Columns[c].UnitID = column.UnitID;
      made->Columns[c].Unit = unit;
    }
  }
  if (!complete) {
    ReleaseTableData(made);
    return -1;
  }
  *table = made;
  return 1;
}

// The position is the index to resume from. Starting at 0, the calls report type 12, then type 13,
// then return -1 and leave the position at 2.
int32_t EnumerateTableDataID(int32_t* position, int32_t* type, sChar** name) {
  if (!position) return -1;
  int32_t at = std::max(*position, 0);
  while (at < Count(kBaseTables) && !kBaseTables[at].Offered) ++at;
  if (at >= Count(kBaseTables)) return -1;
  if (type) *type = kBaseTables[at].Type;
  if (name) StoreText(name, TemplateText(kBaseTables[at].NameMessage, kBaseTables[at].Name));
  *position = at + 1;
  return 1;
}

EquationData* NewEquationData(int32_t type) {
  auto* equation = AllocateRecord<EquationData>(kStructIdEquationData, kSource, __LINE__);
  if (!equation) return nullptr;
  equation->EquationID = NextTableDataID();
  equation->EquationType = type;
  return equation;
}

int32_t CreateEquationTableData(int32_t type, TableData** table) {
  if (!table) return -1;
  *table = nullptr;
  const EquationTemplate* found = nullptr;
  for (const EquationTemplate& entry : kEquations)
    if (entry.Offered && entry.Type == type) found = &entry;
  if (!found) return -1;
  int32_t columns = 0;
  while (columns < kTableMaxColumns && ColumnPresent(found->Columns[columns])) ++columns;
  int32_t rows = 0;
  while (rows < kTableLabelSlots && RowPresent(found->Rows[rows])) ++rows;
  if (columns == 0 || rows == 0) return -1;
  TableData* made = NewTableData(kTableTypeEquation, columns, rows);
  if (!made) return -1;
  bool complete = true;
  for (const EquationTypeRow& equation : kEquationTypes)
    if (equation.Type == type) complete = StoreText(&made->TableName, TemplateText(equation.NameMessage, nullptr));
  made->TableID = NextTableDataID();
  for (int32_t c = 0; c < columns; ++c) {
    const ColumnTemplate& column = found->Columns[c];
    complete = complete && StoreText(&made->Columns[c].Title, TemplateText(column.TitleMessage, column.Title));
  }
  for (int32_t r = 0; r < rows; ++r) {
    const ParameterTemplate& parameter = found->Rows[r];
    std::u16string label = TemplateText(parameter.LabelMessage, parameter.Label);
    // The symbol becomes part of the label text, as in a label followed by " (t)".
    if (parameter.Symbol && parameter.Symbol[0]) label += u" (" + std::u16string(parameter.Symbol) + u")";
    complete = complete && StoreText(&made->RowLabels[r], label);
    // Column 0 is left unwritten because the parameter's name is held in RowLabels.
    if (columns > 1) TableCells(made)[static_cast<size_t>(r) * columns + 1] = parameter.Value;
    // Equation tables carry a unit per row, kept in the column entry of the
    // row's index.
    ScalingUnitDetails* unit = nullptr;
    made->Columns[r].UnitID = parameter.UnitID;
    made->Columns[r].Unit =
        parameter.UnitID > 0 && FindScalingUnitFromID(parameter.UnitID, &unit) == 1 ? unit : nullptr;
  }
  // Marks that the units in Columns are indexed by row, since nothing else in the table tells the
  // two layouts apart.
  made->TableOptions |= kTableOptionRowUnits;
  if (!complete) {
    ReleaseTableData(made);
    return -1;
  }
  *table = made;
  return 1;
}

int32_t EnumerateEquationDataID(int32_t* position, int32_t* type, sChar** name) {
  if (!position) return -1;
  int32_t at = *position;
  if (at < 0) {
    at = 0;
    while (at < Count(kEquationTypes) && !kEquationTypes[at].Offered) ++at;
  }
  if (at >= Count(kEquationTypes)) return -1;
  if (type) *type = kEquationTypes[at].Type;
  if (name) StoreText(name, TemplateText(kEquationTypes[at].NameMessage, nullptr));
  *position = at + 1;
  return 1;
}

// With withTable false the table survives and just the equation's pointer to it is dropped, so the
// caller must already hold that table elsewhere.
int32_t ReleaseEquationData(EquationData* equation, bool withTable) {
  if (!equation) return 1;
  CopyTosChar(kSource, __LINE__, &equation->EquationName, nullptr);
  if (withTable) ReleaseTableData(equation->Table);
  equation->Table = nullptr;
  RemoveFromList(equation);
  ReleaseMemory(equation, kSource, __LINE__);
  return 1;
}

int32_t ReleaseEquationDataList(LinkedList* list, bool withTables) {
  if (!list) return 1;
  for (void* equation = list->Head; equation;) {
    void* next = HeaderOf(equation)->Next;
    ReleaseEquationData(static_cast<EquationData*>(equation), withTables);
    equation = next;
  }
  *list = LinkedList();
  return 1;
}

EquationData* CopyEquationData(const EquationData* equation, DrawingSettings* settings, bool exact) {
  if (!equation) return nullptr;
  EquationData* copy = NewEquationData(equation->EquationType);
  if (!copy) return nullptr;
  copy->ControlID = equation->ControlID;
  copy->Unnamed = equation->Unnamed;
  bool complete = true;
  if (equation->Table) {
    // The table is copied before the source's table is renamed below, so the copy takes the
    // earlier name. For an equation with id 42, the source's table name then ends in " [42]".
    copy->Table = CopyTableData(equation->Table, settings, exact);
    complete = copy->Table != nullptr;
    if (complete) {
      copy->TableID = copy->Table->TableID;
      // The source's own table is named after its equation. The name is a
      // text of the data: it enters the name as text, never as a format.
      const std::u16string renamed =
          sCharString(equation->EquationName) + u" [" + DecimalText(equation->EquationID) + u"]";
      StoreText(&equation->Table->TableName, renamed);
    }
  }
  if (exact) {
    // Replaces the fresh id that NewEquationData drew. An inexact copy keeps the fresh one and
    // records the first ancestor in BasedOnID, as table copies do.
    copy->EquationID = equation->EquationID;
    copy->BasedOnID = equation->BasedOnID;
    complete = complete && CopyString(&copy->EquationName, equation->EquationName);
  } else {
    char16_t name[kTextChars];
    const std::u16string old = sCharString(equation->EquationName);
    GetQZCoreString(kCopyOfMessage, name, sizeof name, old.c_str(), nullptr, nullptr, nullptr);
    complete = complete && StoreText(&copy->EquationName, name);
    copy->BasedOnID = equation->BasedOnID > 0 ? equation->BasedOnID : equation->EquationID;
  }
  if (complete) return copy;
  // The copied table belongs to the failed copy alone, so it is released with it.
  ReleaseEquationData(copy, true);
  return nullptr;
}

// Each equation brings its own table copy, so a failure releases the destination list with its
// tables, entries from before the call included.
int32_t CopyEquationDataList(LinkedList* destination, const LinkedList* source, DrawingSettings* settings) {
  if (!destination || !source) return -1;
  for (void* equation = source->Head; equation; equation = HeaderOf(equation)->Next) {
    EquationData* copy = CopyEquationData(static_cast<const EquationData*>(equation), settings, true);
    if (!copy) {
      ReleaseEquationDataList(destination, true);
      return -1;
    }
    AddToLList(copy, destination);
  }
  return 1;
}
