#pragma once
// Moving, rotating or otherwise transforming a junction's stored geometry in
// place, and arm lines prolonged outwards along the arm's approach.
//
// The transform maps every point, polyline and stored angle that a junction
// and its arms hold in drawing coordinates, so that a moved or rotated
// junction needs no recalculation. An angle is mapped at its base point
// before that point moves (the point 10 units along the angle and the base
// point are both mapped and the angle becomes their direction), and every
// stored angle is mapped exactly once per call.
#include <cstdint>

#include "Junctions.h"
#include "agencode/AGENCODE_HeadUpDisplay.h"
#include "clay/CLAY_Matrix.h"

// 1 for a roundabout or intersection (a null matrix leaves the arm geometry
// alone), -1 for a null junction or another Type (whose head, display, signs,
// markings, sight lines and centre are still mapped).
int32_t TransformJunction(CorvaldCadEntity* junction, const sMatrix* matrix);
// The translation (to - from); 1, or -1 as TransformJunction.
int32_t MoveJunction(CorvaldCadEntity* junction, const sPoint* from, const sPoint* to);
// The plan rotation about the base point by an angle in radians.
int32_t RotateJunction(CorvaldCadEntity* junction, const sPoint* basePoint, double angle);
// The per-arm part of TransformJunction; 1 also for a null junction or arm.
int32_t TransformJunctionArm(Junction* junction, JunctionArm* arm, const sMatrix* matrix);

// The parts of a junction the transform hands on to: its head-up displays
// (TransformHeadUpDisplay, agencode/AGENCODE_HeadUpDisplay.h), its sign
// locations with their signs (TransformSignage, slot 1439, jtn/JTN_Signage.h)
// and its marking lines (1, or -1 for a record that is not a live junction,
// an erased one included, or no matrix).
int32_t TransformLinage(CorvaldCadEntity* junction, const sMatrix* matrix);

// The arm's active alignment up to the foot of the adjusted alignment's
// first point, led in by a straight kilometre before its start; with
// joinAdjusted continued by the adjusted alignment, with chord its arcs
// replaced by chords (250 mm), with reverse reversed.
bool BuildArmLeadInAlignment(Junction* junction, JunctionArm* arm, sPLine* out, bool joinAdjusted, bool chord,
                             bool reverse);
// A copy of the base polyline (a line of the arm) prolonged outwards
// parallel to the arm's lead-in alignment; with join the base polyline's own
// vertices are part of it, else only the prolongation. False when the base
// has no point whose foot lies on the adjusted alignment.
bool BuildExtendedArmAlignment(Junction* junction, JunctionArm* arm, const sPLine* base, sPLine* out, bool join,
                               int32_t chord);

// A base line of an arm with its prolongation, built on first need and
// kept: repeated queries cost one build per kind (join flag).
class cExtendedArmAlignment {
 public:
  cExtendedArmAlignment(Junction* junction, JunctionArm* arm, const sPLine* base, bool buildNow);
  ~cExtendedArmAlignment();
  cExtendedArmAlignment(const cExtendedArmAlignment&) = delete;
  cExtendedArmAlignment& operator=(const cExtendedArmAlignment&) = delete;

  // Builds unless the prolongation of this kind is there already.
  bool Build(bool join, int32_t chord);
  // extended: the prolongation (built when missing); else the prolongation
  // when there is one, otherwise the base.
  const sPLine* GetAlignment(bool extended, int32_t chord);
  const sPLine* GetAlignmentInfo(bool extended, int32_t chord, bool* isExtended, bool* kind);
  // The crossings of the line (from, to) with the base, else with the
  // prolongation; true when there are any.
  bool Intersect(const sPoint* from, const sPoint* to, sPLine* points, bool extra, int32_t* count);
  bool PointAtDistance(double distance, bool fromEnd, sPoint* point, sPLineVertex** vertex, bool* onExtended);
  // The station of the point's foot on the base when that foot lies within
  // 25 mm of the point, else on the prolongation (onExtended); false when
  // that foot is also farther.
  bool StationAtPoint(const sPoint* point, bool fromEnd, double* station, sPLineVertex** vertex, bool* onExtended);
  bool NearestPoint(const sPoint* point, sPoint* nearest, sPLineVertex** vertex, bool* onExtended);

  const sPLine* Extended() const { return extended_; }
  int32_t Kind() const { return kind_; }

 private:
  double Tolerance() const;
  Junction* junction_;
  JunctionArm* arm_;
  const sPLine* base_;
  sPLine* extended_ = nullptr;  // owned
  uint8_t kind_ = 0;
};

// The station of the point's foot on the object's prolongation (built with
// join); onExtended set on success.
bool ExtendedArmStationAtPoint(cExtendedArmAlignment* object, const sPoint* point, bool fromEnd, double* station,
                               sPoint* foot, sPLineVertex** vertex, bool* onExtended);
