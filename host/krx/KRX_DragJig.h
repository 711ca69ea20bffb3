#pragma once
// The click and bearing drives: while the cursor moves the path's current
// step is driven again towards it and shown; a click commits the step and
// the next starts from the new end. Between drags the same jig turns a
// picked unit, drops the last section, takes a drawn line's bearing, and
// opens the path's property pages and view steps.
#include <cstdint>

#include "host/krx/KRX_JigFrame.h"

// -1 without a path or when its object cannot be opened; 1 when the jig
// finished or was cancelled (the drive loop then shows its menu). ORTHOMODE
// is off for the drive and put back whatever way it ends.
int32_t DragDriveCommand(PathHeader** path, int32_t subCommand);

// The bearing of a picked line: from the far end of the segment nearest to
// `picked` back to its near end; the earlier of equally near segments.
// False for a line of fewer than two points.
bool BearingOfNearestSegment(const LinkedList* points, const sPoint& picked, double* bearing);

class swpaPathDragJig : public PathJigFrame {
 public:
  swpaPathDragJig() = default;
  ~swpaPathDragJig() override = default;
  DragStatus sampler() override;
  bool update() override;

  // 1 finished, 0 cancelled, -1 failed.
  int32_t acquire(PathHeader* path, int32_t subCommand);

  int32_t ActiveDirection = 0;
  int32_t UnitNumber = -1;

 private:
  void BuildOptions();
  void PickLineBearing();
  int32_t OptionModes[16] = {};
  int32_t RememberedMode = 0;
  int32_t SectionsAtStart = 0;
};
