#pragma once
// The draw bridge: the draw-context sinks through which the custom entities
// hand every primitive their drawers emit to the host's graphics, in world
// draw (explode and proxy graphics) and in viewport draw (the display). The
// sinks map the primitive's display attributes onto the host's traits,
// drape points onto a terrain surface where the object asks for it, and
// call the host's geometry.
#include <cstdint>
#include <vector>

#include "kovex/kvgi.h"

class swpaCorvaldGeneralEntity;
struct DoFuncData;
struct EntityAttribDetails;
struct sPoint;

// A sink's own data (DoFuncData::SinkData): the host draw and the entity
// drawn, with the sink's scratch points.
struct HostDrawSinkData {
  KvGiCommonDraw* Draw = nullptr;
  swpaCorvaldGeneralEntity* Entity = nullptr;
  std::vector<KvGePoint3d> Points;
  // The host colour of the last RGB met: the palette is searched once per
  // colour rather than once per primitive.
  bool HaveColour = false;
  int32_t ColourRgb = 0;
  KvCmColor Colour;
};

// The two sinks: 1 to go on, 0 once a host geometry call asked to stop (the
// context's Abort is then set and nothing more reaches the host). They
// differ in the selection marker of what they draw: 1 in world draw, 0 in
// viewport draw.
int32_t WorldDrawSink(DoFuncData* context);
int32_t ViewportDrawSink(DoFuncData* context);

// The elevation of a point of the primitive in hand: for a path or a
// junction draped on its terrain (bit 0 of its SurfaceFlags), the terrain's
// elevation plus `defaultZ`, and true; otherwise `defaultZ`, and false.
// While dragging in a plan view the terrain is not asked.
bool GetPrimitiveElevation(DoFuncData* context, const sPoint& point, double defaultZ, double* elevation);

// The points a polyline primitive is drawn through, each at its terrain
// elevation plus its own z plus ZDepth. Bulged segments become 64 segments a
// full turn. While dragging, a polyline of more than 16 vertices keeps only
// its first vertex, each vertex more than 5 pixels from the last one kept,
// and its last vertex (bulges then draw as chords). A polyline of more than
// three points whose last point repeats the first loses the repeat and is
// closed. Gives whether the points close.
bool PolylinePrimitivePoints(DoFuncData* context, std::vector<KvGePoint3d>& points);

// What the sinks share with the explode sink.
// True when the primitive in hand is one of the path's own lines and the
// drawing keeps none in exploded and proxy output.
bool DropsPathLine(const DoFuncData* context);
// Lowers a filled primitive drawn below others by its z order.
void ApplyZOrder(DoFuncData* context);
// The colour of the attributes: by block, by layer, the palette's index of
// an RGB it holds exactly, else the true colour (by layer without any).
KvCmColor EntityColourOf(const EntityAttribDetails* attributes);
// The host line weight of the attributes (by block -2, by layer -1, the
// record's, else -3).
int32_t EntityLineWeightOf(DoFuncData* context, EntityAttribDetails* attributes);
