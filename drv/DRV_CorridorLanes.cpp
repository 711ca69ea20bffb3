// The lane search of a corridor drive and the path lines of the lane.
#include "drv/DRV_CorridorLanes.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "Slots.h"
#include "dwg/DWG_PolylineWalk.h"
#include "drv/DRV_TransitionCurve.h"
#include "Paths.h"
#include "SpineVehicle.h"
#include "lib_geom.h"

namespace {

// Host pens of the inspection drawings.
constexpr int32_t kPen2 = 2;
constexpr int32_t kPen4 = 4;
constexpr int32_t kPen7 = 7;

// Distance stays 0 when nothing was found, which would win a nearest-line comparison, so Found
// must be tested first.
struct Nearest {
  bool Found = false;
  sPoint Point{};
  double Distance = 0;
  sPLineVertex* Vertex = nullptr;  // the vertex that starts the segment of the point
  double Along = 0;
};

// A null or empty line gives an unfound result, so callers can pass lines without checking them.
Nearest NearestOn(const sPLine* line, const sPoint* point) {
  Nearest n;
  if (!line || !point || !line->FirstVertex) return n;
  n.Found = MinDistanceTosPLine(line, point, &n.Point, &n.Distance, &n.Vertex, &n.Along, nullptr) == 1;
  return n;
}

// The side of the point against the line's segment at the vertex (the
// segment before it when the vertex is the last); `fallback` without a
// segment.
int32_t SideOfSegment(const sPLineVertex* vertex, const sPoint* point, int32_t fallback) {
  // On a line with vertices A, B and C, a hit at C is judged by the segment B to C, since no
  // segment starts at C.
  if (!vertex) return fallback;
  const sPLineVertex* from = vertex->Next ? vertex : vertex->Previous;
  if (!from || !from->Next) return fallback;
  return SideOfLine(&from->Point, &from->Next->Point, point);
}

void Explode(const sPLine* line, int32_t pen) {
  if (line && line->FirstVertex) CallService<slot::DebugExplodesPLineIntoDrawing>(line, pen, nullptr);
}

// The line offset by a signed distance towards the side (1 left).
void OffsetTowards(sPLine* target, const sPLine* source, int32_t side, double distance) {
  // The polyline offset runs to the left of the line for a positive value.
  OffsetsPLine(target, source, side * distance);
}

// An unset driving side of 0 counts as 1.
int32_t DrivingSign(const cDrivePathData* drive) { return drive->DrivingSide < 0 ? -1 : 1; }

}  // namespace

// Finds the baseline that has the feature line nearest the point, among those whose alignment type
// fits the mode. Both outputs are cleared first, so they hold nothing stale when null is returned.
cBaseLine* FindNearestBaseline(cCorridorData* corridor, const sPoint* point, int32_t mode, sPoint* nearest,
                               DwgEntityPLine** line) {
  if (nearest) *nearest = sPoint{};
  if (line) *line = nullptr;
  if (!corridor || !point) return nullptr;
  cBaseLine* bestBaseline = nullptr;
  int32_t bestCode = -1;
  double best = 0;
  for (cCorridorAlignment* a = corridor->FirstAlignment(); a; a = a->GetNext()) {
    if (!a->Alignment.PLine.FirstVertex) continue;
    for (cBaseLine* b = a->FirstBaseLine(); b; b = b->GetNext()) {
      if (!b->CheckAlignmentType(mode)) continue;
      int32_t code = 0;
      while (code < kCorridorCodes && !b->FeatureLine(code)) ++code;
      // A baseline is measured by the lowest code it has lines for, and one without feature lines
      // is left out. With lines under codes 2 and 5, the lines of code 2 alone are compared.
      if (code == kCorridorCodes) continue;
      for (auto* l = b->FeatureLine(code); l; l = static_cast<DwgEntityPLine*>(l->Header.Next)) {
        const Nearest n = NearestOn(&l->PLine, point);
        // The strict comparison lets the first of equally near baselines win, in the order of the
        // alignment list.
        if (n.Found && (!bestBaseline || n.Distance < best)) {
          bestBaseline = b;
          bestCode = code;
          best = n.Distance;
        }
      }
    }
  }
  if (!bestBaseline) return nullptr;
  DwgEntityPLine* chosen = bestBaseline->FeatureLine(bestCode);
  Nearest chosenPoint = NearestOn(&chosen->PLine, point);
  // When several lines share the code, the one nearest the alignment's first vertex is reported
  // instead of the one that won the search. The baseline returned stays the same.
  if (bestBaseline->LineTypeCount(bestCode) > 1 && bestBaseline->Alignment &&
      bestBaseline->Alignment->PLine.FirstVertex) {
    const sPoint start = bestBaseline->Alignment->PLine.FirstVertex->Point;
    // Cleared so that the first line measured is taken whatever its distance; the distance held so
    // far was measured from another point and cannot be compared.
    chosen = nullptr;
    for (auto* l = bestBaseline->FeatureLine(bestCode); l; l = static_cast<DwgEntityPLine*>(l->Header.Next)) {
      const Nearest n = NearestOn(&l->PLine, &start);
      if (n.Found && (!chosen || n.Distance < chosenPoint.Distance)) {
        chosen = l;
        chosenPoint = n;
      }
    }
  }
  if (chosen) {
    if (nearest) *nearest = chosenPoint.Point;
    if (line) *line = chosen;
  }
  return bestBaseline;
}

// The choice and its distance are both input and output: a line replaces them when it beats what
// an earlier call left there. The caller must start with a null choice, since the distance is not
// read until a choice exists.
DwgEntityPLine* cBaseLine::FindFeatureLine(int32_t code, const sPoint* p, const sPoint* reference, double* distance,
                                           sPoint* nearest, DwgEntityPLine** choice, int32_t* codeOut, bool farther,
                                           int32_t side) {
  if (!VerifyLineType(code) || !p || !choice || !distance) return choice ? *choice : nullptr;
  double lastConsidered = 0;
  for (auto* l = FeatureLine(code); l; l = static_cast<DwgEntityPLine*>(l->Header.Next)) {
    if (reference) {
      const Nearest r = NearestOn(&l->PLine, reference);
      if (!r.Found) continue;
      // With a reference, a line must beat the last one considered in its distance to the
      // reference before its distance to p counts. As lastConsidered starts at 0, a choice carried
      // in from an earlier call stands when the nearer line is wanted: no distance is below 0.
      const bool consider = !*choice || (farther ? r.Distance > lastConsidered : r.Distance < lastConsidered);
      if (!consider) continue;
      // Updated before the line is measured against p, so a line rejected below still narrows what
      // later lines must beat.
      lastConsidered = r.Distance;
    }
    const Nearest n = NearestOn(&l->PLine, p);
    if (!n.Found) continue;
    if (side != 0 && SideOfSegment(n.Vertex, &n.Point, 0) == side) continue;
    if (!*choice || (farther ? n.Distance > *distance : n.Distance < *distance)) {
      *choice = l;
      *distance = n.Distance;
      if (nearest) *nearest = n.Point;
      if (codeOut) *codeOut = code;
    }
  }
  return *choice;
}

DwgEntityPLine* cBaseLine::FindFeatureLine(const int32_t* codes, int32_t count, const sPoint* p,
                                           const sPoint* reference, double* distance, sPoint* nearest,
                                           DwgEntityPLine** choice, int32_t* codeOut, bool farther, int32_t side) {
  // The choice carries over from code to code, so the order of the codes matters. A null list
  // leaves the choice as it was.
  for (int32_t i = 0; codes && i < count; ++i)
    FindFeatureLine(codes[i], p, reference, distance, nearest, choice, codeOut, farther, side);
  return choice ? *choice : nullptr;
}

DwgEntityPLine* FindOffsideLine(cCorridorData*, cBaseLine* baseline, const sPoint* point, sPoint* nearest,
                                cDrivePathData* drive) {
  if (!baseline || !point) return nullptr;
  // The offside edge comes first and, when the alignment has vertices, is final once found; the
  // centre line then serves just for baselines without a usable offside edge.
  const int32_t codes[] = {kCodeOffsideEdge, kCodeCentreLine};
  const sPoint* reference =
      baseline->Alignment && baseline->Alignment->PLine.FirstVertex ? &baseline->Alignment->PLine.FirstVertex->Point
                                                                    : nullptr;
  DwgEntityPLine* choice = nullptr;
  double distance = 0;
  int32_t code = -1;
  sPoint found{};
  baseline->FindFeatureLine(codes, 2, point, reference, &distance, &found, &choice, &code, false, 0);
  if (!choice) return nullptr;
  if (nearest) *nearest = found;
  if (drive) {
    // FindNearsideLine and CreatePathLines later look the line up in the drive by this code.
    drive->OffsideCode = code;
    drive->FeatureLine(code, choice);
    // Measured again because the search gives the point but not the vertex, and the side needs the
    // segment. The side tells where the road lies from the offside line; it filters the later
    // searches and is the sign of the offsets.
    const Nearest n = NearestOn(&choice->PLine, point);
    drive->Side = SideOfSegment(n.Vertex, point, 1);
  }
  return choice;
}

// Adds to what the array already holds, so calls for different codes can gather into one array;
// sorting, spacing and the returned count then cover all of its entries.
int32_t BuildArray(cFeatureLineArray* array, cBaseLine* baseline, int32_t code, const sPoint* reference, int32_t side,
                   double spacing, int32_t order) {
  if (!array) return 0;
  if (baseline) {
    for (int32_t c = 0; c < kCorridorCodes; ++c) {
      // A code of 0 or more takes that code alone, and a negative one takes all but its opposite:
      // -3 skips code 3 and takes the rest. Code 0 cannot be excluded this way.
      if (code >= 0 ? c != code : c == -code) continue;
      for (auto* l = baseline->FeatureLine(c); l; l = static_cast<DwgEntityPLine*>(l->Header.Next)) {
        LineArrayData_t entry;
        entry.Code = c;
        entry.Line = l;
        if (reference) {
          const Nearest n = NearestOn(&l->PLine, reference);
          if (!n.Found) continue;
          // Drops lines that lie on the wrong side of the reference. With side 1, a line to the
          // left has the reference on its right and is kept, while a line that sees the reference
          // on its left is skipped. This relies on the lines running in the same direction as the
          // offside line.
          if (side != 0 && SideOfSegment(n.Vertex, reference, 0) == side) continue;
          entry.Nearest = n.Point;
          entry.Distance = n.Distance;
        }
        if (!array->Add(entry)) break;
      }
    }
  }
  if (array->Count > 1) array->Sort(order);
  if (spacing > 0) {
    bool removed = true;
    while (removed) {
      removed = false;
      // The running distance starts at 0, so an entry too close to the reference itself is removed
      // as well.
      double running = 0;
      for (int32_t i = 0; i < array->Count; ++i) {
        // With a spacing of 1 and distances 0.5, 3.5 and 4.2, the entry at 0.5 goes first as it is
        // below 1, then 4.2 goes as it is below 4.5, and 3.5 remains. The scan starts again after
        // each removal because the entries have moved down.
        if (array->Entries[i].Distance < running + spacing) {
          std::copy(array->Entries + i + 1, array->Entries + array->Count, array->Entries + i);
          --array->Count;
          removed = true;
          break;
        }
        running = array->Entries[i].Distance;
      }
    }
  }
  array->NotEmpty = array->Count > 0 ? 1 : 0;
  return array->Count;
}

// Finds the outer edge of the road, or makes one by offsetting the offside line when the baseline
// has none. It also updates the corridor's vehicle size and road width and may move offsidePoint,
// so FindOffsideLine has to run before it with the same drive.
DwgEntityPLine* FindNearsideLine(cCorridorData* corridor, cBaseLine* baseline, const sPoint* point,
                                 sPoint* offsidePoint, DwgEntityPLine* offsideLine, sPoint* nearsidePoint,
                                 cDrivePathData* drive, VehiclePathData* request) {
  if (!corridor || !baseline || !point || !offsidePoint) return nullptr;
  // The corridor's road width is the starting value, and a call that finds an edge stores the
  // measured width there for later calls.
  double w = corridor->RoadWidth;
  const double l = corridor->LaneWidth;
  double v = corridor->VehicleWidth;
  if (request && request->Path && request->Path->SpineVehicle) {
    const SpineVehicle* vehicle = request->Path->SpineVehicle;
    v = vehicle->OverallWidth;
    // Stored on the corridor because CreatePathLines takes half this width as the least spacing of
    // separators.
    corridor->VehicleWidth = vehicle->OverallWidth;
    corridor->VehicleLength = vehicle->OverallLength;
  }
  // A known width below one lane is raised to a lane: 2.0 with lanes of 3.5 becomes 3.5. Zero
  // stays zero and means the width is still to be found.
  if (w > 0 && w <= l) w = l;
  if (drive) drive->LaneWidth = l;
  const int32_t side = drive ? drive->Side : 0;

  cFeatureLineArray edges;
  BuildArray(&edges, baseline, kCodeNearsideEdge, offsidePoint, side, 0, 1);
  // Added to the same array, so both kinds of edge are sorted together and the last one is used
  // below, with its own code.
  BuildArray(&edges, baseline, kCodeRoadEdge, offsidePoint, side, 0, 1);
  cFeatureLineArray separators;
  if (edges.GetCount() > 0) {
    DwgEntityPLine* line = nullptr;
    int32_t code = kCodeNearsideEdge;
    sPoint n{};
    edges.GetData(edges.GetCount() - 1, &line, &code, &n, nullptr, nullptr);
    w = Distance2D(offsidePoint, &n);
    if (offsideLine) {
      // The edge point is projected back on to the offside line, and the smaller distance is the
      // road width. A slanted measure of 7.3 that becomes 7.0 after the projection gives 7.0, and
      // the offside point moves with it.
      const Nearest o = NearestOn(&offsideLine->PLine, &n);
      if (o.Found) {
        *offsidePoint = o.Point;
        w = std::min(w, Distance2D(offsidePoint, &n));
      }
    }
    corridor->RoadWidth = w;
    const int32_t count = BuildArray(&separators, baseline, kCodeLaneSeparator, offsidePoint, side, v / 2, 1);
    // Separators decide the count when there are any: two make three lanes. Otherwise the width is
    // divided by the lane width with one per cent of tolerance, so 6.95 with lanes of 3.5 gives
    // 7.0195 / 3.5 and two lanes instead of one.
    int32_t lanes = 1;
    if (count > 0)
      lanes = count + 1;
    else if (l > 0)
      lanes = static_cast<int32_t>(std::floor(w * 1.01 / l));
    if (drive) {
      drive->RoadWidth = w;
      drive->LaneCount = lanes;
      drive->NearsideCode = code;
    }
    if (nearsidePoint) *nearsidePoint = n;
    return line;
  }

  if (corridor->Options & kCorridorTraceSearch) CorridorTrace("FindNearsideLine: Failed to find ETW");
  const int32_t count = BuildArray(&separators, baseline, kCodeLaneSeparator, offsidePoint, side, v / 2, 1);
  int32_t lanes = 0;
  if (count > 0) {
    lanes = count + 1;
    // Used just when no road width was known; a known width goes before the sum of the separators.
    if (w <= 0) w = separators.SummateWidths(true);
  } else if (l > 0) {
    if (w > 0) {
      // The width was raised to at least one lane above, so this gives 1 or more: 8 with lanes of
      // 3.5 gives 2.
      lanes = static_cast<int32_t>(std::floor(w / l));
    } else {
      // With neither edges, separators nor a road width, four lanes are assumed; lanes of 3.5 give
      // a road of 14.
      lanes = 4;
      w = 4 * l;
    }
  }
  if (drive) {
    drive->RoadWidth = w;
    drive->LaneCount = lanes;
    drive->NearsideCode = kCodeNearsideEdge;
  }
  DwgEntityPLine* offside = drive ? drive->FeatureLine(drive->OffsideCode) : nullptr;
  // An edge can be made just from a positive width and the offside line recorded in the drive. The
  // negated test also turns away a width that is not a number.
  if (!(w > 0) || !drive || !offside) return nullptr;
  // The made line lives in the drive's temporary path and not in the baseline, so the returned
  // pointer depends on the drive.
  cCorvaldPath* made = drive->TempPath(kCodeNearsideEdge);
  OffsetTowards(made->Line(), &offside->PLine, side, w);
  const Nearest n = NearestOn(made->Line(), point);
  if (nearsidePoint && n.Found) *nearsidePoint = n.Point;
  return made->GetPath();
}

// Finds which lane the point is in, counted from 1 at the offside line, and sets the drive's two
// paths to the edges of that lane. Both feature lines must be in the drive under their codes
// beforehand. It returns 0 on failure and otherwise a lane of at least 1.
int32_t CreatePathLines(cCorridorData* corridor, cBaseLine* baseline, const sPoint* point, const sPoint* offsidePoint,
                        const sPoint* nearsidePoint, cDrivePathData* drive, bool trace) {
  if (!corridor || !drive || !point) return 0;
  DwgEntityPLine* offside = drive->FeatureLine(drive->OffsideCode);
  DwgEntityPLine* nearside = drive->FeatureLine(drive->NearsideCode);
  if (!offside || !nearside) return 0;
  const double laneWidth = drive->LaneWidth;

  cFeatureLineArray separators;
  const int32_t count =
      BuildArray(&separators, baseline, kCodeLaneSeparator, offsidePoint, drive->Side, corridor->VehicleWidth / 2, 1);
  // Separators go before the count from FindNearsideLine, and the road width is divided just when
  // that count is 0. At least one lane always remains, which the clamp below needs as its upper
  // bound.
  int32_t lanes = count > 0 ? count + 1 : drive->LaneCount;
  if (lanes == 0 && laneWidth > 0) lanes = static_cast<int32_t>(std::floor(drive->RoadWidth / laneWidth));
  lanes = std::max(lanes, 1);
  drive->LaneCount = lanes;

  const double h = offsidePoint ? Distance2D(offsidePoint, point) : 0;
  // A point beyond the road width belongs to the last lane. Without separators, a point 5 from the
  // offside line with lanes of 3.5 gives floor(1.43) + 1, lane 2.
  int32_t lane = 1;
  if (drive->RoadWidth < h)
    lane = lanes;
  else if (count > 0)
    lane = separators.GetLineNumber(h);
  else if (laneWidth > 0)
    lane = static_cast<int32_t>(std::floor(h / laneWidth)) + 1;
  lane = std::clamp(lane, 1, lanes);
  drive->LaneNumber = lane;

  // A separator of the array by its number from 1, when it has vertices.
  auto separator = [&](int32_t number) -> DwgEntityPLine* {
    DwgEntityPLine* line = nullptr;
    // The array counts from 0. Null is returned for a missing or empty separator, and the caller
    // then offsets the offside line instead.
    if (!separators.GetData(number - 1, &line, nullptr, nullptr, nullptr, nullptr)) return nullptr;
    return line && line->PLine.FirstVertex ? line : nullptr;
  };
  // The road's own edges stand unless an inner boundary replaces them, so a single lane keeps both
  // and an outermost lane keeps one.
  DwgEntityPLine* laneOffside = offside;
  DwgEntityPLine* laneNearside = nearside;
  if (lanes > 1) {
    // Lane 2 of 3 with lanes of 3.5 and no separators gets its nearside line at an offset of 7.0
    // and, below, its offside line at 3.5. Both offsets start from the road's offside line.
    if (lane < lanes) {
      if (DwgEntityPLine* line = separator(lane)) {
        laneNearside = line;
      } else if (laneWidth > 0) {
        cCorvaldPath* made = drive->TempPath(drive->NearsideCode);
        OffsetTowards(made->Line(), &offside->PLine, drive->Side, lane * laneWidth);
        laneNearside = made->GetPath();
      }
    }
    if (lane >= 2) {
      if (DwgEntityPLine* line = separator(lane - 1)) {
        laneOffside = line;
      } else if (laneWidth > 0) {
        cCorvaldPath* made = drive->TempPath(drive->OffsideCode);
        OffsetTowards(made->Line(), &offside->PLine, drive->Side, (lane - 1) * laneWidth);
        laneOffside = made->GetPath();
      }
    }
  }

  if (trace && (corridor->Options & kCorridorTraceSearch))
    CorridorTrace("CreatePathLines: Point at %.4f side %d  AlignmentType %d  CheckType %d", h, drive->Side,
          baseline ? baseline->AlignmentType : -1, baseline ? baseline->CodeType : -1);
  if (trace && (corridor->Options & kCorridorTraceLanes))
    CorridorTrace("CreatePathLines: Lane count %d  Lane number %d  Lane width %.3f  Road width %.3f  Array %d  Vehicle Width "
          "%.3f",
          lanes, lane, laneWidth, drive->RoadWidth, count, corridor->VehicleWidth);

  drive->SetPath(baseline);
  // GeneratePath returns the drive's IsSet, so this belongs after the last early return.
  drive->Set = 1;
  drive->OffsidePath.Assign(laneOffside);
  drive->NearsidePath.Assign(laneNearside);
  // From here the drive's codes lead to the lane's edges and no longer to the road's. A second
  // call with the same drive would take the lane for the whole road, so the road's lines must be
  // recorded again first.
  drive->FeatureLine(drive->OffsideCode, laneOffside);
  drive->FeatureLine(drive->NearsideCode, laneNearside);

  bool keep = false;
  if (offsidePoint && nearsidePoint && drive->OffsidePath.Line()->FirstVertex) {
    const sPLineVertex* nearest = nullptr;
    double best = 0;
    for (const sPLineVertex* v = drive->OffsidePath.Line()->FirstVertex; v; v = v->Next) {
      const double d = Distance2DSQRD(&v->Point, offsidePoint);
      if (!nearest || d < best) {
        nearest = v;
        best = d;
      }
    }
    // Decides whether the lines already run in the driving direction. With the offside point at
    // (0,0), the nearside point at (3,0) and the next vertex at (0,10), that vertex lies left of
    // the line across the lane, which is side 1, so the lines are kept for sign 1 and reversed for
    // -1.
    const int32_t sign = DrivingSign(drive);
    if (nearest->Next) {
      keep = SideOfLine(offsidePoint, nearsidePoint, &nearest->Next->Point) == sign;
    } else {
      // At the end of the line the direction is read backwards, so the test is the opposite one.
      // The vertex two back is preferred where there is one.
      const sPLineVertex* back =
          nearest->Previous && nearest->Previous->Previous ? nearest->Previous->Previous : nearest->Previous;
      keep = back && SideOfLine(offsidePoint, nearsidePoint, &back->Point) != sign;
    }
  }
  // Both lines are reversed together so that they go on running the same way. This also happens
  // when a point or vertex for the test is missing.
  if (!keep) {
    drive->OffsidePath.Reverse();
    drive->NearsidePath.Reverse();
    drive->Reversed = 1;
  }
  return lane;
}

// Runs the whole search for one point: baseline, offside line, nearside line, then the lane's path
// lines. Each step needs the result of the one before, and the first failure ends it with false.
bool GeneratePath(cCorridorData* corridor, cDrivePathData* drive, const sPoint* point, VehiclePathData* request) {
  if (!corridor || !drive || !point) return false;
  // Clears what an earlier search left in the drive before the point and driving side are set.
  drive->Reset();
  drive->Point = *point;
  // Convention 2 gives -1 and other values give 1; without a request or its header the side is -1.
  drive->DrivingSide = request && request->Header ? (request->Header->DrivingConvention == 2 ? -1 : 1) : -1;
  sPoint onBaseline{};
  cBaseLine* baseline = FindNearestBaseline(corridor, point, 0, &onBaseline, nullptr);
  if (!baseline) return false;
  sPoint offsidePoint{};
  DwgEntityPLine* offside = FindOffsideLine(corridor, baseline, point, &offsidePoint, drive);
  if (!offside) return false;
  // Kept because FindNearsideLine may move offsidePoint; the inspection drawing shows both
  // positions.
  const sPoint searchedFrom = offsidePoint;
  sPoint nearsidePoint{};
  DwgEntityPLine* nearside =
      FindNearsideLine(corridor, baseline, point, &offsidePoint, offside, &nearsidePoint, drive, request);
  if (!nearside) return false;
  // CreatePathLines fetches both lines from the drive by code and fails if either is absent.
  drive->FeatureLine(drive->OffsideCode, offside);
  drive->FeatureLine(drive->NearsideCode, nearside);
  if (CreatePathLines(corridor, baseline, point, &offsidePoint, &nearsidePoint, drive, true) == 0) return false;
  if (corridor->Options & kCorridorDrawSearch) {
    sPLine triangle;
    for (const sPoint* p : std::initializer_list<const sPoint*>{point, &nearsidePoint, &offsidePoint, point, &searchedFrom})
      triangle.Add(p);
    Explode(&triangle, kPen7);
    triangle.Drop();
  }
  if (corridor->Options & kCorridorDrawPathLines) {
    Explode(drive->OffsidePath.Line(), kPen2);
    Explode(drive->NearsidePath.Line(), kPen4);
  }
  return drive->IsSet();
}

// Turns a point into alignment, station and signed lane. The alignment and station are filled in
// before the lane search, so they can be set even when false is returned.
bool GetAlignmentStation(cCorridorData* corridor, cCorridorStation* station) {
  if (!corridor || !station || station->Reserved) return false;
  cBaseLine* baseline = FindNearestBaseline(corridor, &station->Point, 0, nullptr, nullptr);
  if (!baseline || !baseline->Alignment || !baseline->Alignment->PLine.FirstVertex) return false;
  station->Alignment = baseline->HostId;
  cDrivePathData drive;
  const Nearest along = NearestOn(&baseline->Alignment->PLine, &station->Point);
  if (along.Found) station->Station = along.Along;
  sPoint offsidePoint{}, nearsidePoint{};
  DwgEntityPLine* offside = FindOffsideLine(corridor, baseline, &station->Point, &offsidePoint, &drive);
  if (!offside) return false;
  // No request is passed, so the vehicle width already stored on the corridor sets the separator
  // spacing.
  DwgEntityPLine* nearside = FindNearsideLine(corridor, baseline, &station->Point, &offsidePoint, offside,
                                              &nearsidePoint, &drive, nullptr);
  if (!nearside) return false;
  drive.FeatureLine(drive.OffsideCode, offside);
  drive.FeatureLine(drive.NearsideCode, nearside);
  const int32_t lane = CreatePathLines(corridor, baseline, &station->Point, &offsidePoint, &nearsidePoint, &drive, false);
  if (lane == 0) return false;
  // The sign carries the side and the size the lane: lane 2 on side -1 is stored as -2. The clamp
  // keeps the product within 16 bits, with equal limits so that the sign can be removed again.
  station->Lane = static_cast<int16_t>(std::clamp(drive.Side * lane, -32767, 32767));
  return true;
}

bool GetAlignmentStation(cCorridorData* corridor, const sPoint* point, CADObjectIdentifier* alignment,
                         double* stationValue, int16_t* lane) {
  if (!point) return false;
  cCorridorStation station;
  station.Point = *point;
  const bool found = GetAlignmentStation(corridor, &station);
  // The outputs are written even when the search failed, so callers must test the result before
  // using them. A null point returns earlier and leaves them untouched.
  if (alignment) *alignment = station.Alignment;
  if (stationValue) *stationValue = station.Station;
  if (lane) *lane = station.Lane;
  return found;
}

// Works the other way from GetAlignmentStation: it reads the alignment, station and signed lane
// and writes the point in the middle of that lane.
bool VehiclePositionFromStation(cCorridorData* corridor, cCorridorStation* station) {
  if (!corridor || !station || station->Reserved) return false;
  cCorridorAlignment* alignment = corridor->FirstAlignment();
  for (; alignment; alignment = alignment->GetNext())
    if (std::memcmp(&alignment->HostId, &station->Alignment, sizeof station->Alignment) == 0) break;
  // The identifier is compared byte by byte, so an alignment has to match it exactly.
  if (!alignment) return false;
  sPoint at{};
  // The point on the alignment at the station is where the search for the road's lines starts.
  if (!PointAtDistanceAlongsPLine(&alignment->Alignment.PLine, station->Station, &at, nullptr, false)) return false;
  cBaseLine* baseline = FindNearestBaseline(corridor, &at, 0, nullptr, nullptr);
  if (!baseline || !baseline->Alignment || !baseline->Alignment->PLine.FirstVertex) return false;
  cDrivePathData drive;
  sPoint offsidePoint{}, nearsidePoint{};
  DwgEntityPLine* offside = FindOffsideLine(corridor, baseline, &at, &offsidePoint, &drive);
  if (!offside) return false;
  if (!FindNearsideLine(corridor, baseline, &at, &offsidePoint, offside, &nearsidePoint, &drive, nullptr))
    return false;
  const int32_t side = station->Lane < 0 ? -1 : 1;
  const int32_t lane = std::abs(station->Lane);
  cFeatureLineArray separators;
  const int32_t count =
      BuildArray(&separators, baseline, kCodeLaneSeparator, &offsidePoint, side, corridor->VehicleWidth / 2, 1);
  const double width = Distance2D(&offsidePoint, &nearsidePoint);
  double offset = 0;
  sPoint position{};
  if (count > 0) {
    // Lane k lies between separators k - 1 and k (the offside line before
    // the first, the nearside line after the last), as the lane search
    // numbers them.
    const double from = lane >= 2 ? separators.DistanceToLine(lane - 2) : 0;
    // With separators at 3.5 and 7 and a width of 10.5, lane 2 runs from 3.5 to 7 with its middle
    // at 5.25, and lane 3 runs from 7 to the nearside line with its middle at 8.75.
    const double to = lane - 1 < count ? separators.DistanceToLine(lane - 1) : width;
    offset = (from + to) / 2;
  } else if (corridor->LaneWidth > 0) {
    // The middle of lane 2 with lanes of 3.5 is 1.5 * 3.5 = 5.25. Lane 0 gives a negative offset,
    // which is rejected below.
    offset = (lane - 0.5) * corridor->LaneWidth;
  } else {
    offset = width / 2;
  }
  // Keeps the division by the width below from meeting zero.
  if (!(offset > 0) || !(width > 0)) return false;
  if (count == 0 && !(corridor->LaneWidth > 0)) {
    CalcMidPt(&offsidePoint, &nearsidePoint, &position);
  } else {
    // Moves from the offside point towards the nearside point by the fraction offset / width: 5.25
    // of 10.5 is halfway. An offset greater than the width lands beyond the nearside point.
    position.x = offsidePoint.x + (nearsidePoint.x - offsidePoint.x) * offset / width;
    position.y = offsidePoint.y + (nearsidePoint.y - offsidePoint.y) * offset / width;
    position.z = offsidePoint.z + (nearsidePoint.z - offsidePoint.z) * offset / width;
  }
  // Written just on success, so a failed call leaves the caller's point as it was.
  station->Point = position;
  return true;
}
