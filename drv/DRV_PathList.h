#pragma once
// The listing of a path on the host's command line. The step dump, PathDump
// (slot 947), is declared in Slots.h.
#include <cstdint>

#include "Paths.h"

// Prints the path's number, vehicle, title and comment (when set), scale,
// section and step counts, length and status text, one labelled row each;
// the status text is rebuilt first. 1.
int32_t ListPath(PathHeader* path);
// The list entry of the path kind: ListPath for a path record, -1 for any
// other record.
int32_t ListPathEntry(void* core);

