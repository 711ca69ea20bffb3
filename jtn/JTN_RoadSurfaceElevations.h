#pragma once
// The designed level of a roundabout's roundel and the surface-level inputs
// taken from the ground.
//
// The roundel falls outwards from the central island in bands: the apron,
// then (with crown lines on and not island to island) one or two bands up
// to the crown lines, then the outer band to the kerb line. A point inside a
// band falls over the part of the band it has covered, a point beyond it
// over the whole band; on top of that the whole roundel may lean as a plane.
#include <cstdint>

#include "Junctions.h"

// Surface-level flags of a junction (JunctionSurfaceValues::LevelFlags).
inline constexpr int32_t kSurfaceLevelsOn = 0x1;
inline constexpr int32_t kSurfaceKeepCentreLevel = 0x2;
inline constexpr int32_t kSurfacePlaneCrossSlope = 0x4;
inline constexpr int32_t kSurfaceKeepCrossSlopeDirection = 0x8;
// An arm's grade flag (JunctionArm::ElevationFlags): keep the given level
// and grade.
inline constexpr int32_t kArmKeepGivenGrade = 0x1;

// The level of the roundel at the point (drawing units): 0 unless the
// junction is a roundabout with surface levels on. The third argument is
// not read.
double CalcElevationOnRoundelPoint(CorvaldCadEntity* junction, const sPoint* point, int32_t unused);
// The level at radius r from the centre in direction a (radians); 0 with
// levels off.
double RoundelElevationAt(const Junction* junction, double radius, double direction);
// The fall of one band of the given width and slope for a point `remaining`
// beyond the band's start: -min(width, remaining) x slope, and nothing for a
// band without width or slope or a point before it.
double CrossSlopeBandStep(double position, double remaining, double width, double slope);

// Takes the centre level, the direction of the plane's fall and each arm's
// level and grade at its blend point from the ground (or, for an arm with
// both profile references, from that profile), except where a flag keeps
// the given values. A sample the host cannot give keeps the stored value.
// 1; -1 without a junction or with surface levels off.
int32_t SampleSurfaceLevelsFromGround(Junction* junction);
// The direction from the centre of the lowest ground on the circle of the
// outside edge plus the kerb offset (the first of equal lows), turned by pi
// for a negative cross slope; for the roundabout form 0 when the junction is
// not a roundabout. `found` (optional) tells whether any sample was had.
double RoundaboutLowestGroundDirection(Junction* junction, bool* found = nullptr);
double JunctionLowestGroundDirection(Junction* junction, bool* found = nullptr);
// The radius of the centre of circulatory lane n (0 next to the apron);
// false for a lane the roundabout does not have or a radius not above 0.
bool CirculatoryLaneCentreRadius(const Junction* junction, int32_t lane, double* radius);
