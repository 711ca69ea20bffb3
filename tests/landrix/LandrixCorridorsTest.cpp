// The stand-in road-design host's corridors, assemblies and site feature
// lines, and the corridor command's defaults: their rebuild state, filing in
// both drawing formats, and the limits a file must keep to.
#include <gtest/gtest.h>

#include <memory>

#include "LandrixFixture.h"
#include "TestSupport.h"
#include "kovex/kvdb.h"
#include "landrix/corridor.h"
#include "landrix/landrix.h"
#include "platform/text.h"

namespace {

using namespace landrix;
using testing_support::TempDir;
using testing_support::U16;

// Builds corridors with the alignments, assemblies and feature lines around them, then checks
// their rebuild state, their return from saved drawings and the refusal of damaged DXF data.
// Corridor() supplies the sample whose numbers the filing test expects, so a change there must be
// matched in that test. ReadTamperedCorridor() makes a smaller corridor of its own, so that the
// occurrences of a group code are easy to count. The base fixture registers the classes before
// each test and unregisters them afterwards, so objects are created inside the tests.
class LandrixCorridors : public landrix_test::LandrixTest {
 protected:
  // A corridor of one baseline on the alignment with one region applying
  // the assembly, a target, main and offset feature lines, a code set and
  // a top surface.
  static LndcCorridor* Corridor(const KvDbObjectId& alignment, const KvDbObjectId& assembly) {
    // The caller takes over the new corridor: one test holds it in a unique_ptr, the other appends
    // it to a database.
    auto* corridor = new LndcCorridor();
    corridor->setName(u"Road A Corridor");
    Baseline baseline;
    baseline.name = u"Road A";
    baseline.alignment = alignment;
    baseline.startStation = 0;
    // Matches the road of the filing test, which runs from (0, 0, 0) to (30, 0, 0).
    baseline.endStation = 30;
    Region region;
    region.name = u"Road A";
    region.assembly = assembly;
    region.endStation = 30;
    // The four settings get different values, so two of them swapped in filing would show up when
    // read back.
    region.settings.alongTangents = 5;
    region.settings.midOrdinateAlongCurves = 0.2;
    region.settings.atHighLowPoints = 1;
    region.settings.targetCurveOption = 2;
    region.targets.push_back(Target{4, u"Lane - Left", u"LaneOutside", {alignment}});
    baseline.regions.push_back(region);
    // One code holds two lines, 3.5 to either side of the baseline and with two points each. The
    // filing test picks the last point of the second line.
    baseline.collections.push_back({u"ETW", {{{0, 3.5, 1}, {30, 3.5, 2}}, {{0, -3.5, 1}, {30, -3.5, 2}}}});
    baseline.offsetBaselines.push_back({u"Offset", {{u"Kerb", {{{0, 5, 0}, {30, 5, 0}}}}}});
    corridor->addBaseline(baseline);
    corridor->setCodeSet({u"ETW", u"Crown"});
    // The list {0} holds one breakline flag for each link code, here one for Top. Reading refuses
    // lists of different lengths.
    corridor->addSurface(CorridorSurface{u"Road A Corridor Top", {u"Top"}, {0}, u"Road A Corridor Edge", 1, {}});
    return corridor;
  }
};

TEST_F(LandrixCorridors, ChangesMarkTheCorridorOutOfDateAndARebuildMarksItUpToDate) {
  // Null ids will do here, as a rebuild succeeds without an alignment or an assembly.
  auto corridor = std::unique_ptr<LndcCorridor>(Corridor({}, {}));
  EXPECT_TRUE(corridor->isOutOfDate());
  const int32_t before = corridor->fingerprint();
  EXPECT_EQ(corridor->rebuild(), Kv::eOk);
  EXPECT_FALSE(corridor->isOutOfDate());
  EXPECT_GT(corridor->fingerprint(), before);
  EXPECT_EQ(corridor->setTargets(0, 0, {}), Kv::eOk);
  EXPECT_TRUE(corridor->isOutOfDate());
  // The corridor has a single region, so index 1 is already past the end.
  EXPECT_EQ(corridor->setTargets(0, 1, {}), Kv::eInvalidInput);
  // Brings the corridor up to date again; otherwise the check after removeBaseline would pass on
  // the state left by setTargets.
  corridor->rebuild();
  EXPECT_EQ(corridor->removeBaseline(0), Kv::eOk);
  EXPECT_TRUE(corridor->isOutOfDate());
  // The only baseline is gone, so index 0 is now out of range.
  EXPECT_EQ(corridor->removeBaseline(0), Kv::eInvalidInput);
  EXPECT_EQ(corridor->addBaseline(Baseline{}), Kv::eInvalidInput);  // a baseline needs a name
  // Stages a throw for the next rebuild call. The fixture clears staged throws before and after
  // each test, so none reaches another test.
  ThrowOnNext(u"rebuild");
  EXPECT_THROW(corridor->rebuild(), Exception);
}

// Runs the same write and read for both formats, so anything that only one of them keeps fails
// under that format's trace.
TEST_F(LandrixCorridors, DrawingsKeepCorridorsAssembliesAndFeatureLinesInBothFormats) {
  TempDir dir;
  for (const auto format : {KvDbSaveFormat::kDxf, KvDbSaveFormat::kKvxd}) {
    SCOPED_TRACE(format == KvDbSaveFormat::kDxf ? "DXF" : "KVXD");
    const std::u16string path =
        U16((dir.path() / (format == KvDbSaveFormat::kDxf ? "corridor.dxf" : "corridor.kvxd")).string());
    {
      // The writing database lives only in this block. It is gone before the file is read, so what
      // is checked below comes from the file.
      KvDbDatabase database;
      LndcDocument* document = nullptr;
      ASSERT_EQ(kvdbOpenObject(document, CreateLandrixDocument(&database), Kv::kForWrite), Kv::eOk);
      LndcDocument::CorridorDefaults defaults;
      // Two defaults are changed and the others left alone, so the check after reading covers both
      // kinds: atHighLowPoints must still be 1.
      defaults.alongCurves = 2.5;
      defaults.atOffsetTargetPoints = 0;
      ASSERT_EQ(document->setCorridorDefaults(defaults), Kv::eOk);
      document->close();
      auto* road = new LndcAlignment();
      road->setName(u"Road A");
      road->addFixedLine({0, 0, 0}, {30, 0, 0});
      const KvDbObjectId roadId = Add(database, road);
      auto* lane = new LndcAssembly();
      lane->setName(u"Lane");
      lane->setPosition({70, -10, 0});
      lane->setSize(7, 1);
      lane->setSubassemblies({u"Lane - Left", u"Lane - Right"});
      const KvDbObjectId laneId = Add(database, lane);
      // The road and the lane are added first because the corridor refers to them by the ids they
      // get on being appended.
      Add(database, Corridor(roadId, laneId));
      auto* line = new LndcAutoFeatureLine();
      line->setName(u"Daylight");
      line->setPoints({{0, 0, 1}, {5, 5, 2}});
      Add(database, line);
      ASSERT_EQ(database.saveAs(path, format), Kv::eOk);
    }
    KvDbDatabase again(false);
    ASSERT_EQ(again.readDwgFile(path), Kv::eOk) << platform::Utf16ToUtf8(again.lastFileError());
    LndcDocument* document = nullptr;
    ASSERT_EQ(kvdbOpenObject(document, GetLandrixDocument(&again), Kv::kForRead), Kv::eOk);
    EXPECT_EQ(document->corridorDefaults().alongCurves, 2.5);
    EXPECT_EQ(document->corridorDefaults().atOffsetTargetPoints, 0);
    EXPECT_EQ(document->corridorDefaults().atHighLowPoints, 1);
    document->close();
    // The objects are looked up by class, since ids from the writing database do not apply to this
    // one. The sizes are asserted before element 0 is used.
    const auto corridors = ObjectsOfClass(&again, LndcCorridor::desc());
    const auto assemblies = ObjectsOfClass(&again, LndcAssembly::desc());
    const auto roads = ObjectsOfClass(&again, LndcAlignment::desc());
    ASSERT_EQ(corridors.size(), 1u);
    ASSERT_EQ(assemblies.size(), 1u);
    ASSERT_EQ(roads.size(), 1u);
    LndcCorridor* corridor = nullptr;
    ASSERT_EQ(kvdbOpenObject(corridor, corridors[0], Kv::kForRead), Kv::eOk);
    EXPECT_EQ(corridor->name(), u"Road A Corridor");
    // The corridor was saved without a rebuild, so it is expected to be out of date.
    EXPECT_TRUE(corridor->isOutOfDate());
    EXPECT_TRUE(corridor->autoRebuild());
    ASSERT_EQ(corridor->baselines().size(), 1u);
    const Baseline& baseline = corridor->baselines()[0];
    // The reference must lead to the alignment of the drawing just read. The region's assembly and
    // the target's ids are checked the same way.
    EXPECT_EQ(baseline.alignment, roads[0]);
    EXPECT_EQ(baseline.endStation, 30);
    ASSERT_EQ(baseline.regions.size(), 1u);
    const Region& region = baseline.regions[0];
    EXPECT_EQ(region.assembly, assemblies[0]);
    EXPECT_EQ(region.settings.alongTangents, 5);
    // Compared exactly, so the DXF text has to carry enough digits to give back the same double
    // for 0.2.
    EXPECT_EQ(region.settings.midOrdinateAlongCurves, 0.2);
    EXPECT_EQ(region.settings.atHighLowPoints, 1);
    EXPECT_EQ(region.settings.targetCurveOption, 2);
    ASSERT_EQ(region.targets.size(), 1u);
    EXPECT_EQ(region.targets[0].type, 4);
    EXPECT_EQ(region.targets[0].subassemblyName, u"LaneOutside");
    EXPECT_EQ(region.targets[0].ids, std::vector<KvDbObjectId>{roads[0]});
    ASSERT_EQ(baseline.collections.size(), 1u);
    ASSERT_EQ(baseline.collections[0].lines.size(), 2u);
    EXPECT_EQ(baseline.collections[0].lines[1][1], (KvGePoint3d{30, -3.5, 2}));
    ASSERT_EQ(baseline.offsetBaselines.size(), 1u);
    EXPECT_EQ(baseline.offsetBaselines[0].collections[0].code, u"Kerb");
    EXPECT_EQ(corridor->codeSet(), (std::vector<std::u16string>{u"ETW", u"Crown"}));
    ASSERT_EQ(corridor->surfaces().size(), 1u);
    EXPECT_EQ(corridor->surfaces()[0].boundaryName, u"Road A Corridor Edge");
    EXPECT_EQ(corridor->surfaces()[0].linkCodes, std::vector<std::u16string>{u"Top"});
    corridor->close();
    LndcAssembly* lane = nullptr;
    ASSERT_EQ(kvdbOpenObject(lane, assemblies[0], Kv::kForRead), Kv::eOk);
    EXPECT_EQ(lane->name(), u"Lane");
    EXPECT_EQ(lane->position(), (KvGePoint3d{70, -10, 0}));
    EXPECT_EQ(lane->width(), 7);
    EXPECT_EQ(lane->subassemblies().size(), 2u);
    lane->close();
    // Asking for the base class also finds the LndcAutoFeatureLine, and the cast below checks that
    // the derived class survived filing.
    const auto lines = ObjectsOfClass(&again, LndcFeatureLine::desc());
    ASSERT_EQ(lines.size(), 1u);
    LndcFeatureLine* line = nullptr;
    ASSERT_EQ(kvdbOpenObject(line, lines[0], Kv::kForRead), Kv::eOk);
    EXPECT_NE(LndcAutoFeatureLine::cast(line), nullptr);
    EXPECT_EQ(line->points().size(), 2u);
    line->close();
  }
}

TEST_F(LandrixCorridors, AnAssemblyMovesWithItsFrame) {
  LndcAssembly lane;
  lane.setPosition({1, 2, 0});
  EXPECT_EQ(lane.transformBy(KvGeMatrix3d::translation({10, 20, 0})), Kv::eOk);
  // The translation is added to the position: (1, 2, 0) + (10, 20, 0) = (11, 22, 0).
  EXPECT_EQ(lane.position(), (KvGePoint3d{11, 22, 0}));
  // The first argument is the width, and a width of zero is refused.
  EXPECT_EQ(lane.setSize(0, 1), Kv::eInvalidInput);
}

// The DXF items of a corridor with one item changed, read into a new one.
Kv::ErrorStatus ReadTamperedCorridor(int16_t code, int32_t occurrence, KvDbDxfFiler::Value value) {
  std::unique_ptr<LndcCorridor> corridor(new LndcCorridor());
  corridor->setName(u"C");
  Baseline baseline;
  baseline.name = u"B";
  // One line of two points gives a single 97 here, so the next 97 written is the surface's
  // breakline count.
  baseline.collections.push_back({u"ETW", {{{0, 0, 0}, {1, 0, 0}}}});
  corridor->addBaseline(baseline);
  corridor->addSurface(CorridorSurface{u"S", {u"Top"}, {0}, u"E", 1, {}});
  KvDbDxfFiler out;
  EXPECT_EQ(corridor->dxfOutFields(&out), Kv::eOk);
  auto items = out.takeItems();
  int32_t seen = 0;
  // Occurrences count from zero and only among items of the given code, so code 97 with occurrence
  // 1 changes the second 97. If there are too few, nothing changes and the corridor reads as
  // written.
  for (auto& item : items)
    if (item.code == code && seen++ == occurrence) item.value = value;
  KvDbDxfFiler in;
  in.setItems(std::move(items));
  LndcCorridor read;
  return read.dxfInFields(&in);
}

TEST_F(LandrixCorridors, CorridorFilesBeyondTheLimitsAreRefused) {
  // The counts in the order written: 91 baselines, 92 regions, 95
  // collections, 96 lines, 97 points, 94 offset baselines, 99 codes, then
  // the surfaces' 95, 96 codes, 97 breaklines.
  struct Case {
    const char* name;
    int16_t code;
    int32_t occurrence;
    // The cases spell out int32_t or u16string so that the replacement has the type the item is to
    // be read as.
    KvDbDxfFiler::Value value;
    Kv::ErrorStatus expected;
  } cases[] = {
      {"as written", 303, 0, std::u16string(u"Crown"), Kv::eOk},
      {"more points than allowed", 97, 0, int32_t{kMaxFiledVertices + 1}, Kv::eUnreadableData},
      {"more points than the file holds", 97, 0, int32_t{kMaxFiledVertices}, Kv::eUnreadableData},
      {"a negative line count", 96, 0, int32_t{-1}, Kv::eUnreadableData},
      {"more baselines than allowed", 91, 1, int32_t{kMaxFiledEntries + 1}, Kv::eUnreadableData},
      {"a code without its breakline flag", 97, 1, int32_t{0}, Kv::eUnreadableData},
      {"a code too long", 303, 0, std::u16string(kMaxFiledName + 1, u'c'), Kv::eUnreadableData},
  };
  // The first case swaps one valid code for another, which shows that the replacing itself does no
  // harm. The later ones break one rule each; kMaxFiledVertices, for instance, is within the limit
  // but far above the two points present.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadTamperedCorridor(c.code, c.occurrence, c.value), c.expected);
  }
}

}  // namespace
