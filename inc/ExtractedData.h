#pragma once
// ExtractedData: one item a host service extracted for the user-interface
// module (a block name, ...), in a list the caller owns and hands back to be
// released.
#include <cstdint>

#include "StructHeader.h"

struct sChar;

constexpr int32_t kStructIdExtractedData = 602;

struct ExtractedData {  // struct id 602
  StructHeader Header;
  sChar* Text;
};
