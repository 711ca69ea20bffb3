// The profile analyser's optional steps, on hand-made cuts: the simple
// build (joins the cuts in order, bridging a gap at the higher end for the
// underside and the lower for the top), the face plates (joins the cuts of
// one face at consecutive path points) and the resolution of crossed cuts
// (both end at the crossing; the lower branch, or the higher, goes on).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "EngineFixture.h"
#include "drv/DRV_Clearance.h"

namespace {
namespace drv_profile_analyser_steps_test {

namespace {

struct Cut {
  sPoint Start, End;
  int32_t Point = 1;
  int16_t Unit = 0, Face = 1;
};

struct Seg {
  double x1, y1, x2, y2;
  int32_t Point;
};

class ProfileAnalyserStepsTest : public testing::Test {
 protected:
  // The profile of the cuts (one key) with the steps given, and the cuts
  // as the steps left them.
  std::vector<sPoint> Run(int32_t mode, int32_t steps, const std::vector<Cut>& cuts, std::vector<Seg>* left = nullptr) {
    ProfileAnalyser analyser;
    analyser.SetUp(mode, steps);
    const int key = 0;
    for (const Cut& c : cuts) EXPECT_TRUE(analyser.AddData(&key, &c.Start, &c.End, c.Point, c.Unit, c.Face));
    sPLine line;
    EXPECT_EQ(analyser.GetProfileLine(&key, &line), 1);
    std::vector<sPoint> out;
    for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next) out.push_back({v->x, v->y, 0});
    line.Drop();
    if (left) {
      left->clear();
      if (const std::vector<ProfileSegment>* segments = analyser.Segments(&key))
        for (const ProfileSegment& s : *segments)
          left->push_back({s.Start.x, s.Start.y, s.End.x, s.End.y, s.PointNumber});
      std::sort(left->begin(), left->end(), [](const Seg& a, const Seg& b) {
        return std::tie(a.x1, a.y1, a.x2, a.y2) < std::tie(b.x1, b.y1, b.x2, b.y2);
      });
    }
    return out;
  }
  static void Expect(const std::vector<sPoint>& got, const std::vector<sPoint>& want, const char* name) {
    ASSERT_EQ(got.size(), want.size()) << name;
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_NEAR(got[i].x, want[i].x, 1e-12) << name << " " << i;
      EXPECT_NEAR(got[i].y, want[i].y, 1e-12) << name << " " << i;
    }
  }
  static void Expect(const std::vector<Seg>& got, const std::vector<Seg>& want, const char* name) {
    ASSERT_EQ(got.size(), want.size()) << name;
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_NEAR(got[i].x1, want[i].x1, 1e-12) << name << " " << i;
      EXPECT_NEAR(got[i].y1, want[i].y1, 1e-12) << name << " " << i;
      EXPECT_NEAR(got[i].x2, want[i].x2, 1e-12) << name << " " << i;
      EXPECT_NEAR(got[i].y2, want[i].y2, 1e-12) << name << " " << i;
      EXPECT_EQ(got[i].Point, want[i].Point) << name << " " << i;
    }
  }
};

constexpr int32_t kSimple = kProfileCheckPoints | kProfileSort | kProfileSimpleBuild;

TEST_F(ProfileAnalyserStepsTest, TheSimpleBuildBridgesGapsAtTheEnvelopesSide) {
  const struct {
    const char* Name;
    int32_t Mode;
    std::vector<Cut> Cuts;
    std::vector<sPoint> Profile;
  } cases[] = {
      // The underside steps down after the gap at the higher height.
      {"underside, lower after the gap", ProfileAnalyser::kMinimum,
       {{{3, 1, 0}, {5, 1, 0}}, {{0, 2, 0}, {2, 2, 0}}},
       {{0, 2, 0}, {2, 2, 0}, {3, 2, 0}, {3, 1, 0}, {5, 1, 0}}},
      // The top steps up after the gap at the lower height.
      {"top, higher after the gap", ProfileAnalyser::kMaximum,
       {{{0, 1, 0}, {2, 1, 0}}, {{3, 2, 0}, {5, 2, 0}}},
       {{0, 1, 0}, {2, 1, 0}, {3, 1, 0}, {3, 2, 0}, {5, 2, 0}}},
      // A cut starting where the one before ends is joined without a
      // repeated vertex.
      {"joined cuts", ProfileAnalyser::kMinimum,
       {{{0, 1, 0}, {2, 1, 0}}, {{2, 1, 0}, {4, 3, 0}}},
       {{0, 1, 0}, {2, 1, 0}, {4, 3, 0}}},
  };
  for (const auto& c : cases) Expect(Run(c.Mode, kSimple, c.Cuts), c.Profile, c.Name);
}

// Unit 0 face 1 cut at path points 1 and 2 gets its two plates joining the
// starts and the ends (point number 0); the cut at point 4 follows no cut
// of point 3, and a cut of another face joins nothing.
TEST_F(ProfileAnalyserStepsTest, FacePlatesJoinAFacesCutsAtConsecutivePoints) {
  std::vector<Seg> left;
  Run(ProfileAnalyser::kMinimum, kProfileAddFacePlates | kSimple,
      {{{0, 0, 0}, {1, 0, 0}, 1}, {{2, 1, 0}, {3, 1, 0}, 2}, {{6, 0, 0}, {7, 0, 0}, 4},
       {{2.5, 5, 0}, {3.5, 5, 0}, 3, 0, 2}},
      &left);
  Expect(left,
         {{0, 0, 1, 0, 1}, {0, 0, 2, 1, 0}, {1, 0, 3, 1, 0}, {2, 1, 3, 1, 2}, {2.5, 5, 3.5, 5, 3}, {6, 0, 7, 0, 4}},
         "plates");
}

// Cuts crossing at (2, 2): both end there; the underside keeps the branch
// that goes on lower, (2, 2) to (4, 0), the top the one that goes on
// higher, (2, 2) to (4, 4), each tagged with its cut's point + 1,000,000.
TEST_F(ProfileAnalyserStepsTest, CrossedCutsEndAtTheCrossingAndOneBranchGoesOn) {
  const std::vector<Cut> cuts = {{{0, 0, 0}, {4, 4, 0}, 5}, {{0, 4, 0}, {4, 0, 0}, 7}};
  std::vector<Seg> left;
  Run(ProfileAnalyser::kMinimum, kProfileResolveCrossed | kSimple, cuts, &left);
  Expect(left, {{0, 0, 2, 2, 5}, {0, 4, 2, 2, 7}, {2, 2, 4, 0, 1000007}}, "underside");
  Run(ProfileAnalyser::kMaximum, kProfileResolveCrossed | kSimple, cuts, &left);
  Expect(left, {{0, 0, 2, 2, 5}, {0, 4, 2, 2, 7}, {2, 2, 4, 4, 1000005}}, "top");
}

}  // namespace

}  // namespace drv_profile_analyser_steps_test
}  // namespace
