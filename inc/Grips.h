#pragma once
// The grip records: the points that a user picks and drags to edit an object.
// Every drawing object's host data holds a grip list, so the records are
// shared by all layers; the grip services are the geometry module's
// (dwg/DWG_Grips.h).
#include <cstdint>

#include "sPoint.h"
#include "StructHeader.h"

struct sChar;

constexpr int16_t kStructIdDwgEntityGrip = 807;
constexpr int32_t kGripDimItems = 10;

// Kinds of the dimension items a grip carries for the interactive editor.
constexpr int32_t kGripDimAngle = 1;
constexpr int32_t kGripDimCircleRadius = 3;
constexpr int32_t kGripDimOffset = 4;
constexpr int32_t kGripDimLineOffset = 5;

// A dimension the interactive editor draws while the grip is dragged; free
// while DimKind is 0.
struct DwgEntityGripDim {
  int32_t DimID;  // the caller's id, never 0
  int32_t DimKind;
  sPoint DimPoint;
  double DimAngle;
  double DimMin;
  double DimMax;
  int32_t DimFlags;
  double DimValue;
};

struct DwgEntityGrip {  // struct id 807
  StructHeader Header;
  void* Entity;      // the record the grip belongs to
  void* DragObject;  // another record of the same kind that moves with the grip
  int32_t Type;      // meaning given by the object kind; type 0 number 0 moves the object
  int32_t Number;
  sPoint Point;
  int32_t Selected;
  int32_t Show;   // 0: an earlier grip of the list lies at the same place
  int32_t TipID;  // message of the tip; negated once the tip text is built; 0 none
  sChar* TipText;
  sPoint AnchorPoint;
  int32_t AnchorFlag;  // nonzero: a line from Point to AnchorPoint is drawn
  int32_t GripCode;    // the object kind's own; -1 on a new grip
  int32_t GlyphType;   // 0 square; see GetDwgEntityGripGlyph
  double GlyphAngle;   // used when GlyphType is positive
  int32_t Colour;     // colour index the grip is drawn in; -1 the host's normal grip colour
  DwgEntityGripDim Dims[kGripDimItems];
};

struct DwgEntityGripList {
  LinkedList Grips;  // DwgEntityGrip records
  int32_t Changed;   // set whenever a grip is added or the list is released
  // Non-zero for a list wanted only for where its grips lie: the grips get
  // no tips, which cost far more to make than the grips themselves.
  int32_t PlacesOnly = 0;
};
