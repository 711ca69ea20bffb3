// Registration, identification and shut-down of the DWG module.
#include "dwg/DWG_Main.h"

#include "clay/CLAY_Colours.h"
#include "clay/CLAY_Main.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Version.h"
#include "dwg/DWG_Drawing.h"
#include "lib_dwg.h"

namespace {
constexpr int32_t kDefaultColours[13] = {0x000000, 0xFFFFFF, 0x00FFFF, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF,
                                         0x646464, 0xFFFF00, 0xC8C8C8, 0x00FF00, 0x0000FF, 0x646464};
constexpr int32_t kDefaultValues[13] = {1, 1, 10, 7, 30, 7, 7, 10, 3, 100, 1, 1, 1};
}  // namespace

int32_t DWGSystemSize() { return kSystemSize; }
int32_t DWGSystemDebug() { return 0; }
int32_t GetDWGDetails(char16_t* name, int32_t* versionMain, int32_t* versionSub, int32_t* versionBuild, int32_t* beta,
                      int32_t* size, int32_t* debug, char16_t* svnDetails, char16_t* buildDate,
                      char16_t* buildTime, char16_t* location) {
  return FillModuleDetails(u"DWG", u"06:06:23", name, versionMain, versionSub, versionBuild, beta, size, debug,
                           svnDetails, buildDate, buildTime, location);
}

int32_t SetDefaultDWGSettings(DwgScreenSettings* screenSettings) {
  if (!screenSettings && Settings) screenSettings = Settings->DwgScreenSettings;
  if (!screenSettings) return 1;
  for (int32_t i = 0; i < 13; ++i) {
    screenSettings->Colours[i] = kDefaultColours[i];
    screenSettings->Values[i] = kDefaultValues[i];
  }
  return 1;
}

int32_t InitialiseDWGModule(int32_t systemSize, int32_t version, int32_t check, GlobalVariables* record) {
  if (CheckModuleBinding(systemSize, version, check, record, 0, 0, u"Load Aborted:- DWG.DLL is out of date.",
                         u"Load Aborted:- Global data block size mismatch in DWG") != 1)
    return -1;
  StoreSlot<599>(record, DWGSystemSize);
  StoreSlot<600>(record, DWGSystemDebug);
  StoreSlot<601>(record, GetDWGDetails);
  StoreSlot<602>(record, DropDwgDrawingData);
  StoreSlot<603>(record, DropDwgDrawing);
  StoreSlot<604>(record, NewDwgDrawing);
  StoreSlot<606>(record, DropDwgEntity);
  StoreSlot<607>(record, NewDwgBlock);
  StoreSlot<608>(record, NewDwgProxyBlock);
  StoreSlot<609>(record, NewDwgLayer);
  StoreSlot<610>(record, NewDwgLineType);
  StoreSlot<611>(record, NewDwgFont);
  StoreSlot<612>(record, NewDwgView);
  StoreSlot<613>(record, WorldViewPtr);
  StoreSlot<614>(record, FindDwgBlock);
  StoreSlot<615>(record, FindDwgLayer);
  StoreSlot<616>(record, FindDwgLineType);
  StoreSlot<617>(record, FindDwgFont);
  StoreSlot<618>(record, FindDwgView);
  StoreSlot<619>(record, NewDwgBlockInsert);
  StoreSlot<620>(record, NewDwgCircle);
  StoreSlot<621>(record, NewDwgArc);
  StoreSlot<622>(record, NewDwgPoint);
  StoreSlot<623>(record, NewDwgLine);
  StoreSlot<624>(record, NewDwgPLine);
  StoreSlot<625>(record, NewsPLineVertex);
  StoreSlot<626>(record, NewDwgText);
  StoreSlot<627>(record, NewDwgEllipse);
  StoreSlot<628>(record, NewDwgHatch);
  StoreSlot<629>(record, NewDwgProxy);
  StoreSlot<630>(record, ResetDWGAttribPointers);
  StoreSlot<631>(record, CalcDwgPLineExtents);
  StoreSlot<632>(record, CalcViewExtents);
  StoreSlot<641>(record, CopyDwgEntityAttribs);
  StoreSlot<643>(record, ListDwgEntity);
  StoreSlot<644>(record, RotateDwgEntity);
  StoreSlot<645>(record, MoveDwgEntity);
  StoreSlot<646>(record, ReleaseDwgEntityGripList);
  StoreSlot<647>(record, SelectDwgEntityGrip);
  StoreSlot<648>(record, DwgEntityDefineGrips);
  StoreSlot<649>(record, DwgEntityMoveGrip);
  StoreSlot<652>(record, GetRGBFromKovexPen);
  StoreSlot<654>(record, GetDwgDateString);
  StoreSlot<655>(record, SplitDwgDate);
  StoreSlot<656>(record, MergeDwgDate);
  StoreSlot<657>(record, GetTodaysDwgDate);
  StoreSlot<658>(record, CalcBlockExtents);
  StoreSlot<660>(record, IdentifyUsedDwgEntities);
  StoreSlot<661>(record, CalcVertexBulge);
  StoreSlot<662>(record, Calc3PointBulge);
  StoreSlot<663>(record, Calc2PointCentreBulge);
  StoreSlot<664>(record, GetBulgeAngleFromVertex);
  StoreSlot<665>(record, CalcArcCentre);
  StoreSlot<666>(record, GetFirstSubDwgEntity);
  StoreSlot<667>(record, ClearUsedDwgEntityFlags);
  StoreSlot<668>(record, IdentifyUsedDwgEntity);
  StoreSlot<669>(record, GetStandardDwgLineType);
  StoreSlot<670>(record, DwgEntityNameFromStructID);
  StoreSlot<671>(record, FindExternalFuncFromID);
  StoreSlot<672>(record, NewDwgExternalEntity);
  StoreSlot<673>(record, NewDwgEntityGrip);
  StoreSlot<674>(record, TransformDwgEntity);
  StoreSlot<675>(record, SetDefaultDWGSettings);
  StoreSlot<676>(record, ShutDownDWG);
  StoreSlot<677>(record, GetKovexPenFromRGB);
  StoreSlot<678>(record, DwgEntityGripEditStopped);
  StoreSlot<679>(record, DwgEntityUpdateInfoDialogs);
  StoreSlot<680>(record, ReversesPLine);
  StoreSlot<681>(record, OffsetsPLine);
  StoreSlot<682>(record, SetDwgEntityGripGlyph);
  StoreSlot<683>(record, GetDwgEntityGripGlyph);
  StoreSlot<684>(record, DropDwgEntityGripGlyph);
  StoreSlot<685>(record, SetDwgEntityGripAnchor);
  StoreSlot<686>(record, AddDwgEntityGripDimAngle);
  StoreSlot<687>(record, AddDwgEntityGripDimCircleRadius);
  StoreSlot<688>(record, AddDwgEntityGripDimOffset);
  StoreSlot<689>(record, AddDwgEntityGripDimLineOffset);
  StoreSlot<690>(record, DropsPLineVertexList);
  StoreSlot<691>(record, DropsPLineVertex);
  StoreSlot<692>(record, MinDistanceTosPLine);
  StoreSlot<693>(record, PointIsOnsPLine);
  StoreSlot<694>(record, GetPointAlongOnsPLine);
  StoreSlot<695>(record, JoinsPLines);
  StoreSlot<696>(record, GetSubDwgPLine);
  StoreSlot<701>(record, sPLineLength);
  StoreSlot<702>(record, sPLineVertexLength);
  StoreSlot<703>(record, NewsPLineVertexFromVector);
  StoreSlot<704>(record, NewsPLineInsertedVertex);
  StoreSlot<705>(record, CalcCurrentViewGripSize);
  StoreSlot<706>(record, DrawCorvaldCadEntityGrips);
  StoreSlot<707>(record, DropNamedCadObjectData);
  StoreSlot<708>(record, DropNamedCadObjectLList);
  StoreSlot<709>(record, GetPointOnsPLineVertex);
  StoreSlot<710>(record, SimplifysPLine);
  StoreSlot<711>(record, Intersect2sPLines);
  StoreSlot<712>(record, IntersectsPLineAndCircle);
  StoreSlot<713>(record, IntersectsPLineAnd3PointArc);
  StoreSlot<714>(record, IntersectsPLineAndLine);
  StoreSlot<715>(record, IntegratePolylinesList);
  StoreSlot<716>(record, CreateOffsetsPline);
  StoreSlot<717>(record, CreateVariableOffsetsPline);
  StoreSlot<719>(record, MinDistanceTosPLineBetweenVertex);
  StoreSlot<720>(record, CopyListStructsPline);
  StoreSlot<721>(record, CopysPline);
  StoreSlot<722>(record, TransformsPLine);
  StoreSlot<723>(record, sPLineFromCircle);
  StoreSlot<724>(record, sPLineRemoveBulges);
  StoreSlot<725>(record, DwgEntityGripEditFinished);
  StoreSlot<726>(record, WritePolylineToFile);
  StoreSlot<727>(record, PolylineArea);
  StoreSlot<728>(record, PointWithinClosedPolyline);
  StoreSlot<729>(record, TwoPointsOnSameSideOfPolyline);
  StoreSlot<730>(record, PolylineToPolylineNearPoints);
  StoreSlot<731>(record, NearestPointOnLineListToPoint);
  StoreSlot<732>(record, GetMidPointOnsPLineVertex);
  StoreSlot<733>(record, sPLineCRC);
  StoreSlot<734>(record, GetPointsFromsPline);
  StoreSlot<735>(record, PointOnPolylineAtStraightLineDistanceFromExistingPoint);
  StoreSlot<736>(record, ProjectPointOntoPolylineOrNearVertex);
  StoreSlot<737>(record, MaximumDistance2PolylinePoints);
  StoreSlot<738>(record, SetPolylineMinDistanceToOtherPolyline);
  StoreSlot<739>(record, GetPointOnPolylineStation);
  StoreSlot<741>(record, NearestVertexOnPolylineSection);
  StoreSlot<742>(record, CentrePolylineOf2Polylines);
  StoreSlot<743>(record, PolylineEndToCircleJoinArc);
  StoreSlot<744>(record, GetViewFirstEntity);
  StoreSlot<746>(record, GetColourAndLineType);
  // The modules register twice in one start: the display defaults made by the
  // first registration are kept and filled again.
  if (!record->DwgScreenSettings)
    record->DwgScreenSettings = AllocateRecord<DwgScreenSettings>(799, "..\\dwg\\DWG_MAIN", 343);
  SetDefaultDWGSettings(record->DwgScreenSettings);
  return 1;
}

int32_t ShutDownDWG() {
  if (!Settings) return 1;
  NotifyShutDown(u"DWG");
  ReleaseMemory(Settings->DwgScreenSettings, __FILE__, __LINE__);
  Settings->DwgScreenSettings = nullptr;
  *SlotCell(Settings, 676) = nullptr;
  return 1;
}
