// A junction's signs in the drawing: per sign location an anonymous
// container block inserted at the location on the ground, holding the sign
// faces and the posts; kept in step by the maintain pass.
#include "host/landrix/net/LANDRIX_SignHandlers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "CADAlignmentControl.h"
#include "CorvaldCadEntity.h"
#include "Slots.h"
#include "host/krx/KRX_Blocks.h"
#include "host/krx/KRX_ObjectOps.h"
#include "host/landrix/net/LANDRIX_HostAccess.h"
#include "host/landrix/net/LANDRIX_LaneTurnArrows.h"
#include "host/landrix/net/LANDRIX_Maintain.h"
#include "host/landrix/net/LANDRIX_SignBlocks.h"
#include "kovex/display.h"
#include "kovex/kvdbents.h"
#include "kovex/kvdbsymtb.h"
#include "platform/text.h"

namespace {

// The surface selector of the junction's own (design) surface.
constexpr int32_t kDesignSurface = 0;
// SubPartKind of a sign on its posts, drawn in 3D; any other is a 2D
// fly-out sign.
constexpr int32_t k3dSign = 10;
// The sub-folder and file extension of sign block files.
constexpr char16_t kSignSubFolder[] = u"signs";
constexpr char16_t kSignExtension[] = u".ssb";
constexpr char16_t kSecondaryBack[] = u"SignBackRectangle-2d";
constexpr int32_t kUpsideDownTriangle = 3;

// ---------------------------------------------------------------------------
// The sign description of a record under the names the handlers use, read
// from the positions the junction writes.

KvGePoint3d PointAt(const CADAlignmentControl& c, size_t at) {
  return {SignFieldDouble(c, at), SignFieldDouble(c, at + 8), SignFieldDouble(c, at + 16)};
}

// Container: the ground point whose level gives the container's height
// (the location's datum point), the position (the location), the height
// above the ground (the location's own z) and the turn of the container
// (the turn of the location's frame).
KvGePoint3d SignLocation(const CADAlignmentControl& c) { return PointAt(c, cad_sign::kAtDatum); }
KvGePoint2d SignPosition(const CADAlignmentControl& c) {
  return {SignFieldDouble(c, cad_sign::kAtLocation), SignFieldDouble(c, cad_sign::kAtLocation + 8)};
}
double MountOffset(const CADAlignmentControl& c) { return SignFieldDouble(c, cad_sign::kAtLocation + 16); }
double SignRotation(const CADAlignmentControl& c) { return SignFieldDouble(c, cad_sign::kAtBlockRotation); }

// Post: its height and colour; its foot in the container's frame (the
// post's place along the row); its radius.
double PostHeight(const CADAlignmentControl& c) { return SignFieldDouble(c, cad_sign::kAtPostHeight); }
int32_t PostColour(const CADAlignmentControl& c) { return SignFieldInt(c, cad_sign::kAtPostColour); }
KvGePoint3d PostBase(const CADAlignmentControl& c) { return PointAt(c, cad_sign::kAtPostRowOffset); }
double PostRadius(const CADAlignmentControl& c) { return SignFieldDouble(c, cad_sign::kAtPostRadius); }

// Face: its size; its centre, turn and level in the container's frame
// (the plate in the location's frame); its back shape and colour.
double SignHeight(const CADAlignmentControl& c) { return SignFieldDouble(c, cad_sign::kAtSignHeight); }
double SignWidth(const CADAlignmentControl& c) { return SignFieldDouble(c, cad_sign::kAtSignWidth); }
KvGePoint2d SignCentre(const CADAlignmentControl& c) {
  return {SignFieldDouble(c, cad_sign::kAtPlateInFrame), SignFieldDouble(c, cad_sign::kAtPlateInFrame + 8)};
}
double FaceRotation(const CADAlignmentControl& c) { return SignFieldDouble(c, cad_sign::kAtPlateDirection); }
double FaceLevel(const CADAlignmentControl& c) { return SignFieldDouble(c, cad_sign::kAtMountHeight); }
int32_t BackShape(const CADAlignmentControl& c) { return SignFieldInt(c, cad_sign::kAtShape); }
int32_t BackColour(const CADAlignmentControl& c) { return SignFieldInt(c, cad_sign::kAtSignColour); }

// ---------------------------------------------------------------------------

KvCmColor TrueColour(int32_t rgb) {
  return KvCmColor::fromRgb(static_cast<uint8_t>(rgb & 0xFF), static_cast<uint8_t>((rgb >> 8) & 0xFF),
                            static_cast<uint8_t>((rgb >> 16) & 0xFF));
}

bool Within(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

// An angle or distance as a whole number of the entity's length units
// (micrometres scaled), the form in which a face's turn is kept.
int32_t CodeOf(double value, const CorvaldCadEntity* entity) {
  const double code = value / CorvaldCadEntity::LengthScale(entity);
  if (!std::isfinite(code)) return 0;
  return static_cast<int32_t>(std::clamp(code, double{std::numeric_limits<int32_t>::min()},
                                         double{std::numeric_limits<int32_t>::max()}));
}

int32_t AngleCode(const CADAlignmentControl& c, const CorvaldCadEntity* entity) {
  const KvGePoint2d centre = SignCentre(c);
  return CodeOf(std::atan2(centre.y, centre.x), entity);
}

KvDbObjectId OwningLayer(const KvDbObjectId& owningEntityId) {
  PassObject<KvDbEntity> owner(owningEntityId, Kv::kForRead);
  return owner ? owner->layerId() : KvDbObjectId{};
}

bool LayerOf(CorvaldCadEntity* entity, KvDbDatabase* database, const KvDbObjectId& owningEntityId, int32_t rule,
             KvDbObjectId* layerId) {
  std::u16string name;
  return GetNewControlledEntityLayer(entity, database, OwningLayer(owningEntityId), rule, layerId, &name) == 1 &&
         !layerId->isNull();
}

bool Extents(KvDbEntity& entity, KvGePoint3d* low, KvGePoint3d* high) {
  return kovex::EntityGeomExtents(entity, low, high);
}

KvDbObjectId BlockOfIdentifier(CADObjectIdentifier* cad) { return KvDbObjectIdFromCADObjectId(cad); }

// The block definition of the container of a sign or post: the block of
// the reference linked under the container's key.
bool GetMaintainedSignContainerBlock(const CADAlignmentControl& data, CorvaldCadEntity* entity, int32_t subPartId,
                                     KvDbObjectId* containerBlockId) {
  KvDbObjectId referenceId;
  if (!FindControlEntity(entity, data.UserData, data.ContainerId, subPartId, 0, &referenceId) ||
      referenceId.isNull())
    return false;
  PassObject<KvDbBlockReference> reference(referenceId, Kv::kForRead);
  if (!reference || reference->isErased()) return false;
  *containerBlockId = reference->blockTableRecord();
  return !containerBlockId->isNull();
}

// Appends an entity to a block definition; it stays open (for write) for
// the caller. The null id, the entity deleted, when refused.
KvDbObjectId AppendToBlock(const KvDbObjectId& blockId, KvDbEntity* entity) {
  KvDbObjectId id;
  PassObject<KvDbBlockTableRecord> block(blockId, Kv::kForWrite);
  if (!block || block->appendKvDbEntity(id, entity) != Kv::eOk) {
    delete entity;
    return KvDbObjectId{};
  }
  return id;
}

// ---------------------------------------------------------------------------
// Placing faces

// A 3D sign: scaled evenly to the sign's height (or from millimetres when
// it has none), standing on the face level, its middle on the centre and
// turned to the face's turn.
void Update3DSignBlockLocationInContainerBlock(const CADAlignmentControl& data, const CorvaldCadEntity* entity,
                                               KvDbBlockReference* reference) {
  reference->setScaleFactors(KvGeVector3d{1, 1, 1});
  reference->setRotation(0);
  reference->setPosition(KvGePoint3d{});
  double s = CorvaldCadEntity::_1mm(entity);
  KvGePoint3d low, high;
  if (SignHeight(data) > 0 && Extents(*reference, &low, &high) && high.z - low.z != 0)
    s = SignHeight(data) / (high.z - low.z);
  if (!(s > 0) || !std::isfinite(s)) s = 1;
  reference->setScaleFactors(KvGeVector3d{s, s, s});
  if (!Extents(*reference, &low, &high)) low = high = KvGePoint3d{};
  const double c = (low.x + high.x) / 2;
  const double turn = FaceRotation(data);
  const KvGePoint2d centre = SignCentre(data);
  KvGePoint3d target{centre.x, centre.y, FaceLevel(data)};
  if (c != 0) {
    target.x -= c * std::cos(turn);
    target.y -= c * std::sin(turn);
  }
  target.z -= low.z;
  reference->setPosition(target);
  reference->setRotation(turn);
}

// A fly-out sign: stretched to the sign's width and height and centred on
// the centre, turned to the face's turn.
void UpdateFlyOutSignBlockLocationInContainerBlock(const CADAlignmentControl& data, KvDbBlockReference* reference) {
  const double turn = FaceRotation(data);
  reference->setRotation(0);
  KvGePoint3d low, high;
  if (!Extents(*reference, &low, &high) || high.x - low.x == 0 || high.y - low.y == 0) {
    reference->setRotation(turn);
    return;
  }
  const KvGeVector3d old = reference->scaleFactors();
  const double sx = std::fabs(SignWidth(data)) / (high.x - low.x) * old.x;
  const double sy = std::fabs(SignHeight(data)) / (high.y - low.y) * old.y;
  if (reference->setScaleFactors(KvGeVector3d{sx, sy, sy}) != Kv::eOk) {
    reference->setRotation(turn);
    return;
  }
  const KvGePoint2d centre = SignCentre(data);
  const KvGePoint3d at{centre.x, centre.y, 0};
  reference->setPosition(at);
  if (!Extents(*reference, &low, &high)) low = high = at;
  // The offset of the drawn middle from the position, turned with the face.
  const double ox = (low.x + high.x) / 2 - at.x, oy = (low.y + high.y) / 2 - at.y;
  const double rx = ox * std::cos(turn) - oy * std::sin(turn), ry = ox * std::sin(turn) + oy * std::cos(turn);
  reference->setRotation(turn);
  reference->setPosition(KvGePoint3d{at.x - rx, at.y - ry, 0});
}

// The size a fly-out face is drawn at (its scale factors times its block's
// extents) and where the middle of its block's box lands, whatever its turn
// and whatever the shape in the box.
bool FlyOutPlace(const KvDbBlockReference& reference, double* width, double* height, KvGePoint3d* middle) {
  KvGePoint2d low, high;
  if (!BlockDefinitionExtents(reference.blockTableRecord(), &low, &high)) return false;
  *width = std::fabs(reference.scaleFactors().x) * (high.x - low.x);
  *height = std::fabs(reference.scaleFactors().y) * (high.y - low.y);
  *middle = reference.blockTransform().apply(KvGePoint3d{(low.x + high.x) / 2, (low.y + high.y) / 2, 0});
  return true;
}

// Whether a face stands as its record asks.
bool FaceUpToDate(const CADAlignmentControl& data, const ControlEntity& link, KvDbBlockReference& reference,
                  int32_t angleCode, int32_t toleranceCode, double allowableError, double allowableAngle) {
  if (std::fabs(static_cast<double>(link.ObjectCRC) - angleCode) > toleranceCode) return false;
  if (!(std::fabs(AngleDifference(reference.rotation(), FaceRotation(data))) <= allowableAngle)) return false;
  if (data.SubPartKind == k3dSign) {
    KvGePoint3d low, high;
    return Extents(reference, &low, &high) &&
           (SignHeight(data) == 0 || Within(high.z - low.z, SignHeight(data), allowableError)) &&
           Within(low.z, FaceLevel(data), allowableError);
  }
  double width = 0, height = 0;
  KvGePoint3d middle;
  const KvGePoint2d centre = SignCentre(data);
  return FlyOutPlace(reference, &width, &height, &middle) &&
         Within(width, std::fabs(SignWidth(data)), allowableError) &&
         Within(height, std::fabs(SignHeight(data)), allowableError) && Within(middle.x, centre.x, allowableError) &&
         Within(middle.y, centre.y, allowableError);
}

// ---------------------------------------------------------------------------
// A 3D sign block from a 2D one

// A reference of a block in a new definition, placed by a whole transform;
// false when it cannot be added.
bool AppendPlaced(const KvDbObjectId& definitionId, const KvDbObjectId& blockId, const KvDbObjectId& layerId,
                  const KvGeMatrix3d& transform, const KvCmColor* colour) {
  auto* reference = new KvDbBlockReference(KvGePoint3d{}, blockId);
  reference->setDatabaseDefaults();
  reference->setLayer(layerId);
  if (colour) reference->setColor(*colour);
  if (reference->setBlockTransform(transform) != Kv::eOk) {
    delete reference;
    return false;
  }
  const KvDbObjectId id = AppendToBlock(definitionId, reference);
  if (id.isNull()) return false;
  reference->close();
  return true;
}

// Builds "<name><postFix>": the 2D sign stood upright (its up along z,
// facing -y), moved a little towards the viewer, and behind it the back
// plate of its shape in the back colour, of the face's size. The new
// block's id, or the null id.
KvDbObjectId Make3DBlockFrom2DSign(const CADAlignmentControl& data, CorvaldCadEntity* entity, KvDbDatabase* database,
                                   const std::u16string& folder, const std::u16string& name,
                                   const std::u16string& postFix, const KvDbObjectId& layerId,
                                   const KvDbObjectId& sign2dId) {
  KvDbObjectId backId;
  const int32_t shape = BackShape(data);
  if (const std::u16string back = SignBackBlockNameFromShape(shape, true); !back.empty()) {
    CADObjectIdentifier cad{};
    if (ValidateBlockCADID(entity->HostData.DrawingSettings, folder.empty() ? nullptr : folder.c_str(),
                           kSignSubFolder, nullptr, back.c_str(), kSecondaryBack, kSignExtension, &cad,
                           nullptr) == 1)
      backId = BlockOfIdentifier(&cad);
  }
  KvDbObjectId definitionId;
  {
    PassObject<KvDbBlockTable> table(database->blockTableId(), Kv::kForWrite);
    if (!table) return {};
    auto* definition = new KvDbBlockTableRecord();
    definition->setName(name + postFix);
    if (table->add(definitionId, definition) != Kv::eOk) {
      delete definition;
      return {};
    }
    definition->close();
  }
  KvGePoint2d low, high;
  if (!BlockDefinitionExtents(sign2dId, &low, &high)) low = high = KvGePoint2d{};
  const double w1 = high.x - low.x, h1 = high.y - low.y;
  const double t = std::max(w1, h1) / 1000 * 3;
  const KvGeMatrix3d upright = KvGeMatrix3d::rotation(std::numbers::pi / 2, KvGeVector3d::kXAxis());
  bool ok = AppendPlaced(definitionId, sign2dId, layerId,
                         KvGeMatrix3d::translation(KvGeVector3d{0, -t, 0}) * upright, nullptr);
  KvGePoint2d backLow, backHigh;
  if (ok && !backId.isNull() && BlockDefinitionExtents(backId, &backLow, &backHigh)) {
    const double bw = backHigh.x - backLow.x, bh = backHigh.y - backLow.y;
    const double sx = bw != 0 && w1 != 0 ? w1 / bw : 1, sy = bh != 0 && h1 != 0 ? h1 / bh : 1;
    KvGeMatrix3d placed = upright * KvGeMatrix3d::scaling(sx, sy, 1);
    if (shape == kUpsideDownTriangle) placed = KvGeMatrix3d::rotation(std::numbers::pi, KvGeVector3d::kYAxis()) * placed;
    const KvGePoint3d middle =
        placed.apply(KvGePoint3d{(backLow.x + backHigh.x) / 2, (backLow.y + backHigh.y) / 2, 0});
    // The face's middle in x and z (its plan y became z).
    const KvGePoint3d target{(low.x + high.x) / 2, t, (low.y + high.y) / 2};
    placed = KvGeMatrix3d::translation(target - middle) * placed;
    const KvCmColor colour = TrueColour(BackColour(data));
    ok = AppendPlaced(definitionId, backId, layerId, placed, &colour);
  }
  return ok ? definitionId : KvDbObjectId{};
}

}  // namespace

// ---------------------------------------------------------------------------
// Sign container

int32_t HandleMaintainedSignContainerBlock(CADAlignmentControl* data, KovexMaintainedEntityData* pass,
                                           double allowableError, double allowableAngle, CorvaldCadEntity* entity,
                                           ControlEntity* link, KvDbDatabase* database,
                                           const KvDbObjectId& owningEntityId,
                                           const KvDbObjectId& controlledObjectId) {
  if (!data || !entity || !database) return 1;
  const int32_t rule = data->SubPartKind == k3dSign ? kLayerRule3dSigns : kLayerRule2dSigns;
  const KvGePoint3d location = SignLocation(*data);
  const KvGePoint2d position = SignPosition(*data);
  // The ground under the location on the junction's own (design) surface,
  // the one whose changes re-level the container; where no surface answers,
  // the location's own level.
  double ground = location.z;
  const sPoint datum{location.x, location.y, location.z};
  double level = 0;
  if (GetGroundElevationAtPoint(nullptr, entity, kDesignSurface, 0, &datum, &level, 0.0, 0) == 1 &&
      std::isfinite(level))
    ground = level;
  const double mountOffset = MountOffset(*data);
  const KvGePoint3d target{position.x, position.y, ground + mountOffset};
  // What a change of the surface needs to stand the container as this pass
  // does (set before any write below, whose notices may re-level it).
  const auto keep = [&](ControlEntity* kept) {
    kept->ElevationDatumPoint = datum;
    kept->MountOffset = mountOffset;
    kept->MountOffsetKnown = 1;
  };
  const double rotation = SignRotation(*data);
  bool done = false;
  if (link && !controlledObjectId.isNull()) {
    PassObject<KvDbBlockReference> reference(controlledObjectId, Kv::kForRead);
    if (reference && !reference->isErased()) {
      link->Flags |= kControlLinkSignContainer;
      keep(link);
      const KvGePoint3d at = reference->position();
      const bool moved = !Within(at.x, target.x, allowableError) || !Within(at.y, target.y, allowableError) ||
                         !Within(at.z, target.z, allowableError) ||
                         !(std::fabs(AngleDifference(reference->rotation(), rotation)) <= allowableAngle);
      if (!moved) {
        done = UpdateControlEntity(data, entity, &link, controlledObjectId, true) == 1;
      } else if (reference.Upgrade()) {
        reference->setPosition(target);
        reference->setRotation(rotation);
        link->Moved = 1;
        done = UpdateControlEntity(data, entity, &link, controlledObjectId, true) == 1;
      } else {
        // Not writable now: left unconfirmed, tried again next pass.
        done = true;
      }
    }
  }
  KvDbObjectId layerId;
  if (!done && LayerOf(entity, database, owningEntityId, rule, &layerId)) {
    KvDbObjectId blockId;
    {
      PassObject<KvDbBlockTable> table(database->blockTableId(), Kv::kForWrite);
      auto* block = new KvDbBlockTableRecord();
      block->setName(u"*U");
      if (table && table->add(blockId, block) == Kv::eOk) {
        block->close();
      } else {
        delete block;
        blockId = KvDbObjectId{};
      }
    }
    if (!blockId.isNull()) {
      auto* reference = new KvDbBlockReference(target, blockId);
      reference->setDatabaseDefaults(database);
      reference->setLayer(layerId);
      reference->setRotation(rotation);
      // Edits of the container reach the junction.
      reference->addPersistentReactor(owningEntityId);
      const KvDbObjectId id = AppendToModelSpaceAndClose(database, reference);
      if (!id.isNull() && UpdateControlEntity(data, entity, &link, id, true) == 1 && link) {
        link->Flags |= kControlLinkSignContainer | kControlLinkByBlockHandler;
        keep(link);
        link->Moved = 1;
        MoveToTopOfModelSpace(database, id);
        // Changes of the design surface reach the junction too.
        PassObject<KvDbObject> surface(IdOfIdentifier(&entity->HostData.SurfaceCADObjectID), Kv::kForRead);
        if (surface && !surface->hasPersistentReactor(owningEntityId) && surface.Upgrade())
          surface->addPersistentReactor(owningEntityId);
      }
    }
  }
  AddMaintainSteps(pass, 1);
  return 1;
}

// ---------------------------------------------------------------------------
// Sign face

// The face's turn around its location is kept in the link's fingerprint,
// not in its key, so that the next pass finds the face again.
int32_t HandleMaintainedSignBlockInsert(CADAlignmentControl* data, KovexMaintainedEntityData* pass,
                                        double allowableError, double allowableAngle, CorvaldCadEntity* entity,
                                        ControlEntity* link, KvDbDatabase* database,
                                        const KvDbObjectId& owningEntityId,
                                        const KvDbObjectId& controlledObjectId) {
  if (!data || !entity || !database) return 1;
  const bool threeD = data->SubPartKind == k3dSign;
  const int32_t angleCode = AngleCode(*data, entity);
  const int32_t toleranceCode = CodeOf(allowableError, entity);
  KvDbObjectId containerId;
  const bool hasContainer = GetMaintainedSignContainerBlock(*data, entity, data->SubPartKind, &containerId);
  if (link && !controlledObjectId.isNull()) {
    PassObject<KvDbBlockReference> reference(controlledObjectId, Kv::kForRead);
    // A face left in a container that is no longer the location's (the
    // container was erased and made anew) goes, and is made in the new one.
    if (reference && !reference->isErased() && hasContainer && reference->ownerId() != containerId) {
      if (reference.Upgrade()) reference->erase();
    } else if (reference && !reference->isErased()) {
      bool confirm = true;
      if (!FaceUpToDate(*data, *link, *reference.get(), angleCode, toleranceCode, allowableError, allowableAngle)) {
        if (reference.Upgrade()) {
          if (threeD)
            Update3DSignBlockLocationInContainerBlock(*data, entity, reference.get());
          else
            UpdateFlyOutSignBlockLocationInContainerBlock(*data, reference.get());
          link->ObjectCRC = angleCode;
        } else {
          confirm = false;
        }
      }
      if (confirm) UpdateControlEntity(data, entity, &link, controlledObjectId, true);
      AddMaintainSteps(pass, 1);
      return 1;
    }
  }
  const std::u16string name = data->Name ? data->Name : u"";
  KvDbObjectId layerId;
  if (!name.empty() && hasContainer &&
      LayerOf(entity, database, owningEntityId, threeD ? kLayerRule3dSigns : kLayerRule2dSigns, &layerId)) {
    const std::u16string postFix = threeD ? u"-3D" : u"-2D";
    const std::u16string folder = TrustedBlockFolder(data->Folder, kSignSubFolder);
    const std::u16string secondary = name + u"-2D";
    CADObjectIdentifier cad{};
    KvDbObjectId blockId;
    if (ValidateBlockCADID(entity->HostData.DrawingSettings, folder.empty() ? nullptr : folder.c_str(),
                           kSignSubFolder, postFix.c_str(), name.c_str(), secondary.c_str(), kSignExtension, &cad,
                           nullptr) == 1)
      blockId = BlockOfIdentifier(&cad);
    if (!blockId.isNull() && threeD &&
        platform::AsciiLower(BlockNameOf(blockId)) != platform::AsciiLower(name + postFix))
      blockId = Make3DBlockFrom2DSign(*data, entity, database, folder, name, postFix, layerId, blockId);
    if (!blockId.isNull()) {
      auto* reference = new KvDbBlockReference(KvGePoint3d{}, blockId);
      reference->setDatabaseDefaults(database);
      reference->setLayer(layerId);
      const KvDbObjectId id = AppendToBlock(containerId, reference);
      if (!id.isNull()) {
        if (threeD)
          Update3DSignBlockLocationInContainerBlock(*data, entity, reference);
        else
          UpdateFlyOutSignBlockLocationInContainerBlock(*data, reference);
        reference->close();
        if (UpdateControlEntity(data, entity, &link, id, true) == 1 && link) link->ObjectCRC = angleCode;
      }
    }
  }
  AddMaintainSteps(pass, 1);
  return 1;
}

// ---------------------------------------------------------------------------
// Sign post

int32_t HandleMaintainedSignPost(CADAlignmentControl* data, KovexMaintainedEntityData* pass, double allowableError,
                                 CorvaldCadEntity* entity, ControlEntity* link, KvDbDatabase* database,
                                 const KvDbObjectId& owningEntityId, const KvDbObjectId& controlledObjectId) {
  if (!data || !entity || !database) return 1;
  const double height = PostHeight(*data), radius = PostRadius(*data);
  const KvGePoint3d base = PostBase(*data);
  if (height == 0 || radius == 0) {
    AddMaintainSteps(pass, 1);
    return 1;
  }
  KvDbObjectId containerId, layerId;
  const bool hasContainer = GetMaintainedSignContainerBlock(*data, entity, k3dSign, &containerId);
  if (link && !controlledObjectId.isNull()) {
    PassObject<KvDb3dSolid> solid(controlledObjectId, Kv::kForRead);
    if (solid && !solid->isErased()) {
      KvGePoint3d low, high;
      // A post of a container that is no longer the location's is made anew
      // in the new one.
      if ((!hasContainer || solid->ownerId() == containerId) && solid->getGeomExtents(low, high) == Kv::eOk &&
          Within((low.x + high.x) / 2, base.x, allowableError) &&
          Within(high.x - low.x, 2 * radius, allowableError) && Within(high.z - low.z, height, allowableError)) {
        UpdateControlEntity(data, entity, &link, controlledObjectId, true);
        AddMaintainSteps(pass, 1);
        return 1;
      }
      if (solid.Upgrade()) solid->erase();
    }
  }
  if (hasContainer && LayerOf(entity, database, owningEntityId, kLayerRule3dSigns, &layerId)) {
    auto* solid = new KvDb3dSolid();
    if (solid->createFrustum(height, radius, radius, radius) != Kv::eOk) {
      delete solid;
    } else {
      solid->setDatabaseDefaults(database);
      solid->setLayer(layerId);
      solid->setColor(TrueColour(PostColour(*data)));
      solid->transformBy(KvGeMatrix3d::translation(KvGeVector3d{base.x, base.y, base.z + height / 2}));
      const KvDbObjectId id = AppendToBlock(containerId, solid);
      if (!id.isNull()) {
        solid->close();
        UpdateControlEntity(data, entity, &link, id, true);
      }
    }
  }
  AddMaintainSteps(pass, 1);
  return 1;
}
