#pragma once
// Data versions: every record set starts with an int32 "DataVersion", major x
// 10,000 + minor x 100 + build, negative for a beta build's data. Readers
// compare its absolute value with fixed thresholds to read older layouts and
// refuse data of a newer program.
#include <cstdint>

#include "db/DB_Stream.h"

struct HostInterfaceData;

// Reads "DataVersion" into the reader and checks it for a drawing object.
// Through the host data's DrawingSettings the check keeps per-drawing state,
// so that a drawing shows one message and its later objects are refused
// quietly; a head without DrawingSettings is checked on its own. Gives -1 for
// version 0 and for beta or pre-release layouts (10, or below 300), -16 for
// newer data.
int32_t ReadDataVersionFromStream(ReadStreamDetails* reader, HostInterfaceData* hostData);
// The same checks of the data version that the reader holds already.
int32_t CheckObjectDataVersion(ReadStreamDetails* reader, HostInterfaceData* hostData);

// The text of a version: "17.03 [ 1]" up to major 17, else "Pathora 2020.1"
// or, for minor 0, "Pathora 2019". The sign is ignored. Returns the buffer
// (capacity in characters).
char16_t* FormatDataVersionText(int32_t version, char16_t* buffer, int32_t capacity);
