#pragma once
// Reporting styles and display attributes: how each drawable component of an
// airport stand or a junction looks, and the attributes one primitive is
// drawn with.
#include <cstdint>

#include "LineDetails.h"
#include "StructHeader.h"

struct sChar;

constexpr int32_t kStructIdReportingStyle = 750;

// The display attributes of one drawn primitive.
struct EntityAttribDetails {
  int16_t AttribFlags;            // two-bit fields: colour, line-type scale, line type, line weight not taken
  int32_t RGB;                    // packed, red in the low byte
  LineTypeDetails* LineType;      // one of the drawing settings' line types, or null
  int32_t LineTypeScale;          // thousandths (1000 = 1.0)
  int32_t LineTypeNumber;         // 1-based index of a required object, 0 none
  int32_t LineWeightID;
  LineWeightDetails* LineWeight;  // when set, its id stands for LineWeightID
  sChar* LayerName;
  int32_t LayerNumber;            // 1-based index of a required object, 0 none
};

struct ReportingStyle {  // struct id 750
  StructHeader Header;
  int32_t TypeID;           // the struct id of the objects it serves: 1420 stands, 1500 junctions
  int16_t Flags;
  int32_t ID;               // 1-6 built in, 1000 and above the user's
  sChar* Name;
  sChar* Notes;
  sChar* Description;
  int32_t NameMessageID;    // message of a built-in style's name; not filed
  sChar* LayerNamePrefix;
  int32_t LevelNumber;
  LinkedList Attributes;    // StyleAttrib records
};
