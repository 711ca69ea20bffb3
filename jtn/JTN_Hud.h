#pragma once
// The content of a roundabout's head-up display tables: which lines a table
// holds by the junction's display settings (HUD.Flags, HUD.Flags2), their
// values in the drawing's units, their colours against the design standard,
// where a table stands, and the drawing of a table with its leader and
// status symbols. The table itself is agencode/AGENCODE_HeadUpDisplay.h's.
#include <cstdint>

#include "Junctions.h"

struct DesignStandardsValue;
struct DoFuncData;
struct EntityAttribDetails;

// HUD.Flags.
constexpr int32_t kHudSettingEnabled = 0x1;
constexpr int32_t kHudSettingTurnWithArm = 0x2;
constexpr int32_t kHudSettingLeaders = 0x4;
constexpr int32_t kHudSettingNoLabels = 0x8;
constexpr int32_t kHudSettingJunctionTable = 0x10;
constexpr int32_t kHudSettingNoBars = 0x20;
constexpr int32_t kHudSettingArrows = 0x40;
constexpr int32_t kHudSettingJunctionName = 0x100;
constexpr int32_t kHudSettingArmName = 0x200;
constexpr int32_t kHudSettingGeometry = 0x400000;
constexpr int32_t kHudSettingSequence = 0x800000;
constexpr int32_t kHudSettingLOS = 0x1000000;
constexpr int32_t kHudSettingRFC = 0x2000000;
constexpr int32_t kHudSettingQueue = 0x4000000;
constexpr int32_t kHudSettingDelay = 0x8000000;
constexpr int32_t kHudSettingDiameters = 0x70000000;
// The bits that ask for content; without any of them no table is built.
constexpr int32_t kHudContentBits = static_cast<int32_t>(0xFF3FFF00u);

// Colour numbers of the table.
constexpr int32_t kHudColourText = 7;
constexpr int32_t kHudColourRed = 1;
constexpr int32_t kHudColourGreen = 18;
constexpr int32_t kHudColourAmber = 31;

// 1 after building the roundabout's junction table (arm null) or the arm's
// table; -1 for an intersection; 0 for any other record.
int32_t UpdateJunctionHud(Junction* junction, JunctionArm* arm);
// Builds nothing unless the settings are enabled with some content; 1, -1
// without junction.
int32_t BuildJunctionHud(Junction* junction, JunctionArm* arm);
// The arm's table: nothing for an arm that is being freed or has no entry.
int32_t BuildArmHud(Junction* junction, JunctionArm* arm);

// 2 (D/2 + apron + inside lane offset + the first lanes (1-4) + kerb
// offset); 0 for anything but a roundabout.
double GetInscribedCircleDiameter(const Junction* junction);
// The number of value lines an arm table of these settings holds, the
// room its default place leaves: with any capacity result asked for, the
// results the junction has available (all asked for with the one junction
// table) and a sequence line, whether the link is on or not.
int32_t CountHudLines(const Junction* junction, int32_t flags, int32_t flags2);

// The colour of a value against a standard's limits: 18 within a maximum,
// 31 within the warning share of a limit, 1 beyond; above a minimum alone
// the value keeps the text colour 7. The ratio is the value's
// share of the maximum (a maximum of 0 or less: 1 above it, else 0), 1 below
// a minimum. The standard's numbers are scaled by `scale` to the value's
// units. False when the standard sets no limit (colours 7, ratio 0).
bool HudValueColour(const Junction* junction, double value, const DesignStandardsValue* standard, double scale,
                    double* ratio, int32_t* colour, int32_t* secondColour);

// Draws the junction's table (arm null) or the arm's, with its leader
// towards the arm (or the junction's nearest arm) and its status symbols
// unless dragged. 1, -1 without context or junction.
int32_t DrawJunctionHud(DoFuncData* context, EntityAttribDetails* attributes, Junction* junction, JunctionArm* arm);
