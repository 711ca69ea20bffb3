// The host's display: the graphics of each drawn entity, the queue of
// entities to redraw, regeneration with the drawing's extents, hit tests,
// the drag capture of jigs and the drawing of grips.
#include "kovex/display.h"

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>

#include "entitydraw.h"
#include "gigeometry.h"
#include "kovex/kved.h"

namespace kovex {

namespace {

struct Graphics {
  // Made at the first redraw and then reused, so a pointer from EntityGraphics outlives later
  // redraws, though its contents change; it dangles once the entry is erased from the map.
  std::unique_ptr<GiRecording> recording;
  int64_t draws = 0;
};

struct DisplayState {
  std::map<KvDbObjectId, Graphics> entities;
  std::vector<KvDbObjectId> queue;  // in the order queued
  // Holds the same ids as queue, for a quick test of membership; the two must be changed together,
  // or an entity is drawn twice or never queued again.
  std::set<KvDbObjectId> queued;
  DisplayCounters counters;
  ScreenSize screen;
  GiRecording capture;
};

// One state serves all databases; ids carry their database's serial, which is how entries of
// different drawings are told apart.
DisplayState& State() {
  static DisplayState state;
  return state;
}

// The options every display drawing shares: the screen, the view's scale,
// and layers that are off or frozen left out.
void Prepare(GiRecording& recording, KvDbDatabase* database, bool dragging) {
  // The recording may hold an earlier drawing, which would otherwise stay beneath the new one.
  recording.clear();
  GiOptions& options = recording.options();
  options.regenType = kKvGiStandardDisplay;
  options.dragging = dragging;
  options.plotGeneration = false;
  options.postScript = false;
  options.database = database;
  options.pixelsPerUnit = ViewPixelsPerUnit(database);
  recording.accept = [](KvGiDrawable&, const GiTraits& traits) { return LayerShows(traits.layer); };
}

// Draws an entity for the display and counts it.
Graphics& Redraw(KvDbEntity& entity) {
  DisplayState& state = State();
  // Map nodes do not move, so this reference stays good even if drawing adds entries for other
  // entities.
  Graphics& graphics = state.entities[entity.objectId()];
  if (!graphics.recording) graphics.recording = std::make_unique<GiRecording>();
  Prepare(*graphics.recording, entity.database(), false);
  graphics.recording->drawEntity(entity);
  ++graphics.draws;
  ++state.counters.entityDraws;
  // A redraw from any path satisfies a pending request. The set is asked first, so the linear
  // search of the queue runs only for an id that is in it.
  if (state.queued.erase(entity.objectId()))
    std::erase(state.queue, entity.objectId());
  return graphics;
}

}  // namespace

const DisplayCounters& DisplayCounts() { return State().counters; }

// Counts since the entity's entry was made: ResetDisplay and a regeneration drop the entry, so
// after a regeneration a drawn entity starts again at 1.
int64_t EntityDrawCount(const KvDbObjectId& id) {
  const auto it = State().entities.find(id);
  return it == State().entities.end() ? 0 : it->second.draws;
}

// The screen size is kept; recordings are destroyed, so pointers from EntityGraphics must not be
// held across this call.
void ResetDisplay() {
  DisplayState& state = State();
  state.entities.clear();
  state.queue.clear();
  state.queued.clear();
  state.counters = {};
  state.capture.clear();
}

ScreenSize Screen() { return State().screen; }
void SetScreen(ScreenSize size) {
  // A size with a zero or negative side is ignored and the former one stays, which keeps the scale
  // in ViewPixelsPerUnit above zero.
  if (size.width > 0 && size.height > 0) State().screen = size;
}

// Divides the screen's height by the active viewport's height: 600 pixels over a view 300 units
// high give 2 pixels per unit. Without a database, a viewport or a usable height the scale is 1.
double ViewPixelsPerUnit(KvDbDatabase* database) {
  double viewHeight = 0;
  KvDbViewportTable* table = nullptr;
  if (database && database->getViewportTable(table, Kv::kForRead) == Kv::eOk) {
    KvDbSymbolTableRecord* record = nullptr;
    if (table->getAt(u"*Active", record, Kv::kForRead) == Kv::eOk) {
      if (const auto* viewport = KvDbViewportTableRecord::cast(record)) viewHeight = viewport->height();
      record->close();
    }
    table->close();
  }
  return viewHeight > 0 && std::isfinite(viewHeight) ? State().screen.height / viewHeight : 1.0;
}

void QueueGraphicsModified(const KvDbObjectId& id) {
  DisplayState& state = State();
  // insert reports whether the id was new, so an entity modified many times keeps its first place
  // in the queue and is drawn once per flush.
  if (!id.isNull() && state.queued.insert(id).second) state.queue.push_back(id);
}

bool IsQueuedForRedraw(const KvDbObjectId& id) { return State().queued.count(id) != 0; }

int32_t FlushDisplay() {
  DisplayState& state = State();
  ++state.counters.flushes;
  // A copy, because Redraw and the branch for missing entities erase from the queue during the
  // loop.
  const std::vector<KvDbObjectId> queue = state.queue;
  int32_t drawn = 0;
  for (const KvDbObjectId& id : queue) {
    KvDbEntity* entity = nullptr;
    const Kv::ErrorStatus status = kvdbOpenObject(entity, id, Kv::kForRead);
    if (status == Kv::eOk) {
      Redraw(*entity);
      entity->close();
      // An entity open for write matches neither branch: it stays queued and is tried again at the
      // next flush.
      ++drawn;
    } else if (status != Kv::eWasOpenForWrite) {
      // Gone, erased or no entity: nothing to show.
      state.entities.erase(id);
      state.queued.erase(id);
      std::erase(state.queue, id);
    }
  }
  return drawn;
}

void RegenerateDisplay(KvDbDatabase* database) {
  if (!database) return;
  DisplayState& state = State();
  ++state.counters.regenerations;
  const uint64_t serial = database->serial();
  // Everything kept for this drawing goes first, so entities since erased leave no graphics
  // behind; entries of other drawings have another serial and stay.
  std::erase_if(state.entities, [&](const auto& entry) { return entry.first.databaseSerial == serial; });
  std::erase_if(state.queue, [&](const KvDbObjectId& id) { return id.databaseSerial == serial; });
  std::erase_if(state.queued, [&](const KvDbObjectId& id) { return id.databaseSerial == serial; });
  KvGePoint3d low, high;
  bool any = false;
  for (const KvDbObjectId& space : {database->modelSpaceId(), database->paperSpaceId()}) {
    const bool model = space == database->modelSpaceId();
    for (const KvDbObjectId& id : DrawOrder(space)) {
      KvDbEntity* entity = nullptr;
      if (kvdbOpenObject(entity, id, Kv::kForRead) != Kv::eOk) continue;
      const Graphics& graphics = Redraw(*entity);
      entity->close();
      // Paper space is drawn too, but only model space counts towards the extents.
      if (!model) continue;
      // The recording belongs to the display state, not to the entity, so it can be read after the
      // entity is closed.
      const GiRecording& r = *graphics.recording;
      for (const GiPrimitive& p : r.primitives()) gi::Bounds3(r, p, &low, &high, &any);
    }
  }
  // A drawing that draws nothing has the empty extents of drawing files.
  if (!any) {
    // Low lies above high, which no real box has, so readers can tell that there are no extents.
    low = {1e20, 1e20, 1e20};
    high = {-1e20, -1e20, -1e20};
  }
  database->setExtmin(low);
  database->setExtmax(high);
}

void DrawEntityNow(KvDbEntity& entity) {
  // Only entities of a database are on the display.
  if (!entity.objectId().isNull()) Redraw(entity);
}

const GiRecording* EntityGraphics(const KvDbObjectId& id) {
  const auto it = State().entities.find(id);
  return it == State().entities.end() ? nullptr : it->second.recording.get();
}

// Measures in x and y only. An entity not yet drawn is drawn on demand; one that cannot be opened
// or draws nothing is infinitely far, so no finite tolerance hits it.
double DistanceToEntity(const KvDbObjectId& id, const KvGePoint3d& point) {
  const GiRecording* r = EntityGraphics(id);
  if (!r) {
    KvDbEntity* entity = nullptr;
    if (kvdbOpenObject(entity, id, Kv::kForRead) != Kv::eOk) return std::numeric_limits<double>::infinity();
    r = Redraw(*entity).recording.get();
    entity->close();
  }
  double best = std::numeric_limits<double>::infinity();
  for (const GiPrimitive& p : r->primitives()) best = std::min(best, gi::Distance(*r, p, point.x, point.y));
  return best;
}

std::vector<KvDbObjectId> EntitiesNear(KvDbDatabase* database, const KvGePoint3d& point, double tolerance) {
  std::vector<KvDbObjectId> near;
  if (!database) return near;
  const std::vector<KvDbObjectId> order = DrawOrder(database->currentSpaceId());
  // Walks the draw order backwards, so the entity drawn last, on top of the others, comes first in
  // the result.
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (DistanceToEntity(*it, point) <= tolerance) near.push_back(*it);
  return near;
}

bool EntityExtents(const KvDbObjectId& id, KvGePoint2d* low, KvGePoint2d* high) {
  const GiRecording* r = EntityGraphics(id);
  if (!r) {
    KvDbEntity* entity = nullptr;
    if (kvdbOpenObject(entity, id, Kv::kForRead) != Kv::eOk) return false;
    r = Redraw(*entity).recording.get();
    entity->close();
  }
  gi::Box2 box;
  for (const GiPrimitive& p : r->primitives()) box.add(gi::Bounds(*r, p));
  // Nothing drawn means no box: low and high are left as the caller had them.
  if (box.empty()) return false;
  *low = {box.minX, box.minY};
  *high = {box.maxX, box.maxY};
  return true;
}

// Draws into the one shared capture, leaving the entity's display graphics, counters and queue
// alone. The next call overwrites what the returned reference shows. An entity outside any
// database takes its view scale from the working database.
const GiRecording& CaptureDrag(KvDbEntity& entity) {
  GiRecording& capture = State().capture;
  Prepare(capture, entity.database() ? entity.database() : kvdbWorkingDatabase(), true);
  capture.drawEntity(entity);
  return capture;
}

const GiRecording& LastCapture() { return State().capture; }

// False means the grip has no drawing callback and nothing was added to the recording, so the
// caller can draw a grip of its own.
bool DrawGrip(KvDbGripData* grip, const KvDbObjectId& entity, double gripSize, GiRecording& into) {
  if (!grip || !grip->worldDraw()) return false;
  KvGePoint3d at = grip->gripPoint();
  grip->worldDraw()(grip, &into.worldDraw(), entity, 0, &at, gripSize);
  return true;
}

}  // namespace kovex

Kv::ErrorStatus KvDbEntity::draw() {
  // An entity without an id is skipped there, and the result is still eOk.
  kovex::DrawEntityNow(*this);
  return Kv::eOk;
}

void kvedUpdateDisplay() {
  kovex::FlushDisplay();
  ++kovex::State().counters.updates;
}
