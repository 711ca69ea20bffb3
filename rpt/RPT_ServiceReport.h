#pragma once
// Service reports: the selected attributes of every unit drawn as symbols at a path point.
//
// An attribute (a door, a servicing point, the place of a servicing vehicle)
// is drawn at its position in its unit's frame (x towards the rear, y to the
// left) as its symbol, and labelled with its name at the end of a leader that
// leans 72 degrees off the unit's axis to the attribute's side. Labels of one
// unit avoid one another: each placed label is kept as a TextBox in the draw
// context's TempRecords for the rest of the drawing, so the same attribute
// drawn again takes the same leader. DrawObjectAttribData is a slot service
// (Slots.h).
#include <cstdint>
#include <vector>

#include "StructHeader.h"
#include "sPoint.h"

struct DoFuncData;
struct ObjectAttrib;
struct ObjectAttribData;
struct SubReport_Header;
struct PathPoint;

constexpr int16_t kStructIdTextBox = 730;

// One placed label, in its unit's frame.
struct TextBox {  // struct id 730
  StructHeader Header;
  int32_t UnitIndex;
  const ObjectAttribData* Attribute;
  double LeaderLength;
  sPoint NearLeft;
  sPoint NearRight;
  sPoint FarLeft;
  sPoint FarRight;
};

// What a service sub-report's MatchedAttribs points at while it is drawn:
// the vehicle's object attributes it shows, each with its 0-based unit.
struct ServiceReportMatch {
  const ObjectAttrib* Attribute;
  int32_t UnitIndex;
};
struct ServiceReportMatches {
  std::vector<ServiceReportMatch> Matches;
};

// Whether a service report's type selection takes an attribute of the type:
// 0 takes every type, otherwise the type itself and its direct children.
inline bool ServiceAttributeSelected(int32_t selection, int32_t typeID) {
  return selection == 0 || typeID == selection || typeID / 100 == selection;
}

// Symbol codes.
constexpr int32_t kSymbolBeltLoader = -101;
constexpr int32_t kSymbolNone = -102;
constexpr int32_t kSymbolServiceVehicle = -104;
constexpr int32_t kSymbolServiceVehicleAlt = -103;
constexpr int32_t kSymbolServiceVehicleTurned = -105;

// Draws, at the point, the attributes the sub-report's MatchedAttribs lists
// as they are, or else every attribute of every unit (last to first) that
// its ObjectAttribTypeID selects: 0 all, otherwise that type and its direct
// children. 1, 0 when the drawing was aborted.
int32_t DrawServiceReport(DoFuncData* context, SubReport_Header* service, PathPoint* point);

// The symbol of a code at `position` pointing along `direction` (radians);
// `side` is the sign of the attribute's y. 1.
int32_t DrawAttributeSymbol(DoFuncData* context, double scale, const sPoint& position, double direction,
                            int32_t side, int32_t symbol);
// A belt loader: its bed, then two conveyor sections bending away from the
// aircraft's side.
int32_t DrawBeltLoaderSymbol(DoFuncData* context, double scale, const sPoint& position, double direction,
                             int32_t side);
// A service vehicle 2.4 m by 9 m from the position along the direction, or
// (turned) covering the same ground from its far end back.
int32_t DrawServiceVehicleSymbol(DoFuncData* context, double scale, const sPoint& position, double direction,
                                 int32_t turned);
