#pragma once
// Making sure a product assembly is in the road-design drawing: the one of
// that name when it is there, else loaded from the product's assembly files.
#include <cstdint>
#include <string>

#include "kovex/kvdb.h"

struct DrawingSettings;

// The sub-folder of the assembly files, and their extension.
inline constexpr char16_t kAssemblyFolder[] = u"assemblies";
inline constexpr char16_t kAssemblyFileExtension[] = u".sab";

// The suffix of an assembly file: "-RHD" for driving convention 2, "-LHD"
// otherwise, then "-Metric" or "-Imperial".
std::u16string AssemblyFileSuffix(int32_t drivingConvention, bool useMetricAssemblies);

// The assembly of the drawing named `assemblyName` (any letter case) is the
// answer, kept where and on the layer it is. Otherwise the block
// `blockName` with the suffix (then plainly) is found or loaded from the
// assembly folder, a reference of it is inserted and exploded, which adds
// the assembly; the new assembly is renamed `assemblyName`, put on the
// layer (when the drawing has it) and moved clear of the drawing: beside
// its extents, or above the other assemblies when they lie beyond 10 units
// of the origin, and at least to `minimumX` when one is given. 1 with its
// id and name, -1 (and an empty name) when it is not there and cannot be
// loaded.
int32_t ValidateAssemblyIsInDrawing(DrawingSettings* settings, bool useMetricAssemblies, int32_t drivingConvention,
                                    const std::u16string& blockName, const std::u16string& assemblyName,
                                    const std::u16string& layerName, const double* minimumX,
                                    KvDbObjectId* assemblyId, std::u16string* actualAssemblyName);
