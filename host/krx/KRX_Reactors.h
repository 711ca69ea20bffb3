#pragma once
// The extension's editor reactor, which follows the documents of the host.
#include <cstdint>

// Adds (removes) the reactor; nothing is watched in a console host. 1.
int32_t AddDocReactor();
int32_t RemoveDocReactor();
