#pragma once
// Geometry part of the Kovex SDK: points, vectors and 4 x 4 transforms of the
// drawing's world space.
#include <cmath>

#include "kovex/kovex.h"

struct KvGePoint2d {
  double x = 0, y = 0;
  friend bool operator==(const KvGePoint2d& a, const KvGePoint2d& b) { return a.x == b.x && a.y == b.y; }
};

struct KvGeVector3d {
  double x = 0, y = 0, z = 0;
  static KvGeVector3d kXAxis() { return {1, 0, 0}; }
  static KvGeVector3d kYAxis() { return {0, 1, 0}; }
  static KvGeVector3d kZAxis() { return {0, 0, 1}; }
  double length() const { return std::sqrt(x * x + y * y + z * z); }
  KvGeVector3d operator*(double s) const { return {x * s, y * s, z * s}; }
  KvGeVector3d operator+(const KvGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
  KvGeVector3d operator-(const KvGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
  double dot(const KvGeVector3d& v) const { return x * v.x + y * v.y + z * v.z; }
  KvGeVector3d cross(const KvGeVector3d& v) const { return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x}; }
  // The unit vector of the same direction; the zero vector stays zero.
  KvGeVector3d normal() const {
    const double l = length();
    return l > 0 ? KvGeVector3d{x / l, y / l, z / l} : *this;
  }
  friend bool operator==(const KvGeVector3d& a, const KvGeVector3d& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
  }
};

struct KvGePoint3d {
  double x = 0, y = 0, z = 0;
  KvGePoint3d operator+(const KvGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
  KvGePoint3d operator-(const KvGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
  KvGeVector3d operator-(const KvGePoint3d& p) const { return {x - p.x, y - p.y, z - p.z}; }
  double distanceTo(const KvGePoint3d& p) const { return (*this - p).length(); }
  friend bool operator==(const KvGePoint3d& a, const KvGePoint3d& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
};

// A transform of world space: rows of a 4 x 4 matrix acting on column
// vectors (x, y, z, 1).
struct KOVEX_API KvGeMatrix3d {
  double entry[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

  static KvGeMatrix3d translation(const KvGeVector3d& v);
  // Rotation by `angle` (radians, counter-clockwise) about the axis through
  // `centre` with the direction `axis`.
  static KvGeMatrix3d rotation(double angle, const KvGeVector3d& axis, const KvGePoint3d& centre = {});
  static KvGeMatrix3d scaling(double factor, const KvGePoint3d& centre = {});
  // Scaling by a factor along each axis, about the origin.
  static KvGeMatrix3d scaling(double x, double y, double z) {
    KvGeMatrix3d m;
    m.entry[0][0] = x;
    m.entry[1][1] = y;
    m.entry[2][2] = z;
    return m;
  }

  KvGeMatrix3d operator*(const KvGeMatrix3d& m) const;
  KvGePoint3d apply(const KvGePoint3d& p) const;
  KvGeVector3d apply(const KvGeVector3d& v) const;
  // The length factor of the transform (of its x column); 1 for rigid motions.
  double scale() const;
  // True when the transform keeps every length and angle (a rotation and
  // translation, possibly mirrored).
  bool isUniScaledOrtho() const;
};
