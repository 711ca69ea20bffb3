// The corridor rules of a roundabout that stand on their own.
#include "host/landrix/net/LANDRIX_CorridorRules.h"

#include <algorithm>
#include <cmath>

#include "landrix/corridor.h"
#include "platform/text.h"

namespace {

// Settles corridor settings for a roundabout from plain values: which line the island side uses,
// the names of target parts and baselines, the frequencies of a region, and which target of a list
// should take an object. No function here opens a host object or changes its arguments. The target
// choosers return an index into the list they were given, or -1 when there is nothing to set.
constexpr int32_t kLeftHandTraffic = 2;
constexpr double kApronLimit = 1.0;         // metres
constexpr double kIslandRadiusLimit = 0.01;  // metres
// A roundel region is applied at least 32 times along its curves.
constexpr double kRoundelCurveParts = 32;

// One column of the region frequencies: along tangents, target curves,
// curves, spirals and profile curves, the two mid-ordinate distances, and
// whether the assembly is applied at offset-target ends, horizontal
// geometry points and offset-target geometry points.
struct FrequencyColumn {
  double Tangents, TargetCurves, Curves, Spirals, ProfileCurves, MOD, MODTarget;
  int32_t AtTargetEnds, AtHorizontal, AtTargetPoints;
};
// The columns are filled by position, so the order of the values has to follow the order of the
// fields above.
constexpr FrequencyColumn kMetricLane{5, 2, 2, 20, 20, 0.2, 0.2, 1, 1, 1};
constexpr FrequencyColumn kMetricCutFill{6, 3, 3, 20, 20, 0.2, 0.2, 0, 0, 0};
// The imperial distances are three times the metric ones; 0.6000000000000001 is what 0.2 * 3 gives
// in double arithmetic.
constexpr FrequencyColumn kImperialLane{15, 6, 6, 60, 60, 0.6000000000000001, 0.6000000000000001, 1, 1, 1};
constexpr FrequencyColumn kImperialCutFill{18, 9, 9, 60, 60, 0.6000000000000001, 0.6000000000000001, 0, 0, 0};

}  // namespace

// The apron is tested first and wins over the island. A width of 1.5 gives the apron line; a width
// of 0.5 with a diameter of 4 gives the island line; a diameter of 0.02 has a radius not above the
// limit and gives the centre line.
int32_t IslandSideLine(double apronWidth, double centreIslandDiameter) {
  if (apronWidth > kApronLimit) return kLineRoundelApron;
  if (centreIslandDiameter / 2 > kIslandRadiusLimit) return kLineRoundelIsland;
  return kLineRoundelCentre;
}

// The part names are lower case because ChooseTarget lowers the target's name but not the text it
// looks for.
std::u16string OffsidePrimaryTargetPartName() { return u"offside"; }
std::u16string NearsidePrimaryTargetPartName() { return u"nearside"; }
std::u16string OffsideSecondaryTargetPartName(int32_t drivingSide) {
  return drivingSide == kLeftHandTraffic ? u"right" : u"left";
}
std::u16string NearsideSecondaryTargetPartName(int32_t drivingSide) {
  return drivingSide == kLeftHandTraffic ? u"left" : u"right";
}
std::u16string GetPrimaryTargetPartName(bool targetOutsideBaseLine) {
  return targetOutsideBaseLine ? NearsidePrimaryTargetPartName() : OffsidePrimaryTargetPartName();
}
std::u16string GetSecondaryTargetPartName(int32_t drivingSide, bool targetOutsideBaseLine) {
  return targetOutsideBaseLine ? NearsideSecondaryTargetPartName(drivingSide)
                               : OffsideSecondaryTargetPartName(drivingSide);
}

std::u16string BaselineNameOf(const std::u16string& alignmentName, const std::u16string& roundaboutName) {
  std::u16string rest = alignmentName;
  if (!roundaboutName.empty() && rest.compare(0, roundaboutName.size(), roundaboutName) == 0)
    rest.erase(0, roundaboutName.size());
  const size_t first = rest.find_first_not_of(u" \t");
  // When the alignment is named just like the roundabout nothing is left, so the full name is
  // returned rather than an empty one.
  if (first == std::u16string::npos) return alignmentName;
  const size_t last = rest.find_last_not_of(u" \t");
  return rest.substr(first, last - first + 1);
}

CorridorFrequencies RegionFrequencies(bool metric, int32_t assemblyCode, double alignmentLength) {
  // Every assembly other than cut and fill takes the lane column.
  const bool cutFill = assemblyCode == kAssemblyCutFill;
  const FrequencyColumn& c =
      metric ? (cutFill ? kMetricCutFill : kMetricLane) : (cutFill ? kImperialCutFill : kImperialLane);
  CorridorFrequencies f;
  f.AlongTangents = c.Tangents;
  f.AlongTargetCurves = c.TargetCurves;
  f.AlongCurves = c.Curves;
  f.AlongSpirals = c.Spirals;
  f.AlongProfileCurves = c.ProfileCurves;
  f.MODAlongCurves = c.MOD;
  f.MODAlongTargetCurves = c.MODTarget;
  f.AdjacentToOffsetTargetStartEnd = c.AtTargetEnds;
  f.AtHorizontalPoints = c.AtHorizontal;
  f.AtOffsetTargetPoints = c.AtTargetPoints;
  f.AtSuperelevationPoints = 0;
  f.AtProfilePoints = 0;
  f.AtHighLowPoints = 1;
  f.CorridorAlongCurvesOption = 1;
  f.TargetCurveOption = 1;
  const double part = std::fabs(alignmentLength) / kRoundelCurveParts;
  // This only ever tightens the spacing. In metric, a roundel 50 long gives 50 / 32 = 1.5625
  // instead of 2, while one 100 long would give 3.125 and keeps 2.
  if (assemblyCode == kAssemblyRoundel && std::isfinite(part) && part < f.AlongCurves) f.AlongCurves = part;
  return f;
}

int32_t ChooseTarget(const std::vector<landrix::Target>& targets, int32_t type, bool ignoreNames,
                     const std::u16string& primary, const std::u16string& secondary, const KvDbObjectId& object) {
  const auto holds = [&](const landrix::Target& target) {
    return std::find(target.ids.begin(), target.ids.end(), object) != target.ids.end();
  };
  const auto nameOf = [](const landrix::Target& target) {
    return platform::AsciiLower(target.displayName + u":" + target.subassemblyName);
  };
  int32_t ofType = 0;
  for (size_t i = targets.size(); i-- > 0;) {
    if (targets[i].type != type) continue;
    ++ofType;
    if (!ignoreNames && !primary.empty() && nameOf(targets[i]).find(primary) != std::u16string::npos)
      return holds(targets[i]) ? -1 : static_cast<int32_t>(i);
  }
  if (ofType == 0) return -1;
  for (size_t i = targets.size(); i-- > 0;) {
    const landrix::Target& target = targets[i];
    if (target.type != type || holds(target)) continue;
    // A sole target of the type is taken whatever its name. Among several the secondary name
    // decides, and ignoreNames does not switch that test off.
    if (ofType == 1 || (!secondary.empty() && nameOf(target).find(secondary) != std::u16string::npos))
      return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t ChooseSurfaceTarget(const std::vector<landrix::Target>& targets, const KvDbObjectId& ground) {
  // Counting down with the decrement inside the test lets the unsigned index reach 0 without
  // wrapping in the body. Surface targets that already hold the ground are passed over, so calling
  // again after setting one finds the next.
  for (size_t i = targets.size(); i-- > 0;) {
    const landrix::Target& target = targets[i];
    if (target.type == kTargetSurface &&
        std::find(target.ids.begin(), target.ids.end(), ground) == target.ids.end())
      return static_cast<int32_t>(i);
  }
  return -1;
}
