// The min/max profile analyser: envelopes of face cuts in a profile plane.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drv/DRV_Clearance.h"
#include "EngineFixture.h"
#include "EngineRun.h"

namespace {

struct Cut {
  sPoint start, end;
  int32_t point;
};

std::vector<sPoint> Vertices(const sPLine& line) {
  std::vector<sPoint> out;
  for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next) out.push_back({v->x, v->y, 0});
  return out;
}

// Runs an analyser of the mode over the cuts (one key) and answers the
// profile's vertices, or nothing with `status` -1.
std::vector<sPoint> Envelope(int32_t mode, const std::vector<Cut>& cuts, int32_t* status = nullptr,
                             int32_t steps = -1) {
  ProfileAnalyser analyser;
  analyser.SetUp(mode, steps);
  const int key = 0;
  // Each cut its own unit: no cut continues another's face.
  int16_t unit = 0;
  for (const Cut& c : cuts) analyser.AddData(&key, &c.start, &c.end, c.point, unit++, 1);
  sPLine line;
  const int32_t result = analyser.GetProfileLine(&key, &line);
  if (status) *status = result;
  std::vector<sPoint> out = Vertices(line);
  line.Drop();
  return out;
}

void ExpectVertices(const std::vector<sPoint>& got, const std::vector<sPoint>& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(got[i].x, expected[i].x, 1e-9);
    EXPECT_NEAR(got[i].y, expected[i].y, 1e-9);
  }
}

TEST(ProfileAnalyserTest, EnvelopesOfSimpleCutSets) {
  struct Case {
    const char* name;
    int32_t mode;
    std::vector<Cut> cuts;
    std::vector<sPoint> expected;
  };
  const Case cases[] = {
      {"one cut, given right to left", ProfileAnalyser::kMinimum, {{{4, 1, 0}, {0, 2, 0}, 1}}, {{0, 2, 0}, {4, 1, 0}}},
      {"lower of two level cuts",
       ProfileAnalyser::kMinimum,
       {{{0, 1, 0}, {10, 1, 0}, 1}, {{2, 0.5, 0}, {8, 0.5, 0}, 2}},
       {{0, 1, 0}, {2, 1, 0}, {2, 0.5, 0}, {8, 0.5, 0}, {8, 1, 0}, {10, 1, 0}}},
      {"upper of two level cuts",
       ProfileAnalyser::kMaximum,
       {{{0, 1, 0}, {10, 1, 0}, 1}, {{2, 0.5, 0}, {8, 0.5, 0}, 2}},
       {{0, 1, 0}, {10, 1, 0}}},
      {"upper over a lower start",
       ProfileAnalyser::kMaximum,
       {{{0, 0.5, 0}, {10, 0.5, 0}, 1}, {{2, 1, 0}, {8, 1, 0}, 2}},
       {{0, 0.5, 0}, {2, 0.5, 0}, {2, 1, 0}, {8, 1, 0}, {8, 0.5, 0}, {10, 0.5, 0}}},
      {"drops at a lower start",
       ProfileAnalyser::kMinimum,
       {{{0, 1, 0}, {10, 1, 0}, 1}, {{5, 0.5, 0}, {12, 0.5, 0}, 2}},
       {{0, 1, 0}, {5, 1, 0}, {5, 0.5, 0}, {12, 0.5, 0}}},
      {"gap between cuts",
       ProfileAnalyser::kMinimum,
       {{{5, 1, 0}, {7, 1, 0}, 2}, {{0, 1, 0}, {2, 1, 0}, 1}},
       {{0, 1, 0}, {2, 1, 0}, {5, 1, 0}, {7, 1, 0}}},
      // Level ground at 0: equal stations and elevations of 0 meet like any
      // others, so the walk follows the lower cut at 0 and back up.
      {"cuts at elevation 0",
       ProfileAnalyser::kMinimum,
       {{{0, 0.5, 0}, {10, 0.5, 0}, 1}, {{0, 0, 0}, {4, 0, 0}, 2}},
       {{0, 0, 0}, {4, 0, 0}, {4, 0.5, 0}, {10, 0.5, 0}}},
      // The second cut starts at the height where the first ends: the walk
      // still follows the first to their crossing.
      {"crossing cuts",
       ProfileAnalyser::kMinimum,
       {{{0, 0, 0}, {10, 2, 0}, 1}, {{0, 2, 0}, {10, 0, 0}, 2}},
       {{0, 0, 0}, {5, 1, 0}, {10, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t status = 0;
    ExpectVertices(Envelope(c.mode, c.cuts, &status), c.expected);
    EXPECT_EQ(status, 1);
  }
}

// The steps are the set-up's when it gives them, none at all included: then
// no build runs and the key's data give an empty profile. Not given, they
// stay the analyser's own, which build the envelope.
TEST(ProfileAnalyserTest, TheStepsGivenAtSetUpAreTheOnesRun) {
  const std::vector<Cut> cuts = {{{0, 1, 0}, {10, 1, 0}, 1}, {{2, 0.5, 0}, {8, 0.5, 0}, 2}};
  int32_t status = 0;
  EXPECT_TRUE(Envelope(ProfileAnalyser::kMinimum, cuts, &status, 0).empty());
  EXPECT_EQ(status, 1);
  status = 0;
  ExpectVertices(Envelope(ProfileAnalyser::kMinimum, cuts, &status, -1),
                 {{0, 1, 0}, {2, 1, 0}, {2, 0.5, 0}, {8, 0.5, 0}, {8, 1, 0}, {10, 1, 0}});
  EXPECT_EQ(status, 1);
}

// A vertical cut under a level one: the drop onto it and the climb back
// find each other again and again.
TEST(ProfileAnalyserTest, AWalkGoingBackAndForthFailsWithAnEmptyLine) {
  int32_t status = 0;
  const std::vector<sPoint> got =
      Envelope(ProfileAnalyser::kMinimum, {{{0, 2, 0}, {10, 2, 0}, 1}, {{5, 0, 0}, {5, 1, 0}, 2}}, &status);
  EXPECT_EQ(status, -1);
  EXPECT_TRUE(got.empty());
}

TEST(ProfileAnalyserTest, RefusesDegenerateCutsAndUnknownKeys) {
  ProfileAnalyser analyser;
  const int key = 0, other = 0;
  const sPoint p{1, 2, 0}, q{1, 2, 5};
  EXPECT_FALSE(analyser.AddData(&key, &p, &q, 1, 0, 1));
  EXPECT_FALSE(analyser.AddData(&key, &p, nullptr, 1, 0, 1));
  EXPECT_EQ(analyser.Segments(&key), nullptr);
  sPLine line;
  EXPECT_EQ(analyser.GetProfileLine(&other, &line), -1);
  const sPoint r{3, 2, 0};
  ASSERT_TRUE(analyser.AddData(&key, &p, &r, 1, 0, 1));
  EXPECT_EQ(analyser.GetProfileLine(&key, nullptr), -1);
  EXPECT_EQ(line.FirstVertex, nullptr);
}

class ProfileAnalyserTimingTest : public testing_support::EngineTest {};

TEST_F(ProfileAnalyserTimingTest, TimingReportFollowsAProfileCall) {
  std::u16string& printed = testing_support::CommandLineCapture();
  printed.clear();
  ProfileAnalyser::ResetTiming();
  ProfileAnalyser::TimingReport(ProfileAnalyser::kMinimum, false);
  EXPECT_EQ(printed.find(u"Profile Analyser Timing"), std::string::npos);
  Envelope(ProfileAnalyser::kMinimum, {{{0, 1, 0}, {2, 1, 0}, 1}});
  ProfileAnalyser::TimingReport(ProfileAnalyser::kMaximum, false);
  EXPECT_EQ(printed.find(u"Profile Analyser Timing"), std::string::npos);
  ProfileAnalyser::TimingReport(ProfileAnalyser::kMinimum, true);
  const std::u16string text = printed;
  EXPECT_NE(text.find(u"Profile Analyser Timing (Min Profile)"), std::string::npos);
  EXPECT_NE(text.find(u"GetProfileLine"), std::string::npos);
  // Reset: a second report prints nothing more.
  const size_t length = text.size();
  ProfileAnalyser::TimingReport(ProfileAnalyser::kMinimum, false);
  EXPECT_EQ(printed.size(), length);
}

// The figures of one breakdown line of a timing report: its hits and what
// follows them (" extra N" or nothing).
struct Breakdown {
  int32_t hits = -1;
  std::u16string extra;
};
Breakdown BreakdownOf(const std::u16string& text, const std::u16string& entry) {
  std::u16string head = u"   " + entry;
  head.resize(3 + 22, u' ');
  head += u" : ";
  Breakdown out;
  const size_t at = text.find(head);
  if (at == std::u16string::npos) return out;
  const size_t secs = text.find(u" secs  ", at);
  const size_t hits = text.find(u" hits ", secs);
  if (secs == std::u16string::npos || hits == std::u16string::npos) return out;
  out.hits = std::stoi(std::string(text.begin() + static_cast<std::ptrdiff_t>(secs + 7),
                                   text.begin() + static_cast<std::ptrdiff_t>(hits)));
  const size_t next = text.find(u"   ", hits + 7);
  out.extra = text.substr(hits + 6, (next == std::u16string::npos ? text.size() : next) - hits - 6);
  return out;
}

// A top profile that first resolves crossed cuts sorts them twice (once in
// the underside's order before the crossings, once in its own): both sorts
// are its own, and the underside's record stays untouched.
TEST_F(ProfileAnalyserTimingTest, ATopProfileTimesAllItsSortsInItsOwnRecord) {
  std::u16string& printed = testing_support::CommandLineCapture();
  ProfileAnalyser::ResetTiming();
  int32_t status = 0;
  Envelope(ProfileAnalyser::kMaximum, {{{0, 0, 0}, {10, 2, 0}, 1}, {{0, 2, 0}, {10, 0, 0}, 2}}, &status,
           kProfileResolveCrossed | kProfileCheckPoints | kProfileSort | kProfileWalkBuild);
  ASSERT_EQ(status, 1);
  printed.clear();
  ProfileAnalyser::TimingReport(ProfileAnalyser::kMinimum, true);
  EXPECT_EQ(printed, u"");
  ProfileAnalyser::TimingReport(ProfileAnalyser::kMaximum, true);
  const std::u16string text = printed;
  ASSERT_NE(text.find(u"Profile Analyser Timing (Max Profile)"), std::string::npos);
  EXPECT_EQ(BreakdownOf(text, u"SortData").hits, 2);
  EXPECT_EQ(BreakdownOf(text, u"SortData").extra, u" ");
  // The crossing at (5, 1): only the first cut ends higher, so one piece
  // goes on from it.
  EXPECT_EQ(BreakdownOf(text, u"ResolveCrossedLines").hits, 1);
  EXPECT_EQ(BreakdownOf(text, u"ResolveCrossedLines").extra, u" extra 1");
  EXPECT_EQ(BreakdownOf(text, u"CheckPoints").hits, 1);
}

}  // namespace
