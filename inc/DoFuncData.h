#pragma once
// DoFuncData: the draw context through which every drawing routine hands its
// primitives (arcs, circles, polylines, texts ...) with their display
// attributes to a sink: the host's graphics, the internal drawing, an extents
// probe or a capture. A drawer fills the primitive's kind and payload, points
// CurrentAttributes at the attributes of the component in hand and calls
// EmitPrimitive; the sink answers 1 to go on.
//
// Callers make the context on their stack; its constructor leaves every field
// zero with four empty scratch polylines and an empty TempRecords list, and
// its destructor frees what the scratch polylines still hold.
#include <cstdint>
#include <cstring>

#include "StructHeader.h"
#include "lib_dwg.h"
#include "sPoint.h"

struct DrawingSettings;
struct EntityAttribDetails;
struct MainReport;
struct PathSection;
struct ReportAttribDetails;
struct SubReport_Header;
struct SubReportDiscreteOffset;

// Primitive kinds.
constexpr int32_t kPrimitiveNone = 0;
constexpr int32_t kPrimitiveArc = 1;
constexpr int32_t kPrimitiveArcSegment = 2;
constexpr int32_t kPrimitiveArcSegmentSides = 3;
constexpr int32_t kPrimitiveCircle = 4;
constexpr int32_t kPrimitiveText = 5;
constexpr int32_t kPrimitiveStretchLine = 6;
constexpr int32_t kPrimitivePolyline = 7;

struct DoFuncData;
using EmitPrimitiveFn = int32_t (*)(DoFuncData* context);
using LayerNameCallbackFn = int32_t (*)(DoFuncData* context, char16_t* layerName);

struct DoFuncData {
  DrawingSettings* Settings;
  int32_t Abort;         // nonzero stops all drawing
  int32_t DrawingGrips;  // 1 while grip glyphs are emitted
  int32_t KeepEnvelopePoints;
  double DragPixelSize;
  int32_t NoTerrainElevation;
  int32_t TerrainChecked;
  EmitPrimitiveFn EmitPrimitive;  // the sink
  void* SinkData;                 // the sink's own; drawers never read it
  void* TargetDrawing;            // container that the internal-drawing sink adds to
  void* Object;
  LayerNameCallbackFn LayerNameCallback;
  int32_t Dragging;
  int32_t PathInEdit;
  void* ParentEntity;  // the internal-drawing entity that wraps the object
  void* CoreObject;
  void* EntityObject;
  int32_t ElementMask;
  int32_t SystemReportsOnly;
  int32_t StepMode;
  double StepSpacing;
  SubReportDiscreteOffset* DiscreteOffsets;
  int32_t ForcedOutlineFlags;
  ::MainReport* MainReport;
  int32_t EnvelopeSides;
  int32_t WhiskerInProgress;
  int32_t WhiskerTurn;
  SubReport_Header* SubReport;
  int32_t ZOrderIndex;
  int32_t ZOrderOverrideIndex;
  int32_t ZOrderOverride;
  double ZDepth;
  void* OwnerList;
  void* OwnerItem;
  ReportAttribDetails* Attributes;
  int32_t DetailedDrag;
  int32_t ForceSubReport;
  int32_t PlacementFlags;
  int32_t AlternateOutline;
  PathSection* FirstSection;
  PathSection* EndSection;
  int32_t HasReverseSections;
  int32_t HasForwardSections;
  int32_t StepCount;
  int32_t EnvelopeFlags;
  int32_t EnvelopePass;
  int32_t EnvelopeOn;
  int32_t EnvelopeOffset1On;
  int32_t EnvelopeOffset2On;
  SubReport_Header* EnvelopeSubReport;
  int32_t ProxyDraw;
  int32_t PathItems;
  int32_t RebuildOutline;
  int32_t ErroredItem;
  int32_t PathLine;
  EntityAttribDetails* CurrentAttributes;  // display attributes of the primitive in hand
  int32_t Fill;
  int32_t UnitNumber;
  int32_t LabelFlags;
  int32_t UseGlobalOutputMask;
  int32_t OutputMask;
  sPoint BasePoint;
  // Scratch polylines owned by the context.
  sPLine WorkLine;
  sPLine OutputLine;
  sPLine EnvelopeLine1;
  sPLine EnvelopeLine2;
  void* EnvelopeMovedPoints;
  int32_t PrimitiveKind;  // 0 between primitives
  int32_t ElementTag;

  // Kind 1: arc.
  sPoint ArcCentre;
  double ArcRadius;
  double ArcStartAngle;
  double ArcEndAngle;
  sPoint ArcStartPoint;
  sPoint ArcMidPoint;
  sPoint ArcEndPoint;
  // Kind 2: arc segment (the arc closed through its two side points).
  sPoint SegmentCentre;
  double SegmentRadius;
  double SegmentStartAngle;
  double SegmentEndAngle;
  sPoint SegmentStartPoint;
  sPoint SegmentMidPoint;
  sPoint SegmentEndPoint;
  sPoint SegmentSide1;
  sPoint SegmentSide2;
  // Kind 4: circle.
  sPoint CircleCentre;
  double CircleRadius;
  // Kind 5: text.
  sPoint TextPosition;
  sPoint TextAlignPoint;
  double TextHeight;
  double TextWidth;  // total width of the string
  double TextAngle;
  const char16_t* TextString;  // owned by the emitter; valid during the sink call
  // Kind 7: polyline, and the single-line emitter's input.
  sPLine* PolyLine;
  sPLine* LeftLine;
  sPLine* RightLine;
  int32_t PairPart;
  int32_t Closed;
  double OffsetDistance;
  int32_t OffsetMode;
  // Kind 6: stretch line.
  int32_t StretchFlags;
  sPoint StretchStart;
  sPoint StretchEnd;

  LinkedList TempRecords;  // records allocated during one drawing
  // Set by a caller that asks for a reduced output (no side effects such as
  // an open editor following the drawing).
  int32_t RestrictedOutput;
  void* ViewBlock;  // the view the drawing is for, handed to an open editor

  DoFuncData() {
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    WorkLine.Zap();
    OutputLine.Zap();
    EnvelopeLine1.Zap();
    EnvelopeLine2.Zap();
    TempRecords = LinkedList();
  }
  // The scratch polylines' vertices go with the context.
  ~DoFuncData() {
    if (WorkLine.Blocks.Head) WorkLine.Drop();
    if (OutputLine.Blocks.Head) OutputLine.Drop();
    if (EnvelopeLine1.Blocks.Head) EnvelopeLine1.Drop();
    if (EnvelopeLine2.Blocks.Head) EnvelopeLine2.Drop();
  }
  DoFuncData(const DoFuncData&) = delete;
  DoFuncData& operator=(const DoFuncData&) = delete;
};
