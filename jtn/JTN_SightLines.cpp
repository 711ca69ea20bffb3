// The sight lines of a junction.
#include "jtn/JTN_SightLines.h"

#include "JunctionAccessors.h"
#include "JunctionStandards.h"
#include "Junctions.h"
#include "Slots.h"
#include "Visibility.h"
#include "jtn/JTN_ADJUST.h"
#include "jtn/JTN_CallRecord.h"

int32_t CalculateVisibility(CorvaldCadEntity*) {
  RecordJunctionCall("CalculateVisibility");
  return 1;
}

int32_t ValidateJunctionVisibility(CorvaldCadEntity* record) {
  Junction* junction = AsJunction(record);
  if (!junction) return -1;
  const JunctionStandard* standard = junction->Standard;
  for (void* item = junction->HostData.Visibilities.Head; item; item = HeaderOf(item)->Next) {
    auto* sight = static_cast<CorvaldVisibility*>(item);
    sight->OwnerObject = record;
    if (!(sight->LengthUnit > 0)) sight->LengthUnit = CorvaldCadEntity::_1mm(record);
    if (!sight->Arm && sight->ArmIndex > 0) sight->Arm = FindArmById(junction, sight->ArmIndex);
    if (!sight->Standard && standard)
      for (void* rule = standard->VisibilityList.Head; rule && !sight->Standard; rule = HeaderOf(rule)->Next) {
        auto* candidate = static_cast<DesignStandard_Visibility*>(rule);
        if (candidate->Header.StructID == kStructIdDesignStandardJunctionVisibility && candidate->ID == sight->StandardID)
          sight->Standard = candidate;
      }
  }
  return 1;
}
