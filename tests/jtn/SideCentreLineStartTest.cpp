// A side's centre line starts 2 m back along the outer definition line from
// the vertex where PointB was found (no yield point to start it earlier):
// its first point lies halfway between the inner line's vertex abreast that
// start and the outer line there.
#include <gtest/gtest.h>

#include <memory>

#include "DrawingTest.h"
#include "EngineFixture.h"
#include "JunctionBuilder.h"
#include "PathBuilder.h"
#include "jtn/JTN_Crossovers.h"

namespace {

using testing_support::DrawingTest;
using testing_support::JunctionBuilder;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

class SideCentreLineStartTest : public DrawingTest {};

// The outer line runs along y = 7 m with a vertex every 0.5 m from x = 0 to
// 20 m; PointB was found at its vertex 30 (x = 15 m). Four steps of 0.5 m
// back make the 2 m: the start is x = 13 m. The inner line runs along
// y = 0 with its vertices a quarter metre off the outer's (x = 0.25,
// 0.75, ...), so the start's foot on it falls inside the segment from
// 12.75 m to 13.25 m, and the first centre point lies halfway across,
// y = 3.5 m, between x = 12.75 and 13.25 m.
TEST_F(SideCentreLineStartTest, TheCentreLineStartsTwoMetresBackFromPointB) {
  OwnedJunction junction = JunctionBuilder(drawing_->Settings()).Calculable().Arms({0, 90, 180, 270}).Build();
  ASSERT_TRUE(junction);
  Junction* j = junction.get();
  const double m = CorvaldCadEntity::_1m(j);
  JunctionArmSideValues* side = &j->ArmTable[0].Arm->Entry;
  JunctionArmCalculatedLines* lines = &side->CalculatedLines;
  sPLine::Drop(&lines->OuterDefinitionLine);
  sPLine::Drop(&lines->InnerDefinitionLine);
  sPLine::Drop(&lines->YieldLine);
  lines->YieldLineAngle = 0;
  for (int32_t k = 0; k <= 40; ++k) lines->OuterDefinitionLine.Add(0.5 * k * m, 7 * m, 0.0);
  for (int32_t k = 0; k < 40; ++k) lines->InnerDefinitionLine.Add((0.25 + 0.5 * k) * m, 0, 0.0);
  side->IntersectPoints.PointBVertex = 30;

  ASSERT_TRUE(BuildSideCentreLine(j, side, 1, nullptr));
  const sPLineVertex* first = lines->CentreLine.FirstVertex;
  ASSERT_NE(first, nullptr);
  EXPECT_NEAR(first->y, 3.5 * m, 1e-6 * m);
  EXPECT_GE(first->x, 12.75 * m - 1e-6 * m);
  EXPECT_LE(first->x, 13.25 * m + 1e-6 * m);
}

}  // namespace
