#pragma once
// Common definitions of the Kovex SDK stand-in.
#include <cstdint>

#define KOVEX_API __attribute__((visibility("default")))
// Marks a function that a module exports by name to the host.
#define KOVEX_EXPORT extern "C" __attribute__((visibility("default")))
