#include "jtn/JTN_DWGCODE.h"

#include "clay/CLAY_Registry.h"

int32_t RegisterJunctionEntityFunctions() {
  RegisterEntityKind(904, 1500, 10780, "..\\jtn\\JTN_DWGCODE", 432);
  return 1;
}
