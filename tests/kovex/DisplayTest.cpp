// The host's display: redraws of modified entities on flushes, regeneration
// with the drawing's extents, hit tests, the drag capture and grips.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "KovexTestSupport.h"
#include "TestSupport.h"
#include "kovex/display.h"
#include "kovex/host.h"
#include "kovex/kved.h"

using kovex::DisplayCounts;
using kovex_test::AddEntity;
using kovex::EntityDrawCount;

namespace {


// Marks an entity modified as a service closing an edit does: open for
// write, mark, close.
void MarkModified(const KvDbObjectId& id, int times = 1) {
  KvDbEntity* entity = nullptr;
  ASSERT_EQ(kvdbOpenObject(entity, id, Kv::kForWrite), Kv::eOk);
  // Repeated marks within one opening let a test show that the queue holds an entity once.
  for (int i = 0; i < times; ++i) entity->recordGraphicsModified();
  entity->close();
}

// Gives each test its own database as the working one, with a display that starts from nothing.
class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The display's queue and counters are global, and the tests assert absolute counts, so what
    // an earlier test left must go first.
    kovex::ResetDisplay();
    kovex::SetScreen({1600, 1000});
    kovex::SetWorkingDatabase(&db_);
  }
  // db_ is destroyed with the fixture after this, so the global pointer to it has to be dropped
  // now.
  void TearDown() override { kovex::SetWorkingDatabase(nullptr); }
  KvDbDatabase db_;
};

TEST_F(DisplayTest, AQueuedEntityRedrawsOnceAtTheNextFlush) {
  const KvDbObjectId a = AddEntity(db_, new KvDbLine({0, 0, 0}, {1, 0, 0}));
  const KvDbObjectId b = AddEntity(db_, new KvDbCircle({0, 0, 0}, KvGeVector3d::kZAxis(), 1));
  MarkModified(a, 2);
  MarkModified(b);
  EXPECT_TRUE(kovex::IsQueuedForRedraw(a));
  // Three marks on two entities give 2: the flush returns entities redrawn, not marks.
  EXPECT_EQ(kovex::FlushDisplay(), 2);
  EXPECT_EQ(EntityDrawCount(a), 1);
  EXPECT_EQ(EntityDrawCount(b), 1);
  EXPECT_EQ(kovex::FlushDisplay(), 0);
  EXPECT_EQ(DisplayCounts().entityDraws, 2);
  ASSERT_NE(kovex::EntityGraphics(b), nullptr);
  EXPECT_EQ(kovex::EntityGraphics(b)->primitives().size(), 1u);
}

TEST_F(DisplayTest, AnEntityOpenForWriteWaitsAndAnErasedOneLeaves) {
  const KvDbObjectId open = AddEntity(db_, new KvDbLine({0, 0, 0}, {1, 0, 0}));
  const KvDbObjectId erased = AddEntity(db_, new KvDbLine({0, 1, 0}, {1, 1, 0}));
  MarkModified(erased);
  // Two entities were added but only one was marked, so adding alone queues nothing. This draw
  // also gives the entity graphics that can be lost when it is erased.
  EXPECT_EQ(kovex::FlushDisplay(), 1);
  KvDbEntity* writing = nullptr;
  ASSERT_EQ(kvdbOpenObject(writing, open, Kv::kForWrite), Kv::eOk);
  writing->recordGraphicsModified();
  // An entity open for write is passed over but keeps its place in the queue, so its change is
  // drawn by the first flush after it closes.
  EXPECT_EQ(kovex::FlushDisplay(), 0);
  EXPECT_TRUE(kovex::IsQueuedForRedraw(open));
  writing->close();
  EXPECT_EQ(kovex::FlushDisplay(), 1);
  EXPECT_EQ(EntityDrawCount(open), 1);

  KvDbEntity* gone = nullptr;
  ASSERT_EQ(kvdbOpenObject(gone, erased, Kv::kForWrite), Kv::eOk);
  // Marked before it is erased, so the next flush meets a queue entry for an erased entity; it
  // drops the entry without counting a redraw, and the graphics go too.
  gone->recordGraphicsModified();
  gone->erase();
  gone->close();
  EXPECT_EQ(kovex::FlushDisplay(), 0);
  EXPECT_FALSE(kovex::IsQueuedForRedraw(erased));
  EXPECT_EQ(kovex::EntityGraphics(erased), nullptr);
}

// Closing an edit marks the entity, draws it at once and flushes the
// transaction manager's graphics and the display: one redraw.
TEST_F(DisplayTest, DrawingAtOnceLeavesTheQueue) {
  const KvDbObjectId id = AddEntity(db_, new KvDbLine({0, 0, 0}, {1, 0, 0}));
  KvDbEntity* entity = nullptr;
  ASSERT_EQ(kvdbOpenObject(entity, id, Kv::kForWrite), Kv::eOk);
  entity->recordGraphicsModified();
  entity->downgradeOpen();
  EXPECT_EQ(entity->draw(), Kv::eOk);
  entity->close();
  // The one draw comes from draw() itself, before any flush, and the count stays at 1 below
  // because draw() also took the entity off the queue.
  EXPECT_EQ(EntityDrawCount(id), 1);
  kvTransactionManager()->flushGraphics();
  kvedUpdateDisplay();
  EXPECT_EQ(EntityDrawCount(id), 1);
  // The two calls above make two flushes and one update between them, though neither had anything
  // left to redraw.
  EXPECT_EQ(DisplayCounts().updates, 1);
  EXPECT_EQ(DisplayCounts().flushes, 2);
  // A second close with nothing marked redraws nothing.
  kvTransactionManager()->flushGraphics();
  kvedUpdateDisplay();
  EXPECT_EQ(EntityDrawCount(id), 1);
}

TEST_F(DisplayTest, RegenerationRedrawsEveryEntityAndSetsTheExtents) {
  const KvDbObjectId line = AddEntity(db_, new KvDbLine({0, 0, 0}, {10, 5, 2}));
  const KvDbObjectId circle = AddEntity(db_, new KvDbCircle({20, 0, 0}, KvGeVector3d::kZAxis(), 2));
  // Paper space lies far outside the model entities, so it would show in the extents at once if it
  // were measured; it is still redrawn.
  const KvDbObjectId paper = AddEntity(db_, new KvDbLine({500, 500, 0}, {600, 600, 0}), db_.paperSpaceId());
  // A queued entity must not be drawn twice: regeneration draws it and clears it from the queue.
  MarkModified(line);
  kovex::RegenerateDisplay(&db_);
  EXPECT_EQ(DisplayCounts().regenerations, 1);
  for (const KvDbObjectId& id : {line, circle, paper}) EXPECT_EQ(EntityDrawCount(id), 1);
  EXPECT_FALSE(kovex::IsQueuedForRedraw(line));
  // Model space only.
  EXPECT_EQ(db_.extmin(), (KvGePoint3d{0, -2, 0}));
  // The line spans x 0 to 10, y 0 to 5 and z 0 to 2, the circle x 18 to 22 and y -2 to 2; together
  // they reach from (0, -2, 0) to (22, 5, 2).
  EXPECT_EQ(db_.extmax(), (KvGePoint3d{22, 5, 2}));

  kovex::RegenerateDisplay(&db_);
  EXPECT_EQ(EntityDrawCount(line), 1);  // drawn afresh
  // The total runs on over both regenerations, 3 + 3 = 6, while the count of a single entity
  // starts again with each.
  EXPECT_EQ(DisplayCounts().entityDraws, 6);

  KvDbDatabase empty;
  kovex::RegenerateDisplay(&empty);
  // With nothing to measure, the minimum lies above the maximum, so the first ordinary point taken
  // in would replace both.
  EXPECT_EQ(empty.extmin(), (KvGePoint3d{1e20, 1e20, 1e20}));
  EXPECT_EQ(empty.extmax(), (KvGePoint3d{-1e20, -1e20, -1e20}));
}

TEST_F(DisplayTest, UpdatingTheExtentsMeasuresModelSpaceAsItStands) {
  AddEntity(db_, new KvDbLine({0, 0, 0}, {10, 5, 2}));
  AddEntity(db_, new KvDbCircle({20, 0, 0}, KvGeVector3d::kZAxis(), 2));
  AddEntity(db_, new KvDbLine({500, 500, 0}, {600, 600, 0}), db_.paperSpaceId());
  // A box that was only widened would keep this minimum of -1 in x and z; the expected 0 shows
  // that the extents are measured from scratch.
  db_.setExtmin({-1, -1, -1});
  db_.setExtmax({1, 1, 1});
  // Model space held for write while something is appended to it.
  KvDbBlockTableRecord* model = nullptr;
  ASSERT_EQ(kvdbOpenObject(model, db_.modelSpaceId(), Kv::kForWrite), Kv::eOk);
  // Measuring has to work although the caller still holds the model space record open for write.
  db_.updateExt();
  model->close();
  // Model space only: the line and the circle of radius 2 about (20, 0).
  EXPECT_EQ(db_.extmin(), (KvGePoint3d{0, -2, 0}));
  EXPECT_EQ(db_.extmax(), (KvGePoint3d{22, 5, 2}));

  KvDbDatabase empty;
  empty.setExtmax({1, 1, 1});
  empty.updateExt();
  EXPECT_EQ(empty.extmin(), (KvGePoint3d{1e20, 1e20, 1e20}));
  EXPECT_EQ(empty.extmax(), (KvGePoint3d{-1e20, -1e20, -1e20}));
}

TEST_F(DisplayTest, SavingWritesTheExtentsOfModelSpace) {
  testing_support::TempDir dir;
  const std::u16string path = testing_support::U16((dir.path() / "d.dxf").string());
  // An empty drawing has the empty extents.
  ASSERT_EQ(db_.saveAs(path, KvDbSaveFormat::kDxf), Kv::eOk);
  KvDbDatabase empty(false);
  ASSERT_EQ(empty.readDwgFile(path), Kv::eOk);
  EXPECT_EQ(empty.extmin(), (KvGePoint3d{1e20, 1e20, 1e20}));
  EXPECT_EQ(empty.extmax(), (KvGePoint3d{-1e20, -1e20, -1e20}));
  // Stale extents are not what the file says.
  AddEntity(db_, new KvDbLine({0, 0, 0}, {10, 5, 2}));
  db_.setExtmin({-1, -1, -1});
  db_.setExtmax({1, 1, 1});
  // Both formats go to the same path, so the second save replaces the first, and reading back has
  // to cope with a name ending in .dxf either way.
  for (const KvDbSaveFormat format : {KvDbSaveFormat::kDxf, KvDbSaveFormat::kKvxd}) {
    ASSERT_EQ(db_.saveAs(path, format), Kv::eOk);
    KvDbDatabase saved(false);
    ASSERT_EQ(saved.readDwgFile(path), Kv::eOk);
    EXPECT_EQ(saved.extmin(), (KvGePoint3d{0, 0, 0}));
    EXPECT_EQ(saved.extmax(), (KvGePoint3d{10, 5, 2}));
  }
}

TEST_F(DisplayTest, HitTestsFindTheTopmostEntityNearAPoint) {
  const KvDbObjectId line = AddEntity(db_, new KvDbLine({0, 0, 0}, {10, 0, 0}));
  const KvDbObjectId circle = AddEntity(db_, new KvDbCircle({5, 0, 0}, KvGeVector3d::kZAxis(), 2));
  KvDbLayerTable* layers = nullptr;
  ASSERT_EQ(db_.getLayerTable(layers, Kv::kForWrite), Kv::eOk);
  auto* off = new KvDbLayerTableRecord();
  off->setName(u"Off");
  off->setIsOff(true);
  KvDbObjectId offLayer;
  ASSERT_EQ(layers->add(offLayer, off), Kv::eOk);
  off->close();
  layers->close();
  auto* hidden = new KvDbLine({0, 1, 0}, {10, 1, 0});
  // This line at y = 1 sits on the layer that is switched off, so hit tests must pass it over.
  hidden->setLayer(offLayer);
  AddEntity(db_, hidden);

  using Ids = std::vector<KvDbObjectId>;
  // The point is 0.05 above the circle's top at (5, 2) but 2.05 from the line, so only the circle
  // is within 0.1.
  EXPECT_EQ(kovex::EntitiesNear(&db_, {5, 2.05, 0}, 0.1), Ids{circle});
  // Both are within 0.1 here, the line at 0.05 and the circle at less than 0.001; the circle,
  // added later, comes first.
  EXPECT_EQ(kovex::EntitiesNear(&db_, {3, 0.05, 0}, 0.1), (Ids{circle, line}));
  // The hidden line runs right through this point, and the visible entities are at least 1 away.
  EXPECT_EQ(kovex::EntitiesNear(&db_, {1, 1, 0}, 0.1), Ids{});
  // The point lies on the line's extension, 2 beyond its end at (10, 0); distance is taken to the
  // segment, otherwise it would be 0.
  EXPECT_NEAR(kovex::DistanceToEntity(line, {12, 0, 0}), 2, 1e-12);
}

TEST_F(DisplayTest, DistancesToWhatEntitiesDraw) {
  auto* hatch = new KvDbHatch();
  // A 10 by 10 square with a 2 by 2 hole from 4 to 6: a point in the hole is not on the fill, so
  // (5, 5.5) is 0.5 from the edge at y = 6.
  hatch->appendLoop(KvDbHatch::kExternal, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {});
  hatch->appendLoop(KvDbHatch::kPolyline, {{4, 4}, {6, 4}, {6, 6}, {4, 6}}, {});
  const KvDbObjectId hatchId = AddEntity(db_, hatch);
  // A quarter circle from (5, 0) to (0, 5). The point (0, -3) is outside its sweep, so the nearest
  // place is the end (5, 0), not the full circle 2 away.
  const KvDbObjectId arc = AddEntity(db_, new KvDbArc({0, 0, 0}, 5, 0, M_PI / 2));
  auto* text = new KvDbText();
  text->setPosition({0, 20, 0});
  text->setTextString(u"WIDE TEXT");
  text->setHeight(2);
  const KvDbObjectId textId = AddEntity(db_, text);
  // Without a string the text draws nothing, so its distance is infinite even at its own position
  // and no hit test can find it.
  auto* blank = new KvDbText();
  blank->setPosition({0, 30, 0});
  blank->setHeight(2);
  const KvDbObjectId blankId = AddEntity(db_, blank);
  const KvDbObjectId collinear = AddEntity(db_, new KvDb3dPolyline({{0, 40, 0}, {5, 40, 0}}));
  struct Case {
    const char* name;
    KvDbObjectId id;
    KvGePoint3d point;
    double distance;
  } cases[] = {
      {"inside the fill", hatchId, {2, 2, 0}, 0},
      {"in the hole: to its edge", hatchId, {5, 5.5, 0}, 0.5},
      {"outside the fill", hatchId, {12, 5, 0}, 2},
      {"arc: across its sweep", arc, {1, 1, 0}, 5 - std::sqrt(2.0)},
      {"arc: beyond its end", arc, {0, -3, 0}, std::hypot(5, 3)},
      {"in the text's box", textId, {3, 21, 0}, 0},
      {"a text that draws nothing", blankId, {0, 30, 0}, std::numeric_limits<double>::infinity()},
      {"a polyline", collinear, {2, 43, 0}, 3},
  };
  for (const Case& c : cases) {
    const double d = kovex::DistanceToEntity(c.id, c.point);
    // Infinity minus infinity is not a number, so the infinite case is tested apart from the
    // tolerance.
    if (std::isinf(c.distance))
      EXPECT_TRUE(std::isinf(d)) << c.name;
    else
      EXPECT_NEAR(d, c.distance, 1e-9) << c.name;
  }
}

TEST_F(DisplayTest, TheDragCaptureDrawsAsDraggedAtTheViewsScale) {
  // subWorldDraw answers false, and the shape then comes from subViewportDraw, where the drag
  // state and the view's scale can be read.
  struct Probe : KvDbEntity {
    KvGePoint2d pixels;
    bool dragging = false;
    bool subWorldDraw(KvGiWorldDraw*) override { return false; }
    void subViewportDraw(KvGiViewportDraw* draw) override {
      dragging = draw->isDragging();
      draw->viewport().getNumPixelsInUnitSquare({}, pixels, false);
      const KvGePoint3d p[2] = {{0, 0, 0}, {1, 1, 0}};
      draw->geometry().polyline(2, p);
    }
  };
  // A display copy is in no database: the working one's view counts.
  Probe copy;
  const kovex::GiRecording& capture = kovex::CaptureDrag(copy);
  EXPECT_TRUE(copy.dragging);
  EXPECT_EQ(copy.pixels.x, 10);  // 1,000 pixels over a view 100 high
  EXPECT_EQ(capture.primitives().size(), 1u);
  // The returned reference is the stored last capture itself, not a copy, so the next CaptureDrag
  // changes what it shows.
  EXPECT_EQ(&kovex::LastCapture(), &capture);
  kovex::SetScreen({800, 500});
  kovex::CaptureDrag(copy);
  // 500 pixels over the same view height of 100 give 5, so the scale is read afresh for each
  // capture.
  EXPECT_EQ(copy.pixels.x, 5);
  // Still one polyline after two captures: a new capture replaces the former one.
  EXPECT_EQ(kovex::LastCapture().primitives().size(), 1u);
  // The capture is no redraw of the display.
  EXPECT_EQ(DisplayCounts().entityDraws, 0);
}

TEST_F(DisplayTest, AGripDrawsThroughItsCallback) {
  KvDbGripData grip;
  grip.setGripPoint({3, 4, 0});
  kovex::GiRecording recording;
  // A grip without a callback answers false and records nothing; the dump below, from the same
  // recording, holds only the later polygon.
  EXPECT_FALSE(kovex::DrawGrip(&grip, {}, 2, recording));
  grip.setWorldDraw([](KvDbGripData* g, KvGiWorldDraw* draw, const KvDbObjectId&, int32_t, KvGePoint3d* at,
                       double size) {
    // Traits apply to geometry drawn after them, so the fill is set before the polygon; the dump
    // shows it as fill=always.
    draw->subEntityTraits().setFillType(kKvGiFillAlways);
    const KvGePoint3d square[4] = {{at->x - size, at->y - size, 0}, {at->x + size, at->y - size, 0},
                                   {at->x + size, at->y + size, 0}, {at->x - size, at->y + size, 0}};
    draw->geometry().polygon(4, square);
    return g != nullptr;
  });
  // The callback gets the grip point (3, 4) and the size 0.5, which puts the corners at 2.5 and
  // 3.5 in x and at 3.5 and 4.5 in y.
  EXPECT_TRUE(kovex::DrawGrip(&grip, {}, 0.5, recording));
  EXPECT_EQ(recording.dump(),
            "polygon 4 (2.5,3.5,0) (3.5,3.5,0) (3.5,4.5,0) (2.5,4.5,0) | layer=none colour=7 linetype=none ltscale=1 "
            "lineweight=-3 fill=always marker=0\n");
}

}  // namespace
