// Turning-template pages: the refused vehicles, a standard's single turn
// with its circles and approach, the turn centre found from a full turn
// whatever angles are drawn, the kick-out report, cancelling, the usage
// event, and the process-wide report settings and temporary path that every
// way out leaves as they were; the cutting of a page to its square.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "DoFuncData.h"
#include "EngineRun.h"
#include "PathTestSupport.h"
#include "Slots.h"
#include "SystemSettings.h"
#include "TurningTemplates.h"
#include "VehicleSelection.h"
#include "clay/CLAY_sChar.h"
#include "drv/DRV_PathExtents.h"
#include "drv/DRV_Templates.h"
#include "dwg/DWG_Drawing.h"

using namespace library_builder;
using namespace path_testing;

namespace {

// Usage events posted.
std::vector<std::u16string> gEvents;
int32_t RecordEvent(const char16_t* event, const char16_t*, const char16_t* const* keys, const char16_t* const* values,
                    int32_t pairs) {
  std::u16string line = event;
  for (int32_t i = 0; i < pairs; ++i) line += u" " + std::u16string(keys[i]) + u"=" + values[i];
  gEvents.push_back(line);
  return 1;
}

// The please-wait indicator of the host: cancelling from the n-th question.
int32_t gCancelFrom = 0;
int32_t gQuestions = 0;
int32_t gOpen = 0;
int32_t ShowWait(WindowHandle, const char16_t*, const char16_t*, int32_t, int32_t) {
  ++gOpen;
  return 1;
}
int32_t UpdateWait(int32_t) { return 1; }
int32_t KillWait() {
  --gOpen;
  return 1;
}
int32_t AskWait() { return gCancelFrom > 0 && ++gQuestions >= gCancelFrom ? 1 : 0; }

class TemplatePageTest : public PathTest {
 protected:
  void SetUp() override {
    PathTest::SetUp();
    gEvents.clear();
    gCancelFrom = gQuestions = gOpen = 0;
    testing_support::CommandLineCapture().clear();
    StoreSlot<slot::LogDesktopAnalyticsWayPoint>(Settings, RecordEvent);
    StoreSlot<slot::HostShowPleaseWaitDialog>(Settings, ShowWait);
    StoreSlot<slot::HostUpdatePleaseWaitDialog>(Settings, UpdateWait);
    StoreSlot<slot::HostKillPleaseWaitDialog>(Settings, KillWait);
    StoreSlot<slot::HostIsPleaseWaitDialogCancelling>(Settings, AskWait);
    drawing_page_ = NewDwgDrawing(1);
    ASSERT_NE(drawing_page_, nullptr);
    view_ = static_cast<DwgEntityView*>(drawing_page_->Views.Head);
    block_ = NewDwgBlock(drawing_page_);
    ASSERT_NE(block_, nullptr);
    ASSERT_EQ(GetDefaultTemplateOptions(&options_, settings_), 1);
  }
  void TearDown() override {
    DropDwgDrawing(&drawing_page_);
    ClearSlot<slot::LogDesktopAnalyticsWayPoint>(Settings);
    ClearSlot<slot::HostShowPleaseWaitDialog>(Settings);
    ClearSlot<slot::HostUpdatePleaseWaitDialog>(Settings);
    ClearSlot<slot::HostKillPleaseWaitDialog>(Settings);
    ClearSlot<slot::HostIsPleaseWaitDialogCancelling>(Settings);
    PathTest::TearDown();
  }

  int32_t Page(const ObjectMapEntry* vehicle, int32_t pageCount = 1, int32_t refusal = 0) {
    VehicleSelection selection{library_, vehicle->General.ID};
    return CreateTemplateForVehicle(&options_, view_, block_, &selection, &counter_, pageCount, 10, refusal);
  }

  template <typename T>
  std::vector<T*> Entities(int16_t structId) const {
    std::vector<T*> out;
    for (auto* r = static_cast<DwgRecord*>(block_->Entities.Head); r; r = static_cast<DwgRecord*>(r->Header.Next))
      if (r->Header.StructID == structId) out.push_back(static_cast<T*>(static_cast<void*>(r)));
    return out;
  }
  std::vector<std::u16string> Texts() const {
    std::vector<std::u16string> out;
    for (DwgEntityText* t : Entities<DwgEntityText>(kStructIdDwgEntityText)) out.push_back(sCharString(t->Text));
    return out;
  }
  int32_t CountTexts(const std::u16string& text) const {
    int32_t n = 0;
    for (const std::u16string& t : Texts()) n += t == text ? 1 : 0;
    return n;
  }
  std::u16string Notes() const { return sCharString(view_->PlotSettings.Notes); }
  // The centre of the page's circles (the turn centre).
  sPoint CircleCentre() const {
      for (auto* c : Entities<DwgEntityCircle>(kStructIdDwgEntityCircle))
      if (c->Radius > 1) return c->Center;
    return sPoint{1e300, 1e300, 0};
  }
  void NewPage() {
    // A new page's path may take the place of the last one's: the clock
    // moves on, so no outline drawn for the last page counts for the new.
    services_.counter += 1000000000;
    DropDwgDrawing(&drawing_page_);
    drawing_page_ = NewDwgDrawing(1);
    view_ = static_cast<DwgEntityView*>(drawing_page_->Views.Head);
    block_ = NewDwgBlock(drawing_page_);
  }

  DwgEntityDrawing* drawing_page_ = nullptr;
  DwgEntityView* view_ = nullptr;
  DwgEntityBlock* block_ = nullptr;
  TemplatePrinterOptions options_{};
  int32_t counter_ = 0;
};

// The report settings a page changes for a while, as one comparable row.
std::vector<double> ReportSettings() {
  std::vector<double> row{static_cast<double>(Settings->ActiveSystemSettings.DriveShowReportAOutlinesFlags)};
  for (int32_t i = 0; i < kInternalSubReportCount; ++i) {
    SubReport_Header* r = Settings->InternalSubReports[i];
    if (!r) continue;
    row.push_back(r->DiscreteOutlineFlags);
    row.push_back(r->DiscreteOutlineAttributes.ReportFlags);
    if (r->Header.StructID == kSubReportOutlineWithLoci) {
      const SubReportEnvelopes& e = static_cast<SubReport_OutlineWithLoci*>(r)->Envelopes;
      for (int32_t v : {e.EnvelopeFlags, e.EnvelopeAttributes.ReportFlags, e.EnvelopeOffset1, e.EnvelopeOffset1Flags,
                        e.EnvelopeOffset1Attributes.ReportFlags})
        row.push_back(v);
    }
    if (r->Header.StructID == kSubReportProfile) {
      const auto* p = static_cast<SubReport_Profile*>(r);
      for (double v : {static_cast<double>(p->DisplayFlags), p->Scale, p->Rotation, p->BasePoint[0], p->BasePoint[1]})
        row.push_back(v);
    }
  }
  return row;
}

// A tri-axle rigid whose steered axle is at the rear: two fixed axles at
// the front.
ObjectMapEntry* AddRearSteeredRigid(LibraryFileDetails* library) {
  ObjectMapEntry* vehicle = AddVehicle(library, nullptr, -3, u"Rear steered");
  ObjectMapEntry* unit = AddUnit(library, vehicle, true);
  MakeSteered(unit, 11000000);
  ObjectMapEntry* front = AddGroup(library, unit, -1, -23, 0);
  AddAxleAt(library, front, 0, Wheels{});
  AddAxleAt(library, front, 1300000, Wheels{});
  ObjectMapEntry* rear = AddGroup(library, unit, -2, -21, 6000000, front);
  AddAxleAt(library, rear, 0, Wheels{});
  return vehicle;
}

TEST_F(TemplatePageTest, ARearSteeredLeadUnitIsRefusedAndReportedOnlyWhenAsked) {
  ObjectMapEntry* vehicle = AddRearSteeredRigid(library_);
  const int32_t objects = Count(settings_->Objects);
  for (int32_t refusal : {0, 1}) {
    testing_support::CommandLineCapture().clear();
    EXPECT_EQ(Page(vehicle, 1, refusal), -1) << refusal;
    const bool reported = testing_support::CommandLineCapture().find(
                              u"Templates cannot be generated for guided or rear steered vehicles.") !=
                          std::u16string::npos;
    EXPECT_EQ(reported, refusal == 1);
    EXPECT_EQ(block_->Entities.Head, nullptr);
    EXPECT_EQ(Count(settings_->Objects), objects);  // the temporary path went
    EXPECT_EQ(counter_, 0);
  }
}

TEST_F(TemplatePageTest, TheEuStandardDrawsOneFullTurnWithItsCirclesAndApproach) {
  const auto vehicle = AddTractorSemiTrailer(library_).Vehicle;
  options_.TemplateStandard = kTemplateEu;
  const auto before = ReportSettings();
  ASSERT_EQ(Page(vehicle), 1);
  EXPECT_EQ(counter_, 1);
  EXPECT_EQ(CountTexts(u"270\u00B0"), 1);
  int32_t labels = 0;
  for (const std::u16string& t : Texts()) labels += !t.empty() && t.back() == u'\u00B0' ? 1 : 0;
  EXPECT_EQ(labels, 1);
  // The circles round the turn centre (the end view draws the small wheels).
  std::vector<DwgEntityCircle*> circles;
  for (auto* c : Entities<DwgEntityCircle>(kStructIdDwgEntityCircle))
    if (c->Radius > 1) circles.push_back(c);
  ASSERT_EQ(circles.size(), 2u);
  std::vector<double> radii{circles[0]->Radius, circles[1]->Radius};
  std::sort(radii.begin(), radii.end());
  EXPECT_NEAR(radii[0], 5.3, 1e-9);
  EXPECT_NEAR(radii[1], 12.5, 1e-9);
  EXPECT_EQ(Distance(circles[0]->Center, circles[1]->Center), 0);
  // Each circle's radius dimension: a line from the centre as long as the
  // radius at the lead unit's start angle (0) - (a - 90) degrees, a being 80
  // for the inner circle and 100 for the outer: 10 and -10 degrees.
  for (const auto& [radius, degrees] : {std::pair{5.3, 10.0}, std::pair{12.5, -10.0}}) {
    SCOPED_TRACE(radius);
    int32_t found = 0;
    for (const DwgEntityLine* l : Entities<DwgEntityLine>(kStructIdDwgEntityLine)) {
      if (Distance(l->StartPt, circles[0]->Center) > 1e-9 || std::fabs(Distance(l->StartPt, l->EndPt) - radius) > 1e-9)
        continue;
      const double angle = std::atan2(l->EndPt.y - l->StartPt.y, l->EndPt.x - l->StartPt.x) * 180 / 3.14159265358979323846;
      found += std::fabs(angle - degrees) < 1e-9 ? 1 : 0;
    }
    EXPECT_EQ(found, 1);
  }
  EXPECT_EQ(ReportSettings(), before);
  EXPECT_EQ(sCharString(view_->PlotSettings.TitleLine1), u"Tractor and semi-trailer");

  // Without the approach the same turn's centre lies 10 m further back.
  const sPoint withApproach = circles[0]->Center;
  NewPage();
  options_.TemplateStandard = kTemplateCustom;
  options_.AngleMask = 1 << 8;  // 270 degrees
  options_.DisplayFlags = kTemplateOuterCircle;
  options_.LimitRadius = 1;
  options_.LimitRadiusBasis = -5;
  options_.LimitRadiusValue = 12.5;
  ASSERT_EQ(Page(vehicle), 1);
  const sPoint without = CircleCentre();
  // The outer circle alone: one circle round the centre, its radius
  // dimension at 90 degrees, so along the start angle itself.
  std::vector<const DwgEntityCircle*> round;
  for (const DwgEntityCircle* c : Entities<DwgEntityCircle>(kStructIdDwgEntityCircle))
    if (Distance(c->Center, without) < 1e-9) round.push_back(c);
  ASSERT_EQ(round.size(), 1u);
  int32_t alongStart = 0;
  for (const DwgEntityLine* l : Entities<DwgEntityLine>(kStructIdDwgEntityLine))
    if (Distance(l->StartPt, without) < 1e-9 && std::fabs(Distance(l->StartPt, l->EndPt) - round[0]->Radius) < 1e-9 &&
        std::fabs(l->EndPt.y - l->StartPt.y) < 1e-9 && l->EndPt.x > l->StartPt.x)
      ++alongStart;
  EXPECT_EQ(alongStart, 1);
  EXPECT_NEAR(Distance(withApproach, without), 10, 1e-6);
  // The approach runs forward from the start: against the lead unit's angle 0.
  EXPECT_NEAR(withApproach.x - without.x, -10, 1e-6);
}

// The path drawings a page makes: whether each path was marked as drawn
// into a template; each is drawn as it would be without watching.
SlotFn gProcessReports = nullptr;
std::vector<int32_t> gTemplateMarks;
int32_t DrawWatchingTemplateMark(DoFuncData* context) {
  gTemplateMarks.push_back(static_cast<PathHeader*>(context->CoreObject)->DrawingTemplate);
  return reinterpret_cast<SlotTraits<slot::ProcessReports>::Fn>(gProcessReports)(context);
}

TEST_F(TemplatePageTest, ThePathIsMarkedAsATemplateOnlyWhileItsTurnsAreDrawn) {
  const auto vehicle = AddTractorSemiTrailer(library_).Vehicle;
  options_.TemplateStandard = kTemplateEu;
  SlotFn* cell = SlotCell(Settings, slot::ProcessReports);
  gProcessReports = *cell;
  gTemplateMarks.clear();
  StoreSlot<slot::ProcessReports>(Settings, DrawWatchingTemplateMark);
  const int32_t made = Page(vehicle);
  *cell = gProcessReports;
  ASSERT_EQ(made, 1);
  // The one turn is drawn twice in a row, on the page and again to measure
  // its outlines, marked both times; no other drawing of a path is, the
  // vehicle drawn after the turn last of all.
  SCOPED_TRACE(testing::PrintToString(gTemplateMarks));
  EXPECT_EQ(std::count(gTemplateMarks.begin(), gTemplateMarks.end(), 1), 2);
  const auto turn = std::find(gTemplateMarks.begin(), gTemplateMarks.end(), 1);
  ASSERT_LT(turn + 1, gTemplateMarks.end());
  EXPECT_EQ(turn[1], 1);
  EXPECT_EQ(gTemplateMarks.back(), 0);
}

TEST_F(TemplatePageTest, TheTurnCentreComesFromAFullTurnWhateverAnglesAreDrawn) {
  const auto vehicle = AddRigidTruck(library_).Vehicle;
  options_.DisplayFlags = kTemplateOuterCircle;
  options_.AngleMask = 1;  // 30 degrees only
  ASSERT_EQ(Page(vehicle), 1);
  const sPoint thirty = CircleCentre();
  EXPECT_EQ(CountTexts(u"30\u00B0"), 1);
  EXPECT_EQ(CountTexts(u"270\u00B0"), 0);
  NewPage();
  options_.AngleMask = 1 << 8;
  ASSERT_EQ(Page(vehicle), 1);
  EXPECT_NEAR(Distance(CircleCentre(), thirty), 0, 1e-9);
  // The centre lies on the turning side (TurnDirection 0: +y with the lead
  // unit's angle 0) at about the centre-line radius.
  EXPECT_GT(thirty.y, 5);
}

TEST_F(TemplatePageTest, AKickOutIsDimensionedAndReportedOnlyBeyondTheVehicleWidth) {
  struct Case {
    const char* name;
    int32_t bodyFront;   // from the front axle
    int32_t bodyLength;
    bool kicksOut;
  };
  for (const Case& c : {Case{"no rear overhang", -500000, 5500000, false},
                        Case{"long rear overhang", -500000, 11000000, true}}) {
    NewPage();
    counter_ = 0;
    Library own;
    RigidTruckDimensions dims;
    dims.BodyFront = c.bodyFront;
    dims.BodyLength = c.bodyLength;
    dims.BodyWidth = 2500000;
    const auto vehicle = AddRigidTruck(own, dims).Vehicle;
    VehicleSelection selection{own, vehicle->General.ID};
    ASSERT_EQ(CreateTemplateForVehicle(&options_, view_, block_, &selection, &counter_, 1, 10, 0), 1) << c.name;
    const bool noted = Notes().find(u"Maximum kick out distance is") != std::u16string::npos;
    bool dimensioned = false;
    for (const std::u16string& t : Texts()) dimensioned |= t.rfind(u"Max Kickout ", 0) == 0;
    EXPECT_EQ(noted, c.kicksOut) << c.name << ": " << testing::PrintToString(Notes());
    EXPECT_EQ(dimensioned, c.kicksOut) << c.name;
  }
}

TEST_F(TemplatePageTest, TheKickOutLeaderStartsOutwardFromTheKickOutPoint) {
  // The truck with the long rear overhang kicks out. With the orientation
  // clear the lead unit starts at angle 0 (the truck facing west), so its
  // outer side is -y turning right (TurnDirection 0) and +y turning left.
  // The leader leaves the kick-out point K 0.33 m further out, then runs
  // 0.66 m along the start direction (+x) to its end; the text stands 0.1 m
  // beyond that end, moved down by half its height of 0.2 m.
  Library own;
  RigidTruckDimensions dims;
  dims.BodyFront = -500000;
  dims.BodyLength = 11000000;
  dims.BodyWidth = 2500000;
  const auto vehicle = AddRigidTruck(own, dims).Vehicle;
  for (int32_t direction : {0, 1}) {
    SCOPED_TRACE(direction);
    NewPage();
    options_.Orientation = 0;
    options_.TurnDirection = direction;
    VehicleSelection selection{own, vehicle->General.ID};
    ASSERT_EQ(CreateTemplateForVehicle(&options_, view_, block_, &selection, &counter_, 1, 10, 0), 1);
    const DwgEntityText* label = nullptr;
    for (DwgEntityText* t : Entities<DwgEntityText>(kStructIdDwgEntityText))
      if (sCharString(t->Text).rfind(u"Max Kickout ", 0) == 0) label = t;
    ASSERT_NE(label, nullptr);
    const sPoint end{label->InsertPoint.x - 0.1, label->InsertPoint.y + 0.1, 0};
    const auto endingAt = [&](const sPoint& p) -> const DwgEntityLine* {
      for (DwgEntityLine* l : Entities<DwgEntityLine>(kStructIdDwgEntityLine))
        if (Distance(l->EndPt, p) < 1e-9) return l;
      return nullptr;
    };
    const DwgEntityLine* along = endingAt(end);
    ASSERT_NE(along, nullptr);
    EXPECT_NEAR(along->EndPt.x - along->StartPt.x, 0.66, 1e-9);
    EXPECT_NEAR(along->EndPt.y - along->StartPt.y, 0, 1e-9);
    const DwgEntityLine* out = endingAt(along->StartPt);
    ASSERT_NE(out, nullptr);
    const sPoint& K = out->StartPt;
    EXPECT_GT(std::fabs(K.y), 1.25);  // K lies beyond the truck's side
    EXPECT_NEAR(out->EndPt.x - K.x, 0, 1e-9);
    EXPECT_NEAR(out->EndPt.y - K.y, direction == 0 ? -0.33 : 0.33, 1e-9);
  }
}

TEST_F(TemplatePageTest, ARadiusLabelStandsOneTextLineFurtherOutThanItsValue) {
  // Each labelled radius dimension writes its value ("...Min Radius") 0.2 t
  // to the reading left of its line and the label 1.2 t further the same
  // way: the label's insertion point is the value's moved 1.2 t at the
  // text's angle + 90 degrees.
  const auto vehicle = AddTractorSemiTrailer(library_).Vehicle;
  for (int32_t direction : {0, 1}) {
    SCOPED_TRACE(direction);
    NewPage();
    options_.AngleMask = 1 << 2;  // 90 degrees
    options_.DisplayFlags = kTemplateWheelPaths | kTemplateBodyOutline;
    options_.TurnDirection = direction;
    ASSERT_EQ(Page(vehicle), 1);
    const std::vector<DwgEntityText*> texts = Entities<DwgEntityText>(kStructIdDwgEntityText);
    bool outerWheel = false;
    for (size_t i = 1; i < texts.size(); ++i) {
      const std::u16string label = sCharString(texts[i]->Text);
      if (label != u"(Outer Wheel)" && label != u"(Inner Wheel)" && label != u"(Outer Body)") continue;
      const DwgEntityText* value = texts[i - 1];
      ASSERT_TRUE(sCharString(value->Text).ends_with(u"Min Radius")) << testing::PrintToString(label);
      const double t = value->Height;
      // The page's text height: the semi-trailer's width of 2.55 m is not
      // above half its length, so a sixth of the width.
      EXPECT_NEAR(t, 2.55 / 6, 1e-9);
      const double a = value->Angle;
      EXPECT_NEAR(texts[i]->InsertPoint.x - value->InsertPoint.x, -1.2 * t * std::sin(a), 1e-9);
      EXPECT_NEAR(texts[i]->InsertPoint.y - value->InsertPoint.y, 1.2 * t * std::cos(a), 1e-9);
      outerWheel |= label == u"(Outer Wheel)";
    }
    EXPECT_TRUE(outerWheel);
  }
}

TEST_F(TemplatePageTest, AnEndViewAtFullScaleIsDrawnFromThePagesOwnPath) {
  // The end view shows the vehicle's wheels as circles. At a scale of 0.5
  // they are drawn from a path made at that scale, half their size; at 1,
  // and with no scale given (0), from the page's own path at full size.
  const auto vehicle = AddRigidTruck(library_).Vehicle;
  const auto wheelRadii = [&](double scale, int32_t flags) {
    NewPage();
    options_.AngleMask = 1;
    options_.DisplayFlags = flags;
    options_.EndViewScale = scale;
    EXPECT_EQ(Page(vehicle), 1);
    std::vector<double> radii;
    for (auto* c : Entities<DwgEntityCircle>(kStructIdDwgEntityCircle)) radii.push_back(c->Radius);
    std::sort(radii.begin(), radii.end());
    return radii;
  };
  EXPECT_TRUE(wheelRadii(1, kTemplateWheelPaths).empty());  // no end view asked for
  const std::vector<double> half = wheelRadii(0.5, kTemplateWheelPaths | kTemplateEndView);
  ASSERT_FALSE(half.empty());
  for (double scale : {1.0, 0.0}) {
    SCOPED_TRACE(scale);
    const std::vector<double> full = wheelRadii(scale, kTemplateWheelPaths | kTemplateEndView);
    ASSERT_EQ(full.size(), half.size());
    for (size_t i = 0; i < full.size(); ++i) EXPECT_NEAR(full[i], 2 * half[i], 1e-9) << i;
  }
}

// The end view's place on the page: the profile's base point while the end
// view is drawn, and the path's extents as the page last worked them out
// before drawing it.
struct EndViewWatch {
  SlotFn real = nullptr;
  bool inside = false;
  sPoint lastLow{}, lastHigh{};
  int32_t lastMask = -1, mask = -1;  // the draw mask while the extents were taken
  int32_t drawn = 0;
  sPoint low{}, high{};
  double length = 0, width = 0;
  double base[3] = {0, 0, 0};
};
EndViewWatch gEndView;
int32_t WatchEndView(DoFuncData* context) {
  const auto real = reinterpret_cast<SlotTraits<slot::ProcessReports>::Fn>(gEndView.real);
  if (gEndView.inside) return real(context);
  auto* path = static_cast<PathHeader*>(context->CoreObject);
  if (context->EmitPrimitive == PathExtentsCallback) {
    gEndView.inside = true;
    gEndView.lastMask = Settings->ActiveSystemSettings.DriveShowReportAOutlinesFlags;
    EXPECT_EQ(CalculatePathExtents(path, context->SystemReportsOnly, &gEndView.lastLow, &gEndView.lastHigh), 1);
    gEndView.inside = false;
  } else if (Settings->ActiveSystemSettings.DriveShowReportAOutlinesFlags == 0x4000) {
    for (SubReport_Header* r : Settings->InternalSubReports)
      if (r && r->Header.StructID == kSubReportProfile)
        std::copy_n(static_cast<SubReport_Profile*>(r)->BasePoint, 3, gEndView.base);
    gEndView.low = gEndView.lastLow;
    gEndView.high = gEndView.lastHigh;
    gEndView.mask = gEndView.lastMask;
    gEndView.length = path->SpineVehicle->OverallLength;
    gEndView.width = path->SpineVehicle->OverallWidth;
    ++gEndView.drawn;
  }
  return real(context);
}

// The end view stands beside the turn by the extents of the end view itself,
// with h half the vehicle's width and L its length. A page that starts
// heading +x puts it twice the extents' left reach plus L along x, and
// across by the lower reach less h (turning left) or h less the upper reach
// (turning right). A page that starts heading -y puts it below the turn by
// L plus twice the upper reach, and across by the left reach less h
// (turning left) or h less the right reach (turning right).
TEST_F(TemplatePageTest, TheEndViewStandsBesideTheTurnByItsExtents) {
  const auto vehicle = AddRigidTruck(library_).Vehicle;
  struct Case {
    const char* name;
    int32_t orientation;
    int32_t turn;
  };
  const Case cases[] = {
      {"heading +x, turning left", 0, 0},
      {"heading +x, turning right", 0, 1},
      {"heading -y, turning left", 1, 0},
      {"heading -y, turning right", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewPage();
    ASSERT_EQ(GetDefaultTemplateOptions(&options_, settings_), 1);
    options_.AngleMask = 1;
    options_.DisplayFlags = kTemplateWheelPaths | kTemplateEndView;
    options_.EndViewScale = 1;
    options_.Orientation = c.orientation;
    options_.TurnDirection = c.turn;
    SlotFn* cell = SlotCell(Settings, slot::ProcessReports);
    gEndView = EndViewWatch{};
    gEndView.real = *cell;
    StoreSlot<slot::ProcessReports>(Settings, WatchEndView);
    const int32_t made = Page(vehicle);
    *cell = gEndView.real;
    ASSERT_EQ(made, 1);
    ASSERT_EQ(gEndView.drawn, 1);
    EXPECT_EQ(gEndView.mask, 0x4000);  // the extents are those of the end view alone
    EXPECT_NEAR(gEndView.length, 6, 1e-9);  // the truck is 6 m long
    const double h = gEndView.width / 2;
    const double length = gEndView.length;
    const sPoint& low = gEndView.low;
    const sPoint& high = gEndView.high;
    const double x = c.orientation == 0 ? 2 * std::fabs(low.x) + length
                                        : (c.turn == 1 ? h - std::fabs(high.x) : std::fabs(low.x) - h);
    const double y = c.orientation == 0 ? (c.turn == 1 ? h - std::fabs(high.y) : std::fabs(low.y) - h)
                                        : -(length + 2 * std::fabs(high.y));
    EXPECT_NEAR(gEndView.base[0], x, 1e-9);
    EXPECT_NEAR(gEndView.base[1], y, 1e-9);
    EXPECT_EQ(gEndView.base[2], 0);
  }
}

TEST_F(TemplatePageTest, AKickOutIsWeighedAgainstTheStandardsAllowanceAndTheKerb) {
  // Under the RDW standard a truck under 17 m long has an allowable kick out
  // of 0.8 m, which also places the kerb 0.8 m from the vehicle. A kick out
  // k up to 0.8 m is within the allowance; above it, it exceeds it and, the
  // kerb lying nearer than k, the vehicle crosses the kerb.
  struct Case {
    const char* name;
    int32_t overhang;  // body length behind its front, 0.5 m before the front axle
    bool exceeds;
  };
  for (const Case& c : {Case{"a moderate rear overhang", 9000000, false}, Case{"a long rear overhang", 11000000, true}}) {
    SCOPED_TRACE(c.name);
    NewPage();
    Library own;
    RigidTruckDimensions dims;
    dims.BodyFront = -500000;
    dims.BodyLength = c.overhang;
    dims.BodyWidth = 2500000;
    const auto vehicle = AddRigidTruck(own, dims).Vehicle;
    options_.TemplateStandard = kTemplateRdw;
    VehicleSelection selection{own, vehicle->General.ID};
    ASSERT_EQ(CreateTemplateForVehicle(&options_, view_, block_, &selection, &counter_, 1, 10, 0), 1);
    const std::u16string notes = Notes();
    EXPECT_NE(notes.find(u"  Curb is located 0.80m from the vehicle."), std::u16string::npos);
    const std::u16string lead = u"  Maximum kick out distance is ";
    const size_t at = notes.find(lead);
    ASSERT_NE(at, std::u16string::npos) << testing::PrintToString(notes);
    std::string digits;
    for (size_t i = at + lead.size(); i < notes.size() && (std::isdigit(notes[i]) || notes[i] == u'.'); ++i)
      digits.push_back(static_cast<char>(notes[i]));
    const double k = std::stod(digits);
    EXPECT_EQ(k > 0.8, c.exceeds) << k;
    const std::u16string rest = notes.substr(at + lead.size() + digits.size());
    EXPECT_EQ(rest, c.exceeds ? u"m which exceeds the allowable value of 0.8m.  Warning the vehicle crosses the curb."
                              : u"m which is within the allowable value of 0.8m.");
  }
}

TEST_F(TemplatePageTest, TheKerbRunsOnTheOuterSideFromAMetreBeforeToAMetreBehindTheBody) {
  // The truck's front axle stands at the origin, its lead unit at angle 0;
  // its body is 2.5 m wide and 11 m long from 0.5 m before the axle. The
  // kerb lies half the width plus 0.3 m to the outer side (-y turning right,
  // +y turning left) and starts 0.5 + 1 m before the axle: a line of
  // 2 m + 11 m along +x, with a tick at every third of a metre below that
  // length (39 of them), each 1/6 m further out and 1/6 m along.
  Library own;
  RigidTruckDimensions dims;
  dims.BodyFront = -500000;
  dims.BodyLength = 11000000;
  dims.BodyWidth = 2500000;
  const auto vehicle = AddRigidTruck(own, dims).Vehicle;
  for (int32_t direction : {0, 1}) {
    SCOPED_TRACE(direction);
    NewPage();
    options_.AngleMask = 1;
    options_.DisplayFlags = kTemplateKerb;
    options_.KerbDistance = 0.3;
    options_.TurnDirection = direction;
    VehicleSelection selection{own, vehicle->General.ID};
    ASSERT_EQ(CreateTemplateForVehicle(&options_, view_, block_, &selection, &counter_, 1, 10, 0), 1);
    const double out = direction == 0 ? -1 : 1;  // the outer side's sign of y
    const double y = out * 1.55;
    int32_t kerbs = 0, ticks = 0;
    for (const DwgEntityLine* l : Entities<DwgEntityLine>(kStructIdDwgEntityLine)) {
      if (std::fabs(l->StartPt.y - y) > 1e-9) continue;
      if (std::fabs(l->EndPt.y - y) < 1e-9) {
        EXPECT_NEAR(l->StartPt.x, -1.5, 1e-9);
        EXPECT_NEAR(l->EndPt.x, 11.5, 1e-9);
        ++kerbs;
      } else {
        EXPECT_NEAR(l->EndPt.y - l->StartPt.y, out / 6, 1e-9);
        EXPECT_NEAR(l->EndPt.x - l->StartPt.x, 1.0 / 6, 1e-9);
        const double d = (l->StartPt.x + 1.5) * 3;  // thirds of a metre from the kerb's start
        EXPECT_NEAR(d, std::round(d), 1e-6);
        ++ticks;
      }
    }
    EXPECT_EQ(kerbs, 1);
    EXPECT_EQ(ticks, 39);
  }
}

TEST_F(TemplatePageTest, CancellingBeforeTheFirstTurnLeavesEverythingAsItWas) {
  const auto vehicle = AddTractorSemiTrailer(library_).Vehicle;
  const auto before = ReportSettings();
  const int32_t objects = Count(settings_->Objects);
  struct Case {
    const char* name;
    int32_t cancelFrom;
  };
  // The first question comes before the path, the second after the vehicle
  // check, the third before the first turn.
  for (const Case& c : {Case{"at once", 1}, Case{"after the vehicle check", 2}, Case{"before the first turn", 3}}) {
    gCancelFrom = c.cancelFrom;
    gQuestions = 0;
    EXPECT_EQ(Page(vehicle), -1) << c.name;
    EXPECT_EQ(counter_, 0) << c.name;
    EXPECT_EQ(gOpen, 0) << c.name;
    EXPECT_EQ(ReportSettings(), before) << c.name;
    EXPECT_EQ(Count(settings_->Objects), objects) << c.name;
  }
  // Cancelled before any turn: no angle label.
  for (const std::u16string& t : Texts()) EXPECT_NE(t.back(), u'\u00B0');
}

TEST_F(TemplatePageTest, TheUsageEventIsPostedOnlyForCountedPages) {
  const auto vehicle = AddRigidTruck(library_).Vehicle;
  options_.AngleMask = 1;
  ASSERT_EQ(Page(vehicle, 0), 1);
  EXPECT_TRUE(gEvents.empty());
  EXPECT_EQ(counter_, 1);
  ASSERT_EQ(Page(vehicle, 2), 1);
  ASSERT_EQ(gEvents.size(), 1u);
  EXPECT_EQ(gEvents[0], u"ORV.CREATEENTITY ORV.STANDARD=Rigid truck ORV.OBJTYPE=Vehicle");
  EXPECT_EQ(counter_, 2);
}

TEST_F(TemplatePageTest, NamesAndNotesAreNeverFormats) {
  Library own;
  ObjectMapEntry* vehicle = AddRigidTruck(own).Vehicle;
  CopyTosChar(__FILE__, __LINE__, &view_->PlotSettings.Notes, u"Kept %1 %s%n");
  options_.AngleMask = 1;
  options_.TransitionMode = 1;
  options_.DesignSpeed = 15;
  VehicleSelection selection{own, vehicle->General.ID};
  ASSERT_EQ(CreateTemplateForVehicle(&options_, view_, block_, &selection, &counter_, 2, 10, 0), 1);
  const std::u16string notes = Notes();
  EXPECT_EQ(notes.rfind(u"Kept %1 %s%n  Turn(s) based upon a design speed of 15.00", 0), 0u)
      << testing::PrintToString(notes);
}

// ---------------------------------------------------------------------------
// Cutting a page

class TrimPageTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    drawing_ = NewDwgDrawing(1);
    block_ = NewDwgBlock(drawing_);
  }
  void TearDown() override {
    DropDwgDrawing(&drawing_);
    EngineTest::TearDown();
  }
  DwgEntityPLine* Line(std::initializer_list<sPoint> points, bool closed = false) {
    DwgEntityPLine* line = NewDwgPLine(block_);
    for (const sPoint& p : points) line->PLine.Add(&p);
    line->PLine.Closed = closed ? 1 : 0;
    line->Attribs.RGB = 0x123456;
    return line;
  }
  void Text(const char16_t* text, sPoint at) {
    DwgEntityText* t = NewDwgText(block_);
    CopyTosChar(__FILE__, __LINE__, &t->Text, text);
    t->InsertPoint = at;
  }
  // Each polyline as its points.
  std::vector<std::vector<sPoint>> Pieces() const {
    std::vector<std::vector<sPoint>> out;
    for (auto* r = static_cast<DwgRecord*>(block_->Entities.Head); r; r = static_cast<DwgRecord*>(r->Header.Next)) {
      if (r->Header.StructID != kStructIdDwgEntityPLine) continue;
      auto* line = static_cast<DwgEntityPLine*>(static_cast<void*>(r));
      EXPECT_EQ(line->Attribs.RGB, 0x123456);
      std::vector<sPoint> points;
      for (const sPLineVertex* v = line->PLine.FirstVertex; v; v = v->Next) points.push_back(v->Point);
      out.push_back(points);
    }
    return out;
  }
  DwgEntityDrawing* drawing_ = nullptr;
  DwgEntityBlock* block_ = nullptr;
};

void ExpectPiece(const std::vector<sPoint>& got, const std::vector<sPoint>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << i;
  }
}

TEST_F(TrimPageTest, ALineThroughTheBoxKeepsItsInsidePieces) {
  // Box (-10,-10)-(10,10): in, out through the right edge, back in through
  // the top, and out again.
  Line({{0, 0, 0}, {20, 0, 0}, {0, 20, 0}, {0, 5, 0}, {-5, 5, 0}, {-30, 5, 0}});
  ASSERT_EQ(TrimTemplatePage(block_, {0, 0, 0}, 10), 1);
  const auto pieces = Pieces();
  ASSERT_EQ(pieces.size(), 2u);
  ExpectPiece(pieces[0], {{0, 0, 0}, {10, 0, 0}});
  ExpectPiece(pieces[1], {{0, 10, 0}, {0, 5, 0}, {-5, 5, 0}, {-10, 5, 0}});
}

TEST_F(TrimPageTest, AClosedLineIsOpenedAndAPointOnTheEdgeIsOutside) {
  // A square whose corner (10, 10) lies on the box's corner.
  Line({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true);
  ASSERT_EQ(TrimTemplatePage(block_, {0, 0, 0}, 10), 1);
  const auto pieces = Pieces();
  // (10, 0), (10, 10) and (0, 10) lie on the edge: outside.
  ASSERT_EQ(pieces.size(), 2u);
  ExpectPiece(pieces[0], {{0, 0, 0}, {10, 0, 0}});
  ExpectPiece(pieces[1], {{0, 10, 0}, {0, 0, 0}});
}

TEST_F(TrimPageTest, OnlyShortTextsOutsideTheBoxGo) {
  Text(u"9", {20, 0, 0});
  Text(u"30", {20, 0, 0});
  Text(u"x", {1, 1, 0});
  Text(u"y", {10, 0, 0});  // on the edge
  Line({{20, 20, 0}, {30, 30, 0}});  // wholly outside: nothing left
  ASSERT_EQ(TrimTemplatePage(block_, {0, 0, 0}, 10), 1);
  std::vector<std::u16string> left;
  for (auto* r = static_cast<DwgRecord*>(block_->Entities.Head); r; r = static_cast<DwgRecord*>(r->Header.Next)) {
    ASSERT_NE(r->Header.StructID, kStructIdDwgEntityPLine);
    left.push_back(sCharString(static_cast<DwgEntityText*>(static_cast<void*>(r))->Text));
  }
  const std::vector<std::u16string> kept{u"30", u"x"};
  EXPECT_EQ(left, kept);
}

// The bearing from a to b in whole degrees, 0 to 359.
int32_t BearingDegrees(const sPoint& a, const sPoint& b) {
  const double degrees = std::atan2(b.y - a.y, b.x - a.x) * 180 / 3.14159265358979323846;
  return static_cast<int32_t>(std::lround(degrees + 360)) % 360;
}

TEST_F(TemplatePageTest, SpokesAndTheCentreCrossStandOnTheLeadUnitsAngle) {
  // A 90 degree turn of the tractor and semi-trailer. The radii are drawn
  // when the turns have gone again, at the start, where the lead unit has
  // the start angle a0 (0, or -90 with the orientation set): with
  // c = a0 + 180 the spokes for d = 0, 30, 60 and 90 stand at c - (d - 90)
  // (c + (d - 90) turning the other way) round the centre, and the cross
  // through the centre at c and c + 90.
  struct Case {
    const char* name;
    int32_t orientation, direction;
    std::vector<int32_t> spokes;  // bearings from the centre, ascending
  };
  const Case cases[] = {
      {"a0 0, turning right", 0, 0, {180, 210, 240, 270}},
      {"a0 0, turning left", 0, 1, {90, 120, 150, 180}},
      {"a0 -90, turning right", 1, 0, {90, 120, 150, 180}},
      {"a0 -90, turning left", 1, 1, {0, 30, 60, 90}},
  };
  const auto vehicle = AddTractorSemiTrailer(library_).Vehicle;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewPage();
    options_.AngleMask = 1 << 2;  // 90 degrees
    options_.DisplayFlags = kTemplateWheelPaths | kTemplateBodyOutline;
    options_.Orientation = c.orientation;
    options_.TurnDirection = c.direction;
    ASSERT_EQ(Page(vehicle), 1);
    const std::vector<DwgEntityLine*> lines = Entities<DwgEntityLine>(kStructIdDwgEntityLine);
    const auto middle = [](const DwgEntityLine* l) {
      return sPoint{(l->StartPt.x + l->EndPt.x) / 2, (l->StartPt.y + l->EndPt.y) / 2, 0};
    };
    // The cross: two lines of one length sharing their middle.
    const DwgEntityLine* cross[2] = {};
    for (size_t i = 0; i < lines.size() && !cross[0]; ++i)
      for (size_t j = i + 1; j < lines.size(); ++j) {
        const double length = Distance(lines[i]->StartPt, lines[i]->EndPt);
        if (length > 0 && std::fabs(Distance(lines[j]->StartPt, lines[j]->EndPt) - length) < 1e-9 &&
            Distance(middle(lines[i]), middle(lines[j])) < 1e-9) {
          cross[0] = lines[i];
          cross[1] = lines[j];
          break;
        }
      }
    ASSERT_TRUE(cross[0]);
    const sPoint centre = middle(cross[0]);
    const double t = Distance(cross[0]->StartPt, cross[0]->EndPt) / 2;
    std::vector<int32_t> across;
    for (const DwgEntityLine* l : cross) across.push_back(BearingDegrees(l->StartPt, l->EndPt) % 180);
    std::sort(across.begin(), across.end());
    EXPECT_EQ(across, (std::vector<int32_t>{0, 90}));
    // The spokes: lines of length t pointing straight out from the centre.
    std::vector<int32_t> spokes;
    for (const DwgEntityLine* l : lines) {
      const double in = Distance(centre, l->StartPt);
      if (in > t && std::fabs(Distance(l->StartPt, l->EndPt) - t) < 1e-9 &&
          std::fabs(Distance(centre, l->EndPt) - in - t) < 1e-9)
        spokes.push_back(BearingDegrees(centre, l->StartPt));
    }
    std::sort(spokes.begin(), spokes.end());
    EXPECT_EQ(spokes, c.spokes);
  }
}

}  // namespace
