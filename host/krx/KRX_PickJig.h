#pragma once
// Picking a point of a driven path: a vehicle stands at the point under the
// cursor (the start of the path, its end, its nearest computed point or the
// start of its nearest section), or the path's profile or steering graph
// follows the cursor while it is placed; and the path point nearest to a
// point, also through the path's steering graph.
#include <cstdint>

#include "host/krx/KRX_JigFrame.h"
#include "host/krx/KRX_PathPoint.h"

struct PathPoint;
struct PathSection;
struct sPoint;

// Slot 448: the user picks a point of `path` (selected with `prompt` when
// none is given) while `displayPath` (or the path) is shown there. 1 a point
// was taken, 0 Enter or cancel (the point then is the last one sampled, or
// none), -1 failed.
int32_t _impSelectPathPoint(PathHeader* path, PathHeader* displayPath, const char16_t* prompt, int32_t drawFlags,
                            PathPoint** point);
// Slot 481: the same, but the sampled position is handed back.
int32_t _impSelectProfilePoint(PathHeader* path, PathHeader* displayPath, const char16_t* prompt, int32_t drawFlags,
                               sPoint* picked);
// For the position jig: the user selects another path (with `prompt`) and
// picks one of its points while the vehicle of `shown` stands there.
int32_t SelectPathPointForPathPos(PathHeader* shown, const char16_t* prompt, PathHeader** basePath,
                                  PathPoint** point);

// The position of a graph or profile report: absolute, or from the path's
// first point when its flags have bit 8.
KvGePoint3d PickReportPosition(const PathHeader* path, const double base[3], int32_t flags);
void SetPickReportPosition(const PathHeader* path, double base[3], int32_t flags, const KvGePoint3d& at);

class swpaPathPickJig : public PathJigFrame {
 public:
  swpaPathPickJig() = default;
  ~swpaPathPickJig() override = default;
  DragStatus sampler() override;
  bool update() override;

  // 1 a point was accepted, 0 Enter or cancel, -1 failed.
  int32_t acquire(PathHeader* shownPath, int32_t drawFlags, PathHeader* basePath);

  PathPoint* Picked = nullptr;
  PathHeader* BasePath = nullptr;

 private:
  void BuildOptions();
  int32_t OptionModes[12] = {};
  int32_t RememberedMode = 0;
};
