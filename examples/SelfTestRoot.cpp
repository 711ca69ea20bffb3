// pathora_example_data --self-test ROOT
//
// Makes the data of the engine's self-tests in a fresh ROOT (anything there
// before is removed), with every known folder mapped under ROOT as the
// console maps it, written by the engine's own writers:
//   - the user ini with [Autoload] EnableAutoloadLibraries=0, so that the
//     library pools are empty when the autoload tests start;
//   - in the common library folder ({public documents}\Pathora\Library, the
//     runner's root folder): 16 junction-standards files, among them
//     "GB_Junctions.KTJ" and "US_1400.ktj" (roundabout standards A and B, B
//     with splitter-triangle and slip-lane values),
//     16 parking-standards files, among them "GB_Parking.KTS" and
//     "US_1400.kts" (two standards, one of them P), and the vehicle library
//     "GB_Vehicles.KTL"; no boarding-bridge file. Every standard has a GUID
//     of its own;
//   - the acceptance folder {public documents}\Test\AcceptanceTest:
//     "Settings.KTX" (the default drawing settings), "ROAD.DXF" (lines, arcs,
//     a polyline and a text), "Lanes.CVC" (an internal drawing of lane lines)
//     and "notes.txt", which no acceptance test opens.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

#include "FixedMachine.h"
#include "DrawingSettings.h"
#include "JunctionStandards.h"
#include "Parking.h"
#include "Slots.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Main.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_Library.h"
#include "db/DB_Records.h"
#include "dwg/DWG_Drawing.h"
#include "host/common/HOST_Engine.h"
#include "host/common/HOST_Services.h"
#include "jtn/JTN_Standards.h"
#include "platform/folders.h"
#include "platform/profile.h"
#include "platform/services.h"
#include "platform/text.h"
#include "LibraryBuilder.h"

namespace {

namespace fs = std::filesystem;

std::u16string U16(const fs::path& path) { return platform::Utf8ToUtf16(path.string()); }

constexpr int32_t Metres(double metres) { return static_cast<int32_t>(metres * 1e6 + (metres < 0 ? -0.5 : 0.5)); }

// The standards the suites look for by GUID.
constexpr char16_t kRoundaboutStandardA[] = u"325be455-a574-4ce7-a893-945c6d1547c8";
constexpr char16_t kRoundaboutStandardB[] = u"4551cf1d-dd0d-471e-a23e-ace8b89640b9";
constexpr char16_t kParkingStandardP[] = u"8e98d3c9-c7dd-4a9a-b5e2-1d4b363521e2";

// How many standards files of each kind the root folder holds.
constexpr int32_t kStandardFiles = 16;

// A GUID of its own for standard `n` of a fixture file.
std::u16string FixtureGUID(int32_t kind, int32_t file, int32_t n) {
  char text[64];
  std::snprintf(text, sizeof text, "5e1f7e57-%04d-4%03d-a%03d-000000000000", kind, file, n);
  return platform::Utf8ToUtf16(text);
}

// The maker's user is the only user of a standards file: a new file's users
// (the one who made it) are renamed to it.
void OnlyMakersUser(LinkedList& users) {
  for (void* user = users.Head; user; user = HeaderOf(user)->Next)
    CopyTosChar(__FILE__, __LINE__, &static_cast<User*>(user)->General.Name, u"BRDL");
}

void SetDefault(DesignStandardsValue& v, int32_t value) {
  v.ValueBits |= kValueDefaultSet;
  v.DefaultValue = value;
}

// A roundabout standard with one circulatory lane: island 18 m, apron 4 m and
// 7 m from the apron to the outer kerb, so that its outside diameter is 40 m;
// arms of two 3.5 m lanes each way.
JunctionStandard* AddRoundaboutStandard(LibraryStandardFile* file, const char16_t* name, const std::u16string& guid) {
  JunctionStandard* s = NewJunctionStandard(file, kStructIdJunctionStandardRoundabout, nullptr, nullptr, nullptr);
  if (!s) return nullptr;
  CopyTosChar(__FILE__, __LINE__, &s->Name, name);
  CopyTosChar(__FILE__, __LINE__, &s->GUID, guid.c_str());
  DesignStandard_JunctionIsland& island = s->Island;
  SetDefault(island.CentreIslandDiameter, Metres(18));
  SetDefault(island.ApronWidth, Metres(4));
  SetDefault(island.InsideLaneOffset, Metres(0.5));
  SetDefault(island.CirculatoryLanes, 1);
  SetDefault(island.CirculatoryLaneWidth[0], Metres(6));
  SetDefault(island.CurbOffset, Metres(0.5));
  ApplyJunctionIslandInvariants(&island);
  for (DesignStandard_JunctionArmSideSettings* side : {&s->Arm.Entry, &s->Arm.Exit}) {
    SetDefault(side->Lanes, 2);
    SetDefault(side->LaneWidth, Metres(3.5));
    SetDefault(side->MultiLaneWidth, Metres(3.5));
    SetDefault(side->Width, Metres(7));
    SetDefault(side->RoadLanes, 2);
    SetDefault(side->RoadLaneWidth, Metres(3.5));
    SetDefault(side->OuterETWRoundelRadius.Distance, Metres(20));
  }
  return s;
}

void SetDefaultDistance(DesignStandard_DistanceICRRatio& v, int32_t value, int32_t inscribedDiameter) {
  SetDefault(v.Distance, value);
  v.SetRatioFormDistance(inscribedDiameter);
}

// The splitter values a roundabout standard carries for splitters set out
// from a construction triangle: a triangle 20 m long and 6 m wide at its
// base, its apex 0.5 m off the alignment and its base 2 m towards the entry,
// with 15 m roundels onto the circle and 40 m arcs from the approach.
void AddSplitterValues(JunctionStandard* s) {
  const int32_t icd = s->Island.InscribedDiameter.DefaultValue;
  DesignStandard_JunctionArm& arm = s->Arm;
  SetDefaultDistance(arm.ConstructionTriangleLength, Metres(20), icd);
  SetDefaultDistance(arm.ConstructionTriangleWidth, Metres(6), icd);
  SetDefaultDistance(arm.ConstructionTriangleStartOffset, Metres(0.5), icd);
  SetDefaultDistance(arm.ConstructionTriangleICDOffset, Metres(2), icd);
  for (DesignStandard_JunctionArmSideSettings* side : {&arm.Entry, &arm.Exit}) {
    SetDefaultDistance(side->SplitterRoundelRadius, Metres(15), icd);
    SetDefaultDistance(side->SplitterStartRadius, Metres(40), icd);
  }
}

// The slip lane of one lane a roundabout standard offers: a 3.5 m lane
// leaving its entry 60 m out from the roundel after a 5 m gap and a taper of
// 1 in 10 over the 0.5 m kerb offset, with 20 m deceleration and
// acceleration regions and a 20 m / 30 m / 20 m compound curve round the
// corner between two arms.
void AddSlipLaneValues(JunctionStandard* s) {
  DesignStandard_JunctionArmSlipLane& lane = s->SlipLanes[0];
  lane.EntryNewLaneNumber = 1;
  lane.ExitNewLaneNumber = 1;
  SetDefault(lane.InnerLaneWidth, Metres(3.5));
  SetDefault(lane.RoadWidth, Metres(3.5));
  for (DesignStandard_SlipLaneRegion* region : {&lane.EntryRegions[0], &lane.ExitRegions[0]}) {
    SetDefault(region->RegionLength, Metres(20));
    SetDefault(region->GapLength, Metres(5));
    SetDefault(region->DistanceFromRoundel, Metres(60));
    SetDefault(region->InnerTaperLengthRatio, 10000);  // thousandths
    SetDefault(region->OuterFlareLengthRatio, 1000);
  }
  DesignStandard_SlipLaneCurve& curve = lane.Curve;
  SetDefault(curve.InnerCurbOffset, Metres(0.5));
  SetDefault(curve.EntryRadius, Metres(20));
  SetDefault(curve.MiddleRadius, Metres(30));
  SetDefault(curve.ExitRadius, Metres(20));
}

bool WriteJunctionStandards(const fs::path& folder) {
  bool ok = true;
  for (int32_t n = 0; n < kStandardFiles; ++n) {
    std::u16string name = u"Junctions " + platform::Utf8ToUtf16(std::to_string(n + 1)) + u".KTJ";
    if (n == 0) name = u"GB_Junctions.KTJ";
    if (n == 1) name = u"US_1400.ktj";
    LibraryStandardFile* file = NewJunctionStandardFile(nullptr, name.c_str());
    bool made = file != nullptr;
    if (n == 1) {
      JunctionStandard* b = nullptr;
      made = made && AddRoundaboutStandard(file, u"Standard A", kRoundaboutStandardA) &&
             (b = AddRoundaboutStandard(file, u"Standard B", kRoundaboutStandardB)) != nullptr;
      if (b) {
        AddSplitterValues(b);
        AddSlipLaneValues(b);
      }
    } else {
      made = made && AddRoundaboutStandard(file, u"Roundabout", FixtureGUID(1, n, 0));
    }
    if (file) OnlyMakersUser(file->Users);
    ok = made && WriteOutJunctionStandard(file, U16(folder / platform::Utf16ToUtf8(name)).c_str(), 0) == 1 && ok;
    if (file) DropJunctionStandardFile(&file);
  }
  return ok;
}

ParkingLayoutStandard* AddParkingStandard(ParkingLayoutStandardFile* file, const char16_t* name,
                                          const std::u16string& guid) {
  ParkingLayoutStandard* s = NewParkingLayoutStandard(file, nullptr, nullptr, nullptr);
  if (!s) return nullptr;
  CopyTosChar(__FILE__, __LINE__, &s->Name, name);
  CopyTosChar(__FILE__, __LINE__, &s->GUID, guid.c_str());
  return s;
}

// Grows a list of a standard by copies of its last item, or shrinks it from
// its end, to `count` items.
template <typename Item>
bool ResizeList(ParkingLayoutStandard* standard, LinkedList& list, int32_t count,
                Item* (*make)(ParkingLayoutStandard*, const Item*), int32_t (*drop)(Item**)) {
  while (CountLListElements(&list) > count) {
    auto* last = static_cast<Item*>(list.Tail);
    drop(&last);
  }
  while (CountLListElements(&list) < count)
    if (!make(standard, static_cast<const Item*>(list.Tail))) return false;
  return true;
}

// Standard P's lists: 2 safety zones, 1 bay marking, 2 symbols, 2 bay types,
// 4 service types, 2 vehicle classes, the valid angles 90, 60, 45 and 30
// degrees, and one bay size for each service type, vehicle class and angle
// (32).
bool ShapeStandardP(ParkingLayoutStandard* s) {
  bool ok = ResizeList(s, s->SafetyZones, 2, NewParkingLayoutStandardSafetyZone, DropParkingLayoutStandardSafetyZone) &&
            ResizeList(s, s->BayMarkings, 1, NewParkingLayoutStandardBayMarking, DropParkingLayoutStandardBayMarking) &&
            ResizeList(s, s->BaySymbols, 2, NewParkingLayoutStandardBaySymbol, DropParkingLayoutStandardBaySymbol) &&
            ResizeList(s, s->BayTypes, 2, NewParkingLayoutStandardBayType, DropParkingLayoutStandardBayType) &&
            ResizeList(s, s->ServiceTypes, 4, NewParkingLayoutStandardServiceType, DropParkingLayoutStandardServiceType) &&
            ResizeList(s, s->VehicleClasses, 2, NewParkingLayoutStandardVehicleClass,
                       DropParkingLayoutStandardVehicleClass) &&
            ResizeList(s, s->ValidAngles, 4, NewParkingLayoutStandardValidAngle, DropParkingLayoutStandardValidAngle) &&
            ResizeList(s, s->BaySizes, 32, NewParkingLayoutStandardBaySize, DropParkingLayoutStandardBaySize);
  if (!ok) return false;
  const int32_t angles[] = {90000, 60000, 45000, 30000};
  int32_t n = 0;
  for (void* a = s->ValidAngles.Head; a; a = HeaderOf(a)->Next)
    static_cast<ParkingLayoutStandardValidAngle*>(a)->Angle = angles[n++];
  auto* size = static_cast<ParkingLayoutStandardBaySize*>(s->BaySizes.Head);
  for (void* service = s->ServiceTypes.Head; service; service = HeaderOf(service)->Next)
    for (void* vehicleClass = s->VehicleClasses.Head; vehicleClass; vehicleClass = HeaderOf(vehicleClass)->Next)
      for (void* angle = s->ValidAngles.Head; angle && size; angle = HeaderOf(angle)->Next) {
        size->ServiceType = static_cast<ParkingLayoutStandardServiceType*>(service);
        size->VehicleClass = static_cast<ParkingLayoutStandardVehicleClass*>(vehicleClass);
        size->Angle = static_cast<ParkingLayoutStandardValidAngle*>(angle);
        size->ServiceTypeID = static_cast<ParkingLayoutStandardServiceType*>(service)->ID;
        size->VehicleClassID = static_cast<ParkingLayoutStandardVehicleClass*>(vehicleClass)->ID;
        size->AngleID = static_cast<ParkingLayoutStandardValidAngle*>(angle)->ID;
        size = static_cast<ParkingLayoutStandardBaySize*>(HeaderOf(size)->Next);
      }
  return true;
}

bool WriteParkingStandards(const fs::path& folder) {
  bool ok = true;
  for (int32_t n = 0; n < kStandardFiles; ++n) {
    std::u16string name = u"Parking " + platform::Utf8ToUtf16(std::to_string(n + 1)) + u".KTS";
    if (n == 0) name = u"GB_Parking.KTS";
    if (n == 1) name = u"US_1400.kts";
    ParkingLayoutStandardFile* file = NewParkingLayoutStandardFile(nullptr, name.c_str());
    bool made = file != nullptr;
    if (n == 1) {
      ParkingLayoutStandard* p = made ? AddParkingStandard(file, u"Standard P", kParkingStandardP) : nullptr;
      made = p && ShapeStandardP(p) && AddParkingStandard(file, u"Standard Q", FixtureGUID(2, n, 1));
    } else {
      made = made && AddParkingStandard(file, u"Parking", FixtureGUID(2, n, 0));
    }
    if (file) OnlyMakersUser(file->Users);
    ok = made && WriteOutParkingStandard(file, U16(folder / platform::Utf16ToUtf8(name)).c_str(), 0) == 1 && ok;
    if (file) DropParkingLayoutStandardFile(&file);
  }
  return ok;
}

bool WriteVehicleLibrary(const fs::path& folder) {
  LibraryFileDetails* library = nullptr;
  if (CreateLibraryDatabaseInMemory(nullptr, kLibraryInMemoryPool, u"GB Vehicles", &library) != 1) return false;
  const library_builder::RigidTruck truck = library_builder::AddRigidTruck(library);
  const bool ok = truck.Vehicle && WriteOutVehicleLibrary(library, U16(folder / "GB_Vehicles.KTL").c_str()) == 1;
  CloseLibraryDatabase(nullptr, &library);
  return ok;
}

// Lines, arcs, a polyline and a text in the world view of a drawing.
bool FillDrawing(DwgEntityDrawing* drawing, bool withText) {
  DwgEntityView* world = WorldViewPtr(drawing);
  if (!world) return false;
  for (double y : {0.0, 3.5, 7.0}) {
    DwgEntityLine* line = NewDwgLine(world);
    if (!line) return false;
    line->StartPt = {0, y, 0};
    line->EndPt = {60, y, 0};
  }
  DwgEntityArc* arc = NewDwgArc(world);
  if (!arc) return false;
  arc->Center = {60, 20, 0};
  arc->Radius = 20;
  arc->StartAngle = -1.5707963267948966;
  arc->EndAngle = 0;
  DwgEntityPLine* pline = NewDwgPLine(world);
  if (!pline) return false;
  for (const sPoint& p : {sPoint{0, -5, 0}, sPoint{30, -5, 0}, sPoint{40, -10, 0}}) {
    sPLineVertex* vertex = NewsPLineVertex(&pline->PLine, __FILE__, __LINE__);
    if (!vertex) return false;
    vertex->x = p.x;
    vertex->y = p.y;
  }
  if (withText) {
    DwgEntityText* text = NewDwgText(world);
    if (!text) return false;
    CopyTosChar(__FILE__, __LINE__, &text->Text, u"ROAD");
    text->InsertPoint = {5, 10, 0};
    text->Height = 2.5;
    text->WidthFactor = 1;
  }
  return true;
}

bool WriteAcceptanceFiles(const fs::path& folder) {
  bool ok = WriteOutExportedData(&Settings->DefaultDrawingSettings, U16(folder / "Settings.KTX").c_str(), 0, 1, 0) == 1;
  DwgEntityDrawing* road = NewDwgDrawing(1);
  ok = road && FillDrawing(road, true) && WriteDXF(road, U16(folder / "ROAD.DXF").c_str()) == 1 && ok;
  if (road) DropDwgDrawing(&road);
  DwgEntityDrawing* lanes = NewDwgDrawing(1);
  if (lanes && !lanes->Settings) lanes->Settings = AllocateDrawingSettings(lanes, 0);
  ok = lanes && lanes->Settings && FillDrawing(lanes, false) &&
       WriteOutDwgEntityDrawing(lanes, U16(folder / "Lanes.CVC").c_str()) == 1 && ok;
  if (lanes) DropDwgDrawing(&lanes);
  std::ofstream notes(folder / "notes.txt");
  notes << "Sample files of the acceptance tests. This file is not one of them.\n";
  return ok && static_cast<bool>(notes);
}

fs::path KnownFolder(platform::KnownFolder folder) {
  return fs::path(platform::Utf16ToUtf8(platform::KnownFolderPath(folder)));
}

}  // namespace

int MakeSelfTestRoot(const char* rootArgument) {
  FixedMachine machine(u"selftest");
  platform::InstallServices(&machine);
  std::error_code ec;
  const fs::path root = fs::absolute(rootArgument, ec);
  const fs::path scratch = fs::temp_directory_path(ec) / ("pathora-selftest-" + std::to_string(::getpid()));
  fs::remove_all(root, ec);
  fs::remove_all(scratch, ec);
  fs::create_directories(root, ec);
  fs::create_directories(scratch, ec);

  platform::SetKnownFolderRoot(U16(root));
  const fs::path settingsFolder = KnownFolder(platform::KnownFolder::RoamingAppData) / "Brindel" / "Pathora" / "Settings";
  const fs::path publicDocuments = KnownFolder(platform::KnownFolder::PublicDocuments);
  const fs::path libraryFolder = publicDocuments / "Pathora" / "Library";
  const fs::path acceptanceFolder = publicDocuments / "Test" / "AcceptanceTest";
  for (const fs::path& folder : {settingsFolder, libraryFolder, acceptanceFolder}) fs::create_directories(folder, ec);

  // The engine, started under the scratch root.
  platform::SetKnownFolderRoot(U16(scratch));
  bool ok = InitialiseCoreModules(1, u"", RegisterHostServices, SetDBXProductDetails) == 1;
  ok = ok && WriteJunctionStandards(libraryFolder);
  ok = ok && WriteParkingStandards(libraryFolder);
  ok = ok && WriteVehicleLibrary(libraryFolder);
  ok = ok && WriteAcceptanceFiles(acceptanceFolder);
  ShutDown();
  platform::InstallServices(nullptr);
  fs::remove_all(scratch, ec);

  const std::u16string ini = U16(settingsFolder / "ORV.INI");
  ok = platform::WritePrivateProfileString(u"Autoload", u"EnableAutoloadLibraries", u"0", ini) && ok;
  if (!ok) {
    std::fprintf(stderr, "pathora_example_data: the self-test data could not be written in %s\n", root.c_str());
    return 1;
  }
  std::printf("Self-test data written in %s\n", root.c_str());
  return 0;
}
