#include "host/krx/KRX_Reactors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaldCadEntity.h"
#include "DrawingSettings.h"
#include "EntityFunctions.h"
#include "FollowPts.h"
#include "Junctions.h"
#include "Parking.h"
#include "Paths.h"
#include "clay/CLAY_Matrix.h"
#include "clay/CLAY_Text.h"
#include "db/DB_Library.h"
#include "db/DB_Records.h"
#include "host/krx/KRX_Analytics.h"
#include "host/krx/KRX_Input.h"
#include "host/krx/KRX_JunctionUpdates.h"
#include "host/krx/KRX_ObjectOps.h"
#include "host/landrix/net/LANDRIX_Surfaces.h"
#include "kovex/kved.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {

constexpr int16_t kStructIdPath = 203;
constexpr int16_t kStructIdParkingRow = 1100;
constexpr int16_t kStructIdAirportStand = 1420;
constexpr int16_t kStructIdRoundabout = 1500;
constexpr int16_t kStructIdIntersection = 1506;
// A roundabout to be redrawn before the next command.
constexpr int32_t kRedrawBeforeNextCommand = 0x100000;
// Bits of a control link's flags: the link follows its host object (0x2)
// as a lane arrow (0x4) or a sign container (0x8); 0x20 keeps a sign on the
// junction's surface.
constexpr int16_t kLinkFollows = 0x2;
constexpr int16_t kLinkLaneArrow = 0x4;
constexpr int16_t kLinkSignContainer = 0x8;
constexpr int16_t kLinkOnSurface = 0x20;
// The surface selector of an object's own (design) surface.
constexpr int32_t kDesignSurface = 0;
// The longest name an analytics attribute takes.
constexpr size_t kAttributeChars = 250;
// The names each close report lists per kind.
constexpr size_t kReportedNames = 6;

// Hooks of the object kinds, each optional.
using QuitHookFn = int32_t (*)(int32_t flag);
using DrawingHookFn = int32_t (*)(DrawingSettings* settings, const char16_t* fileName);

class CEdReactor;
class CSurfaceEdgeReactor;
std::unique_ptr<CEdReactor> editorReactor;
std::unique_ptr<CSurfaceEdgeReactor> surfaceEdgeReactor;
// The surfaces the surface-edge reactor was added to: it is taken off them
// again before it goes.
std::vector<KvDbObjectId> watchedSurfaces;

// The events of an editor reactor (which exists only while it is added to
// the host's editor) are wanted unless the host runs without a user.
bool EventsWanted() { return Settings && !Settings->CommandLinePLSwitch && !Settings->ConsoleHost; }

// The drawing's settings: the first not released that belong to the
// database; none for a drawing whose settings came from a newer version or
// that is an external reference.
DrawingSettings* SettingsOfDatabase(const void* database) {
  if (!Settings || !database) return nullptr;
  for (auto* s = static_cast<DrawingSettings*>(Settings->DrawingSettingsList.Head); s;
       s = static_cast<DrawingSettings*>(s->Header.Next)) {
    if (s->ReleaseInProgress || s->IsDetached || s->OwnerDatabase != database) continue;
    if (s->IncompatibleData || s->XRefLayerNames) return nullptr;
    return s;
  }
  return nullptr;
}

template <typename Visit>
void ForEachObject(DrawingSettings* settings, Visit visit) {
  for (auto* object = static_cast<CorvaldCadEntity*>(settings->Objects.Head); object;) {
    auto* next = static_cast<CorvaldCadEntity*>(object->Header.Next);
    visit(object);
    object = next;
  }
}

bool Erased(CorvaldCadEntity* object) { return IsCorvaldCadEntityErased(object, 0) == 1; }

template <typename Visit>
void ForEachKind(Visit visit) {
  if (!Settings) return;
  for (auto* kind = static_cast<DwgExternalEntityFunctions*>(Settings->ObjectKindRegistry.Head); kind;
       kind = static_cast<DwgExternalEntityFunctions*>(kind->Header.Next))
    visit(*kind);
}

const DwgExternalEntityFunctions* KindOf(int32_t structId) {
  const DwgExternalEntityFunctions* found = nullptr;
  ForEachKind([&](const DwgExternalEntityFunctions& kind) {
    if (!found && kind.CoreStructID == structId) found = &kind;
  });
  return found;
}

void CallDrawingHooks(EntityHandlerFn DwgExternalEntityFunctions::*hook, DrawingSettings* settings,
                      const std::u16string& name) {
  ForEachKind([&](const DwgExternalEntityFunctions& kind) {
    if (kind.*hook) CallEntityHandler<DrawingHookFn>(kind.*hook, settings, name.c_str());
  });
}

void CallQuitHooks(int32_t flag) {
  ForEachKind([&](const DwgExternalEntityFunctions& kind) {
    if (kind.QuitFunc) CallEntityHandler<QuitHookFn>(kind.QuitFunc, flag);
  });
}

void NextCommandSerial() {
  if (!Settings) return;
  const auto serial = static_cast<uint16_t>(Settings->CommandStamp);
  Settings->CommandStamp = static_cast<int16_t>(static_cast<uint16_t>((serial | 1u) + 2u));
}

// An analytics way point of the extension's own, its counts sent as int32
// and its names as texts. The analytics service is the interactive
// extension's: where its slot is empty (the core extension stores none) the
// reports go nowhere, as any caller's through the slot.
void SendWayPoint(const char16_t* event, const char16_t* state, const std::vector<WaypointAttribute>& attributes) {
  if (!CallableSlot<slot::LogDesktopAnalyticsWayPoint>(Settings)) return;
  LogDesktopAnalyticsWayPointAttributes(event, state, attributes);
}

std::u16string Numbered(const char* pattern, size_t n) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, static_cast<int>(n));
  return platform::Utf8ToUtf16(text);
}

void SendEntityReport(DrawingSettings* settings) {
  int32_t paths = 0, rows = 0, roundabouts = 0, stands = 0;
  ForEachObject(settings, [&](CorvaldCadEntity* object) {
    if (Erased(object)) return;
    switch (object->Header.StructID) {
      case kStructIdPath: ++paths; break;
      case kStructIdParkingRow: ++rows; break;
      case kStructIdRoundabout: ++roundabouts; break;
      // The drawing's list holds airport stands, not their bridges: the
      // stands stand for the bridges they carry.
      case kStructIdAirportStand: ++stands; break;
      default: break;
    }
  });
  SendWayPoint(u"ORV.ENTITYREPORT", u"ORV.ENTITYREPORT_STATE",
               {{u"ORV.NUMOFROUNDABOUT", roundabouts},
                {u"ORV.NUMOFSWEPTPATH", paths},
                {u"ORV.NUMOFPARKINGROW", rows},
                {u"ORV.NUMOFBOARDINGBRIDGE", stands}});
}

// Drops the cached surface edges of the drawing whose surface is gone or no
// object links any more, and attaches the surface-edge reactor to the
// surfaces of the edges that remain.
void MaintainSurfaceEdges(DrawingSettings* settings);

// The redraw a roundabout asked for before the next command.
void RefreshRoundabouts(DrawingSettings* settings) {
  const auto pending = [](CorvaldCadEntity* object) {
    return object->Header.StructID == kStructIdRoundabout &&
           (static_cast<Junction*>(object)->Flags & kRedrawBeforeNextCommand) && !Erased(object);
  };
  CorvaldCadEntity* first = nullptr;
  ForEachObject(settings, [&](CorvaldCadEntity* object) {
    if (!first && pending(object)) first = object;
  });
  if (!first) return;
  KvApDocManager* documents = kvDocManagerPtr();
  KvApDocument* document = documents->curDocument();
  if (!document || documents->lockDocument(document, KvApDocument::kWrite) != Kv::eOk) return;
  bool reached = false;
  ForEachObject(settings, [&](CorvaldCadEntity* object) {
    reached = reached || object == first;
    if (!reached || !pending(object)) return;
    KvDbEntity* entity = nullptr;
    const KvDbObjectId id = HostObjectIdOf(object);
    if (id.isNull() || kvdbOpenObject(entity, id, Kv::kForWrite) != Kv::eOk) return;
    static_cast<Junction*>(object)->Flags &= ~kRedrawBeforeNextCommand;
    entity->recordGraphicsModified();
    entity->downgradeOpen();
    entity->draw();
    entity->close();
  });
  kvTransactionManager()->flushGraphics();
  documents->unlockDocument(document);
  kvedUpdateDisplay();
}

// A move by the point: the transform (at its first level, rows in order)
// with which the linked objects follow an update made at a point.
sMatrix MoveTo(const sPoint& point) {
  sMatrix move{};
  const double rows[16] = {1, 0, 0, point.x, 0, 1, 0, point.y, 0, 0, 1, point.z, 0, 0, 0, 1};
  std::copy(std::begin(rows), std::end(rows), move.Levels[0]);
  move.Level = 0;
  return move;
}

// The maintenance objects asked for during the command.
void RunMaintenance(DrawingSettings* settings) {
  settings->MaintenancePending = 0;
  const bool locked = LockDrawingSettingsDocument(settings, true) == 1;
  ForEachObject(settings, [&](CorvaldCadEntity* object) {
    HostInterfaceData& host = object->HostData;
    if (!host.NeedsMaintenance || Erased(object)) return;
    host.NeedsMaintenance = 0;
    host.AlignmentChanged = 0;
    if (host.ControlUpdateKind != 0) {
      if (host.ControlUpdateAtPoint) {
        // The update made at a point: the linked objects take the move to
        // the stored point.
        const sMatrix atPoint = MoveTo(host.ControlUpdatePoint);
        UpdateControlEntities(object, host.ControlUpdateKind, &atPoint);
      } else {
        UpdateControlEntities(object, host.ControlUpdateKind, nullptr);
      }
      host.ControlUpdateKind = 0;
      host.ControlUpdateAtPoint = 0;
    }
    MaintainControlledEntities(object, 1);
  });
  FlushCADGraphics();
  if (locked) UnlockDrawingSettingsDocument(settings);
}

class CEdReactor : public KvEditorReactor {
 public:
  void dwgFileOpened(KvDbDatabase* database, const std::u16string& fileName) override {
    endDwgOpen(fileName, database);
  }

  void databaseToBeDestroyed(KvDbDatabase* database) override {
    if (!EventsWanted() || fileEventsSuppressed_) return;
    DrawingSettings* settings = SettingsOfDatabase(database);
    if (!settings) return;
    CallDrawingHooks(&DwgExternalEntityFunctions::DrawingClosingFunc, settings, settings->DrawingFilePath);
    if (!settings->CloseLogged) {
      LogDAPWhenCloseDrawing(settings);
      settings->CloseLogged = 1;
    }
  }

  void saveComplete(KvDbDatabase* database, const std::u16string& savedName) override {
    if (!EventsWanted() || fileEventsSuppressed_) return;
    DrawingSettings* settings = SettingsOfDatabase(database);
    if (!settings) return;
    if (savedName == settings->DrawingFilePath) {
      CallDrawingHooks(&DwgExternalEntityFunctions::DrawingSavedFunc1, settings, savedName);
      return;
    }
    ForEachKind([&](const DwgExternalEntityFunctions& kind) {
      if (EntityHandlerFn hook = kind.DrawingSavedFunc2 ? kind.DrawingSavedFunc2 : kind.DrawingSavedFunc1)
        CallEntityHandler<DrawingHookFn>(hook, settings, savedName.c_str());
    });
  }

  void commandWillStart(const std::u16string& command) override {
    if (!EventsWanted()) return;
    NextCommandSerial();
    if (command.find(u"EXPORT") != std::u16string::npos) exportActive_ = fileEventsSuppressed_ = true;
    DrawingSettings* settings = SettingsOfDatabase(kvdbWorkingDatabase());
    if (!settings) return;
    if (IsUndoCommand(command)) {
      settings->UndoRedoActive = 1;
      ForEachObject(settings, [](CorvaldCadEntity* object) { object->HostData.UndoHookPending = 0; });
      return;
    }
    if (command == u"EXPLODE") settings->ExplodeActive = 1;
    RefreshRoundabouts(settings);
  }

  void commandEnded(const std::u16string& command) override { CommandDone(command); }
  void commandCancelled(const std::u16string& command) override { CommandDone(command); }
  void commandFailed(const std::u16string& command) override { CommandDone(command); }

  void endDwgOpen(const std::u16string& fileName, KvDbDatabase* database) override {
    if (!EventsWanted() || exportActive_ || !database || fileName.empty()) return;
    DrawingSettings* settings = SettingsOfDatabase(database);
    if (!settings) return;
    // The drawing's own settings take the file it was opened from, which a
    // later save is compared with.
    if (settings->OwnerDatabase == database) {
      CopyText(settings->DrawingFilePath, kDrawingSettingsPathChars, fileName);
      CopyText(settings->DrawingFileName, kDrawingSettingsPathChars, platform::FileNameOf(fileName));
    }
    if (!settings->EntityReportSent) {
      SendEntityReport(settings);
      settings->EntityReportSent = 1;
    }
    if (!settings->OpenNotified) {
      CallDrawingHooks(&DwgExternalEntityFunctions::DrawingOpenedFunc, settings, fileName);
      settings->OpenNotified = 1;
    }
  }

  void beginQuit() override {
    if (EventsWanted()) CallQuitHooks(0);
  }
  void quitWillStart() override {
    if (EventsWanted()) CallQuitHooks(1);
  }

 private:
  void CommandDone(const std::u16string& command) {
    if (EventsWanted()) {
      if (DrawingSettings* settings = SettingsOfDatabase(kvdbWorkingDatabase())) CommandDoneIn(settings, command);
      NextCommandSerial();
    }
    exportActive_ = fileEventsSuppressed_ = false;
  }

  void CommandDoneIn(DrawingSettings* settings, const std::u16string& command) {
    settings->ExplodeActive = 0;
    if (IsUndoCommand(command)) {
      settings->MaintenancePending = 0;
      ForEachObject(settings, [](CorvaldCadEntity* object) {
        HostInterfaceData& host = object->HostData;
        host.LastUpdateStamp = 0;
        host.NeedsMaintenance = 0;
        host.AlignmentChanged = 0;
        if (!host.UndoHookPending) return;
        host.UndoHookPending = 0;
        if (Erased(object)) return;
        if (const DwgExternalEntityFunctions* kind = KindOf(object->Header.StructID); kind && kind->CommandEndedFunc)
          CallEntityHandler<UndoHandlerFn>(kind->CommandEndedFunc, static_cast<void*>(object), 2);
      });
      settings->UndoRedoActive = 0;
    } else if (settings->MaintenancePending) {
      RunMaintenance(settings);
    }
    MaintainSurfaceEdges(settings);
  }

  bool exportActive_ = false;
  bool fileEventsSuppressed_ = false;
};

class CSurfaceEdgeReactor : public KvDbObjectReactor {
 public:
  void modified(const KvDbObject* object) override { MarkStale(object); }
  void modifyUndone(const KvDbObject* object) override { MarkStale(object); }

 private:
  static void MarkStale(const KvDbObject* object) {
    if (!object) return;
    if (DrawingSettings* settings = SettingsOfDatabase(object->database()))
      MarkCachedSurfaceEdgesStale(settings, object->objectId());
  }
};

bool LinksSurface(DrawingSettings* settings, const KvDbObjectId& surface) {
  bool linked = false;
  ForEachObject(settings, [&](CorvaldCadEntity* object) {
    if (linked || Erased(object)) return;
    linked = KvDbObjectIdFromCADObjectId(&object->HostData.SurfaceCADObjectID) == surface ||
             KvDbObjectIdFromCADObjectId(&object->HostData.EGSurfaceCADObjectID) == surface;
  });
  return linked;
}

void MaintainSurfaceEdges(DrawingSettings* settings) {
  KvDbDatabase* database = kvdbLiveDatabase(settings->OwnerDatabase);
  std::vector<KvDbObjectId> unattached;
  for (const CachedSurfaceEdgeKey& edge : CachedSurfaceEdgesOf(settings)) {
    KvDbObject* surface = nullptr;
    const bool opens = database && kvdbOpenObject(surface, edge.Surface, Kv::kForRead) == Kv::eOk;
    if (opens) surface->close();
    if (!opens || !LinksSurface(settings, edge.Surface)) {
      DropCachedSurfaceEdge(settings, edge.Surface);
      continue;
    }
    if (!edge.ReactorAttached) unattached.push_back(edge.Surface);
  }
  if (unattached.empty()) return;
  if (!surfaceEdgeReactor) surfaceEdgeReactor = std::make_unique<CSurfaceEdgeReactor>();
  const bool locked = LockDrawingSettingsDocument(settings, true) == 1;
  for (const KvDbObjectId& id : unattached) {
    KvDbObject* surface = nullptr;
    // Read is open enough to add a transient reactor; a write would tell
    // the new reactor of a change that never happened.
    if (kvdbOpenObject(surface, id, Kv::kForRead) == Kv::eOk) {
      surface->addReactor(surfaceEdgeReactor.get());
      watchedSurfaces.push_back(id);
      surface->close();
    }
    // Marked also when the open failed: the surface is not asked again.
    MarkCachedSurfaceEdgeReactorAttached(settings, id);
  }
  if (locked) UnlockDrawingSettingsDocument(settings);
}

// ---------------------------------------------------------------------------
// Object changes

// Names sent are cut to what an attribute holds.
std::u16string AttributeText(const char16_t* text) {
  std::u16string value = text ? text : u"";
  if (value.size() > kAttributeChars) value.resize(kAttributeChars);
  return value;
}

struct Usage {
  std::u16string Name;
  int32_t Count = 0;
};

// Whether a standards pool holds a standard of the kind and name: only such
// a name may enter the close report.
template <typename Standard>
bool PoolHoldsNamed(const LinkedList* items, const Standard* standard) {
  if (!items || !standard) return false;
  const int32_t kind = standard->Header.StructID;
  const std::u16string_view name = sCharPtr(standard->Name);
  for (const void* item = items->Head; item; item = HeaderOf(item)->Next)
    if (HeaderOf(item)->StructID == kind && name == sCharPtr(static_cast<const Standard*>(item)->Name)) return true;
  return false;
}

void Count(std::vector<Usage>* list, const std::u16string& name, bool mayEnter) {
  for (Usage& usage : *list)
    if (usage.Name == name) {
      ++usage.Count;
      return;
    }
  if (mayEnter) list->push_back({name, 1});
}

// Shows the hourglass for the length of a scope.
struct HourGlass {
  HourGlass() { HourGlassCursorOn(); }
  ~HourGlass() { HourGlassCursorOff(); }
};

// The section of a path that follows a linked host object: its last
// section when that follows a line whose controlling object is named.
PathSection* FollowSection(PathHeader* path) {
  auto* last = static_cast<PathSection*>(path->Sections.Tail);
  return last && last->Command == kCommandFollow && last->ControllingObjectData.ID != 0 ? last : nullptr;
}

int32_t RefollowPath(KvDbEntity* entity, PathHeader* path, const KvDbObject* changed) {
  if (Settings->ConsoleHost || Settings->RunMode == 1) return -1;
  PathSection* section = FollowSection(path);
  if (!section) return 1;
  bool wasWritable = false;
  const bool upgraded = entity && entity->upgradeFromNotify(wasWritable) == Kv::eOk;
  // Every exit puts the open back as the host gave it.
  const auto leave = [&](int32_t result) {
    if (upgraded) entity->downgradeToNotify(wasWritable);
    return result;
  };
  if (!section->ControllingPLine.FirstVertex) return leave(-1);
  LinkedList points;
  int32_t curved = 0;
  if (ExtractSelectedObjectData(changed->objectId(), 0, 0, &curved, &points, 1.0) != 1 || !points.Head) {
    ReleaseFollowPoints(&points);
    return leave(-1);
  }
  sPLine::Drop(&section->ControllingPLine);
  const int32_t built = CreateSectionVertexListUsingFollowPts(
      path, section->Direction, (section->RequestedDriveFlags & 0x40) ? 1 : 0, static_cast<FollowPts*>(points.Head),
      static_cast<FollowPts*>(points.Tail), 1.0);
  ReleaseFollowPoints(&points);
  const int32_t result = built == 1 ? RecalculatePath(path, section, 0, 0, 0, 0) : built;
  if (entity) entity->recordGraphicsModified();
  return leave(result);
}


// The signs of a junction kept on its own (design) surface: a sign
// container whose height differs by more than a millimetre from the
// surface's level at its point plus the height above the ground the
// maintain pass stood it at is moved there (the move is the system's own).
// Keeping that height is what makes the pass and this agree: a container
// moved to the bare ground would be lifted again by the next pass, and the
// pass's own attaching to the surface, which reports a change of it, would
// undo the pass at once. A container no pass has stood yet since the
// drawing was read (its height above the ground is not known) is left
// where it is and the junction's maintenance asked for at the command's
// end, which stands it on the changed surface.
void KeepSignsOnSurface(CorvaldCadEntity* junction) {
  const double millimetre = 1000.0 * CorvaldCadEntity::LengthScale(junction);
  for (auto* link = static_cast<ControlEntity*>(junction->HostData.ControlEntities.Head); link;
       link = static_cast<ControlEntity*>(link->Header.Next)) {
    if (!(link->Flags & kLinkOnSurface) || !(link->Flags & kLinkSignContainer)) continue;
    double level = 0;
    if (GetGroundElevationAtPoint(nullptr, junction, kDesignSurface, 0, &link->ElevationDatumPoint, &level, 0.0,
                                  0) != 1 ||
        !std::isfinite(level))
      continue;
    if (!link->MountOffsetKnown) {
      junction->HostData.NeedsMaintenance = 1;
      if (DrawingSettings* settings = junction->HostData.DrawingSettings) settings->MaintenancePending = 1;
      continue;
    }
    const double height = level + link->MountOffset;
    // Read first: closing a write-open tells the junction of a change even
    // when nothing moved, and a container left alone has no Moved to mark
    // that notice as the system's own.
    KvDbBlockReference* block = nullptr;
    const KvDbObjectId id = KvDbObjectIdFromCADObjectId(&link->CADObjectID);
    if (id.isNull() || kvdbOpenObject(block, id, Kv::kForRead) != Kv::eOk) continue;
    KvGePoint3d position = block->position();
    if (std::fabs(position.z - height) > millimetre && block->upgradeOpen() == Kv::eOk) {
      position.z = height;
      // Set before the move, whose notice to the junction is then known as
      // the system's own.
      link->Moved = 1;
      block->setPosition(position);
    }
    block->close();
  }
}

// A lane arrow's or sign's block, or an arm's alignment, moved by the user:
// the junction takes the change when its test allows it. 1 for a refused
// test or open.
int32_t ProcessJunctionReactorFor(KvDbEntity* host, const KvDbObject* changed, CorvaldCadEntity* junction,
                                  ControlEntity* link) {
  DrawingSettings* settings = junction->HostData.DrawingSettings;
  // A link is keyed by its unique id (filed as its object type), its user
  // data (the arm number + 1, filed as its data) and its sub-part count
  // (the lane of a lane arrow, filed as its object index); its own ID is
  // only its place in the junction's list.
  const int32_t id = link->ObjectType;
  const int32_t arm = link->Data;
  // Applies one update: upgraded from notification, marked modified and put
  // back; false when the host object cannot be written.
  const auto applied = [&](auto update) {
    bool wasWritable = false;
    if (!host || host->upgradeFromNotify(wasWritable) != Kv::eOk) return false;
    update();
    host->recordGraphicsModified();
    host->downgradeToNotify(wasWritable);
    return true;
  };
  const auto maintain = [&] {
    junction->HostData.NeedsMaintenance = 1;
    if (settings) settings->MaintenancePending = 1;
  };
  if ((id >= 4000 && id <= 4999) || id == 5000) {
    const KvDbBlockReference* block = KvDbBlockReference::cast(changed);
    if (!block) return 1;
    const sPoint at{block->position().x, block->position().y, block->position().z};
    const double rotation = block->rotation();
    const auto update = [&](int32_t apply) {
      return id == 5000 ? UpdateArmTurnArrowFromBlock(junction, arm - 1, link->ObjectIndex, at, apply)
                        : UpdateArmSignFromBlock(junction, arm, id, at, rotation, apply);
    };
    if (update(0) != 1) return 1;
    if (!applied([&] { update(1); })) return 1;
    maintain();
    return 1;
  }
  if (id != 3000) return -1;
  LinkedList points;
  int32_t curved = 0;
  ExtractSelectedObjectData(changed->objectId(), 0, 0, &curved, &points, 1.0);
  sPLine alignment;
  for (auto* p = static_cast<FollowPts*>(points.Head); p; p = static_cast<FollowPts*>(p->Header.Next)) {
    sPLine::Add(&alignment, &p->Point, p->Bulge);
  }
  ReleaseFollowPoints(&points);
  int32_t result = 1;
  if (UpdateArmAlignmentFromPolyline(junction, arm, &alignment, 0) == 1) {
    const bool done = applied([&] {
      junction->HostData.AlignmentChanged = 1;
      maintain();
      const KvDbObjectId object = KvDbObjectIdFromCADObjectId(&link->CADObjectID);
      for (auto* other = link; other; other = static_cast<ControlEntity*>(other->Header.Next))
        if (other == link ||
            (other->Flags == link->Flags && KvDbObjectIdFromCADObjectId(&other->CADObjectID) == object))
          UpdateArmAlignmentFromPolyline(junction, other->Data, &alignment, 1);
      result = RecalculateJunction(junction, 0);
    });
    if (!done) result = 1;
  }
  sPLine::Drop(&alignment);
  return result;
}

}  // namespace

bool IsUndoCommand(const std::u16string& command) {
  const std::u16string name = platform::AsciiUpper(command);
  return name == u"U" || name == u"UNDO" || name == u"REDO" || name == u"MREDO";
}

std::unique_ptr<KvEditorReactor> NewEditorReactor() { return std::make_unique<CEdReactor>(); }

int32_t AddDocReactor() {
  if (!Settings || Settings->CommandLinePLSwitch || Settings->ConsoleHost) return 1;
  if (editorReactor) return 1;
  editorReactor = std::make_unique<CEdReactor>();
  Settings->CommandStamp = 1;
  kvedEditor()->addReactor(editorReactor.get());
  return 1;
}

int32_t RemoveDocReactor() {
  if (editorReactor) kvedEditor()->removeReactor(editorReactor.get());
  editorReactor.reset();
  for (const KvDbObjectId& id : watchedSurfaces) {
    KvDbObject* surface = nullptr;
    if (kvdbOpenObject(surface, id, Kv::kForRead, true) != Kv::eOk) continue;
    surface->removeReactor(surfaceEdgeReactor.get());
    surface->close();
  }
  watchedSurfaces.clear();
  surfaceEdgeReactor.reset();
  return 1;
}

void LogDAPWhenCloseDrawing(DrawingSettings* settings) {
  if (!settings) return;
  std::vector<Usage> vehicles, parking, junctions;
  ForEachObject(settings, [&](CorvaldCadEntity* object) {
    if (Erased(object)) return;
    switch (object->Header.StructID) {
      case kStructIdPath: {
        auto* path = reinterpret_cast<PathHeader*>(object);
        if (!path->VehicleData) return;
        const bool pooled = settings->VehiclePool && path->SpineVehicle &&
                            GetSpineVehiclesOMEntry(settings->VehiclePool, path->SpineVehicle) != nullptr;
        Count(&vehicles, AttributeText(sCharPtr(path->VehicleData->General.Name)), pooled);
        break;
      }
      case kStructIdParkingRow: {
        const ParkingLayoutStandard* standard = reinterpret_cast<ParkingRowDetails*>(object)->Standard;
        const ParkingLayoutStandardFile* pool = settings->ParkingStandardPool;
        if (standard)
          Count(&parking, AttributeText(sCharPtr(standard->Name)), PoolHoldsNamed(pool ? &pool->Items : nullptr, standard));
        break;
      }
      case kStructIdRoundabout: {
        const JunctionStandard* standard = static_cast<Junction*>(object)->Standard;
        const LibraryStandardFile* pool = settings->JunctionStandardPool;
        if (standard)
          Count(&junctions, AttributeText(sCharPtr(standard->Name)),
                PoolHoldsNamed(pool ? &pool->Items : nullptr, standard));
        break;
      }
      default: break;
    }
  });
  std::vector<WaypointAttribute> attributes;
  const auto add = [&](std::vector<Usage>& list, const char* nameKey, const char* countKey) {
    std::stable_sort(list.begin(), list.end(), [](const Usage& a, const Usage& b) { return a.Count > b.Count; });
    for (size_t n = 1; n <= list.size() && n <= kReportedNames; ++n) {
      attributes.emplace_back(Numbered(nameKey, n).c_str(), list[n - 1].Name.c_str());
      attributes.emplace_back(Numbered(countKey, n).c_str(), list[n - 1].Count);
    }
  };
  add(parking, "ORV.PARKING_STANDARD%d", "ORV.STD%d_NUM_PARKINGROW");
  add(junctions, "ORV.ROUNDABOUT_STANDARD%d", "ORV.STD%d_NUM_ROUNDABOUT");
  add(vehicles, "ORV.VEHICLE_STANDARD%d", "ORV.STD%d_NUM_VEHICLE");
  SendWayPoint(u"ORV.CLOSEDRAWING", u"ORV.CLOSEDRAWING_STATE", attributes);
}

int32_t _impKovexObjectChangeReactor(void* entity, CorvaldCadEntity* object, const void* modified,
                                     int32_t* handled) {
  if (handled) *handled = 0;
  if (!Settings || !object || !modified) return -1;
  HourGlass hourGlass;
  const DrawingSettings* settings = object->HostData.DrawingSettings;
  if (settings && settings->UndoRedoActive) return 1;
  auto* host = static_cast<KvDbEntity*>(entity);
  const auto* changed = static_cast<const KvDbObject*>(modified);
  switch (object->Header.StructID) {
    case kStructIdPath: return RefollowPath(host, reinterpret_cast<PathHeader*>(object), changed);
    case kStructIdRoundabout:
    case kStructIdIntersection: break;
    default: return -1;
  }
  if (Settings->ConsoleHost || Settings->RunMode == 1) return -1;
  const KvDbObjectId changedId = changed->objectId();
  if (KvDbObjectIdFromCADObjectId(&object->HostData.SurfaceCADObjectID) == changedId) {
    KeepSignsOnSurface(object);
    return -1;
  }
  ControlEntity* found = nullptr;
  bool ignored = false;
  for (auto* link = static_cast<ControlEntity*>(object->HostData.ControlEntities.Head); link;
       link = static_cast<ControlEntity*>(link->Header.Next)) {
    if (!(link->Flags & kLinkFollows) || !(link->Flags & (kLinkLaneArrow | kLinkSignContainer))) continue;
    if (KvDbObjectIdFromCADObjectId(&link->CADObjectID) != changedId) continue;
    if (link->Moved) {
      // The system moved it itself.
      link->Moved = 0;
      ignored = true;
      if (handled) *handled = 1;
    } else if (!found) {
      found = link;
    }
  }
  if (ignored || !found) return -1;
  return ProcessJunctionReactor(host, changed, object, found);
}

int32_t ProcessJunctionReactor(void* entity, const void* changed, CorvaldCadEntity* junction, ControlEntity* link) {
  if (!junction || !changed || !link) return -1;
  return ProcessJunctionReactorFor(static_cast<KvDbEntity*>(entity), static_cast<const KvDbObject*>(changed),
                                   junction, link);
}
