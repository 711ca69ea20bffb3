// Road-design corridors seen from the extension: making a corridor and its
// baselines, the automatic rebuild, the top surface, lists and lookups, and
// reading feature lines, codes and the nearest centre line back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CorvaldCadEntity.h"
#include "NamedCadObject.h"
#include "RoadDesignFixture.h"
#include "TestSupport.h"
#include "host/landrix/net/LANDRIX_CorridorExtract.h"
#include "host/landrix/net/LANDRIX_Corridors.h"
#include "host/krx/KRX_ObjectOps.h"
#include "host/landrix/net/LANDRIX_HostAccess.h"
#include "kovex/host.h"
#include "landrix/corridor.h"

namespace {
namespace host_road_design_corridors_test {

namespace {

using road_design_test::RoadDesignTest;

// The list is untyped, so the walk goes through the header of each node. The names are copied into
// strings of their own and stay valid after the list has been dropped.
std::vector<std::u16string> Names(const LinkedList& list) {
  std::vector<std::u16string> names;
  for (const void* at = list.Head; at; at = HeaderOf(at)->Next)
    names.emplace_back(sCharPtr(static_cast<const NamedCadObject*>(at)->Name));
  return names;
}

// Gives each test a road 10 long, a profile and an assembly named "Lane". These are the three
// objects that LandrixAddCorridorBaseLine asks for besides the corridor, so a test can leave one
// out and see the call refused.
class RoadDesignCorridorTest : public RoadDesignTest {
 protected:
  void SetUp() override {
    RoadDesignTest::SetUp();
    road_ = AddAlignment(u"Road A", 10);
    profile_ = Add(new landrix::LndcProfile());
    auto* lane = new landrix::LndcAssembly();
    lane->setName(u"Lane");
    assembly_ = Add(lane);
  }

  // A corridor made as the system makes one, with one baseline on the road.
  KvDbObjectId MakeCorridor(const std::u16string& name = u"Roundabout 1") {
    KvDbObjectId corridor;
    // EXPECT is used here and in Open because the ASSERT macros return without a value, which does
    // not compile in a function that returns one. A failure is therefore recorded and the test
    // runs on.
    EXPECT_EQ(LandrixCreateCorridor(name, road_, u"", &corridor), 1);
    EXPECT_EQ(LandrixAddCorridorBaseLine(corridor, u"Road A", road_, profile_, assembly_, CorridorFrequencies{}), 1);
    return corridor;
  }

  // Opens the corridor for read; the test closes it.
  landrix::LndcCorridor* Open(const KvDbObjectId& id) {
    landrix::LndcCorridor* corridor = nullptr;
    EXPECT_EQ(kvdbOpenObject(corridor, id, Kv::kForRead), Kv::eOk);
    return corridor;
  }

  // A corridor of the given baselines, appended as it stands.
  KvDbObjectId AddCorridor(std::vector<landrix::Baseline> baselines, std::vector<std::u16string> codes = {}) {
    auto* corridor = new landrix::LndcCorridor();
    corridor->setName(u"Given");
    // The baselines are put on the object directly, not through LandrixAddCorridorBaseLine, so
    // tests can build corridors that call would refuse, such as baselines without a profile or
    // without regions.
    for (landrix::Baseline& baseline : baselines) corridor->addBaseline(std::move(baseline));
    corridor->setCodeSet(std::move(codes));
    return Add(corridor);
  }

  KvDbObjectId road_, profile_, assembly_;
};

TEST_F(RoadDesignCorridorTest, ACorridorStartsLockedWithoutAutomaticRebuild) {
  ASSERT_EQ(CreateKovexLayer(u"Corridors"), 1);
  KvDbObjectId id;
  ASSERT_EQ(LandrixCreateCorridor(u"Roundabout 1", road_, u"Corridors", &id), 1);
  landrix::LndcCorridor* corridor = Open(id);
  EXPECT_EQ(corridor->name(), u"Roundabout 1");
  EXPECT_EQ(corridor->regionLockMode(), 2);
  EXPECT_FALSE(corridor->autoRebuild());
  EXPECT_EQ(corridor->layer(), u"Corridors");
  corridor->close();

  EXPECT_EQ(LandrixCreateCorridor(u"", road_, u"", &id), -1);
  // The id still held the first corridor before this call, so a null id here shows that a failed
  // creation clears it and does not leave the earlier one standing.
  EXPECT_TRUE(id.isNull());
  EXPECT_EQ(LandrixCreateCorridor(u"Roundabout 2", KvDbObjectId{}, u"", &id), -1);
  // Makes the host throw part of the way through the creation. The count of one corridor and the
  // zero open transactions below then show that the half-made corridor was not kept and that its
  // transaction was ended.
  landrix::ThrowOnNext(u"regions");
  EXPECT_EQ(LandrixCreateCorridor(u"Roundabout 3", road_, u"", &id), -1);
  EXPECT_EQ(landrix::ObjectsOfClass(Drawing(), landrix::LndcCorridor::desc()).size(), 1u);
  EXPECT_EQ(kvTransactionManager()->numActiveTransactions(), 0);
}

TEST_F(RoadDesignCorridorTest, ABaselineCarriesOneRegionWithTheSettingsAsGiven) {
  KvDbObjectId id;
  ASSERT_EQ(LandrixCreateCorridor(u"Roundabout 1", road_, u"", &id), 1);
  const struct {
    // The option numbers given are one above those the host stores: 1 becomes 0 and 2 becomes 1.
    // Numbers outside that range, here 5 and 0, both become 2.
    int32_t option, expected;
  } options[] = {{1, 0}, {2, 1}, {5, 2}, {0, 2}};
  for (const auto& o : options) {
    // The spacings are all different, so two fields swapped on their way to the region would show.
    // AtSuperelevationPoints and AtProfilePoints are not set here and are expected as 0, which is
    // what a new CorridorFrequencies holds.
    CorridorFrequencies f;
    f.AlongTangents = 5;
    f.AlongTargetCurves = 2.5;
    f.AlongCurves = 2;
    f.AlongSpirals = 20;
    f.AlongProfileCurves = 21;
    f.MODAlongCurves = 0.2;
    f.MODAlongTargetCurves = 0.3;
    f.AdjacentToOffsetTargetStartEnd = 1;
    f.AtHorizontalPoints = 1;
    f.AtOffsetTargetPoints = 1;
    f.AtHighLowPoints = 1;
    f.CorridorAlongCurvesOption = o.option;
    f.TargetCurveOption = o.option;
    ASSERT_EQ(LandrixAddCorridorBaseLine(id, u"Lane", road_, profile_, assembly_, f), 1);
    landrix::LndcCorridor* corridor = Open(id);
    // Each pass adds another baseline to the same corridor, so the one just made is the last.
    const landrix::Baseline& baseline = corridor->baselines().back();
    EXPECT_EQ(baseline.alignment, road_);
    EXPECT_EQ(baseline.profile, profile_);
    ASSERT_EQ(baseline.regions.size(), 1u);
    const landrix::Region& region = baseline.regions[0];
    EXPECT_EQ(region.name, u"Lane");
    EXPECT_EQ(region.assembly, assembly_);
    // No stations are passed in; the region ends at 10 because the road is 10 long.
    EXPECT_EQ(region.endStation, 10);
    const landrix::AppliedSettings& s = region.settings;
    EXPECT_EQ(s.alongCurvesOption, o.expected) << o.option;
    EXPECT_EQ(s.targetCurveOption, o.expected) << o.option;
    EXPECT_EQ(std::vector<double>({s.alongTangents, s.alongTargetCurves, s.alongCurves, s.alongSpirals,
                                   s.alongProfileCurves, s.midOrdinateAlongCurves, s.midOrdinateAlongTargetCurves}),
              std::vector<double>({5, 2.5, 2, 20, 21, 0.2, 0.3}));
    EXPECT_EQ(std::vector<int32_t>({s.adjacentToOffsetTargetStartEnd, s.atHorizontalPoints, s.atOffsetTargetPoints,
                                    s.atSuperelevationPoints, s.atProfilePoints, s.atHighLowPoints}),
              std::vector<int32_t>({1, 1, 1, 0, 0, 1}));
    corridor->close();
  }
  // Every id is needed.
  for (const auto& missing : {0, 1, 2, 3}) {
    KvDbObjectId ids[4] = {id, road_, profile_, assembly_};
    // Blanks one of the four ids per round, so each is shown to be needed on its own while the
    // other three are good.
    ids[missing] = KvDbObjectId{};
    EXPECT_EQ(LandrixAddCorridorBaseLine(ids[0], u"Lane", ids[1], ids[2], ids[3], {}), -1) << missing;
  }
  EXPECT_EQ(LandrixAddCorridorBaseLine(id, u"", road_, profile_, assembly_, {}), -1);
  landrix::LndcCorridor* corridor = Open(id);
  // Four baselines from the four option rows; the refused calls above added none.
  EXPECT_EQ(corridor->baselines().size(), 4u);
  corridor->close();
}

// Counts the openings of an object for writing.
class WriteOpenings : public KvDbObjectReactor {
 public:
  void openedForModify(const KvDbObject*) override { ++count; }
  int32_t count = 0;
};

// A baseline without a name, or without one of its ids, is refused before
// the corridor is touched: nothing opens it for writing.
TEST_F(RoadDesignCorridorTest, AnIncompleteBaselineIsRefusedBeforeTheCorridorIsOpened) {
  KvDbObjectId id;
  ASSERT_EQ(LandrixCreateCorridor(u"Roundabout 1", road_, u"", &id), 1);
  // The corridor keeps a pointer to this local object, so it has to be taken off again before the
  // test returns.
  WriteOpenings openings;
  {
    KvDbObject* corridor = nullptr;
    // Opening for read is enough to attach the reactor, and it keeps the attaching itself out of
    // the count of write openings.
    ASSERT_EQ(kvdbOpenObject(corridor, id, Kv::kForRead), Kv::eOk);
    corridor->addReactor(&openings);
    corridor->close();
  }
  const KvDbObjectId none;
  const struct {
    const char* Name;
    const char16_t* Baseline;
    KvDbObjectId Alignment, Profile, Assembly;
  } cases[] = {
      {"no name", u"", road_, profile_, assembly_},
      {"no alignment", u"Lane", none, profile_, assembly_},
      {"no profile", u"Lane", road_, none, assembly_},
      {"no assembly", u"Lane", road_, profile_, none},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LandrixAddCorridorBaseLine(id, c.Baseline, c.Alignment, c.Profile, c.Assembly, {}), -1) << c.Name;
    // The count is never reset, so a zero after each case covers the cases before it as well.
    EXPECT_EQ(openings.count, 0) << c.Name;
  }
  // A complete one opens it.
  EXPECT_EQ(LandrixAddCorridorBaseLine(id, u"Lane", road_, profile_, assembly_, {}), 1);
  // Exactly one opening for the complete baseline, which also proves that the reactor was
  // listening during the refused calls.
  EXPECT_EQ(openings.count, 1);
  KvDbObject* corridor = nullptr;
  ASSERT_EQ(kvdbOpenObject(corridor, id, Kv::kForRead), Kv::eOk);
  corridor->removeReactor(&openings);
  corridor->close();
}

// The result tells whether the mode was changed, not whether it now has the wanted value: asking
// for a mode already set gives false, and so does a null corridor id. A caller cannot tell those
// two apart from the result.
TEST_F(RoadDesignCorridorTest, AutomaticRebuildIsSwitchedOnlyWhenItChanges) {
  const KvDbObjectId id = MakeCorridor();
  EXPECT_TRUE(DoesLandrixCorridorNeedRebuilding(id));
  EXPECT_FALSE(SetLandrixCorridorAutoRebuildMode(id, false));  // already off
  // Switching on rebuilds a corridor that is out of date.
  EXPECT_TRUE(SetLandrixCorridorAutoRebuildMode(id, true));
  EXPECT_FALSE(DoesLandrixCorridorNeedRebuilding(id));
  EXPECT_FALSE(SetLandrixCorridorAutoRebuildMode(id, true));
  EXPECT_TRUE(SetLandrixCorridorAutoRebuildMode(id, false));
  EXPECT_FALSE(SetLandrixCorridorAutoRebuildMode(KvDbObjectId{}, true));
}

TEST_F(RoadDesignCorridorTest, RebuildByModeAndForce) {
  const struct {
    const char* name;
    bool autoRebuild, outOfDate, force, enable;
    // What is expected afterwards: the returned value, whether the corridor is up to date, its
    // mode, and whether the top surface was rebuilt too. In the second row automatic rebuild is
    // already on, so the call does nothing and the corridor stays out of date.
    bool rebuilt, upToDate, autoAfter, surfaceRebuilt;
  } cases[] = {
      {"enable, off: rebuilt and switched on", false, true, false, true, true, true, true, true},
      {"enable, already on: left", true, true, false, true, false, false, true, false},
      {"up to date, not forced", false, false, false, false, false, true, false, false},
      {"out of date", false, true, false, false, true, true, false, true},
      {"forced", false, false, true, false, true, true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh corridor for each row, because a rebuild changes the very flags the next row has to
    // start from.
    const KvDbObjectId id = MakeCorridor();
    const KvDbObjectId top = CreateUpdateLandrixCorridorTopSurfaces(id);
    ASSERT_FALSE(top.isNull());
    landrix::LndcSurface* surface = nullptr;
    ASSERT_EQ(kvdbOpenObject(surface, top, Kv::kForWrite), Kv::eOk);
    // The surface is marked by hand, so finding it up to date later means that the rebuild reached
    // it and not just the corridor.
    surface->setOutOfDate(true);
    surface->close();
    landrix::LndcCorridor* corridor = nullptr;
    ASSERT_EQ(kvdbOpenObject(corridor, id, Kv::kForWrite), Kv::eOk);
    // The mode is set on the object itself. SetLandrixCorridorAutoRebuildMode would rebuild the
    // corridor when switching on, and the row's own out-of-date state would be lost.
    corridor->setAutoRebuild(c.autoRebuild);
    corridor->setOutOfDate(c.outOfDate);
    corridor->close();
    EXPECT_EQ(RebuildLandrixCorridor(id, c.force, c.enable), c.rebuilt);
    corridor = Open(id);
    EXPECT_EQ(!corridor->isOutOfDate(), c.upToDate);
    EXPECT_EQ(corridor->autoRebuild(), c.autoAfter);
    corridor->close();
    ASSERT_EQ(kvdbOpenObject(surface, top, Kv::kForRead), Kv::eOk);
    EXPECT_EQ(!surface->isOutOfDate(), c.surfaceRebuilt);
    surface->close();
  }
}

TEST_F(RoadDesignCorridorTest, TheTopSurfaceIsMadeOnceAndAnExistingOneIsTaken) {
  const KvDbObjectId id = MakeCorridor();
  KvDbObjectId found;
  EXPECT_FALSE(LandrixCorridorHasTopSurfaces(id, &found));
  const KvDbObjectId top = CreateUpdateLandrixCorridorTopSurfaces(id);
  ASSERT_FALSE(top.isNull());
  // A second call hands back the surface of the first and adds no other, as the count of one below
  // confirms, so the call can be repeated after each update.
  EXPECT_EQ(CreateUpdateLandrixCorridorTopSurfaces(id), top);
  EXPECT_TRUE(LandrixCorridorHasTopSurfaces(id, &found));
  EXPECT_EQ(found, top);
  landrix::LndcCorridor* corridor = Open(id);
  ASSERT_EQ(corridor->surfaces().size(), 1u);
  const landrix::CorridorSurface& surface = corridor->surfaces()[0];
  EXPECT_EQ(surface.name, u"Roundabout 1 Top");
  EXPECT_EQ(surface.linkCodes, std::vector<std::u16string>{u"Top"});
  EXPECT_EQ(surface.breaklines, std::vector<int32_t>{0});
  EXPECT_EQ(surface.boundaryName, u"Roundabout 1 Edge");
  EXPECT_EQ(surface.build, 1);
  corridor->close();
  landrix::LndcSurface* made = nullptr;
  ASSERT_EQ(kvdbOpenObject(made, top, Kv::kForRead), Kv::eOk);
  EXPECT_EQ(made->name(), u"Roundabout 1 Top");
  made->close();

  // A surface the user gave the code "top" is the top surface.
  const KvDbObjectId other = MakeCorridor(u"Roundabout 2");
  const KvDbObjectId users = AddSquareSurface(u"Users");
  landrix::LndcCorridor* second = nullptr;
  ASSERT_EQ(kvdbOpenObject(second, other, Kv::kForWrite), Kv::eOk);
  // The code stands second in the list and in lower case, yet it is found: the search looks past
  // the first code and ignores case. The user's surface is returned and the corridor still has one
  // surface.
  second->addSurface(landrix::CorridorSurface{u"Users", {u"Datum", u"top"}, {1, 1}, u"", 0, users});
  second->close();
  EXPECT_EQ(CreateUpdateLandrixCorridorTopSurfaces(other), users);
  second = Open(other);
  EXPECT_EQ(second->surfaces().size(), 1u);
  second->close();
}

TEST_F(RoadDesignCorridorTest, CorridorsAndAssembliesAreListedAndFoundByName) {
  MakeCorridor(u"Roundabout 1");
  const KvDbObjectId second = MakeCorridor(u"Roundabout 2");
  LinkedList list;
  ASSERT_EQ(ListCadObjectsOfType(settings_, kCadObjectCorridor, &list), 1);
  // The corridor made second comes first in the list, so callers must not expect the order of
  // creation.
  EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"Roundabout 2", u"Roundabout 1"}));
  DropNamedCadObjectLList(&list);
  ASSERT_EQ(ListCadObjectsOfType(settings_, kCadObjectAssembly, &list), 1);
  EXPECT_EQ(Names(list), std::vector<std::u16string>{u"Lane"});
  DropNamedCadObjectLList(&list);
  CADObjectIdentifier id{};
  // Lookups by name ignore case: "ROUNDABOUT 2" finds "Roundabout 2", and "lane" below finds
  // "Lane".
  ASSERT_EQ(GetNamedCorridorObjectId(settings_, u"ROUNDABOUT 2", &id), 1);
  EXPECT_EQ(IdOfIdentifier(&id), second);
  ASSERT_EQ(GetNamedAssemblyObjectId(settings_, u"lane", &id), 1);
  EXPECT_EQ(IdOfIdentifier(&id), assembly_);
  EXPECT_EQ(GetNamedCorridorObjectId(settings_, u"Roundabout 3", &id), -1);
  // The identifier was filled by the lookup before, so this shows that a name not found clears it.
  EXPECT_FALSE(id.Present);
  landrix::ThrowOnNext(u"name");
  // The host throws while the names are read. The call reports -1 and leaves the list empty, so
  // there is nothing for the caller to drop.
  EXPECT_EQ(ListOfCorridors(settings_, &list), -1);
  EXPECT_EQ(list.Head, nullptr);
}

TEST_F(RoadDesignCorridorTest, AnAlignmentBaselineGivesItsPointsEveryUnit) {
  landrix::Baseline baseline;
  baseline.name = u"Road A";
  baseline.alignment = road_;
  baseline.startStation = 10;  // read from the larger station down
  baseline.endStation = 0;
  const KvDbObjectId id = AddCorridor({baseline});
  std::vector<FeatureLine3d> lines;
  ASSERT_TRUE(ExtractFeatureLinesFromLandrixCorridor(id, kAlignmentFeatureCode, 0.25, &lines));
  ASSERT_EQ(lines.size(), 1u);
  // The road is 10 long and read every unit with both ends, which makes 11 points. They come out
  // from x 0 up to 10 although the baseline's stations run from 10 to 0.
  ASSERT_EQ(lines[0].size(), 11u);
  for (size_t i = 0; i < lines[0].size(); ++i) EXPECT_DOUBLE_EQ(lines[0][i].x, static_cast<double>(i));
  // The alignment codes stand for nothing else.
  lines.clear();
  // The code differs from the alignment code in case alone and is not taken for it. The call still
  // succeeds, since the corridor could be read; it just finds no line.
  ASSERT_TRUE(ExtractFeatureLinesFromLandrixCorridor(id, u"{alignment}", 0.25, &lines));
  EXPECT_TRUE(lines.empty());
}

TEST_F(RoadDesignCorridorTest, FeatureLinesOfACodeAreJoinedAcrossBaselines) {
  // The ETW of two baselines meet end to start; one line of the second
  // runs backwards and joins turned round. Crown lines stay out.
  landrix::Baseline first, second;
  first.name = u"First";
  first.alignment = road_;
  first.collections.push_back({u"ETW", {{{0, 3, 0}, {5, 3, 0}}, {{0, -3, 0}, {5, -3, 0}}}});
  first.collections.push_back({u"Crown", {{{0, 0, 0}, {5, 0, 0}}}});
  second.name = u"Second";
  second.alignment = road_;
  second.collections.push_back({u"ETW", {{{5.1, 3, 0}, {10, 3, 0}}, {{10, -3, 0}, {5, -3, 0}}}});
  // Lines of offset baselines are collected as well. This one lies too far off to join anything
  // and makes the third line; the one below has no points and adds none.
  second.offsetBaselines.push_back({u"Offset", {{u"ETW", {{{20, 0, 0}, {25, 0, 0}}}}}});
  second.offsetBaselines.push_back({u"Empty", {{u"ETW", {{}}}}});
  const KvDbObjectId id = AddCorridor({first, second});
  std::vector<FeatureLine3d> lines;
  ASSERT_TRUE(ExtractFeatureLinesFromLandrixCorridor(id, u"ETW", 0.25, &lines));
  // The upper edge joins across its gap from x 5 to 5.1, which is 0.1 and within 0.25. The lower
  // edge joins at x 5 with one part turned round. With the offset line that makes three.
  ASSERT_EQ(lines.size(), 3u);
  std::vector<std::pair<double, double>> spans;
  for (const FeatureLine3d& line : lines) spans.emplace_back(line.front().x, line.back().x);
  // Sorted so that the order in which the lines are returned does not matter. The span (10, 0)
  // shows that a joined line may run against the stations, as it can take the direction of either
  // of its parts.
  std::sort(spans.begin(), spans.end());
  EXPECT_EQ(spans, (std::vector<std::pair<double, double>>{{0, 10}, {10, 0}, {20, 25}}));
  // A tolerance below the gap keeps the upper edge in two pieces.
  lines.clear();
  ASSERT_TRUE(ExtractFeatureLinesFromLandrixCorridor(id, u"ETW", 0.05, &lines));
  // The gap of 0.1 is now too wide, so the upper edge counts twice. The lower edge still joins,
  // since its parts meet exactly at x 5, and with the offset line there are four.
  EXPECT_EQ(lines.size(), 4u);
  lines.clear();
  ASSERT_TRUE(ExtractFeatureLinesFromLandrixCorridorAlignment(id, road_, u"Crown", 0.25, &lines));
  EXPECT_EQ(lines.size(), 1u);
  // The profile is not the alignment of any baseline, so there is nothing to read and the result
  // is false. The next call fails because the road is not a corridor.
  EXPECT_FALSE(ExtractFeatureLinesFromLandrixCorridorAlignment(id, profile_, u"Crown", 0.25, &lines));
  EXPECT_FALSE(ExtractFeatureLinesFromLandrixCorridor(road_, u"ETW", 0.25, &lines));
}

// The lines of a collection, walked from its last, are joined one by one:
// a = (0,0)-(1,0) first; b = (1,1)-(1,0) meets only a's end with its own
// end, so the reversed joins turn it round onto a: (0,0)-(1,0)-(1,1); c =
// (1,0)-(2,0) then starts where no chain ends any more and stays apart.
// Joined all at once, c would have continued a before b was looked at.
TEST_F(RoadDesignCorridorTest, EachFeatureLineIsJoinedBeforeTheNextIsAdded) {
  const FeatureLine3d a{{0, 0, 0}, {1, 0, 0}}, b{{1, 1, 0}, {1, 0, 0}}, c{{1, 0, 0}, {2, 0, 0}};
  landrix::Baseline baseline;
  baseline.name = u"Edges";
  baseline.alignment = road_;
  // Stored in reverse because a collection is walked from its last line: the joining meets a, then
  // b, then c.
  baseline.collections.push_back({u"ETW", {c, b, a}});
  const KvDbObjectId id = AddCorridor({baseline});
  std::vector<FeatureLine3d> lines;
  ASSERT_TRUE(ExtractFeatureLinesFromLandrixCorridor(id, u"ETW", 0.25, &lines));
  const std::vector<FeatureLine3d> expected{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, c};
  EXPECT_EQ(lines, expected);
}

TEST(FeatureLineJoins, ChainsByTable) {
  using Lines = std::vector<FeatureLine3d>;
  // Makes a line of two points along y = 0; x0 greater than x1 gives one that runs backwards.
  const auto line = [](double x0, double x1) { return FeatureLine3d{{x0, 0, 0}, {x1, 0, 0}}; };
  const struct {
    const char* name;
    Lines lines;
    // Whether lines may be turned round to join. The pair (0,1) and (2,1) shows the difference:
    // both end at x 1, so they stay two chains without it and become 0, 1, 2 with it.
    bool reversed;
    size_t chains;
    // The points expected in the first chain. A meeting point is kept once, so (0,1) and (1,2)
    // give three points and not four.
    FeatureLine3d first;
  } cases[] = {
      {"in order", {line(0, 1), line(1, 2), line(2, 3)}, false, 1, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}},
      {"out of order", {line(2, 3), line(0, 1), line(1, 2)}, false, 1, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}},
      {"a turned line waits for the reversed joins", {line(0, 1), line(2, 1)}, false, 2, line(0, 1)},
      {"a turned line joins turned round", {line(0, 1), line(2, 1)}, true, 1, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}},
      {"two starts meet", {line(1, 2), line(1, 0)}, true, 1, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}},
      {"a closed ring stays one line", {line(0, 1), line(1, 0)}, false, 1, {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}},
      {"far apart", {line(0, 1), line(5, 6)}, true, 2, line(0, 1)},
      // Ends 0.1 apart, the next line's start a little below: within the
      // tolerance, joined, its first point giving way to the chain's end.
      {"a start just below the end", {line(0, 1), FeatureLine3d{{1, -0.1, 0}, {2, -0.1, 0}}}, false, 1,
       {{0, 0, 0}, {1, 0, 0}, {2, -0.1, 0}}},
      {"a start just left of the end", {line(0, 1), FeatureLine3d{{0.9, 0, 0}, {2, 0, 0}}}, false, 1,
       {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}},
      // The tolerance bounds x and y apart: 0.2 off in both (0.28 in the
      // plan) joins; a quarter metre off in x alone does not.
      {"a start 0.2 off in x and in y", {line(0, 1), FeatureLine3d{{1.2, 0.2, 0}, {2, 0.2, 0}}}, false, 1,
       {{0, 0, 0}, {1, 0, 0}, {2, 0.2, 0}}},
      {"a start a quarter metre on", {line(0, 1), line(1.25, 2)}, false, 2, line(0, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The joining works in place, so each row hands over a copy. The number of chains is asserted
    // before the first one is read, as an empty result would make that read invalid.
    Lines lines = c.lines;
    JoinFeatureLines(&lines, 0.25, c.reversed);
    ASSERT_EQ(lines.size(), c.chains);
    EXPECT_EQ(lines[0], c.first);
  }
  // Without a tolerance even meeting ends stay apart.
  for (const double tolerance : {0.0, -0.25}) {
    Lines meeting{line(0, 1), line(1, 2)};
    JoinFeatureLines(&meeting, tolerance, true);
    // A tolerance of zero does not mean an exact match but no joining at all, and a negative one
    // does the same.
    EXPECT_EQ(meeting.size(), 2u) << tolerance;
  }
  // Coordinates beyond any grid still join.
  Lines far{{{1e300, 0, 0}, {2e300, 0, 0}}, {{2e300, 0, 0}, {3e300, 0, 0}}};
  // An end at 2e300 is far outside the range of a 64-bit integer, and converting such a double to
  // one is undefined in C++. The joining must cope with ends it cannot number that way.
  JoinFeatureLines(&far, 0.25, false);
  EXPECT_EQ(far.size(), 1u);
}

TEST_F(RoadDesignCorridorTest, CodesOfTheCorridorAndOfItsBaselines) {
  landrix::Baseline first, second;
  first.name = u"First";
  first.collections = {{u"ETW", {}}, {u"Crown", {}}};
  second.name = u"Second";
  second.collections = {{u"Kerb", {}}, {u"ETW", {}}};
  const KvDbObjectId inside = AddCorridor({first}, {u"Crown", u"ETW"});
  const KvDbObjectId outside = AddCorridor({first, second}, {u"Crown", u"ETW"});
  std::vector<std::u16string> codes;
  ASSERT_TRUE(ExtractFeatureLineCodesFromLandrixCorridor(outside, &codes));
  // The corridor's own code set in its stored order. "Kerb" is missing although a baseline has it,
  // because the baselines are not looked at here.
  EXPECT_EQ(codes, (std::vector<std::u16string>{u"Crown", u"ETW"}));
  ASSERT_TRUE(ExtractFeatureLineCodesFromLandrixCorridorBaselines(outside, &codes));
  // The baselines are read from the last to the first and a repeated code is kept once: Kerb and
  // ETW from the second, then Crown from the first, whose ETW is already there. What the vector
  // held before is replaced.
  EXPECT_EQ(codes, (std::vector<std::u16string>{u"Kerb", u"ETW", u"Crown"}));
  // True means that some baseline has a code which the corridor's set lacks. The codes ETW and
  // Crown are both in the set; "Kerb" in the other corridor is not.
  EXPECT_FALSE(TestFeatureLineCodesInLandrixCorridor(inside));
  EXPECT_TRUE(TestFeatureLineCodesInLandrixCorridor(outside));

  kovex::ClearTranscript();
  EXPECT_TRUE(ListFeatureLineCodesFromLandrixCorridor(outside));
  EXPECT_TRUE(ListBaseLineNamesFromLandrixCorridor(outside));
  EXPECT_EQ(kovex::Transcript(), u"Corridor Feature Line Codes\nCrown\nETW\nCorridor Base Line Details\n");
  kovex::ClearTranscript();
  // A corridor with no codes and no baselines prints nothing, not even the headings.
  EXPECT_FALSE(ListFeatureLineCodesFromLandrixCorridor(AddCorridor({})));
  EXPECT_FALSE(ListBaseLineNamesFromLandrixCorridor(AddCorridor({})));
  EXPECT_EQ(kovex::Transcript(), u"");
}

TEST_F(RoadDesignCorridorTest, TheNearestCentreLineIsTheFirstOfTheClosest) {
  // B along y = 0.5 is no centre line; C along y = -2 and D along y = 2
  // lie equally far from (5, 0), D's baseline first.
  const auto along = [&](const std::u16string& name, double y, int32_t type) {
    auto* alignment = new landrix::LndcAlignment();
    alignment->setName(name);
    alignment->addFixedLine({0, y, 0}, {10, y, 0});
    alignment->setAlignmentType(type);
    return Add(alignment);
  };
  // C is made before D, but D comes before C among the baselines below. The tie at distance 2 from
  // (5, 0) goes to D, so the order of the baselines decides and not that of creation.
  const KvDbObjectId b = along(u"B", 0.5, 2), c = along(u"C", -2, 1), d = along(u"D", 2, 1);
  std::vector<landrix::Baseline> baselines;
  for (const KvDbObjectId& alignment : {b, d, c}) {
    landrix::Baseline baseline;
    baseline.name = u"Baseline";
    baseline.alignment = alignment;
    baselines.push_back(baseline);
  }
  const KvDbObjectId id = AddCorridor(baselines);
  KvDbObjectId found;
  FeatureLine3d points;
  ASSERT_TRUE(ExtractNearestCentreLineAlignmentFromLandrixCorridor(id, {5, 0, 0}, &found, &points));
  EXPECT_EQ(found, d);
  ASSERT_FALSE(points.empty());
  EXPECT_EQ(points.front().y, 2);
  // From (5, -1.5) C is 0.5 away, B 2 and D 3.5, so C wins although its baseline is the last.
  ASSERT_TRUE(ExtractNearestCentreLineAlignmentFromLandrixCorridor(id, {5, -1.5, 0}, &found, &points));
  EXPECT_EQ(found, c);
  // The corridor has B alone, whose type 2 does not count as a centre line, so nothing is found
  // however near it is.
  EXPECT_FALSE(ExtractNearestCentreLineAlignmentFromLandrixCorridor(AddCorridor({baselines[0]}), {5, 0, 0}, &found,
                                                                    &points));
}

TEST_F(RoadDesignCorridorTest, PickedFeatureLinesGiveNothing) {
  FeatureLine3d points{{1, 2, 3}};
  EXPECT_EQ(ExtractPLineFromLandrixFeatureLine(road_, &points), 0);
  // The vector came in with one point; it is emptied, so a caller cannot take old points for a
  // result.
  EXPECT_TRUE(points.empty());
  EXPECT_EQ(FeatureLineSecectJig(MakeCorridor(), u"ETW"), 0);
  EXPECT_EQ(kvTransactionManager()->numActiveTransactions(), 0);
}

TEST_F(RoadDesignCorridorTest, TheCorridorCommandDefaultsAreSetAndTheOldOnesGiven) {
  landrix::LndcDocument::CorridorDefaults values;
  values.alongTangents = 5;
  values.alongCurves = 2;
  values.alongSpirals = 20;
  values.alongProfileCurves = 21;
  values.atSuperelevationPoints = 0;
  values.atProfilePoints = 0;
  landrix::LndcDocument::CorridorDefaults previous;
  // A value the host does not use, so the 10 read below must have been written by the call.
  previous.alongTangents = -1;
  ASSERT_EQ(SetCorridorAssemblyDefaultValues(root_, values, &previous), 1);
  EXPECT_EQ(previous.alongTangents, 10);  // the host's own defaults
  EXPECT_EQ(previous.atSuperelevationPoints, 1);
  landrix::LndcDocument* document = nullptr;
  ASSERT_EQ(kvdbOpenObject(document, root_, Kv::kForRead), Kv::eOk);
  EXPECT_EQ(document->corridorDefaults().alongProfileCurves, 21);
  EXPECT_EQ(document->corridorDefaults().atProfilePoints, 0);
  document->close();
  // A failure changes nothing.
  landrix::ThrowOnNext(u"corridor defaults");
  // The defaults passed here would put 10 back, so the 5 read afterwards proves that the failed
  // call stored nothing. The last argument may be null when the old values are not wanted.
  EXPECT_EQ(SetCorridorAssemblyDefaultValues(root_, landrix::LndcDocument::CorridorDefaults{}, nullptr), 0);
  ASSERT_EQ(kvdbOpenObject(document, root_, Kv::kForRead), Kv::eOk);
  EXPECT_EQ(document->corridorDefaults().alongTangents, 5);
  document->close();
  EXPECT_EQ(SetCorridorAssemblyDefaultValues(road_, values, nullptr), 0);
  EXPECT_EQ(kvTransactionManager()->numActiveTransactions(), 0);
}

// A product object whose one control link names its corridor.
class OwningObject {
 public:
  // The memory is zeroed and no constructor runs, so each field not set here starts as zero, the
  // next pointer and the flags among them. Type 500 is what makes the link count as the
  // corridor's, and with head and tail both on it the list has one node.
  explicit OwningObject(const KvDbObjectId& corridor)
      : entity_(static_cast<CorvaldCadEntity*>(std::calloc(1, sizeof(CorvaldCadEntity)))),
        link_(static_cast<ControlEntity*>(std::calloc(1, sizeof(ControlEntity)))) {
    link_->ObjectType = 500;
    SetIdentifier(&link_->CADObjectID, corridor, 0);
    entity_->HostData.ControlEntities.Head = entity_->HostData.ControlEntities.Tail = link_;
  }
  ~OwningObject() {
    std::free(link_);
    std::free(entity_);
  }
  // A copy would free the same two blocks a second time.
  OwningObject(const OwningObject&) = delete;
  OwningObject& operator=(const OwningObject&) = delete;
  CorvaldCadEntity* entity() const { return entity_; }
  ControlEntity* link() const { return link_; }

 private:
  CorvaldCadEntity* entity_;
  ControlEntity* link_;
};

TEST_F(RoadDesignCorridorTest, AnUpdateSwitchesTheRebuildOffAndTheEndSwitchesItBackOn) {
  const KvDbObjectId id = MakeCorridor();
  OwningObject owner(id);
  ASSERT_EQ(FindOwnedCorridorLink(owner.entity()), owner.link());
  // Off already (as made, or as the user left it): nothing noted, and the
  // end of the update leaves it off.
  EXPECT_EQ(DisableOwnedCorridorAutoRebuildForUpdate(owner.entity()), 1);
  EXPECT_EQ(owner.link()->AutoRebuildSwitchedOff, 0);
  EXPECT_EQ(RebuildOwnedCorridorIfUpdateDisabledAutoRebuild(owner.entity()), 1);
  landrix::LndcCorridor* corridor = Open(id);
  EXPECT_FALSE(corridor->autoRebuild());
  // The corridor was out of date from the start and still is: without a note on the link the end
  // of an update does not rebuild, so a user's choice to rebuild by hand is respected.
  EXPECT_TRUE(corridor->isOutOfDate());
  corridor->close();
  // On: switched off and noted, then rebuilt and switched back on.
  ASSERT_TRUE(SetLandrixCorridorAutoRebuildMode(id, true));
  EXPECT_EQ(DisableOwnedCorridorAutoRebuildForUpdate(owner.entity()), 1);
  EXPECT_EQ(owner.link()->AutoRebuildSwitchedOff, 1);
  ASSERT_EQ(kvdbOpenObject(corridor, id, Kv::kForWrite), Kv::eOk);
  EXPECT_FALSE(corridor->autoRebuild());
  // Stands for the changes an update makes. The corridor was brought up to date when the mode was
  // switched on, so without this the rebuild at the end could not be seen.
  corridor->setOutOfDate(true);
  corridor->close();
  owner.link()->RebuildRequested = 1;
  EXPECT_EQ(RebuildOwnedCorridorIfUpdateDisabledAutoRebuild(owner.entity()), 1);
  EXPECT_EQ(owner.link()->AutoRebuildSwitchedOff, 0);
  // The end of the update clears the request together with the note, so the next update starts
  // with neither.
  EXPECT_EQ(owner.link()->RebuildRequested, 0);
  corridor = Open(id);
  EXPECT_TRUE(corridor->autoRebuild());
  EXPECT_FALSE(corridor->isOutOfDate());
  corridor->close();
}

TEST_F(RoadDesignCorridorTest, BaselinesThatCarryNoRoadAreDropped) {
  const KvDbObjectId gone = AddAlignment(u"Gone", 10);
  auto* old = new landrix::LndcAssembly();
  old->setName(u"Old");
  const KvDbObjectId oldAssembly = Add(old);
  const auto baseline = [&](const char16_t* name, const KvDbObjectId& alignment,
                            std::vector<KvDbObjectId> assemblies) {
    landrix::Baseline b;
    b.name = name;
    b.alignment = alignment;
    // One region for each assembly given, so an empty list makes a baseline without regions.
    for (const KvDbObjectId& assembly : assemblies) b.regions.push_back({name, assembly, 0, 10, {}, {}});
    return b;
  };
  const KvDbObjectId id = AddCorridor({
      baseline(u"no region", road_, {}),
      baseline(u"erased alignment", gone, {assembly_}),
      baseline(u"erased assembly", road_, {oldAssembly}),
      baseline(u"two regions", road_, {oldAssembly, assembly_}),
      baseline(u"one good region", road_, {assembly_}),
  });
  // Erased after the corridor was built, so its baselines still hold ids of objects that are gone,
  // as when a user deletes them from the drawing.
  for (const KvDbObjectId& erased : {gone, oldAssembly}) {
    KvDbObject* object = nullptr;
    ASSERT_EQ(kvdbOpenObject(object, erased, Kv::kForWrite), Kv::eOk);
    ASSERT_EQ(object->erase(), Kv::eOk);
    object->close();
  }
  EXPECT_FALSE(SetLandrixCorridorAutoRebuildMode(id, true));  // a new corridor of the host's rebuilds itself
  OwningObject owner(id);
  EXPECT_EQ(DropOwnedCorridorEmptyBaselines(owner.entity()), 1);
  landrix::LndcCorridor* corridor = Open(id);
  std::vector<std::u16string> names;
  for (const landrix::Baseline& kept : corridor->baselines()) names.push_back(kept.name);
  // One region with an existing assembly is enough to keep a baseline, so "two regions" stays
  // although its first assembly is erased. The kept ones stay in their order.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"two regions", u"one good region"}));
  EXPECT_FALSE(corridor->autoRebuild());
  corridor->close();
  // Dropping switches automatic rebuild off and notes it on the link, as an update does, so that
  // the end of the update can switch it back on.
  EXPECT_EQ(owner.link()->AutoRebuildSwitchedOff, 1);
  // Nothing more to drop: the corridor is left as it is.
  owner.link()->AutoRebuildSwitchedOff = 0;
  // The mode is put back on and the note cleared by hand, so that a second drop which wrongly
  // touched the corridor would show in the note.
  ASSERT_TRUE(SetLandrixCorridorAutoRebuildMode(id, true));
  EXPECT_EQ(DropOwnedCorridorEmptyBaselines(owner.entity()), 1);
  EXPECT_EQ(owner.link()->AutoRebuildSwitchedOff, 0);
  // Without a corridor link.
  owner.link()->ObjectType = 501;
  // With type 501 the link is no longer taken for the corridor's, and the result is -1. Having a
  // corridor but nothing to drop gives 1, as above.
  EXPECT_EQ(DropOwnedCorridorEmptyBaselines(owner.entity()), -1);
}

}  // namespace

namespace {

// A baseline of one region whose assembly's link no line of the pass
// confirmed carries a road that is gone; a confirmed link, or an assembly
// the object has no link of, keeps it.
TEST_F(RoadDesignCorridorTest, ABaselineWhoseAssemblyNoLineConfirmedIsDropped) {
  auto* other = new landrix::LndcAssembly();
  other->setName(u"Verge");
  const KvDbObjectId verge = Add(other);
  auto* third = new landrix::LndcAssembly();
  third->setName(u"Foreign");
  const KvDbObjectId foreign = Add(third);
  const auto baseline = [&](const char16_t* name, const KvDbObjectId& assembly) {
    landrix::Baseline b;
    b.name = name;
    b.alignment = road_;
    b.regions.push_back({name, assembly, 0, 10, {}, {}});
    return b;
  };
  const struct {
    const char* Name;
    // A flag other than zero marks the assembly's link as not confirmed. The foreign assembly has
    // no column because the object holds no link to it, and its baseline is expected in each row.
    uint8_t LaneUnconfirmed, VergeUnconfirmed;
    std::vector<std::u16string> Kept;
  } cases[] = {
      {"both confirmed", 0, 0, {u"lane", u"verge", u"foreign"}},
      {"the verge left unconfirmed", 0, 1, {u"lane", u"foreign"}},
      {"both left unconfirmed", 1, 1, {u"foreign"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const KvDbObjectId id =
        AddCorridor({baseline(u"lane", assembly_), baseline(u"verge", verge), baseline(u"foreign", foreign)});
    OwningObject owner(id);
    // Zeroed, so their type is not 500 and the first link stays the one that names the corridor.
    // They are chained behind it as the links of the lane and verge assemblies.
    ControlEntity lane{}, edge{};
    SetIdentifier(&lane.CADObjectID, assembly_, 0);
    SetIdentifier(&edge.CADObjectID, verge, 0);
    lane.Unconfirmed = c.LaneUnconfirmed;
    edge.Unconfirmed = c.VergeUnconfirmed;
    owner.link()->Header.Next = &lane;
    lane.Header.Next = &edge;
    EXPECT_EQ(DropOwnedCorridorEmptyBaselines(owner.entity()), 1);
    // The two links are locals of this pass, so they are unhooked before they go out of scope and
    // the owner does not keep a pointer to them.
    owner.link()->Header.Next = nullptr;
    landrix::LndcCorridor* corridor = Open(id);
    ASSERT_NE(corridor, nullptr);
    std::vector<std::u16string> names;
    for (const landrix::Baseline& kept : corridor->baselines()) names.push_back(kept.name);
    corridor->close();
    EXPECT_EQ(names, c.Kept);
  }
}

}  // namespace

}  // namespace host_road_design_corridors_test
}  // namespace
