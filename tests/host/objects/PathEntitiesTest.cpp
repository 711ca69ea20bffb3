// Paths in the drawing: a path made with its entity through the function
// table, its base layer, the user's questions, edits, redraws and the
// rebuilding of its layers.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "LibraryBuilder.h"
#include "ObjectsTestSupport.h"
#include "Paths.h"
#include "Reports.h"
#include "SpineVehicle.h"
#include "VehicleSelection.h"
#include "clay/CLAY_Reports.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "host/common/HOST_Layers.h"
#include "host/common/HOST_ObjectClasses.h"
#include "host/common/HOST_ObjectIds.h"
#include "host/common/HOST_PathEntities.h"
#include "kovex/host.h"
#include "kovex/kvdbents.h"
#include "kovex/kvdbsymtb.h"
#include "platform/dialogs.h"

namespace objects_test {
namespace {
namespace objects_path_entities_test {

// What the user-interface module and the interactive extension were asked,
// and how the test answers.
struct Doubles {
  double ViewHeight = 0;  // 0: the host gives no view
  // Confirm gives this answer to every scale question. With 0 the path stays as it was made; with
  // 1 the service makes it once more.
  int32_t ScaleAnswer = 0;
  std::vector<int32_t> ScalePrompts;
  // 0 cancels the making of a path, 1 lets it go on.
  int32_t PromptAnswer = 1;
  std::u16string PromptName;  // empty: the name is kept
  int32_t Prompts = 0;
  std::vector<std::pair<int32_t, int32_t>> Boxes;  // message, box type
  int32_t Regens = 0;
  int32_t Flushes = 0;
  std::vector<std::u16string> Event;  // event, state key, then key and value pairs
  // Event keeps the last event alone, so this count is what shows a second one.
  int32_t Events = 0;
};
Doubles* doubles = nullptr;

// Only the height is written; the other outputs keep whatever the caller put there. With no view
// the function returns -1 before it writes anything.
int32_t View(double* height, double*, int32_t*, double*, double*) {
  if (doubles->ViewHeight <= 0) return -1;
  *height = doubles->ViewHeight;
  return 1;
}
int32_t Confirm(WindowHandle, DrawingSettings*, int32_t prompt, int32_t) {
  doubles->ScalePrompts.push_back(prompt);
  return doubles->ScaleAnswer;
}
// The name is both input and output: the buffer arrives with the proposed layer name and must hold
// kLayerNameChars characters. It is overwritten only when the test has set PromptName.
int32_t Prompt(DrawingSettings*, char16_t* name) {
  ++doubles->Prompts;
  if (!doubles->PromptName.empty()) CopyText(name, kLayerNameChars, doubles->PromptName);
  return doubles->PromptAnswer;
}
int32_t Box(WindowHandle, int32_t text, int32_t, int32_t type, const char16_t*, const char16_t*) {
  doubles->Boxes.emplace_back(text, type);
  return 1;
}
int32_t Regen() { return ++doubles->Regens, 1; }
int32_t Flush() { return ++doubles->Flushes, 1; }
// Keys and values come as two parallel arrays of the given length and are flattened into one list,
// so that a test compares the whole event at once. The texts are copied, so the caller's buffers
// may go after the call.
int32_t Event(const char16_t* event, const char16_t* state, const char16_t* const* keys,
              const char16_t* const* values, int32_t pairs) {
  ++doubles->Events;
  doubles->Event = {event, state};
  for (int32_t i = 0; i < pairs; ++i) {
    doubles->Event.push_back(keys[i]);
    doubles->Event.push_back(values[i]);
  }
  return 1;
}

class PathEntitiesTest : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    doubles = &doubles_;
    StoreSlot<slot::GetHostCadViewDetails>(Settings, View);
    StoreSlot<slot::ConfirmScale>(Settings, Confirm);
    StoreSlot<slot::PromptForBaseLayerName>(Settings, Prompt);
    StoreSlot<slot::DisplayMsgBox>(Settings, Box);
    StoreSlot<slot::RegenCADGraphics>(Settings, Regen);
    StoreSlot<slot::FlushCADGraphics>(Settings, Flush);
    StoreSlot<slot::LogDesktopAnalyticsWayPoint>(Settings, Event);
    settings_ = SettingsOf(db_);
    ASSERT_NE(settings_, nullptr);
    settings_->AutoCheckScale = 0;
    settings_->LayeringPromptMode = 0;
    // Paths go on the current layer; the layer-name conventions have tests of
    // their own.
    settings_->LayeringConvention = 0;
    // The library is made here and not with the fixture object, because the engine is up only
    // after the base SetUp. Being optional, it can also be destroyed in TearDown before the engine
    // goes down.
    library_.emplace();
    // The folder part matters: the usage event is expected to carry only "Trucks.kvl" from this
    // path.
    CopyText((*library_)->FilePath, kLibraryPathChars, u"/data/libraries/Trucks.kvl");
    vehicle_ = library_builder::AddTractorSemiTrailer(*library_, {}, {}).Vehicle;
    // The selection borrows the library's pointer, so library_ has to live as long as the
    // selection is used.
    selection_ = {library_->get(), vehicle_->General.ID};
  }
  void TearDown() override {
    kovex::SetWorkingDatabase(nullptr);
    drawings_.clear();
    library_.reset();
    doubles = nullptr;
    ObjectsTest::TearDown();
  }

  // The path entities of the drawing's model space.
  std::vector<KvDbObjectId> PathEntities(KvDbDatabase* database) {
    // An object that does not open as a path entity is passed over, so other entities in model
    // space do not disturb the count. An empty result can also mean that model space itself did
    // not open.
    std::vector<KvDbObjectId> found;
    KvDbBlockTableRecord* model = nullptr;
    if (kvdbOpenObject(model, database->modelSpaceId(), Kv::kForRead) != Kv::eOk) return found;
    for (const KvDbObjectId& id : model->entityIds()) {
      swpaPathData* path = nullptr;
      if (kvdbOpenObject(path, id, Kv::kForRead) != Kv::eOk) continue;
      found.push_back(id);
      path->close();
    }
    model->close();
    return found;
  }

  PathHeader* Create(int32_t interactive = 1, int32_t expected = 1) {
    // The pointer starts as a value that is neither null nor a real path. A failing service must
    // therefore write null itself, or the tests that expect null here would fail.
    PathHeader* path = reinterpret_cast<PathHeader*>(1);
    EXPECT_EQ(CallService<slot::CreatePathInDrawing>(&path, &selection_, 0, 0, interactive), expected);
    return path;
  }

  // Both the layer and the table are closed before the id is returned, so the services under test
  // can open them themselves.
  KvDbObjectId AddLayer(const std::u16string& name) {
    KvDbLayerTable* layers = nullptr;
    EXPECT_EQ(db_->getLayerTable(layers, Kv::kForWrite), Kv::eOk);
    auto* layer = new KvDbLayerTableRecord();
    layer->setName(name);
    KvDbObjectId id;
    layers->add(id, layer);
    layer->close();
    layers->close();
    return id;
  }

  Doubles doubles_;
  DrawingSettings* settings_ = nullptr;
  std::optional<library_builder::Library> library_;
  ObjectMapEntry* vehicle_ = nullptr;
  VehicleSelection selection_{};
};

TEST_F(PathEntitiesTest, ANewPathGetsOneEntityOnItsLayerInTheCurrentSpace) {
  // A value set on the drawing on purpose: the same 2.5 on the entity shows that the scale was
  // taken from the drawing.
  db_->setCeltscale(2.5);
  PathHeader* path = Create();
  ASSERT_NE(path, nullptr);
  const std::vector<KvDbObjectId> entities = PathEntities(db_);
  ASSERT_EQ(entities.size(), 1u);
  KvDbObjectId named;
  // The link is checked both ways: the path's record names the entity, and the entity holds the
  // very record that Create returned, not a copy.
  ASSERT_EQ(GetCADObjectId(&path->HostData.OwningEntityId, named), 1);
  EXPECT_EQ(named, entities[0]);
  swpaPathData* entity = nullptr;
  ASSERT_EQ(kvdbOpenObject(entity, named, Kv::kForRead), Kv::eOk);
  EXPECT_EQ(entity->Path(), path);
  EXPECT_EQ(entity->linetypeId(), db_->byLayerLinetype());
  EXPECT_EQ(entity->colorIndex(), 256);
  EXPECT_EQ(entity->linetypeScale(), 2.5);
  EXPECT_EQ(entity->layerId(), db_->clayer());
  entity->close();
  // A new path is left open for editing; it stays so until ClosePathAfterEdit or a recovery of its
  // layers.
  EXPECT_EQ(path->InEdit, 1);
  EXPECT_NE(path->SpineVehicle, nullptr);
  // The usage event names the library by its bare file name only.
  EXPECT_EQ(doubles_.Events, 1);
  EXPECT_EQ(doubles_.Event, (std::vector<std::u16string>{u"ORV.CREATEENTITY", u"ORV.CREATEENTITY_STATE",
                                                          u"ORV.STANDARD", u"Trucks.kvl", u"ORV.OBJTYPE",
                                                          u"Vehicle"}));
  EXPECT_TRUE(doubles_.Boxes.empty());
  EXPECT_EQ(doubles_.Regens, 0);
}

TEST_F(PathEntitiesTest, AHiddenBaseLayerIsShownWithOneRegeneration) {
  const KvDbObjectId base = AddLayer(u"BASE");
  // With layering convention 0 a path goes on the current layer, so making BASE current makes it
  // the layer that has to be shown.
  db_->setClayer(base);
  KvDbLayerTableRecord* layer = nullptr;
  ASSERT_EQ(kvdbOpenObject(layer, base, Kv::kForWrite), Kv::eOk);
  // Three states are set at once so that the single regeneration expected below proves they are
  // undone together, not with one regeneration each.
  layer->setIsFrozen(true);
  layer->setIsLocked(true);
  layer->setIsOff(true);
  layer->close();
  ASSERT_NE(Create(), nullptr);
  ASSERT_EQ(kvdbOpenObject(layer, base, Kv::kForRead), Kv::eOk);
  EXPECT_FALSE(layer->isFrozen());
  EXPECT_FALSE(layer->isLocked());
  EXPECT_FALSE(layer->isOff());
  layer->close();
  EXPECT_EQ(doubles_.Regens, 1);
}

TEST_F(PathEntitiesTest, TheScaleCheckAsksAboutVehiclesOutOfProportionWithTheView) {
  // The vehicle's width, from a path made without the check.
  PathHeader* probe = Create(0);
  // The probe is made while AutoCheckScale is still 0 and without interaction, so it leaves no
  // prompt behind. It is needed because the width is known only once a vehicle is attached to a
  // path.
  ASSERT_NE(probe, nullptr);
  ASSERT_NE(probe->SpineVehicle, nullptr);
  const double width = probe->SpineVehicle->OverallWidth;
  ASSERT_GT(width, 0);
  settings_->AutoCheckScale = 1;
  struct Case {
    const char* name;
    double viewHeight;
    int32_t interactive;
    std::vector<int32_t> prompts;
  };
  // The view heights are multiples of the width w, so the bounds hold for whatever vehicle the
  // library builds. A height of 200w makes the vehicle 1/200 of the view, below 1/100, and asks
  // the "small" question; a height of w makes it the whole view, above 2/3, and asks the "large"
  // one. At 1.5w the share is exactly 2/3 and nothing is asked, while 1.49w gives about 0.671 and
  // asks.
  const Case cases[] = {
      {"narrow vehicle", width * 200, 1, {kPromptVehicleSmallForScale}},
      {"wide vehicle", width, 1, {kPromptVehicleLargeForScale}},
      {"in proportion", width * 10, 1, {}},
      {"no view", 0, 1, {}},
      {"not interactive", width * 200, 0, {}},
      // The bounds themselves ask nothing; a step past either asks.
      {"exactly 1/100 of the view", width * 100, 1, {}},
      {"just under 1/100 of the view", width * 101, 1, {kPromptVehicleSmallForScale}},
      {"exactly 2/3 of the view", width * 1.5, 1, {}},
      {"just over 2/3 of the view", width * 1.49, 1, {kPromptVehicleLargeForScale}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doubles_.ScalePrompts.clear();
    doubles_.ViewHeight = c.viewHeight;
    // A path comes back in each case: answering a scale question with 0 does not cancel the path.
    // The paths pile up in the drawing, which does no harm as only the prompts are compared.
    EXPECT_NE(Create(c.interactive), nullptr);
    EXPECT_EQ(doubles_.ScalePrompts, c.prompts);
  }
}

TEST_F(PathEntitiesTest, AChangedScaleMakesThePathOnceMoreWithoutASecondQuestion) {
  PathHeader* probe = Create(0);
  ASSERT_NE(probe, nullptr);
  settings_->AutoCheckScale = 1;
  doubles_.ViewHeight = probe->SpineVehicle->OverallWidth * 200;
  // The view height stays as it is after this answer, so a second check would find the vehicle
  // just as small and ask again. One recorded prompt therefore shows that the repeat skips the
  // check.
  doubles_.ScaleAnswer = 1;
  // The probe already has an entity, so the count goes from 1 to 2. A count of 3 would mean that
  // the entity of the first attempt was left behind.
  const size_t before = PathEntities(db_).size();
  EXPECT_NE(Create(), nullptr);
  EXPECT_EQ(doubles_.ScalePrompts.size(), 1u);
  EXPECT_EQ(PathEntities(db_).size(), before + 1);
}

TEST_F(PathEntitiesTest, AVehicleThatCannotBeAttachedLeavesNoEntity) {
  // The test rests on the library holding no vehicle with this ID.
  selection_.VehicleID = 987654;
  // Both ways fail with -1 and a null path; the interactive one also tells the user with a stop
  // box.
  for (int32_t interactive : {1, 0}) {
    SCOPED_TRACE(interactive);
    doubles_.Boxes.clear();
    EXPECT_EQ(Create(interactive, -1), nullptr);
    if (interactive)
      EXPECT_EQ(doubles_.Boxes, (std::vector<std::pair<int32_t, int32_t>>{
                                    {kMessageVehicleNotAttached, static_cast<int32_t>(platform::MB_ICONSTOP)}}));
    else
      EXPECT_TRUE(doubles_.Boxes.empty());
  }
  // Checked after both attempts: neither leaves an entity in model space, and a failed creation
  // logs no usage event.
  EXPECT_TRUE(PathEntities(db_).empty());
  EXPECT_EQ(doubles_.Events, 0);
}

TEST_F(PathEntitiesTest, TheBaseLayerPromptCancelsOrRenames) {
  settings_->LayeringPromptMode = 1;
  // Cancelling gives the same -1 and null path as a failure, but no message box, since the user
  // chose it.
  doubles_.PromptAnswer = 0;
  EXPECT_EQ(Create(1, -1), nullptr);
  EXPECT_TRUE(doubles_.Boxes.empty());
  EXPECT_TRUE(PathEntities(db_).empty());

  doubles_.PromptAnswer = 1;
  doubles_.PromptName = u"HAULAGE";
  PathHeader* path = Create();
  ASSERT_NE(path, nullptr);
  // The name typed at the prompt ends up in the path's own record.
  EXPECT_EQ(Text(sCharText(path->Graphics.LayerName)), u"HAULAGE");
  // Not interactive: no prompt.
  const int32_t prompts = doubles_.Prompts;
  EXPECT_NE(Create(0), nullptr);
  EXPECT_EQ(doubles_.Prompts, prompts);
}

TEST_F(PathEntitiesTest, EditsOpenAndCloseOnce) {
  PathHeader* path = Create();
  ASSERT_NE(path, nullptr);
  ASSERT_EQ(path->InEdit, 1);
  // Creating the path may already have marked graphics as changed, so redraws are counted from
  // here on.
  const int64_t redraws = db_->graphicsModifiedCount();
  EXPECT_EQ(CallService<slot::ClosePathAfterEdit>(path), 1);
  // The second close still reports success but finds InEdit at 0 and does nothing: both calls
  // together add one redraw and one flush.
  EXPECT_EQ(CallService<slot::ClosePathAfterEdit>(path), 1);
  EXPECT_EQ(db_->graphicsModifiedCount(), redraws + 1);
  EXPECT_EQ(doubles_.Flushes, 1);
  EXPECT_EQ(path->InEdit, 0);

  // Opening marks, redraws and flushes once; opening again only shows a
  // layer that was hidden meanwhile.
  EXPECT_EQ(CallService<slot::OpenPathForEdit>(path), 1);
  EXPECT_EQ(path->InEdit, 1);
  EXPECT_EQ(db_->graphicsModifiedCount(), redraws + 2);
  EXPECT_EQ(doubles_.Flushes, 2);
  KvDbLayerTableRecord* layer = nullptr;
  ASSERT_EQ(kvdbOpenObject(layer, db_->clayer(), Kv::kForWrite), Kv::eOk);
  // The path lies on the current layer, so this hides the path while it is open for editing.
  layer->setIsOff(true);
  layer->close();
  // InEdit is already 1, so there is no new redraw mark and the count stays at two above the
  // start. The hidden layer is still put right, at the cost of one regeneration.
  EXPECT_EQ(CallService<slot::OpenPathForEdit>(path), 1);
  EXPECT_EQ(db_->graphicsModifiedCount(), redraws + 2);
  EXPECT_EQ(doubles_.Regens, 1);
  ASSERT_EQ(kvdbOpenObject(layer, db_->clayer(), Kv::kForRead), Kv::eOk);
  EXPECT_FALSE(layer->isOff());
  layer->close();
}

TEST_F(PathEntitiesTest, APathInsideABlockRedrawsThroughTheInsertsInModelSpace) {
  PathHeader* path = Create();
  ASSERT_NE(path, nullptr);
  // Move the entity into a block definition inserted twice in model space.
  KvDbBlockTable* blocks = nullptr;
  ASSERT_EQ(db_->getBlockTable(blocks, Kv::kForWrite), Kv::eOk);
  auto* block = new KvDbBlockTableRecord();
  block->setName(u"LANES");
  KvDbObjectId blockId;
  // The block joins the table before the entity is appended to it, and stays open for write until
  // then.
  ASSERT_EQ(blocks->add(blockId, block), Kv::eOk);
  blocks->close();
  auto* inner = new swpaPathData();
  KvDbObjectId innerId;
  ASSERT_EQ(block->appendKvDbEntity(innerId, inner), Kv::eOk);
  block->close();
  // The entity is appended first and given its path record afterwards, the same order as in
  // AddPath.
  ASSERT_EQ(inner->CreatePathDataInDrawing(0, 0, db_), 1);
  PathHeader* innerPath = inner->Path();
  // The path's link to its entity is set by hand because the entity was not made by the creation
  // service. Without the link the path would count as one without an entity, and RedrawPath would
  // mark nothing.
  SetCADObjectIdfromObject(&innerPath->HostData.OwningEntityId, inner);
  inner->close();
  for (double x : {0.0, 50.0}) {
    auto* insert = new KvDbBlockReference({x, 0, 0}, blockId);
    AppendToModelSpace(db_, insert);
    insert->close();
  }
  // Read after the inserts are appended, so that adding them does not count as a redraw.
  const int64_t before = db_->graphicsModifiedCount();
  EXPECT_EQ(CallService<slot::RedrawPath>(innerPath), 1);
  // One mark for each of the two inserts and none for the inner entity: before + 2. The plain path
  // below then adds one more, making before + 3.
  EXPECT_EQ(db_->graphicsModifiedCount(), before + 2);
  // A path in model space marks itself only.
  EXPECT_EQ(CallService<slot::RedrawPath>(path), 1);
  EXPECT_EQ(db_->graphicsModifiedCount(), before + 3);
}

TEST_F(PathEntitiesTest, AnExistingPathGetsAnEntityWithoutQuestionsOrEvents) {
  settings_->AutoCheckScale = 1;
  settings_->LayeringPromptMode = 1;
  // Any vehicle narrower than 1/100 of this, ten million units, would trigger the question, so an
  // empty prompt list proves that the check was not made.
  doubles_.ViewHeight = 1e9;
  PathHeader* path = nullptr;
  // CreatePath makes the record alone; InsertPathIntoDrawing then gives that same record its
  // entity.
  ASSERT_EQ(CallService<slot::CreatePath>(0, 0, 0.0, 0, settings_, &path), 1);
  ASSERT_EQ(CallService<slot::InsertPathIntoDrawing>(path), 1);
  const std::vector<KvDbObjectId> entities = PathEntities(db_);
  ASSERT_EQ(entities.size(), 1u);
  KvDbObjectId named;
  ASSERT_EQ(GetCADObjectId(&path->HostData.OwningEntityId, named), 1);
  EXPECT_EQ(named, entities[0]);
  EXPECT_TRUE(doubles_.ScalePrompts.empty());
  EXPECT_EQ(doubles_.Prompts, 0);
  EXPECT_EQ(doubles_.Events, 0);
  // The layers were recovered: the edit is closed.
  EXPECT_EQ(path->InEdit, 0);
}

TEST_F(PathEntitiesTest, AnEntityThatCannotBePlacedLeavesTheCallersPathAlone) {
  PathHeader* path = nullptr;
  ASSERT_EQ(CallService<slot::CreatePath>(0, 0, 0.0, 0, settings_, &path), 1);
  // Without a working drawing there is no layer to put the entity on.
  kovex::SetWorkingDatabase(nullptr);
  EXPECT_EQ(CallService<slot::InsertPathIntoDrawing>(path), -1);
  // The failed insertion must not leave a link to an entity that is not there. The path still
  // belongs to the caller, who drops it next.
  EXPECT_EQ(path->HostData.OwningEntityId.Present, 0);
  EXPECT_EQ(CallService<slot::DropPath>(&path), 1);
  kovex::SetWorkingDatabase(db_);
  EXPECT_TRUE(PathEntities(db_).empty());
}

TEST_F(PathEntitiesTest, ServicesOfAPathWithoutAnEntityDoNothing) {
  PathHeader* path = nullptr;
  ASSERT_EQ(CallService<slot::CreatePath>(0, 0, 0.0, 0, settings_, &path), 1);
  const int64_t before = db_->graphicsModifiedCount();
  EXPECT_EQ(CallService<slot::RedrawPath>(path), 1);
  EXPECT_EQ(CallService<slot::HighlightPath>(path, 1), 1);
  // This returns 1 although nothing is opened: InEdit is still 0 at the end. Success here does not
  // tell a caller that the path is in edit.
  EXPECT_EQ(CallService<slot::OpenPathForEdit>(path), 1);
  EXPECT_EQ(CallService<slot::SavePathUndoData>(path), 1);
  // Unlike the services above, recovery reports -1 for a path without an entity.
  EXPECT_EQ(CallService<slot::RecoverPathLayersAndLinetypes>(path), -1);
  EXPECT_EQ(db_->graphicsModifiedCount(), before);
  EXPECT_EQ(path->InEdit, 0);
  // No entity took over this record, so the test drops it itself.
  CallService<slot::DropPath>(&path);
}

TEST_F(PathEntitiesTest, HighlightingTurnsTheWholeEntityOnAndOff) {
  PathHeader* path = Create();
  ASSERT_NE(path, nullptr);
  KvDbObjectId id;
  ASSERT_EQ(GetCADObjectId(&path->HostData.OwningEntityId, id), 1);
  // On comes first, since switching off an entity that was not highlighted would prove nothing.
  for (int32_t on : {1, 0}) {
    EXPECT_EQ(CallService<slot::HighlightPath>(path, on), 1);
    swpaPathData* entity = nullptr;
    ASSERT_EQ(kvdbOpenObject(entity, id, Kv::kForRead), Kv::eOk);
    EXPECT_EQ(entity->isHighlighted(), on == 1);
    entity->close();
  }
}

TEST_F(PathEntitiesTest, RecoveringAllPathsSkipsErasedPathsAndOtherObjects) {
  PathHeader* kept = Create();
  PathHeader* erased = Create();
  ASSERT_TRUE(kept && erased);
  KvDbObjectId id;
  ASSERT_EQ(GetCADObjectId(&erased->HostData.OwningEntityId, id), 1);
  swpaPathData* entity = nullptr;
  ASSERT_EQ(kvdbOpenObject(entity, id, Kv::kForWrite), Kv::eOk);
  // Erasing does not destroy the entity's path record, which is why its fields can still be set
  // and read below.
  entity->erase();
  entity->close();
  // A parking row among the objects is no path.
  auto* row = new swpaParkingData();
  AppendToModelSpace(db_, row);
  row->close();
  // 7 is a mark that recovery has to replace. Where it survives, the path was not touched.
  kept->Graphics.PathAttributes.Attributes[0].LayerNumber = 7;
  erased->Graphics.PathAttributes.Attributes[0].LayerNumber = 7;
  EXPECT_EQ(CallService<slot::RecoverAllPathsLayersAndLinetypes>(nullptr), 1);
  // Recovered: the path line's layer is the entity's own again.
  EXPECT_EQ(kept->Graphics.PathAttributes.Attributes[0].LayerNumber, -1);
  EXPECT_EQ(erased->Graphics.PathAttributes.Attributes[0].LayerNumber, 7);
  // Recovery also closes the edit. The erased path keeps the InEdit of 1 it got when it was made,
  // one more sign that it was skipped.
  EXPECT_EQ(kept->InEdit, 0);
  EXPECT_EQ(erased->InEdit, 1);
}

TEST_F(PathEntitiesTest, RecoveringForgetsTheLayersOfEveryReportBlock) {
  PathHeader* path = Create();
  ASSERT_NE(path, nullptr);
  MainReport* report = AddMainReport(0, settings_, path, &path->MainReports.Head, &path->MainReports.Tail, nullptr);
  ASSERT_NE(report, nullptr);
  // Every block a recovery must find layers for again, marked as holding
  // layer and line type 7.
  std::vector<EntityAttribDetails*> marked;
  // Pointers are collected, not copies, so the blocks marked with 7 are the very ones checked
  // after the recovery. This relies on recovery keeping the report records in place.
  auto mark = [&](ReportAttribDetails& block) {
    for (EntityAttribDetails& attributes : block.Attributes) marked.push_back(&attributes);
  };
  mark(path->Graphics.NoseAttributes);
  for (int16_t kind : {kSubReportOutlineWithLoci, kSubReportChassis, kSubReportSteeringGraph, kSubReportSymbols}) {
    SubReport_Header* sub = CreateSubReport(report, kind, 0);
    ASSERT_NE(sub, nullptr);
    mark(sub->DiscreteOutlineAttributes);
    mark(sub->SpacedOutlineAttributes);
    // Not every kind of sub-report has envelopes; for the others this is null and only the two
    // outline blocks are marked.
    if (SubReportEnvelopes* envelopes = EnvelopesOf(sub))
      for (ReportAttribDetails* block : {&envelopes->LociAttributes, &envelopes->EnvelopeAttributes,
                                         &envelopes->EnvelopeOffset1Attributes, &envelopes->EnvelopeOffset2Attributes})
        mark(*block);
    // The cast below is valid for this kind alone, so the check must come before it.
    if (kind == kSubReportSteeringGraph)
      for (int32_t i = 0; i < kSteeringGraphBlockCount; ++i)
        marked.push_back(SteeringGraphBlocks(static_cast<SubReport_SteeringGraph*>(sub), i));
  }
  for (EntityAttribDetails* attributes : marked) attributes->LayerNumber = attributes->LineTypeNumber = 7;
  EXPECT_EQ(CallService<slot::RecoverPathLayersAndLinetypes>(path), 1);
  // The layers are found again: no block keeps the stale index, which the
  // entity's fresh list of required objects does not reach.
  swpaPathData* entity = OpenPathEntity(path, Kv::kForRead);
  ASSERT_NE(entity, nullptr);
  // Layer numbers are places in the entity's list of required objects, counted from 1. With fewer
  // than 7 entries a leftover 7 would point past the end of the list.
  EXPECT_LT(entity->GetCountOfRequiredObjects(), 7);
  entity->close();
  for (const EntityAttribDetails* attributes : marked) {
    // Only the stale value is ruled out, because the right new number differs from block to block.
    EXPECT_NE(attributes->LayerNumber, 7);
    EXPECT_NE(attributes->LineTypeNumber, 7);
  }
}

TEST_F(PathEntitiesTest, ADrivenPathIsSavedReopenedAndKeepsItsEntity) {
  PathHeader* path = Create();
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(CallService<slot::WritePathToDrawing>(path, 1), 1);
  EXPECT_EQ(CallService<slot::ClosePathAfterEdit>(path), 1);
  // The process id in the name keeps test processes that run at the same time from sharing one
  // file.
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("path_entities_" + std::to_string(::getpid()) + ".kvxd");
  ASSERT_EQ(db_->saveAs(file.u16string(), KvDbSaveFormat::kKvxd), Kv::eOk);
  // The drawing joins the fixture's list, which owns it until TearDown. db_ stays valid even if
  // the list grows, as the list holds pointers to the drawings.
  KvDbDatabase* reopened = ReadDrawing(file);
  // Removed before the checks, so a failed one leaves no file behind.
  std::filesystem::remove(file);
  ASSERT_NE(reopened, nullptr);
  const std::vector<KvDbObjectId> entities = PathEntities(reopened);
  ASSERT_EQ(entities.size(), 1u);
  swpaPathData* entity = nullptr;
  ASSERT_EQ(kvdbOpenObject(entity, entities[0], Kv::kForRead), Kv::eOk);
  ASSERT_NE(entity->Path(), nullptr);
  KvDbObjectId named;
  EXPECT_EQ(GetCADObjectId(&entity->Path()->HostData.OwningEntityId, named), 1);
  // The link has to resolve to the entity in the reopened drawing, not to the one it was saved
  // from.
  EXPECT_EQ(named, entities[0]);
  entity->close();
}

}  // namespace objects_path_entities_test
}  // namespace
}  // namespace objects_test
