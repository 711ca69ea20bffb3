#pragma once
// Warning symbols: the marks a core object keeps in the WarningSymbols list of
// its host data for each problem found on it (a failed design check, a
// grounded vehicle, a linked object that changed). The record is WarningSymbol
// (struct id 123, dwg/DWG_Drawing.h); the slot services (AddWarningSymbol,
// FindWarningSymbol, DrawWarningSymbols, FixupWarningSymbolPosition ...) are
// declared in Slots.h.
//
// What each warning type and each design-check test means is told by tables
// of the object kinds that raise them, in the row formats below; a kind that
// gives no type table gets the built-in one.
#include <cstdint>

#include "StructHeader.h"
#include "sPoint.h"

struct CorvaldCadEntity;
struct DoFuncData;
struct EntityAttribDetails;
struct HostInterfaceData;
struct ScalingUnitDetails;
struct WarningSymbol;

// The arguments of AddWarningSymbolData. Location is required; each value is
// given as a double or as an int32 (or not at all).
struct WarningSymbolData {
  int16_t Type;
  int16_t TestID;
  int16_t CustomID1;
  int16_t CustomID2;
  const char16_t* EntityName;
  const char16_t* EntitySubName1;
  const char16_t* EntitySubName2;
  const double* ActualDouble;
  const int32_t* ActualInt;
  const double* TestDouble;
  const int32_t* TestInt;
  const sPoint* Location;
  const sPoint* Associate;
  HostInterfaceData* HostData;     // the object's, for its units; optional
  const ScalingUnitDetails* Unit;  // the unit of the values; optional
  WarningSymbol** Result;          // receives the new symbol; optional
};

// A row of a type table; a negative Type ends the table.
struct WarningSymbolTypeMap {
  int16_t Type;
  int32_t ShortTextMessage;  // used when positive
  int32_t DetailMessage;     // used when positive
  int16_t StyleOverride;     // draws the symbol of another type when positive
  const char16_t* ShortTextFormat;
  const char16_t* DetailFormat;
};

// A row of a test table; a negative TestID ends the table. A text is used
// where its message id gives no text. The CustomID formats hold one integer
// conversion (" arm %d").
struct WarningSymbolTestIDMap {
  int16_t TestID;
  int32_t NameMessage;
  int32_t CustomID1FormatMessage;
  int32_t CustomID2FormatMessage;
  int32_t DescriptionMessage;  // not used by the symbols
  int32_t DetailMessage;
  const char16_t* NameText;
  const char16_t* CustomID1Format;
  const char16_t* CustomID2Format;
};

// Style numbers of the drawn symbols; a type draws in the style of its own
// number unless its row overrides it.
constexpr int16_t kWarningStyleHidden = 2;
// The warning type (and style, a shield) that marks an object whose linked
// host object changed: it needs recalculating.
constexpr int16_t LinkedObjectChanged = 10;

// The built-in type table and its row count (the end row included).
const WarningSymbolTypeMap* BuiltInWarningSymbolTypeMap(int32_t* count);

// The size S of the symbols of an object: its drawing-unit factor (1 when
// 0) x 5,000,000; 1 without an object.
double DwgWarningSymbolSize(const CorvaldCadEntity* object);

// Frees the eight texts of a symbol (a release callback of list frees); 1.
int32_t ReleaseWarningSymbolTexts(void* symbol);

// ActualValueText and StandardValueText of a symbol from two values, in the
// units of the object's drawing settings.
int32_t SetWarningSymbolValueTexts(WarningSymbol* symbol, const CorvaldCadEntity* object, double actual, double test);

// Drawing helpers. Each emits its shape at `point` with edge `size` through
// the context's WorkLine and returns the sink's answer (0 once aborted).
int32_t DrawWarningTriangle(DoFuncData* context, const sPoint* point, double size, int32_t fill);
int32_t DrawWarningExclamationMark(DoFuncData* context, const sPoint* point, double size, int32_t fill);
// Styles 0, 1 and 3: a triangle with an exclamation mark.
int32_t DrawWarningSymbolBasic(DoFuncData* context, const sPoint* point, double size);
// Styles 10 (a shield with an exclamation mark), 30 and 33 (a triangle with a
// chevron and the value label in `labelColour`, else colour number 9).
int32_t DrawWarningSymbolStyled(DoFuncData* context, const WarningSymbol* symbol, int32_t style, const sPoint* point,
                                double size, int32_t labelColour);

// The four corners of a rectangle of `length` along `angle` and `width`
// across it, centred on `centre`; -1 when a point is missing.
int32_t CalcRectangleCorners(const sPoint* centre, double angle, double length, double width, sPoint* corner1,
                             sPoint* corner2, sPoint* corner3, sPoint* corner4);
// One closed polyline through four points in `colour`.
int32_t DrawWarningQuad(DoFuncData* context, const sPoint* point1, const sPoint* point2, const sPoint* point3,
                        const sPoint* point4, int32_t colour, int32_t fill);
