// Creating junctions and arms and adding arms to a junction.
#include "jtn/JTN_ADJUST.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "DrawingSettings.h"
#include "JunctionAccessors.h"
#include "Slots.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Messages.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "dwg/DWG_PolylineWalk.h"
#include "jtn/JTN_DRAW.h"
#include "jtn/JTN_SplitterIsland.h"
#include "jtn/JTN_Standards.h"

namespace {

constexpr char kSource[] = "..\\jtn\\JTN_ADJUST";

constexpr int32_t kRoundaboutNameMessage = 10928;     // "Roundabout %1"
constexpr int32_t kArmNameMessage = 10940;            // "Arm %1"
constexpr int32_t kCompassMessage = 10785;           // "East", the first of the 16 sector words
constexpr int32_t kTooManyArmsMessage = 10887;        // "Cannot add new roundabout arm - maximum arm count reached"
constexpr int32_t kZeroLengthArmMessage = 10223;      // "Cannot add roundabout arm: Zero Length or Invalid Alignment"

// What a new roundabout starts with.
constexpr int32_t kRoundaboutFlags = 0x16800;
constexpr int32_t kRoundaboutFlags2 = 0x50;
constexpr int32_t kRoundaboutArcadyFlags = 0xF00;
constexpr int32_t kRoundaboutHudFlags = 0xF3FFE05;
constexpr int32_t kRoundaboutHudFlags2 = 0x43;

// An arm's alignment runs on this far beyond both of its ends (before the
// junction's OuterRadius is added): 1 km in micrometres.
constexpr double kArmExtensionMicrometres = 1.0e9;

template <typename T>
T* NewJunction(int32_t structId, int32_t kind, DrawingSettings* settings) {
  auto* created = AllocateRecord<T>(structId, kSource, __LINE__);
  if (!created) return nullptr;
  created->Type = kind;
  created->Signage.Header.StructID = kStructIdJunctionSignage;
  created->Signage.Header.Self = &created->Signage;
  created->Linage.Header.StructID = kStructIdJunctionLinage;
  created->Linage.Header.Self = &created->Linage;
  created->Linage.Flags |= kLinageSimplify;
  InitHeadUpDisplay(&created->HUD.Display);
  // The junction holds one use of its drawing's settings; DropJunction gives
  // it back.
  if (FindDrawingSettings(settings->OwnerDatabase) == settings) ++settings->UsedCounter;
  created->HostData.DrawingSettings = settings;
  AddToLList(created, &settings->Objects);
  return created;
}

// The text of a message with one number filled in.
std::u16string MessageWithNumber(int32_t id, int32_t number) {
  char16_t text[256] = {};
  const std::u16string digits = DecimalText(number);
  GetQZCoreString(id, text, static_cast<int32_t>(sizeof text), digits.c_str(), nullptr, nullptr, nullptr);
  return text;
}

bool ArmNameInUse(const Junction* junction, const std::u16string& name) {
  if (!junction) return false;
  for (const void* item = junction->Arms.Head; item; item = HeaderOf(item)->Next) {
    const auto* arm = static_cast<const JunctionArm*>(item);
    if (CompareTextNoCase(sCharPtr(arm->Name), name.c_str()) == 0) return true;
  }
  return false;
}

// Continues the polyline beyond both ends, straight along its end
// directions, by `length`; the old last vertex starts a straight segment.
void ExtendAtBothEnds(sPLine* polyline, double length) {
  sPoint startTangent{};
  sPoint endTangent{};
  if (!GetsPLineEndTangent(polyline, false, &startTangent) || !GetsPLineEndTangent(polyline, true, &endTangent))
    return;
  const sPoint first = polyline->FirstVertex->Point;
  const sPoint last = polyline->LastVertex->Point;
  if (sPLineVertex* before = NewsPLineInsertedVertex(polyline, nullptr, kSource, __LINE__)) {
    before->x = first.x - startTangent.x * length;
    before->y = first.y - startTangent.y * length;
    before->z = first.z;
    before->Bulge = 0;
  }
  polyline->LastVertex->Bulge = 0;
  polyline->Add(last.x + endTangent.x * length, last.y + endTangent.y * length, last.z);
}

}  // namespace

namespace {

// A new roundabout takes its standard: the standard attached, the island's
// dimensions scaled to the drawing and the design vehicles.
void ApplyStandardToRoundabout(JunctionRoundabout* roundabout, JunctionStandard* standard) {
  SetJunctionStandard(roundabout, standard);
  const double scale = CorvaldCadEntity::LengthScale(roundabout);
  const DesignStandard_JunctionIsland& island = standard->Island;
  roundabout->CentreIslandDiameter = island.CentreIslandDiameter.DefaultValue * scale;
  roundabout->ApronWidth = island.ApronWidth.DefaultValue * scale;
  roundabout->InsideLaneOffset = island.InsideLaneOffset.DefaultValue * scale;
  roundabout->CurbOffset = island.CurbOffset.DefaultValue * scale;
  roundabout->CirculatoryLanes = std::clamp(island.CirculatoryLanes.DefaultValue, 0, kCirculatoryLaneSlots);
  const int32_t widths = std::min<int32_t>(kCirculatoryLaneWidths, kCirculatoryLaneSlots);
  for (int32_t i = 0; i < widths; ++i)
    roundabout->CirculatoryLaneWidths[i] = island.CirculatoryLaneWidth[i].DefaultValue * scale;
  AddJunctionDesignVehicles(roundabout, 1);
}

}  // namespace

// ---------------------------------------------------------------------------
// Standards

int32_t AddJunctionDesignVehicles(CorvaldCadEntity* record, int32_t deleteFirst) {
  Junction* junction = AsJunction(record);
  if (!junction) return -1;
  if (deleteFirst) {
    for (void* item = junction->DesignVehicles.Head; item;) {
      void* next = HeaderOf(item)->Next;
      auto* vehicle = static_cast<JunctionDesignVehicle*>(item);
      if (vehicle->Header.StructID == kStructIdJunctionDesignVehicle)
        CopyTosChar(kSource, __LINE__, &vehicle->Name, nullptr);
      ReleaseMemory(item, kSource, __LINE__);
      item = next;
    }
    junction->DesignVehicles = LinkedList();
  }
  const JunctionStandard* standard = junction->Standard;
  if (!standard) return 1;
  const double scale = CorvaldCadEntity::LengthScale(junction);
  for (const void* item = standard->DesignVehicles.Vehicles.Head; item; item = HeaderOf(item)->Next) {
    const auto* from = static_cast<const DesignStandard_DesignVehicle*>(item);
    auto* vehicle = AllocateRecord<JunctionDesignVehicle>(kStructIdJunctionDesignVehicle, kSource, __LINE__);
    if (!vehicle) return -1;
    vehicle->TypeID = from->TypeID;
    CopysChars(kSource, __LINE__, &vehicle->Name, from->Name);
    vehicle->OverallWidth = from->OverallWidth * scale;
    vehicle->FrontOverhang = from->FrontOverhang * scale;
    vehicle->RearOverhang = from->RearOverhang * scale;
    vehicle->TractorWheelbase = from->TractorWheelbase * scale;
    vehicle->TrailerWheelbase = from->TrailerWheelbase * scale;
    vehicle->KingpinOffset = from->KingpinOffset * scale;
    vehicle->DrawbarLength = from->DrawbarLength * scale;
    AddToLList(vehicle, &junction->DesignVehicles);
  }
  return 1;
}

// The arms take the lane-dependent defaults of a new standard once the arm
// geometry lands; until then nothing changes.
int32_t ValidateJunctionNewStandardDefaults(CorvaldCadEntity*, JunctionStandard*) { return 1; }

// ---------------------------------------------------------------------------
// Junctions

int32_t CreateJunction(int32_t number, DrawingSettings* settings, CorvaldCadEntity** junction, int32_t kind,
                       JunctionStandard* standard) {
  if (!junction || *junction || !settings) return -1;
  Junction* created = nullptr;
  if (kind == kJunctionKindRoundabout)
    created = NewJunction<JunctionRoundabout>(kStructIdJunctionRoundabout, kind, settings);
  else if (kind == kJunctionKindIntersection)
    created = NewJunction<JunctionIntersection>(kStructIdJunctionIntersection, kind, settings);
  if (!created) return -1;
  SetHostDataDrawingScaleData(created, 0, number, settings, 0.0);
  const std::u16string digits = DecimalText(created->HostData.ID);
  CoreResourceIDTosCharFormat(kSource, __LINE__, &created->HostData.Title, kRoundaboutNameMessage, digits.c_str(),
                              nullptr, nullptr);
  if (JunctionRoundabout* roundabout = AsRoundabout(created)) {
    roundabout->Flags |= kRoundaboutFlags;
    roundabout->Flags2 |= kRoundaboutFlags2;
    roundabout->ArcadyFlags |= kRoundaboutArcadyFlags;
    roundabout->HUD.Flags = kRoundaboutHudFlags;
    roundabout->HUD.Flags2 = kRoundaboutHudFlags2;
    if (standard) ApplyStandardToRoundabout(roundabout, standard);
  }
  *junction = created;
  return 1;
}

// ---------------------------------------------------------------------------
// Arms

int32_t CreateJunctionArm(CorvaldCadEntity* junctionRecord, JunctionArm** result, const char16_t*,
                          const char16_t* nameSuffix) {
  if (!result) return -1;
  Junction* junction = AsJunction(junctionRecord);
  auto* arm = AllocateRecord<JunctionArm>(kStructIdJunctionArm, kSource, __LINE__);
  if (!arm) return -1;
  GetsCharGUID(&arm->GUID);
  // The first free number is at most one more than the arms there are.
  const int32_t arms = junction ? CountLListElements(&junction->Arms) : 0;
  for (int32_t n = 1; n <= arms + 1; ++n) {
    std::u16string name = MessageWithNumber(kArmNameMessage, n);
    if (nameSuffix && nameSuffix[0]) name += u" - " + std::u16string(nameSuffix);
    if (ArmNameInUse(junction, name)) continue;
    CopyTosChar(kSource, __LINE__, &arm->Name, name.c_str());
    break;
  }
  InitHeadUpDisplay(&arm->HeadUpDisplay);
  arm->Header.Parent = junction;
  arm->Junction = junction;
  arm->Self = arm;
  ApplySplitterIslandDefaults(junction, arm);
  *result = arm;
  return 1;
}

int32_t AddJunctionArm(CorvaldCadEntity* junctionRecord, JunctionArm* arm, int32_t, const sPoint*,
                       const sPLine* alignment, int32_t mode) {
  Junction* junction = AsJunction(junctionRecord);
  if (!junction || !arm) return -1;
  if (CountLListElements(&junction->Arms) >= kJunctionMaxArms) {
    PrintMessageById(kTooManyArmsMessage, nullptr, nullptr);
    DropsPLineVertexList(&arm->Alignment);
    return -1;
  }
  if (alignment && alignment != &arm->Alignment) {
    DropsPLineVertexList(&arm->Alignment);
    CopyListStructsPline(&arm->Alignment, alignment, kSource, __LINE__, false);
  }
  if (sPLineLength(&arm->Alignment, nullptr) == 0.0) {
    PrintMessageById(kZeroLengthArmMessage, nullptr, nullptr);
    DropsPLineVertexList(&arm->Alignment);
    return -1;
  }
  if (junction->Type != kJunctionKindRoundabout && junction->Type != kJunctionKindIntersection) return -1;

  const double extension =
      kArmExtensionMicrometres * CorvaldCadEntity::LengthScale(junction) + junction->FastestPathSettings.OuterRadius;
  if (mode != kAddJunctionArmAsFiled) ExtendAtBothEnds(&arm->Alignment, extension);
  if (arm->ArmIndex < 1) arm->ArmIndex = GetMaxArmId(junction, false, nullptr) + 1;
  AddToLList(arm, &junction->Arms);
  arm->Header.Parent = junction;
  arm->Junction = junction;
  arm->Self = arm;
  junction->HostData.VisibilityOptionFlags |= kVisibilityOptionsArmAdded;
  junction->RecalculationState = 0;
  return 1;
}

// ---------------------------------------------------------------------------
// Helpers

int32_t GetMaxArmId(const Junction* junction, bool fromTable, int32_t* count) {
  if (!junction) return 0;
  int32_t largest = 0;
  auto see = [&](const JunctionArm* arm) {
    largest = std::max(largest, arm->ArmIndex);
    if (count) ++*count;
  };
  if (fromTable) {
    for (int32_t i = 0; i < kJunctionMaxArms; ++i)
      if (junction->ArmTable[i].Arm) see(junction->ArmTable[i].Arm);
  } else {
    for (const void* item = junction->Arms.Head; item; item = HeaderOf(item)->Next)
      see(static_cast<const JunctionArm*>(item));
  }
  return largest;
}

JunctionArm* FindArmById(const Junction* junction, int32_t id) {
  if (!junction) return nullptr;
  for (void* item = junction->Arms.Head; item; item = HeaderOf(item)->Next)
    if (static_cast<JunctionArm*>(item)->ArmIndex == id) return static_cast<JunctionArm*>(item);
  return nullptr;
}

double GetArmAngle(const Junction* junction, const JunctionArm* arm) {
  if (!junction || !arm) return 0.0;
  double angle = std::atan2(arm->BlendPoint.y - junction->Location.y, arm->BlendPoint.x - junction->Location.x);
  if (angle < 0) angle += 2 * std::numbers::pi;
  return angle >= 2 * std::numbers::pi ? 0.0 : angle;
}

bool IsJunctionRecord(const void* record) { return AsJunction(record) != nullptr; }

int32_t DrivingSideSign(const Junction* junction) {
  return junction && junction->HostData.DrivingConvention == 2 ? -1 : 1;
}

void ArmCompassDirectionText(const JunctionArm* arm, char16_t* text, int32_t capacity) {
  if (!text || capacity < 1) return;
  text[0] = u'\0';
  if (!arm) return;
  GetQZCoreString(kCompassMessage + (arm->ArmNameIndex & 15), text, capacity * 2, nullptr, nullptr, nullptr,
                  nullptr);
}

double GetArmStraightSectionLength(const JunctionArm* arm) {
  if (!arm) return 0.0;
  const double triangle = arm->ExtendStraightSection && (arm->SplitterCalculationMode == 1 || arm->SplitterCalculationMode == 2)
                              ? arm->ConstructionTriangleLength.Distance
                              : 0.0;
  return triangle + arm->StraightSectionAdditionalLength;
}

int32_t ProcessArmDeviationGrip(Junction*, JunctionArm* arm, const sPoint* point) {
  if (!arm || !point) return -1;
  arm->DeviationPoint = *point;
  return 1;
}
