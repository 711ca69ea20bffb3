/*
 * Builds placement matrices out of axis rotations and a position and sets them on block
 * references. Each axis function overwrites the whole matrix, so the translation has to go in
 * last: a rotation written after it would wipe it. The apply functions build their matrix in a
 * local and hand it to SetPlacement, the one place here that touches a reference. Angles are in
 * radians, as std::cos and std::sin take them.
 */
#include "host/krx/KRX_BlockTransforms.h"

#include <cmath>

namespace {

// The axis functions write only four entries and rely on this matrix for the ones and zeros of the
// rest.
KvGeMatrix3d Identity() { return KvGeMatrix3d{}; }

void SetPlacement(KvDbBlockReference* reference, const KvGeMatrix3d& matrix) {
  if (!reference) return;
  // The whole transform places the reference, turned out of the plan as well
  // as in it; the reference's scale factors stay as they were, whatever the
  // matrix holds.
  const KvGeVector3d scale = reference->scaleFactors();
  // A refused transform ends here with the scale factors not written, and callers are not told.
  if (reference->setBlockTransform(matrix) != Kv::eOk) return;
  reference->setScaleFactors(scale);
}

}  // namespace

void RotationXAxisTransform(KvGeMatrix3d& matrix, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  matrix = Identity();
  matrix.entry[1][1] = c;
  matrix.entry[1][2] = -s;
  matrix.entry[2][1] = s;
  matrix.entry[2][2] = c;
}

// The minus sign sits in the lower row, the reverse of the X and Z forms: at a quarter turn z goes
// to +x and x to -z.
void RotationYAxisTransform(KvGeMatrix3d& matrix, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  matrix = Identity();
  matrix.entry[0][0] = c;
  matrix.entry[0][2] = s;
  matrix.entry[2][0] = -s;
  matrix.entry[2][2] = c;
}

void RotationZAxisTransform(KvGeMatrix3d& matrix, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  matrix = Identity();
  matrix.entry[0][0] = c;
  matrix.entry[0][1] = -s;
  matrix.entry[1][0] = s;
  matrix.entry[1][1] = c;
}

// Replaces the translation rather than adding to it, so repeated calls do not accumulate.
void AddTranslationToTransform(KvGeMatrix3d& matrix, const KvGePoint3d& position) {
  matrix.entry[0][3] = position.x;
  matrix.entry[1][3] = position.y;
  matrix.entry[2][3] = position.z;
}

void YRotationZRotationAndTranslationTransform(KvGeMatrix3d& matrix, double y, double z, const KvGePoint3d& position) {
  KvGeMatrix3d ry, rz;
  RotationYAxisTransform(ry, y);
  RotationZAxisTransform(rz, z);
  matrix = rz * ry;
  AddTranslationToTransform(matrix, position);
}

void XRotationYRotationZRotationAndTranslationTransform(KvGeMatrix3d& matrix, double x, double y, double z,
                                                        const KvGePoint3d& position) {
  KvGeMatrix3d rx, ry, rz;
  RotationXAxisTransform(rx, x);
  RotationYAxisTransform(ry, y);
  RotationZAxisTransform(rz, z);
  // The rightmost factor acts first: Y, then X, then Z. With x and y a quarter turn and z 0, the x
  // axis goes to -z and then to +y; the XYZ form leaves it at -z.
  matrix = rz * rx * ry;
  AddTranslationToTransform(matrix, position);
}

void XRotationYRotationZRotationAndTranslationTransformXYZ(KvGeMatrix3d& matrix, double x, double y, double z,
                                                           const KvGePoint3d& position) {
  KvGeMatrix3d rx, ry, rz;
  RotationXAxisTransform(rx, x);
  RotationYAxisTransform(ry, y);
  RotationZAxisTransform(rz, z);
  matrix = rz * ry * rx;
  AddTranslationToTransform(matrix, position);
}

void ApplyBlockTransformYRotationZRotationAndTranslation(KvDbBlockReference* reference, double y, double z,
                                                         const KvGePoint3d& position) {
  KvGeMatrix3d m;
  YRotationZRotationAndTranslationTransform(m, y, z, position);
  SetPlacement(reference, m);
}

void ApplyBlockTransformXRotationYRotationZRotationAndTranslation(KvDbBlockReference* reference, double x, double y,
                                                                  double z, const KvGePoint3d& position) {
  KvGeMatrix3d m;
  XRotationYRotationZRotationAndTranslationTransform(m, x, y, z, position);
  SetPlacement(reference, m);
}

void ApplyBlockTransformXRotationYRotationZRotationAndTranslationXYZ(KvDbBlockReference* reference, double x,
                                                                     double y, double z, const KvGePoint3d& position) {
  KvGeMatrix3d m;
  XRotationYRotationZRotationAndTranslationTransformXYZ(m, x, y, z, position);
  SetPlacement(reference, m);
}

void ApplyBlockTransformXRotation(KvDbBlockReference* reference, double x) {
  KvGeMatrix3d m;
  // The translation column stays zero here, so the reference's earlier position is not carried
  // into the matrix.
  RotationXAxisTransform(m, x);
  SetPlacement(reference, m);
}
