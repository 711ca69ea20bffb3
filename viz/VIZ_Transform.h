#pragma once
// TransformVisibility (slot 1496) is a slot service declared in Slots.h:
// (object, matrix) maps every sight-line record (struct id 1600 or 1601) of
// the object's visibility list; nothing for an erased object or without a
// matrix; -1 in every case.
#include "Slots.h"
