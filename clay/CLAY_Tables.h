#pragma once
// Data tables and equations of the design standards: TableData, a record of
// up to ten typed columns with a row-major block of doubles, and
// EquationData, an equation of a built-in type whose parameters live in a
// TableData. The slot services (NewTableData ... SortTableData) are declared
// in Slots.h.
#include <cstdint>

#include "Slots.h"

constexpr int32_t kStructIdTableData = 127;
constexpr int32_t kStructIdEquationData = 128;
constexpr int32_t kTableMaxColumns = 10;
constexpr int32_t kTableLabelSlots = 10;

// Table types.
constexpr int32_t kTableTypeEquation = 11;

// Table options.
constexpr int32_t kTableOption1 = 0x01;
constexpr int32_t kTableOptionInexactCopy = 0x02;
constexpr int32_t kTableOptionRowUnits = 0x08;
constexpr int32_t kTableOptionLinear = 0x10;
constexpr int32_t kTableOptionLogarithmic = 0x20;
constexpr int32_t kTableOptionSteps = 0x40;

struct TableColumnDetails {
  sChar* Title;
  int32_t Align;
  int32_t Width;  // micrometres
  int32_t DataType;
  int32_t UnitID;
  ScalingUnitDetails* Unit;  // not filed
};

// The cells follow the record in the same allocation (TableCells).
struct TableData {  // struct id 127
  StructHeader Header;
  int32_t TableType;
  int32_t TableOptions;
  int32_t TableID;  // seconds since 1970 when made or copied
  int32_t TableBasedOnID;
  sChar* TableName;
  int32_t TableColumns;
  int32_t TableRows;
  TableColumnDetails Columns[kTableMaxColumns];
  sChar* RowLabels[kTableLabelSlots];  // rows from the eleventh on have none
};

struct EquationData {  // struct id 128
  StructHeader Header;
  int32_t EquationID;  // seconds since 1970 when made
  int32_t EquationType;
  sChar* EquationName;
  int32_t ControlID;
  int32_t BasedOnID;
  int32_t Unnamed;  // copied, not filed
  int32_t TableID;  // of its parameter table, 0 without one
  TableData* Table;  // owned
};

// The stored cells of a table, row-major (row x TableColumns + column).
double* TableCells(TableData* table);
const double* TableCells(const TableData* table);

// A cell in internal units (the stored value times its column's unit factor);
// 0 outside the table.
double TableCellValue(const TableData* table, int32_t row, int32_t column);

// The next table or equation id: the current time in seconds since 1970, but
// always above the last id handed out in this process.
int32_t NextTableDataID();
