// The layers of a path's outputs: their names by the layering convention,
// and the layers and line types made and cached for the path's entity.
#include <set>
#include <string>

#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Reports.h"
#include "clay/CLAY_sChar.h"
#include "clay/CLAY_Text.h"
#include "DoFuncData.h"
#include "DrawingSettings.h"
#include "host/common/HOST_Layers.h"
#include "host/common/HOST_ObjectClasses.h"
#include "host/common/HOST_ObjectIds.h"
#include "Junctions.h"
#include "kovex/kvdbsymtb.h"
#include "ObjectsTestSupport.h"
#include "Paths.h"
#include "Reports.h"
#include "Slots.h"
#include "SpineVehicle.h"

namespace objects_test {
namespace {

// A plain test without the fixture: the table is constant data and needs neither engine nor
// drawing.
TEST(LayerElementSuffixes, EveryOutlineGroupAndReportKindHasOneRow) {
  const auto rows = LayerElementSuffixes();
  EXPECT_EQ(rows.size(), 21u);
  std::set<std::pair<int32_t, int32_t>> keys;
  int32_t outlines = 0, undirected = 0;
  for (const LayerElementSuffix& row : rows) {
    // The insertion fails for a pair of kind and group already seen. Two rows with the same pair
    // would leave the choice of suffix to their order.
    EXPECT_TRUE(keys.insert({row.SubReportKind, row.ShapeGroupKind}).second) << row.SubReportKind;
    if (row.SubReportKind == kSubReportOutlineWithLoci) ++outlines;
    if (!row.WithDirection) ++undirected;
    EXPECT_NE(std::u16string(row.LongName), u"");
    EXPECT_NE(std::u16string(row.ShortName), u"");
  }
  // 12 of the 21 rows are outline groups, which leaves 9 for the other kinds of report.
  EXPECT_EQ(outlines, 12);
  EXPECT_EQ(undirected, 2);  // the profile and the graph
}

// Each test works on one path with number 7, whose entity is held open for write, and on one
// report with number 3, which is why the expected names contain "07" and "R03". The reports the
// path came with are removed and its display flags cleared, so a layer that appears comes from
// something the test switched on.
class ReportLayersTest : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    settings_ = SettingsOf(db_);
    ASSERT_NE(settings_, nullptr);
    // The "#" is where the path's number goes, in two digits: with number 7 the base name becomes
    // "SWP07".
    CopyText(settings_->CorvaldPathBaseLayerName, kDrawingSettingsNameChars, u"SWP#");
    entityId_ = AddPath(db_);
    ASSERT_EQ(kvdbOpenObject(entity_, entityId_, Kv::kForWrite), Kv::eOk);
    path_ = entity_->Path();
    path_->HostData.ID = 7;
    path_->HostData.LayeringConvention = 1;
    // AddPath does not set this link itself. The services that are given only the path need it to
    // find the entity.
    SetCADObjectIdfromObject(&path_->HostData.OwningEntityId, entity_);
    // Nothing is switched on: each test turns on what it needs.
    path_->Graphics.Flags = 0;
    for (ReportAttribDetails* block : DisplayBlocks()) block->ReportFlags = 0;
    // The loop ends only because releasing a report also takes it out of the list, so that Head
    // moves on. If a release fails, the assertion leaves SetUp instead of looping for ever.
    while (auto* report = static_cast<MainReport*>(path_->MainReports.Head))
      ASSERT_EQ(CallService<slot::ReleaseMainReport>(&report), 1);
    report_ = AllocateRecord<MainReport>(kStructIdMainReport, "ReportLayersTest", __LINE__);
    report_->ReportNumber = 3;
    report_->Flags = 1;
    // From here on the report hangs in the path's list, so no test releases it on its own.
    AddToLList(report_, &path_->MainReports);
  }
  void TearDown() override {
    // The entity must be closed before the base class destroys the drawing. A test that closes it
    // early either opens it again or sets entity_ to null.
    if (entity_) entity_->close();
    ObjectsTest::TearDown();
  }

  std::vector<ReportAttribDetails*> DisplayBlocks() {
    PathGraphicDetails& g = path_->Graphics;
    return {&g.PathAttributes,    &g.ErroredPathAttributes,   &g.WarningSymbolAttributes, &g.PathMaximumAttributes,
            &g.TowLineAttributes, &g.SectionMarkerAttributes, &g.ModelMarkerAttributes,   &g.NoseAttributes};
  }

  // Only the discrete outlines are switched on. Spaced outlines and envelopes start off, so a test
  // that wants them has to set their flag itself.
  SubReport_Header* AddSubReport(int16_t kind, int32_t group) {
    SubReport_Header* subReport = CallService<slot::CreateSubReport>(report_, kind, group);
    EXPECT_NE(subReport, nullptr);
    subReport->Flags = 1;
    subReport->DiscreteOutlineAttributes.ReportFlags = 1;
    subReport->SpacedOutlineAttributes.ReportFlags = 0;
    if (SubReportEnvelopes* envelopes = EnvelopesOf(subReport)) {
      envelopes->LociAttributes.ReportFlags = 0;
      envelopes->EnvelopeAttributes.ReportFlags = 0;
      envelopes->EnvelopeOffset1Attributes.ReportFlags = 0;
      envelopes->EnvelopeOffset2Attributes.ReportFlags = 0;
    }
    return subReport;
  }

  // Without an entity there is neither a cached layer nor an entity layer to fall back on, so the
  // name comes from the convention alone. The result is copied into a string before the local
  // buffer goes out of scope.
  std::u16string NameOf(EntityAttribDetails* attributes, swpaPathData* entity = nullptr) {
    char16_t name[kLayerNameChars];
    return LocalGetLayerName(nullptr, entity, path_, nullptr, nullptr, attributes, name);
  }

  bool HasLayer(const std::u16string& name) {
    KvDbLayerTable* table = nullptr;
    if (kvdbOpenObject(table, db_->layerTableId(), Kv::kForRead) != Kv::eOk) return false;
    const bool has = table->has(name);
    table->close();
    return has;
  }

  // Follows the stored number through the entity to a layer id and on to the layer's name. The
  // texts in brackets show in a failed comparison which step gave up.
  std::u16string CachedLayer(EntityAttribDetails* attributes) {
    KvDbObjectId id;
    if (GetPathLayerID(path_, entity_, attributes, id) != 1) return u"(none)";
    KvDbLayerTableRecord* layer = nullptr;
    if (kvdbOpenObject(layer, id, Kv::kForRead) != Kv::eOk) return u"(not a layer)";
    const std::u16string name = layer->getName();
    layer->close();
    return name;
  }

  DrawingSettings* settings_ = nullptr;
  KvDbObjectId entityId_;
  swpaPathData* entity_ = nullptr;
  PathHeader* path_ = nullptr;
  MainReport* report_ = nullptr;
};

TEST_F(ReportLayersTest, NamesFollowTheConvention) {
  // Group -2 gives the "Bodies" suffix and -5 the "Load" one, while -13 yields no suffix at all.
  SubReport_Header* bodies = AddSubReport(kSubReportOutlineWithLoci, -2);
  SubReport_Header* load = AddSubReport(kSubReportOutlineWithoutLoci, -5);
  SubReport_Header* other = AddSubReport(kSubReportOutlineWithLoci, -13);
  SubReport_Header* graph = AddSubReport(kSubReportSteeringGraph, 0);
  SubReport_Header* origin = AddSubReport(kSubReportOrigin, 0);
  EntityAttribDetails* graphBlock = SteeringGraphBlocks(static_cast<SubReport_SteeringGraph*>(graph), 0);
  // NameOf passes no report, so the name can learn the report number and kind only through the
  // block's owner. For graph blocks the owner is set by hand here; PathObjCreateReportLayers does
  // it when layers are made.
  graphBlock->OwnerRecord = graph;
  struct Case {
    int16_t convention;
    EntityAttribDetails* block;
    const char16_t* name;
  };
  // Take the second attributes of the bodies, the reverse direction. Convention 1 joins "SWP07",
  // "R03" and "BodiesRev"; convention 2 puts a prefix in front and shortens the suffix to "BR"; 4
  // keeps the report number but drops the suffix; 3 keeps only the base name; 0 and 5 give an
  // empty name. The graph has no direction, so its suffix is the same for each of its blocks.
  const Case cases[] = {
      {1, &bodies->DiscreteOutlineAttributes.Attributes[1], u"SWP07R03BodiesRev"},
      {1, &bodies->DiscreteOutlineAttributes.Attributes[0], u"SWP07R03BodiesFwd"},
      {2, &bodies->DiscreteOutlineAttributes.Attributes[1], u"V070PX$xxGBSWP07R03BR"},
      {2, &load->SpacedOutlineAttributes.Attributes[0], u"V070PX$xxGBSWP07R03LF"},
      {1, &other->DiscreteOutlineAttributes.Attributes[0], u"SWP07R03"},
      {1, graphBlock, u"SWP07R03Graph"},
      {2, graphBlock, u"V070PX$xxGBSWP07R03GR"},
      {1, &origin->DiscreteOutlineAttributes.Attributes[0], u"SWP07R03"},
      {4, &bodies->DiscreteOutlineAttributes.Attributes[1], u"SWP07R03"},
      {3, &bodies->DiscreteOutlineAttributes.Attributes[1], u"SWP07"},
      {0, &bodies->DiscreteOutlineAttributes.Attributes[1], u""},
      {5, &bodies->DiscreteOutlineAttributes.Attributes[1], u""},
      {1, &path_->Graphics.PathAttributes.Attributes[0], u"SWP07"},
      {1, nullptr, u"SWP07"},
  };
  for (const Case& c : cases) {
    path_->HostData.LayeringConvention = c.convention;
    EXPECT_EQ(NameOf(c.block), c.name) << c.convention;
  }

  // The entity's own layer for conventions 0 and 3.
  path_->HostData.LayeringConvention = 3;
  // The table above gave "SWP07" for convention 3 because no entity was passed; with one, its own
  // layer wins.
  EXPECT_EQ(NameOf(&bodies->DiscreteOutlineAttributes.Attributes[1], entity_), entity_->layer());

  // Without a path the settings' convention holds and "#" stays.
  settings_->LayeringConvention = 2;
  char16_t name[kLayerNameChars];
  // With no path there is no number to fill in: convention 2 writes "xx" in place of "#", while
  // convention 1 leaves the "#" standing.
  EXPECT_EQ(std::u16string(LocalGetLayerName(settings_, nullptr, nullptr, nullptr, nullptr, nullptr, name)),
            u"V070PX$xxGBSWPxx");
  settings_->LayeringConvention = 1;
  EXPECT_EQ(std::u16string(LocalGetLayerName(settings_, nullptr, nullptr, report_, nullptr, nullptr, name)),
            u"SWP#R03");

  // The drawers name other kinds too: their number, no path records.
  auto* junction = AllocateRecord<JunctionRoundabout>(kStructIdJunctionRoundabout, "ReportLayersTest", __LINE__);
  junction->HostData.ID = 5;
  junction->HostData.LayeringConvention = 2;
  // No settings are passed to GetLayerName, so it has to find them through the object's host data.
  junction->HostData.DrawingSettings = settings_;
  EXPECT_EQ(std::u16string(GetLayerName(nullptr, reinterpret_cast<PathHeader*>(junction), nullptr, nullptr, nullptr,
                                        name)),
            u"V070PX$xxGBSWP05");
  // The junction was not put in any list, so the test has to release it.
  ReleaseMemory(junction, "ReportLayersTest", __LINE__);

  // A block's own layer name is taken whole; a reference drawing puts its
  // name before it.
  path_->HostData.LayeringConvention = 1;
  EntityAttribDetails* own = &bodies->DiscreteOutlineAttributes.Attributes[0];
  CopyTosChar("ReportLayersTest", __LINE__, &own->LayerName, u"Kerb lines");
  EXPECT_EQ(NameOf(own), u"Kerb lines");
  // The drawing's name and "|" go before a block's own name and a worked-out name alike.
  settings_->XRefLayerNames = 1;
  CopyText(settings_->XRefName, kDrawingSettingsPathChars, u"Site");
  EXPECT_EQ(NameOf(own), u"Site|Kerb lines");
  EXPECT_EQ(NameOf(&load->SpacedOutlineAttributes.Attributes[1]), u"Site|SWP07R03LoadRev");
  settings_->XRefLayerNames = 0;
}

TEST_F(ReportLayersTest, AStoredLayerNumberNamesItsLayerUntilItIsNoLayer) {
  KvDbLayerTable* table = nullptr;
  ASSERT_EQ(kvdbOpenObject(table, db_->layerTableId(), Kv::kForWrite), Kv::eOk);
  ASSERT_TRUE(table->add(u"Cached"));
  KvDbObjectId cached;
  table->getAt(u"Cached", cached);
  table->close();
  EntityAttribDetails& attributes = path_->Graphics.PathAttributes.Attributes[0];
  // The attributes store a place in the entity's list of required objects, not an id. "Cached" is
  // the first one added and gets number 1.
  attributes.LayerNumber = entity_->AddRequiredObjectId(cached);
  EXPECT_EQ(NameOf(&attributes, entity_), u"Cached");
  // The settings object is no layer: the name is worked out again.
  attributes.LayerNumber = entity_->AddRequiredObjectId(db_->layerTableId());
  EXPECT_EQ(NameOf(&attributes, entity_), u"SWP07");
  // The number that led to something other than a layer is reset to 0, so it is not followed
  // again.
  EXPECT_EQ(attributes.LayerNumber, 0);

  // The service opens the path's entity itself.
  entity_->close();
  attributes.LayerNumber = 1;  // "Cached", the first required
  char16_t name[kLayerNameChars];
  EXPECT_EQ(std::u16string(GetLayerName(nullptr, path_, nullptr, nullptr, &attributes, name)), u"Cached");
  // Opened again because TearDown closes entity_ once more.
  ASSERT_EQ(kvdbOpenObject(entity_, entityId_, Kv::kForWrite), Kv::eOk);
}

TEST_F(ReportLayersTest, APathWithEverythingOffStillGetsItsPathLineLayer) {
  // The last argument allows missing layers to be made; with 0 they are only looked up.
  EXPECT_EQ(PathObjCreateReportLayers(path_, entity_, 1), 1);
  // With nothing else to show, the path line and the path itself are switched on, so that the path
  // does not vanish from the drawing.
  EXPECT_EQ(path_->Graphics.Flags & 1, 1);
  EXPECT_EQ(path_->Graphics.PathAttributes.ReportFlags & 1, 1);
  EXPECT_TRUE(HasLayer(u"SWP07"));
  for (EntityAttribDetails& attributes : path_->Graphics.PathAttributes.Attributes) {
    EXPECT_NE(attributes.LayerNumber, 0);
    EXPECT_EQ(CachedLayer(&attributes), u"SWP07");
    EXPECT_NE(attributes.LineTypeNumber, 0);
  }
  // What the entity draws the path line with.
  DoFuncData context;
  // These two fields are what the entity's look-ups go by here: the path, and the attributes of
  // the element being drawn.
  context.CoreObject = path_;
  context.CurrentAttributes = &path_->Graphics.PathAttributes.Attributes[1];
  KvDbObjectId layer, expected, lineType, continuous;
  ASSERT_EQ(entity_->GetLayerID(&context, layer), 1);
  KvDbLayerTable* table = nullptr;
  ASSERT_EQ(kvdbOpenObject(table, db_->layerTableId(), Kv::kForRead), Kv::eOk);
  table->getAt(u"SWP07", expected);
  table->close();
  EXPECT_EQ(layer, expected);
  ASSERT_EQ(entity_->GetLineTypeID(&context, lineType), 1);
  ASSERT_EQ(db_->linetypeTable().getAt(u"CONTINUOUS", continuous), Kv::eOk);
  EXPECT_EQ(lineType, continuous);
  // An output that is off is made no layer, but one that exists is cached
  // for it; an element without attributes has none.
  EXPECT_EQ(CachedLayer(&path_->Graphics.NoseAttributes.Attributes[0]), u"SWP07");
  EXPECT_EQ(path_->Graphics.NoseAttributes.Attributes[0].LineTypeNumber, 0);
  context.CurrentAttributes = nullptr;
  EXPECT_EQ(entity_->GetLayerID(&context, layer), -1);
  // The id still held the layer from the earlier call, so this shows that a failed look-up clears
  // it.
  EXPECT_TRUE(layer.isNull());
}

// Stands in for the question whether a vehicle has shapes of a group: yes for the bodies (-2), no
// for anything else, so the load (-5) counts as missing.
int32_t UsesBodiesOnly(LibraryFileDetails*, int32_t, int32_t group) { return group == -2 ? 1 : 0; }

TEST_F(ReportLayersTest, ReportOutputsGetLayersOnlyWhenTheyCanBeDrawn) {
  StoreSlot<slot::VehicleUsesShapeGroupType>(Settings, UsesBodiesOnly);
  path_->HostData.LayeringConvention = 2;
  SubReport_Header* bodies = AddSubReport(kSubReportOutlineWithLoci, -2);
  SubReport_Header* load = AddSubReport(kSubReportOutlineWithLoci, -5);
  SubReport_Header* chassis = AddSubReport(kSubReportChassis, 0);
  // The chassis now has discrete outlines and an envelope switched on. Both use the same pair of
  // layers, "CF" and "CR".
  EnvelopesOf(chassis)->EnvelopeAttributes.ReportFlags = 1;
  SubReport_Header* off = AddSubReport(kSubReportSymbols, 0);
  off->Flags = 0;
  SubReport_Header* graph = AddSubReport(kSubReportSteeringGraph, 0);
  auto* graphRecord = static_cast<SubReport_SteeringGraph*>(graph);

  EXPECT_EQ(PathObjCreateReportLayers(path_, entity_, 1), 1);
  // Bodies and chassis get one layer for each direction, the graph a single one.
  for (const char16_t* made : {u"V070PX$xxGBSWP07R03BF", u"V070PX$xxGBSWP07R03BR", u"V070PX$xxGBSWP07R03CF",
                               u"V070PX$xxGBSWP07R03CR", u"V070PX$xxGBSWP07R03GR"})
    EXPECT_TRUE(HasLayer(made)) << std::string(made, made + std::char_traits<char16_t>::length(made));
  EXPECT_EQ(CachedLayer(&EnvelopesOf(chassis)->EnvelopeAttributes.Attributes[1]), u"V070PX$xxGBSWP07R03CR");
  for (int32_t i = 0; i < kSteeringGraphBlockCount; ++i) {
    // Making the layers also sets the owner of each graph block, which the naming needs to reach
    // the report.
    EXPECT_EQ(SteeringGraphBlocks(graphRecord, i)->OwnerRecord, graph);
    EXPECT_EQ(CachedLayer(SteeringGraphBlocks(graphRecord, i)), u"V070PX$xxGBSWP07R03GR");
  }
  // A group the vehicle lacks and a sub-report that is off get no layer.
  EXPECT_FALSE(HasLayer(u"V070PX$xxGBSWP07R03LF"));
  EXPECT_FALSE(HasLayer(u"V070PX$xxGBSWP07R03SF"));
  // 0 means that no layer was found or made for the block: the group was skipped, and the closing
  // pass found no layer of that name to cache.
  EXPECT_EQ(load->DiscreteOutlineAttributes.Attributes[0].LayerNumber, 0);
  // The path line had something else to show, so it stays off.
  EXPECT_EQ(path_->Graphics.Flags & 1, 0);

  // The spaced outlines of the bodies are off, but their layer exists now
  // and is cached by the closing pass.
  EXPECT_EQ(CachedLayer(&bodies->SpacedOutlineAttributes.Attributes[0]), u"V070PX$xxGBSWP07R03BF");
  EXPECT_EQ(bodies->SpacedOutlineAttributes.Attributes[0].LineTypeNumber, 0);
}

TEST_F(ReportLayersTest, WithoutCreationAMissingLayerLeavesTheEntitysOwn) {
  SubReport_Header* bodies = AddSubReport(kSubReportOutlineWithLoci, -2);
  StoreSlot<slot::VehicleUsesShapeGroupType>(Settings, UsesBodiesOnly);
  EXPECT_EQ(PathObjCreateReportLayers(path_, entity_, 0), 1);
  EntityAttribDetails& forward = bodies->DiscreteOutlineAttributes.Attributes[0];
  EXPECT_FALSE(HasLayer(u"SWP07R03BodiesFwd"));
  // -1 stands for the entity's own layer, unlike 0, which means that nothing is stored yet.
  EXPECT_EQ(forward.LayerNumber, -1);
  EXPECT_EQ(CachedLayer(&forward), entity_->layer());
  EXPECT_NE(forward.LineTypeNumber, 0);  // CONTINUOUS exists in every drawing

  // The slot makes them, on the path's entity opened by itself.
  for (EntityAttribDetails& attributes : bodies->DiscreteOutlineAttributes.Attributes) attributes.LayerNumber = 0;
  entity_->close();
  // Null tells TearDown that there is nothing left to close, and makes the look-up in CachedLayer
  // open the entity itself.
  entity_ = nullptr;
  CreateReportLayers(path_);
  EXPECT_TRUE(HasLayer(u"SWP07R03BodiesFwd"));
  EXPECT_TRUE(HasLayer(u"SWP07R03BodiesRev"));
  EXPECT_NE(forward.LayerNumber, 0);
  EXPECT_NE(forward.LayerNumber, -1);
  EXPECT_EQ(CachedLayer(&forward), u"SWP07R03BodiesFwd");  // opens the entity for the look-up
  // PathObjCreateReportLayers does not open the entity on its own: without one it fails, even
  // though the path names it. CreateReportLayers is the call for that case.
  EXPECT_EQ(PathObjCreateReportLayers(path_, nullptr, 1), -1);
}

}  // namespace
}  // namespace objects_test
