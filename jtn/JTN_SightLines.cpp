// The sight lines of a junction.
#include "jtn/JTN_SightLines.h"

#include "jtn/JTN_CallRecord.h"

int32_t CalculateVisibility(CorvaldCadEntity*) {
  RecordJunctionCall("CalculateVisibility");
  return 1;
}
