#pragma once
// Rotation transforms of 3D block references: 4 x 4 matrices, row-major,
// the translation in the last column. The combined forms multiply the axis
// rotations in a fixed order (the first named factor leftmost) and then put
// the translation in; the apply forms set a reference's placement from such
// a matrix and keep the reference's own scale factors, a mirrored -1
// included.
#include "kovex/kvdbents.h"
#include "kovex/kvge.h"

void RotationXAxisTransform(KvGeMatrix3d& matrix, double angle);
void RotationYAxisTransform(KvGeMatrix3d& matrix, double angle);
void RotationZAxisTransform(KvGeMatrix3d& matrix, double angle);
void AddTranslationToTransform(KvGeMatrix3d& matrix, const KvGePoint3d& position);

// Z · Y, then the translation.
void YRotationZRotationAndTranslationTransform(KvGeMatrix3d& matrix, double y, double z, const KvGePoint3d& position);
// Z · X · Y, then the translation.
void XRotationYRotationZRotationAndTranslationTransform(KvGeMatrix3d& matrix, double x, double y, double z,
                                                        const KvGePoint3d& position);
// Z · Y · X, then the translation.
void XRotationYRotationZRotationAndTranslationTransformXYZ(KvGeMatrix3d& matrix, double x, double y, double z,
                                                           const KvGePoint3d& position);

// The host's block references are placed by a position and a rotation in
// their plane: the matrix gives the position (its translation) and the
// rotation (the direction its x axis takes in plan).
void ApplyBlockTransformYRotationZRotationAndTranslation(KvDbBlockReference* reference, double y, double z,
                                                         const KvGePoint3d& position);
void ApplyBlockTransformXRotationYRotationZRotationAndTranslation(KvDbBlockReference* reference, double x, double y,
                                                                  double z, const KvGePoint3d& position);
void ApplyBlockTransformXRotationYRotationZRotationAndTranslationXYZ(KvDbBlockReference* reference, double x,
                                                                     double y, double z, const KvGePoint3d& position);
void ApplyBlockTransformXRotation(KvDbBlockReference* reference, double x);
