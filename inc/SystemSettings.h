#pragma once
// The system settings block read from the ini files. The global record holds
// two: the stored values and the active copy that every reader uses.
#include <cstdint>

#include "StructHeader.h"

struct SystemSettings {
  int32_t LoadMenuOnStartUp;
  int32_t RegisterCommands;
  int32_t UserUILanguageID;  // the user's interface language (0: the host's)
  // Loaded line types and line weights; shared by both blocks after the copy.
  LinkedList LineTypes;
  LinkedList LineWeights;
};
