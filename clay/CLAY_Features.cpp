// The features switched on for the process: a word of flag bits in the
// global record, so that every deliverable sees the same switches and the
// core start, which zeroes the record, begins with none. What each bit
// means is the business of the module that asks for it.
#include "Slots.h"

// The word of features switched on; 0 (none) while the record is missing.
int32_t FeaturesEnabled() { return Settings ? Settings->EnabledFeatures : 0; }

// Switches the features of the word on, keeping those already on; 1 (also
// while the record is missing, when nothing changes).
int32_t EnableFeatures(int32_t features) {
  if (!Settings) return 1;
  Settings->EnabledFeatures |= features;
  return 1;
}

// Switches every feature off; 1.
int32_t ResetFeatures() {
  if (!Settings) return 1;
  Settings->EnabledFeatures = 0;
  return 1;
}
