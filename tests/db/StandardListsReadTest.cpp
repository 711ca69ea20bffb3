// The lists of a junction standard as read back: a table filed without an
// interpolation takes the linear one and its rows come back ordered by their
// first column; the standard remembers the largest ID of the signs, sign
// locations, markings and sight lines it read.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "EngineFixture.h"
#include "JunctionStandards.h"
#include "Slots.h"
#include "Visibility.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Tables.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_JunctionStandards.h"
#include "jtn/JTN_Linage.h"
#include "tests/db/StreamTestSupport.h"

namespace {
namespace db_standard_lists_read_test {

namespace {

using stream_test::BufferWriter;
using stream_test::ByteReader;
using testing_support::EngineTest;

// Builds a junction standard in memory, writes it to a buffer, reads it into a new file and
// compares what comes back with what was filed. Two tests share RoundTrip for this; the one that
// scales distances does the steps itself, because the scale must be set on the writer before
// anything is written. Reading is more than a plain copy: it completes table options, sorts rows,
// drops some signs and gathers the highest ID. The tests fill in the file's lists directly and
// drop both files at the end.
constexpr char kFile[] = "StandardListsReadTest";

// The caller receives the new file through the second argument and drops it along with the one it
// wrote. The pointer is set before reading starts, so it is valid whatever status comes back.
class StandardListsReadTest : public EngineTest {
 protected:
  // The file written and read back into a new file; the read's status.
  static int32_t RoundTrip(LibraryStandardFile* file, LibraryStandardFile** back) {
    BufferWriter out;
    // EXPECT is used because GoogleTest's ASSERT macros return without a value and so do not
    // compile in a function that returns a status.
    EXPECT_EQ(WriteJunctionStandardDetailsToStream(&out.writer, u"RoundaboutStandards", file), 1);
    *back = NewJunctionStandardFile(nullptr, u"");
    ByteReader in(out.Finish(), 0);
    return ReadJunctionStandardDetailsFromStream(&in.reader, u"StandardDetails", 0, *back);
  }
};

// Only a table with none of the interpolation bits is changed: 0x1 comes back as 0x11, with 0x10
// added. 0x20 and 0x40 already name one and stay, and other bits such as 0x8 are kept beside them.
TEST_F(StandardListsReadTest, ATableTakesTheLinearInterpolationWhenFiledWithoutOneAndItsRowsInOrder) {
  struct Case {
    const char* name;
    int32_t filedOptions;
    int32_t readOptions;
  };
  const Case cases[] = {
      {"no interpolation", 0x1, 0x11},
      {"logarithmic", 0x20, 0x20},
      {"steps", 0x40 | 0x8, 0x48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LibraryStandardFile* file = NewJunctionStandardFile(nullptr, u"Tables");
    JunctionStandard* s = NewJunctionStandard(file, kStructIdJunctionStandardRoundabout, nullptr, nullptr, nullptr);
    ASSERT_NE(s, nullptr);
    // Two columns and three rows, so the six cells are laid out row by row: 50, 70, then 30, 35,
    // then 40, 20.
    TableData* table = NewTableData(1, 2, 3);
    ASSERT_NE(table, nullptr);
    table->TableOptions = c.filedOptions;
    table->TableID = 5;
    CopyTosChar(kFile, __LINE__, &table->TableName, u"Stopping sight distance");
    // Speed, distance; filed with the speeds out of order.
    const double filed[] = {50, 70, 30, 35, 40, 20};
    double* cells = TableCells(table);
    for (int32_t i = 0; i < 6; ++i) cells[i] = filed[i];
    AddToLList(table, &s->TableDataList);

    LibraryStandardFile* back = nullptr;
    ASSERT_EQ(RoundTrip(file, &back), 1);
    const auto* read = static_cast<const JunctionStandard*>(back->Items.Head);
    ASSERT_NE(read, nullptr);
    const auto* t = static_cast<const TableData*>(read->TableDataList.Head);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->TableOptions, c.readOptions);
    const double* readCells = TableCells(const_cast<TableData*>(t));
    const std::vector<double> rows(readCells, readCells + 6);
    // Rows move as a whole, so 35 stays with 30. The second column reads 35, 20, 70, which shows
    // that it takes no part in the order.
    EXPECT_EQ(rows, (std::vector<double>{30, 35, 40, 20, 50, 70}));
    DropJunctionStandardFile(&back);
    DropJunctionStandardFile(&file);
  }
}

// A stream that scales its distances (an export in the drawing's master
// units) scales a table's cells with them.
TEST_F(StandardListsReadTest, ATablesCellsAreFiledAsDistances) {
  LibraryStandardFile* file = NewJunctionStandardFile(nullptr, u"Tables");
  JunctionStandard* s = NewJunctionStandard(file, kStructIdJunctionStandardRoundabout, nullptr, nullptr, nullptr);
  ASSERT_NE(s, nullptr);
  TableData* table = NewTableData(1, 2, 1);
  ASSERT_NE(table, nullptr);
  // Doubled, 30 becomes 60 and 35.5 becomes 71. These values are exact in binary, so they can be
  // compared for equality. With a single row, sorting cannot affect the result.
  TableCells(table)[0] = 30;
  TableCells(table)[1] = 35.5;
  AddToLList(table, &s->TableDataList);
  BufferWriter out;
  out.writer.DistanceScale = 2;
  ASSERT_EQ(WriteJunctionStandardDetailsToStream(&out.writer, u"RoundaboutStandards", file), 1);
  // Read without scaling: the cells as filed, twice their values.
  LibraryStandardFile* back = NewJunctionStandardFile(nullptr, u"");
  ByteReader in(out.Finish(), 0);
  ASSERT_EQ(ReadJunctionStandardDetailsFromStream(&in.reader, u"StandardDetails", 0, back), 1);
  const auto* read = static_cast<const JunctionStandard*>(back->Items.Head);
  ASSERT_NE(read, nullptr);
  auto* t = static_cast<TableData*>(read->TableDataList.Head);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(TableCells(t)[0], 60.0);
  EXPECT_EQ(TableCells(t)[1], 71.0);
  DropJunctionStandardFile(&back);
  DropJunctionStandardFile(&file);
}

// The highest ID is put in a different one of the four lists from case to case, so leaving any
// list out of the search would fail one of them. In the last case the sign with ID 94 is dropped
// on reading and its ID still counts.
TEST_F(StandardListsReadTest, TheLargestIDOfTheSignsMarkingsAndSightLinesReadIsKept) {
  struct Case {
    const char* name;
    int32_t location, sign, marking, sightLine;
    int32_t signFlags;
    int32_t highest;
  };
  const Case cases[] = {
      {"a sign location", 90, 40, 50, 60, 0, 90},
      {"a sign", 10, 91, 50, 60, 0, 91},
      {"a marking", 10, 40, 92, 60, 0, 92},
      {"a sight line", 10, 40, 50, 93, 0, 93},
      {"a sign that is not kept", 10, 94, 50, 60, 0x100000, 94},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LibraryStandardFile* file = NewJunctionStandardFile(nullptr, u"Items");
    JunctionStandard* s = NewJunctionStandard(file, kStructIdJunctionStandardRoundabout, nullptr, nullptr, nullptr);
    ASSERT_NE(s, nullptr);
    auto* location = AllocateRecord<DesignStandard_SignageLocation>(kStructIdDesignStandardSignageLocation, kFile,
                                                                    __LINE__);
    location->ID = c.location;
    CopyTosChar(kFile, __LINE__, &location->Name, u"Approach");
    auto* sign = AllocateRecord<DesignStandard_Signage>(kStructIdDesignStandardSignage, kFile, __LINE__);
    sign->ID = c.sign;
    sign->Flags = c.signFlags;
    CopyTosChar(kFile, __LINE__, &sign->Name, u"Give way");
    // The sign hangs below its location and not directly on the standard, so the search for the
    // highest ID has to go one level deeper for it.
    AddToLList(sign, &location->Signs);
    AddToLList(location, &s->JunctionSignageStandard.Locations);
    DesignStandard_Linage* marking = nullptr;
    NewLinageStandard(&marking, nullptr, kFile, __LINE__);
    ASSERT_NE(marking, nullptr);
    marking->ID = c.marking;
    marking->Type = 5;
    AddToLList(marking, &s->JunctionLinageStandard.Entries);
    DesignStandard_Visibility* sight = nullptr;
    // The sight line is created through the engine's service slot and must return 1 before the
    // record can be filled in.
    ASSERT_EQ(CallService<slot::NewVisibilityStandard>(&sight, kStructIdDesignStandardVisibility,
                                                       static_cast<const DesignStandard_Visibility*>(nullptr), kFile,
                                                       static_cast<int32_t>(__LINE__)),
              1);
    sight->ID = c.sightLine;
    AddToLList(sight, &s->VisibilityList);

    LibraryStandardFile* back = nullptr;
    ASSERT_EQ(RoundTrip(file, &back), 1);
    const auto* read = static_cast<const JunctionStandard*>(back->Items.Head);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->HighestItemID, c.highest);
    // The sign marked not kept is dropped; the others are read.
    const auto* readLocation =
        static_cast<const DesignStandard_SignageLocation*>(read->JunctionSignageStandard.Locations.Head);
    ASSERT_NE(readLocation, nullptr);
    // The list of signs must be empty exactly when the case sets a sign flag. The location itself
    // is read either way.
    EXPECT_EQ(readLocation->Signs.Head == nullptr, c.signFlags != 0);
    DropJunctionStandardFile(&back);
    DropJunctionStandardFile(&file);
  }
}

}  // namespace

}  // namespace db_standard_lists_read_test
}  // namespace
