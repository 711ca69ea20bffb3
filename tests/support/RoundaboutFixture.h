#pragma once
// The four-arm roundabout the arm constructions are checked on, at scale 1
// (1 m = 1,000,000): island 30 m, apron 2 m, no inside offset, two
// circulatory lanes of 5 m (outside radius 27 m), straight arms coming in at
// 0, 90, 180 and 270 degrees whose adjusted alignments run from 100 m out to
// the outside circle. Its mirror across the x axis drives on the left
// (driving side 2), so every construction of the one must be the mirror
// image of the other's.
#include <cmath>
#include <numbers>

#include "JunctionBuilder.h"

namespace junction_fixture {

inline constexpr double kMetre = 1000000.0;
inline constexpr double kOutsideRadius = 27 * kMetre;

inline testing_support::OwnedJunction FourArmRoundabout(DrawingSettings* settings, bool mirrored) {
  using testing_support::ArmAt;
  const std::vector<double> degrees = mirrored ? std::vector<double>{0, -90, -180, -270}
                                               : std::vector<double>{0, 90, 180, 270};
  auto junction = testing_support::JunctionBuilder(settings).Arms(degrees).Build();
  if (!junction) return junction;
  // The builder works in the drawing's unit; these lines are all set
  // again below at scale 1.
  junction->HostData.DBUToDUFactorDistance = 1;
  junction->HostData.DrivingConvention = mirrored ? 2 : 1;
  JunctionRoundabout* r = AsRoundabout(junction.get());
  r->CentreIslandDiameter = 30 * kMetre;
  r->ApronWidth = 2 * kMetre;
  r->InsideLaneOffset = 0;
  r->CirculatoryLanes = 2;
  r->CirculatoryLaneWidths[0] = r->CirculatoryLaneWidths[1] = 5 * kMetre;
  junction->FastestPathSettings.InnerRadius = 40 * kMetre;
  junction->FastestPathSettings.OuterRadius = 50 * kMetre;
  for (size_t i = 0; i < degrees.size(); ++i) {
    JunctionArm* arm = ArmAt(junction.get(), static_cast<int32_t>(i));
    const double a = degrees[i] * std::numbers::pi / 180;
    const double c = std::cos(a), s = std::sin(a);
    DropsPLineVertexList(&arm->Alignment);
    for (double d : {100.0, 20.0}) arm->Alignment.Add(d * c * kMetre, d * s * kMetre, 0.0);
    arm->BlendPoint = sPoint{40 * c * kMetre, 40 * s * kMetre, 0};
    arm->BlendPointAngle = a + std::numbers::pi;
    DropsPLineVertexList(&arm->AdjustedAlignment);
    for (double d : {100.0, 60.0, 27.0}) arm->AdjustedAlignment.Add(d * c * kMetre, d * s * kMetre, 0.0);
    arm->IntersectPoint = sPoint{27 * c * kMetre, 27 * s * kMetre, 0};
    arm->SplitterCalculationMode = 1;
    arm->SplitterTargetMode = 1;  // the apron, 17 m
    arm->ConstructionTriangleLength.Distance = 20 * kMetre;
    arm->ConstructionTriangleWidth.Distance = 4 * kMetre;
    arm->ConstructionTriangleStartOffset.Distance = 0.5 * kMetre;
    arm->ConstructionTriangleICDOffset.Distance = 0;
    arm->RoadCentreGapWidth = 1 * kMetre;
    arm->DeviationPointOffset = 0;  // the approach leaves at the blend point
    for (JunctionArmSideValues* side : {&arm->Entry, &arm->Exit}) {
      side->SplitterRoundelRadius.Distance = 15 * kMetre;
      side->SplitterStartRadius.Distance = 10 * kMetre;
    }
  }
  return junction;
}

// The point mirrored across the x axis.
inline sPoint Mirror(const sPoint& p) { return sPoint{p.x, -p.y, p.z}; }

}  // namespace junction_fixture
