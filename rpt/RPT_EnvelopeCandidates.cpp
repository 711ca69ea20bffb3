// Envelope candidates: choosing the outline points that can reach a side of
// the swept envelope, the records and helpers both point algorithms share,
// and the angle-based algorithm.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "clay/CLAY_EventLog.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "dwg/DWG_pline.h"
#include "lib_geom.h"
#include "rpt/RPT_EnvelopeSides.h"

namespace {

// Follows chosen outline vertices along the path and maintains one polyline bounding what they
// have covered on one side. BeginEnvelopeSide selects the candidates in the neutral pose and pairs
// them with twins, so two lists alternate as current and previous step. At a path point a moved
// candidate walks along the line, removes vertices it has passed outside of, and is then inserted
// or attached; the edge pass clears vertices beyond outline edges. Candidates hang from line
// vertices through UserPtr, so they must be handed on before a vertex goes, and EndEnvelopeSide
// must cut these links before the records are released.
constexpr char kSource[] = "RPT_EnvelopeCandidates";

// Candidates are sorted by x with two samples equal when their x are.
bool SortsBefore(const EnvelopePointLocation* a, const EnvelopePointLocation* b, int32_t side) {
  // On equal x the outermost point comes first: the larger y on side 2, the smaller y on side 3.
  if (a->Position.x != b->Position.x) return a->Position.x < b->Position.x;
  return side == 2 ? a->Position.y > b->Position.y : a->Position.y < b->Position.y;
}

// The free list is chained through UnitListNext. The record is reset when taken, so a returned one
// may keep old values meanwhile; -1 marks it as belonging to no unit. An empty list gives null,
// which callers treat as the end of their loop.
EnvelopePointLocation* TakeRecord(EnvelopePointLocation** freeList) {
  EnvelopePointLocation* record = *freeList;
  if (!record) return nullptr;
  *freeList = record->UnitListNext;
  *record = EnvelopePointLocation{};
  record->UnitIndex = -1;
  return record;
}

// Overwrites UnitListNext, so a loop over a group has to read the next record before it returns
// the present one.
void ReturnRecord(EnvelopePointLocation** freeList, EnvelopePointLocation* record) {
  record->UnitListNext = *freeList;
  *freeList = record;
}

void FillCandidate(EnvelopePointLocation* record, ShapePolyLine* polyline, int32_t index, PathPoint* pose) {
  record->OutlinePolyline = polyline;
  record->VertexIndex = index;
  record->UnitIndex = polyline->UnitIndex;
  LocateEnvelopeCandidate(pose, record);
}

// Unlinks a record from its unit group.
void RemoveFromGroup(EnvelopePointLocation** head, EnvelopePointLocation* record) {
  // A record without a predecessor is the group's head, so the head pointer moves on instead.
  if (record->UnitListPrev)
    record->UnitListPrev->UnitListNext = record->UnitListNext;
  else
    *head = record->UnitListNext;
  if (record->UnitListNext) record->UnitListNext->UnitListPrev = record->UnitListPrev;
  record->UnitListNext = record->UnitListPrev = nullptr;
}

// Hidden points of one unit group: points lying behind an outline edge as
// seen across the side.
void MarkHiddenPoints(EnvelopePointLocation* head, int32_t side) {
  // Compares slopes from p: h to the far end q of an outline edge, f to a point r lying between
  // them in x order. With p (0, 0), q (4, 2) and r (2, 0.5), h is 0.5 and f 0.25; on side 2, 0.5 >
  // 0.251 hides r, while on side 3, 0.5 < 0.249 fails and r stays. EdgeTo points toward larger x,
  // so q comes after p in the sorted group.
  for (EnvelopePointLocation* p = head; p; p = p->UnitListNext) {
    for (EnvelopePointLocation* q : p->EdgeTo) {
      if (!q || q->Position.x == p->Position.x) continue;
      const double h = (q->Position.y - p->Position.y) / (q->Position.x - p->Position.x);
      for (EnvelopePointLocation* r = p->UnitListNext; r && r != q; r = r->UnitListNext) {
        if (r->Hidden || r->Position.x == p->Position.x) continue;
        const double f = (r->Position.y - p->Position.y) / (r->Position.x - p->Position.x);
        if (side == 2 ? h > 1.005 * f : h < 0.995 * f) r->Hidden = 1;
      }
    }
  }
}

// Thinning of one group; a removed record goes back to the free list.
void ThinGroup(EnvelopePointLocation** head, int32_t side, bool chassis, double minSpacingSquared,
               EnvelopePointLocation** freeList) {
  // Hidden points are marked for the whole group before the first one is removed, because EdgeTo
  // may still name a record that goes back to the free list here.
  for (EnvelopePointLocation* p = *head; p;) {
    EnvelopePointLocation* next = p->UnitListNext;
    if (p->Hidden) {
      RemoveFromGroup(head, p);
      ReturnRecord(freeList, p);
    }
    p = next;
  }
  // The first and last point of a group have a neighbour missing on one side and so survive the
  // passes below, which keeps the group's extent in x.
  auto inner = [](const EnvelopePointLocation* p) { return p->UnitListPrev && p->UnitListNext; };
  // For a chassis sub-report the inner points on the far side of the axis go, and the two passes
  // below are skipped.
  if (chassis) {
    for (EnvelopePointLocation* p = *head; p;) {
      EnvelopePointLocation* next = p->UnitListNext;
      if (inner(p) && (side == 2 ? p->Position.y < 0 : p->Position.y > 0)) {
        RemoveFromGroup(head, p);
        ReturnRecord(freeList, p);
      }
      p = next;
    }
    return;
  }
  // Removes inner points that do not stand out from either neighbour until none is left. On side 2
  // the heights 3, 1, 2, 5 lose the 1, and then the 2, whose neighbours are now 3 and 5; 3 and 5
  // remain.
  for (bool changed = true; changed;) {
    changed = false;
    for (EnvelopePointLocation* p = *head; p;) {
      EnvelopePointLocation* next = p->UnitListNext;
      if (inner(p)) {
        const double y = p->Position.y;
        const double a = p->UnitListPrev->Position.y;
        const double b = p->UnitListNext->Position.y;
        if (side == 2 ? (y <= a && y <= b) : (y >= a && y >= b)) {
          RemoveFromGroup(head, p);
          ReturnRecord(freeList, p);
          changed = true;
        }
      }
      p = next;
    }
  }
  // Distances are measured anew after a removal, since the neighbours have changed. Points closer
  // than the minimum spacing would trace nearly the same line at the cost of another walk per
  // step.
  for (bool changed = true; changed;) {
    changed = false;
    for (EnvelopePointLocation* p = *head; p;) {
      EnvelopePointLocation* next = p->UnitListNext;
      if (inner(p) && (Distance2DSQRD(&p->Position, &p->UnitListPrev->Position) < minSpacingSquared ||
                       Distance2DSQRD(&p->Position, &p->UnitListNext->Position) < minSpacingSquared)) {
        RemoveFromGroup(head, p);
        ReturnRecord(freeList, p);
        changed = true;
      }
      p = next;
    }
  }
}

ReportVertexPoint* OutlineVertexOf(const EnvelopePointLocation* candidate) {
  return &VerticesOf(candidate->OutlinePolyline)[candidate->VertexIndex];
}

double StepLengthAt(const PathHeader* path, const PathPoint* start) {
  const PathModel* model = start && start->Section ? start->Section->Model : nullptr;
  if (!model) model = FirstModel(path);
  return model ? model->StorageIntervalInDU : 0.0;
}

// Runs of vertices passed by a walk: the first and last vertex in walk order.
struct VertexRun {
  // In a walk toward the start, First lies later in the polyline than Last; DeleteRun and
  // DeleteEnvelopeRun rely on this order.
  sPLineVertex* First = nullptr;
  sPLineVertex* Last = nullptr;
  bool Open() const { return First != nullptr; }
};

// Deletes a run found by the angle-based walk; `towardStart` is the walk's
// direction and `ending` the vertex that ended it (null at the polyline's
// end).
void DeleteRun(EnvelopeSide* work, VertexRun* run, bool towardStart, sPLineVertex* ending) {
  // The vertex passed just before the run. Whichever way the walk goes, forward-moving candidates
  // are sent to the vertex after the run in line order and the others to the one before it; the
  // swapped arguments below achieve that.
  sPLineVertex* before = towardStart ? run->First->Next : run->First->Previous;
  if (towardStart)
    DeleteEnvelopeRun(work, run->First, run->Last, 1, before, ending);
  else
    DeleteEnvelopeRun(work, run->First, run->Last, 0, ending, before);
  *run = VertexRun{};
}

}  // namespace

int32_t CountOutlineVertices(const ShapeOutlines* model) {
  if (!model) return 0;
  int32_t count = 0;
  for (const void* e = model->Elements.Head; e; e = HeaderOf(e)->Next)
    if (HeaderOf(e)->StructID == kStructIdShapePolyLine) count += static_cast<const ShapePolyLine*>(e)->VertexCount;
  return count;
}

// Position is written on success alone, so after a failure the candidate keeps the place it had.
// TrackOriginal depends on this.
bool LocateEnvelopeCandidate(PathPoint* point, EnvelopePointLocation* candidate) {
  sPoint world{};
  if (CallService<slot::CalculateOutlineVertexPoint>(point, candidate->OutlinePolyline, candidate->VertexIndex,
                                                     &world) != 1)
    return false;
  candidate->Position = world;
  return true;
}

// Points without a unit, and units beyond the path's count, use the heading of unit 0.
double EnvelopeUnitHeading(const PathPoint* point, const EnvelopePointLocation* candidate) {
  const int32_t unit = candidate->UnitIndex >= 0 ? candidate->UnitIndex : 0;
  const PathHeader* path = PathOf(point);
  if (path && unit >= UnitCountOf(path)) return UnitLocationsOf(point)[0].Angle;
  return UnitLocationsOf(point)[unit].Angle;
}

// Fast drawing takes every second point but does not jump over the end or the last point. With
// points 0 to 5 and the end at 5 it visits 0, 2, 4 and 5; null finishes the walk.
PathPoint* NextEnvelopeStep(const EnvelopeSide* work, PathPoint* current, PathPoint* end) {
  if (!current || current == end) return nullptr;
  PathPoint* next = NextPoint(current);
  if (!next || !work->Fast || next == end || !NextPoint(next)) return next;
  return NextPoint(next);
}

int32_t SelectEnvelopeCandidates(DoFuncData* context, ShapeOutlines* model, int32_t side, double minSpacingSquared,
                                 EnvelopePointLocation** freeList, EnvelopePointLocation** result,
                                 int32_t* hasEdges) {
  *result = nullptr;
  *hasEdges = 0;
  auto* path = static_cast<PathHeader*>(context->CoreObject);
  PathPoint* pose = path ? path->ScratchPoint : nullptr;
  const int32_t s = side == 2 ? 0 : 1;
  EnvelopePointLocation* tail = nullptr;
  // A choice kept in the model skips sorting and thinning. The vertices are chained in the order
  // found before, and the records are filled from them in the present pose.
  if (model->EnvelopeCandidateCount[s] && model->EnvelopeCandidateFirst[s]) {
    for (auto* v = static_cast<ReportVertexPoint*>(model->EnvelopeCandidateFirst[s]); v; v = v->NextEnvelopeCandidate[s]) {
      EnvelopePointLocation* record = TakeRecord(freeList);
      if (!record) break;
      FillCandidate(record, v->EnvelopePolyLine, v->EnvelopeIndex, pose);
      (tail ? tail->Next : *result) = record;
      tail = record;
    }
    *hasEdges = model->EnvelopeCandidateHasEdges[s];
    return 1;
  }

  // Unit groups, unitless outlines first.
  int32_t groups = 1;
  // Slot 0 takes outlines with a unit index of -1, and unit k goes to slot k + 1. A largest unit
  // of 2 therefore needs four slots.
  for (const void* e = model->Elements.Head; e; e = HeaderOf(e)->Next)
    if (HeaderOf(e)->StructID == kStructIdShapePolyLine)
      groups = std::max(groups, static_cast<const ShapePolyLine*>(e)->UnitIndex + 2);
  std::vector<EnvelopePointLocation*> heads(static_cast<size_t>(groups), nullptr);
  for (void* e = model->Elements.Head; e; e = HeaderOf(e)->Next) {
    if (HeaderOf(e)->StructID != kStructIdShapePolyLine) continue;
    auto* polyline = static_cast<ShapePolyLine*>(e);
    if (polyline->VertexCount > 1) *hasEdges = 1;
    EnvelopePointLocation** head = &heads[static_cast<size_t>(std::max(polyline->UnitIndex + 1, 0))];
    EnvelopePointLocation* later = nullptr;  // the record of vertex index + 1
    // Running backwards puts the following vertex in later, so both ends of an edge exist when it
    // is recorded.
    for (int32_t i = polyline->VertexCount - 1; i >= 0; --i) {
      ReportVertexPoint* vertex = &VerticesOf(polyline)[i];
      vertex->EnvelopePolyLine = polyline;
      vertex->EnvelopeIndex = i;
      EnvelopePointLocation* record = TakeRecord(freeList);
      if (!record) break;
      FillCandidate(record, polyline, i, pose);
      InsertEnvelopeCandidate(head, record, side);
      // An edge is stored at one end, the one with the smaller x, so MarkHiddenPoints meets it
      // once and can scan toward larger x. A vertex may be the low end of both its edges, hence
      // two slots.
      if (later) {
        // The smaller x (the earlier vertex on equal x) records the other.
        EnvelopePointLocation* low = later->Position.x < record->Position.x ? later : record;
        EnvelopePointLocation* high = low == later ? record : later;
        for (EnvelopePointLocation*& slot : low->EdgeTo)
          if (!slot) {
            slot = high;
            break;
          }
      }
      later = record;
    }
  }
  const bool chassis = context->SubReport && context->SubReport->Header.StructID == kSubReportChassis;
  for (EnvelopePointLocation*& head : heads) {
    MarkHiddenPoints(head, side);
    ThinGroup(&head, side, chassis, minSpacingSquared, freeList);
  }
  // Merge by x; on equal x the earlier group first.
  for (;;) {
    EnvelopePointLocation** best = nullptr;
    // The strict comparison lets the earlier group win on equal x. The groups are sorted already,
    // so comparing their heads is enough.
    for (EnvelopePointLocation*& head : heads)
      if (head && (!best || head->Position.x < (*best)->Position.x)) best = &head;
    if (!best) break;
    EnvelopePointLocation* record = *best;
    *best = record->UnitListNext;
    // The group links are cleared because the record is now chained through Next. The edges may
    // name records that thinning has returned, so they must not be read from here on.
    record->UnitListNext = record->UnitListPrev = nullptr;
    record->EdgeTo[0] = record->EdgeTo[1] = nullptr;
    (tail ? tail->Next : *result) = record;
    tail = record;
  }
  // The choice is kept in the model until it is rebuilt.
  int32_t count = 0;
  ReportVertexPoint* previous = nullptr;
  for (EnvelopePointLocation* c = *result; c; c = c->Next, ++count) {
    ReportVertexPoint* vertex = OutlineVertexOf(c);
    if (previous)
      previous->NextEnvelopeCandidate[s] = vertex;
    else
      model->EnvelopeCandidateFirst[s] = vertex;
    previous = vertex;
  }
  // The chain runs through the model's vertices, with a link for each side. A count of 0 reads as
  // no choice kept, so such a model is examined again next time.
  if (previous) previous->NextEnvelopeCandidate[s] = nullptr;
  model->EnvelopeCandidateCount[s] = count;
  model->EnvelopeCandidateHasEdges[s] = *hasEdges;
  return 1;
}

// Moves past records that sort equal, so points with the same position keep the order in which
// they were inserted.
void InsertEnvelopeCandidate(EnvelopePointLocation** groupHead, EnvelopePointLocation* candidate, int32_t side) {
  EnvelopePointLocation* before = nullptr;
  EnvelopePointLocation* at = *groupHead;
  while (at && !SortsBefore(candidate, at, side)) {
    before = at;
    at = at->UnitListNext;
  }
  candidate->UnitListPrev = before;
  candidate->UnitListNext = at;
  if (before)
    before->UnitListNext = candidate;
  else
    *groupHead = candidate;
  if (at) at->UnitListPrev = candidate;
}

int32_t BeginEnvelopeSide(EnvelopeSide* work, DoFuncData* context, ShapeOutlines* model, PathPoint* start,
                          int32_t side) {
  *work = EnvelopeSide{};
  work->Context = context;
  work->Model = model;
  work->Path = static_cast<PathHeader*>(context->CoreObject);
  work->Side = side;
  work->Sign = side == 2 ? -1 : 1;
  work->Line = side == 2 ? &context->EnvelopeLine1 : &context->EnvelopeLine2;
  work->Fast = work->Path && work->Path->HostData.FastDrawing ? 1 : 0;
  work->Step = StepLengthAt(work->Path, start);
  // A step of 100 gives a prune distance of 33, a bridge distance of 125 and a candidate spacing
  // of about 9.9; fast drawing uses 75, 250 and about 22.5. Points nearer than Prune share a
  // vertex, and gaps longer than Bridge are filled.
  work->Prune = (work->Fast ? 0.75 : 0.33) * work->Step;
  work->Bridge = (work->Fast ? 2.5 : 1.25) * work->Step;
  work->PruneSquared = work->Prune * work->Prune;
  work->BridgeSquared = work->Bridge * work->Bridge;
  const double spacing = work->Prune / 3.33;
  work->MinSpacingSquared = spacing * spacing;
  SetEnvelopeGapThresholds(work);
  context->EnvelopeMovedPoints = nullptr;

  const int32_t s = side == 2 ? 0 : 1;
  const int32_t n = model->EnvelopeCandidateCount[s] && model->EnvelopeCandidateFirst[s]
                        ? model->EnvelopeCandidateCount[s]
                        : CountOutlineVertices(model);
  // Two records per candidate, one for each list, plus spares. Selection needs at most n records
  // at a time, so n = 10 allocates 24, of which 23 are usable and 20 are taken at most.
  const int32_t records = 2 * n + 4;
  work->Block = static_cast<EnvelopePointLocation*>(AllocateMemory(
      kStructIdEnvelopePointLocation, static_cast<int32_t>(sizeof(EnvelopePointLocation)) * records, kSource,
      __LINE__));
  if (!work->Block) return -1;
  // The block's first record is left unused: it shares its bytes with the
  // record header.
  EnvelopePointLocation* records0 = reinterpret_cast<EnvelopePointLocation*>(
      reinterpret_cast<char*>(work->Block) + sizeof(StructHeader));
  const int32_t usable = records - 1;
  // Filled from the back, so that records are taken in ascending address order.
  for (int32_t i = usable - 1; i >= 0; --i) ReturnRecord(&work->Free, &records0[i]);

  EnvelopePointLocation* first = nullptr;
  SelectEnvelopeCandidates(context, model, side, work->MinSpacingSquared, &work->Free, &first, &work->HasEdges);
  work->Lists[0] = first;
  EnvelopePointLocation* tail = nullptr;
  int32_t sequence = 0;
  for (EnvelopePointLocation* c = first; c; c = c->Next) {
    // The twin is a full copy, including position and unit, with its own chain. The two point at
    // each other, so whichever list is current can reach the previous step's state without
    // searching.
    EnvelopePointLocation* twin = TakeRecord(&work->Free);
    if (!twin) break;
    *twin = *c;
    twin->Next = nullptr;
    c->Twin = twin;
    twin->Twin = c;
    c->SequenceNumber = twin->SequenceNumber = sequence++;
    (tail ? tail->Next : work->Lists[1]) = twin;
    tail = twin;
  }
  work->Count = sequence;
  for (EnvelopePointLocation* list : work->Lists)
    for (EnvelopePointLocation* c = list; c; c = c->Next)
      for (EnvelopePointLocation* d = c->Next; d; d = d->Next)
        if (d->UnitIndex == c->UnitIndex) {
          // Links to the nearest later candidate of the same unit. The edge pass uses these pairs,
          // and a unit's last candidate has none.
          c->NextOfUnit = d;
          break;
        }
  return 1;
}

// The line stays in the context for joining, but its UserPtr links lead into the block released
// here. They have to be cleared first, or the vertices would keep pointers to freed records.
void EndEnvelopeSide(EnvelopeSide* work) {
  for (sPLineVertex* v = work->Line->FirstVertex; v; v = v->Next) v->UserPtr = nullptr;
  work->Context->EnvelopeMovedPoints = nullptr;
  if (work->Block) ReleaseMemory(work->Block, kSource, __LINE__);
  work->Block = nullptr;
  work->Free = nullptr;
  work->Lists[0] = work->Lists[1] = nullptr;
}

void DetachEnvelopePoint(EnvelopePointLocation* candidate) {
  sPLineVertex* vertex = candidate->EnvelopeVertex;
  if (vertex) {
    // UserPtr is the head of a chain through NextAttached. Walking by the address of the link lets
    // the head and an inner record be unhooked in the same way.
    auto** link = reinterpret_cast<EnvelopePointLocation**>(&vertex->UserPtr);
    while (*link && *link != candidate) link = &(*link)->NextAttached;
    if (*link) *link = candidate->NextAttached;
  }
  candidate->EnvelopeVertex = nullptr;
  candidate->NextAttached = nullptr;
}

// Puts current into the exact place previous had in the vertex's chain and leaves previous
// detached. If previous had no vertex, current ends up without one too.
void TakeOverAttachment(EnvelopePointLocation* current, EnvelopePointLocation* previous) {
  DetachEnvelopePoint(current);
  sPLineVertex* vertex = previous->EnvelopeVertex;
  if (!vertex) return;
  auto** link = reinterpret_cast<EnvelopePointLocation**>(&vertex->UserPtr);
  while (*link && *link != previous) link = &(*link)->NextAttached;
  if (*link) *link = current;
  current->EnvelopeVertex = vertex;
  current->NextAttached = previous->NextAttached;
  previous->EnvelopeVertex = nullptr;
  previous->NextAttached = nullptr;
}

// Several candidates may share a vertex; the newest goes to the front of its chain. With a null
// vertex the candidate stays detached, and TrackOriginal will no longer place it.
void AttachEnvelopePoint(EnvelopePointLocation* candidate, sPLineVertex* vertex) {
  DetachEnvelopePoint(candidate);
  if (!vertex) {
    debugPrintf(u"Lost Envelope point");
    return;
  }
  candidate->EnvelopeVertex = vertex;
  candidate->NextAttached = static_cast<EnvelopePointLocation*>(vertex->UserPtr);
  vertex->UserPtr = candidate;
}

sPLineVertex* InsertEnvelopeVertexAfter(EnvelopeSide* work, sPLineVertex* after) {
  sPLineVertex* v = NewsPLineInsertedVertex(work->Line, after, kSource, __LINE__);
  // Vertex failures are thrown rather than returned, which spares the walks a check at each
  // insertion; CalcEnvelopeSpan turns the exception into -1.
  if (!v) throw std::bad_alloc();
  v->Bulge = 0;
  v->UserPtr = nullptr;
  v->UserData1 = v->UserData2 = 0;
  return v;
}

sPLineVertex* InsertEnvelopeVertexBefore(EnvelopeSide* work, sPLineVertex* before) {
  // Null means behind the last vertex, which is how the first candidates are appended. For the
  // line's first vertex, Previous is null and is passed on as the position ahead of it.
  return InsertEnvelopeVertexAfter(work, before ? before->Previous : work->Line->LastVertex);
}

void SubdivideEnvelopeGap(EnvelopeSide* work, sPLineVertex* a, sPLineVertex* b, int32_t depth) {
  if (depth <= 0) return;
  // Depths beyond the limit are halved recursively until the pieces are shallow enough for the
  // point array, which bounds the array's size.
  if (depth > kDeepestEnvelopeGap) {
    sPLineVertex* m = InsertEnvelopeVertexAfter(work, a);
    m->x = (a->x + b->x) / 2;
    m->y = (a->y + b->y) / 2;
    m->z = (a->z + b->z) / 2;
    SubdivideEnvelopeGap(work, a, m, depth - 1);
    SubdivideEnvelopeGap(work, m, b, depth - 1);
    return;
  }
  // Bridging inserts most of the envelope's vertices: the halvings are placed
  // level by level, each the midpoint of the two its halving splits (the
  // same arithmetic as halving recursively), and linked in as one chain.
  const int32_t count = (1 << depth) - 1;
  constexpr int32_t kOnStack = 64;
  sPoint onStack[kOnStack + 1];
  std::vector<sPoint>& onHeap = work->GapPoints;
  // Depth 6 gives 63 points and fills the 65 stack places exactly. Deeper gaps use the buffer in
  // work, which is kept between gaps to avoid repeated allocation.
  if (count + 2 > kOnStack + 1) onHeap.resize(static_cast<size_t>(count) + 2);
  sPoint* at = count + 2 > kOnStack + 1 ? onHeap.data() : onStack;
  at[0] = a->Point;
  at[count + 1] = b->Point;
  for (int32_t step = (count + 1) / 2; step >= 1; step /= 2) {
    for (int32_t i = step; i <= count; i += 2 * step) {
      const sPoint& l = at[i - step];
      const sPoint& r = at[i + step];
      at[i] = sPoint{(l.x + r.x) / 2, (l.y + r.y) / 2, (l.z + r.z) / 2};
    }
  }
  if (!InsertsPLineVertexChain(work->Line, a, count, kSource, __LINE__, at + 1)) throw std::bad_alloc();
}

namespace {

int32_t GapDepthMeasured(const EnvelopeSide* work, double squared) {
  // Bounded: a gap of thousands of bridge lengths gets no more than 8191
  // vertices.
  const double ratio = std::min(std::sqrt(squared) / work->Bridge + 0.5, 4096.0);
  return ToothRoot(static_cast<int32_t>(ratio));
}

}  // namespace

// With a bridge distance of 10, a gap of 40 gives 40 / 10 + 0.5 = 4.5, whole part 4, three binary
// digits, so depth 3: seven vertices and pieces of 5. By the table, 40 lies above 35 and below 75,
// the thresholds at 2 and 3, which gives the same 3. A missing neighbour or a bridge distance of 0
// means no bridging.
int32_t EnvelopeGapDepth(const EnvelopeSide* work, const sPLineVertex* a, const sPLineVertex* b) {
  if (!a || !b || a == b || work->Bridge <= 0) return 0;
  const double squared = Distance2DSQRD(&a->Point, &b->Point);
  if (squared <= work->BridgeSquared) return 0;
  // The depth is the number of binary digits of the whole part of the
  // ratio, so it is settled by where the squared gap lies among the squared
  // lengths at which the ratio reaches 1, 2, 4 ... 4096, without the root
  // and the division; a gap too close to one of them to tell is measured.
  if (work->GapThresholdsBridge == work->Bridge) {
    int32_t depth = 0;
    for (; depth < kGapThresholds; ++depth) {
      if (squared > work->GapAbove[depth]) continue;
      if (squared < work->GapBelow[depth]) return depth;
      return GapDepthMeasured(work, squared);
    }
    return depth;
  }
  return GapDepthMeasured(work, squared);
}

void SetEnvelopeGapThresholds(EnvelopeSide* work) {
  // Zero marks the table as unusable until it is complete. The negated range test below also turns
  // away a bridge distance that is not a number.
  work->GapThresholdsBridge = 0;
  // Far from overflow and underflow, so that a margin of 1e-9 of each
  // threshold stands well clear of the few roundings the measured ratio
  // takes.
  if (!(work->Bridge > 1e-100 && work->Bridge < 1e100)) return;
  for (int32_t k = 0; k < kGapThresholds; ++k) {
    // The measured ratio adds 0.5 before cutting off the fraction, so it reaches 2 to the power k
    // at that power less 0.5 bridge lengths: 0.5, 1.5, 3.5, 7.5 and so on.
    const double reach = (std::ldexp(1.0, k) - 0.5) * work->Bridge;
    const double squared = reach * reach;
    work->GapAbove[k] = squared * (1 + 1e-9);
    work->GapBelow[k] = squared * (1 - 1e-9);
  }
  work->GapThresholdsBridge = work->Bridge;
}

void PushMovedCandidate(EnvelopeSide* work, EnvelopePointLocation* candidate) {
  // Entering a candidate twice would overwrite its MovedNext and cut or loop the chain, so the
  // flag lets it in once until ClearMovedCandidates resets it.
  if (candidate->InMovedChain) return;
  candidate->InMovedChain = 1;
  candidate->MovedNext = static_cast<EnvelopePointLocation*>(work->Context->EnvelopeMovedPoints);
  work->Context->EnvelopeMovedPoints = candidate;
}

void ClearMovedCandidates(EnvelopeSide* work) {
  for (auto* c = static_cast<EnvelopePointLocation*>(work->Context->EnvelopeMovedPoints); c;) {
    EnvelopePointLocation* next = c->MovedNext;
    c->MovedNext = nullptr;
    c->InMovedChain = 0;
    c = next;
  }
  work->Context->EnvelopeMovedPoints = nullptr;
}

namespace {

// Hands the candidates of a vertex about to go to the targets (see
// DeleteEnvelopeVertex).
void MoveAttachedCandidates(EnvelopeSide* work, sPLineVertex* vertex, sPLineVertex* forwardTarget,
                            sPLineVertex* otherTarget) {
  // Attaching to the target unhooks the candidate from this vertex, so the loop ends when the
  // chain is empty. The vertex itself is ruled out as a target, because attaching to it again
  // would make the loop endless.
  while (auto* c = static_cast<EnvelopePointLocation*>(vertex->UserPtr)) {
    PushMovedCandidate(work, c);
    sPLineVertex* target = c->Forward ? forwardTarget : otherTarget;
    // A missing target is replaced by the other one. If both are missing, the candidate loses its
    // place on the line.
    if (!target || target == vertex) target = c->Forward ? otherTarget : forwardTarget;
    if (target == vertex) target = nullptr;
    AttachEnvelopePoint(c, target);
  }
}

}  // namespace

void DeleteEnvelopeVertex(EnvelopeSide* work, sPLineVertex* vertex, sPLineVertex* forwardTarget,
                          sPLineVertex* otherTarget) {
  MoveAttachedCandidates(work, vertex, forwardTarget, otherTarget);
  DropsPLineVertex(vertex);
}

void DeleteEnvelopeRun(EnvelopeSide* work, sPLineVertex* first, sPLineVertex* last, int32_t towardStart,
                       sPLineVertex* forwardTarget, sPLineVertex* otherTarget) {
  // The candidates go vertex by vertex in the walk's order, as deleting one
  // vertex after another hands them on; the vertices then leave in one
  // splice (the targets lie outside the run, so none of them goes).
  for (sPLineVertex* v = first;; v = towardStart ? v->Previous : v->Next) {
    MoveAttachedCandidates(work, v, forwardTarget, otherTarget);
    if (v == last) break;
  }
  // Tried as one splice, with the ends put in line order. If that is refused, the vertices are
  // dropped singly, reading the next one before its neighbour goes.
  if (DropsPLineVertexRun(towardStart ? last : first, towardStart ? first : last) == 1) return;
  for (sPLineVertex* v = first; v;) {
    sPLineVertex* next = v == last ? nullptr : towardStart ? v->Previous : v->Next;
    DropsPLineVertex(v);
    v = next;
  }
}

// Gives the same answer as FirstAlongEnvelope, u when x lies further along the line and x when it
// lies behind, but searches one way for 32 vertices, then the other, then 64 each. A good guess in
// behindFirst saves steps on the wrong side.
EnvelopePointLocation* FirstAlongEnvelopeLooking(EnvelopePointLocation* u, EnvelopePointLocation* x,
                                                 bool behindFirst) {
  const sPLineVertex* target = x->EnvelopeVertex;
  if (!target) return FirstAlongEnvelope(u, x);
  // Stretches that double in length, the likelier way first: an answer that
  // way costs its distance, one the other way a stretch more.
  const sPLineVertex* ahead = u->EnvelopeVertex;
  const sPLineVertex* behind = u->EnvelopeVertex;
  for (int32_t stretch = 32; ahead || behind; stretch *= 2) {
    for (int32_t pass = 0; pass < 2; ++pass) {
      if ((pass == 0) != behindFirst) {
        for (int32_t i = 0; i < stretch && ahead; ++i)
          if ((ahead = ahead->Next) == target) return u;
      } else {
        for (int32_t i = 0; i < stretch && behind; ++i)
          if ((behind = behind->Previous) == target) return x;
      }
    }
  }
  return nullptr;
}

// Steps outwards from u in both directions at once, so the cost grows with the distance between
// the two, not with the line's length. Null means x was not met, as when both share a vertex.
EnvelopePointLocation* FirstAlongEnvelope(EnvelopePointLocation* u, EnvelopePointLocation* x) {
  sPLineVertex* ahead = u->EnvelopeVertex;
  sPLineVertex* behind = u->EnvelopeVertex;
  while (ahead || behind) {
    if (ahead && (ahead = ahead->Next) == x->EnvelopeVertex) return u;
    if (behind && (behind = behind->Previous) == x->EnvelopeVertex) return x;
  }
  return nullptr;
}

// Fills the gap, then lets the candidates that a deletion pushed onto a or b slide along the new
// vertices to a better place. The moved chain is emptied even when nothing is filled, so the next
// deletion starts afresh.
void BridgeEnvelopeGap(EnvelopeSide* work, sPLineVertex* a, sPLineVertex* b) {
  const int32_t depth = EnvelopeGapDepth(work, a, b);
  if (depth > 0) {
    SubdivideEnvelopeGap(work, a, b, depth);
    const double quarter = kHalfPi;
    for (auto* c = static_cast<EnvelopePointLocation*>(work->Context->EnvelopeMovedPoints); c; c = c->MovedNext) {
      if (c->EnvelopeVertex == a) {
        // A candidate moving sideways has no useful direction along the line, so it goes to the
        // vertex nearest to it, stopping as soon as the distance no longer falls.
        if (c->Sideways) {
          sPLineVertex* at = a;
          double best = Distance2DSQRD(&at->Point, &c->Position);
          while (at->Next && at != b) {
            const double d = Distance2DSQRD(&at->Next->Point, &c->Position);
            if (d >= best) break;
            best = d;
            at = at->Next;
          }
          AttachEnvelopePoint(c, at);
        } else if (!c->Forward) {
          // A backward mover on a goes on toward b while its position still lies ahead, within a
          // quarter turn of its travel direction, and is not yet within the prune distance.
          // Forward movers on b do the same toward a.
          sPLineVertex* at = a;
          while (at->Next && at->Next != b) {
            const double bearing = std::atan2(c->Position.y - at->y, c->Position.x - at->x);
            if (std::fabs(modAngle(bearing - c->TravelDirection)) >= quarter) break;
            if (Distance2DSQRD(&at->Point, &c->Position) < work->PruneSquared) break;
            at = at->Next;
          }
          AttachEnvelopePoint(c, at);
        }
      } else if (c->EnvelopeVertex == b) {
        if (c->Sideways) {
          sPLineVertex* at = b;
          double best = Distance2DSQRD(&at->Point, &c->Position);
          while (at->Previous && at != a) {
            const double d = Distance2DSQRD(&at->Previous->Point, &c->Position);
            if (d >= best) break;
            best = d;
            at = at->Previous;
          }
          AttachEnvelopePoint(c, at);
        } else if (c->Forward) {
          sPLineVertex* at = b;
          while (at->Previous && at->Previous != a) {
            const double bearing = std::atan2(c->Position.y - at->y, c->Position.x - at->x);
            if (std::fabs(modAngle(bearing - c->TravelDirection)) >= quarter) break;
            if (Distance2DSQRD(&at->Point, &c->Position) < work->PruneSquared) break;
            at = at->Previous;
          }
          AttachEnvelopePoint(c, at);
        }
      }
    }
  }
  ClearMovedCandidates(work);
}

// The vertex a new or merged point uses (see AddEnvelopePoint).
static sPLineVertex* PlaceEnvelopePoint(EnvelopeSide* work, EnvelopePointLocation* candidate, sPLineVertex* near,
                                        int32_t after) {
  // Without a neighbour the comparison is with the end of the line where the new vertex would go.
  // A vertex within the prune distance is reused, which keeps slow movement from piling up
  // vertices.
  sPLineVertex* probe = near ? near : (after ? work->Line->FirstVertex : work->Line->LastVertex);
  if (probe && Distance2DSQRD(&probe->Point, &candidate->Position) <= work->PruneSquared) return probe;
  if (after) return InsertEnvelopeVertexAfter(work, near);
  return InsertEnvelopeVertexBefore(work, near);
}

sPLineVertex* PlaceEnvelopePointVertex(EnvelopeSide* work, EnvelopePointLocation* candidate, sPLineVertex* near,
                                       int32_t after) {
  sPLineVertex* vertex = PlaceEnvelopePoint(work, candidate, near, after);
  // A reused vertex is moved to the new candidate's position. Others attached to it remain
  // attached, though their own positions differ from the vertex.
  vertex->x = candidate->Position.x;
  vertex->y = candidate->Position.y;
  vertex->z = candidate->Position.z;
  AttachEnvelopePoint(candidate, vertex);
  return vertex;
}

sPLineVertex* AddEnvelopePoint(EnvelopeSide* work, EnvelopePointLocation* candidate, sPLineVertex* near,
                               int32_t after) {
  sPLineVertex* vertex = PlaceEnvelopePointVertex(work, candidate, near, after);
  // Both neighbours may be too far away after the insertion. At an end of the line one of them is
  // null, which counts as no gap.
  BridgeEnvelopeGap(work, vertex->Previous, vertex);
  BridgeEnvelopeGap(work, vertex, vertex->Next);
  return vertex;
}

namespace {

// One candidate at one point of the angle-based algorithm (steps 3a-3e).
void TrackOriginal(EnvelopeSide* work, PathPoint* point, EnvelopePointLocation* c) {
  EnvelopePointLocation* t = c->Twin;
  // Read before TakeOverAttachment clears it in the twin; it is the vertex where the walk begins.
  sPLineVertex* v = t->EnvelopeVertex;
  // The current record takes over the attachment of the previous one.
  const sPoint previous = t->Position;
  c->TravelDirection = t->TravelDirection;
  c->AngleToHeading = t->AngleToHeading;
  c->Forward = t->Forward;
  c->Sideways = t->Sideways;
  TakeOverAttachment(c, t);
  c->Position = previous;
  // A candidate that has lost its vertex still passes its state from list to list but is not
  // tracked any further.
  if (!v) return;
  LocateEnvelopeCandidate(point, c);
  // A small movement is not stored, so it adds up against the old position over several steps
  // until it exceeds the limit. A point that could not be located still has its previous position
  // and ends here as well.
  if (Distance2DSQRD(&previous, &c->Position) <= kEnvelopeUnmovedSquared) {
    c->Position = previous;
    return;
  }
  c->TravelDirection = std::atan2(c->Position.y - previous.y, c->Position.x - previous.x);
  const double heading = EnvelopeUnitHeading(point, c);
  c->AngleToHeading = std::fabs(modAngle(c->TravelDirection - heading));
  // Between 75 and 105 degrees to the heading the movement counts as sideways, whatever Forward
  // says. At 80 degrees both flags are set, and the walk stops at its first vertex.
  c->Sideways = c->AngleToHeading > 75 * kDegreesToRadians && c->AngleToHeading < 105 * kDegreesToRadians;
  c->Forward = c->AngleToHeading < kHalfPi;
  PlaceMovedCandidateOriginal(work, c, v);
}

}  // namespace

// Walks from the candidate's old vertex, toward the start when it moves forward and toward the end
// otherwise, deleting vertices that the new position has passed on the outside. The walk stops
// where the candidate no longer lies ahead, is within the prune distance, moves sideways, or the
// line ends. There it gets its own vertex if still outside, and is otherwise attached to the
// stopping vertex.
void PlaceMovedCandidateOriginal(EnvelopeSide* work, EnvelopePointLocation* c, sPLineVertex* v) {
  const bool towardStart = c->Forward != 0;
  const int32_t sigma = work->Sign;
  VertexRun run;
  sPLineVertex* w = v;
  double bearing = 0;
  while (w) {
    // The direction from w to the candidate relative to its travel. With travel 0, w (0, 0) and
    // the candidate at (2, -0.5), this is about -0.245; on side 2 the sign -1 makes it positive,
    // so a walk toward the start marks w for deletion.
    bearing = modAngle(std::atan2(c->Position.y - w->y, c->Position.x - w->x) - c->TravelDirection);
    if (std::fabs(bearing) >= kHalfPi || Distance2DSQRD(&w->Point, &c->Position) < work->PruneSquared ||
        c->Sideways)
      break;
    sPLineVertex* next = towardStart ? w->Previous : w->Next;
    const bool opens = towardStart ? sigma * bearing > 0 : sigma * bearing < 0;
    if (opens) {
      if (!run.Open()) run.First = w;
      run.Last = w;
    } else if (run.Open()) {
      // A vertex that stays ends the run. The deletion leaves w next to the vertex passed before
      // the run, and that gap is bridged on the side the walk came from.
      DeleteRun(work, &run, towardStart, w);
      if (towardStart)
        BridgeEnvelopeGap(work, w, w->Next);
      else
        BridgeEnvelopeGap(work, w->Previous, w);
    }
    w = next;
  }
  sPLineVertex* stop = w;
  const bool deletedAtStop = run.Open();
  if (deletedAtStop) DeleteRun(work, &run, towardStart, stop);
  // Past the end of the line there is no vertex to lie inside of, so the candidate becomes the new
  // end.
  const bool outside = !stop || (towardStart ? sigma * bearing > 0 : sigma * bearing < 0);
  if (outside) {
    AddEnvelopePoint(work, c, stop, towardStart ? 1 : 0);
    return;
  }
  if (deletedAtStop) {
    if (towardStart)
      BridgeEnvelopeGap(work, stop, stop->Next);
    else
      BridgeEnvelopeGap(work, stop->Previous, stop);
  }
  AttachEnvelopePoint(c, stop);
}

// Treats two neighbouring candidates of a unit as a straight edge and removes the line's vertices
// between them that lie on the covered side. On side 3, with the edge from (0, 0) to (4, 0), a
// vertex at (2, 1) has an angle of 0.46 and goes, while one at (2, -1) stays.
void EnvelopeEdgePassOriginal(EnvelopeSide* work, EnvelopePointLocation* list) {
  for (EnvelopePointLocation* u = list; u; u = u->Next) {
    EnvelopePointLocation* x = u->NextOfUnit;
    if (!x || !u->EnvelopeVertex || !x->EnvelopeVertex || u->EnvelopeVertex == x->EnvelopeVertex) continue;
    // The edge has to be taken in line order, since the sign of the angle is reversed when it is
    // seen from its other end.
    EnvelopePointLocation* first = FirstAlongEnvelope(u, x);
    if (!first) continue;
    EnvelopePointLocation* w = first;
    EnvelopePointLocation* other = first == u ? x : u;
    const double base = std::atan2(other->Position.y - w->Position.y, other->Position.x - w->Position.x);
    VertexRun run;
    sPLineVertex* end = other->EnvelopeVertex;
    for (sPLineVertex* p = w->EnvelopeVertex->Next; p && p != end;) {
      sPLineVertex* next = p->Next;
      const double c = modAngle(std::atan2(p->y - w->Position.y, p->x - w->Position.x) - base);
      if (work->Sign * c > 0) {
        if (!run.Open()) run.First = p;
        run.Last = p;
      } else if (run.Open()) {
        DeleteRun(work, &run, false, p);
        BridgeEnvelopeGap(work, p->Previous, p);
      }
      p = next;
    }
    // A run that reaches the edge's far end has not been closed inside the loop. The far vertex
    // stays, as it carries the other candidate.
    if (run.Open()) {
      DeleteRun(work, &run, false, end);
      if (end) BridgeEnvelopeGap(work, end->Previous, end);
    }
  }
}

int32_t CalcEnvelopeSideOriginal(DoFuncData* context, ShapeOutlines* model, PathPoint* start, PathPoint* end,
                                 int32_t side) {
  if (!context || !model || !start) return 1;
  EnvelopeSide work;
  if (BeginEnvelopeSide(&work, context, model, start, side) != 1) return -1;
  // Cleans up when an insertion throws as well as on return. It is set up after BeginEnvelopeSide
  // has succeeded, as a failed start has no block to release.
  struct Release {
    EnvelopeSide* Work;
    ~Release() { EndEnvelopeSide(Work); }
  } release{&work};
  if (!end) end = LastPoint(work.Path);
  // List 0 puts the starting outline on the line in candidate order. Its twins in list 1 are
  // unattached and take over these attachments at the first step.
  for (EnvelopePointLocation* c = work.Lists[0]; c; c = c->Next) {
    LocateEnvelopeCandidate(start, c);
    AddEnvelopePoint(&work, c, nullptr, 0);
  }
  int32_t current = 1;
  for (PathPoint* point = NextEnvelopeStep(&work, start, end); point;
       point = NextEnvelopeStep(&work, point, end), current ^= 1) {
    // The whole list is tracked before the edge pass, which needs both ends of an edge at the same
    // path point.
    for (EnvelopePointLocation* c = work.Lists[current]; c; c = c->Next) TrackOriginal(&work, point, c);
    if (work.HasEdges) EnvelopeEdgePassOriginal(&work, work.Lists[current]);
  }
  return 1;
}
