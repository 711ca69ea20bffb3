// A side's centre line kept for a build from the same lines (see
// JTN_SideCentreLineReuse.h).
#include "jtn/JTN_SideCentreLineReuse.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace {

bool Same(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

bool SamePoint(const sPoint& a, const sPoint& b) { return Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z); }

}  // namespace

void SideCentreLineReuse::Store(const sPLine* line, std::vector<Vertex>* out) {
  out->clear();
  out->reserve(static_cast<size_t>(std::max(sPLine::Vertexes(line), 0)));
  for (const sPLineVertex* v = line->FirstVertex; v; v = v->Next) out->push_back({v->x, v->y, v->z, v->Bulge});
}

bool SideCentreLineReuse::SameAs(const sPLine* line, const std::vector<Vertex>& kept) {
  size_t i = 0;
  for (const sPLineVertex* v = line->FirstVertex; v; v = v->Next, ++i)
    if (i == kept.size() || !Same(v->x, kept[i].X) || !Same(v->y, kept[i].Y) || !Same(v->z, kept[i].Z) ||
        !Same(v->Bulge, kept[i].Bulge))
      return false;
  return i == kept.size();
}

void SideCentreLineReuse::Keep(const Junction* junction, const JunctionArmSideValues* side) {
  const JunctionArmCalculatedLines& lines = side->CalculatedLines;
  kept_ = junction && lines.YieldLine.FirstVertex;
  if (!kept_) return;
  scale_ = CorvaldCadEntity::LengthScale(junction);
  pointBVertex_ = side->IntersectPoints.PointBVertex;
  yieldStart_ = lines.YieldLine.FirstVertex->Point;
  Store(&lines.InnerDefinitionLine, &inner_);
  Store(&lines.OuterDefinitionLine, &outer_);
  Store(&lines.CentreLine, &centre_);
}

bool SideCentreLineReuse::Restore(const Junction* junction, JunctionArmSideValues* side) const {
  JunctionArmCalculatedLines& lines = side->CalculatedLines;
  if (!kept_ || !junction || lines.CentreLine.FirstVertex || !lines.YieldLine.FirstVertex) return false;
  if (!Same(scale_, CorvaldCadEntity::LengthScale(junction)) || pointBVertex_ != side->IntersectPoints.PointBVertex ||
      !SamePoint(yieldStart_, lines.YieldLine.FirstVertex->Point) || !SameAs(&lines.InnerDefinitionLine, inner_) ||
      !SameAs(&lines.OuterDefinitionLine, outer_))
    return false;
  for (const Vertex& v : centre_) sPLine::Add(&lines.CentreLine, v.X, v.Y, v.Z, v.Bulge);
  return true;
}
