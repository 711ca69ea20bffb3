// The editable follow: instead of keeping the picked line, a chain of target
// points is laid along it (every segment length, or on the line's own
// nodes) and one target-point section is added and driven per target, so
// that the user can edit them one by one afterwards. Neighbouring sections
// that steer alike are merged; a run whose targets were missed by more than
// the minimum length may be rerun with the steering-rate limits off.
#include <algorithm>
#include <climits>
#include <cmath>

#include "GlobalVariables.h"
#include "clay/CLAY_Messages.h"
#include "drv/DRV_FOLLOW.h"
#include "drv/DRV_PATH.h"
#include "drv/DRV_PATHCMD.h"
#include "lib_geom.h"
#include "platform/dialogs.h"

namespace {

constexpr double kSlack = 1e-4;              // a target this much short of the threshold still counts
constexpr double kSameSteering = 0.0005;     // sections steering this alike merge
constexpr double kMergeBudgetShare = 0.75;   // of a section's step budget that merged sections may fill

const SystemSettings& FollowSettings() { return Settings->ActiveSystemSettings; }

double Distance(const sPoint& a, const sPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// One circle of the tightest centre-line radius plus the distance driven so
// far: beyond it a target section looped.
double LoopLimit(PathHeader* path) {
  const PathSection* current = LastSection(path);
  const int32_t d = current && current->Direction == kReverse ? kReverse : kForwards;
  const PathModel* model = LastModel(path);
  const CalculatedModelMode* mode = model ? model->Modes[d] : nullptr;
  const PathPoint* last = LastPoint(path);
  return kTwoPi * (mode ? mode->MinCenterLineRadius : 0) + (last ? last->DistanceFromStartofPathInDU : 0);
}

// The state of an editable follow over its runs.
struct EditableFollow {
  PathHeader* Path;
  int32_t Direction;
  double Minimum;
  int32_t Reversed;
  FollowPts* First;
  FollowPts* Last;
  PathModel Saved{};
  PathSection* Anchor = nullptr;
  sPoint P{};
  double Threshold = 0;
  int32_t Targets = 0;
  double LargestMiss = 0;
  int32_t Rerun = 1;
  int32_t Merges = 0;

  EditableFollow(PathHeader* path, int32_t direction, double minimum, int32_t reversed, FollowPts* first,
                 FollowPts* last)
      : Path(path), Direction(direction == kReverse ? kReverse : kForwards), Minimum(std::max(0.0, minimum)),
        Reversed(reversed), First(first), Last(last) {
    if (PathModel* model = LastModel(path)) CopyModelSettings(&Saved, model);
    PathSection* current = LastSection(path);
    Anchor = current && ((current->StatusFlags & kSectionFresh) || current->Command == kCommandNone)
                 ? PreviousSection(current)
                 : current;
  }

  // Steps 1 to 3 of a run: the path cut back to the anchor, the saved model
  // in force, the previous location and the threshold.
  void Begin() {
    if (!Anchor)
      PathDropSectionToEnd(Path, nullptr);
    else if (PathSection* after = NextSection(Anchor))
      PathDropSectionToEnd(Path, after);
    PathCommand(Path, 'Z', Direction, 0, 0, 0, 0, nullptr);
    PathModel* last = LastModel(Path);
    if (last && CompareModelSettings(last, &Saved) != 1) {
      PathSection* section = LastSection(Path);
      if (!section || !((section->StatusFlags & kSectionFresh) || section->Command == kCommandNone))
        section = CreatePathSection(Path, nullptr, nullptr);
      if (section && last->FirstSection != section) {
        if (PathModel* added = CreatePathModel(Path, last)) {
          added->FirstSection = section;
          section->Model = added;
          last = added;
        }
      }
      CopyModelSettings(last, &Saved);
      CalculateModelValues(Path, last);
    }
    const PathPoint* point = LastPoint(Path);
    const sPoint start = (Reversed ? Last : First)->Point;
    if (point && !(point->StatusFlags & kPointErrors))
      P = point->Location[Direction];
    else
      P = {start.x - 2 * Minimum, start.y - 2 * Minimum, start.z - 2 * Minimum};
    Threshold = std::max(Minimum, last ? last->StorageIntervalInDU / 10 : 0.0);
  }

  bool FarEnough(const sPoint& t) const { return Distance(t, P) + kSlack >= Threshold; }

  void AddTarget(const sPoint& t, bool preTurnTest) {
    PathSection* s0 = LastSection(Path);
    const double loopLimit = LoopLimit(Path);
    PathCommand(Path, '`', 0, 0, t.x, t.y, t.z, nullptr);
    P = t;
    if (!preTurnTest || !s0 || Targets <= 0 || !LastPoint(Path)) return;
    PathSection* current = LastSection(Path);
    if (current) LargestMiss = std::max(LargestMiss, Distance(current->RequestedPoint, t));
    if (!FollowSettings().FollowPreTurn || (s0->StatusFlags & kSectionFailed) || !current) return;
    if ((current->StatusFlags & kSectionFailed) || LastPoint(Path)->DistanceFromStartofPathInDU > loopLimit) {
      PathDropSection(Path, current, 1);
      --Targets;
    }
  }

  // Steps 4 to 8 after a run's targets: merging, the rerun of a merge that
  // lengthened the path, and the offer to switch the rate limits off. True
  // when another run follows.
  bool After(bool ask) {
    OptimiseFollowSections(Path, Anchor, &Merges);
    if (Merges != 0 && Rerun == 1) {
      Rerun = 0;
      return true;
    }
    if (ask && LargestMiss > Minimum && Saved.Steering[Direction].SelectedMode > 0 &&
        MessageBoxById(Settings->CadWindow, 10133, 0, platform::MB_YESNO | platform::MB_ICONQUESTION, nullptr,
                       nullptr) == platform::IDYES) {
      Saved.Steering[Direction].SelectedMode = -std::abs(Saved.Steering[Direction].SelectedMode);
      Rerun = 1;
      Merges = 0;
      LargestMiss = 0;
      return true;
    }
    return false;
  }

  // A follow is no success when its path ends in an error.
  int32_t Result() const {
    const PathPoint* point = LastPoint(Path);
    const PathSection* section = LastSection(Path);
    if ((point && (point->StatusFlags & kPointErrors)) || (section && (section->StatusFlags & kSectionFailed)))
      return -1;
    return 1;
  }
};

}  // namespace

int32_t FollowByTargetPoints(PathHeader* path, int32_t direction, double minimum, int32_t reversed, FollowPts* first,
                             FollowPts* last, double segmentLength) {
  if (!path || !first || !last) return 1;
  EditableFollow follow(path, direction, minimum, reversed, first, last);
  do {
    follow.Begin();
    follow.Targets = 0;
    sPoint t = (reversed ? last : first)->Point;
    if (follow.FarEnough(t)) {
      follow.AddTarget(t, false);
      follow.Targets = 1;
    }
    // The walk: a target every segment length along the line.
    if (segmentLength > 0) {
      const FollowPts* p = reversed ? PreviousFollowPts(last) : first;
      while (p && NextFollowPts(p)) {
        SegmentPointsAtDistance found;
        FindPointsAtDistanceOnSegment(p->Point, NextFollowPts(p)->Point, p->Bulge, t, segmentLength, &found);
        if (!(reversed ? found.BackwardFound : found.ForwardFound)) {
          p = reversed ? PreviousFollowPts(p) : NextFollowPts(p);
          continue;
        }
        t = reversed ? found.Backward : found.Forward;
        if (follow.FarEnough(t)) {
          follow.AddTarget(t, true);
          ++follow.Targets;
        }
      }
    }
    if (first != last) {
      t = (reversed ? first : last)->Point;
      if (follow.FarEnough(t)) follow.AddTarget(t, true);
    }
  } while (follow.After(true));
  return follow.Result();
}

int32_t FollowByLineNodes(PathHeader* path, int32_t direction, double minimum, int32_t reversed, FollowPts* first,
                          FollowPts* last) {
  if (!path || !first || !last) return 1;
  EditableFollow follow(path, direction, minimum, reversed, first, last);
  do {
    follow.Begin();
    for (const FollowPts* node = reversed ? last : first; node;
         node = reversed ? PreviousFollowPts(node) : NextFollowPts(node)) {
      if (!follow.FarEnough(node->Point)) continue;
      follow.AddTarget(node->Point, follow.Targets > 0);
      ++follow.Targets;
    }
  } while (follow.After(false));
  return follow.Result();
}

int32_t OptimiseFollowSections(PathHeader* path, PathSection* anchor, int32_t* mergeCount) {
  if (!path || !mergeCount) return 1;
  PathSection* start = anchor ? NextSection(anchor) : FirstSection(path);
  int32_t passes = *mergeCount > 0 ? *mergeCount : INT_MAX;
  *mergeCount = 0;
  if (!FollowSettings().FollowOptimisePoints) return 1;
  const double limit = LoopLimit(path);
  while (true) {
    if (--passes == 0) {
      *mergeCount = 0;
      return 1;
    }
    for (PathSection* s = start; s; s = NextSection(s)) s->OptimiseLength = s->TotalLengthInDU;
    int32_t merged = 0;
    PathSection* w = start && !(start->StatusFlags & kSectionFailed) ? start : nullptr;
    while (w) {
      PathSection* x = NextSection(w);
      if (!x || (x->StatusFlags & kSectionFailed)) break;
      const PathModel* model = x->Model;
      const double budget = model ? model->MaxPathSectionSteps * model->StorageIntervalInDU * kMergeBudgetShare : 0;
      if (budget > w->OptimiseLength + x->OptimiseLength &&
          std::fabs(w->RequestedSteeringAngle - x->RequestedSteeringAngle) <= kSameSteering) {
        x->OptimiseLength += w->OptimiseLength;
        if (w == start) start = x;
        PathDropSection(path, w, 0);
        ++merged;
      }
      w = x;
    }
    if (merged == 0) {
      *mergeCount = 0;
      return 1;
    }
    RecalculatePath(path, anchor, 0, 1, 1, 0);
    ++*mergeCount;
    const PathPoint* last = LastPoint(path);
    if (last && last->DistanceFromStartofPathInDU > limit) return -1;
  }
}
