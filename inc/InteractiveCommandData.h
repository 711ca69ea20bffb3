#pragma once
// The state of the running interactive command chain: the step in hand, the
// object it edits, the points and texts of its prompts, the picked line, and
// the stand commands' own state. One record serves the process (only one
// chain runs at a time); the interactive extension fills it step by step,
// and the engine's stand commands read it and keep their templates in it.
// Shared by the object enabler and the interactive extension.
#include <cstdint>

#include "AirportStands.h"
#include "CorvaldCadEntity.h"
#include "StructHeader.h"
#include "VehicleSelection.h"
#include "sPoint.h"

struct DrawingSettings;

constexpr int32_t kPickedObjectNameChars = 512;

// What the stand commands keep between their prepare step and the applies
// that follow it: the vehicle chosen for an aircraft and five item
// templates, each null or made by a prepare step and freed by
// TidyUpAirportStandCommand.
struct StandCommandState {
  VehicleSelection Vehicle;
  AirportStandBoardingBridge* BridgeTemplate;
  AirportStandAircraft* AircraftTemplate;
  AirportStandService* ServiceTemplate;
  AirportStandCentreLine* LineTemplate;
  AirportStandStopPoint* StopTemplate;
};

struct InteractiveCommandData {
  CorvaldCadEntity* Object;  // the object being edited
  // 1: an object of a kind is being selected for a command; 0: a line for a
  // new roundabout arm.
  int32_t SelectionMode;
  CADObjectIdentifier PickedObject;
  char16_t PickedObjectName[kPickedObjectNameChars];
  int32_t SubCommand;
  sPoint BasePoint;
  sPoint PickedPoint;
  int32_t PromptID;
  int32_t ErrorID;
  int32_t CurvedErrorID;
  DrawingSettings* Settings;
  LinkedList LinePoints;  // FollowPts of the picked line
  int32_t PickedObjectHasProfiles;
  CorvaldCadEntity* SelectedObject;  // the object selected for the command
  StandCommandState Stand;
};
