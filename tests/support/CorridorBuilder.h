#pragma once
// Corridors for the tests, standing in for the road-design host's corridor
// reader: alignments, their baselines and the feature lines of each code
// index made from plain polylines, filled into a cCorridorData through the
// model's own operations. The builder owns the feature-line entities (the
// model only links them) and frees them after the model has dropped them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "drv/DRV_Corridor.h"
#include "lib_dwg.h"
#include "sPoint.h"

namespace corridor_builder {

using Points = std::vector<sPoint>;

// A straight line along +x at y from x0 to x1, with a vertex every `step`
// (only the ends for 0).
inline Points Straight(double y, double x0, double x1, double step = 0) {
  Points out{{x0, y, 0}};
  if (step > 0)
    for (double x = x0 + step; x < x1 - 1e-9; x += step) out.push_back({x, y, 0});
  out.push_back({x1, y, 0});
  return out;
}

// A road line of the given length along +x from the origin with `bends`
// bends of 45 degrees and radius r, alternately left and right, between
// equal straights; the bends are drawn in chords of about a metre.
inline Points Winding(double length, int32_t bends, double r) {
  const double pi = 3.14159265358979323846;
  const double turn = pi / 4;
  const double straight = (length - bends * r * turn) / (bends + 1);
  const int32_t chords = std::max(1, static_cast<int32_t>(r * turn));
  Points out{{0, 0, 0}};
  double heading = 0;
  sPoint at{0, 0, 0};
  for (int32_t i = 0; i <= bends; ++i) {
    at = sPoint{at.x + straight * std::cos(heading), at.y + straight * std::sin(heading), 0};
    out.push_back(at);
    if (i == bends) break;
    const double side = i % 2 ? -1 : 1;
    const double step = side * turn / chords;
    const double chord = 2 * r * std::sin(turn / chords / 2);
    for (int32_t k = 0; k < chords; ++k) {
      const double along = heading + step / 2;
      at = sPoint{at.x + chord * std::cos(along), at.y + chord * std::sin(along), 0};
      heading += step;
      out.push_back(at);
    }
  }
  return out;
}

// A line offset by `d` to the left of a polyline of straight segments
// (mitred at the vertices), so that bent lanes run parallel to their edge.
inline Points OffsetLeft(const Points& line, double d) {
  Points out;
  const size_t n = line.size();
  for (size_t i = 0; i < n; ++i) {
    const sPoint& p = line[i];
    auto normal = [&](size_t a, size_t b) {
      const double dx = line[b].x - line[a].x, dy = line[b].y - line[a].y;
      const double l = std::hypot(dx, dy);
      return sPoint{-dy / l, dx / l, 0};
    };
    sPoint m{};
    if (i == 0) {
      m = normal(0, 1);
    } else if (i + 1 == n) {
      m = normal(n - 2, n - 1);
    } else {
      const sPoint a = normal(i - 1, i), b = normal(i, i + 1);
      const double dot = 1 + a.x * b.x + a.y * b.y;
      m = sPoint{(a.x + b.x) / dot, (a.y + b.y) / dot, 0};
    }
    out.push_back({p.x + m.x * d, p.y + m.y * d, 0});
  }
  return out;
}

inline CADObjectIdentifier HostId(uint8_t n) {
  CADObjectIdentifier id{};
  id.Present = 1;
  id.Identity[0] = n;
  return id;
}

class CorridorBuilder {
 public:
  explicit CorridorBuilder(cCorridorData* corridor) : corridor_(corridor) {}
  ~CorridorBuilder() {
    corridor_->Drop();
    for (auto& line : lines_) line->PLine.Drop();
  }
  CorridorBuilder(const CorridorBuilder&) = delete;
  CorridorBuilder& operator=(const CorridorBuilder&) = delete;

  // A new alignment along the points with one baseline over all of it.
  cBaseLine* AddAlignment(const Points& alignment, int32_t type = -1, uint8_t id = 1) {
    DwgEntityPLine* line = Entity(alignment);
    const CADObjectIdentifier host = HostId(id);
    cCorridorAlignment* made = corridor_->AddAlignment(&host, line, type);
    return made ? made->AddBaseLine(0, Length(alignment)) : nullptr;
  }
  // Another baseline of the alignment of `baseline`.
  cBaseLine* AddBaseline(cBaseLine* baseline, double start, double end) {
    for (cCorridorAlignment* a = corridor_->FirstAlignment(); a; a = a->GetNext())
      for (cBaseLine* b = a->FirstBaseLine(); b; b = b->GetNext())
        if (b == baseline) return a->AddBaseLine(start, end);
    return nullptr;
  }
  // A feature line of the code index on the baseline.
  DwgEntityPLine* AddLine(cBaseLine* baseline, int32_t code, const Points& points) {
    DwgEntityPLine* line = Entity(points);
    return baseline && baseline->AddFeatureLine(code, line) ? line : nullptr;
  }

  // The carriageway of the tests: an alignment along +x from x0 to x1 at
  // y = 0, an offside edge on it and lines at the given distances to its
  // right (negative y): lane separators and, when above 0, the nearside
  // edge.
  cBaseLine* AddStraightRoad(double x0, double x1, std::vector<double> separators, double nearside,
                             uint8_t id = 1) {
    cBaseLine* baseline = AddAlignment(Straight(0, x0, x1), -1, id);
    AddLine(baseline, kCodeOffsideEdge, Straight(0, x0, x1));
    for (double d : separators) AddLine(baseline, kCodeLaneSeparator, Straight(-d, x0, x1));
    if (nearside > 0) AddLine(baseline, kCodeNearsideEdge, Straight(-nearside, x0, x1));
    return baseline;
  }

 private:
  DwgEntityPLine* Entity(const Points& points) {
    lines_.push_back(std::make_unique<DwgEntityPLine>());
    DwgEntityPLine* line = lines_.back().get();
    line->Header.StructID = kStructIdDwgEntityPLine;
    for (const sPoint& p : points) line->PLine.Add(&p);
    return line;
  }
  static double Length(const Points& points) {
    double length = 0;
    for (size_t i = 1; i < points.size(); ++i)
      length += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
    return length;
  }

  cCorridorData* corridor_;
  std::vector<std::unique_ptr<DwgEntityPLine>> lines_;
};

}  // namespace corridor_builder
