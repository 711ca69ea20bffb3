#pragma once
// Junctions as drawing objects: roundabouts (JunctionRoundabout, struct id
// 1500) and intersections (JunctionIntersection, struct id 1506). Both start
// as every CorvaldCadEntity does and then carry their kind; only the fields
// in use so far are declared. CreateJunction (slot 1378) is declared in
// Slots.h.
#include <cstdint>

#include "StructHeader.h"
#include "host/common/HOST_CorvaldCadEntity.h"

constexpr int32_t kStructIdJunctionRoundabout = 1500;
constexpr int32_t kStructIdJunctionIntersection = 1506;

// The kinds of junction, as CreateJunction takes them and data files carry
// them ahead of a junction's record set.
constexpr int32_t kJunctionKindRoundabout = 20;
constexpr int32_t kJunctionKindIntersection = 21;

struct JunctionRoundabout {  // struct id 1500
  StructHeader Header;  // links the junction into its drawing's object list
  HostInterfaceData HostData;
  int32_t Type;  // kJunctionKindRoundabout
};

struct JunctionIntersection {  // struct id 1506
  StructHeader Header;
  HostInterfaceData HostData;
  int32_t Type;  // kJunctionKindIntersection
};

// DropJunction (slot 1375) frees a junction and nulls the pointer (-1 for a
// record of another kind). CloneJunction (slot 1374) copies a junction into
// another of the same kind (-1 otherwise): so far the plain values of the
// head. Both are declared in Slots.h.

// The kind of a junction record (20 or 21); 0 for anything else.
int32_t JunctionKind(const CorvaldCadEntity* junction);

// Inserts midpoints into the long segments of a junction's arms, as a
// junction read from a data file needs; 1. A junction without arms needs
// nothing.
int32_t SubdivideLongArmSegments(CorvaldCadEntity* junction);
