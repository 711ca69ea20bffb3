/*
 * Composes affine transforms on the current level of a caller-owned matrix stack and maps points
 * through the result. Translate, scale and rotate multiply that level in place on the right, while
 * the loads and the single-axis rotations overwrite entries. Push and pop move Level, so work done
 * between them is dropped. The other functions find their matrix through Level, so MatrixInit has
 * to come before them; MatrixCompoundXYZRotations runs it itself.
 */
#include "clay/CLAY_Matrix.h"

#include <cmath>
#include <cstring>

#include "lib_geom.h"

namespace {

constexpr double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Level is not range-checked here; MatrixPush and MatrixPop keep it within 0-31.
double* Current(sMatrix* m) { return m->Levels[m->Level]; }
const double* Current(const sMatrix* m) { return m->Levels[m->Level]; }

// c = a x b for affine matrices (row 3 of both taken as 0, 0, 0, 1); row 3
// of c is left alone. c must not be a or b.
void AffineMultiply(double* c, const double* a, const double* b) {
  for (int32_t r = 0; r < 3; ++r) {
    const double* row = a + 4 * r;
    for (int32_t j = 0; j < 3; ++j) c[4 * r + j] = row[0] * b[j] + row[1] * b[4 + j] + row[2] * b[8 + j];
    // Entry 15 of b counts as 1, so row[3] is added whole: with a moving x by 5 and b moving x by
    // 2, entry 3 becomes 1 * 2 + 5 = 7.
    c[4 * r + 3] = row[0] * b[3] + row[1] * b[7] + row[2] * b[11] + row[3];
  }
}

// Twelve entries cover rows 0-2, so row 3 of e keeps what it held and must already be valid.
void LoadRows(double* e, const double rows[12]) { std::memcpy(e, rows, 12 * sizeof(double)); }

// A positive quarter turn takes the y axis to z here, z to x in the next function and x to y in
// the third: the opposite sense to MatrixRotateRad.
void XRotationRows(double* e, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  const double rows[12] = {1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0};
  LoadRows(e, rows);
}
void YRotationRows(double* e, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  const double rows[12] = {c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0};
  LoadRows(e, rows);
}
void ZRotationRows(double* e, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  const double rows[12] = {c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0};
  LoadRows(e, rows);
}

}  // namespace

void MatrixInit(sMatrix* m) {
  // Level comes first because the identity is written to whatever level it names. Higher levels
  // stay unset until MatrixPush copies into them.
  m->Level = 0;
  MatrixLoadIdentity(m);
}

void MatrixFinish(sMatrix*) {}

void MatrixLoadIdentity(sMatrix* m) { std::memcpy(Current(m), kIdentity, sizeof kIdentity); }

void MatrixLoad(sMatrix* m, const double values[16]) { std::memcpy(Current(m), values, 16 * sizeof(double)); }

void MatrixLoadRC(sMatrix* m, int32_t row, int32_t column, double value) { Current(m)[4 * row + column] = value; }

int32_t MatrixPush(sMatrix* m) {
  if (m->Level >= kMatrixLevels - 1) return 1;
  std::memcpy(m->Levels[m->Level + 1], m->Levels[m->Level], sizeof m->Levels[0]);
  ++m->Level;
  return 0;
}

int32_t MatrixPop(sMatrix* m) {
  if (m->Level <= 0) return 1;
  --m->Level;
  return 0;
}

void MatrixTranslate(sMatrix* m, double x, double y, double z) {
  double* e = Current(m);
  // Only column 3 changes, so the update can run in place. After a scale by 2, a translation by x
  // = 3 adds 2 * 3 = 6 to entry 3.
  for (int32_t r = 0; r < 4; ++r) e[4 * r + 3] += e[4 * r] * x + e[4 * r + 1] * y + e[4 * r + 2] * z;
}

void MatrixTranslatePt(sMatrix* m, const sPoint* point) {
  if (point) MatrixTranslate(m, point->x, point->y, point->z);
}

void MatrixScale(sMatrix* m, double sx, double sy, double sz) {
  double* e = Current(m);
  // Column 3 is left out: a translation already in the matrix is not scaled.
  for (int32_t r = 0; r < 4; ++r) {
    e[4 * r] *= sx;
    e[4 * r + 1] *= sy;
    e[4 * r + 2] *= sz;
  }
}

void MatrixRotateRad(sMatrix* m, double angle, double x, double y, double z) {
  const double length = std::sqrt(x * x + y * y + z * z);
  x /= length;
  y /= length;
  z /= length;
  const double c = std::cos(angle), s = std::sin(angle), v = 1.0 - c;
  // About (0, 0, 1) a quarter turn takes (1, 0, 0) to (0, -1, 0); about (0, 0, -1) it gives (0, 1,
  // 0).
  const double R[3][3] = {{x * x * v + c, x * y * v + z * s, x * z * v - y * s},
                          {x * y * v - z * s, y * y * v + c, y * z * v + x * s},
                          {x * z * v + y * s, y * z * v - x * s, z * z * v + c}};
  double* e = Current(m);
  for (int32_t r = 0; r < 4; ++r) {
    // Each new entry needs all three old ones, so they are saved before the row is overwritten.
    const double e0 = e[4 * r], e1 = e[4 * r + 1], e2 = e[4 * r + 2];
    for (int32_t j = 0; j < 3; ++j) e[4 * r + j] = e0 * R[0][j] + e1 * R[1][j] + e2 * R[2][j];
  }
}

void MatrixRotateDeg(sMatrix* m, double degrees, double x, double y, double z) {
  MatrixRotateRad(m, degrees * kDegreesToRadians, x, y, z);
}

void MatrixXYRotateAboutRad(sMatrix* m, double angle, double x, double y, double z) {
  // Read from the last call up: the centre moves to the origin, the turn is made, the centre moves
  // back. A quarter turn about (1, 0) takes (2, 0) to (1, 0), (0, 1), then (1, 1).
  MatrixTranslate(m, x, y, z);
  MatrixRotateRad(m, angle, 0.0, 0.0, -1.0);
  MatrixTranslate(m, -x, -y, -z);
}

void MatrixXYRotateAboutDeg(sMatrix* m, double degrees, double x, double y, double z) {
  MatrixXYRotateAboutRad(m, degrees * kDegreesToRadians, x, y, z);
}

void MatrixXAxisRotation(sMatrix* m, double angle) {
  if (m) XRotationRows(Current(m), angle);
}
void MatrixYAxisRotation(sMatrix* m, double angle) {
  if (m) YRotationRows(Current(m), angle);
}
void MatrixZAxisRotation(sMatrix* m, double angle) {
  if (m) ZRotationRows(Current(m), angle);
}

void MatrixMultiply(sMatrix* Compound, const sMatrix* Matrix, const sMatrix* Rhs) {
  if (!Compound || !Matrix || !Rhs) return;
  // Row 3 and Level of Compound are used as they stand, so Compound needs MatrixInit beforehand.
  AffineMultiply(Current(Compound), Current(Matrix), Current(Rhs));
}

void MatrixCompoundXYZRotations(sMatrix* m, double ax, double ay, double az) {
  if (!m) return;
  MatrixInit(m);
  double X[16], Y[16], Z[16], T[16];
  std::memcpy(X, kIdentity, sizeof X);
  std::memcpy(Y, kIdentity, sizeof Y);
  std::memcpy(Z, kIdentity, sizeof Z);
  std::memcpy(T, kIdentity, sizeof T);
  XRotationRows(X, ax);
  YRotationRows(Y, ay);
  ZRotationRows(Z, az);
  // The rightmost factor acts first, so Z x (Y x X) turns about x, then y, then z.
  AffineMultiply(T, Y, X);
  AffineMultiply(Current(m), Z, T);
}

void MatrixCompoundXYZRotationsDeg(sMatrix* m, double ax, double ay, double az) {
  constexpr double kDegree = 0.017453292519943295;
  MatrixCompoundXYZRotations(m, ax * kDegree, ay * kDegree, az * kDegree);
}

void MatrixTransform(const sMatrix* m, const sPoint* in, sPoint* out) {
  const double* e = Current(m);
  // The inputs are copied before any output is written, which lets MatrixTransformPt pass one
  // point as both.
  const double x = in->x, y = in->y, z = in->z;
  out->x = e[0] * x + e[1] * y + e[2] * z + e[3];
  out->y = e[4] * x + e[5] * y + e[6] * z + e[7];
  out->z = e[8] * x + e[9] * y + e[10] * z + e[11];
}

void MatrixTransformPt(const sMatrix* m, sPoint* point) { MatrixTransform(m, point, point); }

// Maps the base point and a second point 10 units along the angle, then measures the direction
// between them in plan. The subtraction cancels the translation, and atan2 returns a value from
// -pi to pi whatever range the input had.
double MatrixTransformAngle(const sMatrix* m, const sPoint* basePoint, double* angle) {
  sPoint p0 = *basePoint;
  sPoint p1;
  VectorEnd(basePoint, 10.0, *angle, &p1);
  MatrixTransformPt(m, &p0);
  MatrixTransformPt(m, &p1);
  *angle = std::atan2(p1.y - p0.y, p1.x - p0.x);
  return *angle;
}
