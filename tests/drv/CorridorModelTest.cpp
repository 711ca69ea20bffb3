// The corridor model: the feature-line code text and the option text read
// back, the drive modes a baseline suits, the walk over the feature lines,
// dropping a corridor whose feature lines belong to another owner, the
// path-line operations (reversal of arcs, tidying, direction) and the line
// array's lane numbers and capacity.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CorridorBuilder.h"
#include "EngineFixture.h"
#include "drv/DRV_Corridor.h"
#include "drv/DRV_CorridorLanes.h"

namespace {

using corridor_builder::CorridorBuilder;
using corridor_builder::Straight;

// Exercises the corridor model through its public calls and compares what it reads back, on
// straight lines and small paths whose results can be worked by hand. The tests of codes, options
// and the walk share the fixture's corridor_, which gtest makes anew for each test, so nothing
// carries over between them. Where baselines are needed, a CorridorBuilder hangs them and their
// feature lines on a corridor, and they last no longer than the builder. The path and line array
// tests build their objects locally and leave corridor_ alone.
class CorridorModelTest : public testing_support::EngineTest {
 protected:
  cCorridorData corridor_;
};

TEST_F(CorridorModelTest, CodesReadBackFromTheHighestIndex) {
  corridor_.SetFeatureLineCodes(u"CL=Crown,NSK=ETW");
  // The text is written from the highest index down, so NSK comes out before CL although it was
  // set after it.
  EXPECT_EQ(corridor_.GetFeatureLineCodes(), u"NSK=ETW,CL=Crown");
  for (int32_t i = 2; i <= 4; ++i) EXPECT_EQ(corridor_.FeatureLineCode(i), nullptr) << i;
  // A key missing from a later text clears its code.
  corridor_.SetFeatureLineCodes(u"LS=Lane,OSK=ETW");
  EXPECT_EQ(corridor_.GetFeatureLineCodes(), u"LS=Lane,OSK=ETW");
  EXPECT_EQ(corridor_.FeatureLineCode(0), nullptr);
  corridor_.SetFeatureLineCodes(u"");
  EXPECT_EQ(corridor_.GetFeatureLineCodes(), u"");
}

TEST_F(CorridorModelTest, ACodeKeepsAtMost255Characters) {
  const std::u16string longCode(1000, u'x');
  corridor_.SetFeatureLineCodes(u"RE=" + longCode);
  // An ASSERT, because the next line dereferences the pointer.
  ASSERT_NE(corridor_.FeatureLineCode(3), nullptr);
  EXPECT_EQ(*corridor_.FeatureLineCode(3), std::u16string(255, u'x'));
  EXPECT_TRUE(corridor_.SetFeatureLineCode(0, longCode.c_str(), 7));
  EXPECT_EQ(corridor_.FeatureLineCode(0)->size(), 255u);
  // An index beyond the code slots is refused with false instead of being written.
  EXPECT_FALSE(corridor_.SetFeatureLineCode(10, u"x", 0));
}

TEST_F(CorridorModelTest, OptionValuesReadBackWithSixDecimals) {
  EXPECT_TRUE(corridor_.SetOptionValues(u"_LW_=3.5,_OPT_=64"));
  EXPECT_EQ(corridor_.LaneWidth, 3.5);
  EXPECT_EQ(corridor_.Options, 64);
  EXPECT_EQ(corridor_.RoadWidth, 0);
  // Each entry is written with its comma in front, hence the leading one. The widths and lengths
  // appear even when 0, but _OPT_ only when it is not 0.
  EXPECT_EQ(corridor_.GetOptionValues(), u",_LW_=3.500000,_RW_=0.000000,_VW_=0.000000,_VL_=0.000000,_OPT_=64");
  // Keys not in the text keep their values; without options no option key.
  corridor_.SetOptionValues(u"_RW_=10.5,_OPT_=0");
  EXPECT_EQ(corridor_.GetOptionValues(), u",_LW_=3.500000,_RW_=10.500000,_VW_=0.000000,_VL_=0.000000");
}

TEST_F(CorridorModelTest, OptionTextsEndingAtAKeyOrWithNonsenseAreHarmless) {
  // The text ends right after the equals sign: the value must read as 0 without running past the
  // end.
  corridor_.SetOptionValues(u"_LW_=");
  EXPECT_EQ(corridor_.LaneWidth, 0);
  corridor_.SetOptionValues(u"_VW_=1e999,_OPT_=99999999999999,_VL_=abc");
  EXPECT_EQ(corridor_.VehicleWidth, 0);  // not finite: 0
  // A number too large for 32 bits stops at the largest value instead of wrapping round.
  EXPECT_EQ(corridor_.Options, INT32_MAX);
  EXPECT_EQ(corridor_.VehicleLength, 0);
  corridor_.VehicleWidth = -1.7e308;  // far beyond any road, still written whole
  const std::u16string text = corridor_.GetOptionValues();
  const size_t at = text.find(u"_VW_=-1");
  ASSERT_NE(at, std::u16string::npos);
  // The entries after the very long number must still follow it complete, so the text may not be
  // cut at a fixed length.
  EXPECT_EQ(text.substr(text.find(u',', at)), u",_VL_=0.000000,_OPT_=2147483647");
  // 5 characters for the key with its equals sign, 1 for the minus, 309 digits before the point,
  // and 7 for the point and six decimals: 322 in all.
  EXPECT_EQ(text.find(u',', at) - at, 5 + 1 + 309 + 7u);
}

TEST_F(CorridorModelTest, ABaselineSuitsTheDriveModesOfItsCodeType) {
  cBaseLine baseline;
  struct Case {
    int32_t CodeType;
    std::vector<int32_t> Pass, Fail;
  };
  // Of the modes tried, 9 suits all three code types, while 5 suits only -1, which accepts every
  // mode listed.
  const Case cases[] = {
      {3, {1, 3, 9}, {0, 2, 5}},
      {1, {0, 2, 9}, {1, 3, 5}},
      {-1, {0, 1, 2, 3, 5, 9}, {}},
  };
  for (const Case& c : cases) {
    baseline.CodeType = c.CodeType;
    for (int32_t m : c.Pass) EXPECT_TRUE(baseline.CheckAlignmentType(m)) << c.CodeType << " mode " << m;
    for (int32_t m : c.Fail) EXPECT_FALSE(baseline.CheckAlignmentType(m)) << c.CodeType << " mode " << m;
  }
}

TEST_F(CorridorModelTest, TheWalkVisitsEveryLineOfACodeThenOfEveryCode) {
  EXPECT_EQ(corridor_.GetFeaturePLine(false, 1), nullptr);
  EXPECT_EQ(corridor_.GetFeaturePLine(true, -1), nullptr);
  CorridorBuilder build(&corridor_);
  cBaseLine* first = build.AddAlignment(Straight(0, 0, 100), -1, 1);
  cBaseLine* second = build.AddBaseline(first, 100, 200);
  cBaseLine* other = build.AddAlignment(Straight(50, 0, 100), -1, 2);
  DwgEntityPLine* a = build.AddLine(first, 1, Straight(-10, 0, 100));
  DwgEntityPLine* b = build.AddLine(first, 4, Straight(-3, 0, 100));
  DwgEntityPLine* c = build.AddLine(first, 1, Straight(-11, 0, 100));
  DwgEntityPLine* d = build.AddLine(second, 0, Straight(0, 100, 200));
  DwgEntityPLine* e = build.AddLine(other, 1, Straight(40, 0, 100));
  // Passing false starts the walk over and true goes on from the last line given. The place is
  // kept between calls, not by the caller, so two walks cannot be interleaved. The limit of 20
  // ends the loop should the walk ever go round in circles.
  auto walk = [&](int32_t code) {
    std::vector<DwgEntityPLine*> seen;
    for (DwgEntityPLine* l = corridor_.GetFeaturePLine(false, code); l && seen.size() < 20;
         l = corridor_.GetFeaturePLine(true, code))
      seen.push_back(l);
    return seen;
  };
  EXPECT_EQ(walk(1), (std::vector<DwgEntityPLine*>{a, c, e}));
  EXPECT_EQ(walk(0), (std::vector<DwgEntityPLine*>{d}));
  // With -1 the lines come baseline by baseline, and within a baseline grouped by code: c (code 1)
  // comes before b (code 4) although it was added later.
  EXPECT_EQ(walk(-1), (std::vector<DwgEntityPLine*>{a, c, b, d, e}));
  EXPECT_EQ(walk(7), std::vector<DwgEntityPLine*>{});
  EXPECT_EQ(corridor_.GetFeaturePLine(true, 1), nullptr);  // stays at the end
}

TEST_F(CorridorModelTest, DroppingTheModelLeavesTheFeatureLinesToTheirOwner) {
  // Made with new by the test, not by the builder, so the test has to delete it.
  auto* line = new DwgEntityPLine{};
  line->Header.StructID = kStructIdDwgEntityPLine;
  {
    CorridorBuilder build(&corridor_);
    cBaseLine* baseline = build.AddAlignment(Straight(0, 0, 100));
    line->PLine.Add(0.0, 0.0);
    line->PLine.Add(100.0, 0.0);
    ASSERT_TRUE(baseline->AddFeatureLine(2, line));
    // A line can be linked only once, even under another code; the refused call leaves the count
    // for code 2 at 1.
    EXPECT_FALSE(baseline->AddFeatureLine(3, line));  // already linked
    EXPECT_EQ(baseline->LineTypeCount(2), 1);
    baseline->Drop();
    EXPECT_EQ(baseline->AlignmentType, -1);
    EXPECT_EQ(baseline->Alignment, nullptr);
    // Drop empties the line's vertices but leaves the record itself alive.
    EXPECT_EQ(line->PLine.FirstVertex, nullptr);
    EXPECT_EQ(baseline->FeatureLine(2), line);  // still listed, not freed
  }
  EXPECT_EQ(corridor_.FirstAlignment(), nullptr);
  // The link back to the baseline must be cleared once the model is gone, or the line would point
  // at a freed owner.
  EXPECT_EQ(line->Header.Owner, nullptr);
  delete line;
}

TEST_F(CorridorModelTest, AReversedPathKeepsItsArcs) {
  cCorvaldPath path;
  sPLine source;
  source.Add(0.0, 0.0, 0.0, 1.0);  // a half circle to (10, 0)
  source.Add(10.0, 0.0, 0.0, 0.0);
  source.Add(10.0, -5.0, 0.0, 0.0);
  path.Assign(&source);
  path.Reverse();
  std::vector<std::pair<double, double>> got;
  for (const sPLineVertex* v = path.Line()->FirstVertex; v; v = v->Next) got.push_back({v->x, v->Bulge});
  // A bulge belongs to the vertex its arc starts from. Reversed, the arc starts at (10, 0) instead
  // of (0, 0), so the bulge moves to that vertex, and it changes sign because the arc is run the
  // other way.
  EXPECT_EQ(got, (std::vector<std::pair<double, double>>{{10, 0.0}, {10, -1.0}, {0, 0.0}}));
  source.Drop();
}

TEST_F(CorridorModelTest, TidyingDropsVerticesCloserThanTheTolerance) {
  cCorvaldPath path;
  for (double x : {0.0, 0.1, 0.15, 1.0, 1.05, 2.0}) {
    const sPoint p{x, 0, 0};
    path.Add(&p);
  }
  // A tolerance of 0 removes nothing.
  path.Tidy(0);
  EXPECT_EQ(path.Line()->Vertexes(), 6);
  path.Tidy(0.25);
  std::vector<double> xs;
  for (const sPLineVertex* v = path.Line()->FirstVertex; v; v = v->Next) xs.push_back(v->x);
  // 0.1 and 0.15 lie within 0.25 of 0.0, and 1.05 within 0.25 of 1.0.
  EXPECT_EQ(xs, (std::vector<double>{0.0, 1.0, 2.0}));
}

TEST_F(CorridorModelTest, TheDirectionCheckLooksAheadOfTheNearestVertex) {
  cCorvaldPath path;
  for (double x : {0.0, 50.0, 100.0}) {
    const sPoint p{x, 0, 0};
    path.Add(&p);
  }
  // From p to q the view is along -y, so left is +x, where the next vertex (100, 0) lies.
  const sPoint p{50, 0, 0}, q{50, -10, 0};
  EXPECT_TRUE(path.CheckDirection(&p, &q, 1));  // ahead lies left of p -> q
  EXPECT_FALSE(path.CheckDirection(&p, &q, -1));
  const sPoint end{100, 0, 0}, endQ{100, -10, 0};  // at the last vertex the one behind decides
  EXPECT_TRUE(path.CheckDirection(&end, &endQ, 1));
}

TEST_F(CorridorModelTest, LaneNumbersCountTheIntervalsBetweenLines) {
  cFeatureLineArray array;
  for (double d : {7.0, 3.5}) {
    LineArrayData_t entry;
    entry.Distance = d;
    array.Add(entry);
  }
  // The entries went in as 7 then 3.5; sorted they stand at 3.5 and 7, the order the indices below
  // rely on.
  array.Sort(1);
  // A distance exactly on a line counts to the lane beyond it: 3.4 is in lane 1, 3.5 already in
  // lane 2. Past the last line the number stays at 3.
  const std::vector<std::pair<double, int32_t>> cases = {{0, 1}, {3.4, 1}, {3.5, 2}, {6.9, 2}, {7, 3}, {50, 3}};
  for (const auto& [x, lane] : cases) EXPECT_EQ(array.GetLineNumber(x), lane) << x;
  EXPECT_DOUBLE_EQ(array.GetLineToLineWidth(0, -1), 3.5);
  // Half-way between the two lines: (3.5 + 7) / 2.
  EXPECT_DOUBLE_EQ(array.GetMidLineDistance(0), 5.25);
  EXPECT_DOUBLE_EQ(array.GetMidLineDistance(1), 3.5);  // a missing entry counts 0
  EXPECT_EQ(array.SummateWidths(true), 0);
  DwgEntityPLine *before = nullptr, *after = nullptr;
  EXPECT_FALSE(array.GetLane(0, &before, &after));
  EXPECT_FALSE(array.GetLine(3, &before, &after));
}

TEST_F(CorridorModelTest, TheLineArrayStopsAtFiftyLines) {
  CorridorBuilder build(&corridor_);
  cBaseLine* baseline = build.AddAlignment(Straight(0, 0, 100));
  for (int i = 0; i < 60; ++i) build.AddLine(baseline, kCodeLaneSeparator, Straight(-1.0 - i, 0, 100));
  cFeatureLineArray array;
  // The point lies on the alignment, so the distances measured from it are the lines' own offsets,
  // 1 to 60.
  const sPoint origin{50, 0, 0};
  EXPECT_EQ(BuildArray(&array, baseline, kCodeLaneSeparator, &origin, 0, 0, 1), kFeatureLineArrayEntries);
  // Building again into an array that is already full gives the same count.
  EXPECT_EQ(BuildArray(&array, baseline, kCodeLaneSeparator, &origin, 0, 0, 1), kFeatureLineArrayEntries);
  EXPECT_DOUBLE_EQ(array.DistanceToLine(0), 1);
  // Thinned to a spacing of 2.5: every third line from the reference.
  cFeatureLineArray thinned;
  BuildArray(&thinned, baseline, kCodeLaneSeparator, &origin, 0, 2.5, 1);
  ASSERT_GE(thinned.GetCount(), 2);
  // The lines at 1 and 2 are closer than 2.5 to the reference, so 3 is the first kept; 4 and 5 are
  // too close to 3, so 6 is next.
  EXPECT_DOUBLE_EQ(thinned.DistanceToLine(0), 3);
  EXPECT_DOUBLE_EQ(thinned.DistanceToLine(1), 6);
}

}  // namespace
