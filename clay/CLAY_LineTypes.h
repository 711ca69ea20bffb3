#pragma once
// Line types: the three standard line types, named by message id so that they
// read in the user's language, and the line types known by their host name.
// The slot services (FindMatchingLineType, FindNamedLineType,
// FindStandardLineType, GetLineTypeDescription) are declared in Slots.h.
#include <cstdint>

#include "LineDetails.h"
#include "Slots.h"

// Standard line types.
enum StandardLineType : int32_t { kLineTypeContinuous = 1, kLineTypeDot = 2, kLineTypeDashed = 3 };

// Appends the standard line types that exist on this host to the line-type
// list of the default drawing settings (only CONTINUOUS with host product
// code 5); 1.
int32_t BuildStandardLineTypeList();
// Frees every record of the settings' line-type list and empties it; nothing
// while the record pointer is null. 1.
int32_t ReleaseLineTypeList(DrawingSettings* settings);
