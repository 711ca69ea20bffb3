// Corridors read: feature lines, codes, the nearest centre line, listings.
#include "host/landrix/net/LANDRIX_CorridorExtract.h"

#include <algorithm>
#include <cmath>

#include "host/landrix/net/LANDRIX_Alignments.h"
#include "host/landrix/net/LANDRIX_HostAccess.h"
#include "kovex/kvdbents.h"
#include "kovex/kved.h"
#include "landrix/corridor.h"

namespace {

// Reads a corridor's feature lines, its codes and its nearest centre line. Feature lines pass from
// ReadFeatureLines to the baseline reader, then to the collection reader, and are appended to the
// caller's list, where they may join onto lines already in it. The other corridor queries hand a
// lambda to WithCorridor. Both routes open the corridor inside a RoadDesignOperation, commit it
// once the reading is done, and turn a road-design exception into a logged false.
constexpr char kUnitExtract[] = "HOST\\LANDRIX\\net\\CorridorExtract";
constexpr char kUnitList[] = "HOST\\LANDRIX\\net\\CorridorList";
constexpr char kUnitFeatureLines[] = "HOST\\LANDRIX\\net\\FeatureLineExtract";
constexpr char kUnitCodeTest[] = "HOST\\LANDRIX\\net\\FeatureLineCodeTest";

constexpr int32_t kCentreLineType = 1;

// ---------------------------------------------------------------------------
// Reading

// The points of an alignment between two stations, every step, the last
// exactly at the larger station.
FeatureLine3d AlignmentStretch(const landrix::LndcAlignment& alignment, double fromStation, double toStation) {
  FeatureLine3d points;
  const double low = std::min(fromStation, toStation), high = std::max(fromStation, toStation);
  // Written as a negated test so that a NaN station also ends here; the second test stops infinite
  // ones. Either way the stretch is empty.
  if (!(high - low > 0) || !std::isfinite(high - low)) return points;
  double step = kAlignmentFeatureStep;
  // A long stretch is read more coarsely rather than without end.
  if ((high - low) / step > kMaxAlignmentVertices - 1) step = (high - low) / (kMaxAlignmentVertices - 1);
  // Stations need not begin at zero, while pointAtDistance is given the distance from the
  // alignment's start: with a start station of 1000, station 1050 is asked for as 50.
  const double start = alignment.startStation();
  KvGePoint3d p;
  // Stations 100 to 110.5 give 100, 101 and so on to 110, then 110.5: twelve points. The strict
  // comparison keeps a whole-number end from appearing twice, and multiplying by k avoids the
  // rounding that repeated adding would build up. A station without a point is left out and the
  // line runs on past it.
  for (int32_t k = 0; low + k * step < high && k < kMaxAlignmentVertices; ++k)
    if (alignment.pointAtDistance(low + k * step - start, &p)) points.push_back(p);
  if (alignment.pointAtDistance(high - start, &p)) points.push_back(p);
  return points;
}

// A null `onAlignment` means every baseline. Lines appended before an exception stay in the list
// although the result is false.
bool ReadFeatureLines(const KvDbObjectId& corridorId, const KvDbObjectId* onAlignment, const std::u16string& code,
                      double tolerance, std::vector<FeatureLine3d>* lines) {
  if (!lines) return false;
  RoadDesignOperation operation(kUnitFeatureLines);
  try {
    const auto* corridor = OpenRoadDesignObject<landrix::LndcCorridor>(operation, corridorId);
    if (!corridor) return false;
    bool any = false;
    const auto& baselines = corridor->baselines();
    for (auto it = baselines.rbegin(); it != baselines.rend(); ++it) {
      if (onAlignment && it->alignment != *onAlignment) continue;
      any = true;
      ExtractFeatureLinesFromLandrixCorridorBaseline(operation, *it, code, tolerance, lines);
    }
    operation.Commit();
    // Without an alignment to look for, a corridor that opens is enough, even with no baselines or
    // no lines of the code. With one, a baseline on it must exist, whether or not it gave lines.
    return onAlignment ? any : true;
  } catch (const landrix::Exception& ex) {
    operation.Fail(__LINE__, ex);
    return false;
  }
}

// The plan distance from a point to a line of points.
double PlanDistance(const FeatureLine3d& line, const KvGePoint3d& p) {
  // Stays infinite for an empty line, which the strict comparison in the nearest-line search then
  // rejects.
  double best = HUGE_VAL;
  if (line.size() == 1) return std::hypot(p.x - line[0].x, p.y - line[0].y);
  for (size_t i = 1; i < line.size(); ++i) {
    const KvGePoint3d &a = line[i - 1], &b = line[i];
    const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
    // The position of the nearest point along the segment, 0 at a and 1 at b; a segment without
    // plan length uses a, which avoids dividing by zero. For a (0,0), b (10,0) and p (13,4), t is
    // 1.3, clamped to 1, and the distance is 5.
    double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    best = std::min(best, std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy)));
  }
  return best;
}

// The callback runs only when the corridor opens, and its result becomes the caller's. A false
// from it is an ordinary answer and is committed like a true.
template <typename Read>
bool WithCorridor(const char* unit, const KvDbObjectId& corridorId, Read read) {
  RoadDesignOperation operation(unit);
  try {
    const auto* corridor = OpenRoadDesignObject<landrix::LndcCorridor>(operation, corridorId);
    if (!corridor) return false;
    const bool result = read(operation, *corridor);
    operation.Commit();
    return result;
  } catch (const landrix::Exception& ex) {
    operation.Fail(__LINE__, ex);
    return false;
  }
}

}  // namespace

int32_t ExtractFeatureLinesFromLandrixCorridorFeatureLineCollection(const landrix::FeatureLineCollection& collection,
                                                                   const std::u16string& code, double tolerance,
                                                                   std::vector<FeatureLine3d>* lines) {
  // The result is 1 on every path, so it does not tell whether the collection had the code.
  if (!lines || collection.code != code) return 1;
  // The list is joined after every line: which ends meet depends on what
  // the chains have grown into by then, so a later line finds the chain an
  // earlier one made rather than that line alone.
  for (auto it = collection.lines.rbegin(); it != collection.lines.rend(); ++it)
    if (!it->empty()) {
      lines->push_back(*it);
      // The pass that keeps directions comes first, so that a line able to continue a chain as it
      // stands is not turned round by the second pass.
      JoinFeatureLines(lines, tolerance, false);
      JoinFeatureLines(lines, tolerance, true);
    }
  return 1;
}

bool ExtractFeatureLinesFromLandrixCorridorBaseline(const RoadDesignOperation& operation,
                                                    const landrix::Baseline& baseline, const std::u16string& code,
                                                    double tolerance, std::vector<FeatureLine3d>* lines) {
  if (!lines) return false;
  if (code == kAlignmentFeatureCode) {
    // Leaving early with nothing to add is still a success: false is kept for a missing list.
    if (baseline.startStation == baseline.endStation) return true;
    const auto* alignment = OpenRoadDesignObject<landrix::LndcAlignment>(operation, baseline.alignment);
    if (!alignment) return true;
    FeatureLine3d stretch = AlignmentStretch(*alignment, baseline.startStation, baseline.endStation);
    if (stretch.empty()) return true;
    lines->push_back(std::move(stretch));
    JoinFeatureLines(lines, tolerance, false);
    JoinFeatureLines(lines, tolerance, true);
    return true;
  }
  // The main collections, then those of the offset baselines, the last
  // first; the list is joined after each collection's lines.
  for (const landrix::FeatureLineCollection& collection : baseline.collections)
    ExtractFeatureLinesFromLandrixCorridorFeatureLineCollection(collection, code, tolerance, lines);
  for (auto it = baseline.offsetBaselines.rbegin(); it != baseline.offsetBaselines.rend(); ++it)
    for (const landrix::FeatureLineCollection& collection : it->collections)
      ExtractFeatureLinesFromLandrixCorridorFeatureLineCollection(collection, code, tolerance, lines);
  return true;
}

bool ExtractFeatureLinesFromLandrixCorridor(const KvDbObjectId& corridorId, const std::u16string& featureCode,
                                            double jointTolerance, std::vector<FeatureLine3d>* lines) {
  return ReadFeatureLines(corridorId, nullptr, featureCode, jointTolerance, lines);
}

bool ExtractFeatureLinesFromLandrixCorridorAlignment(const KvDbObjectId& corridorId, const KvDbObjectId& alignmentId,
                                                     const std::u16string& featureCode, double jointTolerance,
                                                     std::vector<FeatureLine3d>* lines) {
  return ReadFeatureLines(corridorId, &alignmentId, featureCode, jointTolerance, lines);
}

bool ExtractFeatureLineCodesFromLandrixCorridor(const KvDbObjectId& corridorId, std::vector<std::u16string>* codes) {
  return WithCorridor(kUnitExtract, corridorId, [&](const RoadDesignOperation&, const landrix::LndcCorridor& corridor) {
    // The caller's list is replaced, not added to. A null list turns the call into a plain test of
    // whether the corridor opens.
    if (codes) *codes = corridor.codeSet();
    return true;
  });
}

bool ExtractFeatureLineCodesFromLandrixCorridorBaselines(const KvDbObjectId& corridorId,
                                                         std::vector<std::u16string>* codes) {
  return WithCorridor(kUnitExtract, corridorId, [&](const RoadDesignOperation&, const landrix::LndcCorridor& corridor) {
    // Gathered apart and handed over at the end, so an exception on the way leaves the caller's
    // list as it was. The linear search keeps the order in which the codes were first met;
    // collections of offset baselines are not looked at.
    std::vector<std::u16string> found;
    const auto& baselines = corridor.baselines();
    for (auto it = baselines.rbegin(); it != baselines.rend(); ++it)
      for (const landrix::FeatureLineCollection& collection : it->collections)
        if (std::find(found.begin(), found.end(), collection.code) == found.end()) found.push_back(collection.code);
    if (codes) *codes = std::move(found);
    return true;
  });
}

bool TestFeatureLineCodesInLandrixCorridor(const KvDbObjectId& corridorId) {
  // The returns below leave only the lambda, so WithCorridor still commits after an early hit.
  // False can also mean that the corridor did not open.
  return WithCorridor(kUnitCodeTest, corridorId, [](const RoadDesignOperation&, const landrix::LndcCorridor& corridor) {
    const auto& set = corridor.codeSet();
    for (const landrix::Baseline& baseline : corridor.baselines())
      for (const landrix::FeatureLineCollection& collection : baseline.collections)
        if (std::find(set.begin(), set.end(), collection.code) == set.end()) return true;
    return false;
  });
}

bool ListFeatureLineCodesFromLandrixCorridor(const KvDbObjectId& corridorId) {
  std::vector<std::u16string> codes;
  // The codes are fetched before anything is printed, so the heading does not appear above an
  // empty list.
  if (!ExtractFeatureLineCodesFromLandrixCorridor(corridorId, &codes) || codes.empty()) return false;
  kvutPrintf(u"Corridor Feature Line Codes\n");
  for (const std::u16string& code : codes) kvutPrintf(code + u"\n");
  return true;
}

bool ListBaseLineNamesFromLandrixCorridor(const KvDbObjectId& corridorId) {
  return WithCorridor(kUnitList, corridorId, [](const RoadDesignOperation&, const landrix::LndcCorridor& corridor) {
    if (corridor.baselines().empty()) return false;
    kvutPrintf(u"Corridor Base Line Details\n");
    return true;
  });
}

bool ExtractNearestCentreLineAlignmentFromLandrixCorridor(const KvDbObjectId& corridorId, const KvGePoint3d& point,
                                                          KvDbObjectId* foundAlignment, FeatureLine3d* points) {
  return WithCorridor(kUnitExtract, corridorId, [&](const RoadDesignOperation& operation,
                                                     const landrix::LndcCorridor& corridor) {
    double best = HUGE_VAL;
    KvDbObjectId bestId;
    FeatureLine3d bestPoints;
    for (const landrix::Baseline& baseline : corridor.baselines()) {
      const auto* alignment = OpenRoadDesignObject<landrix::LndcAlignment>(operation, baseline.alignment);
      // Checked before the points are read, so other alignment types cost no geometry.
      if (!alignment || alignment->alignmentType() != kCentreLineType) continue;
      FeatureLine3d line = AlignmentPoints(*alignment);
      const double distance = PlanDistance(line, point);
      // The strict comparison keeps the earlier of two equally near alignments, and its negated
      // form also rejects a NaN distance.
      if (line.empty() || !(distance < best)) continue;
      best = distance;
      bestId = baseline.alignment;
      bestPoints = std::move(line);
    }
    // The outputs are written only after this test, so they keep their old contents when no centre
    // line was found.
    if (bestId.isNull()) return false;
    if (foundAlignment) *foundAlignment = bestId;
    if (points) *points = std::move(bestPoints);
    return true;
  });
}

int32_t ExtractPLineFromLandrixFeatureLine(const KvDbObjectId&, FeatureLine3d* points) {
  // Points left from an earlier call are removed, so that they cannot be taken for a result.
  if (points) points->clear();
  return 0;
}

int32_t FeatureLineSecectJig(const KvDbObjectId&, const std::u16string&) {
  // The jig makes its line with the drawing's defaults, drops it again and
  // gives the transaction up: nothing is dragged.
  KvTransactionManager* transactions = kvTransactionManager();
  if (!transactions || !transactions->startTransaction()) return 0;
  auto* line = new KvDbPolyline();
  line->setDatabaseDefaults();
  // The polyline was never added to a database, so it is still owned here and has to be deleted by
  // hand.
  delete line;
  transactions->abortTransaction();
  return 0;
}
