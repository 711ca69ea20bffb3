#pragma once
// Editing a path: its start (location, heading, steering, articulation), its
// grips (targets and section handles), its graphs, a move, copy, rotation,
// delete or explode of it, trims, the ground-conflict check and its property
// pages; with no sub-command a menu offers these.
#include <cstdint>

#include "host/krx/KRX_JigFrame.h"

// Slot 466: the edit `subCommand` (0: the menu) on the path, selected when
// none is given; -1 when no path is selected, else the edit's result: 1
// done, 0 cancelled (or a sub-command without a step), -1 failed.
int32_t _impEditPathCommand(int32_t subCommand, PathHeader* path);

// The user picks a point of the path; the part before (after) it goes, the
// path's undo snapshot kept first. The pick's result.
int32_t TrimPathToStart(PathHeader* path);
int32_t TrimPathToEnd(PathHeader* path);

class swpaPathEditJig : public PathJigFrame {
 public:
  swpaPathEditJig() = default;
  ~swpaPathEditJig() override = default;
  DragStatus sampler() override;
  bool update() override;

  // 1 finished, 0 cancelled, -1 failed; the path edited at the end (none
  // after a delete or an explode).
  int32_t acquire(int32_t subCommand, PathHeader* path);

  int32_t UnitNumber = -1;
  KvGePoint3d TransformBase{};

 private:
  void BuildMenu();
  // The menu (or the edit-option dialog); false when the command ends.
  bool NextFromMenu(bool oneShot, int32_t* result);
  int32_t MenuModes[20] = {};
  int32_t RememberedMode = 0;
  bool StartOnly = false;
};
