#pragma once
// The block by which a junction describes one host object that it controls
// (a marking or surface polyline, a sign, a lane turn arrow) to the host's
// maintain service, slot MaintainControlledSubEntity. Its layout is shared
// with the extensions: 1,504 bytes, the offsets pinned below. The engine
// zero-fills it before each use and owns what its pointers name; the host
// reads it and writes back only the object text of LineDesignXData.
#include <cstddef>
#include <cstdint>
#include <cstring>

struct sPLine;
struct sPoint;

inline constexpr int32_t kCADAlignmentControlTextChars = 256;

// Kinds of controlled object.
inline constexpr int32_t kControlBatchStart = 1;
inline constexpr int32_t kControlBatchEnd = 2;
inline constexpr int32_t kControlPolyline = 10;
inline constexpr int32_t kControlAlignedPolyline = 20;

struct CADAlignmentControl {
  uint8_t Reserved0[64];
  int32_t Kind;
  uint8_t Reserved1[76];
  const char16_t* Name;    // name of the object (alignment or block)
  const char16_t* Folder;  // folder of the block files
  sPLine* Line;            // the geometry of a polyline; owned by the caller
  uint8_t SignFields[228];  // the sign description, not used by every kind
  int32_t ContainerId;
  int32_t SubPartKind;
  int32_t UniqueID;
  int32_t SubPartID;
  int32_t SubPartCount;
  int32_t UserData;  // 0 for the whole junction, the arm number + 1 for an arm
  uint8_t Reserved2[4];
  int32_t LineDesignVersion;
  char16_t LineDesignParameters[kCADAlignmentControlTextChars];  // the marking solution's data
  int32_t LineDesignFlags;                                       // bit 0: the side bit of a marking
  char16_t LineDesignXData[kCADAlignmentControlTextChars];       // written by the host
  double LaneTurnArrowLocation[3];
  double LaneTurnArrowRotation;
  double LaneTurnArrowLength;
  double LaneTurnArrowWidth;
};

static_assert(sizeof(CADAlignmentControl) == 1504);
static_assert(offsetof(CADAlignmentControl, Kind) == 64);
static_assert(offsetof(CADAlignmentControl, Name) == 144);
static_assert(offsetof(CADAlignmentControl, Folder) == 152);
static_assert(offsetof(CADAlignmentControl, Line) == 160);
static_assert(offsetof(CADAlignmentControl, ContainerId) == 396);
static_assert(offsetof(CADAlignmentControl, UniqueID) == 404);
static_assert(offsetof(CADAlignmentControl, SubPartID) == 408);
static_assert(offsetof(CADAlignmentControl, SubPartCount) == 412);
static_assert(offsetof(CADAlignmentControl, UserData) == 416);
static_assert(offsetof(CADAlignmentControl, LineDesignParameters) == 428);
static_assert(offsetof(CADAlignmentControl, LineDesignFlags) == 940);
static_assert(offsetof(CADAlignmentControl, LineDesignXData) == 944);
static_assert(offsetof(CADAlignmentControl, LaneTurnArrowLocation) == 1456);
static_assert(offsetof(CADAlignmentControl, LaneTurnArrowRotation) == 1480);
static_assert(offsetof(CADAlignmentControl, LaneTurnArrowLength) == 1488);
static_assert(offsetof(CADAlignmentControl, LaneTurnArrowWidth) == 1496);

// Byte positions of the sign description inside SignFields, written by the
// junction and read by the host's sign handlers. A point is three doubles
// (x, y, z); a colour is an int32 RGB value.
namespace cad_sign {
inline constexpr size_t kAtDatum = 168;           // point: where the ground level of a location is taken
inline constexpr size_t kAtLocation = 192;        // point: the location (its post) in the drawing
inline constexpr size_t kAtBlockRotation = 216;   // double: the turn of the location's own frame
inline constexpr size_t kAtPostHeight = 224;      // double
inline constexpr size_t kAtPostColour = 232;      // int32 RGB
inline constexpr size_t kAtPostPosition = 240;    // point: a post in the drawing
inline constexpr size_t kAtPostRowOffset = 264;   // point: a post in the location's frame (x along the row)
inline constexpr size_t kAtPostRadius = 288;      // double
inline constexpr size_t kAtRotation = 296;        // double: the location's own turn
inline constexpr size_t kAtSignHeight = 304;      // double
inline constexpr size_t kAtSignWidth = 312;       // double
inline constexpr size_t kAtPlatePosition = 320;   // point: a sign plate in the drawing
inline constexpr size_t kAtPlateInFrame = 344;    // point: a sign plate in the location's frame
inline constexpr size_t kAtPlateDirection = 368;  // double: the plate's turn in the location's frame
inline constexpr size_t kAtMountHeight = 376;     // double: the plate's level above the location
inline constexpr size_t kAtShape = 384;           // int32: the sign's back shape
inline constexpr size_t kAtSignColour = 388;      // int32 RGB: the colour of the sign's back
}  // namespace cad_sign
static_assert(offsetof(CADAlignmentControl, SignFields) == cad_sign::kAtDatum);
static_assert(cad_sign::kAtSignColour + sizeof(int32_t) <=
              offsetof(CADAlignmentControl, SignFields) + sizeof(CADAlignmentControl::SignFields));

// Readers of the sign description.
inline double SignFieldDouble(const CADAlignmentControl& c, size_t at) {
  double value;
  std::memcpy(&value, reinterpret_cast<const uint8_t*>(&c) + at, sizeof value);
  return value;
}
inline int32_t SignFieldInt(const CADAlignmentControl& c, size_t at) {
  int32_t value;
  std::memcpy(&value, reinterpret_cast<const uint8_t*>(&c) + at, sizeof value);
  return value;
}
