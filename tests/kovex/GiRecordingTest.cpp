// The host's recording of drawn primitives and its draw driver.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "GiShapes.h"
#include "kovex/girecording.h"
#include "kovex/host.h"

using gi_test::Id;
using gi_test::Insert;
using gi_test::Shape;
using kovex::GiKind;
using kovex::GiOptions;
using kovex::GiRecording;

namespace {

// NaN compares unequal to itself, so this can serve as drawing input but an EXPECT_EQ against it
// can never pass.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The lambda captures by value because it runs when the shape is drawn, after these parameters are
// gone. The first corner is not repeated: a polygon of 4 points is closed by its kind.
Shape Square(double x, double y, double size) {
  return Shape([=](KvGiCommonDraw& d) {
    const KvGePoint3d p[4] = {{x, y, 0}, {x + size, y, 0}, {x + size, y + size, 0}, {x, y + size, 0}};
    d.geometry().polygon(4, p);
  });
}

// A view-dependent Shape draws nothing in its world draw and returns false, except for explode and
// proxy graphics, where it draws there and returns true. The driver must follow a false answer
// with the viewport draw, and a true one with nothing.
TEST(GiRecordingTest, WorldDrawThenViewportDrawWhenWorldDrawAnswersFalse) {
  struct Case {
    KvGiRegenType regenType;
    std::vector<std::string> calls;
  } cases[] = {
      {kKvGiStandardDisplay, {"world", "viewport"}},
      {kKvGiHideOrShadeCommand, {"world", "viewport"}},
      {kKvGiForExplode, {"world"}},
      {kKvGiSaveWorldDrawForProxy, {"world"}},
  };
  for (const Case& c : cases) {
    // Built anew for each case because the shape appends to its call list and never clears it.
    Shape shape = Square(0, 0, 1);
    shape.viewDependent = true;
    GiRecording recording({.regenType = c.regenType});
    EXPECT_TRUE(recording.drawEntity(shape));
    EXPECT_EQ(shape.calls, c.calls) << c.regenType;
    // Drawn once either way.
    EXPECT_EQ(recording.primitives().size(), 1u) << c.regenType;
  }
}

TEST(GiRecordingTest, EachPrimitiveCarriesTheTraitsInForce) {
  Shape shape([](KvGiCommonDraw& d) {
    KvGiSubEntityTraits& t = d.subEntityTraits();
    KvGiGeometry& g = d.geometry();
    // This marker is a trait and stays in force for the primitives that follow, so the expected
    // lines all end in marker=1.
    t.setSelectionMarker(1);
    t.setColor(1);
    g.circle({10, 0, 0}, {0, 10, 0}, {-10, 0, 0});
    t.setTrueColor(KvCmColor::fromRgb(255, 0, 255));
    t.setLayer(Id(0x2A));
    t.setLineType(Id(0x15));
    t.setLineTypeScale(2.5);
    t.setLineWeight(35);
    // The dump shows 1.0000004 as 1, so the expected text holds rounded coordinates.
    const KvGePoint3d line[2] = {{0, 0, 0}, {1.0000004, 2, 3}};
    const KvGeVector3d up = KvGeVector3d::kZAxis();
    // The 7 belongs to this polyline alone and is dumped before the bar. The marker trait after
    // the bar remains 1.
    g.polyline(2, line, &up, 7);
    // As an index colour, 256 is dumped as ByLayer, and the 0 set further down as ByBlock. Both
    // replace the true colour set earlier.
    t.setColor(256);
    t.setLineWeight(kKvGiLineWeightByLayer);
    t.setFillType(kKvGiFillAlways);
    const KvGePoint3d triangle[3] = {{0, 0, -1}, {4, 0, -1}, {0, 3, -1}};
    g.polygon(3, triangle);
    t.setColor(0);
    t.setLineWeight(kKvGiLineWeightByBlock);
    t.setFillType(kKvGiFillNever);
    g.circularArc({1, 0, 0}, {0, 1, 0}, {-1, 0, 0});
    t.setTrueColor(KvCmColor::byBlock());
    t.setLineWeight(kKvGiLineWeightByDefault);
    g.text({1, 2, 0}, KvGeVector3d::kZAxis(), KvGeVector3d::kYAxis(), 2.5, 0.8, 0.25, u"A \"q\"");
    // The loops share one point array: the first count takes points 0 to 2, the second points 3 to
    // 5.
    const int32_t counts[2] = {3, 3};
    const KvGePoint3d loops[6] = {{0, 0, 0}, {9, 0, 0}, {0, 9, 0}, {1, 1, 0}, {2, 1, 0}, {1, 2, 0}};
    g.polyPolygon(2, counts, loops);
  });
  // Applied through setAttributes before the body runs. The body sets colour 1 ahead of its first
  // primitive, so index 3 appears nowhere in the dump.
  shape.colour = KvCmColor::fromIndex(3);
  GiRecording recording;
  recording.drawEntity(shape);
  EXPECT_EQ(recording.dump(),
            "circle (10,0,0) (0,10,0) (-10,0,0) | layer=none colour=1 linetype=none ltscale=1 lineweight=-3 "
            "fill=never marker=1\n"
            "polyline 2 (0,0,0) (1,2,3) normal=(0,0,1) marker=7 | layer=#2A colour=rgb(255,0,255) linetype=#15 "
            "ltscale=2.5 lineweight=35 fill=never marker=1\n"
            "polygon 3 (0,0,-1) (4,0,-1) (0,3,-1) | layer=#2A colour=ByLayer linetype=#15 ltscale=2.5 lineweight=-1 "
            "fill=always marker=1\n"
            "circularArc (1,0,0) (0,1,0) (-1,0,0) | layer=#2A colour=ByBlock linetype=#15 ltscale=2.5 lineweight=-2 "
            "fill=never marker=1\n"
            "text (1,2,0) normal=(0,0,1) direction=(0,1,0) height=2.5 width=0.8 oblique=0.25 \"A \\\"q\\\"\" | "
            "layer=#2A colour=ByBlock linetype=#15 ltscale=2.5 lineweight=-3 fill=never marker=1\n"
            "polyPolygon 2 [3 (0,0,0) (9,0,0) (0,9,0)] [3 (1,1,0) (2,1,0) (1,2,0)] | layer=#2A colour=ByBlock "
            "linetype=#15 ltscale=2.5 lineweight=-3 fill=never marker=1\n");
  // The drawable's own colour was in force until it changed it, and is again
  // after it.
  EXPECT_EQ(recording.traitsInForce().trueColor(), KvCmColor::fromIndex(7));
}

// The colour is set as RGB and read back as an index, so each value has to be matched to a palette
// entry.
TEST(GiRecordingTest, TrueColourOfAPaletteEntryAnswersItsIndex) {
  GiRecording recording;
  KvGiSubEntityTraits& traits = recording.traitsInForce();
  traits.setTrueColor(KvCmColor::fromRgb(0, 0, 255));
  EXPECT_EQ(traits.color(), 5);
  // In squared distance, FE0000 is 16 + 25 = 41 away and FF0000 is 25 + 25 = 50, so index 10 wins.
  // For (255, 3, 0) below, FF0000 is 9 away and FE0000 is 10, so index 1 wins.
  traits.setTrueColor(KvCmColor::fromRgb(250, 5, 0));
  EXPECT_EQ(traits.color(), 10);  // the nearest: FE0000 rather than FF0000
  traits.setTrueColor(KvCmColor::fromRgb(255, 3, 0));
  EXPECT_EQ(traits.color(), 1);
  traits.setColor(300);          // no index colour: 7
  EXPECT_EQ(traits.color(), 7);
}

// The call that reaches the limit is still recorded and is the first to answer true: with a limit
// of 4, four polylines are kept and the shape returns at i = 4. A limit of 0 means none, and 11 is
// never reached by ten calls.
TEST(GiRecordingTest, ARecordingToldToStopAnswersTrueFromThatCallOn) {
  struct Case {
    int64_t stopAfter;
    size_t recorded;
  } cases[] = {{0, 10}, {1, 1}, {4, 4}, {10, 10}, {11, 10}};
  for (const Case& c : cases) {
    int answeredStopAt = 0;
    Shape shape([&](KvGiCommonDraw& d) {
      for (int i = 1; i <= 10; ++i) {
        const KvGePoint3d p[2] = {{0, 0, 0}, {double(i), 0, 0}};
        // A true answer asks the drawable to stop. The shape must return here, or its later calls
        // would overwrite answeredStopAt.
        if (d.geometry().polyline(2, p)) {
          answeredStopAt = i;
          return;
        }
      }
    });
    GiRecording recording({.stopAfter = c.stopAfter});
    const bool finished = recording.drawEntity(shape);
    EXPECT_EQ(recording.primitives().size(), c.recorded) << c.stopAfter;
    // A limit of 10 counts as a stop although all ten primitives are recorded, because the tenth
    // call itself answers true.
    const bool stops = c.stopAfter >= 1 && c.stopAfter <= 10;
    EXPECT_EQ(answeredStopAt, stops ? c.stopAfter : 0) << c.stopAfter;
    EXPECT_EQ(finished, !stops) << c.stopAfter;
    EXPECT_EQ(recording.worldDraw().regenAbort(), stops) << c.stopAfter;
  }
}

TEST(GiRecordingTest, DrawsAnswerTheOptionsOfTheirRecording) {
  struct Seen {
    // Starts out invalid, so in the explode case a draw that never ran shows up as a mismatch.
    KvGiRegenType regenType = kKvGiRegenTypeInvalid;
    bool dragging = false, plot = false, postScript = false;
    KvGePoint2d pixels;
  };
  const GiOptions cases[] = {
      {},
      {.regenType = kKvGiForExplode, .plotGeneration = true},
      {.dragging = true, .postScript = true, .pixelsPerUnit = 12.5},
  };
  for (const GiOptions& options : cases) {
    Seen world, viewport;
    // A local class cannot use the enclosing function's local variables, so the probe reaches the
    // two records through pointers. They have no initial value and must be set before drawEntity.
    struct Probe : Shape {
      Seen *world, *viewport;
      static void Note(Seen& seen, KvGiCommonDraw& d) {
        seen.regenType = d.regenType();
        seen.dragging = d.isDragging();
        seen.plot = d.context()->isPlotGeneration();
        seen.postScript = d.context()->isPostScriptOut();
      }
      // Returning false whatever the regeneration type makes the viewport draw follow even for
      // explode, where a plain Shape would finish in its world draw. Both records are thus filled
      // in all cases.
      bool worldDraw(KvGiWorldDraw* d) override {
        Note(*world, *d);
        return false;
      }
      void viewportDraw(KvGiViewportDraw* d) override {
        Note(*viewport, *d);
        d->viewport().getNumPixelsInUnitSquare(KvGePoint3d{}, viewport->pixels, false);
      }
    } probe;
    probe.world = &world;
    probe.viewport = &viewport;
    GiRecording recording(options);
    recording.drawEntity(probe);
    for (const Seen* seen : {&world, &viewport}) {
      EXPECT_EQ(seen->regenType, options.regenType);
      EXPECT_EQ(seen->dragging, options.dragging);
      EXPECT_EQ(seen->plot, options.plotGeneration);
      EXPECT_EQ(seen->postScript, options.postScript);
    }
    EXPECT_EQ(viewport.pixels.x, options.pixelsPerUnit);
    EXPECT_EQ(viewport.pixels.y, options.pixelsPerUnit);
  }
}

TEST(GiRecordingTest, NonFinitePrimitivesAreLeftOutWithOneLinePerEntity) {
  Shape broken([](KvGiCommonDraw& d) {
    KvGiGeometry& g = d.geometry();
    g.circle({kNaN, 0, 0}, {0, 1, 0}, {-1, 0, 0});
    // One infinite coordinate in the middle vertex discards the whole polyline, its finite points
    // included.
    const KvGePoint3d line[3] = {{0, 0, 0}, {1, std::numeric_limits<double>::infinity(), 0}, {2, 0, 0}};
    g.polyline(3, line);
    // The position is finite here; the NaN height alone is enough to drop the text.
    g.text({0, 0, 0}, KvGeVector3d::kZAxis(), KvGeVector3d::kXAxis(), kNaN, 1, 0, u"x");
    g.circularArc({1, 0, 0}, {0, 1, 0}, {-1, 0, 0});  // still drawn
  });
  broken.id = Id(0x1F);
  Shape fine = Square(0, 0, 1);
  Shape alsoBroken([](KvGiCommonDraw& d) {
    const KvGePoint3d p[3] = {{0, 0, 0}, {kNaN, 0, 0}, {1, 1, 0}};
    d.geometry().polygon(3, p);
  });
  alsoBroken.id = Id(0x20);

  // The transcript is reached through free functions rather than the recording, so text from
  // earlier work has to be cleared before the exact comparison below.
  kovex::ClearTranscript();
  GiRecording recording;
  // Dropping a primitive is not a stop: the draw still counts as finished, and the arc after the
  // three bad primitives is recorded.
  EXPECT_TRUE(recording.drawEntity(broken));
  EXPECT_TRUE(recording.drawEntity(fine));
  EXPECT_TRUE(recording.drawEntity(alsoBroken));
  // Three from the first shape (circle, polyline, text) and one from the last (polygon). Each
  // primitive is counted, while the transcript gets one line per entity.
  EXPECT_EQ(recording.dropped(), 4);
  ASSERT_EQ(recording.primitives().size(), 2u);
  EXPECT_EQ(recording.primitives()[0].kind, GiKind::kCircularArc);
  EXPECT_EQ(recording.primitives()[1].kind, GiKind::kPolygon);
  // Three points of the arc and four of the square; dropped primitives leave no points behind.
  EXPECT_EQ(recording.points().size(), 3u + 4u);
  EXPECT_EQ(recording.entities()[0].dropped, 3u);
  // Index 2, because the sound square between the two broken shapes has an entity entry of its
  // own.
  EXPECT_EQ(recording.entities()[2].dropped, 1u);
  EXPECT_EQ(kovex::Transcript(),
            u"Entity 1F drew a primitive whose coordinates are not finite numbers; it is left out.\n"
            u"Entity 20 drew a primitive whose coordinates are not finite numbers; it is left out.\n");
}

// Refused input answers false, the same as a recorded primitive, so a drawable with one bad call
// is not told to stop.
TEST(GiRecordingTest, BadPointCountsAndMissingPointsAreIgnored) {
  const KvGePoint3d p[2] = {{0, 0, 0}, {1, 1, 0}};
  const int32_t negative[1] = {-3};
  GiRecording recording;
  KvGiGeometry& g = recording.geometry();
  EXPECT_FALSE(g.polyline(-1, p));
  EXPECT_FALSE(g.polyline(0, p));
  // The array holds two points, so the count has to be refused before any point is read.
  EXPECT_FALSE(g.polyline(GiRecording::kMaxPoints + 1, p));
  EXPECT_FALSE(g.polyline(2, nullptr));
  EXPECT_FALSE(g.polygon(-5, p));
  EXPECT_FALSE(g.polygon(3, nullptr));
  EXPECT_FALSE(g.polyPolygon(1, negative, p));
  EXPECT_FALSE(g.polyPolygon(1, nullptr, p));
  EXPECT_FALSE(g.polyPolygon(-1, negative, p));
  EXPECT_TRUE(recording.primitives().empty());
  EXPECT_TRUE(recording.points().empty());
  // The same recording still accepts a valid call after all the refusals.
  EXPECT_FALSE(g.polyline(2, p));
  EXPECT_EQ(recording.primitives().size(), 1u);
}

TEST(GiRecordingTest, InnerDrawablesDrawUnderTheTransformAndKeepTheOuterTraits) {
  Shape square = Square(0, 0, 1);
  square.colour = KvCmColor::byBlock();
  square.id = Id(0x31);
  // An inner drawable that leaves a transform pushed moves nothing after it.
  Shape careless([](KvGiCommonDraw& d) {
    // Deliberately left without a pop. Under the outer transform the origin goes to (100,0,0), is
    // scaled to (200,0,0) and turned to (0,200,0), while the square drawn next must still start at
    // (0,0,0).
    d.geometry().pushModelTransform(KvGeMatrix3d::translation({100, 0, 0}));
    const KvGePoint3d p[1] = {{0, 0, 0}};
    d.geometry().polyline(1, p);
  });
  Insert inner;
  inner.id = Id(0x40);
  // The square's ByBlock colour is recorded as it is, not replaced by this one. The colour it
  // stands for is found through the frames.
  inner.colour = KvCmColor::fromIndex(5);
  inner.transform = KvGeMatrix3d::translation({10, 0, 0});
  inner.inner = {&square};
  Insert outer;
  outer.id = Id(0x41);
  outer.colour = KvCmColor::fromIndex(1);
  // The right-hand factor applies first: scale by 2, then turn 90 degrees, so (1,0,0) becomes
  // (2,0,0) and then (0,2,0). For the inner insert its shift by 10 comes before both, which puts
  // the square's first corner at (0,20,0).
  outer.transform = KvGeMatrix3d::rotation(std::numbers::pi / 2, KvGeVector3d::kZAxis()) *
                    KvGeMatrix3d::scaling(2, 2, 2);
  // The careless shape comes first so that a leaked transform would show in both drawables after
  // it.
  outer.inner = {&careless, &square, &inner};

  GiRecording recording;
  recording.drawEntity(outer);
  EXPECT_EQ(recording.dump(),
            "polyline 1 (0,200,0) normal=none marker=-1 | layer=none colour=7 linetype=none ltscale=1 lineweight=-3 "
            "fill=never marker=0 in=#41\n"
            "polygon 4 (0,0,0) (0,2,0) (-2,2,0) (-2,0,0) | layer=none colour=ByBlock linetype=none ltscale=1 "
            "lineweight=-3 fill=never marker=0 in=#41\n"
            "polygon 4 (0,20,0) (0,22,0) (-2,22,0) (-2,20,0) | layer=none colour=ByBlock linetype=none ltscale=1 "
            "lineweight=-3 fill=never marker=0 in=#40\n");
  // The frames lead from the inner square to the insert drawing it, then to
  // the outer insert, each with the colour it drew with.
  const auto& frames = recording.frames();
  const auto& last = recording.primitives().back();
  ASSERT_GE(last.frame, 0);
  EXPECT_EQ(recording.traits()[frames[last.frame].traits].color, KvCmColor::fromIndex(5));
  const int32_t parent = frames[last.frame].parent;
  ASSERT_GE(parent, 0);
  EXPECT_EQ(recording.traits()[frames[parent].traits].color, KvCmColor::fromIndex(1));
  // A parent of -1 ends the chain: the outer insert was drawn at the top level.
  EXPECT_EQ(frames[parent].parent, -1);
  // One top-level entity holds all three.
  ASSERT_EQ(recording.entities().size(), 1u);
  // The end is one past the entity's last primitive, here index 2.
  EXPECT_EQ(recording.entities()[0].endPrimitive, 3u);
}

TEST(GiRecordingTest, InvisibleOrRefusedDrawablesDrawNothing) {
  Shape hidden = Square(0, 0, 1);
  // These flags are what setAttributes returns, so the driver learns that the shape is hidden
  // before calling either draw.
  hidden.flags = kKvGiDrawableInvisible;
  Shape offLayer = Square(0, 0, 1);
  offLayer.layer = Id(9);
  Shape shown = Square(0, 0, 1);
  Insert insert;
  insert.inner = {&offLayer, &shown};
  GiRecording recording;
  // The filter sees the traits after the drawable has set its own, which is how the layer can be
  // tested. It is asked for nested drawables as well as top-level ones.
  recording.accept = [](KvGiDrawable&, const kovex::GiTraits& traits) { return !(traits.layer == Id(9)); };
  for (KvGiDrawable* d : std::initializer_list<KvGiDrawable*>{&hidden, &offLayer, &shown, &insert})
    recording.drawEntity(*d);
  EXPECT_TRUE(hidden.calls.empty());
  EXPECT_TRUE(offLayer.calls.empty());
  // The visible square is drawn once by itself and once inside the insert. The refused shape ahead
  // of it must answer false, or the insert's loop would break before reaching it.
  EXPECT_EQ(recording.primitives().size(), 2u);
}

TEST(GiRecordingTest, TextsFollowTheTransform) {
  Shape label([](KvGiCommonDraw& d) {
    d.geometry().text({1, 0, 0}, KvGeVector3d::kZAxis(), KvGeVector3d::kXAxis(), 2, 0.5, 0, u"T");
  });
  Insert insert;
  // Applied from right to left: scale, turn 90 degrees, then shift. The position (1,0,0) becomes
  // (3,0,0), then (0,3,0), then (5,8,0).
  insert.transform = KvGeMatrix3d::translation({5, 5, 0}) *
                     KvGeMatrix3d::rotation(std::numbers::pi / 2, KvGeVector3d::kZAxis()) *
                     KvGeMatrix3d::scaling(3, 1.5, 1);
  insert.inner = {&label};
  GiRecording recording;
  recording.drawEntity(insert);
  ASSERT_EQ(recording.texts().size(), 1u);
  const kovex::GiText& t = recording.texts()[0];
  // Upright is scaled 1.5, the base line 3: twice as wide for its height.
  EXPECT_NEAR(t.height, 3, 1e-12);
  // The factor is relative to the height: 0.5 * 3 / 1.5 = 1, while the height itself goes from 2
  // to 2 * 1.5 = 3.
  EXPECT_NEAR(t.widthFactor, 1, 1e-12);
  EXPECT_NEAR(t.direction.y, 1, 1e-12);
  EXPECT_NEAR(t.normal.z, 1, 1e-12);
  // A text's position is kept with the points of the other primitives, at the index its primitive
  // calls first, and not in the text record. The tolerance is needed because a rotation by a
  // rounded pi / 2 is not exact.
  const KvGePoint3d at = recording.points()[recording.primitives()[0].first];
  EXPECT_NEAR(at.x, 5, 1e-12);
  EXPECT_NEAR(at.y, 8, 1e-12);
}

}  // namespace
