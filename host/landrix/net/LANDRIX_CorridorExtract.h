#pragma once
// Reading road-design corridors: their feature lines as joined 3D lines,
// their feature-line codes, the centre-line alignment nearest to a point,
// and the listings of a corridor on the command line.
#include <cstdint>
#include <string>
#include <vector>

#include "kovex/kvdb.h"

// The pseudo-code that stands for a baseline's alignment itself.
inline constexpr char16_t kAlignmentFeatureCode[] = u"{Alignment}";
// The step of the points of an alignment read as a feature line.
inline constexpr double kAlignmentFeatureStep = 1.0;
// The joint tolerance of the corridor-driving context.
inline constexpr double kCorridorJointTolerance = 0.25;

namespace landrix {
struct Baseline;
struct FeatureLineCollection;
}  // namespace landrix
class RoadDesignOperation;

using FeatureLine3d = std::vector<KvGePoint3d>;

// Joins lines into chains: a line whose start lies within the tolerance of
// another's end continues it; with `allowReversed` also end to end and start
// to start, the joined line turned round. The chains keep the order of their
// first lines.
void JoinFeatureLines(std::vector<FeatureLine3d>* lines, double tolerance, bool allowReversed);
// Appends the lines of the code of a baseline's main collections, then of
// its offset baselines' (the last first): each line with points, the last
// of a collection first.
void AppendBaselineFeatureLines(const landrix::Baseline& baseline, const std::u16string& code,
                                std::vector<FeatureLine3d>* lines);

// The lines of a collection whose code name is the code exactly, each line
// with points (the last first), appended and the list joined into chains
// after each line (directions kept first, then reversed joins allowed); 1.
int32_t ExtractFeatureLinesFromLandrixCorridorFeatureLineCollection(const landrix::FeatureLineCollection& collection,
                                                                   const std::u16string& code, double tolerance,
                                                                   std::vector<FeatureLine3d>* lines);
// The feature lines of a code of one baseline, appended and joined: for
// "{Alignment}" the points of its alignment (open in the operation) from its
// smaller to its larger station every 1.0, ending exactly at the larger,
// nothing when the two are equal or the alignment does not open; for any
// other code the lines of its main collections, then of its offset
// baselines' (the last first). False without a list.
bool ExtractFeatureLinesFromLandrixCorridorBaseline(const RoadDesignOperation& operation,
                                                    const landrix::Baseline& baseline, const std::u16string& code,
                                                    double tolerance, std::vector<FeatureLine3d>* lines);

// The feature lines of a code over every baseline of the corridor (the last
// first), or over the baselines on one alignment, appended to `lines` and
// joined into chains after each baseline (directions kept first, then
// reversed joins allowed). For "{Alignment}" a baseline gives the points of
// its alignment from its smaller to its larger station every 1.0, ending
// exactly at the larger. False when the corridor (or a baseline on the
// alignment) is not there.
bool ExtractFeatureLinesFromLandrixCorridor(const KvDbObjectId& corridorId, const std::u16string& featureCode,
                                            double jointTolerance, std::vector<FeatureLine3d>* lines);
bool ExtractFeatureLinesFromLandrixCorridorAlignment(const KvDbObjectId& corridorId, const KvDbObjectId& alignmentId,
                                                     const std::u16string& featureCode, double jointTolerance,
                                                     std::vector<FeatureLine3d>* lines);

// The codes of the corridor's code set, in order; false without a corridor.
bool ExtractFeatureLineCodesFromLandrixCorridor(const KvDbObjectId& corridorId, std::vector<std::u16string>* codes);
// The codes of the main collections of every baseline (the last first,
// collections in order), each once.
bool ExtractFeatureLineCodesFromLandrixCorridorBaselines(const KvDbObjectId& corridorId,
                                                         std::vector<std::u16string>* codes);
// Whether a main collection of a baseline carries a code outside the code
// set.
bool TestFeatureLineCodesInLandrixCorridor(const KvDbObjectId& corridorId);
// "Corridor Feature Line Codes" and then each code of the code set, and
// "Corridor Base Line Details", on the command line; whether there was
// anything to list.
bool ListFeatureLineCodesFromLandrixCorridor(const KvDbObjectId& corridorId);
bool ListBaseLineNamesFromLandrixCorridor(const KvDbObjectId& corridorId);

// The centre-line alignment (road-design type 1) of the corridor's
// baselines nearest in plan to the point, the first of equal distances: its
// id and its points. False when there is none.
bool ExtractNearestCentreLineAlignmentFromLandrixCorridor(const KvDbObjectId& corridorId, const KvGePoint3d& point,
                                                          KvDbObjectId* foundAlignment, FeatureLine3d* points);

// A picked road-design feature line gives no line, and the feature-line
// pick jig drags nothing (its transaction is aborted): 0.
int32_t ExtractPLineFromLandrixFeatureLine(const KvDbObjectId& featureLineId, FeatureLine3d* points);
int32_t FeatureLineSecectJig(const KvDbObjectId& corridorId, const std::u16string& featureLineCode);
