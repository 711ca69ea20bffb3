#pragma once
// A decoded line of a driving script, and the vehicle choice a script run
// creates paths from (filled by the user-interface module's vehicle
// selection, or given by the caller).
#include <cstdint>

#include "VehicleSelection.h"
#include "sPoint.h"

struct LibraryFileDetails;

// A script line is held in at most this many characters with its
// terminator; a longer line is cut before it is decoded.
constexpr int32_t kScriptLineChars = 100;
constexpr int32_t kScriptMessageChars = 1024;
constexpr int32_t kScriptArgumentChars = kScriptLineChars;
constexpr int32_t kScriptDescriptionChars = 1024;

// Line codes.
constexpr int32_t kScriptLoadDefaults = 1350;
constexpr int32_t kScriptIgnored = 1351;
constexpr int32_t kScriptDrive = 1352;
constexpr int32_t kScriptNewPathFromCurrent = 1353;
constexpr int32_t kScriptNewPathWithVehicle = 1354;
constexpr int32_t kScriptUndoMark = 1355;  // the undo sub-command of a run
constexpr int32_t kScriptEcho = 1356;
constexpr int32_t kScriptUnits = 1357;
constexpr int32_t kScriptStartPosition = 2040;
constexpr int32_t kScriptArticulation = 2041;
constexpr int32_t kScriptSteering = 2043;
constexpr int32_t kScriptHeading = 2044;

struct ScriptCommandValues {
  char16_t MessageText[kScriptMessageChars];
  int32_t CommandCode;
  int32_t AskUser;
  char16_t ArgumentText[kScriptArgumentChars];
  double CommandAngle;
  sPoint StartPosition;
  int32_t UnitNumber;
  int32_t DriveDirection;  // 0 forwards, 1 reverse
  int32_t TurnMode;        // 1 hands off, 2 left, 3 right, 4 current steering
  int32_t TurnCondition;   // 0 none, 1 angle or bearing, 2 outside, 3 inside, 4 centre-line radius, 5 steering
  int32_t TurnRadius;      // internal units
  int32_t RadiusBody;
  double TurnAngle;
  int32_t TurnBearing;
  int32_t StopCondition;  // 0 none, 1 distance, 2 wheel bearing, 3 lead unit, 4 unit heading, 5 articulation
  int32_t StopUnitA;
  int32_t StopUnitB;
  double StopAngle;
  int32_t StopBearing;
  int32_t DriveDistance;  // internal units
};

