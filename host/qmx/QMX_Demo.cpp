// The sample records of the model-exchange import and the core extension's
// test command, which imports them.
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "JunctionStandards.h"
#include "Junctions.h"
#include "NamedCadObject.h"
#include "Slots.h"
#include "host/landrix/net/LANDRIX_HostAccess.h"
#include "host/qmx/QMX_Import.h"
#include "host/qmx/QMX_ImportSupport.h"

using namespace ORV_INTEROP;

namespace {

// The texts of the samples live as long as the process.
const std::u16string kRoundaboutId = u"QMX-RB-1";
const std::u16string kRoundaboutName = u"Example Roundabout";
const std::u16string kRoundaboutStandard = kQmxExampleRoundaboutStandardGUID;
const std::u16string kEmpty;

struct SampleArm {
  std::u16string Id;
  std::u16string Road;
  double BlendX, BlendY;
};
// The four roads come in from 60 m out to the centre, counter-clockwise.
const SampleArm kSampleArms[] = {{u"QMX-ARM-E", u"East Road", 20, 0},
                                 {u"QMX-ARM-N", u"North Road", 0, 20},
                                 {u"QMX-ARM-W", u"West Road", -20, 0},
                                 {u"QMX-ARM-S", u"South Road", 0, -20}};

const std::u16string kRowId = u"QMX-PR-1";
const std::u16string kRowName = u"Parking Row 1";
const std::u16string kRowStandard = kQmxExampleParkingStandardGUID;

}  // namespace

int32_t CreateDemoRoundabout(DrawingSettings* settings) {
  QMXRoundaboutDetails details{};
  details.ExternalID = MakeWideString(kRoundaboutId);
  details.Name = MakeWideString(kRoundaboutName);
  details.StandardGUID = MakeWideString(kRoundaboutStandard);
  details.Unused1 = details.Unused2 = details.ExistingGroundSurface = MakeWideString(kEmpty);
  details.Position[0] = details.Position[1] = 100;
  details.Origin[0] = details.Origin[1] = 100;
  details.CirculatoryLanes = 1;
  details.CentralIslandDiameter = 30;
  details.ApronWidth = 2;
  std::vector<QMXRoundaboutARMDetails> arms;
  int32_t order = 0;
  for (const SampleArm& sample : kSampleArms) {
    QMXRoundaboutARMDetails arm{};
    arm.ExternalID = MakeWideString(sample.Id);
    arm.AlignmentName = MakeWideString(sample.Road);
    arm.OrderKey = ++order;
    arm.BlendPoint[0] = sample.BlendX;
    arm.BlendPoint[1] = sample.BlendY;
    arm.ApproachLanes = arm.DepartureLanes = arm.EntryLanes = arm.ExitLanes = 1;
    arm.EntryRoadLaneWidth = arm.ExitRoadLaneWidth = 3.5;
    arms.push_back(arm);
  }
  return HandleQMXRoundaboutImport(settings, &details, arms.data(), static_cast<int32_t>(arms.size()));
}

int32_t CreateDemoParkingRow(DrawingSettings* settings) {
  QMXParkingRowDetails row{};
  row.ExternalID = MakeWideString(kRowId);
  row.Name = MakeWideString(kRowName);
  row.StandardGUID = MakeWideString(kRowStandard);
  row.Unused1 = MakeWideString(kEmpty);
  row.BayTypeID = 1;
  const QMXParkingRowVertexDetails vertices[] = {{0, 0, 0}, {1000, 1000, 0}, {1000, 2000, 0.2}};
  const QMXParkingRowBayOverrides overrides[] = {{1, 2, 1, 0, 2, 0, 0}, {1, 4, 2, 1, 2, 0, 0}};
  return HandleQMXparkingRowImport(settings, &row, vertices, 3, overrides, 2);
}

namespace {

void ListNames(LinkedList* list) {
  for (void* item = list->Head; item; item = HeaderOf(item)->Next)
    QMXDisplayCADText(qmx_import::TextOf(static_cast<NamedCadObject*>(item)->Name).c_str());
  DropNamedCadObjectLList(list);
}

}  // namespace

void lndcCommand_CRXTest() {
  if (!AmIRunningLandrix()) return;
  DrawingSettings* settings = CurrentDrawingSettingsPtr();
  if (!settings) return;
  LinkedList surfaces{};
  if (ListOfSurfacesLandrix(settings, &surfaces, 0) == 1) ListNames(&surfaces);
  else DropNamedCadObjectLList(&surfaces);
  for (void* record = settings->Objects.Head; record; record = HeaderOf(record)->Next)
    if (HeaderOf(record)->StructID == kStructIdJunctionRoundabout)
      QMXDisplayCADText(qmx_import::TextOf(static_cast<CorvaldCadEntity*>(record)->HostData.Title).c_str());
  CreateDemoRoundabout(settings);
  CreateDemoParkingRow(settings);
}

// The core extension's command table: one row, which the extension never
// registers with the host.
struct CoreCommandRow {
  const char16_t* LocalName;
  void (*Handler)();
};
extern const CoreCommandRow kCoreCommandTable[2];
const CoreCommandRow kCoreCommandTable[2] = {{u"CRXTest", lndcCommand_CRXTest}, {u"", nullptr}};
