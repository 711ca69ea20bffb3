#pragma once
// Small synthetic paths for the envelope tests and benchmarks: a vehicle of rigid units
// whose poses are given per step, an outline model of polylines in the unit
// frames, and an outline point transform (put into the function table) that
// places a vertex rigidly with its unit: O + r (cos(h + a), sin(h + a)) for a
// stored polar point (r, a) of a unit at O with heading h.
#include <cmath>
#include <vector>

#include "DoFuncData.h"
#include "EnvelopeLines.h"
#include "Paths.h"
#include "Reports.h"
#include "ShapeOutlines.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Reports.h"
#include "lib_geom.h"
#include "rpt/RPT_OutlineModel.h"

namespace envelope_fixture {

inline constexpr char kFixture[] = "EnvelopeFixture";
inline constexpr double kMetre = 1000000.0;

inline int32_t RigidVertexPoint(const PathPoint* point, const ShapePolyLine* polyline, int32_t index, sPoint* world) {
  const int32_t unit = polyline->UnitIndex < 0 ? 0 : polyline->UnitIndex;
  const UnitLocation& at = UnitLocationsOf(point)[unit];
  const sPolarPoint& p = VerticesOf(polyline)[index].Offset;
  world->x = at.Point.x + p.length * std::cos(at.Angle + p.angle);
  world->y = at.Point.y + p.length * std::sin(at.Angle + p.angle);
  world->z = 0;
  return 1;
}

// Where each unit is at one step (UnitLocation::Angle points rearwards).
struct Pose {
  std::vector<UnitLocation> Units;
  double Steering = 0;
};

inline Pose RigidPose(double x, double y, double facing) {
  Pose pose;
  UnitLocation unit{};
  unit.Point = sPoint{x, y, 0};
  unit.Angle = modAngle(facing + kPi);
  pose.Units.push_back(unit);
  return pose;
}

// A path of one section driven in one direction through the given poses,
// with an outline sub-report (506, or 508) whose cache the engine fills.
class SyntheticPath {
 public:
  SyntheticPath(const std::vector<Pose>& poses, int32_t direction, double step, int16_t subReportKind = 506) {
    const int32_t units = poses.empty() ? 1 : static_cast<int32_t>(poses.front().Units.size());
    path = AllocateRecord<PathHeader>(kStructIdPathHeader, kFixture, __LINE__);
    vehicle = static_cast<SpineVehicle*>(AllocateMemory(201, SpineVehicleBytes(units), kFixture, __LINE__));
    vehicle->NumberOfSpines = units;
    vehicle->SteeredSpineUnit = -1;
    vehicle->OverallWidth = 2.5 * kMetre;
    vehicle->ArrangementCode = 1;
    path->SpineVehicle = vehicle;
    model = AllocateRecord<PathModel>(kStructIdPathModel, kFixture, __LINE__);
    model->StorageIntervalInDU = step;
    AddToLList(model, &path->Models);
    section = AllocateRecord<PathSection>(kStructIdPathSection, kFixture, __LINE__);
    section->Direction = direction;
    section->Model = model;
    section->Header.Parent = path;
    AddToLList(section, &path->Sections);
    for (size_t i = 0; i < poses.size(); ++i) {
      PathPoint* point = NewPoint(units);
      point->Section = i == 0 ? nullptr : section;
      point->Model = model;
      point->DistanceFromStartofPathInDU = step * static_cast<double>(i);
      point->PhysicalSteeringAngle = poses[i].Steering;
      for (int32_t u = 0; u < units; ++u) UnitLocationsOf(point)[u] = poses[i].Units[static_cast<size_t>(u)];
      AddToLList(point, &path->Points);
      point->Header.Parent = path;
    }
    section->StartPoint = FirstPoint(path);
    path->ScratchPoint = NewPoint(units);
    path->ChangeStamp = 1;
    subReport = CreateSubReport(&report, subReportKind, 0);
    // The engine's own transform is put back when the path goes.
    if (SlotFn* cell = SlotCell(Settings, slot::CalculateOutlineVertexPoint)) engineTransform_ = *cell;
    StoreSlot<slot::CalculateOutlineVertexPoint>(Settings, &RigidVertexPoint);
  }
  ~SyntheticPath() {
    if (SlotFn* cell = SlotCell(Settings, slot::CalculateOutlineVertexPoint)) *cell = engineTransform_;
    ReleaseSubReport(&subReport);
    for (void* p = path->Points.Head; p;) {
      void* next = HeaderOf(p)->Next;
      ReleaseMemory(p, kFixture, __LINE__);
      p = next;
    }
    ReleaseMemory(path->ScratchPoint, kFixture, __LINE__);
    ReleaseMemory(section, kFixture, __LINE__);
    ReleaseMemory(model, kFixture, __LINE__);
    ReleaseMemory(vehicle, kFixture, __LINE__);
    ReleaseMemory(path, kFixture, __LINE__);
  }
  SyntheticPath(const SyntheticPath&) = delete;
  SyntheticPath& operator=(const SyntheticPath&) = delete;

  SubReportEnvelopes* Cache() { return EnvelopesOf(subReport); }
  // A context drawing this path's span for the sub-report, outputs off.
  void Prepare(DoFuncData* context) {
    context->CoreObject = path;
    context->SubReport = subReport;
    context->EnvelopeSubReport = subReport;
    context->EnvelopePass = 1;
  }
  // The base record of the cache (output 0, the line itself), if any.
  CachedEnvelopeLine* Base() {
    for (void* r = Cache()->CachedEnvelopeLines.Head; r; r = HeaderOf(r)->Next) {
      auto* line = static_cast<CachedEnvelopeLine*>(r);
      if (line->OutputIndex == 0 && !line->IsHatch) return line;
    }
    return nullptr;
  }
  int32_t CacheSize() {
    int32_t n = 0;
    for (void* r = Cache()->CachedEnvelopeLines.Head; r; r = HeaderOf(r)->Next) ++n;
    return n;
  }

  PathHeader* path = nullptr;
  SpineVehicle* vehicle = nullptr;
  PathModel* model = nullptr;
  PathSection* section = nullptr;
  MainReport report{};
  SubReport_Header* subReport = nullptr;

 private:
  SlotFn engineTransform_ = nullptr;
  PathPoint* NewPoint(int32_t units) {
    auto* point = static_cast<PathPoint*>(AllocateMemory(kStructIdPathPoint, PathPointBytes(units), kFixture, __LINE__));
    return point;
  }
};

// An outline model of closed polylines given in unit-frame metres (x
// rearwards, y to the left of the rearward heading, i.e. the vehicle's right).
class Outline {
 public:
  Outline() { model = NewShapeOutlines(1, 0); }
  ~Outline() { ReleaseShapeOutline(&model); }
  Outline(const Outline&) = delete;
  Outline& operator=(const Outline&) = delete;
  void Add(int32_t unit, const std::vector<sPoint>& points, int32_t closed = 1) {
    ShapePolyLine* polyline = nullptr;
    AddShapePolyLine(model, unit, 1, nullptr, kAttachHeading, -1, static_cast<int32_t>(points.size()), &polyline);
    polyline->Closed = closed;
    for (size_t i = 0; i < points.size(); ++i)
      StoreOutlineVertex(model, points[i].x * kMetre, points[i].y * kMetre, 0,
                         &VerticesOf(polyline)[i].Offset);
  }
  void Finish() { FinishShapeOutlines(model, nullptr); }
  ShapeOutlines* model = nullptr;
};

// The body of the ground-truth vehicle: 5 m long, 2.5 m wide, its rear edge
// through the middle of the rear axle (the unit's datum).
inline std::vector<sPoint> Body() { return {{0, 1.25, 0}, {-5, 1.25, 0}, {-5, -1.25, 0}, {0, -1.25, 0}}; }

inline std::vector<sPoint> Vertices(const sPLine& line) {
  std::vector<sPoint> out;
  for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next) out.push_back(v->Point);
  return out;
}

inline double Area(const std::vector<sPoint>& p) {
  double twice = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const sPoint& a = p[i];
    const sPoint& b = p[(i + 1) % p.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return std::fabs(twice) / 2;
}

}  // namespace envelope_fixture
