/*
 * Answers each call with a constant, without reading or changing anything it is given.
 */
#include "host/landrix/net/HOSTLANDRIX_Access.h"

bool AmIRunningLandrix() { return false; }

int32_t ReadLandrixDrawingDetails(DrawingSettings*) { return -1; }

int32_t CloseLandrixConnection() { return 1; }

int32_t LoadFeatureLineCodes() { return 1; }
