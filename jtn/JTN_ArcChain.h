#pragma once
// A roundabout's fastest path as a chain of circular arcs of one radius,
// joined by their common tangents: the widest radius whose chain fits its
// corridor.
//
// The corridor is the pair's two boundary lines. The path starts at the
// first vertex of the inner line along its first segment and ends at its last
// vertex along its last segment; it keeps the inner line on the island's side,
// the outer line on the other and stays out of the island's clearance circle.
// It may run on the inner line from its start and onto it before its end
// (along the lead lines, up to their first sharp bend), and between those
// feet it is one of: a single arc turning away from the island; an arc
// turning away, a common tangent and another arc turning away; or an arc
// turning away, a tangent, an arc round the island (its radius at least the
// clearance, its circle holding the clearance circle), a tangent and an arc
// turning away. All the arcs share the radius (the arc round the island may
// be wider when the radius is below the clearance), so that the tightest
// bend of the drawn curve is the radius the chain was made with, and
// curvature changes only where an arc meets a straight or its reverse.
//
// The radius is searched upwards from the clearance until chains stop
// fitting, then refined between the widest that fitted and the next that did
// not. The boundary lines are not owned and must outlive Build.
#include <cstdint>
#include <vector>

#include "lib_dwg.h"

struct ArcChainCorridor {
  const sPLine* Outer = nullptr;
  const sPLine* Inner = nullptr;
  sPoint Centre{};
  // The radius of the circle round the centre the path keeps out of.
  double Clearance = 0.0;
  // The radius about the centre to which the outer line runs round the
  // circulatory carriageway. Between arms far apart the line is a chord
  // across the carriageway, passing nearer the centre (even inside the
  // clearance); its vertices nearer the centre than this are pushed out to
  // it. 0 leaves the line as it is.
  double OuterRing = 0.0;
  // One metre in drawing units.
  double Unit = 1.0;
  // The straight lead-in before the start and lead-out after the end.
  double Extension = 0.0;
};

class ArcChain {
 public:
  // One piece of the chain: a straight from Start to End, or an arc about
  // Centre turning by Sweep radians (positive anticlockwise) from Start.
  struct Piece {
    sPoint Start{};
    sPoint End{};
    sPoint Centre{};
    double Radius = 0.0;   // 0 for a straight
    double Heading = 0.0;  // heading at Start
    double Sweep = 0.0;
  };

  // Finds the chain; false, and no chain, when none fits from the widest
  // radius tried down to the narrowest.
  bool Build(const ArcChainCorridor& corridor);
  // The radius of the chain's arcs; 0 without a chain.
  double Radius() const { return pieces_.empty() ? 0.0 : radius_; }
  const std::vector<Piece>& Pieces() const { return pieces_; }
  // Appends the chain as vertices no further apart than `spacing` along its
  // arcs and a metre (or `spacing`, if longer) along its straights; false
  // without a chain.
  bool AppendPathTo(sPLine* polyline, double spacing) const;
  // Appends the ends of every piece and the centres of the arcs between
  // them; false without a chain.
  bool AppendConstructionTo(sPLine* polyline) const;

 private:
  std::vector<Piece> pieces_;
  double radius_ = 0.0;
  double unit_ = 1.0;
};
