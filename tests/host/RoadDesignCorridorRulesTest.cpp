// The corridor rules of a roundabout that stand on their own: the island
// side of the roundel, names, region frequencies and the choice of target.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/landrix/net/LANDRIX_CorridorRules.h"
#include "landrix/corridor.h"

namespace {

TEST(CorridorRules, TheRoundelTargetsTheApronTheIslandOrTheCentre) {
  const struct {
    double apron, island;
    int32_t line;
  } cases[] = {
      {1.5, 30, 2007}, {1.0, 30, 2008}, {0, 0.03, 2008}, {1.0, 0.02, 2009}, {0, 0, 2009},
  };
  for (const auto& c : cases) EXPECT_EQ(IslandSideLine(c.apron, c.island), c.line) << c.apron << " " << c.island;
}

// The primary name follows from its one flag. The secondary name depends on two values, and the
// outside flag swaps it: side 1 gives left inside and right outside, and side 2 is the mirror of
// that.
TEST(CorridorRules, TargetPartNamesByTrafficSideAndPlace) {
  EXPECT_EQ(GetPrimaryTargetPartName(false), u"offside");
  EXPECT_EQ(GetPrimaryTargetPartName(true), u"nearside");
  const struct {
    int32_t side;
    bool outside;
    const char16_t* name;
  } cases[] = {{1, false, u"left"}, {1, true, u"right"}, {2, false, u"right"}, {2, true, u"left"}};
  for (const auto& c : cases) EXPECT_EQ(GetSecondaryTargetPartName(c.side, c.outside), c.name);
}

// The roundabout's name is cut from the front together with the space after it. A name equal to
// the roundabout's stays whole, so the result is not empty; that matters because a baseline
// without a name is refused when it is added to a corridor. A name with another beginning passes
// unchanged.
TEST(CorridorRules, ABaselineIsNamedWithoutTheRoundabout) {
  EXPECT_EQ(BaselineNameOf(u"Roundabout 1 Arm 1 Outer Curb Entry", u"Roundabout 1"), u"Arm 1 Outer Curb Entry");
  EXPECT_EQ(BaselineNameOf(u"Roundabout 1", u"Roundabout 1"), u"Roundabout 1");
  EXPECT_EQ(BaselineNameOf(u"Other Center Alignment", u"Roundabout 1"), u"Other Center Alignment");
}

TEST(CorridorRules, RegionFrequenciesByUnitsAndAssembly) {
  const struct {
    const char* name;
    bool metric;
    int32_t assembly;
    double length;
    // The imperial values are three times the metric ones, 5 becoming 15 and 20 becoming 60. They
    // are compared exactly, so the tripled 0.2 has to be written 0.6000000000000001, which is what
    // 0.2 * 3 gives in doubles.
    std::vector<double> values;  // tangents, target curves, curves, spirals, profile curves, both MODs
    int32_t atGeometry;
  } cases[] = {
      {"metric lane", true, kAssemblyLane, 1000, {5, 2, 2, 20, 20, 0.2, 0.2}, 1},
      {"metric cut and fill", true, kAssemblyCutFill, 1000, {6, 3, 3, 20, 20, 0.2, 0.2}, 0},
      {"imperial lane", false, kAssemblyLane, 1000, {15, 6, 6, 60, 60, 0.6000000000000001, 0.6000000000000001}, 1},
      {"imperial cut and fill", false, kAssemblyCutFill, 1000,
       {18, 9, 9, 60, 60, 0.6000000000000001, 0.6000000000000001}, 0},
      {"a 40 m roundel", true, kAssemblyRoundel, 40, {5, 2, 1.25, 20, 20, 0.2, 0.2}, 1},
      {"a long roundel", true, kAssemblyRoundel, 400, {5, 2, 2, 20, 20, 0.2, 0.2}, 1},
  };
  // The length matters in the roundel rows: 40 tightens the spacing along curves to 1.25, while
  // 400 leaves it at the 2 a metric lane has.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CorridorFrequencies f = RegionFrequencies(c.metric, c.assembly, c.length);
    EXPECT_EQ(std::vector<double>({f.AlongTangents, f.AlongTargetCurves, f.AlongCurves, f.AlongSpirals,
                                   f.AlongProfileCurves, f.MODAlongCurves, f.MODAlongTargetCurves}),
              c.values);
    // One expected number serves three flags, which go together: 1 for the lane and the roundel, 0
    // for cut and fill.
    EXPECT_EQ(std::vector<int32_t>({f.AdjacentToOffsetTargetStartEnd, f.AtHorizontalPoints, f.AtOffsetTargetPoints}),
              std::vector<int32_t>(3, c.atGeometry));
    EXPECT_EQ(std::vector<int32_t>({f.AtSuperelevationPoints, f.AtProfilePoints, f.AtHighLowPoints,
                                    f.CorridorAlongCurvesOption, f.TargetCurveOption}),
              std::vector<int32_t>({0, 0, 1, 1, 1}));
  }
}

TEST(CorridorRules, TheTargetThatTakesTheObject) {
  const KvDbObjectId object{7, 70}, other{7, 71};
  using Targets = std::vector<landrix::Target>;
  const landrix::Target offside{kTargetWidth, u"Lane Offside", u"LaneOutside", {}};
  const landrix::Target left{kTargetWidth, u"Edge Left", u"LaneOutside", {}};
  const landrix::Target right{kTargetWidth, u"Edge RIGHT", u"LaneOutside", {}};
  const landrix::Target anyName{kTargetWidth, u"Width", u"Lane", {}};
  const landrix::Target surface{kTargetSurface, u"Ground", u"Daylight", {}};
  landrix::Target offsideHeld = offside;
  offsideHeld.ids = {object};
  const struct {
    const char* name;
    Targets targets;
    // With this set the primary name is not tried. In the third row "Lane Offside" at index 1 is
    // passed over and "Edge RIGHT" at index 2 is taken for the secondary name "right".
    bool ignoreNames;
    std::u16string primary, secondary;
    // An index into the whole list, targets of other types included, or -1 when nothing is to be
    // set.
    int32_t chosen;
  } cases[] = {
      {"the primary name, after lower-casing the target's name", {left, offside, right}, false, u"offside", u"left", 1},
      {"the primary name already holding the object: nothing", {left, offsideHeld}, false, u"offside", u"left", -1},
      {"names ignored: the secondary one", {left, offside, right}, true, u"offside", u"right", 2},
      {"no primary: a single target of the type whatever its name", {anyName, surface}, false, u"offside", u"left", 0},
      {"several: only one holding the secondary name", {anyName, right, left}, false, u"nearside", u"left", 2},
      {"several, none with the secondary name", {anyName, anyName}, false, u"nearside", u"left", -1},
      {"none of the type", {surface}, false, u"offside", u"left", -1},
      {"the part names are not lower-cased", {right}, false, u"", u"RIGHT", 0},
      {"the part names are not lower-cased, two", {right, left}, false, u"", u"RIGHT", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChooseTarget(c.targets, kTargetWidth, c.ignoreNames, c.primary, c.secondary, object), c.chosen);
  }
  // A single target already holding the object is left alone.
  landrix::Target held = anyName;
  held.ids = {object};
  EXPECT_EQ(ChooseTarget({held}, kTargetWidth, true, u"", u"left", object), -1);
  // A single target that holds a different object is still chosen, so holding something is no
  // reason to pass it over; holding this same object is.
  EXPECT_EQ(ChooseTarget({held}, kTargetWidth, true, u"", u"left", other), 0);
}

// The existing ground goes to the first surface target, counted from the
// last, that does not hold it yet; names and the number of surface targets
// play no part.
TEST(CorridorRules, TheSurfaceTargetThatTakesTheExistingGround) {
  const KvDbObjectId ground{7, 70}, other{7, 71};
  const landrix::Target free{kTargetSurface, u"Ground", u"Daylight", {}};
  const landrix::Target held{kTargetSurface, u"Ground", u"Daylight", {ground}};
  const landrix::Target elsewhere{kTargetSurface, u"Offside", u"Daylight", {other}};
  // It shares the name "Ground" with the surface targets, so its type alone keeps it from being
  // chosen.
  const landrix::Target width{kTargetWidth, u"Ground", u"Daylight", {}};
  const struct {
    const char* name;
    std::vector<landrix::Target> targets;
    int32_t chosen;
  } cases[] = {
      {"two, neither holding it: the last", {free, free}, 1},
      {"two, the last holding it: the first", {free, held}, 0},
      {"two, both holding it: none", {held, held}, -1},
      {"one holding another surface: it", {elsewhere}, 0},
      {"a width target after the surface ones is passed over", {free, held, width}, 0},
      {"none of the type", {width}, -1},
      {"no targets", {}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChooseSurfaceTarget(c.targets, ground), c.chosen);
  }
}

}  // namespace
