#pragma once
// Road-design profiles read by the engine: the elevation and grade at the
// station of a point, and a profile read as a polyline in its profile view.
#include <cstdint>

#include "kovex/kvdb.h"
#include "landrix/landrix.h"

struct CADObjectIdentifier;
struct DrawingSettings;
struct LinkedList;
struct sPLine;
struct sPoint;

// The station of a point on an alignment (clamped to its stations) and its
// plan distance from the alignment; 1, or -1 with the start station when
// the alignment could not answer.
int32_t ImprovedAlignmentStationOffset(const landrix::LndcAlignment& alignment, double x, double y, double* station,
                                       double* offset);
// The elevation and grade of a profile at the station of `point`, the grade
// taken towards `targetPoint`; 1, or -1.
int32_t _impGetProfileElevationAtPoint(DrawingSettings* settings, const CADObjectIdentifier* alignmentId,
                                       const CADObjectIdentifier* profileId, const sPoint* point,
                                       const sPoint* targetPoint, double* elevation, double* grade);
// The profile as drawn in its alignment's last profile view: a vertex every
// 0.25 stations (more coarsely where that would give more than 100,001)
// from its start below its end. Every view is measured, from the last to
// the first: the scale factor is that of the last one measured, and the
// scaling error is set when any view's vertical scale differs from its
// horizontal one; and whether the alignment has more than one view. True
// when the profile opened.
bool ExtractAlignmentFromLandrixProfile(const KvDbObjectId& profileId, sPLine* pline, double* scalingFactor,
                                        bool* scalingError, bool* multipleViewsError);
// Reading a profile into follow points is not offered: -1.
int32_t ExtractProfileData(DrawingSettings* settings, const CADObjectIdentifier* id, LinkedList* followPts,
                           double* scalingFactor, bool* scalingError, bool* multipleViewsError);
