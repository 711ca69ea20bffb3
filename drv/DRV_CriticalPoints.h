#pragma once
// Critical points of a unit turning about a known centre: the point of its
// wheels or body farthest from the centre (it sweeps the outer edge of the
// swept path) and the nearest one (the inner edge), and from them the turn
// radii of a vehicle. Same unit frame and shape outlines as the
// turning-circle fit (DRV_TurnCircle.h), but points keep their signed y.
// ClearCriticalPoints and GetVehicleTurnRadii are declared in Slots.h.
#include <cstdint>

#include "SpineVehicle.h"
#include "sPoint.h"

struct LibraryFileDetails;
struct ObjectMapEntry;

struct CriticalPoints {
  sPoint OuterPoint;  // y kept as its magnitude
  double OuterDistanceSqrd;
  sPoint InnerPoint;  // y kept as its magnitude
  double InnerDistanceSqrd;
  // 1 once a point lies on the centre's side of the axis at least as far
  // out as the centre: the inner radius is then undefined.
  int32_t CentreWithinWidth;
};

// One pass of additions into a record about a centre of turn C (C.x is the
// unit's cut-in offset X0).
struct CriticalPointsPass {
  CriticalPoints* Record = nullptr;
  sPoint Centre{0, 0, 0};
  sPoint Previous{0, 0, 0};  // the previous outline vertex
};

// The element tests. Points that are not numbers (from degenerate
// dimensions) add nothing.
void AddCriticalPoint(CriticalPointsPass& pass, const sPoint& point);
void AddOutlineVertexCriticalPoint(CriticalPointsPass& pass, bool firstVertex, const sPoint& point);
void AddCircleCriticalPoints(CriticalPointsPass& pass, const sPoint& centre, double radius);
void AddArcCriticalPoints(CriticalPointsPass& pass, const sPoint& centre, double radius, double startAngle,
                          double endAngle);
void AddArcSegmentCriticalPoints(CriticalPointsPass& pass, const sPoint& position, double radius, double width,
                                 double direction, double includedAngle);

// One axle's wheels, by the kind of its group and the group's pivot.
void AddAxleCriticalPoints(const SpineUnit& unit, const SpineAxle& axle, int32_t groupKind, double pivotOffset,
                           int32_t bodies, CriticalPointsPass& pass);
// The active shapes of a shape group: 1, or -41 when a shape's place cannot
// be resolved (the rest of the group is not added).
int32_t AddShapeGroupCriticalPoints(LibraryFileDetails* library, const SpineUnit& unit, double scale,
                                    ObjectMapEntry* groupEntry, CriticalPointsPass& pass);
// The unit's active body outline groups (every group but load outlines with
// all groups); 1.
int32_t AddUnitBodiesCriticalPoints(LibraryFileDetails* library, SpineUnit& unit, double scale, int32_t allGroups,
                                    CriticalPointsPass& pass);

// The critical points of one unit about a centre of turn: the record is
// cleared, then the wheels, and with bodies the body groups and the two
// coupling points are added; 1.
int32_t CalcUnitCriticalPoints(LibraryFileDetails* library, SpineUnit& unit, double scale, const sPoint& centre,
                               int32_t bodies, int32_t allGroups, CriticalPoints* record);

// The turn radii of units walked from the first: the first turns with its
// steered axle's centre (at steeredAxle, its cut-in offset at startX0) on a
// circle of the centre radius, each next one about the coupling ahead.
// Each unit's centre of turn lies on the line x = its wheel centre in the
// wheel pass and x = its body centre in the body pass; the body pass adds
// to the wheels' record. Each out value that is asked for is -1 where
// undefined; 1.
int32_t TurnRadiiAlongUnits(LibraryFileDetails* library, double scale, SpineUnit* units, int32_t count,
                            double startX0, double steeredAxle, const double* wheelCentres,
                            const double* bodyCentres, double centreRadius, double* outerWheel, double* innerWheel,
                            double* outerBody, double* innerBody);
