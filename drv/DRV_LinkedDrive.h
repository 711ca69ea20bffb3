#pragma once
// Drives linked to a junction: a path whose start or targets were placed on
// a roundabout lane remembers the arm, lane and position they were placed on
// (in its own and its sections' controlling records) and re-places them and
// drives itself through the junction again when the roundabout changes.
// PositionPathOnRouteDwgPline (slot 976) is declared in Slots.h.
//
// A controlling record links to a junction lane through its fields:
//   ID          the link (ControlEntity) id; 0 not linked
//   Flags       kLinkCirculatory: on the circulatory carriageway (the
//               position is a bearing from the junction centre);
//               kLinkJunctionDrive: a target of a junction drive;
//               kLinkEntrySide: found by the entry-side lane search
//   Section     the arm; -1 the circulatory carriageway
//   SubSection  the lane
//   Value       the position along the lane (or the bearing)
//   Point       the junction centre
#include <cstdint>

#include "Paths.h"
#include "drv/DRV_TransitionCurve.h"

struct ControlEntity;

constexpr int16_t kLinkCirculatory = 0x1;
constexpr int16_t kLinkJunctionDrive = 0x4;
constexpr int16_t kLinkEntrySide = 0x100;

// The circulatory carriageway as an arm.
constexpr int32_t kCirculatoryArm = -1;

inline int32_t LinkArm(const CommandDetails& link) { return link.Section; }
inline int32_t LinkLane(const CommandDetails& link) { return link.SubSection; }
// Fills a record's junction link.
void SetJunctionLink(CommandDetails* record, int16_t id, int32_t flags, int32_t arm, int32_t lane, double position,
                     const sPoint& centre);

// The object-kind entries of the path. IsPathLinkedTo: 1 when the link is
// the path's own link or one of its sections', else -1.
// PathControllingObjectChanged: re-places the linked start and targets and
// drives the linked stretches through the junction again; always -1 (the
// caller then marks the path changed).
int32_t IsPathLinkedTo(void* controlled, ControlEntity* link);
int32_t PathControllingObjectChanged(void* controlling, void* controlled, ControlEntity* link, int32_t reactorType);

// The drive of a path along a junction route from the last section (its
// predecessor in re-drive mode 1, or when the last is fresh): 1, or -1 when
// the junction gives no route.
int32_t DriveJunctionPath(PathHeader* path, int32_t mode, ControlEntity* link, CorvaldCadEntity* junction,
                          int32_t entryArm, int32_t entryLane, int32_t exitArm, int32_t exitLane, int32_t flag,
                          double position, const sPoint* point);
// The same drive over a route the junction gave (cut and driven here; the
// route is changed): targets every 5 m along it and at its end, linked to
// the exit arm and lane. 1, or -1 for a route of fewer than two vertices.
int32_t DriveJunctionRoute(PathHeader* path, int32_t mode, ControlEntity* link, CorvaldCadEntity* junction,
                           int32_t givenEntryArm, int32_t givenExitArm, int32_t exitArm, int32_t exitLane,
                           int32_t flag, double position, const sPoint* point, sPLine* route);
// Re-places a linked start (no section) or target on its lane: 1, or -1
// when the lane gives no point.
int32_t RepositionLinkedPoint(PathHeader* path, PathSection* section, CorvaldCadEntity* junction, int32_t arm,
                              int32_t lane, int32_t flag, double position);
// Places a start (no section) or a target at the point of a route nearest
// to the given point, as a vehicle that follows the route arrives there.
int32_t PositionPathOnRoute(PathHeader* path, PathSection* section, const sPLine* route, const sPoint* point);

// The follow settings a junction or click drive gives a section's model
// (the model is split off for it when earlier sections share it).
void ApplyFollowSettings(PathHeader* path, PathSection* section);
// Turns the path's units round a junction centre, the lead unit r from the
// centre heading h, for the driving convention (1 right-hand).
void TurnUnitsRoundCentre(PathHeader* path, const sPoint& centre, double r, double heading, int32_t convention);

// The junction route request of a path: zeroed, then the path's vehicle
// values (the three doubles are the caller's, pointed at by the request).
struct JunctionRouteValues {
  double BendFactor = 0;
  double BendPercentage = 0;
  double SliceLength = 0;
};
void FillJunctionRequest(JunctionPathData* request, PathHeader* path, JunctionRouteValues* values, sPLine* route,
                         CorvaldCadEntity* junction, int32_t entryArm, int32_t entryLane, int32_t exitArm,
                         int32_t exitLane);
// The bend ratio of the path's last model: its forward step rate per step
// length, 1 for tangential steering or none.
double PathBendRatio(const PathHeader* path);
// The request's vehicle callbacks: the edge clearance of the first unit at
// full lock, and its least radius.
int32_t JunctionClearanceCallback(VehiclePathData* data, double percentageFactor);
int32_t JunctionMinimumRadiusCallback(VehiclePathData* data);
