// Product assemblies found in the drawing or loaded from their files.
#include "host/landrix/net/LANDRIX_Assemblies.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "Slots.h"
#include "host/krx/KRX_Blocks.h"
#include "host/krx/KRX_ObjectOps.h"
#include "host/landrix/net/LANDRIX_HostAccess.h"
#include "host/landrix/net/LANDRIX_Maintain.h"
#include "kovex/display.h"
#include "kovex/kvdbents.h"
#include "landrix/corridor.h"
#include "platform/text.h"

namespace {

constexpr char kUnitAssemblyLoad[] = "HOST\\LANDRIX\\net\\AssemblyLoad";
constexpr int32_t kRightHandDriving = 2;
// Other assemblies this far from the origin are where new ones go above.
constexpr double kPlacedAssemblies = 10.0;
// The gap a new assembly keeps: a tenth of its size.
constexpr double kGapFactor = 1.1;

struct Placed {
  bool Others = false;
  double LargestCentreX = -HUGE_VAL, LargestTopY = -HUGE_VAL;
};

// Appends the entity to model space; its id (null when it was not added:
// the entity is then deleted).
KvDbObjectId AppendToModel(KvDbDatabase* database, std::unique_ptr<KvDbEntity> entity) {
  // Model space may already be held for write by a transaction of the
  // maintain pass (a corridor made earlier in the pass appended to it): it
  // is used as it is held then.
  PassObject<KvDbBlockTableRecord> model(database->modelSpaceId(), Kv::kForWrite);
  if (!model || !model.Upgrade()) return {};
  KvDbObjectId id;
  if (model->appendKvDbEntity(id, entity.get()) != Kv::eOk) return {};
  entity.release()->close();
  return id;
}

// Explodes the reference into model space and erases it; whether that went.
bool ExplodeAndErase(KvDbDatabase* database, const KvDbObjectId& referenceId) {
  std::vector<KvDbEntity*> parts;
  bool exploded = false;
  {
    PassObject<KvDbBlockReference> reference(referenceId, Kv::kForWrite);
    if (!reference || !reference.Upgrade()) return false;
    exploded = reference->explode(parts) == Kv::eOk;
    reference->erase();
  }
  for (KvDbEntity* part : parts) AppendToModel(database, std::unique_ptr<KvDbEntity>(part));
  return exploded;
}

}  // namespace

std::u16string AssemblyFileSuffix(int32_t drivingConvention, bool useMetricAssemblies) {
  return std::u16string(drivingConvention == kRightHandDriving ? u"-RHD" : u"-LHD") +
         (useMetricAssemblies ? u"-Metric" : u"-Imperial");
}

int32_t ValidateAssemblyIsInDrawing(DrawingSettings* settings, bool useMetricAssemblies, int32_t drivingConvention,
                                    const std::u16string& blockName, const std::u16string& assemblyName,
                                    const std::u16string& layerName, const double* minimumX,
                                    KvDbObjectId* assemblyId, std::u16string* actualAssemblyName) {
  if (assemblyId) *assemblyId = KvDbObjectId{};
  if (!actualAssemblyName) return -1;
  actualAssemblyName->clear();
  KvDbDatabase* database = DatabaseOfSettings(settings);
  if (!database || blockName.empty() || assemblyName.empty()) return -1;

  // The assembly of that name, the last first; where the others lie.
  Placed placed;
  size_t before = 0;
  {
    RoadDesignOperation operation(kUnitAssemblyLoad);
    try {
      const auto ids = landrix::AssembliesOf(database);
      before = ids.size();
      const std::u16string wanted = platform::AsciiLower(assemblyName);
      for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        const auto* assembly = OpenRoadDesignObject<landrix::LndcAssembly>(operation, *it);
        if (!assembly) continue;
        if (platform::AsciiLower(assembly->name()) == wanted) {
          if (assemblyId) *assemblyId = *it;
          *actualAssemblyName = assembly->name();
          operation.Commit();
          return 1;
        }
        placed.Others = true;
        placed.LargestCentreX = std::max(placed.LargestCentreX, assembly->position().x + assembly->width() / 2);
        placed.LargestTopY = std::max(placed.LargestTopY, assembly->position().y + assembly->height());
      }
      operation.Commit();
    } catch (const landrix::Exception& ex) {
      return operation.Fail(__LINE__, ex);
    }
  }

  // Loaded from its file.
  DisableLandrixEventViewer(landrix::GetLandrixDocument(database));
  const std::u16string suffix = AssemblyFileSuffix(drivingConvention, useMetricAssemblies);
  CADObjectIdentifier block{};
  if (ValidateBlockCADID(settings, nullptr, kAssemblyFolder, suffix.c_str(), blockName.c_str(), nullptr,
                         kAssemblyFileExtension, &block, nullptr) != 1)
    return -1;
  auto reference = std::make_unique<KvDbBlockReference>(KvGePoint3d{}, KvDbObjectIdFromCADObjectId(&block));
  reference->setDatabaseDefaults(database);
  if (!layerName.empty()) reference->setLayer(layerName);
  const KvDbObjectId referenceId = AppendToModel(database, std::move(reference));
  if (referenceId.isNull()) return -1;
  KvGePoint2d low, high;
  if (!kovex::EntityExtents(referenceId, &low, &high)) low = high = KvGePoint2d{};
  const double width = high.x - low.x, height = high.y - low.y;
  const KvGePoint3d bottom{(low.x + high.x) / 2, low.y, 0};
  KvGeVector3d offset;
  if (placed.Others && std::fabs(placed.LargestCentreX) > kPlacedAssemblies &&
      std::fabs(placed.LargestTopY) > kPlacedAssemblies) {
    offset = {bottom.x + placed.LargestCentreX, bottom.y + placed.LargestTopY + kGapFactor * height, 0};
  } else {
    // Beside what the drawing holds now, the frame just placed at the origin
    // included: the stored extents are those of the last regeneration, and
    // those of a drawing never regenerated are empty (-1e20).
    database->updateExt();
    KvGePoint3d extents = database->extmax();
    if (extents.x < database->extmin().x) extents = {};  // it draws nothing: the origin
    offset = {extents.x + bottom.x + kGapFactor * width / 2, extents.y + bottom.y, 0};
  }
  if (minimumX && offset.x < *minimumX) offset.x = *minimumX;
  if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) offset = {};
  ExplodeAndErase(database, referenceId);

  // The assembly the explosion added: renamed, on the layer, moved clear.
  RoadDesignOperation operation(kUnitAssemblyLoad);
  try {
    const auto ids = landrix::AssembliesOf(database);
    if (ids.size() <= before) return -1;
    auto* assembly = OpenRoadDesignObject<landrix::LndcAssembly>(operation, ids.back(), Kv::kForWrite);
    if (!assembly || assembly->setName(assemblyName) != Kv::eOk) return -1;
    if (!layerName.empty()) assembly->setLayer(layerName);
    assembly->transformBy(KvGeMatrix3d::translation(offset));
    operation.Commit();
    if (assemblyId) *assemblyId = ids.back();
    *actualAssemblyName = assemblyName;
    return 1;
  } catch (const landrix::Exception& ex) {
    return operation.Fail(__LINE__, ex);
  }
}
