#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "dwg/DWG_Drawing.h"
#include "dwg/DWG_PolyLinePointFunctions.h"
#include "dwg/DWG_PolylineTools.h"
#include "EngineFixture.h"
#include "GeometryTestSupport.h"
#include "NamedCadObject.h"

using namespace geometry_test;
using testing_support::EngineTest;

namespace {

// A list of polyline entities that releases its elements, and those the
// joins unlinked, at the end.
struct EntityList {
  LinkedList list{};
  std::vector<DwgEntityPLine*> all;

  DwgEntityPLine* Add(std::initializer_list<V> vertices) {
    auto* entity = AllocateRecord<DwgEntityPLine>(kStructIdDwgEntityPLine, __FILE__, __LINE__);
    for (const V& v : vertices) entity->PLine.Add(v.x, v.y, 0.0, v.bulge);
    AddToLList(entity, &list);
    all.push_back(entity);
    return entity;
  }
  int32_t Count() const { return CountLListElements(&list); }
  DwgEntityPLine* First() const { return static_cast<DwgEntityPLine*>(list.Head); }
  ~EntityList() {
    for (DwgEntityPLine* entity : all) {
      RemoveFromList(entity);
      entity->PLine.Drop();
      ReleaseMemory(entity, __FILE__, __LINE__);
    }
  }
};

// ------------------------------------------------------------ joining a list

TEST(PolylineToolsTest, OpposingDirectionsJoinOnlyWhenAllowed) {
  for (const bool opposing : {false, true}) {
    EntityList l;
    DwgEntityPLine* ab = l.Add({{0, 0, 0}, {10, 0, 0}});
    DwgEntityPLine* bc = l.Add({{10, 0, 0}, {10, 10, 0}});
    DwgEntityPLine* dc = l.Add({{20, 10, 0}, {10.0000001, 10, 0}});  // C -> D run backwards
    const int32_t joined = IntegratePolylinesList(&l.list, 1e-3, opposing, nullptr);
    if (!opposing) {
      EXPECT_EQ(joined, 1);
      EXPECT_EQ(l.Count(), 2);
      EXPECT_TRUE(SamePolyline(ab->PLine, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}));
      EXPECT_EQ(dc->Header.Owner, &l.list);
    } else {
      EXPECT_EQ(joined, 2);
      EXPECT_EQ(l.Count(), 1);
      EXPECT_TRUE(SamePolyline(ab->PLine, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {20, 10, 0}}, 1e-6));
    }
    // Absorbed elements are unlinked, not released (the list's destructor
    // releases them, under the leak checker).
    EXPECT_EQ(bc->Header.Owner, nullptr);
    EXPECT_EQ(l.First(), ab);
  }
}

TEST(PolylineToolsTest, ABulgeAtTheJointIsCarriedOver) {
  EntityList l;
  DwgEntityPLine* first = l.Add({{0, 0, 0}, {10, 0, 0}});
  l.Add({{10, 0, 1}, {20, 0, 0}});
  EXPECT_EQ(IntegratePolylinesList(&l.list, 1e-3, false, nullptr), 1);
  EXPECT_TRUE(SamePolyline(first->PLine, {{0, 0, 0}, {10, 0, 1}, {20, 0, 0}}));
}

// Two polylines start where a third ends. Without a priority polyline the
// later match wins; with one, its chain keeps its own links.
TEST(PolylineToolsTest, APriorityPolylinesLinksWin) {
  struct Row {
    const char* name;
    int32_t priority;  // index of the priority polyline, -1 none
    std::vector<V> joined;
  } rows[] = {
      {"no priority: the later start", -1, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}},
      {"the first as priority: its first link stays", 0, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}},
      {"the second as priority: the chain through it", 1, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EntityList l;
    DwgEntityPLine* a = l.Add({{0, 0, 0}, {10, 0, 0}});
    DwgEntityPLine* b = l.Add({{10, 0, 0}, {20, 0, 0}});
    l.Add({{10, 0, 0}, {10, 10, 0}});
    DwgEntityPLine* priority = row.priority == 0 ? a : row.priority == 1 ? b : nullptr;
    EXPECT_EQ(IntegratePolylinesList(&l.list, 1e-3, false, priority), 1);
    EXPECT_EQ(l.Count(), 2);
    EXPECT_TRUE(SamePolyline(a->PLine, row.joined));
  }
}

// Where one end meets the start of one polyline and the end of another, the
// priority polyline's chain prefers the link that keeps directions: it takes
// it over a reversed one met before, and keeps it against a reversed one met
// after. Without a priority polyline the later match wins.
TEST(PolylineToolsTest, APriorityChainPrefersLinksThatKeepDirections) {
  const std::vector<V> straightOn = {{0, 0, 0}, {10, 0, 0}, {20, 5, 0}};
  const std::vector<V> turnedRound = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}};
  struct Row {
    const char* name;
    bool reversedFirst;  // the polyline ending where the first ends comes before the one starting there
    bool priority;
    const std::vector<V>* joined;
  } rows[] = {
      {"reversed met first, priority", true, true, &straightOn},
      {"reversed met last, priority", false, true, &straightOn},
      {"reversed met last, no priority", false, false, &turnedRound},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EntityList l;
    DwgEntityPLine* a = l.Add({{0, 0, 0}, {10, 0, 0}});
    if (row.reversedFirst) l.Add({{20, 0, 0}, {10, 0, 0}});
    l.Add({{10, 0, 0}, {20, 5, 0}});
    if (!row.reversedFirst) l.Add({{20, 0, 0}, {10, 0, 0}});
    EXPECT_EQ(IntegratePolylinesList(&l.list, 1e-3, true, row.priority ? a : nullptr), 1);
    EXPECT_EQ(l.Count(), 2);
    EXPECT_TRUE(SamePolyline(a->PLine, *row.joined));
  }
}

TEST(PolylineToolsTest, ARingOfJoinsIsFollowedOnceRound) {
  EntityList l;
  DwgEntityPLine* a = l.Add({{0, 0, 0}, {10, 0, 0}});
  l.Add({{10, 0, 0}, {5, 8, 0}});
  l.Add({{5, 8, 0}, {0, 0, 0}});
  // Without a head no chain starts; from the priority polyline it runs round once.
  EXPECT_EQ(IntegratePolylinesList(&l.list, 1e-3, false, nullptr), 0);
  EXPECT_EQ(IntegratePolylinesList(&l.list, 1e-3, true, a), 2);
  EXPECT_EQ(l.Count(), 1);
  EXPECT_EQ(a->PLine.Vertexes(), 4);
}

TEST(PolylineToolsTest, LongListsJoinWhateverTheirGrouping) {
  // 63 pieces of one line make groups of 3; past 18 groups the last one takes
  // the rest, so every piece is joined.
  EntityList l;
  for (int32_t i = 0; i < 63; ++i) l.Add({{static_cast<double>(i), 0, 0}, {i + 1.0, 0, 0}});
  EXPECT_EQ(IntegratePolylinesList(&l.list, 1e-3, false, nullptr), 62);
  ASSERT_EQ(l.Count(), 1);
  EXPECT_EQ(l.First()->PLine.Vertexes(), 64);
  EXPECT_EQ(l.First()->PLine.LastVertex->x, 63.0);
}

TEST(PolylineToolsTest, EndsMeetingAcrossTheEdgeOfAGroupsBoxJoin) {
  // Eight pieces make groups of two; the second group's box starts 0.0005
  // past the first's, within the tolerance.
  EntityList l;
  l.Add({{0, 0, 0}, {1, 0, 0}});
  l.Add({{1, 0, 0}, {2, 0, 0}});
  for (int32_t i = 2; i < 8; ++i) l.Add({{i + 0.0005, 0, 0}, {i + 1.0, 0, 0}});
  EXPECT_EQ(IntegratePolylinesList(&l.list, 1e-3, false, nullptr), 7);
  EXPECT_EQ(l.Count(), 1);
}

TEST(PolylineToolsTest, AChainStopsAtAPolylineAlreadyJoined) {
  // Two chains lead into the piece (2, 0) -> (3, 0): the first takes it, the
  // second stops short of it instead of appending it a second time.
  EntityList l;
  DwgEntityPLine* first = l.Add({{0, 0, 0}, {1, 0, 0}});
  l.Add({{1, 0, 0}, {2, 0, 0}});
  l.Add({{2, 0, 0}, {3, 0, 0}});
  DwgEntityPLine* second = l.Add({{5, 5, 0}, {6, 5, 0}});
  l.Add({{6, 5, 0}, {2, 0, 0}});
  EXPECT_EQ(IntegratePolylinesList(&l.list, 1e-3, false, nullptr), 3);
  EXPECT_EQ(l.Count(), 2);
  EXPECT_TRUE(SamePolyline(first->PLine, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}));
  EXPECT_TRUE(SamePolyline(second->PLine, {{5, 5, 0}, {6, 5, 0}, {2, 0, 0}}));
}

TEST(PolylineToolsTest, BadArgumentsJoinNothing) {
  EntityList l;
  l.Add({{0, 0, 0}, {1, 0, 0}});
  l.Add({{1, 0, 0}, {2, 0, 0}});
  EXPECT_EQ(IntegratePolylinesList(nullptr, 1e-3, false, nullptr), 0);
  EXPECT_EQ(IntegratePolylinesList(&l.list, 0.0, false, nullptr), 0);
  EXPECT_EQ(l.Count(), 2);
}

// ------------------------------------------------------------ area

TEST(PolylineToolsTest, AreaOfClosedPolylines) {
  struct Case {
    const char* name;
    std::vector<V> vertices;
    bool closed;
    double area;
  };
  const std::vector<Case> cases = {
      {"unit square, counter-clockwise", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true, 1.0},
      {"unit square, clockwise", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, true, 1.0},
      {"closed by its last point", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}, false, 1.0},
      {"one side an outward half circle", {{0, 0, 0}, {1, 0, 1}, {1, 1, 0}, {0, 1, 0}}, true, 1.0 + pi / 8.0},
      {"the same clockwise", {{0, 0, 0}, {0, 1, 0}, {1, 1, -1}, {1, 0, 0}}, true, 1.0 + pi / 8.0},
      {"closing segment an arc", {{0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 1}}, true, 1.0 + pi / 8.0},
      {"an inward half circle", {{0, 0, 0}, {1, 0, -1}, {1, 1, 0}, {0, 1, 0}}, true, 1.0 - pi / 8.0},
  };
  for (const Case& c : cases) {
    Poly p;
    for (const V& v : c.vertices) p.Add(v.x, v.y, 0.0, v.bulge);
    p.Closed = c.closed ? 1 : 0;
    double area = -1;
    EXPECT_TRUE(PolylineArea(&p, &area)) << c.name;
    EXPECT_NEAR(area, c.area, 1e-12) << c.name;
  }
  Poly open({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
  double area = -1;
  EXPECT_FALSE(PolylineArea(&open, &area));
  EXPECT_EQ(area, 0.0);
  EXPECT_FALSE(PolylineArea(nullptr, &area));
}

// Area and inside tests walk the vertices in list order whatever their place
// in memory: vertices inserted out of order, or a dropped vertex's slot
// taken again, give the same answers, bit for bit, as the polygon appended in
// order.
TEST(PolylineToolsTest, TheListOrderCountsNotTheMemoryOrder) {
  // An L-shaped ring with one bulged side.
  const std::vector<V> ring = {{0, 0, 0}, {6, 0, 0}, {6, 2, 0.4}, {2, 2, 0}, {2, 6, 0}, {0, 6, 0}};
  const int32_t n = static_cast<int32_t>(ring.size());
  auto set = [](sPLineVertex* v, const V& from) {
    v->x = from.x;
    v->y = from.y;
    v->Bulge = from.bulge;
  };
  enum class Build { InOrder, Reversed, OddOnesInsertedLater, ADroppedSlotRetaken };
  auto make = [&](Poly* p, Build build) {
    switch (build) {
      case Build::InOrder:
        for (const V& v : ring) p->Add(v.x, v.y, 0.0, v.bulge);
        break;
      case Build::Reversed:  // each vertex taken after the first, last first
        p->Add(ring[0].x, ring[0].y, 0.0, ring[0].bulge);
        for (int32_t i = n - 1; i > 0; --i) set(NewsPLineInsertedVertex(p, p->FirstVertex, __FILE__, __LINE__), ring[i]);
        break;
      case Build::OddOnesInsertedLater:
        for (int32_t i = 0; i < n; i += 2) p->Add(ring[i].x, ring[i].y, 0.0, ring[i].bulge);
        for (int32_t i = 1; i < n; i += 2) set(NewsPLineInsertedVertex(p, p->GetVertex(i - 1), __FILE__, __LINE__), ring[i]);
        break;
      case Build::ADroppedSlotRetaken:
        for (const V& v : ring) p->Add(v.x, v.y, 0.0, v.bulge);
        p->Add(9, 9, 0.0, 0.0);
        DropsPLineVertex(p->GetVertex(1));
        DropsPLineVertex(p->LastVertex);
        set(NewsPLineInsertedVertex(p, p->FirstVertex, __FILE__, __LINE__), ring[1]);
        break;
    }
    p->Closed = 1;
  };
  Poly reference;
  make(&reference, Build::InOrder);
  double expected = 0;
  ASSERT_TRUE(PolylineArea(&reference, &expected));
  EXPECT_GT(expected, 20.0);
  const struct {
    const char* name;
    Build build;
  } cases[] = {
      {"reversed in memory", Build::Reversed},
      {"every other vertex inserted later", Build::OddOnesInsertedLater},
      {"a dropped vertex's slot taken again", Build::ADroppedSlotRetaken},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Poly p;
    make(&p, c.build);
    ASSERT_EQ(p.Vertexes(), n);
    for (int32_t i = 0; i < n; ++i) ASSERT_EQ(p.GetVertex(i)->x, ring[static_cast<size_t>(i)].x) << i;
    double area = 0;
    ASSERT_TRUE(PolylineArea(&p, &area));
    EXPECT_EQ(area, expected);
    for (double x = -0.5; x < 7; x += 0.5)
      for (double y = -0.5; y < 7; y += 0.5) {
        const sPoint q = P(x + 0.25, y + 0.25);
        ASSERT_EQ(PointWithinClosedPolyline(&p, &q), PointWithinClosedPolyline(&reference, &q)) << x << ", " << y;
      }
  }
  // The bend in the notch: inside the arm, outside the notch.
  const sPoint arm = P(1, 5), notch = P(4, 4);
  EXPECT_TRUE(PointWithinClosedPolyline(&reference, &arm));
  EXPECT_FALSE(PointWithinClosedPolyline(&reference, &notch));
}

// ------------------------------------------------------------ named host objects

NamedCadObject* NamedObject(const char16_t* name) {
  auto* object = AllocateRecord<NamedCadObject>(kStructIdNamedCadObject, __FILE__, __LINE__);
  CopyTosChar(__FILE__, __LINE__, &object->Name, name);
  return object;
}

TEST(PolylineToolsTest, NamedHostObjectsAreReleasedWithTheirNames) {
  // Under the leak checker: every name and every element is released.
  LinkedList list{};
  for (const char16_t* name : {u"Surface", u"Alignment 1", u"Assembly"}) AddToLList(NamedObject(name), &list);
  EXPECT_EQ(DropNamedCadObjectLList(&list), 1);
  EXPECT_EQ(list.Head, nullptr);
  EXPECT_EQ(list.Tail, nullptr);
  EXPECT_EQ(DropNamedCadObjectLList(nullptr), 1);

  NamedCadObject* one = NamedObject(u"Profile");
  EXPECT_EQ(DropNamedCadObjectData(one), 1);
  EXPECT_EQ(one->Name, nullptr);
  EXPECT_EQ(DropNamedCadObjectData(one), 1);
  ReleaseMemory(one, __FILE__, __LINE__);
  EXPECT_EQ(DropNamedCadObjectData(nullptr), 1);
}

TEST(PolylineToolsTest, OnlyNamedHostObjectsLoseTheirName) {
  auto* other = AllocateRecord<NamedCadObject>(kStructIdDwgEntityPLine, __FILE__, __LINE__);
  CopyTosChar(__FILE__, __LINE__, &other->Name, u"kept");
  EXPECT_EQ(DropNamedCadObjectData(other), 1);
  EXPECT_NE(other->Name, nullptr);
  ReleaseMemory(other->Name, __FILE__, __LINE__);
  ReleaseMemory(other, __FILE__, __LINE__);
}

// ------------------------------------------------------------ function table

class PolylineToolSlotsTest : public EngineTest {};

TEST_F(PolylineToolSlotsTest, TheToolsAreStored) {
  for (int32_t slot : {707, 708, 715, 716, 717, 727, 738, 742, 743})
    EXPECT_NE(*SlotCell(Settings, slot), nullptr) << slot;
  Poly square({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, true);
  double area = 0;
  EXPECT_TRUE((CallSlot<slot::PolylineArea, bool>(static_cast<const sPLine*>(&square), &area)));
  EXPECT_EQ(area, 4.0);
  LinkedList list{};
  AddToLList(NamedObject(u"x"), &list);
  EXPECT_EQ((CallSlot<slot::DropNamedCadObjectLList, int32_t>(&list)), 1);
  EXPECT_EQ(list.Head, nullptr);
}

}  // namespace
