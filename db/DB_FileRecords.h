#pragma once
// The record sets that data files carry, one reader and one writer per kind:
// junction standards here; parking standards and parking rows in
// DB_FileReadParking.h; boarding-bridge libraries and airport stands in
// DB_FileReadAirportStand.h; vehicle libraries in DB_FileReadPaths.h; the
// internal drawing in DB_FileReadDwg.h; paths, parking rows, airport stands,
// junctions (slots 1102-1109) and drawing settings (slots 1110, 1111) in
// Slots.h.
//
// Readers take (reader, key, [option,] record), do nothing unless the status
// is 1 and give the status: 1, -1 (refused, truncated or corrupt), -16
// (newer data). Writers take (writer, key, record) and give the writer's
// status. Each set starts with its "DataVersion" and, in binary, ends with
// the four trailer values of its kind. In JSON a standard's writer files its
// values in an object under the key, which the data file's reader enters
// before it hands the reader its own key.
#include <cstdint>

#include "db/DB_FileReadAirportStand.h"
#include "db/DB_FileReadDwg.h"
#include "db/DB_FileReadParking.h"
#include "db/DB_FileReadPaths.h"
#include "db/DB_JunctionStandards.h"
#include "db/DB_Stream.h"

struct BoardingBridgeLibraryFile;
struct DwgEntityDrawing;
struct LibraryFileDetails;
struct LibraryStandardFile;

// The "DataVersion" at the start of a library or standard file's record set,
// into the reader: newer than this build's prints message 10242 with the
// version's text and gives -16; 0 gives -1; 10 or below 300 (a beta or
// pre-release layout) prints 10243 and gives -1.
int32_t ReadLibraryDataVersionFromStream(ReadStreamDetails* reader);
// The same checks of a data version the reader holds already.
int32_t CheckLibraryDataVersion(ReadStreamDetails* reader);


