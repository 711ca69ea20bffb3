// Named views made current, the view's host variables, and the world, user
// and display coordinate systems.
#include <cmath>
#include <numbers>
#include <string>

#include "EditorTestSupport.h"
#include "kovex/kvdbsymtb.h"

namespace {

using kovex_test::EditorTest;
using ViewRecordsTest = EditorTest;

// Makes view table records current and checks the result through host variables, coordinate
// transforms and the active viewport's record. Point, Real and Small read one variable each and
// give NAN or -1 when it holds another type, so a wrong type fails the comparison that follows. A
// record changed by a test is made current again before the variables are read anew. The tests of
// transforms convert points there and back and compare the distance with a small tolerance.
KvGePoint3d Point(const char16_t* name) {
  KvEdValue value;
  EXPECT_EQ(kvedGetVar(name, value), kKvNormal);
  const auto* point = std::get_if<KvGePoint3d>(&value);
  return point ? *point : KvGePoint3d{NAN, NAN, NAN};
}
double Real(const char16_t* name) {
  KvEdValue value;
  EXPECT_EQ(kvedGetVar(name, value), kKvNormal);
  const auto* real = std::get_if<double>(&value);
  return real ? *real : NAN;
}
// Only an int16_t is accepted. The view modes expected here are zero or more, so -1 cannot be
// mistaken for one.
int16_t Small(const char16_t* name) {
  KvEdValue value;
  EXPECT_EQ(kvedGetVar(name, value), kKvNormal);
  const auto* small = std::get_if<int16_t>(&value);
  return small ? *small : int16_t{-1};
}
double Distance(const KvGePoint3d& a, const KvGePoint3d& b) { return (a - b).length(); }

TEST_F(ViewRecordsTest, AViewMadeCurrentIsWhatTheVariablesRead) {
  KvDbViewTableRecord view;
  view.setHeight(50);
  view.setWidth(80);
  view.setViewTwist(std::numbers::pi / 6);
  view.setCenterPoint({10, 5});
  view.setViewDirection({0, 0, 1});
  // With the target at the origin and the direction along z, only the twist of 30 degrees
  // separates display from world coordinates.
  view.setTarget({0, 0, 0});
  ASSERT_EQ(kvedSetCurrentView(&view), Kv::eOk);
  EXPECT_DOUBLE_EQ(Real(u"VIEWSIZE"), 50);
  EXPECT_NEAR(Real(u"VIEWTWIST"), std::numbers::pi / 6, 1e-12);
  EXPECT_LT(Distance(Point(u"VIEWDIR"), {0, 0, 1}), 1e-12);
  // The centre comes from display coordinates: as far from the target, but
  // turned with the view.
  const KvGePoint3d centre = Point(u"VIEWCTR");
  // Turning about the target keeps the distance, here the root of 125, about 11.18.
  EXPECT_NEAR(Distance(centre, {0, 0, 0}), std::hypot(10.0, 5.0), 1e-9);
  // A turn of 30 degrees at radius 11.18 moves the point by 2 * 11.18 * sin(15 degrees), about
  // 5.8, so a centre left unturned would fail here.
  EXPECT_GT(Distance(centre, {10, 5, 0}), 1);
  KvGePoint3d back;
  ASSERT_EQ(kvedTrans(centre, kKvUser, kKvDisplay, false, back), kKvNormal);
  EXPECT_LT(Distance(back, {10, 5, 0}), 1e-9);
  // A plan view without twist: display and world agree.
  view.setViewTwist(0);
  ASSERT_EQ(kvedSetCurrentView(&view), Kv::eOk);
  EXPECT_LT(Distance(Point(u"VIEWCTR"), {10, 5, 0}), 1e-12);
  EXPECT_EQ(Small(u"VIEWMODE"), 0);
}

TEST_F(ViewRecordsTest, PerspectiveAndClippingMakeTheViewMode) {
  KvDbViewTableRecord view;
  view.setPerspectiveEnabled(true);
  view.setFrontClipEnabled(true);
  view.setBackClipEnabled(true);
  view.setFrontClipDistance(12);
  view.setBackClipDistance(-3);
  view.setLensLength(35);
  view.setTarget({1, 2, 3});
  view.setViewDirection({0, -4, 3});
  ASSERT_EQ(kvedSetCurrentView(&view), Kv::eOk);
  // All three features are on, giving 7. Bit 1 stands for perspective, while 2 and 4 stand for the
  // two clips.
  EXPECT_EQ(Small(u"VIEWMODE"), 1 + 2 + 4);
  EXPECT_DOUBLE_EQ(Real(u"FRONTZ"), 12);
  EXPECT_DOUBLE_EQ(Real(u"BACKZ"), -3);
  EXPECT_DOUBLE_EQ(Real(u"LENSLENGTH"), 35);
  EXPECT_LT(Distance(Point(u"TARGET"), {1, 2, 3}), 1e-12);
  // The camera is the target plus the direction at its full length: (1, 2, 3) + (0, -4, 3) = (1,
  // -2, 6). A direction cut to length one would fail.
  EXPECT_LT(Distance(Point(u"CAMERA"), {1, -2, 6}), 1e-12);
  view.setFrontClipAtEye(false);
  view.setPerspectiveEnabled(false);
  ASSERT_EQ(kvedSetCurrentView(&view), Kv::eOk);
  // Perspective off drops the 1 and a front clip not at the eye adds 16, which gives 22.
  EXPECT_EQ(Small(u"VIEWMODE"), 2 + 4 + 16);
  // Set through views only.
  EXPECT_EQ(kvedSetVar(u"VIEWMODE", KvEdValue{int16_t{0}}), kKvError);
  EXPECT_EQ(kvedSetVar(u"TARGET", KvEdValue{KvGePoint3d{0, 0, 0}}), kKvError);
}

TEST_F(ViewRecordsTest, WorldUserAndDisplayCoordinatesRoundTrip) {
  const double twists[] = {0, std::numbers::pi / 6, -2.0};
  // The directions along plus and minus z are the special ones: their cross product with the
  // world's z is null, so it cannot supply the display's x axis.
  const KvGeVector3d directions[] = {{0, 0, 1}, {1, 1, 1}, {0, 0, -1}, {0.3, -2, 0.5}};
  struct Ucs {
    KvGePoint3d origin;
    // The second system has perpendicular axes of lengths root 2 and root 3 and an origin away
    // from zero, so neither unit axes nor a shared origin can be taken for granted.
    KvGeVector3d x, y;
  } const systems[] = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{5, -7, 2}, {1, 1, 0}, {-1, 1, 1}}};
  const KvGePoint3d points[] = {{0, 0, 0}, {10, 5, 0}, {-3.5, 1e3, 42}};
  const int32_t systemsToTry[] = {kKvWorld, kKvUser, kKvDisplay};
  for (const double twist : twists) {
    for (const KvGeVector3d& direction : directions) {
      for (const Ucs& ucs : systems) {
        KvDbViewTableRecord view;
        view.setViewTwist(twist);
        view.setViewDirection(direction);
        view.setTarget({4, -1, 2});
        ASSERT_EQ(kvedSetCurrentView(&view), Kv::eOk);
        kovex::SetUcs(ucs.origin, ucs.x, ucs.y);
        for (const KvGePoint3d& point : points) {
          for (const int32_t from : systemsToTry) {
            for (const int32_t to : systemsToTry) {
              // Every pair of systems is tried, equal ones included, both as a point and as a
              // displacement.
              for (const bool displacement : {false, true}) {
                KvGePoint3d there, back;
                ASSERT_EQ(kvedTrans(point, from, to, displacement, there), kKvNormal);
                ASSERT_EQ(kvedTrans(there, to, from, displacement, back), kKvNormal);
                EXPECT_LT(Distance(back, point), 1e-9)
                    << "twist " << twist << " from " << from << " to " << to << " displacement " << displacement;
              }
            }
          }
        }
        // The target is the display's origin; the view direction its z axis.
        KvGePoint3d target, axis;
        ASSERT_EQ(kvedTrans({4, -1, 2}, kKvWorld, kKvDisplay, false, target), kKvNormal);
        EXPECT_LT(Distance(target, {0, 0, 0}), 1e-9);
        // As a displacement the axis is only turned: the target (4, -1, 2) is not added, so the
        // result is the view direction at length one.
        ASSERT_EQ(kvedTrans({0, 0, 1}, kKvDisplay, kKvWorld, true, axis), kKvNormal);
        const KvGeVector3d unit = direction * (1 / direction.length());
        EXPECT_LT(Distance(axis, {unit.x, unit.y, unit.z}), 1e-9);
      }
    }
  }
  KvGePoint3d unused;
  // 3 names no coordinate system and is refused.
  EXPECT_EQ(kvedTrans({0, 0, 0}, 3, kKvWorld, false, unused), kKvError);
  // Display coordinates need a working database, while world to world still succeeds without one.
  // This stays at the end because the checks above need the current view.
  kovex::SetWorkingDatabase(nullptr);
  EXPECT_EQ(kvedTrans({0, 0, 0}, kKvDisplay, kKvWorld, false, unused), kKvError);
  EXPECT_EQ(kvedTrans({1, 2, 3}, kKvWorld, kKvWorld, false, unused), kKvNormal);
}

TEST_F(ViewRecordsTest, TheActiveViewportTakesAVisualStyle) {
  KvDbDictionary* styles = nullptr;
  KvDbObject* opened = nullptr;
  ASSERT_EQ(kvdbOpenObject(opened, db_.visualStyleDictionaryId(), Kv::kForRead), Kv::eOk);
  styles = KvDbDictionary::cast(opened);
  ASSERT_NE(styles, nullptr);
  KvDbObjectId typeFive;
  // The style is found by its type rather than its name. Each style opened is closed again within
  // the loop, and entries that do not open are passed over.
  for (const auto& [name, id] : styles->entries()) {
    KvDbVisualStyle* style = nullptr;
    if (kvdbOpenObject(style, id, Kv::kForRead) != Kv::eOk) continue;
    if (style->type() == 5) typeFive = id;
    style->close();
  }
  styles->close();
  // Without this check a null id could be compared with a null id below and prove nothing.
  ASSERT_FALSE(typeFive.isNull());
  KvDbViewTableRecord view;
  ASSERT_EQ(view.setVisualStyle(typeFive), Kv::eOk);
  ASSERT_EQ(kvedSetCurrentView(&view), Kv::eOk);
  KvDbViewportTable* table = nullptr;
  ASSERT_EQ(db_.getViewportTable(table, Kv::kForRead), Kv::eOk);
  KvDbSymbolTableRecord* record = nullptr;
  ASSERT_EQ(table->getAt(u"*Active", record, Kv::kForRead), Kv::eOk);
  // The table can be closed first; the record it handed out stays open and is closed on its own.
  table->close();
  EXPECT_EQ(KvDbViewportTableRecord::cast(record)->visualStyle(), typeFive);
  record->close();
}

}  // namespace
