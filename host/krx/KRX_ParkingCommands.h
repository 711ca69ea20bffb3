#pragma once
// The interactive side of the parking-row commands (slot 495): a row made
// point by point or beside another row or line, its sides chosen, extended,
// its vertices, bays and islands edited one by one, moved, rotated, copied,
// deleted, exploded, an access road cut through rows and two rows joined;
// and the writing of a row into the host drawing (slot 496).
#include <cstdint>

#include "FollowPts.h"
#include "Parking.h"
#include "Slots.h"
#include "sPoint.h"

// The state of the running parking command (one for the process).
struct ParkingRowCommandData {
  ParkingRowDetails* Row;  // the row worked on
  int32_t Step;
  // Where rubber-banding starts; the move or rotation base; the end chooser
  // of extend and add-vertex.
  sPoint BasePoint;
  uint8_t TooShortShown;  // the too-short message was shown for this selection
  DrawingSettings* Settings;
  // The line a parallel row runs along, or the two points of an access
  // road: FollowPts records owned by the command.
  LinkedList FollowPoints;
  ParkingRowDetails* SourceRow;  // the row a parallel row runs beside, or none
  // The last offset of a parallel row (drawing units, its sign the side);
  // kept from command to command.
  double LastOffset;
};

ParkingRowCommandData* GetParkingCommandDataPtr();

// Slot 495: 1 done, 0 refused or cancelled, -1 failed or not served (also a
// new command started while one runs), 3 a dialog keeps the command open.
int32_t _impStartInteractiveParkingRowCommandInHost(DrawingSettings* settings, ParkingRowDetails* row,
                                                    int32_t subCommand, ParkingRowDetails* otherRow);
// Slot 496: the row's host object is marked changed, or made and appended to
// the current space; the drawing's settings are written back. 1, or -1 when
// the object cannot be opened or appended.
int32_t _impSaveParkingRowToDrawing(ParkingRowDetails* row);

// The jig's updater of the parking steps (for each sample on a display copy,
// once for the accepted point on the row).
int32_t UpdateParkingRowObjectBeingEdited(void* data, void* row, int32_t pointValid, const sPoint* point,
                                          int32_t valueValid, double value);

// Clears the row's grip and preview state, deletes a row of fewer than two
// vertices, frees the follow points and closes the three property dialogs.
// 1.
int32_t TidyUpParking(ParkingRowCommandData* data, ParkingRowDetails* row);

// A copy of the row's host object appended to the current space: 1 with the
// copy's row, or -1 when the row has no host object or it is no parking row.
int32_t CopyParkingRow(ParkingRowDetails** copy, ParkingRowDetails* row, int32_t renumber);
