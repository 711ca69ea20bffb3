// Registration, identification and shut-down of the RPT module.
#include "rpt/RPT_Main.h"

#include "clay/CLAY_Main.h"
#include "clay/CLAY_Reports.h"
#include "clay/CLAY_Version.h"
#include "rpt/RPT_DrawContext.h"
#include "rpt/RPT_GraphLayout.h"
#include "rpt/RPT_OutlinePlacement.h"
#include "rpt/RPT_OutlinePoint.h"
#include "rpt/RPT_ReportPipeline.h"

int32_t RPTSystemSize() { return kSystemSize; }
int32_t RPTSystemDebug() { return 0; }
int32_t GetRPTDetails(char16_t* name, int32_t* versionMain, int32_t* versionSub, int32_t* versionBuild, int32_t* beta,
                      int32_t* size, int32_t* debug, char16_t* svnDetails, char16_t* buildDate,
                      char16_t* buildTime, char16_t* location) {
  return FillModuleDetails(u"RPT", u"06:06:47", name, versionMain, versionSub, versionBuild, beta, size, debug,
                           svnDetails, buildDate, buildTime, location);
}

int32_t InitialiseRPTModule(int32_t systemSize, int32_t version, int32_t check, GlobalVariables* record) {
  // The binding check has to pass before the slots are stored: with a result other than 1 the
  // function returns -1 and stores none of its entry points in the record.
  if (CheckModuleBinding(systemSize, version, check, record, 10011, 10010, nullptr, nullptr) != 1) return -1;
  STORE_SLOT(record, RPTSystemSize);
  STORE_SLOT(record, RPTSystemDebug);
  STORE_SLOT(record, GetRPTDetails);
  STORE_SLOT(record, ShutDownReports);
  STORE_SLOT(record, ReleaseReportMemory);
  STORE_SLOT(record, GetShapeOutLine);
  STORE_SLOT(record, CalcAirCraftSafetyBox);
  STORE_SLOT(record, WriteDefaultElevationHeaderFiles);
  STORE_SLOT(record, GetFormatedValue);
  STORE_SLOT(record, CaluclateSpineVehiclesNuturalBodyHeight);
  STORE_SLOT(record, DrawObjectAttribData);
  STORE_SLOT(record, CalculateOutlineVertexPoint);
  STORE_SLOT(record, CalculateShapePolyLine);
  STORE_SLOT(record, GetHatchDefaultHatchSpacing);
  STORE_SLOT(record, HatchDataLine);
  STORE_SLOT(record, HatchDwgPLine);
  STORE_SLOT(record, DrawHatchsPLine);
  STORE_SLOT(record, HatchsPLine);
  STORE_SLOT(record, CalcSubReportCorners);
  STORE_SLOT(record, CalcGraphZeroPoint);
  STORE_SLOT(record, ProcessReports);
  STORE_SLOT(record, ProcessSubReport);
  STORE_SLOT(record, RunRPTUnitTests);
  return 1;
}

// Without Settings there is nothing to release, which counts as success. Otherwise
// EndModuleShutDown comes last, after the steps that still read and clear Settings.
int32_t ShutDownReports() {
  if (!Settings) return 1;
  NotifyShutDown(u"RPT");
  DrawingSettings& defaults = Settings->DefaultDrawingSettings;
  // The head is read again on each pass, because releasing a report is expected to take it off the
  // list.
  while (void* head = defaults.MainReports.Head) {
    auto* report = static_cast<MainReport*>(head);
    ReleaseMainReport(&report);
    // A head that is still in place after its release would make this loop run forever, so the
    // loop gives up there.
    if (defaults.MainReports.Head == head) break;
  }
  // The list is emptied here even when the loop stopped early, so no old head stays reachable.
  defaults.MainReports = LinkedList();
  ReleaseMainReportContents(&defaults.DefaultMainReportSettings);
  ReleasePathGraphics(&defaults.DefaultPathGraphicSettings);
  ReleaseMainReportContents(&Settings->InternalReport);
  // The loop variable is a reference to the stored pointer, so the array itself is cleared; the
  // sub-reports are not released by this line.
  for (SubReport_Header*& subReport : Settings->InternalSubReports) subReport = nullptr;
  EndModuleShutDown<slot::ShutDownReports>(Settings, kDownRPT);
  return 1;
}
