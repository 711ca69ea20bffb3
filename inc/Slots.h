#pragma once
// The function table: slot traits, typed access, and the module-call stub
// logic, all generated from SlotTable.inc.
//
// Every slot is declared here once as a plain function of the slot's name.
// In a deliverable that function is either the service itself
// (an engine module inside the object enabler) or the module-call stub of the
// slot (host and user-interface slots in the object enabler; every slot in an
// extension), which calls through the table when the record exists, the owner
// is up and the slot is filled, and otherwise returns the slot's failure
// result.
#include <cstdarg>
#include <cstdint>
#include <tuple>
#include <type_traits>

#include "GlobalVariables.h"
#include "Status.h"
#include "Units.h"

// Records named by signatures in the table.
struct AirportStand;
struct AnimationCamera;
struct AirportStandAircraft;
struct AirportStandBoardingBridge;
struct AirportStandCentreLine;
struct AirportStandService;
struct AirportStandStopPoint;
struct AuditException;
struct AutoloadLibrary;
struct Axle;
struct BaySizeData;
struct AxleGroup;
struct BoardingBridgeDefinition;
struct BoardingBridgeLeg;
struct BoardingBridgeLibraryFile;
struct BoardingBridgeLibraryGroup;
struct CADAlignmentControl;
struct CADObjectIdentifier;
struct ComponentHeader;
struct ControlEntity;
struct CommandDetails;
struct CorvaldCadEntity;
struct CorvaldDimension;
struct CorvaldVisibility;
struct Coupling;
struct CriticalPoints;
struct DrawingSettings;
struct ScriptCommandValues;
struct VehicleSelection;
struct DesignStandard_Linage;
struct DesignStandard_Visibility;
struct DesignStandard_JunctionLinage;
struct DesignStandard_JunctionSignage;
struct DesignStandard_Signage;
struct DesignStandard_SignageLocation;
struct DoFuncData;
struct DynamicsRecommendation;
struct DwgEntity;
struct DwgEntityArc;
struct DwgEntityAttribs;
struct DwgEntityBlock;
struct DwgEntityBlockInsert;
struct DwgEntityCircle;
struct DwgEntityDrawing;
struct DwgEntityEllipse;
struct DwgEntityFont;
struct DwgEntityGrip;
struct DwgEntityGripGlyph;
struct DwgEntityGripList;
struct DwgEntityHatch;
struct DwgEntityLine;
struct DwgEntityPlotSettings;
struct DwgEntityPLine;
struct DwgEntityPoint;
struct DwgEntityProxy;
struct DwgEntityProxyBlock;
struct DwgEntityText;
struct DwgEntityView;
struct DwgExternalEntity;
struct DwgExternalEntityFunctions;
struct DwgLayer;
struct DwgLineType;
struct DwgScreenSettings;
struct EquationData;
struct FollowPts;
struct HostInterfaceData;
struct InteractiveCommandData;
struct JunctionArm;
struct JunctionPathData;
struct JunctionSignageLocation;
struct JunctionStandard;
struct JunctionStandardGroup;
struct LibraryFileDetails;
struct LibraryStandardFile;
struct Linage;
struct LinageLength;
struct LineTypeDetails;
struct LineWeightDetails;
struct Linkage;
struct MainReport;
struct NamedCadObject;
struct ObjectAttrib;
struct ObjectAttribData;
struct ObjectCategory;
struct ObjectClassification;
struct ObjectMapEntry;
struct ObjectType;
struct OldSweptonUnit;
struct ParkingBayDetails;
struct ParkingLayoutStandard;
struct ParkingLayoutStandardBayMarking;
struct ParkingLayoutStandardBaySize;
struct ParkingLayoutStandardBaySymbol;
struct ParkingLayoutStandardBayType;
struct ParkingLayoutStandardFile;
struct ParkingLayoutStandardGroup;
struct ParkingLayoutStandardSafetyZone;
struct ParkingLayoutStandardServiceType;
struct ParkingLayoutStandardValidAngle;
struct ParkingLayoutStandardVehicleClass;
struct ParkingLayoutZone;
struct ParkingPolygonDetails;
struct ParkingPolygonVertex;
struct ParkingRowDetails;
struct ParkingSpecialBayDetails;
struct ParkingVertexDetails;
struct PathClearanceGroundLine;
struct PathGraphicDetails;
struct KovexProgressBarControlData;
struct PathHeader;
struct PathModel;
struct PathPoint;
struct PathSection;
struct PrintTransferData;
struct ReadStreamDetails;
struct ReportAttribDetails;
struct ReportDetails;
struct ReportingStyle;
struct SafetyReportOffsets;
struct sChar;
struct Shape;
struct Signage;
struct ShapeGroup;
struct ShapeOutlineExtents;
struct ShapeOutlines;
struct ShapePolyLine;
struct sMatrix;
struct SpineAxle;
struct SpineUnit;
struct SpineVehicle;
struct sPLine;
struct sPlineVariableOffsetPoint;
struct sPLineVertex;
struct sPoint;
struct StyleAttrib;
struct StyleLayerProperties;
struct SubReport_Header;
class cCorridorData;
struct TableData;
struct TemplatePrinterOptions;
struct TemplateStandard;
struct TextBox;
struct Unit;
struct UnitLocation;
struct User;
struct Vehicle;
struct VehicleSelection;
struct VehicleGroup;
struct VehiclePathData;
struct VertexList;
struct WarningSymbol;
struct WarningSymbolData;
struct WarningSymbolTestIDMap;
struct WarningSymbolTypeMap;
struct WriteStreamDetails;

// Called by ReleaseListMemory for each record before it is freed.
using RecordReleaseFn = int32_t (*)(void* record);

// Takes the first `count` bytes of a stream writer's buffer away; the new
// stream status.
using StreamFlushFn = int32_t (*)(WriteStreamDetails* writer, int32_t count);

// The clearance analysis's progress callback, as Paths.h gives it.
using ClearanceProgressFn = int32_t (*)(int32_t percent, const char16_t* text, void* user);

enum class SlotOwner : int8_t { HOST, HOSTKRX, HOSTLANDRIX, CLAY, DB, DRV, RPT, PRK, PBB, JTN, DWG, VIZ, UI, NONE };

enum class SlotFailure : int8_t {
  STATUS,        // -11
  PTR,           // null
  ZERO,          // 0 (or false)
  DBL,           // 0.0
  DBL_MINUS11,   // -11.0
  DBL_ONE,       // 1.0
  VOID,          // nothing
  MINUS1,        // -1
  GETSTRING,     // empties the output buffer (second argument), then -11
  GETLAYERNAME,  // empties the output buffer (sixth argument), then null
  TITLE,         // the fixed product title
};

inline constexpr char16_t kFixedProductTitle[] = u"Brindel Pathora";

// One row of the table, for walking it at run time.
struct SlotDescription {
  int32_t Number;
  SlotOwner Owner;
  SlotFailure Failure;
  const char* Name;
};
extern const SlotDescription kSlotTable[];
extern const int32_t kSlotTableSize;

constexpr bool IsValidSlotNumber(int32_t n) {
  return (n >= 0 && n < kSlotsLowCount) || (n >= kSlotsHighFirst && n <= kSlotsHighLast);
}

// The cell of a slot in the record; null for numbers that are not slots.
inline SlotFn* SlotCell(GlobalVariables* g, int32_t n) {
  if (!g || !IsValidSlotNumber(n)) return nullptr;
  return n < kSlotsLowCount ? &g->SlotsLow[n] : &g->SlotsHigh[n - kSlotsHighFirst];
}

// The module-down flag that the stubs of an owner test; null for the one
// slot that tests none.
inline const int32_t* OwnerDownFlag(const GlobalVariables* g, SlotOwner owner) {
  switch (owner) {
    case SlotOwner::HOST: return &g->ModuleDown[kDownHOST];
    case SlotOwner::HOSTKRX: return &g->ModuleDown[kDownHOSTKRX];
    case SlotOwner::HOSTLANDRIX: return &g->ModuleDown[kDownHOSTLANDRIX];
    case SlotOwner::CLAY: return &g->ModuleDown[kDownCLAY];
    case SlotOwner::DB: return &g->ModuleDown[kDownDB];
    case SlotOwner::DRV: return &g->ModuleDown[kDownDRV];
    case SlotOwner::RPT: return &g->ModuleDown[kDownRPT];
    case SlotOwner::PRK: return &g->ModuleDown[kDownPRK];
    case SlotOwner::PBB: return &g->ModuleDown[kDownPBB];
    case SlotOwner::JTN: return &g->ModuleDown[kDownJTN];
    case SlotOwner::DWG: return &g->ModuleDown[kDownDWG];
    case SlotOwner::VIZ: return &g->ModuleDown[kDownVIZ];
    case SlotOwner::UI: return &g->UIDown;
    case SlotOwner::NONE: return nullptr;
  }
  return nullptr;
}

// Compile-time traits of each slot.
template <int N>
struct SlotTraits;

#define SLOTF(n, owner_, name_, failure_, result, params, args)         \
  template <>                                                           \
  struct SlotTraits<n> {                                                \
    static constexpr SlotOwner owner = SlotOwner::owner_;               \
    static constexpr SlotFailure failure = SlotFailure::failure_;       \
    using Fn = result(*) params;                                        \
  };
#define SLOTV(n, owner_, name_, failure_, result, stubParams, slotParams, ...) \
  template <>                                                                  \
  struct SlotTraits<n> {                                                       \
    static constexpr SlotOwner owner = SlotOwner::owner_;                      \
    static constexpr SlotFailure failure = SlotFailure::failure_;              \
    using Fn = result(*) slotParams;                                           \
  };
#include "SlotTable.inc"
#undef SLOTF
#undef SLOTV

// Declarations of every slot function.
#define SLOTF(n, owner, name, failure, result, params, args) result name params;
#define SLOTV(n, owner, name, failure, result, stubParams, slotParams, ...) result name stubParams;
#include "SlotTable.inc"
#undef SLOTF
#undef SLOTV

// The number of every slot under the slot's own name: slot::ShutDown is 754.
// Code names slots by these constants; the numbers stay in the table.
namespace slot {
#define SLOTF(n, owner, name, failure, ...) inline constexpr int32_t name = n;
#define SLOTV(n, owner, name, failure, ...) inline constexpr int32_t name = n;
#include "SlotTable.inc"
#undef SLOTF
#undef SLOTV
}  // namespace slot

// Stores a service into its slot; the service must have the slot's signature.
template <int N>
inline void StoreSlot(GlobalVariables* g, typename SlotTraits<N>::Fn service) {
  static_assert(IsValidSlotNumber(N));
  *SlotCell(g, N) = reinterpret_cast<SlotFn>(service);
}

// Stores the service of a slot's own name into that slot: the one name picks
// both, so a service cannot land in another slot. STORE_SLOT_AS is the same
// for implementations named with a prefix before the slot's name (the host
// layers' _impDisplayCADText, the user-interface module's UIGetString).
#define STORE_SLOT(record, name) StoreSlot<slot::name>(record, name)
#define STORE_SLOT_AS(record, name, prefix) StoreSlot<slot::name>(record, prefix##name)

// Empties a slot (a shut-down service clears its own).
template <int N>
inline void ClearSlot(GlobalVariables* g) {
  static_assert(IsValidSlotNumber(N));
  if (SlotFn* cell = SlotCell(g, N)) *cell = nullptr;
}

// The filled slot N of the record, if a stub may call it now.
template <int N, typename Fn = typename SlotTraits<N>::Fn>
inline Fn CallableSlot(GlobalVariables* g) {
  if (!g) return nullptr;
  const int32_t* down = OwnerDownFlag(g, SlotTraits<N>::owner);
  if (down && *down != 0) return nullptr;
  return reinterpret_cast<Fn>(*SlotCell(g, N));
}

template <SlotFailure F, typename Result, typename... Args>
inline Result SlotFailureResult(Args... args) {
  if constexpr (F == SlotFailure::VOID) {
    return;
  } else if constexpr (F == SlotFailure::PTR) {
    return nullptr;
  } else if constexpr (F == SlotFailure::ZERO) {
    return Result{};
  } else if constexpr (F == SlotFailure::DBL) {
    return 0.0;
  } else if constexpr (F == SlotFailure::DBL_MINUS11) {
    return -11.0;
  } else if constexpr (F == SlotFailure::DBL_ONE) {
    return 1.0;
  } else if constexpr (F == SlotFailure::MINUS1) {
    return -1;
  } else if constexpr (F == SlotFailure::GETSTRING) {
    char16_t* buffer = std::get<1>(std::tuple<Args...>(args...));
    if (buffer) buffer[0] = u'\0';
    return kStatusNotAvailable;
  } else if constexpr (F == SlotFailure::GETLAYERNAME) {
    char16_t* buffer = std::get<5>(std::tuple<Args...>(args...));
    if (buffer) buffer[0] = u'\0';
    return nullptr;
  } else if constexpr (F == SlotFailure::TITLE) {
    return kFixedProductTitle;
  } else {
    return kStatusNotAvailable;
  }
}

// The module-call stub logic of slot N.
template <int N, typename Result, typename... Args>
inline Result CallSlot(Args... args) {
  if (auto service = CallableSlot<N>(Settings)) return service(args...);
  return SlotFailureResult<SlotTraits<N>::failure, Result, Args...>(args...);
}

// Calls the service of slot N through the table, as a module-call stub of the
// slot does: its failure result when the record is missing, the owner is down
// or the slot is empty. Inside the object enabler a module reaches the
// services of a higher layer this way, never by linking against them.
template <int N, typename... Args>
inline auto CallService(Args... args) {
  using Fn = typename SlotTraits<N>::Fn;
  using Result = std::invoke_result_t<Fn, Args...>;
  return CallSlot<N, Result, Args...>(args...);
}

// The stubs themselves are defined where a deliverable carries them: the
// including file picks, per owner, PATHORA_STUB_DEFINE or PATHORA_STUB_SKIP
// for the macro PATHORA_STUB_<OWNER> and then includes SlotStubs.inc once
// (SlotStubsEveryOwner.inc picks every owner).
