// The head-up display table: cells, layout, drawing, grips, transform and
// copy.
#include "agencode/AGENCODE_HeadUpDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "DoFuncData.h"
#include "Slots.h"
#include "Styles.h"
#include "clay/CLAY_Colours.h"
#include "clay/CLAY_Matrix.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_sChar.h"
#include "dwg/DWG_Predicates.h"
#include "lib_dwg.h"
#include "lib_geom.h"
#include "rpt/RPT_DrawContext.h"

namespace {

// Passed with __LINE__ to the calls that copy, set and release cell texts.
constexpr char kSource[] = "..\\AGENCODE\\HeadUpDisplay";
// The colour number a cell outline takes when the context has no colour.
constexpr int32_t kDefaultOutlineColour = 9;
// The most overflow arrows a bar shows.
constexpr int32_t kMostArrows = 4;
// Zoom limits in percent. ZoomHudGrip alone applies them here; LayoutHeadUpDisplay uses the zoom
// it is given unchecked.
constexpr double kZoomMinimum = 10.0;
constexpr double kZoomMaximum = 500.0;

// Angles are in radians and z is kept. Callers step backwards by adding kPi to the angle and
// across by adding or subtracting kPi / 2.
sPoint Along(const sPoint& p, double angle, double distance) {
  return sPoint{p.x + distance * std::cos(angle), p.y + distance * std::sin(angle), p.z};
}

// The column's widest text in characters.
int32_t LongestText(const cHeadUpDisplay* table, int32_t column) {
  // Stays 0 for a column with no text in use, so LayoutHeadUpDisplay still gives that column the
  // width of two characters or the minimum width.
  int32_t longest = 0;
  for (int32_t line = 0; line < kHudLines; ++line) {
    const cHeadUpDisplayCell& cell = table->Cells[kHudLines * column + line];
    if (!(cell.Flags & kHudCellInUse) || !cell.Text) continue;
    const char16_t* text = sCharText(cell.Text);
    longest = std::max<int32_t>(longest, static_cast<int32_t>(std::char_traits<char16_t>::length(text)));
  }
  return longest;
}

// The direction the columns run in, in radians. With ExtraAngle at 30 degrees and Rotation at 45,
// the result is 75 degrees, or 30 under the absolute option, which leaves Rotation out. Layout,
// cell text, bars and status symbols all take their direction from here, so they stay aligned with
// one another.
double TableDirection(const cHeadUpDisplay* table) {
  return table->ExtraAngle + ((table->DisplayOptions & kHudOptionAbsolute) ? 0.0 : table->Rotation);
}

// The corners of a rectangle centred at c, `length` along the angle and
// `height` across, in the outline's order (2 start of the bottom edge, 1 its
// end, 4 start of the top edge, 3 its end).
void Corners(const sPoint& c, double angle, double length, double height, sPoint corners[4]) {
  const double ux = std::cos(angle), uy = std::sin(angle);
  const double vx = -uy, vy = ux;  // upwards
  const double a = length / 2, b = height / 2;
  corners[0] = sPoint{c.x + a * ux - b * vx, c.y + a * uy - b * vy, c.z};
  corners[1] = sPoint{c.x - a * ux - b * vx, c.y - a * uy - b * vy, c.z};
  corners[2] = sPoint{c.x + a * ux + b * vx, c.y + a * uy + b * vy, c.z};
  corners[3] = sPoint{c.x - a * ux + b * vx, c.y - a * uy + b * vy, c.z};
}

// Emits a polygon through the points with the attributes, filled or not.
void EmitPolygon(DoFuncData* context, const sPoint* points, int32_t count, bool closed, bool fill,
                 EntityAttribDetails* attributes) {
  // One point makes no line, and after an abort nothing more is emitted, so callers may go on
  // calling without testing the flag themselves.
  if (!context || context->Abort || count < 2) return;
  sPLine line;
  for (int32_t i = 0; i < count; ++i) line.Add(points[i].x, points[i].y, points[i].z);
  line.Closed = closed ? 1 : 0;
  // The context is shared by the whole drawing, so the attributes and fill are saved here and put
  // back after the primitive. A caller's local attributes therefore never stay referenced by the
  // context once this returns.
  EntityAttribDetails* previous = context->CurrentAttributes;
  const int32_t previousFill = context->Fill;
  if (attributes) context->CurrentAttributes = attributes;
  context->PolyLine = &line;
  context->Closed = closed ? 1 : 0;
  context->Fill = fill ? 1 : 0;
  context->PrimitiveKind = kPrimitivePolyline;
  EmitContextPrimitive(context);
  context->PrimitiveKind = kPrimitiveNone;
  // The polyline is a local variable; the context must let go of it before the function ends, and
  // its vertices are freed last.
  context->PolyLine = nullptr;
  context->Closed = 0;
  context->Fill = previousFill;
  context->CurrentAttributes = previous;
  DropsPLineVertexList(&line);
}

// The attributes of the element of the context's object over the current
// ones (kept where the style has no such element).
EntityAttribDetails ElementAttributes(DoFuncData* context, int32_t elementId) {
  EntityAttribDetails attributes = context->CurrentAttributes ? *context->CurrentAttributes : EntityAttribDetails{};
  // Element 0 is how callers ask for a plain copy of the current attributes, which they can
  // recolour without touching the context's own.
  if (elementId < 1) return attributes;
  const StyleAttrib* style =
      GetReportStyleAttrib(context->Settings, static_cast<CorvaldCadEntity*>(context->CoreObject), elementId);
  if (!style) return attributes;
  attributes.AttribType = elementId;
  attributes.AttribFlags = style->AttribFlags;
  attributes.RGB = style->RGB;
  attributes.LineWeight = style->LineWeight;
  attributes.LineWeightID = style->LineWeightID;
  attributes.LineType = style->LineType;
  attributes.LineTypeScale = style->LineTypeScale;
  return attributes;
}

// The context's colour when it has attributes, otherwise the default outline colour number turned
// into an RGB value.
int32_t CurrentColour(const DoFuncData* context) {
  return context->CurrentAttributes ? context->CurrentAttributes->RGB : GetRGBColour(kDefaultOutlineColour);
}

// Emits one text primitive placed by two opposite corners of a box inside the cell, 95 % of its
// width and half its height. The current attributes are copied so that only the colour differs,
// and the context gets its former attributes back before the local copy goes out of scope.
void DrawCellText(cHeadUpDisplay* table, const cHeadUpDisplayCell& cell, DoFuncData* context) {
  if (!cell.Text) return;
  const char16_t* text = sCharText(cell.Text);
  if (!text || !text[0]) return;
  double angle = modAngle(TableDirection(table));
  sPoint box[4];
  Corners(cell.Centre, angle, cell.Width * 0.95, cell.Height * 0.5, box);
  sPoint position = box[1];  // start of the bottom edge
  sPoint align = box[2];     // end of the top edge
  // At a direction of 135 degrees an upright text would read upside down. It gets a half turn, and
  // the two corners swap because the start of the bottom edge, seen after that turn, is the
  // opposite corner of the box.
  if ((cell.Flags & kHudCellUpright) && std::fabs(angle) > kPi / 2) {
    // Turned to read upright: the text runs from the other end.
    angle = modAngle(angle + kPi);
    std::swap(position, align);
  }
  const double height = 0.65 * cell.Height;
  EntityAttribDetails attributes = context->CurrentAttributes ? *context->CurrentAttributes : EntityAttribDetails{};
  attributes.RGB = cell.TextColour;
  EntityAttribDetails* previous = context->CurrentAttributes;
  context->CurrentAttributes = &attributes;
  context->TextPosition = position;
  context->TextAlignPoint = align;
  context->TextHeight = height;
  // Estimates a third of the text height per character: in a cell 10 high the text is 6.5 high,
  // and six characters count as 13 wide.
  context->TextWidth = height / 3 * static_cast<double>(std::char_traits<char16_t>::length(text));
  context->TextAngle = angle;
  context->TextString = text;
  context->PrimitiveKind = kPrimitiveText;
  EmitContextPrimitive(context);
  context->PrimitiveKind = kPrimitiveNone;
  context->TextString = nullptr;
  context->CurrentAttributes = previous;
}

// An arrow of the bar's overflow: a triangle pointing along the direction.
void DrawOverflowArrow(DoFuncData* context, const sPoint& tip, double angle, double size,
                       EntityAttribDetails* attributes) {
  // The triangle is as long as its base is wide: the base lies `size` behind the tip and reaches
  // size / 2 to either side.
  const sPoint back = Along(tip, angle + kPi, size);
  const sPoint points[3] = {tip, Along(back, angle + kPi / 2, size / 2), Along(back, angle - kPi / 2, size / 2)};
  EmitPolygon(context, points, 3, true, true, attributes);
}

// Draws what lies under a cell's text: the bar with its overflow arrows, then the cell's
// rectangle. A cell without a bar in a table without a background draws nothing.
void DrawCellBackground(cHeadUpDisplay* table, const cHeadUpDisplayCell& cell, DoFuncData* context) {
  const double angle = TableDirection(table);
  const bool bar = (cell.Flags & kHudCellBar) != 0;
  if (bar) {
    // The full-bar flag overrides the ratio; otherwise the ratio is held within 0 to 1 here,
    // because the stored value may exceed 1 to call for arrows.
    const double t = (cell.Flags & kHudCellFullBar) ? 1.0 : std::clamp(cell.BarRatio, 0.0, 1.0);
    // The bar stops short of its share by 2 % of the cell height: width 50, height 10 and ratio
    // 0.4 give 20 - 0.2 = 19.8. At ratio 0 the length is negative and the bar is skipped.
    const double length = t * cell.Width - 0.02 * cell.Height;
    if (length > 0) {
      // Aligned to the cell's start.
      const sPoint start = Along(cell.Centre, angle + kPi, cell.Width / 2);
      sPoint corners[4];
      Corners(Along(start, angle, length / 2), angle, length, 0.99 * cell.Height, corners);
      EntityAttribDetails attributes = ElementAttributes(context, 0);
      attributes.RGB = cell.BarColour;
      const sPoint points[4] = {corners[1], corners[0], corners[2], corners[3]};
      EmitPolygon(context, points, 4, true, true, &attributes);
    }
    // Only a ratio above 1 gets arrows, one for each whole multiple up to kMostArrows: 2.7 gives
    // two and 9.5 gives four. They take the text colour and line up backwards from the cell's end,
    // each tip half a cell height behind the one before.
    if ((table->DisplayOptions & kHudOptionArrows) && cell.BarRatio > 1.0) {
      const int32_t arrows = std::min(static_cast<int32_t>(cell.BarRatio), kMostArrows);
      EntityAttribDetails attributes = ElementAttributes(context, 0);
      attributes.RGB = cell.TextColour;
      const double size = 0.5 * cell.Height;
      const sPoint end = Along(cell.Centre, angle, cell.Width / 2);
      for (int32_t i = 0; i < arrows; ++i) DrawOverflowArrow(context, Along(end, angle + kPi, i * size), angle, size, &attributes);
    }
  }
  if (!bar && !(table->HudFlags & kHudTableBackground)) return;
  // The stored corners run end and start of the bottom edge, then end and start of the top edge.
  // Taking them as 1, 0, 2, 3 walks round the rectangle; in stored order the sides would cross.
  const sPoint points[4] = {cell.Corners[1], cell.Corners[0], cell.Corners[2], cell.Corners[3]};
  EntityAttribDetails outline = ElementAttributes(context, 0);
  outline.RGB = CurrentColour(context);
  if (table->HudFlags & kHudTableBackground) {
    EntityAttribDetails fill = outline;
    fill.RGB = table->BackgroundColour;
    EmitPolygon(context, points, 4, true, true, &fill);
    // The fill uses the background colour, so this second, unfilled polygon is what shows the
    // outline colour on a filled cell.
    if (table->HudFlags & kHudTableOutlineTwice) EmitPolygon(context, points, 4, true, false, &outline);
  } else {
    EmitPolygon(context, points, 4, true, false, &outline);
  }
}

// Draws one layer of a cell, its text or its background, so that DrawHeadUpDisplay can finish one
// layer for the whole grid before starting the other. Cells not in use are skipped.
void DrawHudCell(cHeadUpDisplay* table, const cHeadUpDisplayCell& cell, DoFuncData* context, bool textPass) {
  if (!(cell.Flags & kHudCellInUse) || context->Abort) return;
  if (textPass)
    DrawCellText(table, cell, context);
  else
    DrawCellBackground(table, cell, context);
}

// Where a column's status symbol stands: half the table's smallest line
// count of first-cell heights below the middle of its first cell's lower
// edge.
bool ComputeColumnPoint(cHeadUpDisplay* table, int32_t column, int32_t lines) {
  const cHeadUpDisplayCell& first = table->Cells[kHudLines * column];
  if (!(first.Flags & kHudCellInUse)) return false;
  const double direction = TableDirection(table);
  const sPoint lower = sPoint{(first.Corners[0].x + first.Corners[1].x) / 2, (first.Corners[0].y + first.Corners[1].y) / 2,
                              first.Centre.z};
  const double across = (table->DisplayOptions & kHudOptionAbsolute) ? direction + kPi / 2 : direction - kPi / 2;
  table->ColumnPoints[column] = Along(lower, across, 0.5 * lines * first.Height);
  // The z value is a marker, not a height: 1 means that the point has been computed.
  // DrawHeadUpDisplay tests it, and DrawStatusSymbol draws at z 0.
  table->ColumnPoints[column].z = 1;
  return true;
}

// Draws a pole of the given size standing across the table's direction, topped by a flag or a pin
// head according to the column style.
void DrawStatusSymbol(DoFuncData* context, const sPoint& at, int32_t style, double size, double angle,
                      EntityAttribDetails* attributes) {
  const sPoint base{at.x, at.y, 0};
  const double up = angle + kPi / 2;
  const sPoint top = Along(base, up, size);
  const sPoint pole[2] = {base, top};
  EmitPolygon(context, pole, 2, false, false, attributes);
  if (style == kHudColumnFlag) {
    // With size 12 the pole's top is at 12, the flag's tip is at height 10 and 6 along, and its
    // lower corner is back on the pole at height 8.
    const sPoint flag[3] = {top, Along(Along(top, up + kPi, size / 6), angle, size / 2), Along(top, up + kPi, size / 3)};
    EmitPolygon(context, flag, 3, true, true, attributes);
  } else if (style == kHudColumnPin) {
    // The head is a circle of 20 sides centred one radius above the pole's top, so it rests on the
    // pole: with size 12 the radius is 1 and the centre is at 13.
    const double radius = size / 12;
    const sPoint centre = Along(top, up, radius);
    sPoint head[20];
    for (int32_t i = 0; i < 20; ++i) head[i] = Along(centre, 2 * kPi * i / 20, radius);
    EmitPolygon(context, head, 20, true, true, attributes);
  }
}

// Outline holds the centre at index 0 and corners 1 to 4 at their own numbers, the order in which
// the rectangle is filled here for PointInRectangle.
sRect OutlineRect(const cHeadUpDisplay* table) {
  return sRect{table->Outline[0], table->Outline[1], table->Outline[2], table->Outline[3], table->Outline[4]};
}

// Draws a line from the outline corner nearest the target. It needs a laid-out table: an
// OutlineLastColumn of -1 means there is no outline to start from. A target inside the outline
// gets no line.
void DrawLeader(cHeadUpDisplay* table, DoFuncData* context) {
  if (!(table->DisplayOptions & kHudOptionLeader) || table->OutlineLastColumn < 0) return;
  const sRect outline = OutlineRect(table);
  if (PointInRectangle(&outline, &table->LeaderTarget)) return;
  const sPoint* nearest = &table->Outline[1];
  for (int32_t i = 2; i <= 4; ++i)
    if (Distance2D(&table->Outline[i], &table->LeaderTarget) < Distance2D(nearest, &table->LeaderTarget))
      nearest = &table->Outline[i];
  // The line appears only when the target is farther off than the reach, three quarters of the
  // bottom edge times the ratio if that is not negative. A table 100 wide has a reach of 75, or
  // 150 with ratio 2; ratio 0 shows the line at any distance.
  double reach = 0.75 * Distance2D(&table->Outline[1], &table->Outline[2]);
  if (table->LeaderRatio >= 0) reach *= table->LeaderRatio;
  if (!(Distance2D(nearest, &table->LeaderTarget) > reach)) return;
  EntityAttribDetails attributes = ElementAttributes(context, table->LeaderElementID);
  const sPoint points[2] = {*nearest, table->LeaderTarget};
  EmitPolygon(context, points, 2, false, false, &attributes);
}

}  // namespace

// The table refers to its own arrays by pointer, so this must run again after a byte copy, or the
// copy would keep pointing into the source. Cells and options are left as they are.
bool InitHeadUpDisplay(cHeadUpDisplay* table) {
  if (!table) return false;
  table->Columns = kHudColumns;
  table->Lines = kHudLines;
  table->CellTable = table->Cells;
  table->ColumnStyleTable = table->ColumnStyles;
  table->ColumnPointTable = table->ColumnPoints;
  return true;
}

bool CopyHeadUpDisplay(cHeadUpDisplay* copy, const cHeadUpDisplay* source) {
  if (!copy || !source) return false;
  if (copy == source) return true;
  // The byte copy overwrites the copy's text pointers without releasing them, so any texts it
  // owned must be freed beforehand.
  std::memcpy(static_cast<void*>(copy), source, sizeof *copy);
  copy->Context = nullptr;
  for (int32_t i = 0; i < kHudCells; ++i) {
    // At this point the pointer still names the source's text. Clearing it first keeps the two
    // tables from sharing a text, which ClearJunctionHUD would then release twice.
    copy->Cells[i].Text = nullptr;
    if (source->Cells[i].Text) CopysChars(kSource, __LINE__, &copy->Cells[i].Text, source->Cells[i].Text);
  }
  InitHeadUpDisplay(copy);
  return true;
}

// Empties the table for refilling. The background, outline-twice and first-pass settings are lost,
// so SetHudBackgroundColour and SetHudDrawOrder have to be called after this and not before.
void ClearJunctionHUD(cHeadUpDisplay* table) {
  if (!table) return;
  // Few of the cells are ever written: a cell already all zero is left as it
  // is rather than clearing the whole grid (tens of kilobytes) every time.
  static constexpr cHeadUpDisplayCell kBlankCell{};
  for (cHeadUpDisplayCell& cell : table->Cells) {
    // The text has to be released before the cell is zeroed, since the cell holds the only pointer
    // used to free it.
    if (cell.Text) ReleaseMemory(cell.Text, kSource, __LINE__);
    if (std::memcmp(&cell, &kBlankCell, sizeof cell) != 0) std::memset(static_cast<void*>(&cell), 0, sizeof cell);
  }
  std::memset(table->ColumnStyles, 0, sizeof table->ColumnStyles);
  std::memset(static_cast<void*>(table->ColumnPoints), 0, sizeof table->ColumnPoints);
  table->HudFlags &= kHudKeptFlags;
  table->FirstPass = 0;
  table->BackgroundColour = 0;
  table->FrameColour = 0;
  std::memset(static_cast<void*>(table->Outline), 0, sizeof table->Outline);
  // -1 marks the table as not laid out; the frame and the leader are not drawn until
  // LayoutHeadUpDisplay raises it.
  table->OutlineLastColumn = -1;
  table->OutlineLastLine = -1;
  table->Context = nullptr;
  InitHeadUpDisplay(table);
}

cHeadUpDisplayCell* HudCell(cHeadUpDisplay* table, int32_t column, int32_t line) {
  if (!table) return nullptr;
  column = std::clamp(column, 0, kHudColumns - 1);
  line = std::clamp(line, 0, kHudLines - 1);
  return &table->Cells[kHudLines * column + line];
}

void SetHudCellText(cHeadUpDisplayCell* cell, const char16_t* label, const char16_t* value, int32_t colour,
                    bool upright) {
  if (!cell) return;
  // Both parts are joined in a local string before the cell's text is replaced, so the label or
  // value may point into the cell's present text.
  std::u16string text = label ? label : u"";
  if (value) text += value;
  CopyTosChar(kSource, __LINE__, &cell->Text, text.c_str());
  cell->TextColour = colour;
  if (upright)
    cell->Flags |= kHudCellUpright;
  else
    cell->Flags &= ~kHudCellUpright;
}

cHeadUpDisplayCell* SetHudValueCell(cHeadUpDisplay* table, int32_t column, int32_t line, const char16_t* label,
                                    const char16_t* value, int32_t colour, bool upright) {
  cHeadUpDisplayCell* cell = HudCell(table, column, line);
  if (!cell) return nullptr;
  SetHudCellText(cell, label, value, colour, upright);
  // Clears a bar left from earlier use of the cell. A caller that wants a bar must therefore call
  // SetHudCellBar on the returned cell afterwards. Span is not touched.
  SetHudCellBar(cell, false, 1.0, 0);
  cell->Flags |= kHudCellInUse;
  return cell;
}

bool SetHudCell(cHeadUpDisplay* table, int32_t column, int32_t* line, int32_t colour, int32_t messageId,
                const char16_t* text) {
  if (!table || !line) return false;
  char16_t message[256] = {};
  if (messageId > 0) GetQZCoreString(messageId, message, static_cast<int32_t>(sizeof message), nullptr, nullptr, nullptr, nullptr);
  SetHudValueCell(table, column, *line, messageId > 0 ? message : text, nullptr, colour, true);
  // The counter is not limited while the cell position is clamped: once it passes 34, each further
  // label replaces the one on the last line.
  ++*line;
  return true;
}

// Switching the bar off also clears the full-bar flag, while switching it on leaves that flag as
// it was. The ratio is stored unclamped because DrawCellBackground reads the excess over 1 for its
// arrows.
void SetHudCellBar(cHeadUpDisplayCell* cell, bool on, double ratio, int32_t barColour) {
  if (!cell) return;
  if (on)
    cell->Flags |= kHudCellBar;
  else
    cell->Flags &= ~(kHudCellBar | kHudCellFullBar);
  cell->BarRatio = ratio;
  cell->BarColour = barColour;
}

// Switching the frame off keeps the stored colour. The frame also needs a laid-out table before
// DrawHeadUpDisplay shows it.
void SetHudFrameColour(cHeadUpDisplay* table, int32_t colour) {
  if (!table) return;
  if (colour < 0) {
    table->DisplayOptions &= ~kHudOptionFrame;
    return;
  }
  table->DisplayOptions |= kHudOptionFrame;
  table->FrameColour = colour;
}

// Besides filling, the flag makes DrawCellBackground draw the rectangle of every cell in use and
// not just those with a bar.
void SetHudBackgroundColour(cHeadUpDisplay* table, int32_t colour) {
  if (!table) return;
  table->BackgroundColour = colour;
  table->HudFlags |= kHudTableBackground;
}

void SetHudColumnStyle(cHeadUpDisplay* table, int32_t column, int32_t style) {
  if (!table) return;
  table->ColumnStyles[std::clamp(column, 0, kHudColumns - 1)] = style;
}

// Takes radians. Cells already laid out keep their places until the next LayoutHeadUpDisplay,
// though text and bars are drawn with the new direction at once, so lay the table out again after
// a change.
void SetHudOrientation(cHeadUpDisplay* table, double extraAngle, bool absolute) {
  if (!table) return;
  table->ExtraAngle = extraAngle;
  if (absolute)
    table->DisplayOptions |= kHudOptionAbsolute;
  else
    table->DisplayOptions &= ~kHudOptionAbsolute;
}

// FirstPass decides both which of the two passes comes first and whether text or background comes
// first within the cells. The outline-twice flag is only ever set here: going from kind 3 to kind
// 1 leaves it on until the table is cleared.
void SetHudDrawOrder(cHeadUpDisplay* table, int32_t hostKind) {
  if (!table) return;
  table->FirstPass = (hostKind == 1 || hostKind == 5 || hostKind == 6 || hostKind == 7) ? 1 : 0;
  if ((hostKind >= 2 && hostKind <= 5) || hostKind == 7) table->HudFlags |= kHudTableOutlineTwice;
}

void SetHudLeader(cHeadUpDisplay* table, bool on, const sPoint* target, double ratio, int32_t elementId) {
  if (!table) return;
  if (on)
    table->DisplayOptions |= kHudOptionLeader;
  else
    table->DisplayOptions &= ~kHudOptionLeader;
  if (target) table->LeaderTarget = *target;
  table->LeaderRatio = ratio;
  table->LeaderElementID = elementId;
}

void SetHudStatusSymbols(cHeadUpDisplay* table, bool on, int32_t elementId) {
  if (!table) return;
  if (on)
    table->DisplayOptions |= kHudOptionStatusSymbols;
  else
    table->DisplayOptions &= ~kHudOptionStatusSymbols;
  table->StatusElementID = elementId;
}

// Stores the point and marks it as fixed. The cells do not move, since layout works from the
// origin passed to it and not from Location.
void SetHudLocation(cHeadUpDisplay* table, const sPoint* point) {
  if (!table || !point) return;
  table->Location = *point;
  table->HudFlags |= kHudTableLocationFixed;
}

double HudZoom(const cHeadUpDisplay* table) {
  // Written as a negated comparison so that a zoom that is not a number also falls back to 100.
  return !table || !(table->ZoomLevel > 0) ? 100.0 : table->ZoomLevel;
}

// The origin is the centre of the first cell, not a corner of the table. Each cell is placed from
// it, and the outline is then the extent of all cell corners, measured in the table's own turned
// axes so that it fits at any angle.
bool LayoutHeadUpDisplay(cHeadUpDisplay* table, const sPoint* origin, double lineHeight, double minimumWidth,
                         double zoom, double characterWidth, bool shift) {
  if (!table || !origin) return false;
  std::memset(static_cast<void*>(table->Outline), 0, sizeof table->Outline);
  table->OutlineLastColumn = -1;
  table->OutlineLastLine = -1;
  double widths[kHudColumns];
  double total = 0;
  for (int32_t c = 0; c < kHudColumns; ++c) {
    // Eight characters at character width 2 and zoom 150 give (8 + 2) * 2 * 1.5 = 30; a minimum
    // width of 40 would win. The total counts only columns whose first cell is in use.
    widths[c] = std::max((LongestText(table, c) + 2) * characterWidth * zoom / 100, minimumWidth);
    if (table->Cells[kHudLines * c].Flags & kHudCellInUse) total += widths[c];
  }
  const double direction = TableDirection(table);
  const double down = direction - kPi / 2;
  sPoint start = shift ? Along(*origin, direction, 1.05 * total) : *origin;
  int32_t fewestLines = kHudLines;
  // The extent of the cells in the table's own axes: along from the first
  // cell's centre, down from it.
  bool any = false;
  double alongMin = 0, alongMax = 0, downMin = 0, downMax = 0;
  const double ux = std::cos(direction), uy = std::sin(direction);
  for (int32_t c = 0; c < kHudColumns; ++c) {
    sPoint running = start;
    sPoint firstCentre{};
    int32_t lines = 0;
    for (int32_t l = 0; l < kHudLines; ++l) {
      cHeadUpDisplayCell& cell = table->Cells[kHudLines * c + l];
      if (!(cell.Flags & kHudCellInUse)) continue;
      double width = widths[c];
      sPoint centre = running;
      // A spanning cell grows over the columns after it, stopping at the last one, and its centre
      // moves by half the growth so that its start edge stays put. Widths 20 and 30 with span 2
      // give width 50 and a shift of 15, so the edge stays 10 before the column's centre.
      if (cell.Span >= 2) {
        for (int32_t s = 1; s < cell.Span && c + s < kHudColumns; ++s) width += widths[c + s];
        centre = Along(centre, direction, (width - widths[c]) / 2);
      }
      cell.Width = width;
      cell.Height = lineHeight;
      cell.Centre = centre;
      Corners(centre, direction, width, lineHeight, cell.Corners);
      // Keeps the column's own centre and not the shifted centre of a spanning cell, or the next
      // column would be pushed too far along.
      if (lines == 0) firstCentre = running;
      ++lines;
      for (const sPoint& corner : cell.Corners) {
        const double dx = corner.x - origin->x, dy = corner.y - origin->y;
        // Turns the offset from the origin into distances along and down. At direction 0, d is
        // -dy, so it grows towards lower lines.
        const double a = dx * ux + dy * uy, d = dx * uy - dy * ux;
        // The first corner seeds the extent; starting from the zeros would pull the origin into
        // the outline.
        if (!any) {
          alongMin = alongMax = a;
          downMin = downMax = d;
          any = true;
        }
        alongMin = std::min(alongMin, a);
        alongMax = std::max(alongMax, a);
        downMin = std::min(downMin, d);
        downMax = std::max(downMax, d);
      }
      table->OutlineLastColumn = std::max(table->OutlineLastColumn, c);
      table->OutlineLastLine = std::max(table->OutlineLastLine, l);
      running = Along(running, down, lineHeight);
    }
    // An empty column leaves the start where it is, so the next column in use moves up into its
    // place.
    if (lines == 0) continue;
    fewestLines = std::min(fewestLines, lines);
    // Neighbouring centres lie half of each width apart: columns 20 and 30 wide are 25 apart and
    // touch edge to edge.
    const double next = c + 1 < kHudColumns ? widths[c + 1] : widths[c];
    start = Along(firstCentre, direction, (widths[c] + next) / 2);
  }
  if (!any) return false;
  // Back from the table's axes: a point `a` along and `d` down of the origin.
  auto at = [&](double a, double d) {
    return sPoint{origin->x + a * ux + d * uy, origin->y + a * uy - d * ux, origin->z};
  };
  table->Outline[2] = at(alongMin, downMax);  // start of the bottom edge
  table->Outline[1] = at(alongMax, downMax);
  table->Outline[4] = at(alongMin, downMin);  // start of the top edge
  table->Outline[3] = at(alongMax, downMin);
  table->Outline[0] = at((alongMin + alongMax) / 2, (downMin + downMax) / 2);
  for (int32_t c = 0; c < kHudColumns; ++c) ComputeColumnPoint(table, c, fewestLines);
  // The grips come last because they sit on the finished outline: move and zoom on opposite
  // corners, free rotation in the middle of the start edge and stepped rotation in the middle of
  // the bottom edge.
  table->MoveGrip = cHeadUpDisplayGrip{1, table->Outline[2], table->Outline[2], direction};
  table->ZoomGrip = cHeadUpDisplayGrip{1, table->Outline[3], table->Outline[3], direction};
  const double angle = table->Rotation + table->ExtraAngle;
  const sPoint free{(table->Outline[4].x + table->Outline[2].x) / 2, (table->Outline[4].y + table->Outline[2].y) / 2,
                    origin->z};
  const sPoint stepped{(table->Outline[1].x + table->Outline[2].x) / 2, (table->Outline[1].y + table->Outline[2].y) / 2,
                       origin->z};
  table->RotateGrip = cHeadUpDisplayGrip{1, free, free, angle};
  table->StepRotateGrip = cHeadUpDisplayGrip{1, stepped, stepped, angle + kPi / 2};
  return true;
}

bool DrawHeadUpDisplay(cHeadUpDisplay* table, DoFuncData* context) {
  if (!table || !context || context->Abort) return false;
  table->Context = context;
  EntityAttribDetails tableAttributes = ElementAttributes(context, table->ElementID);
  EntityAttribDetails* previous = context->CurrentAttributes;
  // The context points at a local copy until the end of this function, so every way out past here
  // must restore the previous attributes.
  context->CurrentAttributes = &tableAttributes;
  const int32_t first = table->FirstPass;
  // Odd passes draw cells; even ones draw symbols and frame. With FirstPass 1 the order is pass 1
  // then 2: backgrounds, texts, then symbols and frame. With FirstPass 0 it is pass 0 then 1:
  // symbols and frame, then texts, then backgrounds.
  for (int32_t pass = first; pass <= first + 1 && !context->Abort; ++pass) {
    if (pass % 2 == 1) {
      for (int32_t sub = first; sub <= first + 1; ++sub)
        for (int32_t l = 0; l < kHudLines; ++l)
          for (int32_t c = 0; c < kHudColumns; ++c) DrawHudCell(table, table->Cells[kHudLines * c + l], context, sub % 2 == 0);
      continue;
    }
    if (table->DisplayOptions & kHudOptionStatusSymbols) {
      EntityAttribDetails symbols = ElementAttributes(context, table->StatusElementID);
      const double direction = TableDirection(table);
      for (int32_t c = std::max(0, table->FirstStatusColumn); c < kHudColumns; ++c) {
        const int32_t style = table->ColumnStyles[c];
        if (style != kHudColumnFlag && style != kHudColumnPin) continue;
        const cHeadUpDisplayCell& firstCell = table->Cells[kHudLines * c];
        // A marked point is reused, except under the absolute option, where it is worked out on
        // each drawing. This uses the column's own number of lines in use, whereas the layout uses
        // the smallest number among all columns.
        if (table->ColumnPoints[c].z != 1 || (table->DisplayOptions & kHudOptionAbsolute)) {
          int32_t lines = 0;
          for (int32_t l = 0; l < kHudLines; ++l) lines += (table->Cells[kHudLines * c + l].Flags & kHudCellInUse) ? 1 : 0;
          if (!ComputeColumnPoint(table, c, lines)) continue;
        }
        DrawStatusSymbol(context, table->ColumnPoints[c], style, 3 * firstCell.Height, direction, &symbols);
      }
    }
    if ((table->DisplayOptions & kHudOptionFrame) && table->OutlineLastColumn >= 0) {
      EntityAttribDetails frame = tableAttributes;
      frame.RGB = table->FrameColour;
      const sPoint points[4] = {table->Outline[2], table->Outline[1], table->Outline[3], table->Outline[4]};
      EmitPolygon(context, points, 4, true, false, &frame);
    }
  }
  // Must come before the attributes are restored, since a leader element without a style falls
  // back to the table's attributes.
  DrawLeader(table, context);
  context->CurrentAttributes = previous;
  table->Context = nullptr;
  return false;
}

// Shifts Location by the same step as the grip: grip (10, 10), location (12, 15) and cursor (30,
// 10) give location (32, 15). Cells, outline and the other grips stay until the next layout.
bool MoveHudGrip(cHeadUpDisplay* table, const sPoint* point) {
  if (!table || !point) return false;
  const sPoint grip = table->MoveGrip.Point;
  table->Location = sPoint{point->x + table->Location.x - grip.x, point->y + table->Location.y - grip.y,
                           point->z + table->Location.z - grip.z};
  table->MoveGrip.Point = *point;
  table->HudFlags |= kHudTableUserPlaced | kHudTableLocationFixed;
  return true;
}

bool RotateHudGrip(cHeadUpDisplay* table, const sPoint* point, bool stepped) {
  if (!table || !point) return false;
  const sPoint grip = table->MoveGrip.Point;
  const double distance = Distance2D(&grip, &table->Location);
  // The bearing from the pivot to the location, relative to the table. It must be taken before
  // Rotation is overwritten; added to the new rotation, it carries the location round the move
  // grip at the same distance.
  const double e = CalcAngle(&grip, &table->Location) - table->Rotation;
  const double g = CalcAngle(&grip, point);
  const double quarter = kPi / 4;
  // Adding half a step before rounding down picks the nearest multiple of 45 degrees: a bearing of
  // 50 gives 45 and one of 70 gives 90. The free grip at a bearing of 120 gives 30.
  const double rotation = stepped ? std::floor((g + kPi / 8) / quarter) * quarter : g - kPi / 2;
  table->Rotation = modAngle(rotation);
  table->Location = Along(grip, table->Rotation + e, distance);
  table->Location.z = grip.z;
  table->HudFlags |= kHudTableUserPlaced;
  return true;
}

bool ZoomHudGrip(cHeadUpDisplay* table, const sPoint* point, double tooClose) {
  if (!table || !point) return false;
  const sPoint grip = table->MoveGrip.Point;
  const double span = Distance2D(&grip, &table->ZoomGrip.Point);
  // A zoom grip on the move grip gives no ratio to scale by.
  if (!(span >= tooClose) || !(span > 0)) return false;
  double f = Distance2D(&grip, point) / span;
  const double zoom = HudZoom(table);
  // When the limit would be passed, the factor is cut to just reach it: zoom 200 with factor 3
  // becomes factor 2.5 and zoom 500. The location below uses the cut factor too, so that it scales
  // by the same amount as the zoom.
  if (zoom * f > kZoomMaximum) {
    if (zoom >= kZoomMaximum) return false;
    f = kZoomMaximum / zoom;
  }
  if (zoom * f < kZoomMinimum) {
    if (zoom <= kZoomMinimum) return false;
    f = kZoomMinimum / zoom;
  }
  table->ZoomLevel = zoom * f;
  table->Location = sPoint{grip.x + (table->Location.x - grip.x) * f, grip.y + (table->Location.y - grip.y) * f,
                           table->Location.z};
  table->HudFlags |= kHudTableUserPlaced;
  return true;
}

bool TransformHeadUpDisplay(cHeadUpDisplay* table, const sMatrix* matrix) {
  if (!table || !matrix) return false;
  if (table->HudFlags & kHudTableUserPlaced) return true;
  // The old location has to be kept before the transformation overwrites it, because without the
  // absolute option each point moves by the difference between the two. The table then shifts with
  // the junction but does not turn or scale with it.
  const sPoint before = table->Location;
  MatrixTransformPt(matrix, &table->Location);
  auto map = [&](sPoint& p) {
    if (table->DisplayOptions & kHudOptionAbsolute) {
      MatrixTransformPt(matrix, &p);
    } else {
      p.x += table->Location.x - before.x;
      p.y += table->Location.y - before.y;
      p.z += table->Location.z - before.z;
    }
  };
  for (cHeadUpDisplayGrip* grip : {&table->MoveGrip, &table->ZoomGrip, &table->RotateGrip, &table->StepRotateGrip}) {
    map(grip->Point);
    map(grip->Associate);
  }
  map(table->LeaderTarget);
  for (sPoint& p : table->Outline) map(p);
  for (cHeadUpDisplayCell& cell : table->Cells) {
    // Cells not in use were given no rectangle by the layout, so there is nothing to move.
    if (!(cell.Flags & kHudCellInUse)) continue;
    map(cell.Centre);
    for (sPoint& corner : cell.Corners) map(corner);
  }
  // If this changes the z marker from 1, DrawHeadUpDisplay computes the column's point again from
  // the moved cells.
  for (sPoint& p : table->ColumnPoints) map(p);
  return true;
}
