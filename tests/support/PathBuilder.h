#pragma once
// Driven paths for tests and benchmarks: a drawing in metres whose paths
// carry vehicles of test libraries (LibraryBuilder.h), driven by the
// engine's own stepping. A path is made with CreatePath, given its vehicle
// with SetPathVehicle (the path keeps a private copy, so the library may
// close afterwards) and driven leg by leg: each leg a steered section of a
// length, forwards or in reverse, so that every point, unit location,
// cut-in offset and distance is the engine's. With a constant steering the
// units settle on circles (steady state), and headings point from front to
// rear: a unit driving forwards travels towards its heading + pi.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "Paths.h"

struct DrawingSettings;
struct LibraryFileDetails;
struct ObjectMapEntry;

namespace testing_support {

// Drawing units per micrometre in the metre drawing.
constexpr double kMetresPerMicrometre = 1e-6;

// The drawing settings of a drawing in metres and the paths made in it,
// dropped with it. Made and dropped while the engine runs.
class PathDrawing {
 public:
  PathDrawing();
  ~PathDrawing();
  PathDrawing(const PathDrawing&) = delete;
  PathDrawing& operator=(const PathDrawing&) = delete;

  DrawingSettings* Settings() const { return settings_; }
  // A path of the drawing without a vehicle; null when none was made.
  PathHeader* NewPath(int32_t internal = 0, int32_t number = 0);
  // A path driving a vehicle of a library; null when the vehicle is refused
  // (the path is dropped then).
  PathHeader* NewPath(LibraryFileDetails* library, const ObjectMapEntry* vehicle);
  // Drops a path before the drawing goes.
  void Drop(PathHeader* path);
  // Takes a path out of the drawing's hands (it is dropped elsewhere).
  void Forget(PathHeader* path);
  // Takes a path made elsewhere into the drawing's hands (it is dropped
  // with the drawing).
  void Adopt(PathHeader* path) {
    if (path) paths_.push_back(path);
  }

 private:
  int owner_ = 0;  // the host database the settings belong to
  DrawingSettings* settings_ = nullptr;
  std::vector<PathHeader*> paths_;
};

// One leg of a drive: the steering of the steered wheels (radians, positive
// turning left seen in the direction of travel forwards) held over a length
// (drawing units), forwards or in reverse.
struct DriveLeg {
  double Steering = 0;
  double Length = 0;
  int32_t Direction = kForwards;
};

// Appends one steered section per leg and drives the path from its start:
// the status of RecalculatePath (1 when every section was driven).
int32_t DrivePath(PathHeader* path, std::initializer_list<DriveLeg> legs);

// The steering with which the steered axle of the path's steered unit runs
// on a circle of the radius once the unit has settled (|radius| > 0; a
// negative radius turns the other way).
double SteeringForRadius(const PathHeader* path, double radius);

}  // namespace testing_support
