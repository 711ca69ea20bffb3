#pragma once
// The host objects a junction controls, kept in step with it: the maintain
// pass of a product object, the hand-over of one controlled object, the
// control links by which the objects are found again, the layer of a new
// controlled object and the polylines of road-surface lines and markings.
#include <cstdint>
#include <string>
#include <vector>

#include "host/krx/KRX_ProgressBar.h"
#include "kovex/kvdb.h"

struct CADAlignmentControl;
struct ControlEntity;
struct CorvaldCadEntity;
struct sChar;
class KvDbEntity;

// Flags of a control link: linked, made by a block handler, maintained
// (0x8: erased at the end of a pass that did not confirm it), deleted when
// not confirmed, a sign container.
inline constexpr int16_t kControlLinkLinked = 0x1;
inline constexpr int16_t kControlLinkByBlockHandler = 0x2;
inline constexpr int16_t kControlLinkMaintained = 0x4;
inline constexpr int16_t kControlLinkErasable = 0x8;
inline constexpr int16_t kControlLinkDeleteIfNotConfirmed = 0x10;
inline constexpr int16_t kControlLinkSignContainer = 0x20;

// The component ids of the reporting style whose layers new controlled
// objects go on.
inline constexpr int32_t kLayerRuleAssemblies = 100;
inline constexpr int32_t kLayerRulePolylines = 110;
inline constexpr int32_t kLayerRuleAlignments = 120;
inline constexpr int32_t kLayerRuleSurfaceProfiles = 130;
inline constexpr int32_t kLayerRuleDesignProfiles = 131;
inline constexpr int32_t kLayerRuleCorridors = 140;
inline constexpr int32_t kLayerRule3dSigns = 200;
inline constexpr int32_t kLayerRule2dSigns = 201;

// Kinds of controlled object beyond those of CADAlignmentControl.h.
inline constexpr int32_t kControlSignContainer = 40;
inline constexpr int32_t kControlSignBlock = 41;
inline constexpr int32_t kControlSignPost = 42;
inline constexpr int32_t kControlLaneTurnArrow = 60;

// A polyline longer than this many kilometres is no controlled object.
inline constexpr double kMaxControlledLineKilometres = 2.5;

// The state of one maintain pass, on the caller's stack: its progress (the
// first word is 1 while the engine only counts the steps) and a problem
// the engine wants shown at the end of the pass (the pass frees the text).
struct KovexMaintainedEntityData {
  KovexProgressBarControlData Progress;
  int32_t ErrorType;
  sChar* ErrorText;
};
static_assert(sizeof(KovexMaintainedEntityData) == 32);

// The maintain pass of a product object (slot MaintainControlledEntities):
// every control link marked unconfirmed, the engine's counting and real
// hand-over of the junction's controlled objects, then the objects of the
// links left unconfirmed erased. `control` must be 1. 1, or -1 when the
// object cannot be maintained now or the pass failed (nothing of it then
// stays in the drawing).
int32_t _impMaintainControlledEntities(CorvaldCadEntity* object, int32_t control);
// One controlled object of the pass (slot MaintainControlledSubEntity):
// counted, or created, changed or confirmed by its kind's handler. 1.
int32_t _impMaintainControlledSubEntity(CorvaldCadEntity* master, int32_t control, void* pass,
                                        CADAlignmentControl* data);

// Confirms the link (when `link` names one) or makes a new one with the key
// (flags 13, 29 with `deleteIfNotUsed`, the next index), and gives it the
// host object. The link is handed back through `link`. 1, or -1 when no
// link could be made.
int32_t UpdateNamedControlEntity(CorvaldCadEntity* entity, int32_t userData, int32_t uniqueId, int32_t subPartId,
                                 int32_t subPartCount, ControlEntity** link, const KvDbObjectId& objectId,
                                 bool deleteIfNotUsed);
// The same with the key of the record.
int32_t UpdateControlEntity(const CADAlignmentControl* data, CorvaldCadEntity* entity, ControlEntity** link,
                            const KvDbObjectId& objectId, bool deleteIfNotUsed);
// Takes the link out of its object's list and frees it with its buffers.
void DropControlLink(ControlEntity* link);
// The first maintained link (flag 0x1 and 0x4 or 0x8) of the key, null when
// none; the id of its host object when that opens, else the null id.
ControlEntity* FindControlEntity(CorvaldCadEntity* entity, int32_t userData, int32_t uniqueId, int32_t subPartId,
                                 int32_t subPartCount, KvDbObjectId* controlledObjectId);

// The layer a new controlled object goes on: the layer of the style's
// component `ruleId` (its name made fit for the host; made, off and frozen
// when the component is not shown, in the component's colour, when the
// drawing lacks it), else the owning object's layer. 1, or -1.
int32_t GetNewControlledEntityLayer(CorvaldCadEntity* entity, KvDbDatabase* database,
                                    const KvDbObjectId& owningLayerId, int32_t ruleId, KvDbObjectId* layerId,
                                    std::u16string* layerName);

// Brings the light polyline of a kind-10 or kind-20 record up to date,
// makes it when it has none, and confirms its link. 1.
int32_t HandleMaintainedPolyLine(CADAlignmentControl* data, KovexMaintainedEntityData* pass, int32_t layerRule,
                                 double allowableError, CorvaldCadEntity* entity, ControlEntity* link,
                                 KvDbDatabase* database, const KvDbObjectId& owningEntityId,
                                 const KvDbObjectId& controlledObjectId);

// Attaches the line-design program's data ("TLPS") of the record's marking
// to a light or 2D polyline and copies its (first) text into the record's
// LineDesignXData. 1, or -1 for another entity or empty parameters.
int32_t AttachTLProXData(CADAlignmentControl* data, KvDbEntity* entity);
// The line-design data as attached to an entity: its texts, none when it
// has no "TLPS" data.
std::vector<std::u16string> LineDesignDataOf(const KvDbObject* object);

// An object opened for the work of a pass. A pass is one transaction of the
// host, and what its road-design operations open stays open in it until the
// pass ends: an object that does not open directly is taken as the open
// transactions hold it. One opened directly is closed by the guard. Empty
// when the object does not open or is no T.
template <typename T>
class PassObject {
 public:
  PassObject(const KvDbObjectId& id, Kv::OpenMode mode, bool openErased = false) : id_(id) {
    if (id.isNull()) return;
    KvDbObject* object = nullptr;
    if (kvdbOpenObject(object, id, mode, openErased) == Kv::eOk) {
      owned_ = true;
    } else if (!Held(id, mode, openErased, &object)) {
      return;
    }
    object_ = T::cast(object);
    if (!object_ && owned_) {
      object->close();
      owned_ = false;
    }
  }
  ~PassObject() {
    if (owned_ && object_) object_->close();
  }
  PassObject(const PassObject&) = delete;
  PassObject& operator=(const PassObject&) = delete;
  T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  // Opens the object for write as well; false when that is refused.
  bool Upgrade() {
    if (!object_) return false;
    if (object_->isWriteEnabled()) return true;
    if (owned_) {
      if (object_->upgradeOpen() == Kv::eOk) return true;
      // A transaction reads it too: it is taken for write as the
      // transaction holds it.
      object_->close();
      owned_ = false;
      object_ = nullptr;
      KvDbObject* object = nullptr;
      if (!Held(id_, Kv::kForWrite, true, &object)) return false;
      object_ = T::cast(object);
      return object_ != nullptr;
    }
    KvDbObject* object = nullptr;
    return Held(id_, Kv::kForWrite, true, &object);
  }

 private:
  static bool Held(const KvDbObjectId& id, Kv::OpenMode mode, bool openErased, KvDbObject** object) {
    KvTransaction* transaction = kvTransactionManager()->topTransaction();
    return transaction && transaction->getObject(*object, id, mode, openErased) == Kv::eOk && *object;
  }
  KvDbObjectId id_;
  T* object_ = nullptr;
  bool owned_ = false;
};

// Whether new objects may go on the layer: it opens and is not locked.
bool LayerUsable(const KvDbObjectId& layerId);

// Appends a new entity to the model space of the database and closes it;
// its id, or the null id (the entity then deleted) when it was refused.
KvDbObjectId AppendToModelSpaceAndClose(KvDbDatabase* database, KvDbEntity* entity);

// Puts an entity of model space at the top of its draw order.
void MoveToTopOfModelSpace(KvDbDatabase* database, const KvDbObjectId& id);

// Adds steps to the pass's progress.
void AddMaintainSteps(KovexMaintainedEntityData* pass, int32_t steps);
// Whether the pass is only counting its steps.
bool MaintainPassCounting(const KovexMaintainedEntityData* pass);

