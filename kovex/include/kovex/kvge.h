#pragma once
// Geometry part of the Kovex SDK: points, vectors and 4 x 4 transforms of
// world space.
#include <cmath>

#include "kovex/kovex.h"

struct KvGePoint2d {
  double x = 0, y = 0;
};

struct KvGeVector3d {
  double x = 0, y = 0, z = 0;

  KvGeVector3d() = default;
  constexpr KvGeVector3d(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
  KvGeVector3d operator+(const KvGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
  KvGeVector3d operator-(const KvGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
  KvGeVector3d operator*(double s) const { return {x * s, y * s, z * s}; }
  KvGeVector3d operator-() const { return {-x, -y, -z}; }
  double dotProduct(const KvGeVector3d& v) const { return x * v.x + y * v.y + z * v.z; }
  KvGeVector3d crossProduct(const KvGeVector3d& v) const {
    return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
  }
  double length() const { return std::sqrt(x * x + y * y + z * z); }
  // The unit vector of the same direction; the zero vector stays zero.
  KvGeVector3d normal() const {
    const double l = length();
    return l > 0 ? KvGeVector3d(x / l, y / l, z / l) : *this;
  }
  friend bool operator==(const KvGeVector3d&, const KvGeVector3d&) = default;

  static const KvGeVector3d kXAxis, kYAxis, kZAxis;
};
inline constexpr KvGeVector3d KvGeVector3d::kXAxis{1, 0, 0};
inline constexpr KvGeVector3d KvGeVector3d::kYAxis{0, 1, 0};
inline constexpr KvGeVector3d KvGeVector3d::kZAxis{0, 0, 1};

struct KvGePoint3d {
  double x = 0, y = 0, z = 0;

  KvGePoint3d() = default;
  constexpr KvGePoint3d(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
  KvGePoint3d operator+(const KvGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
  KvGePoint3d operator-(const KvGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
  KvGeVector3d operator-(const KvGePoint3d& p) const { return {x - p.x, y - p.y, z - p.z}; }
  double distanceTo(const KvGePoint3d& p) const { return (*this - p).length(); }
  friend bool operator==(const KvGePoint3d&, const KvGePoint3d&) = default;

  static const KvGePoint3d kOrigin;
};
inline constexpr KvGePoint3d KvGePoint3d::kOrigin{0, 0, 0};

// An affine transform as a 4 x 4 matrix acting on column vectors (the last
// row is 0 0 0 1).
class KvGeMatrix3d {
 public:
  double entry[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

  KvGeMatrix3d() = default;
  static KvGeMatrix3d translation(const KvGeVector3d& offset) {
    KvGeMatrix3d m;
    m.entry[0][3] = offset.x;
    m.entry[1][3] = offset.y;
    m.entry[2][3] = offset.z;
    return m;
  }
  // A turn by `angle` (radians, counter-clockwise seen against the axis)
  // about the axis through `center`.
  static KvGeMatrix3d rotation(double angle, const KvGeVector3d& axis, const KvGePoint3d& center = KvGePoint3d::kOrigin) {
    const KvGeVector3d u = axis.normal();
    const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    KvGeMatrix3d m;
    m.entry[0][0] = t * u.x * u.x + c;
    m.entry[0][1] = t * u.x * u.y - s * u.z;
    m.entry[0][2] = t * u.x * u.z + s * u.y;
    m.entry[1][0] = t * u.x * u.y + s * u.z;
    m.entry[1][1] = t * u.y * u.y + c;
    m.entry[1][2] = t * u.y * u.z - s * u.x;
    m.entry[2][0] = t * u.x * u.z - s * u.y;
    m.entry[2][1] = t * u.y * u.z + s * u.x;
    m.entry[2][2] = t * u.z * u.z + c;
    const KvGeVector3d moved = KvGeVector3d(center.x, center.y, center.z) - m.apply(KvGeVector3d(center.x, center.y, center.z));
    m.entry[0][3] = moved.x;
    m.entry[1][3] = moved.y;
    m.entry[2][3] = moved.z;
    return m;
  }
  static KvGeMatrix3d scaling(double sx, double sy, double sz, const KvGePoint3d& center = KvGePoint3d::kOrigin) {
    KvGeMatrix3d m;
    m.entry[0][0] = sx;
    m.entry[1][1] = sy;
    m.entry[2][2] = sz;
    m.entry[0][3] = center.x * (1 - sx);
    m.entry[1][3] = center.y * (1 - sy);
    m.entry[2][3] = center.z * (1 - sz);
    return m;
  }

  // this * other: `other` acts first.
  KvGeMatrix3d operator*(const KvGeMatrix3d& other) const {
    KvGeMatrix3d m;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) {
        double sum = 0;
        for (int k = 0; k < 4; ++k) sum += entry[r][k] * other.entry[k][c];
        m.entry[r][c] = sum;
      }
    return m;
  }
  KvGePoint3d apply(const KvGePoint3d& p) const {
    return {entry[0][0] * p.x + entry[0][1] * p.y + entry[0][2] * p.z + entry[0][3],
            entry[1][0] * p.x + entry[1][1] * p.y + entry[1][2] * p.z + entry[1][3],
            entry[2][0] * p.x + entry[2][1] * p.y + entry[2][2] * p.z + entry[2][3]};
  }
  KvGeVector3d apply(const KvGeVector3d& v) const {
    return {entry[0][0] * v.x + entry[0][1] * v.y + entry[0][2] * v.z,
            entry[1][0] * v.x + entry[1][1] * v.y + entry[1][2] * v.z,
            entry[2][0] * v.x + entry[2][1] * v.y + entry[2][2] * v.z};
  }
  bool isIdentity() const { return *this == KvGeMatrix3d(); }
  friend bool operator==(const KvGeMatrix3d& a, const KvGeMatrix3d& b) {
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        if (a.entry[r][c] != b.entry[r][c]) return false;
    return true;
  }
};
