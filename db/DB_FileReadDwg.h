#pragma once
// The internal drawing as one record set of the typed streams: the body of
// the block "DwgDrawing" (type 800) of an export data file.
//
// The set: the drawing head, one record per line type, layer and font, the
// blocks and views with their entity records (each container closed by an
// int32 0), an int32 0 and the trailer of the internal-drawing kind. Tables
// and blocks are referred to by their LoadedID, which the writer renumbers
// 1, 2, 3 ... before it writes them. Wrapped core objects are filed with
// their own record set behind a "DataLength".
#include <cstdint>

#include "db/DB_Stream.h"

struct DwgEntity;
struct DwgEntityAttribs;
struct DwgEntityDrawing;

// Reads the set into an existing drawing, whose contents it first drops.
// The reader's status: 1 read and checked, -16 newer data (message 10240),
// -1 truncated or corrupt (event-log lines "Data is truncated" for a wrong
// trailer and "Data is corrupt" for every failure). The records read before
// a failure stay in the drawing.
int32_t ReadEntityDrawingFromStream(ReadStreamDetails* reader, const char16_t* key, DwgEntityDrawing* drawing);
// Writes the set; renumbers the tables' and blocks' LoadedID and restamps
// the drawing's FileDate. Its "DataVersion" is -190010 while the running
// build is a beta. The writer's status.
int32_t WriteEntityDrawingToStream(WriteStreamDetails* writer, const char16_t* key, DwgEntityDrawing* drawing);
// The entity records from `first` along its list, while the status is 1
// (the 0 that closes the container is the caller's). Kinds the set does not
// carry (proxies, hatches, wrappers without their core object) are passed
// over.
int32_t WriteDwgEntitiesToStream(WriteStreamDetails* writer, const char16_t* key, DwgEntity* first);
