// The host's view through the extension's view services: the view commands,
// the view that follows a vehicle, reading and setting views with their
// visual styles, temporary graphics and the drawing's extents.
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "DoFuncData.h"
#include "ExtensionFixture.h"
#include "Paths.h"
#include "VehicleSelection.h"
#include "host/krx/KRX_TempGraphics.h"
#include "host/krx/KRX_Views.h"
#include "kovex/host.h"
#include "kovex/kved.h"

using namespace extension_test;

namespace {

// Drives the extension's view functions and its temporary drawing through the host, then checks
// the outcome in host variables, the active viewport record and the list of temporary vectors.
// Most view tests adjust the global settings, hand Zoom a mode, a value and sometimes a hand-built
// path, and compare VIEWTWIST, VIEWCTR and VIEWSIZE with values worked out from the vehicle's
// heading. Others read, set, save and restore whole views together with their visual style.
// Settings and the working drawing are shared with the code under test, so the view fixture saves
// the system settings before a test and puts them back afterwards.
constexpr double kPi = std::numbers::pi;

// The vertex is allocated for the polyline by the extension's own function, so a caller ends with
// sPLine::Drop once the polyline has been drawn.
void AddVertex(sPLine* line, const sPoint& p) {
  sPLineVertex* v = NewsPLineVertex(line, "test", __LINE__);
  v->x = p.x;
  v->y = p.y;
  v->z = p.z;
}

// A variable of another type yields NaN, which fails every later EXPECT_NEAR and EXPECT_EQ instead
// of passing as a plausible number.
double Real(const char16_t* name) {
  KvEdValue value;
  EXPECT_EQ(kvedGetVar(name, value), kKvNormal) << "variable";
  const double* real = std::get_if<double>(&value);
  return real ? *real : std::nan("");
}

// On a wrong type only x is NaN, so a caller has to compare x as well as y to notice it.
KvGePoint3d Point(const char16_t* name) {
  KvEdValue value;
  EXPECT_EQ(kvedGetVar(name, value), kKvNormal);
  const KvGePoint3d* point = std::get_if<KvGePoint3d>(&value);
  return point ? *point : KvGePoint3d{std::nan(""), 0, 0};
}

// The value is a sum of bits; the tests below rely on 1 for perspective, 4 for back clipping and
// 16 for a front plane away from the eye.
int16_t ViewMode() {
  KvEdValue value;
  EXPECT_EQ(kvedGetVar(u"VIEWMODE", value), kKvNormal);
  return std::get<int16_t>(value);
}

// The difference of two angles brought into (-pi, pi].
double AngleDifference(double a, double b) {
  // fmod keeps the sign of its first operand and stays within one full turn, so a single
  // correction by 2 pi is enough afterwards. A difference of 3 pi/2, for example, becomes -pi/2.
  double d = std::fmod(a - b, 2 * kPi);
  if (d > kPi) d -= 2 * kPi;
  // Exactly -pi is moved to pi, so that half a turn has one representation only.
  if (d <= -kPi) d += 2 * kPi;
  return d;
}

// Stands in for the undo mark function and logs its argument in Calls(), so a test can check both
// how often it was called and with which code.
int32_t CountMarks(int32_t code) {
  Calls().push_back("Mark " + std::to_string(code));
  return 1;
}

// A path record standing at one position: its lead unit's angle runs from
// front to rear, so a unit angle of pi heads east. Only what the view reads
// is filled.
class PositionedPath {
 public:
  PositionedPath(double unitAngle, sPoint front, sPoint rear, bool reversing) {
    // calloc leaves every field that is not set here at zero or null, which matters because the
    // view code receives the record as if it were a complete path.
    path_ = static_cast<PathHeader*>(std::calloc(1, sizeof(PathHeader)));
    // The point record has a variable size: the data of its units is reached through
    // UnitLocationsOf, so the buffer is sized with PathPointBytes for one unit rather than with
    // sizeof.
    point_.assign(PathPointBytes(1), std::byte{0});
    auto* point = reinterpret_cast<PathPoint*>(point_.data());
    point->Header.Size = PathPointBytes(1);
    // Location 0 is the front point and 1 the rear point; the pan starts from the first when
    // driving forwards and from the second when reversing.
    point->Location[0] = front;
    point->Location[1] = rear;
    UnitLocationsOf(point)[0].Angle = unitAngle;
    section_ = static_cast<PathSection*>(std::calloc(1, sizeof(PathSection)));
    section_->Direction = reversing ? 1 : 0;
    // Head and Tail name the same record, so the only point and the only section are first and
    // last at once.
    path_->Points.Head = path_->Points.Tail = point;
    path_->Sections.Head = path_->Sections.Tail = section_;
  }
  // The point lives in the buffer of point_, which releases it; only the two calloc blocks are
  // freed by hand.
  ~PositionedPath() {
    std::free(section_);
    std::free(path_);
  }
  // The pointer is valid only as long as this object lives, and ownership stays here.
  PathHeader* get() const { return path_; }

 private:
  PathHeader* path_;
  PathSection* section_;
  std::vector<std::byte> point_;
};

// Gives each view test a known set of follow settings and helpers for the active viewport record
// and the visual styles of the working drawing.
class ViewsTest : public ExtensionTest {
 protected:
  void SetUp() override {
    ExtensionTest::SetUp();
    // The whole structure is copied, so a test may change any system setting without restoring it
    // itself.
    saved_ = Settings->ActiveSystemSettings;
    // The starting point is the plain case: the view follows the heading alone, the pan looks no
    // distance ahead, and neither a turn nor a pan triggers the other. Tests switch on just what
    // they examine.
    Settings->ActiveSystemSettings.ViewAutoRotateBearing = 1;
    Settings->ActiveSystemSettings.ViewAutoPanDistance = 0;
    Settings->ActiveSystemSettings.ViewAutoPanFollowingAutoRotate = 0;
    Settings->ActiveSystemSettings.ViewAutoRotateFollowingAutoPan = 0;
  }
  void TearDown() override {
    EndUndoBlock();
    Settings->ActiveSystemSettings = saved_;
    ExtensionTest::TearDown();
  }
  // Runs `change` on the working drawing's active viewport record.
  template <typename Change>
  void ChangeActiveViewport(Change change) {
    KvDbViewportTable* table = nullptr;
    // A failing ASSERT in here leaves only this helper; the calling test carries on.
    ASSERT_EQ(kvdbWorkingDatabase()->getViewportTable(table, Kv::kForRead), Kv::eOk);
    KvDbSymbolTableRecord* record = nullptr;
    ASSERT_EQ(table->getAt(u"*Active", record, Kv::kForWrite), Kv::eOk);
    table->close();
    // The reference is good only during the call, since the record is closed right after it.
    // Callers that want values copy them into their own variables.
    change(*KvDbViewportTableRecord::cast(record));
    record->close();
  }
  // The id of the drawing's first visual style of the type.
  static KvDbObjectId StyleOfType(int32_t type) {
    KvDbDictionary* dictionary = nullptr;
    EXPECT_EQ(kvdbOpenObject(dictionary, kvdbWorkingDatabase()->visualStyleDictionaryId(), Kv::kForRead), Kv::eOk);
    KvDbObjectId found;
    // The loop runs on after a match, and the isNull test keeps the first one. Each style that was
    // opened is closed again, and a null id comes back when the drawing has no style of the type.
    for (const auto& entry : dictionary->entries()) {
      KvDbVisualStyle* style = nullptr;
      if (kvdbOpenObject(style, entry.second, Kv::kForRead) != Kv::eOk) continue;
      if (style->type() == type && found.isNull()) found = entry.second;
      style->close();
    }
    dictionary->close();
    return found;
  }
  // Follows the viewport's style id to the style object and gives its type, or -1 when that object
  // cannot be opened, which equals none of the types the tests expect.
  static int32_t ActiveStyleType() {
    KvDbViewportTable* table = nullptr;
    kvdbWorkingDatabase()->getViewportTable(table, Kv::kForRead);
    KvDbSymbolTableRecord* record = nullptr;
    table->getAt(u"*Active", record, Kv::kForRead);
    table->close();
    const KvDbObjectId id = KvDbViewportTableRecord::cast(record)->visualStyle();
    record->close();
    KvDbVisualStyle* style = nullptr;
    if (kvdbOpenObject(style, id, Kv::kForRead) != Kv::eOk) return -1;
    const int32_t type = style->type();
    style->close();
    return type;
  }

  SystemSettings saved_;
};

TEST_F(ViewsTest, ViewCommandsComeBackToTheViewTheyStartedFrom) {
  OpenExampleDrawing("road.dxf");
  // The drawing brings its own view, so the expected values are relative to what is read here and
  // not to fixed numbers.
  const double size = Real(u"VIEWSIZE"), twist = Real(u"VIEWTWIST");
  const KvGePoint3d centre = Point(u"VIEWCTR");
  for (const char16_t* command : {u"ViewZoomIn", u"ViewZoomIn"}) ASSERT_TRUE(kovex::RunCommand(command));
  // Each zoom in halves the view height, so two of them leave a quarter: a height of 100 becomes
  // 50 and then 25.
  EXPECT_NEAR(Real(u"VIEWSIZE"), size / 4, 1e-9 * size);
  for (const char16_t* command : {u"ViewZoomOut", u"ViewZoomOut"}) ASSERT_TRUE(kovex::RunCommand(command));
  EXPECT_NEAR(Real(u"VIEWSIZE"), size, 1e-9 * size);
  // Eight steps of pi/4 make one full turn, so the twist must end where it began. The comparison
  // goes through AngleDifference because the stored angle may differ by 2 pi.
  for (int i = 0; i < 8; ++i) {
    ASSERT_TRUE(kovex::RunCommand(u"ViewRotateLeft"));
    if (i == 0) {
      EXPECT_NEAR(AngleDifference(Real(u"VIEWTWIST"), twist + kPi / 4), 0, 1e-9);
    }
    // The picture turns about the middle of the screen.
    EXPECT_NEAR(Point(u"VIEWCTR").x, centre.x, 1e-6 * size);
    EXPECT_NEAR(Point(u"VIEWCTR").y, centre.y, 1e-6 * size);
  }
  EXPECT_NEAR(AngleDifference(Real(u"VIEWTWIST"), twist), 0, 1e-9);
  ASSERT_TRUE(kovex::RunCommand(u"ViewRotateRight"));
  // Resetting goes to a twist of exactly zero, not back to the twist the drawing was opened with.
  ASSERT_TRUE(kovex::RunCommand(u"ViewResetRotation"));
  EXPECT_EQ(Real(u"VIEWTWIST"), 0.0);
}

TEST_F(ViewsTest, EveryModeSetsOneUndoMark) {
  // The double takes the place of the undo mark function, so the marks land in Calls().
  SlotDouble mark(slot::MarkSubCommandForUndo, CountMarks);
  // All five modes get the same value and no path; the log must then hold exactly one entry with
  // code 0 for each call.
  for (int32_t mode : {1, 2, 3, 4, 5}) EXPECT_EQ(Zoom(mode, 1.0, nullptr), 1);
  EXPECT_EQ(Calls(), (std::vector<std::string>(5, "Mark 0")));
}

TEST_F(ViewsTest, TheViewTurnsSoThatTheVehiclePointsUpTheScreen) {
  // The heading is the unit angle plus pi, because the unit angle points from front to rear, and
  // reversing adds another pi. The twist is pi/2 minus the heading: for the north-west case -pi/4
  // + pi = 3 pi/4, which gives a twist of -pi/4.
  const struct {
    const char* Name;
    double UnitAngle;
    bool Reversing;
    double Heading;  // h
  } cases[] = {
      {"heading east", kPi, false, 0.0},
      {"heading north-west", -kPi / 4, false, 3 * kPi / 4},
      {"reversing while facing east", kPi, true, kPi},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    PositionedPath path(c.UnitAngle, {10, 20, 0}, {2, 20, 0}, c.Reversing);
    // Mode 1 with the value 0 and a path takes its angle from the vehicle; without a path the
    // value itself is the angle.
    EXPECT_EQ(Zoom(1, 0.0, path.get()), 1);
    EXPECT_NEAR(AngleDifference(Real(u"VIEWTWIST"), kPi / 2 - c.Heading), 0, 1e-9);
  }
}

// The bearing the view follows: the heading and the steering offset (2),
// the heading alone (1), or none (any other value), half a turn back while
// reversing.
TEST_F(ViewsTest, TheBearingSettingChoosesWhatTheViewFollows) {
  const struct {
    const char* Name;
    int32_t Bearing;
    bool Reversing;
    double Heading;  // h
  } cases[] = {
      {"heading and steering", 2, false, 0.25},
      {"heading and steering, reversing", 2, true, 0.25 + kPi},
      {"heading only", 1, false, 0.0},
      {"none", 0, false, 0.0},
      {"none, reversing", 0, true, kPi},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Settings->ActiveSystemSettings.ViewAutoRotateBearing = c.Bearing;
    PositionedPath path(kPi, {10, 20, 0}, {2, 20, 0}, c.Reversing);
    // The steering angle is set in every case, so the rows with setting 1 or 0 also show that it
    // is left out there. With setting 2 in reverse the heading is 0.25 + pi and the twist pi/2 -
    // 0.25 - pi.
    static_cast<PathPoint*>(path.get()->Points.Tail)->PhysicalSteeringAngle = 0.25;
    EXPECT_EQ(Zoom(1, 0.0, path.get()), 1);
    EXPECT_NEAR(AngleDifference(Real(u"VIEWTWIST"), kPi / 2 - c.Heading), 0, 1e-9);
  }
}

TEST_F(ViewsTest, ThePanLooksAheadOfTheVehicleByTheShareOfHalfTheView) {
  // At this setting the pan goes a quarter of half the view height ahead: size/2 x 1/4 = size/8,
  // so a view 40 high moves its centre 5 units beyond the vehicle's point.
  Settings->ActiveSystemSettings.ViewAutoPanDistance = 25000;
  const double size = Real(u"VIEWSIZE");
  const struct {
    const char* Name;
    bool Reversing;
    KvGePoint3d Centre;
  } cases[] = {
      // Forwards from the front point eastwards; reversing from the rear
      // point westwards.
      {"forwards", false, {10 + size / 8, 20, 0}},
      {"reversing", true, {2 - size / 8, 20, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    PositionedPath path(kPi, {10, 20, 0}, {2, 20, 0}, c.Reversing);
    EXPECT_EQ(Zoom(2, 0.0, path.get()), 1);
    EXPECT_NEAR(Point(u"VIEWCTR").x, c.Centre.x, 1e-9 * size);
    EXPECT_NEAR(Point(u"VIEWCTR").y, c.Centre.y, 1e-9 * size);
    // Panning moves the centre only; the height must come through unchanged.
    EXPECT_NEAR(Real(u"VIEWSIZE"), size, 1e-9 * size);
  }
}

// The follow switches: a turn to the vehicle (mode 1, value 0) pans on to
// the look-ahead point when the pan follows the turn, and a pan to the
// vehicle (mode 2) turns it up the screen when the turn follows the pan.
// The vehicle heads west (h = pi): the twist is pi/2 - pi = -pi/2 and the
// look-ahead point lies a quarter of half the view west of its front point.
TEST_F(ViewsTest, EachFollowSwitchAddsThePanOrTheTurnToTheOther) {
  Settings->ActiveSystemSettings.ViewAutoPanDistance = 25000;
  const double size = Real(u"VIEWSIZE");
  constexpr double kStartTwist = 0.3;
  // Where a case expects one action alone, the opposite switch is on. This shows that each switch
  // acts only on its own mode: a turn ignores TurnFollowsPan and a pan ignores PanFollowsTurn.
  const struct {
    const char* Name;
    int32_t Mode;
    int32_t PanFollowsTurn, TurnFollowsPan;
    bool Turned, Panned;
  } cases[] = {
      {"turn, pan following", 1, 1, 0, true, true},
      {"turn alone", 1, 0, 1, true, false},
      {"pan, turn following", 2, 0, 1, true, true},
      {"pan alone", 2, 1, 0, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The case before may have left another twist, so mode 5 and a turn by the start angle bring
    // it back to 0.3 each time.
    ASSERT_EQ(Zoom(5, 0.0, nullptr), 1);
    ASSERT_EQ(Zoom(1, kStartTwist, nullptr), 1);
    // Read after the preparation, because an earlier case may have panned the view; a turn without
    // a pan must keep this centre.
    const KvGePoint3d before = Point(u"VIEWCTR");
    Settings->ActiveSystemSettings.ViewAutoPanFollowingAutoRotate = c.PanFollowsTurn;
    Settings->ActiveSystemSettings.ViewAutoRotateFollowingAutoPan = c.TurnFollowsPan;
    // A unit angle of 0 puts the rear east of the front, hence the rear at x = 18 and the front at
    // x = 10.
    PositionedPath path(0.0, {10, 20, 0}, {18, 20, 0}, false);
    EXPECT_EQ(Zoom(c.Mode, 0.0, path.get()), 1);
    EXPECT_NEAR(AngleDifference(Real(u"VIEWTWIST"), c.Turned ? -kPi / 2 : kStartTwist), 0, 1e-9);
    const KvGePoint3d centre = c.Panned ? KvGePoint3d{10 - size / 8, 20, 0} : before;
    EXPECT_NEAR(Point(u"VIEWCTR").x, centre.x, 1e-9 * size);
    EXPECT_NEAR(Point(u"VIEWCTR").y, centre.y, 1e-9 * size);
    EXPECT_NEAR(Real(u"VIEWSIZE"), size, 1e-9 * size);
  }
}

TEST_F(ViewsTest, NoPositionAndNoNumbersLeaveTheViewWhereItIs) {
  // Value initialisation leaves the list of points empty, so there is no position to follow.
  PathHeader empty{};
  PositionedPath lost(std::nan(""), {0, 0, 0}, {0, 0, 0}, false);
  // With a distance set, a pan that went through would visibly shift the centre.
  Settings->ActiveSystemSettings.ViewAutoPanDistance = 25000;
  const KvGePoint3d centre = Point(u"VIEWCTR");
  const double size = Real(u"VIEWSIZE");
  const struct {
    const char* Name;
    int32_t Mode;
    double Value;
    PathHeader* Path;
  } cases[] = {
      {"pan with a path without points", 2, 0.0, &empty},
      {"turn with a path without points", 1, 0.0, &empty},
      {"pan with a heading that is no number", 2, 0.0, lost.get()},
      {"zoom by no number", 3, std::nan(""), nullptr},
      {"turn by an infinite angle", 1, INFINITY, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The call answers 1 even when it has nothing usable to work with, so a caller cannot tell
    // from the result that the view stayed put.
    EXPECT_EQ(Zoom(c.Mode, c.Value, c.Path), 1);
    const KvGePoint3d now = Point(u"VIEWCTR");
    EXPECT_NEAR(now.x, centre.x, 1e-9 * size);
    EXPECT_NEAR(now.y, centre.y, 1e-9 * size);
    EXPECT_DOUBLE_EQ(Real(u"VIEWSIZE"), size);
    // The twist has to stay a finite number here; it is not compared with its earlier value.
    EXPECT_TRUE(std::isfinite(Real(u"VIEWTWIST")));
  }
}

TEST_F(ViewsTest, PerspectiveClippingAndLensSurviveEveryMode) {
  ChangeActiveViewport([](KvDbViewportTableRecord& viewport) {
    viewport.setPerspectiveEnabled(true);
    viewport.setBackClipEnabled(true);
    viewport.setFrontClipAtEye(false);
    viewport.setFrontClipDistance(3.5);
    viewport.setBackClipDistance(-7.25);
    viewport.setLensLength(35);
  });
  const int16_t mode = ViewMode();
  // Perspective gives 1, back clipping 4 and the front plane away from the eye 16, 21 together.
  // The front distance is set although front clipping itself is not enabled, and it must survive
  // too.
  ASSERT_EQ(mode, 1 | 4 | 16);
  PositionedPath path(kPi / 3, {1, 1, 0}, {0, 0, 0}, false);
  for (int32_t zoomMode : {1, 2, 3, 5}) {
    SCOPED_TRACE(zoomMode);
    // Only the zoom gets a value and only the pan gets a path; mode 1 therefore turns by zero and
    // still has to write back the full view.
    EXPECT_EQ(Zoom(zoomMode, zoomMode == 3 ? 0.5 : 0.0, zoomMode == 2 ? path.get() : nullptr), 1);
    EXPECT_EQ(ViewMode(), mode);
    // The distances and the lens length are compared exactly, since they should be carried over
    // and not recalculated.
    EXPECT_EQ(Real(u"FRONTZ"), 3.5);
    EXPECT_EQ(Real(u"BACKZ"), -7.25);
    EXPECT_EQ(Real(u"LENSLENGTH"), 35.0);
  }
}

TEST_F(ViewsTest, AViewIsReadWithItsFlagsAndSetWithItsVisualStyle) {
  ChangeActiveViewport([](KvDbViewportTableRecord& viewport) {
    viewport.setPerspectiveEnabled(true);
    viewport.setFrontClipEnabled(true);
    viewport.setHeight(40);
    viewport.setViewTwist(0.25);
  });
  AnimationView view{};
  EXPECT_EQ(GetCADView(1.5, &view), 1);
  // The test asks for perspective (1) and front clipping (4); the 8 stands for the front plane at
  // the eye, which the viewport already has without being told.
  EXPECT_EQ(view.Flags, 1 | 4 | 8);
  EXPECT_EQ(view.ViewHeight, 40.0);
  // The width is not taken from the viewport but worked out as aspect ratio times height: 1.5 x 40
  // = 60.
  EXPECT_EQ(view.ViewWidth, 60.0);
  EXPECT_EQ(view.ViewTwist, 0.25);
  // A null record is the one case here that is refused, with -1.
  EXPECT_EQ(GetCADView(1.5, nullptr), -1);

  // The viewport shows a style of its own to begin with.
  const KvDbObjectId wireframe = StyleOfType(4);
  ASSERT_FALSE(wireframe.isNull());
  ChangeActiveViewport([&](KvDbViewportTableRecord& viewport) { viewport.setVisualStyle(wireframe); });
  // Image styles 0-6 set the host's types 0, 5, 6, 2, 7, 9, 8.
  const int32_t types[] = {0, 5, 6, 2, 7, 9, 8};
  for (int32_t style = 0; style < 7; ++style) {
    SCOPED_TRACE(style);
    // A drawing need not contain a style of every type, and those it lacks are passed over.
    if (StyleOfType(types[style]).isNull()) continue;
    AnimationView set = view;
    set.ImageStyle = style;
    set.ViewHeight = 12;
    set.ViewTwist = 0.5;
    // The record's flags and VIEWMODE number their bits differently: 2 means back clipping here
    // and shows up as 4 there. As flag 8 is missing, the front plane leaves the eye, which adds
    // 16.
    set.Flags = 2;
    // Saving and restoring around the change keeps the style of before.
    EXPECT_EQ(SaveCADSActualViewSettings(), 1);
    const int32_t before = ActiveStyleType();
    ASSERT_EQ(ChangeCADView(&set), 1);
    EXPECT_EQ(ActiveStyleType(), types[style]);
    EXPECT_EQ(Real(u"VIEWSIZE"), 12.0);
    EXPECT_EQ(Real(u"VIEWTWIST"), 0.5);
    EXPECT_EQ(ViewMode(), 4 | 16);  // back clipping, front plane away from the eye
    EXPECT_EQ(RestoreCADSActualViewSettings(), 1);
    EXPECT_EQ(ActiveStyleType(), before);
    // Comparing with the wireframe type in each round also proves that the round before put the
    // style back.
    EXPECT_EQ(before, 4);
  }
}

// Without a working drawing the host gives no view: reading it still
// answers 1 and leaves every value of the record as it was.
TEST_F(ViewsTest, AViewReadWithoutADrawingKeepsTheRecordsValues) {
  kovex::SetWorkingDatabase(nullptr);
  AnimationView view{};
  // None of these numbers is zero, so a field that was cleared or overwritten would show.
  view.Flags = 77;
  view.ViewHeight = 123;
  view.ViewWidth = 7;
  view.LensLength = 9;
  view.ViewTwist = 0.5;
  view.Target = {1, 2, 3};
  const int32_t result = GetCADView(2.0, &view);
  // The drawing is made current again before the checks and the fixture's teardown run.
  kovex::SetWorkingDatabase(Drawing());
  EXPECT_EQ(result, 1);
  EXPECT_EQ(view.Flags, 77);
  EXPECT_EQ(view.ViewHeight, 123.0);
  EXPECT_EQ(view.ViewWidth, 7.0);
  EXPECT_EQ(view.LensLength, 9.0);
  EXPECT_EQ(view.ViewTwist, 0.5);
  EXPECT_EQ(view.Target.y, 2.0);
}

TEST_F(ViewsTest, RestoringWithoutASavedStyleDoesNothing) {
  const KvDbObjectId conceptual = StyleOfType(9);
  ASSERT_FALSE(conceptual.isNull());
  ChangeActiveViewport([&](KvDbViewportTableRecord& viewport) { viewport.setVisualStyle(conceptual); });
  EXPECT_EQ(RestoreCADSActualViewSettings(), 1);
  EXPECT_EQ(ActiveStyleType(), 9);
  // Once restored, a second restore has nothing to put back either.
  EXPECT_EQ(SaveCADSActualViewSettings(), 1);
  EXPECT_EQ(RestoreCADSActualViewSettings(), 1);
  ChangeActiveViewport([&](KvDbViewportTableRecord& viewport) { viewport.setVisualStyle(StyleOfType(5)); });
  // A restore uses up the saved style. If it were kept, this call would put type 9 back over the
  // type 5 set just before.
  EXPECT_EQ(RestoreCADSActualViewSettings(), 1);
  EXPECT_EQ(ActiveStyleType(), 5);
}

// Restoring makes the view of the current variables current again: its
// height is "VIEWSIZE" and its width the aspect ratio the last view read
// kept times that (1.5 x 12 = 18), whatever width the view set between gave.
TEST_F(ViewsTest, RestoringMakesTheViewOfTheVariablesCurrentAtTheKeptAspectRatio) {
  AnimationView view{};
  // Besides filling the record, this call makes 1.5 the kept aspect ratio that the restore later
  // multiplies with.
  ASSERT_EQ(GetCADView(1.5, &view), 1);
  EXPECT_EQ(SaveCADSActualViewSettings(), 1);
  AnimationView set = view;
  set.Flags = 0;
  set.ViewHeight = 12;
  // 30 by 12 is a ratio of 2.5, deliberately unlike 1.5, so the width after the restore shows
  // which ratio was used.
  set.ViewWidth = 30;
  ASSERT_EQ(ChangeCADView(&set), 1);
  double width = 0, height = 0;
  // The helper opens the record for writing although nothing is changed here; the two numbers are
  // copied out because the record is closed on return.
  ChangeActiveViewport([&](KvDbViewportTableRecord& viewport) {
    width = viewport.width();
    height = viewport.height();
  });
  ASSERT_EQ(width, 30.0);
  ASSERT_EQ(height, 12.0);
  ASSERT_EQ(Real(u"VIEWSIZE"), 12.0);
  EXPECT_EQ(RestoreCADSActualViewSettings(), 1);
  ChangeActiveViewport([&](KvDbViewportTableRecord& viewport) {
    width = viewport.width();
    height = viewport.height();
  });
  EXPECT_DOUBLE_EQ(width, 18.0);
  EXPECT_DOUBLE_EQ(height, 12.0);
}

TEST_F(ViewsTest, ExtentsAreTheDrawingsStoredOnes) {
  Drawing()->setExtmin({-1, -2, 0});
  Drawing()->setExtmax({30, 40, 5});
  sPoint low{}, high{};
  EXPECT_EQ(GetDrawingExtents(CurrentDrawingSettingsPtr(), &low, &high), 1);
  EXPECT_EQ(low.x, -1.0);
  EXPECT_EQ(low.y, -2.0);
  EXPECT_EQ(high.x, 30.0);
  EXPECT_EQ(high.z, 5.0);
  // Settings that belong to no drawing are refused with -1, just as a null pointer is.
  DrawingSettings none{};
  EXPECT_EQ(GetDrawingExtents(&none, &low, &high), -1);
  EXPECT_EQ(GetDrawingExtents(nullptr, &low, &high), -1);
}

// ---------------------------------------------------------------------------
// Temporary graphics

class TemporaryGraphicsTest : public ExtensionTest {
 protected:
  // Draws the context and returns how many vectors that added. The subtraction is unsigned, so it
  // suits only ink that adds vectors; the exclusive-or test reads the list itself. Drawing resets
  // PrimitiveKind, so a context has to be given its kind again before it can draw once more.
  static size_t Drawn(DoFuncData& context) {
    const size_t before = kovex::TemporaryVectors().size();
    EXPECT_EQ(HostDoGRDraw(&context), 1);
    EXPECT_EQ(context.PrimitiveKind, kPrimitiveNone);
    return kovex::TemporaryVectors().size() - before;
  }
};

TEST_F(TemporaryGraphicsTest, PrimitivesBecomeVectors) {
  // The colour comes first, then the highlight switch. The contexts below only point at the ink,
  // so it must outlive their drawing.
  TemporaryInk ink{3, 1};
  DoFuncData circle;
  circle.SinkData = &ink;
  circle.PrimitiveKind = kPrimitiveCircle;
  circle.CircleCentre = {5, 5, 0};
  circle.CircleRadius = 2;
  // A full circle is drawn as 64 chords. With the centre at x = 5 and radius 2 the point at angle
  // pi lies at x = 3.
  EXPECT_EQ(Drawn(circle), 64u);
  // The first chord starts at angle pi; the last closes there.
  const auto& vectors = kovex::TemporaryVectors();
  EXPECT_NEAR(vectors.front().from.x, 3, 1e-12);
  EXPECT_NEAR(vectors.back().to.x, 3, 1e-12);
  EXPECT_NEAR(vectors.back().to.y, 5, 1e-12);
  EXPECT_EQ(vectors.back().color, 3);
  EXPECT_TRUE(vectors.back().highlight);

  DoFuncData arc;
  arc.SinkData = &ink;
  arc.PrimitiveKind = kPrimitiveArc;
  arc.ArcRadius = 1;
  arc.ArcStartAngle = 0;
  arc.ArcEndAngle = kPi / 2;
  // A quarter circle takes 17 chords and ends at (0, 1), the point at angle pi/2.
  EXPECT_EQ(Drawn(arc), 17u);
  EXPECT_NEAR(vectors.back().to.x, 0, 1e-12);
  EXPECT_NEAR(vectors.back().to.y, 1, 1e-12);

  DoFuncData segment;
  segment.SinkData = &ink;
  segment.PrimitiveKind = kPrimitiveArcSegment;
  segment.SegmentRadius = 1;
  segment.SegmentStartAngle = 0;
  segment.SegmentEndAngle = kPi / 2;
  segment.SegmentSide1 = {2, 0, 0};
  segment.SegmentSide2 = {0, 2, 0};
  // The 17 chords of the arc are joined by three straight sides, which run through the two side
  // points and close the outline at (1, 0).
  EXPECT_EQ(Drawn(segment), 17u + 3u);
  EXPECT_NEAR(vectors.back().to.x, 1, 1e-12);  // back to the arc's first point
  EXPECT_NEAR(vectors.back().to.y, 0, 1e-12);

  for (uint8_t closed : {1, 0}) {
    sPLine triangle;
    for (const sPoint& p : {sPoint{0, 0, 0}, sPoint{1, 0, 0}, sPoint{0, 1, 0}}) AddVertex(&triangle, p);
    triangle.Closed = closed;
    DoFuncData polyline;
    polyline.SinkData = &ink;
    polyline.PrimitiveKind = kPrimitivePolyline;
    polyline.PolyLine = &triangle;
    // Three vertices give two edges, and the closing edge back to the first vertex makes a third.
    EXPECT_EQ(Drawn(polyline), closed ? 3u : 2u);
    sPLine::Drop(&triangle);
  }

  DoFuncData text;
  // Text adds no vectors, yet the call still succeeds and clears the kind, which Drawn checks.
  text.PrimitiveKind = kPrimitiveText;
  EXPECT_EQ(Drawn(text), 0u);
}

TEST_F(TemporaryGraphicsTest, ValuesThatAreNoNumbersDrawNothing) {
  const double nan = std::nan("");
  DoFuncData circle;
  circle.PrimitiveKind = kPrimitiveCircle;
  circle.CircleRadius = nan;
  EXPECT_EQ(Drawn(circle), 0u);
  DoFuncData arc;
  arc.PrimitiveKind = kPrimitiveArc;
  arc.ArcRadius = 1;
  // The radius is usable, so the infinite end angle alone must stop the drawing.
  arc.ArcEndAngle = INFINITY;
  EXPECT_EQ(Drawn(arc), 0u);
  sPLine line;
  // The bad vertex sits in the middle, so both edges of the open line touch it and neither may
  // appear.
  for (const sPoint& p : {sPoint{0, 0, 0}, sPoint{nan, 0, 0}, sPoint{0, 1, 0}}) AddVertex(&line, p);
  DoFuncData polyline;
  polyline.PrimitiveKind = kPrimitivePolyline;
  polyline.PolyLine = &line;
  EXPECT_EQ(Drawn(polyline), 0u);
  sPLine::Drop(&line);
}

TEST_F(TemporaryGraphicsTest, ExclusiveOrInkDrawnTwiceLeavesNothing) {
  // The colour -1 selects exclusive-or ink: a vector drawn again at the same place cancels the
  // first.
  TemporaryInk ink{-1, 0};
  for (int i = 0; i < 2; ++i) {
    // A fresh context is needed in each pass, because drawing sets the kind back to none.
    DoFuncData circle;
    circle.SinkData = &ink;
    circle.PrimitiveKind = kPrimitiveCircle;
    circle.CircleRadius = 4;
    HostDoGRDraw(&circle);
    EXPECT_EQ(kovex::TemporaryVectors().size(), i == 0 ? 64u : 0u);
  }
}

TEST_F(TemporaryGraphicsTest, AVehiclePositionIsHighlightedInThePathHighlightPen) {
  // With dialogs off the vehicle is chosen from the answer queued below, which therefore has to be
  // in place before SelectVehicle runs.
  Settings->ActiveSystemSettings.ShowDialogs = 0;
  VehicleSelection vehicle{};
  Answer({u"Rigid truck"});
  ASSERT_EQ(SelectVehicle(&vehicle), 1);
  PathHeader* path = nullptr;
  ASSERT_EQ(CreatePathInDrawing(&path, &vehicle, 0, 0, 0), 1);
  // This fixture does not save settings as ViewsTest does, so the test keeps the colour and puts
  // it back itself.
  const int32_t saved = Settings->PathHighlightColour;
  Settings->PathHighlightColour = 0xFF0000;
  path->HighlightDrawing = 0;
  // A redraw clears the temporary vectors, so all that the loop below examines comes from the
  // highlighting.
  kvedRedraw(nullptr, 0);
  EXPECT_EQ(HighlightPathPosition(path, 0, 0, 1, nullptr), 1);
  EXPECT_EQ(path->HighlightDrawing, 0);
  const auto& vectors = kovex::TemporaryVectors();
  ASSERT_FALSE(vectors.empty());
  for (const auto& vector : vectors) {
    // The setting holds an RGB value while vectors carry a pen number, hence the conversion on the
    // expected side.
    EXPECT_EQ(vector.color, GetKovexPenFromRGB(0xFF0000));
    EXPECT_TRUE(vector.highlight);
  }
  // In exclusive-or ink the same drawing again takes it all away.
  kvedRedraw(nullptr, 0);
  // The third argument switches to exclusive-or ink; the redraw above has removed the ordinary
  // highlight, which would otherwise remain in the list.
  EXPECT_EQ(HighlightPathPosition(path, 0, 1, 1, nullptr), 1);
  EXPECT_FALSE(kovex::TemporaryVectors().empty());
  EXPECT_EQ(HighlightPathPosition(path, 0, 1, 1, nullptr), 1);
  EXPECT_TRUE(kovex::TemporaryVectors().empty());
  Settings->PathHighlightColour = saved;
  // ViewsTest does this in its teardown; here the test has to do it itself.
  EndUndoBlock();
}

}  // namespace

namespace {

// Each view flag follows its own mode bit of the viewport: perspective gives
// 1, back clipping 2, front clipping 4, a front plane at the eye 8; with one
// setting alone no other flag may follow it.
TEST_F(ViewsTest, EachViewFlagFollowsItsOwnModeBit) {
  const struct {
    bool Perspective, FrontClip, BackClip, FrontAtEye;
    int32_t Flags;
  } cases[] = {
      {false, false, false, false, 0},     {true, false, false, false, 1},  {false, true, false, false, 4},
      {false, false, true, false, 2},      {false, false, false, true, 8},  {true, false, true, true, 1 | 2 | 8},
      {false, true, true, false, 2 | 4},
  };
  for (const auto& c : cases) {
    // All four settings are written in every case, so nothing carries over from the row before.
    ChangeActiveViewport([&](KvDbViewportTableRecord& viewport) {
      viewport.setPerspectiveEnabled(c.Perspective);
      viewport.setFrontClipEnabled(c.FrontClip);
      viewport.setBackClipEnabled(c.BackClip);
      viewport.setFrontClipAtEye(c.FrontAtEye);
    });
    AnimationView view{};
    ASSERT_EQ(GetCADView(1.0, &view), 1);
    // The four switches are printed on failure to identify the row. Perspective, back clipping and
    // a front plane at the eye, for instance, print 1011 and expect 1 + 2 + 8 = 11.
    EXPECT_EQ(view.Flags, c.Flags) << c.Perspective << c.FrontClip << c.BackClip << c.FrontAtEye;
  }
}

}  // namespace
