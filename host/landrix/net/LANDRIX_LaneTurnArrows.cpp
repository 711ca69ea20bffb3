// A junction's lane turn arrows as block references of model space.
#include "host/landrix/net/LANDRIX_LaneTurnArrows.h"

#include <algorithm>
#include <cmath>

#include "CADAlignmentControl.h"
#include "CorvaldCadEntity.h"
#include "host/krx/KRX_Blocks.h"
#include "host/krx/KRX_ObjectOps.h"
#include "host/landrix/net/LANDRIX_Maintain.h"
#include "host/landrix/net/LANDRIX_SignBlocks.h"
#include "kovex/display.h"
#include "kovex/kvdbents.h"
#include "kovex/kvdbsymtb.h"
#include "platform/text.h"

namespace {

// The sub-folder of the block files of arrows.
constexpr char16_t kArrowSubFolder[] = u"blocks";

KvDbObjectId BlockNamed(KvDbDatabase* database, const std::u16string& name) {
  KvDbObjectId id;
  if (!database || name.empty()) return id;
  PassObject<KvDbBlockTable> table(database->blockTableId(), Kv::kForRead);
  if (!table || table->getAt(name, id) != Kv::eOk) return KvDbObjectId{};
  return id;
}

// Folders compared the way the file system names them: separators alike,
// no separator at the end, letter case aside.
std::u16string FolderKey(std::u16string folder) {
  std::replace(folder.begin(), folder.end(), u'\\', u'/');
  while (folder.size() > 1 && folder.back() == u'/') folder.pop_back();
  return platform::AsciiLower(folder);
}

// Brings the reference to the arrow's size, turn and place, and notes that
// the move is the system's own.
void PlaceArrow(KvDbBlockReference* reference, const CADAlignmentControl& data, double blockWidth,
                double blockHeight) {
  double scaleX = 1, scaleY = 1;
  TurnArrowScale(data.LaneTurnArrowWidth, data.LaneTurnArrowLength, blockWidth, blockHeight, &scaleX, &scaleY);
  reference->setScaleFactors(KvGeVector3d{scaleX, scaleY, 1});
  reference->setRotation(data.LaneTurnArrowRotation);
  reference->setPosition(KvGePoint3d{data.LaneTurnArrowLocation[0], data.LaneTurnArrowLocation[1],
                                     data.LaneTurnArrowLocation[2]});
}

// A new arrow: rule 200's layer, the block from the drawing or its file,
// placed, appended to model space, linked with bits 0x2 and Moved, and the
// junction told of its edits. False when any of it is missing.
bool CreateTurnArrowBlockInDrawing(CADAlignmentControl* data, CorvaldCadEntity* entity, ControlEntity* link,
                                   KvDbDatabase* database, const KvDbObjectId& owningEntityId) {
  const std::u16string name = data->Name ? data->Name : u"";
  if (name.empty()) return false;
  KvDbObjectId owningLayer;
  {
    PassObject<KvDbEntity> owner(owningEntityId, Kv::kForRead);
    if (!owner) return false;
    owningLayer = owner->layerId();
  }
  KvDbObjectId layerId;
  std::u16string layerName;
  if (GetNewControlledEntityLayer(entity, database, owningLayer, kLayerRule3dSigns, &layerId, &layerName) != 1)
    return false;
  const std::u16string folder = TrustedBlockFolder(data->Folder, kArrowSubFolder);
  CADObjectIdentifier block{};
  if (ValidateBlockCADID(entity->HostData.DrawingSettings, folder.empty() ? nullptr : folder.c_str(),
                         kArrowSubFolder, nullptr, name.c_str(), nullptr, nullptr, &block, nullptr) != 1)
    return false;
  const KvDbObjectId blockId = BlockNamed(database, name);
  if (blockId.isNull()) return false;
  KvGePoint2d low, high;
  if (!BlockDefinitionExtents(blockId, &low, &high)) low = high = KvGePoint2d{};
  auto* reference = new KvDbBlockReference(KvGePoint3d{}, blockId);
  reference->setDatabaseDefaults(database);
  reference->setLayer(layerId);
  PlaceArrow(reference, *data, high.x - low.x, high.y - low.y);
  // Edits of the arrow reach the junction.
  reference->addPersistentReactor(owningEntityId);
  const KvDbObjectId id = AppendToModelSpaceAndClose(database, reference);
  if (id.isNull()) return false;
  if (UpdateControlEntity(data, entity, &link, id, true) != 1 || !link) return false;
  link->Flags |= kControlLinkByBlockHandler;
  link->Moved = 1;
  return true;
}

}  // namespace

std::u16string BlockNameOf(const KvDbObjectId& blockId) {
  PassObject<KvDbBlockTableRecord> block(blockId, Kv::kForRead);
  return block ? block->getName() : std::u16string();
}

bool BlockDefinitionExtents(const KvDbObjectId& blockId, KvGePoint2d* low, KvGePoint2d* high) {
  PassObject<KvDbBlockTableRecord> block(blockId, Kv::kForRead);
  if (!block) return false;
  bool any = false;
  for (const KvDbObjectId& id : block->entityIds()) {
    KvGePoint2d a, b;
    if (!kovex::EntityExtents(id, &a, &b)) continue;
    if (!any) {
      *low = a;
      *high = b;
      any = true;
      continue;
    }
    low->x = std::min(low->x, a.x);
    low->y = std::min(low->y, a.y);
    high->x = std::max(high->x, b.x);
    high->y = std::max(high->y, b.y);
  }
  return any;
}

std::u16string TrustedBlockFolder(const char16_t* folder, const char16_t* subFolder) {
  if (!folder || !folder[0]) return {};
  const std::u16string wanted = FolderKey(folder);
  for (const std::u16string& visited : BlockFileFolders(nullptr, subFolder))
    if (FolderKey(visited) == wanted) return folder;
  return {};
}

// The turn compares within the pass's allowable angle, which the arrow
// check holds itself.
int32_t HandleMaintainedLaneTurnArrow(CADAlignmentControl* data, KovexMaintainedEntityData* pass,
                                      double allowableError, double, CorvaldCadEntity* entity, ControlEntity* link,
                                      KvDbDatabase* database, const KvDbObjectId& owningEntityId,
                                      const KvDbObjectId& controlledObjectId) {
  if (!data || data->ContainerId != kLaneArrowContainerId || !entity || !database) return -1;
  const std::u16string name = data->Name ? data->Name : u"";
  bool done = false;
  if (link && !controlledObjectId.isNull()) {
    PassObject<KvDbBlockReference> reference(controlledObjectId, Kv::kForRead);
    if (reference) {
      if (BlockNameOf(reference->blockTableRecord()) != name) {
        // Another arrow: the old reference goes and a new one is made.
        if (!reference->isErased() && reference.Upgrade()) reference->erase();
      } else {
        KvGePoint2d low, high;
        if (!BlockDefinitionExtents(reference->blockTableRecord(), &low, &high)) low = high = KvGePoint2d{};
        const KvGeVector3d scale = reference->scaleFactors();
        const ArrowReference drawn{reference->position(), reference->rotation(), scale.x, scale.y, high.x - low.x,
                                   high.y - low.y};
        const KvGePoint3d position{data->LaneTurnArrowLocation[0], data->LaneTurnArrowLocation[1],
                                   data->LaneTurnArrowLocation[2]};
        if (TurnArrowBlockInDrawingNeedUpdating(drawn, position, data->LaneTurnArrowRotation,
                                                data->LaneTurnArrowWidth, data->LaneTurnArrowLength,
                                                allowableError) &&
            reference.Upgrade()) {
          PlaceArrow(reference.get(), *data, drawn.BlockWidth, drawn.BlockHeight);
          // The junction hears of the move; the mark tells it the move is
          // the system's own.
          link->Moved = 1;
        }
        UpdateControlEntity(data, entity, &link, controlledObjectId, true);
        done = true;
      }
    }
  }
  if (!done) done = CreateTurnArrowBlockInDrawing(data, entity, link, database, owningEntityId);
  AddMaintainSteps(pass, 1);
  return done ? 1 : -1;
}
