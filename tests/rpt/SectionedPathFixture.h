#pragma once
// A small synthetic path of several sections for the placement tests: a
// one-unit vehicle driving along +x, one stored point per step (the start
// point has no section), sections of either direction and drive model, and
// outline models of drawn or calculation-only polylines in metres. Outline
// vertices are placed rigidly with the unit (the envelope fixture's
// transform), so a vertex at (0, 0) lands on the unit's position.
#include <cmath>
#include <string>
#include <vector>

#include "CaptureSink.h"
#include "EnvelopeFixture.h"

namespace sectioned_path {

using envelope_fixture::kMetre;
inline constexpr char kFixture[] = "SectionedPathFixture";

struct Leg {
  int32_t Direction = kForwards;
  int32_t Steps = 0;
  int32_t Model = 0;                   // index of the drive model
  int32_t Command = kCommandSteered;   // kCommandNone for a fresh section
  int32_t StatusFlags = 0;
  sPoint Requested{};                  // the section's RequestedPoint
  bool Started = true;                 // a leg without steps starts at the last point
};

class SectionedPath {
 public:
  SectionedPath(const std::vector<Leg>& legs, double step, int32_t models = 1) {
    path = AllocateRecord<PathHeader>(kStructIdPathHeader, kFixture, __LINE__);
    vehicle = static_cast<SpineVehicle*>(AllocateMemory(201, SpineVehicleBytes(1), kFixture, __LINE__));
    vehicle->NumberOfSpines = 1;
    vehicle->SteeredSpineUnit = -1;
    vehicle->DBUToDUFactor = 1;
    path->SpineVehicle = vehicle;
    for (int32_t m = 0; m < models; ++m) {
      auto* model = AllocateRecord<PathModel>(kStructIdPathModel, kFixture, __LINE__);
      model->StorageIntervalInDU = step;
      AddToLList(model, &path->Models);
      this->models.push_back(model);
    }
    double distance = 0;
    AddPoint(nullptr, 0, distance);
    for (const Leg& leg : legs) {
      auto* section = AllocateRecord<PathSection>(kStructIdPathSection, kFixture, __LINE__);
      section->Header.Parent = path;
      section->Direction = leg.Direction;
      section->Model = this->models[static_cast<size_t>(leg.Model)];
      section->Command = leg.Command;
      section->StatusFlags = leg.StatusFlags;
      section->RequestedPoint = leg.Requested;
      if (leg.Steps > 0 || leg.Started) section->StartPoint = LastPoint(path);
      AddToLList(section, &path->Sections);
      sections.push_back(section);
      for (int32_t i = 0; i < leg.Steps; ++i) {
        distance += step;
        AddPoint(section, step, distance);
      }
    }
    path->ScratchPoint = NewPoint();
    path->ChangeStamp = 1;
    if (SlotFn* cell = SlotCell(Settings, slot::CalculateOutlineVertexPoint)) engineTransform_ = *cell;
    StoreSlot<slot::CalculateOutlineVertexPoint>(Settings, &envelope_fixture::RigidVertexPoint);
  }
  ~SectionedPath() {
    if (SlotFn* cell = SlotCell(Settings, slot::CalculateOutlineVertexPoint)) *cell = engineTransform_;
    for (void* p = path->Points.Head; p;) {
      void* next = HeaderOf(p)->Next;
      ReleaseMemory(p, kFixture, __LINE__);
      p = next;
    }
    ReleaseMemory(path->ScratchPoint, kFixture, __LINE__);
    for (PathSection* s : sections) ReleaseMemory(s, kFixture, __LINE__);
    for (PathModel* m : models) ReleaseMemory(m, kFixture, __LINE__);
    ReleaseMemory(vehicle, kFixture, __LINE__);
    ReleaseMemory(path, kFixture, __LINE__);
  }
  SectionedPath(const SectionedPath&) = delete;
  SectionedPath& operator=(const SectionedPath&) = delete;

  // The context's path and range as the pipeline sets them outside fast
  // drawing: the whole path, with the directions it holds.
  void Prepare(DoFuncData* context) const {
    context->CoreObject = path;
    context->FirstSection = FirstSection(path);
    context->EndSection = nullptr;
    for (const PathSection* s : sections) {
      if (s->Direction == kForwards) context->HasForwardSections = 1;
      if (s->Direction == kReverse) context->HasReverseSections = 1;
    }
  }

  PathHeader* path = nullptr;
  SpineVehicle* vehicle = nullptr;
  std::vector<PathModel*> models;
  std::vector<PathSection*> sections;

 private:
  SlotFn engineTransform_ = nullptr;
  PathPoint* NewPoint() {
    return static_cast<PathPoint*>(AllocateMemory(kStructIdPathPoint, PathPointBytes(1), kFixture, __LINE__));
  }
  void AddPoint(PathSection* section, double step, double distance) {
    PathPoint* point = NewPoint();
    point->Section = section;
    point->Model = section ? section->Model : models.front();
    point->StepLengthInDU = step;
    point->DistanceFromStartofPathInDU = distance;
    point->Location[0] = point->Location[1] = sPoint{distance, 0, 0};
    UnitLocationsOf(point)[0] = envelope_fixture::RigidPose(distance, 0, 0).Units[0];
    point->Header.Parent = path;
    AddToLList(point, &path->Points);
  }
};

// An outline model of one unit's polylines in metres; drawn, or for
// calculation only.
class Model {
 public:
  Model() { model = NewShapeOutlines(1, 0); }
  ~Model() { ReleaseShapeOutline(&model); }
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;
  ShapePolyLine* Add(const std::vector<sPoint>& points, int32_t calcOnly = 0, int32_t closed = 0) {
    ShapePolyLine* polyline = nullptr;
    AddShapePolyLine(model, 0, calcOnly, nullptr, kAttachHeading, -1, static_cast<int32_t>(points.size()),
                     &polyline);
    polyline->Closed = closed;
    for (size_t i = 0; i < points.size(); ++i)
      StoreOutlineVertex(model, points[i].x * kMetre, points[i].y * kMetre, 0, &VerticesOf(polyline)[i].Offset);
    return polyline;
  }
  ShapeOutlines* Finish() {
    FinishShapeOutlines(model, nullptr);
    return model;
  }
  ShapeOutlines* model = nullptr;
};

// The x of the first vertex of each captured polyline, in metres.
inline std::vector<std::string> FirstXs(const testing_support::CaptureSink& sink) {
  std::vector<std::string> xs;
  for (const std::string& line : sink.Lines()) {
    const size_t open = line.find('(');
    if (open == std::string::npos) continue;
    xs.push_back(testing_support::Rounded(std::stod(line.substr(open + 1)) / kMetre));
  }
  return xs;
}

}  // namespace sectioned_path
