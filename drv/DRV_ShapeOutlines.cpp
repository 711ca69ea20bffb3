// The plan outlines of shapes for the turning-circle fit and the critical
// points: each kind of shape as the vertices, circles and arcs that bound it.
#include "drv/DRV_ShapeOutlines.h"

#include <algorithm>
#include <cmath>

#include "db/DB_ObjectMap.h"
#include "lib_geom.h"

namespace {

// Turns shape records into vertices, circles and arcs handed to a sink. WalkShapeGroupOutlines
// places each shape of a group and passes it to WalkShapeOutline, which picks the drawing by type.
// Lengths are multiplied by the scale before use; in the body helpers x grows from the front to
// the rear and the sides lie at plus and minus half the width. The sink receives its calls in
// drawing order, and a vertex flagged true begins a new outline, so reordering calls would join
// the wrong points.
constexpr int32_t kFilletSteps = 5;
constexpr int32_t kEndArcSteps = 10;
constexpr int32_t kNoseEvaluations = 11;
constexpr double kNoseSettled = 0.01;
constexpr int32_t kFarEndReference = -62;

// Shape dimensions hold angles in thousandths of a degree.
double DimAngle(int32_t value) { return modAngle(value / 180000.0 * kPi); }

// Adds one fixed height to the vertices it sends. It holds the sink by reference and must not
// outlive it.
class Outline {
 public:
  Outline(ShapeOutlineSink& sink, double z) : sink_(sink), z_(z) {}
  // A vertex starting a new outline, then vertices continuing it.
  void Start(double x, double y) { sink_.OutlineVertex(true, {x, y, z_}); }
  void To(double x, double y) { sink_.OutlineVertex(false, {x, y, z_}); }
  // The n + 1 vertices of an arc of n steps; the first may start the outline.
  void ArcOf(double cx, double cy, double radius, double from, double to, int32_t steps, bool starts = false) {
    // Both ends are included, so a quarter turn in 5 steps gives 6 vertices 18 degrees apart.
    for (int32_t k = 0; k <= steps; ++k) {
      const double angle = from + k * (to - from) / steps;
      sink_.OutlineVertex(starts && k == 0, {cx + radius * std::cos(angle), cy + radius * std::sin(angle), z_});
    }
  }
  ShapeOutlineSink& Sink() { return sink_; }
  double Z() const { return z_; }

 private:
  ShapeOutlineSink& sink_;
  double z_;
};

// A rounded end from the half-width h, the end's plan radius and the corner
// fillets' radius: the end arc's half-angle, the fillets' span, and the depth
// from the end's extreme point back to where the fillets meet the sides. A
// fillet that cannot fit is dropped (its radius becomes 0).
struct RoundedEnd {
  double Alpha = 0;
  double Sigma = 0;
  double Depth = 0;
  double Fillet = 0;
};

RoundedEnd MakeRoundedEnd(double h, double endRadius, double fillet) {
  RoundedEnd end;
  double r = fillet;
  const double rr = endRadius;
  // With the end radius also beyond the half-width, a fillet this wide has no place and is
  // dropped. This also rules out two equal radii in the last branch below.
  if (rr > h && r > h) r = 0;
  double t = 0;
  if (rr <= h && r <= h) {
    // The end arc and the fillet are joined by a straight piece of length t that touches both. For
    // h = 10, an end radius of 6 and a fillet of 2, Alpha is asin(4/8) = 30 degrees, Sigma 60, t
    // about 6.93, and the depth comes to 6, the end radius.
    if (r <= rr) {
      // A fillet as wide as the half-width makes the whole end one arc.
      end.Alpha = h - r != 0 ? std::asin(std::clamp((rr - r) / (h - r), -1.0, 1.0)) : 0;
      end.Sigma = kHalfPi - end.Alpha;
      t = std::cos(end.Alpha) * (h - r);
    } else {
      // With the fillet wider than the end arc, the arc shrinks to its extreme point, the fillets
      // make quarter turns and the depth equals the fillet radius.
      end.Alpha = 0;
      end.Sigma = kHalfPi;
    }
  } else if (rr > r) {
    // Here the end radius exceeds the half-width and the fillet does not, so the divisor is
    // positive. For h = 10, an end radius of 20 and no fillet, Alpha is 30 degrees and the depth
    // 20 - 20 cos 30, about 2.68.
    const double x = (h - r) / (rr - r);
    if (std::fabs(x) <= 1) {
      end.Alpha = std::asin(x);
      end.Sigma = kHalfPi - end.Alpha;
    }
  } else {
    // Here only the fillet exceeds the half-width, so the divisor is positive. For h = 10, an end
    // radius of 5 and a fillet of 20, x is 10/15, Sigma about 48.2 degrees and Alpha about 41.8.
    const double x = (r - h) / (r - rr);
    if (std::fabs(x) <= 1) {
      end.Sigma = std::acos(x);
      end.Alpha = kHalfPi - end.Sigma;
    }
  }
  // Adds up, along the length, the depth of the end arc, of the straight piece and of the fillet.
  end.Depth = rr - rr * std::cos(end.Alpha) + t * std::sin(end.Alpha) + r * std::sin(end.Sigma);
  end.Fillet = r;
  return end;
}

// The front end at x = sx: upper fillet, end arc, lower fillet; the first
// vertex starts the outline.
void FrontEnd(Outline& o, double sx, double sy, double h, double endRadius, const RoundedEnd& end) {
  const double r = end.Fillet;
  const double d = end.Depth;
  // The front is walked with rising angles from the +y side round to the -y side, so the caller
  // must continue along the -y side.
  if (r != 0)
    o.ArcOf(sx + d, sy + h - r, r, kHalfPi, kHalfPi + end.Sigma, kFilletSteps, true);
  else
    o.Start(sx + d, sy + h);
  if (endRadius != 0)
    o.ArcOf(sx + endRadius, sy, endRadius, kPi - end.Alpha, kPi + end.Alpha, kEndArcSteps);
  else
    o.To(sx, sy);
  if (r != 0)
    o.ArcOf(sx + d, sy - h + r, r, 3 * kHalfPi - end.Sigma, 3 * kHalfPi, kFilletSteps);
  else
    o.To(sx + d, sy - h);
}

void Rectangle(Outline& o, const Shape& shape, double sx, double sy, double s) {
  const double length = shape.Dim1 * s;
  const double width = shape.Dim2 * s;
  // Only a shape without both length and width is skipped; with one of them zero it still gives a
  // line.
  if (length == 0 && width == 0) return;
  const double h = width / 2;
  // The sign of a stored radius is ignored; only its size shapes the end.
  const double frontRadius = std::fabs(shape.Dim3 * s);
  const double rearRadius = std::fabs(shape.Dim5 * s);
  const RoundedEnd front = MakeRoundedEnd(h, frontRadius, std::fabs(shape.Dim4 * s));
  const RoundedEnd rear = MakeRoundedEnd(h, rearRadius, std::fabs(shape.Dim6 * s));
  FrontEnd(o, sx, sy, h, frontRadius, front);
  const double rr = rear.Fillet;
  // The x where the straight sides give way to the rear rounding.
  const double back = sx + length - rear.Depth;
  o.To(back, sy - h);
  if (rr != 0)
    o.ArcOf(back, sy - h + rr, rr, 3 * kHalfPi, 3 * kHalfPi + rear.Sigma, kFilletSteps);
  else
    o.To(back, sy - h);
  if (rearRadius != 0)
    o.ArcOf(sx + length - rearRadius, sy, rearRadius, -rear.Alpha, rear.Alpha, kEndArcSteps);
  else
    o.To(sx + length, sy);
  if (rr != 0)
    o.ArcOf(back, sy + h - rr, rr, kHalfPi - rear.Sigma, kHalfPi, kFilletSteps);
  else
    o.To(back, sy + h);
  // Repeats the first vertex, since the sink gets no separate call that closes an outline.
  o.To(sx + front.Depth, sy + h);
}

// A cab with a rounded front and a narrower chassis behind it.
void TractorBody(Outline& o, const Shape& drawn, double sx, double sy, double s) {
  const double length = drawn.Dim1 * s;
  const double h = drawn.Dim2 * s / 2;
  const double cab = drawn.Dim3 * s;
  const double chassis = drawn.Dim4 * s;
  const double endRadius = std::fabs(drawn.Dim5 * s);
  const RoundedEnd front = MakeRoundedEnd(h, endRadius, std::fabs(drawn.Dim6 * s));
  FrontEnd(o, sx, sy, h, endRadius, front);
  o.To(sx + cab, sy - h);
  o.To(sx + cab, sy + h);
  o.To(sx + front.Depth, sy + h);
  // The chassis is an outline of its own, left open at the cab, whose rear edge already bounds it
  // there.
  o.Start(sx + cab, sy + chassis / 2);
  o.To(sx + length, sy + chassis / 2);
  o.To(sx + length, sy - chassis / 2);
  o.To(sx + cab, sy - chassis / 2);
}

// Rounded, tapered ends and straight sides.
void TramBody(Outline& o, const Shape& shape, double sx, double sy, double s) {
  const double length = shape.Dim1 * s;
  const double width = shape.Dim2 * s;
  // The inset is taken off both sides, and a chord of zero or less leaves no arc. With a width of
  // 20, an inset of 2 and a radius of 10, the chord is 16 and the depth 10 - sqrt(100 - 64) = 4. A
  // radius no larger than half the chord gives a depth equal to the radius.
  auto end = [&](int32_t inset, int32_t radius, double* chord, double* plan, double* depth) {
    *chord = width - 2 * inset * s;
    *plan = *chord <= 0 ? 0 : radius * s;
    if (*chord <= 0) *chord = 0;
    const double half = *chord / 2;
    *depth = *plan <= 0 ? 0 : *plan > half ? *plan - std::sqrt(*plan * *plan - half * half) : *plan;
  };
  double cf = 0, pf = 0, df = 0, cr = 0, pr = 0, dr = 0;
  end(shape.Dim5, shape.Dim3, &cf, &pf, &df);
  end(shape.Dim6, shape.Dim4, &cr, &pr, &dr);
  const double tf = shape.Dim7 * s;
  const double tr = shape.Dim8 * s;
  const sPoint frontCentre{sx + pf, sy, o.Z()};
  const sPoint rearCentre{sx + length - pr, sy, o.Z()};
  if (pf <= 0) {
    o.Start(sx, sy + cf / 2);
    o.To(sx, sy - cf / 2);
  } else {
    // The angles lead from the +y end through the foremost point to the -y end. With half a chord
    // of 8, a depth of 4 and a radius of 10 they are about 126.9 and -126.9 degrees, so swapping
    // them would describe the other part of the circle.
    o.Sink().Arc(frontCentre, pf, modAngle(std::atan2(cf / 2, df - pf)), modAngle(std::atan2(-cf / 2, df - pf)));
  }
  if (pr <= 0) {
    o.Start(sx + length, sy + cr / 2);
    o.To(sx + length, sy - cr / 2);
  } else {
    // The rear arc runs from -y to +y, through angle zero at the rearmost point.
    o.Sink().Arc(rearCentre, pr, modAngle(std::atan2(-cr / 2, pr - dr)), modAngle(std::atan2(cr / 2, pr - dr)));
  }
  // Each side is an open outline from the front arc's end, out over the taper to the full width,
  // and back in to the rear arc's end.
  for (double side : {1.0, -1.0}) {
    o.Start(sx + df, sy + side * cf / 2);
    o.To(sx + df + tf, sy + side * width / 2);
    o.To(sx + length - dr - tr, sy + side * width / 2);
    o.To(sx + length - dr, sy + side * cr / 2);
  }
}

// Nose, fuselage, wings and tailplanes.
void AircraftBody(Outline& o, const Shape& drawn, double sx, double sy, double s) {
  const double length = drawn.Dim1 * s;
  const double span = drawn.Dim2 * s;
  const double w = drawn.Dim14 * s;
  const double nose = drawn.Dim15 * s;
  const double tail = drawn.Dim16 * s;
  auto dim = [&](int32_t value) { return value * s; };
  // The nose arc, settled in a few evaluations.
  const double t = nose < w / 2 ? w / 2 : w / 6;
  double y = 0;
  double theta = 0;
  double a = 0;
  // The arc's depth y and its angle depend on each other, so they are worked out in turn until y
  // moves by no more than kNoseSettled. The cap on evaluations ends the loop when it does not
  // settle.
  for (int32_t evaluations = 1;; ++evaluations) {
    theta = std::atan2(y - nose, w / 3);
    a = t / std::sin(theta);
    const double next = a - std::sqrt(a * a - t * t);
    const bool again = std::fabs(y - next) > kNoseSettled && evaluations < kNoseEvaluations;
    y = next;
    if (!again) break;
  }
  o.Sink().Arc({sx + a, sy, o.Z()}, a, modAngle(theta), modAngle(-theta));
  // Starts and ends at the two ends of the nose arc and leaves the gap between them to that arc.
  o.Start(sx + y, sy + t);
  o.To(sx + nose, sy + w / 2);
  o.To(sx + length - tail, sy + w / 2);
  o.To(sx + length, sy);
  o.To(sx + length - tail, sy - w / 2);
  o.To(sx + nose, sy - w / 2);
  o.To(sx + y, sy - t);
  // Each wing is a separate outline that starts and ends on the fuselage side; its rear edge bends
  // a tenth of the span out from there.
  for (double side : {1.0, -1.0}) {
    o.Start(sx + dim(drawn.Dim6), sy + side * w / 2);
    o.To(sx + dim(drawn.Dim3), sy + side * (span / 2 - dim(drawn.Dim4)));
    o.To(sx + dim(drawn.Dim3) + dim(drawn.Dim5), sy + side * span / 2);
    o.To(sx + dim(drawn.Dim6) + dim(drawn.Dim7), sy + side * (w / 2 + 0.1 * span));
    o.To(sx + dim(drawn.Dim6) + dim(drawn.Dim7), sy + side * w / 2);
  }
  // The tail cone's half-widths where the tailplanes join it; without a tail
  // cone the tailplanes have no root.
  if (tail == 0) {
    // This exit must stay ahead of the divisions by the tail length below.
    o.Sink().Nowhere();
    return;
  }
  // The half-width falls evenly from w / 2 at the cone's start to 0 at its tip. With a length of
  // 100, a tail of 20 and w = 10, a root at 90 gives 2.5; a root at 70 would give 7.5 and is
  // clamped to 5, the fuselage side.
  const double q1 = std::clamp((length - dim(drawn.Dim12)) / tail * w / 2, 0.0, w / 2);
  const double q2 = std::clamp((length - dim(drawn.Dim12) - dim(drawn.Dim13)) / tail * w / 2, 0.0, w / 2);
  for (double side : {1.0, -1.0}) {
    o.Start(sx + dim(drawn.Dim12), sy + side * q1);
    o.To(sx + dim(drawn.Dim9), sy + side * (dim(drawn.Dim8) / 2 - dim(drawn.Dim10)));
    o.To(sx + dim(drawn.Dim9) + dim(drawn.Dim11), sy + side * dim(drawn.Dim8) / 2);
    o.To(sx + dim(drawn.Dim12) + dim(drawn.Dim13), sy + side * q2);
  }
}

}  // namespace

double FullTurnAngle(double angle) {
  const double a = modAngle(angle);
  // Moves negative angles up by a full turn, so -90 degrees becomes 270.
  return a < 0 ? a + kTwoPi : a;
}

sPoint PointOnCircle(const sPoint& centre, double radius, double angle) {
  sPoint point{0, 0, 0};
  VectorEnd(&centre, radius, angle, &point);
  return point;
}

void WalkArcSegmentOutline(const sPoint& position, double radius, double width, double direction,
                           double includedAngle, ShapeOutlineSink& sink) {
  const double h = includedAngle / 2;
  const double l = width / 2;
  sPoint apex = position;
  double reach = radius;
  if (width != 0) {
    // The sides are extended backwards until they meet, and that apex becomes the centre of the
    // outer arc. For a width of 2 and an included angle of 90 degrees it lies 1 behind the
    // position, and the reach grows by the same 1, so the arc still passes the given radius ahead
    // of the position.
    const double behind = l / std::tan(h);
    apex = PointOnCircle(position, behind, direction + kPi);
    reach = radius + behind;
  }
  sink.Arc(apex, reach, modAngle(direction - h), modAngle(direction + h));
  // The sides and the near edge form one open outline between the arc's ends. Without a width the
  // two middle vertices fall together on the position.
  sink.OutlineVertex(true, PointOnCircle(apex, reach, direction - h));
  sink.OutlineVertex(false, PointOnCircle(position, l, direction - kHalfPi));
  sink.OutlineVertex(false, PointOnCircle(position, l, direction + kHalfPi));
  sink.OutlineVertex(false, PointOnCircle(apex, reach, direction + h));
}

void WalkShapeOutline(const Shape& shape, const ObjectMapEntry& entry, const sPoint& position, double scale,
                      ShapeOutlineSink& sink) {
  const double s = scale;
  const int32_t type = shape.General.TypeID;
  // The bodies and the mirror are drawn with their defaulted dimensions.
  Shape drawn{};
  const bool defaulted = type == -55 || type == -59 || type == -61;
  // The defaulted copy is filled for these three types only; other types must read their own
  // record, as the copy stays zero.
  if (defaulted) CalculateDefaultValues(&shape, nullptr, nullptr, &drawn, nullptr);
  const Shape& dims = defaulted ? drawn : shape;
  double sx = position.x;
  const double sy = position.y;
  // A shape placed by its far end extends forwards from its reference.
  if (entry.MyFeatureID == kFarEndReference && (type == -41 || type == -46 || defaulted)) sx -= dims.Dim1 * s;
  Outline o(sink, position.z);
  switch (type) {
    case -41: Rectangle(o, shape, sx, sy, s); return;
    case -42: {  // line: every point of the vertex lists, one outline
      // The flag lives outside both loops so that later lists continue the same outline. A list
      // holds one point more than FurtherPoints says, so a count of zero still gives a vertex.
      bool first = true;
      for (const VertexList* list = shape.FirstVertexList; list; list = list->NextInShape)
        for (int32_t i = 0; i <= list->FurtherPoints; ++i) {
          const VertexPoint& p = PointsOf(list)[i];
          // Points carry a height of their own, which is scaled and added to the position's.
          sink.OutlineVertex(first, {sx + p.x * s, sy + p.y * s, position.z + p.z * s});
          first = false;
        }
      return;
    }
    case -43: sink.Circle({sx, sy, position.z}, shape.Dim1 * s); return;
    // Only the radius is scaled; the angles are converted and stay the same at any scale.
    case -44: sink.Arc({sx, sy, position.z}, shape.Dim3 * s, DimAngle(shape.Dim1), DimAngle(shape.Dim2)); return;
    case -45:
      WalkArcSegmentOutline({sx, sy, position.z}, shape.Dim4 * s, shape.Dim1 * s, DimAngle(shape.Dim2),
                            DimAngle(shape.Dim3), sink);
      return;
    case -46: TramBody(o, shape, sx, sy, s); return;
    case -51:
    case -52:
    case -53:
    case -54:
    case -57:
    case -58:
      return;  // stretch lines and text bound nothing
    case -55: AircraftBody(o, drawn, sx, sy, s); return;
    case -59: TractorBody(o, drawn, sx, sy, s); return;
    case -61: {  // wing mirror
      const double l = drawn.Dim1 * s;
      const double w = drawn.Dim2 * s;
      o.Start(sx + l, sy + w / 2);
      o.To(sx + l, sy - w / 2);
      o.To(sx, sy - w / 2);
      o.To(sx, sy + w / 2);
      o.To(sx + l, sy + w / 2);
      return;
    }
    // An unlisted type is reported, so the sink can tell it from the types above that bound
    // nothing and return silently.
    default: sink.NoOutline(); return;
  }
}

int32_t WalkShapeGroupOutlines(LibraryFileDetails* library, const SpineUnit& unit, double scale,
                               ObjectMapEntry* groupEntry, ShapeOutlineSink& sink) {
  for (ObjectMapEntry* entry = GetNextOrderedChild(library, groupEntry, 1, kStructIdShape, nullptr); entry;
       entry = GetNextOrderedChild(library, groupEntry, 1, kStructIdShape, entry)) {
    const auto* shape = MappedRecordAs<const Shape>(library, entry, kStructIdShape);
    // An entry without a readable shape record is passed over, and the rest of the group is still
    // walked.
    if (!shape) continue;
    sPoint position{0, 0, 0};
    // A shape that cannot be placed ends the walk with an error. The sink has already received the
    // shapes before it, so the caller must not take its contents as the whole group.
    if (CalcOffsetFromSpineDatum(library, unit.UnitOMID, entry, &position, scale, &unit.OffsetAdjustment) != 1)
      return -41;
    WalkShapeOutline(*shape, *entry, position, scale, sink);
  }
  return 1;
}
