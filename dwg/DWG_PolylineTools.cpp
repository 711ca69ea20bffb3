// Joining the polylines of a list, the area of a closed polyline, and the
// release of named host objects.
#include "dwg/DWG_PolylineTools.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "clay/CLAY_Lists.h"
#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_Drawing.h"
#include "dwg/DWG_PolylineParts.h"
#include "dwg/DWG_PolylineWalk.h"
#include "lib_dwg.h"
#include "lib_geom.h"
#include "NamedCadObject.h"

namespace {

constexpr char kSource[] = "..\\dwg\\DWG_PolylineTools";

constexpr int32_t kSmallList = 50;       // lists below this are grouped by quarters
// With 79 entries the size is 4 and would need 20 groups; the cap stops at 18 and the last group
// takes entries 68 to 78.
constexpr int32_t kMostGroups = 18;
constexpr double kClosingGap = 1e-6;     // end points this close close the polyline

// One polyline of the list. The links are indexes into the joiner's entries, -1 for none:
// startLink is the entry met at this one's start, endLink the one at its end. A reversed flag
// means that like ends meet, start with start or end with end. The points are copies taken before
// any joining.
struct PolylineJoinEntry {
  DwgEntityPLine* entity;
  sPoint start;
  sPoint end;
  bool hasPoints;
  int32_t startLink = -1;
  bool startReversed = false;
  int32_t endLink = -1;
  bool endReversed = false;
  // Set on absorbed entries and on the head that absorbed them, so neither is taken by a later
  // chain.
  bool joined = false;
  bool priority = false;
};

struct JoinGroup {
  int32_t first;
  int32_t last;
  double minX, minY, maxX, maxY;
};

// Works on indexes and needs a fixed order of calls: fill entries, BuildGroups, Match,
// PrepareWalks, then ChainHead and JoinChain. The entries must not grow after that, since visited_
// is sized from them and JoinChain holds references into them.
class PolylineJoiner {
 public:
  PolylineJoiner(double tolerance, bool allowOpposing, bool withPriority)
      : tolerance_(tolerance), allowOpposing_(allowOpposing), withPriority_(withPriority) {}

  std::vector<PolylineJoinEntry> entries;

  // Fewer than 8 entries make a single group, since a quarter of them is less than 2. 49 entries
  // give groups of 12, the last with one entry.
  void BuildGroups() {
    const auto n = static_cast<int32_t>(entries.size());
    const int32_t size = n < kSmallList ? n / 4 : n / 16;
    if (size < 2) {
      AddGroup(0, n - 1);
      return;
    }
    // The last group takes whatever the others leave, so that no entry is
    // left out of the matching.
    for (int32_t first = 0; first < n; first += size) {
      const bool lastGroup = static_cast<int32_t>(groups_.size()) == kMostGroups - 1;
      AddGroup(first, lastGroup ? n - 1 : std::min(first + size, n) - 1);
      if (lastGroup) break;
    }
  }

  // Ordered pairs, a group with itself included: MatchPair writes only the links of its first
  // entry, so two entries have to be seen both ways round.
  void Match() {
    for (const JoinGroup& g1 : groups_)
      for (const JoinGroup& g2 : groups_) {
        // The boxes hold the end points only: grown by the tolerance, so
        // that ends meeting across the edge of a box are still compared.
        if (g1.maxX + tolerance_ < g2.minX || g2.maxX + tolerance_ < g1.minX || g1.maxY + tolerance_ < g2.minY ||
            g2.maxY + tolerance_ < g1.minY)
          continue;
        for (int32_t i = g1.first; i <= g1.last; ++i)
          for (int32_t j = g2.first; j <= g2.last; ++j)
            if (i != j) MatchPair(i, j);
      }
  }

  // Follows the links from the start entry and appends each polyline met to
  // the start entry's polyline; the number appended.
  int32_t JoinChain(int32_t start, bool backwards) {
    // A new number makes the marks of earlier walks stale without clearing visited_.
    ++walk_;
    PolylineJoinEntry& head = entries[static_cast<size_t>(start)];
    visited_[static_cast<size_t>(start)] = walk_;
    int32_t next = -1;
    bool nextBackwards = false;
    Follow(head, backwards, &next, &nextBackwards);
    // Returns before the head is marked or reversed, so the caller can still try the other
    // direction.
    if (!Joinable(next)) return 0;
    head.joined = true;
    sPLine* target = &head.entity->PLine;
    // Turned round so that the end to append at, its start until now, becomes its last vertex.
    if (backwards) ReversesPLine(target);
    int32_t count = 0;
    while (Joinable(next)) {
      PolylineJoinEntry& entry = entries[static_cast<size_t>(next)];
      visited_[static_cast<size_t>(next)] = walk_;
      entry.joined = true;
      sPLine* polyline = &entry.entity->PLine;
      if (nextBackwards) ReversesPLine(polyline);
      RemoveFromList(entry.entity);
      // The first vertex repeats the target's last and is dropped. Its bulge describes the segment
      // that leaves the joint, so it is read before the drop and handed to the target's last
      // vertex.
      if (sPLineVertex* joint = polyline->FirstVertex) {
        const double bulge = joint->Bulge;
        DropsPLineVertex(joint);
        if (bulge != 0.0 && target->LastVertex) target->LastVertex->Bulge = bulge;
      }
      JoinsPLines(target, polyline, false, false);
      ++count;
      Follow(entry, nextBackwards, &next, &nextBackwards);
    }
    return count;
  }

  // Walk numbers start at 1, so the zeros here mean not yet met.
  void PrepareWalks() { visited_.assign(entries.size(), 0); }

  // Back along the start links to the head of the chain. A ring through the
  // entry has no head: the entry itself heads it.
  int32_t ChainHead(int32_t from) {
    ++walk_;
    int32_t head = from;
    visited_[static_cast<size_t>(head)] = walk_;
    for (;;) {
      const int32_t before = entries[static_cast<size_t>(head)].startLink;
      if (before == from) return from;
      // The second test ends a loop of start links that does not lead back through the entry asked
      // for.
      if (before < 0 || visited_[static_cast<size_t>(before)] == walk_) return head;
      head = before;
      visited_[static_cast<size_t>(head)] = walk_;
    }
  }

 private:
  void AddGroup(int32_t first, int32_t last) {
    // The box starts inverted and infinite: a group without points keeps it and fails the overlap
    // test in Match.
    JoinGroup group{first, last, HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (int32_t i = first; i <= last; ++i) {
      const PolylineJoinEntry& e = entries[static_cast<size_t>(i)];
      if (!e.hasPoints) continue;
      for (const sPoint* p : {&e.start, &e.end}) {
        group.minX = std::min(group.minX, p->x);
        group.minY = std::min(group.minY, p->y);
        group.maxX = std::max(group.maxX, p->x);
        group.maxY = std::max(group.maxY, p->y);
      }
    }
    groups_.push_back(group);
  }

  bool Meet(const sPoint& a, const sPoint& b) const {
    return std::fabs(a.x - b.x) < tolerance_ && std::fabs(a.y - b.y) < tolerance_;
  }

  // The first case that holds decides, so a pair sets at most one link of i, and meetings in the
  // same direction come before opposing ones.
  void MatchPair(int32_t i, int32_t j) {
    PolylineJoinEntry& a = entries[static_cast<size_t>(i)];
    const PolylineJoinEntry& b = entries[static_cast<size_t>(j)];
    if (!a.hasPoints || !b.hasPoints) return;
    if (Meet(a.start, b.end))
      SetLink(i, &a.startLink, &a.startReversed, j, false);
    else if (Meet(a.end, b.start))
      SetLink(i, &a.endLink, &a.endReversed, j, false);
    else if (allowOpposing_ && Meet(a.start, b.start))
      SetLink(i, &a.startLink, &a.startReversed, j, true);
    else if (allowOpposing_ && Meet(a.end, b.end))
      SetLink(i, &a.endLink, &a.endReversed, j, true);
  }

  // Without a priority polyline the latest match replaces an earlier one. With one, the first
  // match stays, except that an entry with priority gives up a reversed link for one in its own
  // direction.
  void SetLink(int32_t i, int32_t* link, bool* reversed, int32_t j, bool reversedLink) {
    bool set;
    if (!withPriority_)
      set = true;
    else if (entries[static_cast<size_t>(i)].priority)
      set = reversedLink ? *link < 0 : (*link < 0 || *reversed);
    else
      set = *link < 0;
    if (!set) return;
    *link = j;
    *reversed = reversedLink;
    // The priority spreads along the chain.
    if (withPriority_ && entries[static_cast<size_t>(i)].priority) entries[static_cast<size_t>(j)].priority = true;
  }

  // The flag handed on tells whether the next polyline is entered at its end. Leaving by the start
  // normally arrives at an end, so the walk goes on backwards; a reversed start link arrives at a
  // start and turns the walk forwards.
  void Follow(const PolylineJoinEntry& entry, bool backwards, int32_t* next, bool* nextBackwards) const {
    if (!backwards) {
      *next = entry.endLink;
      *nextBackwards = entry.endReversed;
    } else {
      *next = entry.startLink;
      *nextBackwards = !entry.startReversed;
    }
  }

  // An entry that no chain has absorbed and that this walk has not met.
  bool Joinable(int32_t index) const {
    return index >= 0 && !entries[static_cast<size_t>(index)].joined &&
           visited_[static_cast<size_t>(index)] != walk_;
  }

  double tolerance_;
  bool allowOpposing_;
  bool withPriority_;
  std::vector<JoinGroup> groups_;
  std::vector<uint32_t> visited_;
  uint32_t walk_ = 0;
};

int32_t ReleaseNamedCadObject(void* record) { return DropNamedCadObjectData(static_cast<NamedCadObject*>(record)); }

}  // namespace

int32_t IntegratePolylinesList(LinkedList* linkedListOfPolylines, double tolerance,
                               bool allowOpposingPolylineDirectionAtJoins, DwgEntityPLine* priorityPolyLine) {
  if (!linkedListOfPolylines || !(tolerance > 0.0)) return 0;
  PolylineJoiner joiner(tolerance, allowOpposingPolylineDirectionAtJoins, priorityPolyLine != nullptr);
  // Stays -1 when the priority polyline is not in the list; its pass is then skipped.
  int32_t priority = -1;
  for (void* record = linkedListOfPolylines->Head; record; record = static_cast<StructHeader*>(record)->Next) {
    auto* entity = static_cast<DwgEntityPLine*>(record);
    PolylineJoinEntry entry{};
    entry.entity = entity;
    entry.hasPoints = entity->PLine.FirstVertex != nullptr;
    if (entry.hasPoints) {
      entry.start = entity->PLine.FirstVertex->Point;
      entry.end = entity->PLine.LastVertex->Point;
    }
    if (entity == priorityPolyLine) {
      entry.priority = true;
      priority = static_cast<int32_t>(joiner.entries.size());
    }
    joiner.entries.push_back(entry);
  }
  if (joiner.entries.empty()) return 0;
  joiner.BuildGroups();
  joiner.Match();
  joiner.PrepareWalks();

  int32_t joined = 0;
  if (priority >= 0) {
    const int32_t head = joiner.ChainHead(priority);
    int32_t count = joiner.JoinChain(head, false);
    // A JoinChain that returned 0 has changed nothing, so the head can be walked the other way.
    if (count == 0) count = joiner.JoinChain(head, true);
    joined += count;
  }
  const auto n = static_cast<int32_t>(joiner.entries.size());
  // Starts only at chain heads, entries with an end link and no start link. Joined marks are not
  // taken back, so passes that join something must run out.
  for (bool changed = true; changed;) {
    changed = false;
    for (int32_t i = 0; i < n; ++i) {
      const PolylineJoinEntry& e = joiner.entries[static_cast<size_t>(i)];
      if (e.joined || e.startLink >= 0 || e.endLink < 0 || joiner.entries[static_cast<size_t>(e.endLink)].joined)
        continue;
      const int32_t count = joiner.JoinChain(i, false);
      if (count > 0) changed = true;
      joined += count;
    }
  }
  // What is left may be chains that hang by start links alone, such as two polylines whose starts
  // meet. The first is reversed and the second appended as it stands.
  if (allowOpposingPolylineDirectionAtJoins) {
    for (int32_t i = 0; i < n; ++i) {
      const PolylineJoinEntry& e = joiner.entries[static_cast<size_t>(i)];
      if (e.joined || e.startLink < 0 || e.endLink >= 0 || joiner.entries[static_cast<size_t>(e.startLink)].joined)
        continue;
      joined += joiner.JoinChain(i, true);
    }
  }
  return joined;
}

// A unit square from (0,0) counter-clockwise gives edge terms 0, 0, 2 and 0, so twice is 2 and the
// area 1; clockwise it comes out as -1.
bool PolylineSignedArea(const sPLine* polyLine, double* area) {
  if (area) *area = 0.0;
  if (!polyLine || !area || !polyLine->FirstVertex) return false;
  const sPLineVertex* first = polyLine->FirstVertex;
  const sPLineVertex* last = polyLine->LastVertex;
  const bool gap = Distance2D(&first->Point, &last->Point) > kClosingGap;
  if (gap && !sPLine::IsClosed(polyLine)) return false;
  // Trapezoids down to the level of the first vertex, which keeps the terms
  // small near the polyline, in one pass; each arc adds or takes away the
  // segment between it and its chord.
  const double base = first->y;
  double twice = 0.0, arcs = 0.0;
  auto add = [&](const sPLineVertex* p, const sPoint& q, double bulge) {
    twice += (p->x - q.x) * ((p->y - base) + (q.y - base));
    if (bulge > 0.0)
      arcs += ArcSegmentArea(&p->Point, &q, bulge);
    else if (bulge < 0.0)
      arcs -= ArcSegmentArea(&p->Point, &q, bulge);
  };
  // Straight edges, the common case, in a tight loop over the coordinates
  // already loaded.
  double px = first->x, py = first->y - base;
  polyline_parts::ForEachListedSegment(first, [&](const sPLineVertex* v, const sPLineVertex* w) {
    const double qx = w->x, qy = w->y - base;
    if (v->Bulge == 0.0)
      twice += (px - qx) * (py + qy);
    else
      add(v, w->Point, v->Bulge);
    px = qx;
    py = qy;
  });
  if (polyLine->Closed && gap) add(last, first->Point, last->Bulge);
  *area = twice / 2.0 + arcs;
  return true;
}

bool PolylineArea(const sPLine* polyLine, double* area) {
  if (!PolylineSignedArea(polyLine, area)) return false;
  *area = std::fabs(*area);
  return true;
}

// Frees the name only, not the record, and nulls the pointer so that a second call does not free
// it again. A null pointer or a record with another StructID is left alone; the result is 1 either
// way.
int32_t DropNamedCadObjectData(NamedCadObject* NamedObj) {
  if (NamedObj && NamedObj->Header.StructID == kStructIdNamedCadObject) {
    ReleaseMemory(NamedObj->Name, kSource, __LINE__);
    NamedObj->Name = nullptr;
  }
  return 1;
}

int32_t DropNamedCadObjectLList(LinkedList* LList) {
  if (!LList) return 1;
  ReleaseListMemory(LList->Head, ReleaseNamedCadObject, kSource, __LINE__);
  LList->Head = LList->Tail = nullptr;
  return 1;
}
