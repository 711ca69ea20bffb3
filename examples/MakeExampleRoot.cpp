// pathora_example_data ROOT
//
// Makes the example data of the console run in a fresh ROOT (anything there
// before is removed): with every known folder mapped under ROOT as the
// console maps it,
//   - the user ini {appdata}\Brindel\Pathora\Settings\ORV.INI with
//     [Settings] EventLogEnabled=1, and the system ini swpa230.INI beside it
//     ([ArcadyLink] MaxConnectAttempts=1 and LinkRetryInterval=10 in the
//     user ini: the capacity link tries once when no program listens)
//     with the [Junction] default keys naming the example roundabout
//     standard and its file;
//   - the settings export file swpa230.KTX beside it, holding the engine's
//     built-in default drawing settings with a rigid truck in the vehicle
//     pool;
//   - one library file of each kind that has a reader (vehicle library,
//     parking standards, boarding bridges, junction standards) in the
//     product's library folder {machine data}\Brindel\Pathora 2019\Library;
//     the vehicle library "Example Vehicles" holds a car, a rigid truck and
//     a 21 m articulated vehicle;
//   - the boarding-bridge library "Example Boarding Bridges" holds the
//     definition "Example Bridge" (a fixed leg, a tunnel of 10 to 25 m and a
//     cab leg with its buffer);
//   - the drawing {documents}\Pathora\stand.dxf: one stand with the example
//     bridge, a centre line with a stop point and a service point;
//   - the drawing {documents}\Pathora\swept-path.dxf: a road centre line
//     on layer "ROAD" (30 m east, a quarter circle of 20 m radius turning
//     left, 30 m north) and the articulated vehicle and the rigid truck each
//     driven along it by the follow drive, as paths of the drawing with its
//     default report, saved by the host's database;
//   - the drawing {documents}\Pathora\road.dxf: the same road line alone,
//     for a user to drive along with the console's follow command;
//   - the drawing {documents}\Pathora\approaches.dxf: three road lines on
//     layer "ROAD" meeting near the origin, (30,0)-(160,0), (0,30)-(0,160)
//     and (-30,0)-(-160,0), for a user to design a roundabout on with the
//     console script roundabout.scr;
//   - the drawing {documents}\Pathora\parking.dxf: the default parking
//     standard in the drawing's pool and two rows of it laid out by the
//     engine, in metres: row A 60 m east from (0,0) with end islands and bays
//     on both sides, row B 30 m east from (0,-40) and then a quarter circle
//     of 25 m radius turning left.
//   - the drawing {documents}\Pathora\roundabout.dxf: a roundabout of the
//     example junction standard at (0,0) with four two-lane arms coming in
//     from the east, north, west and south, calculated by the engine and
//     saved by the host's database; the example roundabout carries the sign
//     locations of its standard (an entry post and a central-island post on
//     every arm, a sign on each);
//   - the drawing {documents}\Pathora\landrix-road.dxf of the road-design
//     host: its document ("Root": metres, km/h, right-hand traffic), the
//     road as the alignment "Road A", the TIN surface "Ground" (z = 100 +
//     0.02 x on a 10 m grid over -25..75 both ways) and the surface profile
//     "Road A Ground" with its profile view at (0,-80), and the corridor
//     "Road A Corridor" along the road with the assembly "Lane", drawn as
//     its feature lines: the edges of the travelled way ("ETW") 3.5 m either
//     side and the crown ("Crown") on the centre line.
//   - the product's corridor assemblies "Pathora Lane", "Pathora Roundel"
//     and "Pathora Cut Fill" for each driving side and unit system, as the
//     scrambled block files {library}\assemblies\<name>-RHD-Metric.sab ...;
//   - the blocks of the example junction standard's signs, as the scrambled
//     block files {library}\Signs\GIVEWAY-2D.ssb and ROUNDABOUT-2D.ssb with
//     the back plates of their shapes and the description files GIVEWAY.info
//     and ROUNDABOUT.info;
//   - the road-design drawing {documents}\Pathora\qmx-roads.dxf: the
//     alignments "North Road", "East Road", "South Road" and "West Road",
//     each from 60 m out to (0,0) with a level layout profile of its name;
//     the model-exchange record file qmx-roundabout.qmxr of the sample
//     roundabout on them (announcing interface version 1; a copy announcing
//     version 2 as qmx-roundabout-v2.qmxr) and the console scripts
//     qmx-import.scr (QMXIMPORT of the file, twice) and qmx-import-v2.scr.
//     The example roundabout and parking standards carry fixed GUIDs that
//     the sample records name.
// The engine that writes them runs under a scratch root of its own, so that
// ROOT holds nothing else, and on a fixed clock, locale and source of
// random bytes, so that a second run writes the same bytes.
#include <cstdio>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>
#include <unistd.h>

#include "FixedMachine.h"
#include "AirportStands.h"
#include "FollowPts.h"
#include "clay/CLAY_Main.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_Library.h"
#include "DrawingSettings.h"
#include "host/common/HOST_Engine.h"
#include "host/common/HOST_Services.h"
#include "host/common/HOST_SettingsObject.h"
#include "JunctionAccessors.h"
#include "Junctions.h"
#include "jtn/JTN_Linage.h"
#include "jtn/JTN_Standards.h"
#include "lib_geom.h"
#include "kovex/host.h"
#include "kovex/kvdb.h"
#include "kovex/kvdbents.h"
#include "kovex/kvdbsymtb.h"
#include "host/krx/KRX_TemplateBlocks.h"
#include "landrix/corridor.h"
#include "landrix/landrix.h"
#include "Parking.h"
#include "Paths.h"
#include "platform/folders.h"
#include "platform/profile.h"
#include "platform/services.h"
#include "pbb/PBB_AirportStand.h"
#include "pbb/PBB_Kinematics.h"
#include "pbb/PBB_Library.h"
#include "prk/PRK_ParkingRow.h"
#include "platform/text.h"
#include "host/qmx/QMX_Sample.h"
#include "Visibility.h"
#include "clay/CLAY_Tables.h"
#include "Slots.h"
#include "landrix/qmx.h"
#include "VehicleSelection.h"

// The vehicle builder that the tests and benchmarks share (header only).
#include "LibraryBuilder.h"

namespace fs = std::filesystem;

namespace {

std::u16string U16(const fs::path& path) { return platform::Utf8ToUtf16(path.string()); }

// Metres in the library's micrometres.
constexpr int32_t Metres(double metres) { return static_cast<int32_t>(metres * 1e6 + (metres < 0 ? -0.5 : 0.5)); }

// The object-map ids of the example vehicles in their library.
struct ExampleVehicles {
  int32_t Truck = 0;
  int32_t Articulated = 0;
};

// The three example vehicles, dimensions in metres as a design guide gives
// them: tandems are modelled as their centre axle, and the kerb turning
// radius is the steering basis, so the fit of the turning circle sets the
// lock.
ExampleVehicles AddExampleVehicles(LibraryFileDetails* library) {
  using namespace library_builder;
  ExampleVehicles made;

  RigidTruckDimensions car;
  car.Wheelbase = Metres(3.35);
  car.KerbRadius = Metres(7.32);
  car.AxleWheels.Track = Metres(1.83);
  car.AxleWheels.TyreDiameter = Metres(0.65);
  car.AxleWheels.TyreWidth = Metres(0.2);
  car.BodyFront = -Metres(0.91);
  car.BodyLength = Metres(5.79);
  car.BodyWidth = Metres(2.13);
  const RigidTruck carMade = AddRigidTruck(library, car);
  if (carMade.Vehicle) CopyTosChar(__FILE__, __LINE__, &RecordOf<Vehicle>(carMade.Vehicle)->General.Name, u"Car");

  RigidTruckDimensions truck;
  truck.Wheelbase = Metres(6.10);
  truck.KerbRadius = Metres(12.80);
  truck.AxleWheels.Track = Metres(2.13);
  truck.BodyFront = -Metres(1.22);
  truck.BodyLength = Metres(9.14);
  truck.BodyWidth = Metres(2.44);
  const RigidTruck truckMade = AddRigidTruck(library, truck);
  if (truckMade.Vehicle) made.Truck = truckMade.Vehicle->General.ID;

  // The tractor's fifth wheel sits over its rear axle; the trailer's kingpin
  // is 0.91 m behind its front and its axle 12.50 m behind the kingpin.
  TractorDimensions tractor;
  tractor.Wheelbase = Metres(5.94);
  tractor.CouplingOffset = Metres(5.94);
  tractor.KerbRadius = Metres(13.72);
  tractor.AxleWheels.Track = Metres(2.29);
  tractor.BodyFront = -Metres(1.22);
  tractor.BodyLength = Metres(1.22 + 5.94 + 0.91);
  tractor.BodyWidth = Metres(2.59);
  SemiTrailerDimensions trailer;
  trailer.RearGroup = Metres(12.50);
  trailer.Axles = 1;
  trailer.AxleWheels.Track = Metres(2.29);
  trailer.BodyFront = -Metres(0.91);
  trailer.BodyLength = Metres(16.15);
  trailer.BodyWidth = Metres(2.59);
  const TractorSemiTrailer articulated = AddTractorSemiTrailer(library, tractor, trailer);
  if (articulated.Vehicle) {
    CopyTosChar(__FILE__, __LINE__, &RecordOf<Vehicle>(articulated.Vehicle)->General.Name, u"Articulated 21 m");
    made.Articulated = articulated.Vehicle->General.ID;
  }
  return made;
}

// The road centre line: 30 m east from the origin, a quarter circle of 20 m
// radius turning left, 30 m north.
constexpr double kQuarterBulge = 0.41421356237309503;  // tan(22.5 degrees)
const KvDbPolyline::Vertex kRoad[] = {{{0, 0}, 0}, {{30, 0}, kQuarterBulge}, {{50, 20}, 0}, {{50, 50}, 0}};

// Adds the road line on its layer "ROAD" to model space; its id, null when
// it could not be added.
KvDbObjectId AddRoad(KvDbDatabase& database) {
  KvDbLayerTable* layers = nullptr;
  if (database.getLayerTable(layers, Kv::kForWrite) != Kv::eOk) return {};
  auto* layer = new KvDbLayerTableRecord();
  layer->setName(u"ROAD");
  layer->setColor(KvCmColor::fromIndex(8));
  KvDbObjectId layerId;
  const bool added = layers->add(layerId, layer) == Kv::eOk;
  if (added) layer->close();
  else delete layer;
  layers->close();
  if (!added) return {};

  auto* road = new KvDbPolyline();
  for (uint32_t i = 0; i < std::size(kRoad); ++i) road->addVertexAt(i, kRoad[i].point, kRoad[i].bulge);
  road->setLayer(layerId);
  KvDbBlockTableRecord* model = nullptr;
  if (kvdbOpenObject(model, database.modelSpaceId(), Kv::kForWrite) != Kv::eOk) {
    delete road;
    return {};
  }
  KvDbObjectId id;
  const bool appended = model->appendKvDbEntity(id, road) == Kv::eOk;
  model->close();
  if (!appended) {
    delete road;
    return {};
  }
  road->close();
  return id;
}

// The nodes of a polyline of the drawing, linked along it, as the follow
// drive takes a picked line.
std::vector<FollowPts> FollowNodesOf(const KvDbObjectId& id) {
  std::vector<FollowPts> nodes;
  KvDbPolyline* line = nullptr;
  if (kvdbOpenObject(line, id, Kv::kForRead) != Kv::eOk) return nodes;
  for (const KvDbPolyline::Vertex& vertex : line->vertices()) {
    FollowPts node{};
    node.Header.StructID = kStructIdFollowPts;
    node.Point = {vertex.point.x, vertex.point.y, 0};
    node.Bulge = vertex.bulge;
    nodes.push_back(node);
  }
  line->close();
  for (size_t i = 0; i < nodes.size(); ++i) {
    nodes[i].Header.Next = i + 1 < nodes.size() ? &nodes[i + 1] : nullptr;
    nodes[i].Header.Previous = i > 0 ? &nodes[i - 1] : nullptr;
  }
  return nodes;
}

// Drives a new path of the vehicle along the nodes from their first one and
// closes its edit; true when the whole line was followed.
bool FollowWithNewPath(LibraryFileDetails* library, int32_t vehicle, std::vector<FollowPts>& nodes) {
  if (nodes.empty() || vehicle == 0) return false;
  VehicleSelection selection{library, vehicle};
  PathHeader* path = nullptr;
  sPoint pick = nodes.front().Point;
  const int32_t followed =
      CallService<slot::FollowPointList>(&path, &selection, &nodes.front(), &nodes.back(), &pick);
  if (!path) return false;
  return CallService<slot::ClosePathAfterEdit>(path) == 1 && followed == 1;
}

// Writes the example drawing: the road line and the two vehicles driven
// along it, made through the object enabler's services in a drawing of the
// host and saved by its database. True when all went.
bool WriteSweptPathDrawing(LibraryFileDetails* vehicles, const ExampleVehicles& made, const fs::path& file) {
  RegisterDbxClasses();
  bool ok = false;
  {
    KvDbDatabase database(true);
    kovex::SetWorkingDatabase(&database);
    if (GetDrawingSettingsFromDatabase(&database, nullptr)) {
      const KvDbObjectId road = AddRoad(database);
      std::vector<FollowPts> nodes = road.isNull() ? std::vector<FollowPts>() : FollowNodesOf(road);
      ok = FollowWithNewPath(vehicles, made.Articulated, nodes);
      ok = FollowWithNewPath(vehicles, made.Truck, nodes) && ok;
      ok = ok && database.saveAs(U16(file), KvDbSaveFormat::kDxf) == Kv::eOk;
    }
    kovex::SetWorkingDatabase(nullptr);
  }
  UnregisterDbxClasses();
  return ok;
}

// The example boarding bridge: a fixed leg from the rotunda at the
// terminal, a telescopic tunnel that extends from 10 to 25 m (its box
// sections drawn from those limits), and the cab leg with its buffer: the
// tunnel's last, narrowest section, which carries the tunnel on to the cab.
const BoardingBridgeDefinition* AddExampleBridge(BoardingBridgeLibraryFile* library) {
  BoardingBridgeDefinition* bridge = NewBoardingBridgeDefinition(library, nullptr, nullptr, nullptr);
  if (!bridge) return nullptr;
  CopyTosChar(__FILE__, __LINE__, &bridge->Name, u"Example Bridge");
  BoardingBridgeLeg* fixed = NewBoardingBridgeLeg(bridge);
  BoardingBridgeLeg* tunnel = NewBoardingBridgeLeg(bridge);
  BoardingBridgeLeg* cab = NewBoardingBridgeLeg(bridge);
  if (!fixed || !tunnel || !cab) return nullptr;
  fixed->ParkedLength = Metres(4);
  fixed->RotundaDiamater = Metres(4);
  tunnel->ParkedLength = Metres(15);
  tunnel->TunnelWidth = Metres(2.5);
  tunnel->TunnelHeight = Metres(3);
  tunnel->TunnelBoxSections = 0;
  SetBoardingBridgeLimit(&tunnel->LengthLimits, 0, Metres(10), Metres(25));
  cab->Flags = kLegCabBuffer;
  cab->ParkedLength = Metres(3);
  cab->TunnelWidth = Metres(2.2);
  cab->TunnelHeight = Metres(3);
  cab->BufferParkedLength = Metres(1);
  cab->BufferWidth = Metres(3);
  CopyTosChar(__FILE__, __LINE__, &cab->BufferName, u"Cab buffer");
  return bridge;
}

// A centre line of the stand from a point, running for a length along the
// angle (drawing units, radians).
AirportStandCentreLine* AddExampleCentreLine(AirportStand* stand, const sPoint& from, double angle, double length) {
  auto* line = AllocateRecord<AirportStandCentreLine>(kStructIdAirportStandCentreLine, __FILE__, __LINE__);
  if (!line) return nullptr;
  line->Header.Parent = stand;
  SetNextUniqueID(line, &stand->CentreLines);
  AddToLList(line, &stand->CentreLines);
  line->Location = from;
  line->Angle = angle;
  line->Length = length;
  return line;
}

// Writes the example stand drawing: one stand at (0,0) with the example
// bridge at (0,0), a centre line from (30,-20) 60 m north with a stop point
// 30 m along it, and a service point with rings of 5, 10, 15 and 20 m;
// made through the object enabler's services in a drawing of the host and
// saved by its database. True when all went.
// The example junction standard: a roundabout standard "Example
// Roundabout" with a 30 m island, a 2 m apron and two circulatory lanes of
// 5 m, fastest paths, and a two-lane arm of 3.5 m lanes on entry and exit.
JunctionStandard* AddExampleJunctionStandard(LibraryStandardFile* file) {
  JunctionStandard* s = NewJunctionStandard(file, kStructIdJunctionStandardRoundabout, nullptr, nullptr, nullptr);
  if (!s) return nullptr;
  CopyTosChar(__FILE__, __LINE__, &s->Name, u"Example Roundabout");
  CopyTosChar(__FILE__, __LINE__, &s->GUID, qmx_sample::kRoundaboutStandardGUID);
  auto set = [](DesignStandardsValue& v, int32_t value) {
    v.ValueBits |= kValueDefaultSet;
    v.DefaultValue = value;
  };
  DesignStandard_JunctionIsland& island = s->Island;
  set(island.CentreIslandDiameter, 30000000);
  set(island.ApronWidth, 2000000);
  set(island.CurbOffset, 500000);
  set(island.InsideLaneOffset, 250000);
  set(island.CirculatoryLanes, 2);
  set(island.CirculatoryLaneWidth[0], 5000000);
  set(island.CirculatoryLaneWidth[1], 5000000);
  ApplyJunctionIslandInvariants(&island);
  // Fastest paths start and end 50 m out from the yield points and keep
  // 1.5 m from the kerbs, the island and the arms' centre lines; their
  // entry, circulating and exit arcs are fitted over 25 m.
  DesignStandard_JunctionFastestLine& fastest = s->FastestLine;
  set(fastest.StartDistanceFromIntersect, 50000000);
  set(fastest.EndDistanceFromIntersect, 50000000);
  set(fastest.RadiusCalculationLength, 25000000);  // the arcs' radii fitted over 25 m
  for (DesignStandardsValue* offset : {&fastest.StartOffsetFromCentreline, &fastest.EndOffsetFromCentreline,
                                       &fastest.EntryOffset, &fastest.ExitOffset, &fastest.IslandOffset})
    set(*offset, 1500000);
  for (DesignStandard_JunctionArmSideSettings* side : {&s->Arm.Entry, &s->Arm.Exit}) {
    set(side->Lanes, 2);
    set(side->LaneWidth, 3500000);
    set(side->MultiLaneWidth, 3500000);
    set(side->Width, 7000000);
    set(side->RoadLanes, 2);
    set(side->RoadLaneWidth, 3500000);
    // The outer edge meets the circulatory carriageway on a 20 m roundel:
    // without one no entry yield line is built, and nothing measured from
    // it (the give-way posts) can be placed.
    set(side->OuterETWRoundelRadius.Distance, 20000000);
  }
  // Two sign locations an arm, one sign each: a give-way sign 1 m beyond the
  // entry's outer line at the yield line, and a roundabout sign
  // facing the entry across the circulatory carriageway, 1 m beyond the
  // outside kerb.
  // Each stands on one post 40 mm in radius; the plates' blocks are the
  // example sign blocks of the library (WriteSignBlockFiles): the give-way
  // triangle standing on its point (shape 3), the roundabout disc (shape 1).
  struct ExampleSign {
    int32_t id;
    const char16_t* location;
    int32_t position, lateral, longitudinal, lateralOffset, longitudinalOffset;
    int32_t signId;
    const char16_t* sign;
    const char16_t* block;
    int32_t shape;
  };
  const ExampleSign signs[] = {
      {1, u"Entry", 1, 10, 20, 1000000, 0, 2, u"Give Way", u"GIVEWAY", 3},
      {3, u"Central Island", 2, 11, 20, 1000000, 0, 4, u"Roundabout", u"ROUNDABOUT", 1},
  };
  for (const ExampleSign& e : signs) {
    DesignStandard_SignageLocation* location = nullptr;
    DesignStandard_Signage* sign = nullptr;
    if (NewSignageLocationStandard(&location, kStructIdDesignStandardSignageLocation, nullptr, __FILE__, __LINE__) !=
        1)
      break;
    location->ID = e.id;
    CopyTosChar(__FILE__, __LINE__, &location->Name, e.location);
    location->SignageConfig.PositionMethod = e.position;
    location->SignageConfig.LateralMethod = e.lateral;
    location->SignageConfig.LongitudalMethod = e.longitudinal;
    location->SignageConfig.HeightMethod = 33;
    set(location->LateralOffset, e.lateralOffset);
    set(location->LongitudalOffset, e.longitudinalOffset);
    set(location->NumberOfPosts, 1);
    set(location->PostRadius, 40000);
    AddToLList(location, &s->JunctionSignageStandard.Locations);
    if (NewSignageStandard(&sign, kStructIdDesignStandardSignage, nullptr, __FILE__, __LINE__) != 1) break;
    sign->ID = e.signId;
    sign->Type = 1;
    CopyTosChar(__FILE__, __LINE__, &sign->Name, e.sign);
    CopyTosChar(__FILE__, __LINE__, &sign->BlockName, e.block);
    sign->Shape = e.shape;
    sign->Width = sign->Height = 0.75;
    set(sign->MountHeight, 1500000);
    AddToLList(sign, &location->Signs);
  }
  // The marking set: the arms' edge, splitter, centre, lane and yield lines
  // with the central reservation hatch, the central roundel with its apron
  // and apron hatch, the circulatory nearside, concentric lane lines and a
  // spiral whose entry path is hatched.
  const struct {
    int32_t type, subType, options;
  } markings[] = {{100, 0, 0},   {101, 0, 0},   {103, 0, 0},   {104, 0, 0},   {110, 0, 0},
                  {111, 0, 0},   {113, 0, 0},   {201, 0, 0},   {202, 0, 0},   {203, 0, 0},
                  {204, 101, 0}, {205, 0, 0},   {204, 107, kLinageEntryPathPiece}};
  int32_t markingId = 0;
  for (const auto& e : markings) {
    DesignStandard_Linage* entry = nullptr;
    if (NewLinageStandard(&entry, nullptr, __FILE__, __LINE__) != 1) break;
    entry->Type = e.type;
    entry->SubType = e.subType;
    entry->ID = ++markingId;
    entry->Flags = kLinageEntryVisible;
    entry->Options = e.options;
    const LinageTypeRow* row = FindLinageTypeRow(e.type, e.subType, true);
    CopyTosChar(__FILE__, __LINE__, &entry->Name, row && row->Name ? row->Name : u"Marking");
    AddToLList(entry, &s->JunctionLinageStandard.Entries);
  }
  // One sight-line standard, "SSD 50": the approach stopping sight distance
  // at a fixed 50 km/h by the metric stopping-sight equation (its default
  // reaction time and deceleration), from a driver's eye on lane 1 to an
  // object on lane 1 at the yield line.
  if (EquationData* equation = NewEquationData(10)) {
    AddToLList(equation, &s->EquationDataList);
    DesignStandard_Visibility* sight = nullptr;
    if (NewVisibilityStandard(&sight, kStructIdDesignStandardJunctionVisibility, nullptr, __FILE__, __LINE__) == 1) {
      sight->ID = 1;
      CopyTosChar(__FILE__, __LINE__, &sight->Name, u"SSD 50");
      sight->Type = 1;
      sight->Flags = 0x1;
      sight->SpeedMethod = 0;
      sight->FixedSpeed = 13888889;  // 50 km/h in micrometres per second
      sight->DistanceMethod = 1;
      sight->EquationID = equation->EquationID;
      sight->Subject.PositionMethod = 21;
      sight->Subject.LateralMethod = 0;
      sight->Subject.Symbol = 2;
      sight->Object.PositionMethod = 21;
      sight->Object.LateralMethod = 0;
      sight->Object.Symbol = 1;
      AddToLList(sight, &s->VisibilityList);
    }
  }
  return s;
}

// Writes the example roundabout drawing: a roundabout of the example
// standard at (0,0) with four arms coming in from the east, north, west and
// south (drawn alignments from 100 m out to 20 m out, approaches from the
// blend point 40 m out), made through the object enabler's services in a
// drawing of the host and saved by its database, as the drawing is before
// its first calculation. True when all went.
bool WriteRoundaboutDrawing(JunctionStandard* standard, const fs::path& file) {
  RegisterDbxClasses();
  bool ok = false;
  {
    KvDbDatabase database(true);
    kovex::SetWorkingDatabase(&database);
    DrawingSettings* settings = GetDrawingSettingsFromDatabase(&database, nullptr);
    CorvaldCadEntity* record = nullptr;
    // The drawing keeps its own copy of the standard in its pool, as a
    // drawing made by a user does, so that the roundabout finds it again
    // when the drawing is read.
    JunctionStandard* pooled =
        settings ? CopyJunctionStandardToPool(settings, settings->JunctionStandardPool, standard) : nullptr;
    if (pooled) standard = pooled;
    ok = settings && CreateJunction(0, settings, &record, kJunctionKindRoundabout, standard) == 1 && record;
    Junction* junction = ok ? AsJunction(record) : nullptr;
    const double m = CorvaldCadEntity::_1m(junction);
    for (int32_t i = 0; i < 4 && ok; ++i) {
      const double a = i * kHalfPi;
      const double c = std::cos(a), sn = std::sin(a);
      JunctionArm* arm = nullptr;
      ok = CreateJunctionArm(record, &arm, nullptr, nullptr) == 1 && arm;
      if (!ok) break;
      arm->Alignment.Add(100 * c * m, 100 * sn * m, 0.0);
      arm->Alignment.Add(20 * c * m, 20 * sn * m, 0.0);
      arm->AdjustedAlignment.Add(40 * c * m, 40 * sn * m, 0.0);
      arm->AdjustedAlignment.Add(20 * c * m, 20 * sn * m, 0.0);
      arm->BlendPoint = sPoint{40 * c * m, 40 * sn * m, 0};
      arm->BlendPointAngle = a + 2 * kHalfPi;
      arm->IntersectPoint = sPoint{20 * c * m, 20 * sn * m, 0};
      JunctionArm::SetEntryLanesValue(arm, 2);
      JunctionArm::SetExitLanesValue(arm, 2);
      arm->Entry.LaneWidth = arm->Exit.LaneWidth = 3.5 * m;
      arm->Entry.RoadLaneWidth = arm->Exit.RoadLaneWidth = 3.5 * m;
      // A splitter island on each arm, set out round a splitter triangle.
      arm->Flags |= 0x4;
      arm->SplitterCalculationMode = 1;
      arm->SplitterTargetMode = 1;
      arm->ConstructionTriangleLength.Distance = 12 * m;
      arm->ConstructionTriangleWidth.Distance = 4 * m;
      arm->ConstructionTriangleStartOffset.Distance = 0.5 * m;
      for (JunctionArmSideValues* side : {&arm->Entry, &arm->Exit}) {
        side->SplitterRoundelRadius.Distance = 15 * m;
        side->SplitterStartRadius.Distance = 10 * m;
      }
      ok = AddJunctionArm(record, arm, 0, nullptr, nullptr, 0) == 1;
      if (!ok) break;
      junction->ArmTable[i].Arm = arm;
      junction->ArmTable[i].Index = arm->ArmIndex;
      junction->ArmTable[i].RotationAngle = a;
      junction->ArmTable[i].OrdinalAngle = i;
    }
    // Surface levels on: the arms start 50 m up and keep that level, the
    // centre stands 0.6 m above them, so that every arm pair carries its
    // levelled surface construction lines.
    if (ok) {
      junction->Surface.LevelFlags |= 0x1;
      junction->Surface.ElevationAtCenter = 50.6 * m;
      for (int32_t i = 0; i < 4; ++i)
        if (JunctionArm* arm = junction->ArmTable[i].Arm) {
          arm->ElevationAtStart = 50 * m;
          arm->ElevationFlags |= 0x1;
        }
    }
    // Laid out by the engine as a user's drawing would hold it: kerbs,
    // splitter islands, fastest paths and the rest come from the standard.
    const int32_t calculated = ok ? CallService<slot::RecalculateJunction>(record, 0) : 0;
    if (ok && calculated != 1) std::fprintf(stderr, "the example roundabout did not calculate (%d)\n", calculated);
    ok = ok && calculated == 1;
    // The drawing owns the roundabout once it is saved into it.
    ok = ok && CallService<slot::SaveCorvaldCadEntityToDrawing>(record) == 1;
    // The layers of the junction's elements, as a user's insertion makes
    // them, so that each element draws on its own layer.
    if (ok) CallService<slot::ValidateCorvaldCadEntityLayers>(record);
    ok = ok && database.saveAs(U16(file), KvDbSaveFormat::kDxf) == Kv::eOk;
    kovex::SetWorkingDatabase(nullptr);
  }
  UnregisterDbxClasses();
  return ok;
}

bool WriteStandDrawing(const BoardingBridgeDefinition* bridge, const fs::path& file) {
  RegisterDbxClasses();
  bool ok = false;
  {
    KvDbDatabase database(true);
    kovex::SetWorkingDatabase(&database);
    AirportStand* stand = nullptr;
    DrawingSettings* settings = GetDrawingSettingsFromDatabase(&database, nullptr);
    if (settings && CreateAirportStand(0, settings, &stand) == 1 && stand) {
      const sPoint origin{0, 0, 0};
      AirportStandBoardingBridge model{};
      ok = CreateBoardingBridge(stand, &model, bridge, &origin) == 1;
      AirportStandCentreLine* line = AddExampleCentreLine(stand, {30, -20, 0}, kHalfPi, 60);
      auto* stop = AllocateRecord<AirportStandStopPoint>(kStructIdAirportStandStopPoint, __FILE__, __LINE__);
      auto* service = AllocateRecord<AirportStandService>(kStructIdAirportStandService, __FILE__, __LINE__);
      ok = ok && line && stop && service;
      if (stop) {
        stop->Header.Parent = line;
        // Named as a user names a new stop line, so that it carries its label.
        CopyTosChar(__FILE__, __LINE__, &stop->Name, u"Stop 1");
        stop->Offset = 30;
        if (line) {
          VectorEnd(&line->Location, stop->Offset, line->Angle, &stop->Location);
          SetNextUniqueID(stop, &line->StopPoints);
          AddToLList(stop, &line->StopPoints);
        }
      }
      if (service) {
        service->Header.Parent = stand;
        service->Location = {40, 10, 0};
        service->MinDistance = Metres(5);
        service->MinWarningDistance = Metres(10);
        service->MaxWarningDistance = Metres(15);
        service->MaxDistance = Metres(20);
        SetNextUniqueID(service, &stand->Services);
        AddToLList(service, &stand->Services);
      }
      ok = ok && RecalculateAirportStand(stand) == 1;
      ok = ok && CallService<slot::SaveCorvaldCadEntityToDrawing>(stand) == 1;
      ok = ok && database.saveAs(U16(file), KvDbSaveFormat::kDxf) == Kv::eOk;
    }
    kovex::SetWorkingDatabase(nullptr);
  }
  UnregisterDbxClasses();
  return ok;
}

// Writes the example parking drawing (see the head of this file); true when
// all went.
bool WriteParkingDrawing(const fs::path& file) {
  RegisterDbxClasses();
  bool ok = false;
  {
    KvDbDatabase database(true);
    kovex::SetWorkingDatabase(&database);
    DrawingSettings* settings = GetDrawingSettingsFromDatabase(&database, nullptr);
    ParkingLayoutStandard* standard =
        settings && settings->ParkingStandardPool
            ? NewParkingLayoutStandard(settings->ParkingStandardPool, nullptr, settings, nullptr)
            : nullptr;
    ok = standard != nullptr;
    struct ExampleRow {
      const char16_t* Title;
      std::vector<sPoint> Points;
      std::vector<double> Bulges;
    };
    const ExampleRow rows[] = {
        {u"Row A", {{0, 0, 0}, {60, 0, 0}}, {0, 0}},
        {u"Row B", {{0, -40, 0}, {30, -40, 0}, {55, -15, 0}}, {0, std::tan(kHalfPi / 4), 0}},
    };
    for (const ExampleRow& example : rows) {
      ParkingRowDetails* row = nullptr;
      ok = ok && CreateParkingRow(0, settings, &row) == 1 && AssignParkingRowStandard(row, standard) == 1;
      if (!ok) break;
      CopyTosChar(__FILE__, __LINE__, &row->HostData.Title, example.Title);
      row->HostData.DBUToDUFactorDistance = 1e-6;  // metres
      row->HostData.DrivingConvention = 1;
      for (size_t i = 0; i < example.Points.size() && ok; ++i) {
        ParkingVertexDetails* vertex = CreateParkingVertexDetails(row);
        ok = vertex != nullptr;
        if (vertex) {
          vertex->Point = example.Points[i];
          vertex->Bulge = example.Bulges[i];
        }
      }
      ok = ok && RecalcParkingRow(row) == 1 && CallService<slot::SaveCorvaldCadEntityToDrawing>(row) == 1;
    }
    ok = ok && database.saveAs(U16(file), KvDbSaveFormat::kDxf) == Kv::eOk;
    kovex::SetWorkingDatabase(nullptr);
  }
  UnregisterDbxClasses();
  return ok;
}

// Writes the drawing of the road line alone; true when it went.
bool WriteRoadDrawing(const fs::path& file) {
  KvDbDatabase database(true);
  return !AddRoad(database).isNull() && database.saveAs(U16(file), KvDbSaveFormat::kDxf) == Kv::eOk;
}

// Writes the three approach roads of the roundabout example, each a
// two-vertex polyline on layer "ROAD"; true when it went.
bool WriteApproachesDrawing(const fs::path& file) {
  KvDbDatabase database(true);
  KvDbLayerTable* layers = nullptr;
  if (database.getLayerTable(layers, Kv::kForWrite) != Kv::eOk) return false;
  auto* layer = new KvDbLayerTableRecord();
  layer->setName(u"ROAD");
  layer->setColor(KvCmColor::fromIndex(8));
  KvDbObjectId layerId;
  const bool added = layers->add(layerId, layer) == Kv::eOk;
  if (added) layer->close();
  else delete layer;
  layers->close();
  if (!added) return false;
  constexpr double kRoads[3][4] = {{30, 0, 160, 0}, {0, 30, 0, 160}, {-30, 0, -160, 0}};
  for (const auto& road : kRoads) {
    KvDbBlockTableRecord* model = nullptr;
    if (kvdbOpenObject(model, database.modelSpaceId(), Kv::kForWrite) != Kv::eOk) return false;
    auto* line = new KvDbPolyline();
    line->addVertexAt(0, {road[0], road[1]}, 0);
    line->addVertexAt(1, {road[2], road[3]}, 0);
    line->setLayer(layerId);
    KvDbObjectId id;
    const bool appended = model->appendKvDbEntity(id, line) == Kv::eOk;
    model->close();
    if (!appended) {
      delete line;
      return false;
    }
    line->close();
  }
  return database.saveAs(U16(file), KvDbSaveFormat::kDxf) == Kv::eOk;
}

// Appends an entity to model space and closes it; its id (null when it
// could not be added: the entity is then deleted).
KvDbObjectId AppendToModelSpace(KvDbDatabase& database, KvDbEntity* entity) {
  KvDbBlockTableRecord* model = nullptr;
  if (kvdbOpenObject(model, database.modelSpaceId(), Kv::kForWrite) != Kv::eOk) {
    delete entity;
    return {};
  }
  KvDbObjectId id;
  const bool appended = model->appendKvDbEntity(id, entity) == Kv::eOk;
  model->close();
  if (!appended) {
    delete entity;
    return {};
  }
  entity->close();
  return id;
}

// A line beside the alignment at an offset (left positive), a point every
// metre and one at its end.
landrix::FeatureLinePoints OffsetLine(const landrix::LndcAlignment& alignment, double offset) {
  landrix::FeatureLinePoints points;
  const double length = alignment.length();
  const auto at = [&](double d) {
    constexpr double kHalfStep = 0.01;
    KvGePoint3d p, before, after;
    alignment.pointAtDistance(d, &p);
    alignment.pointAtDistance(std::max(0.0, d - kHalfStep), &before);
    alignment.pointAtDistance(std::min(length, d + kHalfStep), &after);
    const double dx = after.x - before.x, dy = after.y - before.y, n = std::hypot(dx, dy);
    return KvGePoint3d{p.x - dy / n * offset, p.y + dx / n * offset, p.z};
  };
  for (double d = 0; d < length; d += 1.0) points.push_back(at(d));
  points.push_back(at(length));
  return points;
}

// The corridor "Road A Corridor" of the road: one baseline on the road and
// its ground profile with one region applying the assembly "Lane", whose
// feature lines are the edges of the travelled way ("ETW") 3.5 m either side
// and the crown ("Crown") on the centre line.
bool AppendRoadCorridor(KvDbDatabase& database, const landrix::LndcAlignment& road, const KvDbObjectId& roadId,
                        const KvDbObjectId& profileId) {
  auto* lane = new landrix::LndcAssembly();
  lane->setName(u"Lane");
  lane->setPosition({70, -10, 0});
  lane->setSize(7, 1);
  lane->setSubassemblies({u"Lane - Left", u"Lane - Right"});
  const KvDbObjectId laneId = AppendToModelSpace(database, lane);
  if (laneId.isNull()) return false;
  landrix::Baseline baseline;
  baseline.name = u"Road A";
  baseline.alignment = roadId;
  baseline.profile = profileId;
  baseline.startStation = road.startStation();
  baseline.endStation = road.endStation();
  landrix::Region region;
  region.name = u"Road A";
  region.assembly = laneId;
  region.startStation = baseline.startStation;
  region.endStation = baseline.endStation;
  baseline.regions.push_back(region);
  baseline.collections.push_back({u"ETW", {OffsetLine(road, 3.5), OffsetLine(road, -3.5)}});
  baseline.collections.push_back({u"Crown", {OffsetLine(road, 0)}});
  auto* corridor = new landrix::LndcCorridor();
  corridor->setName(u"Road A Corridor");
  corridor->setCodeSet({u"ETW", u"Crown"});
  corridor->addBaseline(std::move(baseline));
  corridor->rebuild();
  return !AppendToModelSpace(database, corridor).isNull();
}

// Writes the road-design drawing; true when it went.
bool WriteRoadDesignDrawing(const fs::path& file) {
  landrix::RegisterClasses();
  bool ok = false;
  {
    KvDbDatabase database(true);
    ok = !landrix::CreateLandrixDocument(&database).isNull();
    auto* road = new landrix::LndcAlignment();
    road->setName(u"Road A");
    road->addFixedLine({0, 0, 0}, {30, 0, 0});
    road->addFixedCurve({30, 0, 0}, {50, 20, 0}, {1, 0, 0});
    road->addFixedLine({50, 20, 0}, {50, 50, 0});
    const KvDbObjectId roadId = AppendToModelSpace(database, road);
    // The ground: a plane rising 2 % to the east, on a 10 m grid.
    std::vector<KvGePoint3d> points;
    std::vector<landrix::LndcSurface::Triangle> triangles;
    constexpr int32_t kLines = 11;  // -25, -15, ... 75
    for (int32_t row = 0; row < kLines; ++row)
      for (int32_t column = 0; column < kLines; ++column) {
        const double x = -25 + 10.0 * column, y = -25 + 10.0 * row;
        points.push_back({x, y, 100 + 0.02 * x});
      }
    for (int32_t row = 0; row + 1 < kLines; ++row)
      for (int32_t column = 0; column + 1 < kLines; ++column) {
        const int32_t a = row * kLines + column, b = a + 1, c = a + kLines + 1, d = a + kLines;
        triangles.push_back({a, b, c});
        triangles.push_back({a, c, d});
      }
    auto* ground = new landrix::LndcSurface();
    ground->setName(u"Ground");
    ok = ground->setTin(std::move(points), std::move(triangles)) == Kv::eOk && ok;
    const KvDbObjectId groundId = AppendToModelSpace(database, ground);
    ok = ok && !roadId.isNull() && !groundId.isNull();
    landrix::LndcAlignment* alignment = nullptr;
    landrix::LndcSurface* surface = nullptr;
    if (ok && kvdbOpenObject(alignment, roadId, Kv::kForWrite) == Kv::eOk) {
      if (kvdbOpenObject(surface, groundId, Kv::kForRead) == Kv::eOk) {
        const KvDbObjectId profileId = AppendToModelSpace(
            database, landrix::LndcProfile::createFromSurface(u"Road A Ground", *alignment, *surface));
        surface->close();
        auto* view = new landrix::LndcProfileView();
        view->setName(u"Road A");
        view->setAlignment(roadId);
        view->setOrigin({0, -80, 0});
        view->setStartStation(alignment->startStation());
        view->setEndStation(alignment->endStation());
        view->setDatum(95);
        const KvDbObjectId viewId = AppendToModelSpace(database, view);
        ok = !profileId.isNull() && !viewId.isNull() && alignment->addProfile(profileId) == Kv::eOk &&
             alignment->addProfileView(viewId) == Kv::eOk;
        ok = ok && AppendRoadCorridor(database, *alignment, roadId, profileId);
      } else {
        ok = false;
      }
      alignment->close();
    } else {
      ok = false;
    }
    ok = ok && database.saveAs(U16(file), KvDbSaveFormat::kDxf) == Kv::eOk;
  }
  landrix::UnregisterClasses();
  return ok;
}

// Writes the road-design drawing of the model-exchange example, its record
// files and scripts; true when all went.
bool WriteModelExchangeExample(const fs::path& folder) {
  landrix::RegisterClasses();
  bool ok = true;
  {
    KvDbDatabase database(true);
    ok = !landrix::CreateLandrixDocument(&database).isNull();
    for (const qmx_sample::Road& road : qmx_sample::kRoads) {
      auto* alignment = new landrix::LndcAlignment();
      alignment->setName(road.Name);
      alignment->addFixedLine({road.X, road.Y, 0}, {0, 0, 0});
      const KvDbObjectId alignmentId = AppendToModelSpace(database, alignment);
      ok = ok && !alignmentId.isNull() && kvdbOpenObject(alignment, alignmentId, Kv::kForWrite) == Kv::eOk;
      if (!ok) break;
      landrix::LndcProfile* profile = landrix::LndcProfile::createByLayout(road.Name, *alignment);
      ok = profile && profile->addFixedTangent({alignment->startStation(), 100}, {alignment->endStation(), 100}) == Kv::eOk;
      const KvDbObjectId profileId = ok ? AppendToModelSpace(database, profile) : KvDbObjectId();
      if (!ok) delete profile;
      ok = ok && !profileId.isNull() && alignment->addProfile(profileId) == Kv::eOk;
      alignment->close();
    }
    ok = ok && database.saveAs(U16(folder / "qmx-roads.dxf"), KvDbSaveFormat::kDxf) == Kv::eOk;
  }
  landrix::UnregisterClasses();
  const qmx_sample::SampleRoundabout sample;
  for (const int32_t version : {1, 2}) {
    const std::string suffix = version == 1 ? "" : "-v2";
    const fs::path record = folder / ("qmx-roundabout" + suffix + ".qmxr");
    const std::vector<uint8_t> bytes = landrix::WriteQmxRecordFile(version, &sample.Data);
    std::ofstream file(record, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ok = static_cast<bool>(file) && ok;
    std::ofstream script(folder / ("qmx-import" + suffix + ".scr"));
    // The record file by its name alone: the import finds it beside the
    // drawing, so that the root holds no path of its own.
    const std::string name = record.filename().string();
    script << "QMXIMPORT\n" << name << "\nQMXIMPORT\n" << name << "\n";
    ok = static_cast<bool>(script) && ok;
  }
  return ok;
}

// Writes the data files with the engine's own writers, and the example
// drawing with the vehicles of the library; true when all went.
bool WriteDataFiles(const fs::path& settingsFolder, const fs::path& libraryFolder, const fs::path& drawing,
                    int32_t* junctionStandardID) {
  LibraryFileDetails* vehicles = nullptr;
  bool ok = CreateLibraryDatabaseInMemory(nullptr, kLibraryInMemoryPool, u"Example Vehicles", &vehicles) == 1;
  // The exported settings carry a vehicle pool holding a copy of the truck;
  // the engine's defaults themselves keep none.
  LibraryFileDetails*& pool = Settings->DefaultDrawingSettings.VehiclePool;
  ok = pool == nullptr && CreateLibraryDatabaseInMemory(nullptr, kLibraryInMemoryPool, nullptr, &pool) == 1 && ok;
  ExampleVehicles made;
  if (vehicles && pool) {
    made = AddExampleVehicles(vehicles);
    int32_t copied = 0;
    ok = made.Truck != 0 && CopyObjectTreeObject(vehicles, made.Truck, pool, 0, -1, &copied, 0, 0) == 1 && ok;
  }
  ok = WriteOutExportedData(&Settings->DefaultDrawingSettings, U16(settingsFolder / "swpa230.KTX").c_str(), 0, 1,
                            0) == 1 &&
       ok;
  if (pool) CloseLibraryDatabase(nullptr, &pool);
  ok = vehicles && WriteOutVehicleLibrary(vehicles, U16(libraryFolder / "Example Vehicles.KTL").c_str()) == 1 && ok;
  ok = vehicles && WriteSweptPathDrawing(vehicles, made, drawing) && ok;
  if (vehicles) CloseLibraryDatabase(nullptr, &vehicles);
  // The parking standards file holds the built-in default standard.
  ParkingLayoutStandardFile* parking = NewParkingLayoutStandardFile(nullptr, u"Example Parking Standards");
  ParkingLayoutStandard* parkingStandard = parking ? NewParkingLayoutStandard(parking, nullptr, nullptr, nullptr) : nullptr;
  ok = parkingStandard && ok;
  if (parkingStandard) CopyTosChar(__FILE__, __LINE__, &parkingStandard->GUID, qmx_sample::kParkingStandardGUID);
  ok = parking && WriteOutParkingStandard(parking, U16(libraryFolder / "Example Parking Standards.KTS").c_str(), 0) == 1 &&
       ok;
  DropParkingLayoutStandardFile(&parking);
  BoardingBridgeLibraryFile* bridges = NewBoardingBridgeLibraryFile(nullptr, u"Example Boarding Bridges");
  const BoardingBridgeDefinition* bridge = bridges ? AddExampleBridge(bridges) : nullptr;
  ok = bridge && WriteOutBoardingBridgeLibrary(bridges, U16(libraryFolder / "Example Boarding Bridges.KTB").c_str()) == 1 &&
       ok;
  ok = bridge && WriteStandDrawing(bridge, drawing.parent_path() / "stand.dxf") && ok;
  DropBoardingBridgeLibraryFile(&bridges);
  LibraryStandardFile* junctions = NewJunctionStandardFile(nullptr, u"Example Junction Standards");
  JunctionStandard* roundaboutStandard = junctions ? AddExampleJunctionStandard(junctions) : nullptr;
  ok = roundaboutStandard && ok;
  if (roundaboutStandard) *junctionStandardID = roundaboutStandard->ID;
  ok = junctions &&
       WriteOutJunctionStandard(junctions, U16(libraryFolder / "Example Junction Standards.KTJ").c_str(), 0) == 1 &&
       ok;
  ok = roundaboutStandard && WriteRoundaboutDrawing(roundaboutStandard, drawing.parent_path() / "roundabout.dxf") && ok;
  DropJunctionStandardFile(&junctions);
  return ok;
}

// The product's corridor assemblies, in the block-file form the extension
// loads them from: one drawing per assembly, driving side and units, each
// holding the one assembly, scrambled as ".sab" files of the folder.
bool WriteAssemblyFiles(const fs::path& folder, const fs::path& scratch) {
  struct Assembly {
    const char16_t* Name;
    double Width, Height;  // metres
    std::vector<std::u16string> Subassemblies;
  };
  const Assembly assemblies[] = {
      {u"Pathora Lane", 3.5, 0.5, {u"offside lane", u"nearside lane"}},
      {u"Pathora Roundel", 4.0, 0.5, {u"offside roundel", u"nearside roundel"}},
      {u"Pathora Cut Fill", 6.0, 2.0, {u"daylight"}},
  };
  constexpr double kFeet = 1 / 0.3048;
  landrix::RegisterClasses();
  bool ok = true;
  for (const Assembly& assembly : assemblies)
    for (const char* side : {"-RHD", "-LHD"})
      for (const bool metric : {true, false}) {
        KvDbDatabase database(true);
        auto* made = new landrix::LndcAssembly();
        made->setName(assembly.Name);
        const double scale = metric ? 1.0 : kFeet;
        made->setSize(assembly.Width * scale, assembly.Height * scale);
        made->setSubassemblies(assembly.Subassemblies);
        ok = !AppendToModelSpace(database, made).isNull() && ok;
        const std::string file = platform::Utf16ToUtf8(assembly.Name) + side + (metric ? "-Metric" : "-Imperial");
        const fs::path plain = scratch / (file + ".dxf");
        ok = database.saveAs(U16(plain), KvDbSaveFormat::kDxf) == Kv::eOk &&
             BlockScrambleCopy(U16(folder / (file + ".sab")), U16(plain)) == 1 && ok;
      }
  landrix::UnregisterClasses();
  return ok;
}

// The example signs' blocks, in the block-file form the extension inserts
// them from (scrambled ".ssb" drawings), in the library's "Signs" folder
// with the description file ("<block>.info") by which the engine finds the
// folder: the plan faces "GIVEWAY-2D" (a triangle on its point with a
// smaller one inside) and "ROUNDABOUT-2D" (a disc with a ring inside), from
// which the extension builds the upright 3D signs, and the back plates of
// their shapes, "SignBackTriangle-2d" (a triangle on its base) and
// "SignBackCircle-2d". Sizes in metres; the extension scales a face to its
// sign.
bool WriteSignBlockFiles(const fs::path& folder, const fs::path& scratch) {
  auto triangle = [](double side, bool onPoint) {
    auto* outline = new KvDbPolyline();
    const double h = side * std::sqrt(3.0) / 2;
    const double tip = onPoint ? -h / 2 : h / 2, base = -tip;
    outline->addVertexAt(0, KvGePoint2d{-side / 2, base});
    outline->addVertexAt(1, KvGePoint2d{side / 2, base});
    outline->addVertexAt(2, KvGePoint2d{0, tip});
    outline->setClosed(true);
    return outline;
  };
  // A disc as a polygon of 48 sides, whose extents the host finds also when
  // the block stands upright.
  auto circle = [](double radius) {
    auto* outline = new KvDbPolyline();
    for (uint32_t i = 0; i < 48; ++i) {
      const double a = 2 * 3.14159265358979323846 * i / 48;
      outline->addVertexAt(i, KvGePoint2d{radius * std::cos(a), radius * std::sin(a)});
    }
    outline->setClosed(true);
    return outline;
  };
  struct Block {
    const char* file;
    std::vector<KvDbEntity*> entities;
  };
  Block blocks[] = {
      {"GIVEWAY-2D", {triangle(0.75, true), triangle(0.45, true)}},
      {"ROUNDABOUT-2D", {circle(0.375), circle(0.25)}},
      {"SignBackTriangle-2d", {triangle(0.75, false)}},
      {"SignBackCircle-2d", {circle(0.375)}},
  };
  bool ok = true;
  for (Block& block : blocks) {
    KvDbDatabase database(true);
    for (KvDbEntity* entity : block.entities) ok = !AppendToModelSpace(database, entity).isNull() && ok;
    const fs::path plain = scratch / (std::string(block.file) + ".dxf");
    ok = database.saveAs(U16(plain), KvDbSaveFormat::kDxf) == Kv::eOk &&
         BlockScrambleCopy(U16(folder / (std::string(block.file) + ".ssb")), U16(plain)) == 1 && ok;
  }
  // The engine only asks whether a description exists.
  for (const char* name : {"GIVEWAY", "ROUNDABOUT"}) {
    std::ofstream info(folder / (std::string(name) + ".info"));
    info << name << " sign of the example junction standard\n";
    ok = static_cast<bool>(info) && ok;
  }
  return ok;
}

}  // namespace

// The data of the engine's self-tests (SelfTestRoot.cpp).
int MakeSelfTestRoot(const char* root);

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--self-test") == 0) return MakeSelfTestRoot(argv[2]);
  if (argc != 2) {
    std::fprintf(stderr, "usage: pathora_example_data ROOT\n");
    return 2;
  }
  FixedMachine machine(u"example");
  platform::InstallServices(&machine);
  std::error_code ec;
  const fs::path root = fs::absolute(argv[1], ec);
  const fs::path scratch = fs::temp_directory_path(ec) / ("pathora-example-" + std::to_string(::getpid()));
  fs::remove_all(root, ec);
  fs::remove_all(scratch, ec);
  fs::create_directories(root, ec);
  fs::create_directories(scratch, ec);

  // The folders of the example root, as the engine will find them.
  platform::SetKnownFolderRoot(U16(root));
  const fs::path settingsFolder =
      fs::path(platform::Utf16ToUtf8(platform::KnownFolderPath(platform::KnownFolder::RoamingAppData))) / "Brindel" /
      "Pathora" / "Settings";
  const fs::path libraryFolder =
      fs::path(platform::Utf16ToUtf8(platform::KnownFolderPath(platform::KnownFolder::CommonAppData))) /
      "Brindel" / "Pathora 2019" / "Library";
  const fs::path drawingFolder =
      fs::path(platform::Utf16ToUtf8(platform::KnownFolderPath(platform::KnownFolder::Documents))) / "Pathora";
  fs::create_directories(settingsFolder, ec);
  fs::create_directories(libraryFolder, ec);
  fs::create_directories(drawingFolder, ec);

  // The engine, started under the scratch root.
  platform::SetKnownFolderRoot(U16(scratch));
  bool ok = InitialiseCoreModules(1, u"", RegisterHostServices, SetDBXProductDetails) == 1;
  int32_t junctionStandardID = 0;
  ok = ok && WriteDataFiles(settingsFolder, libraryFolder, drawingFolder / "swept-path.dxf", &junctionStandardID);
  ok = WriteRoadDrawing(drawingFolder / "road.dxf") && ok;
  ok = WriteApproachesDrawing(drawingFolder / "approaches.dxf") && ok;
  ok = ok && WriteParkingDrawing(drawingFolder / "parking.dxf");
  ok = WriteRoadDesignDrawing(drawingFolder / "landrix-road.dxf") && ok;
  fs::create_directories(libraryFolder / "assemblies", ec);
  ok = WriteAssemblyFiles(libraryFolder / "assemblies", scratch) && ok;
  fs::create_directories(libraryFolder / "Signs", ec);
  ok = WriteSignBlockFiles(libraryFolder / "Signs", scratch) && ok;
  ok = WriteModelExchangeExample(drawingFolder) && ok;
  ShutDown();
  platform::InstallServices(nullptr);
  fs::remove_all(scratch, ec);

  const std::u16string ini = U16(settingsFolder / "ORV.INI");
  ok = platform::WritePrivateProfileString(u"Settings", u"EventLogEnabled", u"1", ini) && ok;
  // Without a capacity program listening, the link gives up at once instead
  // of retrying for seconds.
  ok = platform::WritePrivateProfileString(u"ArcadyLink", u"MaxConnectAttempts", u"1", ini) && ok;
  ok = platform::WritePrivateProfileString(u"ArcadyLink", u"LinkRetryInterval", u"10", ini) && ok;
  // A new roundabout takes the example standard without asking for one.
  const std::u16string systemIni = U16(settingsFolder / "swpa230.INI");
  ok = platform::WritePrivateProfileString(u"Junction", u"DefaultJunctionStandardID",
                                           platform::Utf8ToUtf16(std::to_string(junctionStandardID)), systemIni) &&
       // Named through the machine's data folder, which the engine resolves
       // when it reads the settings: the root holds no path of its own and
       // works copied or moved.
       platform::WritePrivateProfileString(
           u"Junction", u"DefaultJunctionStandardFile",
           u"%PROGRAMDATA%\\Brindel\\Pathora 2019\\Library\\Example Junction Standards.KTJ", systemIni) &&
       ok;
  if (!ok) {
    std::fprintf(stderr, "pathora_example_data: the example data could not be written in %s\n", root.c_str());
    return 1;
  }
  std::printf("Example data written in %s\n", root.c_str());
  return 0;
}
