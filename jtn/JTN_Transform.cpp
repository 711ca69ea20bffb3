// The transform of a junction's stored geometry and the prolonged arm lines.
#include "jtn/JTN_Transform.h"

#include <cmath>

#include "DrawingSettings.h"
#include "JunctionAccessors.h"
#include "jtn/JTN_Accessors.h"
#include "Visibility.h"
#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_Drawing.h"
#include "dwg/DWG_PolyLinePointFunctions.h"
#include "dwg/DWG_PolylineEditing.h"
#include "dwg/DWG_PolylineWalk.h"
#include "dwg/DWG_Segments.h"
#include "dwg/DWG_pline.h"

namespace {

// Maps a junction and its arms through a matrix in place, and builds lines that prolong an arm's
// line outwards. TransformJunction is the hub: it hands the arms to TransformJunctionArm, then
// maps the displays, warnings, sight lines, signs and markings, and moves the junction's centre
// after them because the arm angles are measured at it. MoveJunction and RotateJunction make a
// matrix for it. BuildArmLeadInAlignment makes the approach run, BuildExtendedArmAlignment offsets
// that run to meet a base line, and cExtendedArmAlignment keeps one such result and answers its
// point queries from the base first, then from the prolongation.
constexpr char kFile[] = "..\\jtn\\JTN_Transform";

// The plain pieces: nothing without a matrix.
void Pt(const sMatrix* m, sPoint& point) {
  if (m) MatrixTransformPt(m, &point);
}
void Line(const sMatrix* m, sPLine& line) {
  if (m && !sPLine::IsEmpty(&line)) TransformsPLine(m, &line);
}
// An angle at its base point; the point itself is mapped by the caller,
// afterwards.
void Angle(const sMatrix* m, const sPoint& base, double& angle) {
  if (m) MatrixTransformAngle(m, &base, &angle);
}

// The link to the next item is read after f has run, so f may change an item but must not free or
// unlink it. An item linked to itself ends the walk after one visit instead of looping for ever.
template <typename F>
void ForEach(const LinkedList& list, F&& f) {
  for (void* item = list.Head; item; item = HeaderOf(item)->Next) {
    f(item);
    if (HeaderOf(item)->Next == item) break;
  }
}

// Items of another struct id in the list are passed over, since the cast to DwgEntityPLine holds
// just for polyline items.
void PolylineItems(const sMatrix* m, const LinkedList& list) {
  ForEach(list, [m](void* item) {
    if (HeaderOf(item)->StructID == kStructIdPolylineItem) Line(m, static_cast<DwgEntityPLine*>(item)->PLine);
  });
}

void Warnings(const sMatrix* m, const LinkedList& list) {
  ForEach(list, [m](void* item) {
    auto* symbol = static_cast<WarningSymbol*>(item);
    Pt(m, symbol->Location);
    Pt(m, symbol->Associate);
    Pt(m, symbol->DisplayLocation);
    Pt(m, symbol->GripLocation);
  });
}


void SideLines(const sMatrix* m, JunctionArmSideValues& side) {
  JunctionArmCalculatedLines& c = side.CalculatedLines;
  for (sPLine* line : {&c.InnerDefinitionLine, &c.OuterDefinitionLine, &c.YieldLine, &c.CentreLine, &c.OuterCurbLine,
                       &c.SlipLaneInnerDefinitionLine, &c.SlipLaneOuterDefinitionLine, &c.SlipLaneIslandCurbLine})
    Line(m, *line);
  for (sPoint* point : {&c.SLPointA, &c.SLPointAC, &c.SLPointTS, &c.SLPointTE, &c.SLPointMerge, &c.SLJoinArcCentre,
                        &c.SLMiddleArcCentre, &c.SLPointGL, &c.SLPointFE, &c.SLMiddleIslandFillet,
                        &c.SLMiddleArcStart})
    Pt(m, *point);
  for (JunctionArmLane& lane : c.Lanes) {
    Line(m, lane.CalculatedAlignment);
    Line(m, lane.LaneMarkingLine);
  }
  for (JunctionArmLane& lane : c.SlipLaneLanes) {
    Line(m, lane.CalculatedAlignment);
    Line(m, lane.LaneMarkingLine);
  }
}

void Crossing(const sMatrix* m, JunctionArmCrossing& crossing) {
  Line(m, crossing.InnerLine);
  Line(m, crossing.OuterLine);
  Pt(m, crossing.InnerGripPoint);
  Pt(m, crossing.OuterGripPoint);
  Pt(m, crossing.AngleGripPoint);
}

// Both angles go first: each is mapped at a point (YieldRoadCentreIntersect, PointF1) that the
// loop below moves. With the loop first, the angle would be taken at a base already in the new
// place.
void IntersectPoints(const sMatrix* m, JunctionArmIntersectPoints& p) {
  Angle(m, p.YieldRoadCentreIntersect, p.CentreLineTangent);
  Angle(m, p.PointF1, p.EntryAngle);
  for (sPoint* point : {&p.EntryRadiusMiddle, &p.EntryRadiusCentre, &p.Centre, &p.ArcStart, &p.ArcMid, &p.ArcEnd,
                        &p.PointA, &p.PointAArcCentre, &p.PointB, &p.PointF1, &p.PointH1, &p.PointBArcCentre,
                        &p.OuterETWICDIntersect, &p.YieldOuterETWIntersect, &p.FlareLaneStartPoint,
                        &p.FlareLaneTaperStartPoint, &p.PointF, &p.PointG1, &p.PointH, &p.YieldRoadCentreIntersect,
                        &p.OuterArcPoints[0], &p.OuterArcPoints[1], &p.OuterArcPoints[2]})
    Pt(m, *point);
}

}  // namespace

// ---------------------------------------------------------------------------
// The transform

int32_t TransformJunctionArm(Junction* junction, JunctionArm* arm, const sMatrix* m) {
  if (!junction || !arm) return 1;
  // The base is the junction's centre, which must still be at its old place here.
  // TransformJunction keeps to that by moving Location after its walk over the arms; another
  // caller has to do the same.
  Angle(m, junction->Location, arm->ArmAngle);
  // Taken before BlendPoint itself is mapped further down; the two lines must keep that order.
  Angle(m, arm->BlendPoint, arm->BlendPointAngle);
  Line(m, arm->Alignment);
  Line(m, arm->AdjustedAlignment);
  Line(m, arm->OffsetAlignment);
  SideLines(m, arm->Entry);
  SideLines(m, arm->Exit);
  // Without this flag bit the kerb lines, construction lines and corners are left as they are. The
  // island's crossing is mapped further down whatever the flag says.
  if ((arm->Flags & 0x4) && m) {
    JunctionArmSplitterIsland& island = arm->SplitterIsland;
    Line(m, island.EntryKerb.Line);
    Line(m, island.ExitKerb.Line);
    Line(m, island.ICDKerb.Line);
    for (sPLine& line : island.ConstructionLines) Line(m, line);
    Line(m, island.KerbLine0);
    Line(m, island.KerbLine1);
    for (JunctionIslandCorner& corner : island.Corners) {
      Pt(m, corner.Centre);
      Pt(m, corner.TangentPointA);
      Pt(m, corner.TangentPointB);
    }
  }
  Crossing(m, arm->Entry.Crossing);
  Crossing(m, arm->Exit.Crossing);
  JunctionArmSurfaceConstruction& s = arm->SurfaceConstruction;
  for (sPLine* line : {&s.ConstructionEntryDiroraduvCrownLine, &s.ConstructionExitDiroraduvCrownLine,
                       &s.ConstructionAlignment, &s.ConstructionDiroraduvCrownLine,
                       &s.ConstructionElevatedSlipLaneOuterLine, &s.ConstructionElevatedSlipLaneInnerLine,
                       &s.ConstructionElevatedAlignment, &s.ConstructionElevatedOuterETW,
                       &s.ConstructionElevatedOuterKerb, &s.ConstructionElevatedDiroraduvCrownline})
    Line(m, *line);
  if (m) {
    JunctionIslandCrossing& crossing = arm->SplitterIsland.Crossing;
    Line(m, crossing.OuterLine);
    Line(m, crossing.InnerLine);
    for (sPoint& point : crossing.IntersectPoints) Pt(m, point);
    for (sPoint& point : crossing.RefugePoints) Pt(m, point);
  }
  for (sPLine& stripe : arm->RumbleStrip.Stripes) Line(m, stripe);
  for (sPLine& stripe : arm->SpeedStriping.Stripes) Line(m, stripe);
  IntersectPoints(m, arm->Entry.IntersectPoints);
  IntersectPoints(m, arm->Exit.IntersectPoints);
  Pt(m, arm->CrossoverPoint);
  Pt(m, arm->IntersectPoint);
  Pt(m, arm->BlendPoint);
  // Angle first and point second, as with the blend point: the next line moves the base this angle
  // is measured at.
  Angle(m, arm->DeviationPoint, arm->DeviationPointAngle);
  Pt(m, arm->DeviationPoint);
  for (JunctionArmFastestLineMinRadius& record : arm->FastestLines) {
    Line(m, record.Path);
    Pt(m, record.MinRadiusPoint);
    Pt(m, record.MinRadiusCentre);
  }
  // The points the capacity step measured and the radii of the display's
  // paths are drawn (the ICD/2 dimension) or filed, so they move with the
  // rest; so does where each crown line meets the outside edge.
  for (JunctionArmPathRadius& path : arm->HUDValues.Paths) {
    Pt(m, path.Centre);
    Pt(m, path.Point);
    Pt(m, path.DisplayCentre);
  }
  Pt(m, arm->InscribedDiameterPoint);
  for (sPoint& point : arm->SurfaceConstruction.CrownEtwPoint) Pt(m, point);
  TransformHeadUpDisplay(&arm->HeadUpDisplay, m);
  return 1;
}

int32_t TransformJunction(CorvaldCadEntity* record, const sMatrix* m) {
  if (!record) return -1;
  // Any record with the junction's layout is taken: a junction of an
  // unknown Type still has its common parts mapped.
  const int32_t id = HeaderOf(record)->StructID;
  if (id != kStructIdJunctionRoundabout && id != kStructIdJunctionIntersection) return -1;
  auto* junction = static_cast<Junction*>(record);
  // A second test after the struct id: the cast record must really hold a Junction before its
  // fields are touched below.
  if (!junction_detail::Holds<Junction>(record)) return -1;
  TransformHostInterfaceData(&junction->HostData, m);
  int32_t result = 1;
  // Both the Type and the record's own layout have to say roundabout, because UnfiledWarnings is
  // read through AsRoundabout further down. A record with the roundabout Type that AsRoundabout
  // refuses ends with -1.
  const bool roundabout = junction->Type == kJunctionKindRoundabout && AsRoundabout(record);
  if ((roundabout || junction->Type == kJunctionKindIntersection) && m) {
    ForEach(junction->Arms, [&](void* item) {
      if (HeaderOf(item)->StructID == kStructIdJunctionArm)
        TransformJunctionArm(junction, static_cast<JunctionArm*>(item), m);
    });
    PolylineItems(m, junction->VehicleConflictPathList);
    PolylineItems(m, junction->VehicleConflictTangentList);
    if (roundabout) Warnings(m, AsRoundabout(record)->UnfiledWarnings);
  } else if (!roundabout && junction->Type != kJunctionKindIntersection) {
    result = -1;
  }
  TransformHeadUpDisplay(&junction->HUD.Display, m);
  for (sPLine& line : junction->DiagnosticLines) Line(m, line);
  Warnings(m, junction->Warnings);
  TransformVisibility(record, m);
  // The results of these calls are not looked at. An erased junction, for which TransformLinage
  // gives -1, therefore still counts as transformed when its Type is known.
  TransformSignage(record, m);
  TransformLinage(record, m);
  // Moved after the arms, whose ArmAngle is mapped at the old centre. The control entities are
  // updated last, when the junction's own geometry is already in its new place.
  Pt(m, junction->Location);
  UpdateControlEntities(record, 1, m);
  return result;
}

// The shift is the difference of the two points: from (10, 5, 0) to (25, 5, 0) it moves by (15, 0,
// 0). If either point is null the matrix stays as MatrixInit left it, and TransformJunction is
// still run with it.
int32_t MoveJunction(CorvaldCadEntity* junction, const sPoint* from, const sPoint* to) {
  sMatrix m;
  MatrixInit(&m);
  if (from && to) MatrixTranslate(&m, to->x - from->x, to->y - from->y, to->z - from->z);
  return TransformJunction(junction, &m);
}

// Without a base point the turn is about the drawing's origin, not about the junction's centre.
int32_t RotateJunction(CorvaldCadEntity* junction, const sPoint* basePoint, double angle) {
  sMatrix m;
  MatrixInit(&m);
  const sPoint base = basePoint ? *basePoint : sPoint{0, 0, 0};
  MatrixXYRotateAboutRad(&m, angle, base.x, base.y, base.z);
  return TransformJunction(junction, &m);
}

int32_t TransformLinage(CorvaldCadEntity* record, const sMatrix* m) {
  Junction* junction = AsJunction(record);
  // An erased junction's markings stay where they are, as its sight lines
  // do.
  if (!junction || !m || !IsActiveJunction(record, true)) return -1;
  ForEach(junction->Linage.Lines, [m](void* item) {
    auto* line = static_cast<Linage*>(item);
    ForEach(line->Polylines, [m](void* polyline) { Line(m, static_cast<LinagePolyline*>(polyline)->PLine); });
    // The transition point is mapped just when it is set; otherwise its stored value has no
    // meaning as a place and is left alone.
    if (line->TransitionPointSet) Pt(m, line->TransitionPoint);
  });
  return 1;
}

// ---------------------------------------------------------------------------
// Lead-in and prolonged arm lines

namespace {

// One millimetre in the drawing's own unit. The tolerances and lengths below are multiples of it,
// so they mean the same length in a metre drawing as in a millimetre one.
double OneMm(const Junction* junction) { return CorvaldCadEntity::_1mm(junction); }

// Drops trailing vertices of `out` until its last segment runs smoothly on
// into `next` (at most 11 tries), re-aiming an arc that ends there at
// next's point.
void TrimEndTowards(sPLine* out, const sPLineVertex* next, double tolerance) {
  for (int32_t i = 0; i < 11 && out->LastVertex && out->LastVertex->Previous; ++i) {
    sPLineVertex* last = out->LastVertex;
    sPLineVertex* before = last->Previous;
    if (JoinedVerticesContinuous(last, next)) break;
    // The arc from `before` ended at the vertex about to be dropped. Its bulge is refitted for an
    // arc that ends at `next`, and takes effect once the caller appends the line that starts
    // there. If the refit fails, the old bulge stays.
    if (before->Bulge != 0) {
      double bulge = before->Bulge;
      if (TrimmedBulgeArcBulge(&before->Point, &last->Point, before->Bulge, &before->Point, &next->Point, &bulge,
                               tolerance))
        before->Bulge = bulge;
    }
    DropsPLineLastVertex(out);
  }
}

// `from` must not be `out` itself: the copies would be added ahead of the walk and it would not
// end.
void AppendVertices(sPLine* out, const sPLine* from) {
  for (const sPLineVertex* v = from->FirstVertex; v; v = v->Next) {
    sPLineVertex* copy = sPLine::Add(out, v->x, v->y, v->z, v->Bulge);
    if (copy) sPLineVertex::Copy(copy, v, false);
  }
}

}  // namespace

bool BuildArmLeadInAlignment(Junction* junction, JunctionArm* arm, sPLine* out, bool joinAdjusted, bool chord,
                             bool reverse) {
  if (!junction || !arm || !out) return false;
  // The kernel's makers fill a polyline given empty and bare: what `out`
  // held goes first, blocks and all.
  sPLine::Drop(out);
  const sPLine* active = JunctionArm::ActiveAlignment(arm);
  if (active) CopysPline(out, active, kFile, __LINE__, false, nullptr, nullptr);
  const sPLineVertex* start = arm->AdjustedAlignment.FirstVertex;
  if (!start || sPLine::IsEmpty(out)) return false;
  const double mm = OneMm(junction);
  sPoint foot{};
  sPLineVertex* segment = nullptr;
  // The foot of the adjusted alignment's first point on the active alignment is where the lead-in
  // has to stop. A vertex is put there, or one within 50 mm is taken, and what follows it is
  // dropped.
  if (!ProjectPointOntoPolylineOrNearVertex(out, &start->Point, false, &foot, &segment, nullptr, nullptr))
    return false;
  sPLineVertex* at = InsertsPLineVertexAtPoint(out, segment, &foot, 50 * mm);
  if (!at) return false;
  if (at != out->LastVertex && !DropsPLineVerticesAfter(out, at)) return false;
  // The lead-in: a straight kilometre before the first point.
  sPoint tangent{};
  // Fails when the cut left a single vertex, since a line without a segment has no direction to be
  // led in along.
  if (!out->FirstVertex || !out->FirstVertex->Next || !PolylineSegmentTangent(out->FirstVertex, &tangent))
    return false;
  const sPoint first = out->FirstVertex->Point;
  sPLine lead;
  const double km = 1000000 * mm;
  // The lead is one vertex, set back from the first point against its tangent. With a tangent of
  // (1, 0) and a first point at x = 200 in a metre drawing it lies at x = -800. Prepending it
  // makes the long straight segment.
  if (!sPLine::Add(&lead, first.x - tangent.x * km, first.y - tangent.y * km, first.z)) return false;
  PrependsPLineVertices(out, &lead);
  sPLine::Drop(&lead);
  if (joinAdjusted) {
    TrimEndTowards(out, start, mm);
    AppendVertices(out, &arm->AdjustedAlignment);
  }
  // Done after the join, so the arcs of the adjusted alignment become chords as well. If the
  // flattening fails or gives nothing, the line with its arcs stands.
  if (chord) {
    sPLine flat;
    if (sPLineRemoveBulges(out, &flat, 250 * mm) == 1 && !sPLine::IsEmpty(&flat)) {
      sPLine::Empty(out);
      AppendVertices(out, &flat);
    }
    sPLine::Drop(&flat);
  }
  // Last, because the steps above rely on the line running towards the junction: the cut drops
  // what lies after the foot, and the lead goes in front.
  if (reverse) ReversesPLine(out);
  return true;
}

bool BuildExtendedArmAlignment(Junction* junction, JunctionArm* arm, const sPLine* base, sPLine* out, bool join,
                               int32_t chord) {
  if (!junction || !arm || !base || !out) return false;
  sPLine::Drop(out);
  const sPLineVertex* p = arm->AdjustedAlignment.FirstVertex;
  if (!p || !base->FirstVertex || !base->LastVertex) return false;
  const double mm = OneMm(junction);
  auto distance = [](const sPoint& a, const sPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); };
  // The base's end nearer the arm's outer start; a base that starts there
  // runs towards the junction.
  const bool forward = distance(base->FirstVertex->Point, p->Point) < distance(base->LastVertex->Point, p->Point);
  bool built = false;
  // Starts at the base's outer end and goes inwards until a vertex has a foot on the adjusted
  // alignment. That one vertex settles the offset; the walk ends with it even if the lead-in or
  // its offset fails.
  for (const sPLineVertex* v = forward ? base->FirstVertex : base->LastVertex; v;
       v = forward ? v->Next : v->Previous) {
    sPoint foot{};
    sPLineVertex* segment = nullptr;
    if (!ProjectPointOntoPolyline(&arm->AdjustedAlignment, &v->Point, false, &foot, &segment, nullptr, nullptr))
      continue;
    const double d = distance(v->Point, foot);
    // The lead-in runs the way the base runs: towards the junction when the
    // base does, else outwards, so that the two join end to start.
    sPLine lead;
    if (BuildArmLeadInAlignment(junction, arm, &lead, false, chord != 0, !forward)) {
      // A base vertex within a millimetre of the alignment needs no offset, and the lead-in is
      // copied as it is. Otherwise the side is worked out so that the parallel passes on the
      // base's side.
      if (d > mm) {
        sPoint direction{};
        PolylineSegmentTangent(segment, segment ? segment->Next : nullptr, true, &direction);
        if (segment && segment->Bulge != 0) {
          // On an arc the direction at the foot is the tangent there.
          sPoint mid{};
          PolylineSegmentPointTangentSPoint(&segment->Point, &segment->Next->Point, segment->Bulge, &foot, &mid);
          direction = mid;
        }
        // The sign tells the side. With the direction (1, 0) and the vertex 3 above its foot,
        // cross is 3, so the vertex is on the left and the offset is -3. For a lead-in that was
        // reversed, left and right change places and it becomes +3.
        const double cross = direction.x * (v->y - foot.y) - direction.y * (v->x - foot.x);
        // A positive offset lies to the right of the line's direction; the
        // lead-in runs against the adjusted alignment when reversed.
        double signedDistance = cross > 0 ? -d : d;
        if (!forward) signedDistance = -signedDistance;
        built = CreateOffsetsPline(out, &lead, signedDistance, true, false, false) && !sPLine::IsEmpty(out);
      } else {
        built = CopysPline(out, &lead, kFile, __LINE__, false, nullptr, nullptr) == 1 && !sPLine::IsEmpty(out);
      }
    }
    sPLine::Drop(&lead);
    break;
  }
  // The vertices at the seam are trimmed on the prolongation's side, so the base keeps its own
  // vertices whichever way it runs.
  if (built && join) {
    if (forward) {
      TrimEndTowards(out, base->FirstVertex, mm);
      AppendVertices(out, base);
    } else {
      // The reversed case: the base ends where the prolongation starts, so its first vertices are
      // dropped until the two run on smoothly. An arc stops this, because its bulge sits on its
      // first vertex and would be lost with it.
      for (int32_t i = 0; i < 11 && out->FirstVertex && out->FirstVertex->Next; ++i) {
        if (JoinedVerticesContinuous(base->LastVertex, out->FirstVertex)) break;
        if (out->FirstVertex->Bulge != 0) break;
        DropsPLineVertexRange(out, out->FirstVertex, out->FirstVertex);
      }
      PrependsPLineVertices(out, base);
    }
  }
  return built;
}

// The junction, arm and base are kept as plain pointers and are not owned. They must outlive this
// object, also when buildNow is false, because later queries build from them.
cExtendedArmAlignment::cExtendedArmAlignment(Junction* junction, JunctionArm* arm, const sPLine* base, bool buildNow)
    : junction_(junction), arm_(arm), base_(base) {
  if (buildNow) Build(true, 0);
}

cExtendedArmAlignment::~cExtendedArmAlignment() {
  if (extended_) {
    sPLine::Drop(extended_);
    delete extended_;
  }
}

// Without a junction there is no drawing unit to scale by, and the plain number 25 is used.
double cExtendedArmAlignment::Tolerance() const { return junction_ ? 25 * OneMm(junction_) : 25.0; }

bool cExtendedArmAlignment::Build(bool join, int32_t chord) {
  const uint8_t kind = join ? 1 : 0;
  // A kept line of the same kind is reused as long as it has vertices. For the other kind the same
  // object is emptied and refilled, so a pointer handed out earlier stays valid but then shows the
  // new line.
  if (extended_ && kind_ == kind && !sPLine::IsEmpty(extended_)) return true;
  if (!extended_) extended_ = new sPLine();
  sPLine::Drop(extended_);
  // On failure kind_ keeps its old value and the emptied object stays allocated. The next call
  // finds it empty and tries again.
  if (!BuildExtendedArmAlignment(junction_, arm_, base_, extended_, join, chord)) return false;
  kind_ = kind;
  return true;
}

const sPLine* cExtendedArmAlignment::GetAlignment(bool extended, int32_t chord) {
  return GetAlignmentInfo(extended, chord, nullptr, nullptr);
}

const sPLine* cExtendedArmAlignment::GetAlignmentInfo(bool extended, int32_t chord, bool* isExtended, bool* kind) {
  const sPLine* result = nullptr;
  if (extended) {
    // Kind 0 is the bare prolongation, so a caller who asks for the extended line gets the joined
    // one built in its place.
    if (!extended_ || kind_ == 0) Build(true, chord);
    result = extended_;
  } else {
    // Nothing is built here: the caller gets whichever line exists already, and isExtended tells
    // which one it was.
    result = extended_ ? extended_ : base_;
  }
  if (isExtended) *isExtended = result && result == extended_;
  if (kind) *kind = kind_ != 0;
  return result;
}

bool cExtendedArmAlignment::Intersect(const sPoint* from, const sPoint* to, sPLine* points, bool extra,
                                      int32_t* count) {
  int32_t found = 0;
  if (base_ && points) found = IntersectsPLineAndLine(points, base_, from, to, extra, nullptr, nullptr);
  // The base has been searched by now, so the prolongation without the base is enough. This
  // replaces a joined line that was kept before.
  if (found <= 0 && points && Build(false, 0))
    found = IntersectsPLineAndLine(points, extended_, from, to, extra, nullptr, nullptr);
  if (count) *count = found > 0 ? found : 0;
  return found > 0;
}

bool cExtendedArmAlignment::PointAtDistance(double distance, bool fromEnd, sPoint* point, sPLineVertex** vertex,
                                            bool* onExtended) {
  if (onExtended) *onExtended = false;
  if (base_ && PointAtDistanceAlongsPLine(base_, distance, point, vertex, fromEnd)) return true;
  // The joined line is measured from its own start or end, so a distance found here counts from
  // there and not from the base's first vertex.
  if (!Build(true, 0) || !PointAtDistanceAlongsPLine(extended_, distance, point, vertex, fromEnd)) return false;
  if (onExtended) *onExtended = true;
  return true;
}

bool cExtendedArmAlignment::StationAtPoint(const sPoint* point, bool fromEnd, double* station, sPLineVertex** vertex,
                                           bool* onExtended) {
  if (onExtended) *onExtended = false;
  if (!point) return false;
  const double tolerance = Tolerance();
  // Finds the foot on a line and its station, and writes the caller's outputs just when both
  // worked. A miss on the base therefore leaves nothing behind before the joined line is tried.
  auto on = [&](const sPLine* line) {
    sPoint foot{};
    sPLineVertex* segment = nullptr;
    if (!line || !ProjectPointOntoPolylineOrNearVertex(line, point, false, &foot, &segment, nullptr, nullptr))
      return false;
    if (std::hypot(foot.x - point->x, foot.y - point->y) > tolerance) return false;
    double value = 0;
    if (!GetPointOnPolylineStation(line, &foot, &value, segment, fromEnd, nullptr)) return false;
    if (station) *station = value;
    if (vertex) *vertex = segment;
    return true;
  };
  if (on(base_)) return true;
  if (!Build(true, 0) || !on(extended_)) return false;
  if (onExtended) *onExtended = true;
  return true;
}

bool cExtendedArmAlignment::NearestPoint(const sPoint* point, sPoint* nearest, sPLineVertex** vertex,
                                         bool* onExtended) {
  if (onExtended) *onExtended = false;
  if (!point) return false;
  if (base_ && ProjectPointOntoPolyline(base_, point, false, nearest, vertex, nullptr, nullptr)) return true;
  // As in Intersect, the prolongation alone is needed, because the base gave no foot.
  if (!Build(false, 0) || !ProjectPointOntoPolyline(extended_, point, false, nearest, vertex, nullptr, nullptr))
    return false;
  if (onExtended) *onExtended = true;
  return true;
}

// Unlike StationAtPoint this measures on the joined line at once and sets no limit on how far the
// point may lie from its foot; the foot is handed back so that the caller can judge.
bool ExtendedArmStationAtPoint(cExtendedArmAlignment* object, const sPoint* point, bool fromEnd, double* station,
                               sPoint* foot, sPLineVertex** vertex, bool* onExtended) {
  if (onExtended) *onExtended = false;
  if (!object || !point || !object->Build(true, 0)) return false;
  const sPLine* line = object->Extended();
  sPoint projected{};
  sPLineVertex* segment = nullptr;
  if (!ProjectPointOntoPolylineOrNearVertex(line, point, false, &projected, &segment, nullptr, nullptr)) return false;
  double value = 0;
  if (!GetPointOnPolylineStation(line, &projected, &value, segment, fromEnd, nullptr)) return false;
  if (station) *station = value;
  if (foot) *foot = projected;
  if (vertex) *vertex = segment;
  if (onExtended) *onExtended = true;
  return true;
}
