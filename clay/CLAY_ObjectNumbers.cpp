// The next free object number of a kind of drawing object.
#include <algorithm>
#include <cstdint>

#include "AirportStands.h"
#include "CorvaldCadEntity.h"
#include "Slots.h"

namespace {

// Only a host layer that answers can report an object erased; a missing one
// (-11) tells nothing.
bool Erased(void* record) { return IsCorvaldCadEntityErased(static_cast<CorvaldCadEntity*>(record), 0) > 0; }

}  // namespace

int32_t NextID(int32_t structId) {
  DrawingSettings* settings = CurrentDrawingSettingsPtr();
  if (!settings) return 1;
  int64_t highest = 0;
  // Erased objects are passed over, not an end of the scan: numbers after
  // them still count, so that no number is handed out twice.
  for (void* record = settings->Objects.Head; record; record = HeaderOf(record)->Next) {
    if (Erased(record)) continue;
    const int32_t kind = HeaderOf(record)->StructID;
    if (structId == kStructIdAirportStandCentreLine || structId == kStructIdAirportStandStopPoint) {
      if (kind != kStructIdAirportStand) continue;
      const auto* stand = static_cast<const AirportStand*>(record);
      for (void* line = stand->CentreLines.Head; line; line = HeaderOf(line)->Next) {
        const auto* centreLine = static_cast<const AirportStandCentreLine*>(line);
        if (structId == kStructIdAirportStandCentreLine) {
          highest = std::max<int64_t>(highest, centreLine->UniqueID);
          continue;
        }
        for (void* stop = centreLine->StopPoints.Head; stop; stop = HeaderOf(stop)->Next)
          highest = std::max<int64_t>(highest, static_cast<const AirportStandStopPoint*>(stop)->UniqueID);
      }
    } else if (kind == structId) {
      highest = std::max<int64_t>(highest, static_cast<const CorvaldCadEntity*>(record)->HostData.ID);
    }
  }
  // A number read from a file may already be the largest there is.
  return static_cast<int32_t>(std::min<int64_t>(highest + 1, INT32_MAX));
}
