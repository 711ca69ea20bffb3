#pragma once
// The record that names the object controlling a path or one of its
// sections (struct id 1000), filed through the command-details reader and
// writer of the typed streams.
#include <cstdint>

#include "StructHeader.h"
#include "sPoint.h"

struct sChar;

constexpr int16_t kStructIdCommandDetails = 1000;

struct CommandDetails {
  StructHeader Header;
  int16_t ID;  // 0: none
  int16_t SubID;
  int16_t Flags;
  int16_t Command;
  int16_t Section;
  int16_t SubSection;
  double Value;
  sPoint Point;
  sChar* Options;
};
