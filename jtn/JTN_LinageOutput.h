#pragma once
// What is done with a junction's generated marking lines: drawn with the
// junction, and checked within its design check.
#include <cstdint>

#include "Junctions.h"

struct DesignCheckContext;
struct DoFuncData;
struct Linage;

// Draws the visible marking lines of a roundabout: while it is dragged
// always, otherwise only when the drawing's marking solution is the
// engine's own (0); 1, or 0 when the drawing was aborted.
int32_t DrawLinage(Junction* junction, DoFuncData* context);
// One line with its display element, and its closed hatched polylines
// hatched (leaving out a following hole) unless the junction is dragged.
int32_t DrawLinageLine(Linage* line, DoFuncData* context);

// The marking tests of the design check.
inline constexpr int16_t kTestMandatoryMarking = 190;
inline constexpr int16_t kTestMarkingLateralOffset = 191;
inline constexpr int16_t kTestMarkingLongitudinalOffset = 192;
inline constexpr int16_t kTestMarkingAngularOffset = 193;
inline constexpr int16_t kTestMarkingTangentialOffset = 194;
inline constexpr int16_t kTestMarkingPercent = 195;
inline constexpr int16_t kTestUnsupportedMarkingSolution = 196;

// Adds the junction's marking warnings: an unsupported marking solution
// (type 3, test 196, at the centre), each shown line's values against its
// standard entry (tests 191-195, on the context; none without one) and
// every mandatory marking switched off (test 190 at its arm's intersect
// point); 1.
int32_t CheckJunctionLinage(Junction* junction, DesignCheckContext* context);
// A shown line's lateral, longitudinal, angular and tangential offsets and
// its percentage against the limits of its standard entry, each failure a
// warning at its arm's intersect point (the centre for a junction-wide
// line) named by the line. False when the line has no entry or is not
// shown (its arm left out or its markings off).
bool CheckLinageAgainstStandard(Linage* line, DesignCheckContext* context);

// Hands every shown marking polyline that the marking solution gives data
// for to the host as a kind-10 record (slot MaintainControlledSubEntity,
// with the host's control and progress record passed through), keeping the
// host's object text in the polyline's HostHandle. -1 for a junction that is
// not active or whose arms leave the roundel; 1 otherwise, also when there
// is nothing to hand out.
int32_t OutputJunctionLinage(Junction* junction, int32_t control, void* progress);
