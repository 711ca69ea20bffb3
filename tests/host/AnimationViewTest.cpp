// Animation views and cameras: the camera set-up of a view, the stored base,
// default and user views of a drawing, and the tracking, driver's-eye,
// mirror and fixed cameras set on the host's view.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "Animation3d.h"
#include "DrawingSettings.h"
#include "ExtensionFixture.h"
#include "Paths.h"
#include "SpineVehicle.h"
#include "Visibility.h"
#include "host/krx/KRX_AnimationView.h"
#include "host/krx/KRX_Views.h"

namespace {
namespace host_animation_view_test {

using namespace extension_test;

namespace {

constexpr double kPi = std::numbers::pi;

void ExpectNear(const sPoint& got, const sPoint& want, double tolerance = 1e-6) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

// The host's current view.
AnimationView HostView() {
  AnimationView view{};
  EXPECT_EQ(GetCADView(1.0, &view), 1);
  return view;
}

// A path of one unit in a metre drawing standing on a straight line of
// points 1 m apart heading east; the driver sits 1 m ahead of the unit's
// location and `eyeSide` to its left, 2 m up.
class StraightPath {
 public:
  StraightPath(int32_t points, double eyeSide, bool reversing = false) {
    path_ = static_cast<PathHeader*>(std::calloc(1, sizeof(PathHeader)));
    path_->HostData.DBUToDUFactorDistance = 1e-6;
    vehicle_ = static_cast<SpineVehicle*>(std::calloc(1, SpineVehicleBytes(1)));
    vehicle_->NumberOfSpines = 1;
    vehicle_->SteeredSpineUnit = 0;
    vehicle_->PilotOffsetX = -1;  // along the unit's angle, which runs to the rear
    vehicle_->PilotOffsetY = eyeSide;
    vehicle_->PilotOffsetZ = 2;
    vehicle_->OverallWidth = 2.5;
    path_->SpineVehicle = vehicle_;
    section_ = static_cast<PathSection*>(std::calloc(1, sizeof(PathSection)));
    section_->Direction = reversing ? 1 : 0;
    for (int32_t i = 0; i < points; ++i) {
      auto* point = static_cast<PathPoint*>(std::calloc(1, PathPointBytes(1)));
      point->Header.Size = PathPointBytes(1);
      point->Header.Parent = path_;
      point->Section = section_;
      point->DistanceFromStartofPathInDU = i;
      UnitLocationsOf(point)[0].Point = {static_cast<double>(i), 0, 0};
      UnitLocationsOf(point)[0].Angle = kPi;  // heading east
      UnitLocationsOf(point)[1].Point = {i - 5.0, 0, 0};
      if (!points_.empty()) {
        point->Header.Previous = points_.back();
        points_.back()->Header.Next = point;
      }
      points_.push_back(point);
    }
    path_->Points.Head = points_.front();
    path_->Points.Tail = points_.back();
  }
  ~StraightPath() {
    for (PathPoint* point : points_) std::free(point);
    std::free(section_);
    std::free(vehicle_);
    std::free(path_);
  }
  StraightPath(const StraightPath&) = delete;
  StraightPath& operator=(const StraightPath&) = delete;
  PathHeader* get() const { return path_; }
  PathPoint* Point(size_t i) const { return points_[i]; }

 private:
  PathHeader* path_;
  SpineVehicle* vehicle_;
  PathSection* section_;
  std::vector<PathPoint*> points_;
};

// Frees the drawing's stored views.
void DropViews(LinkedList* views) {
  for (void* view = views->Head; view;) {
    void* next = HeaderOf(view)->Next;
    CopyTosChar("test", __LINE__, &static_cast<AnimationView*>(view)->Name, nullptr);
    ReleaseMemory(view, "test", __LINE__);
    view = next;
  }
  *views = LinkedList{};
}

// The body height service answers a height the driver's eye never equals.
int32_t FakeBodyHeight(PathHeader*, int32_t, double* maxHeight, double* minHeight) {
  if (maxHeight) *maxHeight = 3.5;
  if (minHeight) *minHeight = 0;
  return 1;
}

class AnimationViewTest : public ExtensionTest {
 protected:
  void SetUp() override {
    ExtensionTest::SetUp();
    settings_ = CurrentDrawingSettingsPtr();
    ASSERT_NE(settings_, nullptr);
    saved_ = {settings_->AnimationPerspectiveMode, settings_->AnimationViewAngle,
              settings_->AnimationSetViewOnlyWhenNotDefined, settings_->AnimationImageStyle};
    DropViews(&settings_->AnimationViews);
    settings_->AnimationPerspectiveMode = 0;
    settings_->AnimationImageStyle = 0;
  }
  void TearDown() override {
    DropViews(&settings_->AnimationViews);
    settings_->AnimationPerspectiveMode = saved_[0];
    settings_->AnimationViewAngle = saved_[1];
    settings_->AnimationSetViewOnlyWhenNotDefined = saved_[2];
    settings_->AnimationImageStyle = saved_[3];
    ExtensionTest::TearDown();
  }
  // A stored view of the id, looking along the direction from a target at
  // the origin with the height.
  AnimationView* StoreView(int32_t id, sPoint direction = {0, 0, 1}, double height = 100) {
    auto* view = static_cast<AnimationView*>(AllocateMemory(kStructIdAnimationView, sizeof(AnimationView), "test", 1));
    view->ID = id;
    view->ViewDir = direction;
    view->Camera = direction;
    view->ViewHeight = height;
    view->ViewWidth = height;
    view->LensLength = 50;
    LinkedList* list = &settings_->AnimationViews;
    view->Header.Previous = list->Tail;
    if (list->Tail)
      HeaderOf(list->Tail)->Next = view;
    else
      list->Head = view;
    list->Tail = view;
    view->Header.Owner = list;
    return view;
  }
  // A plan view of the host, distinct from anything the tests set.
  static void SetPlanView() {
    AnimationView plan{};
    plan.ViewDir = {0, 0, 1};
    plan.ViewHeight = plan.ViewWidth = 77;
    plan.LensLength = 50;
    ASSERT_EQ(ChangeCADView(&plan), 1);
  }

  DrawingSettings* settings_ = nullptr;
  std::vector<int32_t> saved_;
  SlotDouble bodyHeight_{887, FakeBodyHeight};
};

TEST_F(AnimationViewTest, ACameraSetsUpTheViewByTheLensRule) {
  for (int perspective : {0, 1}) {
    SCOPED_TRACE(perspective);
    settings_->AnimationPerspectiveMode = perspective;
    AnimationView view{};
    view.ViewTwist = 1;
    ASSERT_TRUE(SetUpCameraView(&view, {0, -10, 0}, {0, 0, 0}, 35, settings_));
    ExpectNear(view.ViewDir, {0, -10, 0});
    EXPECT_NEAR(view.ViewHeight, 10, 1e-9);
    EXPECT_NEAR(view.ViewWidth, 7.428571, 1e-6);
    ExpectNear(view.UpVector, {0, 0, 1});
    ExpectNear(view.ViewCentre, {-5, -3.714286, 0});
    EXPECT_EQ(view.ViewTwist, 0);
    EXPECT_EQ(view.Flags, 4 + 8 + perspective);
  }
  AnimationView above{};
  ASSERT_TRUE(SetUpCameraView(&above, {3, 4, 50}, {3, 4, 0}, 35, settings_));
  ExpectNear(above.UpVector, {0, 1, 0});
}

TEST_F(AnimationViewTest, ACameraThatCannotMakeAViewIsRefused) {
  const struct {
    const char* Name;
    sPoint Camera;
    double Lens;
  } cases[] = {
      {"lens 0", {0, -10, 0}, 0},
      {"negative lens", {0, -10, 0}, -35},
      {"lens not a number", {0, -10, 0}, std::nan("")},
      {"camera at the target", {0, 0, 0}, 35},
      {"camera not finite", {INFINITY, 0, 0}, 35},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    AnimationView view{};
    view.LensLength = 12;
    EXPECT_FALSE(SetUpCameraView(&view, c.Camera, {0, 0, 0}, c.Lens, settings_));
    EXPECT_EQ(view.LensLength, 12);
  }
}

TEST_F(AnimationViewTest, ViewsMatchOnlyWhenEveryValueAgrees) {
  AnimationView a{};
  a.ViewDir = {1, 2, 3};
  a.LastViewValue = 4;
  AnimationView b = a;
  AnimationView c = a;
  c.LastViewValue = 5;
  EXPECT_TRUE(ViewsMatch(nullptr, nullptr));
  EXPECT_FALSE(ViewsMatch(&a, nullptr));
  EXPECT_FALSE(ViewsMatch(nullptr, &a));
  EXPECT_TRUE(ViewsMatch(&a, &b));
  EXPECT_FALSE(ViewsMatch(&a, &c));
}

TEST_F(AnimationViewTest, TheDefaultViewLooksDownAtTheSetElevation) {
  settings_->AnimationViewAngle = 30;
  StoreView(-1, {0, 0, 1}, 100);
  ASSERT_EQ(CalculateDefaultViewValues(2.5), 1);
  const AnimationView* standard = FindAnimationView(settings_, -2);
  ASSERT_NE(standard, nullptr);
  ExpectNear(standard->ViewDir, {0, -86.60254, 50}, 1e-5);
  EXPECT_EQ(standard->LensLength, 18);
  EXPECT_EQ(standard->Target.z, 2.5);
}

TEST_F(AnimationViewTest, TheBaseViewIsSavedFromTheHostAndRestored) {
  // Without a base view nothing is restored.
  SetPlanView();
  EXPECT_EQ(RestoreBaseView(), 1);
  EXPECT_EQ(HostView().ViewHeight, 77);

  ASSERT_EQ(SaveBaseAndCalculateDefaultViewValues(), 1);
  ASSERT_NE(FindAnimationView(settings_, -1), nullptr);
  ASSERT_NE(FindAnimationView(settings_, -2), nullptr);
  EXPECT_EQ(FindAnimationView(settings_, -1)->ViewHeight, 77);
  StraightPath path(3, 0.5);
  AnimationCamera camera{};
  camera.CameraMode = kCameraFixed;
  camera.TargetKind = 8;
  camera.CameraLocation = {0, -10, 2};
  camera.LensLength = 35;
  ASSERT_EQ(SetCameraView(path.get(), path.Point(0), 0, 0, &camera), 1);
  EXPECT_NE(HostView().ViewHeight, 77);
  EXPECT_EQ(RestoreBaseView(), 1);
  EXPECT_EQ(HostView().ViewHeight, 77);
}

TEST_F(AnimationViewTest, ANewViewTakesTheNextId) {
  AnimationView* first = NewAnimationView(u"First");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->ID, 1);
  DropViews(&settings_->AnimationViews);
  for (int32_t id : {-1, -2, 1, 4}) StoreView(id);
  AnimationView* next = NewAnimationView(u"Frame");
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->ID, 5);
  EXPECT_EQ(std::u16string(sCharPtr(next->Name)), u"Frame");
}

TEST_F(AnimationViewTest, WithoutAViewTheSwitchChoosesTheDefaultOrTheBaseView) {
  StoreView(-1, {0, -1, 1}, 40);
  StoreView(-2, {0, -1, 0.5}, 60);
  const struct {
    int32_t OnlyWhenNotDefined;
    double Height;
  } cases[] = {{0, 60}, {1, 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.OnlyWhenNotDefined);
    SetPlanView();
    settings_->AnimationSetViewOnlyWhenNotDefined = c.OnlyWhenNotDefined;
    EXPECT_EQ(SetAnimationView(nullptr), 1);
    EXPECT_NEAR(HostView().ViewHeight, c.Height, 1e-9);
  }
}

TEST_F(AnimationViewTest, CameraModeNoneSetsNoView) {
  SetPlanView();
  StraightPath path(3, 0.5);
  AnimationCamera camera{};
  camera.CameraMode = kCameraNone;
  camera.LensLength = 35;
  EXPECT_EQ(SetCameraView(path.get(), path.Point(0), 0, 0, &camera), 0);
  EXPECT_EQ(SetCameraView(path.get(), path.Point(0), 0, 0, nullptr), 0);
  EXPECT_EQ(HostView().ViewHeight, 77);
}

TEST_F(AnimationViewTest, TheTrackingCameraFollowsBehindTheVehicle) {
  StraightPath path(3, 0.5);
  AnimationCamera camera{};
  camera.CameraMode = kCameraTracking;
  camera.TargetKind = 1;
  camera.VehicleTargetPoint = 2;  // the middle of the unit
  camera.DistanceBehind = 20;
  camera.Height = 5;
  camera.LensLength = 35;
  ASSERT_EQ(SetCameraView(path.get(), path.Point(1), 0, 0, &camera), 1);
  const AnimationView view = HostView();
  ExpectNear(view.ViewDir, {-20, 0, 5});
  EXPECT_NEAR(view.ViewHeight, std::sqrt(425.0), 1e-6);
  EXPECT_EQ(view.LensLength, 35);
  ExpectNear(camera.TargetPoint, {-1.5, 0, 0});
  ExpectNear(camera.CameraLocation, {-21.5, 0, 5});
}

TEST_F(AnimationViewTest, DerivedOffsetsKeepTheStoredSide) {
  StraightPath path(3, 0.5);
  for (double storedSide : {-1.0, 1.0}) {
    SCOPED_TRACE(storedSide);
    AnimationCamera camera{};
    camera.CameraMode = kCameraTracking;
    camera.VehicleTargetPoint = 3;  // the rear location, (-4, 0, 0) at the second point
    camera.CameraLocation = {-10, -8, 0};
    camera.SideOffset = storedSide;
    camera.DeriveOffsets = 1;
    camera.LensLength = 35;
    ASSERT_EQ(SetCameraView(path.get(), path.Point(1), 0, 0, &camera), 1);
    EXPECT_EQ(camera.DeriveOffsets, 0);
    EXPECT_NEAR(camera.DistanceBehind, 6, 1e-9);
    EXPECT_NEAR(camera.SideOffset, 8 * storedSide, 1e-9);
    // The camera lies on the stored side, at the derived offsets.
    ExpectNear(camera.CameraLocation, {-10, storedSide < 0 ? -8.0 : 8.0, 0});
  }
}

TEST_F(AnimationViewTest, TheDriversEyeLooksAheadOrTurned) {
  StraightPath path(3, 0.5);
  const struct {
    const char* Name;
    int32_t TargetKind;
    double Turn;
  } cases[] = {{"straight ahead", 2, 0}, {"left", 9, kPi / 4}, {"right", 10, -kPi / 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_EQ(SetDriversEyeView(path.get(), path.Point(0), c.TargetKind, 20), 1);
    const AnimationView view = HostView();
    EXPECT_EQ(view.LensLength, 50);
    // The eye is at (1, 0.5, 2); the target 20 m away at eye height.
    ExpectNear(view.ViewDir, {-20 * std::cos(c.Turn), -20 * std::sin(c.Turn), 0});
  }
  EXPECT_EQ(path.get()->AnimationFlags & kAnimationLookRight, kAnimationLookRight);
}

TEST_F(AnimationViewTest, LookingAlongThePathRunsOnPastItsEnd) {
  StraightPath path(5, 0);
  AnimationCamera camera{};
  camera.CameraMode = kCameraDriversEye;
  camera.TargetKind = 3;
  camera.LookAheadDistance = 2;
  ASSERT_EQ(SetCameraView(path.get(), path.Point(0), 0, 0, &camera), 1);
  EXPECT_EQ(path.get()->AnimationFlags & kAnimationLookAlongPath, kAnimationLookAlongPath);
  // The eye at (1, 0, 2) looks at the lead unit's location 2 m on.
  ExpectNear(HostView().ViewDir, {-1, 0, 0});
  camera.LookAheadDistance = 10;
  ASSERT_EQ(SetCameraView(path.get(), path.Point(0), 0, 0, &camera), 1);
  ExpectNear(HostView().ViewDir, {-9, 0, 0});
}

TEST_F(AnimationViewTest, ReversingWithTheMirrorOptionLooksThroughAMirror) {
  StraightPath path(3, 0.5, true);
  AnimationCamera camera{};
  camera.CameraMode = kCameraDriversEye;
  camera.TargetKind = 2;
  camera.Options = kCameraMirrorViewWhenReversing;
  ASSERT_EQ(SetCameraView(path.get(), path.Point(0), 0, 0, &camera), 1);
  const AnimationView view = HostView();
  EXPECT_EQ(view.LensLength, 28);
  EXPECT_NEAR(view.ViewHeight, 12.5, 1e-9);
  // Reversed: the direction points from the mirror to what it shows, back
  // along the vehicle (west), turned towards it by 0.2.
  EXPECT_NEAR(std::hypot(view.ViewDir.x, view.ViewDir.y), 10, 1e-9);
  EXPECT_LT(view.ViewDir.x, -9.5);
  EXPECT_NEAR(std::fabs(std::atan2(view.ViewDir.y, -view.ViewDir.x)), 0.2, 1e-9);
  EXPECT_NE(path.get()->AnimationFlags & kAnimationMirrorInUse, 0);

  AnimationView mirror{};
  ASSERT_TRUE(SetUpCameraView(&mirror, {0, 0, 0}, {10, 0, 0}, 28, settings_));
  EXPECT_NEAR(mirror.ViewHeight, 12.5, 1e-9);
  EXPECT_NEAR(mirror.ViewWidth, 9.285714, 1e-6);
}

// Which mirror a straight reverse looks through: with no turn the right
// one, unless the passenger flag is set, which it is when the driver sits
// on the left (eye offset not negative) and the passenger's mirror is the
// default, or neither. The mirror stands beside the driver's eye, 1 m ahead
// of the unit's location, half of (2.5 + 0.5) out to its side, 2 m up, and
// looks back west turned 0.2 towards the vehicle at a point 10 m away; the
// view's direction is reversed, from the mirror towards that point.
TEST_F(AnimationViewTest, AStraightReverseLooksThroughTheMirrorOnTheDriversOtherSide) {
  const struct {
    const char* Name;
    double EyeSide;
    int32_t Options;
    double Side;  // +1 the left mirror, -1 the right
  } cases[] = {
      {"driver on the left, driver's mirror", 0.5, 0, -1},
      {"driver on the left, passenger's mirror", 0.5, kCameraDefaultMirrorIsPassengerMirror, 1},
      {"driver on the right, driver's mirror", -0.5, 0, 1},
      {"driver on the right, passenger's mirror", -0.5, kCameraDefaultMirrorIsPassengerMirror, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    StraightPath path(3, c.EyeSide, true);
    AnimationCamera camera{};
    camera.CameraMode = kCameraDriversEye;
    camera.TargetKind = 2;
    camera.Options = kCameraMirrorViewWhenReversing | c.Options;
    ASSERT_EQ(SetCameraView(path.get(), path.Point(0), 0, 0, &camera), 1);
    const AnimationView view = HostView();
    // What the mirror shows: 10 m from it along the reversed direction.
    ExpectNear(view.Target, {1 - 10 * std::cos(0.2), (1.5 - 10 * std::sin(0.2)) * c.Side, 2});
    ExpectNear(view.ViewDir, {-10 * std::cos(0.2), -10 * std::sin(0.2) * c.Side, 0});
  }
}

TEST_F(AnimationViewTest, AFixedCameraLooksAtTheVehicleOrItsStoredTarget) {
  StraightPath path(3, 0.5);
  AnimationCamera camera{};
  camera.CameraMode = kCameraFixed;
  camera.TargetKind = 1;
  camera.VehicleTargetPoint = 3;
  camera.CameraLocation = {-4, -10, 0};
  camera.LensLength = 35;
  ASSERT_EQ(SetCameraView(path.get(), path.Point(1), 0, 0, &camera), 1);
  ExpectNear(HostView().ViewDir, {0, -10, 0});
  for (int32_t noTarget : {4, 5}) {
    camera.TargetKind = noTarget;
    EXPECT_EQ(SetCameraView(path.get(), path.Point(1), 0, 0, &camera), 0);
  }
}

// A sight line in a millimetre drawing (a factor of 0.001 drawing units per
// stored micrometre) on ground at 50 under the eye and 20 under the target:
// the eye 1.05 m up stands at 50 + 1,050 and the target 0.6 m up at 20 + 600.
TEST_F(AnimationViewTest, ASightLineCameraStandsItsHeightsOnTheGroundInDrawingUnits) {
  CorvaldCadEntity owner{};
  owner.HostData.DBUToDUFactorDistance = 1e-3;
  struct Case {
    CorvaldCadEntity* owner;
    double lengthUnit;
  };
  const Case cases[] = {{&owner, 0}, {nullptr, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.owner ? "owner" : "length unit");
    SetPlanView();
    CorvaldVisibility sight{};
    sight.OwnerObject = c.owner;
    sight.LengthUnit = c.lengthUnit;
    sight.Subject.Point = {1000, 2000, 50};
    sight.Subject.Height = 1050000;
    sight.Object.Point = {31000, 2000, 20};
    sight.Object.Height = 600000;
    ASSERT_EQ(_impSetCameraViewForVisibility(&sight, settings_), 1);
    const AnimationView view = HostView();
    ExpectNear(view.Camera, {1000, 2000, 1100});
    // From the target (31000, 2000, 620) towards the eye.
    ExpectNear(view.ViewDir, {-30000, 0, 480});
    EXPECT_EQ(view.LensLength, 50);
  }
}

}  // namespace

}  // namespace host_animation_view_test
}  // namespace
