#pragma once
// CorvaldCadEntity: the common start of the engine records that drawing
// objects wrap (paths, parking rows, airport stands and junctions): the record
// header, then the host data of the object. Only the fields in use so far are
// declared; the rest of the host data follows ID in its declared order.
#include <cstdint>

#include "StructHeader.h"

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
};

struct CorvaldCadEntity {
  StructHeader Header;
  HostInterfaceData HostData;
};
