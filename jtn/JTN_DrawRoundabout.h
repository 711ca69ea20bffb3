#pragma once
// The body of a calculated roundabout: its island, apron and circulatory
// circles and name, and each arm's alignments, splitter island, crossings,
// rumble strips or speed stripes, definition, kerb, yield and lane lines and
// name. Every line is drawn with its display element's attributes when the
// junction's style shows the element. DrawRoundabout itself is declared in
// jtn/JTN_DRAW.h.
#include <cstdint>

struct DoFuncData;
struct Junction;
struct JunctionArm;
struct sPLine;

// 1 when anything of the arm was drawn, -1 when nothing or for a deleted
// arm, 0 when the drawing was aborted.
int32_t DrawRoundaboutArm(DoFuncData* context, Junction* junction, JunctionArm* arm);
// An arm the calculation dropped: its alignment, a line towards the centre
// and its name. 1, -1 for a deleted arm, 0 when aborted.
int32_t DrawDroppedRoundaboutArm(DoFuncData* context, Junction* junction, JunctionArm* arm);

// Ticks across one side of a slip lane where its kerb levels start and
// stop changing (side 1 the arm's own entry, 0 its exit, the preceding
// entry arm's slip lane), with element 20044's attributes. 1 when a tick
// was drawn, -1 when none, 0 when aborted.
int32_t DrawSlipLaneKerbLevels(DoFuncData* context, Junction* junction, JunctionArm* arm, int32_t side);
// The tick across one side of a slip lane (sides as above) where its
// custom elevation stands: the side's elevation offset d back from the end
// of the side's kerb, across to the slip lane's inner line, with element
// 20047's attributes. Nothing for an offset of 0 or one beyond the kerb's
// start. 1 when drawn, -1 when not, 0 when aborted.
int32_t DrawSlipLane(DoFuncData* context, Junction* junction, JunctionArm* arm, int32_t side);

// The studs of a row `distance` long, the first `start` in, about `spacing`
// apart: none when the row is shorter than its start, at most 1,000.
int32_t StudCount(double distance, double start, double spacing);
// The yield teeth of base `base` and gap `gap` on a segment of `length`:
// none when fewer than one would fit, at most 1,000.
int32_t YieldTeethCount(double length, double base, double gap);

// The arm's crown construction line, its arcs as chords of at most 300 mm,
// into out (emptied first): 1, -1 when the arm has none.
int32_t BuildArmCrownConstruction(Junction* junction, JunctionArm* arm, sPLine* out);
