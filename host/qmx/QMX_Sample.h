#pragma once
// The sample roundabout of the model exchange: "Example Roundabout" (external
// id "QMX-RB-1") of the example roundabout standard at position and origin
// (100,100,0), so centred at (0,0), with a 30 m island, a 2 m apron, one
// circulatory lane and the four roads "East Road", "North Road", "West
// Road" and "South Road" in that order, each with one 3.5 m lane in and
// out. The core extension's test command imports it, and the example data
// holds it as a record file.
#include <array>
#include <string>

#include "QMX_Records.h"

namespace qmx_sample {

inline constexpr char16_t kRoundaboutStandardGUID[] = u"{5E0D7C21-9A4B-4F3E-8C61-2B7D90A4E513}";
inline constexpr char16_t kParkingStandardGUID[] = u"{0B93E4A6-71D2-4C58-A0F3-6E2C18D95B47}";

struct Road {
  const char16_t* Id;
  const char16_t* Name;
  double X, Y;  // where the road starts, 60 m out; it runs to the centre
};
inline constexpr std::array<Road, 4> kRoads = {{{u"QMX-ARM-E", u"East Road", 60, 0},
                                                 {u"QMX-ARM-N", u"North Road", 0, 60},
                                                 {u"QMX-ARM-W", u"West Road", -60, 0},
                                                 {u"QMX-ARM-S", u"South Road", 0, -60}}};

// The records with the texts they point to; neither copied nor moved.
struct SampleRoundabout {
  SampleRoundabout() {
    using namespace ORV_INTEROP;
    QMXRoundaboutDetails& d = Data.Details;
    d.ExternalID = MakeWideString(id);
    d.Name = MakeWideString(name);
    d.StandardGUID = MakeWideString(standard);
    d.Unused1 = d.Unused2 = d.ExistingGroundSurface = MakeWideString(empty);
    d.Position[0] = d.Position[1] = 100;
    d.Origin[0] = d.Origin[1] = 100;
    d.CirculatoryLanes = 1;
    d.CentralIslandDiameter = 30;
    d.ApronWidth = 2;
    for (size_t i = 0; i < kRoads.size(); ++i) {
      armIds[i] = kRoads[i].Id;
      roads[i] = kRoads[i].Name;
      QMXRoundaboutARMDetails& arm = Arms[i];
      arm.ExternalID = MakeWideString(armIds[i]);
      arm.AlignmentName = MakeWideString(roads[i]);
      arm.OrderKey = static_cast<int32_t>(i + 1);
      // The blend point 40 m out, clear of the roundabout's 22 m ring.
      arm.BlendPoint[0] = kRoads[i].X * 2 / 3;
      arm.BlendPoint[1] = kRoads[i].Y * 2 / 3;
      arm.ApproachLanes = arm.DepartureLanes = arm.EntryLanes = arm.ExitLanes = 1;
      arm.EntryRoadLaneWidth = arm.ExitRoadLaneWidth = 3.5;
    }
    Data.First = Arms.data();
    Data.Last = Data.End = Arms.data() + Arms.size();
  }
  SampleRoundabout(const SampleRoundabout&) = delete;
  SampleRoundabout& operator=(const SampleRoundabout&) = delete;

  ORV_INTEROP::ORVRoundaboutData Data{};
  std::array<ORV_INTEROP::QMXRoundaboutARMDetails, kRoads.size()> Arms{};

 private:
  const std::u16string id = u"QMX-RB-1", name = u"Example Roundabout", standard = kRoundaboutStandardGUID, empty;
  std::array<std::u16string, kRoads.size()> armIds, roads;
};

}  // namespace qmx_sample
