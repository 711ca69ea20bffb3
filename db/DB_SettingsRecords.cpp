// The record readers and writers beneath the drawing settings' record set
// live with their records.
#include "db/DB_SettingsRecords.h"

// Parking standard pools: DB_FileReadParking.cpp.

// Junction standard pools: DB_JunctionStandards.cpp.
