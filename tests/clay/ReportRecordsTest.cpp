// Report settings records: main reports and sub-reports made, copied,
// completed, converted from old data, reordered and freed.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "EnvelopeLines.h"
#include "LineDetails.h"
#include "PathModel.h"
#include "clay/CLAY_Colours.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Reports.h"
#include "clay/CLAY_sChar.h"
#include "rpt/RPT_OutlineModel.h"

namespace {
namespace clay_report_records_test {

using testing_support::EngineTest;

namespace {

// Given with __LINE__ as the source position wherever the tests call AllocateRecord or CopyTosChar
// themselves.
constexpr char kTest[] = "ReportRecordsTest";

// Follows the header links from Head, so the result has the list's order. It is a snapshot of
// pointers that the report still owns: sub-reports added later are not in it, and it must not be
// used once the report is released.
std::vector<SubReport_Header*> SubReportsOf(const MainReport* report) {
  std::vector<SubReport_Header*> list;
  for (void* s = report->SubReports.Head; s; s = HeaderOf(s)->Next) list.push_back(static_cast<SubReport_Header*>(s));
  return list;
}

std::u16string Text(const sChar* text) { return sCharPtr(text); }

// Reads the offsets in list order without sorting them, so comparing the result with an expected
// vector checks the order as well as the values.
std::vector<int32_t> Offsets(const SubReport_Header* subReport) {
  std::vector<int32_t> values;
  for (void* o = subReport->DiscreteOffsets.Head; o; o = HeaderOf(o)->Next)
    values.push_back(static_cast<SubReportDiscreteOffset*>(o)->DiscreteOffset);
  return values;
}

// Links the offset in without sorting or looking for duplicates, which lets a test build the
// unordered lists that SortSubReportDiscreteOffsetList has to put right.
void AddOffset(SubReport_Header* subReport, int32_t value) {
  auto* offset = AllocateRecord<SubReportDiscreteOffset>(kStructIdSubReportDiscreteOffset, kTest, __LINE__);
  offset->DiscreteOffset = value;
  AddToLList(offset, &subReport->DiscreteOffsets);
}

// Struct ids of the records freed while the observer is installed.
std::map<int32_t, int32_t> released;
// The hook takes a plain function, so the counts live in a variable outside any test, and each
// test clears them before it counts. The StructID is read from the record itself, so the hook has
// to run while the record can still be read. A kind that was not freed reads as 0 through
// operator[].
void CountRelease(const void* record) { ++released[HeaderOf(record)->StructID]; }

// Gives the tests a list that owns the reports made with NewReport, so a test may stop at a failed
// ASSERT without leaking them. Reports that a test puts in a list of its own are not covered and
// must be released there.
class ReportRecordsTest : public EngineTest {
 protected:
  // Releases the reports before the base class shuts down. The loop takes the head again each
  // time, so it ends only because releasing a report also takes it off the list.
  void TearDown() override {
    while (auto* report = static_cast<MainReport*>(reports_.Head)) ReleaseMainReport(&report);
    // Takes off an observer that is still installed: the offset sorting test leaves its own in
    // place, and a failed ASSERT can end another test before it removes the hook.
    SetReleaseObserverHook(nullptr);
    EngineTest::TearDown();
  }
  // Points into the live engine settings and not to a copy, so what a test writes through it is
  // what the engine functions see from then on.
  DrawingSettings* Defaults() { return &Settings->DefaultDrawingSettings; }
  // The report starts without sub-reports and belongs to reports_, so callers don't release it. A
  // test that does so anyway must not leave it in the list.
  MainReport* NewReport() {
    auto* report = AllocateRecord<MainReport>(kStructIdMainReport, kTest, __LINE__);
    AddToLList(report, &reports_);
    return report;
  }
  LinkedList reports_;
};

// The new number is one above the largest in the list the report joins. With 3 and 7 there it is
// 8, and in an empty list it is 1. A base report supplies content but has no say in the number:
// with a base numbered 9 the result is still 8, not 10.
TEST_F(ReportRecordsTest, NewMainReportsAreNumberedAboveTheOthersInTheirList) {
  struct Case {
    const char* Name;
    std::vector<int32_t> Numbers;
    int32_t BaseNumber;  // 0: no base
    int32_t Expected;
  };
  const Case cases[] = {
      {"empty list", {}, 0, 1},
      {"a list holding 3 and 7", {3, 7}, 0, 8},
      {"from a base numbered 9 outside the list", {3, 7}, 9, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh list for each case, so numbers from one case can't raise those of the next. The
    // fixture doesn't know this list, so the loop at the end of the case must empty it.
    LinkedList list;
    for (int32_t number : c.Numbers) {
      auto* report = AllocateRecord<MainReport>(kStructIdMainReport, kTest, __LINE__);
      report->ReportNumber = number;
      AddToLList(report, &list);
    }
    // NewReport links the base into the fixture's list, which keeps it out of the list being
    // numbered.
    MainReport* base = c.BaseNumber ? NewReport() : nullptr;
    if (base) base->ReportNumber = c.BaseNumber;
    MainReport* made = AddMainReport(1, Defaults(), nullptr, &list.Head, &list.Tail, base);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ReportNumber, c.Expected);
    EXPECT_EQ(list.Tail, made);
    while (auto* report = static_cast<MainReport*>(list.Head)) ReleaseMainReport(&report);
  }
  // Without the two list ends there is nothing to join, so no report is made.
  EXPECT_EQ(AddMainReport(1, Defaults(), nullptr, nullptr, nullptr, nullptr), nullptr);
}

// Content such as the title and colours comes over from the default report, but layer names do
// not, neither the report's own nor those inside its sub-reports.
TEST_F(ReportRecordsTest, WithoutABaseAMainReportCopiesTheDefaultReportWithoutItsNames) {
  MainReport& defaults = Defaults()->DefaultMainReportSettings;
  CopyTosChar(kTest, __LINE__, &defaults.UserLayerName, u"REPORTS");
  // The name is planted in the last sub-report, so the check further down also shows that the
  // whole list was copied and stripped, not just its beginning.
  SubReport_Header* last = SubReportsOf(&defaults).back();
  CopyTosChar(kTest, __LINE__, &last->DiscreteOutlineAttributes.Attributes[0].LayerName, u"LAST");
  LinkedList list;
  MainReport* made = AddMainReport(1, Defaults(), nullptr, &list.Head, &list.Tail, nullptr);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Text(made->Title), Text(defaults.Title));
  EXPECT_EQ(made->UserLayerName, nullptr);
  const auto made_ = SubReportsOf(made);
  ASSERT_EQ(made_.size(), SubReportsOf(&defaults).size());
  EXPECT_EQ(made_.back()->DiscreteOutlineAttributes.Attributes[0].LayerName, nullptr);
  // An equal colour shows that the attribute block was copied and that the name alone was left
  // out.
  EXPECT_EQ(made_.back()->DiscreteOutlineAttributes.Attributes[0].RGB, last->DiscreteOutlineAttributes.Attributes[0].RGB);
  while (auto* report = static_cast<MainReport*>(list.Head)) ReleaseMainReport(&report);
}

// A source sub-report is skipped when the target has its match: outline kinds match by kind and
// group, service reports by attribute type, symbols by kind alone. The target starts with one of
// each sort, all with values of their own that a wrong overwrite would change.
TEST_F(ReportRecordsTest, CopyingWithoutAPathAddsOnlyTheSubReportsTheTargetLacks) {
  MainReport* target = NewReport();
  SubReport_Header* body = CreateSubReport(target, kSubReportOutlineWithLoci, -2);
  body->DiscreteOutlineFlags = 11;
  auto* service = static_cast<SubReport_ServiceReport*>(CreateSubReport(target, kSubReportServiceReport, 0));
  service->ObjectAttribTypeID = 10101;
  service->MinCircleRadius = 1;
  SubReport_Header* symbols = CreateSubReport(target, kSubReportSymbols, 0);
  symbols->DiscreteOutlineFlags = 12;

  MainReport* source = NewReport();
  source->ReportNumber = 5;
  source->Flags = 1;
  CopyTosChar(kTest, __LINE__, &source->Title, u"Copied");
  CopyTosChar(kTest, __LINE__, &source->UserLayerName, u"LAYER");
  struct Row {
    int16_t Kind;
    int32_t Group;
    int32_t AttribType;
  };
  // The first, third and fifth rows match what the target has, so four of the seven are added and
  // the target ends with 3 + 4 = 7. The last row has the body's group -2 but another kind, so it
  // counts as missing.
  const Row rows[] = {{kSubReportOutlineWithLoci, -2, 0},  {kSubReportOutlineWithLoci, -4, 0},
                      {kSubReportServiceReport, 0, 10101}, {kSubReportServiceReport, 0, 10102},
                      {kSubReportSymbols, 0, 0},           {kSubReportText, 0, 0},
                      {kSubReportOutlineWithoutLoci, -2, 0}};
  for (const Row& row : rows) {
    SubReport_Header* added = CreateSubReport(source, row.Kind, row.Group);
    // Marks everything that comes from the source: a 99 in one of the target's first three would
    // mean it was overwritten, and the four added ones must all show it.
    added->DiscreteOutlineFlags = 99;
    if (row.Kind == kSubReportServiceReport)
      static_cast<SubReport_ServiceReport*>(added)->ObjectAttribTypeID = row.AttribType;
  }

  // The 0 holds back the user layer name but not the title, number or flags, which replace the
  // target's values.
  ASSERT_EQ(CopyMainReport(0, Defaults(), nullptr, target, source), 1);
  EXPECT_EQ(target->ReportNumber, 5);
  EXPECT_EQ(target->Flags, 1);
  EXPECT_EQ(Text(target->Title), u"Copied");
  EXPECT_EQ(target->UserLayerName, nullptr);  // names only when asked
  const auto copied = SubReportsOf(target);
  ASSERT_EQ(copied.size(), 7u);
  // The three the target had keep their values; the others follow in order.
  EXPECT_EQ(body->DiscreteOutlineFlags, 11);
  EXPECT_EQ(service->MinCircleRadius, 1);
  EXPECT_EQ(symbols->DiscreteOutlineFlags, 12);
  EXPECT_EQ(copied[3]->ShapeGroupTypeID, -4);
  EXPECT_EQ(static_cast<SubReport_ServiceReport*>(copied[4])->ObjectAttribTypeID, 10102);
  EXPECT_EQ(copied[5]->Header.StructID, kSubReportText);
  EXPECT_EQ(copied[6]->Header.StructID, kSubReportOutlineWithoutLoci);
  for (size_t i = 3; i < copied.size(); ++i) EXPECT_EQ(copied[i]->DiscreteOutlineFlags, 99);

  // Repeating the copy with names asked for brings the layer name. By now every source sub-report
  // has its match in the target, so the count stays at seven.
  ASSERT_EQ(CopyMainReport(1, Defaults(), nullptr, target, source), 1);
  EXPECT_EQ(Text(target->UserLayerName), u"LAYER");
  EXPECT_EQ(SubReportsOf(target).size(), 7u);
  EXPECT_EQ(CopyMainReport(1, Defaults(), nullptr, nullptr, source), -1);
}

// When an outline sub-report has ids in Detailed and none in Plain, the copy moves them to Plain
// and leaves Detailed empty: 31 and 32 end up in Plain, and Detailed starts with 0. If Plain has
// an id of its own, both sets stay where they were.
TEST_F(ReportRecordsTest, ACopiedOutlineWithOnlyDetailedOutlinesDrawsThemAsItsOutlines) {
  MainReport* source = NewReport();
  SubReport_Header* detailedOnly = CreateSubReport(source, kSubReportOutlineWithLoci, -2);
  OutlinesOf(detailedOnly)->Detailed.OMID[0] = 31;
  OutlinesOf(detailedOnly)->Detailed.OMID[1] = 32;
  SubReport_Header* both = CreateSubReport(source, kSubReportOutlineWithoutLoci, -2);
  OutlinesOf(both)->Plain.OMID[0] = 41;
  OutlinesOf(both)->Detailed.OMID[0] = 42;
  // A profile keeps its sets as they are.
  SubReport_Header* profile = CreateSubReport(source, kSubReportProfile, 0);
  OutlinesOf(profile)->Detailed.OMID[0] = 51;

  MainReport* target = NewReport();
  // The 0 here concerns names; the outline ids are copied all the same.
  ASSERT_EQ(CopyMainReport(0, Defaults(), nullptr, target, source), 1);
  const auto copied = SubReportsOf(target);
  ASSERT_EQ(copied.size(), 3u);
  EXPECT_EQ(OutlinesOf(copied[0])->Plain.OMID[0], 31);
  EXPECT_EQ(OutlinesOf(copied[0])->Plain.OMID[1], 32);
  EXPECT_EQ(OutlinesOf(copied[0])->Detailed.OMID[0], 0);
  EXPECT_EQ(OutlinesOf(copied[1])->Plain.OMID[0], 41);
  EXPECT_EQ(OutlinesOf(copied[1])->Detailed.OMID[0], 42);
  // The profile also had ids in Detailed alone, but the move is limited to the outline kinds, so
  // Plain stays empty and 51 stays in Detailed.
  EXPECT_EQ(OutlinesOf(copied[2])->Plain.OMID[0], 0);
  EXPECT_EQ(OutlinesOf(copied[2])->Detailed.OMID[0], 51);
}

// Sorting also cleans the list: offsets of zero or less go, and of equal ones a single record is
// kept. From 500, 300, 300, -5 the -5 and one 300 are dropped, leaving 300, 500.
TEST_F(ReportRecordsTest, DiscreteOffsetsAreSortedAscendingOnceEachBeyondTheStart) {
  struct Case {
    const char* Name;
    std::vector<int32_t> Before;
    std::vector<int32_t> After;
  };
  const Case cases[] = {
      {"repeated and negative", {500, 300, 300, -5}, {300, 500}},
      {"a smaller one after a sorted start", {4, 5, 3}, {3, 4, 5}},
      {"nothing beyond the start", {0, -1}, {}},
      {"sorted already", {1, 2, 3}, {1, 2, 3}},
      {"empty", {}, {}},
  };
  released.clear();
  SetReleaseObserverHook(CountRelease);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    MainReport* report = NewReport();
    SubReport_Header* subReport = CreateSubReport(report, kSubReportOutlineWithLoci, -2);
    for (int32_t value : c.Before) AddOffset(subReport, value);
    // Cleared after the list is built and right before the call, so the count holds nothing but
    // what the sort frees.
    released.clear();
    EXPECT_EQ(SortSubReportDiscreteOffsetList(subReport), 1);
    EXPECT_EQ(Offsets(subReport), c.After);
    // Dropped offsets must be freed and not merely unlinked. In the first case 4 offsets become 2,
    // so two releases are expected; a list that was already sorted expects none, which also shows
    // that records are relinked and not replaced.
    EXPECT_EQ(released[kStructIdSubReportDiscreteOffset], static_cast<int32_t>(c.Before.size() - c.After.size()));
  }
  EXPECT_EQ(SortSubReportDiscreteOffsetList(nullptr), -1);
}

// Offsets are stored at drawing scale, so the distance is divided by the scale before it is taken
// from each of them. Graphs placed relative to the path have the shift vector taken from their
// base point; the others stay put.
TEST_F(ReportRecordsTest, CuttingBackThePathStartMovesTheOffsetsAndThePathRelativeGraphs) {
  struct Case {
    const char* Name;
    double Scale;
    double Distance;
    std::vector<int32_t> After;
  };
  // Each case starts from offsets 2000000 and 3000000. At scale 2 the cut is 2500000 / 2 =
  // 1250000, which leaves 750000 and 1750000. At scale 1 it is 2500000, so the first offset falls
  // before the new start and is dropped and the second becomes 500000. A cut of 1999999.9 counts
  // as 1999999 and leaves 1 and 1000001.
  const Case cases[] = {
      {"2.5 m at scale 1", 1.0, 2500000.0, {500000}},
      {"scale 0 counts as 1", 0.0, 2500000.0, {500000}},
      {"at scale 2 the stored offsets move by half", 2.0, 2500000.0, {750000, 1750000}},
      {"no distance", 1.0, 0.0, {2000000, 3000000}},
      // Only offsets beyond the cut stay; the cut is truncated to whole units.
      {"an offset at the cut itself goes", 1.0, 2000000.0, {1000000}},
      {"a cut a fraction short of an offset keeps it", 1.0, 1999999.9, {1, 1000001}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    LinkedList list;
    auto* report = AllocateRecord<MainReport>(kStructIdMainReport, kTest, __LINE__);
    AddToLList(report, &list);
    SubReport_Header* body = CreateSubReport(report, kSubReportOutlineWithLoci, -2);
    AddOffset(body, 2000000);
    AddOffset(body, 3000000);
    // With a null vector the offsets alone are shifted; the second half of the test does the
    // reverse, with a vector and no distance.
    ASSERT_EQ(ShiftMainReportsDiscreteOffsets(&list, c.Scale, nullptr, c.Distance), 1);
    EXPECT_EQ(Offsets(body), c.After);
    ReleaseMainReport(&report);
  }

  LinkedList list;
  auto* report = AllocateRecord<MainReport>(kStructIdMainReport, kTest, __LINE__);
  AddToLList(report, &list);
  auto* relative = static_cast<SubReport_SteeringGraph*>(CreateSubReport(report, kSubReportSteeringGraph, 0));
  // Bit 0x8 decides whether a graph follows the path. It is set here and in the 0x9 of the last
  // profile, and missing from the 0x1 of the fixed one, so the other bits must make no difference.
  relative->DisplayFlags = 0x8 | 0x2;
  relative->BasePoint[0] = 10.0;
  auto* fixed = static_cast<SubReport_Profile*>(CreateSubReport(report, kSubReportProfile, 0));
  fixed->DisplayFlags = 0x1;
  fixed->BasePoint[0] = 10.0;
  auto* profile = static_cast<SubReport_Profile*>(CreateSubReport(report, kSubReportProfile, 0));
  profile->DisplayFlags = 0x9;
  const sPoint vector{4.0, -1.0, 0.0};
  // The vector is subtracted: 10 - 4 = 6 and 0 - (-1) = 1 for the steering graph, 0 - 4 = -4 for
  // the profile whose base point was never set. The fixed profile stays at 10.
  ASSERT_EQ(ShiftMainReportsDiscreteOffsets(&list, 1.0, &vector, 0.0), 1);
  EXPECT_EQ(relative->BasePoint[0], 6.0);
  EXPECT_EQ(relative->BasePoint[1], 1.0);
  EXPECT_EQ(fixed->BasePoint[0], 10.0);
  EXPECT_EQ(profile->BasePoint[0], -4.0);
  ReleaseMainReport(&report);
}

// CreateSubReport accepts just the kinds that are drawn and gives null for others, the plain
// sub-report header among them, so callers must check the result when the kind comes from data.
TEST_F(ReportRecordsTest, SubReportsAreMadeOnlyOfTheDrawnKinds) {
  MainReport* report = NewReport();
  struct Case {
    int16_t Kind;
    bool Made;
  };
  const Case cases[] = {{kStructIdMainReport, false}, {kSubReportHeader, false}, {kSubReportOutlineWithLoci, true},
                        {kSubReportClearance, true},  {518, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Kind);
    SubReport_Header* made = CreateSubReport(report, c.Kind, -5);
    EXPECT_EQ(made != nullptr, c.Made);
    if (made) {
      // The owner is the report's own list, so the new sub-report is already linked in and is
      // released together with the report.
      EXPECT_EQ(made->Header.Owner, &report->SubReports);
    }
  }
  EXPECT_EQ(CreateSubReport(nullptr, kSubReportSymbols, 0), nullptr);
  // Two of the five kinds were accepted, and the refused ones must not leave anything in the list.
  EXPECT_EQ(CountLListElements(&report->SubReports), 2);
}

// The kinds must be the same, even for two outline kinds that look alike. The check has to come
// before the first write, so every field compared below was given a different value on each side
// and a partial copy would show.
TEST_F(ReportRecordsTest, CopyingBetweenKindsFailsAndChangesNothing) {
  MainReport* report = NewReport();
  SubReport_Header* withLoci = CreateSubReport(report, kSubReportOutlineWithLoci, -2);
  SubReport_Header* withoutLoci = CreateSubReport(report, kSubReportOutlineWithoutLoci, -8);
  withLoci->Flags = 1;
  withLoci->DiscreteOutlineFlags = 64;
  withoutLoci->Flags = 0;
  withoutLoci->DiscreteOutlineFlags = 256;
  // Gives the source a list as well, since a copy that failed late could already have added
  // offsets to the target.
  AddOffset(withLoci, 1000);
  EXPECT_EQ(CopySubReport(1, 1, Defaults(), withoutLoci, withLoci), -1);
  EXPECT_EQ(CopySubReport(1, 1, Defaults(), withLoci, withoutLoci), -1);
  EXPECT_EQ(withoutLoci->Flags, 0);
  EXPECT_EQ(withoutLoci->DiscreteOutlineFlags, 256);
  EXPECT_EQ(withoutLoci->ShapeGroupTypeID, -8);
  EXPECT_TRUE(Offsets(withoutLoci).empty());
  EXPECT_EQ(withLoci->ShapeGroupTypeID, -2);
}

// The second argument of CopySubReport decides whether outline ids come along. At most
// kOutlineTableUsed of them are copied, so the entry after them stays 0 and ends the table even if
// the source has no end mark left.
TEST_F(ReportRecordsTest, OutlineIdsAreCopiedOnlyWhenAskedAndAtMost500) {
  MainReport* report = NewReport();
  auto* source = CreateSubReport(report, kSubReportOutlineWithLoci, -2);
  SubReportOutlines* from = OutlinesOf(source);
  // Fills every entry, including those past kOutlineTableUsed, with 1000 + index, so a value in
  // the copy tells which entry it came from.
  for (int32_t i = 0; i < kOutlineTableEntries; ++i) {
    from->Plain.OMID[i] = 1000 + i;  // a full table whose end mark was overwritten
    from->Plain.UnitIndex[i] = 1;
  }
  from->Detailed.OMID[0] = 77;

  struct Case {
    const char* Name;
    int16_t Kind;
    int32_t CopyIds;
    int32_t FirstId;
  };
  const Case cases[] = {{"with the ids", kSubReportOutlineWithLoci, 1, 1000},
                        {"without", kSubReportOutlineWithLoci, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SubReport_Header* target = CreateSubReport(report, c.Kind, -2);
    ASSERT_EQ(CopySubReport(0, c.CopyIds, Defaults(), target, source), 1);
    const SubReportOutlines* to = OutlinesOf(target);
    EXPECT_EQ(to->Plain.OMID[0], c.FirstId);
    // The last id that may be copied is 1000 + kOutlineTableUsed - 1; one entry further the target
    // must still hold the 0 that ends its table.
    EXPECT_EQ(to->Plain.OMID[kOutlineTableUsed - 1], c.CopyIds ? 1000 + kOutlineTableUsed - 1 : 0);
    EXPECT_EQ(to->Plain.OMID[kOutlineTableUsed], 0);
    EXPECT_EQ(to->Detailed.OMID[0], c.CopyIds ? 77 : 0);
    EXPECT_EQ(to->Plain.UnitIndex[0], 0);  // resolved against a path, never copied
  }
  // A chassis copies its settings but not its ids.
  auto* chassis = CreateSubReport(report, kSubReportChassis, 0);
  OutlinesOf(chassis)->Plain.OMID[0] = kOutlineIdChassis;
  auto* chassisCopy = CreateSubReport(report, kSubReportChassis, 0);
  ASSERT_EQ(CopySubReport(0, 1, Defaults(), chassisCopy, chassis), 1);
  EXPECT_EQ(OutlinesOf(chassisCopy)->Plain.OMID[0], 0);
}

// Look and identity are treated apart. Line type, weight, scale and colour follow the source, with
// type and weight looked up again in the target's drawing. Owner, direction, attribute type, flags
// and layer number stay as the target had them.
TEST_F(ReportRecordsTest, CopiedAttributesAreResolvedInTheTargetDrawingAndKeepTheTargetsIdentity) {
  DrawingSettings* defaults = Defaults();
  char drawing = 0;
  // A second drawing with line type and line weight lists of its own: a pointer taken over
  // unchanged from the source would show by its Owner.
  DrawingSettings* target = AllocateDrawingSettings(&drawing, 0);
  ASSERT_NE(target, nullptr);
  ReportAttribDetails from{};
  SetReportAttribDefaults(defaults, &from, 0x103, 2, 2500, 1000, 3, 4);
  // The fields that must not be copied get values different from the target's, such as 300 against
  // 305 for AttribType and 9 against 3 for LayerNumber, so any that slips through fails a check.
  for (EntityAttribDetails& a : from.Attributes) {
    a.ProductSpecificValue = 42;
    a.AttribType = 300;
    a.Direction = 7;
    a.AttribFlags = 0x2;
    a.LayerNumber = 9;
    CopyTosChar(kTest, __LINE__, &a.LayerName, u"SOURCE");
  }
  ASSERT_NE(from.Attributes[0].LineType, nullptr);

  struct Case {
    const char* Name;
    int32_t HostProductCode;
    int32_t CopyNames;
    int32_t ProductValue;
    std::u16string Layer;
  };
  // With host code 1 the product value 42 must arrive as 0, and with code 5 it is kept. Without
  // names the target's layer name is emptied: neither SOURCE nor its former TARGET may remain.
  const Case cases[] = {{"the CAD host", 1, 0, 0, u""}, {"product code 5 with names", 5, 1, 42, u"SOURCE"}};
  const int32_t host = Settings->HostProductCode;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The host code is an engine-wide setting that the copy reads while it runs, hence the saved
    // value put back after the loop.
    Settings->HostProductCode = c.HostProductCode;
    ReportAttribDetails to{};
    int32_t owner = 0;
    for (int32_t d = 0; d < 2; ++d) {
      to.Attributes[d].OwnerRecord = &owner;
      to.Attributes[d].Direction = d;
      to.Attributes[d].AttribType = 305;
      to.Attributes[d].AttribFlags = 0x40;
      to.Attributes[d].LayerNumber = 3;
      CopyTosChar(kTest, __LINE__, &to.Attributes[d].LayerName, u"TARGET");
    }
    ASSERT_EQ(CopyReportAttribs(c.CopyNames, target, &to, &from), 1);
    EXPECT_EQ(to.OutlineDirty, 1);
    EXPECT_EQ(to.ReportFlags, 0x103);
    for (int32_t d = 0; d < 2; ++d) {
      const EntityAttribDetails& a = to.Attributes[d];
      ASSERT_NE(a.LineType, nullptr);
      EXPECT_EQ(a.LineType->Header.Owner, &target->LineTypes);
      EXPECT_EQ(a.LineType->StandardID, 2);
      ASSERT_NE(a.LineWeight, nullptr);
      EXPECT_EQ(a.LineWeight->Header.Owner, &target->LineWeights);
      EXPECT_EQ(a.LineTypeScale, 2500);
      // The source was given colour 3 for the first direction and 4 for the second, so a copy that
      // used one direction for both would fail here.
      EXPECT_EQ(a.RGB, GetRGBColour(d == 0 ? 3 : 4));
      EXPECT_EQ(a.ProductSpecificValue, c.ProductValue);
      EXPECT_EQ(std::u16string(sCharPtr(a.LayerName)), c.Layer);
      EXPECT_EQ(a.OwnerRecord, &owner);
      EXPECT_EQ(a.Direction, d);
      EXPECT_EQ(a.AttribType, 305);
      EXPECT_EQ(a.AttribFlags, 0x40);
      EXPECT_EQ(a.LayerNumber, 3);  // an index into the target drawing's own layers
    }
    // The block is a local and not a record in a list, so its contents are released by hand. That
    // happens before the target drawing goes, because the block points to that drawing's line
    // types and weights.
    ReleaseReportAttribs(&to);
  }
  Settings->HostProductCode = host;
  ReleaseReportAttribs(&from);
  ReleaseDrawingSettings(&target);
}

// One call adds a service sub-report to each of two reports, switched off in the first and on in
// the second. Apart from that flag the two must be equal, so the same checks run on both.
TEST_F(ReportRecordsTest, ServiceSubReportsTakeTheirTwoColoursAndFixedCircles) {
  MainReport* off = NewReport();
  MainReport* on = NewReport();
  ASSERT_EQ(AddDefaultServiceSubReports(Defaults(), off, on, 10350, 3, 5), 1);
  for (MainReport* report : {off, on}) {
    auto* service = static_cast<SubReport_ServiceReport*>(report->SubReports.Head);
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->Flags, report == on ? 1 : 0);
    EXPECT_EQ(service->ObjectAttribTypeID, 10350);
    EXPECT_EQ(service->DiscreteOutlineFlags, 0x100);
    EXPECT_EQ(service->MinCircleRadius, 5000000);
    EXPECT_EQ(service->MaxCircleRadius, 15000000);
    EXPECT_EQ(service->DiscreteOutlineAttributes.ReportFlags, 1);
    EXPECT_EQ(service->SpacedOutlineAttributes.ReportFlags, 0);
    EXPECT_EQ(service->SpacedOutlineNominalDistance, 10000000);
    for (int32_t d = 0; d < 2; ++d) {
      // The first colour number goes to the discrete outlines and the second to the spaced ones,
      // in both directions.
      EXPECT_EQ(service->DiscreteOutlineAttributes.Attributes[d].RGB, GetRGBColour(3));
      EXPECT_EQ(service->SpacedOutlineAttributes.Attributes[d].RGB, GetRGBColour(5));
    }
  }
}

// Nothing is called first: the engine start made by the fixture must already have filled the
// templates, in the same order as the default sub-reports, since they are compared by position.
TEST_F(ReportRecordsTest, AfterTheStartTheTemplatesAreACopyOfEveryDefaultSubReport) {
  const auto defaults = SubReportsOf(&Defaults()->DefaultMainReportSettings);
  std::vector<SubReport_Header*> templates;
  for (void* s = Settings->DefaultSubReportTemplates.Head; s; s = HeaderOf(s)->Next)
    templates.push_back(static_cast<SubReport_Header*>(s));
  ASSERT_EQ(templates.size(), defaults.size());
  for (size_t i = 0; i < templates.size(); ++i) {
    SCOPED_TRACE(i);
    // The templates must be records of their own; sharing them would let a change to the default
    // report alter the templates too.
    EXPECT_NE(templates[i], defaults[i]);
    EXPECT_EQ(templates[i]->Header.StructID, defaults[i]->Header.StructID);
    EXPECT_EQ(templates[i]->ShapeGroupTypeID, defaults[i]->ShapeGroupTypeID);
    EXPECT_EQ(templates[i]->Flags, defaults[i]->Flags);
    EXPECT_EQ(templates[i]->DiscreteOutlineFlags, defaults[i]->DiscreteOutlineFlags);
    EXPECT_EQ(templates[i]->DiscreteOutlineAttributes.Attributes[1].RGB,
              defaults[i]->DiscreteOutlineAttributes.Attributes[1].RGB);
  }
}

// The internal report that paths are dragged with takes the colours of the
// default report: each default sub-report's discrete-outline colours (and
// envelope colours, for the kinds that have envelopes) go to the first
// internal sub-report that matches it: outline kinds by their group,
// service reports by their attribute type, the others by kind. The two
// reports hold their sub-reports in different orders.
TEST_F(ReportRecordsTest, DefaultColoursReachTheMatchingInternalSubReports) {
  // Says which sub-report to look for in either report. A Group of 0 means that any group will do,
  // and AttribType counts for service reports alone.
  struct Case {
    const char* Name;
    int32_t Kind;
    int32_t Group;       // the outline kinds
    int32_t AttribType;  // the service reports
  };
  const Case cases[] = {
      {"an outline with loci, by group", kSubReportOutlineWithLoci, -7, 0},
      {"an outline without loci, by group", kSubReportOutlineWithoutLoci, -12, 0},
      {"a service report, by attribute type", kSubReportServiceReport, 0, 10350},
      {"the chassis, by kind", kSubReportChassis, 0, 0},
      {"the profile, by kind", kSubReportProfile, 0, 0},
  };
  // Gives the first match in list order, or null. The same search runs on both reports, so it
  // finds the pair whatever their positions are.
  auto find = [](const MainReport* report, const Case& c) -> SubReport_Header* {
    for (SubReport_Header* s : SubReportsOf(report)) {
      if (s->Header.StructID != c.Kind) continue;
      if (c.Kind == kSubReportServiceReport) {
        if (static_cast<SubReport_ServiceReport*>(s)->ObjectAttribTypeID == c.AttribType) return s;
      } else if (c.Group == 0 || s->ShapeGroupTypeID == c.Group) {
        return s;
      }
    }
    return nullptr;
  };
  const MainReport* defaults = &Defaults()->DefaultMainReportSettings;
  const MainReport* internal = &Settings->InternalReport;
  // Colours nothing else has: 0x010100 + case, and the envelope's above.
  int32_t colour = 0x010100;
  for (const Case& c : cases) {
    SubReport_Header* from = find(defaults, c);
    ASSERT_NE(from, nullptr) << c.Name;
    from->DiscreteOutlineAttributes.Attributes[0].RGB = colour;
    from->DiscreteOutlineAttributes.Attributes[1].RGB = colour + 1;
    // Kinds without envelopes give null here, so they take part with their two outline colours
    // alone.
    if (SubReportEnvelopes* envelopes = EnvelopesOf(from)) {
      envelopes->EnvelopeAttributes.Attributes[0].RGB = colour + 2;
      envelopes->EnvelopeAttributes.Attributes[1].RGB = colour + 3;
    }
    // Each case uses at most four colours, so steps of 0x10 keep them apart: 0x010100 to 0x010103
    // for the first, 0x010110 onwards for the second. The last starts at 0x010140, well below the
    // origin's 0x0101F0.
    colour += 0x10;
  }
  // An internal sub-report that matches none of them keeps its colours.
  const Case other{"another group", kSubReportOutlineWithLoci, -6, 0};
  SubReport_Header* untouched = find(internal, other);
  ASSERT_NE(untouched, nullptr);
  const int32_t untouchedColour = untouched->DiscreteOutlineAttributes.Attributes[0].RGB;
  // An origin is matched by its group too: one of another group gives nothing.
  const Case origin{"the origin", kSubReportOrigin, 0, 0};
  SubReport_Header* originFrom = CreateSubReport(&Defaults()->DefaultMainReportSettings, kSubReportOrigin, 0);
  SubReport_Header* originTo = find(internal, origin);
  ASSERT_NE(originFrom, nullptr);
  ASSERT_NE(originTo, nullptr);
  // Adding 3 to the internal origin's group guarantees a mismatch, whatever that group is.
  originFrom->ShapeGroupTypeID = originTo->ShapeGroupTypeID + 3;
  originFrom->DiscreteOutlineAttributes.Attributes[0].RGB = 0x0101F0;
  const int32_t originColour = originTo->DiscreteOutlineAttributes.Attributes[0].RGB;

  ASSERT_EQ(CopyDefaultReportColoursToInternalReport(), 1);
  EXPECT_EQ(originTo->DiscreteOutlineAttributes.Attributes[0].RGB, originColour);
  // The extra origin was linked into the live default report, so it is taken out again once the
  // copy has run.
  ReleaseSubReport(&originFrom);
  // Starts the same sequence over, so each case expects the colours it was given above.
  colour = 0x010100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const SubReport_Header* to = find(internal, c);
    ASSERT_NE(to, nullptr);
    EXPECT_EQ(to->DiscreteOutlineAttributes.Attributes[0].RGB, colour);
    EXPECT_EQ(to->DiscreteOutlineAttributes.Attributes[1].RGB, colour + 1);
    if (const SubReportEnvelopes* envelopes = EnvelopesOf(const_cast<SubReport_Header*>(to))) {
      EXPECT_EQ(envelopes->EnvelopeAttributes.Attributes[0].RGB, colour + 2);
      EXPECT_EQ(envelopes->EnvelopeAttributes.Attributes[1].RGB, colour + 3);
    }
    colour += 0x10;
  }
  EXPECT_EQ(untouched->DiscreteOutlineAttributes.Attributes[0].RGB, untouchedColour);
}

// Each template without a match in the report is added with bit 0 of Flags cleared, so completing
// a report draws nothing new. Sub-reports already there keep their settings, including being
// switched on.
TEST_F(ReportRecordsTest, MissingSubReportsAreAddedFromTheTemplatesSwitchedOff) {
  MainReport* report = NewReport();
  SubReport_Header* body = CreateSubReport(report, kSubReportOutlineWithLoci, -2);
  body->Flags = 1;
  body->DiscreteOutlineFlags = 5;
  auto* service = static_cast<SubReport_ServiceReport*>(CreateSubReport(report, kSubReportServiceReport, 0));
  service->ObjectAttribTypeID = 10101;
  service->Flags = 1;
  ASSERT_EQ(AddMissingSubReports(Defaults(), nullptr, report), 1);
  const auto all = SubReportsOf(report);
  // The total equals the number of templates because the body and the service report each match
  // one; a sub-report that matched none would make it larger.
  ASSERT_EQ(all.size(), static_cast<size_t>(CountLListElements(&Settings->DefaultSubReportTemplates)));
  EXPECT_EQ(body->DiscreteOutlineFlags, 5);
  EXPECT_EQ(body->Flags, 1);
  EXPECT_EQ(service->Flags, 1);
  // Starts at 2 because the report's own two come first and are meant to stay on.
  for (size_t i = 2; i < all.size(); ++i) EXPECT_EQ(all[i]->Flags & 1, 0) << i;
  // Each template once: a second pass adds nothing.
  ASSERT_EQ(AddMissingSubReports(Defaults(), nullptr, report), 1);
  EXPECT_EQ(SubReportsOf(report).size(), all.size());
  EXPECT_EQ(AddMissingSubReports(Defaults(), nullptr, nullptr), -1);
}

// The old layout held body, chassis and symbols in one record. Conversion makes the three
// sub-reports in that order, then adds the remaining templates behind them switched off.
TEST_F(ReportRecordsTest, AnOldReportBecomesBodyChassisAndSymbolsCompletedFromTheTemplates) {
  auto* legacy = AllocateRecord<ReportDetails>(kStructIdReportDetails, kTest, __LINE__);
  legacy->ReportNumber = 4;
  legacy->Flags = 1;
  CopyTosChar(kTest, __LINE__, &legacy->Title, u"Old report");
  // The low two bits are shared by both outline sorts. 0x5 gives 1, which is merged with BodyFlags
  // 0x40 into 0x41 for the discrete outlines and stands alone as 1 for the spaced ones; bit 0x4 is
  // not carried over. The chassis gets 0x100 and 0x2 as 0x102 in the same way.
  legacy->BodyCommonFlags = 0x5;  // bits 0-1: 1
  legacy->BodyFlags = 0x40;
  // Stored out of order on purpose: the converted list must be ascending.
  legacy->BodyOffsets[0] = 3000000;
  legacy->BodyOffsets[1] = 1000000;
  legacy->BodyOutlineOMID[0] = 12;
  legacy->SpacedBodyNominalDistance = 7500;
  SetReportAttribDefaults(Defaults(), &legacy->BodyAttributes, 1, 1, 1000, 1000, 2, 3);
  legacy->EnvelopeFlags = 0x8;
  legacy->ChassisCommonFlags = 0x2;
  legacy->ChassisFlags = 0x100;
  // The track envelope settings belong to the chassis after conversion, and TracksAttributes
  // becomes its LociAttributes.
  legacy->TrackEnvelopeFlags = 0x18;
  legacy->TrackEnvelopeOffset1 = 300000;
  legacy->TracksAttributes.ReportFlags = 1;
  legacy->SymbolFlags = 0x500;
  legacy->SpacedSymbolNominalDistance = 2000;

  MainReport* report = NewReport();
  ASSERT_EQ(CopyOldReportToMainReport(Defaults(), nullptr, report, legacy), 1);
  EXPECT_EQ(report->ReportNumber, 4);
  EXPECT_EQ(Text(report->Title), u"Old report");
  const auto all = SubReportsOf(report);
  // The three converted sub-reports each match a template, so the total comes out at exactly the
  // number of templates.
  ASSERT_EQ(all.size(), static_cast<size_t>(CountLListElements(&Settings->DefaultSubReportTemplates)));

  SubReport_Header* body = all[0];
  ASSERT_EQ(body->Header.StructID, kSubReportOutlineWithLoci);
  EXPECT_EQ(body->ShapeGroupTypeID, -2);
  EXPECT_EQ(body->Flags, 1);
  EXPECT_EQ(body->DiscreteOutlineFlags, 0x41);
  EXPECT_EQ(body->SpacedOutlineFlags, 1);
  EXPECT_EQ(body->SpacedOutlineNominalDistance, 7500);
  EXPECT_EQ(Offsets(body), (std::vector<int32_t>{1000000, 3000000}));
  EXPECT_EQ(body->DiscreteOutlineAttributes.Attributes[1].RGB, GetRGBColour(3));
  EXPECT_EQ(body->DiscreteOutlineAttributes.OutlineDirty, 1);
  EXPECT_EQ(OutlinesOf(body)->Plain.OMID[0], 12);
  EXPECT_EQ(EnvelopesOf(body)->EnvelopeFlags, 0x8);

  SubReport_Header* chassis = all[1];
  ASSERT_EQ(chassis->Header.StructID, kSubReportChassis);
  EXPECT_EQ(chassis->DiscreteOutlineFlags, 0x102);
  EXPECT_EQ(chassis->SpacedOutlineFlags, 2);
  // The old record names no outline for the chassis, so the conversion supplies kOutlineIdChassis
  // itself, followed by a 0 that ends the table.
  EXPECT_EQ(OutlinesOf(chassis)->Plain.OMID[0], kOutlineIdChassis);
  EXPECT_EQ(OutlinesOf(chassis)->Plain.OMID[1], 0);
  EXPECT_EQ(EnvelopesOf(chassis)->EnvelopeFlags, 0x18);
  EXPECT_EQ(EnvelopesOf(chassis)->EnvelopeOffset1, 300000);
  EXPECT_EQ(EnvelopesOf(chassis)->LociAttributes.ReportFlags, 1);

  SubReport_Header* symbols = all[2];
  ASSERT_EQ(symbols->Header.StructID, kSubReportSymbols);
  EXPECT_EQ(symbols->DiscreteOutlineFlags, 0x500);
  EXPECT_EQ(symbols->SpacedOutlineFlags, 0);
  EXPECT_EQ(symbols->SpacedOutlineNominalDistance, 2000);
  for (size_t i = 3; i < all.size(); ++i) EXPECT_EQ(all[i]->Flags & 1, 0) << i;
  // The old record was never in a list, so nothing else frees it; releasing it also sets the
  // pointer to null.
  ReleaseReportDetails(&legacy);
  EXPECT_EQ(legacy, nullptr);
}

// Cached drawing data hangs below the sub-reports at several levels. Counting the freed records by
// kind shows that the release reaches each level, which the cleared report pointer alone would
// not.
TEST_F(ReportRecordsTest, ReleasingAMainReportFreesItsCachedOutlinesAndEnvelopeLines) {
  MainReport* report = NewReport();
  SubReport_Header* body = CreateSubReport(report, kSubReportOutlineWithLoci, -2);
  SubReportEnvelopes* envelopes = EnvelopesOf(body);
  // One block lies in the sub-report itself and the other in its envelopes. Each gets an outline
  // with one polyline and one circle, hence the 2 expected for each of those kinds.
  for (ReportAttribDetails* block : {&body->DiscreteOutlineAttributes, &envelopes->EnvelopeAttributes}) {
    block->CachedOutline = NewShapeOutlines(1, 0);
    ShapePolyLine* polyline = nullptr;
    ASSERT_EQ(AddShapePolyLine(block->CachedOutline, 0, 0, nullptr, kAttachHeading, -1, 4, &polyline), 1);
    const sPoint centre{0.0, 0.0, 0.0};
    ASSERT_EQ(AddShapeCircle(block->CachedOutline, 0, 0, nullptr, kAttachHeading, -1, &centre, 1.0), 1);
  }
  for (int32_t i = 0; i < 2; ++i) {
    auto* line = AllocateRecord<CachedEnvelopeLine>(kStructIdCachedEnvelopeLine, kTest, __LINE__);
    for (int32_t k = 0; k < 200; ++k) line->Line.Add(k, 0.0);  // two vertex blocks
    AddToLList(line, &envelopes->CachedEnvelopeLines);
  }
  released.clear();
  // Installed after everything is built and removed before the checks, so what is counted is the
  // release of this one report.
  SetReleaseObserverHook(CountRelease);
  RemoveFromList(report);
  ReleaseMainReport(&report);
  SetReleaseObserverHook(nullptr);
  EXPECT_EQ(report, nullptr);
  EXPECT_EQ(released[kStructIdShapeOutlines], 2);
  EXPECT_EQ(released[kStructIdShapePolyLine], 2);
  EXPECT_EQ(released[kStructIdShapeCircle], 2);
  EXPECT_EQ(released[kStructIdCachedEnvelopeLine], 2);
  // Two lines with two vertex blocks each make 4.
  EXPECT_EQ(released[kStructIdsPLineVertexBuffer], 4);
}

// A cached outline no longer fits once the attributes are reset, so setting the defaults frees it
// with its polyline, clears the pointer and marks the outline dirty.
TEST_F(ReportRecordsTest, DefaultingABlockDropsItsCachedOutline) {
  ReportAttribDetails block{};
  block.CachedOutline = NewShapeOutlines(1, 0);
  ASSERT_EQ(AddShapePolyLine(block.CachedOutline, 0, 0, nullptr, kAttachHeading, -1, 2, nullptr), 1);
  released.clear();
  SetReleaseObserverHook(CountRelease);
  ASSERT_EQ(SetReportAttribDefaults(Defaults(), &block, 1, 1, 1000, 1000, 1, 1), 1);
  SetReleaseObserverHook(nullptr);
  EXPECT_EQ(block.CachedOutline, nullptr);
  EXPECT_EQ(block.OutlineDirty, 1);
  EXPECT_EQ(released[kStructIdShapeOutlines], 1);
  EXPECT_EQ(released[kStructIdShapePolyLine], 1);
}

// The settings are compared by their bits, not with ==. So -0.0 differs from 0.0, although ==
// calls them equal, and a NaN equals its copy, although == never says so.
TEST_F(ReportRecordsTest, ModelSettingsCompareBitForBit) {
  struct Case {
    const char* Name;
    double First, Second;  // the reverse lock-to-lock distance of each model
    int32_t Expected;
  };
  const Case cases[] = {
      {"equal values", 2.5, 2.5, 1},
      {"different values", 2.5, 2.75, 0},
      {"minus zero against zero", -0.0, 0.0, 0},
      {"not a number against its copy", std::numeric_limits<double>::quiet_NaN(),
       std::numeric_limits<double>::quiet_NaN(), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    PathModel first{}, second{};
    first.Steering[1].LtoLDistanceInUnits = c.First;
    // Copying first makes the two models equal in every setting compared, so the one field set
    // afterwards decides the result.
    EXPECT_EQ(CopyModelSettings(&second, &first), 1);
    second.Steering[1].LtoLDistanceInUnits = c.Second;
    EXPECT_EQ(CompareModelSettings(&first, &second), c.Expected);
  }
}

}  // namespace

}  // namespace clay_report_records_test
}  // namespace
