// The rotation matrices of 3D block references, entry by entry, and their
// combinations on quarter turns worked by hand: (1, 0, 0) turned a quarter
// about y goes to (0, 0, -1), about x then to (0, 1, 0), about z then to
// (-1, 0, 0), so Z.X.Y sends it to (-1, 0, 0) while Z.Y.X and Z.Y send it
// to (0, 0, -1); each is then moved by the translation.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "host/krx/KRX_BlockTransforms.h"

namespace {
namespace host_block_rotation_values_test {

namespace {

constexpr double kPi = std::numbers::pi;

void ExpectRows(const KvGeMatrix3d& m, const double (&want)[4][4], const char* name) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(m.entry[r][c], want[r][c], 1e-15) << name << " [" << r << "][" << c << "]";
}

TEST(BlockRotationValues, EachAxisMatrixHasItsEntries) {
  const double a = 0.4, c = std::cos(a), s = std::sin(a);
  KvGeMatrix3d m;
  RotationXAxisTransform(m, a);
  ExpectRows(m, {{1, 0, 0, 0}, {0, c, -s, 0}, {0, s, c, 0}, {0, 0, 0, 1}}, "x");
  RotationYAxisTransform(m, a);
  ExpectRows(m, {{c, 0, s, 0}, {0, 1, 0, 0}, {-s, 0, c, 0}, {0, 0, 0, 1}}, "y");
  RotationZAxisTransform(m, a);
  ExpectRows(m, {{c, -s, 0, 0}, {s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, "z");
  AddTranslationToTransform(m, {7, -8, 9});
  ExpectRows(m, {{c, -s, 0, 7}, {s, c, 0, -8}, {0, 0, 1, 9}, {0, 0, 0, 1}}, "z moved");
}

TEST(BlockRotationValues, QuarterTurnsInEachOrder) {
  const double q = kPi / 2;
  const KvGePoint3d at{5, -2, 1};
  KvGeMatrix3d zxy, zyx, zy;
  XRotationYRotationZRotationAndTranslationTransform(zxy, q, q, q, at);
  XRotationYRotationZRotationAndTranslationTransformXYZ(zyx, q, q, q, at);
  YRotationZRotationAndTranslationTransform(zy, q, q, at);
  const struct {
    const char* Name;
    const KvGeMatrix3d* Matrix;
    double x, y, z;
  } cases[] = {
      {"Z.X.Y", &zxy, 5 - 1, -2, 1},
      {"Z.Y.X", &zyx, 5, -2, 1 - 1},
      {"Z.Y", &zy, 5, -2, 1 - 1},
  };
  for (const auto& c : cases) {
    const KvGeMatrix3d& m = *c.Matrix;
    // The image of (1, 0, 0): the first column plus the translation.
    EXPECT_NEAR(m.entry[0][0] + m.entry[0][3], c.x, 1e-12) << c.Name;
    EXPECT_NEAR(m.entry[1][0] + m.entry[1][3], c.y, 1e-12) << c.Name;
    EXPECT_NEAR(m.entry[2][0] + m.entry[2][3], c.z, 1e-12) << c.Name;
  }
}

// A reference placed by one of the matrices stands where the whole matrix
// puts it, turned out of the plan too, with its own scale factors kept.
// Images worked by hand: a quarter turn about x sends the block's y axis up
// (0, 0, 1) and its z axis to (0, -1, 0); Z.X.Y on quarter turns sends y to
// (0, 0, 1) and z to (0, 1, 0); Z.Y.X sends y to (0, 1, 0) and x to
// (0, 0, -1); each image is scaled by the reference's factor on that axis.
TEST(BlockRotationValues, AReferenceTakesTheWholeMatrix) {
  const struct {
    const char* Name;
    void (*Apply)(KvDbBlockReference*);
    KvGeVector3d Scale;
    KvGePoint3d Origin, X, Y, Z;  // images of the block's origin and unit axes
    KvGeVector3d Normal;
  } cases[] = {
      {"x quarter", [](KvDbBlockReference* r) { ApplyBlockTransformXRotation(r, kPi / 2); }, {2, 3, 4},
       {0, 0, 0}, {2, 0, 0}, {0, 0, 3}, {0, -4, 0}, {0, -1, 0}},
      {"Z.X.Y quarters",
       [](KvDbBlockReference* r) {
         ApplyBlockTransformXRotationYRotationZRotationAndTranslation(r, kPi / 2, kPi / 2, kPi / 2, {5, -2, 1});
       },
       {1, 1, 1}, {5, -2, 1}, {4, -2, 1}, {5, -2, 2}, {5, -1, 1}, {0, 1, 0}},
      {"Z.Y.X quarters",
       [](KvDbBlockReference* r) {
         ApplyBlockTransformXRotationYRotationZRotationAndTranslationXYZ(r, kPi / 2, kPi / 2, kPi / 2, {5, -2, 1});
       },
       {1, 1, 1}, {5, -2, 1}, {5, -2, 0}, {5, -1, 1}, {6, -2, 1}, {1, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    KvDbBlockReference reference;
    reference.setScaleFactors(c.Scale);
    c.Apply(&reference);
    EXPECT_EQ(reference.scaleFactors().x, c.Scale.x);
    EXPECT_EQ(reference.scaleFactors().y, c.Scale.y);
    EXPECT_EQ(reference.scaleFactors().z, c.Scale.z);
    EXPECT_NEAR(reference.normal().x, c.Normal.x, 1e-12);
    EXPECT_NEAR(reference.normal().y, c.Normal.y, 1e-12);
    EXPECT_NEAR(reference.normal().z, c.Normal.z, 1e-12);
    const KvGeMatrix3d placed = reference.blockTransform();
    const struct {
      KvGePoint3d From, To;
    } images[] = {{{0, 0, 0}, c.Origin}, {{1, 0, 0}, c.X}, {{0, 1, 0}, c.Y}, {{0, 0, 1}, c.Z}};
    for (const auto& image : images) {
      const KvGePoint3d got = placed.apply(image.From);
      EXPECT_NEAR(got.x, image.To.x, 1e-12) << image.From.x << "," << image.From.y << "," << image.From.z;
      EXPECT_NEAR(got.y, image.To.y, 1e-12) << image.From.x << "," << image.From.y << "," << image.From.z;
      EXPECT_NEAR(got.z, image.To.z, 1e-12) << image.From.x << "," << image.From.y << "," << image.From.z;
    }
  }
}

}  // namespace

}  // namespace host_block_rotation_values_test
}  // namespace
