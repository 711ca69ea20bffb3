#pragma once
// Library records that the common filed records fill: the header of every
// library record, users, object attributes, command details and the weight
// record. Only the fields in use so far are declared.
#include <cstdint>

#include "StructHeader.h"
#include "lib_dwg.h"

struct sChar;

constexpr int16_t kStructIdUser = 114;
constexpr int16_t kStructIdObjectAttrib = 120;
constexpr int16_t kStructIdCommandDetails = 1000;

// The common header of a library record.
struct ComponentHeader {
  void* Library;    // the owning library
  int16_t UseCount;
  int16_t Deleted;  // non-zero: the record is deleted and not filed
  int32_t PreviousID;
  int32_t ID;
  int32_t UserID;
  int32_t DateStamp;
  int32_t TimeStamp;
  int32_t CategoryID;
  int32_t ClassificationID;
  int32_t TypeID;
  int32_t Status;
  sChar* Name;
  sChar* Description;
  sChar* Source;
  sChar* Notes;
  sChar* PictureFilename;
  sChar* PlanPictureFilename;
  sChar* ElevationPictureFilename;
  sChar* WebSite;
};

// A user of a library or standards file (struct id 114). The password is
// held scrambled in memory (ScrambleUserPassword); it is a salted hash once
// it has been filed, and plain (without the hash's prefix) while it was only
// set in memory or read in clear from an older file.
struct User {
  StructHeader Header;
  ComponentHeader General;
  sChar* Password;
  int32_t AccessLevel;
};

// An attribute attached to a vehicle unit.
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
  int32_t x, y, z;
  int32_t Angle;
  int32_t NumHeights;  // used height entries, 0-8
  ObjectAttribHeight Heights[kObjectAttribHeights];
  sChar* Text;
  int32_t TextX, TextY, TextZ;
  int32_t TextAngle;
  int32_t TextHeight;
  int32_t TextWidth;
  int32_t TextFlags;
};
struct ObjectAttrib {  // struct id 120
  StructHeader Header;
  ObjectAttribData Data;
};

// A command that controls a path or section (struct id 1000).
struct CommandDetails {
  StructHeader Header;
  int16_t ID;  // 0: none
  int16_t SubID;
  int16_t Flags;
  int16_t Command;
  int16_t Section;
  int16_t SubSection;
  double Value;
  sPoint Point;
  sChar* Options;
};

// A weight and where it acts ("CG").
struct WeightDetails {
  int32_t Weight;
  int32_t DistanceX;
  int32_t DistanceY;
  int32_t DistanceZ;
  int32_t Direction;
  int32_t FromFeatureID;
};
