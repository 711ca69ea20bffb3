#pragma once
// The record readers and writers that the drawing settings' record set
// calls: the parking and junction
// standard pools with their standards and groups (the vehicle pool is a
// library's data, DB_FileReadPaths.h).
//
// Each takes (stream, key, record ...), enters or begins an object under the
// key in JSON (the key is ignored in binary), follows the status rule of the
// streams and gives the stream status. Counts read from a stream are bounded
// before use. The layouts are the owners' to extend; each writer files what
// its reader reads, in the same order.
#include <cstdint>

#include "db/DB_FileReadParking.h"
#include "db/DB_FileReadPaths.h"
#include "db/DB_JunctionStandards.h"
#include "db/DB_PathFiling.h"
#include "db/DB_Stream.h"
#include "DrawingSettings.h"
#include "Junctions.h"
#include "Parking.h"

// The path display record, the model and the reports: DB_PathFiling.h.

// The parking standard pool and its records: DB_FileReadParking.h.

// The junction standard pool and its records: DB_JunctionStandards.h.
