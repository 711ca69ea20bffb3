// Feature lines of a baseline collected and joined into chains.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "host/landrix/net/LANDRIX_CorridorExtract.h"
#include "landrix/corridor.h"

namespace {

// The ends of the lines, found by the cell of the plan grid they lie in.
// Entries go stale as lines grow or are absorbed: a lookup checks each
// against the line's current end.
class EndGrid {
 public:
  // A cell at least as wide as the tolerance keeps every near end within
  // the cells around a point; a wider one only brings more to check.
  explicit EndGrid(double tolerance) : cell_(std::max(tolerance, kMinCell)) {}

  void Add(const KvGePoint3d& p, int32_t line, bool atEnd) {
    const Entry entry{line, atEnd};
    int64_t x = 0, y = 0;
    if (CellOf(p, &x, &y)) cells_[Key(x, y)].push_back(entry);
    else far_.push_back(entry);
  }

  template <typename Visit>
  void ForEachNear(const KvGePoint3d& p, Visit visit) const {
    int64_t x = 0, y = 0;
    if (CellOf(p, &x, &y))
      for (int64_t dx = -1; dx <= 1; ++dx)
        for (int64_t dy = -1; dy <= 1; ++dy)
          if (const auto it = cells_.find(Key(x + dx, y + dy)); it != cells_.end())
            for (const Entry& entry : it->second) visit(entry.line, entry.atEnd);
    for (const Entry& entry : far_) visit(entry.line, entry.atEnd);
  }

 private:
  struct Entry {
    int32_t line;
    bool atEnd;
  };
  static constexpr double kMinCell = 1e-3;
  // Coordinates beyond this many cells all go to the list searched always.
  static constexpr double kMaxCell = 1e15;
  bool CellOf(const KvGePoint3d& p, int64_t* x, int64_t* y) const {
    const double qx = std::floor(p.x / cell_), qy = std::floor(p.y / cell_);
    if (!(std::fabs(qx) < kMaxCell) || !(std::fabs(qy) < kMaxCell)) return false;
    *x = static_cast<int64_t>(qx);
    *y = static_cast<int64_t>(qy);
    return true;
  }
  static uint64_t Key(int64_t x, int64_t y) {
    return static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(y);
  }
  double cell_;
  std::unordered_map<uint64_t, std::vector<Entry>> cells_;
  std::vector<Entry> far_;
};

// Ends meet when they lie within the tolerance in x and in y, as every
// other join of polylines measures it: a square, not a circle, and its edge
// outside.
bool Near(const KvGePoint3d& a, const KvGePoint3d& b, double tolerance) {
  return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance;
}

// The lines of a baseline's collections of the code, each line with points
// (the last first) appended.
void AppendCollections(const std::vector<landrix::FeatureLineCollection>& collections, const std::u16string& code,
                       std::vector<FeatureLine3d>* lines) {
  for (const landrix::FeatureLineCollection& collection : collections) {
    if (collection.code != code) continue;
    for (auto it = collection.lines.rbegin(); it != collection.lines.rend(); ++it)
      if (!it->empty()) lines->push_back(*it);
  }
}

}  // namespace

void JoinFeatureLines(std::vector<FeatureLine3d>* lines, double tolerance, bool allowReversed) {
  if (!lines || lines->size() < 2) return;
  // No tolerance, no end lies within it: nothing joins.
  if (!(tolerance > 0) || !std::isfinite(tolerance)) return;
  std::vector<FeatureLine3d>& all = *lines;
  const auto count = static_cast<int32_t>(all.size());
  std::vector<uint8_t> alive(all.size(), 1);
  EndGrid grid(tolerance);
  for (int32_t i = 0; i < count; ++i) {
    if (all[i].empty()) continue;
    grid.Add(all[i].front(), i, false);
    if (allowReversed) grid.Add(all[i].back(), i, true);
  }
  // The line (and which of its ends) with the lowest index whose end lies
  // near the point, besides `self`.
  const auto find = [&](const KvGePoint3d& p, int32_t self, bool* atEnd) {
    int32_t best = -1;
    grid.ForEachNear(p, [&](int32_t line, bool end) {
      if (line == self || !alive[line] || all[line].empty() || (best >= 0 && line > best)) return;
      if (end && !allowReversed) return;
      if (!Near(end ? all[line].back() : all[line].front(), p, tolerance)) return;
      // Of one line, its start (no turning) is taken before its end.
      if (line == best && end) return;
      best = line;
      *atEnd = end;
    });
    return best;
  };
  for (int32_t i = 0; i < count; ++i) {
    if (!alive[i] || all[i].empty()) continue;
    FeatureLine3d& chain = all[i];
    for (;;) {
      bool atEnd = false;
      const int32_t next = find(chain.back(), i, &atEnd);
      if (next >= 0) {
        const FeatureLine3d& other = all[next];
        if (atEnd) chain.insert(chain.end(), other.rbegin() + 1, other.rend());
        else chain.insert(chain.end(), other.begin() + 1, other.end());
        alive[next] = 0;
        FeatureLine3d().swap(all[next]);
        if (allowReversed) grid.Add(chain.back(), i, true);
        continue;
      }
      if (!allowReversed) break;
      const int32_t before = find(chain.front(), i, &atEnd);
      if (before < 0) break;
      const FeatureLine3d& other = all[before];
      // A line ending at the chain's start goes in front as it runs; one
      // starting there goes in front turned round.
      if (atEnd) chain.insert(chain.begin(), other.begin(), other.end() - 1);
      else chain.insert(chain.begin(), other.rbegin(), other.rend() - 1);
      alive[before] = 0;
      FeatureLine3d().swap(all[before]);
      grid.Add(chain.front(), i, false);
    }
  }
  std::vector<FeatureLine3d> joined;
  joined.reserve(all.size());
  for (int32_t i = 0; i < count; ++i)
    if (alive[i]) joined.push_back(std::move(all[i]));
  all.swap(joined);
}

void AppendBaselineFeatureLines(const landrix::Baseline& baseline, const std::u16string& code,
                                std::vector<FeatureLine3d>* lines) {
  AppendCollections(baseline.collections, code, lines);
  for (auto it = baseline.offsetBaselines.rbegin(); it != baseline.offsetBaselines.rend(); ++it)
    AppendCollections(it->collections, code, lines);
}
