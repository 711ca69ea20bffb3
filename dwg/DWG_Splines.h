#pragma once
// Splines that turn a few control points into a dense point list along a
// smooth curve: a natural cubic spline, a clamped uniform B-spline (with its
// default order a single Bezier curve of all the control points) and a
// B-spline that follows a Bezier construction through given points.
//
// A spline owns its point array from AllocateSpline, AddPoint or Import until
// Release or destruction; MakeSpline always rebuilds it. The count is the
// number of points in use, and a made curve's last point is the last control
// point. Work arrays live only during MakeSpline. Plan points: z is carried
// where stated and is otherwise 0.
#include <cstdint>
#include <vector>

#include "lib_dwg.h"

class cSpline {
 public:
  explicit cSpline(double DB2DU);
  virtual ~cSpline();
  cSpline(const cSpline&) = delete;
  cSpline& operator=(const cSpline&) = delete;

  // Fills the point array from the control points (null: the spline's own
  // points) with about `resolution` points; false for a plain spline.
  virtual bool MakeSpline(int32_t resolution, const sPoint* control, int32_t nControlPoints, int32_t tPolynomial);

  // Releases the points and makes room for resolution + the growth step
  // zeroed points (count 0); false for a negative resolution or no memory.
  bool AllocateSpline(int32_t resolution);
  // Appends the point (z 0), or with bAddToEnd false puts it first; the
  // array grows by the growth step when full. False for a null point or no
  // memory.
  bool AddPoint(double x, double y, bool bAddToEnd);
  bool AddPoint(const sPoint* point, bool bAddToEnd);
  bool AddPoint(const sPoint& point, bool bAddToEnd);
  // A small diamond around the last point, 500,000 internal units across in
  // drawing units; false without points.
  bool AddMarker();
  void Release();
  // Replaces the points by a copy of n points (n > 0), or of the other
  // spline's points; false, with the points unchanged, for nothing to copy.
  bool Import(const sPoint* points, int32_t n);
  bool Import(const cSpline& other);
  // One line "%d\t%f\t%f\n" per point (index, x * scale, y * scale) into a
  // new text file; false without points or when the file cannot be written.
  bool Export(const char16_t* filename, double scale) const;

  int32_t GetSplinePointCount() const;
  const sPoint* GetSplinePoint(int32_t i) const;  // null out of range
  const sPoint* GetPoint(int32_t i) const;
  const sPoint* GetLastPoint() const;
  // The direction from the last point back to the one before; 0 with fewer
  // than two points.
  double GetLastAngle() const;

  // The plan distance of p1 from the centre minus the radius (2 x radius for
  // a null point).
  double PointInCircle(const sPoint* centre, double radius, const sPoint* p1) const;
  // The points lie at most 2 x nearness apart.
  bool IsNear(const sPoint* p1, const sPoint* p2, double nearness) const;
  double InclusiveAngle(const sPoint* p1, const sPoint* p2, const sPoint* p3) const;
  // The length along the points from the first near `start` (null: the first
  // point) to the next near `end` (null: the last point), near meaning at most
  // 2,000 internal units apart in drawing units.
  double GetSplineLength(const sPoint* start, const sPoint* end) const;
  // The inner point where the curve bends most: over each point's neighbours,
  // or with a positive sample length over a chord run of that length from
  // the point before (a run ending at the last point does not count), the
  // three points with the smallest inclusive angle. Its index, the point, the
  // centre of their circle and the radius; -1 when there is none.
  int32_t FindMinRadiusPoint(double* min_radius, sPoint* out, sPoint* centre, double sample_length) const;
  // The index of the point nearest in plan (the first of equals), copied to
  // out when given; -1 without points or without `in`.
  int32_t GetNearestTo(const sPoint* in, sPoint* out) const;

  uint32_t Capacity() const { return capacity_; }
  uint32_t GrowthStep() const { return growthStep_; }
  int32_t Kind() const { return kind_; }
  double DB2DU() const { return DB2DU_; }

 protected:
  // The control points: the given ones, or a copy of the spline's own.
  static std::vector<sPoint> ControlPoints(const sPoint* control, int32_t nControlPoints, const cSpline& own);
  // AllocateSpline's array for a caller that writes each of the first
  // `resolution` points itself: only the room beyond them is zeroed.
  bool AllocateSplineToFill(int32_t resolution);
  // Import of the other spline's points, done by taking its array where the
  // copy would be the same (same count, same capacity, zeros beyond the
  // count); the other spline is then left without points.
  bool TakePoints(cSpline& other);

  uint32_t capacity_ = 0;
  uint32_t growthStep_ = 100;
  int32_t kind_ = 0;
  sPoint* points_ = nullptr;
  uint32_t count_ = 0;
  double unitFactor_ = 1.0;
  double DB2DU_ = 1.0;
};

// One cubic piece ((d u + c) u + b) u + a over u in [0, 1].
class cCubic {
 public:
  cCubic() = default;
  cCubic(double a, double b, double c, double d) : a_(a), b_(b), c_(c), d_(d) {}
  void Initialise(double a, double b, double c, double d) {
    a_ = a;
    b_ = b;
    c_ = c;
    d_ = d;
  }
  double Evaluate(double u) const { return ((d_ * u + c_) * u + b_) * u + a_; }

 private:
  double a_ = 0.0, b_ = 0.0, c_ = 0.0, d_ = 0.0;
};

// The natural cubic spline through the control points, one cubic piece per
// pair of them with a uniform parameter; the end condition sets the
// diagonals of the system: 1 (2, 4, the natural spline), 2 (5, 4), 3 (6, 4)
// or 0 the custom ones.
class cCubicSpline : public cSpline {
 public:
  explicit cCubicSpline(double DB2DU, int32_t endCondition = 1);
  ~cCubicSpline() override;

  // resolution - 1 must hold at least one step per piece: false for fewer
  // points than control points, or fewer than two control points. The
  // points are the pieces sampled at (resolution - 1) / pieces steps each.
  bool MakeSpline(int32_t resolution, const sPoint* control, int32_t nControlPoints, int32_t tPolynomial) override;

  void SetEndCondition(int32_t endCondition) { endCondition_ = endCondition; }
  void SetCustomDiagonals(double endDiagonal, double innerDiagonal) {
    endDiagonal_ = endDiagonal;
    innerDiagonal_ = innerDiagonal;
  }

 private:
  void calcGamma(int32_t n, double* gamma) const;
  void calcCubic(int32_t n, const double* x, const double* gamma, cCubic* pieces) const;
  void ReleasePieces();

  cCubic* xPieces_ = nullptr;
  cCubic* yPieces_ = nullptr;
  int32_t endCondition_ = 1;
  double endDiagonal_ = 2.0;
  double innerDiagonal_ = 4.0;
};

// The clamped uniform B-spline of the control points (Cox-de Boor), of order
// t (degree t - 1): tPolynomial when it lies in 1 .. the number of control
// points, else the number of control points (one Bezier curve).
class cBezierSpline : public cSpline {
 public:
  explicit cBezierSpline(double DB2DU);

  // False for fewer than three control points or a resolution below 1.
  bool MakeSpline(int32_t resolution, const sPoint* control, int32_t nControlPoints, int32_t tPolynomial) override;

 protected:
  void getIntervals();
  sPoint computePoint(const std::vector<sPoint>& control, double v) const;

  int32_t order_ = 0;
  int32_t nControlPoints_ = 0;
  int32_t n_ = 0;
  int32_t nKnots_ = 0;
  std::vector<double> knots_;
};

// A B-spline of order 5 that follows the Bezier segments through the
// spline's own points (the knots). Mode 0 makes the smooth Bezier
// construction through every knot; mode 1 one with handles of tension x the
// segment length between the second and the second-to-last knot (the first
// and last knots only steer the ends).
class cInterpolatedBezierSpline : public cBezierSpline {
 public:
  explicit cInterpolatedBezierSpline(double DB2DU, int32_t mode = 0, double tension = 1.0);
  ~cInterpolatedBezierSpline() override;

  // With a control array it replaces the knots first. False for another
  // mode, a construction that fails or a curve that cannot be made.
  bool MakeSpline(int32_t resolution, const sPoint* control, int32_t nControlPoints, int32_t tPolynomial) override;

  void SetMode(int32_t mode) { mode_ = mode; }
  void SetTension(double tension) { tension_ = tension; }

  // The first and second control point of every segment; false for fewer
  // than two knots.
  bool BuildCP_Mode_0();
  bool BuildCP_Mode_1();
  // The construction of the current mode; false for another mode.
  bool BuildControlPoints();
  // Appends (knot i,) first and second control point i for the segments from
  // offset to count - offset - 1 (and the last knot) to the merged spline.
  bool MergeControlPoints(cSpline* merged, bool bIncludeKnots, int32_t offset) const;
  static sPoint MakePoint(double x, double y, double z) { return sPoint{x, y, z}; }

  int32_t SegmentCount() const { return nSegments_; }
  const sPoint* FirstControlPoint(int32_t i) const;
  const sPoint* SecondControlPoint(int32_t i) const;
  void ReleaseControlPoints();

 private:
  // The tridiagonal solve of the smooth construction, for one coordinate.
  static void CreateControlPoints(const double* rhs, int32_t n, double* solution);

  int32_t mode_ = 0;
  double tension_ = 1.0;
  sPoint* firstControlPoints_ = nullptr;
  sPoint* secondControlPoints_ = nullptr;
  int32_t nSegments_ = 0;
};
