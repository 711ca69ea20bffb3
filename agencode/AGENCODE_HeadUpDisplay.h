#pragma once
// The head-up display table (cHeadUpDisplay, inc/HeadUpDisplay.h): its cells,
// the layout from the cell texts and a zoom, its drawing through a draw
// context, its grips (move, zoom, free and stepped rotation), its leader
// line, its transformation with the junction and its copy. What the cells
// hold is the junction module's choice (jtn/JTN_Hud.h).
//
// The layout lays the columns side by side along the table's direction and
// stacks the lines of each column across it, downwards. The outline's
// corners follow the quadrilateral convention of the geometry module (sides
// 1-2, 2-4, 4-3, 3-1): corner 2 is the start of the bottom edge, corner 1 its
// end, corner 4 the start of the top edge and corner 3 its end, so that the
// move grip (corner 2) and the zoom grip (corner 3) lie on a diagonal.
#include <cstdint>

#include "HeadUpDisplay.h"

struct DoFuncData;
struct sMatrix;

// Cell flags.
constexpr int32_t kHudCellInUse = 0x1;
constexpr int32_t kHudCellSecondColour = 0x4;
constexpr int32_t kHudCellBar = 0x8;
constexpr int32_t kHudCellFullBar = 0x10;
constexpr int32_t kHudCellUpright = 0x100;

// HudFlags.
constexpr int32_t kHudTableBuilt = 0x1;
constexpr int32_t kHudTableRebuild = 0x2;
constexpr int32_t kHudTableBackground = 0x10;
constexpr int32_t kHudTableOutlineTwice = 0x20;
constexpr int32_t kHudTableLocationFixed = 0x400;
constexpr int32_t kHudTableUserPlaced = 0x800;

// Display options.
constexpr int32_t kHudOptionStatusSymbols = 0x1;
constexpr int32_t kHudOptionAbsolute = 0x2;
constexpr int32_t kHudOptionFrame = 0x4;
constexpr int32_t kHudOptionLeader = 0x8;
constexpr int32_t kHudOptionArrows = 0x10;
constexpr int32_t kHudOptionRandomColours = 0x100;

// Column styles.
constexpr int32_t kHudColumnFlag = 1;
constexpr int32_t kHudColumnPin = 3;

// The element of a junction's tables.
constexpr int32_t kHudTableElement = 20023;

// Sets the table to 10 columns of 35 lines and points its cell, column-style
// and column-point references at its own arrays; true (false for null).
bool InitHeadUpDisplay(cHeadUpDisplay* table);
// Makes `copy` the source's table: every value, its own copies of the cell
// texts and references into its own arrays; the draw context in hand is not
// copied. The copy is taken to own no cell texts yet (a cleared table, or a
// byte copy whose texts still belong to the source). True; false for a
// missing table.
bool CopyHeadUpDisplay(cHeadUpDisplay* copy, const cHeadUpDisplay* source);
// Frees the cell texts, zeroes the cells, column styles and points, keeps
// only the HudFlags bits 0x400 and 0x800, resets the drawing passes, colours
// and outline, and sets the table up again (InitHeadUpDisplay). Location,
// zoom, rotation, grips and options stay. Nothing for null.
void ClearJunctionHUD(cHeadUpDisplay* table);

// The cell (column, line), both clamped into the table; null for null.
cHeadUpDisplayCell* HudCell(cHeadUpDisplay* table, int32_t column, int32_t line);
// A label cell at (column, *line): the text of the message when id is above
// 0, else the given text; the colour (RGB), upright, no bar, bar ratio 1;
// marked in use and *line advanced. False without table or counter.
bool SetHudCell(cHeadUpDisplay* table, int32_t column, int32_t* line, int32_t colour, int32_t messageId,
                const char16_t* text);
// The cell's text becomes the label followed by the value (an absent text
// counts as empty); the colour is stored and the upright flag set or
// cleared.
void SetHudCellText(cHeadUpDisplayCell* cell, const char16_t* label, const char16_t* value, int32_t colour,
                    bool upright);
// SetHudCellText at (column, line) with the bar cleared (ratio 1, colour
// 0), marked in use; no counter moves. The cell; null for null.
cHeadUpDisplayCell* SetHudValueCell(cHeadUpDisplay* table, int32_t column, int32_t line, const char16_t* label,
                                    const char16_t* value, int32_t colour, bool upright);
void SetHudCellBar(cHeadUpDisplayCell* cell, bool on, double ratio, int32_t barColour);
// A negative colour switches the frame off.
void SetHudFrameColour(cHeadUpDisplay* table, int32_t colour);
void SetHudBackgroundColour(cHeadUpDisplay* table, int32_t colour);
void SetHudColumnStyle(cHeadUpDisplay* table, int32_t column, int32_t style);
void SetHudOrientation(cHeadUpDisplay* table, double extraAngle, bool absolute);
// The first drawing pass from the host kind: 1 for kinds 1, 5, 6 and 7,
// else 0; kinds 2 to 5 and 7 also draw filled outlines a second time.
void SetHudDrawOrder(cHeadUpDisplay* table, int32_t hostKind);
// The leader option, its target (kept when none is given), ratio (negative:
// unset) and element.
void SetHudLeader(cHeadUpDisplay* table, bool on, const sPoint* target, double ratio, int32_t elementId);
void SetHudStatusSymbols(cHeadUpDisplay* table, bool on, int32_t elementId);
void SetHudLocation(cHeadUpDisplay* table, const sPoint* point);

// The zoom a table is drawn at: ZoomLevel, 100 when 0 or less.
double HudZoom(const cHeadUpDisplay* table);

// Lays the cells out from the origin: each column as wide as its longest
// text ((characters + 2) x characterWidth x zoom / 100, at least
// minimumWidth), each line lineHeight high; with shift the origin moves 1.05
// times the total width along the table's direction first. Sets the cell
// rectangles, the outline, the column points and the four grips. False when
// the table has no cell in use.
bool LayoutHeadUpDisplay(cHeadUpDisplay* table, const sPoint* origin, double lineHeight, double minimumWidth,
                         double zoom, double characterWidth, bool shift);
// Draws the table in its two passes (cells; status symbols and frame) and
// its leader; the cells with the context's current attributes, the status
// symbols and leader with their elements' attributes of the context's
// object. Always false (the drawing's outcome is the context's abort flag).
bool DrawHeadUpDisplay(cHeadUpDisplay* table, DoFuncData* context);

// The grips, each setting HudFlags 0x800. Moving keeps the table's offset
// from the move grip and sets 0x400; rotating turns the table about the
// move grip (to the nearest 45 degrees for the stepped grip, to the
// cursor's bearing less 90 degrees for the free one); zooming scales the
// zoom and the location about the move grip by the ratio of the cursor's
// distance to the zoom grip's, the zoom kept within 10 to 500 %. Zooming
// changes nothing (false) when the zoom grip lies within `tooClose` of the
// move grip or the zoom already stands at the limit it would pass.
bool MoveHudGrip(cHeadUpDisplay* table, const sPoint* point);
bool RotateHudGrip(cHeadUpDisplay* table, const sPoint* point, bool stepped);
bool ZoomHudGrip(cHeadUpDisplay* table, const sPoint* point, double tooClose);

// Follows a transformation of the junction: a user-placed table (HudFlags
// 0x800) stays; otherwise the location is transformed and, with absolute
// orientation, every laid-out point too; else they move with the location.
// False for a missing table or matrix.
bool TransformHeadUpDisplay(cHeadUpDisplay* table, const sMatrix* matrix);
