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
#include "host/qmx/QMX_Sample.h"

using namespace ORV_INTEROP;

namespace {

// The texts of the sample row live as long as the process.
const std::u16string kRowId = u"QMX-PR-1";
const std::u16string kRowName = u"Parking Row 1";
const std::u16string kRowStandard = qmx_sample::kParkingStandardGUID;
const std::u16string kEmpty;

}  // namespace

// The sample lives on the stack and only has to outlast the call. Its arms go in as they are
// stored, because the sort by order key runs only in the host's exported call.
int32_t CreateDemoRoundabout(DrawingSettings* settings) {
  const qmx_sample::SampleRoundabout sample;
  return HandleQMXRoundaboutImport(settings, &sample.Data.Details, sample.Arms.data(),
                                   static_cast<int32_t>(sample.Arms.size()));
}

// The external id is fixed, so a second run finds the row made by the first and rebuilds it
// instead of adding another.
int32_t CreateDemoParkingRow(DrawingSettings* settings) {
  QMXParkingRowDetails row{};
  row.ExternalID = MakeWideString(kRowId);
  row.Name = MakeWideString(kRowName);
  row.StandardGUID = MakeWideString(kRowStandard);
  row.Unused1 = MakeWideString(kEmpty);
  row.BayTypeID = 1;
  const QMXParkingRowVertexDetails vertices[] = {{0, 0, 0}, {1000, 1000, 0}, {1000, 2000, 0.2}};
  const QMXParkingRowBayOverrides overrides[] = {{1, 2, 1, 0, 2, 0, 0}, {1, 4, 2, 1, 2, 0, 0}};
  // The two counts are written by hand and must match the lengths of the arrays above.
  return HandleQMXparkingRowImport(settings, &row, vertices, 3, overrides, 2);
}

namespace {

// Takes over the list: the names are shown first and the list is dropped last, because the walk
// still needs each record's link.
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
  // The list is dropped on both paths, by ListNames after a success and here otherwise.
  if (ListOfSurfacesLandrix(settings, &surfaces, 0) == 1) ListNames(&surfaces);
  else DropNamedCadObjectLList(&surfaces);
  // The listing runs before the imports, so a sample roundabout shows up here only from the second
  // run on.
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
// A const at namespace scope is local to its file by default; this extern declaration gives the
// table external linkage.
extern const CoreCommandRow kCoreCommandTable[2];
const CoreCommandRow kCoreCommandTable[2] = {{u"CRXTest", lndcCommand_CRXTest}, {u"", nullptr}};
