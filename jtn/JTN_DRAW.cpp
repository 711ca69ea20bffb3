// The junction's drag dimensions and the drawing of its display elements.
#include "jtn/JTN_DRAW.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "JunctionAccessors.h"
#include "Junctions.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_sChar.h"
#include "jtn/JTN_CallRecord.h"
#include "DoFuncData.h"
#include "Styles.h"
#include "jtn/JTN_CalcHelpers.h"
#include "jtn/JTN_DrawAttributes.h"
#include "rpt/RPT_DrawContext.h"
#include "Slots.h"
#include "clay/CLAY_Text.h"
#include "dwg/DWG_BulgeArcs.h"
#include "jtn/JTN_ADJUST.h"
#include "jtn/JTN_ArmOrder.h"
#include "jtn/JTN_AnalysisDims.h"
#include "jtn/JTN_Grips.h"
#include "jtn/JTN_DWGCODE.h"
#include "jtn/JTN_LinageOutput.h"

// A null junction or a slot outside 0 to kJunctionDragDimensions - 1 is ignored. DimensionType 0
// marks the slot as empty, which is what DrawJunction tests before it clears a one-shot dimension;
// the remaining fields keep their old values.
void ClearGripDimensions(Junction* junction, int32_t n) {
  if (!junction || n < 0 || n >= kJunctionDragDimensions) return;
  CorvaldDimension& dimension = junction->DragDimensions[n];
  dimension.DimensionType = 0;
  DropsPLineVertexList(&dimension.Polyline);
}



// ---------------------------------------------------------------------------
// Drawing an element of the junction's display style

namespace {
// Attribute flags of a style element: shown, shown while dragged.
constexpr int16_t kElementShown = 0x1;
constexpr int16_t kElementShownDragged = 0x4;
}  // namespace

// Returns the style attribute itself, so a caller can use it as a yes or no or read on from it.
// Null means hidden, no such attribute, no junction, or an id below 1.
const StyleAttrib* IsJunctionElementVisible(const Junction* junction, int32_t elementId) {
  if (!junction || elementId < 1) return nullptr;
  const StyleAttrib* attribute = GetReportStyleAttrib(junction->HostData.DrawingSettings,
                                                      const_cast<Junction*>(junction), elementId);
  if (!attribute) return nullptr;
  // One flag is tested, not both: an element with only kElementShown disappears during a drag, and
  // one with only kElementShownDragged appears only then.
  const int16_t flag = IsJunctionBeingDragged(junction) ? kElementShownDragged : kElementShown;
  return (attribute->Flags & flag) ? attribute : nullptr;
}

// Fills the caller's attributes from the style and makes the context point at them. The context
// keeps the address, not a copy, so the attributes must outlive the drawing and the caller must
// put the previous pointer back. Without a context the attributes are only filled in.
int32_t SetJunctionElementAttributes(DoFuncData* context, Junction* junction, int32_t elementId,
                                     int32_t colourOverride, EntityAttribDetails* attributes) {
  if (!attributes) return 1;
  SetJunctionComponentAttributes(attributes, junction, elementId);
  // Only a negative override counts, and its sign is dropped: -255 gives RGB 255, while 0 leaves
  // the colour the style gave.
  if (colourOverride < 0) attributes->RGB = -colourOverride;
  if (context) context->CurrentAttributes = attributes;
  return 1;
}

namespace {

// Fills a closed polyline (without arcs) with the hatch of the point's
// values: x the angle, y the spacing, z the shade. 0 when aborted.
int32_t HatchClosedPolyline(DoFuncData* context, Junction* junction, const sPLine* outline, const sPoint* hatch) {
  // Tested before anything in the context is changed, so this early return has nothing to restore.
  if (context->Abort) return 0;
  // The hatcher fills the outline it finds in the context's line pair.
  sPLine* left = context->LeftLine;
  sPLine* right = context->RightLine;
  const int32_t offsetMode = context->OffsetMode;
  const int32_t closed = context->Closed;
  context->CoreObject = junction;
  context->LeftLine = const_cast<sPLine*>(outline);
  // With no right line and Closed set, the outline alone bounds the fill. The four values saved
  // above must go back afterwards, as the caller may be in the middle of using that line pair.
  context->RightLine = nullptr;
  context->OffsetMode = 0;
  context->Closed = 1;
  const int32_t status = HatchDwgPLine(context, 0, hatch->x, hatch->y, hatch->z);
  context->LeftLine = left;
  context->RightLine = right;
  context->OffsetMode = offsetMode;
  context->Closed = closed;
  // A 0 from the hatcher counts as failure here even without an abort, which is stricter than
  // Emit.
  return status == 0 || context->Abort ? 0 : 1;
}

}  // namespace

// Draws one polyline as a single primitive, arcs flattened to chords, then fills it if a hatch is
// given and the line is closed. An elementId of 0 or less draws with the attributes already
// current. Returns 0 only on an abort; an empty line or a null context counts as done and gives 1.
int32_t DrawElementPolyline(DoFuncData* context, Junction* junction, const JunctionArm* arm, int32_t elementId,
                            int32_t colourOverride, const sPLine* polyline, const sPoint* hatch) {
  if (context && context->Abort) return 0;
  if (!context || sPLine::IsEmpty(polyline)) return 1;
  sPLine chords;
  const sPLine* drawn = polyline;
  if (sPLine::HasBulges(polyline)) {
    // The chord length comes from the arm, and the caller's polyline stays untouched because the
    // chords go into a local copy.
    sPLineRemoveBulges(polyline, &chords, GetArmScaledLength(junction, arm));
    // Closed is carried over by hand because both the primitive and the hatch test below read it
    // from the line that is drawn.
    chords.Closed = polyline->Closed;
    drawn = &chords;
  }
  EntityAttribDetails attributes{};
  EntityAttribDetails* previous = context->CurrentAttributes;
  if (elementId > 0) SetJunctionElementAttributes(context, junction, elementId, colourOverride, &attributes);
  context->PolyLine = const_cast<sPLine*>(drawn);
  context->Closed = drawn->Closed ? 1 : 0;
  context->PrimitiveKind = kPrimitivePolyline;
  int32_t status = EmitContextPrimitive(context);
  // The pointer may refer to the local chords, which are released before returning, so the context
  // must not keep it.
  context->PolyLine = nullptr;
  context->PrimitiveKind = kPrimitiveNone;
  if (hatch && drawn->Closed && HatchClosedPolyline(context, junction, drawn, hatch) == 0) status = 0;
  // The attributes are a local variable, so the context has to stop pointing at them before this
  // method returns.
  if (elementId > 0) context->CurrentAttributes = previous;
  DropsPLineVertexList(&chords);
  // A status of 0 without an abort still gives 1: one primitive or fill that failed does not stop
  // the rest of the drawing.
  return status == 0 && context->Abort ? 0 : 1;
}

// ---------------------------------------------------------------------------
// Primitives with the element's attributes

namespace {

constexpr int32_t kAddSymbolElement = 20025;
constexpr int32_t kDeleteSymbolElement = 20016;
constexpr int32_t kDimensionsElement = 20017;
// With this bit in Flags, DrawJunction returns -1 before it touches the context.
constexpr int32_t kJunctionSuppressed = 0x1;
// Flags2: the sight lines are drawn.
constexpr int32_t kJunctionSightLinesDrawn = 0x2;
// Beyond this a vertex's z is an unset value, drawn as 0.
constexpr double kUnsetLevel = 1e8;

// Emits the primitive the caller has set up and clears its kind, so the kind must be set again
// before each call. The result is reduced to 0 for an abort and 1 for everything else, which lets
// callers go on while it is 1.
int32_t Emit(DoFuncData* context) {
  const int32_t status = EmitContextPrimitive(context);
  context->PrimitiveKind = kPrimitiveNone;
  return status == 0 && context->Abort ? 0 : 1;
}

int32_t EmitOpenPolyline(DoFuncData* context, sPLine* run) {
  // A run of fewer than two vertices has no segment. This happens when an arc starts at the very
  // first vertex or two arcs follow each other, and it counts as done.
  if (sPLine::IsEmpty(run) || !run->FirstVertex->Next) return 1;
  context->PolyLine = run;
  context->Closed = 0;
  context->PrimitiveKind = kPrimitivePolyline;
  const int32_t status = Emit(context);
  context->PolyLine = nullptr;
  return status;
}

// Draws the segment between two vertices as a true arc, using the bulge of the first. The bulge
// gives a point on the arc, and the three points then give the centre, radius and angles.
int32_t EmitArc(DoFuncData* context, const sPLineVertex* from, const sPLineVertex* to) {
  sPoint start = from->Point;
  sPoint end = to->Point;
  if (std::fabs(end.z) > kUnsetLevel) end.z = 0;
  sPoint middle{};
  // Where no middle point or no circle can be worked out, the segment is left out and 1 is
  // returned, so the polyline around it still gets drawn.
  if (!BulgeArcMidPoint(&start, &end, from->Bulge, &middle, nullptr, nullptr)) return 1;
  sPoint centre{};
  double radius = 0, startAngle = 0, endAngle = 0, bulge = 0;
  if (!ThreePointArcCentreRadiusAngles(&start, &middle, &end, &centre, &radius, &startAngle, &endAngle, &bulge))
    return 1;
  context->ArcCentre = centre;
  context->ArcRadius = radius;
  context->ArcStartAngle = startAngle;
  context->ArcEndAngle = endAngle;
  context->ArcStartPoint = start;
  context->ArcMidPoint = middle;
  context->ArcEndPoint = end;
  context->PrimitiveKind = kPrimitiveArc;
  return Emit(context);
}

}  // namespace

// Null arguments are tested before the abort flag, so a call with nothing to draw returns 1 even
// during an abort. As with the polylines, an elementId of 0 or less keeps the current attributes.
int32_t DrawElementCircle(DoFuncData* context, Junction* junction, int32_t elementId, int32_t colourOverride,
                          const sPoint* centre, double radius) {
  if (!context || !centre) return 1;
  if (context->Abort) return 0;
  EntityAttribDetails attributes{};
  EntityAttribDetails* previous = context->CurrentAttributes;
  if (elementId > 0) SetJunctionElementAttributes(context, junction, elementId, colourOverride, &attributes);
  context->CircleCentre = *centre;
  context->CircleRadius = radius;
  context->PrimitiveKind = kPrimitiveCircle;
  const int32_t status = Emit(context);
  if (elementId > 0) context->CurrentAttributes = previous;
  return status;
}

// Splits the polyline into straight runs and arcs and emits them in order. For an open line A, B,
// C, D with a bulge at B, the run A-B is emitted, then the arc B-C, and a new run starts at C and
// is emitted as C-D after the loop. Attributes are left to the caller.
int32_t DrawPolylineWithArcs(DoFuncData* context, Junction* junction, const sPLine* polyline) {
  if (!context) return 1;
  if (context->Abort) return 0;
  if (sPLine::IsEmpty(polyline)) return 1;
  const bool dragged = IsJunctionBeingDragged(junction);
  sPLine run;
  int32_t status = 1;
  const sPLineVertex* v = polyline->FirstVertex;
  for (; v && status == 1; v = v->Next) {
    if (context->Abort) {
      status = 0;
      break;
    }
    // A bulge belongs to the segment that leaves its vertex. On the last vertex of an open line no
    // segment follows, so the bulge is ignored and the vertex is added like a straight one.
    if (v->Bulge != 0 && (v->Next || polyline->Closed)) {
      // The arc's start vertex also ends the straight run before it, so the two pieces meet
      // without a gap.
      run.Add(v->x, v->y, v->z);
      status = EmitOpenPolyline(context, &run);
      DropsPLineVertexList(&run);
      // The arc of a closed line's last vertex leads back to the first vertex.
      const sPLineVertex* next = v->Next ? v->Next : polyline->FirstVertex;
      if (status == 1) status = EmitArc(context, v, next);
      if (!v->Next) break;
      continue;
    }
    // While dragging, vertices on the spot of the last one kept add nothing
    // (the final vertex is always kept).
    if (dragged && v->Next && run.LastVertex && v->x == run.LastVertex->x && v->y == run.LastVertex->y) continue;
    run.Add(v->x, v->y, v->z);
  }
  if (status == 1 && run.FirstVertex) {
    // Runs are emitted as open lines, so a straight closing segment has to be added by repeating
    // the first vertex: a closed square goes out as five vertices. If the last vertex has a bulge,
    // the loop has already drawn the closing arc.
    if (polyline->Closed && polyline->LastVertex->Bulge == 0)
      run.Add(polyline->FirstVertex->x, polyline->FirstVertex->y, polyline->FirstVertex->z);
    status = EmitOpenPolyline(context, &run);
  }
  DropsPLineVertexList(&run);
  return status;
}

// Keeps arcs as arc primitives, where DrawElementPolyline flattens them, and sets the element's
// attributes once around all the pieces and the fill. A 0 from the fill is passed on to the
// caller.
int32_t DrawElementPolylineWithArcs(DoFuncData* context, Junction* junction, int32_t elementId, int32_t colourOverride,
                                    const sPLine* polyline, const sPoint* hatch) {
  if (!context) return 1;
  if (context->Abort) return 0;
  EntityAttribDetails attributes{};
  EntityAttribDetails* previous = context->CurrentAttributes;
  if (elementId > 0) SetJunctionElementAttributes(context, junction, elementId, colourOverride, &attributes);
  int32_t status = DrawPolylineWithArcs(context, junction, polyline);
  if (status == 1 && hatch && !sPLine::IsEmpty(polyline) && polyline->Closed) {
    // The fill follows the arcs by their chords.
    sPLine chords;
    // No arm is given here, so the chord length is the one GetArmScaledLength gives for the
    // junction without an arm.
    sPLineRemoveBulges(polyline, &chords, GetArmScaledLength(junction, nullptr));
    chords.Closed = 1;
    status = HatchClosedPolyline(context, junction, &chords, hatch);
    DropsPLineVertexList(&chords);
  }
  if (elementId > 0) context->CurrentAttributes = previous;
  return status;
}

// Takes the centre in points[0] and writes the corners to points[1] to points[4], so the array
// needs five places. With centre (0, 0), angle 0, length 4 and width 2 they are (2, -1), (-2, -1),
// (2, 1) and (-2, 1). The angle is in radians, and each corner takes the centre's level.
int32_t HalfWidthRectangle(sPoint* points, double angle, double length, double width) {
  if (!points) return -1;
  const sPoint centre = points[0];
  const double ax = std::cos(angle) * length / 2, ay = std::sin(angle) * length / 2;
  // The side at angle - 90 degrees.
  const double sx = std::sin(angle) * width / 2, sy = -std::cos(angle) * width / 2;
  points[1] = sPoint{centre.x + ax + sx, centre.y + ay + sy, centre.z};
  points[2] = sPoint{centre.x - ax + sx, centre.y - ay + sy, centre.z};
  points[3] = sPoint{centre.x + ax - sx, centre.y + ay - sy, centre.z};
  points[4] = sPoint{centre.x - ax - sx, centre.y - ay - sy, centre.z};
  return 1;
}

// Draws the rectangle twice, first filled and then as an outline, with whatever attributes are
// current. The context must not be null.
int32_t DrawFilledRectangle(DoFuncData* context, const sPoint& centre, double angle, double length, double width) {
  sPoint corners[5] = {centre};
  HalfWidthRectangle(corners, angle, length, width);
  sPLine outline;
  // HalfWidthRectangle writes its corners in pairs, not around the edge. The order 1, 3, 4, 2
  // walks the perimeter; taking them as 1, 2, 3, 4 would make the sides cross.
  for (int32_t i : {1, 3, 4, 2}) outline.Add(corners[i].x, corners[i].y, corners[i].z);
  outline.Closed = 1;
  const int32_t fill = context->Fill;
  context->PolyLine = &outline;
  context->Closed = 1;
  context->Fill = 1;
  context->PrimitiveKind = kPrimitivePolyline;
  int32_t status = Emit(context);
  context->Fill = 0;
  if (status == 1) {
    // The line is set up again in full for the second pass, since Emit has cleared the primitive
    // kind.
    context->PolyLine = &outline;
    context->Closed = 1;
    context->PrimitiveKind = kPrimitivePolyline;
    status = Emit(context);
  }
  // Fill goes back to the caller's value, which may differ from the 0 used for the outline.
  context->Fill = fill;
  context->PolyLine = nullptr;
  DropsPLineVertexList(&outline);
  return status;
}

// Draws the symbols of the junction's markers and tells whether there were any. DrawJunction stops
// after them when there were, so while markers exist they stand in place of the rest of the
// junction.
bool DrawJunctionPickMarkers(DoFuncData* context, Junction* junction) {
  if (!context || !junction) return false;
  const double m = CorvaldCadEntity::_1m(junction);
  bool any = false;
  EntityAttribDetails* previous = context->CurrentAttributes;
  for (const JunctionMarker& marker : junction->Markers) {
    if (context->Abort) break;
    // Other kinds draw nothing and do not count as a marker, so they do not hold back the
    // junction's drawing.
    if (marker.Kind < 1 || marker.Kind > 3) continue;
    any = true;
    EntityAttribDetails attributes{};
    SetJunctionElementAttributes(context, junction, marker.Kind == 1 ? kAddSymbolElement : kDeleteSymbolElement, 0,
                                 &attributes);
    const double pi = std::numbers::pi;
    // Kind 1 is an upright plus of two bars, each 4 by 0.5 times m. Kind 2 is the same pair turned
    // to 45 and 135 degrees. Kind 3 is a circle of radius 1.5 m with a level bar whose ends, 2 m
    // from the centre, reach 0.5 m beyond it.
    if (marker.Kind == 1) {
      DrawFilledRectangle(context, marker.Point, 0, 0.5 * m, 4 * m);
      DrawFilledRectangle(context, marker.Point, 0, 4 * m, 0.5 * m);
    } else if (marker.Kind == 2) {
      DrawFilledRectangle(context, marker.Point, pi / 4, 4 * m, 0.5 * m);
      DrawFilledRectangle(context, marker.Point, 3 * pi / 4, 4 * m, 0.5 * m);
    } else {
      context->CircleCentre = marker.Point;
      context->CircleRadius = 1.5 * m;
      context->PrimitiveKind = kPrimitiveCircle;
      Emit(context);
      DrawFilledRectangle(context, marker.Point, 0, 4 * m, 0.5 * m);
    }
    // The attributes live only for this pass of the loop, so the pointer is put back for each
    // marker and not once at the end.
    context->CurrentAttributes = previous;
  }
  return any;
}

// Draws a plain line between the two points in the element's own style. The result is dropped;
// callers see an abort in the context.
void DrawSignPostSymbol(DoFuncData* context, const sPoint* from, const sPoint* to, int32_t elementId,
                        Junction* junction) {
  if (!context || !from || !to || context->Abort) return;
  sPLine line;
  line.Add(from->x, from->y, from->z);
  line.Add(to->x, to->y, to->z);
  DrawElementPolyline(context, junction, nullptr, elementId, 0, &line);
  DropsPLineVertexList(&line);
}

int32_t DrawElementText(DoFuncData* context, Junction* junction, int32_t elementId, const char16_t* text,
                        const sPoint* point, double height, double width, double angle) {
  if (!context || !text || !text[0] || !point) return 1;
  if (context->Abort) return 0;
  EntityAttribDetails attributes{};
  EntityAttribDetails* previous = context->CurrentAttributes;
  if (elementId > 0) SetJunctionElementAttributes(context, junction, elementId, 0, &attributes);
  const double m = CorvaldCadEntity::_1m(junction);
  const double pi = std::numbers::pi;
  // The position and the alignment point lie m away from the given point in opposite directions,
  // at -135 and 45 degrees, so the point is halfway between them. With m = 1 and the point at (0,
  // 0) they are about (-0.71, -0.71) and (0.71, 0.71). The text's own angle does not turn these
  // offsets.
  context->TextPosition = sPoint{point->x + m * std::cos(-3 * pi / 4), point->y + m * std::sin(-3 * pi / 4), point->z};
  context->TextAlignPoint = sPoint{point->x + m * std::cos(pi / 4), point->y + m * std::sin(pi / 4), point->z};
  context->TextHeight = height;
  context->TextWidth = width;
  context->TextAngle = angle;
  context->TextString = text;
  context->PrimitiveKind = kPrimitiveText;
  const int32_t status = Emit(context);
  // The string belongs to the caller, so the context does not hold on to it after the primitive is
  // out.
  context->TextString = nullptr;
  if (elementId > 0) context->CurrentAttributes = previous;
  return status;
}

// The buffer must have room for kJunctionLayerNameChars characters. It is emptied first, so a
// lookup that writes nothing is recognised and falls back to layer "0".
int32_t JunctionLayerNameCallback(DoFuncData* context, char16_t* text) {
  if (!text) return 1;
  text[0] = u'\0';
  GetJunctionLayerName(context, text, nullptr);
  if (!text[0]) CopyText(text, kJunctionLayerNameChars, u"0");
  return 1;
}

namespace {

constexpr int32_t kArmTableDeleted = 0x1;
// An arm the calculation dropped is drawn by its alignment and name alone.
constexpr int32_t kArmTableDropped = 0x2;
// Capacity link state: the arms' values are kept while the junction is
// dragged.
constexpr int32_t kLinkValuesWhileDragged = 0x2;
constexpr int32_t kAllFastestLinesElement = 20046;

// The head-up display tables of a roundabout: its junction table or each
// arm's, as its settings choose.
void DrawJunctionHudTables(DoFuncData* context, Junction* junction) {
  if (!(junction->HUD.Flags & kHudSettingEnabled) || !IsJunctionElementVisible(junction, kHudTableElement)) return;
  // Tables whose cells are not at hand (a junction just read: cells are not
  // filed) are built as they are drawn while the junction table asks for a
  // rebuild.
  const bool rebuild = (junction->HUD.Display.HudFlags & kHudTableRebuild) != 0;
  if (junction->HUD.Flags & kHudSettingJunctionTable) {
    if (rebuild) UpdateJunctionHud(junction, nullptr);
    DrawJunctionHud(context, nullptr, junction, nullptr);
    return;
  }
  // While dragged, the arms' tables follow only when the capacity link
  // keeps their values current.
  const JunctionRoundabout* roundabout = AsRoundabout(junction);
  if (IsJunctionBeingDragged(junction) && !(roundabout && (roundabout->ArcadyLinkState & kLinkValuesWhileDragged)))
    return;
  // Settings that ask for nothing to show leave the arms' tables as they
  // were last built: none is drawn.
  if (!(junction->HUD.Flags & kHudContentBits)) return;
  // The arm table is read up to its first slot without an arm, so arms after a gap would not be
  // reached.
  for (int32_t n = 0; n < kJunctionMaxArms && junction->ArmTable[n].Arm && !context->Abort; ++n) {
    JunctionArm* arm = junction->ArmTable[n].Arm;
    // An arm without entry has no capacity values to show.
    if (arm->Flags & (kArmTableDeleted | kArmTableDropped | kArmNoEntry)) continue;
    if (rebuild) UpdateJunctionHud(junction, arm);
    DrawJunctionHud(context, nullptr, junction, arm);
  }
}

// What a calculated roundabout shows of its analysis: the head-up display
// tables, the capacity geometry dimensions and the fastest paths' radii.
void DrawJunctionAnalysis(DoFuncData* context, Junction* junction) {
  DrawJunctionHudTables(context, junction);
  if (context->Abort) return;
  // The capacity geometry follows the finished edit, not every jig sample.
  if (!IsJunctionBeingDragged(junction)) DrawArmGeometryParameters(context, junction);
  if (context->Abort) return;
  // The radii label the fastest lines of every arm, so they show only with
  // those lines.
  if (IsJunctionElementVisible(junction, kAllFastestLinesElement)) DrawFastestPathRadii(context, junction);
}

}  // namespace

// Draws the whole junction. Returns 0 when the drawing was aborted or a part asked to stop, and -1
// when there was nothing to draw or the grips or pick markers took its place; otherwise the
// roundabout's own result is returned.
int32_t DrawJunction(DoFuncData* context, CorvaldCadEntity* record) {
  Junction* junction = AsJunction(record);
  if (!context || !junction) return -1;
  if ((junction->Flags & kJunctionSuppressed) || IsCorvaldCadEntityErased(junction, 1) == 1) return -1;
  context->Object = junction;
  context->CoreObject = junction;
  context->EntityObject = junction;
  // The settings already in the context stay in force when the junction has none of its own.
  if (junction->HostData.DrawingSettings) context->Settings = junction->HostData.DrawingSettings;
  context->LayerNameCallback = &JunctionLayerNameCallback;
  // Element drawers save the current attributes and put them back, so starting from null keeps a
  // pointer from an earlier object out of this drawing.
  context->CurrentAttributes = nullptr;
  if (junction->HostData.IsDragging && junction->HostData.GripEditActive) {
    DrawCorvaldCadEntityGrips(context, junction);
    // During a grip edit only the grips are drawn, and neither the editor nor the one-shot
    // dimensions are touched.
    return -1;
  }
  // An open junction editor follows the drawing, unless the caller asked
  // for a reduced output.
  if (!context->RestrictedOutput) UpdateEditJunction(junction, context->ViewBlock);
  if (context->Abort) return 0;
  if (DrawJunctionPickMarkers(context, junction)) return context->Abort ? 0 : -1;
  DrawMinimumRadiusLabels(context, junction);
  if (IsJunctionElementVisible(junction, kDimensionsElement)) {
    EntityAttribDetails attributes{};
    SetJunctionElementAttributes(context, junction, kDimensionsElement, 0, &attributes);
    DrawDimensionArray(context, junction->DragDimensions, kJunctionDragDimensions, &junction->HostData);
    // Must be cleared here, since the attributes go out of scope with this block.
    context->CurrentAttributes = nullptr;
  }
  // One-shot dimensions show in this pass only.
  for (int32_t n = 0; n < kJunctionDragDimensions; ++n) {
    // Runs after DrawDimensionArray so that a one-shot dimension is shown before it is cleared. It
    // also runs when the dimensions element is hidden, so such a dimension does not linger until
    // the element is shown again.
    const CorvaldDimension& dimension = junction->DragDimensions[n];
    if (dimension.DimensionType != 0 && (dimension.DimensionFlags & kDimensionOneShot)) ClearGripDimensions(junction, n);
  }
  if (context->Abort) return 0;
  // Stays -1 for a junction that is not a roundabout, while the steps below can still run for it.
  int32_t result = -1;
  if (junction->Type == kJunctionKindRoundabout) result = DrawRoundabout(context, junction);
  if (result == 0 || context->Abort) return 0;
  // The analysis belongs to a roundabout laid out within its roundel; one
  // that does not fit shows only its circles and adjusted alignments.
  if (junction->Type == kJunctionKindRoundabout && junction->Arms.Head && IsRoundaboutWithinRoundel2(junction))
    DrawJunctionAnalysis(context, junction);
  if (context->Abort) return 0;
  // Sight lines, signs, linage and cross slope are drawn only for a layout that passes this test;
  // otherwise the result so far is returned.
  if (!IsRoundaboutWithinRoundel(junction)) return result;
  if (junction->Flags2 & kJunctionSightLinesDrawn) {
    // The records' links to arms and standards are made good before they
    // are drawn.
    ValidateJunctionVisibility(junction);
    DrawVisibility(junction, context);
    if (context->Abort) return 0;
  }
  DrawSignage(junction, context);
  if (context->Abort) return 0;
  // Unlike the signage step, a 0 from the linage ends the drawing even when no abort is set.
  if (DrawLinage(junction, context) == 0 || context->Abort) return 0;
  DrawRoundelCrossSlope(context, junction);
  return context->Abort ? 0 : result;
}

// ---------------------------------------------------------------------------
// Places the design check puts its warnings at

int32_t GetHudDefaultLocation(const Junction* junction, sPoint* point, int32_t) {
  if (!junction || !point) return -1;
  double gap = 0.0;
  // The gap found is used as a direction from the centre, in radians. Without one there is no
  // place to offer, and the point is left unchanged.
  if (GetLargestJunctionGapIndex(junction, &gap, nullptr) != 1) return -1;
  // 0.55 of the diameter is 1.1 times the radius, just outside the circle: a diameter of 40 puts
  // the point 22 from the centre, where the circle lies at 20.
  const double radius = 0.55 * GetInscribedCircleDiameter(junction);
  *point = sPoint{junction->Location.x + radius * std::cos(gap), junction->Location.y + radius * std::sin(gap),
                  junction->Location.z};
  return 1;
}

// Finds the drawing point of a stripe grip. Kinds 160 to 164 and 170 to 174 both map to parts 0 to
// 4, so 162 and 172 give the same point. Other kinds, null arguments and a set without used
// stripes return -1 and leave the point alone.
int32_t GetStripeGripPoint(const Junction*, sPoint* point, const JunctionArmStripeSet* stripes, int32_t gripKind) {
  if (!point || !stripes) return -1;
  const int32_t part = gripKind >= 170 ? gripKind - 170 : gripKind - 160;
  // This test must come before the part is used as an index, because a kind such as 167 would give
  // part 7.
  if (gripKind < 160 || (gripKind > 164 && gripKind < 170) || gripKind > 174) return -1;
  const int32_t count = JunctionArmStripeSet::UsedStripes(stripes);
  if (count < 1) return -1;
  // Parts 0 to 3 stand for the first, second, last but one and last stripe, and part 4 for the
  // first again. With 5 stripes the indices are 0, 1, 3, 4, 0; with 1 stripe the limits bring them
  // all to 0.
  const int32_t index[] = {0, std::min(1, count - 1), std::max(count - 2, 0), count - 1, 0};
  // Parts 0 to 3 take the stripe's first vertex and part 4 its last, so the first stripe has a
  // grip at both ends. The chosen stripe must have vertices.
  const sPLine& stripe = stripes->Stripes[index[part]];
  *point = part == 4 ? stripe.LastVertex->Point : stripe.FirstVertex->Point;
  return 1;
}
