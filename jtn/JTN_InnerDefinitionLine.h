#pragma once
// The splitter triangle of a roundabout arm and the construction that pairs
// one side of the arm with it.
//
// In splitter modes 1 (line-arc) and 2 (arc-line-arc) an arm's splitter is
// set out from a construction triangle: its apex out along the adjusted
// alignment, its base across the arm where the alignment meets the
// roundabout. The inner definition lines of both sides are built round it;
// mode 0 has no triangle. Lengths are drawing units, every point made here
// has z 0.
#include <cstdint>

#include "Junctions.h"

// Design-check tests the triangle and the splitter construction report.
inline constexpr int16_t kWarningSplitterTriangleLength = 390;
inline constexpr int16_t kWarningSplitterTriangleWidth = 391;
inline constexpr int16_t kWarningEntrySplitterStartsBeforeTriangle = 401;
inline constexpr int16_t kWarningExitSplitterStartsBeforeTriangle = 403;

// ---------------------------------------------------------------------------
// The triangle

// The apex (ConstructionTriangleLength along the adjusted alignment from its
// intersection point, moved ConstructionTriangleStartOffset along the normal
// to the driving side) and the base points (ConstructionTriangleWidth / 2
// either side of the base centre, which lies ConstructionTriangleICDOffset
// from the intersection point towards the entry side). A length or width not
// above 0 becomes 1 ft, with warning 390 (at the intersection point) or 391
// (at the base centre) when addWarnings is set. Every output may be null.
// True when every asked point was made; false, nothing written and no
// warning, without junction or arm or for a splitter mode other than 1 and 2.
bool ArmSplitterTriangle(Junction* junction, JunctionArm* arm, sPoint* apex, sPoint* entryBasePoint,
                         sPoint* exitBasePoint, bool addWarnings);
// One base point; true when the intersection point and its normal exist.
bool ArmSplitterTriangleBasePoint(Junction* junction, JunctionArm* arm, bool entrySide, sPoint* point,
                                  bool addWarnings);
// The apex alone, never warning; the same mode test as ArmSplitterTriangle.
bool ArmSplitterTriangleApex(const Junction* junction, const JunctionArm* arm, sPoint* point);
// A warning of the test for the arm (its ArmIndex and name), drawn and
// gripped at the point; nothing without junction or arm or for test 0.
void AddArmWarningAtPoint(Junction* junction, const JunctionArm* arm, int16_t testId, const sPoint* point);

// ---------------------------------------------------------------------------
// The construction of one side

// A short-lived value on the caller's stack: one side (entry or exit) of an
// arm with its splitter triangle. It owns nothing; every query of an invalid
// construction (mode 0, no junction or arm, no triangle) answers false and
// leaves its outputs and flags as they were.
class ArmSplitterConstruction {
 public:
  ArmSplitterConstruction(Junction* junction, JunctionArm* arm, bool entry, bool reportWarnings);
  // Builds the triangle again from the stored fields; the new validity.
  bool Rebuild();
  bool IsValid() const { return valid_; }

  bool GetTriangle(sPoint* apex, sPoint* basePoint) const;
  // The arc of the side's SplitterRoundelRadius from the triangle line onto
  // the outside of the target circle: centre, start (on the triangle line),
  // end (on the circle), the unit start direction and the radius. Without
  // such an arc the straight tangent from the base point (usedLine set, the
  // centre and radius not written). An arc start behind the apex moves onto
  // the adjusted alignment (startsBeforeOuterPoint set, warning 401 or 403);
  // a straight tangent that points back at the apex answers false.
  bool TangentArc(sPoint* arcCentre, sPoint* arcStart, sPoint* arcEnd, sPoint* startDirection, double* radius,
                  bool* usedLine, bool* startsBeforeOuterPoint);
  // Where the triangle's side meets the line (the side's inner offset
  // alignment when none is given): in mode 2 the join circle of the side's
  // SplitterStartRadius touching both (its centre, the touching points on
  // the line and on the triangle line, the line's unit direction there); in
  // mode 1 the crossing itself, join radius 0 and a zero direction.
  bool TriangleLineJoin(sPoint* joinCentre, sPoint* alignmentPoint, sPoint* trianglePoint,
                        sPoint* alignmentDirection, double* joinRadius, const sPLine* line);
  // The splitter nose (the side's PointH in mode 1, the splitter point in
  // mode 2) and the near point (the side's PointA when the arc starts inside
  // the outside edge of the circulatory carriageway, else the arc start).
  bool SplitterCorner(sPoint* nosePoint, sPoint* nearPoint);

 private:
  bool SideFlag() const;
  const JunctionArmSideValues& Side() const;

  Junction* junction_;
  JunctionArm* arm_;
  bool entry_;
  bool reportWarnings_;
  bool valid_ = false;
  sPoint apex_{};
  sPoint basePoint_{};
};

// The side's offset alignment: the adjusted alignment offset by half the
// arm's RoadCentreGapWidth towards the side (simplified first), or a copy of
// it without a gap. The output is appended to. True on success.
bool GetArmInnerOffsetAlignment(const Junction* junction, const JunctionArm* arm, bool entry, sPLine* output);

// The line from start to end, lengthened by 10 m at its end, cut with the
// polyline: its one crossing, the crossing nearest the start of several, or
// the start itself when there is none. Always true.
bool IntersectLineWithPolylineNearest(const Junction* junction, const sPLine* polyline, const sPoint* lineStart,
                                      const sPoint* lineEnd, sPoint* output);

// ---------------------------------------------------------------------------
// Inner definition lines

// Design-check tests the inner definition lines report (the exit's is one or
// two above the entry's, as listed).
inline constexpr int16_t kWarningEntryInnerArcReplacedByLine = 400;
inline constexpr int16_t kWarningExitInnerArcReplacedByLine = 402;
inline constexpr int16_t kWarningEntryInnerJoinArcMissing = 404;
inline constexpr int16_t kWarningExitInnerJoinArcMissing = 405;
inline constexpr int16_t kWarningEntryInnerJoinMeetsArc = 406;
inline constexpr int16_t kWarningExitInnerJoinMeetsArc = 407;

// The side's inner definition line (the side is the arm's Entry or Exit):
// by the arm's SplitterCalculationMode, 0 from the side's PointF1, PointA and
// PointAArcCentre placed by the body intersection, 1 line-arc and 2
// arc-line-arc round the splitter triangle. The stored line runs on past
// PointA (where it crosses the outside edge of the circulatory carriageway)
// to the target circle; PointA, PointF, PointF1, PointAArcCentre and, with
// the exit side, both sides' PointH and PointH1 are written. False for any
// other mode (nothing changed) or when the line cannot be made or does not
// cross the outside edge exactly once (the line and points then hold what
// was made).
bool CalculateArmInnerDefinitionLine(Junction* junction, JunctionArm* arm, JunctionArmSideValues* side);
// Cuts the line where it crosses the circle, keeping its start: the
// crossing is looked for from the line's vertex at the arc start (within the
// tolerance) on, and over the whole line when there is none there. True only
// for exactly one crossing and a cut made; otherwise the line is unchanged.
bool CutInnerLineAtCircle(sPLine* line, const sPoint* centre, double radius, const sPoint* arcStart,
                          double tolerance);
// The mode-0 construction for the named side.
bool CalculateArmInnerDefinitionLineFromPoints(Junction* junction, JunctionArm* arm, bool entry);
// After a splitter-mode line was made elsewhere: PointA from its last vertex
// and, where the construction's join with the line is found, the nose (with
// the exit side, on both sides) and PointF, PointF1 and PointAArcCentre.
void UpdateInnerDefinitionPoints(Junction* junction, JunctionArm* arm, JunctionArmSideValues* side,
                                 ArmSplitterConstruction* construction, const sPLine* line);

// A copy of the side's inner definition line (side 0 entry, 1 exit) up to
// its PointA; the output is emptied first. 1 when it holds a line; -1 for a
// side the arm does not have (output empty) or without a line. The service
// of slot 1467.
int32_t GetInnerDefinitionLine(CorvaldCadEntity* junction, JunctionArm* arm, int32_t side, sPLine* out);
// The side's whole inner definition line, not cut at its PointA, so that it
// runs on to where it meets the neighbouring arm (where the arm has no road
// centre gap the two sides' lines join there); same results.
int32_t CopyArmSideInnerLineToNeighbour(Junction* junction, JunctionArm* arm, int32_t side, sPLine* out);
// The same, starting at the splitter nose: the farther of the two sides'
// PointH1 from the junction centre (the exit's on a tie; the one side's when
// the arm lacks the other). True when the output holds a line.
bool GetInnerDefinitionLineSection(Junction* junction, JunctionArm* arm, int32_t side, sPLine* out);
// The start vertex of the segment of the side's stored inner definition line
// nearest its PointA (or, for the second form, its PointH1); null for a side
// the arm does not have or without a line.
sPLineVertex* GetInnerDefinitionLineVertexAtPoint(const Junction* junction, const JunctionArm* arm,
                                                  const JunctionArmSideValues* side);
sPLineVertex* GetInnerDefinitionLineVertexAtPoint2(const Junction* junction, const JunctionArm* arm,
                                                   const JunctionArmSideValues* side);

// Sampling steps for the arcs and straights of the definition lines, no
// finer than the step asked for and coarse enough that no arc (its whole
// circle counted) or straight takes more than kMaxDefinitionLineSamples
// points, whatever lengths a drawing holds.
inline constexpr double kMaxDefinitionLineSamples = 20000;
double DefinitionArcStep(const sPoint* centre, const sPoint* onArc, double step);
double DefinitionLineStep(const sPoint* from, const sPoint* to, double step);
