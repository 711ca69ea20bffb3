// MakeFuzzSeeds FOLDER
//
// Writes the seed corpus of every fuzz target into FOLDER/<target>: files,
// bodies, record sets, JSON texts and ini files as the engine's own writers
// make them, and a few small hand-made inputs that once made a reader spend
// out of proportion (a body declared far larger than its file, a library of
// 1,001 users with passwords in clear, an autoload list that claims more
// entries than it holds, views of one number, containers nested past the
// parser's limit).
#include <cstdint>
#include <cstdio>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "AirportStands.h"
#include "DrawingSettings.h"
#include "JunctionItems.h"
#include "JunctionStandards.h"
#include "Junctions.h"
#include "Paths.h"
#include "Slots.h"
#include "clay/CLAY_Autoload.h"
#include "clay/CLAY_Ini.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_CommonRecords.h"
#include "db/DB_DataFile.h"
#include "db/DB_FileReadAirportStand.h"
#include "db/DB_FileReadDwg.h"
#include "db/DB_FileReadJunctions.h"
#include "db/DB_FileReadPaths.h"
#include "db/DB_HostData.h"
#include "db/DB_JsonText.h"
#include "db/DB_JunctionStandards.h"
#include "db/DB_Library.h"
#include "db/DB_PathFiling.h"
#include "db/DB_Password.h"
#include "db/DB_Records.h"
#include "dwg/DWG_Drawing.h"
#include "fuzz/FuzzDataFiles.h"
#include "host/krx/KRX_TemplateBlocks.h"
#include "fuzz/FuzzSupport.h"
#include "host/common/HOST_Services.h"
#include "host/qmx/QMX_Records.h"
#include "jtn/JTN_Junction.h"
#include "prk/PRK_ParkingRow.h"
#include "kovex/kvdb.h"
#include "landrix/corridor.h"
#include "landrix/landrix.h"
#include "landrix/qmx.h"
#include "pbb/PBB_AirportStand.h"
#include "pbb/PBB_Kinematics.h"
#include "pbb/PBB_Library.h"
#include "platform/text.h"
#include "tests/db/DataFileTestSupport.h"
#include "tests/db/LibraryFileTestSupport.h"
#include "tests/db/StreamTestSupport.h"
#include "tests/support/LibraryBuilder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using fuzz_support::FuzzFileKind;

constexpr char kSource[] = "MakeFuzzSeeds";

fs::path root;
bool ok = true;

void Put(const std::string& target, const std::string& name, const Bytes& bytes) {
  const fs::path folder = root / target;
  std::error_code ec;
  fs::create_directories(folder, ec);
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) ok = false;
}
Bytes Of(const std::string& text) { return Bytes(text.begin(), text.end()); }
Bytes Joined(Bytes head, const Bytes& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}
Bytes LongBytes(int32_t value) {
  Bytes bytes(4);
  for (int32_t i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
  return bytes;
}
std::u16string Scratch(const std::string& name) { return platform::Utf8ToUtf16((root / ".scratch" / name).string()); }
Bytes ScratchBytes(const std::string& name) { return data_file_test::FileBytes(root / ".scratch" / name); }
void Text(sChar** text, const char16_t* value) { CopyTosChar(kSource, __LINE__, text, value); }
// A JSON writer's document without blanks between the values: the fuzzer's
// time goes into the values rather than the layout.
Bytes CompactJson(const stream_test::JsonWriter& json) {
  std::ostringstream out;
  orv::DomWriterJson::ToStream(out, json.writer.Document, {"", ""}, 6);
  return Of(out.str());
}

template <typename T>
T* Append(int32_t structId, LinkedList* list) {
  auto* record = AllocateRecord<T>(structId, kSource, __LINE__);
  AddToLList(record, list);
  return record;
}

// A report with its first sub-report only.
void TrimReport(MainReport* report) {
  while (report->SubReports.Head && report->SubReports.Head != report->SubReports.Tail) {
    auto* last = static_cast<SubReport_Header*>(report->SubReports.Tail);
    ReleaseSubReport(&last);
  }
}

// Drawing settings with little of the built-in content: the styles but one,
// the main reports but one or (for JSON seeds, which are large) all, and the
// reports' sub-reports but one. Small seeds fuzz faster.
void Trim(DrawingSettings* s, bool keepAReport) {
  while (s->MainReports.Head && (!keepAReport || s->MainReports.Head != s->MainReports.Tail)) {
    auto* last = static_cast<MainReport*>(s->MainReports.Tail);
    ReleaseMainReport(&last);
  }
  if (s->MainReports.Head) TrimReport(static_cast<MainReport*>(s->MainReports.Head));
  TrimReport(&s->DefaultMainReportSettings);
  void* firstStyle = s->ReportingStyles.Head;
  if (firstStyle) {
    RemoveFromList(firstStyle);
    DropReportStylesList(&s->ReportingStyles);
    AddToLList(firstStyle, &s->ReportingStyles);
  }
}

// Gives a path a rigid truck of a library of its own (the path keeps a copy).
void GiveTruck(PathHeader* path) {
  LibraryFileDetails* library = nullptr;
  CreateLibraryDatabaseInMemory(nullptr, kLibraryInMemoryPool, u"Trucks", &library);
  const library_builder::RigidTruck truck = library_builder::AddRigidTruck(library);
  if (SetPathVehicle(path, library, truck.Vehicle->General.ID) != 1) ok = false;
  CloseLibraryDatabase(nullptr, &library);
}

// A row of the drawing laid out by the built-in default standard of its pool:
// three vertices (the second starts an arc), a special bay, a bay on each
// side and a hatched polygon.
ParkingRowDetails* FillSeedRow(DrawingSettings* s) {
  ParkingRowDetails* row = nullptr;
  ParkingLayoutStandard* standard = NewParkingLayoutStandard(s->ParkingStandardPool, nullptr, s, nullptr);
  if (!standard || CreateParkingRow(0, s, &row) != 1 || AssignParkingRowStandard(row, standard) != 1) {
    ok = false;
    return row;
  }
  for (int32_t i = 0; i < 3; ++i) {
    ParkingVertexDetails* vertex = CreateParkingVertexDetails(row);
    vertex->Number = i + 1;
    vertex->Point = {10.0 * i, 2.0 * i, 0};
    vertex->Bulge = i == 1 ? 0.4 : 0;
  }
  ParkingSpecialBayDetails* special = CreateParkingSpecialBayDetails(row);
  special->VertexNumber = 1;
  special->BayNumber = 2;
  for (int32_t side = 0; side < 2; ++side) {
    ParkingBayDetails* bay = CreateParkingBayDetails(row);
    bay->Vertex = static_cast<ParkingVertexDetails*>(row->Vertices.Head);
    bay->Side = &row->Sides[side];
    bay->BayType = standard->DefaultBayType;
    bay->Number = side + 1;
  }
  ParkingPolygonDetails* polygon = CreateParkingPolygonDetails(row);
  polygon->Flags = kParkingPolygonHatch;
  for (int32_t i = 0; i < 3; ++i) CreateParkingPolygonVertex(polygon)->Point = {1.0 * i, 1.0 * (i % 2), 0};
  UpdateParkingRowStandardReferences(row);
  return row;
}

// Trimmed settings with a little in every list the record set files, and a
// drawing object of every kind that export data carries.
void Populate(DrawingSettings* s, bool keepAReport) {
  Trim(s, keepAReport);
  auto* zone = Append<ParkingLayoutZone>(kStructIdParkingLayoutZone, &s->ParkingLayoutZones);
  zone->ID = 9;
  Text(&zone->Name, u"North");
  CopyText(Append<ScriptCommandDetails>(kStructIdScriptCommandDetails, &s->ScriptCommands)->Command,
           kSettingsCommandChars, u"DRIVE 10");
  auto* style = Append<ReportingStyle>(kStructIdReportingStyle, &s->ReportingStyles);
  style->ID = 1001;
  style->TypeID = 999;
  Text(&style->Name, u"Site style");
  auto* attribute = Append<StyleAttrib>(kStructIdStyleAttrib, &style->Attribs);
  attribute->ID = 20007;
  Text(&attribute->LayerName, u"+KERB");
  for (int32_t id : {4, 4, 5}) {  // a repeated number: the first view stays
    auto* view = Append<AnimationView>(kStructIdAnimationView, &s->AnimationViews);
    view->ID = id;
    Text(&view->Name, u"Gate");
    view->Camera = {10, 20, 30};
  }
  PathHeader* path = nullptr;
  CreatePath(0, 0, 0.0, 0, s, &path);
  if (path) {
    path->HostData.ID = 7;
    GiveTruck(path);  // a path is filed with its vehicle
  }
  auto* animation = Append<Animation>(kStructIdAnimation, &s->Animations);
  CopyText(animation->Title, kSettingsTextChars, u"Arrival");
  s->CurrentAnimation = animation;
  auto* command = Append<AnimationCommand>(kStructIdAnimationCommand, &animation->Commands);
  CopyText(command->Command, kSettingsCommandChars, u"PAUSE");
  auto* animationPath = Append<AnimationPath>(kStructIdAnimationPath, &animation->Paths);
  animationPath->ID = 101;
  animationPath->Path = path;
  Append<AnimationDelay>(kStructIdAnimationDelay, &animationPath->Delays)->Distance = 12.5;
  auto* subReport = Append<AnimationSubReport>(kStructIdAnimationSubReport, &animationPath->SubReports);
  subReport->SubReportType = 506;
  subReport->OutlineOMID[0] = 11;
  auto* user = Append<User>(kStructIdUser, &s->VehiclePool->Users);
  user->General.ID = 12;
  Text(&user->General.Name, u"Planner");
  Text(&user->Password, u"secret");
  ScrambleUserPassword(user->Password);
  FillSeedRow(s);
  AirportStand* stand = nullptr;
  CreateAirportStand(0, s, &stand);
  CorvaldCadEntity* junction = nullptr;
  CreateJunction(0, s, &junction, kJunctionKindRoundabout, nullptr);
}

// The files of every kind, as the writers make them; each with the kind
// that reads it.
// A library with a little of every record kind that vehicles are made of
// (a tractor with a semi-trailer and a rigid truck with a body, their map,
// units, axles, couplings and shapes) and a user with a password.
void FillSeedLibrary(LibraryFileDetails* library) {
  library_builder::AddTractorSemiTrailer(library);
  library_builder::RigidTruckDimensions truck;
  truck.BodyFront = -1500000;
  truck.BodyLength = 9000000;
  truck.BodyWidth = 2500000;
  library_builder::AddRigidTruck(library, truck);
  auto* user = Append<User>(kStructIdUser, &library->Users);
  user->Header.Parent = library;
  user->General.Library = library;
  Text(&user->General.Name, u"Admin");
  Text(&user->Password, u"letmein");
  ScrambleUserPassword(user->Password);
  user->AccessLevel = 3;
}

struct WrittenFile {
  std::string Name;
  FuzzFileKind Kind;
  Bytes Content;
};

// A bridge library with a group and a definition of three legs in it: a
// fixed leg with a service platform, a tunnel of three box sections with
// limits, and a cab leg with its buffer.
BoardingBridgeDefinition* FillSeedBridges(BoardingBridgeLibraryFile* file) {
  BoardingBridgeLibraryGroup* group = NewBoardingBridgeLibraryGroup(file, nullptr, u"Seed Group");
  BoardingBridgeDefinition* definition = NewBoardingBridgeDefinition(file, group, nullptr, nullptr);
  if (!definition) return nullptr;
  BoardingBridgeLeg* fixed = NewBoardingBridgeLeg(definition);
  fixed->Flags = kLegServicePlatform;
  fixed->ParkedLength = 5000000;
  fixed->ServiceStairNumberOfSteps = 12;
  BoardingBridgeLeg* tunnel = NewBoardingBridgeLeg(definition);
  tunnel->ParkedLength = 15000000;
  tunnel->TunnelBoxSections = 3;
  for (int32_t i = 1; i <= 3; ++i) tunnel->Sections[i] = {5000000 + i, 3000000, 2500000};
  SetBoardingBridgeLimit(&tunnel->LengthLimits, 0, 10000000, 40000000);
  SetBoardingBridgeLimit(&tunnel->HorizontalAngleLimits, 1, -90000, 90000);
  BoardingBridgeLeg* cab = NewBoardingBridgeLeg(definition);
  cab->Flags = kLegCabBuffer | kLegSecondHeadAfter;
  cab->ParkedLength = 3000000;
  cab->BufferParkedLength = 1000000;
  Text(&cab->BufferName, u"Cab");
  SetBoardingBridgeLimit(&cab->BufferLengthLimits, 2, 0, 2000000);
  return definition;
}

// A stand of the settings holding an item of every kind: a service, a
// centre line with a stop point and a docked aircraft (outline, door), and
// the seed bridge.
AirportStand* SeedStand(DrawingSettings* settings) {
  AirportStand* stand = nullptr;
  if (CreateAirportStand(0, settings, &stand) != 1 || !stand) return nullptr;
  Text(&stand->Terminal, u"T1");
  auto* service = Append<AirportStandService>(kStructIdAirportStandService, &stand->Services);
  SetNextUniqueID(service, &stand->Services);
  service->MaxDistance = 20000000;
  BoardingBridgeLibraryFile* file = NewBoardingBridgeLibraryFile(settings, nullptr);
  const AirportStandBoardingBridge model{};
  const sPoint base{0, 0, 0};
  CreateBoardingBridge(stand, &model, FillSeedBridges(file), &base);
  DropBoardingBridgeLibraryFile(&file);
  auto* line = Append<AirportStandCentreLine>(kStructIdAirportStandCentreLine, &stand->CentreLines);
  SetNextUniqueID(line, &stand->CentreLines);
  line->Location = {30, -20, 0};
  line->Angle = 1.5707963267948966;
  line->Length = 60;
  auto* stop = Append<AirportStandStopPoint>(kStructIdAirportStandStopPoint, &line->StopPoints);
  SetNextUniqueID(stop, &line->StopPoints);
  stop->Offset = 30;
  auto* aircraft = Append<AirportStandAircraft>(kStructIdAirportStandAircraft, &stop->Aircraft);
  auto* outline = static_cast<AirportStandAircraftOutline*>(
      AllocateMemory(kStructIdAirportStandAircraftOutline, AircraftOutlineBytes(3), kSource, __LINE__));
  outline->NumberOfVertexes = 3;
  outline->DataType = kOutlineSimple;
  for (int32_t i = 0; i < 3; ++i) VertexesOf(outline)[i] = {0.5 * i, 10.0 + i};
  AddToLList(outline, &aircraft->Outlines);
  auto* door = Append<AirportStandObjectAttrib>(kStructIdAirportStandObjectAttrib, &aircraft->Attributes);
  door->UniqueID = 1;
  door->Data.x = -5000000;
  door->Data.y = 2000000;
  aircraft->Doors[0] = {1, 1, 0, 0};
  RecalculateAirportStand(stand);
  return stand;
}

std::vector<WrittenFile> WriteFiles() {
  std::vector<WrittenFile> files;
  auto keep = [&](const std::string& name, FuzzFileKind kind, int32_t status) {
    if (status != 1) {
      std::fprintf(stderr, "MakeFuzzSeeds: %s was not written\n", name.c_str());
      ok = false;
      return;
    }
    files.push_back({name, kind, ScratchBytes(name)});
  };

  LibraryFileDetails* library = nullptr;
  CreateLibraryDatabaseInMemory(nullptr, kLibraryInMemoryPool, u"Seed Vehicles", &library);
  FillSeedLibrary(library);
  keep("library.ktl", FuzzFileKind::VehicleLibrary, WriteOutVehicleLibrary(library, Scratch("library.ktl").c_str()));
  CloseLibraryDatabase(nullptr, &library);

  // The built-in default standard, and a copy of it in a group with a bay
  // size.
  ParkingLayoutStandardFile* parking = NewParkingLayoutStandardFile(nullptr, u"Seed Parking");
  if (ParkingLayoutStandard* standard = NewParkingLayoutStandard(parking, nullptr, nullptr, nullptr)) {
    ParkingLayoutStandardGroup* group = NewParkingLayoutStandardGroup(parking, nullptr, u"Seed Group");
    ParkingLayoutStandard* copy = NewParkingLayoutStandard(parking, group, nullptr, standard);
    if (ParkingLayoutStandardBaySize* size = copy ? NewParkingLayoutStandardBaySize(copy, nullptr) : nullptr) {
      size->ServiceType = copy->DefaultServiceType;
      size->VehicleClass = copy->DefaultVehicleClass;
      size->Angle = copy->DefaultAngle;
      size->BayDepth = 5000000;
    }
  }
  keep("parking.kts", FuzzFileKind::ParkingStandard, WriteOutParkingStandard(parking, Scratch("parking.kts").c_str(), 0));
  keep("parking-json.kts", FuzzFileKind::ParkingStandard,
       WriteOutParkingStandard(parking, Scratch("parking-json.kts").c_str(), kUnitSystemImperial));
  DropParkingLayoutStandardFile(&parking);

  BoardingBridgeLibraryFile* bridges = NewBoardingBridgeLibraryFile(nullptr, u"Seed Bridges");
  FillSeedBridges(bridges);
  keep("bridges.ktb", FuzzFileKind::BoardingBridgeLibrary,
       WriteOutBoardingBridgeLibrary(bridges, Scratch("bridges.ktb").c_str()));
  DropBoardingBridgeLibraryFile(&bridges);

  LibraryStandardFile* junctions = NewJunctionStandardFile(nullptr, u"Seed Junctions");
  // A group, a roundabout standard with its values and an intersection
  // standard, so that the body's records are there to mutate.
  JunctionStandardGroup* junctionGroup = NewJunctionStandardGroup(junctions, nullptr, u"Seed Group");
  if (JunctionStandard* roundabout =
          NewJunctionStandard(junctions, kStructIdJunctionStandardRoundabout, junctionGroup, nullptr, nullptr)) {
    roundabout->Island.CirculatoryLanes = {0x2, 0, 0, 2};
    roundabout->Island.CirculatoryLaneWidth[0] = {0x2, 0, 0, 5000000};
  }
  NewJunctionStandard(junctions, kStructIdJunctionStandardIntersection, nullptr, nullptr, nullptr);
  keep("junctions.ktj", FuzzFileKind::JunctionStandard,
       WriteOutJunctionStandard(junctions, Scratch("junctions.ktj").c_str(), 0));
  keep("junctions-json.ktj", FuzzFileKind::JunctionStandard,
       WriteOutJunctionStandard(junctions, Scratch("junctions-json.ktj").c_str(), kUnitSystemMetricKmh));
  DropJunctionStandardFile(&junctions);

  for (bool binary : {true, false}) {
    int owner = 0;
    DrawingSettings* settings = AllocateDrawingSettings(&owner, 0);
    Populate(settings, binary);
    if (binary) {
      keep("export.ktx", FuzzFileKind::ExportData, WriteOutExportedData(settings, Scratch("export.ktx").c_str(), 0, 0, 0));
      keep("settings.ktx", FuzzFileKind::ExportData,
           WriteOutExportedData(settings, Scratch("settings.ktx").c_str(), 0, 1, 0));
    } else {
      keep("export-json.ktx", FuzzFileKind::ExportData,
           WriteOutExportedData(settings, Scratch("export-json.ktx").c_str(), 0, 0, kUnitSystemMetricMph));
    }
    ReleaseDrawingSettings(&settings);
  }

  DwgEntityDrawing* drawing = NewDwgDrawing(1);
  DwgEntityProxyBlock* proxy = NewDwgProxyBlock(drawing, 3);
  proxy->DataType = 4242;
  drawing->Settings = AllocateDrawingSettings(drawing, 0);
  Trim(drawing->Settings, true);
  keep("drawing.ktx", FuzzFileKind::InternalDrawing, WriteOutDwgEntityDrawing(drawing, Scratch("drawing.ktx").c_str()));
  DropDwgDrawing(&drawing);
  return files;
}

// ---------------------------------------------------------------------------
// Whole files and bodies

// A whole file behind the kind byte of the file target.
// The answers of a capacity program's link server, whole and split into
// chunks (the first byte is the chunk size less one).
void CapacityAnswerSeeds() {
  Put("FuzzCapacityAnswers", "answers", Of("\xffOK\nOK 8.0.0.0\r\nOK .ARC8\nERR refused\n"));
  Put("FuzzCapacityAnswers", "split", Of("\x02OK 7.1.0.0\nERR unknown request\nOK\n"));
  Put("FuzzCapacityAnswers", "addresses", Of("\x10OK 127.0.0.1:9050\n127.0.0.1:9050\nlocalhost:1\n10.0.0.2:9\n"));
  Put("FuzzCapacityAnswers", "long", Of("\xff" + std::string(5000, 'A') + "\nOK\n"));
}

void PutFile(const std::string& name, FuzzFileKind kind, const Bytes& file) {
  Put("FuzzDataFile", name, Joined({static_cast<uint8_t>(kind)}, file));
}

void DataFileSeeds(const std::vector<WrittenFile>& files) {
  for (const WrittenFile& file : files) PutFile(file.Name, file.Kind, file.Content);

  const char* vehicleBanner = DataFileBannersOf(DataFileKind::VehicleLibrary).Current;
  // 1,001 users with their passwords in clear: refused, and at no cost.
  PutFile("users-1001.ktl", FuzzFileKind::VehicleLibrary,
          library_file_test::PlainPasswordLibraryFile(kMaxLibraryUsers + 1, u"pw"));
  // A header that declares 2 GiB over a few records of zeros.
  Bytes bomb(kDataFileHeaderBytes);
  DataFileHeader header{};
  std::strcpy(header.Banner, DataFileBannersOf(DataFileKind::JunctionStandard).Current);
  header.VersionMajor = kDataFileVersionMajor;
  header.CompressionID = kDataFileZlib;
  header.Length = INT32_MAX;
  EncodeDataFileHeader(&header, bomb.data());
  const Bytes zeros = data_file_test::MakeDataFile(Bytes(static_cast<size_t>(kDataFileChunkBytes), 0),
                                                   {DataFileBannersOf(DataFileKind::JunctionStandard).Current});
  for (int32_t i = 0; i < 4; ++i) bomb.insert(bomb.end(), zeros.begin() + kDataFileHeaderBytes, zeros.end());
  PutFile("declares-2-GiB.ktj", FuzzFileKind::JunctionStandard, bomb);
  // A library of format 5.03, whose body has no blocks.
  PutFile("old-5.03.ktl", FuzzFileKind::VehicleLibrary,
          data_file_test::MakeDataFile(library_file_test::PlainPasswordLibraryBody(2, u"old"), {vehicleBanner, 5, 3}));
  // A body in the legacy compression, and an old Jet database.
  const Bytes end = data_file_test::BodyBuilder().End().bytes;
  Bytes legacy = data_file_test::MakeDataFile(end, {vehicleBanner, 19, 0, kDataFileLegacyCompression});
  legacy.push_back(static_cast<uint8_t>(end.size()));
  legacy.push_back(0x80);
  legacy.insert(legacy.end(), end.begin(), end.end());
  PutFile("legacy-compression.ktl", FuzzFileKind::VehicleLibrary, legacy);
  Bytes jet(256, 0);
  std::memcpy(jet.data() + 4, "Standard Jet DB", 15);
  PutFile("jet.ktl", FuzzFileKind::VehicleLibrary, jet);

  // Bodies, behind the kind byte of the body target.
  for (const WrittenFile& file : files) {
    const Bytes body = data_file_test::InflatedBody(file.Content).Bytes;
    if (body.empty()) continue;  // a JSON file has no body
    Put("FuzzDataFileBody", file.Name, Joined({static_cast<uint8_t>(file.Kind)}, body));
  }
  const Bytes users = data_file_test::BodyBuilder()
                          .Block(kStructIdLibraryFileDetails,
                                 library_file_test::PlainPasswordLibraryBody(kMaxLibraryUsers + 1, u"pw"))
                          .End()
                          .bytes;
  Put("FuzzDataFileBody", "users-1001", Joined({static_cast<uint8_t>(FuzzFileKind::VehicleLibrary)}, users));
  Put("FuzzDataFileBody", "old-5.03",
      Joined({static_cast<uint8_t>(0x80 | static_cast<uint8_t>(FuzzFileKind::VehicleLibrary))},
             library_file_test::PlainPasswordLibraryBody(2, u"old")));
}

// ---------------------------------------------------------------------------
// Junction standard bodies

// Behind the mode byte of the junction standard body target: bit 0 JSON, bit
// 1 the library form, bits 2-7 the piece size of raw bytes.
void JunctionStandardBodySeeds() {
  LibraryStandardFile* file = NewJunctionStandardFile(nullptr, u"Seed Junctions");
  JunctionStandardGroup* group = NewJunctionStandardGroup(file, nullptr, u"Seed Group");
  if (JunctionStandard* roundabout =
          NewJunctionStandard(file, kStructIdJunctionStandardRoundabout, group, nullptr, nullptr)) {
    roundabout->Island.CirculatoryLanes = {0x2, 0, 0, 2};
    roundabout->Island.CirculatoryLaneWidth[0] = {0x2, 0, 0, 5000000};
  }
  NewJunctionStandard(file, kStructIdJunctionStandardIntersection, nullptr, nullptr, nullptr);
  const uint8_t onePiece = static_cast<uint8_t>(60 << 2);
  stream_test::BufferWriter binary(30720, 0);
  if (WriteJunctionStandardDetailsToStream(&binary.writer, u"RoundaboutStandards", file) != 1) ok = false;
  Put("FuzzJunctionStandardBody", "standards", Joined({onePiece}, binary.Finish()));
  stream_test::JsonWriter json;
  if (WriteJunctionStandardDetailsToStream(&json.writer, u"RoundaboutStandards", file) != 1) ok = false;
  Put("FuzzJunctionStandardBody", "standards.json", Joined({1}, CompactJson(json)));
  // Written as a file of 2016 with the flat arm, the older island and the
  // slip lanes that the reader completes.
  stream_test::BufferWriter old(30720, 0);
  old.writer.DataVersion = 160010;
  if (WriteJunctionStandardDetailsToStream(&old.writer, u"RoundaboutStandards", file) != 1) ok = false;
  Put("FuzzJunctionStandardBody", "standards-160010", Joined({onePiece}, old.Finish()));
  DropJunctionStandardFile(&file);
}

// ---------------------------------------------------------------------------
// Library bodies

// Behind the mode byte of the library body target: bit 0 JSON, bits 1-7 the
// piece size of raw bytes.
void LibraryBodySeeds() {
  LibraryFileDetails* library = nullptr;
  CreateLibraryDatabaseInMemory(nullptr, kLibraryInMemoryPool, u"Seed Vehicles", &library);
  FillSeedLibrary(library);
  const uint8_t onePiece = static_cast<uint8_t>(120 << 1);  // pieces of 30,721 bytes
  stream_test::BufferWriter binary(30720, 0);
  if (WriteLibraryDetailsToStream(&binary.writer, u"Library", library) != 1) ok = false;
  Put("FuzzLibraryBody", "vehicles", Joined({onePiece}, binary.Finish()));
  stream_test::JsonWriter json;
  if (WriteLibraryDetailsToStream(&json.writer, u"Library", library) != 1) ok = false;
  Put("FuzzLibraryBody", "vehicles.json", Joined({1}, CompactJson(json)));
  CloseLibraryDatabase(nullptr, &library);
  // Passwords in clear, as older versions filed them, and one user too many.
  Put("FuzzLibraryBody", "plain-passwords", Joined({onePiece}, library_file_test::PlainPasswordLibraryBody(3, u"pw")));
  Put("FuzzLibraryBody", "users-1001",
      Joined({onePiece}, library_file_test::PlainPasswordLibraryBody(kMaxLibraryUsers + 1, u"pw")));
}

// ---------------------------------------------------------------------------
// Paths

// Behind the mode byte of the path target: bit 0 JSON, bits 1-7 the piece
// size of raw bytes. A tractor with a semi-trailer driven by two steered
// sections under two models, one following a polyline, with a report.
void PathSeeds() {
  static int owner = 0;
  DrawingSettings* settings = AllocateDrawingSettings(&owner, 0);
  LibraryFileDetails* library = nullptr;
  CreateLibraryDatabaseInMemory(nullptr, kLibraryInMemoryPool, u"Seed Vehicles", &library);
  const library_builder::TractorSemiTrailer vehicle = library_builder::AddTractorSemiTrailer(library);
  PathHeader* path = nullptr;
  if (!settings || CreatePath(0, 0, 0.0, 0, settings, &path) != 1 ||
      SetPathVehicle(path, library, vehicle.Vehicle->General.ID) != 1) {
    ok = false;
  } else {
    for (int32_t i = 0; i < 2; ++i) {
      if (i == 1) CreatePathModel(path, nullptr);
      PathSection* section = CreatePathSection(path, nullptr, nullptr);
      section->Command = kCommandSteered;
      section->DriveMode = 0;
      section->RequestedSteeringAngle = i == 0 ? 0.1 : -0.05;
      section->RequestedLengthInDU = 1.0;
      if (i == 1) {
        sPLine::Add(&section->ControllingPLine, 0.0, 0.0);
        sPLine::Add(&section->ControllingPLine, 3.0, 1.0);
      }
    }
    RecalculatePath(path, nullptr, 0, 0, 0, 0);
    const uint8_t onePiece = static_cast<uint8_t>(120 << 1);
    stream_test::BufferWriter binary(30720, 0);
    if (WritePathDetailsToStream(&binary.writer, u"Path", path) != 1) ok = false;
    Put("FuzzPath", "path", Joined({onePiece}, binary.Finish()));
    stream_test::BufferWriter small(30720, 0);
    WritePathDetailsToStream(&small.writer, u"Path", path);
    Put("FuzzPath", "path-pieces-of-257", Joined({2}, small.Finish()));
    stream_test::JsonWriter json;
    if (WritePathDetailsToStream(&json.writer, u"Path", path) != 1) ok = false;
    Put("FuzzPath", "path.json", Joined({1}, CompactJson(json)));
  }
  if (path) DropPath(&path);
  CloseLibraryDatabase(nullptr, &library);
  ReleaseDrawingSettings(&settings);
}

// ---------------------------------------------------------------------------
// Airport stands and bridge libraries

// Behind the mode byte of the stand target: bit 0 JSON, bit 1 the library
// body, bits 2-7 the piece size of raw bytes.
void AirportStandSeeds() {
  static int owner = 0;
  DrawingSettings* settings = AllocateDrawingSettings(&owner, 0);
  AirportStand* stand = settings ? SeedStand(settings) : nullptr;
  if (!stand) {
    ok = false;
  } else {
    const uint8_t onePiece = static_cast<uint8_t>(60 << 2);
    stream_test::BufferWriter binary(30720, 0);
    if (WriteAirportStandToStream(&binary.writer, u"AirportStand", stand) != 1) ok = false;
    Put("FuzzAirportStand", "stand", Joined({onePiece}, binary.Finish()));
    stream_test::JsonWriter json;
    if (WriteAirportStandToStream(&json.writer, u"AirportStand", stand) != 1) ok = false;
    Put("FuzzAirportStand", "stand.json", Joined({1}, CompactJson(json)));
    DropAirportStand(&stand);
  }
  ReleaseDrawingSettings(&settings);

  BoardingBridgeLibraryFile* bridges = NewBoardingBridgeLibraryFile(nullptr, u"Seed Bridges");
  FillSeedBridges(bridges);
  const uint8_t libraryPiece = static_cast<uint8_t>((60 << 2) | 2);
  stream_test::BufferWriter binary(30720, 0);
  if (WriteBoardingBridgeLibraryDetailsToStream(&binary.writer, u"PBBFile", bridges) != 1) ok = false;
  Put("FuzzAirportStand", "library", Joined({libraryPiece}, binary.Finish()));
  stream_test::JsonWriter json;
  if (WriteBoardingBridgeLibraryDetailsToStream(&json.writer, u"PBBFile", bridges) != 1) ok = false;
  Put("FuzzAirportStand", "library.json", Joined({3}, CompactJson(json)));
  DropBoardingBridgeLibraryFile(&bridges);
}

// ---------------------------------------------------------------------------
// Streams and records

// The values of the stream target's operations, in the order of its table.
void StreamSeeds() {
  stream_test::BufferWriter out;
  WriteStreamDetails* w = &out.writer;
  w->DataVersion = kCurrentDataVersion;
  const sPoint point{1.5, -2.25, 3};
  CADObjectIdentifier identifier{};
  const int32_t versions[] = {1901, 1800, 0};
  WriteLongToStream(w, u"Long", -123456);
  WriteShortToStream(w, u"Short", -12);
  WriteLongToStream(w, u"Short", 70000);
  WriteByteToStream(w, u"Byte", 0xFE);
  WriteBoolToStream(w, u"Bool", true);
  WriteFloatToStream(w, u"Float", 1.5f);
  WriteDoubleToStream(w, u"Double", -0.125);
  WriteDistanceToStream(w, u"Distance", 2.5);
  WritePointToStream(w, u"Point", &point);
  WriteColourToStream(w, u"RGB", 0x102030);
  WriteAngleToStream(w, u"Angle", 45000);
  WriteLengthToStream(w, u"Length", 2500000);
  WriteSpeedToStream(w, u"Speed", 30000);
  WriteFactorToStream(w, u"Factor", 1000);
  WritePercentToStream(w, u"Percent", 50000);
  WriteStringToStream(w, u"Text", u"A&B \u00B0 \u0141\uFFB0");
  WriteStringToStream(w, u"Text", u"sChar & more");
  WriteCADObjectIDToStream(w, u"ID", &identifier);
  WriteCADObjectIDToStream(w, u"ID", &identifier);
  WriteCADObjectIDToStream(w, u"ID", &identifier);
  WriteVersionListToStream(w, u"List", versions, 1901, 10);
  const Bytes stream = out.Finish();
  Bytes head = LongBytes(kCurrentDataVersion);
  head.push_back(7);   // piece size 8
  head.push_back(16);  // distance scale 1
  head.push_back(23);  // operations
  for (uint8_t operation = 0; operation < 23; ++operation) head.push_back(operation == 15 ? 15 + 23 * 4 : operation);
  Put("FuzzStream", "every-operation", Joined(head, stream));
  Bytes old = head;
  old[0] = 0xF7;  // data version 503: shorts are filed as int32
  old[1] = 0x01;
  old[2] = 0x00;
  Put("FuzzStream", "version-503", Joined(old, stream));
}

// Each record of the records target written by its writer, raw and in JSON,
// in the order of the target's table.
void RecordSeeds() {
  ComponentHeader header{};
  header.ID = 3;
  Text(&header.Name, u"Header");
  Text(&header.Description, u"With   three spaces");
  EntityAttribDetails attributes{};
  attributes.RGB = 0x00FF00;
  Text(&attributes.LayerName, u"KERB");
  NamedEntityAttribDetails named{};
  named.Type = 2;
  named.Attributes = attributes;
  ReportAttribDetails report{};
  report.Attributes[0] = attributes;
  report.Attributes[1] = attributes;
  sPLine line;
  for (int32_t i = 0; i < 3; ++i) {
    sPLineVertex* v = NewsPLineVertex(&line, kSource, __LINE__);
    v->x = i;
    v->y = 2.0 * i;
    v->z = i == 1 ? 1 : 0;
    v->Bulge = i == 0 ? 0.5 : 0;
  }
  LinkedList lines;
  auto* entity = Append<DwgEntityPLine>(834, &lines);
  entity->PLine = line;
  CG weight{1000, 1, 2, 3, 4, 5};
  CommandDetails command{};
  command.ID = 2;
  command.Command = 7;
  Text(&command.Options, u"FAST");
  ObjectAttribData attrib{};
  attrib.NumHeights = 2;
  Text(&attrib.Name, u"Mirror");
  Text(&attrib.Heights[0].Name, u"Low");
  HostInterfaceData hostData{};
  hostData.ID = 9;

  using Writer = std::function<void(WriteStreamDetails*)>;
  const Writer writers[] = {
      [&](WriteStreamDetails* w) { WriteVersionDataToStream(w, u"Record", &hostData.Version); },
      [&](WriteStreamDetails* w) { WriteDatabaseRecordHeaderToStream(w, u"Record", &header); },
      [&](WriteStreamDetails* w) { WriteClassifiedRecordHeaderToStream(w, u"Record", &header); },
      [&](WriteStreamDetails* w) { WriteRecordStampToStream(w, u"Record", &header); },
      [&](WriteStreamDetails* w) { WriteUnitToStream(w, u"Record", nullptr); },
      [&](WriteStreamDetails* w) { WriteDisplayAttributesToStream(w, u"Record", &attributes); },
      [&](WriteStreamDetails* w) { WriteNamedDisplayAttributesToStream(w, u"Record", &named); },
      [&](WriteStreamDetails* w) { WriteReportAttributesToStream(w, u"Record", &report); },
      [&](WriteStreamDetails* w) {  // the internal drawing's writer is not built yet: its layout by hand
        WriteShortToStream(w, u"LoadedID", 1);
        WriteByteToStream(w, u"Flags", 0x80);
        WriteLongToStream(w, u"RGB", 0x102030);
        WriteShortToStream(w, u"LoadedID", 2);
        WriteShortToStream(w, u"LineWeight", 25);
        WriteFloatToStream(w, u"LineTypeScale", 2.0f);
        WriteShortToStream(w, u"ReactorID", 3);
      },
      [&](WriteStreamDetails* w) { WritePLineToStream(w, u"Record", &line, true); },
      [&](WriteStreamDetails* w) { WriteLinesToStream(w, u"Record", &lines); },
      [&](WriteStreamDetails* w) { WriteWeightToStream(w, u"Record", &weight); },
      [&](WriteStreamDetails* w) { WriteCommandDetailsToStream(w, u"Record", &command); },
      [&](WriteStreamDetails* w) { WriteObjectAttribToStream(w, u"Record", &attrib); },
      [&](WriteStreamDetails* w) {
        WriteLongToStream(w, u"Record", 1);
        WriteStringToStream(w, u"Record", u"optional");
      },
      [&](WriteStreamDetails* w) { WriteHostDataToStream(w, u"Record", &hostData); },
  };
  uint8_t index = 0;
  for (const Writer& write : writers) {
    const std::string name = "record-" + std::to_string(index);
    stream_test::BufferWriter binary;
    binary.writer.DataVersion = kCurrentDataVersion;
    write(&binary.writer);
    Put("FuzzRecords", name, Joined(Joined({index, 0x7E}, LongBytes(kCurrentDataVersion)), binary.Finish()));
    stream_test::JsonWriter json;
    json.writer.DataVersion = kCurrentDataVersion;
    write(&json.writer);
    Put("FuzzRecords", name + ".json", Joined(Joined({index, 0x01}, LongBytes(kCurrentDataVersion)), CompactJson(json)));
    ++index;
  }

  for (sChar** text : {&header.Name, &header.Description, &attributes.LayerName, &command.Options, &attrib.Name,
                       &attrib.Heights[0].Name})
    CopyTosChar(kSource, __LINE__, text, nullptr);
  sPLine::Drop(&entity->PLine);
  ReleaseListMemory(lines.Head, nullptr, kSource, __LINE__);
}

// ---------------------------------------------------------------------------
// Drawing settings and JSON

void DrawingSettingsAndJsonSeeds(const std::vector<WrittenFile>& files) {
  for (bool binary : {true, false}) {
    int owner = 0;
    DrawingSettings* settings = AllocateDrawingSettings(&owner, 0);
    Populate(settings, binary);
    for (int32_t settingsFile : {0, 1}) {
      const std::string name = "settings-" + std::to_string(settingsFile);
      if (binary) {
        stream_test::BufferWriter out;
        WriteDrawingSettingsToStream(&out.writer, u"", settings, settingsFile);
        const uint8_t pieces = static_cast<uint8_t>(60 << 2);  // pieces of 30,721 bytes: one refill
        Put("FuzzDrawingSettings", name, Joined({static_cast<uint8_t>(pieces | (settingsFile << 1))}, out.Finish()));
        continue;
      }
      stream_test::JsonWriter json;
      WriteDrawingSettingsToStream(&json.writer, u"DrawingSettings", settings, settingsFile);
      Put("FuzzDrawingSettings", name + ".json",
          Joined({static_cast<uint8_t>(1 | (settingsFile << 1))}, CompactJson(json)));
      if (settingsFile == 0) Put("FuzzJson", "settings.json", CompactJson(json));
    }
    ReleaseDrawingSettings(&settings);
  }

  // The standards files in JSON (the export file's document is the settings'
  // above, laid out).
  for (const WrittenFile& file : files)
    if (file.Content.size() >= 3 && file.Content[0] == 0xEF && file.Kind != FuzzFileKind::ExportData)
      Put("FuzzJson", file.Name + ".json", file.Content);
  Put("FuzzJson", "nested-513", Of(std::string(513, '[') + std::string(513, ']')));
  Put("FuzzJson", "values",
      Of("{\"a\":[1,-0,0.5e-3,1E400,-9223372036854775808,18446744073709551616,true,false,null],"
         "\"b\":\"\\u00e9\\ud83d\\ude00\\t\\\"\\/\",/* note */\"c\":{\"\":\"\\u0000x\"},\"a\":2}// end\n"));
}

// ---------------------------------------------------------------------------
// Ini files

void IniSeeds() {
  // The user ini as the engine writes it: the autoload list of a few entries
  // and settings with escaped texts.
  const std::u16string ini = Scratch("ORV.INI");
  const std::u16string kept = Settings->UserINIFile;
  CopyText(Settings->UserINIFile, 512, ini.c_str());
  for (int32_t i = 1; i <= 3; ++i) {
    auto* entry = Append<AutoloadLibrary>(kStructIdAutoloadLibrary, &Settings->AutoloadLibraries);
    entry->Load = 1;
    entry->Location = i;
    entry->LibraryType = i;
    entry->CheckSum = 1000 + i;
    Text(&entry->FileName, (u"C:\\Library\\Stra\u00DFe \u0141\u00F3d\u017A " + DecimalText(i) + u".KTL").c_str());
    Text(&entry->Name, u"Depot & yard");
  }
  SaveAutoloadLibraryListToINIFile();
  ReleaseAutoloadLibraryList();
  QZWritePrivateProfileString(u"Settings", u"INIFileDir", u"C:\\Users\\\u0141ukasz\\", ini.c_str());
  QZWritePrivateProfileInt(u"System Settings", u"EnableAutoloadLibraries", 1, ini.c_str());
  QZWritePrivateProfileInt(u"System Settings", u"AutoLoadDataTypeFlags3", 63, ini.c_str());
  QZWritePrivateProfileString(u"Testing", u"67608", u"80796", ini.c_str());
  QZWritePrivateProfileInt(u"Testing", u"AccessTest", 4, ini.c_str());
  CopyText(Settings->UserINIFile, 512, kept.c_str());
  Put("FuzzIni", "user.ini", ScratchBytes("ORV.INI"));

  Put("FuzzIni", "by-hand.ini",
      Of("; comment\n[autoload]\r\n Autoload_Entries = 2 \nAutoload_1_LibraryType=1\nAutoload_1_FileName=\"x&&y& 141\"\n"
         "[Autoload]\nAutoload_2_LibraryType=2\n[System Settings]\nExplorerColumn0=5\nExplorerColumn1=0\n"
         "[ArcadyLink]\nLinkFlags=-2147483648\n[ USER:fuzz ]\nShowDialogs=99999999999\n"));
  // A list that claims far more entries than it holds (each claimed entry
  // costs a lookup; at the most, 10,000 of them, the benchmark of the list
  // measures the cost, which would only slow the fuzzer down here).
  Put("FuzzIni", "claims-128.ini",
      Of("[Autoload]\r\nAutoload_Entries=128\r\nAutoload_127_LibraryType=4\r\nAutoload_127_FileName=C:\\a.KTJ\r\n"));
}

}  // namespace

// ---------------------------------------------------------------------------
// Drawings and the legacy library index

// The smallest 64-bit ELF file the version reader takes: a null section, the
// section names and the version note (version 19.1.9.3).
Bytes VersionNoteElf() {
  const std::string names = std::string("\0.shstrtab\0.note.pathora.version\0", 34);
  Bytes note(28, 0);
  const uint32_t head[3] = {8, 8, 1};
  std::memcpy(note.data(), head, sizeof head);
  std::memcpy(note.data() + 12, "Pathora", 8);
  const uint16_t version[4] = {19, 1, 9, 3};
  std::memcpy(note.data() + 20, version, sizeof version);
  Bytes file(64, 0);
  const size_t namesAt = file.size();
  file.insert(file.end(), names.begin(), names.end());
  const size_t noteAt = file.size();
  file.insert(file.end(), note.begin(), note.end());
  const size_t sectionsAt = file.size();
  auto put = [&](size_t at, uint64_t value, size_t width) {
    for (size_t i = 0; i < width; ++i) file[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  std::memcpy(file.data(), "\x7F" "ELF", 4);
  file[4] = 2;  // 64-bit
  file[5] = 1;  // little-endian
  file[6] = 1;
  put(40, sectionsAt, 8);  // e_shoff
  put(58, 64, 2);          // e_shentsize
  put(60, 3, 2);           // e_shnum
  put(62, 1, 2);           // e_shstrndx
  file.resize(sectionsAt + 3 * 64, 0);
  const size_t names64 = sectionsAt + 64, note64 = sectionsAt + 128;
  put(names64 + 0, 1, 4);  // sh_name ".shstrtab"
  put(names64 + 4, 3, 4);  // SHT_STRTAB
  put(names64 + 24, namesAt, 8);
  put(names64 + 32, names.size(), 8);
  put(note64 + 0, 11, 4);  // sh_name ".note.pathora.version"
  put(note64 + 4, 7, 4);   // SHT_NOTE
  put(note64 + 24, noteAt, 8);
  put(note64 + 32, note.size(), 8);
  return file;
}

// The drawing files the tests read (engine and host), as they are.
void CopyTestDrawings(const std::string& target) {
  const fs::path source = PATHORA_SOURCE_DIR;
  for (const char* folder : {"tests/dwg/data", "tests/kovex/data"}) {
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(source / folder, ec)) {
      if (entry.path().extension() != ".dxf") continue;
      Put(target, entry.path().filename().string(), data_file_test::FileBytes(entry.path()));
    }
  }
}

void DrawingSeeds() {
  DwgEntityDrawing* drawing = NewDwgDrawing(1);
  if (!drawing) {
    ok = false;
    return;
  }
  const uint8_t onePiece = static_cast<uint8_t>(120 << 1);
  stream_test::BufferWriter binary(30720, 0);
  if (WriteEntityDrawingToStream(&binary.writer, u"DwgDrawing", drawing) != 1) ok = false;
  Put("FuzzEntityDrawing", "standard", Joined({onePiece}, binary.Finish()));
  stream_test::JsonWriter json;
  if (WriteEntityDrawingToStream(&json.writer, u"DwgDrawing", drawing) != 1) ok = false;
  Put("FuzzEntityDrawing", "standard.json", Joined({1}, CompactJson(json)));
  if (WriteDXF(drawing, Scratch("standard.dxf").c_str()) != 1) ok = false;
  Put("FuzzDxf", "standard.dxf", ScratchBytes("standard.dxf"));
  DropDwgDrawing(&drawing);
  CopyTestDrawings("FuzzDxf");

  CopyTestDrawings("FuzzHostDrawing");
  for (const auto& [format, name] : {std::pair{KvDbSaveFormat::kDxf, "defaults.dxf"},
                                     std::pair{KvDbSaveFormat::kKvxd, "defaults.kvxd"}}) {
    KvDbDatabase database(true);
    if (database.saveAs(Scratch(name), format) != Kv::eOk) ok = false;
    Put("FuzzHostDrawing", name, ScratchBytes(name));
  }
  // A road-design drawing: its document, an alignment of a line and a
  // curve, a TIN surface, a profile with its view, a corridor with its
  // assembly, and a site feature line.
  landrix::RegisterClasses();
  for (const auto& [format, name] : {std::pair{KvDbSaveFormat::kDxf, "landrix-road.dxf"},
                                     std::pair{KvDbSaveFormat::kKvxd, "landrix-road.kvxd"}}) {
    KvDbDatabase database(true);
    landrix::CreateLandrixDocument(&database);
    KvDbBlockTableRecord* model = nullptr;
    if (kvdbOpenObject(model, database.modelSpaceId(), Kv::kForWrite) != Kv::eOk) {
      ok = false;
      continue;
    }
    std::vector<KvDbEntity*> appended;
    auto append = [&](KvDbEntity* entity, KvDbObjectId* id) {
      if (model->appendKvDbEntity(*id, entity) == Kv::eOk) {
        appended.push_back(entity);
        return true;
      }
      delete entity;
      ok = false;
      return false;
    };
    auto* road = new landrix::LndcAlignment();
    road->setName(u"Road A");
    road->addFixedLine({0, 0, 0}, {30, 0, 0});
    road->addFixedCurve({30, 0, 0}, {50, 20, 0}, {1, 0, 0});
    auto* ground = new landrix::LndcSurface();
    ground->setName(u"Ground");
    ground->setTin({{0, 0, 100}, {60, 0, 101}, {60, 60, 102}, {0, 60, 101}}, {{0, 1, 2}, {0, 2, 3}});
    KvDbObjectId roadId, groundId, profileId, viewId;
    if (!append(road, &roadId)) delete ground;
    else if (append(ground, &groundId)) {
      auto* view = new landrix::LndcProfileView();
      view->setAlignment(roadId);
      view->setOrigin({0, -80, 0});
      if (append(landrix::LndcProfile::createFromSurface(u"Road A Ground", *road, *ground), &profileId) &&
          append(view, &viewId)) {
        road->addProfile(profileId);
        road->addProfileView(viewId);
      }
      // The road's corridor: an assembly, a baseline with a region, a
      // target and feature lines, a code set and a top surface; and a site
      // feature line.
      auto* lane = new landrix::LndcAssembly();
      lane->setName(u"Lane");
      lane->setSubassemblies({u"Lane - Left"});
      KvDbObjectId laneId, corridorId, lineId;
      if (append(lane, &laneId)) {
        landrix::Baseline baseline;
        baseline.name = u"Road A";
        baseline.alignment = roadId;
        baseline.profile = profileId;
        baseline.endStation = 30;
        landrix::Region region;
        region.name = u"Road A";
        region.assembly = laneId;
        region.targets.push_back({4, u"Lane - Left", u"LaneOutside", {roadId}});
        baseline.regions.push_back(region);
        baseline.collections.push_back({u"ETW", {{{0, 3.5, 100}, {30, 3.5, 100.6}}}});
        baseline.offsetBaselines.push_back({u"Offset", {{u"Kerb", {{{0, 5, 100}, {30, 5, 100.6}}}}}});
        auto* corridor = new landrix::LndcCorridor();
        corridor->setName(u"Road A Corridor");
        corridor->addBaseline(baseline);
        corridor->setCodeSet({u"ETW", u"Kerb"});
        corridor->addSurface({u"Road A Corridor Top", {u"Top"}, {0}, u"Road A Corridor Edge", 1, groundId});
        append(corridor, &corridorId);
      }
      auto* line = new landrix::LndcAutoFeatureLine();
      line->setName(u"Daylight");
      line->setPoints({{0, 0, 100}, {10, 10, 101}});
      append(line, &lineId);
    }
    for (KvDbEntity* entity : appended) entity->close();
    model->close();
    if (database.saveAs(Scratch(name), format) != Kv::eOk) ok = false;
    Put("FuzzHostDrawing", name, ScratchBytes(name));
  }
  landrix::UnregisterClasses();

  // What a sign is made of: a block holding a 3D solid (a post) and a reference of
  // another block stood upright by a whole transform, inserted once.
  for (const auto& [format, name] : {std::pair{KvDbSaveFormat::kDxf, "solids.dxf"},
                                     std::pair{KvDbSaveFormat::kKvxd, "solids.kvxd"}}) {
    KvDbDatabase database(true);
    KvDbBlockTable* blocks = nullptr;
    KvDbObjectId faceId, signId;
    if (database.getBlockTable(blocks, Kv::kForWrite) == Kv::eOk) {
      for (auto [blockName, id] : {std::pair{u"Face", &faceId}, std::pair{u"Sign", &signId}}) {
        auto* block = new KvDbBlockTableRecord();
        block->setName(blockName);
        if (blocks->add(*id, block) == Kv::eOk) block->close();
        else delete block;
      }
      blocks->close();
    }
    KvDbBlockTableRecord* face = nullptr;
    if (kvdbOpenObject(face, faceId, Kv::kForWrite) == Kv::eOk) {
      auto* outline = new KvDbLine({0, 0, 0}, {0.6, 0.6, 0});
      if (face->appendKvDbEntity(outline) == Kv::eOk) outline->close();
      else delete outline;
      face->close();
    }
    KvDbBlockTableRecord* sign = nullptr;
    if (kvdbOpenObject(sign, signId, Kv::kForWrite) == Kv::eOk) {
      auto* post = new KvDb3dSolid();
      post->createFrustum(2.5, 0.05, 0.05, 0.05);
      post->transformBy(KvGeMatrix3d::translation({0, 0, 1.25}));
      post->setColor(KvCmColor::fromRgb(128, 128, 128));
      if (sign->appendKvDbEntity(post) == Kv::eOk) post->close();
      else delete post;
      auto* upright = new KvDbBlockReference({}, faceId);
      upright->setBlockTransform(KvGeMatrix3d::translation({0, -0.01, 2}) *
                                 KvGeMatrix3d::rotation(1.5707963267948966, {1, 0, 0}));
      if (sign->appendKvDbEntity(upright) == Kv::eOk) upright->close();
      else delete upright;
      sign->close();
    }
    KvDbBlockTableRecord* model = nullptr;
    if (kvdbOpenObject(model, database.modelSpaceId(), Kv::kForWrite) == Kv::eOk) {
      auto* reference = new KvDbBlockReference({10, 5, 0}, signId);
      reference->setRotation(0.3);
      if (model->appendKvDbEntity(reference) == Kv::eOk) reference->close();
      else delete reference;
      model->close();
    }
    if (database.saveAs(Scratch(name), format) != Kv::eOk) ok = false;
    Put("FuzzHostDrawing", name, ScratchBytes(name));
  }

  // Drawings whose model space holds every kind the extraction converts:
  // texts (one long), a multi-line text of three lines, a line, a spline, a
  // closed polyline with a bulge, a circle, a point and an arc, on two
  // layers.
  for (const auto& [format, name] : {std::pair{KvDbSaveFormat::kDxf, "kinds.dxf"},
                                     std::pair{KvDbSaveFormat::kKvxd, "kinds.kvxd"}}) {
    KvDbDatabase database(true);
    KvDbLayerTable* layers = nullptr;
    KvDbObjectId second;
    if (database.getLayerTable(layers, Kv::kForWrite) == Kv::eOk) {
      layers->add(u"SECOND");
      layers->getAt(u"SECOND", second);
      layers->close();
    }
    KvDbBlockTableRecord* model = nullptr;
    if (kvdbOpenObject(model, database.modelSpaceId(), Kv::kForWrite) != Kv::eOk) {
      ok = false;
      continue;
    }
    std::vector<KvDbEntity*> entities;
    auto* text = new KvDbText();
    text->setTextString(std::u16string(300, u'x'));
    text->setHeight(2.5);
    entities.push_back(text);
    auto* mtext = new KvDbMText();
    mtext->setContents(u"aaa bbb\\Pccc ddd\\Peee fff");
    mtext->setTextHeight(1.0);
    entities.push_back(mtext);
    entities.push_back(new KvDbLine({0, 0, 0}, {10, 0, 0}));
    auto* spline = new KvDbSpline();
    spline->setFitData({{0, 0, 0}, {5, 5, 0}, {10, 0, 0}}, 3);
    entities.push_back(spline);
    auto* polyline = new KvDbPolyline();
    polyline->addVertexAt(0, {0, 0}, 0.5);
    polyline->addVertexAt(1, {10, 0}, 0.0);
    polyline->addVertexAt(2, {10, 10}, 0.0);
    polyline->setClosed(true);
    polyline->setLayer(second);
    entities.push_back(polyline);
    entities.push_back(new KvDbCircle({1, 1, 0}, {0, 0, 1}, 5));
    entities.push_back(new KvDbPoint({7, 8, 0}));
    entities.push_back(new KvDbArc({0, 0, 0}, 2, 0.25, 1.5));
    for (KvDbEntity* entity : entities) {
      if (model->appendKvDbEntity(entity) == Kv::eOk)
        entity->close();
      else
        delete entity;
    }
    model->close();
    if (database.saveAs(Scratch(name), format) != Kv::eOk) ok = false;
    Put("FuzzDrawingExtraction", name, ScratchBytes(name));
  }

  // Drawings read, saved in both formats and read again.
  CopyTestDrawings("FuzzHostDrawingRoundTrip");
  for (const auto& [format, name] : {std::pair{KvDbSaveFormat::kDxf, "defaults.dxf"},
                                     std::pair{KvDbSaveFormat::kKvxd, "defaults.kvxd"}}) {
    KvDbDatabase database(true);
    if (database.saveAs(Scratch(name), format) != Kv::eOk) ok = false;
    Put("FuzzHostDrawingRoundTrip", name, ScratchBytes(name));
  }

  // Line-type files: the host's own and short ones that end without a line
  // feed.
  Put("FuzzLineTypeFile", "kovex.lin", data_file_test::FileBytes(fs::path(PATHORA_SOURCE_DIR) / "data" / "kovex.lin"));
  Put("FuzzLineTypeFile", "name-at-the-end", Of("*DASHED"));
  Put("FuzzLineTypeFile", "no-last-line-feed", Of("*DASHED,__ __\r\nA,.5,-.25"));

  // Menu customisation files: the tests' small one and one cut short.
  const std::vector<uint8_t> menu = data_file_test::FileBytes(fs::path(PATHORA_SOURCE_DIR) / "tests" / "kovex" / "data" / "t.cui");
  Put("FuzzMenuFile", "t.cui", menu);
  Put("FuzzMenuFile", "cut-short", std::vector<uint8_t>(menu.begin(), menu.begin() + static_cast<std::ptrdiff_t>(menu.size() / 2)));

  // The menu file's id line: a head as the extension writes it, an id line
  // longer than a line piece, and none.
  Put("FuzzMenuIdLine", "head",
      Of("\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<!--\r\nPathora Menu File: en-GB 19.01.1515 Dark\r\n\r\n-->\r\n"));
  Put("FuzzMenuIdLine", "long-line", Of(std::string(740, ' ') + "Pathora Menu File: en-US 1 Dark\n"));
  Put("FuzzMenuIdLine", "no-id", Of("<CustSection>\n</CustSection>\n"));
  // Tagged text: nested tags, attributes, adjacent tags and repeated lines.
  Put("FuzzXmlData", "nested", Of("<A id=\"1\">\r\n  <B>first</B><B>second</B>\r\n</A>\r\n<A><B>2</B></A>\n"));
  Put("FuzzXmlData", "unclosed", Of("<A><B>open\n<A>\n<a>1</a>\n<a>1</a>\n"));

  // The kept registry: keys with string and number values, and a key alone.
  Put("FuzzRegistryFile", "values",
      Of("kovex-registry 1\nkey HKLM\\\\Software\\\\Kovex\nstr Name=value\nnum LOADCTRLS=14\nkey HKCU\\\\Empty\n"));
  Put("FuzzRegistryFile", "header-only", Of("kovex-registry 1\n"));

  // Console scripts of the built-in commands.
  Put("FuzzConsoleScript", "select-move-undo", Of("SELECT\nALL\n\nMOVE\n0,0\n@5,5\nUNDO 1\nREDO\nLIST\nL\n\n"));
  Put("FuzzConsoleScript", "setvar-regen", Of("; variables\nSETVAR\nPROXYGRAPHICS\n0\n_REGEN\nERASE\nC -1,-1 20,20\n\n"));
  Put("FuzzConsoleScript", "wrong-answer", Of("ROTATE\nALL\n\n0,0\nnot an angle\n"));

  // A module file with its version note, as the host reads its siblings'.
  Put("FuzzFileVersion", "version-note", VersionNoteElf());

  Put("FuzzLegacyIndex", "two-groups", Of("CLASS Buses\nbus12 A 12 m bus\nCLASS Trucks\nrigid10 Rigid truck\n"));
  Put("FuzzLegacyIndex", "crlf-blank", Of("CLASS Cars\r\n\r\ncar Small car\r\n"));
}

// A parking row record set, whole and in small pieces, and as JSON.
void ParkingRowSeeds() {
  static int owner = 0;
  DrawingSettings* settings = AllocateDrawingSettings(&owner, 0);
  ParkingRowDetails* row = settings ? FillSeedRow(settings) : nullptr;
  if (!row) {
    ok = false;
  } else {
    const uint8_t onePiece = static_cast<uint8_t>(120 << 1);
    stream_test::BufferWriter binary(30720, 0);
    if (WriteParkingRowDetailsToStream(&binary.writer, u"Row", row) != 1) ok = false;
    Put("FuzzParkingRow", "row", Joined({onePiece}, binary.Finish()));
    stream_test::BufferWriter small(30720, 0);
    WriteParkingRowDetailsToStream(&small.writer, u"Row", row);
    Put("FuzzParkingRow", "row-pieces-of-257", Joined({2}, small.Finish()));
    stream_test::JsonWriter json;
    if (WriteParkingRowDetailsToStream(&json.writer, u"Row", row) != 1) ok = false;
    Put("FuzzParkingRow", "row.json", Joined({1}, CompactJson(json)));
    DropParkingRow(&row);
  }
  ReleaseDrawingSettings(&settings);
}

// A roundabout of two arms with a sign location holding a sign and a
// marking with a polyline, and an intersection: whole, in small pieces, as
// JSON and as data of older versions.
void JunctionStreamSeeds() {
  static int owner = 0;
  DrawingSettings* settings = AllocateDrawingSettings(&owner, 0);
  CorvaldCadEntity* roundabout = nullptr;
  CorvaldCadEntity* intersection = nullptr;
  if (!settings || CreateJunction(0, settings, &roundabout, kJunctionKindRoundabout, nullptr) != 1 ||
      CreateJunction(0, settings, &intersection, kJunctionKindIntersection, nullptr) != 1) {
    ok = false;
  } else {
    auto* r = static_cast<JunctionRoundabout*>(roundabout);
    r->CentreIslandDiameter = 30e6;
    r->ApronWidth = 2e6;
    r->CirculatoryLanes = 2;
    r->CirculatoryLaneWidths[0] = r->CirculatoryLaneWidths[1] = 5e6;
    for (int32_t i = 0; i < 2; ++i) {
      JunctionArm* arm = nullptr;
      if (CreateJunctionArm(roundabout, &arm, nullptr, nullptr) != 1) {
        ok = false;
        break;
      }
      const double d = i == 0 ? 1 : -1;
      arm->Alignment.Add(100e6 * d, 0.0, 0.0);
      arm->Alignment.Add(20e6 * d, 0.0, 0.0);
      arm->AdjustedAlignment.Add(40e6 * d, 0.0, 0.0);
      arm->AdjustedAlignment.Add(27e6 * d, 0.0, 0.0);
      arm->FastestLines[0].Path.Add(60e6 * d, 3e6, 0.0);
      arm->FastestLines[0].Path.Add(0.0, 3e6, 0.0);
      arm->RumbleStrip.Stripes[0].Add(50e6 * d, 0.0, 0.0);
      arm->RumbleStrip.Stripes[0].Add(50e6 * d, 6e6, 0.0);
      if (AddJunctionArm(roundabout, arm, 0, nullptr, nullptr, 0) != 1) {
        ok = false;
        break;
      }
      r->ArmTable[i].Arm = arm;
      r->ArmTable[i].Index = arm->ArmIndex;
    }
    JunctionSignageLocation* location = nullptr;
    Signage* sign = nullptr;
    Linage* marking = nullptr;
    if (NewSignageLocation(&location, kStructIdJunctionSignageLocation, nullptr, "seeds", __LINE__) == 1 &&
        NewSignage(&sign, kStructIdSignage, nullptr, "seeds", __LINE__) == 1 &&
        NewLinage(&marking, nullptr, "seeds", __LINE__) == 1) {
      AddToLList(sign, &location->Signs);
      AddToLList(location, &r->Signage.Locations);
      auto* piece = static_cast<LinagePolyline*>(
          AllocateMemory(kStructIdLinagePolyline, static_cast<int32_t>(sizeof(LinagePolyline)), "seeds", __LINE__));
      if (piece) {
        piece->PLine.Add(0.0, 0.0, 0.0);
        piece->PLine.Add(1e6, 0.0, 0.0);
        AddToLList(piece, &marking->Polylines);
      }
      marking->Type = 100;
      AddToLList(marking, &r->Linage.Lines);
    } else {
      ok = false;
    }
    const uint8_t onePiece = static_cast<uint8_t>(60 << 2);
    stream_test::BufferWriter binary(30720, 0);
    if (WriteJunctionDetailsToStream(&binary.writer, u"Junction", roundabout) != 1) ok = false;
    Put("FuzzJunctionStream", "roundabout", Joined({onePiece}, binary.Finish()));
    stream_test::BufferWriter small(30720, 0);
    WriteJunctionDetailsToStream(&small.writer, u"Junction", roundabout);
    Put("FuzzJunctionStream", "roundabout-pieces-of-257", Joined({4}, small.Finish()));
    stream_test::JsonWriter json;
    if (WriteJunctionDetailsToStream(&json.writer, u"Junction", roundabout) != 1) ok = false;
    Put("FuzzJunctionStream", "roundabout.json", Joined({1}, CompactJson(json)));
    for (int32_t version : {90500, 160002, 180139, 180205}) {
      stream_test::BufferWriter older(30720, 0);
      if (WriteJunctionDetailsAsVersion(&older.writer, roundabout, version) != 1) ok = false;
      Put("FuzzJunctionStream", ("roundabout-" + std::to_string(version)).c_str(), Joined({onePiece}, older.Finish()));
    }
    stream_test::BufferWriter plain(30720, 0);
    if (WriteJunctionDetailsToStream(&plain.writer, u"Junction", intersection) != 1) ok = false;
    Put("FuzzJunctionStream", "intersection", Joined({static_cast<uint8_t>(onePiece | 2)}, plain.Finish()));
  }
  DropJunction(&roundabout);
  DropJunction(&intersection);
  ReleaseDrawingSettings(&settings);
}

// Driving-script lines as UTF-16 (little-endian), carriage returns between
// them, as a script file holds them.
void ScriptSeeds() {
  const auto utf16 = [](const std::u16string& text) {
    Bytes bytes;
    for (const char16_t c : text) {
      bytes.push_back(static_cast<uint8_t>(c & 0xFF));
      bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    return bytes;
  };
  Put("FuzzScriptLine", "drive", utf16(u"F C 10\rF L 90 20\rF C U1 B90\rA 2 R30\rP 3.5, -2"));
  Put("FuzzScriptLine", "echo-and-notes", utf16(u"E %1 %2 %%\r; a note\rA ?\r  F C 10  \rF L -361"));
  Put("FuzzValuePromptLine", "bearing", utf16(u"Bearing 90"));
  Put("FuzzValuePromptLine", "refused", utf16(u"  length   1e400 "));
  Put("FuzzValuePromptLine", "command", utf16(u"ToLine"));
  Put("FuzzDimensionFormat", "two-values", utf16(u"L=%-8.3f m (%+.1e%%)"));
  Put("FuzzDimensionFormat", "refused", utf16(u"%s %n %d %*.2f %123f"));
  Put("FuzzCorridorOptions", "link", utf16(u"NSK=ETW,CL=Crown,_LW_=3.500000,_RW_=0.000000,_VW_=2.5,_OPT_=64"));
  Put("FuzzCorridorOptions", "cut-short", utf16(u"LS=,_VL_=1e999,_OPT_="));
}

// Model-exchange record files: the example roundabout (texts inline and
// through offsets, four arms), one without arms, and one cut short.
void QmxSeeds() {
  using namespace ORV_INTEROP;
  const std::u16string texts[] = {u"QMX-RB-1", u"Example Roundabout", u"{5E1C0B62-9A43-4C1D-8F57-2B6C1A0D9E31}",
                                  u"North Road", u"East Road", u"South Road", u"West Road"};
  auto set = [](QMXWideString* s, const std::u16string& text) {
    std::memset(static_cast<void*>(s), 0, sizeof *s);
    s->Length = text.size();
    if (text.size() < QMXWideString::kInlineCapacity) {
      s->Capacity = QMXWideString::kInlineCapacity - 1;
      std::memcpy(s->Inline, text.data(), text.size() * sizeof(char16_t));
    } else {
      s->Capacity = text.size();
      s->Pointer = text.c_str();
    }
  };
  ORVRoundaboutData data{};
  QMXRoundaboutARMDetails arms[4]{};
  set(&data.Details.ExternalID, texts[0]);
  set(&data.Details.Name, texts[1]);
  set(&data.Details.StandardGUID, texts[2]);
  set(&data.Details.Unused1, u"");
  set(&data.Details.Unused2, u"");
  set(&data.Details.ExistingGroundSurface, u"EG");
  data.Details.Position[0] = data.Details.Position[1] = 100;
  data.Details.Origin[0] = data.Details.Origin[1] = 100;
  data.Details.CirculatoryLanes = 1;
  data.Details.CentralIslandDiameter = 30;
  data.Details.ApronWidth = 2;
  for (int32_t i = 0; i < 4; ++i) {
    set(&arms[i].ExternalID, u"ARM-" + std::u16string(1, static_cast<char16_t>(u'1' + i)));
    set(&arms[i].AlignmentName, texts[3 + i]);
    arms[i].OrderKey = i + 1;
    arms[i].ApproachLanes = arms[i].DepartureLanes = arms[i].EntryLanes = arms[i].ExitLanes = 1;
    arms[i].EntryRoadLaneWidth = arms[i].ExitRoadLaneWidth = 3.5;
  }
  data.First = arms;
  data.Last = data.End = arms + 4;
  const Bytes example = landrix::WriteQmxRecordFile(1, &data);
  Put("FuzzQmxRecordFile", "roundabout", example);
  Put("FuzzQmxRecordFile", "cut-short", Bytes(example.begin(), example.begin() + static_cast<std::ptrdiff_t>(example.size() / 2)));
  data.First = data.Last = data.End = nullptr;
  Put("FuzzQmxRecordFile", "no-arms", landrix::WriteQmxRecordFile(2, &data));
  // A sound parking row as the target decodes one: four inline texts, a bay
  // type, two vertices and one override, every array present.
  Bytes row;
  auto append = [&row](const auto& value) {
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    row.insert(row.end(), p, p + sizeof value);
  };
  for (const std::u16string& text : {std::u16string(u"PR-1"), std::u16string(u"Row"), std::u16string(u"GUID"),
                                     std::u16string()}) {
    append(static_cast<uint16_t>(text.size()));
    append(static_cast<uint16_t>(7));
    for (size_t i = 0; i < 8; ++i) append(static_cast<char16_t>(i < text.size() ? text[i] : u'\0'));
  }
  append(static_cast<int32_t>(2));
  append(static_cast<int16_t>(2));
  append(static_cast<uint8_t>(1));
  for (double v : {0.0, 0.0, 0.0, 60.0, 0.0, 0.0}) append(v);
  append(static_cast<int16_t>(1));
  append(static_cast<uint8_t>(1));
  append(2.7);
  Put("FuzzQmxRecordFile", "parking-row", row);
}

// Scrambled block files: a drawing of one line in both of the host's
// formats, scrambled; one cut short; and bytes that descramble to no drawing.
void ScrambledBlockSeeds() {
  for (const auto& [format, name] : {std::pair{KvDbSaveFormat::kDxf, "line.dxf"},
                                     std::pair{KvDbSaveFormat::kKvxd, "line.kvxd"}}) {
    KvDbDatabase database(true);
    KvDbBlockTableRecord* model = nullptr;
    if (kvdbOpenObject(model, database.modelSpaceId(), Kv::kForWrite) != Kv::eOk) {
      ok = false;
      continue;
    }
    auto* line = new KvDbLine({0, 0, 0}, {4, 0, 0});
    if (model->appendKvDbEntity(line) == Kv::eOk)
      line->close();
    else
      delete line;
    model->close();
    const std::string scrambled = std::string(name) + ".3db";
    if (database.saveAs(Scratch(name), format) != Kv::eOk ||
        BlockScrambleCopy(Scratch(scrambled.c_str()), Scratch(name)) != 1)
      ok = false;
    const Bytes bytes = ScratchBytes(scrambled.c_str());
    Put("FuzzScrambledBlock", scrambled, bytes);
    Put("FuzzScrambledBlock", "cut-short-" + scrambled,
        Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2)));
  }
  Put("FuzzScrambledBlock", "not-scrambled", Of("0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n"));
}

// The feature-line code file the road-design console reads, and lines of
// each kind it skips.
Bytes Utf16File(const std::u16string& text) {
  Bytes bytes{0xFF, 0xFE};
  for (const char16_t c : text) {
    bytes.push_back(static_cast<uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  return bytes;
}
void FeatureLineCodeSeeds() {
  Put("FuzzFeatureLineCodes", "stock",
      data_file_test::FileBytes(fs::path(PATHORA_SOURCE_DIR) / "data" / "landrix" / "LdxStockSubassemblyScripts.codes"));
  Put("FuzzFeatureLineCodes", "skipped-lines",
      Utf16File(u"/note\r\n0,X,X,x\r\n2,Crown\r\n\r\n3,Kerb,Curb\r\n1,ETW,ETW,Edge of travelled way"));
  Put("FuzzFeatureLineCodes", "no-mark", Of("1,ETW,ETW,Edge of travelled way\n"));
}

// The example drawings of the system's objects (a roundabout, a parking
// row, an airport stand, a swept path), as the example data has them and
// saved again as KVXD, their objects read by the object enabler's classes.
void CustomObjectDrawingSeeds() {
  const fs::path examples = fs::path(PATHORA_EXAMPLE_ROOT) / "Documents" / "Pathora";
  RegisterDbxClasses();
  for (const char* name : {"roundabout", "parking", "stand", "swept-path"}) {
    const fs::path file = examples / (std::string(name) + ".dxf");
    const Bytes bytes = data_file_test::FileBytes(file);
    if (bytes.empty()) {
      ok = false;
      continue;
    }
    Put("FuzzCustomObjectDrawing", std::string(name) + ".dxf", bytes);
    KvDbDatabase database(false);
    const std::string kvxd = std::string(name) + ".kvxd";
    if (database.readDwgFile(platform::Utf8ToUtf16(file.string())) != Kv::eOk ||
        database.saveAs(Scratch(kvxd), KvDbSaveFormat::kKvxd) != Kv::eOk) {
      ok = false;
      continue;
    }
    Put("FuzzCustomObjectDrawing", kvxd, ScratchBytes(kvxd));
  }
  UnregisterDbxClasses();
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: MakeFuzzSeeds FOLDER\n");
    return 2;
  }
  root = fs::absolute(argv[1]);
  std::error_code ec;
  fs::remove_all(root, ec);
  fs::create_directories(root / ".scratch", ec);
  fuzz_support::StartEngineOnce();
  SetPasswordHashIterations(1);  // seeds need hashes of the form, not of the strength

  const std::vector<WrittenFile> files = WriteFiles();
  DataFileSeeds(files);
  LibraryBodySeeds();
  JunctionStandardBodySeeds();
  PathSeeds();
  ParkingRowSeeds();
  JunctionStreamSeeds();
  AirportStandSeeds();
  StreamSeeds();
  RecordSeeds();
  DrawingSettingsAndJsonSeeds(files);
  IniSeeds();
  DrawingSeeds();
  ScriptSeeds();
  QmxSeeds();
  ScrambledBlockSeeds();
  FeatureLineCodeSeeds();
  CapacityAnswerSeeds();
  CustomObjectDrawingSeeds();

  fs::remove_all(root / ".scratch", ec);
  if (!ok) {
    std::fprintf(stderr, "MakeFuzzSeeds: the seeds in %s are incomplete\n", root.c_str());
    return 1;
  }
  return 0;
}
