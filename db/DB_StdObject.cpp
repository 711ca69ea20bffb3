// Dropping the engine record of a drawing object by its kind.
#include "AirportStands.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "CorvaldCadEntity.h"
#include "Junctions.h"
#include "Parking.h"
#include "Paths.h"
#include "Slots.h"

namespace {

constexpr char kSource[] = "..\\db\\DB_StdObject";

void ReleaseChain(LinkedList* list) {
  ReleaseListMemory(list->Head, nullptr, kSource, __LINE__);
  *list = LinkedList();
}

}  // namespace

int32_t DropCorvaldCadEntityData(CorvaldCadEntity** object) {
  if (!object || !*object) return 1;
  CorvaldCadEntity* record = *object;
  switch (record->Header.StructID) {
    case kStructIdPathHeader:
    case kStructIdParkingRowDetails:
    case kStructIdJunctionRoundabout:
    case kStructIdJunctionIntersection:
      break;
    case kStructIdAirportStand: {
      auto* stand = reinterpret_cast<AirportStand*>(record);
      for (void* line = stand->CentreLines.Head; line; line = HeaderOf(line)->Next)
        ReleaseChain(&static_cast<AirportStandCentreLine*>(line)->StopPoints);
      ReleaseChain(&stand->CentreLines);
      break;
    }
    default:
      return -1;
  }
  DropHostInterfaceData(&record->HostData);
  RemoveFromList(record);
  ReleaseMemory(record, kSource, __LINE__);
  *object = nullptr;
  return 1;
}
