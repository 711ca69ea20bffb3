// A side's centre line kept for a build from the same lines (see
// JTN_SideCentreLineReuse.h).
#include "jtn/JTN_SideCentreLineReuse.h"

// With a null junction or a yield line without vertices, kept_ goes false and the older values
// stay in place unread, because Restore tests kept_ before it looks at them.
void SideCentreLineReuse::Keep(const Junction* junction, const JunctionArmSideValues* side) {
  const JunctionArmCalculatedLines& lines = side->CalculatedLines;
  kept_ = junction && lines.YieldLine.FirstVertex;
  if (!kept_) return;
  scale_ = CorvaldCadEntity::LengthScale(junction);
  pointBVertex_ = side->IntersectPoints.PointBVertex;
  yieldStart_ = lines.YieldLine.FirstVertex->Point;
  inner_.Keep(&lines.InnerDefinitionLine);
  outer_.Keep(&lines.OuterDefinitionLine);
  centre_.Keep(&lines.CentreLine);
}

bool SideCentreLineReuse::Restore(const Junction* junction, JunctionArmSideValues* side) const {
  JunctionArmCalculatedLines& lines = side->CalculatedLines;
  // A centre line that already has vertices is refused, so the kept one is not added to another.
  // The yield line must have a vertex here because its first point is read in the comparison
  // below.
  if (!kept_ || !junction || lines.CentreLine.FirstVertex || !lines.YieldLine.FirstVertex) return false;
  if (!SameBits(scale_, CorvaldCadEntity::LengthScale(junction)) ||
      pointBVertex_ != side->IntersectPoints.PointBVertex ||
      !SameBits(yieldStart_, lines.YieldLine.FirstVertex->Point) || !inner_.Matches(&lines.InnerDefinitionLine) ||
      !outer_.Matches(&lines.OuterDefinitionLine))
    return false;
  centre_.AppendTo(&lines.CentreLine);
  return true;
}
