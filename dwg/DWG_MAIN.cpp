// Registration, identification and shut-down of the DWG module.
#include "dwg/DWG_Main.h"

#include "clay/CLAY_Colours.h"
#include "clay/CLAY_Main.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Version.h"
#include "dwg/DWG_Drawing.h"
#include "lib_dwg.h"

namespace {
// One entry for each element of DwgScreenSettings::Colours, matched by position. The last, at
// kImportedDataColour, is 0x646464, which is 100 in each channel.
constexpr int32_t kDefaultColours[13] = {0x000000, 0xFFFFFF, 0x00FFFF, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF,
                                         0x646464, 0xFFFF00, 0xC8C8C8, 0x00FF00, 0x0000FF, 0x646464};
// Matched by position with DwgScreenSettings::Values, so entries must not be reordered.
constexpr int32_t kDefaultValues[13] = {1, 1, 10, 7, 30, 7, 7, 10, 3, 100, 1, 1, 1};
}  // namespace

int32_t DWGSystemSize() { return kSystemSize; }
int32_t DWGSystemDebug() { return 0; }
// Supplies the module's name and one fixed text; the shared FillModuleDetails does the filling of
// the outputs.
int32_t GetDWGDetails(char16_t* name, int32_t* versionMain, int32_t* versionSub, int32_t* versionBuild, int32_t* beta,
                      int32_t* size, int32_t* debug, char16_t* svnDetails, char16_t* buildDate,
                      char16_t* buildTime, char16_t* location) {
  return FillModuleDetails(u"DWG", u"06:06:23", name, versionMain, versionSub, versionBuild, beta, size, debug,
                           svnDetails, buildDate, buildTime, location);
}

// Puts all colours and values back to the defaults, overwriting what was there. A null argument
// means the settings held by the global Settings. If there are none either, nothing is written and
// the result is still 1.
int32_t SetDefaultDWGSettings(DwgScreenSettings* screenSettings) {
  if (!screenSettings && Settings) screenSettings = Settings->DwgScreenSettings;
  if (!screenSettings) return 1;
  // The bound is the length of both default tables and of both arrays in DwgScreenSettings; a
  // change to one of these has to be made in all of them.
  for (int32_t i = 0; i < 13; ++i) {
    screenSettings->Colours[i] = kDefaultColours[i];
    screenSettings->Values[i] = kDefaultValues[i];
  }
  return 1;
}

// The system offers no printer drawing scales.
const char16_t* GetPrinterDrawingScaleList() {
  // Static, so that the returned pointer stays valid after the call. Callers must not free it or
  // write to it.
  static const char16_t kNoScales[] = u"";
  return kNoScales;
}

// Works in a fixed order: the binding check, the slots, then the display defaults. It may run more
// than once on the same record, as storing the slots again is harmless and the settings are
// allocated only when absent.
int32_t InitialiseDWGModule(int32_t systemSize, int32_t version, int32_t check, GlobalVariables* record) {
  // Comes before the first slot is stored, so that a refused module doesn't leave its functions in
  // the record. Any result other than 1 is a refusal.
  if (CheckModuleBinding(systemSize, version, check, record, 0, 0, u"Load Aborted:- DWG.DLL is out of date.",
                         u"Load Aborted:- Global data block size mismatch in DWG") != 1)
    return -1;
  // From here each line enters one function of the module in the record. A new function that
  // others are to reach through the record needs its own line.
  STORE_SLOT(record, DWGSystemSize);
  STORE_SLOT(record, DWGSystemDebug);
  STORE_SLOT(record, GetDWGDetails);
  STORE_SLOT(record, DropDwgDrawingData);
  STORE_SLOT(record, DropDwgDrawing);
  STORE_SLOT(record, NewDwgDrawing);
  STORE_SLOT(record, DropDwgEntity);
  STORE_SLOT(record, NewDwgBlock);
  STORE_SLOT(record, NewDwgProxyBlock);
  STORE_SLOT(record, NewDwgLayer);
  STORE_SLOT(record, NewDwgLineType);
  STORE_SLOT(record, NewDwgFont);
  STORE_SLOT(record, NewDwgView);
  // The merge takes the target's model-space view from this function, and skips the entities when
  // it gives null.
  STORE_SLOT(record, WorldViewPtr);
  STORE_SLOT(record, FindDwgBlock);
  // FindDwgLayer, FindDwgLineType and FindDwgFont are also passed as function pointers to the one
  // template that merges tables, so they must keep the same parameters: a drawing and a name.
  STORE_SLOT(record, FindDwgLayer);
  STORE_SLOT(record, FindDwgLineType);
  STORE_SLOT(record, FindDwgFont);
  STORE_SLOT(record, FindDwgView);
  STORE_SLOT(record, NewDwgBlockInsert);
  STORE_SLOT(record, NewDwgCircle);
  STORE_SLOT(record, NewDwgArc);
  STORE_SLOT(record, NewDwgPoint);
  STORE_SLOT(record, NewDwgLine);
  STORE_SLOT(record, NewDwgPLine);
  STORE_SLOT(record, NewsPLineVertex);
  STORE_SLOT(record, NewDwgText);
  STORE_SLOT(record, NewDwgEllipse);
  STORE_SLOT(record, NewDwgHatch);
  STORE_SLOT(record, NewDwgProxy);
  STORE_SLOT(record, ResetDWGAttribPointers);
  STORE_SLOT(record, CalcDwgPLineExtents);
  STORE_SLOT(record, CalcViewExtents);
  STORE_SLOT(record, CopyDwgEntityAttribs);
  // The result of the listing function is 1 whether or not it printed an entity.
  STORE_SLOT(record, ListDwgEntity);
  STORE_SLOT(record, RotateDwgEntity);
  STORE_SLOT(record, MoveDwgEntity);
  STORE_SLOT(record, ReleaseDwgEntityGripList);
  STORE_SLOT(record, SelectDwgEntityGrip);
  STORE_SLOT(record, DwgEntityDefineGrips);
  STORE_SLOT(record, DwgEntityMoveGrip);
  STORE_SLOT(record, GetRGBFromKovexPen);
  STORE_SLOT(record, GetDwgDateString);
  // The three functions for splitting, merging and today's date share one packed layout, so a
  // change of that layout touches all of them and any stored date.
  STORE_SLOT(record, SplitDwgDate);
  STORE_SLOT(record, MergeDwgDate);
  STORE_SLOT(record, GetTodaysDwgDate);
  STORE_SLOT(record, CalcBlockExtents);
  STORE_SLOT(record, IdentifyUsedDwgEntities);
  STORE_SLOT(record, CalcVertexBulge);
  STORE_SLOT(record, Calc3PointBulge);
  STORE_SLOT(record, Calc2PointCentreBulge);
  STORE_SLOT(record, GetBulgeAngleFromVertex);
  STORE_SLOT(record, CalcArcCentre);
  STORE_SLOT(record, GetFirstSubDwgEntity);
  // The merge calls this with 1 on the source drawing when all of it is wanted. What it then
  // copies is chosen by a nonzero CommandID in each record.
  STORE_SLOT(record, ClearUsedDwgEntityFlags);
  STORE_SLOT(record, IdentifyUsedDwgEntity);
  STORE_SLOT(record, GetStandardDwgLineType);
  // Callers give the length of their buffer in characters, not bytes.
  STORE_SLOT(record, DwgEntityNameFromStructID);
  STORE_SLOT(record, FindExternalFuncFromID);
  STORE_SLOT(record, NewDwgExternalEntity);
  // Registered although there are no scales to offer, so the slot can be called like the others.
  STORE_SLOT(record, GetPrinterDrawingScaleList);
  STORE_SLOT(record, NewDwgEntityGrip);
  STORE_SLOT(record, TransformDwgEntity);
  STORE_SLOT(record, SetDefaultDWGSettings);
  // The same slot is named again as the template argument in ShutDownDWG, so the two must be
  // renamed together.
  STORE_SLOT(record, ShutDownDWG);
  STORE_SLOT(record, GetKovexPenFromRGB);
  STORE_SLOT(record, DwgEntityGripEditStopped);
  STORE_SLOT(record, DwgEntityUpdateInfoDialogs);
  STORE_SLOT(record, ReversesPLine);
  STORE_SLOT(record, OffsetsPLine);
  STORE_SLOT(record, SetDwgEntityGripGlyph);
  STORE_SLOT(record, GetDwgEntityGripGlyph);
  STORE_SLOT(record, DropDwgEntityGripGlyph);
  STORE_SLOT(record, SetDwgEntityGripAnchor);
  STORE_SLOT(record, AddDwgEntityGripDimAngle);
  STORE_SLOT(record, AddDwgEntityGripDimCircleRadius);
  STORE_SLOT(record, AddDwgEntityGripDimOffset);
  STORE_SLOT(record, AddDwgEntityGripDimLineOffset);
  STORE_SLOT(record, DropsPLineVertexList);
  STORE_SLOT(record, DropsPLineVertex);
  STORE_SLOT(record, MinDistanceTosPLine);
  STORE_SLOT(record, PointIsOnsPLine);
  STORE_SLOT(record, GetPointAlongOnsPLine);
  STORE_SLOT(record, JoinsPLines);
  STORE_SLOT(record, GetSubDwgPLine);
  STORE_SLOT(record, sPLineLength);
  STORE_SLOT(record, sPLineVertexLength);
  STORE_SLOT(record, NewsPLineVertexFromVector);
  STORE_SLOT(record, NewsPLineInsertedVertex);
  STORE_SLOT(record, CalcCurrentViewGripSize);
  STORE_SLOT(record, DrawCorvaldCadEntityGrips);
  STORE_SLOT(record, DropNamedCadObjectData);
  STORE_SLOT(record, DropNamedCadObjectLList);
  STORE_SLOT(record, GetPointOnsPLineVertex);
  STORE_SLOT(record, SimplifysPLine);
  STORE_SLOT(record, Intersect2sPLines);
  STORE_SLOT(record, IntersectsPLineAndCircle);
  STORE_SLOT(record, IntersectsPLineAnd3PointArc);
  STORE_SLOT(record, IntersectsPLineAndLine);
  STORE_SLOT(record, IntegratePolylinesList);
  STORE_SLOT(record, CreateOffsetsPline);
  STORE_SLOT(record, CreateVariableOffsetsPline);
  STORE_SLOT(record, MinDistanceTosPLineBetweenVertex);
  STORE_SLOT(record, CopyListStructsPline);
  STORE_SLOT(record, CopysPline);
  STORE_SLOT(record, TransformsPLine);
  STORE_SLOT(record, sPLineFromCircle);
  STORE_SLOT(record, sPLineRemoveBulges);
  STORE_SLOT(record, DwgEntityGripEditFinished);
  STORE_SLOT(record, WritePolylineToFile);
  STORE_SLOT(record, PolylineArea);
  STORE_SLOT(record, PointWithinClosedPolyline);
  STORE_SLOT(record, TwoPointsOnSameSideOfPolyline);
  STORE_SLOT(record, PolylineToPolylineNearPoints);
  STORE_SLOT(record, NearestPointOnLineListToPoint);
  STORE_SLOT(record, GetMidPointOnsPLineVertex);
  STORE_SLOT(record, sPLineCRC);
  STORE_SLOT(record, GetPointsFromsPline);
  STORE_SLOT(record, PointOnPolylineAtStraightLineDistanceFromExistingPoint);
  STORE_SLOT(record, ProjectPointOntoPolylineOrNearVertex);
  STORE_SLOT(record, MaximumDistance2PolylinePoints);
  STORE_SLOT(record, SetPolylineMinDistanceToOtherPolyline);
  STORE_SLOT(record, GetPointOnPolylineStation);
  STORE_SLOT(record, NearestVertexOnPolylineSection);
  STORE_SLOT(record, CentrePolylineOf2Polylines);
  STORE_SLOT(record, PolylineEndToCircleJoinArc);
  STORE_SLOT(record, GetViewFirstEntity);
  STORE_SLOT(record, GetColourAndLineType);
  STORE_SLOT(record, CloneDwgDrawing);
  STORE_SLOT(record, GetLastUndoCommandID);
  // The merge calls this with 1 straight after adding a record to the target, which records it as
  // created and lets an undo take it away.
  STORE_SLOT(record, SaveEntityForUndo);
  STORE_SLOT(record, UndoLastCommand);
  STORE_SLOT(record, RedoLastUndo);
  STORE_SLOT(record, WriteDXF);
  STORE_SLOT(record, ReadDXF);
  STORE_SLOT(record, SaveCurrentZoomSettingsForUndo);
  // May give null; the merge and the block clone both test for that before they save the copy for
  // undo.
  STORE_SLOT(record, CloneDrawingEntity);
  STORE_SLOT(record, ExpandDwgPathIntoDwgDrawing);
  // Writes to the source as well as the target: its records carry the merge's scratch fields while
  // it runs, so the source can't be a constant or shared drawing.
  STORE_SLOT(record, MergeDwgDrawingIntoDwgDrawing);
  // When the target already has a block of that name, the clone takes the name with a number
  // added, so callers should read the name from the returned block.
  STORE_SLOT(record, CloneDwgBlockIntoDwgDrawing);
  STORE_SLOT(record, ExplodeDwgEntityIntoDrawing);
  STORE_SLOT(record, RotateCorvaldCadEntity);
  STORE_SLOT(record, MoveCorvaldCadEntity);
  STORE_SLOT(record, MoveCorvaldCadEntityViaPoints);
  STORE_SLOT(record, GetCorvaldCadEntityBasePoint);
  STORE_SLOT(record, ApplyTranslations);
  STORE_SLOT(record, RunDWGUnitTests);
  // The modules register twice in one start: the display defaults made by the
  // first registration are kept and filled again.
  if (!record->DwgScreenSettings)
    record->DwgScreenSettings = AllocateRecord<DwgScreenSettings>(799, "..\\dwg\\DWG_MAIN", 343);
  // Runs on every registration, so changes made to the colours or values between two registrations
  // are lost. Were the new record null, the call would turn to the global Settings or do nothing.
  SetDefaultDWGSettings(record->DwgScreenSettings);
  return 1;
}

// The reverse of the registration: it announces the shut-down, gives back the display settings and
// ends with the slot and the module's down mark. Without Settings there is nothing to give back,
// and the result is 1.
int32_t ShutDownDWG() {
  if (!Settings) return 1;
  NotifyShutDown(u"DWG");
  ReleaseMemory(Settings->DwgScreenSettings, __FILE__, __LINE__);
  // Cleared because registration allocates only when this pointer is null; an old pointer would
  // make it fill released memory.
  Settings->DwgScreenSettings = nullptr;
  // Kept last, after the lines that still need Settings.
  EndModuleShutDown<slot::ShutDownDWG>(Settings, kDownDWG);
  return 1;
}
