#pragma once
// NamedCadObject: one element of the lists of named host objects (surfaces,
// alignments, assemblies ...) that the host extensions build, released with
// DropNamedCadObjectData and DropNamedCadObjectLList.
#include <cstdint>

#include "CorvaldCadEntity.h"
#include "StructHeader.h"

struct sChar;

constexpr int16_t kStructIdNamedCadObject = 360;

struct NamedCadObject {  // struct id 360
  StructHeader Header;
  sChar* Name;                     // the object's name, owned by the record
  CADObjectIdentifier CADObjectID;  // the host object
};
