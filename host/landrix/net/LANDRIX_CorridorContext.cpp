// A road-design corridor read into the engine's corridor-driving context.
#include "host/landrix/net/LANDRIX_CorridorContext.h"

#include <algorithm>
#include <vector>

#include "clay/CLAY_EventLog.h"
#include "clay/CLAY_Lists.h"
#include "host/landrix/net/LANDRIX_Alignments.h"
#include "host/landrix/net/LANDRIX_HostAccess.h"
#include "landrix/corridor.h"

namespace {

// Fills the corridor-driving context in three levels: alignment entries, station intervals within
// an entry, and one list of feature-line polylines per code slot within an interval. Both
// alignment readers go through ReadAlignment, which lets IntervalOf find or grow the interval of a
// baseline and ReadSlot rebuild each slot's list. The lists only link polylines that
// CorridorFeatureLineStore owns, so lines read here are made and freed through the store. A
// road-design exception is logged through Fail and reported as false; what was put into the
// context before it stays there.
constexpr char kUnitExtract[] = "HOST\\LANDRIX\\net\\CorridorExtract";

// The points of a polyline of the context.
FeatureLine3d PointsOf(const DwgEntityPLine* line) {
  FeatureLine3d points;
  for (const sPLineVertex* v = line->PLine.FirstVertex; v; v = v->Next)
    points.push_back({v->Point.x, v->Point.y, v->Point.z});
  return points;
}

// The interval of the entry that a baseline's stations touch, grown over
// them: one ending where the baseline starts takes its end, else one
// starting where it ends takes its start. A second interval that the grown
// one then touches the same way is merged into it (its far station, its
// feature lines, slot 9 down to 0) and dropped. Without a touching interval
// the baseline's stations make a new one.
cBaseLine* IntervalOf(cCorridorAlignment* entry, double start, double end) {
  // With intervals 0-100 and 150-200, a baseline 100-150 first grows the first one to 0-150 and
  // then takes in the second, leaving 0-200. Stations are compared exactly, so a baseline starting
  // at 100.001 does not touch 0-100.
  cBaseLine* grown = nullptr;
  bool atEnd = false;
  for (cBaseLine* b = entry->FirstBaseLine(); b && !grown; b = b->GetNext())
    if (b->EndStation == start) {
      b->EndStation = end;
      grown = b;
      atEnd = true;
    }
  for (cBaseLine* b = entry->FirstBaseLine(); b && !grown; b = b->GetNext())
    if (b->StartStation == end) {
      b->StartStation = start;
      grown = b;
    }
  if (!grown) return entry->AddBaseLine(start, end);
  // Only the side that has just moved can touch something new, so atEnd picks the ends to compare,
  // and the grown interval itself is left out.
  cBaseLine* second = nullptr;
  for (cBaseLine* b = entry->FirstBaseLine(); b && !second; b = b->GetNext())
    if (b != grown && (atEnd ? b->StartStation == grown->EndStation : b->EndStation == grown->StartStation))
      second = b;
  if (!second) return grown;
  if (atEnd) grown->EndStation = second->EndStation;
  else grown->StartStation = second->StartStation;
  // The lines move across before the second interval is deleted. Taking out the head makes the
  // next line the head, so the loop ends when the slot is empty; a line has one set of links and
  // must leave its old list before it enters the new one.
  for (int32_t slot = kCorridorCodes - 1; slot >= 0; --slot)
    while (auto* line = static_cast<DwgEntityPLine*>(second->FeatureLines[slot].Head)) {
      RemoveFromList(line);
      grown->AddFeatureLine(slot, line);
    }
  RemoveFromList(second);
  delete second;
  return grown;
}

// The baseline's lines of the code added to the interval's list of the
// slot, the whole list joined again.
void ReadSlot(const RoadDesignOperation& operation, const landrix::Baseline& baseline, const std::u16string& code,
              int32_t slot, cBaseLine* interval, CorridorFeatureLineStore* store) {
  // The lines already in the slot are copied out as points, so that new ones can join onto them
  // and the old polylines can be freed afterwards.
  std::vector<FeatureLine3d> lines;
  for (auto* line = static_cast<const DwgEntityPLine*>(interval->FeatureLines[slot].Head); line;
       line = static_cast<const DwgEntityPLine*>(line->Header.Next))
    lines.push_back(PointsOf(line));
  const size_t before = lines.size();
  ExtractFeatureLinesFromLandrixCorridorBaseline(operation, baseline, code, kContextJointTolerance, &lines);
  if (lines.size() == before && before == 0) return;
  store->FreeList(&interval->FeatureLines[slot]);
  for (const FeatureLine3d& points : lines)
    if (!points.empty()) interval->AddFeatureLine(slot, store->Make(points));
}

// The result tells whether a baseline on the alignment was read, even if it gave no feature line.
// The context is only consulted for its slot codes; what is read goes into the entry.
bool ReadAlignment(const RoadDesignOperation& operation, const landrix::LndcCorridor& corridor,
                   const cCorridorData& data, const KvDbObjectId& alignmentId, cCorridorAlignment* entry,
                   CorridorFeatureLineStore* store) {
  const auto& baselines = corridor.baselines();
  bool read = false;
  for (auto it = baselines.rbegin(); it != baselines.rend(); ++it) {
    if (it->alignment != alignmentId) continue;
    const auto* alignment = OpenRoadDesignObject<landrix::LndcAlignment>(operation, alignmentId);
    if (!alignment) continue;
    read = true;
    // Done for the first baseline that opens; later ones find the vertices in place. An entry
    // passed in with points keeps them and its own type.
    if (!entry->Alignment.PLine.FirstVertex) {
      DwgEntityPLine line{};
      line.Header.StructID = kStructIdDwgEntityPLine;
      for (const KvGePoint3d& p : AlignmentPoints(*alignment)) sPLine::Add(&line.PLine, p.x, p.y, p.z);
      CADObjectIdentifier id{};
      SetIdentifier(&id, alignmentId, 0);
      entry->SetAlignment(&id, &line, alignment->alignmentType());
      // The polyline is a scratch record on the stack, so the vertices added to it above are given
      // back here by hand.
      sPLine::Drop(&line.PLine);
    }
    cBaseLine* interval = IntervalOf(entry, it->startStation, it->endStation);
    if (!interval) continue;
    for (int32_t slot = kCorridorCodes - 1; slot >= 0; --slot) {
      const std::u16string* code = data.FeatureLineCode(slot);
      if (!code || code->empty()) continue;
      ReadSlot(operation, *it, *code, slot, interval, store);
      if (*code == kAlignmentFeatureCode) interval->CodeType = entry->AlignmentType;
    }
  }
  return read;
}

}  // namespace

CorridorFeatureLineStore::~CorridorFeatureLineStore() {
  // The records themselves are deleted by their unique_ptr when the map goes, after this loop, so
  // only the links and the vertices need care here.
  for (auto& [line, owned] : lines_) {
    if (line->Header.Owner) RemoveFromList(line);
    sPLine::Drop(&line->PLine);
  }
}

DwgEntityPLine* CorridorFeatureLineStore::Make(const FeatureLine3d& points) {
  auto line = std::make_unique<DwgEntityPLine>();
  line->Header.StructID = kStructIdDwgEntityPLine;
  for (const KvGePoint3d& p : points) sPLine::Add(&line->PLine, p.x, p.y, p.z);
  // The raw pointer is taken before the move empties `line`. It is also the map's key, which lets
  // FreeList recognise a list node as one of the store's.
  DwgEntityPLine* made = line.get();
  lines_.emplace(made, std::move(line));
  return made;
}

void CorridorFeatureLineStore::FreeList(LinkedList* list) {
  if (!list) return;
  for (void* at = list->Head; at;) {
    auto* line = static_cast<DwgEntityPLine*>(at);
    // The next link is read first, because erasing the map entry below deletes the record that
    // holds it.
    at = line->Header.Next;
    const auto found = lines_.find(line);
    if (found == lines_.end()) continue;
    RemoveFromList(line);
    sPLine::Drop(&line->PLine);
    lines_.erase(found);
  }
}

bool ExtractAllAlignmentAndFeatureLinesFromLandrixCorridor(const KvDbObjectId& corridorId, cCorridorData* data,
                                                           CorridorFeatureLineStore* store) {
  if (!data || !store) return false;
  RoadDesignOperation operation(kUnitExtract);
  try {
    const auto* corridor = OpenRoadDesignObject<landrix::LndcCorridor>(operation, corridorId);
    if (!corridor || corridor->baselines().empty()) return false;
    SetIdentifier(&data->Corridor, corridorId, 0);
    std::vector<KvDbObjectId> seen;
    for (const landrix::Baseline& baseline : corridor->baselines()) {
      // ReadAlignment goes through every baseline on the alignment by itself, so a second visit
      // would only repeat the entry. Baselines on A, B, A give two entries, and A's covers both of
      // its baselines.
      if (std::find(seen.begin(), seen.end(), baseline.alignment) != seen.end()) continue;
      seen.push_back(baseline.alignment);
      if (!OpenRoadDesignObject<landrix::LndcAlignment>(operation, baseline.alignment)) continue;
      auto* entry = new cCorridorAlignment;
      // The entry is linked into the context before it is filled, so it is still reachable from
      // there if the reading throws.
      data->AddAlignment(entry);
      ReadAlignment(operation, *corridor, *data, baseline.alignment, entry, store);
    }
    operation.Commit();
    return true;
  } catch (const landrix::Exception& ex) {
    operation.Fail(__LINE__, ex);
    return false;
  }
}

bool ExtractAlignmentAndItsFeatureLinesFromLandrixCorridor(const KvDbObjectId& corridorId, cCorridorData* data,
                                                           const KvDbObjectId& alignmentId,
                                                           cCorridorAlignment* alignmentData,
                                                           CorridorFeatureLineStore* store) {
  if (!data || !alignmentData || !store) return false;
  RoadDesignOperation operation(kUnitExtract);
  try {
    const auto* corridor = OpenRoadDesignObject<landrix::LndcCorridor>(operation, corridorId);
    if (!corridor) return false;
    const bool read = ReadAlignment(operation, *corridor, *data, alignmentId, alignmentData, store);
    operation.Commit();
    return read;
  } catch (const landrix::Exception& ex) {
    operation.Fail(__LINE__, ex);
    return false;
  }
}

bool ExtractSurfacesFromLandrixCorridor(const KvDbObjectId& corridorId, cCorridorData*) {
  RoadDesignOperation operation(kUnitExtract);
  try {
    const auto* corridor = OpenRoadDesignObject<landrix::LndcCorridor>(operation, corridorId);
    // The answer is worked out while the operation is still open; a corridor that does not open
    // gives false but still reaches the commit.
    const bool any = corridor && !corridor->surfaces().empty();
    operation.Commit();
    return any;
  } catch (const landrix::Exception& ex) {
    operation.Fail(__LINE__, ex);
    return false;
  }
}

// The engine's list code, compiled in with the context's records, writes
// its warnings to the trace; the extension's trace is the engine's debug
// log.
void debugPrintf(const char16_t* text) { DebugEventLog(kUnitExtract, __LINE__, text, nullptr, nullptr, nullptr); }
