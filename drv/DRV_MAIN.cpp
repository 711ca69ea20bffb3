// Registration, identification and shut-down of the DRV module.
#include "drv/DRV_Main.h"

#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Main.h"
#include "clay/CLAY_Version.h"
#include "drv/DRV_DWGCODE.h"
#include "drv/DRV_FOLLOW.h"
#include "drv/DRV_Manoeuvre.h"
#include "drv/DRV_CriticalPoints.h"
#include "drv/DRV_GUIDED.h"
#include "drv/DRV_VRTCLEAR.h"
#include "drv/DRV_PATH.h"
#include "db/DB_PathFiling.h"
#include "drv/DRV_SectionSteps.h"
#include "drv/DRV_TurnCircle.h"
#include "drv/DRV_SPINEVH.h"
#include "drv/DRV_Templates.h"

// Connects the DRV module to the shared slot record and shuts it down again. InitialiseDRVModule
// tests the binding values, stores the module's functions in their slots, and then makes the
// registrations that do not go through the record, such as the path contents dropper and the
// section steppers. ShutDownDrive takes the dropper back, frees the path point buffers kept in
// Settings and closes the module. The size, debug and details functions let a caller identify the
// module.
int32_t DRVSystemSize() { return kSystemSize; }
int32_t DRVSystemDebug() { return 0; }
// Only the module name and one fixed text are supplied here. Every output pointer goes on
// unchanged to FillModuleDetails, which decides how each is filled.
int32_t GetDRVDetails(char16_t* name, int32_t* versionMain, int32_t* versionSub, int32_t* versionBuild, int32_t* beta,
                      int32_t* size, int32_t* debug, char16_t* svnDetails, char16_t* buildDate,
                      char16_t* buildTime, char16_t* location) {
  return FillModuleDetails(u"DRV", u"06:06:18", name, versionMain, versionSub, versionBuild, beta, size, debug,
                           svnDetails, buildDate, buildTime, location);
}

int32_t InitialiseDRVModule(int32_t systemSize, int32_t version, int32_t check, GlobalVariables* record) {
  // The check comes before the first slot is stored, so a refused binding returns -1 without this
  // function having filled part of the table.
  if (CheckModuleBinding(systemSize, version, check, record, 10018, 10017, nullptr, nullptr) != 1) return -1;
  // Each entry gives only the function's name, so the slot is found from that name. Renaming a
  // function here therefore means renaming its slot as well.
  STORE_SLOT(record, DRVSystemSize);
  STORE_SLOT(record, DRVSystemDebug);
  STORE_SLOT(record, GetDRVDetails);
  STORE_SLOT(record, ShutDownDrive);
  STORE_SLOT(record, CreatePath);
  STORE_SLOT(record, PathCommand);
  STORE_SLOT(record, DropPath);
  STORE_SLOT(record, CreatePathSection);
  STORE_SLOT(record, CalculateModelValues);
  STORE_SLOT(record, GetFreeFloatingPathPoint);
  STORE_SLOT(record, GetFreePathPoint);
  STORE_SLOT(record, CalculatePathPointOffsets);
  STORE_SLOT(record, PathUndo);
  STORE_SLOT(record, DeleteToEndOfPath);
  STORE_SLOT(record, SetPathStartSettingsFromPathPoint);
  STORE_SLOT(record, OptimizePath);
  STORE_SLOT(record, RecalculatePath);
  STORE_SLOT(record, PathDropSection);
  STORE_SLOT(record, ClonePathData);
  STORE_SLOT(record, SetPathVehicle);
  STORE_SLOT(record, CalculateSpinePointsFromAngles);
  STORE_SLOT(record, SetPathStatusText);
  STORE_SLOT(record, DeleteFromStartOfPath);
  STORE_SLOT(record, CalculateSpineUnitExtents);
  STORE_SLOT(record, PathDropSectionToEnd);
  STORE_SLOT(record, CalculateSectionSteps);
  STORE_SLOT(record, CalcSteeringAngle);
  STORE_SLOT(record, CalcShapeGroupsCriticalPoints);
  STORE_SLOT(record, PathDropLocationDetails);
  STORE_SLOT(record, CreatePathModel);
  STORE_SLOT(record, CalculateIntermediatePPt);
  STORE_SLOT(record, CalcMaxLocakAngle);
  STORE_SLOT(record, CalcCenterOfTurn);
  STORE_SLOT(record, RestrictRequestedSteeringAngle);
  STORE_SLOT(record, GetVehiclesBearing);
  STORE_SLOT(record, UnitsMaxArticulationAngle);
  STORE_SLOT(record, CalcMinAndMaxCutinOffset);
  STORE_SLOT(record, TakeADraggingUnitStep);
  STORE_SLOT(record, WhatModelOverridesAreAllowed);
  STORE_SLOT(record, CalculateCutInOffsets);
  STORE_SLOT(record, CalcSecondaryOrLinkedVirtualSteeringAngle);
  STORE_SLOT(record, DropPathClearanceData);
  STORE_SLOT(record, PathClearanceDataIsValid);
  STORE_SLOT(record, GetElevationAtStationFromProfileLine);
  STORE_SLOT(record, CheckPathClearance);
  STORE_SLOT(record, CalculatePathPointsElevationSlopeAndTilts);
  STORE_SLOT(record, TestProfileAnalyser);
  STORE_SLOT(record, CheckPathClearanceInternal);
  STORE_SLOT(record, ValidateSpineVehicle);
  STORE_SLOT(record, ValidateSpineUnit);
  STORE_SLOT(record, BuildSpineVehicle);
  STORE_SLOT(record, DropSpineVehicle);
  STORE_SLOT(record, GetSpineUnitsOMEntry);
  STORE_SLOT(record, GetSpineVehiclesOMEntry);
  STORE_SLOT(record, ClearCriticalPoints);
  STORE_SLOT(record, GetVehicleTurnRadii);
  STORE_SLOT(record, GetEffectiveSpineAxleTrack);
  STORE_SLOT(record, CutinOffset);
  STORE_SLOT(record, GetVehicleCapabilities);
  STORE_SLOT(record, FollowPointList);
  STORE_SLOT(record, ClassicDriveStart);
  STORE_SLOT(record, ClassicMove);
  STORE_SLOT(record, ClassicDriveFinish);
  STORE_SLOT(record, GuidedPointList);
  STORE_SLOT(record, PathDump);
  STORE_SLOT(record, DebugPath);
  STORE_SLOT(record, GetDefaultSafetyReportOffsets);
  STORE_SLOT(record, CreateSectionVertexListUsingFollowPts);
  STORE_SLOT(record, VerticalClearancePointList);
  STORE_SLOT(record, CalculateProfileViewSpineAngles);
  STORE_SLOT(record, DefinePathGrips);
  STORE_SLOT(record, MovePathGrip);
  STORE_SLOT(record, TransformPath);
  STORE_SLOT(record, GetWheelInfo);
  STORE_SLOT(record, CommonInitalPathLocationHandler);
  STORE_SLOT(record, CommonClickDriveHandler);
  STORE_SLOT(record, CreateVehiclePathInCorridor);
  STORE_SLOT(record, PositionPathOnRouteDwgPline);
  STORE_SLOT(record, ResetVehiclePathData);
  STORE_SLOT(record, CreateSlicedPathData);
  STORE_SLOT(record, CreateTemplateTitleBlock);
  STORE_SLOT(record, GetTemplateTextLine);
  STORE_SLOT(record, GetTemplateStandardsPtr);
  STORE_SLOT(record, GetDefaultTemplateOptions);
  STORE_SLOT(record, CreateTemplateForVehicle);
  STORE_SLOT(record, DriveCorridorPath);
  // These registrations take no record: what they set is held outside the slot table, so storing
  // the slots alone does not make the module complete.
  RegisterPathEntityFunctions();
  RegisterPathContentsDropper(DropPathContentsForRead);
  RegisterFollowStepping();
  STORE_SLOT(record, DecodeScriptCommand);
  STORE_SLOT(record, StartScriptCommand);
  STORE_SLOT(record, NextScriptCommand);
  STORE_SLOT(record, CalculatePathExtents);
  STORE_SLOT(record, RunDRVUnitTests);
  // Ties the bearing, point-and-bearing and hands-off commands to DriveManoeuvre. Until this has
  // run, those commands have no stepper from this module.
  RegisterManoeuvreStepping();
  RegisterGuidedStepping();
  RegisterVerticalStepping();
  RegisterReportVehicle();
  return 1;
}

// Without Settings there is nothing to release, and that counts as success.
int32_t ShutDownDrive() {
  if (!Settings) return 1;
  NotifyShutDown(u"DRV");
  // Takes back the function registered at initialisation, so that no pointer to it is kept once
  // the module is down.
  RegisterPathContentsDropper(nullptr);
  // The head is read afresh on each pass, and the loop ends only because RemoveFromList takes the
  // current holder out. The holder must be unlinked before its memory is released, since its links
  // lie inside it.
  while (void* head = Settings->FreeFloatingPathPoints.Head) {
    auto* holder = static_cast<PathPointBufferHolder*>(head);
    ReleaseListMemory(holder->Buffers.Head, nullptr, "..\\drv\\DRV_MAIN", __LINE__);
    // The buffers are gone by now, so the holder's list is emptied to leave no pointers to
    // released memory.
    holder->Buffers = LinkedList();
    RemoveFromList(holder);
    ReleaseMemory(holder, "..\\drv\\DRV_MAIN", __LINE__);
  }
  // Comes last because the loop above still works on Settings, which is handed over here for
  // closing.
  EndModuleShutDown<slot::ShutDownDrive>(Settings, kDownDRV);
  return 1;
}
