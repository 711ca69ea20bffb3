#include "prk/PRK_DWGCODE.h"

#include "clay/CLAY_Registry.h"

int32_t RegisterParkingDwgEntityFunctions() {
  RegisterEntityKind(901, 1100, 10424, "..\\prk\\PRK_DWGCODE", 536);
  return 1;
}
