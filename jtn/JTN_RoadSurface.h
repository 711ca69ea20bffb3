#pragma once
// The road surface of a roundabout's circulatory carriageway.
#include "Junctions.h"

// Where a point lies across the circulatory carriageway: its distance from
// the centre less the apron's outer radius, as a share of the carriageway
// from the apron to the outside edge, kept between 0.001 and 1 (0.001 when
// the carriageway has no width or there is no roundabout).
double CrownFractionFromPoint(const Junction* junction, const sPoint* point);
