// Orientation and segment predicates, the bulge of an arc from three points,
// from a centre or from a tangent continuation, and CRC-32.
#include "dwg/DWG_Predicates.h"

#include <array>
#include <cmath>

#include "dwg/DWG_Circles.h"
#include "lib_geom.h"

namespace {

// Below this distance from a quarter turn, a three-point bulge is a full
// circle, which a bulge cannot describe.
constexpr double kFullCircleQuarterAngle = 1e-9;

// Entry i is what remains of byte i after eight shift steps, low bit first, with the polynomial
// folded in whenever a 1 drops out. For i = 128 seven shifts bring the bit down to 1 and the
// eighth leaves 0xEDB88320. As a constexpr function it fills the table at compile time, so there
// is no start-up order to respect.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int32_t k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

// The corners of a rectangle in the order its overlap test visits them.
std::array<const sPoint*, 4> Corners(const sRect* r) { return {&r->Corner1, &r->Corner2, &r->Corner4, &r->Corner3}; }

// Gives 0 to 4. A corner exactly on a side of the container counts, because PointInRectangle
// includes the boundary.
int32_t CountCornersInside(const sRect* container, const sRect* other) {
  int32_t count = 0;
  for (const sPoint* corner : Corners(other))
    if (PointInRectangle(container, corner)) ++count;
  return count;
}

sPoint MidPoint(const sPoint* a, const sPoint* b) { return {(a->x + b->x) / 2.0, (a->y + b->y) / 2.0, 0.0}; }

// Works for convex figures only: the point is inside when no two sides see it on opposite hands.
// The corners may run either way round, hence the two flags, but they must follow the outline.
int32_t PointInPolygon(const sPoint* point, const sPoint* const* corners, int32_t count) {
  double minX = corners[0]->x, maxX = minX, minY = corners[0]->y, maxY = minY;
  for (int32_t i = 1; i < count; ++i) {
    minX = std::fmin(minX, corners[i]->x);
    maxX = std::fmax(maxX, corners[i]->x);
    minY = std::fmin(minY, corners[i]->y);
    maxY = std::fmax(maxY, corners[i]->y);
  }
  // The box test is more than a shortcut. When all corners lie on one line, each point of that
  // line reads 0 against every side and both flags survive, so only the box keeps out points
  // beyond the ends.
  if (point->x < minX || point->x > maxX || point->y < minY || point->y > maxY) return 0;
  bool allLeft = true, allRight = true;
  for (int32_t i = 0; i < count; ++i) {
    // A 0 clears neither flag, which keeps boundary points inside. For the unit square, (0.5, 0)
    // reads 0 on the bottom side and the same sign on the other three, so the result is 1.
    const int32_t side = SideOfLine(point, corners[i], corners[(i + 1) % count]);
    if (side < 0) allLeft = false;
    if (side > 0) allRight = false;
  }
  return (allLeft || allRight) ? 1 : 0;
}

}  // namespace

int32_t FastLinesIntersect(const sPoint* a, const sPoint* b, const sPoint* c, const sPoint* d) {
  // Each segment must have its ends on different sides of the other's line; one test alone would
  // accept a segment that passes beyond the other's end. Comparing for inequality lets 0 differ
  // from 1 or -1, so a touching end counts, while four collinear points give 0 everywhere and fail
  // here.
  if (SideOfLine(a, b, c) == SideOfLine(a, b, d)) return 0;
  return SideOfLine(c, d, a) != SideOfLine(c, d, b) ? 1 : 0;
}

int32_t IsPointInParallelogram(const sPoint* Point, const sPoint* Corner1, const sPoint* Corner2,
                               const sPoint* Corner3, const sPoint* Corner4) {
  const sPoint* corners[4] = {Corner1, Corner2, Corner3, Corner4};
  return PointInPolygon(Point, corners, 4);
}

int32_t IsPointInTriangle(const sPoint* Point, const sPoint* Corner1, const sPoint* Corner2,
                          const sPoint* Corner3) {
  const sPoint* corners[3] = {Corner1, Corner2, Corner3};
  return PointInPolygon(Point, corners, 3);
}

bool PointInRectangle(const sRect* rect, const sPoint* point) {
  if (!rect || !point) return false;
  // Each pair of opposite sides is taken in the same direction (2 to 1 with 4 to 3, 2 to 4 with 1
  // to 3), so a point between them is left of one and right of the other. Reversing just one side
  // would turn the test round. A rectangle shrunk to a single point contains nothing, since all
  // its signs are 0.
  return SideOfLine(&rect->Corner2, &rect->Corner1, point) != SideOfLine(&rect->Corner4, &rect->Corner3, point) &&
         SideOfLine(&rect->Corner2, &rect->Corner4, point) != SideOfLine(&rect->Corner1, &rect->Corner3, point);
}

bool RectanglesOverlap(const sRect* rect1, const sRect* rect2, int32_t* embedded) {
  if (!rect1 || !rect2) return false;
  // Cleared only after the null checks, so a call with a null rectangle leaves embedded as it was.
  if (embedded) *embedded = 0;
  const int32_t insideFirst = CountCornersInside(rect1, rect2);
  const int32_t insideSecond = CountCornersInside(rect2, rect1);
  // Tested before the opposite case, so two identical rectangles, each holding all four corners of
  // the other, report 1.
  if (insideFirst == 4) {
    if (embedded) *embedded = 1;
    return true;
  }
  if (insideSecond == 4) {
    if (embedded) *embedded = 2;
    return true;
  }
  if (insideFirst + insideSecond > 0) return true;
  // No corner of either lies in the other: they overlap only where a side of
  // one crosses a side of the other. (Testing the diagonals' infinite lines
  // instead would report rectangles lying apart along a diagonal.)
  const sPoint* p[4] = {&rect1->Corner1, &rect1->Corner2, &rect1->Corner4, &rect1->Corner3};
  // Corner4 comes before Corner3 so that consecutive entries are real sides; in numerical order
  // two of the four would be diagonals. This stage catches a plus sign made of a wide and a tall
  // rectangle, where sides cross but no corner is inside.
  const sPoint* q[4] = {&rect2->Corner1, &rect2->Corner2, &rect2->Corner4, &rect2->Corner3};
  for (int32_t i = 0; i < 4; ++i)
    for (int32_t j = 0; j < 4; ++j)
      if (FastLinesIntersect(p[i], p[(i + 1) % 4], q[j], q[(j + 1) % 4])) return true;
  return false;
}

// Bulge of the arc from Point1 through Point2 to Point3. The centre is where the perpendicular
// bisectors of the chords 1-2 and 2-3 meet. The return value is 1 on every path, so a caller can
// only tell from Bulge, which is 0 when nothing was computed.
int32_t Calc3PointBulge(const sPoint* Point1, const sPoint* Point2, const sPoint* Point3, bool CalcBulge,
                        double* Bulge) {
  if (!Bulge) return 1;
  *Bulge = 0.0;
  if (!CalcBulge || !Point1 || !Point2 || !Point3) return 1;
  // Two equal neighbours leave a chord with no direction and therefore no bisector.
  if (Distance2D(Point1, Point2) == 0.0 || Distance2D(Point2, Point3) == 0.0) return 1;
  const sPoint mid12 = MidPoint(Point1, Point2);
  const sPoint mid23 = MidPoint(Point2, Point3);
  sPoint centre;
  PtAndAngleIntersection(&mid12, modAngle(CalcAngle(Point1, Point2) - kHalfPi), &mid23,
                         modAngle(CalcAngle(Point2, Point3) - kHalfPi), &centre);
  const double r = ClockWiseAngleBetween(CalcAngle(Point1, Point3), CalcAngle(Point1, Point2));
  double a3 = CalcAngle(&centre, Point3);
  double a1 = CalcAngle(&centre, Point1);
  if (r < kPi) {  // Point2 left of the chord: the arc turns clockwise
    if (a3 > a1) a1 += kTwoPi;
  } else if (a3 < a1) {
    a3 += kTwoPi;
  }
  // A bulge is the tangent of a quarter of the sweep, negative when clockwise. For (1,0), (0,1),
  // (-1,0) the centre is the origin, a1 = 0 and a3 = pi, so q = pi/4 and the bulge is 1, a half
  // circle. Near a full turn q nears pi/2, where the tangent grows without limit, so 0 is stored.
  const double q = (a3 - a1) / 4.0;
  *Bulge = std::fabs(std::fabs(q) - kHalfPi) < kFullCircleQuarterAngle ? 0.0 : std::tan(q);
  return 1;
}

int32_t Calc2PointCentreBulge(const sPoint* Point1, const sPoint* Point2, const sPoint* Centre, bool CalcBulge,
                              double* Bulge) {
  if (!Bulge) return 1;
  *Bulge = 0.0;
  if (!CalcBulge || !Point1 || !Point2 || !Centre) return 1;
  double a1 = CalcAngle(Centre, Point1);
  double a2 = CalcAngle(Centre, Point2);
  const double m1 = a1 < 0.0 ? a1 + kTwoPi : a1;
  const double m2 = a2 < 0.0 ? a2 + kTwoPi : a2;
  if (m1 > m2) {
    if (a1 > a2) a2 += kTwoPi;
  } else if (a1 < a2) {
    a1 += kTwoPi;
  }
  *Bulge = std::tan((a1 - a2) / 4.0);
  return 1;
}

// Sets the bulge with which the segment from Vertex to Point leaves in the direction the polyline
// arrives. Without a previous vertex the arrival direction is angle 0, along +x.
int32_t CalcVertexBulge(sPLineVertex* Vertex, bool CalcBulge, const sPoint* Point) {
  if (!Vertex) return 1;
  if (!CalcBulge || !Point || Distance2D(&Vertex->Point, Point) == 0.0) {
    Vertex->Bulge = 0.0;
    return 1;
  }
  // The direction in which the polyline arrives at the vertex.
  double incoming = 0.0;
  if (const sPLineVertex* previous = Vertex->Previous) {
    if (previous->Bulge != 0.0) {
      sPoint centre;
      double radius, startAngle, endAngle;
      CalcPLineBulgeArc(&previous->Point, &Vertex->Point, previous->Bulge, &centre, &radius, &startAngle,
                        &endAngle, 0, nullptr);
      // The tangent is square to the radius at the arc's end: a quarter turn ahead for a
      // counter-clockwise arc, behind for a clockwise one.
      incoming = modAngle(endAngle + (previous->Bulge > 0.0 ? kHalfPi : -kHalfPi));
    } else {
      incoming = CalcAngle(&previous->Point, &Vertex->Point);
    }
  }
  const double outgoing = CalcAngle(&Vertex->Point, Point);
  const double d = ClockWiseAngleBetween(outgoing, incoming);
  const sPoint mid = MidPoint(&Vertex->Point, Point);
  sPoint centre;
  // The centre lies on the normal to the arrival direction at the vertex and on the perpendicular
  // bisector of the chord to Point. Arriving along +x at (0,0) with Point (2,2), these meet at
  // (0,2); the sweep is a quarter turn and the bulge tan(pi/8), about 0.414.
  PtAndAngleIntersection(&Vertex->Point, modAngle(incoming + kHalfPi), &mid, modAngle(outgoing - kHalfPi),
                         &centre);
  double a2 = CalcAngle(&centre, Point);
  double a1 = CalcAngle(&centre, &Vertex->Point);
  if (d < kPi) {
    if (a2 > a1) a1 += kTwoPi;
  } else if (a2 < a1) {
    a2 += kTwoPi;
  }
  Vertex->Bulge = std::tan((a2 - a1) / 4.0);
  return 1;
}

double GetBulgeAngleFromVertex(const sPLineVertex* vertex) {
  if (!vertex || vertex->Bulge == 0.0) return 0.0;
  // Half the arc's sweep, with the bulge's sign: bulge 1, a half circle, gives pi/2.
  return 2.0 * std::atan(vertex->Bulge);
}

int32_t CalcArcCentre(const sPLineVertex* firstVertex, const sPLineVertex* secondVertex, sPoint* centre,
                      double* radius) {
  // A straight segment has no centre. On -1 neither output is written. Only the first vertex's
  // bulge matters, as it describes the segment leaving that vertex.
  if (!firstVertex || !secondVertex || firstVertex->Bulge == 0.0) return -1;
  sPoint c;
  double r, startAngle, endAngle;
  CalcPLineBulgeArc(&firstVertex->Point, &secondVertex->Point, firstVertex->Bulge, &c, &r, &startAngle, &endAngle,
                    0, nullptr);
  if (centre) *centre = c;
  if (radius) *radius = r;
  return 1;
}

// Long data can be fed in blocks by passing the same value again, since the complement is only
// returned and never stored. A length of 0 leaves the value unchanged.
uint32_t UpdateCRC32(uint32_t* value, const void* bytes, int32_t length) {
  uint32_t crc = *value;
  const auto* p = static_cast<const unsigned char*>(bytes);
  for (int32_t i = 0; i < length; ++i) crc = (crc >> 8) ^ kCrcTable[(p[i] ^ crc) & 0xFFu];
  *value = crc;
  return ~crc;
}

uint32_t CalcCRC32(const void* bytes, int32_t length) {
  uint32_t crc = 0xFFFFFFFFu;
  // No bytes at all give 0, the complement of the starting value.
  return UpdateCRC32(&crc, bytes, length);
}
