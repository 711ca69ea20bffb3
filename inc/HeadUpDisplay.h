#pragma once
// cHeadUpDisplay: the small table of design and capacity values that a
// roundabout shows inside the drawing, one held by the junction and one by
// each of its arms. Its cells are rebuilt from the junction and never filed;
// the filed members are the flags, zoom, ratio, angles, location and the
// move and zoom grips. Set-up, copying and clearing are services of the
// junction module (jtn/JTN_DRAW.h, jtn/JTN_Junction.h).
#include <cstdint>

#include "sPoint.h"

struct DoFuncData;
struct sChar;

constexpr int32_t kHudColumns = 10;
constexpr int32_t kHudLines = 35;
constexpr int32_t kHudCells = kHudColumns * kHudLines;

// HudFlags bits that survive clearing the table and reading it: the location
// is fixed (0x400), location, zoom and rotation were set with the grips
// (0x800).
constexpr int32_t kHudKeptFlags = 0x400 | 0x800;

// One cell of the table.
struct cHeadUpDisplayCell {
  int32_t Flags;  // 0x1 in use, 0x4 second colour, 0x8 value bar, 0x10 full bar, 0x100 upright text
  double Width;   // drawing units, set by the layout
  double Height;
  uint8_t Spare[4];
  sPoint Centre;      // set by the layout
  sPoint Corners[4];
  int32_t TextColour;    // RGB
  int32_t SecondColour;
  int32_t BarColour;     // RGB
  double BarRatio;       // the value's share of its limit
  int32_t Span;          // columns the cell covers (0 or 1: one)
  sChar* Text;           // owned
};

struct cHeadUpDisplayGrip {
  int32_t Active;
  sPoint Point;
  sPoint Associate;
  double Angle;
};

struct cHeadUpDisplay {
  int32_t HudFlags;        // 0x1 built, 0x2 rebuild, 0x10 background, 0x20 outline twice; kHudKeptFlags
  int32_t DisplayOptions;  // 0x1 status symbols, 0x2 absolute orientation, 0x4 frame, 0x8 leader, 0x10 arrows
  double ZoomLevel;        // percent, 10 to 500; 0 or less means 100
  double Ratio;
  double OffsetAngle;
  double Rotation;  // radians, the user rotation
  sPoint Location;  // the table's anchor
  cHeadUpDisplayGrip MoveGrip;
  cHeadUpDisplayGrip ZoomGrip;
  cHeadUpDisplayGrip RotateGrip;      // free rotation
  cHeadUpDisplayGrip StepRotateGrip;  // rotation in steps
  int32_t Columns;  // kHudColumns once set up
  int32_t Lines;    // kHudLines once set up
  int32_t FirstPass;
  double ExtraAngle;  // radians: the orientation the content gives
  int32_t BackgroundColour;
  sPoint Outline[5];  // centre and four corners of the whole table
  int32_t FrameColour;
  int32_t OutlineLastColumn;  // -1 while no cell is laid out
  int32_t OutlineLastLine;
  int32_t FirstStatusColumn;
  int32_t ElementID;
  int32_t StatusElementID;
  DoFuncData* Context;  // the draw context in hand; transient
  // References into the record itself, set again whenever the table is set
  // up, cleared or copied.
  cHeadUpDisplayCell* CellTable;
  int32_t* ColumnStyleTable;
  sPoint* ColumnPointTable;
  cHeadUpDisplayCell Cells[kHudCells];  // cell (column c, line l) at kHudLines * c + l
  int32_t ColumnStyles[kHudColumns];
  sPoint ColumnPoints[kHudColumns];
  sPoint LeaderTarget;
  double LeaderRatio;  // negative: unset
  int32_t LeaderElementID;
};
