/*
 * Checks the matrix calls mainly by what they do to points, and reads stored elements where points
 * cannot show them. An sMatrix is a stack of 4x4 row-major matrices: operations change the one at
 * Level, so each test runs MatrixInit first. Translate, scale and the general rotations multiply
 * on the right, so the call made last reaches the point first. The axis loaders and the compound
 * rotations replace the earlier mapping instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "clay/CLAY_Matrix.h"

namespace {

constexpr double pi = std::numbers::pi;

// Maps one point through the matrix. The tolerance is needed because cos(pi / 2) in doubles is
// about 6e-17, not zero.
void ExpectMaps(const sMatrix& m, sPoint in, double x, double y, double z) {
  sPoint out;
  MatrixTransform(&m, &in, &out);
  EXPECT_NEAR(out.x, x, 1e-12);
  EXPECT_NEAR(out.y, y, 1e-12);
  EXPECT_NEAR(out.z, z, 1e-12);
}

TEST(MatrixTest, InitGivesTheIdentity) {
  sMatrix m;
  MatrixInit(&m);
  EXPECT_EQ(m.Level, 0);
  ExpectMaps(m, {1, 2, 3}, 1, 2, 3);
  // Row-major storage puts the diagonal at 0, 5, 10 and 15, the multiples of 5.
  for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(m.Levels[0][i], i % 5 == 0 ? 1.0 : 0.0) << i;
}

TEST(MatrixTest, TheLastOperationAppliesFirst) {
  sMatrix m;
  MatrixInit(&m);
  MatrixTranslate(&m, 10, 0, 0);
  MatrixScale(&m, 2, 2, 2);
  // Scaled first, 1 becomes 2 and the move makes it 12; the other order would give (1 + 10) * 2 =
  // 22.
  ExpectMaps(m, {1, 0, 0}, 12, 0, 0);
  const sPoint shift{0, 5, 1};
  MatrixTranslatePt(&m, &shift);
  MatrixTranslatePt(&m, nullptr);
  // The shift now comes first: (1, 5, 1), scaled to (2, 10, 2), moved to (12, 10, 2). The null
  // shift changed nothing.
  ExpectMaps(m, {1, 0, 0}, 12, 10, 2);
}

TEST(MatrixTest, Rotations) {
  sMatrix m;
  MatrixInit(&m);
  MatrixXYRotateAboutRad(&m, pi / 2, 1, 0, 0);
  // A positive angle turns anticlockwise here: (2, 0) lies 1 to the right of the centre (1, 0) and
  // ends 1 above it.
  ExpectMaps(m, {2, 0, 0}, 1, 1, 0);

  MatrixInit(&m);
  MatrixRotateRad(&m, pi / 2, 0, 0, 1);
  // The general rotation turns the opposite way to the XY call, so +x goes to -y; the negative
  // axis below reverses that.
  ExpectMaps(m, {1, 0, 0}, 0, -1, 0);
  MatrixInit(&m);
  MatrixRotateDeg(&m, 90, 0, 0, -7);  // the axis is normalised
  ExpectMaps(m, {1, 0, 0}, 0, 1, 0);
  MatrixInit(&m);
  MatrixXYRotateAboutDeg(&m, 180, 1, 1, 0);
  ExpectMaps(m, {0, 0, 4}, 2, 2, 4);

  MatrixInit(&m);
  for (int32_t i = 0; i < 5; ++i) MatrixPush(&m);
  MatrixCompoundXYZRotationsDeg(&m, 0, 0, 90);
  // The compound call starts afresh at level 0, whatever was pushed before it.
  EXPECT_EQ(m.Level, 0);
  ExpectMaps(m, {1, 0, 0}, 0, 1, 0);
  // About x first, then y, then z.
  MatrixCompoundXYZRotations(&m, pi / 2, pi / 2, 0);
  // (0, 1, 0) goes to (0, 0, 1) about x, then to (1, 0, 0) about y. Had the earlier z turn stayed
  // in the matrix, the result would be (0, 1, 0).
  ExpectMaps(m, {0, 1, 0}, 1, 0, 0);
  MatrixCompoundXYZRotations(nullptr, 1, 2, 3);
}

// A rotation about a slanted axis is the right-handed turn by minus the
// angle: by 120 degrees about (1, 1, 1), x goes to z, z to y and y to x;
// half a turn about (0, 1, 1) swaps y and z and reverses x; no turn leaves
// every point where it was.
TEST(MatrixTest, RotationsAboutASlantedAxis) {
  struct Case {
    const char* Name;
    double Angle, AxisX, AxisY, AxisZ;
    sPoint In;
    double X, Y, Z;
  };
  const Case cases[] = {
      {"third turn, x", 2 * pi / 3, 1, 1, 1, {1, 0, 0}, 0, 0, 1},
      {"third turn, y", 2 * pi / 3, 1, 1, 1, {0, 1, 0}, 1, 0, 0},
      {"third turn, z", 2 * pi / 3, 1, 1, 1, {0, 0, 1}, 0, 1, 0},
      {"third turn, long axis", 2 * pi / 3, 3, 3, 3, {0, 0, 2}, 0, 2, 0},
      {"half turn, x", pi, 0, 1, 1, {1, 0, 0}, -1, 0, 0},
      {"half turn, y", pi, 0, 1, 1, {0, 1, 0}, 0, 0, 1},
      {"half turn, z", pi, 0, 1, 1, {0, 0, 1}, 0, 1, 0},
      {"no turn", 0, 0, 1, 1, {1, 2, 3}, 1, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    sMatrix m;
    MatrixInit(&m);
    MatrixRotateRad(&m, c.Angle, c.AxisX, c.AxisY, c.AxisZ);
    ExpectMaps(m, c.In, c.X, c.Y, c.Z);
  }
}

TEST(MatrixTest, AxisLoadersAndMultiply) {
  sMatrix a, b, c;
  MatrixInit(&a);
  MatrixInit(&b);
  MatrixInit(&c);
  MatrixTranslate(&a, 1, 2, 3);
  MatrixZAxisRotation(&a, pi / 2);  // rows 0-2 replaced, translation with them
  ExpectMaps(a, {1, 0, 0}, 0, 1, 0);
  MatrixXAxisRotation(&b, pi / 2);
  ExpectMaps(b, {0, 1, 0}, 0, 0, 1);
  MatrixYAxisRotation(&b, pi / 2);
  ExpectMaps(b, {0, 0, 1}, 1, 0, 0);

  MatrixInit(&a);
  MatrixTranslate(&a, 5, 0, 0);
  MatrixInit(&b);
  MatrixScale(&b, 2, 3, 4);
  MatrixTranslate(&b, 1, 1, 1);
  MatrixMultiply(&c, &a, &b);
  // b applies first: (1, 1, 1) moves to (2, 2, 2) and scales to (4, 6, 8), then a adds 5 to x.
  ExpectMaps(c, {1, 1, 1}, 9, 6, 8);
  MatrixMultiply(nullptr, &a, &b);
  MatrixXAxisRotation(nullptr, 1);

  const double values[16] = {0, 1, 0, 7, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  MatrixLoad(&c, values);
  // Row 0 gives x = y + 7 and row 1 gives y = x, hence 2 + 7 = 9 and 1.
  ExpectMaps(c, {1, 2, 3}, 9, 1, 3);
  MatrixLoadRC(&c, 2, 3, -3);
  // Row 2, column 3 is the translation of z: 3 - 3 = 0.
  ExpectMaps(c, {1, 2, 3}, 9, 1, 0);
  MatrixLoadIdentity(&c);
  ExpectMaps(c, {1, 2, 3}, 1, 2, 3);
  MatrixFinish(&c);
}

// Row 3 never maps a point, but it is carried: translate and scale transform
// it like the other rows, the general rotation turns its first three entries,
// the axis loaders and the product leave it alone.
TEST(MatrixTest, RowThreeIsCarriedButNeverMapsPoints) {
  const double rowThree[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 4};
  auto row3 = [](const sMatrix& m) {
    const double* e = m.Levels[m.Level];
    return std::vector<double>{e[12], e[13], e[14], e[15]};
  };
  sMatrix m;
  MatrixInit(&m);
  MatrixLoad(&m, rowThree);
  ExpectMaps(m, {1, 1, 1}, 1, 1, 1);
  MatrixTranslate(&m, 1, 1, 1);  // 4 + 1 + 2 + 3
  EXPECT_EQ(row3(m), (std::vector<double>{1, 2, 3, 10}));
  MatrixScale(&m, 2, 3, 4);
  EXPECT_EQ(row3(m), (std::vector<double>{2, 6, 12, 10}));
  MatrixZAxisRotation(&m, 0.3);
  MatrixXAxisRotation(&m, 0.3);
  MatrixYAxisRotation(&m, 0.3);
  EXPECT_EQ(row3(m), (std::vector<double>{2, 6, 12, 10}));

  // (2, 6, 12) times the rotation by -pi/2 about z: (-6, 2, 12).
  MatrixLoad(&m, rowThree);
  MatrixScale(&m, 2, 3, 4);
  MatrixRotateRad(&m, pi / 2, 0, 0, 1);
  const std::vector<double> rotated = row3(m);
  EXPECT_NEAR(rotated[0], -6, 1e-12);
  EXPECT_NEAR(rotated[1], 2, 1e-12);
  EXPECT_NEAR(rotated[2], 12, 1e-12);
  EXPECT_EQ(rotated[3], 4);

  sMatrix a, b, c;
  MatrixInit(&a);
  MatrixInit(&b);
  MatrixInit(&c);
  MatrixLoad(&c, rowThree);
  MatrixTranslate(&a, 0, 3, 0);
  MatrixScale(&b, 2, 2, 2);
  MatrixMultiply(&c, &a, &b);
  // The product leaves the destination's own row 3, loaded above, rather than taking 0, 0, 0, 1
  // from a and b.
  EXPECT_EQ(row3(c), (std::vector<double>{1, 2, 3, 4}));
  ExpectMaps(c, {1, 1, 1}, 2, 5, 2);
}

TEST(MatrixTest, StackHoldsThirtyTwoLevels) {
  sMatrix m;
  MatrixInit(&m);
  EXPECT_EQ(MatrixPop(&m), 1);
  EXPECT_EQ(m.Level, 0);
  MatrixTranslate(&m, 1, 0, 0);
  // A push copies the current level, so level i ends up moving x by i + 1, and level 31 by 32.
  for (int32_t i = 1; i <= 31; ++i) {
    ASSERT_EQ(MatrixPush(&m), 0) << i;
    MatrixTranslate(&m, 1, 0, 0);
  }
  // The refused push must leave Level at 31, as the refused pop above left it at 0.
  EXPECT_EQ(MatrixPush(&m), 1);
  EXPECT_EQ(m.Level, 31);
  ExpectMaps(m, {0, 0, 0}, 32, 0, 0);
  EXPECT_EQ(MatrixPop(&m), 0);
  ExpectMaps(m, {0, 0, 0}, 31, 0, 0);  // as that level was left
}

TEST(MatrixTest, TransformAngle) {
  sMatrix m;
  MatrixInit(&m);
  MatrixTranslate(&m, 100, -20, 3);
  const sPoint base{1, 1, 0};
  double angle = 0.3;
  EXPECT_NEAR(MatrixTransformAngle(&m, &base, &angle), 0.3, 1e-12);
  EXPECT_NEAR(angle, 0.3, 1e-12);
  MatrixInit(&m);
  MatrixXYRotateAboutRad(&m, pi / 2, 4, 4, 0);
  angle = 3.0;
  // 3.0 + pi / 2 is about 4.571, beyond pi, so a full turn is taken off, giving about -1.712.
  EXPECT_NEAR(MatrixTransformAngle(&m, &base, &angle), 3.0 + pi / 2 - 2 * pi, 1e-12);
}

}  // namespace
