/*
 * Checks the record allocator and the helpers that work on its records. A record begins with a
 * StructHeader that holds its size, struct id, source line, list links and a pointer to itself;
 * the payload follows. The tests allocate a record, read that header back, and then release the
 * record, or hand a whole chain to ReleaseListMemory. Failures are forced through a process-wide
 * hook, which has to be cleared again before other code allocates. The name lookup needs no
 * allocated record, only a header with its StructID set.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "EngineFixture.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_MemoryUnfilled.h"
#include "clay/CLAY_Text.h"
#include "platform/text.h"

using testing_support::CommandLineCapture;
using testing_support::EngineTest;

using testing_support::ReadBytes;

namespace {

// With a 64-byte header this record takes 120 bytes. It serves as source and destination of a copy
// between records of equal size.
struct Record120 {
  StructHeader Header;
  char Payload[56];
};
// Eight bytes longer than Record120, so that the copy test has a destination whose size differs
// from the source's.
struct Record128 {
  StructHeader Header;
  char Payload[64];
};

// Failure hook that ignores both arguments; returning true makes the allocation fail, so the tests
// can reach the out-of-memory path without using up memory.
bool AlwaysFail(int32_t, int32_t) { return true; }

class MemoryTest : public EngineTest {};

TEST_F(MemoryTest, SizeIsRoundedAbsoluteAndRecordZeroFilled) {
  // The sign of the size is dropped and the result rounded up, so 75 and -75 both give a record of
  // 80 bytes.
  for (int32_t requested : {75, -75}) {
    auto* record = static_cast<unsigned char*>(AllocateMemory(701, requested, "test", 7));
    ASSERT_NE(record, nullptr);
    const StructHeader* header = HeaderOf(record);
    EXPECT_EQ(header->Size, 80);
    EXPECT_EQ(header->StructID, 701);
    EXPECT_EQ(header->Self, record);
    EXPECT_EQ(header->SourceLine, 7);
    // A new record belongs to no list; Owner is set when AddToLList links it in.
    EXPECT_EQ(header->Owner, nullptr);
    // The header fills bytes 0 to 63, so the payload of this 80-byte record is bytes 64 to 79.
    // Rounding adds bytes 75 to 79, and they must be zero too.
    for (int i = 64; i < 80; ++i) EXPECT_EQ(record[i], 0) << i;
    ReleaseMemory(record, "test", 8);
  }
}

TEST_F(MemoryTest, RecordSmallerThanTheHeaderStillHoldsTheHeader) {
  void* record = AllocateMemory(701, 4, "test", 1);
  ASSERT_NE(record, nullptr);
  // The 4 bytes asked for cannot hold the header, so the size is raised to the header's 64.
  // Without that minimum, writing the header would run past the end of the record.
  EXPECT_EQ(HeaderOf(record)->Size, 64);
  ReleaseMemory(record, "test", 2);
}

TEST_F(MemoryTest, StructIdZeroIsLoggedAndStillAllocated) {
  // The capture has to exist before the allocation that writes the entry.
  testing_support::EventLogCapture log;
  void* record = AllocateMemory(0, 16, "test", 1);
  ASSERT_NE(record, nullptr);
  // The whole entry is compared, its time included, so this holds only while the clock the log
  // reads is fixed at 09:05:03.007. Id 0 is reported but does not stop the allocation, as the
  // non-null record shows.
  EXPECT_EQ(log.Text(), "09:05:03.007,..\\clay\\CLAY_MEMORY,611,\r\n");
  ReleaseMemory(record, "test", 2);
}

TEST_F(MemoryTest, FailedAllocationReportsOutOfMemoryAndGivesNull) {
  SetAllocationFailureHook(AlwaysFail);
  EXPECT_EQ(AllocateMemory(701, 80, "somefile", 42), nullptr);
  // The hook stays in force until it is replaced, so it is cleared straight after the one call
  // that should fail; otherwise later allocations would fail as well.
  SetAllocationFailureHook(nullptr);
  // No window may be shown yet, so the message goes to the command line.
  EXPECT_NE(CommandLineCapture().find(u"Pathora is out of memory."), std::u16string::npos);
}

// An unfilled record still has its whole header written (the list links and
// parent null), and fails and reports as any allocation.
TEST_F(MemoryTest, AnUnfilledRecordHasItsHeaderAndFailsAlike) {
  // The size follows the same rule as for a filled record: -75 becomes 75 and is rounded up to 80.
  // The bytes after the header are not checked here, because only the header's contents are
  // promised for this kind of record.
  auto* record = static_cast<StructHeader*>(AllocateMemoryUnfilled(712, -75, "test", 9));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->Size, 80);
  EXPECT_EQ(record->StructID, 712);
  EXPECT_EQ(record->Self, record);
  EXPECT_EQ(record->SourceLine, 9);
  EXPECT_EQ(record->Owner, nullptr);
  // These links need checking here: without the zero fill they are null only if the allocator
  // writes them itself, and list code would follow a stray value as a pointer.
  EXPECT_EQ(record->Next, nullptr);
  EXPECT_EQ(record->Previous, nullptr);
  EXPECT_EQ(record->Parent, nullptr);
  ReleaseMemory(record, "test", 10);
  // The record above is released before the hook goes in, so the hook affects just the allocation
  // under test.
  SetAllocationFailureHook(AlwaysFail);
  EXPECT_EQ(AllocateMemoryUnfilled(712, 80, "somefile", 42), nullptr);
  SetAllocationFailureHook(nullptr);
  EXPECT_NE(CommandLineCapture().find(u"Pathora is out of memory."), std::u16string::npos);
}

TEST_F(MemoryTest, NamesOfStructs) {
  // This is the same number as the length of the full list in the next test, so a struct id added
  // to the names has to be added there and counted in both places.
  EXPECT_EQ(StructNameCount(), 212);
  struct Case {
    int16_t id;
    const char16_t* name;
  };
  // 5 is not a listed id, while 0 is listed under the name "Unknown", so the two give the same
  // text for different reasons.
  for (const Case& c : {Case{512, u"SubReport_Origin"}, Case{5, u"Unknown"}, Case{129, u"Corvald Callout"},
                        Case{1811, u"DesignStandard_JunctionLinage"}, Case{0, u"Unknown"}}) {
    // A header on the stack is enough, since the lookup goes by StructID; the other fields stay
    // zero.
    StructHeader header{};
    header.StructID = c.id;
    EXPECT_EQ(std::u16string(GetNameOfStruct(&header)), c.name) << c.id;
  }
  // A null header gives a text of its own, distinct from "Unknown", so a message can tell a
  // missing record from an unlisted id.
  EXPECT_EQ(std::u16string(GetNameOfStruct(nullptr)), u"Null Pointer");
}

// Every struct id of the list gives its own name (1503 and 1540 share one);
// an id that is not in the list gives "Unknown".
TEST_F(MemoryTest, EveryListedStructIdGivesItsName) {
  // One struct id and the exact name expected for it. Ids are 16 bits wide, like the header's
  // StructID.
  struct Case {
    int16_t id;
    const char16_t* name;
  };
  // clang-format off
  const Case listed[] = {
      {0, u"Unknown"}, {10, u"MemoryCache"}, {11, u"StreamBuffer"}, {100, u"LibraryFileDetails"},
      {101, u"VehicleGroup"}, {102, u"Vehicle"}, {103, u"Unit"}, {104, u"Axle"}, {105, u"AxleGroup"},
      {106, u"Coupling"}, {107, u"Shape"}, {108, u"ShapeGroup"}, {109, u"Linkage"}, {110, u"ObjectType"},
      {111, u"ObjectClassification"}, {112, u"ObjectCategory"}, {113, u"Feature"}, {114, u"User"},
      {115, u"ObjectMapEntry"}, {116, u"Vertex"}, {118, u"SpineVertex"}, {119, u"OldSweptonVertex"},
      {120, u"ObjectAttrib"}, {123, u"WarningSymbol"}, {124, u"ControlEntity"}, {127, u"TableData"},
      {128, u"EquationData"}, {129, u"Corvald Callout"}, {201, u"SpineVehicle"}, {202, u"SpineUnit"},
      {203, u"PathHeader"}, {204, u"PathModel"}, {205, u"PathSection"}, {206, u"PathPoint"}, {207, u"PointBuffer"},
      {208, u"PathTextBuffer"}, {209, u"CalculatedModelMode"}, {210, u"ScriptCommandDetails"},
      {211, u"PathPointBufferHolder"}, {220, u"PathClearanceData"}, {221, u"PathClearanceUnitBody"},
      {222, u"PathClearanceUnitBodyFace"}, {223, u"PathClearanceGroundLine"}, {225, u"PathClearanceVehicleProfile"},
      {226, u"PathCrossSectionGroundedSection"}, {300, u"ScalingUnitDetails"}, {302, u"LineTypeDetails"},
      {303, u"LineWeightDetails"}, {304, u"LayerDetails"}, {340, u"AuditException"}, {341, u"CorvaldCadAuditEntity"},
      {350, u"AutoloadLibrary"}, {360, u"NamedCadObject"}, {361, u"CadSettings"}, {370, u"FeatureLineCode"},
      {371, u"CachedSurfaceEdge"}, {400, u"ShapePolyLine"}, {401, u"ShapeOutlines"}, {402, u"ReportVertexPoint"},
      {403, u"ReportVertexPointBuffer"}, {404, u"ShapeCircle"}, {405, u"ShapeArc"}, {406, u"ShapeLabel"},
      {407, u"ShapeStretchLine"}, {408, u"ShapeArcSegment"}, {420, u"Animation"}, {421, u"AnimationCommand"},
      {422, u"AnimationPath"}, {423, u"AnimationDelay"}, {424, u"AnimationSubReport"}, {425, u"AnimationPointBuffer"},
      {426, u"AnimationView"}, {431, u"ModifiedAnimationObjectData"}, {500, u"DrawingSettings"},
      {501, u"ReportDetails"}, {502, u"PathSettings"}, {503, u"PathGraphicDetails"}, {504, u"MainReport"},
      {505, u"SubReport_Header"}, {506, u"SubReport_OutlineWithLoci"}, {507, u"SubReport_OutlineWithoutLoci"},
      {508, u"SubReport_Chassis"}, {509, u"SubReport_Symbols"}, {510, u"SubReport_Text"}, {511, u"SubReport_Profile"},
      {512, u"SubReport_Origin"}, {513, u"SubReport_SteeringGraph"}, {514, u"SubReport_ServiceReport"},
      {515, u"SubReport_SafetyBox"}, {516, u"SubReport_SightLines"}, {517, u"SubReport_Clearance"},
      {549, u"SubReportDiscreteOffset"}, {570, u"CachedEnvelopeLine"}, {600, u"FollowPts"},
      {601, u"EnvelopePointLocation"}, {602, u"ExtractedData"}, {604, u"GuidedTrackVertex"}, {701, u"sChar"},
      {710, u"sPLine"}, {711, u"sPLineVertex"}, {712, u"sPLineVertexBuffer"}, {730, u"TextBox"},
      {750, u"ReportingStyle"}, {751, u"StyleAttrib"}, {752, u"StyleLayerProperties"}, {799, u"DwgScreenSettings"},
      {800, u"DwgEntityDrawing"}, {802, u"DwgEntity"}, {803, u"DwgEntityAttribs"}, {805, u"DwgEntityColour"},
      {806, u"DwgEntityLineWeight"}, {807, u"DwgEntityGrip"}, {809, u"DwgObject"}, {810, u"DwgEntityBlock"},
      {811, u"DwgLayer"}, {812, u"DwgLineType"}, {813, u"DwgEntityFont"}, {814, u"DwgEntityView"},
      {820, u"DwgEntityViewInsert"}, {821, u"DwgEntityBlockInsert"}, {830, u"DwgEntityCircle"},
      {831, u"DwgEntityArc"}, {832, u"DwgEntityPoint"}, {833, u"DwgEntityLine"}, {834, u"DwgEntityPLine"},
      {836, u"DwgEntityText"}, {837, u"DwgEntityEllipse"}, {900, u"DwgEntitySweptonPath"},
      {901, u"DwgEntitySweptonParkingRow"}, {902, u"DwgEntitySweptonAirportStand"},
      {904, u"DwgEntitySweptonJunction"}, {999, u"DwgExternalEntityFunctions"}, {1000, u"CommandDetails"},
      {1051, u"LibraryStandardGroup"}, {1052, u"LibraryStandardFile"}, {1100, u"ParkingRowDetails"},
      {1101, u"ParkingVertexDetails"}, {1102, u"ParkingBayDetails"}, {1103, u"ParkingPolygonDetails"},
      {1104, u"ParkingPolygonVertex"}, {1250, u"ParkingLayoutStandardFile"}, {1251, u"ParkingLayoutStandard"},
      {1252, u"ParkingLayoutStandardBayType"}, {1253, u"ParkingLayoutStandardServiceType"},
      {1254, u"ParkingLayoutStandardVehicleClass"}, {1255, u"ParkingLayoutStandardValidAngle"},
      {1256, u"ParkingLayoutStandardBaySize"}, {1257, u"ParkingLayoutStandardSafetyZone"},
      {1258, u"ParkingLayoutStandardBayMarking"}, {1261, u"ParkingLayoutStandardGroup"}, {1262, u"ParkingLayoutZone"},
      {1263, u"ParkingSpecialBayDetails"}, {1300, u"CadMapDataTypes"}, {1301, u"CadMapData"},
      {1400, u"BoardingBridgeLibraryFile"}, {1401, u"BoardingBridgeLibraryGroup"},
      {1402, u"BoardingBridgeDefinition"}, {1403, u"BoardingBridgeLeg"}, {1420, u"AirportStand"},
      {1421, u"AirportStandCentreLine"}, {1422, u"AirportStandStopPoint"}, {1423, u"AirportStandService"},
      {1424, u"AirportStandBoardingBridge"}, {1430, u"AirportStandAircraft"}, {1431, u"AirportStandAircraftOutline"},
      {1432, u"AirportStandObjectAttrib"}, {1450, u"AirportStandStyle"}, {1500, u"JunctionRoundabout"},
      {1501, u"JunctionArm"}, {1502, u"JunctionIsland"}, {1503, u"JunctionStandard_Roundabout"},
      {1504, u"JunctionGeometry"}, {1506, u"JunctionIntersection"}, {1507, u"JunctionStandard_Intersection"},
      {1510, u"JunctionStandardFile"}, {1511, u"JunctionStandardGroup"}, {1520, u"DesignStandard_JunctionIsland"},
      {1521, u"DesignStandard_JunctionArm"}, {1522, u"DesignStandard_JunctionArmLane"},
      {1523, u"DesignStandard_JunctionArmIslandKerb"}, {1524, u"DesignStandard_JunctionArmCrossing"},
      {1525, u"DesignStandard_JunctionArmIslandCrossing"}, {1526, u"DesignStandard_JunctionArmRumbleStrip"},
      {1527, u"DesignStandard_JunctionArmSpeedStriping"}, {1529, u"DesignStandard_JunctionVehiclePaths"},
      {1530, u"DesignStandard_JunctionFastestLine"}, {1531, u"DesignStandard_JunctionDesignVehicle"},
      {1532, u"DesignStandard_JunctionArmSplitterIsland"}, {1533, u"DesignStandard_JunctionCrownLines"},
      {1534, u"DesignStandard_JunctionSurfaceLevels"}, {1535, u"DesignStandard_JunctionArmLaneTurnArrows"},
      {1540, u"JunctionStandard_Roundabout"}, {1550, u"DesignStandard_DesignVehicle"},
      {1551, u"DesignStandard_DesignVehicleList"}, {1560, u"JunctionDesignVehicle"},
      {1561, u"JunctionDesignVehicleList"}, {1600, u"Visibility"}, {1601, u"JunctionVisibility"},
      {1650, u"DesignStandard_Visibility"}, {1651, u"DesignStandard_JunctionVisibility"}, {1670, u"VisibilityOption"},
      {1671, u"JunctionVisibilityOption"}, {1700, u"Signage"}, {1701, u"JunctionSignage"},
      {1702, u"JunctionSignageLocation"}, {1710, u"DesignStandard_Signage"},
      {1711, u"DesignStandard_JunctionSignage"}, {1712, u"DesignStandard_SignageLocation"}, {1800, u"Linage"},
      {1801, u"JunctionLinage"}, {1810, u"DesignStandard_Linage"}, {1811, u"DesignStandard_JunctionLinage"},
  };
  // clang-format on
  EXPECT_EQ(std::size(listed), 212u);
  for (const Case& c : listed) {
    StructHeader header{};
    header.StructID = c.id;
    // The names are compared as strings, not as pointers, and the id is printed on failure because
    // the loop alone would not show which entry was wrong.
    EXPECT_EQ(std::u16string(GetNameOfStruct(&header)), c.name) << c.id;
  }
  // These ids sit just outside the listed ones: 1 lies below 10, 117 between 116 and 118, 301
  // between 300 and 302, 1433 just after 1432, 1505 between 1504 and 1506, and 1812 just after the
  // last, 1811. A lookup that settled for the nearest id would give a name here.
  for (int16_t id : {1, 117, 301, 1433, 1505, 1812}) {
    StructHeader header{};
    header.StructID = id;
    EXPECT_EQ(std::u16string(GetNameOfStruct(&header)), u"Unknown") << id;
  }
}

TEST_F(MemoryTest, CopyListStructKeepsTheDestinationHeader) {
  // The records differ in struct id or source line, so the checks after the copy can tell whose
  // header the destination has.
  auto* source = AllocateRecord<Record120>(100, "test", 1);
  auto* destination = AllocateRecord<Record120>(101, "test", 2);
  auto* other = AllocateRecord<Record120>(101, "test", 3);
  LinkedList list;
  // AddToLList appends, so the destination is followed by the other record. That gives it a
  // non-null Next and an Owner, which a copy of the source's header would overwrite with null.
  AddToLList(destination, &list);
  AddToLList(other, &list);
  std::memset(source->Payload, 'x', sizeof source->Payload);
  CopyListStruct(destination, source);
  EXPECT_EQ(destination->Header.StructID, 101);
  // Losing Next would cut the other record off from the list, and a copied Self would point at the
  // source instead of at this record.
  EXPECT_EQ(destination->Header.Next, other);
  EXPECT_EQ(destination->Header.Owner, &list);
  EXPECT_EQ(destination->Header.Self, destination);
  EXPECT_EQ(destination->Header.SourceLine, 2);
  // Index 55 is the last byte of the payload, so the copy ran to the end of the record.
  EXPECT_EQ(destination->Payload[55], 'x');

  // The sizes differ, 128 against 120, so nothing is copied: the first payload byte keeps the zero
  // from the allocation instead of becoming 'x'.
  auto* larger = AllocateRecord<Record128>(101, "test", 4);
  CopyListStruct(larger, source);
  EXPECT_EQ(larger->Payload[0], 0);
  // Both records leave the list before they are released, so neither the list nor the remaining
  // record points at freed memory.
  RemoveFromList(destination);
  RemoveFromList(other);
  for (void* r : {static_cast<void*>(source), static_cast<void*>(destination), static_cast<void*>(other),
                  static_cast<void*>(larger)})
    ReleaseMemory(r, "test", 5);
}

// The count is kept outside the test because the release function gets only the record and has no
// other way to report back.
int32_t releasedCount = 0;
// Counts one call and returns the new total, which is 1 or more. It does not free the record; that
// is left to ReleaseListMemory.
int32_t CountRelease(void*) { return ++releasedCount; }

TEST_F(MemoryTest, ReleaseListMemoryFreesTheChainAfterItsReleaseFunction) {
  // A null head is an empty chain: the call still returns 1, and the release function must not
  // run, so the count stays 0.
  EXPECT_EQ(ReleaseListMemory(nullptr, CountRelease, "test", 1), 1);
  EXPECT_EQ(releasedCount, 0);
  LinkedList list;
  for (int i = 0; i < 3; ++i) AddToLList(AllocateMemory(101, 64, "test", 1), &list);
  // The call takes the first record, not the list, and follows the chain from there. The release
  // function runs once for each of the three records. They are not released again afterwards,
  // since the call has already freed them, and the list is not used again.
  EXPECT_EQ(ReleaseListMemory(list.Head, CountRelease, "test", 2), 1);
  EXPECT_EQ(releasedCount, 3);
}

}  // namespace
