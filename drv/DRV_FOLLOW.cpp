// Follow drives: the picked line resampled at the step length, the stepping
// that holds the guide point on it by searching the steering, the speed
// search after a turned-too-fast failure, and FollowPointList, which makes
// and places a path on the line when there is none and drives it.
#include "drv/DRV_FOLLOW.h"

#include <math.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>

#include "GlobalVariables.h"
#include "VehicleSelection.h"
#include "clay/CLAY_Messages.h"
#include "drv/DRV_FollowWindow.h"
#include "drv/DRV_GUIDED.h"
#include "drv/DRV_PATH.h"
#include "drv/DRV_PATHCMD.h"
#include "dwg/DWG_Circles.h"
#include "lib_geom.h"
#include "platform/dialogs.h"

namespace {

constexpr int32_t kWindowBudget = 50;       // steps a window may take before its middle vertex is passed
constexpr double kSteeringResolution = 1e-7;  // the bisection stops below this steering change
constexpr int32_t kProgressEvery = 64;      // windows between updates of the indicator
constexpr double kSampleSlack = 1e-4;       // a sample this much short of the spacing still counts
constexpr int32_t kGuidedCapabilities = 0x04 | 0x08;  // guided vehicles are not followed

int32_t DirectionIndex(int32_t direction) { return direction == kReverse ? kReverse : kForwards; }

const CalculatedModelMode* ModeFor(const PathModel* model, int32_t direction) {
  return model ? model->Modes[DirectionIndex(direction)] : nullptr;
}

sPoint AtBearing(const sPoint& from, double length, double bearing) {
  return {from.x + length * std::cos(bearing), from.y + length * std::sin(bearing), 0};
}

double Distance2(const sPoint& a, const sPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The guide point of a unit location: the direction's path line point.
sPoint GuidePoint(const UnitLocation& location, const CalculatedModelMode* mode) {
  const sPolarPoint offset{mode ? mode->PathLocationPointLength : 0, mode ? mode->PathLocationPointXYAngle : 0, 0, 0};
  sPoint out;
  OffsetPolarToPoint2D(&location.Point, location.Angle, &offset, &out);
  return out;
}

}  // namespace

// A bound on the rounding in a try's distance outside the circle, d2 - r2
// with d2 the guide point's squared distance from the centre, in two parts.
// The squares' own: each difference from the centre, each square and their
// sum rounds by at most half a unit in the last place, and a difference's
// rounding counts twice through its square, so d2 is within 2 u d2 of what
// the guide point as worked out gives (products of roundings are of the
// second order); 2.25 u d2 covers that with room. This is all that counts
// on a nearly straight line, whose circle is huge, where it is reached:
// where d2 lies just above a power of two, and so does the larger
// difference, it rounds by nearly 2 u d2. The guide point's: a coordinate
// off by e moves d2 by 2 |dx| e, so both by at most 2 sqrt(2 d2) e, taken
// as 3 sqrt(d2) times the bound below, which is generous by a few times,
// on the rounding of its coordinates. The guide point rounds with the
// steered axle's end (the sines of the arc's angles, times its radius
// d / sin q, which grows without bound as the steering nears straight),
// with the heading worked out from it (the bearing from the chord's middle
// to the point ahead of the previous axle, doubled, over the distance
// between them) and with its own sums. The circle's r2 is the same for
// every try and rounds nothing of the comparison near the root, where the
// subtraction is exact; further out it rounds with the distance itself,
// which no sign depends on.
double OutsideRounding(const ArcTrials& trials, double steering, const sPoint& point, const sPoint& axle,
                       const sPoint& guide, double guideLength, double d2) {
  constexpr double u = std::numeric_limits<double>::epsilon();
  const double radius = std::fabs(steering) > 0 ? 2 * std::fabs(trials.Offset) / std::fabs(steering) : 0;
  const double axleSize = std::fabs(axle.x) + std::fabs(axle.y) + std::fabs(trials.PreviousAxle.x) +
                          std::fabs(trials.PreviousAxle.y);
  const double axleError =
      4 * u * (radius * (std::fabs(trials.Heading) + std::fabs(steering) + 8) + std::fabs(trials.Length) + axleSize);
  const double mx = (trials.PreviousAxle.x + axle.x) / 2 - trials.Ahead.x;
  const double my = (trials.PreviousAxle.y + axle.y) / 2 - trials.Ahead.y;
  const double lever = std::max(std::fabs(mx), std::fabs(my));  // at most the distance
  const double aheadSize = std::fabs(trials.Ahead.x) + std::fabs(trials.Ahead.y);
  const double headingError = 4 * (axleError + 4 * u * (axleSize + aheadSize)) / lever +
                              16 * u * (std::fabs(trials.Heading) + 8);
  const double pointSize = std::fabs(point.x) + std::fabs(point.y) + std::fabs(guide.x) +
                           std::fabs(guide.y) + std::fabs(axle.x) + std::fabs(axle.y);
  const double guideError =
      axleError + (std::fabs(trials.AxleOffset) + std::fabs(guideLength)) * headingError + 4 * u * pointSize;
  return 2.25 * u * d2 + 3 * std::sqrt(d2) * guideError;
}

namespace {

FollowSteeringSearch steeringSearch = FollowSteeringSearch::kSecant;
int64_t steeringTries = 0;

// The bisection of a step's steering: from 0 it moves by `half` (the sign
// says which way an outside guide point moves it), halving the move each
// try until the move is below the resolution. The step is left as the last
// try made it; the answer is one move further.
template <typename Outside>
double HalveSteering(Outside& outside, double half) {
  double s = 0;
  do {
    s += outside(s) > 0 ? half : -half;
    half /= 2;
  } while (std::fabs(half) >= kSteeringResolution);
  return s;
}

// What one step's search leaves for the next: the slope of the distance
// outside the circle against the steering where the root was found, for a
// first Newton move from the start instead of a move along the bracket, and
// the root itself, from which the next steps' starts are extrapolated.
struct SteeringSearchHint {
  double Slope = 0;
  double Root = 0;  // the search's answer where it found no root
};

// The same answer as HalveSteering with a handful of steps instead of about
// twenty-three. The bisection's own tries are stepped until one lands on the
// other side of the circle; within that bracket a search starting from
// `start` (where the last steps' roots lead) finds the steering that puts
// the guide point on the circle: a Newton move with the previous step's
// slope, then secant moves through the last two tries, each kept only
// inside the bracket, else a move along the bracket with the Illinois
// correction so that neither end sticks; a try within the rounding of the
// circle is the root. The rest of the bisection is then replayed by
// comparing each of its tries with that root; only tries too close to the
// root to tell (within the rounding of the guide point's distance, turned
// into steering by the slope, and within that rounding of the bracket's
// ends) and the last try, whose step stays, are stepped. The replay
// holds where the guide point crosses the circle once as the steering
// turns through the bracket; every try made must agree with the root, else
// the plain bisection answers. `outside` gives the distance outside the
// circle and, when asked, its rounding.
template <typename Outside, typename Estimate, typename LaneStep, typename LaneHold>
double SecantSteering(Outside& outside, Estimate& estimate, LaneStep& laneStep, LaneHold& laneHold, double half,
                      double start, SteeringSearchHint* hint) {
  constexpr int32_t kMaxTries = 24;
  constexpr double kRootResolution = 1e-12;  // the search stops below this move
  constexpr double kRootTolerance = 1e-8;    // or below this secant move, which the replay then allows for
  constexpr double kReplayMargin = 1e-9;     // tries nearer the root than this are always stepped
  constexpr double kFarFromStart = 1e-3;     // bisection tries further than this from the start are estimated
  struct Try {
    double s, f, noise;
  };
  int32_t count = 0;  // tries made
  // A try whose side an estimate settles is not stepped. Only the
  // bisection's first tries far from where the root is expected are
  // estimated: nearer, the estimate seldom settles the side and costs a
  // good share of a stepped try.
  auto at = [&](double steering, bool* exact, bool far) {
    double noise = 0, f = 0;
    *exact = !(far && estimate(steering, &f, &noise));
    if (*exact) f = outside(steering, &noise);
    ++count;
    return Try{steering, f, noise};
  };
  auto halve = [&] {
    auto sign = [&](double steering) { return outside(steering, nullptr); };
    return HalveSteering(sign, half);
  };
  // 1. The bisection's tries until the side changes.
  double s = 0, last = 0;
  Try out{}, in{};  // the bracket's ends: outside and inside the circle
  bool haveOut = false, haveIn = false;
  bool stepped = false;  // whether the step holds the try at `last`
  do {
    last = s;
    const Try t = at(s, &stepped, std::fabs(s - start) > kFarFromStart);
    if (!std::isfinite(t.f)) return halve();
    if (t.f > 0) {
      out = t;
      haveOut = true;
    } else {
      in = t;
      haveIn = true;
    }
    s += t.f > 0 ? half : -half;
    half /= 2;
  } while (!(haveOut && haveIn) && std::fabs(half) >= kSteeringResolution);
  if (std::fabs(half) < kSteeringResolution) {
    if (!stepped) outside(last, nullptr);
    return s;
  }
  // 2. The root within the bracket.
  double noise = std::max(out.noise, in.noise);
  auto inside = [&](double x) {
    return x > std::min(out.s, in.s) && x < std::max(out.s, in.s);
  };
  double root = 0;
  double rootOff = -1;  // how far outside or inside a try taken as the root lies (-1: none)
  double uncertainty = 0;  // how far the root may lie from where it was taken, beyond the rounding
  bool found = false;
  std::optional<Try> rootTry;  // a try within the rounding of the circle
  int32_t kept = 0;  // which end the last tries kept: +1 outside, -1 inside
  double fOut = out.f, fIn = in.f;
  // An end within the rounding of the circle is the root already.
  for (const Try& end : {out, in}) {
    if (!found && std::fabs(end.f) <= end.noise) {
      root = end.s;
      rootOff = std::fabs(end.f);
      found = true;
    }
  }
  double next = inside(start) ? start : in.s - fIn * (in.s - out.s) / (fIn - fOut);
  double previous = next;
  Try lastTry{};
  bool haveLast = false;
  while (!found && count < kMaxTries) {
    if (!inside(next)) next = out.s + (in.s - out.s) / 2;
    bool exact;
    const Try t = at(next, &exact, false);
    if (!std::isfinite(t.f)) return halve();
    noise = std::max(noise, t.noise);
    if (std::fabs(t.f) <= t.noise) {
      root = t.s;
      rootOff = std::fabs(t.f);
      found = true;
      rootTry = t;
      break;
    }
    if (t.f > 0) {
      out = t;
      fOut = t.f;
      if (kept == -1) fIn /= 2;
      kept = -1;
    } else {
      in = t;
      fIn = t.f;
      if (kept == 1) fOut /= 2;
      kept = 1;
    }
    const double slope = std::fabs((fIn - fOut) / (in.s - out.s));
    const double band = noise / slope;
    previous = next;
    // A secant move through the last two tries (a Newton move with the last
    // step's slope after the first), where it stays inside the bracket; else
    // the corrected move along the bracket. Two tries whose distances differ
    // by little more than their rounding give no slope: a secant through
    // them may land anywhere, and a short move of it would end the search
    // far from the root (after a Newton move with a slope from a circle of
    // another size, which barely moves).
    // The Newton move rests on another step's slope: a short one says
    // nothing about how near the root is, so it never ends the search.
    double move = std::numeric_limits<double>::quiet_NaN();
    bool guessed = false;
    if (haveLast && std::fabs(t.f - lastTry.f) > 4 * (t.noise + lastTry.noise)) {
      move = t.s - t.f * (t.s - lastTry.s) / (t.f - lastTry.f);
    } else if (!haveLast && hint && hint->Slope != 0) {
      move = t.s - t.f / hint->Slope;
      guessed = true;
    }
    lastTry = t;
    haveLast = true;
    const bool moved = std::isfinite(move) && inside(move);
    next = moved ? move : in.s - fIn * (in.s - out.s) / (fIn - fOut);
    if ((!(moved && guessed) && std::fabs(next - previous) < std::max(kRootResolution, band)) ||
        std::fabs(in.s - out.s) < std::max(kRootResolution, band)) {
      root = next;
      found = true;
      break;
    }
    // A short secant move through two tries near the root leaves it far
    // nearer than the move (the secant's error shrinks faster than its
    // moves): rather than a try at it, the replay steps the bisection's
    // tries within the move of it too, which are seldom any.
    if (moved && !guessed && std::fabs(next - previous) < kRootTolerance) {
      root = next;
      uncertainty = std::fabs(next - previous);
      found = true;
      break;
    }
  }
  if (!found) return halve();
  if (hint) {
    hint->Slope = (in.f - out.f) / (in.s - out.s);
    hint->Root = root;
  }
  const double slope = std::fabs((in.f - out.f) / (in.s - out.s));
  if (!(slope > 0)) return halve();
  // A try settles its side where its distance from the circle is beyond its
  // rounding, and the root lies on the right side of it. The crossing lies
  // within (f + noise) / slope of a root taken at a try f outside or inside
  // the circle, so a try further than (f + 2 noise) / slope from that root
  // settles; the margin allows for the slope to fall by a quarter from the
  // bracket's across it. A root taken between tries is allowed a whole
  // rounding off the circle.
  const double rootF = rootOff >= 0 ? rootOff : noise;
  const double margin = std::max(kReplayMargin, (rootF + 2 * noise) * (4.0 / 3) / slope) + uncertainty;
  // Every crossing of the circle lies within the rounding (turned into
  // steering, twice over) of a crossing between the bracket's ends, whose
  // sides are known: a try further out than that is not stepped even where
  // the root's own margin would step it, with the margin's allowance for
  // the slope. Tries stepped inside the bracket narrow it.
  const double reach = 2 * noise * (4.0 / 3) / slope;
  double outEnd = out.s, inEnd = in.s;
  if (rootTry) (rootTry->f > 0 ? outEnd : inEnd) = rootTry->s;
  // Outside below the root when the bisection moves up from an outside
  // guide point; every try made must say so. The tries lie in order: the
  // bisection's first ones move on from each other while the side stays,
  // and each later one lies within the bracket and becomes the end of its
  // side. So every outside try lies at or beyond the outside end, away from
  // the inside one, and the other way round; a try on the wrong side of the
  // root and beyond the margin leaves its end further still on that side,
  // so the ends fail wherever any try would, and only they are checked (the
  // try at the root itself, within the margin, never fails).
  const double sense = half > 0 ? 1 : -1;
  for (const Try& end : {out, in}) {
    if (std::fabs(end.s - root) <= margin) continue;
    if ((end.f > 0) != ((end.s - root) * sense < 0)) return halve();
  }
  // 3. The rest of the bisection, replayed. The margin is never below
  // kReplayMargin, so a try beyond it needs no other test; the bracket's
  // reach changes only with a try stepped inside it.
  const bool up = sense > 0;
  double lo = std::min(outEnd, inEnd), hi = std::max(outEnd, inEnd);
  double below = lo - reach, above = hi + reach;
  auto decided = [&](double x) {
    const double off = std::fabs(x - root);
    return off > margin || (off > kReplayMargin && (x < below || x > above));
  };
  // A stepped try's likely successor, where it will need stepping too, is
  // stepped with it, side by side: it does not wait on the try's answer.
  // The root tells which side the try most likely lands on even where it
  // is too near to be sure; a wrong guess costs one try, while stepping
  // both successors would waste one every time.
  struct Known {
    double s, f;
    int32_t lane;
  };
  Known known[kArcTrialLanes - 1] = {};
  int32_t knowns = 0;
  double size = std::fabs(half);  // of the move
  do {
    last = s;
    if (decided(s)) {
      // A settled try moves the bisection toward the root: the same sum as
      // the signed move, with one comparison fewer on the way.
      s += s < root ? size : -size;
      stepped = false;
    } else {
      bool outward;
      double f = 0;
      bool have = false;
      for (int32_t k = 0; k < knowns; ++k) {
        if (std::bit_cast<uint64_t>(known[k].s) == std::bit_cast<uint64_t>(s)) {
          f = known[k].f;
          laneHold(known[k].lane);
          have = true;
        }
      }
      knowns = 0;
      if (!have) {
        double at[kArcTrialLanes] = {s}, fs[kArcTrialLanes];
        int32_t count = 1;
        if (std::fabs(half / 2) >= kSteeringResolution) {
          const double next = (up ? s < root : s > root) ? s + half : s - half;
          if (!decided(next)) at[count++] = next;
        }
        if (count > 1 && laneStep(count, at, fs)) {
          f = fs[0];
          laneHold(0);
          for (int32_t k = 1; k < count; ++k) known[knowns++] = {at[k], fs[k], k};
        } else {
          f = outside(s, nullptr);
        }
      }
      outward = f > 0;
      stepped = true;
      if (s > lo && s < hi) {
        (outward ? outEnd : inEnd) = s;
        lo = std::min(outEnd, inEnd);
        hi = std::max(outEnd, inEnd);
        below = lo - reach;
        above = hi + reach;
      }
      s += outward ? half : -half;
    }
    half /= 2;
    size /= 2;
  } while (size >= kSteeringResolution);
  if (!stepped) outside(last, nullptr);
  return s;
}

template <typename Outside, typename Estimate, typename LaneStep, typename LaneHold>
double FindFollowSteering(Outside& outside, Estimate& estimate, LaneStep& laneStep, LaneHold& laneHold, double half,
                          double previous, SteeringSearchHint* hint) {
  if (steeringSearch == FollowSteeringSearch::kHalving) {
    auto sign = [&](double steering) { return outside(steering, nullptr); };
    return HalveSteering(sign, half);
  }
  if (hint) hint->Root = std::numeric_limits<double>::quiet_NaN();
  const double s = SecantSteering(outside, estimate, laneStep, laneHold, half, previous, hint);
  if (hint && std::isnan(hint->Root)) hint->Root = s;
  return s;
}

// Removes a trial step; it was never counted in the section's length.
void RemoveTrialStep(PathHeader* path, PathSection* section) {
  const double length = section->TotalLengthInDU;
  DropLastPathStep(path, section);
  section->TotalLengthInDU = length;
}

int32_t FollowStepper(PathHeader* path, PathSection* section, int32_t) {
  return DriveFollowLine(path, section, 0, nullptr);
}

// The please-wait indicator of a follow run.
void ShowFollowIndicator(WindowHandle owner, int32_t maximum) {
  char16_t title[128] = u"";
  char16_t text[128] = u"";
  GetQZCoreString(10442, title, sizeof title, nullptr, nullptr, nullptr, nullptr);
  GetQZCoreString(10443, text, sizeof text, nullptr, nullptr, nullptr, nullptr);
  ShowPleaseWaitDialog(owner, title, text, maximum, 1);
}

// The heading of the line at its start node, walking forwards from `first`
// or backwards from `last`.
double StartTangent(const FollowPts* start, int32_t reversed) {
  if (!reversed) {
    const FollowPts* next = NextFollowPts(start);
    if (!next) return 0;
    return modAngle(BearingOfLine(start->Point, next->Point) - 2 * std::atan(start->Bulge));
  }
  const FollowPts* previous = PreviousFollowPts(start);
  if (!previous) return 0;
  return modAngle(BearingOfLine(start->Point, previous->Point) + 2 * std::atan(previous->Bulge));
}

// "FollowDirection" 0: the direction from where the start node lies.
int32_t DirectionFromPosition(PathHeader* path, int32_t direction, const sPoint& start) {
  const PathPoint* last = LastPoint(path);
  const int32_t units = UnitCountOf(path);
  if (!last || units < 1) return direction;
  const UnitLocation* locations = UnitLocationsOf(last);
  const bool ahead =
      std::fabs(modAngle(BearingOfLine(locations[0].Point, start) - locations[0].Angle)) > 3 * kPi / 4;
  const bool behind =
      std::fabs(modAngle(BearingOfLine(locations[units].Point, start) - locations[units - 1].Angle)) < kPi / 4;
  if (direction == kReverse) {
    if (!behind && ahead) return kForwards;
    return kReverse;
  }
  return behind && !ahead ? kReverse : kForwards;
}

}  // namespace

void SetFollowSteeringSearch(FollowSteeringSearch search) { steeringSearch = search; }
FollowSteeringSearch GetFollowSteeringSearch() { return steeringSearch; }
int64_t FollowSteeringTries() { return steeringTries; }

// ---------------------------------------------------------------------------
// Geometry

void FindPointsAtDistanceOnSegment(const sPoint& p0, const sPoint& p1, double bulge, const sPoint& centre,
                                   double distance, SegmentPointsAtDistance* out) {
  if (!out) return;
  PointsAtDistanceOnSegment(&p0, &p1, bulge, &centre, distance, &out->Forward, &out->Backward, &out->ForwardFound,
                            &out->BackwardFound, &out->ForwardPosition, &out->BackwardPosition);
}

// ---------------------------------------------------------------------------
// The follow-line section

int32_t CreateSectionVertexListFromPLine(PathHeader* path, int32_t direction, int32_t reversed, const sPLine* line) {
  PathSection* section = path ? LastSection(path) : nullptr;
  PathPoint* last = path ? LastPoint(path) : nullptr;
  if (!section || !last || sPLine::IsEmpty(line)) return 1;
  const PathModel* model = last->Model ? last->Model : FirstModel(path);
  const double step = model ? model->StorageIntervalInDU : 0;
  const double spacing = step / 50;
  sPLine* out = &section->ControllingPLine;
  if (reversed)
    section->RequestedDriveFlags |= 0x40;
  else
    section->RequestedDriveFlags &= ~0x40;
  const sPLineVertex* startVertex = reversed ? line->LastVertex : line->FirstVertex;
  const sPLineVertex* endVertex = reversed ? line->FirstVertex : line->LastVertex;
  sPoint c = startVertex->Point;
  sPoint previous = last->Location[DirectionIndex(direction)];
  // A sample whose squared distance from the last exceeds the spacing's
  // square by far more than the squares' rounding (an epsilon or so, and
  // hypot's under one) is kept without working out the distance: hypot's
  // answer would keep it.
  const double clear = spacing * spacing * (1 + 1e-6);
  auto append = [&](const sPoint& point) {
    const double dx = point.x - previous.x, dy = point.y - previous.y;
    if (dx * dx + dy * dy > clear || Distance2(point, previous) + kSampleSlack >= spacing) {
      sPLine::Add(out, &point);
      previous = point;
    }
  };
  append(c);
  // A step of no length samples nothing between the ends.
  if (step > 0) {
    const sPLineVertex* p = reversed ? startVertex->Previous : startVertex;
    // Each segment's arc is worked out once for all its samples.
    const sPLineVertex* shaped = nullptr;
    const sPLineVertex* shapedEnd = nullptr;
    SegmentShape shape;
    while (p && p->Next) {
      if (p != shaped || p->Next != shapedEnd) {
        ShapeOfSegment(&p->Point, &p->Next->Point, p->Bulge, &shape);
        shaped = p;
        shapedEnd = p->Next;
      }
      sPoint found;
      if (!PointAtDistanceOnShape(shape, &c, step, !reversed, &found)) {
        p = reversed ? p->Previous : p->Next;
        continue;
      }
      c = found;
      append(c);
    }
  }
  append(endVertex->Point);
  return 1;
}

int32_t DriveFollowLine(PathHeader* path, PathSection* section, int32_t maximum, int32_t* counter) {
  if (!path) return 1;
  // 1.
  if (!section) section = LastSection(path);
  if (!section || !section->StartPoint || sPLine::IsEmpty(&section->ControllingPLine)) return 1;
  const int32_t units = UnitCountOf(path);
  if (units < 1 || !section->Model) return -1;
  const int32_t d = DirectionIndex(section->Direction);
  const PathModel* guideModel = section->StartPoint->Model ? section->StartPoint->Model : section->Model;
  const int32_t g = std::clamp(guideModel->UnitOffset[d].PathUnitNumber, 0, units - 1);
  const CalculatedModelMode* mode = ModeFor(section->Model, d);
  const bool progress = maximum > 0 && counter;

  // 2.
  const SpineUnit* unit = SpineUnitOf(path, g);
  PathPoint* previousPoint = section->StartPoint;
  UnitLocation previous = UnitLocationsOf(previousPoint)[g];
  sPoint axle = AtBearing(previous.Point, unit->EFSteeredAxleOffset, previous.Angle);
  // 3.
  const double step = d == kReverse ? -section->Model->StorageIntervalInDU : section->Model->StorageIntervalInDU;
  int32_t status = 1;
  bool started = false;
  bool advance = true;
  int32_t budget = kWindowBudget;
  const sPLineVertex* h = section->ControllingPLine.FirstVertex;
  const sPLineVertex* middle = nullptr;
  const sPLineVertex* end = nullptr;
  sPoint centre{};
  double radius2 = 0;
  sPoint from{};  // the start of the window
  FollowWindow window{};
  const double guideLength = mode ? mode->PathLocationPointLength : 0;
  const double guideAngle = mode ? mode->PathLocationPointXYAngle : 0;
  const double guideX = mode ? std::cos(mode->PathLocationPointXYAngle) * mode->PathLocationPointLength : 0;
  const double guideCos = std::cos(guideAngle), guideSin = std::sin(guideAngle);
  // The far tries are mostly at the same few steerings step after step.
  ArcEstimateFrames frames(guideLength, guideCos, guideSin);
  SteeringSearchHint hint;
  Circle3PRun circles;  // consecutive windows share a chord
  double root[3] = {};  // the roots of the last steps taken, oldest first
  int32_t roots = 0;
  // The location the last search left (its last try) and the guide point
  // worked out for it, which the next step starts from when it is kept.
  struct {
    sPoint Point;
    double Angle;
    sPoint Guide;
  } searched{{}, std::numeric_limits<double>::quiet_NaN(), {}};
  // The heading of the location the search holds as the step's, with its
  // cosine and sine, which the step's trailing unit and the next step's
  // trials start from.
  struct {
    double Angle;
    double Turn[2];
  } held{std::numeric_limits<double>::quiet_NaN(), {}};
  auto heldTurn = [&](double angle) -> const double* {
    return std::bit_cast<uint64_t>(held.Angle) == std::bit_cast<uint64_t>(angle) ? held.Turn : nullptr;
  };

  // 4.
  while (true) {
    // 1.
    if (!h || !h->Next || !h->Next->Next || status != 1) return status;
    if (progress && IsPleaseWaitDialogCancelling() == 1) return status;
    // 2.
    if (advance) {
      budget = kWindowBudget;
      advance = false;
      if (progress) {
        ++*counter;
        if (*counter % kProgressEvery == 0) UpdatePleaseWaitDialog(*counter);
      }
      if (!started) {
        started = true;
        from = LastPoint(path)->Location[d];
        middle = h;
      } else {
        h = middle;
        from = h->Point;
        middle = h->Next;
      }
      end = middle ? middle->Next : nullptr;
      if (!middle || !end) return status;
      radius2 = Circle3PRadiusSQRD(&from, &middle->Point, &end->Point, &centre, &circles);
      SetFollowWindow(&window, centre, from, middle->Point, end->Point);
    }
    // 3.
    PathPoint* point = GetFreePathPointWithCutIns(path, section);
    if (!point) return -1;
    ++section->TotalSteps;
    UnitLocation* locations = UnitLocationsOf(point);
    UnitLocation& n = locations[g];
    const double k = n.EFCutInPtOffset - unit->EFSteeredAxleOffset;
    // 4.
    const bool guideKept = std::bit_cast<uint64_t>(searched.Angle) == std::bit_cast<uint64_t>(previous.Angle) &&
                           std::bit_cast<uint64_t>(searched.Point.x) == std::bit_cast<uint64_t>(previous.Point.x) &&
                           std::bit_cast<uint64_t>(searched.Point.y) == std::bit_cast<uint64_t>(previous.Point.y);
    const sPoint g0 = guideKept ? searched.Guide : GuidePoint(previous, mode);
    double j = 0.5 * RestrictRequestedSteeringAngle(path, section->Model, section, 0, d, 0, 1, 1.0);
    if (FollowRightOfHeading(centre, g0, previous.Angle, heldTurn(previous.Angle))) j = -j;
    const double v = guideX - k;
    if ((d == kForwards && v > 0) || (d == kReverse && v < 0)) j = -j;
    // 5.
    sPoint nextAxle = axle;
    sPoint guide = g0;
    ArcTrials trials;
    StartArcTrials(section, &section->StepWork, unit, &previous, &axle, step, k, &trials, heldTurn(previous.Angle));
    // How far outside the circle (above 0) or inside the guide point lies
    // after a step at the steering; the step's unit and axle are left in n
    // and nextAxle.
    auto outside = [&](double steering, double* noise) {
      ++steeringTries;
      double cosine, sine;
      if (ArcTrial(trials, steering, &n, &nextAxle, &cosine, &sine) == 1) {
        held = {n.Angle, {cosine, sine}};
        // GuidePoint's arithmetic, with the heading's turn when the guide
        // point lies straight ahead of the unit's point.
        const double bearing = n.Angle + guideAngle;
        if (std::bit_cast<uint64_t>(bearing) != std::bit_cast<uint64_t>(n.Angle)) ::sincos(bearing, &sine, &cosine);
        guide = {n.Point.x + guideLength * cosine, n.Point.y + guideLength * sine, 0};
      } else {
        guide = GuidePoint(n, mode);
      }
      const double dx = guide.x - centre.x, dy = guide.y - centre.y;
      const double d2 = dx * dx + dy * dy;
      if (noise) *noise = OutsideRounding(trials, steering, n.Point, nextAxle, guide, guideLength, d2);
      return d2 - radius2;
    };
    // The distance outside the circle of a try far enough from it that an
    // estimate, within its own error and the rounding a stepped try would
    // have (four times over), tells the side; the rounding is the stepped
    // try's. The error allowed is a small share of the distance, so that
    // the search's slopes stay those of the stepped tries.
    auto estimate = [&](double steering, double* f, double* noise) {
      ArcEstimate e;
      if (!frames.Estimate(trials, steering, &e)) return false;
      constexpr double u = std::numeric_limits<double>::epsilon();
      const double dx = e.Guide.x - centre.x, dy = e.Guide.y - centre.y;
      const double d2 = dx * dx + dy * dy;
      const double value = d2 - radius2;
      const double rounding = OutsideRounding(trials, steering, e.Point, e.Axle, e.Guide, guideLength, d2);
      const double reach = std::fabs(dx) + std::fabs(dy);
      const double along = e.Error + u * reach;  // each coordinate's error from the centre
      const double error = 2 * (2 * reach * along + 2 * along * along + 4 * u * d2 + u * std::fabs(value));
      if (!(std::fabs(value) > 4 * rounding + 64 * error)) return false;
      *f = value;
      *noise = rounding;
      return true;
    };
    // Tries stepped side by side, each left in its lane until one is held
    // as the step's.
    UnitLocation laneLocation[kArcTrialLanes];
    double laneTurn[kArcTrialLanes][2];
    sPoint laneAxle[kArcTrialLanes], laneGuide[kArcTrialLanes];
    auto laneStep = [&](int32_t count, const double* steering, double* f) {
      double cosine[kArcTrialLanes], sine[kArcTrialLanes];
      if (!ArcTrialLanes(trials, count, steering, laneLocation, laneAxle, cosine, sine)) return false;
      steeringTries += count;
      for (int32_t k = 0; k < count; ++k) {
        const UnitLocation& l = laneLocation[k];
        laneTurn[k][0] = cosine[k];
        laneTurn[k][1] = sine[k];
        const double bearing = l.Angle + guideAngle;
        if (std::bit_cast<uint64_t>(bearing) != std::bit_cast<uint64_t>(l.Angle))
          ::sincos(bearing, &sine[k], &cosine[k]);
        laneGuide[k] = {l.Point.x + guideLength * cosine[k], l.Point.y + guideLength * sine[k], 0};
        const double dx = laneGuide[k].x - centre.x, dy = laneGuide[k].y - centre.y;
        const double d2 = dx * dx + dy * dy;
        f[k] = d2 - radius2;
      }
      return true;
    };
    auto laneHold = [&](int32_t k) {
      n.Point = laneLocation[k].Point;
      n.Angle = laneLocation[k].Angle;
      nextAxle = laneAxle[k];
      guide = laneGuide[k];
      held = {n.Angle, {laneTurn[k][0], laneTurn[k][1]}};
    };
    // The search starts where the last three steps' roots lead.
    double start = previousPoint->PhysicalSteeringAngle;
    if (roots == 3)
      start = 3 * root[2] - 3 * root[1] + root[0];
    else if (roots == 2)
      start = 2 * root[1] - root[0];
    const double s = FindFollowSteering(outside, estimate, laneStep, laneHold, j, start, &hint);
    searched = {n.Point, n.Angle, guide};
    // 6.
    point->StepLengthInDU = std::fabs(step);
    point->PhysicalSteeringAngle = s;
    point->VirtualSteeringAngle = s;
    // 7.
    // Past the middle vertex's radius, and past the end vertex's.
    const FollowProgress progressed = FollowProgressOf(&window, guide);
    // 8.
    if (progressed.Passed) {
      advance = true;
    } else if (budget-- <= 0) {
      RemoveTrialStep(path, section);
      return -1;
    }
    // 9.
    if (progressed.Beyond) {
      RemoveTrialStep(path, section);
      continue;
    }
    PlaceTrailingUnit(unit, 1, point->VirtualSteeringAngle, nullptr, &n, &locations[g + 1], heldTurn(n.Angle));
    status = FinishPathStep(section, 0, g, 1, 1, 1, s, previousPoint, point);
    if (roots == 3) {
      root[0] = root[1];
      root[1] = root[2];
    }
    root[std::min(roots, 2)] = hint.Root;
    roots = std::min(roots + 1, 3);
    previousPoint = point;
    previous = n;
    axle = nextAxle;
  }
}

int32_t DriveFollowSection(PathHeader* path, int32_t direction, PathSection* section, int32_t rateLimitsOff,
                           int32_t speedMode, int32_t lockToLockMode, double value, int32_t maximum,
                           int32_t* counter) {
  if (!path) return 1;
  if (!section) section = LastSection(path);
  if (!section || !section->Model) return DriveFollowLine(path, section, maximum, counter);
  const int32_t d = DirectionIndex(direction);
  // 1.
  if (rateLimitsOff) {
    PathModel* model = section->Model;
    const int32_t selected = model->Steering[d].SelectedMode;
    const int32_t steering = model->LimitSteeringMode;
    const int32_t dynamics = model->LimitForDynamics;
    model->Steering[d].SelectedMode = 0;
    model->LimitSteeringMode = 0;
    model->LimitForDynamics = 0;
    CalculateModelValues(path, model);
    PathDropLocationDetails(path, section);
    const int32_t status = DriveFollowLine(path, section, maximum, counter);
    model->Steering[d].SelectedMode = selected;
    model->LimitSteeringMode = steering;
    model->LimitForDynamics = dynamics;
    CalculateModelValues(path, model);
    return status;
  }
  // 2.
  if (speedMode || lockToLockMode) {
    PathModel* last = LastModel(path);
    if (last) {
      PathModel copy{};
      CopyModelSettings(&copy, last);
      PathModelSteering& steering = copy.Steering[d];
      if (value != 0) {
        if (speedMode) {
          steering.SpeedInUnits = value;
          steering.SelectedMode = 1;
        } else {
          steering.LtoLDistanceInUnits = value;
          steering.SelectedMode = 2;
        }
      } else {
        steering.SelectedMode = -std::abs(steering.SelectedMode);
      }
      if (CompareModelSettings(&copy, last) != 1) {
        if (last->FirstSection != section) {
          PathModel* added = CreatePathModel(path, last);
          if (!added) return -1;
          added->FirstSection = section;
          section->Model = added;
          last = added;
        }
        CopyModelSettings(last, &copy);
        CalculateModelValues(path, last);
      }
    }
  }
  // 3.
  PathDropLocationDetails(path, section);
  return DriveFollowLine(path, section, maximum, counter);
}

int32_t CreateFollowSegment(PathHeader* path, int32_t silent, int32_t rateLimitsOff, int32_t direction,
                            int32_t reversed, const sPLine* line) {
  // 1.
  if (!path || sPLine::Vertexes(line) < 2 || !LastPoint(path)) return -1;
  const int32_t d = DirectionIndex(direction);
  // 2.
  const sPoint start = (reversed ? line->LastVertex : line->FirstVertex)->Point;
  bool leadInFailed = false;
  {
    const PathPoint* last = LastPoint(path);
    const PathModel* model = last->Model ? last->Model : FirstModel(path);
    const double spacing = model ? model->StorageIntervalInDU / 50 : 0;
    if (Distance2(last->Location[d], start) >= spacing)
      leadInFailed = PathCommand(path, '`', 0, 0, start.x, start.y, start.z, nullptr) != 1;
  }
  // 3.
  PathSection* section = LastSection(path);
  if (!section || !(section->StatusFlags & kSectionFresh) || section->Command != kCommandNone)
    section = CreatePathSection(path, nullptr, nullptr);
  if (!section) return -1;
  section->Direction = d;
  section->Command = kCommandFollow;
  section->StatusFlags = 0;
  // 4.
  sPLine::Drop(&section->ControllingPLine);
  CreateSectionVertexListFromPLine(path, d, reversed, line);
  const int32_t count = sPLine::Vertexes(&section->ControllingPLine);
  if (section->ControllingPLine.LastVertex) section->RequestedPoint = section->ControllingPLine.LastVertex->Point;
  // 5.
  const PathModelSteering& rate = section->Model ? section->Model->Steering[d] : PathModelSteering{};
  const int32_t speedMode = section->Model && rate.SelectedMode == 1;
  const int32_t lockToLockMode = section->Model && rate.SelectedMode == 2;
  const double value = speedMode ? rate.SpeedInUnits : lockToLockMode ? rate.LtoLDistanceInUnits : 0;
  // 6.
  int32_t status;
  if (silent) {
    status = DriveFollowSection(path, d, section, rateLimitsOff, speedMode, lockToLockMode, value, 0, nullptr);
  } else {
    int32_t counter = 0;
    ShowFollowIndicator(Settings ? Settings->CadWindow : nullptr, count);
    status = DriveFollowSection(path, d, section, rateLimitsOff, speedMode, lockToLockMode, value, count, &counter);
    KillPleaseWaitDialog();
  }
  // A follow whose lead-in to the line failed never starts on it: its
  // section has no start and drives nothing, which is no success.
  if (status == 1 && !section->StartPoint) status = -1;
  // 7.
  const PathPoint* last = LastPoint(path);
  if (rateLimitsOff || leadInFailed || status != -1 || !last || !(last->StatusFlags & kPointTurnedTooFast) ||
      !(speedMode || lockToLockMode))
    return status;
  if (!silent && MessageBoxById(Settings ? Settings->CadWindow : nullptr, 10134, 0,
                                platform::MB_YESNO | platform::MB_ICONQUESTION, nullptr, nullptr) != platform::IDYES)
    return status;
  int32_t k = 1;
  for (double x = value; x >= 0.0025; x /= 2) ++k;
  int32_t counter = 0;
  int32_t* progress = silent ? nullptr : &counter;
  // k + 1 searching drives and the final one, each counting up to n.
  const int32_t maximum = silent ? 0 : (k + 2) * count;
  if (!silent) ShowFollowIndicator(nullptr, maximum);
  double lo = 0, hi = value;
  bool anyDriven = false;
  for (int32_t i = 0; i <= k; ++i) {
    const double mid = (lo + hi) / 2;
    if (DriveFollowSection(path, d, section, 0, speedMode, lockToLockMode, mid, maximum, progress) == 1) {
      lo = mid;
      anyDriven = true;
    } else {
      hi = mid;
    }
  }
  // A final value of 0 would switch the limit off and let any drive pass:
  // drive at the found value when a drive succeeded, else at the original
  // value, which fails as before.
  double speed = std::trunc(lo * 100 - 0.5) / 100;
  if (!(speed > 0)) speed = anyDriven ? lo : value;
  status = DriveFollowSection(path, d, section, 0, speedMode, lockToLockMode, speed, maximum, progress);
  if (!silent) KillPleaseWaitDialog();
  return status;
}

int32_t FollowPointListAsLine(PathHeader* path, int32_t direction, int32_t reversed, FollowPts* first, FollowPts*) {
  sPLine line;
  for (const FollowPts* node = first; node; node = NextFollowPts(node)) {
    sPLine::Add(&line, &node->Point, node->Bulge);
    if (NextFollowPts(node) == first) break;  // a ring of nodes is walked once
  }
  const int32_t status = CreateFollowSegment(path, 0, 0, direction, reversed, &line);
  line.Drop();
  return status;
}

void RegisterFollowStepping() { RegisterSectionStepping(kCommandFollow, FollowStepper); }

// ---------------------------------------------------------------------------
// FollowPointList

int32_t FollowPointList(PathHeader** reference, void* owner, FollowPts* first, FollowPts* last, sPoint* pick) {
  if (!reference || !first || !last) return 1;
  if (!Settings) return -1;
  // 1.
  const FollowPts* start = first;
  int32_t reversed = 0;
  if (pick && Distance2(*pick, first->Point) >= Distance2(*pick, last->Point)) {
    start = last;
    reversed = 1;
  }
  const SystemSettings& follow = Settings->ActiveSystemSettings;
  // 2.
  bool created = false;
  if (!*reference) {
    if (!owner) return 1;
    const int32_t made = CreatePathInDrawing(reference, static_cast<const VehicleSelection*>(owner), 0, 0, 1);
    if (made != 1) return made;
    if (!*reference) return -1;
    created = true;
    PathHeader* path = *reference;
    double heading = StartTangent(start, reversed);
    if (follow.FollowDirection != 3) heading = modAngle(heading + kPi);
    for (int32_t i = 0; i < UnitCountOf(path); ++i) PathCommand(path, '>', i, heading, 0, 0, 0, nullptr);
    PathCommand(path, '<', follow.FollowDirection == 3 ? 1 : 0, 0, start->Point.x, start->Point.y, start->Point.z,
                nullptr);
  }
  PathHeader* path = *reference;
  // 3. Guided vehicles keep to their track: they are not followed, and
  // saying so is a failure, not a success.
  if (!path->SpineVehicle || (path->SpineVehicle->SpineVehicleCapability & kGuidedCapabilities)) {
    if (created) WritePathToDrawing(path, 1);
    return -1;
  }
  // 4.
  const double factor = PathScale(path);
  const double segmentLength = follow.FollowSegmentLength * factor;
  const double minimumLength = std::max(0.0, follow.FollowMinSegmentLength * factor);
  // 5.
  const PathSection* current = LastSection(path);
  int32_t direction = current ? DirectionIndex(current->Direction) : kForwards;
  if (follow.FollowDirection == 2) {
    direction = kForwards;
  } else if (follow.FollowDirection == 3) {
    direction = kReverse;
  } else if (follow.FollowDirection == 0) {
    const PathPoint* lastPoint = LastPoint(path);
    if (lastPoint && (!lastPoint->Section || lastPoint->Section == FirstSection(path)))
      direction = DirectionFromPosition(path, direction, start->Point);
  }
  // 6.
  int32_t status = PathCommand(path, 'Z', direction, 0, 0, 0, 0, nullptr);
  // 7.
  const PathSection* section = LastSection(path);
  const CalculatedModelMode* reverse = section ? ModeFor(section->Model, kReverse) : nullptr;
  if (direction == kReverse && reverse && reverse->CalculationMode == 3) {
    PrintMessageById(10567, nullptr, nullptr);
    status = -1;
  } else if (!follow.FollowEditablePath) {
    // 8.
    status = FollowPointListAsLine(path, direction, reversed, first, last);
  } else if (follow.FollowMode == 1) {
    status = FollowByTargetPoints(path, direction, minimumLength, reversed, first, last, segmentLength);
  } else if (follow.FollowMode == 2) {
    status = FollowByLineNodes(path, direction, minimumLength, reversed, first, last);
  } else {
    MessageBoxById(Settings->CadWindow, 10132, 0, platform::MB_OK | platform::MB_ICONSTOP, nullptr, nullptr);
  }
  // 9.
  WritePathToDrawing(path, 1);
  return status;
}
