#pragma once
// CorvaldCadEntity: the common start of the engine records that drawing
// objects wrap (paths, parking rows, airport stands and junctions): the record
// header, then the host data of the object. Only the fields in use so far are
// declared; the rest of the host data takes its place in the declared order.
#include <cstdint>

#include "StructHeader.h"

struct DrawingSettings;
struct ReportingStyle;

// The engine's copy of a host object id.
struct CADObjectIdentifier {
  int16_t Present;
  int16_t ObjectType;
  uint8_t Identity[72];
};

// The version of an object's filed data.
struct VersionData {
  char16_t HostDetails[250];
  int32_t SavedVersions[12];  // 0-terminated
};

struct HostInterfaceData {
  VersionData Version;
  int16_t UpdateCounter;
  int16_t UpdateCounterAtLastAudit;
  int32_t ID;  // the object's number among the objects of its kind in its drawing
  ReportingStyle* Style;     // the style last looked up for the object, or null
  int32_t ReportingStyleID;  // the style the object asks for
  DrawingSettings* DwgSettings;  // the settings of the object's drawing
};

struct CorvaldCadEntity {
  StructHeader Header;
  HostInterfaceData HostData;
};
