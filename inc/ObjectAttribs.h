#pragma once
// The payload of an object attribute: a door, service point or other marked
// place of a vehicle unit (kept by the vehicle library's attribute records)
// and, copied, of a docked aircraft of an airport stand.
#include <cstdint>

struct sChar;

constexpr int32_t kObjectAttribHeights = 8;
struct ObjectAttribHeight {
  sChar* Name;
  int32_t Value;
};
struct ObjectAttribData {
  int32_t Flags;
  int32_t ObjectAttribTypeID;
  int32_t ObjectAttribSymbolID;
  sChar* Name;
  sChar* SubName;
  sChar* Value;
  int32_t x, y, z;  // plan offsets from the vehicle datum and height, micrometres
  int32_t Angle;    // thousandths of a degree
  int32_t NumHeights;  // used height entries, 0-8; names beyond it are not owned
  ObjectAttribHeight Heights[kObjectAttribHeights];
  sChar* Text;
  int32_t TextX, TextY, TextZ;
  int32_t TextAngle;
  int32_t TextHeight;
  int32_t TextWidth;
  int32_t TextFlags;
};
