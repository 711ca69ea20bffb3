#pragma once
// The pieces of a junction's lane-arrow and sign blocks that stand on their
// own: the scale of a new arrow, whether an arrow's block reference is out
// of step with its record, and the sign-back block of a sign shape.
#include <cstdint>
#include <string>

#include "kovex/kvdb.h"

// The maintain pass's allowable angle error (radians).
inline constexpr double kAllowableErrorAngle = 0.0017453292519943296;

// The difference of two angles brought into -pi..pi.
double AngleDifference(double a, double b);

// An arrow's block reference as the drawing holds it: position, rotation,
// scale factors, and the width and height of its block definition's
// extents (unscaled).
struct ArrowReference {
  KvGePoint3d Position;
  double Rotation = 0;
  double ScaleX = 1, ScaleY = 1;
  double BlockWidth = 0, BlockHeight = 0;
};

// The x and y scale factors that make a block of the extents `blockWidth`
// x `blockHeight` as large as the arrow (1 along an axis of no extent).
void TurnArrowScale(double arrowWidth, double arrowHeight, double blockWidth, double blockHeight, double* scaleX,
                    double* scaleY);

// Whether the reference must be brought up to date: its position differs
// on some axis by the tolerance or more, its rotation (either way round the
// circle) by more than the allowable angle, or its size (the scale factors
// times the block's extents, whatever the rotation) from the arrow's width
// or height by more than the tolerance.
bool TurnArrowBlockInDrawingNeedUpdating(const ArrowReference& reference, const KvGePoint3d& arrowPosition,
                                         double arrowRotation, double arrowWidth, double arrowHeight,
                                         double tolerance);

// The sign-back block of a shape: 1 circle, 2 and 3 triangle, 5 diamond,
// 6 octagon, any other rectangle; a 3D sign has no back for the diamond
// (empty).
std::u16string SignBackBlockNameFromShape(int32_t shape, bool for3DSign);
