/*
 * Hands out records that begin with a StructHeader, either as single heap blocks or from pools
 * that carve equal slots out of larger chunks. Both ways share the size rounding, the failure hook
 * and report, and the header filling. A pool guards its chunks, spare slots and counts with its
 * own mutex and sits in a process-wide linked list under a second one, which is taken first when
 * both are needed. Heap records go back through ReleaseMemory or ReleaseListMemory, pool records
 * through Release of the pool that gave them, because a pool record is not the start of a heap
 * block.
 */
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_MemoryUnfilled.h"
#include "clay/CLAY_RecordPool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "clay/CLAY_EventLog.h"
#include "clay/CLAY_Messages.h"
#include "clay/CLAY_Text.h"

namespace {

constexpr char kSource[] = "..\\clay\\CLAY_MEMORY";

// Pairs an id, as stored in a record's header, with the text GetNameOfStruct returns. The names
// are literals, so callers must not free them.
struct StructName {
  int32_t Id;
  const char16_t* Name;
};

// One row per struct id, in the order the lookup walks them.
const StructName kStructNames[] = {
    {0, u"Unknown"}, {10, u"MemoryCache"}, {11, u"StreamBuffer"}, {100, u"LibraryFileDetails"},
    {101, u"VehicleGroup"}, {102, u"Vehicle"}, {103, u"Unit"}, {104, u"Axle"}, {105, u"AxleGroup"},
    {106, u"Coupling"}, {107, u"Shape"}, {108, u"ShapeGroup"}, {109, u"Linkage"}, {110, u"ObjectType"},
    {111, u"ObjectClassification"}, {112, u"ObjectCategory"}, {113, u"Feature"}, {114, u"User"},
    {115, u"ObjectMapEntry"}, {116, u"Vertex"}, {118, u"SpineVertex"}, {119, u"OldSweptonVertex"},
    {120, u"ObjectAttrib"}, {123, u"WarningSymbol"}, {124, u"ControlEntity"}, {127, u"TableData"},
    {128, u"EquationData"}, {129, u"Corvald Callout"}, {201, u"SpineVehicle"}, {202, u"SpineUnit"},
    {203, u"PathHeader"}, {204, u"PathModel"}, {205, u"PathSection"}, {206, u"PathPoint"},
    {207, u"PointBuffer"}, {208, u"PathTextBuffer"}, {209, u"CalculatedModelMode"},
    {210, u"ScriptCommandDetails"}, {211, u"PathPointBufferHolder"}, {220, u"PathClearanceData"},
    {221, u"PathClearanceUnitBody"}, {222, u"PathClearanceUnitBodyFace"}, {223, u"PathClearanceGroundLine"},
    {225, u"PathClearanceVehicleProfile"}, {226, u"PathCrossSectionGroundedSection"},
    {300, u"ScalingUnitDetails"}, {302, u"LineTypeDetails"}, {303, u"LineWeightDetails"},
    {304, u"LayerDetails"}, {340, u"AuditException"}, {341, u"CorvaldCadAuditEntity"},
    {350, u"AutoloadLibrary"}, {360, u"NamedCadObject"}, {361, u"CadSettings"}, {370, u"FeatureLineCode"},
    {371, u"CachedSurfaceEdge"}, {400, u"ShapePolyLine"}, {401, u"ShapeOutlines"},
    {402, u"ReportVertexPoint"}, {403, u"ReportVertexPointBuffer"}, {404, u"ShapeCircle"},
    {405, u"ShapeArc"}, {406, u"ShapeLabel"}, {407, u"ShapeStretchLine"}, {408, u"ShapeArcSegment"},
    {420, u"Animation"}, {421, u"AnimationCommand"}, {422, u"AnimationPath"}, {423, u"AnimationDelay"},
    {424, u"AnimationSubReport"}, {425, u"AnimationPointBuffer"}, {426, u"AnimationView"},
    {431, u"ModifiedAnimationObjectData"}, {500, u"DrawingSettings"}, {501, u"ReportDetails"},
    {502, u"PathSettings"}, {503, u"PathGraphicDetails"}, {504, u"MainReport"}, {505, u"SubReport_Header"},
    {506, u"SubReport_OutlineWithLoci"}, {507, u"SubReport_OutlineWithoutLoci"}, {508, u"SubReport_Chassis"},
    {509, u"SubReport_Symbols"}, {510, u"SubReport_Text"}, {511, u"SubReport_Profile"},
    {512, u"SubReport_Origin"}, {513, u"SubReport_SteeringGraph"}, {514, u"SubReport_ServiceReport"},
    {515, u"SubReport_SafetyBox"}, {516, u"SubReport_SightLines"}, {517, u"SubReport_Clearance"},
    {549, u"SubReportDiscreteOffset"}, {570, u"CachedEnvelopeLine"}, {600, u"FollowPts"},
    {601, u"EnvelopePointLocation"}, {602, u"ExtractedData"}, {604, u"GuidedTrackVertex"}, {701, u"sChar"},
    {710, u"sPLine"}, {711, u"sPLineVertex"}, {712, u"sPLineVertexBuffer"}, {730, u"TextBox"},
    {750, u"ReportingStyle"}, {751, u"StyleAttrib"}, {752, u"StyleLayerProperties"},
    {799, u"DwgScreenSettings"}, {800, u"DwgEntityDrawing"}, {802, u"DwgEntity"}, {803, u"DwgEntityAttribs"},
    {805, u"DwgEntityColour"}, {806, u"DwgEntityLineWeight"}, {807, u"DwgEntityGrip"}, {809, u"DwgObject"},
    {810, u"DwgEntityBlock"}, {811, u"DwgLayer"}, {812, u"DwgLineType"}, {813, u"DwgEntityFont"},
    {814, u"DwgEntityView"}, {820, u"DwgEntityViewInsert"}, {821, u"DwgEntityBlockInsert"},
    {830, u"DwgEntityCircle"}, {831, u"DwgEntityArc"}, {832, u"DwgEntityPoint"}, {833, u"DwgEntityLine"},
    {834, u"DwgEntityPLine"}, {836, u"DwgEntityText"}, {837, u"DwgEntityEllipse"},
    {900, u"DwgEntitySweptonPath"}, {901, u"DwgEntitySweptonParkingRow"},
    {902, u"DwgEntitySweptonAirportStand"}, {904, u"DwgEntitySweptonJunction"},
    {999, u"DwgExternalEntityFunctions"}, {1000, u"CommandDetails"}, {1051, u"LibraryStandardGroup"},
    {1052, u"LibraryStandardFile"}, {1100, u"ParkingRowDetails"}, {1101, u"ParkingVertexDetails"},
    {1102, u"ParkingBayDetails"}, {1103, u"ParkingPolygonDetails"}, {1104, u"ParkingPolygonVertex"},
    {1250, u"ParkingLayoutStandardFile"}, {1251, u"ParkingLayoutStandard"},
    {1252, u"ParkingLayoutStandardBayType"}, {1253, u"ParkingLayoutStandardServiceType"},
    {1254, u"ParkingLayoutStandardVehicleClass"}, {1255, u"ParkingLayoutStandardValidAngle"},
    {1256, u"ParkingLayoutStandardBaySize"}, {1257, u"ParkingLayoutStandardSafetyZone"},
    {1258, u"ParkingLayoutStandardBayMarking"}, {1261, u"ParkingLayoutStandardGroup"},
    {1262, u"ParkingLayoutZone"}, {1263, u"ParkingSpecialBayDetails"}, {1300, u"CadMapDataTypes"},
    {1301, u"CadMapData"}, {1400, u"BoardingBridgeLibraryFile"}, {1401, u"BoardingBridgeLibraryGroup"},
    {1402, u"BoardingBridgeDefinition"}, {1403, u"BoardingBridgeLeg"}, {1420, u"AirportStand"},
    {1421, u"AirportStandCentreLine"}, {1422, u"AirportStandStopPoint"}, {1423, u"AirportStandService"},
    {1424, u"AirportStandBoardingBridge"}, {1430, u"AirportStandAircraft"},
    {1431, u"AirportStandAircraftOutline"}, {1432, u"AirportStandObjectAttrib"},
    {1450, u"AirportStandStyle"}, {1500, u"JunctionRoundabout"}, {1501, u"JunctionArm"},
    {1502, u"JunctionIsland"}, {1503, u"JunctionStandard_Roundabout"}, {1504, u"JunctionGeometry"},
    {1506, u"JunctionIntersection"}, {1507, u"JunctionStandard_Intersection"},
    {1510, u"JunctionStandardFile"}, {1511, u"JunctionStandardGroup"},
    {1520, u"DesignStandard_JunctionIsland"}, {1521, u"DesignStandard_JunctionArm"},
    {1522, u"DesignStandard_JunctionArmLane"}, {1523, u"DesignStandard_JunctionArmIslandKerb"},
    {1524, u"DesignStandard_JunctionArmCrossing"}, {1525, u"DesignStandard_JunctionArmIslandCrossing"},
    {1526, u"DesignStandard_JunctionArmRumbleStrip"}, {1527, u"DesignStandard_JunctionArmSpeedStriping"},
    {1529, u"DesignStandard_JunctionVehiclePaths"}, {1530, u"DesignStandard_JunctionFastestLine"},
    {1531, u"DesignStandard_JunctionDesignVehicle"}, {1532, u"DesignStandard_JunctionArmSplitterIsland"},
    {1533, u"DesignStandard_JunctionCrownLines"}, {1534, u"DesignStandard_JunctionSurfaceLevels"},
    {1535, u"DesignStandard_JunctionArmLaneTurnArrows"}, {1540, u"JunctionStandard_Roundabout"},
    {1550, u"DesignStandard_DesignVehicle"}, {1551, u"DesignStandard_DesignVehicleList"},
    {1560, u"JunctionDesignVehicle"}, {1561, u"JunctionDesignVehicleList"}, {1600, u"Visibility"},
    {1601, u"JunctionVisibility"}, {1650, u"DesignStandard_Visibility"},
    {1651, u"DesignStandard_JunctionVisibility"}, {1670, u"VisibilityOption"},
    {1671, u"JunctionVisibilityOption"}, {1700, u"Signage"}, {1701, u"JunctionSignage"},
    {1702, u"JunctionSignageLocation"}, {1710, u"DesignStandard_Signage"},
    {1711, u"DesignStandard_JunctionSignage"}, {1712, u"DesignStandard_SignageLocation"}, {1800, u"Linage"},
    {1801, u"JunctionLinage"}, {1810, u"DesignStandard_Linage"}, {1811, u"DesignStandard_JunctionLinage"},
};

// Null means no hook. Pools call both hooks before taking their own lock.
AllocationFailureHook failureHook = nullptr;
ReleaseObserverHook releaseObserver = nullptr;

}  // namespace

int32_t StructNameCount() { return static_cast<int32_t>(sizeof kStructNames / sizeof kStructNames[0]); }

void SetAllocationFailureHook(AllocationFailureHook hook) { failureHook = hook; }
void SetReleaseObserverHook(ReleaseObserverHook hook) { releaseObserver = hook; }

namespace {

// The absolute size rounded up to a multiple of 8; never less than the
// header, which is written into every record.
int64_t RecordBytesFor(int32_t size) {
  // The value is widened before it is negated, because the lowest 32-bit number has no positive
  // 32-bit form.
  int64_t bytes = size < 0 ? -static_cast<int64_t>(size) : size;
  // 13 and -13 both become 20 / 8 * 8 = 16, before the header minimum is applied.
  bytes = (bytes + 7) / 8 * 8;
  if (bytes < static_cast<int64_t>(sizeof(StructHeader))) bytes = sizeof(StructHeader);
  return bytes;
}

void ReportAllocationFailure(const char* file, int32_t line) {
  EventLog(kSource, 581, nullptr, nullptr, nullptr, nullptr);
  const std::u16string fileText = WidenBytes(file);
  const std::u16string lineText = DecimalText(line);
  char16_t message[100];
  // The size argument is in bytes, not characters. File and line fill %1 and %2, which the
  // US-English text of 11247 does not contain, so they show only in a language whose text has
  // them.
  GetQZCoreString(11247, message, sizeof message, fileText.c_str(), lineText.c_str(), nullptr, nullptr);
  MessageBoxWithText(nullptr, message, nullptr, 0x10, 1);
}

// Fills a header whose bytes the caller has already zeroed; the list links are not set here and
// rely on that zeroing to start out null.
void FillHeader(void* record, int32_t structId, int64_t bytes, const char* file, int32_t line) {
  StructHeader* header = HeaderOf(record);
  header->StructID = static_cast<int16_t>(structId);
  header->Self = record;
  header->SourceFile = file;
  header->SourceLine = line;
  // Holds the rounded size, not the requested one; CopyListStruct compares these values.
  header->Size = static_cast<int32_t>(bytes);
  // The stored 16-bit id is tested, so an argument such as 65536, which is cut to 0, is logged as
  // well. The record is still handed out.
  if (header->StructID == 0) EventLog(kSource, 611, nullptr, nullptr, nullptr, nullptr);
}

void* Allocate(int32_t structId, int32_t size, const char* file, int32_t line, bool zeroed) {
  const int64_t bytes = RecordBytesFor(size);
  void* record = nullptr;
  // The header keeps the size in 32 bits, so a request above 2147483640, which rounds up to
  // 2147483648, fails without reaching the heap. The hook sees the size as requested, whereas
  // pools pass it their rounded size.
  if (bytes <= INT32_MAX && !(failureHook && failureHook(structId, size))) {
    record = zeroed ? std::calloc(1, static_cast<size_t>(bytes)) : std::malloc(static_cast<size_t>(bytes));
    // Without this an unfilled record would carry stray heap bytes as its list links.
    if (record && !zeroed) std::memset(record, 0, sizeof(StructHeader));
  }
  if (!record) {
    ReportAllocationFailure(file, line);
    return nullptr;
  }
  FillHeader(record, structId, bytes, file, line);
  return record;
}

}  // namespace

void* AllocateMemory(int32_t structId, int32_t size, const char* file, int32_t line) {
  return Allocate(structId, size, file, line, true);
}

void* AllocateMemoryUnfilled(int32_t structId, int32_t size, const char* file, int32_t line) {
  return Allocate(structId, size, file, line, false);
}

// Null is accepted and skips the observer. The observer runs before the free, so it still sees the
// record's contents. File and line are ignored.
int32_t ReleaseMemory(void* memory, const char*, int32_t) {
  if (memory && releaseObserver) releaseObserver(memory);
  std::free(memory);
  return 1;
}

int32_t ReleaseListMemory(void* first, RecordReleaseFn release, const char*, int32_t) {
  void* record = first;
  while (record) {
    // The link is read first, since the record is gone by the time the loop moves on.
    void* next = HeaderOf(record)->Next;
    // The callback may free what the record owns but not the record itself, which is still passed
    // to the observer and freed below.
    if (release) release(record);
    if (releaseObserver) releaseObserver(record);
    std::free(record);
    record = next;
  }
  return 1;
}

// Walks the table from the top and returns the first match. An id without a row gives the same
// text as id 0, while a null record has a text of its own.
const char16_t* GetNameOfStruct(const void* record) {
  if (!record) return u"Null Pointer";
  const int32_t id = HeaderOf(record)->StructID;
  for (const StructName& entry : kStructNames)
    if (entry.Id == id) return entry.Name;
  return u"Unknown";
}

void CopyListStruct(void* destination, const void* source) {
  if (!destination || !source) return;
  const int32_t sourceSize = std::abs(HeaderOf(source)->Size);
  const int32_t destinationSize = std::abs(HeaderOf(destination)->Size);
  // Records with nothing behind the header are skipped. The sizes are rounded ones, so requests of
  // 97 and 104 bytes both count as 104 and match; the struct ids are not compared.
  if (sourceSize <= static_cast<int32_t>(sizeof(StructHeader)) || sourceSize != destinationSize) return;
  // Only the payload moves: the destination keeps its own header (kind, list
  // links, self, source and size).
  std::memcpy(static_cast<char*>(destination) + sizeof(StructHeader),
              static_cast<const char*>(source) + sizeof(StructHeader), sourceSize - sizeof(StructHeader));
}

// ---------------------------------------------------------------------------
// Record pools

namespace {

// The list of pools is a plain pointer and its lock lives in storage no
// destructor touches: a pool may be released into, trimmed or retired at any
// point of the exit, after every other static object has gone, and neither
// takes a heap block that an unloaded module would leave behind.
RecordPool* firstPool = nullptr;
std::mutex& PoolsMutex() {
  alignas(std::mutex) static unsigned char storage[sizeof(std::mutex)];
  // Built on the first call, so a pool constructed during static initialisation finds the mutex
  // ready whichever source file is initialised first.
  static std::mutex* const mutex = new (storage) std::mutex;
  return *mutex;
}

// When PATHORA_POOL_POISONS is defined, AddressSanitizer reports any touch of the range until
// Unpoison lifts it, which catches use of a released or not yet carved record. Otherwise both
// functions do nothing.
void Poison(void* memory, size_t bytes) {
#if defined(PATHORA_POOL_POISONS)
  ASAN_POISON_MEMORY_REGION(memory, bytes);
#else
  (void)memory;
  (void)bytes;
#endif
}
void Unpoison(void* memory, size_t bytes) {
#if defined(PATHORA_POOL_POISONS)
  ASAN_UNPOISON_MEMORY_REGION(memory, bytes);
#else
  (void)memory;
  (void)bytes;
#endif
}

}  // namespace

// A chunk's records follow it, each behind the address of its chunk (a
// slot), so that a released record finds the chunk it counts against.
struct alignas(16) RecordPool::Chunk {
  // Records of this chunk now handed out. The chunk may be freed only when this is 0.
  int64_t Live;
  int64_t Reserved;
};

// With 8-byte pointers, a request for 100 bytes gives records of 104 and slots of 112. The slot
// size is computed from recordBytes_, so that member has to be declared before slotBytes_ in the
// class.
RecordPool::RecordPool(int32_t recordBytes, int32_t recordsPerChunk)
    : recordBytes_(static_cast<int32_t>(RecordBytesFor(recordBytes))),
      slotBytes_(recordBytes_ + static_cast<int32_t>(sizeof(Chunk*))),
      recordsPerChunk_(recordsPerChunk < 1 ? 1 : recordsPerChunk) {
  std::lock_guard<std::mutex> lock(PoolsMutex());
  nextPool_ = firstPool;
  if (firstPool) firstPool->previousPool_ = this;
  firstPool = this;
}

RecordPool::~RecordPool() {
  {
    // Unlinking under the list lock keeps TrimRecordPools from stepping onto a pool that is going
    // away. The pool's own mutex is not taken, so no other thread may still be using it.
    std::lock_guard<std::mutex> lock(PoolsMutex());
    if (previousPool_) previousPool_->nextPool_ = nextPool_;
    else if (firstPool == this) firstPool = nextPool_;
    if (nextPool_) nextPool_->previousPool_ = previousPool_;
  }
  // Records still in use keep their chunks.
  if (live_ != 0) return;
  const size_t bytes = ChunkBytes();
  for (Chunk* chunk : chunks_) {
    // The heap may hand these addresses to other code, which must not meet leftover poison.
    Unpoison(chunk, bytes);
    std::free(chunk);
  }
}

size_t RecordPool::ChunkBytes() const {
  // Both factors are widened before the multiplication so that it does not run in 32 bits. Slots
  // of 112 bytes, 64 to a chunk, take 16 + 112 * 64 = 7184 bytes.
  return sizeof(Chunk) + static_cast<size_t>(slotBytes_) * static_cast<size_t>(recordsPerChunk_);
}

// A new chunk whose records are carved one by one as they are first asked
// for, from the lowest address up: a chunk is not written through (nor
// faulted in) before its records are used.
bool RecordPool::Refill() {
  // Runs with mutex_ held and only once the previous chunk is fully carved, since untaken_ is
  // overwritten. A failed allocation leaves the pool unchanged.
  const size_t bytes = ChunkBytes();
  void* memory = std::malloc(bytes);
  if (!memory) return false;
  auto* chunk = new (memory) Chunk{0, 0};
  // The chunk being carved has to be the last in the list: Take stores chunks_.back() in each new
  // slot.
  chunks_.push_back(chunk);
  untaken_ = static_cast<char*>(memory) + sizeof(Chunk);
  untakenCount_ = recordsPerChunk_;
  Poison(untaken_, bytes - sizeof(Chunk));
  return true;
}

void* RecordPool::Allocate(int32_t structId, const char* file, int32_t line) {
  return Take(structId, file, line, true);
}

void* RecordPool::AllocateUnfilled(int32_t structId, const char* file, int32_t line) {
  return Take(structId, file, line, false);
}

void* RecordPool::Take(int32_t structId, const char* file, int32_t line, bool zeroed) {
  void* record = nullptr;
  // A refusal by the hook skips the pool entirely and ends in the same report as an exhausted
  // heap.
  if (!(failureHook && failureHook(structId, recordBytes_))) {
    std::lock_guard<std::mutex> lock(mutex_);
    char* slot = nullptr;
    // Released slots are reused before new ones are carved, the latest released first.
    if (!spare_.empty()) {
      slot = spare_.back();
      spare_.pop_back();
    } else if (untakenCount_ > 0 || Refill()) {
      slot = untaken_;
      untaken_ += slotBytes_;
      --untakenCount_;
      Unpoison(slot, sizeof(Chunk*));
      // The chunk address is written once, when the slot is carved, and stays through every reuse,
      // so only the spare branch above can skip it.
      std::memcpy(slot, &chunks_.back(), sizeof(Chunk*));
    }
    if (slot) {
      Chunk* chunk = nullptr;
      std::memcpy(&chunk, slot, sizeof chunk);
      ++chunk->Live;
      ++live_;
      record = slot + sizeof(Chunk*);
      Unpoison(record, static_cast<size_t>(recordBytes_));
    }
  }
  if (!record) {
    // The lock is already released here, so showing the message does not hold up other users of
    // the pool.
    ReportAllocationFailure(file, line);
    return nullptr;
  }
  // A reused slot still holds its former record, so at least the header is cleared. This runs
  // outside the lock because the record already belongs to this caller alone.
  std::memset(record, 0, zeroed ? static_cast<size_t>(recordBytes_) : sizeof(StructHeader));
  FillHeader(record, structId, recordBytes_, file, line);
  return record;
}

void RecordPool::Release(void* record) {
  if (!record) return;
  if (releaseObserver) releaseObserver(record);
  std::lock_guard<std::mutex> lock(mutex_);
  // The bytes just before the record are read as its chunk's address, so a record from the plain
  // heap must not be passed here.
  char* slot = static_cast<char*>(record) - sizeof(Chunk*);
  Chunk* chunk = nullptr;
  std::memcpy(&chunk, slot, sizeof chunk);
  --chunk->Live;
  --live_;
  // Only the record is poisoned. The chunk address in front stays readable for Take and
  // TrimLocked.
  Poison(record, static_cast<size_t>(recordBytes_));
  if (!retired_) {
    spare_.push_back(slot);
    return;
  }
  // Retired: no record is kept; the chunk goes with its last record.
  if (chunk->Live != 0) return;
  // The last chunk may still have uncarved slots, and untaken_ must not point into freed memory.
  if (!chunks_.empty() && chunks_.back() == chunk) {
    untaken_ = nullptr;
    untakenCount_ = 0;
  }
  chunks_.erase(std::find(chunks_.begin(), chunks_.end(), chunk));
  Unpoison(chunk, ChunkBytes());
  std::free(chunk);
  // Swapping with an empty vector gives up the list's own storage too, so a retired pool with no
  // records out holds no heap block.
  if (chunks_.empty()) std::vector<Chunk*>().swap(chunks_);
}

void RecordPool::Trim() {
  std::lock_guard<std::mutex> lock(mutex_);
  TrimLocked();
}

// Gives back all that is idle and stops keeping released records, while records still in use stay
// valid. Allocating afterwards still works: with no spare or uncarved slots left, Take starts a
// new chunk.
void RecordPool::Retire() {
  std::lock_guard<std::mutex> lock(mutex_);
  retired_ = true;
  TrimLocked();
  // The chunks still in use go as their records come back (Release); their
  // released records are not handed out again.
  std::vector<char*>().swap(spare_);
  untaken_ = nullptr;
  untakenCount_ = 0;
  if (chunks_.empty()) std::vector<Chunk*>().swap(chunks_);
}

// The caller holds mutex_. Frees the chunks with no record in use, together with their slots.
void RecordPool::TrimLocked() {
  auto idle = [](const Chunk* chunk) { return chunk->Live == 0; };
  if (std::none_of(chunks_.begin(), chunks_.end(), idle)) return;
  // The spare list is filtered before any chunk is freed, because the test reads each slot's chunk
  // address and that chunk's count.
  spare_.erase(std::remove_if(spare_.begin(), spare_.end(),
                              [&](const char* slot) {
                                Chunk* chunk = nullptr;
                                std::memcpy(&chunk, slot, sizeof chunk);
                                return idle(chunk);
                              }),
               spare_.end());
  const size_t bytes = ChunkBytes();
  // The newest chunk's records not yet carved go with it when it is idle.
  if (!chunks_.empty() && idle(chunks_.back())) {
    untaken_ = nullptr;
    untakenCount_ = 0;
  }
  // The order of the kept chunks matters: a newest chunk that survives must stay last, as Take
  // expects. With live counts 2, 0, 1 the middle chunk goes and the third is still chunks_.back().
  const auto kept = std::stable_partition(chunks_.begin(), chunks_.end(), [&](const Chunk* c) { return !idle(c); });
  for (auto it = kept; it != chunks_.end(); ++it) {
    Unpoison(*it, bytes);
    std::free(*it);
  }
  chunks_.erase(kept, chunks_.end());
}

RecordPool::Counts RecordPool::Count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  Counts counts;
  counts.Live = live_;
  // Counts released slots and those not yet carved. One chunk of 64 with 5 carved and 2 of them
  // returned gives Live 3 and Spare 2 + 59 = 61.
  counts.Spare = static_cast<int64_t>(spare_.size()) + untakenCount_;
  counts.Chunks = static_cast<int64_t>(chunks_.size());
  return counts;
}

void TrimRecordPools() {
  // The list lock is held for the whole walk, so no pool can join or leave during it. Each Trim
  // then takes its pool's mutex; code holding a pool's mutex must not ask for the list lock, or
  // the two could deadlock.
  std::lock_guard<std::mutex> lock(PoolsMutex());
  for (RecordPool* pool = firstPool; pool; pool = pool->nextPool_) pool->Trim();
}
