#pragma once
// Values and lines kept from one build for a later build from the same: the
// later build takes the kept result only when everything it was built from
// is the same bit for bit (a -0 for a 0 can change the sign of a computed
// foot's zero, so equality of value is not enough).
#include <bit>
#include <cstdint>
#include <vector>

#include "lib_dwg.h"

inline bool SameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }
inline bool SameBits(const sPoint& a, const sPoint& b) {
  return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
}

// A polyline's vertices (point and bulge) as they were when kept.
class KeptLine {
 public:
  struct Vertex {
    double X, Y, Z, Bulge;
    bool SameAs(const sPLineVertex* v) const {
      return SameBits(X, v->x) && SameBits(Y, v->y) && SameBits(Z, v->z) && SameBits(Bulge, v->Bulge);
    }
  };

  void Keep(const sPLine* line) {
    vertices_.clear();
    for (const sPLineVertex* v = line ? line->FirstVertex : nullptr; v; v = v->Next)
      vertices_.push_back({v->x, v->y, v->z, v->Bulge});
  }
  // Whether the line holds exactly the kept vertices, bit for bit.
  bool Matches(const sPLine* line) const {
    size_t i = 0;
    for (const sPLineVertex* v = line ? line->FirstVertex : nullptr; v; v = v->Next, ++i)
      if (i == vertices_.size() || !vertices_[i].SameAs(v)) return false;
    return i == vertices_.size();
  }
  // Appends the kept vertices to the line.
  void AppendTo(sPLine* line) const {
    for (const Vertex& v : vertices_) sPLine::Add(line, v.X, v.Y, v.Z, v.Bulge);
  }
  const std::vector<Vertex>& Vertices() const { return vertices_; }

 private:
  std::vector<Vertex> vertices_;
};
