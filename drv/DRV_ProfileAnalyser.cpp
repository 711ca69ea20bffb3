// The min/max profile analyser: the lower (or upper) envelope of many
// straight cuts in one profile plane, found by walking from cut to cut.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "Slots.h"
#include "drv/DRV_Clearance.h"
#include "lib_geom.h"
#include "platform/clock.h"
#include "platform/lock.h"

namespace {

// A walk that stands on one cut this often has gone round in a circle.
constexpr int16_t kMaxVisits = 10;
// Moves back to the cut just left, in a row, before the walk gives up.
constexpr int32_t kMaxRepeats = 10;
constexpr int32_t kSplitPointOffset = 1000000;

// Equal values count as nearly equal, zeros included: cuts at elevation or
// station 0 (level ground at 0, cuts clamped to the line's start) must meet
// like any others.
bool Near(double a, double b) { return a == b || std::fabs(a - b) < 1e-8 * std::max(std::fabs(a), std::fabs(b)); }
bool Coincide(const sPoint& a, const sPoint& b) { return Near(a.x, b.x) && Near(a.y, b.y); }

// The y of the infinite line through a and b at x; false for a vertical line.
bool LineYAt(const sPoint& a, const sPoint& b, double x, double* y) {
  if (a.x == b.x) return false;
  *y = a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
  return true;
}

// Both points lie on the line of s (their y there nearly equal).
bool Collinear(const ProfileSegment& s, const sPoint& p, const sPoint& q) {
  double y = 0;
  if (!LineYAt(s.Start, s.End, p.x, &y) || !Near(y, p.y)) return false;
  return LineYAt(s.Start, s.End, q.x, &y) && Near(y, q.y);
}

// The y of segment s at x, for an x within it; a vertical segment answers
// its start.
double YAt(const ProfileSegment& s, double x) {
  double y = s.Start.y;
  LineYAt(s.Start, s.End, x, &y);
  return y;
}

// Where segments a and b cross, ends included.
bool Cross(const ProfileSegment& a, const ProfileSegment& b, sPoint* at) {
  if (SideOfLine(&a.Start, &a.End, &b.Start) == SideOfLine(&a.Start, &a.End, &b.End)) return false;
  if (SideOfLine(&b.Start, &b.End, &a.Start) == SideOfLine(&b.Start, &b.End, &a.End)) return false;
  const double dax = a.End.x - a.Start.x, day = a.End.y - a.Start.y;
  const double dbx = b.End.x - b.Start.x, dby = b.End.y - b.Start.y;
  const double det = dax * dby - day * dbx;
  if (std::fabs(det) < 1e-20) return false;
  const double t = ((b.Start.x - a.Start.x) * dby - (b.Start.y - a.Start.y) * dbx) / det;
  const sPoint x{a.Start.x + t * dax, a.Start.y + t * day, 0};
  auto within = [&](const ProfileSegment& s) {
    return x.x >= std::min(s.Start.x, s.End.x) && x.x <= std::max(s.Start.x, s.End.x) &&
           x.y >= std::min(s.Start.y, s.End.y) && x.y <= std::max(s.Start.y, s.End.y);
  };
  if (!within(a) || !within(b)) return false;
  *at = x;
  return true;
}

// ---------------------------------------------------------------------------
// Timing: one record per mode, shared by every analyser of the process.

enum TimingEntry { kTotal, kAddData, kInsertData, kFacePlates, kCrossed, kCheckPoints, kSort, kOverlap, kBuild, kGet, kEntries };
constexpr const char* kEntryNames[kEntries] = {"Total",       "AddData",       "InsertData",       "AddFacePlates",
                                                 "ResolveCrossedLines", "CheckPoints", "SortData", "ResolveOverlap",
                                                 "BuildProfileLine",    "GetProfileLine"};

struct TimingRecord {
  int32_t Calls, Extra, Ticks;
  int64_t Start, Stop;
};
TimingRecord gTiming[2][kEntries];

struct TimingLockTag {};
platform::CriticalSection& TimingLock() { return platform::KeptCriticalSection<TimingLockTag>(); }

class Timed {
 public:
  Timed(int32_t mode, TimingEntry entry) : record_(&gTiming[mode == ProfileAnalyser::kMaximum ? 1 : 0][entry]) {
    platform::ScopedLock lock(TimingLock());
    record_->Start = platform::PerformanceCounter();
  }
  ~Timed() {
    platform::ScopedLock lock(TimingLock());
    record_->Stop = platform::PerformanceCounter();
    record_->Calls += 1;
    record_->Ticks += static_cast<int32_t>(static_cast<uint32_t>(record_->Stop - record_->Start));
  }
  void Extra(int32_t n) {
    platform::ScopedLock lock(TimingLock());
    record_->Extra += n;
  }

 private:
  TimingRecord* record_;
};

void Print(const char* text) {
  std::u16string wide(text, text + std::strlen(text));
  DisplayCADText(wide.c_str());
}

// ---------------------------------------------------------------------------
// The steps, over one key's cuts.

using Segments = std::vector<ProfileSegment>;

bool LessInOrder(const ProfileSegment& a, const ProfileSegment& b, int32_t mode) {
  const bool down = mode == ProfileAnalyser::kMaximum;
  if (!Near(a.Start.x, b.Start.x)) return a.Start.x < b.Start.x;
  if (!Near(a.Start.y, b.Start.y)) return down ? a.Start.y > b.Start.y : a.Start.y < b.Start.y;
  if (!Near(a.End.y, b.End.y)) return down ? a.End.y > b.End.y : a.End.y < b.End.y;
  return a.End.x < b.End.x;
}

// Sorts in the order of `order`; the time goes to the record of the
// analyser's own mode, whichever order it asks for.
void SortData(Segments& segments, int32_t mode, size_t from = 0, int32_t order = 0) {
  Timed timed(mode, kSort);
  if (!order) order = mode;
  std::sort(segments.begin() + static_cast<std::ptrdiff_t>(from), segments.end(),
            [order](const ProfileSegment& a, const ProfileSegment& b) { return LessInOrder(a, b, order); });
}

bool CheckPoints(Segments& segments, int32_t mode) {
  Timed timed(mode, kCheckPoints);
  bool swapped = false;
  for (ProfileSegment& s : segments) {
    if (s.Start.x > s.End.x) {
      std::swap(s.Start, s.End);
      swapped = true;
    }
    s.Skip = Coincide(s.Start, s.End) ? 1 : 0;
  }
  return swapped;
}

ProfileSegment Piece(const ProfileSegment& from, const sPoint& start, const sPoint& end, int32_t pointNumber) {
  ProfileSegment piece{};
  piece.Start = start;
  piece.End = end;
  piece.PointNumber = pointNumber;
  piece.UnitNo = from.UnitNo;
  piece.FaceNo = from.FaceNo;
  piece.Skip = Coincide(start, end) ? 1 : 0;
  return piece;
}

// Joins the cuts of one face at consecutive path points: the face's ends
// swept between two positions.
void AddFacePlates(Segments& segments, int32_t mode) {
  Timed timed(mode, kFacePlates);
  std::sort(segments.begin(), segments.end(), [](const ProfileSegment& a, const ProfileSegment& b) {
    if (a.UnitNo != b.UnitNo) return a.UnitNo < b.UnitNo;
    if (a.FaceNo != b.FaceNo) return a.FaceNo < b.FaceNo;
    return a.PointNumber < b.PointNumber;
  });
  const size_t count = segments.size();
  size_t first = 0;
  while (first < count && segments[first].PointNumber <= 0) ++first;
  int32_t added = 0;
  for (size_t i = first + 1; i < count; ++i) {
    const ProfileSegment previous = segments[i - 1];
    const ProfileSegment current = segments[i];
    if (current.PointNumber <= 0 || current.UnitNo != previous.UnitNo || current.FaceNo != previous.FaceNo ||
        current.PointNumber != previous.PointNumber + 1)
      continue;
    if (!Coincide(previous.Start, current.Start)) {
      segments.push_back(Piece(current, previous.Start, current.Start, 0));
      ++added;
    }
    if (!Coincide(previous.End, current.End)) {
      segments.push_back(Piece(current, previous.End, current.End, 0));
      ++added;
    }
  }
  // A joining piece runs the way its points go; the builders want them left
  // to right.
  for (size_t i = count; i < segments.size(); ++i)
    if (segments[i].Start.x > segments[i].End.x) std::swap(segments[i].Start, segments[i].End);
  timed.Extra(added);
}

// Splits crossing cuts at their crossing, so that the builders meet only
// cuts that touch at their ends.
void ResolveCrossedLines(Segments& segments, int32_t mode) {
  SortData(segments, mode, 0, ProfileAnalyser::kMinimum);
  Timed timed(mode, kCrossed);
  int32_t added = 0;
  // Every split shortens two cuts and adds at most two; the bound keeps a
  // tangle of many cuts to a known amount of work.
  const size_t limit = segments.size() * 8 + 64;
  size_t from = 0;
  auto inside = [](const ProfileSegment& s, const sPoint& x) {
    const double margin = (std::fabs(s.Start.x - s.End.x) + std::fabs(s.Start.y - s.End.y)) / 100;
    auto manhattan = [&](const sPoint& p) { return std::fabs(p.x - x.x) + std::fabs(p.y - x.y); };
    return manhattan(s.Start) > margin && manhattan(s.End) > margin;
  };
  for (bool found = true; found && segments.size() < limit;) {
    found = false;
    for (size_t a = from; a < segments.size() && !found; ++a) {
      for (size_t b = a + 1; b < segments.size(); ++b) {
        sPoint x;
        if (!Cross(segments[a], segments[b], &x) || !inside(segments[a], x) || !inside(segments[b], x)) continue;
        const ProfileSegment sa = segments[a], sb = segments[b];
        bool keepA, keepB;
        if (mode == ProfileAnalyser::kMaximum) {
          keepA = sa.End.x > sb.End.x || sa.End.y > sb.End.y;
          keepB = sb.End.x > sa.End.x || sb.End.y > sa.End.y;
        } else {
          keepA = sa.End.x > sb.End.x || sb.End.y > sa.End.y;
          keepB = sb.End.x > sa.End.x || sa.End.y > sb.End.y;
        }
        if (keepA) segments.push_back(Piece(sa, x, sa.End, sa.PointNumber + kSplitPointOffset)), ++added;
        if (keepB) segments.push_back(Piece(sb, x, sb.End, sb.PointNumber + kSplitPointOffset)), ++added;
        segments[a].End = x;
        segments[b].End = x;
        from = a;
        found = true;
        break;
      }
    }
  }
  timed.Extra(added);
}

// The point of s at x (on its line).
sPoint PointAt(const ProfileSegment& s, double x) { return {x, YAt(s, x), s.Start.z}; }

// Mode 1 only: removes cuts hidden above others and cuts overlapping ones
// back, so that at most one cut covers a station.
void ResolveOverlap(Segments& segments, int32_t mode) {
  Timed timed(mode, kOverlap);
  if (mode != ProfileAnalyser::kMinimum) return;
  // Each round removes, splits or shortens a cut; the bound keeps a
  // pathological set to a known amount of work.
  size_t budget = segments.size() * segments.size() + 1024;
  for (size_t i = 0; i < segments.size() && budget; ++i) {
    for (size_t j = i + 1; j < segments.size() && budget; --budget) {
      ProfileSegment& a = segments[i];
      ProfileSegment& b = segments[j];
      const double aMax = std::max(a.Start.x, a.End.x);
      const double bMin = std::min(b.Start.x, b.End.x);
      if (!(aMax > bMin)) break;
      if (Coincide(a.Start, b.Start) && Coincide(a.End, b.End)) {
        segments.erase(segments.begin() + static_cast<std::ptrdiff_t>(j));
        continue;
      }
      const double low = std::min(a.Start.y, a.End.y);
      const double bMax = std::max(b.Start.x, b.End.x);
      if (bMax < aMax) {
        if (low > std::max(b.Start.y, b.End.y)) {
          // a lies wholly above b: a goes on after b.
          const ProfileSegment rest = Piece(a, PointAt(a, bMax), a.End, a.PointNumber);
          a.End = PointAt(a, bMin);
          a.Skip = Coincide(a.Start, a.End) ? 1 : 0;
          segments.push_back(rest);
          continue;
        }
        segments.erase(segments.begin() + static_cast<std::ptrdiff_t>(j));
        continue;
      }
      if (low > std::min(b.Start.y, b.End.y)) {
        a.End = PointAt(a, bMin);
        a.Skip = Coincide(a.Start, a.End) ? 1 : 0;
        break;
      }
      b.Start = PointAt(b, aMax);
      b.Skip = Coincide(b.Start, b.End) ? 1 : 0;
      SortData(segments, mode, i);
      ++j;
    }
  }
}

// Joins the cuts in order, bridging gaps at the higher (mode 2: lower) end.
void SimpleBuild(const Segments& segments, int32_t mode, sPLine* out) {
  std::vector<const ProfileSegment*> used;
  for (const ProfileSegment& s : segments)
    if (!s.Skip) used.push_back(&s);
  for (size_t i = 0; i < used.size(); ++i) {
    const ProfileSegment& s = *used[i];
    sPLine::Add(out, s.Start.x, s.Start.y, s.Start.z);
    if (i + 1 == used.size()) {
      sPLine::Add(out, s.End.x, s.End.y, s.End.z);
      break;
    }
    const ProfileSegment& next = *used[i + 1];
    if (!Coincide(s.End, next.Start)) sPLine::Add(out, s.End.x, s.End.y, s.End.z);
    if (next.Start.x > s.End.x) {
      const double y = mode == ProfileAnalyser::kMaximum ? std::min(s.End.y, next.Start.y)
                                                          : std::max(s.End.y, next.Start.y);
      sPLine::Add(out, next.Start.x, y, next.Start.z);
    }
  }
}

// The walk over the sorted cuts: from the current cut to the one that
// passes under it (over it, mode 2) first.
class Walk {
 public:
  Walk(Segments& segments, int32_t mode, sPLine* out) : s_(segments), max_(mode == ProfileAnalyser::kMaximum), out_(out) {
    // The walk only moves starts to the right along their cuts: a cut can
    // reach a station only between its first start and that start plus the
    // longest cut, which bounds every search to a window of the sorted cuts.
    starts_.reserve(s_.size());
    for (const ProfileSegment& seg : s_) {
      // Cuts sorted as nearly equal may stand a rounding apart out of order.
      if (!starts_.empty() && seg.Start.x < starts_.back() - Slack(seg.Start.x)) windowed_ = false;
      starts_.push_back(seg.Start.x);
      longest_ = std::max(longest_, seg.End.x - seg.Start.x);
    }
  }

  bool Run() {
    const size_t n = s_.size();
    if (!n) return true;
    size_t current = 0;
    Append(s_[0].Start);
    long previous = -1;
    while (current < n) {
      ProfileSegment& q = s_[current];
      if (++q.Visits > kMaxVisits) return true;
      sPoint at;
      bool crossing = false;
      long k = FindNext(current, &crossing, &at);
      if (k >= 0) {
        if (!Guard(k, previous)) return false;
        previous = static_cast<long>(current);
        ProfileSegment& r = s_[static_cast<size_t>(k)];
        if (crossing) {
          Append(at);
          q.Start = at;
          r.Start = at;
          q.Skip = Coincide(q.Start, q.End) ? 1 : 0;
          r.Skip = Coincide(r.Start, r.End) ? 1 : 0;
        } else {
          const bool following = r.UnitNo == q.UnitNo && r.PointNumber == q.PointNumber + (max_ ? -1 : 1);
          if (!Coincide(r.Start, q.End) && !following) {
            Append(PointAt(q, r.Start.x));
            Append(r.Start);
          }
        }
        current = static_cast<size_t>(k);
        continue;
      }
      const sPoint end = q.End;
      sPoint p;
      bool startsHere = false;
      k = FindAbove(current, end, &p, &startsHere);
      if (k >= 0) {
        if (!Guard(k, previous)) return false;
        previous = static_cast<long>(current);
        ProfileSegment& r = s_[static_cast<size_t>(k)];
        Append(end);
        const bool preceding = r.UnitNo == q.UnitNo && q.PointNumber == r.PointNumber + (max_ ? -1 : 1);
        if (!startsHere && !preceding) Append(p);
        r.Start = p;
        r.Skip = Coincide(r.Start, r.End) ? 1 : 0;
        current = static_cast<size_t>(k);
        continue;
      }
      size_t next = current + 1;
      while (next < n && (s_[next].Skip || !(s_[next].Start.x > end.x))) ++next;
      if (next < n) {
        Append(end);
        Append(s_[next].Start);
        current = next;
        continue;
      }
      Append(q.End);
      break;
    }
    return true;
  }

 private:
  bool Lower(double a, double b) const { return max_ ? a > b : a < b; }

  // r carries on where q ends: it starts at q's end point. Only its height
  // matching q's end is not enough: a cut starting earlier at that height
  // lies above q there (below, mode 2) and would lift the envelope off q.
  static bool ContinuesAtEnd(const ProfileSegment& q, const ProfileSegment& r) {
    return Near(r.Start.x, q.End.x) && Near(r.Start.y, q.End.y);
  }

  void Append(const sPoint& p) { sPLine::Add(out_, p.x, p.y, p.z); }

  bool Guard(long k, long previous) {
    if (k == previous) {
      if (++repeats_ > kMaxRepeats) {
        sPLine::Empty(out_);
        return false;
      }
    } else {
      repeats_ = 0;
    }
    return true;
  }

  // The first cut that may reach x or beyond.
  size_t From(double x) const {
    if (!windowed_) return 0;
    const double low = x - longest_ - Slack(x);
    return static_cast<size_t>(std::lower_bound(starts_.begin(), starts_.end(), low) - starts_.begin());
  }
  // Past the last cut that starts at or before x.
  size_t To(double x) const {
    if (!windowed_) return s_.size();
    return static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), x + Slack(x)) - starts_.begin());
  }
  // Wider than any disorder the sort leaves among nearly equal starts.
  double Slack(double x) const { return 1e-6 * (1 + std::fabs(x) + longest_); }

  long FindNext(size_t i, bool* crossing, sPoint* at) {
    const ProfileSegment& q = s_[i];
    long best = -1;
    sPoint bestAt{DBL_MAX, max_ ? -DBL_MAX : DBL_MAX, 0};
    for (size_t j = From(q.Start.x), end = To(q.End.x); j < end; ++j) {
      const ProfileSegment& r = s_[j];
      if (j == i || r.Skip) continue;
      sPoint x;
      if (!Cross(q, r, &x) || Coincide(x, r.Start) || Coincide(x, r.End) || Collinear(r, q.Start, q.End)) continue;
      if (x.x < bestAt.x && Lower(x.y, bestAt.y)) {
        best = static_cast<long>(j);
        bestAt = x;
      }
    }
    for (size_t j = i + 1; j < s_.size(); ++j) {
      const ProfileSegment& r = s_[j];
      if (r.Skip || r.Start.x < q.Start.x) continue;
      if (r.Start.x > q.End.x) break;
      const double y = YAt(q, r.Start.x);
      if (!Near(r.Start.y, y) && Lower(r.Start.y, y)) return static_cast<long>(j);
      const bool downOrLevel = max_ ? r.Start.y <= r.End.y : r.Start.y >= r.End.y;
      if (ContinuesAtEnd(q, r) && downOrLevel && (!Collinear(q, r.Start, r.End) || r.End.x > q.End.x) &&
          (best < 0 || bestAt.x > r.Start.x))
        return static_cast<long>(j);
    }
    if (best >= 0) {
      *crossing = true;
      *at = bestAt;
    }
    return best;
  }

  long FindAbove(size_t i, const sPoint& s, sPoint* at, bool* startsHere) {
    const ProfileSegment& q = s_[i];
    long best = -1;
    for (size_t j = From(s.x); j < s_.size(); ++j) {
      const ProfileSegment& r = s_[j];
      if (j == i || r.Skip) continue;
      sPoint p;
      bool here = false;
      if (Coincide(r.Start, s)) {
        p = s;
        here = true;
      } else if (r.Start.x > s.x) {
        break;
      } else if (r.End.x < s.x) {
        continue;
      } else {
        p = PointAt(r, s.x);
      }
      const bool collinear = Collinear(q, r.Start, r.End);
      const bool endsAtP = Coincide(r.End, p);
      if ((!collinear || max_) && endsAtP) continue;
      if (collinear && r.End.x <= q.End.x) continue;
      if (!Near(p.y, s.y) && Lower(p.y, s.y)) continue;  // on the wrong side of s
      if (best < 0 || Lower(p.y, at->y)) {
        best = static_cast<long>(j);
        *at = p;
        *startsHere = here;
      }
    }
    return best;
  }

  Segments& s_;
  bool max_;
  sPLine* out_;
  int32_t repeats_ = 0;
  std::vector<double> starts_;  // each cut's start before the walk, ascending
  double longest_ = 0;
  bool windowed_ = true;  // false for cuts the steps left unsorted
};

}  // namespace

void ProfileAnalyser::SetUp(int32_t mode, int32_t steps) {
  mode_ = mode == kMaximum ? kMaximum : kMinimum;
  if (steps >= 0) steps_ = steps;
}

bool ProfileAnalyser::AddData(const void* key, const sPoint* start, const sPoint* end, int32_t pointNumber,
                              int16_t unitNo, int16_t faceNo) {
  Timed timed(mode_, kAddData);
  if (!start || !end || (start->x == end->x && start->y == end->y)) return false;
  ProfileLineData& line = lines_[key];
  if (!line.Sequence) line.Sequence = static_cast<int32_t>(lines_.size());
  if (line.Segments.size() + 2 >= line.Segments.capacity())
    line.Segments.reserve(line.Segments.capacity() + static_cast<size_t>(line.GrowBy));
  ProfileSegment segment{};
  const bool inOrder = end->x >= start->x;
  segment.Start = inOrder ? *start : *end;
  segment.End = inOrder ? *end : *start;
  segment.PointNumber = pointNumber;
  segment.UnitNo = unitNo;
  segment.FaceNo = faceNo;
  line.Segments.push_back(segment);
  return true;
}

const std::vector<ProfileSegment>* ProfileAnalyser::Segments(const void* key) const {
  const auto found = lines_.find(key);
  return found == lines_.end() ? nullptr : &found->second.Segments;
}

int32_t ProfileAnalyser::GetProfileLine(const void* key, sPLine* profile) {
  Timed timed(mode_, kGet);
  if (!profile) return -1;
  const auto found = lines_.find(key);
  if (found == lines_.end()) return -1;
  ::Segments& segments = found->second.Segments;
  if (steps_ & kProfileResolveCrossed) ResolveCrossedLines(segments, mode_);
  if (steps_ & kProfileCheckPoints) CheckPoints(segments, mode_);
  if (steps_ & kProfileAddFacePlates) AddFacePlates(segments, mode_);
  if (steps_ & kProfileSort) SortData(segments, mode_);
  if (steps_ & kProfileResolveOverlap) {
    ResolveOverlap(segments, mode_);
    SortData(segments, mode_);
  }
  if (steps_ & kProfileWalkBuild) {
    Timed build(mode_, kBuild);
    return Walk(segments, mode_, profile).Run() ? 1 : -1;
  }
  if (steps_ & kProfileSimpleBuild) {
    if (mode_ == kMaximum) {
      SimpleBuild(segments, mode_, profile);
    } else {
      Timed build(mode_, kBuild);
      SimpleBuild(segments, mode_, profile);
    }
  }
  return 1;
}

void ProfileAnalyser::TimingReport(int32_t mode, bool reset) {
  platform::ScopedLock lock(TimingLock());
  TimingRecord* record = gTiming[mode == kMaximum ? 1 : 0];
  if (record[kGet].Calls < 1) return;
  const double frequency = static_cast<double>(std::max<int64_t>(1, platform::PerformanceFrequency()));
  char line[200];
  Print(mode == kMaximum ? "Profile Analyser Timing (Max Profile)" : "Profile Analyser Timing (Min Profile)");
  std::snprintf(line, sizeof line, "%-25.25s : %f secs  %d hits", kEntryNames[kGet], record[kGet].Ticks / frequency,
                record[kGet].Calls);
  Print(line);
  Print("Breakdown ...");
  for (int32_t e = 0; e < kEntries; ++e) {
    if (e == kGet || record[e].Calls < 1) continue;
    char extra[40] = " ";
    if (record[e].Extra >= 1) std::snprintf(extra, sizeof extra, " extra %d", record[e].Extra);
    std::snprintf(line, sizeof line, "   %-22.22s : %f secs  %d hits %s", kEntryNames[e], record[e].Ticks / frequency,
                  record[e].Calls, extra);
    Print(line);
  }
  Print("");
  if (reset) std::fill(record, record + kEntries, TimingRecord{});
}

void ProfileAnalyser::ResetTiming() {
  platform::ScopedLock lock(TimingLock());
  for (auto& mode : gTiming) std::fill(mode, mode + kEntries, TimingRecord{});
}

int32_t TestProfileAnalyser() { return 1; }
