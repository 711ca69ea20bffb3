#pragma once
// Slip lanes of a roundabout: a lane from one arm's entry (its owner) past
// the circulatory carriageway to the exit of the next arm with an exit. Each
// slip lane is built in two halves, the entry half on the owner's entry side
// and the exit half on the exit arm's exit side, always from the owner's
// values: their inner and outer definition curves with the points that
// kerbs, markings, grips and surfaces use, the island kerb and the lane
// lines of each half, and the checks that the two halves meet.
//
// Sides: 1 the entry half, 0 the exit half. For the exit half the arm given
// is the exit arm and the owner its preceding entry arm.
#include <cstdint>
#include <vector>

#include "Junctions.h"

inline constexpr int32_t kSlipLaneEntrySide = 1;
inline constexpr int32_t kSlipLaneExitSide = 0;

// Design-check tests of slip lanes (entry, exit).
inline constexpr int16_t kTestSlipLaneInnerCurveEntry = 265;
inline constexpr int16_t kTestSlipLaneInnerCurveExit = 266;
inline constexpr int16_t kTestSlipLaneOuterCurveEntry = 267;
inline constexpr int16_t kTestSlipLaneOuterCurveExit = 268;
inline constexpr int16_t kTestSlipLaneFlareEntry = 269;
inline constexpr int16_t kTestSlipLaneFlareExit = 270;
inline constexpr int16_t kTestSlipLaneIslandRadiusEntry = 273;
inline constexpr int16_t kTestSlipLaneIslandRadiusExit = 274;
inline constexpr int16_t kTestSlipLaneRoadEdgeEntry = 275;
inline constexpr int16_t kTestSlipLaneRoadEdgeExit = 276;
inline constexpr int16_t kTestSlipLaneIslandWidth = 277;
inline constexpr int16_t kTestSlipLaneOuterJoinEntry = 287;
inline constexpr int16_t kTestSlipLaneOuterJoinExit = 288;

// Both return 1 on success, else 0 (at once for a missing junction or arm,
// owner or exit arm, an owner without entry or an exit arm without exit).
//
// Both curves of a half start from the same stations along the side's outer
// definition line (its offset by the slip lane's kerb offsets among them).
// The ...KeepingStations form of the inner curve keeps the stations it found
// in a SlipLaneStations (found false where it found none), and the
// ...FromStations form of the outer curve takes them where the line, the
// carrier's adjusted alignment and the slip lane's values they came from
// are still the same, bit for bit; otherwise (or given null) it finds them
// again. The plain forms are these without stations.
struct SlipLaneStations {
  bool found = false;
  std::vector<uint64_t> from;  // the inputs, as bits
  sPoint GL{}, Merge{}, TS{}, TE{};
  double x0 = 0, teDirection = 0;
};
int32_t CalculateSlipLaneInnerDefinitionCurve(Junction* junction, JunctionArm* arm, int32_t side);
// How the offset curve of a half joins its flare line.
inline constexpr int32_t kSlipLaneOffsetCurveAtFoot = 1;         // started within a centimetre of it
inline constexpr int32_t kSlipLaneOffsetCurveWhereTheyMeet = 2;  // they meet, cross or nearly cross
inline constexpr int32_t kSlipLaneOffsetCurveAppended = 3;       // neither: appended, to be reported
// The output (emptied first) becomes the flare line followed by the offset
// curve: cut at the foot of the curve's start when that lies within 1 cm,
// else joined where the two meet (1 mm extensions, 1 cm tolerance), else the
// flare up to that foot with the curve simply appended. The way it was
// joined, or 0 when either line or the result is no line.
int32_t JoinSlipLaneOffsetCurve(sPLine* out, const sPLine* flare, const sPLine* offsetCurve, double mm);
int32_t CalculateSlipLaneOuterDefinitionCurve(Junction* junction, JunctionArm* arm, int32_t side);
int32_t CalculateSlipLaneInnerDefinitionCurveKeepingStations(Junction* junction, JunctionArm* arm, int32_t side,
                                                             SlipLaneStations* stations);
int32_t CalculateSlipLaneOuterDefinitionCurveFromStations(Junction* junction, JunctionArm* arm, int32_t side,
                                                          const SlipLaneStations* stations);

// The island kerb of a half: true at once without an island, false with a
// MaxIslandWidth not above 0.
bool CalculateSlipLaneKerbs(Junction* junction, JunctionArm* arm, int32_t side);
// The lane lines of a half: 1 when a line was made, else 0.
int32_t CalculateSlipLaneLaneLines(Junction* junction, JunctionArm* arm, int32_t side);
// Trims or extends the two halves of the outer definition line so that they
// end together: 1 when either was changed, else 0.
int32_t CheckSlipLaneGeometry(Junction* junction, JunctionArm* owner, JunctionArm* exitArm);
// 1 when the halves of the inner definition curve meet nearly head-on
// (within 15 degrees), else 0 with warnings 265 and 266.
int32_t CheckSlipLaneKerbJoin(Junction* junction, JunctionArm* owner, JunctionArm* exitArm);

// Queries.
bool IsSlipLaneUsable(const Junction* junction, const JunctionArm* arm, int32_t side);
bool HasSlipLaneEntryCurve(const Junction* junction, const JunctionArm* arm, int32_t side);
bool HasSlipLaneExitCurve(const Junction* junction, const JunctionArm* arm, int32_t side);
double GetSlipLaneTaperLength(const Junction* junction, const JunctionArm* arm, int32_t side);
double GetSlipLaneTaperGripLength(const Junction* junction, const JunctionArm* arm, int32_t side);
double GetSlipLaneFlareLength(const Junction* junction, const JunctionArm* arm, int32_t side);

// For a single-arc slip lane read from older data: the start of its middle
// arc into *point (unchanged when it cannot be found). Always false: the
// reader that calls it takes the point and nothing else.
bool RebuildSlipLaneAfterRead(Junction* junction, JunctionArm* arm, int32_t side, sPoint* point);

// Empties every line of the slip lane of `owner`: on the owner's entry side
// and the exit arm's exit side the outer kerb, both definition curves, the
// island kerb and the slip-lane lane lines.
void DropSlipLaneLines(JunctionArm* owner, JunctionArm* exitArm);

// 1 km and 250 mm in the object's drawing units; 1,000,000 and 250 for a
// null object.
double JunctionLength1km(const CorvaldCadEntity* object);
double JunctionLength250mm(const CorvaldCadEntity* object);
