#pragma once
// The block by which a junction describes one host object that it controls
// (a marking or surface polyline, a sign, a lane turn arrow) to the host's
// maintain service, slot MaintainControlledSubEntity. Its layout is shared
// with the extensions: 1,504 bytes, the offsets pinned below. The engine
// zero-fills it before each use and owns what its pointers name; the host
// reads it and writes back only the object text of LineDesignXData.
#include <cstddef>
#include <cstdint>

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
