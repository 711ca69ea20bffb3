// Lane-arrow and sign blocks: the pieces that stand on their own.
#include "host/landrix/net/LANDRIX_SignBlocks.h"

#include <cmath>
#include <numbers>

namespace {

// Compares a drawn arrow block with the arrow it should show, works out the scale for a new one,
// and picks sign-back blocks by shape. These are plain calculations on the values passed in; no
// drawing object is opened or changed.
constexpr int32_t kDiamond = 5;

}  // namespace

double AngleDifference(double a, double b) {
  const double twoPi = 2 * std::numbers::pi;
  double d = std::fmod(a - b, twoPi);
  if (d > std::numbers::pi) d -= twoPi;
  if (d < -std::numbers::pi) d += twoPi;
  return d;
}

void TurnArrowScale(double arrowWidth, double arrowHeight, double blockWidth, double blockHeight, double* scaleX,
                    double* scaleY) {
  *scaleX = blockWidth != 0 && std::isfinite(arrowWidth / blockWidth) ? arrowWidth / blockWidth : 1.0;
  *scaleY = blockHeight != 0 && std::isfinite(arrowHeight / blockHeight) ? arrowHeight / blockHeight : 1.0;
}

bool TurnArrowBlockInDrawingNeedUpdating(const ArrowReference& r, const KvGePoint3d& position, double rotation,
                                         double width, double height, double tolerance) {
  // The comparisons are negated so that a NaN counts as out of date.
  if (!(std::fabs(r.Position.x - position.x) < tolerance) || !(std::fabs(r.Position.y - position.y) < tolerance) ||
      !(std::fabs(r.Position.z - position.z) < tolerance))
    return true;
  if (!(std::fabs(AngleDifference(r.Rotation, rotation)) <= kAllowableErrorAngle)) return true;
  // The size comes from the scale factors and the block's own extents, not
  // from the rotated extents, which cannot be turned back at 45 degrees.
  const double drawnWidth = std::fabs(r.ScaleX) * r.BlockWidth, drawnHeight = std::fabs(r.ScaleY) * r.BlockHeight;
  // Absolute values let a mirrored block match: a scale of -2 on a width of 1.5 is drawn 3 wide.
  return !(std::fabs(drawnWidth - std::fabs(width)) <= tolerance) ||
         !(std::fabs(drawnHeight - std::fabs(height)) <= tolerance);
}

std::u16string SignBackBlockNameFromShape(int32_t shape, bool for3DSign) {
  switch (shape) {
    case 1: return u"SignBackCircle-2d";
    case 2:
    case 3: return u"SignBackTriangle-2d";
    case kDiamond: return for3DSign ? u"" : u"SignBackDiamond-2d";
    case 6: return u"SignBackOctagon-2d";
    default: return u"SignBackRectangle-2d";
  }
}
