// The path's own items: the highlight symbol, overturn grip lines, the nose
// line, the errored state, the bare line; and the extents probe over them.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ReportPipelineSupport.h"
#include "drv/DRV_PathExtents.h"
#include "SystemSettings.h"
#include "rpt/RPT_DrawContext.h"
#include "rpt/RPT_OutlineBuilder.h"
#include "rpt/RPT_OutlineModel.h"
#include "rpt/RPT_PathItems.h"

namespace {

using namespace pipeline_testing;
using testing_support::Rounded;

// Prepares a path whose first section can be asked for grip lines at known coordinates. Tests pick
// the items to draw, run the pass, and compare the captured text or the recorded builds.
class PathItemsTest : public PipelineTest {
 protected:
  void SetUp() override {
    PipelineTest::SetUp();
    // The switch lives in the settings, outside this fixture, so its old value is kept for
    // TearDown to put back.
    savedTowLines_ = Settings->TowLineSwitch;
    Settings->TowLineSwitch = 1;
    path_->SpineVehicle->SpineVehicleCapability |= 1;
    section_ = FirstSection(path_);
    // A fatal failure here skips the test body, so the tests may use section_ and length_ without
    // checking them again.
    ASSERT_NE(section_, nullptr);
    length_ = path_->SpineVehicle->OverallLength;
    ASSERT_GT(length_, 0);
  }
  void TearDown() override {
    Settings->TowLineSwitch = savedTowLines_;
    PipelineTest::TearDown();
  }
  // Draws only the grip lines among the tow-line items.
  void AskForGripLines(double shift, int32_t driveFlags) {
    // Bit 0 switches the block on and 0x200 asks for grip lines. With 0x100 left out, the tow
    // lines at the last point stay away.
    path_->Graphics.TowLineAttributes.ReportFlags = 1 | 0x200;
    section_->RequestedDriveFlags = driveFlags;
    // The side and the forward request get the same point, angle and distance, so driveFlags alone
    // decides the outcome. At angle 0 the line runs along x at y = 2, from x = 1 to 1 + length_,
    // and the shift shows up purely in y.
    section_->RequestedSideOverturnGripPoint = {1, 2, 0};
    section_->RequestedSideOverturnGripLineAngle = 0;
    section_->RequestedSideOverturnInDU = shift;
    section_->RequestedForwardOverturnGripPoint = {1, 2, 0};
    section_->RequestedForwardOverturnGripLineAngle = 0;
    section_->RequestedForwardOverturnInDU = shift;
  }
  // Every item of the path switched off but those given, and its reports:
  // what the placement would draw of the rest stays out of the way.
  void OnlyItems(std::initializer_list<ReportAttribDetails*> on) {
    PathGraphicDetails& g = path_->Graphics;
    // Bit 0 is cleared in the eight blocks first and then set for the given ones, so the result
    // does not depend on what was on before. The other flag bits keep their values.
    for (ReportAttribDetails* block : {&g.PathAttributes, &g.ErroredPathAttributes, &g.WarningSymbolAttributes,
                                       &g.PathMaximumAttributes, &g.TowLineAttributes, &g.SectionMarkerAttributes,
                                       &g.ModelMarkerAttributes, &g.NoseAttributes})
      block->ReportFlags &= ~1;
    for (ReportAttribDetails* block : on) block->ReportFlags |= 1;
    for (void* r = path_->MainReports.Head; r; r = HeaderOf(r)->Next) static_cast<MainReport*>(r)->Flags &= ~1;
  }
  bool DrewGripLines(const std::vector<std::string>& lines) const {
    // A match at position 0 is a prefix test, which leaves the attributes after the points out of
    // it. The unshifted line at y = 2 is enough; y = 1.5 is its copy for a side shift of 0.5.
    for (const std::string& l : lines)
      if (l.rfind(Line(2), 0) == 0 || l.rfind(Line(1.5), 0) == 0) return true;
    return false;
  }
  // The text a grip line has in the capture, up to its last point. With a length of 8 and y = 1.5
  // the line runs from (1, 1.5) to (9, 1.5).
  std::string Line(double y) const {
    return "7 poly (1," + Rounded(y) + ",0) (" + Rounded(1 + length_) + "," + Rounded(y) + ",0)";
  }
  std::vector<std::string> Drawn() const {
    std::vector<std::string> lines;
    for (const std::string& l : sink_.Lines()) lines.push_back(l.substr(0, l.find(" closed")));
    return lines;
  }
  int32_t savedTowLines_ = 0;
  PathSection* section_ = nullptr;
  double length_ = 0;
};

TEST_F(PathItemsTest, OverturnGripLinesFollowTheSectionsRequests) {
  struct Case {
    const char* Name;
    int32_t Flags;
    double Shift;
    std::vector<double> Ys;
  };
  // 0x8 requests a side overturn, 0x4 a forward one, and 0x20 reverses the shift. A side shift of
  // 0.5 puts the copy at 2 - 0.5 = 1.5, or at 2.5 when reversed; forward is the mirror image. The
  // order of Ys matters, since the original line has to come before its copy.
  const std::vector<Case> cases = {
      {"no overturn request", 0, 0.5, {}},
      {"side: the line and its copy to the right", 0x8, 0.5, {2, 1.5}},
      {"side, other way", 0x8 | 0x20, 0.5, {2, 2.5}},
      {"side without a distance: the line alone", 0x8, 0, {2}},
      {"forward: the copy to the left", 0x4, 0.5, {2, 2.5}},
      {"forward, other way", 0x4 | 0x20, 0.5, {2, 1.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    testing_support::CaptureSink sink;
    // Attaching a new sink for each case keeps the lines of earlier cases out of the comparison.
    sink.Attach(&context_);
    AskForGripLines(c.Shift, c.Flags);
    EXPECT_EQ(DrawOverturnGripLines(&context_), 1);
    std::vector<std::string> expected;
    for (double y : c.Ys) expected.push_back(Line(y));
    std::vector<std::string> drawn;
    for (const std::string& l : sink.Lines()) drawn.push_back(l.substr(0, l.find(" closed")));
    EXPECT_EQ(drawn, expected);
  }
}

TEST_F(PathItemsTest, TheFirstFreshOrEmptySectionEndsTheGripLines) {
  // This request would draw one line on a driven section, so an empty capture must come from the
  // section's state. The result is still 1: having nothing to draw is no failure.
  AskForGripLines(0, 0x8);
  for (int32_t flags : {kSectionFresh, 0}) {
    section_->StatusFlags = flags;
    section_->Command = flags ? kCommandSteered : kCommandNone;
    testing_support::CaptureSink sink;
    sink.Attach(&context_);
    EXPECT_EQ(DrawOverturnGripLines(&context_), 1);
    EXPECT_TRUE(sink.Lines().empty()) << flags;
  }
}

// EmitPrimitive takes a plain function, which cannot hold state of its own, so the calls are
// counted here. A test resets the count before using it.
int32_t answersGiven = 0;
int32_t AnswerSeven(DoFuncData*) {
  ++answersGiven;
  return 7;
}

TEST_F(PathItemsTest, ASinkAnswerIsHandedUpAndAnAbortEndsTheDrawing) {
  OnlyItems({&path_->Graphics.TowLineAttributes});
  // The shift of 0.5 makes two lines available. A single call to the sink therefore shows that the
  // answer 7 stopped the drawing after the first.
  AskForGripLines(0.5, 0x8);
  context_.EmitPrimitive = AnswerSeven;
  answersGiven = 0;
  EXPECT_EQ(ProcessReports(&context_), 7);
  EXPECT_EQ(answersGiven, 1);

  testing_support::CaptureSink aborting;
  aborting.Attach(&context_);
  // The refused line is still captured, hence one line and not none. The pass answers 0 and must
  // leave no temporary records behind, even though it ended early.
  aborting.StopAt(1);
  EXPECT_EQ(ProcessReports(&context_), 0);
  EXPECT_EQ(aborting.Lines().size(), 1u);
  EXPECT_EQ(context_.TempRecords.Head, nullptr);
}

TEST_F(PathItemsTest, AnErroredPathDrawsNoTowItemsButItsMarkers) {
  AskForGripLines(0.5, 0x8);
  // The first pass shows that this request does draw grip lines while the path is sound, so their
  // absence below can be put down to the error flag.
  EXPECT_EQ(ProcessReports(&context_), 1);
  EXPECT_TRUE(DrewGripLines(sink_.Lines()));

  testing_support::CaptureSink errored;
  errored.Attach(&context_);
  Builds().clear();
  LastPoint(path_)->StatusFlags |= kPointOverSteered;
  // The first pass has already built these outlines. Marking them dirty makes the second pass
  // request them again, which is what leaves build records to look for.
  path_->Graphics.SectionMarkerAttributes.OutlineDirty = 1;
  path_->Graphics.ModelMarkerAttributes.OutlineDirty = 1;
  EXPECT_EQ(ProcessReports(&context_), 1);
  EXPECT_FALSE(DrewGripLines(errored.Lines()));
  std::vector<int32_t> requests;
  // Builds made for sub-reports are recorded as well, so the owner is checked before the request
  // is counted.
  for (const BuildRecord& b : Builds())
    if (b.Owner == "path") requests.push_back(b.Request);
  EXPECT_NE(std::find(requests.begin(), requests.end(), outline_kind::kCross), requests.end());
  EXPECT_NE(std::find(requests.begin(), requests.end(), outline_kind::kOctagon), requests.end());
}

TEST_F(PathItemsTest, TheHighlightSymbolReplacesEveryItem) {
  AskForGripLines(0.5, 0x8);
  struct Case {
    int32_t Mode;
    int32_t Request;
    int32_t Rgb;
  };
  // Mode 4 alone asks for the crossed square. Modes 1 to 3 share the plain square and differ in
  // colour, so request and colour are both compared.
  const std::vector<Case> cases = {
      {4, outline_kind::kCrossedSquare, 0xFF},
      {2, outline_kind::kSquare, 0xFF00FF},
      {3, outline_kind::kSquare, 0xFF},
      {1, outline_kind::kSquare, 0xFFFF00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Mode);
    Builds().clear();
    path_->HighlightMode = c.Mode;
    EXPECT_EQ(ProcessReports(&context_), 1);
    int32_t symbols = 0;
    for (const BuildRecord& b : Builds()) {
      if (b.Request != outline_kind::kSquare && b.Request != outline_kind::kCrossedSquare) continue;
      ++symbols;
      EXPECT_EQ(b.Request, c.Request);
      EXPECT_EQ(b.Rgb, c.Rgb);
    }
    // The records were cleared before the pass, so each mode has to build its symbol anew, and
    // exactly once. The capture is shared by the four cases, so a grip line drawn in an earlier
    // one would fail the later ones too.
    EXPECT_EQ(symbols, 1);
    EXPECT_FALSE(DrewGripLines(sink_.Lines()));
  }
}

// The polylines of a capture with the given number of vertices.
size_t PolylinesOf(const std::vector<std::string>& lines, size_t vertices) {
  size_t found = 0;
  // The capture writes a vertex as one bracketed group, so counting opening brackets counts
  // vertices: "(1,2,0) (9,2,0)" has two.
  for (const std::string& l : lines)
    if (l.rfind("7 poly", 0) == 0 && static_cast<size_t>(std::count(l.begin(), l.end(), '(')) == vertices) ++found;
  return found;
}

TEST_F(PathItemsTest, TheNoseLineTracesTheSecondarySteeringPointUnlessOnlyTheNoseIsAsked) {
  // A nonzero angle gives the trailer secondary steering, without which there would be no point
  // for the nose line to trace.
  SpineUnitOf(path_, 1)->MaxVirtualSecondarySteeringAngle = 0.1;
  OnlyItems({&path_->Graphics.NoseAttributes});
  const size_t points = static_cast<size_t>(CountLListElements(&path_->Points));
  // With more than 20 points, a polyline of that many vertices cannot be mistaken for a small
  // marker outline.
  ASSERT_GT(points, 20u);
  EXPECT_EQ(ProcessReports(&context_), 1);
  // One vertex per point of the section, from the point it started at.
  EXPECT_EQ(PolylinesOf(sink_.Lines(), points), 1u);
  // Each vertex lies the trailer's axle offset ahead of the trailer along
  // its heading: the trailer is the rearmost unit with secondary steering.
  const double offset = SpineUnitOf(path_, 1)->EFAxleOffset;
  std::string trace = "7 poly";
  // The expected text is built from the stored locations of unit 1, the trailer. A location at
  // (10, 0) with angle 0 and an offset of 3 gives the vertex (13, 0).
  for (const PathPoint* p = FirstPoint(path_); p; p = NextPoint(p)) {
    const UnitLocation& at = UnitLocationsOf(p)[1];
    trace += " (" + Rounded(at.Point.x + offset * std::cos(at.Angle)) + "," +
             Rounded(at.Point.y + offset * std::sin(at.Angle)) + "," + Rounded(at.Point.z) + ")";
  }
  // Including " closed=0" in the prefix pins the end of the trace: a line with further vertices,
  // or a closed one, would not match.
  EXPECT_EQ(std::count_if(sink_.Lines().begin(), sink_.Lines().end(),
                          [&](const std::string& l) { return l.rfind(trace + " closed=0", 0) == 0; }),
            1);

  testing_support::CaptureSink nose;
  nose.Attach(&context_);
  // A nonzero mask narrows the pass to the nose itself, so the trace along the path has to be
  // missing.
  context_.ElementMask = 1;
  EXPECT_EQ(ProcessReports(&context_), 1);
  EXPECT_EQ(PolylinesOf(nose.Lines(), points), 0u);
}

TEST_F(PathItemsTest, ThePassLeavesNoDepthAndGivesTheSubReportBack) {
  SubReport_Header* body = Find(kSubReportOutlineWithLoci, -2);
  context_.OutputMask = 0x7f;
  // The two values are treated differently: the depth must end at 0 and not return to 5, while the
  // sub-report must be the same pointer as before.
  context_.ZDepth = 5;
  context_.SubReport = body;
  EXPECT_EQ(ProcessPathItems(&context_, 0), 1);
  EXPECT_EQ(context_.ZDepth, 0);
  EXPECT_EQ(context_.SubReport, body);
}

TEST_F(PathItemsTest, TheBareLineIsAskedForWhenNothingIsEnabled) {
  PathGraphicDetails& g = path_->Graphics;
  const int32_t withReports = CountEnabledReportItems(path_);
  EXPECT_GT(withReports, 0);
  // Warning symbols and maxima do not count.
  g.WarningSymbolAttributes.ReportFlags ^= 1;
  g.PathMaximumAttributes.ReportFlags ^= 1;
  EXPECT_EQ(CountEnabledReportItems(path_), withReports);
  for (ReportAttribDetails* block : {&g.PathAttributes, &g.ErroredPathAttributes, &g.TowLineAttributes,
                                     &g.SectionMarkerAttributes, &g.ModelMarkerAttributes, &g.NoseAttributes})
    block->ReportFlags &= ~1;
  for (void* r = path_->MainReports.Head; r; r = HeaderOf(r)->Next) static_cast<MainReport*>(r)->Flags &= ~1;
  EXPECT_EQ(CountEnabledReportItems(path_), 0);
  // Drawing the bare line must not leave the path block switched on, or the next count would no
  // longer be 0.
  const int32_t lineFlags = g.PathAttributes.ReportFlags;
  EXPECT_EQ(ProcessReports(&context_), 1);
  EXPECT_TRUE(SubReportPasses().empty());
  EXPECT_EQ(g.PathAttributes.ReportFlags, lineFlags);
}

// ---------------------------------------------------------------------------
// The extents probe

TEST_F(PathItemsTest, TheExtentsSinkWidensByEachPrimitivesGeometry) {
  struct Case {
    const char* Name;
    int32_t Kind;
    double MinX, MinY, MaxX, MaxY;
  };
  sPLine line;
  for (sPoint p : {sPoint{1, -2, 0}, sPoint{4, 3, 0}}) line.Add(&p);
  // Each expected box follows from the geometry set below. The sides (-1, 5) and (2, 0) span x
  // from -1 to 2 and y from 0 to 5; the circle of radius 1 about (10, 20) spans 9 to 11 and 19 to
  // 21. Text leaves the start values as they are.
  const std::vector<Case> cases = {
      {"arc segment: its sides", kPrimitiveArcSegment, -1, 0, 2, 5},
      {"circle: its square", kPrimitiveCircle, 9, 19, 11, 21},
      {"polyline: its vertices", kPrimitivePolyline, 1, -2, 4, 3},
      {"text: nothing", kPrimitiveText, 1e38, 1e38, -1e38, -1e38},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The box is stored as low x, low y, high x, high y and starts inside out, so the first point
    // met replaces all four values.
    double box[4] = {1e38, 1e38, -1e38, -1e38};
    DoFuncData probe;
    probe.SinkData = box;
    // The geometry of every kind is filled in at once, so a sink that read the wrong fields for a
    // kind would give a wrong box.
    probe.SegmentSide1 = {-1, 5, 0};
    probe.SegmentSide2 = {2, 0, 0};
    probe.CircleCentre = {10, 20, 0};
    probe.CircleRadius = 1;
    probe.PolyLine = &line;
    probe.PrimitiveKind = c.Kind;
    EXPECT_EQ(PathExtentsCallback(&probe), 1);
    // The sink also resets the kind, which marks the primitive as consumed.
    EXPECT_EQ(probe.PrimitiveKind, kPrimitiveNone);
    EXPECT_EQ(box[0], c.MinX);
    EXPECT_EQ(box[1], c.MinY);
    EXPECT_EQ(box[2], c.MaxX);
    EXPECT_EQ(box[3], c.MaxY);
  }
  // The cases share this line through the probe's pointer, so it is dropped after the last of
  // them.
  line.Drop();
}

TEST_F(PathItemsTest, TheExtentsOfAPathAreTheBoxOfWhatItDraws) {
  struct Case {
    const char* Name;
    double Shift;  // of the second grip line, below the first at y = 2
    double LowY;
  };
  // A box of no height is still a box: its two corners are kept.
  for (const Case& c : {Case{"two lines apart", 0.5, 1.5}, Case{"both lines on one y", 0, 2}}) {
    SCOPED_TRACE(c.Name);
    OnlyItems({&path_->Graphics.TowLineAttributes});
    AskForGripLines(c.Shift, 0x8);
    // The corners start at 7, a value no expected corner has, so one left unwritten would show.
    sPoint low{7, 7, 7}, high{7, 7, 7};
    EXPECT_EQ(CalculatePathExtents(path_, 0, &low, &high), 1);
    EXPECT_DOUBLE_EQ(low.x, 1);
    EXPECT_DOUBLE_EQ(low.y, c.LowY);
    EXPECT_DOUBLE_EQ(high.x, 1 + length_);
    EXPECT_DOUBLE_EQ(high.y, 2);
  }
}

int32_t TextOnlyWarnings(CorvaldCadEntity*, DoFuncData* context, LinkedList*, const WarningSymbolTypeMap*,
                         const WarningSymbolTestIDMap*, const StyleAttrib*, const StyleAttrib*, const StyleAttrib*) {
  context->TextString = u"!";
  // The text stands well away from the origin: if its position counted, the extents could not come
  // out as zero.
  context->TextPosition = {50, 60, 0};
  context->PrimitiveKind = kPrimitiveText;
  return EmitContextPrimitive(context);
}

TEST_F(PathItemsTest, APathThatDrawsOnlyTextHasItsExtentsAtTheOrigin) {
  StoreSlot<slot::DrawWarningSymbols>(Settings, TextOnlyWarnings);
  // Model markers draw nothing on a path of one drive model; kept on, they
  // keep the bare path line away.
  OnlyItems({&path_->Graphics.WarningSymbolAttributes, &path_->Graphics.ModelMarkerAttributes});
  // Text widens nothing, so the box is still inside out when the drawing ends. The corners must
  // then be reported as the origin with a result of 1, and neither the huge start values nor the
  // 7s may come through.
  sPoint low{7, 7, 7}, high{7, 7, 7};
  EXPECT_EQ(CalculatePathExtents(path_, 0, &low, &high), 1);
  EXPECT_EQ(low.x, 0);
  EXPECT_EQ(low.y, 0);
  EXPECT_EQ(high.x, 0);
  EXPECT_EQ(high.y, 0);
}

// The outlines of the path's own items as markers whose vertex counts name
// them: tow lines 3, the two steering indicators 4 and 5, the section cross
// 6, the model octagon 7; sub-reports get empty outlines.
int32_t MarkerBuild(PathHeader* path, SubReport_Header* sub, ShapeOutlineExtents*, int32_t, int32_t, int32_t,
                    int32_t kind, int32_t calcOnly, ObjectMapEntry**, const char16_t*, ShapeOutlines** model) {
  if (!model) return 1;
  // A model passed in is added to and not replaced. This comes before the sub-report check so that
  // a sub-report also receives a model, though an empty one.
  if (!*model) *model = NewShapeOutlines(path->VehicleData ? path->VehicleData->CurrentIDCounter : 0, 0);
  if (sub) return 1;
  namespace k = outline_kind;
  const int32_t vertices = kind == k::kTowLines           ? 3
                           : kind == k::kForwardIndicator ? 4
                           : kind == k::kReverseIndicator ? 5
                           : kind == k::kCross            ? 6
                           : kind == k::kOctagon          ? 7
                                                          : 0;
  std::vector<sPoint> points;
  for (int32_t i = 0; i < vertices; ++i) points.push_back({1000.0 * i, 0, 0});
  // Kinds outside the table have no vertices and add no polyline, so they cannot disturb the
  // counts.
  if (!points.empty()) AddPolylinePoints(*model, calcOnly, PolylineSpec{}, points);
  return 1;
}

TEST_F(PathItemsTest, TowLinesAndGripLinesFollowTheTowBlocksFlags) {
  StoreSlot<slot::GetShapeOutLine>(Settings, MarkerBuild);
  OnlyItems({&path_->Graphics.TowLineAttributes});
  struct Case {
    const char* Name;
    int32_t ReportFlags;
    size_t TowLines;  // tow-line outlines drawn (at the last point)
    bool GripLines;
  };
  // Bit 0 by itself draws the tow lines, and 0x200 takes their place unless 0x100 is set too. Tow
  // lines have three vertices here and grip lines two, so the two checks cannot count each other's
  // output.
  const std::vector<Case> cases = {
      {"tow lines at the end and grip lines", 1 | 0x100 | 0x200, 1, true},
      {"grip lines instead", 1 | 0x200, 0, true},
      {"tow lines alone", 1, 1, false},
      {"tow lines at the end alone", 1 | 0x100, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    AskForGripLines(0.5, 0x8);
    path_->Graphics.TowLineAttributes.ReportFlags = c.ReportFlags;
    // The outline is marked dirty so that it is built again under the flags of this case.
    path_->Graphics.TowLineAttributes.OutlineDirty = 1;
    testing_support::CaptureSink sink;
    sink.Attach(&context_);
    EXPECT_EQ(ProcessReports(&context_), 1);
    EXPECT_EQ(PolylinesOf(sink.Lines(), 3), c.TowLines);
    EXPECT_EQ(DrewGripLines(sink.Lines()), c.GripLines);
  }
}

TEST_F(PathItemsTest, WithAnElementMaskOnlyTheNoseOutlineIsDrawn) {
  StoreSlot<slot::GetShapeOutLine>(Settings, MarkerBuild);
  SystemSettings& system = Settings->ActiveSystemSettings;
  const int32_t savedA = system.DriveShowReportAOutlinesFlags, savedB = system.DriveShowReportBOutlinesFlags;
  // The system's own outline flags are cleared so that the total of four lines below is made up of
  // the path's items alone. They are put back at the end, which a failed EXPECT does not prevent.
  system.DriveShowReportAOutlinesFlags = system.DriveShowReportBOutlinesFlags = 0;
  PathGraphicDetails& g = path_->Graphics;
  // The other items are switched on deliberately: it is the mask that has to keep them out, not
  // their flags.
  OnlyItems({&g.PathAttributes, &g.ErroredPathAttributes, &g.TowLineAttributes, &g.SectionMarkerAttributes,
             &g.ModelMarkerAttributes, &g.NoseAttributes});
  g.Flags |= 1;
  AskForGripLines(0.5, 0x8);
  g.TowLineAttributes.ReportFlags = 1 | 0x100 | 0x200;
  SpineUnitOf(path_, 1)->MaxVirtualSecondarySteeringAngle = 0.1;  // a nose line to leave out
  context_.ElementMask = 0x40;
  EXPECT_EQ(ProcessReports(&context_), 1);
  // The nose at the first and the last point: both indicators each time.
  EXPECT_EQ(PolylinesOf(sink_.Lines(), 4), 2u);
  EXPECT_EQ(PolylinesOf(sink_.Lines(), 5), 2u);
  // Two outlines with four vertices and two with five make up the four lines, so no tow line,
  // marker, grip line or nose trace was drawn.
  EXPECT_EQ(sink_.Lines().size(), 4u);
  system.DriveShowReportAOutlinesFlags = savedA;
  system.DriveShowReportBOutlinesFlags = savedB;
}

TEST_F(PathItemsTest, WithNothingEnabledThePathLineIsDrawnPlain) {
  PathGraphicDetails& g = path_->Graphics;
  OnlyItems({});
  // Bit 0 is clear, so the block counts as disabled although it carries a label request. The plain
  // line must ignore that request and leave the flags as they were.
  g.PathAttributes.ReportFlags = 0x100;  // labels asked for, switched off
  ASSERT_EQ(CountEnabledReportItems(path_), 0);
  const size_t points = static_cast<size_t>(CountLListElements(&path_->Points));
  EXPECT_EQ(ProcessReports(&context_), 1);
  // One open line through every point, no labels.
  ASSERT_EQ(sink_.Lines().size(), 1u);
  EXPECT_EQ(PolylinesOf(sink_.Lines(), points), 1u);
  EXPECT_EQ(sink_.Lines()[0].find(" closed=1"), std::string::npos);
  EXPECT_EQ(g.PathAttributes.ReportFlags, 0x100);
}

// A section not yet driven starts at the last point but has no point of its
// own: it adds no nose line, where a line of one vertex would reach the
// sinks (and an exploded path) as a stray polyline.
TEST_F(PathItemsTest, ASectionWithoutPointsOfItsOwnAddsNoNoseLine) {
  StoreSlot<slot::GetShapeOutLine>(Settings, MarkerBuild);
  SpineUnitOf(path_, 1)->MaxVirtualSecondarySteeringAngle = 0.1;
  OnlyItems({&path_->Graphics.NoseAttributes});
  auto* fresh = AllocateRecord<PathSection>(kStructIdPathSection, "PathItemsTest", __LINE__);
  ASSERT_NE(fresh, nullptr);
  fresh->Header.Parent = path_;
  fresh->Model = section_->Model;
  fresh->Command = kCommandNone;
  fresh->StatusFlags = kSectionFresh;
  fresh->Direction = kForwards;
  // The section begins where the path ends, so no point follows for it to trace.
  fresh->StartPoint = LastPoint(path_);
  AddToLList(fresh, &path_->Sections);
  const size_t points = static_cast<size_t>(CountLListElements(&path_->Points));
  EXPECT_EQ(ProcessReports(&context_), 1);
  // The two indicators at the first and at the last point, and the one
  // driven section's line through every point.
  EXPECT_EQ(PolylinesOf(sink_.Lines(), 4), 2u);
  EXPECT_EQ(PolylinesOf(sink_.Lines(), 5), 2u);
  EXPECT_EQ(PolylinesOf(sink_.Lines(), points), 1u);
  EXPECT_EQ(PolylinesOf(sink_.Lines(), 1), 0u);
  // Two indicators at two points and one trace make five lines, which leaves no room for a stray
  // one from the new section.
  EXPECT_EQ(sink_.Lines().size(), 5u);
}

}  // namespace
