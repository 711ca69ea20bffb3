// Picks and selection: the pick box, snaps, the last entity, windows and
// crossings over entity extents, the pick-first and gripped sets, and the
// SDK's selection sets.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "editor.h"
#include "entitydraw.h"
#include "kovex/display.h"
#include "platform/text.h"

namespace kovex {

namespace {

// The first word of a selection set's name ("KVSS"), so that it is never
// taken for an entity's name.
constexpr int64_t kSetTag = 0x4B565353;

// Set numbers count upward and a freed one is not handed out again while this state lasts, so the
// name of a freed set cannot come to mean a newer set.
struct SelectionState {
  std::map<int64_t, std::vector<KvDbObjectId>> sets;
  int64_t next = 1;
  std::vector<KvDbObjectId> pickFirst, gripped;
};

SelectionState& Selection() {
  static SelectionState state;
  return state;
}

// Gives null for a null name, a name without the tag, or a set already freed. The pointer goes
// into the map and survives the adding of other sets, but not the freeing of its own.
std::vector<KvDbObjectId>* SetOf(const kv_name name) {
  if (!name || name[0] != kSetTag) return nullptr;
  const auto it = Selection().sets.find(name[1]);
  return it == Selection().sets.end() ? nullptr : &it->second;
}

void NameOf(int64_t number, kv_name name) {
  name[0] = kSetTag;
  name[1] = number;
}

// Takes the list by value so that callers can move theirs in. Nothing is filtered here: duplicates
// and erased entities are the caller's concern.
int64_t NewSet(std::vector<KvDbObjectId> ids) {
  const int64_t number = Selection().next++;
  Selection().sets.emplace(number, std::move(ids));
  return number;
}

// Keeps the order of first arrival. The search is linear, so building a set of n entities costs
// about n squared comparisons.
void AddUnique(std::vector<KvDbObjectId>& set, const KvDbObjectId& id) {
  if (std::find(set.begin(), set.end(), id) == set.end()) set.push_back(id);
}

std::u16string Count(size_t count) { return platform::Utf8ToUtf16(std::to_string(count)); }

}  // namespace

double UnitsPerPixel() { return 1.0 / ViewPixelsPerUnit(kvdbWorkingDatabase()); }

std::vector<KvDbObjectId> EntitiesAtPick(const KvGePoint3d& world) {
  KvDbDatabase* database = kvdbWorkingDatabase();
  if (!database) return {};
  // PICKBOX counts pixels, so it is scaled to drawing units: at 20 pixels per unit, a PICKBOX of 3
  // reaches 3 / 20 = 0.15 units.
  return EntitiesNear(database, world, HostInt(u"PICKBOX", 3) * UnitsPerPixel());
}

KvDbObjectId PickEntity(const KvGePoint3d& world) {
  const std::vector<KvDbObjectId> near = EntitiesAtPick(world);
  return near.empty() ? KvDbObjectId{} : near.front();
}

// Writes snapped only when some entity near the pick offers a point for the mode; otherwise it
// returns false and leaves it as it was. Of points equally near, the first met wins.
bool SnapPoint(int32_t mode, const KvGePoint3d& pickWorld, KvGePoint3d* snapped) {
  KvDbDatabase* database = kvdbWorkingDatabase();
  if (!database) return false;
  const KvGePoint3d last = LastPoint();
  double best = std::numeric_limits<double>::infinity();
  for (const KvDbObjectId& id : EntitiesNear(database, pickWorld, HostInt(u"PICKBOX", 3) * UnitsPerPixel())) {
    KvDbEntity* entity = nullptr;
    // An entity that cannot be opened is passed over, so it does not spoil the snap to its
    // neighbours.
    if (kvdbOpenObject(entity, id, Kv::kForRead) != Kv::eOk) continue;
    std::vector<KvGePoint3d> points;
    std::vector<int32_t> geometry;
    entity->getOsnapPoints(mode, 0, pickWorld, last, KvGeMatrix3d{}, points, geometry);
    entity->close();
    for (const KvGePoint3d& point : points) {
      const double distance = point.distanceTo(pickWorld);
      if (distance < best) {
        best = distance;
        *snapped = point;
      }
    }
  }
  // Still infinite means that no candidate was met.
  return std::isfinite(best);
}

// The ids are copied out so that the space can be closed before anyone opens its entities. No
// database, or a space that does not open, gives an empty list.
std::vector<KvDbObjectId> SpaceEntities() {
  KvDbDatabase* database = kvdbWorkingDatabase();
  if (!database) return {};
  KvDbBlockTableRecord* space = nullptr;
  if (kvdbOpenObject(space, database->currentSpaceId(), Kv::kForRead) != Kv::eOk) return {};
  std::vector<KvDbObjectId> ids = space->entityIds();
  space->close();
  return ids;
}

KvDbObjectId LastEntity() {
  const std::vector<KvDbObjectId> ids = SpaceEntities();
  return ids.empty() ? KvDbObjectId{} : ids.back();
}

// The corners may come in either order, and z plays no part. Entities without extents are left
// out.
std::vector<KvDbObjectId> EntitiesInBox(const KvGePoint3d& first, const KvGePoint3d& second, bool crossing) {
  const double minX = std::min(first.x, second.x), maxX = std::max(first.x, second.x);
  const double minY = std::min(first.y, second.y), maxY = std::max(first.y, second.y);
  std::vector<KvDbObjectId> inside;
  for (const KvDbObjectId& id : SpaceEntities()) {
    KvGePoint2d low, high;
    if (!EntityExtents(id, &low, &high)) continue;
    const bool within = low.x >= minX && high.x <= maxX && low.y >= minY && high.y <= maxY;
    // With a box from 0,0 to 10,10 and extents from 8,2 to 12,4, within fails because 12 > 10,
    // while touches holds because 8 <= 10 and 12 >= 0. Only extents are compared, so a crossing
    // can take an entity whose own lines miss the box.
    const bool touches = low.x <= maxX && high.x >= minX && low.y <= maxY && high.y >= minY;
    if (crossing ? touches : within) inside.push_back(id);
  }
  return inside;
}

std::vector<KvDbObjectId>& PickFirstSet() { return Selection().pickFirst; }
std::vector<KvDbObjectId>& GrippedSet() { return Selection().gripped; }

std::vector<KvDbObjectId> SelectedEntities() {
  std::vector<KvDbObjectId> selected;
  for (const KvDbObjectId& id : Selection().pickFirst) AddUnique(selected, id);
  for (const KvDbObjectId& id : Selection().gripped) AddUnique(selected, id);
  return selected;
}

// Drops from both sets whatever was not selected before the command. With A and B selected before
// and a pick-first set of B and C, only B remains.
void EndCommandSelection(const std::vector<KvDbObjectId>& selectedBefore) {
  const auto keep = [&selectedBefore](std::vector<KvDbObjectId>& set) {
    std::erase_if(set, [&selectedBefore](const KvDbObjectId& id) {
      return std::find(selectedBefore.begin(), selectedBefore.end(), id) == selectedBefore.end();
    });
  };
  keep(Selection().pickFirst);
  keep(Selection().gripped);
}

std::vector<KvDbObjectId> LiveEntities(const std::vector<KvDbObjectId>& ids) {
  std::vector<KvDbObjectId> live;
  for (const KvDbObjectId& id : ids)
    if (id.isValid() && !id.isErased()) live.push_back(id);
  return live;
}

void ResetSelection() { Selection() = SelectionState{}; }

}  // namespace kovex

using kovex::ScriptQueue;

// Gathers entities over any number of answers until an empty one ends the selection. A cancel or a
// wrong answer returns at once and drops what was gathered; no set has been made by then, so there
// is none to free.
int32_t kvedSSGet(const std::u16string& prompt, kv_name selectionSet) {
  (void)kovex::TakeKeywords();
  std::vector<KvDbObjectId> chosen;
  for (;;) {
    ScriptQueue::Line line;
    if (!kovex::ReadAnswer(prompt, u"selection", false, nullptr, &line)) return kovex::CancelAnswer();
    const std::u16string text = kovex::Trimmed(line.text);
    if (text.empty()) break;
    if (kovex::IsCancelText(text)) return kovex::CancelAnswer();
    std::vector<KvDbObjectId> found;
    const std::u16string upper = platform::AsciiUpper(text);
    const size_t blank = text.find(u' ');
    // Without a blank, find gives npos and the word is the whole answer. The text is already
    // trimmed, so a blank found here lies between two parts.
    const std::u16string word = upper.substr(0, blank);
    if (upper == u"L") {
      if (const KvDbObjectId last = kovex::LastEntity(); !last.isNull()) found.push_back(last);
    } else if (upper == u"ALL") {
      found = kovex::SpaceEntities();
    } else if ((word == u"W" || word == u"C") && blank != std::u16string::npos) {
      const std::u16string corners = kovex::Trimmed(std::u16string_view(text).substr(blank + 1));
      // For "W 0,0 10,5" the corners are "0,0 10,5", and the blank at index 3 parts them into 0,0
      // and 10,5.
      const size_t gap = corners.find(u' ');
      KvGePoint3d first, second;
      if (gap == std::u16string::npos ||
          kovex::ParsePointAnswer(std::u16string_view(corners).substr(0, gap), &first) != kovex::PointParse::kPoint ||
          kovex::ParsePointAnswer(std::u16string_view(corners).substr(gap + 1), &second) != kovex::PointParse::kPoint)
        return kovex::WrongAnswer(line, u"a window of two points");
      found = kovex::EntitiesInBox(first, second, word == u"C");
    } else {
      KvGePoint3d world;
      if (kovex::ParsePointAnswer(text, &world) != kovex::PointParse::kPoint)
        return kovex::WrongAnswer(line, u"a selection");
      if (const KvDbObjectId picked = kovex::PickEntity(world); !picked.isNull()) found.push_back(picked);
    }
    // Duplicates are those found that did not make the set grow: with 7 chosen and 5 found, growth
    // to 10 means 3 were new, and the line reads "5 found, 2 duplicate".
    const size_t before = chosen.size();
    for (const KvDbObjectId& id : found) kovex::AddUnique(chosen, id);
    kvutPrintf(kovex::Count(found.size()) + u" found" +
               (chosen.size() - before < found.size()
                    ? u", " + kovex::Count(found.size() - (chosen.size() - before)) + u" duplicate"
                    : std::u16string()) +
               u"\n");
  }
  if (chosen.empty()) {
    kvutPrintf(u"Nothing was selected.\n");
    return kKvError;
  }
  kovex::NameOf(kovex::NewSet(std::move(chosen)), selectionSet);
  return kKvNormal;
}

int32_t kvedSSGetAtPoint(const KvGePoint3d& point, kv_name selectionSet) {
  if (!selectionSet) return kKvError;
  // The caller's point is in the user coordinate system, while the pick works in world
  // coordinates.
  std::vector<KvDbObjectId> under = kovex::EntitiesAtPick(kovex::UcsToWorld(point));
  if (under.empty()) return kKvError;
  kovex::NameOf(kovex::NewSet(std::move(under)), selectionSet);
  return kKvNormal;
}

int32_t kvedSSGetFirst(kv_name gripped, kv_name pickFirst) {
  // The command running now takes the sets as its implied selection.
  if (!kovex::Frames().empty()) kovex::Frames().front().readSelection = true;
  // Each name asked for gets a new set holding a copy, which the caller releases with kvedSSFree.
  // Later changes to the held selection do not reach it.
  auto give = [](const std::vector<KvDbObjectId>& held, kv_name name) {
    if (!name) return;
    const std::vector<KvDbObjectId> live = kovex::LiveEntities(held);
    if (live.empty()) {
      // Zeros tell the caller that nothing is held, since the call itself still returns kKvNormal.
      // SetOf does not take them for a set.
      name[0] = name[1] = 0;
    } else {
      kovex::NameOf(kovex::NewSet(live), name);
    }
  };
  give(kovex::GrippedSet(), gripped);
  give(kovex::PickFirstSet(), pickFirst);
  return kKvNormal;
}

int32_t kvedSSSetFirst(const kv_name gripped, const kv_name pickFirst) {
  const std::vector<KvDbObjectId>* grippedIds = gripped ? kovex::SetOf(gripped) : nullptr;
  const std::vector<KvDbObjectId>* pickFirstIds = pickFirst ? kovex::SetOf(pickFirst) : nullptr;
  // Both names are checked before either selection changes, so one bad name leaves both as they
  // were. A null name is no error: it empties that selection.
  if ((gripped && !grippedIds) || (pickFirst && !pickFirstIds)) return kKvError;
  kovex::GrippedSet() = grippedIds ? *grippedIds : std::vector<KvDbObjectId>{};
  kovex::PickFirstSet() = pickFirstIds ? *pickFirstIds : std::vector<KvDbObjectId>{};
  return kKvNormal;
}

// Only the list of ids goes; the entities stay. Freeing the same name twice gives kKvError the
// second time.
int32_t kvedSSFree(const kv_name selectionSet) {
  if (!kovex::SetOf(selectionSet)) return kKvError;
  kovex::Selection().sets.erase(selectionSet[1]);
  return kKvNormal;
}

int32_t kvedSSLength(const kv_name selectionSet, int32_t& length) {
  const std::vector<KvDbObjectId>* set = kovex::SetOf(selectionSet);
  if (!set) return kKvError;
  // Counts the ids as stored, including entities erased since they were added.
  length = static_cast<int32_t>(set->size());
  return kKvNormal;
}

int32_t kvedSSName(const kv_name selectionSet, int32_t index, kv_name entity) {
  const std::vector<KvDbObjectId>* set = kovex::SetOf(selectionSet);
  // Indexes start at 0. The negative test comes before the cast, which would turn -1 into a huge
  // unsigned number.
  if (!set || index < 0 || static_cast<size_t>(index) >= set->size()) return kKvError;
  kvdbGetEntityName(entity, (*set)[static_cast<size_t>(index)]);
  return kKvNormal;
}

int32_t kvedSSAdd(const kv_name entity, const kv_name selectionSet, kv_name result) {
  KvDbObjectId id;
  // The entity is checked before any set is touched, so a bad or erased one neither makes a new
  // set nor alters an old one.
  if (entity && (kvdbGetObjectId(id, entity) != Kv::eOk || id.isErased())) return kKvError;
  // Without a set to add to, a new one is made, empty if no entity was given either. Its name goes
  // to result, which must then not be null.
  if (!selectionSet) {
    std::vector<KvDbObjectId> ids;
    if (entity) ids.push_back(id);
    kovex::NameOf(kovex::NewSet(std::move(ids)), result);
    return kKvNormal;
  }
  std::vector<KvDbObjectId>* set = kovex::SetOf(selectionSet);
  if (!set) return kKvError;
  if (entity) kovex::AddUnique(*set, id);
  // Adding to an existing set keeps its name. The result may be null or the same array as
  // selectionSet, and then there is nothing to copy.
  if (result && result != selectionSet) {
    result[0] = selectionSet[0];
    result[1] = selectionSet[1];
  }
  return kKvNormal;
}
