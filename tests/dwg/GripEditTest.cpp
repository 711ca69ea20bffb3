// Grips of the internal drawing's entities and editing through them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DrawingTestSupport.h"
#include "clay/CLAY_Lists.h"
#include "lib_geom.h"

namespace {

using namespace drawing_test;

// One grip a test expects. Its position in the expected list counts too, since SameGrips compares
// index by index.
struct ExpectedGrip {
  int32_t type;
  int32_t number;
  sPoint point;
};

::testing::AssertionResult SameGrips(const std::vector<DwgEntityGrip*>& grips, const std::vector<ExpectedGrip>& expected,
                                     double tolerance = 1e-9) {
  // Checked before the loop so that expected[i] stays in range when the entity offers more grips
  // than expected.
  if (grips.size() != expected.size())
    return ::testing::AssertionFailure() << grips.size() << " grips, expected " << expected.size();
  for (size_t i = 0; i < grips.size(); ++i) {
    const DwgEntityGrip* g = grips[i];
    if (g->Type != expected[i].type || g->Number != expected[i].number)
      return ::testing::AssertionFailure() << "grip " << i << " is (" << g->Type << "," << g->Number << ")";
    // Near's failure text is kept and extended with the grip's index, so a mismatch shows both
    // points and which grip it was.
    if (auto near = Near(g->Point, expected[i].point, tolerance); !near) return near << " at grip " << i;
  }
  return ::testing::AssertionSuccess();
}

class GripEditTest : public DrawingTest {
 protected:
  // Collects the grips of one entity alone. The first flag is 1 here, which starts the list
  // afresh; the tests that pass 0 see grips of several entities gather in the same list_.
  std::vector<DwgEntityGrip*> GripsOf(void* entity, double size = 1.0) {
    DwgEntityDefineGrips(&list_, 1, 0, size, entity);
    return list_.All();
  }
  // Finds a grip by type and number among grips freshly built from the entity's present geometry;
  // null when the entity has no such grip.
  DwgEntityGrip* Grip(void* entity, int32_t type, int32_t number) {
    for (DwgEntityGrip* g : GripsOf(entity))
      if (g->Type == type && g->Number == number) return g;
    return nullptr;
  }
  // Looks the grip up anew on each call, so successive drags on one entity start from where the
  // previous drag left it. Returns the status of the move, or 0 with a failed expectation when the
  // grip does not exist.
  int32_t Drag(void* entity, int32_t type, int32_t number, sPoint to) {
    DwgEntityGrip* grip = Grip(entity, type, number);
    EXPECT_NE(grip, nullptr) << type << "," << number;
    if (!grip) return 0;
    // A value other than the expected 0, so the check below also proves that the move wrote the
    // result.
    int16_t result = 9;
    const int32_t status = DwgEntityMoveGrip(entity, grip, &to, &result);
    EXPECT_EQ(result, 0);
    return status;
  }
  GripList list_;
};

TEST_F(GripEditTest, EachKindOffersItsGrips) {
  // The centre grip keeps the circle's z of 5, while the four grips on the circumference are
  // expected at z 0.
  DwgEntityCircle* circle = NewCircle(world_, P(1, 1, 5), 2.0);
  EXPECT_TRUE(SameGrips(GripsOf(circle), {{0, 0, P(1, 1, 5)},
                                          {0, 1, P(3, 1)},
                                          {0, 2, P(-1, 1)},
                                          {0, 3, P(1, 3)},
                                          {0, 4, P(1, -1)}}));

  // The sine and cosine of 45 degrees, which place the middle grip of a unit arc. The quarter arc
  // has its move grip halfway along the chord from (1, 0) to (0, 1), at (0.5, 0.5), and not at its
  // centre.
  const double h = std::sqrt(0.5);
  EXPECT_TRUE(SameGrips(GripsOf(NewArc(world_, P(0, 0), 1.0, 0, 90)),
                        {{0, 0, P(0.5, 0.5)}, {0, 1, P(1, 0)}, {0, 2, P(h, h)}, {0, 3, P(0, 1)}}));
  // For three quarters of a circle the move grip is at the centre (2, 3); the chord's middle would
  // be (2.5, 2.5). The arc's middle lies at 135 degrees.
  EXPECT_TRUE(SameGrips(GripsOf(NewArc(world_, P(2, 3), 1.0, 0, 270)),
                        {{0, 0, P(2, 3)}, {0, 1, P(3, 3)}, {0, 2, P(2 - h, 3 + h)}, {0, 3, P(2, 2)}}));

  // The end grips carry the line's z of 4, but the move grip in the middle is expected at z 0.
  DwgEntityLine* line = NewLine(world_, P(0, 0, 4), P(4, 2, 4));
  EXPECT_TRUE(SameGrips(GripsOf(line), {{0, 0, P(2, 1)}, {0, 1, P(0, 0, 4)}, {0, 2, P(4, 2, 4)}}));

  DwgEntityText* text = NewText(world_, u"ABCD", P(1, 1), 2.0);
  text->WidthFactor = 0.5;  // width 4 x 2 x 0.5 x 0.9 = 3.6
  // The corners follow from height 2 and width 3.6: the right edge is at 1 + 3.6 = 4.6, the top at
  // 1 + 2 = 3 and the top middle at 1 + 1.8 = 2.8.
  EXPECT_TRUE(SameGrips(GripsOf(text),
                        {{0, 0, P(1, 1)}, {0, 1, P(1, 3)}, {0, 2, P(2.8, 3)}, {0, 3, P(4.6, 3)}, {0, 4, P(4.6, 1)}}));

  DwgEntityEllipse* ellipse = NewDwgEllipse(world_);
  ellipse->Center = P(0, 0);
  ellipse->MajorAxisEndPt = P(0, 4);
  ellipse->MinorToMajorAxisRatio = 0.5;
  // Grip 3 is the major axis turned a quarter counter-clockwise and scaled by the ratio: (0, 4)
  // becomes (-4, 0) and then (-2, 0). Grip 4 lies opposite.
  EXPECT_TRUE(SameGrips(GripsOf(ellipse),
                        {{0, 0, P(0, 0)}, {0, 1, P(0, 4)}, {0, 2, P(0, -4)}, {0, 3, P(-2, 0)}, {0, 4, P(2, 0)}}));
  // With a major axis of no length the ends of both axes would fall on the centre, and only two
  // grips are made instead of five.
  ellipse->MajorAxisEndPt = P(0, 0);
  EXPECT_EQ(GripsOf(ellipse).size(), 2u);

  DwgEntityBlockInsert* insert = NewInsert(world_, nullptr, 7, 8);
  EXPECT_TRUE(SameGrips(GripsOf(insert), {{0, 0, P(7, 8)}}));
  DwgEntityPoint* point = NewDwgPoint(world_);
  point->Center = P(3, 3, 3);
  EXPECT_TRUE(SameGrips(GripsOf(point), {{0, 0, P(3, 3, 3)}}));
  // A polyline of a single vertex has no segment and offers just the move grip, without a separate
  // vertex grip.
  EXPECT_TRUE(SameGrips(GripsOf(NewPolyline(world_, {{5, 6, 0}}, false)), {{0, 0, P(5, 6)}}));
  // A layer and the world_ record offer no grips; asking for them leaves the list empty.
  EXPECT_TRUE(GripsOf(GetDefaultDwgLayer(drawing_)).empty());
  EXPECT_TRUE(GripsOf(world_).empty());
  for (DwgEntityGrip* g : GripsOf(circle)) {
    EXPECT_EQ(g->Entity, circle);
    EXPECT_EQ(g->TipID, 0);
    EXPECT_EQ(g->TipText, nullptr);
  }
}

TEST_F(GripEditTest, AClosedSquareHasThirteenGripsThatToggleOff) {
  DwgEntityPLine* square = NewPolyline(world_, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true);
  DwgEntityLine* other = NewLine(world_, P(50, 50), P(60, 50));
  // The line's three grips go in first. They must survive everything done to the square's grips
  // below.
  DwgEntityDefineGrips(&list_, 0, 0, 1.0, other);
  DwgEntityDefineGrips(&list_, 0, 0, 1.0, square);
  const std::vector<DwgEntityGrip*> grips = list_.All();
  ASSERT_EQ(grips.size(), 3u + 13u);
  const std::vector<DwgEntityGrip*> own(grips.begin() + 3, grips.end());
  // After the move grip each of the four segments brings three grips: insert (type 1) at its
  // middle, bend (type 2) six units to its left at size 1.0, and the vertex it starts from (type
  // 0). That makes 1 + 4 x 3 = 13. The move grip sits a quarter along the first segment, clear of
  // the insert grip at (5, 0).
  EXPECT_TRUE(SameGrips(own, {{0, 0, P(2.5, 0)},
                              {1, 1, P(5, 0)},  {2, 1, P(5, 6)},  {0, 1, P(0, 0)},
                              {1, 2, P(10, 5)}, {2, 2, P(4, 5)},  {0, 2, P(10, 0)},
                              {1, 3, P(5, 10)}, {2, 3, P(5, 4)},  {0, 3, P(10, 10)},
                              {1, 4, P(0, 5)},  {2, 4, P(6, 5)},  {0, 4, P(0, 10)}}));
  EXPECT_EQ(own[1]->GlyphType, -3);
  EXPECT_EQ(own[2]->GlyphType, 1);
  // The first segment runs along the x axis, so its bend glyph points a quarter turn to the left,
  // towards the grip at (5, 6).
  EXPECT_DOUBLE_EQ(own[2]->GlyphAngle, pi / 2);

  // Reset so that the check after the next call shows that removing grips marks the list as
  // changed.
  list_.Changed = 0;
  DwgEntityDefineGrips(&list_, 0, 1, 1.0, square);  // toggled off
  EXPECT_EQ(list_.All().size(), 3u);
  EXPECT_EQ(list_.Changed, 1);
  DwgEntityDefineGrips(&list_, 0, 1, 1.0, square);  // none to remove: built again
  EXPECT_EQ(list_.All().size(), 16u);
  DwgEntityDefineGrips(&list_, 0, 0, 1.0, square);  // rebuilt in place of the old ones
  EXPECT_EQ(list_.All().size(), 16u);

  // An open polyline has no closing segment.
  EXPECT_EQ(GripsOf(NewPolyline(world_, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, false)).size(), 1u + 2u * 2u + 3u);
}

TEST_F(GripEditTest, RecordsInTheUndoListGetNoGrips) {
  DwgEntityLine* line = NewLine(world_, P(0, 0), P(1, 0));
  // The tag is 23: 5 shifted above the low two bits, with both of those bits set. An untagged line
  // would offer three grips.
  line->UndoTag = (5 << 2) | 3;
  EXPECT_TRUE(GripsOf(line).empty());
  // A null entity must be accepted and add nothing to the list.
  DwgEntityDefineGrips(&list_, 0, 0, 1.0, nullptr);
  EXPECT_TRUE(list_.All().empty());
}

TEST_F(GripEditTest, OnePlaceShowsOneGrip) {
  // Two vertices almost on one place: of the grips there only the first is
  // shown, the later vertex's among those hidden.
  DwgEntityPLine* pline = NewPolyline(world_, {{0, 0, 0}, {10, 0, 0}, {10, 0.0001, 0}, {20, 0, 0}}, false);
  const std::vector<DwgEntityGrip*> grips = GripsOf(pline);
  const sPoint place = P(10, 0);
  bool first = true;
  for (const DwgEntityGrip* g : grips) {
    // The distance is squared, so 1e-6 means a radius of 0.001. The two vertices are 0.0001 apart,
    // 1e-8 when squared, so the grips of both count as one place.
    if (Distance2DSQRD(&g->Point, &place) > 1e-6) {
      EXPECT_EQ(g->Show, 1) << g->Type << "," << g->Number;
      continue;
    }
    // The grips are walked in list order, and the first one met at the shared place is the one
    // expected to show.
    EXPECT_EQ(g->Show, first ? 1 : 0) << g->Type << "," << g->Number;
    if (g->Type == 0 && g->Number == 3) {
      EXPECT_EQ(g->Show, 0);
    }
    first = false;
  }
}

// ---------------------------------------------------------------------------
// Dragging grips

TEST_F(GripEditTest, TheMoveGripMovesTheWholeEntity) {
  // The move grip is at (2, 1, 0), so dragging it to (12, 11, 1) shifts both ends by (10, 10, 1),
  // z included.
  DwgEntityLine* line = NewLine(world_, P(0, 0), P(4, 2));
  EXPECT_EQ(Drag(line, 0, 0, P(12, 11, 1)), 1);
  EXPECT_TRUE(Near(line->StartPt, P(10, 10, 1)));
  EXPECT_TRUE(Near(line->EndPt, P(14, 12, 1)));
  DwgEntityText* text = NewText(world_, u"T", P(1, 1), 1.0);
  // Set away from the insert point to show that the move grip shifts only InsertPoint and leaves
  // the justification point where it was.
  text->JustificationPoint = P(9, 9);
  Drag(text, 0, 0, P(2, 3));
  EXPECT_TRUE(Near(text->InsertPoint, P(2, 3)));
  EXPECT_TRUE(Near(text->JustificationPoint, P(9, 9)));
}

TEST_F(GripEditTest, CircleLineAndEllipseGrips) {
  DwgEntityCircle* circle = NewCircle(world_, P(1, 1), 2.0);
  // A circumference grip sets the radius to the dragged point's distance from the centre: (4, 5)
  // is (3, 4) away from (1, 1), which gives 5. The centre stays.
  Drag(circle, 0, 3, P(4, 5));
  EXPECT_DOUBLE_EQ(circle->Radius, 5.0);

  DwgEntityLine* line = NewLine(world_, P(0, 0), P(4, 2));
  Drag(line, 0, 1, P(-1, -1));
  Drag(line, 0, 2, P(9, 9));
  EXPECT_TRUE(Near(line->StartPt, P(-1, -1)));
  EXPECT_TRUE(Near(line->EndPt, P(9, 9)));

  DwgEntityEllipse* ellipse = NewDwgEllipse(world_);
  ellipse->MajorAxisEndPt = P(4, 0);
  ellipse->MinorToMajorAxisRatio = 0.5;
  // The new ratio is the dragged point's distance from the centre over the major length: 3 / 4 =
  // 0.75.
  Drag(ellipse, 0, 3, P(0, 3));
  EXPECT_DOUBLE_EQ(ellipse->MinorToMajorAxisRatio, 0.75);
  // The major length becomes 6 while the ratio holds, so the minor half axis grows to 6 x 0.75 =
  // 4.5.
  Drag(ellipse, 0, 1, P(0, 6));
  EXPECT_TRUE(Near(ellipse->MajorAxisEndPt, P(0, 6)));
  Drag(ellipse, 0, 4, P(1, 0));  // the minor grip now lies at (4.5, 0)
  EXPECT_DOUBLE_EQ(ellipse->MinorToMajorAxisRatio, 1.0 / 6.0);
  // The grip at the other end of the major axis (now at (0, -6)) sets the
  // axis end as well; the ratio stays.
  Drag(ellipse, 0, 2, P(-3, 0));
  // The axis end becomes the dragged point itself, not the point opposite it at (3, 0).
  EXPECT_TRUE(Near(ellipse->MajorAxisEndPt, P(-3, 0)));
  EXPECT_DOUBLE_EQ(ellipse->MinorToMajorAxisRatio, 1.0 / 6.0);
}

TEST_F(GripEditTest, AnArcGripMakesTheArcThroughTheThreePoints) {
  struct Case {
    const char* name;
    int32_t number;
    sPoint to;
    sPoint centre;
    double radius;
    double start, end;  // degrees
  } cases[] = {
      {"start round to the bottom", 1, P(0, -1), P(0, 0), 1.0, -90, 90},
      {"middle outwards", 2, P(1, 1), P(0.5, 0.5), std::sqrt(0.5), -45, 135},
      {"end round to the bottom", 3, P(0, -1), P(0, 0), 1.0, 0, -90},
  };
  // The quarter arc is given by its start (1, 0), middle at 45 degrees and end (0, 1); the drag
  // replaces one of them and the circle through the three is taken. With the middle at (1, 1) the
  // corner there is a right angle, so the chord is a diameter: centre (0.5, 0.5), radius the
  // square root of 0.5. With the end at (0, -1) the circle stays and the end angle is expected as
  // -90, not 270.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DwgEntityArc* arc = NewArc(world_, P(0, 0), 1.0, 0, 90);
    Drag(arc, 0, c.number, c.to);
    EXPECT_TRUE(Near(arc->Center, c.centre, 1e-9));
    EXPECT_NEAR(arc->Radius, c.radius, 1e-9);
    EXPECT_NEAR(arc->StartAngle, c.start * pi / 180, 1e-9);
    EXPECT_NEAR(arc->EndAngle, c.end * pi / 180, 1e-9);
  }
}

TEST_F(GripEditTest, AnArcGripWithNoCircleThroughTheThreePointsChangesNothing) {
  struct Case {
    const char* name;
    int32_t number;
    sPoint to;
  } cases[] = {
      {"middle onto the chord", 2, P(0.5, 0.5)},
      {"middle onto the chord's line", 2, P(3, -2)},
      {"middle onto the start", 2, P(1, 0)},
      {"start onto the end", 1, P(0, 1)},
  };
  // Three points fix no circle when they lie on one line or two coincide. Both (0.5, 0.5) and (3,
  // -2) are on the line x + y = 1 through the arc's ends; the last two cases put one point onto
  // another.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The centre has a z of 2 so that the comparison below would also notice a lost height.
    DwgEntityArc* arc = NewArc(world_, P(0, 0, 2), 1.0, 0, 90);
    Drag(arc, 0, c.number, c.to);
    EXPECT_TRUE(Near(arc->Center, P(0, 0, 2)));
    // Compared exactly, without a tolerance: the arc must keep its old values, not merely end up
    // near them. Drag expects result 0 in these cases as well.
    EXPECT_EQ(arc->Radius, 1.0);
    EXPECT_EQ(arc->StartAngle, 0.0);
    EXPECT_EQ(arc->EndAngle, pi / 2);
  }
}

TEST_F(GripEditTest, PolylineGripsMoveInsertAndBendVertices) {
  DwgEntityPLine* square = NewPolyline(world_, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true);
  // The closing segment's bulge grip: the arc through (0, 10), the point and
  // (0, 0) is a half circle to the left.
  Drag(square, 2, 4, P(-5, 5));
  // A bulge is the tangent of a quarter of the sweep, so a half circle gives tan(45 degrees) = 1.
  // It is stored on the vertex the segment starts from, here the last one.
  EXPECT_NEAR(square->PLine.LastVertex->Bulge, 1.0, 1e-12);
  // The extents are refreshed by the move and follow the arc, which reaches 5 beyond the vertices
  // at x 0.
  EXPECT_DOUBLE_EQ(square->MinX, -5.0);
  EXPECT_EQ(square->PLine.FirstVertex->Bulge, 0.0);

  Drag(square, 1, 1, P(5, -3));  // a vertex after the first
  EXPECT_TRUE(geometry_test::SamePolyline(square->PLine,
                                          {{0, 0, 0}, {5, -3, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 1.0}}));
  EXPECT_DOUBLE_EQ(square->MinY, -3.0);
  // The insertion shifted the numbers, so grip 3 is now the vertex that was at (10, 0). Grips
  // count vertices from 1 and GetVertex from 0, hence index 2 below.
  Drag(square, 0, 3, P(11, 1));
  EXPECT_TRUE(Near(square->PLine.GetVertex(2)->Point, P(11, 1)));

  // A hand-made grip for vertex 9 of a polyline that has five. The move must leave the polyline
  // alone: no vertex added and none taken to x 100.
  DwgEntityGrip ghost{};
  ghost.Type = 0;
  ghost.Number = 9;
  int16_t result = 0;
  const sPoint to = P(100, 100);
  DwgEntityMoveGrip(square, &ghost, &to, &result);
  EXPECT_EQ(square->PLine.Vertexes(), 5);
  for (const sPLineVertex* v = square->PLine.FirstVertex; v; v = v->Next) EXPECT_NE(v->x, 100.0);
}

TEST_F(GripEditTest, TextGripsSizeTurnAndStretchTheText) {
  // The offsets are relative to the grip, and the other numbers are the text's expected state
  // afterwards. Width is 4 x height x factor x 0.9, so doubling the height to 4 at an unchanged
  // width of 3.6 halves the factor to 0.25.
  struct Case {
    const char* name;
    int32_t number;
    double dx, dy;  // from the grip
    double height, widthFactor, angle;
    sPoint insert;
  } cases[] = {
      // The text "ABCD" at (0, 0): height 2, width factor 0.5, width 3.6.
      {"corner up by the height", 3, 0, 2, 4, 0.25, 0, P(0, 0)},
      {"corner below the baseline", 3, 0, -4, 2, 0.5, 0, P(0, -2)},
      {"corner wider", 3, 3.6, 0, 2, 1.0, 0, P(0, 0)},
      {"top middle keeps the width", 2, 5, 2, 4, 0.25, 0, P(0, 0)},
      {"bottom corner only stretches", 4, 3.6, 7, 2, 1.0, 0, P(0, 0)},
      {"corner left of the start", 3, -7.2, 0, 2, 0.5, 0, P(-3.6, 0)},
      {"top left turns", 1, 2, 0, 2, 0.5, -pi / 4, P(0, 0)},
      {"the insert grip moves", 0, 1, 1, 2, 0.5, 0, P(1, 1)},
  };
  // A corner dragged past the start or the baseline flips no sign. From (3.6, 2) down to (3.6, -2)
  // the height is again 2 and the insert point drops to y -2; from there left to (-3.6, 2) the
  // width is again 3.6 and the insert point moves to x -3.6. The top left grip goes from (0, 2) to
  // (2, 2), turning the upright direction from 90 to 45 degrees, so the angle is -45 degrees.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DwgEntityText* text = NewText(world_, u"ABCD", P(0, 0), 2.0);
    text->WidthFactor = 0.5;
    const DwgEntityGrip* grip = Grip(text, 0, c.number);
    ASSERT_NE(grip, nullptr);
    // The target is worked out from the grip before Drag runs, because Drag builds the list again.
    Drag(text, 0, c.number, P(grip->Point.x + c.dx, grip->Point.y + c.dy));
    EXPECT_NEAR(text->Height, c.height, 1e-9);
    EXPECT_NEAR(text->WidthFactor, c.widthFactor, 1e-9);
    EXPECT_NEAR(text->Angle, c.angle, 1e-9);
    EXPECT_TRUE(Near(text->InsertPoint, c.insert, 1e-9));
  }
}

// ---------------------------------------------------------------------------
// Wrapped core objects

TEST_F(GripEditTest, WrappedObjectsBuildAndMoveTheirGripsThroughTheirKind) {
  // The unary plus turns the lambda into a plain function pointer, which only a lambda without
  // captures allows; the handlers therefore report through Calls(). Each parameter list must match
  // how the kind's function is called, since the cast hides a mismatch from the compiler.
  kind_->DefineGripsFunc = reinterpret_cast<EntityHandlerFn>(
      +[](void* core, double size, DwgEntityGripList* list) {
        // GripsCurrent is recorded at the moment of the call, so the test can tell that it was
        // cleared before the handler ran and not after.
        Calls().push_back({"define", core, size, static_cast<CorvaldCadEntity*>(core)->HostData.GripsCurrent});
        const sPoint at = P(1, 2);
        NewDwgEntityGrip(list, core, 0, 0, &at, 0, nullptr);
        return 1;
      });
  // The handler writes 42 so that the test can see its result reach the caller of
  // DwgEntityMoveGrip.
  kind_->MoveGripFunc = reinterpret_cast<EntityHandlerFn>(
      +[](void* core, DwgEntityGrip* grip, const sPoint* point, int16_t* result) {
        Calls().push_back({"move", core, point->x, grip->Number});
        *result = 42;
        return 1;
      });
  kind_->TransformFunc = reinterpret_cast<EntityHandlerFn>(+[](void* core, const sMatrix*) {
    Calls().push_back({"transform", core});
    return 1;
  });
  DwgExternalEntity* wrapper = NewWrapped(world_);
  DwgExternalEntity* other = NewWrapped(world_);
  // Set beforehand, as otherwise the recorded 0 would not show that building the grips clears it.
  CoreOf(wrapper)->HostData.GripsCurrent = 1;
  DwgEntityDefineGrips(&list_, 0, 0, 2.5, wrapper);
  ASSERT_EQ(Calls().size(), 1u);
  EXPECT_EQ(Calls()[0].Record, CoreOf(wrapper));
  EXPECT_EQ(Calls()[0].Value, 10.0);  // four times the size
  EXPECT_EQ(Calls()[0].Flag, 0);      // GripsCurrent cleared first
  ASSERT_EQ(list_.All().size(), 1u);

  // The path's move grip goes to its kind, dragging another path along.
  DwgEntityGrip* grip = list_.All()[0];
  grip->DragObject = CoreOf(other);
  const sPoint to = P(7, 7);
  int16_t result = 0;
  EXPECT_EQ(DwgEntityMoveGrip(wrapper, grip, &to, &result), 1);
  EXPECT_EQ(result, 42);
  ASSERT_EQ(Calls().size(), 2u);
  EXPECT_EQ(Calls()[1].Name, "move");
  EXPECT_EQ(Calls()[1].Record, CoreOf(wrapper));
  EXPECT_EQ(Calls()[1].Value, 7.0);
  // The object dragged along is marked as in a jig and dragging, while the moved object itself
  // stays unmarked.
  EXPECT_EQ(CoreOf(other)->HostData.InJig, 1);
  EXPECT_EQ(CoreOf(other)->HostData.IsDragging, 1);
  EXPECT_EQ(CoreOf(wrapper)->HostData.InJig, 0);

  // A drag object of another kind, or the object itself, is not marked.
  auto* foreign = AllocateRecord<CorvaldCadEntity>(1100, __FILE__, __LINE__);
  // This record has no wrapper in the drawing, so the test releases it by hand once the grip has
  // been used.
  grip->DragObject = foreign;
  grip->Number = 3;
  DwgEntityMoveGrip(wrapper, grip, &to, &result);
  EXPECT_EQ(foreign->HostData.InJig, 0);
  ReleaseMemory(foreign, __FILE__, __LINE__);
  grip->DragObject = CoreOf(wrapper);
  DwgEntityMoveGrip(wrapper, grip, &to, &result);
  EXPECT_EQ(CoreOf(wrapper)->HostData.InJig, 0);
  EXPECT_EQ(Calls().back().Name, "move");

  // Another kind's main grip moves the whole object through its transform.
  DwgExternalEntity* row = NewDwgExternalEntity(world_, kStructIdDwgEntitySweptonParkingRow);
  FindExternalFuncFromID(kStructIdDwgEntitySweptonParkingRow)->TransformFunc = kind_->TransformFunc;
  row->EngineRecord = CoreOf(wrapper);
  // Number 0 makes it the main grip again; the steps above left it at 3.
  grip->Number = 0;
  DwgEntityMoveGrip(row, grip, &to, &result);
  EXPECT_EQ(Calls().back().Name, "transform");
  // The row only borrowed the wrapper's core, so the link is cut before teardown and the wrapper
  // remains its one holder.
  row->EngineRecord = nullptr;
}

TEST_F(GripEditTest, GripEditEventsReachTheKind) {
  // The handler stores its third argument as Value and the flag as Flag, which is how the checks
  // below tell the two apart.
  kind_->GripStatusFunc = reinterpret_cast<EntityHandlerFn>(+[](void* core, int32_t flag, int32_t a, void* b) {
    Calls().push_back({"finished", core, static_cast<double>(a), flag});
    return 1;
  });
  kind_->UpdateInfoDialogsFunc = reinterpret_cast<EntityHandlerFn>(+[](void* core, double value, void*, void*) {
    Calls().push_back({"dialogs", core, value});
    return 1;
  });
  DwgExternalEntity* wrapper = NewWrapped(world_);
  EXPECT_EQ(DwgEntityGripEditFinished(wrapper, 0x1301, 7, nullptr), 1);
  EXPECT_EQ(DwgEntityUpdateInfoDialogs(wrapper, 2.5, nullptr, nullptr), 1);
  // A plain line has no kind to notify: the call still returns 1 but records nothing, so the count
  // below stays at two.
  EXPECT_EQ(DwgEntityGripEditFinished(NewLine(world_, P(0, 0), P(1, 1)), 1, 0, nullptr), 1);
  ASSERT_EQ(Calls().size(), 2u);
  EXPECT_EQ(Calls()[0].Flag, 0x01);  // the low byte
  EXPECT_EQ(Calls()[0].Value, 7.0);
  EXPECT_EQ(Calls()[1].Value, 2.5);
  EXPECT_EQ(Calls()[1].Record, CoreOf(wrapper));
}

}  // namespace
