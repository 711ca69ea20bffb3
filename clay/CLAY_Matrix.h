#pragma once
// A fixed stack of 32 affine 4 x 4 matrices with which drawing and geometry
// code composes translations, scales and rotations, then maps points and
// directions. The caller owns the sMatrix (usually a local); every operation
// acts on the current level.
//
// Entry (row r, column c) of a level is [4r + c]. Points are column vectors:
// (x, y, z) maps to (m0 x + m1 y + m2 z + m3, m4 x + ... + m7, m8 x + ... + m11),
// so entries 3, 7 and 11 hold the translation; row 3 never maps points.
// Angles are radians unless the name ends in Deg.
#include <cstdint>

#include "lib_dwg.h"

inline constexpr int32_t kMatrixLevels = 32;

struct sMatrix {
  double Levels[kMatrixLevels][16];
  int32_t Level;  // the current level, 0-31
};

void MatrixInit(sMatrix* m);    // level 0, identity
void MatrixFinish(sMatrix* m);  // nothing to release
void MatrixLoadIdentity(sMatrix* m);
void MatrixLoad(sMatrix* m, const double values[16]);  // row order
void MatrixLoadRC(sMatrix* m, int32_t row, int32_t column, double value);

// Push copies the current level to the next and makes it current: 0, or 1
// with nothing changed at the last level. Pop returns to the previous level
// as it was left: 0, or 1 with nothing changed at level 0.
int32_t MatrixPush(sMatrix* m);
int32_t MatrixPop(sMatrix* m);

// Each of these post-multiplies the current matrix (M = M x T), so the last
// one given applies first to a point.
void MatrixTranslate(sMatrix* m, double x, double y, double z);
void MatrixTranslatePt(sMatrix* m, const sPoint* point);  // nothing for null
void MatrixScale(sMatrix* m, double sx, double sy, double sz);
// Right-handed rotation by -angle about the axis (a plan rotation by +angle
// about (0, 0, -1)); the axis must not be zero.
void MatrixRotateRad(sMatrix* m, double angle, double x, double y, double z);
void MatrixRotateDeg(sMatrix* m, double degrees, double x, double y, double z);
// Plan rotation towards increasing angles about the vertical through (x, y).
void MatrixXYRotateAboutRad(sMatrix* m, double angle, double x, double y, double z);
void MatrixXYRotateAboutDeg(sMatrix* m, double degrees, double x, double y, double z);

// Load rows 0-2 with a rotation about one axis; nothing for a null m.
void MatrixXAxisRotation(sMatrix* m, double angle);
void MatrixYAxisRotation(sMatrix* m, double angle);
void MatrixZAxisRotation(sMatrix* m, double angle);

// Compound = Matrix x Rhs, each at its current level, as affine matrices;
// row 3 of Compound is not written. Compound must differ from both others.
void MatrixMultiply(sMatrix* Compound, const sMatrix* Matrix, const sMatrix* Rhs);

// Resets the stack to level 0 and loads the rotation about x, then y, then z.
void MatrixCompoundXYZRotations(sMatrix* m, double ax, double ay, double az);
void MatrixCompoundXYZRotationsDeg(sMatrix* m, double ax, double ay, double az);

void MatrixTransform(const sMatrix* m, const sPoint* in, sPoint* out);
void MatrixTransformPt(const sMatrix* m, sPoint* point);
// The direction that `angle` at the base point takes under the matrix; also
// written back to *angle.
double MatrixTransformAngle(const sMatrix* m, const sPoint* basePoint, double* angle);
