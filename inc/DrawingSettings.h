#pragma once
// The per-drawing settings record. One exists per host database (reference
// counted); the global record embeds one more as the defaults of new drawings.
#include <cstdint>

#include "StructHeader.h"

struct ScalingUnitDetails;

struct DrawingSettings {  // struct id 500
  StructHeader Header;
  // Version state of the drawing's filed objects: set by the first object
  // that cannot be read, so that the rest of the drawing is refused quietly.
  int32_t NewerDataFound;      // 1 once data that cannot be used was met
  int32_t HighestDataVersion;  // the largest data version above this build's that was met
  uint8_t BetaDataFound;       // 1 once data of a beta or pre-release layout was met
  int32_t UsedCounter;
  int32_t DrivingConvention;  // 1 right-hand traffic, 2 left-hand traffic
  // The drawing's engine records: paths, parking rows, airport stands and
  // junctions.
  LinkedList Objects;

  // Units: the drawing's own, those of library values and those of reports.
  // They point into the unit list of the global record.
  ScalingUnitDetails* DrawingUnits;
  double DrawingUnitsPerMasterUnit;  // 0 counts as 1
  ScalingUnitDetails* LibraryUnits;
  ScalingUnitDetails* LibrarySpeedUnits;
  ScalingUnitDetails* LibraryAngularUnits;
  ScalingUnitDetails* LibraryTimeUnits;
  ScalingUnitDetails* LibraryPercentageUnits;
  ScalingUnitDetails* ReportingUnits;
  ScalingUnitDetails* ReportingSpeedUnits;
  ScalingUnitDetails* ReportingAngularUnits;
  ScalingUnitDetails* ReportingTimeUnits;
  ScalingUnitDetails* ReportingPercentageUnits;

  // The line types (LineTypeDetails) and line weights (LineWeightDetails)
  // known to the drawing; the records belong to these lists.
  LinkedList LineTypes;
  LinkedList LineWeights;
};
