// Clearance results of hand-built ground lines across a path running along
// y: ranges coloured by contour, the sections chosen with their labels,
// titles and origins, depth zones, and what invalid data leaves alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CaptureSink.h"
#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "GlobalVariables.h"
#include "LibraryBuilder.h"
#include "PathBuilder.h"
#include "Paths.h"
#include "Slots.h"
#include "clay/CLAY_Colours.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "drv/DRV_PATH.h"
#include "rpt/RPT_ClearanceResults.h"

namespace {
namespace rpt_clearance_results_test {

namespace {

using testing_support::CaptureSink;
constexpr char kFile[] = "ClearanceResultsTest";
constexpr int32_t kContour0 = 0xFF0000;
constexpr int32_t kContour1 = 0x00FF00;

// One ground line: where it crosses the path, its smallest clearance, the
// infringed ranges and those of the second contour.
struct Line {
  double at;  // the path's y
  double clearance;
  std::vector<std::pair<double, double>> infringed;
  std::vector<std::pair<double, double>> contour1;
  double top = 3;     // the vehicle's top elevation
  double start = 3.5;  // the vehicle's faces
  double end = 6.5;
};

class ClearanceResultsTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    drawing_.emplace();
    library_.emplace();
    path_ = drawing_->NewPath(*library_, library_builder::AddRigidTruck(*library_).Vehicle);
    ASSERT_NE(path_, nullptr);
    ScalingUnitDetails* metres = nullptr;
    FindScalingUnitFromID(12, &metres);
    drawing_->Settings()->ReportingUnits = metres;
    sink_.Attach(&context_);
    context_.CoreObject = path_;
    attributes_.RGB = 0x123456;
    context_.CurrentAttributes = &attributes_;
  }
  void TearDown() override {
    drawing_.reset();
    library_.reset();
    EngineTest::TearDown();
  }

  static void AddRanges(LinkedList* list, const std::vector<std::pair<double, double>>& ranges) {
    for (const auto& [from, to] : ranges) {
      auto* range = AllocateRecord<PathCrossSectionGroundedSection>(kStructIdPathCrossSectionGroundedSection, kFile,
                                                                    __LINE__);
      range->StartStation = from;
      range->EndStation = to;
      AddToLList(range, list);
    }
  }
  // Lines across the path (x from -5 to 5 at the path's y) over flat ground
  // at elevation 0, the vehicle between its faces from 0.3 up to its top.
  void Build(const std::vector<Line>& lines) {
    auto* data = AllocateRecord<PathClearanceData>(kStructIdPathClearanceData, kFile, __LINE__);
    data->Header.Parent = path_;
    data->Contours[0] = {1, 0, kContour0};
    data->Contours[1] = {1, 100000, kContour1};
    data->FirstProfileOriginPoint = sPoint{100, 0, 0};
    for (const Line& l : lines) {
      auto* g = AllocateRecord<PathClearanceGroundLine>(kStructIdPathClearanceGroundLine, kFile, __LINE__);
      g->StartPt = sPoint{-5, l.at, 0};
      g->EndPt = sPoint{5, l.at, 0};
      g->Angle = 0;
      g->PathLineStation = 5;
      g->SurfaceProfile.Add(0.0, 0.0);
      g->SurfaceProfile.Add(10.0, 0.0);
      g->VehicleBottomProfile.Add(l.start, 0.3);
      g->VehicleBottomProfile.Add(l.end, 0.3);
      g->VehicleTopProfile.Add(l.start, l.top);
      g->VehicleTopProfile.Add(l.end, l.top);
      g->StartVehicleFaceStation = l.start;
      g->EndVehicleFaceStation = l.end;
      g->MinDistMaxDepth = l.clearance;
      g->MinSurfacePoint = sPoint{5, 0, 0};
      g->MinVehiclePoint = sPoint{5, 0.3, 0};
      AddRanges(&g->GroundedSections, l.infringed);
      AddRanges(&g->ContourSections[1], l.contour1);
      AddToLList(g, &data->GroundLines);
    }
    path_->ClearanceData = data;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const std::string& line : sink_.Lines()) {
      const size_t quote = line.find('"');
      if (line.rfind("5 text", 0) == 0) texts.push_back(line.substr(quote + 1, line.rfind('"') - quote - 1));
    }
    return texts;
  }
  // The y of the text's position.
  double TextY(const std::string& text) const {
    for (const std::string& line : sink_.Lines())
      if (line.find("\"" + text + "\"") != std::string::npos) {
        double x, y;
        if (std::sscanf(line.c_str(), "5 text (%lf,%lf", &x, &y) == 2) return y;
      }
    return NAN;
  }

  std::optional<testing_support::PathDrawing> drawing_;
  std::optional<library_builder::Library> library_;
  PathHeader* path_ = nullptr;
  DoFuncData context_;
  EntityAttribDetails attributes_{};
  CaptureSink sink_;
};

TEST_F(ClearanceResultsTest, EachStationShowsTheLastContourCoveringIt) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> infringed, contour1;
    bool contour0Valid;
    std::vector<std::string> lines;  // "from-to colour" along the line
  };
  const Case cases[] = {
      {"second contour inside the first", {{2, 10}}, {{4, 6}}, true, {"2-4 ff0000", "4-6 ff00", "6-10 ff0000"}},
      {"second contour after the first's last range", {{2, 4}}, {{6, 8}}, true, {"2-4 ff0000"}},
      {"second contour from the end of the first's last range", {{2, 4}}, {{4, 6}}, true, {"2-4 ff0000"}},
      {"first contour switched off", {{2, 10}}, {{4, 6}}, false, {"4-6 ff00"}},
      {"no ranges", {}, {}, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build({{0, 0.1, c.infringed, c.contour1}});
    path_->ClearanceData->Contours[0].Valid = c.contour0Valid ? 1 : 0;
    sink_ = CaptureSink();
    sink_.Attach(&context_);
    ASSERT_EQ(DrawPathClearanceRanges(&context_), 1);
    std::vector<std::string> lines;
    for (const std::string& line : sink_.Lines()) {
      double x1, y1, z1, x2, y2, z2;
      char rgb[16];
      if (std::sscanf(line.c_str(), "7 poly (%lf,%lf,%lf) (%lf,%lf,%lf) closed=%*d fill=%*d unit=%*d label=%*d rgb=0x%15s",
                      &x1, &y1, &z1, &x2, &y2, &z2, rgb) == 7)
        lines.push_back(testing_support::Rounded(x1 + 5) + "-" + testing_support::Rounded(x2 + 5) + " " + rgb);
    }
    EXPECT_EQ(lines, c.lines);
    DropPathClearanceData(path_);
  }
}

TEST_F(ClearanceResultsTest, EachRunOfInfringementGetsOneSectionAtItsClosestApproach) {
  Build({{0, 0.2, {{4, 5}}, {}},
         {1, 0.1, {{4, 5}}, {}},
         {2, 0.5, {}, {}},
         {3, 0.05, {{4, 5}}, {}},
         {4, 0.3, {{4, 5}}, {}}});
  ASSERT_EQ(DrawPathClearanceResults(&context_), 1);
  const std::vector<std::string> texts = Texts();
  auto count = [&](const std::string& text) { return std::count(texts.begin(), texts.end(), text); };
  EXPECT_EQ(count("Section A - A"), 1);
  EXPECT_EQ(count("Section B - B"), 1);
  EXPECT_EQ(count("0.1m"), 1);
  EXPECT_EQ(count("0.05m"), 1);
  EXPECT_EQ(count("0.2m") + count("0.3m") + count("0.5m"), 0);
  const std::string title = "Path " + std::to_string(path_->HostData.ID) + " Rigid truck";
  ASSERT_EQ(count(title), 1);
  EXPECT_LT(TextY(title), TextY("Section A - A"));
  EXPECT_LT(TextY("Section A - A"), TextY("Section B - B"));
  EXPECT_EQ(attributes_.RGB, 0x123456);
}

TEST_F(ClearanceResultsTest, WithoutInfringementTheClosestAndTheWidestAreDrawn) {
  struct Case {
    const char* name;
    std::vector<Line> lines;
    std::vector<std::string> balloons;  // the clearances labelled, in order
  };
  const Case cases[] = {
      {"one ground line is both", {{0, 0.4, {}, {}}, {1, 0.2, {}, {}, 3, 2, 8}, {2, 0.3, {}, {}}}, {"0.2m"}},
      {"the widest first", {{0, 0.4, {}, {}, 3, 2, 8}, {1, 0.2, {}, {}}, {2, 0.3, {}, {}}}, {"0.4m", "0.2m"}},
      {"the closest first", {{0, 0.2, {}, {}}, {1, 0.4, {}, {}}, {2, 0.3, {}, {}, 3, 2, 8}}, {"0.2m", "0.3m"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build(c.lines);
    sink_ = CaptureSink();
    sink_.Attach(&context_);
    ASSERT_EQ(DrawPathClearanceResults(&context_), 1);
    std::vector<std::string> balloons;
    for (const std::string& text : Texts())
      if (text.size() > 1 && text.back() == 'm' && text[0] == '0') balloons.push_back(text);
    EXPECT_EQ(balloons, c.balloons);
    DropPathClearanceData(path_);
  }
}

// Ties go to the first ground line: the closest approach of a run, the
// closest of all and the widest vehicle (a later one only when strictly
// wider). Each section's cut line starts 1 m before its ground line, at
// (-6, y), and breaks 0.5 m before the vehicle's face, at (-2, y).
TEST_F(ClearanceResultsTest, TiesGoToTheFirstGroundLine) {
  struct Case {
    const char* name;
    std::vector<Line> lines;
    std::vector<std::string> cuts;  // the sections' ground lines, by y
  };
  const Case cases[] = {
      {"a run of equal clearances", {{0, 0.1, {{4, 5}}, {}}, {1, 0.1, {{4, 5}}, {}}, {2, 0.5, {}, {}}}, {"0"}},
      {"no infringement, equal clearances and widths", {{0, 0.2, {}, {}}, {1, 0.2, {}, {}}}, {"0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build(c.lines);
    sink_ = CaptureSink();
    sink_.Attach(&context_);
    sPoint origin{100, 0, 0};
    std::u16string label = u"A";
    ASSERT_EQ(DrawClearanceSections(&context_, &origin, &label), 1);
    std::vector<std::string> cuts;
    for (const std::string& line : sink_.Lines()) {
      double y1 = 0, y2 = 0;
      if (std::sscanf(line.c_str(), "7 poly (-6,%lf,0) (-2,%lf,0)", &y1, &y2) == 2) cuts.push_back(testing_support::Rounded(y1));
    }
    EXPECT_EQ(cuts, c.cuts);
    DropPathClearanceData(path_);
  }
}

// However many sections a path has, no two labels read alike: after both
// alphabets come two capitals, and after "ZZ" three.
TEST_F(ClearanceResultsTest, LabelsStayUniqueBeyondBothAlphabets) {
  std::vector<std::u16string> labels;
  std::u16string label = u"A";
  for (int32_t i = 0; i < 52 + 26 * 26 + 2; ++i, label = NextSectionLabel(label)) labels.push_back(label);
  std::u16string single;
  for (size_t i = 0; i < 52; ++i) single += labels[i];
  EXPECT_EQ(single, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  struct Case {
    size_t Index;
    const char16_t* Label;
  };
  for (const Case& c : {Case{52, u"AA"}, Case{53, u"AB"}, Case{77, u"AZ"}, Case{78, u"BA"}, Case{52 + 675, u"ZZ"},
                        Case{52 + 676, u"AAA"}, Case{52 + 677, u"AAB"}})
    EXPECT_EQ(labels[c.Index], c.Label) << c.Index;
  EXPECT_EQ(std::set<std::u16string>(labels.begin(), labels.end()).size(), labels.size());
  // What is not a label starts the run again.
  for (const char16_t* odd : {u"", u"5", u"Ab", u"A1"}) EXPECT_EQ(NextSectionLabel(odd), u"A");
}

// Sixty runs of infringement: sixty sections, each with its own label, the
// path's title over the first alone.
TEST_F(ClearanceResultsTest, SixtySectionsAreLabelledApart) {
  std::vector<Line> lines;
  for (int32_t i = 0; i < 60; ++i) {
    lines.push_back({2.0 * i, 0.1, {{4, 5}}, {}});
    lines.push_back({2.0 * i + 1, 0.5, {}, {}});
  }
  Build(lines);
  ASSERT_EQ(DrawPathClearanceResults(&context_), 1);
  std::vector<std::string> sections;
  for (const std::string& text : Texts())
    if (text.rfind("Section ", 0) == 0) sections.push_back(text);
  ASSERT_EQ(sections.size(), 60u);
  EXPECT_EQ(std::set<std::string>(sections.begin(), sections.end()).size(), 60u);
  EXPECT_EQ(sections[51], "Section z - z");
  EXPECT_EQ(sections[52], "Section AA - AA");
  EXPECT_EQ(sections[59], "Section AH - AH");
  const std::vector<std::string> texts = Texts();
  // Each end marker of the 53rd section carries its label.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "AA"), 2);
  const std::string title = "Path " + std::to_string(path_->HostData.ID) + " Rigid truck";
  EXPECT_EQ(std::count(texts.begin(), texts.end(), title), 1);
}

TEST_F(ClearanceResultsTest, ATallSectionRaisesTheOriginByTenMetresAtMost) {
  struct Case {
    const char* name;
    double top;
    double start, end;
    double rise;             // of the origin, after the label's 0.75 m
    const char* firstLine;   // the cut line's first piece
  };
  const Case cases[] = {
      {"two metres", 2, 3.5, 6.5, 2 + 2.5, "(-6,0,0) (-2,0,0)"},
      {"thirty metres", 30, 3.5, 6.5, 10, "(-6,0,0) (-2,0,0)"},
      {"faces at one station", 2, 5, 5, 2 + 2.5, "(-6,0,0) (6,0,0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build({{0, 0.1, {}, {}, c.top, c.start, c.end}});
    path_->SpineVehicle->OverallWidth = 2.5;
    sink_ = CaptureSink();
    sink_.Attach(&context_);
    sPoint origin{100, 0, 0};
    std::u16string label = u"B";
    const auto* line = static_cast<const PathClearanceGroundLine*>(path_->ClearanceData->GroundLines.Head);
    ASSERT_EQ(DrawClearanceSection(&context_, line, &origin, &label), 1);
    EXPECT_NEAR(origin.y, 0.75 + c.rise, 1e-9);
    EXPECT_EQ(label, u"C");
    ASSERT_FALSE(sink_.Lines().empty());
    EXPECT_EQ(sink_.Lines().front().rfind(std::string("7 poly ") + c.firstLine + " closed=0", 0), 0u)
        << sink_.Lines().front();
    DropPathClearanceData(path_);
  }
  EXPECT_EQ(DrawClearanceSection(&context_, nullptr, nullptr, nullptr), 1);
}

// The smallest clearance is labelled on the path: a crossed circle at the
// vehicle's nearest point, a leader from it to 6 m out from the vehicle's face
// and 1 m to the left, and a balloon of 2/3 of the text's width beyond. The
// label goes out on the side where the neighbouring ground lines spread more;
// on a tie, on the start side.
TEST_F(ClearanceResultsTest, TheClearanceBalloonGoesOutWhereTheGroundLinesSpread) {
  struct Case {
    const char* name;
    double at;    // the ground line's y; its neighbour lies 1 to its left
    bool fanned;  // a neighbour turned by 0.1 rad, spreading at the far face
    const char* mark;
    const char* leader;
    const char* balloon;
    const char* text;
  };
  // Faces at stations 3.5 and 6.5 from (-5, 0): (-1.5, 0) and (1.5, 0); the
  // nearest point at station 5, (0, 0). "0.1m" is 1.2 wide, the balloon's
  // radius 0.8, 0.8 / |(7.5, 1)| = 0.105731 along the leader. A line at
  // y = 2 moves everything 2 to the left, the leader's direction with it.
  const Case cases[] = {
      {"no spread: the start side", 0, false, "4 circle (0,0,0) r0.1 ", "7 poly (0,0,0) (-7.5,-1,0) closed=0",
       "4 circle (-8.292982,-1.105731,0) r0.8 ", "5 text (-8.892982,-1.605731,0) h1 w1.2 a0 \"0.1m\""},
      {"spreading at the end face", 0, true, "4 circle (0,0,0) r0.1 ", "7 poly (0,0,0) (7.5,1,0) closed=0",
       "4 circle (8.292982,1.105731,0) r0.8 ", "5 text (7.692982,0.605731,0) h1 w1.2 a0 \"0.1m\""},
      {"off the x axis: the start side", 2, false, "4 circle (0,2,0) r0.1 ", "7 poly (0,2,0) (-7.5,1,0) closed=0",
       "4 circle (-8.292982,0.894269,0) r0.8 ", "5 text (-8.892982,0.394269,0) h1 w1.2 a0 \"0.1m\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build({{c.at, 0.1, {}, {}}, {c.at + 1, 0.4, {}, {}}});
    auto* line = static_cast<PathClearanceGroundLine*>(path_->ClearanceData->GroundLines.Head);
    if (c.fanned) static_cast<PathClearanceGroundLine*>(line->Header.Next)->Angle = 0.1;
    sink_ = CaptureSink();
    sink_.Attach(&context_);
    sPoint origin{100, 0, 0};
    std::u16string label = u"A";
    ASSERT_EQ(DrawClearanceSection(&context_, line, &origin, &label), 1);
    auto drawn = [&](const std::string& start) {
      for (const std::string& l : sink_.Lines())
        if (l.rfind(start, 0) == 0) return true;
      return false;
    };
    EXPECT_TRUE(drawn(c.mark)) << sink_.Text();
    EXPECT_TRUE(drawn(c.leader)) << sink_.Text();
    EXPECT_TRUE(drawn(c.balloon)) << sink_.Text();
    EXPECT_TRUE(drawn(c.text)) << sink_.Text();
    DropPathClearanceData(path_);
  }
}

// Further profiles and the faces cut by the line are drawn under the ground
// and the vehicle, each in the colour of its group or kind; the faces are
// lifted by half a millimetre, and they widen the section's elevation range.
TEST_F(ClearanceResultsTest, ProfilesOfTheLineAreDrawnByGroupAndKind) {
  Build({{0, 0.1, {}, {}}});
  auto* line = static_cast<PathClearanceGroundLine*>(path_->ClearanceData->GroundLines.Head);
  auto profile = [](LinkedList* list, int32_t unit, int32_t side, std::vector<std::pair<double, double>> points,
                    bool closed) {
    auto* p = AllocateRecord<PathClearanceVehicleProfile>(kStructIdPathClearanceVehicleProfile, kFile, __LINE__);
    p->UnitNo = unit;
    p->Side = side;
    for (const auto& [x, y] : points) p->Section.Add(x, y);
    p->Section.Closed = closed ? 1 : 0;
    AddToLList(p, list);
  };
  profile(&line->SpareProfiles, 1, 0, {{1, 1}, {2, 1}}, false);
  profile(&line->SpareProfiles, 0, 0, {{1, 0}, {2, 0}, {2, 1}}, true);
  profile(&line->SpareProfiles, 1, 0, {{3, 0}, {4, 0}, {4, 1}}, true);
  profile(&line->SpareProfiles, 2, 0, {{5, 0}, {6, 0}, {6, 1}}, true);
  profile(&line->SectionProfiles, 0, 6, {{3, -2}, {4, -2}}, false);
  profile(&line->SectionProfiles, 3, 6, {{5, -1}, {6, -1}}, false);
  profile(&line->SectionProfiles, 0, 5, {{7, 1}, {8, 1}}, false);
  profile(&line->SectionProfiles, 0, 4, {{9, 1}, {10, 1}}, false);

  sPoint origin{100, 0, 0};
  std::u16string label = u"B";
  ASSERT_EQ(DrawClearanceSection(&context_, line, &origin, &label), 1);
  // The lowest face lies at -2: the section stands on it, 0.75 m above the
  // origin after the label, so a y of 0 is drawn at 2.75.
  auto colourOf = [&](const std::string& points) -> int32_t {
    for (const std::string& l : sink_.Lines())
      if (l.rfind("7 poly " + points + " ", 0) == 0) return static_cast<int32_t>(std::stoul(l.substr(l.find("rgb=0x") + 6), nullptr, 16));
    ADD_FAILURE() << "no line " << points;
    return -1;
  };
  struct Case {
    const char* name;
    std::string points;
    int32_t colour;
  };
  const Case cases[] = {
      {"open further profile", "(101,3.75,0) (102,3.75,0)", 31},
      {"closed, first group", "(101,2.75,0) (102,2.75,0) (102,3.75,0)", 5},
      {"closed, second group", "(103,2.75,0) (104,2.75,0) (104,3.75,0)", 3},
      {"closed, another group", "(105,2.75,0) (106,2.75,0) (106,3.75,0)", 20},
      {"bottom face, first group", "(103,0.7505,0) (104,0.7505,0)", 5},
      {"bottom face, another group", "(105,1.7505,0) (106,1.7505,0)", 2},
      {"top face", "(107,3.7505,0) (108,3.7505,0)", 9},
      {"ground", "(100,2.75,0) (110,2.75,0)", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(colourOf(c.points), GetRGBColour(c.colour));
  }
  // A face of another kind is not drawn.
  for (const std::string& l : sink_.Lines()) EXPECT_EQ(l.find("(109,"), std::string::npos) << l;
  // The further profiles come before the faces, and both before the ground.
  const std::string all = sink_.Text();
  EXPECT_LT(all.find("(101,3.75,0)"), all.find("(103,0.7505,0)"));
  EXPECT_LT(all.find("(103,0.7505,0)"), all.find("(100,2.75,0) (110,2.75,0)"));
}

// A copy of the results leaves the profiles behind; both go with their line.
TEST_F(ClearanceResultsTest, ProfilesStayWithTheirLineAndGoWithIt) {
  Build({{0, 0.1, {}, {}}});
  auto* line = static_cast<PathClearanceGroundLine*>(path_->ClearanceData->GroundLines.Head);
  for (LinkedList* list : {&line->SectionProfiles, &line->SpareProfiles}) {
    auto* p = AllocateRecord<PathClearanceVehicleProfile>(kStructIdPathClearanceVehicleProfile, kFile, __LINE__);
    p->Section.Add(1.0, 1.0);
    p->Section.Add(2.0, 1.0);
    AddToLList(p, list);
  }
  PathHeader* copy = drawing_->NewPath(*library_, library_builder::AddRigidTruck(*library_).Vehicle);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(CopyPathClearanceData(copy, path_), 1);
  const auto* copied = static_cast<const PathClearanceGroundLine*>(copy->ClearanceData->GroundLines.Head);
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->SectionProfiles.Head, nullptr);
  EXPECT_EQ(copied->SpareProfiles.Head, nullptr);
  EXPECT_EQ(copied->SurfaceProfile.FirstVertex->Next->x, 10.0);
  // ASan: the source's profiles are freed once, and the copy shares nothing.
  DropPathClearanceData(path_);
  EXPECT_EQ(copied->SurfaceProfile.FirstVertex->Next->x, 10.0);
  DropPathClearanceData(copy);
}

TEST(AddVertexAtBearingTest, TheVertexLiesAtTheDistanceAlongTheBearingOnTheGround) {
  sPLine line;
  const sPoint from{1, 2, 7};
  int32_t marker = 0;
  sPLineVertex* v = AddVertexAtBearing(&line, &from, 2, std::numbers::pi / 2, 3, &marker);
  ASSERT_NE(v, nullptr);
  EXPECT_NEAR(v->x, 1, 1e-12);
  EXPECT_NEAR(v->y, 4, 1e-12);
  EXPECT_EQ(v->z, 0);
  EXPECT_EQ(v->Bulge, 0);
  EXPECT_EQ(v->UserData1, 3);
  EXPECT_EQ(v->UserData2, 0);
  EXPECT_EQ(v->UserPtr, &marker);
  EXPECT_EQ(line.LastVertex, v);
  EXPECT_EQ(AddVertexAtBearing(nullptr, &from, 1, 0, 0, nullptr), nullptr);
  EXPECT_EQ(AddVertexAtBearing(&line, nullptr, 1, 0, 0, nullptr), nullptr);
  EXPECT_EQ(line.FirstVertex, v);
  line.Drop();
}

TEST_F(ClearanceResultsTest, NothingIsDrawnWithoutValidDataOrAttributes) {
  Build({{0, 0.1, {{2, 4}}, {}}});
  context_.CurrentAttributes = nullptr;
  EXPECT_EQ(DrawPathClearanceResults(&context_), 1);
  context_.CurrentAttributes = &attributes_;
  path_->ClearanceData->Changed = 1;  // the path moved since the analysis
  EXPECT_EQ(DrawPathClearanceResults(&context_), 1);
  EXPECT_EQ(sink_.Calls(), 0);
}

TEST_F(ClearanceResultsTest, MissingElevationsAreSkippedUnderTheirProduct) {
  struct Case {
    int32_t product;
    size_t surfaceVertices;
  };
  for (const Case& c : {Case{1, 2}, Case{0, 3}}) {
    SCOPED_TRACE(c.product);
    Build({{0, 0.1, {}, {}}});
    auto* line = static_cast<PathClearanceGroundLine*>(path_->ClearanceData->GroundLines.Head);
    line->SurfaceProfile.Add(12.0, -9999.0);
    Settings->HostProductCode = c.product;
    sink_ = CaptureSink();
    sink_.Attach(&context_);
    sPoint origin{100, 0, 0};
    std::u16string label = u"B";
    DrawClearanceSection(&context_, line, &origin, &label);
    // The surface is the first profile line, drawn in green.
    const std::string green = "rgb=0x" + [] {
      char text[16];
      std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(GetRGBColour(3)));
      return std::string(text);
    }();
    size_t vertices = 0;
    for (const std::string& l : sink_.Lines())
      if (l.find(green) != std::string::npos && l.rfind("7 poly", 0) == 0) {
        vertices = static_cast<size_t>(std::count(l.begin(), l.end(), '('));
        break;
      }
    EXPECT_EQ(vertices, c.surfaceVertices);
    DropPathClearanceData(path_);
  }
  Settings->HostProductCode = 0;
}

TEST_F(ClearanceResultsTest, ADepthZoneOfSeveralGroundLinesIsOneHatchedPolygon) {
  Build({{0, 0.1, {}, {}}, {1, 0.15, {}, {}}, {2, 0.5, {}, {}}, {3, 0.1, {}, {}}});
  ASSERT_EQ(DrawClearanceDepthZone(&context_, 0xABCDEF, 0.2, 0.5, 0.5), 1);
  const std::vector<std::string>& lines = sink_.Lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.front().rfind("7 poly (-1.5,0,0) (-1.5,1,0) (1.5,1,0) (1.5,0,0) closed=1", 0), 0u)
      << lines.front();
  // Hatch lines follow the first zone; the single ground line's zone comes
  // last and unhatched.
  EXPECT_EQ(lines.back().rfind("7 poly (-1.5,3,0) (1.5,3,0) closed=0", 0), 0u) << lines.back();
  EXPECT_GT(lines.size(), 2u);
  DropPathClearanceData(path_);

  // A clearance equal to the depth limit is within it: at 0.15 the first two
  // ground lines make the zone, just below it the first stands alone.
  struct Case {
    double depth;
    const char* first;
  };
  for (const Case& c : {Case{0.15, "7 poly (-1.5,0,0) (-1.5,1,0) (1.5,1,0) (1.5,0,0) closed=1"},
                        Case{0.1499, "7 poly (-1.5,0,0) (1.5,0,0) closed=0"}}) {
    SCOPED_TRACE(c.depth);
    Build({{0, 0.1, {}, {}}, {1, 0.15, {}, {}}, {2, 0.5, {}, {}}});
    sink_ = CaptureSink();
    sink_.Attach(&context_);
    ASSERT_EQ(DrawClearanceDepthZone(&context_, 0xABCDEF, c.depth, 0.5, 0.5), 1);
    ASSERT_FALSE(sink_.Lines().empty());
    EXPECT_EQ(sink_.Lines().front().rfind(c.first, 0), 0u) << sink_.Lines().front();
    DropPathClearanceData(path_);
  }
}

}  // namespace

}  // namespace rpt_clearance_results_test
}  // namespace
