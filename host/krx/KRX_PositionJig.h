#pragma once
// Placing a new vehicle: its path object is made for the chosen vehicle,
// and the user drags the vehicle to its start, turns it to its heading, sets
// its steering and the articulation of its units or copies its start from
// another path; the placed path goes back to the drive.
#include <cstdint>

#include "host/krx/KRX_JigFrame.h"

struct VehicleSelection;
struct PathPoint;

// Which dialog bit of ShowDialogs asks for the options after the first
// placement, by drive mode; 0 for none.
int32_t PositionAskMoreBit(int32_t driveMode);

// 1 with `*path` the placed path; 0 (cancelled) or -1 (failed) with no path.
// ORTHOMODE is off for the placement and put back whatever way it ends.
int32_t PositionVehicleCommand(PathHeader** path, VehicleSelection* vehicle, int32_t driveMode);

class swpaPathPositionJig : public PathJigFrame {
 public:
  swpaPathPositionJig() = default;
  ~swpaPathPositionJig() override = default;
  DragStatus sampler() override;
  bool update() override;

  int32_t acquire(PathHeader** path, VehicleSelection* vehicle, int32_t driveMode);

 private:
  int32_t createPath(VehicleSelection* vehicle);
  void BuildOptions();
  // The undo step and the commit of a placement.
  void Commit();
  // Copies the start of another path (1308-1310); true when it was taken.
  bool CopyStartFrom(PathHeader* other, PathPoint* point);
  // Asks the options dialog: false when the command ends.
  bool AskOptions(int32_t* result);
  void DiscardObject();

  int32_t UnitNumber = -1;
  int32_t Inserted = 0;
  int32_t DriveMode = 0;
  int32_t OrientationFixed = 0;
  bool PathsAtStart = false;
  int32_t RememberedMode = 0;
  int32_t OptionModes[16] = {};
};
