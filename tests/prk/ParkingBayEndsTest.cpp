// The first and last bays of each segment and side, found in one walk over a
// row's bays, answer what the walks from either end of the list answer: the
// first and last bay in list order of the side (any for -1) and vertex (any
// for null), whatever order the bays lie in.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ParkingTestSupport.h"

namespace {

class ParkingBayEndsTest : public parking_test::DrawingTest {};

TEST_F(ParkingBayEndsTest, FirstAndLastBaysOfEachSegmentAndSide) {
  ParkingRowDetails* row = NewRow(PoolStandard());
  ASSERT_NE(row, nullptr);
  ParkingVertexDetails* v1 = CreateParkingVertexDetails(row);
  ParkingVertexDetails* v2 = CreateParkingVertexDetails(row);
  ParkingVertexDetails* v3 = CreateParkingVertexDetails(row);  // no bay of its own
  ASSERT_NE(v3, nullptr);
  // A side that is neither of the row's two (asked the long way).
  ParkingSideDetails otherSide{};
  otherSide.SideDetailsID = 2;
  ParkingSideDetails* const side0 = &row->Sides[0];
  ParkingSideDetails* const side1 = &row->Sides[1];
  ASSERT_EQ(side0->SideDetailsID, 0);
  ASSERT_EQ(side1->SideDetailsID, 1);
  struct Made {
    const char* Name;
    ParkingVertexDetails* Vertex;
    ParkingSideDetails* Side;
  };
  // The list order; v1's bays are broken by v2's, as a row laid out and
  // then edited may leave them.
  const Made made[] = {
      {"A", v1, side0},   {"B", v1, side1},     {"C", v1, side0},  {"D", v2, side1}, {"E", v1, side1},
      {"F", v2, side0},   {"G", nullptr, side0}, {"H", v2, nullptr}, {"I", v1, &otherSide},
  };
  std::map<std::string, ParkingBayDetails*> bays;
  std::map<const ParkingBayDetails*, std::string> names;
  for (const Made& m : made) {
    ParkingBayDetails* bay = CreateParkingBayDetails(row);
    ASSERT_NE(bay, nullptr);
    bay->Vertex = m.Vertex;
    bay->Side = m.Side;
    bays[m.Name] = bay;
    names[bay] = m.Name;
  }
  struct Case {
    const char* Name;
    int32_t Side;
    const ParkingVertexDetails* Vertex;
    const char* First;  // "" for none
    const char* Last;
  };
  const Case cases[] = {
      {"v1 any side", -1, v1, "A", "I"},
      {"v1 side 0", 0, v1, "A", "C"},
      {"v1 side 1", 1, v1, "B", "E"},
      {"v1 other side", 2, v1, "I", "I"},
      {"v2 any side", -1, v2, "D", "H"},
      {"v2 side 0", 0, v2, "F", "F"},
      {"v2 side 1", 1, v2, "D", "D"},
      {"v3 any side", -1, v3, "", ""},
      {"v3 side 0", 0, v3, "", ""},
      {"any vertex, any side", -1, nullptr, "A", "I"},
      {"any vertex, side 0", 0, nullptr, "A", "G"},
      {"any vertex, side 1", 1, nullptr, "B", "E"},
      {"any vertex, other side", 2, nullptr, "I", "I"},
      {"a side no bay has", 7, nullptr, "", ""},
  };
  const ParkingBayEnds ends(row);
  auto name = [&](const ParkingBayDetails* bay) { return bay ? names.at(bay) : std::string(); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(name(ends.First(c.Side, c.Vertex)), c.First);
    EXPECT_EQ(name(ends.Last(c.Side, c.Vertex)), c.Last);
    // The walks agree.
    EXPECT_EQ(name(FindFirstParkingBay(row, c.Side, c.Vertex, false, false)), c.First);
    EXPECT_EQ(name(FindLastParkingBay(row, c.Side, c.Vertex, false, false)), c.Last);
  }
  // The stand-in side goes with this case: the bay pointing at it first.
  ParkingBayDetails* other = bays.at("I");
  DropParkingBayDetails(&other);
}

// Asked for numbered bays, the walks skip the bays without a number or
// without the type flag asked for: 0x4 for the first flag, 0x8 for the
// second, both for both; a segment without such a bay has none.
TEST_F(ParkingBayEndsTest, TheWalksForNumberedBaysTestTheirTypeFlags) {
  ParkingLayoutStandard* standard = PoolStandard();
  ParkingRowDetails* row = NewRow(standard);
  ASSERT_NE(row, nullptr);
  ParkingVertexDetails* v1 = CreateParkingVertexDetails(row);
  ParkingVertexDetails* v2 = CreateParkingVertexDetails(row);
  std::map<int32_t, ParkingLayoutStandardBayType*> types;
  for (int32_t flags : {0x4, 0x8, 0xC}) {
    types[flags] = NewParkingLayoutStandardBayType(standard, standard->DefaultBayType);
    ASSERT_NE(types[flags], nullptr);
    types[flags]->Flags = flags;
  }
  struct Made {
    const char* Name;
    ParkingVertexDetails* Vertex;
    int32_t Number;
    int32_t TypeFlags;
  };
  const Made made[] = {
      {"P", v1, 0, 0xC}, {"Q", v1, 1, 0x8}, {"R", v1, 2, 0x4}, {"S", v1, 3, 0xC},
      {"T", v1, 4, 0x4}, {"U", v1, 5, 0x8}, {"V", v2, 6, 0x4},
  };
  std::map<const ParkingBayDetails*, std::string> names;
  for (const Made& m : made) {
    ParkingBayDetails* bay = CreateParkingBayDetails(row);
    ASSERT_NE(bay, nullptr);
    bay->Vertex = m.Vertex;
    bay->Side = &row->Sides[0];
    bay->Number = m.Number;
    bay->BayType = types.at(m.TypeFlags);
    names[bay] = m.Name;
  }
  struct Case {
    const ParkingVertexDetails* Vertex;
    bool NeedFirst;
    bool NeedLast;
    const char* First;  // "" for none
    const char* Last;
  };
  const Case cases[] = {
      {v1, false, false, "P", "U"}, {v1, true, false, "R", "T"}, {v1, false, true, "Q", "U"},
      {v1, true, true, "S", "S"},   {v2, false, true, "", ""},   {v2, true, true, "", ""},
      {v2, true, false, "V", "V"},  {nullptr, false, true, "Q", "U"},
  };
  auto name = [&](const ParkingBayDetails* bay) { return bay ? names.at(bay) : std::string(); };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.Vertex == v1 ? "v1" : c.Vertex == v2 ? "v2" : "any") << " "
                                    << c.NeedFirst << c.NeedLast);
    EXPECT_EQ(name(FindFirstParkingBay(row, 0, c.Vertex, c.NeedFirst, c.NeedLast)), c.First);
    EXPECT_EQ(name(FindLastParkingBay(row, 0, c.Vertex, c.NeedFirst, c.NeedLast)), c.Last);
    EXPECT_EQ(name(FindFirstParkingBay(row, 1, c.Vertex, c.NeedFirst, c.NeedLast)), "");
  }
}

TEST_F(ParkingBayEndsTest, ARowWithoutBaysHasNone) {
  ParkingRowDetails* row = NewRow(PoolStandard());
  ASSERT_NE(row, nullptr);
  ParkingVertexDetails* vertex = CreateParkingVertexDetails(row);
  const ParkingBayEnds ends(row);
  for (int32_t side : {-1, 0, 1}) {
    EXPECT_EQ(ends.First(side, vertex), nullptr) << side;
    EXPECT_EQ(ends.Last(side, nullptr), nullptr) << side;
  }
  const ParkingBayEnds none(nullptr);
  EXPECT_EQ(none.First(-1, nullptr), nullptr);
  EXPECT_EQ(none.Last(0, nullptr), nullptr);
}

}  // namespace
