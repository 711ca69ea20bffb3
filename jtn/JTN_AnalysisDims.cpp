// The analysis dimensions and radius labels of a roundabout.
#include "jtn/JTN_AnalysisDims.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>

#include "CorvaldDimension.h"
#include "DoFuncData.h"
#include "DrawingSettings.h"
#include "JunctionAccessors.h"
#include "Slots.h"
#include "Styles.h"
#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_pline.h"
#include "jtn/JTN_ADJUST.h"
#include "jtn/JTN_ArmOrder.h"
#include "jtn/JTN_CalcHelpers.h"
#include "jtn/JTN_CapacityValues.h"
#include "jtn/JTN_DRAW.h"
#include "jtn/JTN_FastestPaths.h"
#include "jtn/JTN_SubCommands.h"
#include "jtn/JTN_Validate.h"
#include "lib_dwg.h"
#include "lib_geom.h"

namespace {

// Every dimension here is 0.8 m high.
constexpr double kTextHeightMetres = 0.8;
constexpr int32_t kArmSkipped = 0x1 | 0x2 | kArmNoEntry;
// The arms the entry-angle dimension passes over to reach the next one.
constexpr int32_t kPhiNextArmMask = 0x1 | 0x2 | kArmNoEntry | 0x1000;
constexpr int32_t kInscribedDiameterCurrent = 0x100000;
constexpr int32_t kEntryRadiusCurrent = 0x80000;
constexpr int32_t kArmRadiusLabels = 0x800;
constexpr int32_t kOptionOverallRadii = 0x2000000;
constexpr int32_t kOptionMinimumRadii = 0x4000;
constexpr int32_t kArmRecords = 20;
constexpr int32_t kHudFlags2MaxRadius = 0x10 | 0x20;

double Metre(const Junction* junction) { return CorvaldCadEntity::_1m(junction); }

// A dimension record set from its kind, flags, points, value and format.
bool Set(CorvaldDimension* d, int32_t kind, int32_t flags, const sPoint& a, const sPoint& b, double value,
         const char16_t* format, double height, const sPLine* polyline = nullptr) {
  if (SetDimension(d, kind, flags, &a, &b, nullptr, &value, format, polyline, nullptr) != 1) return false;
  d->TextHeight = height;
  d->Font = nullptr;
  return true;
}

// The stretch of the entry's inner definition line, offset by `offset`,
// that runs `length` upstream from its point nearest q (where the entry's
// flare is measured to). False when nothing of it is left.
bool FlareStretch(const JunctionArm* arm, double offset, double length, const sPoint& q, sPLine* out) {
  const sPLine* inner = &arm->Entry.CalculatedLines.InnerDefinitionLine;
  if (sPLine::IsEmpty(inner) || !inner->FirstVertex->Next || !(length > 0)) return false;
  sPLine moved;
  bool made = false;
  if (OffsetsPLine(&moved, inner, offset) == 1 && !sPLine::IsEmpty(&moved)) {
    sPoint foot{};
    double distance = 0, along = 0;
    if (MinDistanceTosPLine(&moved, &q, &foot, &distance, nullptr, &along, nullptr) == 1)
      made = CopyPolylineRange(&moved, std::max(0.0, along - length), along, out) && sPLine::IsALine(out);
  }
  DropsPLineVertexList(&moved);
  return made;
}

// An along-polyline dimension over the line, from its first to its last
// vertex, with its text moved off by `offset` at `angle`.
bool SetAlong(CorvaldDimension* d, int32_t flags, const sPLine& line, double value, const char16_t* format,
              double height, double offset, double angle) {
  if (!Set(d, 4, flags, line.FirstVertex->Point, line.LastVertex->Point, value, format, height, &line)) return false;
  d->TextOffset = offset;
  d->TextOffsetAngle = angle;
  return true;
}

// Appends the part of a kerb line between the point and the line's end
// nearer the junction centre: from the point towards the centre, or, with
// `toCentre` false, from the centre's end out to the point.
void AppendKerbPiece(const Junction* junction, const sPLine* line, const sPoint& point, bool toCentre, sPLine* out) {
  double length = 0;
  for (const sPLineVertex* w = line->FirstVertex; w && w->Next; w = w->Next) length += Distance2D(&w->Point, &w->Next->Point);
  sPoint foot{};
  double distance = 0, along = 0;
  if (MinDistanceTosPLine(line, &point, &foot, &distance, nullptr, &along, nullptr) != 1) return;
  const bool centreAtEnd = Distance2D(&line->LastVertex->Point, &junction->Location) <
                           Distance2D(&line->FirstVertex->Point, &junction->Location);
  sPLine piece;
  const bool made = centreAtEnd ? CopyPolylineRange(line, along, length, &piece) : CopyPolylineRange(line, 0, along, &piece);
  // The piece runs along the line; it is turned when it runs the other way.
  if (made) AppendsPLineVertices(out, &piece, centreAtEnd != toCentre);
  DropsPLineVertexList(&piece);
}

std::u16string Wide(const char* text) { return std::u16string(text, text + std::strlen(text)); }

// The label format of fastest-path arc j: "R<j>: %.2f".
std::u16string ArcFormat(int32_t j) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "R%d: %%.2f", j);
  return Wide(buffer);
}

// The measuring of a fastest path fits only the arcs it is asked for: a
// label asks for all five kinds, and the path's turn decides which it has.
void AskForEveryArc(JunctionArmPathRadius* work) {
  for (int32_t j = 1; j <= 5 && j < kArmPathRecords; ++j) work[j].Active = 1;
}

}  // namespace

double JunctionLabelRadius(const Junction* junction) {
  if (!junction) return 0;
  if (junction->Type == kJunctionKindRoundabout)
    return JunctionRoundabout::OutsideETWRadius(junction) + junction->CurbOffset;
  if (junction->Type == kJunctionKindIntersection) return 10 * Metre(junction);
  return 0;
}

double RadiusLabelLength(const Junction* junction) {
  if (!junction) return 0;
  if (junction->FastestLine.RadiusCalculationLength > 0) return junction->FastestLine.RadiusCalculationLength;
  return JunctionLabelRadius(junction);
}

int32_t BuildArmGeometryDimensions(Junction* junction, JunctionArm* arm, CorvaldDimension* dimensions,
                                   int32_t capacity) {
  if (!junction || !arm || !dimensions || capacity < 1 || junction->Type != kJunctionKindRoundabout) return 0;
  if (arm->Flags & kArmSkipped) return 0;
  JunctionRoundabout* r = AsRoundabout(junction);
  if (!r) return 0;
  const double m = Metre(junction);
  const double height = kTextHeightMetres * m;
  const double R = JunctionRoundabout::OutsideETWRadius(junction);
  const JunctionArmIntersectPoints& entry = arm->Entry.IntersectPoints;
  JunctionArmHUDValues& v = arm->HUDValues;
  int32_t n = 0;
  auto next = [&]() -> CorvaldDimension* { return n < capacity ? &dimensions[n] : nullptr; };
  // E across the entry.
  if (CorvaldDimension* d = next(); d && Set(d, 1, 3, entry.PointH1, entry.PointB, v.E, u"E: %.3f", height)) ++n;
  // V wherever the approach is measured: across from the flare's taper
  // start when the flare reaches farther out than the outer spiral point q,
  // else between the upstream approach points when they lie farther back,
  // else across from q. It is shown whatever its value.
  {
    const sPLine* inner = &arm->Entry.CalculatedLines.InnerDefinitionLine;
    const sPoint q = Distance2D(&entry.PointA, &junction->Location) > Distance2D(&entry.PointB, &junction->Location)
                         ? entry.PointA
                         : entry.PointB;
    auto across = [&](const sPoint& p, sPoint* foot) {
      double distance = 0;
      return !sPLine::IsEmpty(inner) &&
             MinDistanceTosPLine(inner, &p, foot, &distance, nullptr, nullptr, nullptr) == 1;
    };
    sPoint from{}, to{};
    bool placed = false;
    const sPoint& taper = entry.FlareLaneTaperStartPoint;
    if (entry.FlareLane > 0 &&
        Distance2D(&taper, &junction->Location) > Distance2D(&q, &junction->Location)) {
      from = taper;
      placed = across(from, &to);
    } else {
      sPoint upstream{}, opposite{};
      CalculateArmApproachWidthUpstream(junction, arm, &upstream, &opposite);
      if (Distance2D(&upstream, &opposite) > 0 &&
          Distance2D(&upstream, &entry.PointA) > Distance2D(&q, &entry.PointA)) {
        from = upstream;
        to = opposite;
        placed = true;
      } else {
        from = q;
        placed = across(from, &to);
      }
    }
    if (CorvaldDimension* d = next(); d && placed && Set(d, 1, 0x203, from, to, v.V, u"V: %.3f", height)) {
      d->TextOffset = 1.5 * v.V * m;
      d->TextOffsetAngle = kPi / 4;
      ++n;
    }
  }
  // L' along the inner line moved across to the middle of the lanes'
  // spread, ending where the flare is measured to.
  const double b = Distance2D(&entry.PointH1, &entry.PointB);
  const double sign = DrivingSideSign(junction);
  const sPoint q = Distance2D(&entry.PointA, &junction->Location) > Distance2D(&entry.PointB, &junction->Location)
                       ? entry.PointA
                       : entry.PointB;
  if (v.L > 0) {
    const double lanes = JunctionArm::EffectiveTotalApproachLanes(arm) * arm->Entry.RoadLaneWidth;
    sPLine stretch;
    if (CorvaldDimension* d = next(); d && FlareStretch(arm, -(b - lanes) / 2 * sign, v.L * m, q, &stretch) &&
                                      SetAlong(d, 0x213, stretch, v.L, u"L': %.3f", height, 0.8 * b, 2 * kPi / 3))
      ++n;
    DropsPLineVertexList(&stretch);
  }
  // VM upstream where it differs from V, then LM.
  if (v.VM > 0 && std::fabs(v.VM - v.V) > 1e-8 * std::max(std::fabs(v.VM), std::fabs(v.V))) {
    sPoint upstream{}, across{};
    CalculateArmApproachWidthUpstream(junction, arm, &upstream, &across);
    if (CorvaldDimension* d = next();
        d && Distance2D(&upstream, &across) > 0 && Set(d, 1, 0x203, upstream, across, v.VM, u"VM: %.3f", height)) {
      d->TextOffset = 1.5 * v.V * m;
      d->TextOffsetAngle = -kPi / 4;
      ++n;
    }
    if (v.LM > 0) {
      sPLine stretch;
      if (CorvaldDimension* d = next(); d && FlareStretch(arm, -(b - v.VM * m) / 2 * sign, v.LM * m, q, &stretch) &&
                                        SetAlong(d, 147, stretch, v.LM, u"LM: %.3f", height, 1.2 * b, 2 * kPi / 3))
        ++n;
      DropsPLineVertexList(&stretch);
    }
  }
  // ICD/2, worked out again when stale; left out when still stale.
  if (!(arm->CalculationFlags & kInscribedDiameterCurrent)) {
    const double diameter = CalculateArmInscribedDiameter(junction, arm);
    if (arm->CalculationFlags & kInscribedDiameterCurrent) v.D = diameter / m;
  }
  if (arm->CalculationFlags & kInscribedDiameterCurrent)
    if (CorvaldDimension* d = next();
        d && Set(d, 1, 2, junction->Location, arm->InscribedDiameterPoint, v.D / 2, u"ICD/2: %.3f", height))
      ++n;
  // PHI at the intersection of this arm's line and the next arm's; one arm
  // has no other to meet.
  int32_t arms = 0;
  while (arms < kJunctionMaxArms && junction->ArmTable[arms].Arm) ++arms;
  if (arms > 1 && arm->ConflictMethodUsed == 2) {
    // The next arm round, whichever way traffic reaches it: the angle stands
    // where this arm's entry line meets that arm's exit line, each through
    // its centre line's crossing at its centre line's direction (the lines
    // the entry angle was measured between).
    JunctionArm* other = GetNextArm(junction, arm, kPhiNextArmMask);
    const JunctionArmIntersectPoints* in = &arm->Entry.IntersectPoints;
    const JunctionArmIntersectPoints* out = other ? &other->Exit.IntersectPoints : nullptr;
    sPoint at{};
    if (other && other != arm &&
        CalcBearingsIntersectionPt(&in->YieldRoadCentreIntersect, in->CentreLineTangent,
                                   &out->YieldRoadCentreIntersect, out->CentreLineTangent, &at) == 0) {
      // One leg runs on the way traffic enters, the other the way it leaves
      // by the exit; the angle runs anticlockwise from the first leg to the
      // second, so with traffic on the left the entering leg comes first.
      const double leg = (R + junction->CurbOffset) / 4;
      sPoint entering{}, leaving{};
      VectorEnd(&at, leg, in->CentreLineTangent, &entering);
      VectorEnd(&at, leg, out->CentreLineTangent + kPi, &leaving);
      const bool left = junction->HostData.DrivingConvention == 2;
      const sPoint& first = left ? entering : leaving;
      const sPoint& second = left ? leaving : entering;
      const double phi = 2 * v.PHI;
      if (CorvaldDimension* d = next();
          d && SetDimension(d, 3, 64, &first, &second, &at, &phi, u"PHI*2: %.3f", nullptr, nullptr) == 1) {
        d->TextHeight = height;
        ++n;
      }
    }
  } else if (arms > 1 && arm->ConflictMethodUsed == 3 && Distance2D(&arm->IntersectPoint, &junction->Location) > 0) {
    // Where the arm's line meets the circle through the middle of the
    // circulatory carriageway, between the line and the circle's tangent.
    double lanes = 0;
    for (int32_t i = 0; i < std::clamp(r->CirculatoryLanes, 1, 4); ++i) lanes += r->CirculatoryLaneWidths[i];
    const double middle = r->CentreIslandDiameter / 2 + r->ApronWidth + r->InsideLaneOffset + lanes / 2;
    const double out = CalcAngle(&junction->Location, &arm->IntersectPoint);
    const double leg = (R + junction->CurbOffset) / 4;
    const sPoint at{junction->Location.x + middle * std::cos(out), junction->Location.y + middle * std::sin(out), 0};
    const sPoint p1{at.x + leg * std::cos(out), at.y + leg * std::sin(out), 0};
    const double along = out + sign * kPi / 2;
    const sPoint p2{at.x + leg * std::cos(along), at.y + leg * std::sin(along), 0};
    const double phi = v.PHI;
    if (CorvaldDimension* d = next();
        d && SetDimension(d, 3, 64, &p1, &p2, &at, &phi, u"PHI: %.3f", nullptr, nullptr) == 1) {
      d->TextHeight = height;
      ++n;
    }
  }
  // R, worked out again when stale.
  if (!(arm->CalculationFlags & kEntryRadiusCurrent)) CalculateArmEntryRadiusIfRoundabout(junction, arm);
  if ((arm->CalculationFlags & kEntryRadiusCurrent) && entry.EntryRadius > 0)
    if (CorvaldDimension* d = next();
        d && Set(d, 1, 18, entry.EntryRadiusCentre, entry.EntryRadiusMiddle, v.R, u"R: %.3f", height))
      ++n;
  // G50 over the last 50 m of the alignment before the intersection point,
  // never starting before the alignment does.
  const sPLine* alignment = &arm->AdjustedAlignment;
  if (!sPLine::IsEmpty(alignment) && alignment->FirstVertex->Next) {
    sPoint foot{};
    double distance = 0, chainage = 0;
    MinDistanceTosPLine(alignment, &arm->IntersectPoint, &foot, &distance, nullptr, &chainage, nullptr);
    const double from = std::max(0.0, chainage - 50 * m);
    sPoint start{};
    sPLineVertex* vertex = nullptr;
    double offset = 0, tangent = 0;
    if (GetPointAlongOnsPLine(alignment, alignment->FirstVertex, 0, 0, 0, from, &vertex, &offset, &start, &tangent) == 1)
      if (CorvaldDimension* d = next(); d && Set(d, 1, 59, start, arm->IntersectPoint, v.G50, u"G50: %.1f%%", height)) {
        // Measured along the road: the dimension runs the alignment's way
        // where the 50 m begin, not straight across a bend.
        d->Angle = tangent;
        ++n;
      }
  }
  // Dist to the next exit arm.
  if (JunctionArm* exit = FindNextExitArm(junction, arm, 0); exit && v.Dist > 0)
    if (CorvaldDimension* d = next();
        d && Set(d, 1, 3, entry.PointH1, exit->Exit.IntersectPoints.PointH1, v.Dist, u"Dist: %.3f", height))
      ++n;
  // K along the kerb from this entry round to the next exit, just off it.
  if (JunctionArm* exit = FindNextExitArm(junction, arm, 0); exit && v.K > 0) {
    const sPLine* from = &arm->Entry.CalculatedLines.OuterDefinitionLine;
    const sPLine* to = &exit->Exit.CalculatedLines.OuterDefinitionLine;
    sPLine kerb, moved;
    if (!sPLine::IsEmpty(from) && !sPLine::IsEmpty(to)) {
      AppendKerbPiece(junction, from, entry.PointB, true, &kerb);
      AppendKerbPiece(junction, to, exit->Exit.IntersectPoints.PointB, false, &kerb);
    }
    const double off = sign * ((junction->CurbOffset > 0 ? junction->CurbOffset : 0) + 0.5 * m);
    if (sPLine::IsALine(&kerb) && OffsetsPLine(&moved, &kerb, off) == 1 && sPLine::IsALine(&moved))
      if (CorvaldDimension* d = next(); d && SetAlong(d, 51, moved, v.K, u"K: %.3f", height, 0, 0)) ++n;
    DropsPLineVertexList(&kerb);
    DropsPLineVertexList(&moved);
  }
  return n;
}

void DrawArmGeometryParameters(DoFuncData* context, Junction* junction) {
  if (!context || !junction || !IsJunctionElementVisible(junction, kAnalysisDimensionsElement)) return;
  EntityAttribDetails attributes{};
  EntityAttribDetails* previous = context->CurrentAttributes;
  SetJunctionElementAttributes(context, junction, kAnalysisDimensionsElement, 0, &attributes);
  for (int32_t i = 0; i < kJunctionMaxArms && junction->ArmTable[i].Arm && !context->Abort; ++i) {
    CorvaldDimension records[kArmRecords] = {};
    const int32_t n = BuildArmGeometryDimensions(junction, junction->ArmTable[i].Arm, records, kArmRecords);
    if (n > 0) DrawDimensionArray(context, records, n, &junction->HostData);
    ClearDimensionArray(records, kArmRecords);
  }
  context->CurrentAttributes = previous;
}

int32_t DrawFastestPathRadii(DoFuncData* context, Junction* junction) {
  if (!context || !junction || IsJunctionBeingDragged(junction)) return -1;
  EntityAttribDetails attributes{};
  EntityAttribDetails* previous = context->CurrentAttributes;
  SetJunctionElementAttributes(context, junction, kRadiusLabelElement, 0, &attributes);
  const double L = RadiusLabelLength(junction);
  const double height = kTextHeightMetres * Metre(junction);
  int32_t arms = 0;
  while (arms < kJunctionMaxArms && junction->ArmTable[arms].Arm) ++arms;
  for (int32_t i = 0; i < arms && !context->Abort; ++i) {
    JunctionArm* arm = junction->ArmTable[i].Arm;
    if (!(arm->Flags2 & kArmRadiusLabels)) continue;
    for (int32_t k = 0; k < arms && k < kArmFastestPaths; ++k) {
      const JunctionArmFastestLineMinRadius& record = arm->FastestLines[k];
      if (!sPLine::IsALine(&record.Path)) continue;
      JunctionArmPathRadius work[kArmPathRecords] = {};
      AskForEveryArc(work);
      if (!CalculateFastestPathArc(junction, arm, &record, record.ExitArm, L, work)) continue;
      CorvaldDimension records[5] = {};
      int32_t n = 0;
      for (int32_t j = 1; j <= 5 && j < kArmPathRecords; ++j) {
        if (!work[j].Active) continue;
        const std::u16string format = ArcFormat(j);
        if (Set(&records[n], 1, 0x402, work[j].Centre, work[j].Point, work[j].Radius, format.c_str(), height)) ++n;
      }
      if (n > 0) DrawDimensionArray(context, records, n, &junction->HostData);
      ClearDimensionArray(records, 5);
    }
  }
  context->CurrentAttributes = previous;
  return context->Abort ? 0 : 1;
}

void DrawMinimumRadiusLabels(DoFuncData*, Junction* junction) {
  if (!junction) return;
  const double L = RadiusLabelLength(junction);
  const double height = kTextHeightMetres * Metre(junction);
  auto add = [&](const sPoint& a, const sPoint& b, const sPoint* c, double value, const char16_t* format) {
    for (CorvaldDimension& d : junction->DragDimensions)
      if (d.DimensionType == 0) {
        if (SetDimension(&d, 5, kDimensionOneShot, &a, &b, c, &value, format, nullptr, nullptr) == 1) {
          d.TextHeight = height;
          d.Font = nullptr;
        }
        return;
      }
  };
  if ((junction->Flags & kOptionOverallRadii) && IsJunctionElementVisible(junction, kOverallFastestPathElement) &&
      !IsJunctionBeingDragged(junction)) {
    JunctionArm* owner = nullptr;
    const JunctionArmFastestLineMinRadius* record = GetJunctionFastestPathRecord(junction, &owner);
    JunctionArmPathRadius work[kArmPathRecords] = {};
    AskForEveryArc(work);
    // Each label runs through its arc's three points: the centre, the point
    // on the path and the label point L from it towards the centre.
    for (int32_t j = 1; j <= 5 && j < kArmPathRecords; ++j) work[j].CalcCentre = 1;
    if (record && owner && sPLine::IsALine(&record->Path) &&
        CalculateFastestPathArc(junction, owner, record, record->ExitArm, L, work))
      for (int32_t j = 1; j <= 5 && j < kArmPathRecords; ++j)
        if (work[j].Active)
          add(work[j].Centre, work[j].Point, &work[j].DisplayCentre, work[j].Radius, ArcFormat(j).c_str());
  }
  if (junction->Flags & kOptionMinimumRadii) {
    int32_t arms = 0;
    while (arms < kJunctionMaxArms && junction->ArmTable[arms].Arm) ++arms;
    for (int32_t i = 0; i < arms; ++i) {
      const JunctionArm* arm = junction->ArmTable[i].Arm;
      for (int32_t k = 0; k < arms && k < kArmFastestPaths; ++k) {
        const JunctionArmFastestLineMinRadius& record = arm->FastestLines[k];
        if (!sPLine::IsALine(&record.Path) || !record.Path.FirstVertex->Next) continue;
        const sPoint& towards = record.Path.FirstVertex->Next->Point;
        const double reach = Distance2D(&record.MinRadiusCentre, &towards);
        if (!(reach > 0)) continue;
        const double f = L / reach;
        const sPoint to{record.MinRadiusCentre.x + (towards.x - record.MinRadiusCentre.x) * f,
                        record.MinRadiusCentre.y + (towards.y - record.MinRadiusCentre.y) * f, 0};
        add(record.MinRadiusCentre, to, nullptr, record.MinRadius, u"MinR: %.2f");
      }
    }
  }
}

bool BuildArmMaximumEntryRadiusDimension(Junction* junction, JunctionArm* arm, CorvaldDimension* dimension) {
  if (!junction || !arm || !dimension) return false;
  const JunctionArmIntersectPoints& p = arm->Entry.IntersectPoints;
  const double r1 = p.Radius;
  if (!(r1 > 0)) return false;
  const double reach = JunctionRoundabout::OutsideETWRadius(junction) + junction->CurbOffset;
  sPoint from = p.Centre;
  int32_t kind = 1, flags = 2;
  if (r1 > reach) {
    // Too long to show whole: the line starts R + kerb short of the arc.
    kind = 5;
    const double d = Distance2D(&p.ArcMid, &p.Centre);
    if (d > 0)
      from = sPoint{p.ArcMid.x + (p.Centre.x - p.ArcMid.x) * reach / d, p.ArcMid.y + (p.Centre.y - p.ArcMid.y) * reach / d,
                    0};
  } else {
    flags |= 0x10;
  }
  // The unit's name follows the number; a "%" in it is doubled so that the
  // format shows it as it stands.
  std::u16string format = u"R1Max: %.2f ";
  char16_t unit[32] = {};
  const DrawingSettings* settings = junction->HostData.DrawingSettings;
  if (settings && settings->ReportingUnits) GetUnitAbbreviation(settings->ReportingUnits, unit, 32);
  for (const char16_t* c = unit; *c; ++c) format += *c == u'%' ? std::u16string(u"%%") : std::u16string(1, *c);
  const double factor = settings && settings->ReportingUnits && settings->ReportingUnits->Factor > 0
                            ? settings->ReportingUnits->Factor
                            : 1e6;
  const double shown = r1 / Metre(junction) * 1e6 / factor;
  if (!Set(dimension, kind, flags, from, p.ArcMid, shown, format.c_str(), kTextHeightMetres * Metre(junction)))
    return false;
  return true;
}

void DrawArmMaximumEntryRadius(DoFuncData* context, Junction* junction, JunctionArm* arm) {
  if (!context || !junction || !arm || context->Abort) return;
  if (!(junction->HUD.Flags2 & kHudFlags2MaxRadius) || !IsJunctionElementVisible(junction, kMaximumEntryRadiusElement))
    return;
  const JunctionArmIntersectPoints& p = arm->Entry.IntersectPoints;
  if (!(p.Radius > 0)) return;
  EntityAttribDetails attributes{};
  EntityAttribDetails* previous = context->CurrentAttributes;
  SetJunctionElementAttributes(context, junction, kMaximumEntryRadiusElement, 0, &attributes);
  sPLine line;
  if (Distance2D(&p.ArcStart, &p.ArcEnd) < 5 * CorvaldCadEntity::_1mm(junction)) {
    line.Add(p.ArcStart.x, p.ArcStart.y, 0);
    line.Add(p.ArcEnd.x, p.ArcEnd.y, 0);
  } else {
    sPoint centre{};
    double radius = 0, start = 0, end = 0, bulge = 0;
    const bool left = junction->HostData.DrivingConvention == 2;
    const sPoint& a = left ? p.ArcEnd : p.ArcStart;
    const sPoint& b = left ? p.ArcStart : p.ArcEnd;
    if (ThreePointArcCentreRadiusAngles(&a, &p.ArcMid, &b, &centre, &radius, &start, &end, &bulge)) {
      line.Add(a.x, a.y, 0);
      line.FirstVertex->Bulge = bulge;
      line.Add(b.x, b.y, 0);
    }
  }
  DrawPolylineWithArcs(context, junction, &line);
  DropsPLineVertexList(&line);
  CorvaldDimension dimension{};
  if (BuildArmMaximumEntryRadiusDimension(junction, arm, &dimension)) DrawDimension(context, &dimension, &junction->HostData);
  ClearDimension(&dimension);
  context->CurrentAttributes = previous;
}
