// Registration, identification and shut-down of the JTN module.
#include "jtn/JTN_Main.h"

#include "clay/CLAY_Main.h"
#include "clay/CLAY_Version.h"
#include "db/DB_DataFiles.h"
#include "db/DB_FileReadJunctions.h"
#include "jtn/JTN_Accessors.h"
#include "jtn/JTN_DWGCODE.h"
#include "jtn/JTN_Junction.h"
#include "jtn/JTN_ADJUST.h"
#include "jtn/JTN_GripEdits.h"
#include "jtn/JTN_Grips.h"
#include "jtn/JTN_Deflection.h"
#include "jtn/JTN_Linage.h"
#include "jtn/JTN_RoadSurface.h"
#include "jtn/JTN_RoadSurfaceElevations.h"
#include "jtn/JTN_SlipLanes.h"
#include "jtn/JTN_Standards.h"
#include "jtn/JTN_Transform.h"
#include "jtn/JTN_DesignCommand.h"
#include "jtn/JTN_InnerDefinitionLine.h"
#include "jtn/JTN_LaneTurnArrows.h"
#include "jtn/JTN_Signage.h"
#include "jtn/JTN_Validate.h"

// Ties the junction module to the GlobalVariables record it shares with the rest of the program,
// and takes it down again. Start-up first checks that the caller's size and version fit, then
// stores the module's functions in the record's slots, marks the module as registered and hands
// its callbacks to the entity, standard and file-reading code. Shut-down closes the windows and
// links that are still open, frees the loaded junction standards, withdraws the stream callbacks
// and ends the module last, because the steps before it still work through Settings.
int32_t JTNSystemSize() { return kSystemSize; }
int32_t JTNSystemDebug() { return 0; }
int32_t GetJTNDetails(char16_t* name, int32_t* versionMain, int32_t* versionSub, int32_t* versionBuild, int32_t* beta,
                      int32_t* size, int32_t* debug, char16_t* svnDetails, char16_t* buildDate,
                      char16_t* buildTime, char16_t* location) {
  // Only the module name and the time text come from here; the caller's output pointers go
  // straight through to the shared helper.
  return FillModuleDetails(u"JTN", u"06:06:32", name, versionMain, versionSub, versionBuild, beta, size, debug,
                           svnDetails, buildDate, buildTime, location);
}

// Answers 1 when bound and -1 when the binding check fails. The check comes before the first
// store, so after a -1 this function has put no slot, flag or callback in place.
int32_t InitialiseJTNModule(int32_t systemSize, int32_t version, int32_t check, GlobalVariables* record) {
  if (CheckModuleBinding(systemSize, version, check, record, 10778, 10779, nullptr, nullptr) != 1) return -1;
  // The stores do not depend on one another, so their order is free. A function that is to be
  // reached through the record needs its own entry here, ShutDownJTN included.
  STORE_SLOT(record, JTNSystemSize);
  STORE_SLOT(record, JTNSystemDebug);
  STORE_SLOT(record, GetJTNDetails);
  STORE_SLOT(record, ShutDownJTN);
  STORE_SLOT(record, CreateJunction);
  STORE_SLOT(record, CloneJunction);
  STORE_SLOT(record, DropJunction);
  STORE_SLOT(record, DropJunctionData);
  STORE_SLOT(record, AddJunctionArm);
  STORE_SLOT(record, CreateJunctionArm);
  STORE_SLOT(record, DropUnlinkedJunctionArm);
  STORE_SLOT(record, CloneJunctionSignage);
  STORE_SLOT(record, DropJunctionSignage);
  STORE_SLOT(record, NewSignageLocation);
  STORE_SLOT(record, CloneSignageLocation);
  STORE_SLOT(record, DropSignageLocation);
  STORE_SLOT(record, NewSignage);
  STORE_SLOT(record, NewLinage);
  STORE_SLOT(record, GetNextArm);
  STORE_SLOT(record, DrawJunction);
  STORE_SLOT(record, GetJunctionLayerName);
  STORE_SLOT(record, DropJunctionStandardFile);
  STORE_SLOT(record, ValidateJunctionStandardFile);
  STORE_SLOT(record, NewJunctionStandardFile);
  STORE_SLOT(record, NewJunctionStandardGroup);
  STORE_SLOT(record, NewJunctionStandard);
  STORE_SLOT(record, ReleaseJunctionStandardFileData);
  STORE_SLOT(record, DropJunctionStandardGroup);
  STORE_SLOT(record, DropJunctionStandard);
  STORE_SLOT(record, ReleaseJunctionStandardData);
  STORE_SLOT(record, ValidateJunctionStandard);
  STORE_SLOT(record, PostFilereadValidateJunction);
  STORE_SLOT(record, ValidateJunctionVisibility);
  STORE_SLOT(record, ReplaceJunctionStandard);
  STORE_SLOT(record, FindJunctionStandardFromGUID);
  STORE_SLOT(record, GetRoundaboutStandardFullSource);
  STORE_SLOT(record, GetRoundaboutStandardSourceDocument);
  STORE_SLOT(record, FindRoundaboutStandard);
  STORE_SLOT(record, RecalculateJunction);
  STORE_SLOT(record, AddJunctionDesignVehicles);
  STORE_SLOT(record, ValidateJunctionNewStandardDefaults);
  STORE_SLOT(record, NewLinageStandard);
  STORE_SLOT(record, FindPositionInJunction);
  STORE_SLOT(record, JunctionCalculateVehiclePath);
  STORE_SLOT(record, FindVehiclePointInJunction);
  STORE_SLOT(record, GetLargestJunctionGap);
  STORE_SLOT(record, GetJunctionArmName);
  STORE_SLOT(record, CheckArmNameIndex);
  STORE_SLOT(record, ValidateRoundelLaneWidths);
  STORE_SLOT(record, GetRoundelLaneWidth);
  STORE_SLOT(record, GetJunctionWarningSymbolTestIDMap);
  STORE_SLOT(record, GetJunctionWarningSymbolTypeMap);
  STORE_SLOT(record, IsLinageSolutionSupported);
  STORE_SLOT(record, DropLinageStandardList);
  STORE_SLOT(record, CloneLinageStandardList);
  STORE_SLOT(record, CloneLinageStandard);
  STORE_SLOT(record, TidyUpLinageStandard);
  STORE_SLOT(record, GetLinageTypeText);
  STORE_SLOT(record, GetLinageLineLength);
  STORE_SLOT(record, TransformSignage);
  STORE_SLOT(record, StartJunctionDesignCommand);
  STORE_SLOT(record, CreateJunctionInDrawing);
  STORE_SLOT(record, CalcElevationOnRoundelPoint);
  STORE_SLOT(record, EnumateSignageDirectories);
  STORE_SLOT(record, ValidateSolution);
  STORE_SLOT(record, CloneSignage);
  STORE_SLOT(record, DropSignage);
  STORE_SLOT(record, CloneSignageStandard);
  STORE_SLOT(record, NewSignageStandard);
  STORE_SLOT(record, NewSignageLocationStandard);
  STORE_SLOT(record, CloneSignageStandardList);
  STORE_SLOT(record, DropSignageStandard);
  STORE_SLOT(record, DropSignageStandardList);
  STORE_SLOT(record, CloneSignageLocationStandardList);
  STORE_SLOT(record, DropSignageLocationStandard);
  STORE_SLOT(record, DropSignageLocationStandardList);
  STORE_SLOT(record, TidyUpSignageStandard);
  STORE_SLOT(record, CalculateSignage);
  STORE_SLOT(record, FindSignageStandard);
  STORE_SLOT(record, GetSignageTypeText);
  STORE_SLOT(record, GetInnerDefinitionLine);
  STORE_SLOT(record, RemoveJunctionArm);
  STORE_SLOT(record, SetJunctionArmAlignment);
  STORE_SLOT(record, JunctionProcessArmAlignment);
  STORE_SLOT(record, JunctionProcessSimpleCommand);
  STORE_SLOT(record, UpdateJunctionArmAlignment);
  STORE_SLOT(record, AdjustJunctionArmBlendPoint);
  STORE_SLOT(record, GetMaxArmDeflection);
  STORE_SLOT(record, BuildSurfaceConstructionLines);
  STORE_SLOT(record, DrawSignage);
  STORE_SLOT(record, UpdateJunctionArmSignLocation);
  STORE_SLOT(record, UpdateJunctionArmTurnArrowLocation);
  STORE_SLOT(record, JunctionLaneCentreLine);
  STORE_SLOT(record, MaintainJunctionContolledEntities);
  STORE_SLOT(record, CalculateJunctionVisibility);
  STORE_SLOT(record, ProcessVisibilityNavigation);
  STORE_SLOT(record, ProcessJunctionVisibilityGrip);
  STORE_SLOT(record, CreateJunctionExceptionList);
  STORE_SLOT(record, RunJTNUnitTests);
  // Set after the last slot, so code that finds 1 here also finds the slots filled. The callbacks
  // below are registered later, so the flag says nothing about them.
  record->JTNRegistered = 1;
  RegisterJunctionEntityFunctions();
  RegisterJunctionStandardKind();
  RegisterObjectReadHook(kStructIdJunctionRoundabout, SubdivideLongArmSegments);
  // Filled by position, so the order has to follow the members of JunctionStreamServices; two
  // functions of the same signature could change places without a compile error.
  const JunctionStreamServices services{RebuildSlipLaneAfterRead, RebuildArmAlignmentAfterRead, ProcessArmDeviationGrip,
                                        CrownFractionFromPoint, DropJunctionArm};
  // The record is local to this function, so its address is good only for the length of this call.
  RegisterJunctionStreamServices(&services);
  return 1;
}

int32_t ShutDownJTN() {
  // Without Settings there is no list to empty and no module to end, and that counts as success.
  if (!Settings) return 1;
  NotifyShutDown(u"JTN");
  // The junction editor, the capacity-program link, the linage information
  // and the roundabout report window of the user-interface module close
  // first.
  EditJunction(nullptr, -99, -99, 0, nullptr);
  DropArcadyLink(1);
  ReleaseLinageInfoData();
  ShowRoundaboutReportDialog(nullptr, 1);
  // Takes the head afresh on each pass instead of stepping to a next item, since the file just
  // dropped may no longer be read. With files A and B, dropping A makes B the head, and dropping B
  // leaves null, which ends the loop.
  while (void* head = Settings->JunctionStandards.Head) {
    auto* file = static_cast<LibraryStandardFile*>(head);
    // Leaves the loop when a drop fails or the same file is still at the head; without the second
    // test a file that stays linked would keep the loop running for ever. The copy in head is
    // needed for that comparison, as file is passed by address and may be changed.
    if (DropJunctionStandardFile(&file) == -1 || Settings->JunctionStandards.Head == head) break;
  }
  // Null takes back the callbacks given at start-up, so that reading a junction does not call into
  // a module that has ended.
  RegisterJunctionStreamServices(nullptr);
  EndModuleShutDown<slot::ShutDownJTN>(Settings, kDownJTN);
  return 1;
}
