#include "pbb/PBB_DWGCODE.h"

#include "clay/CLAY_Registry.h"

int32_t RegisterAirportStandEntityFunctions() {
  RegisterEntityKind(902, 1420, 10781, "..\\pbb\\PBB_DWGCODE", 501);
  return 1;
}
