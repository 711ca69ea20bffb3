// The two switches of the road-design document the extension flips: the
// default label style's visibility (hidden while an animation runs, then
// restored, so the answer is what it was) and the event viewer (switched off,
// never on again).
#include <gtest/gtest.h>

#include "RoadDesignFixture.h"
#include "host/landrix/net/LANDRIX_HostAccess.h"

namespace {

using road_design_test::RoadDesignTest;

class RoadDesignSwitchesTest : public RoadDesignTest {
 protected:
  bool Labels() {
    landrix::LndcDocument* document = nullptr;
    EXPECT_EQ(kvdbOpenObject(document, root_, Kv::kForRead), Kv::eOk);
    const bool visible = document->labelsVisible();
    document->close();
    return visible;
  }
  bool Viewer() {
    landrix::LndcDocument* document = nullptr;
    EXPECT_EQ(kvdbOpenObject(document, root_, Kv::kForRead), Kv::eOk);
    const bool on = document->eventViewer();
    document->close();
    return on;
  }
};

TEST_F(RoadDesignSwitchesTest, LabelVisibilityAnswersWhatItWasAndTakesTheWantedValue) {
  struct Step {
    bool wanted;
    bool answer;  // whether the labels were visible before
    bool after;
  };
  // A new document shows its labels.
  const Step steps[] = {{false, true, false}, {false, false, false}, {true, false, true}, {true, true, true}};
  for (const Step& s : steps) {
    EXPECT_EQ(SetLandrixLabelVisibility(s.wanted), s.answer) << s.wanted;
    EXPECT_EQ(Labels(), s.after) << s.wanted;
  }
}

TEST_F(RoadDesignSwitchesTest, TheEventViewerIsSwitchedOffOnceAndNeverOn) {
  ASSERT_TRUE(Viewer());
  EXPECT_TRUE(DisableLandrixEventViewer(root_));
  EXPECT_FALSE(Viewer());
  EXPECT_FALSE(DisableLandrixEventViewer(root_)) << "already off";
  EXPECT_FALSE(Viewer());
  EXPECT_FALSE(DisableLandrixEventViewer(KvDbObjectId{})) << "no document";
}

}  // namespace
