#pragma once
// The drawing of a parking row (DrawParkingRow and GetParkingRowLayerName are
// slot services, declared in Slots.h): the layer table of the row's elements,
// the numeral texts and the built-in bay symbols the drawing uses.
#include <cstddef>
#include <cstdint>
#include <string>

#include "DoFuncData.h"
#include "Parking.h"

// Drawing item codes: what a primitive belongs to while it is emitted (the
// context's ElementTag).
constexpr int32_t kParkingItemDefinitionLine = 1;
constexpr int32_t kParkingItemPolygon = 101;
constexpr int32_t kParkingItemPolygonHatch = 102;
constexpr int32_t kParkingItemMarking = 201;
constexpr int32_t kParkingItemBayHatch = 202;
constexpr int32_t kParkingItemBayNumber = 301;
constexpr int32_t kParkingItemCurbNumber = 302;
constexpr int32_t kParkingItemWheelStop = 402;
constexpr int32_t kParkingItemMeter = 411;
constexpr int32_t kParkingItemSafetyPost = 421;
constexpr int32_t kParkingItemPrivacyPost = 431;
constexpr int32_t kParkingItemFlowArrow = 501;
constexpr int32_t kParkingItemAisleLine = 502;
constexpr int32_t kParkingItemCreatePreview = 503;
constexpr int32_t kParkingItemOffsetPreview = 504;

// One row of the element layer table: the element (1-20), the layering
// convention (0-4), the level and the layer name ("" for convention 0).
struct ParkingLayerRow {
  int32_t Element;
  int32_t Convention;
  int32_t Level;
  const char16_t* Name;
};
constexpr int32_t kParkingLayerRowCount = 100;
extern const ParkingLayerRow kParkingLayerRows[kParkingLayerRowCount];

// The numeral text of a bay number: upper-case Roman numerals (numbers above
// 4999 give "?", 0 and below give "") or decimal digits.
std::u16string ParkingNumberText(int32_t number, bool roman);

// Built-in bay symbols: rows of {symbol id, primitive, six coordinates},
// grouped by symbol, ended by a row whose primitive is -1.
constexpr int32_t kParkingSymbolCircle = -2;     // x, y, radius
constexpr int32_t kParkingSymbolArc = -3;        // three points
constexpr int32_t kParkingSymbolLine = -5;       // x1, y1, x2, y2
constexpr int32_t kParkingSymbolPolyline = -6;   // three points; the polyline goes on with the next row
// The polyline's last three points; a point that repeats the one before it
// adds nothing, so a row may carry fewer.
constexpr int32_t kParkingSymbolPolylineEnd = -7;
constexpr int32_t kParkingSymbolEnd = -1;
struct ParkingSymbolRow {
  int32_t SymbolID;
  int32_t Primitive;
  int32_t Values[6];
};
constexpr int32_t kParkingSymbolRowCount = 58;
extern const ParkingSymbolRow kParkingSymbolRows[kParkingSymbolRowCount];

// Emitters shared by the row drawing and the symbols: each fills the
// context's primitive and hands it to the sink unless the drawing is
// aborted; the sink's answer, or 0 when aborted.
int32_t EmitParkingPolyline(DoFuncData* context, const sPoint* points, size_t count, int32_t closed);
int32_t EmitParkingCircle(DoFuncData* context, const sPoint& centre, double radius);
// The arc from `start` through `middle` to `end`; three points in a line
// give the straight line from start to end.
int32_t EmitParkingArcThrough(DoFuncData* context, const sPoint& start, const sPoint& middle, const sPoint& end);

// Draws built-in symbol `symbolId` centred on `position`, turned by `angle`
// (radians) and scaled to `height` (or to `width` when the height is 0),
// with the context's current attributes. False for an unknown symbol.
bool DrawParkingSymbol(DoFuncData* context, int32_t symbolId, const sPoint& position, double angle, double height,
                       double width);
