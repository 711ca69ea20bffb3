#pragma once
// Reading a road-design corridor into the engine's corridor-driving context
// (cCorridorData): the corridor's id, one entry per alignment of its
// baselines with the alignment's points and road-design type, and the
// stretches of the alignment that baselines cover, each with the feature
// lines of the context's ten codes.
#include <memory>
#include <unordered_map>

#include "drv/DRV_Corridor.h"
#include "host/landrix/net/LANDRIX_CorridorExtract.h"
#include "kovex/kvdb.h"

// The feature-line polylines read into a context. The context only links
// its feature lines; they live here. A line freed (or every line, when the
// store goes) is first taken out of the list that holds it, so a context
// filled from a store never holds a freed line.
class CorridorFeatureLineStore {
 public:
  CorridorFeatureLineStore() = default;
  ~CorridorFeatureLineStore();
  CorridorFeatureLineStore(const CorridorFeatureLineStore&) = delete;
  CorridorFeatureLineStore& operator=(const CorridorFeatureLineStore&) = delete;

  // A new polyline through the points (in no list yet).
  DwgEntityPLine* Make(const FeatureLine3d& points);
  // Frees every line of the list that this store made; the others stay.
  void FreeList(LinkedList* list);
  size_t Count() const { return lines_.size(); }

 private:
  std::unordered_map<DwgEntityPLine*, std::unique_ptr<DwgEntityPLine>> lines_;
};

// The joint tolerance of the lines read into a context.
inline constexpr double kContextJointTolerance = 0.25;

// The whole corridor: its id stored in the context, then for each baseline
// (in order) whose alignment is not on an earlier baseline and opens, a new
// alignment entry at the end of the context's list, filled by the reading of
// one alignment below. False when the corridor does not open, has no
// baseline, or on a road-design exception (logged).
bool ExtractAllAlignmentAndFeatureLinesFromLandrixCorridor(const KvDbObjectId& corridorId, cCorridorData* data,
                                                           CorridorFeatureLineStore* store);

// One alignment of the corridor into its entry: the corridor's baselines on
// the alignment, the last first. The entry without points takes the
// alignment's points and road-design type. Each baseline's stations extend
// an interval they touch (one ending at the baseline's start grows to its
// end, else one starting at its end grows to its start), and when the grown
// interval then touches a second one the same way, the two become one;
// otherwise the baseline starts an interval of its own. Then for each code
// of the context (slot 9 down to 0) the baseline's lines of that code are
// added to the interval's list of that slot and the list joined within
// kContextJointTolerance; for "{Alignment}" the interval takes the
// alignment's type as its code type. True when a baseline of the alignment
// was read.
bool ExtractAlignmentAndItsFeatureLinesFromLandrixCorridor(const KvDbObjectId& corridorId, cCorridorData* data,
                                                           const KvDbObjectId& alignmentId,
                                                           cCorridorAlignment* alignmentData,
                                                           CorridorFeatureLineStore* store);

// Whether the corridor has surfaces (false when it does not open).
bool ExtractSurfacesFromLandrixCorridor(const KvDbObjectId& corridorId, cCorridorData* data);
