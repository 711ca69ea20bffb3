#pragma once
// Access to the road-design edition of the host. The stand-in host is the
// plain CAD host: no road-design object model is there, so every question
// about it answers "plain host".
#include <cstdint>

struct DrawingSettings;

// Whether the extension runs inside the road-design edition of the host.
bool AmIRunningLandrix();
// Reads the road-design drawing details into the drawing settings; -1 in
// the plain host.
int32_t ReadLandrixDrawingDetails(DrawingSettings* settings);
// Closes the connection to the road-design host's object model; 1.
int32_t CloseLandrixConnection();
// Loads the localised feature-line codes of the road-design host into the
// record's list; the plain host has none. 1.
int32_t LoadFeatureLineCodes();
