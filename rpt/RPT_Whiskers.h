#pragma once
// Steering whiskers drawn while a path is dragged: short trial drives at a
// fixed share of the available lock, left and right, from the end of the
// path and from the start of its last section. Each is driven on a
// temporary copy of the path and drawn through the context; nothing stays.
#include <cstdint>

struct DoFuncData;
struct PathHeader;
struct PathSection;

// The whiskers of the dragged path (the context's CoreObject): 1, or 0 on Abort.
int32_t DrawWhiskers(DoFuncData* context);

// One whisker on the temporary path: end 0 front, 1 rear (for a
// section-start whisker the direction of the section); turn 1 or 0; the
// share of the available lock. 1, or 0 when aborted.
int32_t DrawWhisker(DoFuncData* context, PathHeader* path, int32_t end, int32_t turn, int32_t sectionStart,
                    double fraction);

// Sets up the new last section of the temporary path for a whisker and
// drives it: 1 driven, -1 refused or failed (also for an angle that is not
// positive or not a number); a two-unit vehicle reversing gives the last
// status of its stepping.
int32_t SetupWhiskerSection(PathHeader* path, PathSection* section, int32_t end, int32_t turn, int32_t sectionStart,
                            double fraction);

// The largest steering angle (radians) a whisker may use from the section's
// first point: the full lock for one unit; for several, the steering whose
// steady turn keeps every coupling within its articulation limit, less 1 %.
double MaxWhiskerSteeringAngle(PathHeader* path, PathSection* section);
