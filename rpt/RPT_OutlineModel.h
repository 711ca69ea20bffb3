#pragma once
// Building a vehicle outline model (ShapeOutlines.h): the elements a drawing
// of a vehicle is made of, the stretching with which a default drawing is
// fitted to the vehicle's real dimensions, and the finishing pass that
// prepares the vertices for placement along a path.
//
// Stretching: the model's length and height cutline tables cut the drawing
// at given positions; each cut adds its Shift to what lies behind it (above
// it), a front cut removes it from what lies in front (a lower cut from what
// lies below). Positions are compared with the unstretched coordinate, so
// the shifts of several cuts add up. Height results get BaseHeight added.
//
// Every element is stored through StoreOutlineVertex, which negates y on a
// Mirrored model (side views) and widens the extents; labels are never
// mirrored. Every add operation returns 1, or -1 without a model or when a
// record could not be made (the allocator reports that).
#include <cstdint>

#include "ShapeOutlines.h"

// A new empty model stamped with the library's change counter.
ShapeOutlines* NewShapeOutlines(int32_t libraryStamp, int32_t mirrored);

// x after the length cutlines.
double StretchOutlineX(const ShapeOutlines* model, double x);
// y after the height cutlines, plus BaseHeight.
double StretchOutlineY(const ShapeOutlines* model, double y);
// Shares each cut kind's difference between target and drawn size equally
// among the cuts of that kind.
int32_t DistributeCutlineShifts(ShapeOutlines* model);

// Stretches the point, then stores it.
int32_t AddOutlineVertex(ShapeOutlines* model, double x, double y, double z, sPolarPoint* target);
// Stores a point as it is (mirrored on a Mirrored model), widening the
// extents; z is not kept.
int32_t StoreOutlineVertex(ShapeOutlines* model, double x, double y, double z, sPolarPoint* target);

// A polyline of max(count, 1) vertices appended to the model and handed back
// for the caller to fill (AddOutlineVertex into each vertex's Offset).
int32_t AddShapePolyLine(ShapeOutlines* model, int32_t unit, int32_t calcOnly, const sPolarPoint* location,
                         int32_t attach, int32_t subIndex, int32_t vertexCount, ShapePolyLine** polyline);
// A circle of the stretched centre; for calculation a closed ring of 65
// points turned with the unit heading instead.
int32_t AddShapeCircle(ShapeOutlines* model, int32_t unit, int32_t calcOnly, const sPolarPoint* location,
                       int32_t attach, int32_t subIndex, const sPoint* centre, double radius);
// The arc from start to end angle (counter-clockwise) rebuilt through its
// three stretched points; for calculation a flattened polyline instead.
// Nothing when the two angles are equal.
int32_t AddShapeArc(ShapeOutlines* model, int32_t unit, int32_t calcOnly, const sPolarPoint* location,
                    int32_t attach, const sPoint* centre, double radius, double startAngle, double endAngle);
// A closed fan from the stretched apex: width across the apex, opening
// about the direction, the given length.
int32_t AddShapeWedge(ShapeOutlines* model, int32_t unit, int32_t calcOnly, const sPolarPoint* location,
                      const sPoint* apex, double width, double direction, double opening, double length);
// One label per line of the text, lines 1.5 heights apart and centred on y;
// a width of 0 is computed from the height and the text. Nothing for an
// empty text, a height of 0 or with the calc-only flag.
int32_t AddShapeLabel(ShapeOutlines* model, int32_t unit, int32_t calcOnly, const sPolarPoint* location,
                      int32_t attach, int32_t centred, double x, double y, double rotation, double width,
                      double height, int32_t labelFlags, const char16_t* text);
// A diagnostic line across the drawing at the length-stretched x, or along
// it at the height-stretched y; nothing for calculation.
int32_t AddStretchLineAcross(ShapeOutlines* model, int32_t unit, int32_t calcOnly, const sPolarPoint* location,
                             double x, double scale, int32_t lineKind);
int32_t AddStretchLineAlong(ShapeOutlines* model, int32_t unit, int32_t calcOnly, const sPolarPoint* location,
                            double y, double scale, int32_t lineKind);

// The last step of every build: vertex counts, the vertices' frames and
// repeated points, the drawn and calculation-only flags; the extents into the
// caller's record when one is given.
int32_t FinishShapeOutlines(ShapeOutlines* model, ShapeOutlineExtents* extents);
