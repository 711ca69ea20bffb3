#include "drv/DRV_DWGCODE.h"

#include "clay/CLAY_Registry.h"

int32_t RegisterPathEntityFunctions() {
  RegisterEntityKind(900, 203, 10529, "..\\drv\\DRV_DWGCODE", 503);
  return 1;
}
