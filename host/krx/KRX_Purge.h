#pragma once
// Taking the system out of the working drawing: its objects (their geometry
// kept when the user asks), the proxies left for them, its settings objects
// and its registered applications.
#include <cstdint>

#include "Slots.h"

// Asks the user first (an answer other than 1 is returned as it is). 1 after
// the purge, which marks the record busy: no later command runs; -1 when an
// object could not be opened, and then no settings are touched.
int32_t _impSweptonPurge();
