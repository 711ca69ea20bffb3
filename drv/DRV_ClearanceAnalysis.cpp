// The 3D clearance analysis of a path: the command with its questions and
// messages, the set-up that rebuilds the path's results record (bodies,
// ground cross lines, terrain profiles, unit placement) and the worker that
// cuts the bodies with the ground lines and compares the vehicle's underside
// with the terrain; and where a ground line passes under a body face.
#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Slots.h"
#include "clay/CLAY_Colours.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Matrix.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Messages.h"
#include "clay/CLAY_Utilities.h"
#include "db/DB_ObjectMap.h"
#include "db/DB_PathFiling.h"
#include "drv/DRV_Clearance.h"
#include "drv/DRV_PATH.h"
#include "drv/DRV_VRTCLEAR.h"
#include "dwg/DWG_Intersections.h"
#include "dwg/DWG_PolylineEditing.h"
#include "dwg/DWG_Vectors.h"
#include "lib_geom.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/lock.h"

namespace {
constexpr char kSource[] = "..\\drv\\DRV_ClearanceAnalysis";

// Messages.
constexpr int32_t kMsgFacesStep = 10142;
constexpr int32_t kMsgEdgesStep = 10143;
constexpr int32_t kMsgCollisionsStep = 10144;
constexpr int32_t kMsgDeepest = 10659;
constexpr int32_t kMsgMinimumGap = 10660;
constexpr int32_t kMsgEnableSymbols = 10661;
constexpr int32_t kMsgNoResults = 10662;
constexpr int32_t kMsgAborted = 10663;
constexpr int32_t kMsgInitialising = 10664;

// Debug switches of DebugGroundClearanceFlags.
constexpr int32_t kDebugKeepProfiles = 0x2;  // every face cut kept as a section profile of its line
constexpr int32_t kDebugTestRotation = 0x4;  // a fixed test rotation of every body
constexpr int32_t kDebugStatistics = 0x8;    // statistics and timings printed

// A ground line with this flag is left untrimmed.
constexpr int32_t kLineUntrimmed = 0x2;

constexpr int32_t kTextChars = 400;
constexpr int32_t kAbbreviationChars = 200;
constexpr int32_t kProgressBase = 5;
constexpr int32_t kProgressStepsPerPoint = 6;

struct StatisticsLockTag {};
struct ProgressLockTag {};
platform::CriticalSection& StatisticsLock() { return platform::KeptCriticalSection<StatisticsLockTag>(); }
platform::CriticalSection& ProgressLock() { return platform::KeptCriticalSection<ProgressLockTag>(); }

ClearanceStatistics gStatistics;
int64_t gPhaseMark = 0;

// What the progress step last reported, and the run's count.
struct ProgressState {
  int32_t LastPercent = -1;
  int32_t LastMessage = -1;
  int64_t Steps = 0;
  int64_t Total = 0;
  int32_t Base = 0;
};
ProgressState gProgress;

void MarkPhase(ClearancePhase phase) { gStatistics.PhaseTicks[phase] = LapPerformanceCounter(&gPhaseMark); }

void Print(const std::u16string& text) { DisplayCADText(text.c_str()); }
std::u16string Ascii(const char* text) { return std::u16string(text, text + std::strlen(text)); }

// One step of a run: reports the percentage done when it or the message
// changed; -1 when the callback asks to stop.
int32_t ProgressStep(ClearanceProgressFn progress, void* user, int32_t messageId) {
  platform::ScopedLock lock(ProgressLock());
  const int64_t total = std::max<int64_t>(1, gProgress.Total);
  int64_t percent = gProgress.Base + (100 - gProgress.Base) * gProgress.Steps / total;
  ++gProgress.Steps;
  percent = std::clamp<int64_t>(percent, 0, 100);
  if (!progress) return 1;
  if (percent == gProgress.LastPercent && messageId == gProgress.LastMessage) return 1;
  gProgress.LastPercent = static_cast<int32_t>(percent);
  gProgress.LastMessage = messageId;
  char16_t text[kTextChars] = u"";
  GetQZCoreString(messageId, text, static_cast<int32_t>(sizeof text), nullptr, nullptr, nullptr, nullptr);
  return progress(static_cast<int32_t>(percent), text, user) ? 1 : -1;
}

void StartProgress(int32_t pathPoints) {
  platform::ScopedLock lock(ProgressLock());
  gProgress = ProgressState{};
  gProgress.Base = kProgressBase;
  gProgress.Total = static_cast<int64_t>(pathPoints) * kProgressStepsPerPoint;
}

template <typename T>
T* Next(T* record) {
  return static_cast<T*>(HeaderOf(record)->Next);
}
template <typename T>
T* First(const LinkedList& list) {
  return static_cast<T*>(list.Head);
}

double PlanDistance(const sPoint& a, const sPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// A station along a ground line of a plan point on it.
double StationOf(const PathClearanceGroundLine* line, const sPoint& p) {
  return PlanDistance(line->StationOrigin, p) - line->StationOriginOffset;
}

void SetLineGeometry(PathClearanceGroundLine* line) {
  VectorEnd(&line->StartPt, line->Length, line->Angle, &line->EndPt);
  CalcMidPt(&line->StartPt, &line->EndPt, &line->MidPoint);
  line->HalfLength = line->Length / 2;
}

// A point near a circle of radius r about `centre` in plan: near the line's
// middle, or near the line itself within its reach.
bool LineNear(const PathClearanceGroundLine* line, const sPoint& centre, double r) {
  const double d2 = Distance2DSQRD(&line->MidPoint, &centre);
  if (d2 <= r * r) return true;
  const double reach = line->HalfLength + r;
  return d2 <= reach * reach && DistanceToLine2DSQRD(&line->StartPt, &line->EndPt, 0, &centre) <= r * r;
}

// ---------------------------------------------------------------------------
// Set-up

void SetContourDefaults(PathClearanceData* data, const PathHeader* path) {
  const ScalingUnitDetails* unit = path->HostData.DrawingUnits;
  const bool metric = !unit || ScalingUnitIsMetric(unit) == 1;
  const int32_t metricDepths[] = {100000, 50000, 0, -50000, -100000};
  const int32_t imperialDepths[] = {101600, 50800, 0, -50800, -101600};
  const int32_t colours[] = {3, 2, 31, 6, 1};
  for (int32_t i = 0; i < 5; ++i) {
    data->Contours[i].Valid = 1;
    data->Contours[i].Depth = metric ? metricDepths[i] : imperialDepths[i];
    data->Contours[i].RGB = GetRGBColour(colours[i]);
  }
  data->Contours[5] = PathClearanceContour{};
}

int32_t PathPointCount(const PathHeader* path) { return CountLListElements(&path->Points); }

// Rebuilds the path's results record for a run; 1, or -1 for a path
// without points (or without memory).
int32_t SetUpClearanceAnalysis(PathHeader* path) {
  platform::ScopedLock lock(StatisticsLock());
  if (path->VerticalClearance) return 1;
  PrintMessageById(kMsgInitialising, nullptr, nullptr);
  const double scale = PathScale(path);
  LinkedList bodies{};
  sPoint keyPoint{};
  bool haveKeyPoint = false;
  if (PathClearanceData* old = path->ClearanceData) {
    old->Changed = 1;
    bodies = old->UnitBodies;
    old->UnitBodies = LinkedList{};
    keyPoint = old->FirstProfileOriginPoint;
    haveKeyPoint = true;
  }
  gPhaseMark = platform::PerformanceCounter();
  if (!haveKeyPoint) {
    // One metre right of what the drawing holds, at its lowest y, so the
    // cross-sections land clear of the drawing's other content; the path's
    // own extents stand in when the host cannot give the drawing's, or gives
    // the empty (inverted) extents of a drawing it has not measured.
    sPoint low{}, high{};
    const bool drawn = CallService<slot::GetDrawingExtents>(path->HostData.DrawingSettings, &low, &high) == 1 &&
                       std::isfinite(low.x) && std::isfinite(low.y) && std::isfinite(high.x) &&
                       std::isfinite(high.y) && low.x <= high.x && low.y <= high.y;
    if (!drawn) {
      low = sPoint{};
      high = sPoint{};
      CalculatePathExtents(path, 0, &low, &high);
    }
    keyPoint = {high.x + 1000000.0 * scale, low.y, 0};
  }
  DropPathClearanceData(path);
  MarkPhase(kPhaseDropOldData);

  auto* data = AllocateRecord<PathClearanceData>(kStructIdPathClearanceData, kSource, __LINE__);
  if (!data) {
    // The bodies taken over have no record to go to.
    PathClearanceData scratch{};
    scratch.UnitBodies = bodies;
    ReleasePathClearanceRecords(&scratch);
    return -1;
  }
  data->Header.Parent = path;
  data->Changed = 1;
  data->UnitBodies = bodies;
  for (void* b = bodies.Head; b; b = HeaderOf(b)->Next) HeaderOf(b)->Owner = &data->UnitBodies;
  data->FirstProfileOriginPoint = keyPoint;
  SetContourDefaults(data, path);
  CallService<slot::CopyCADObjectId>(&data->SurfaceCADObjectID,
                                     static_cast<const CADObjectIdentifier*>(&path->HostData.SurfaceCADObjectID));
  path->ClearanceData = data;
  MarkPhase(kPhaseCreate);

  if (!data->UnitBodies.Head) {
    if (BuildUnitBodies(path, data) != 1) return -1;
  } else {
    for (void* b = data->UnitBodies.Head; b; b = HeaderOf(b)->Next) {
      ++gStatistics.Bodies;
      for (auto* f = First<PathClearanceUnitBodyFace>(static_cast<PathClearanceUnitBody*>(b)->Faces); f; f = Next(f)) {
        if (f->Side == 6) ++gStatistics.BottomFaces;
        if (f->Side == 5) ++gStatistics.TopFaces;
        if (f->Side == 3) ++gStatistics.LeftFaces;
        if (f->Side == 4) ++gStatistics.RightFaces;
      }
    }
  }
  MarkPhase(kPhaseCreateBodies);
  // Without points there is nothing to place the bodies at: the record
  // stays out of date, without lines.
  if (!path->Points.Head || !path->SpineVehicle) return -1;
  if (!data->UnitBodies.Head) return 1;

  const double half = path->SpineVehicle->OverallLength;
  for (auto* point = First<PathPoint>(path->Points); point; point = Next(point)) {
    auto* line = AllocateRecord<PathClearanceGroundLine>(kStructIdPathClearanceGroundLine, kSource, __LINE__);
    if (!line) return -1;
    const UnitLocation& first = UnitLocationsOf(point)[0];
    line->PathLineStation = half;
    VectorEnd(&first.Point, half, first.Angle - kHalfPi, &line->StartPt);
    VectorEnd(&first.Point, half, first.Angle + kHalfPi, &line->EndPt);
    AddToLList(line, &data->GroundLines);
  }
  MarkPhase(kPhaseCreateABLines);

  auto* object = reinterpret_cast<CorvaldCadEntity*>(path);
  auto* firstLine = First<PathClearanceGroundLine>(data->GroundLines);
  if (CallService<slot::GetElevationProfilesFromSurface>(object, 0, firstLine) == kStatusNotAvailable) {
    for (auto* line = firstLine; line; line = Next(line))
      if (CallService<slot::GetElevationProfileFromSurface>(object, 0, static_cast<const sPoint*>(&line->StartPt),
                                                            static_cast<const sPoint*>(&line->EndPt),
                                                            &line->SurfaceCrossSection) == kStatusNotAvailable)
        break;
  }
  StartProgress(PathPointCount(path));
  MarkPhase(kPhaseExtractGroundElevations);

  for (auto* line = firstLine; line; line = Next(line)) {
    ++gStatistics.ABLines;
    line->Angle = std::atan2(line->EndPt.y - line->StartPt.y, line->EndPt.x - line->StartPt.x);
    CalcMidPt(&line->StartPt, &line->EndPt, &line->MidPoint);
    line->Length = PlanDistance(line->StartPt, line->EndPt);
    line->EndVehicleFaceStation = 0;
    line->StartVehicleFaceStation = line->Length;
    line->HalfLength = line->Length / 2;
    line->StationOriginOffset = 100000000.0 * scale;
    VectorEnd(&line->StartPt, -line->StationOriginOffset, line->Angle, &line->StationOrigin);
    sPLine& ground = line->SurfaceCrossSection;
    if (!ground.FirstVertex) {
      // No terrain here: level ground through the path point.
      sPLine::Add(&ground, line->StartPt.x, line->StartPt.y, line->StartPt.z);
      sPLine::Add(&ground, line->EndPt.x, line->EndPt.y, line->EndPt.z);
    }
    for (const sPLineVertex* v = ground.FirstVertex; v; v = v->Next)
      sPLine::Add(&line->SurfaceProfile, PlanDistance(line->StartPt, v->Point), v->z);
  }
  MarkPhase(kPhaseConvertProfiles);

  for (auto* point = First<PathPoint>(path->Points); point; point = Next(point)) {
    ++gStatistics.PathPoints;
    CalculatePathPointsElevationSlopeAndTilts(path, 0, point);
  }
  MarkPhase(kPhaseUnitTwist);
  return 1;
}

// ---------------------------------------------------------------------------
// Worker

// Places a body face at the unit location: its corners turned with the
// unit and raised to its elevation; the plan centre and radius of the
// placed face.
void PlaceFace(PathClearanceUnitBodyFace* face, const sMatrix* m, const UnitLocation& at, sPoint* centre, double* r) {
  *centre = sPoint{};
  for (int32_t i = 0; i < 4; ++i) {
    sPoint p = face->FaceDefinition[i];
    MatrixTransformPt(m, &p);
    p.x += at.Point.x;
    p.y += at.Point.y;
    p.z += at.Elevation;
    face->WorldCorners[i] = p;
    centre->x += p.x / 4;
    centre->y += p.y / 4;
  }
  *r = 0;
  for (const sPoint& p : face->WorldCorners) *r = std::max(*r, PlanDistance(*centre, p));
}

void KeepSectionProfile(PathClearanceGroundLine* line, const PathClearanceUnitBody* body,
                        const PathClearanceUnitBodyFace* face, const sPoint& a, const sPoint& b) {
  auto* profile =
      AllocateRecord<PathClearanceVehicleProfile>(kStructIdPathClearanceVehicleProfile, kSource, __LINE__);
  if (!profile) return;
  profile->UnitNo = body->UnitNo;
  profile->FaceNo = face->FaceNo;
  profile->Side = face->Side;
  sPLine::Add(&profile->Section, a.x, a.y);
  sPLine::Add(&profile->Section, b.x, b.y);
  AddToLList(profile, &line->SectionProfiles);
}

// Cuts the lines near a placed face with it and hands the cuts to the
// analyser of its kind.
void CutFaceWithLines(PathClearanceGroundLine* firstNear, PathClearanceGroundLine* lastNear,
                      const PathClearanceUnitBody* body, PathClearanceUnitBodyFace* face, const sPoint& centre, double r,
                      int32_t pointNumber, ProfileAnalyser* analyser, bool bottom, int32_t debug) {
  for (PathClearanceGroundLine* line = firstNear; line; line = line == lastNear ? nullptr : Next(line)) {
    if (!line->NearBody || !LineNear(line, centre, r)) continue;
    if (bottom) ++gStatistics.ActualBottomFaceTests;
    sPoint entry, exit;
    if (!SegmentOverFace(&line->StartPt, &line->EndPt, face->WorldCorners, &entry, &exit)) continue;
    if (bottom) ++gStatistics.SuccessfulBottomFaceHits;
    sPoint a{StationOf(line, entry), entry.z, 0};
    sPoint b{StationOf(line, exit), exit.z, 0};
    if (b.x < a.x) std::swap(a, b);
    // A top face only counts where it reaches over the line; a bottom face
    // touching its end still holds the vehicle up there.
    const bool used = bottom ? (b.x >= 0 && a.x <= line->Length) : (b.x > 0 && a.x < line->Length);
    if (!used) continue;
    a.x = std::max(a.x, 0.0);
    b.x = std::min(b.x, line->Length);
    line->StartVehicleFaceStation = std::min(line->StartVehicleFaceStation, a.x);
    line->EndVehicleFaceStation = std::max(line->EndVehicleFaceStation, b.x);
    analyser->AddData(line, &a, &b, pointNumber, body->UnitNo, face->FaceNo);
    if (debug & kDebugKeepProfiles) KeepSectionProfile(line, body, face, a, b);
  }
}

// Walks the sorted crossings of a body edge with a ground profile into
// sections where the edge lies below it.
void AddSectionsBelow(LinkedList* sections, const sPLine& crossings, bool startBelow, const sPLine& edge) {
  std::vector<double> stations;
  for (const sPLineVertex* v = crossings.FirstVertex; v; v = v->Next) stations.push_back(v->x);
  std::sort(stations.begin(), stations.end());
  bool below = startBelow;
  double running = edge.FirstVertex->x;
  for (size_t i = 0; i < stations.size(); ++i) {
    if (below)
      AddGroundedSection(sections, running, stations[i]);
    else if (i + 1 == stations.size())
      AddGroundedSection(sections, stations[i], edge.LastVertex->x);
    below = !below;
    running = stations[i];
  }
}

bool StartsBelow(const sPLine& ground, const sPLine& edge) {
  double elevation = 0;
  uint8_t outside = 0;
  return GetElevationAtStationFromProfileLine(&ground, edge.FirstVertex->x, &elevation, &outside) == 1 &&
         elevation > edge.FirstVertex->y;
}

int32_t VertexCount(const sPLine& line) {
  int32_t n = 0;
  for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next) ++n;
  return n;
}

void MeasurePenetration(PathClearanceGroundLine* line) {
  double p = 0, ps = 0, pg = 0, gap = 0, gs = 0, gg = 0;
  MeasureProfileGaps(&line->SurfaceProfile, &line->VehicleBottomProfile, &p, &ps, &pg, &gap, &gs, &gg);
  line->MinDistMaxDepth = -p;
  line->MinSurfacePoint = {ps, pg, 0};
  line->MinVehiclePoint = {ps, pg - p, 0};
}

void AnalyseGrounding(PathClearanceGroundLine* line) {
  const sPLine& ground = line->SurfaceProfile;
  const sPLine& edge = line->VehicleBottomProfile;
  if (VertexCount(edge) < 2 || !ground.FirstVertex) return;
  sPoint nearGround{}, nearBody{};
  double distance = 0;
  sPLine crossings;
  PolylineToPolylineNearPoints(&ground, &edge, &nearGround, &nearBody, &distance, &crossings);
  const bool startBelow = StartsBelow(ground, edge);
  if (crossings.FirstVertex) {
    line->MinDistMaxDepth = 0;
    line->MinSurfacePoint = line->MinVehiclePoint = crossings.FirstVertex->Point;
    AddSectionsBelow(&line->GroundedSections, crossings, startBelow, edge);
    MeasurePenetration(line);
  } else if (startBelow) {
    AddGroundedSection(&line->GroundedSections, edge.FirstVertex->x, edge.LastVertex->x);
    MeasurePenetration(line);
  } else {
    line->MinDistMaxDepth = distance;
    line->MinSurfacePoint = nearGround;
    line->MinVehiclePoint = nearBody;
  }
  crossings.Drop();
}

void AnalyseContours(PathClearanceGroundLine* line, const PathClearanceData* data, double scale) {
  const sPLine& edge = line->VehicleBottomProfile;
  if (VertexCount(edge) < 2 || !line->SurfaceProfile.FirstVertex) return;
  for (int32_t k = 0; k < kClearanceContours; ++k) {
    const PathClearanceContour& level = data->Contours[k];
    const double o = level.Depth * scale;
    // The ground itself is the grounded sections' business.
    if (o == 0 || !level.Valid || o < line->MinDistMaxDepth) continue;
    sPLine raised;
    for (const sPLineVertex* v = line->SurfaceProfile.FirstVertex; v; v = v->Next) sPLine::Add(&raised, v->x, v->y + o);
    const bool startBelow = StartsBelow(raised, edge);
    sPLine crossings;
    Intersect2sPLines(&crossings, &raised, &edge, nullptr, nullptr, false, nullptr, nullptr, false, 0);
    bool more = true;
    if (crossings.FirstVertex)
      AddSectionsBelow(&line->ContourSections[k], crossings, startBelow, edge);
    else if (startBelow)
      AddGroundedSection(&line->ContourSections[k], edge.FirstVertex->x, edge.LastVertex->x);
    else
      more = false;  // clear of this level: clear of the lower ones too
    crossings.Drop();
    raised.Drop();
    if (!more) break;
  }
}

void ShiftSections(LinkedList& list, double s) {
  for (auto* section = First<PathCrossSectionGroundedSection>(list); section; section = Next(section)) {
    section->StartStation -= s;
    section->EndStation -= s;
  }
}
void ShiftStations(sPLine& line, double s) {
  for (sPLineVertex* v = line.FirstVertex; v; v = v->Next) v->x -= s;
}

void TrimLine(PathClearanceGroundLine* line, double m) {
  sPLine& ground = line->SurfaceProfile;
  const double e = std::min(line->Length, std::max(line->EndVehicleFaceStation, line->PathLineStation) + m);
  if (line->Length > e) {
    line->Length = e;
    SetLineGeometry(line);
    for (sPLineVertex* v = ground.FirstVertex; v; v = v->Next) {
      if (!(v->x > e)) continue;
      sPLineVertex* previous = v->Previous;
      sPLineVertex* rest = v->Next;
      if (previous && previous->x != e) {
        double y = v->y;
        YOnLineGivenX(&previous->Point, &v->Point, e, &y);
        v->x = e;
        v->y = y;
      } else {
        rest = v;
      }
      while (rest) {
        sPLineVertex* after = rest->Next;
        DropsPLineVertexChecked(&ground, rest);
        rest = after;
      }
      break;
    }
  }
  const double s = std::max(0.0, std::min(line->StartVehicleFaceStation, line->PathLineStation) - m);
  if (s > 0) {
    VectorEnd(&line->StartPt, s, line->Angle, &line->StartPt);
    line->Length -= s;
    SetLineGeometry(line);
    line->PathLineStation -= s;
    line->StartVehicleFaceStation -= s;
    line->EndVehicleFaceStation -= s;
    line->MinSurfacePoint.x -= s;
    line->MinVehiclePoint.x -= s;
    ShiftSections(line->GroundedSections, s);
    for (LinkedList& list : line->ContourSections) ShiftSections(list, s);
    ShiftStations(line->VehicleTopProfile, s);
    ShiftStations(line->VehicleBottomProfile, s);
    for (auto* p = First<PathClearanceVehicleProfile>(line->SectionProfiles); p; p = Next(p))
      ShiftStations(p->Section, s);
    ShiftStations(ground, s);
    while (ground.FirstVertex && ground.FirstVertex->x < 0) {
      sPLineVertex* v = ground.FirstVertex;
      sPLineVertex* next = v->Next;
      if (next && next->x > 0) {
        double y = v->y;
        YOnLineGivenX(&v->Point, &next->Point, 0, &y);
        v->x = 0;
        v->y = y;
        break;
      }
      DropsPLineVertexChecked(&ground, v);
    }
  }
}

// Orients a body at a unit location: tilt, slope and heading where the host
// places in 3D; otherwise the heading alone, or the fixed test rotation when
// it is asked for (a host placing in 3D always takes the unit's own lean).
void BodyMatrix(sMatrix* m, const UnitLocation& at, int32_t debug) {
  MatrixInit(m);
  if (Settings && (Settings->HostFlags & 1)) {
    MatrixCompoundXYZRotations(m, at.Tilt, at.Slope, at.Angle);
  } else if (debug & kDebugTestRotation) {
    MatrixCompoundXYZRotationsDeg(m, 10, 5, at.Angle * kRadiansToDegrees);
  } else {
    MatrixCompoundXYZRotations(m, 0, 0, at.Angle);
  }
}

const SpineUnit* BodyUnit(const PathHeader* path, const PathClearanceUnitBody* body) {
  if (body->UnitNo < 0 || body->UnitNo >= UnitCountOf(path)) return nullptr;
  return SpineUnitOf(path, body->UnitNo);
}

int32_t RunWorker(PathHeader* path, ClearanceProgressFn progress, void* user, ProfileAnalyser& bottom,
                  ProfileAnalyser& top) {
  PathClearanceData* data = path->ClearanceData;
  const int32_t debug = Settings ? Settings->DebugGroundClearanceFlags : 0;
  const double scale = PathScale(path);
  const int32_t units = UnitCountOf(path);
  auto* lines = First<PathClearanceGroundLine>(data->GroundLines);

  for (auto* body = First<PathClearanceUnitBody>(data->UnitBodies); body; body = Next(body)) {
    const SpineUnit* u = BodyUnit(path, body);
    if (!u) continue;
    const double length = u->OverallLength;
    body->InRangeDist = std::sqrt(length * length / 4 + u->OverallWidth * u->OverallWidth / 4);
    body->InRangeDistSQRD = body->InRangeDist * body->InRangeDist;
    body->MidPointOffset = length / 2 + std::min(u->OverallMinX, 0.0);
  }

  int32_t pointNumber = 0;
  for (auto* point = First<PathPoint>(path->Points); point; point = Next(point)) {
    ++pointNumber;
    if (ProgressStep(progress, user, kMsgFacesStep) != 1) return -1;
    const int32_t pointUnits = std::min(units, PathPointUnitCount(point));
    for (auto* body = First<PathClearanceUnitBody>(data->UnitBodies); body; body = Next(body)) {
      if (body->UnitNo < 0 || body->UnitNo >= pointUnits) continue;
      const UnitLocation& at = UnitLocationsOf(point)[body->UnitNo];
      sMatrix m;
      BodyMatrix(&m, at, debug);
      sPoint centre;
      VectorEnd(&at.Point, body->MidPointOffset, at.Angle, &centre);
      PathClearanceGroundLine *firstNear = nullptr, *lastNear = nullptr;
      for (auto* line = lines; line; line = Next(line)) {
        line->NearBody = LineNear(line, centre, body->InRangeDist) ? 1 : 0;
        if (!line->NearBody) continue;
        if (!firstNear) firstNear = line;
        lastNear = line;
      }
      if (!firstNear) continue;
      for (auto* face = First<PathClearanceUnitBodyFace>(body->Faces); face; face = Next(face)) {
        if (face->Side != 6 && face->Side != 5) continue;
        sPoint faceCentre;
        double r = 0;
        PlaceFace(face, &m, at, &faceCentre, &r);
        const bool isBottom = face->Side == 6;
        CutFaceWithLines(firstNear, lastNear, body, face, faceCentre, r, pointNumber, isBottom ? &bottom : &top,
                         isBottom, debug);
      }
    }
  }
  MarkPhase(kPhaseCalcFaceSlices);

  for (auto* line = lines; line; line = Next(line)) {
    if (ProgressStep(progress, user, kMsgEdgesStep) != 1) return -1;
    bottom.GetProfileLine(line, &line->VehicleBottomProfile);
    top.GetProfileLine(line, &line->VehicleTopProfile);
  }
  MarkPhase(kPhaseCreateEdges);

  for (auto* line = lines; line; line = Next(line)) {
    if (ProgressStep(progress, user, kMsgCollisionsStep) != 1) return -1;
    AnalyseGrounding(line);
  }
  MarkPhase(kPhaseAnalyseBottomEdges);

  for (auto* line = lines; line; line = Next(line)) {
    if (ProgressStep(progress, user, kMsgCollisionsStep) != 1) return -1;
    AnalyseContours(line, data, scale);
  }
  if (debug & kDebugStatistics) {
    ProfileAnalyser::TimingReport(ProfileAnalyser::kMinimum, true);
    ProfileAnalyser::TimingReport(ProfileAnalyser::kMaximum, true);
  }
  MarkPhase(kPhaseGroundingContours);

  const double m = 1000000.0 * scale;
  for (auto* line = lines; line; line = Next(line))
    if (!(line->Flags & kLineUntrimmed) && line->StartVehicleFaceStation < line->EndVehicleFaceStation)
      TrimLine(line, m);

  data->Changed = 0;
  gStatistics.Completed = 1;
  if (progress) progress(100, u"Checking Path Clearance Complete", user);
  return 1;
}

// ---------------------------------------------------------------------------
// Report

// The display text of a length: the value in the drawing's length unit with
// at most 2 decimals, followed by the unit's abbreviation.
std::u16string LengthText(const PathHeader* path, double value) {
  const ScalingUnitDetails* unit = path->HostData.DrawingUnits;
  const double factor = unit && unit->Factor != 0 ? unit->Factor : 1.0;
  char16_t abbreviation[kAbbreviationChars] = u"";
  // The abbreviation's capacity is counted in characters.
  if (unit) GetUnitAbbreviation(unit, abbreviation, kAbbreviationChars);
  abbreviation[kAbbreviationChars - 1] = 0;
  char16_t text[kTextChars];
  FormatDoubleUnits(value / PathScale(path) / factor, abbreviation, 0, 2, true, text);
  return text;
}

// Asks to switch the path's warning symbols and construction lines on when
// either is off.
void OfferWarningSymbols(PathHeader* path) {
  PathGraphicDetails& g = path->Graphics;
  const bool displayOn = (g.Flags & 1) != 0;
  if (displayOn && (g.WarningSymbolAttributes.ReportFlags & 1)) return;
  if (MessageBoxById(nullptr, kMsgEnableSymbols, 0, platform::MB_YESNO | platform::MB_ICONQUESTION, nullptr,
                     nullptr) != platform::IDYES)
    return;
  if (!displayOn) {
    ReportAttribDetails* others[] = {&g.PathAttributes,      &g.ErroredPathAttributes, &g.PathMaximumAttributes,
                                     &g.TowLineAttributes,   &g.SectionMarkerAttributes, &g.ModelMarkerAttributes,
                                     &g.NoseAttributes};
    for (ReportAttribDetails* item : others) item->ReportFlags &= ~1;
    g.Flags |= 1;
  }
  g.WarningSymbolAttributes.ReportFlags |= 1;
}

void ReportResults(PathHeader* path) {
  PathClearanceData* data = path->ClearanceData;
  if (!gStatistics.Completed) {
    if (data) data->Changed = 1;
    PrintMessageById(kMsgAborted, nullptr, nullptr);
    return;
  }
  // Lines the vehicle never passed over have no bottom edge and say
  // nothing about the gap.
  bool found = false;
  double minimum = 0;
  for (auto* line = data ? First<PathClearanceGroundLine>(data->GroundLines) : nullptr; line; line = Next(line)) {
    if (VertexCount(line->VehicleBottomProfile) < 2) continue;
    if (!found || line->MinDistMaxDepth < minimum) minimum = line->MinDistMaxDepth;
    found = true;
  }
  if (!found) {
    PrintMessageById(kMsgNoResults, nullptr, nullptr);
    return;
  }
  const std::u16string value = LengthText(path, std::fabs(minimum));
  PrintMessageById(minimum < 0 ? kMsgDeepest : kMsgMinimumGap, value.c_str(), nullptr);
  OfferWarningSymbols(path);
}

void PrintStatistics(const PathHeader* path) {
  const ClearanceStatistics& s = gStatistics;
  Print(u"Analysis Stats");
  const PathPoint* last = static_cast<const PathPoint*>(path->Points.Tail);
  const double length = last ? last->DistanceFromStartofPathInDU : 0;
  PrintClearanceStatisticsLine("Path Points", "", 0, s.PathPoints);
  PrintClearanceStatisticsLine("Path Length", "DU", 0, static_cast<int64_t>(length));
  PrintClearanceStatisticsLine("AB Lines", "", 0, s.ABLines);
  PrintClearanceStatisticsLine("Bodies", "", 0, s.Bodies);
  PrintClearanceStatisticsLine("Top Faces", "", 0, s.TopFaces);
  PrintClearanceStatisticsLine("Bottom Faces", "", 0, s.BottomFaces);
  PrintClearanceStatisticsLine("Left Faces", "", 0, s.LeftFaces);
  PrintClearanceStatisticsLine("Right Faces", "", 0, s.RightFaces);
  PrintClearanceStatisticsLine("Dropped Faces", "", 0, s.DroppedFaces);
  const int64_t worst = static_cast<int64_t>(s.BottomFaces) * s.ABLines * s.PathPoints;
  PrintClearanceStatisticsLine("Worst Case Bottom Face Tests", "", 0, worst);
  PrintClearanceStatisticsLine("Actual Bottom Face Tests", "", worst, s.ActualBottomFaceTests);
  PrintClearanceStatisticsLine("Sucessful Bottom Face Hits", "", s.ActualBottomFaceTests, s.SuccessfulBottomFaceHits);
  if (s.SuccessfulBottomFaceHits > 0)
    PrintClearanceStatisticsLine("Time Per Sucessful Test", "ticks", 0,
                                 s.PhaseTicks[kPhaseCalcFaceSlices] / s.SuccessfulBottomFaceHits);
  Print(u"Timings");
  int64_t total = 0;
  for (int32_t t : s.PhaseTicks) total += static_cast<uint32_t>(t);
  const struct {
    const char* name;
    ClearancePhase phase;
  } phases[] = {{"Drop Old Data", kPhaseDropOldData},
                {"Create", kPhaseCreate},
                {"Create 3dBodies", kPhaseCreateBodies},
                {"Create ABLines", kPhaseCreateABLines},
                {"Extract Ground Elvations", kPhaseExtractGroundElevations},
                {"Convert Profiles", kPhaseConvertProfiles},
                {"Unit Twist Calcuation", kPhaseUnitTwist},
                {"Calc Face Slices", kPhaseCalcFaceSlices},
                {"Create Top and Bottom Edges", kPhaseCreateEdges},
                {"Analyse Bottom Edges", kPhaseAnalyseBottomEdges},
                {"Grounding Contours Analyse", kPhaseGroundingContours}};
  for (const auto& p : phases)
    PrintClearanceStatisticsLine(p.name, "ticks", total, static_cast<uint32_t>(s.PhaseTicks[p.phase]));
  PrintClearanceStatisticsLine("Total", "ticks", 0, total);
  char line[120];
  const double frequency = static_cast<double>(std::max<int64_t>(1, platform::PerformanceFrequency()));
  std::snprintf(line, sizeof line, "%-30s %0.3f secs", "Total", static_cast<double>(total) / frequency);
  Print(Ascii(line));
}

}  // namespace

ClearanceStatistics& ClearanceStats() { return gStatistics; }

void ResetClearanceStatistics() {
  platform::ScopedLock lock(StatisticsLock());
  gStatistics = ClearanceStatistics{};
}

void PrintClearanceStatisticsLine(const char* text, const char* unitText, int64_t reference, int64_t value) {
  char line[200];
  if (reference != 0)
    std::snprintf(line, sizeof line, "%-30s %" PRId64 " %s (%" PRId64 " percent)", text, value, unitText,
                  value * 100 / reference);
  else
    std::snprintf(line, sizeof line, "%-30s %" PRId64 " %s", text, value, unitText);
  Print(Ascii(line));
}

int32_t CheckPathClearanceInternal(PathHeader* path, ClearanceProgressFn progress, void* user) {
  platform::ScopedLock lock(StatisticsLock());
  {
    platform::ScopedLock progressLock(ProgressLock());
    gProgress.LastPercent = -1;
    gProgress.LastMessage = -1;
  }
  if (!path || path->VerticalClearance || !path->ClearanceData || !path->ClearanceData->UnitBodies.Head ||
      !path->ClearanceData->GroundLines.Head)
    return 1;
  // The count starts afresh for this run, over this path's own lines.
  StartProgress(CountLListElements(&path->ClearanceData->GroundLines));
  ProfileAnalyser bottom, top;
  bottom.SetUp(ProfileAnalyser::kMinimum);
  top.SetUp(ProfileAnalyser::kMaximum);
  return RunWorker(path, progress, user, bottom, top);
}

int32_t CheckPathClearance(PathHeader* path, uint8_t useDialog) {
  if (!path) return -1;
  {
    platform::ScopedLock lock(StatisticsLock());
    gStatistics = ClearanceStatistics{};
  }
  if (!path->HostData.SurfaceCADObjectID.Present &&
      CallService<slot::ConfigurePathSurface>(path->HostData.DrawingSettings, path) != 1)
    return -1;
  if (!AcceptDefaultValues(path)) return -1;
  HourGlassCursorOn();
  int32_t status = SetUpClearanceAnalysis(path);
  if (status == 1) {
    if (useDialog && CallableSlot<slot::CheckPathClearanceUsingWaitDialog>(Settings))
      status = CallService<slot::CheckPathClearanceUsingWaitDialog>(path);
    else
      status = CheckPathClearanceInternal(path, nullptr, nullptr);
  } else {
    status = -1;
  }
  {
    platform::ScopedLock lock(StatisticsLock());
    ReportResults(path);
    if (gStatistics.Completed && Settings && (Settings->DebugGroundClearanceFlags & kDebugStatistics))
      PrintStatistics(path);
    // A run reported aborted is no success, whatever stopped it: a worker
    // that found no bodies or lines to work on answers 1 but completes
    // nothing.
    if (!gStatistics.Completed) status = -1;
  }
  HourGlassCursorOff();
  return status;
}

bool SegmentOverFace(const sPoint* s, const sPoint* t, const sPoint corners[4], sPoint* entry, sPoint* exit) {
  if (!s || !t || !corners || !entry || !exit) return false;
  const double segMinX = std::min(s->x, t->x), segMaxX = std::max(s->x, t->x);
  const double segMinY = std::min(s->y, t->y), segMaxY = std::max(s->y, t->y);
  double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
  for (int32_t i = 1; i < 4; ++i) {
    minX = std::min(minX, corners[i].x);
    maxX = std::max(maxX, corners[i].x);
    minY = std::min(minY, corners[i].y);
    maxY = std::max(maxY, corners[i].y);
  }
  if (segMaxX < minX || segMinX > maxX || segMaxY < minY || segMinY > maxY) return false;
  // Each corner's side of the segment's line, scaled by the segment's
  // length (the crossing test's numerator for an edge starting there). An edge
  // with both corners on one side, further off than the crossing test's end
  // tolerance reaches, cannot be crossed and is not asked: most faces a
  // ground line passes are crossed on two edges only.
  const double d1x = t->x - s->x, d1y = t->y - s->y;
  double side[5];
  for (int32_t i = 0; i < 4; ++i) side[i] = d1x * (s->y - corners[i].y) - d1y * (s->x - corners[i].x);
  side[4] = side[0];
  const double reach = 2 * kTolLineDeterminant * (std::fabs(d1x) + std::fabs(d1y));
  sPoint found[2];
  int32_t count = 0;
  // The first two crossings in edge order; a segment through a corner may
  // give that corner twice.
  for (int32_t i = 0; i < 4 && count < 2; ++i) {
    const double un = side[i];
    if ((un > reach && side[i + 1] > reach) || (un < -reach && side[i + 1] < -reach)) continue;
    const sPoint& a = corners[i];
    const sPoint& b = corners[(i + 1) % 4];
    // A crossing strictly within both lines is taken here as the general
    // crossing test takes it, without its second division; all else (near
    // parallel, at or near an end) is left to that test.
    const double d2x = b.x - a.x, d2y = b.y - a.y;
    const double wx = s->x - a.x, wy = s->y - a.y;
    const double det = d1x * d2y - d1y * d2x;
    const double tn = d2x * wy - wx * d2y;
    const bool within = det > 0 ? (tn >= 0 && tn <= det && un >= 0 && un <= det)
                                : (tn <= 0 && tn >= det && un <= 0 && un >= det);
    if (within && std::fabs(det) >= kTolLineDeterminant) {
      const double along = tn / det;
      found[count++] = sPoint{s->x + along * d1x, s->y + along * d1y, s->z};
      continue;
    }
    sPoint crossing;
    if (Intersect2Lines2D(s, t, &a, &b, &crossing) == 2) found[count++] = crossing;
  }
  if (count != 2) return false;
  // The plane's normal need not be of unit length for the heights; only the
  // test for a vertical face compares its z with its length.
  const sPoint u{corners[1].x - corners[0].x, corners[1].y - corners[0].y, corners[1].z - corners[0].z};
  const sPoint v{corners[2].x - corners[0].x, corners[2].y - corners[0].y, corners[2].z - corners[0].z};
  const sPoint n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
  const double sizeSquared = n.x * n.x + n.y * n.y + n.z * n.z;
  if (sizeSquared == 0) return false;
  // A vertical face has no height over a plan point; placed faces carry
  // rounding, so a normal within 1e-12 of level counts as vertical.
  if (n.z * n.z <= 1e-24 * sizeSquared) return false;
  const double d = -(n.x * corners[0].x + n.y * corners[0].y + n.z * corners[0].z);
  for (sPoint& p : found) p.z = -(n.x * p.x + n.y * p.y + d) / n.z;
  *entry = found[0];
  *exit = found[1];
  return true;
}
