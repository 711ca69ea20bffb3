#pragma once
// The vehicle outline model (ShapeOutlines, struct id 401): the drawing
// elements of a vehicle (polylines, circles, arcs, labels and stretch lines)
// in the local frames of its units, built once per report component and then
// placed at every drawn step of a path.
//
// The local frame of a unit is the spine's: x along the unit, growing
// towards its rear, y across it, positive to the left of the unit's heading
// h (which points from front to rear). A local point (x, y) of a unit located
// at O lies at O + x (cos h, sin h) + y (-sin h, cos h); points are stored in
// polar form (length, angle), so that placing one is a single polar offset
// from O at angle h. Lengths are internal units scaled to the drawing,
// angles radians.
//
// The records only; the operations that build a model are rpt's
// (rpt/RPT_OutlineModel.h), its release (ReleaseShapeOutline) a slot service
// of the report records.
#include <cstdint>

#include "StructHeader.h"
#include "lib_geom.h"

constexpr int16_t kStructIdShapePolyLine = 400;
constexpr int16_t kStructIdShapeOutlines = 401;
constexpr int16_t kStructIdShapeCircle = 404;
constexpr int16_t kStructIdShapeArc = 405;
constexpr int16_t kStructIdShapeLabel = 406;
constexpr int16_t kStructIdShapeStretchLine = 407;

// How an element follows the vehicle (Attach); a positive value is the
// 1-based number of the axle whose wheel steering turns the element, and 0
// is placed as kAttachHeading.
constexpr int32_t kAttachHeading = -1;   // turned with the unit heading
constexpr int32_t kAttachSteering = -2;  // turned with the unit's steering at the step
constexpr int32_t kAttachFixed = -3;     // placed with the unit at a fixed orientation
constexpr int32_t kAttachCutIn = -4;     // at the unit's front cut-in point, turned with the heading

// Frames of an element besides the 0-based units (UnitIndex).
constexpr int32_t kFramePathPoint = -1;  // the path point's own reference frame
constexpr int32_t kFrameOrigin = -2;     // the path's fixed drawing origin, unrotated

// Draw flags of an element.
constexpr int32_t kDrawForwardOnly = 0x2;
constexpr int32_t kDrawReverseOnly = 0x4;
constexpr int32_t kDrawWithoutSection = 0x8;

// Cutline kinds: length cuts (x) and height cuts (y).
constexpr int32_t kCutlineFront = -51;
constexpr int32_t kCutlineMiddle = -52;
constexpr int32_t kCutlineRear = -53;
constexpr int32_t kCutlineUpper = -57;
constexpr int32_t kCutlineLower = -58;
constexpr int32_t kCutlineSlots = 30;

// Text capacity of a label, terminator included.
constexpr int32_t kLabelChars = 250;

// One stretch position of a drawing being fitted to a vehicle.
struct OutlineCutline {
  int32_t Kind;       // a cutline kind; 0 ends its table
  double Position;    // where the drawing is cut (x for length cuts, y for height cuts)
  double Shift;       // distance added (or removed, in front and below) at the cut
  double DrawnSize;   // the size the drawing shows for this part of the vehicle
  double TargetSize;  // the size the vehicle really has
};

// The extents of a model: in stored (stretched, mirrored) coordinates.
struct ShapeOutlineExtents {
  double MaxY;
  double MinY;
  double MaxX;
  double MinX;
};

// The fields every element starts with.
struct ShapeElement {
  StructHeader Header;  // links the element into the model's Elements
  int32_t DrawFlags;    // kDraw... bits; 0 always drawn
  int32_t UnitIndex;    // 0-based unit, kFramePathPoint or kFrameOrigin
  int32_t CalcOnly;     // built for calculation only; never drawn
  int32_t ComponentMask;  // skipped where it shares a bit with the context's ElementMask
  sPolarPoint Location;   // origin of the element in the unit frame
  int32_t Attach;
  int32_t SubIndex;  // -1, or 0-4: moved sideways by that axle height adjustment
};

struct ShapePolyLine;

// One vertex of a ShapePolyLine (record name 402; held inline, never
// allocated alone).
struct ReportVertexPoint {
  int32_t SameAs;     // -1, or an earlier vertex of the polyline with the same stored point
  int32_t UnitFrame;  // the frame of the vertex (its polyline's UnitIndex)
  sPolarPoint Offset;  // the stored point
  // Owned by the envelope engine; zero as built.
  ShapePolyLine* EnvelopePolyLine;
  int32_t EnvelopeIndex;
  ReportVertexPoint* NextEnvelopeCandidate[2];
};

// A polyline; its VertexCount vertices follow the record (VerticesOf).
struct ShapePolyLine : ShapeElement {  // struct id 400
  int32_t Closed;
  int32_t VertexCount;  // at least 1
};

inline ReportVertexPoint* VerticesOf(ShapePolyLine* polyline) {
  return reinterpret_cast<ReportVertexPoint*>(polyline + 1);
}
inline const ReportVertexPoint* VerticesOf(const ShapePolyLine* polyline) {
  return reinterpret_cast<const ReportVertexPoint*>(polyline + 1);
}

struct ShapeCircle : ShapeElement {  // struct id 404
  sPolarPoint Centre;
  double Radius;
};

struct ShapeArc : ShapeElement {  // struct id 405
  sPolarPoint Centre;
  double Radius;
  double StartAngle;  // counter-clockwise from start to end
  double EndAngle;
  sPolarPoint ArcPoints[3];  // start, middle, end
};

struct ShapeLabel : ShapeElement {  // struct id 406
  int32_t LabelFlags;
  sPolarPoint CornerLow;  // the lower-left and upper-right corners of the text box
  sPolarPoint CornerHigh;
  double Rotation;
  double Height;
  double Width;
  char16_t FlippedText[kLabelChars];  // as drawn when the label is turned upside down
  char16_t Text[kLabelChars];
};

// A line that shows where a drawing is stretched (diagnostic mode only).
struct ShapeStretchLine : ShapeElement {  // struct id 407
  int32_t LineKind;
  sPolarPoint Start;
  sPolarPoint End;
};

struct ShapeOutlines {  // struct id 401
  StructHeader Header;
  int32_t LibraryStamp;   // the library's change counter when built
  int32_t BuiltForFlags;  // the draw flags of the sub-report it was built for
  int32_t MaxPolyLineVertices;
  int32_t UniqueVertexCount;
  int32_t HasCalcOnlyElements;
  int32_t HasDrawnElements;
  int32_t Mirrored;  // side view: every stored y is negated
  double MaxY;       // extents of everything stored; they always include the origin
  double MinY;
  double MaxX;
  double MinX;
  double BaseHeight;  // added to every stretched y
  OutlineCutline LengthCutlines[kCutlineSlots];
  OutlineCutline HeightCutlines[kCutlineSlots];
  LinkedList Elements;
  // One per envelope side; owned by the envelope engine, zero as built.
  int32_t EnvelopeCandidateCount[2];
  int32_t EnvelopeCandidateHasEdges[2];
  void* EnvelopeCandidateFirst[2];
};
