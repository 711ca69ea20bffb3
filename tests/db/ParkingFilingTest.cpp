// Parking rows and parking standards files through the typed streams: round
// trips through the binary and the JSON backends, the older layouts (on
// hand-made tapes) and the readers' refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_FileReadParking.h"
#include "db/DB_Password.h"
#include "db/DB_Records.h"
#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "LineDetails.h"
#include "Parking.h"
#include "prk/PRK_ParkingRow.h"
#include "tests/db/StreamTestSupport.h"

namespace {
namespace db_parking_filing_test {

using stream_test::BufferWriter;
using stream_test::ByteReader;
using stream_test::JsonReader;
using stream_test::JsonWriter;
using stream_test::RawBytes;
using testing_support::CommandLineCapture;
using testing_support::EngineTest;
using testing_support::U16;
using testing_support::U8;

namespace {

// Fixtures build a parking row or standards file in memory, write it, read it into a fresh object
// and compare the two. Tape builders put together the layouts of older versions number by number,
// so each version test in a reader meets the bytes it expects. The three fixtures build on each
// other: the first owns a drawing's settings and a standard, the next adds whole standards files,
// the last reads tapes into them. Rows and files sit in lists that TearDown empties, so a test
// need not drop what it makes.
constexpr char kFile[] = "ParkingFilingTest";

// CopyTosChar replaces the text behind the pointer and takes the file and line of the call, so
// calls made through this helper report this line and not the test's.
void SetText(sChar** text, const char16_t* value) { CopyTosChar(kFile, __LINE__, text, value); }
std::u16string Text(const sChar* text) { return sCharString(text); }

// Copies the pointers of a linked list in list order; the records stay owned by the list. The cast
// from void* is unchecked, so T must be the list's record type or a leading part that its records
// share, as ParkingStandardSubRecord is used further down. An empty list gives an empty vector.
template <typename T>
std::vector<T*> Records(const LinkedList& list) {
  std::vector<T*> records;
  for (void* item = list.Head; item; item = HeaderOf(item)->Next) records.push_back(static_cast<T*>(item));
  return records;
}

class ParkingFilingTest : public EngineTest {
 protected:
  // The engine comes up first because the global Settings and the allocators belong to it. The
  // standard goes into the drawing's own pool, which is where the row reader finds a standard
  // again by its id.
  void SetUp() override {
    EngineTest::SetUp();
    settings_ = AllocateDrawingSettings(&owner_, 0);
    ASSERT_NE(settings_, nullptr);
    standard_ = NewParkingLayoutStandard(settings_->ParkingStandardPool, nullptr, settings_, nullptr);
    ASSERT_NE(standard_, nullptr);
  }
  // Takes things down in the reverse order of their dependence: rows, then the drawing's settings,
  // then the standards files of the global Settings, and the engine last. The cast holds only
  // while tests put nothing but parking rows into settings_->Objects.
  void TearDown() override {
    // The head is fetched anew on each pass, since the row just dropped must not be asked for its
    // successor.
    for (void* item = settings_->Objects.Head; item; item = settings_->Objects.Head) {
      auto* row = static_cast<ParkingRowDetails*>(item);
      DropParkingRow(&row);
    }
    ReleaseDrawingSettings(&settings_);
    // Standards files that a test leaves in the global pool, refused reads included, are dropped
    // here, so a test drops only those it wants gone earlier.
    while (auto* file = static_cast<ParkingLayoutStandardFile*>(Settings->ParkingStandards.Head))
      DropParkingLayoutStandardFile(&file);
    EngineTest::TearDown();
  }

  // The new row is entered in settings_->Objects, which owns it from then on. A failed creation is
  // reported but does not end the test, so the result can be null.
  ParkingRowDetails* NewRow() {
    ParkingRowDetails* row = nullptr;
    EXPECT_EQ(CreateParkingRow(0, settings_, &row), 1);
    return row;
  }

  // A row of three vertices (the second starts an arc), a special bay, three
  // bays and two hatched polygons, with values in every filed field.
  ParkingRowDetails* FullRow() {
    // Values differ from side to side, vertex to vertex and bay to bay, so that a reader which
    // swaps two records or two fields shows up in ExpectSameRow. A filed field added to the row
    // should get a value here and a check there.
    ParkingRowDetails* row = NewRow();
    AssignParkingRowStandard(row, standard_);
    SetText(&row->HostData.Title, u"North row");
    row->FootPathWidth = 1500000;
    row->AnglesLocked = 1;
    row->StartCurbAnglesLocked = 0;
    row->BayInterlockMode = 2;
    row->BayPathEdgeMode = 1;
    ParkingLayoutZone* zone = NewParkingLayoutZone(settings_);
    // The sides are set by pointer only; their ids are still those of the assigned standard until
    // UpdateParkingRowStandardReferences runs.
    row->Sides[1].Zone = zone;
    row->Sides[1].BayType = static_cast<ParkingLayoutStandardBayType*>(standard_->BayTypes.Tail);
    row->Sides[1].StartCurbAngle = 60000;
    row->Sides[1].BaysAngledAgainstFlow = 1;
    row->Sides[1].StartBayNumber = -3;
    row->Sides[1].DirectionOfTravel = 2;
    row->Sides[1].SideDepth = 5.25;
    row->Sides[1].SinBayAngle = 0.5;
    row->Sides[1].CosBayAngle = 0.75;
    row->Sides[0].Enabled = 0;
    // Brings the filed ids in line with the pointers set above. It has to follow the assignment of
    // zone and bay type, or the sides would carry ids that do not match their pointers.
    UpdateParkingRowStandardReferences(row);
    const double bulges[] = {0, 0.4, 0};
    for (int32_t i = 0; i < 3; ++i) {
      ParkingVertexDetails* vertex = CreateParkingVertexDetails(row);
      vertex->Number = i + 1;
      vertex->Point = {10.0 * i, 2.5 * i, 0};
      vertex->Bulge = bulges[i];
      // The radii come out as 700000, 800000 and 900000, so each vertex can be told from its
      // neighbours by its island data too.
      vertex->IslandData.Radius = 700000 + 100000 * i;
      vertex->IslandData.HatchAngle = 30000;
      vertex->Tangential = i;
    }
    ParkingSpecialBayDetails* special = CreateParkingSpecialBayDetails(row);
    special->BayType = static_cast<ParkingLayoutStandardBayType*>(standard_->BayTypes.Tail);
    special->VertexNumber = 2;
    special->BayNumber = 3;
    special->BayCount = 4;
    special->Side = 1;
    special->Width = 3000000;
    // Taken once the three vertices exist, so that bays can be tied to them by index.
    const auto vertices = Records<ParkingVertexDetails>(row->Vertices);
    for (int32_t i = 0; i < 3; ++i) {
      ParkingBayDetails* bay = CreateParkingBayDetails(row);
      // Bays 1 and 2 hang on the first vertex and side 0 with the default type; bay 3 hangs on the
      // second vertex and side 1 with the special bay's type. A reader that gave each bay the
      // first vertex or side would fail on the third.
      bay->Vertex = vertices[i == 2 ? 1 : 0];
      bay->Side = &row->Sides[i == 2 ? 1 : 0];
      bay->BayType = i == 2 ? special->BayType : standard_->DefaultBayType;
      bay->Number = i + 1;
      bay->VertexBayNumber = i;
      bay->SafetyZoneDepth = 1.25;
      // The two side lines differ in every value but the point's last coordinate, so a reader that
      // fills them in the wrong order is caught.
      bay->SideLines[0] = {3.25, 0, 0.25, 0.5, {5, 6, 0}};
      bay->SideLines[1] = {4.75, 1, 0.5, 1.5, {1, 2, 0}};
    }
    for (int32_t p = 0; p < 2; ++p) {
      ParkingPolygonDetails* polygon = CreateParkingPolygonDetails(row);
      polygon->HatchBaseAngle = 0.25;
      polygon->HatchGap = 250000;
      polygon->HatchAngle = 45000;
      polygon->CrossHatchAngle = -45000;
      // The first polygon is hatched, the second also cross-hatched, so the flags of the two
      // differ.
      polygon->Flags = kParkingPolygonHatch | (p ? kParkingPolygonCrossHatch : 0);
      polygon->PolygonAttribs.Type = 19;
      polygon->PolygonAttribs.Attributes.RGB = 0x00FF00;
      // The first polygon gets three vertices and the second four, which shows whether each vertex
      // was filed under its own polygon.
      for (int32_t i = 0; i < 3 + p; ++i) CreateParkingPolygonVertex(polygon)->Point = {1.0 * i, 2.0 * p, 0};
    }
    return row;
  }

  // Finish hands over the bytes even when the write failed, so a failed write is reported here and
  // usually again by whoever reads the result.
  std::vector<uint8_t> Binary(ParkingRowDetails* row) {
    BufferWriter out;
    EXPECT_EQ(WriteParkingRowDetailsToStream(&out.writer, u"Row", row), 1);
    return out.Finish();
  }
  // Returns the reader's status for the test to judge. Only a successful read must have used up
  // the bytes; a refused one may stop anywhere on the tape.
  int32_t ReadBinary(const std::vector<uint8_t>& bytes, ParkingRowDetails* row) {
    ByteReader in(bytes, 0);
    const int32_t status = ReadParkingRowDetailsFromStream(&in.reader, u"Row", row);
    if (status == 1) {
      EXPECT_EQ(in.Unread(), 0u);
    }
    return status;
  }

  // Compares a row written (a) with the row read from it (b). Both must belong to the same
  // drawing, because standard, bay types and zones are compared as pointers. An ASSERT in here
  // ends only this helper, and the calling test goes on.
  static void ExpectSameRow(const ParkingRowDetails* a, const ParkingRowDetails* b) {
    EXPECT_EQ(b->Standard, a->Standard);
    EXPECT_EQ(b->ParkingStandardID, a->ParkingStandardID);
    EXPECT_EQ(Text(b->HostData.Title), Text(a->HostData.Title));
    EXPECT_EQ(b->FootPathWidth, a->FootPathWidth);
    EXPECT_EQ(b->EndCurbAnglesLocked, a->EndCurbAnglesLocked);
    EXPECT_EQ(b->StartCurbAnglesLocked, a->StartCurbAnglesLocked);
    EXPECT_EQ(b->AnglesLocked, a->AnglesLocked);
    EXPECT_EQ(b->BayInterlockMode, a->BayInterlockMode);
    EXPECT_EQ(b->BayPathEdgeMode, a->BayPathEdgeMode);
    for (int32_t s = 0; s < 2; ++s) {
      SCOPED_TRACE(s);
      const ParkingSideDetails& x = a->Sides[s];
      const ParkingSideDetails& y = b->Sides[s];
      // Compared with the index and not with the other row, since bays are matched to their side
      // through this number below.
      EXPECT_EQ(y.SideDetailsID, s);
      EXPECT_EQ(y.BayType, x.BayType);
      EXPECT_EQ(y.ServiceType, x.ServiceType);
      EXPECT_EQ(y.VehicleClass, x.VehicleClass);
      EXPECT_EQ(y.Angle, x.Angle);
      EXPECT_EQ(y.Zone, x.Zone);
      EXPECT_EQ(y.BayTypeID, x.BayTypeID);
      EXPECT_EQ(y.ZoneID, x.ZoneID);
      EXPECT_EQ(y.StartCurbAngle, x.StartCurbAngle);
      EXPECT_EQ(y.EndCurbAngle, x.EndCurbAngle);
      EXPECT_EQ(y.BaysAngledAgainstFlow, x.BaysAngledAgainstFlow);
      EXPECT_EQ(y.Enabled, x.Enabled);
      EXPECT_EQ(y.StartBayNumber, x.StartBayNumber);
      EXPECT_EQ(y.DirectionOfTravel, x.DirectionOfTravel);
      EXPECT_DOUBLE_EQ(y.SideDepth, x.SideDepth);
      EXPECT_DOUBLE_EQ(y.SinBayAngle, x.SinBayAngle);
      EXPECT_DOUBLE_EQ(y.CosBayAngle, x.CosBayAngle);
    }
    const auto va = Records<ParkingVertexDetails>(a->Vertices);
    const auto vb = Records<ParkingVertexDetails>(b->Vertices);
    ASSERT_EQ(vb.size(), va.size());
    for (size_t i = 0; i < va.size(); ++i) {
      EXPECT_EQ(vb[i]->Number, va[i]->Number);
      EXPECT_EQ(vb[i]->Point.x, va[i]->Point.x);
      EXPECT_EQ(vb[i]->Point.y, va[i]->Point.y);
      EXPECT_EQ(vb[i]->Bulge, va[i]->Bulge);
      EXPECT_EQ(vb[i]->IslandData.Radius, va[i]->IslandData.Radius);
      EXPECT_EQ(vb[i]->IslandData.HatchAngle, va[i]->IslandData.HatchAngle);
      EXPECT_EQ(vb[i]->IslandData.Flags, va[i]->IslandData.Flags);
      EXPECT_EQ(vb[i]->IslandData.Attribs.Type, va[i]->IslandData.Attribs.Type);
      EXPECT_EQ(vb[i]->IslandData.Attribs.Attributes.RGB, va[i]->IslandData.Attribs.Attributes.RGB);
      EXPECT_EQ(vb[i]->Tangential, va[i]->Tangential);
    }
    const auto sa = Records<ParkingSpecialBayDetails>(a->SpecialBays);
    const auto sb = Records<ParkingSpecialBayDetails>(b->SpecialBays);
    ASSERT_EQ(sb.size(), sa.size());
    for (size_t i = 0; i < sa.size(); ++i) {
      EXPECT_EQ(sb[i]->BayType, sa[i]->BayType);
      EXPECT_EQ(sb[i]->VertexNumber, sa[i]->VertexNumber);
      EXPECT_EQ(sb[i]->BayNumber, sa[i]->BayNumber);
      EXPECT_EQ(sb[i]->BayCount, sa[i]->BayCount);
      EXPECT_EQ(sb[i]->Side, sa[i]->Side);
      EXPECT_EQ(sb[i]->Width, sa[i]->Width);
    }
    const auto ba = Records<ParkingBayDetails>(a->Bays);
    const auto bb = Records<ParkingBayDetails>(b->Bays);
    ASSERT_EQ(bb.size(), ba.size());
    for (size_t i = 0; i < ba.size(); ++i) {
      SCOPED_TRACE(i);
      // The pointers are re-resolved into the row read.
      ASSERT_NE(bb[i]->Vertex, nullptr);
      EXPECT_EQ(bb[i]->Vertex->Number, ba[i]->Vertex->Number);
      // A vertex of the original row would have the right number as well; only its owning list
      // shows that the bay points into the row just read.
      EXPECT_EQ(bb[i]->Vertex->Header.Owner, &b->Vertices);
      // The side must be the element of b's own array with the same index, not the address held by
      // the original bay.
      EXPECT_EQ(bb[i]->Side, &b->Sides[ba[i]->Side->SideDetailsID]);
      EXPECT_EQ(bb[i]->BayType, ba[i]->BayType);
      EXPECT_EQ(bb[i]->Number, ba[i]->Number);
      EXPECT_EQ(bb[i]->VertexBayNumber, ba[i]->VertexBayNumber);
      EXPECT_DOUBLE_EQ(bb[i]->SafetyZoneDepth, ba[i]->SafetyZoneDepth);
      // Both side lines, the first before the second.
      for (int32_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        EXPECT_DOUBLE_EQ(bb[i]->SideLines[k].Length, ba[i]->SideLines[k].Length);
        EXPECT_EQ(bb[i]->SideLines[k].SafetyZoneShaired, ba[i]->SideLines[k].SafetyZoneShaired);
        EXPECT_DOUBLE_EQ(bb[i]->SideLines[k].SafetyZoneCurbWidth, ba[i]->SideLines[k].SafetyZoneCurbWidth);
        EXPECT_DOUBLE_EQ(bb[i]->SideLines[k].Angle, ba[i]->SideLines[k].Angle);
        EXPECT_DOUBLE_EQ(bb[i]->SideLines[k].Point.x, ba[i]->SideLines[k].Point.x);
        EXPECT_DOUBLE_EQ(bb[i]->SideLines[k].Point.y, ba[i]->SideLines[k].Point.y);
      }
      // The fixed lengths from FullRow guard against both rows being changed alike, which
      // comparing them with each other would not show.
      EXPECT_DOUBLE_EQ(bb[i]->SideLines[0].Length, 3.25);
      EXPECT_DOUBLE_EQ(bb[i]->SideLines[1].Length, 4.75);
    }
    const auto pa = Records<ParkingPolygonDetails>(a->Polygons);
    const auto pb = Records<ParkingPolygonDetails>(b->Polygons);
    ASSERT_EQ(pb.size(), pa.size());
    for (size_t i = 0; i < pa.size(); ++i) {
      EXPECT_EQ(pb[i]->PolygonAttribs.Type, pa[i]->PolygonAttribs.Type);
      EXPECT_EQ(pb[i]->PolygonAttribs.Attributes.RGB, pa[i]->PolygonAttribs.Attributes.RGB);
      EXPECT_DOUBLE_EQ(pb[i]->HatchBaseAngle, pa[i]->HatchBaseAngle);
      EXPECT_EQ(pb[i]->HatchGap, pa[i]->HatchGap);
      EXPECT_EQ(pb[i]->HatchAngle, pa[i]->HatchAngle);
      EXPECT_EQ(pb[i]->CrossHatchAngle, pa[i]->CrossHatchAngle);
      EXPECT_EQ(pb[i]->Flags, pa[i]->Flags);
      const auto pva = Records<ParkingPolygonVertex>(pa[i]->Vertices);
      const auto pvb = Records<ParkingPolygonVertex>(pb[i]->Vertices);
      ASSERT_EQ(pvb.size(), pva.size());
      // x runs 0, 1, 2 along a polygon, so comparing it is enough to prove the order of the
      // vertices.
      for (size_t k = 0; k < pva.size(); ++k) EXPECT_EQ(pvb[k]->Point.x, pva[k]->Point.x);
    }
  }

  int owner_ = 0;
  DrawingSettings* settings_ = nullptr;
  ParkingLayoutStandard* standard_ = nullptr;
};

TEST_F(ParkingFilingTest, ARowComesBackFieldByFieldThroughBothBackends) {
  ParkingRowDetails* row = FullRow();
  // FullRow sets the zone by pointer only, so this first makes sure that there is a matching id to
  // file at all.
  ASSERT_EQ(row->Sides[1].ZoneID, static_cast<ParkingLayoutZone*>(settings_->ParkingLayoutZones.Tail)->ID);
  {
    SCOPED_TRACE("binary");
    ParkingRowDetails* back = NewRow();
    ASSERT_EQ(ReadBinary(Binary(row), back), 1);
    ExpectSameRow(row, back);
  }
  {
    SCOPED_TRACE("JSON");
    JsonWriter out;
    ASSERT_EQ(WriteParkingRowDetailsToStream(&out.writer, u"Row", row), 1);
    // Reads straight from the document the writer built, with no text in between; the standards
    // files below go through a real file.
    JsonReader in(out.writer.Document, 0);
    ParkingRowDetails* back = NewRow();
    ASSERT_EQ(ReadParkingRowDetailsFromStream(&in.reader, u"Row", back), 1);
    ExpectSameRow(row, back);
  }
}

TEST_F(ParkingFilingTest, ARowWithoutStandardFilesEveryIdAsZero) {
  ParkingRowDetails* bare = FullRow();
  // Only the row's standard is cleared; its sides still hold their bay types and ids. That these
  // come back as 0 and null shows that filing the ids depends on the row having a standard.
  bare->Standard = nullptr;
  ParkingRowDetails* back = NewRow();
  ASSERT_EQ(ReadBinary(Binary(bare), back), 1);
  EXPECT_EQ(back->Standard, nullptr);
  EXPECT_EQ(back->ParkingStandardID, 0);
  for (const ParkingSideDetails& side : back->Sides) {
    // One sum covers the five ids of a side, so a failure here tells the side is wrong but not
    // which id.
    EXPECT_EQ(side.BayTypeID + side.ServiceTypeID + side.VehicleClassID + side.AngleID + side.ZoneID, 0);
    EXPECT_EQ(side.BayType, nullptr);
  }

}

TEST_F(ParkingFilingTest, ABayNamingAVertexNumberTheRowLacksReadsBackWithoutVertex) {
  ParkingRowDetails* row = FullRow();
  // A bay that names a vertex of no row: its number is written, no vertex has
  // it.
  ParkingVertexDetails orphan{};
  orphan.Number = 77;
  // The vertices of the row are numbered 1 to 3, so 77 matches none of them on reading. The read
  // still succeeds, and only this bay loses its vertex.
  static_cast<ParkingBayDetails*>(row->Bays.Head)->Vertex = &orphan;
  ParkingRowDetails* back = NewRow();
  ASSERT_EQ(ReadBinary(Binary(row), back), 1);
  const auto bays = Records<ParkingBayDetails>(back->Bays);
  ASSERT_EQ(bays.size(), 3u);
  EXPECT_EQ(bays[0]->Vertex, nullptr);
  EXPECT_NE(bays[1]->Vertex, nullptr);
  // The orphan lives on the stack and ends with the test, while the row is dropped later in
  // TearDown; the bay must not keep its address until then.
  static_cast<ParkingBayDetails*>(row->Bays.Head)->Vertex = nullptr;
}

TEST_F(ParkingFilingTest, ARowWhoseStandardLeftThePoolKeepsItsIds) {
  ParkingRowDetails* row = FullRow();
  // The bytes and the expected ids are taken while the standard is still there, so the checks do
  // not depend on what dropping it does to the original row.
  const std::vector<uint8_t> bytes = Binary(row);
  const int32_t id = row->ParkingStandardID;
  const int32_t bayTypeId = row->Sides[1].BayTypeID;
  DropParkingLayoutStandard(&standard_);
  ParkingRowDetails* back = NewRow();
  ASSERT_EQ(ReadBinary(bytes, back), 1);
  // An id without a record behind it is kept as a number with a null pointer, so the reference is
  // not lost when such a row is filed again.
  EXPECT_EQ(back->Standard, nullptr);
  EXPECT_EQ(back->ParkingStandardID, id);
  EXPECT_EQ(back->Sides[1].BayTypeID, bayTypeId);
  EXPECT_EQ(back->Sides[1].BayType, nullptr);
}

TEST_F(ParkingFilingTest, AnEmptyRecordLeavesTheRowAndABadTrailerFailsIt) {
  ParkingRowDetails* row = FullRow();
  // A version of 0 stands for a record with nothing in it: the reader reports success and does not
  // clear the row, which therefore keeps its three vertices.
  ByteReader empty(RawBytes().Long(0).bytes, 0);
  EXPECT_EQ(ReadParkingRowDetailsFromStream(&empty.reader, u"Row", row), 1);
  EXPECT_EQ(CountLListElements(&row->Vertices), 3);

  testing_support::EventLogCapture log;
  std::vector<uint8_t> bytes = Binary(row);
  // The trailer is four longs of 4 bytes, so these offsets are the first byte of its last and of
  // its first number. One flipped bit in either is enough for a refusal.
  for (size_t at : {bytes.size() - 4, bytes.size() - 16}) {
    std::vector<uint8_t> changed = bytes;
    changed[at] ^= 1;
    ParkingRowDetails* back = NewRow();
    EXPECT_EQ(ReadBinary(changed, back), -1);
    // The flag that marks a row as being read has to be cleared on the failing way out too.
    EXPECT_EQ(back->Reading, 0);
    // What was read stays.
    EXPECT_EQ(CountLListElements(&back->Vertices), 3);
  }
  EXPECT_NE(log.Text().find("Data is truncated"), std::string::npos) << log.Text();
}

// Records a row does not know, and a polygon's vertex before any polygon,
// cannot be read in step: the row is refused as corrupt with what was read.
TEST_F(ParkingFilingTest, UnknownRecordsAndOwnerlessPolygonVerticesAreCorrupt) {
  // With polygons, bays and special bays gone, the vertices are the last records on the tape, so a
  // polygon vertex put after them has no polygon to belong to.
  ParkingRowDetails* row = FullRow();
  while (auto* polygon = static_cast<ParkingPolygonDetails*>(row->Polygons.Head)) DropParkingPolygonDetails(&polygon);
  while (auto* bay = static_cast<ParkingBayDetails*>(row->Bays.Head)) DropParkingBayDetails(&bay);
  while (auto* special = static_cast<ParkingSpecialBayDetails*>(row->SpecialBays.Head))
    DropParkingSpecialBayDetails(&special);
  std::vector<uint8_t> bytes = Binary(row);
  // Before the closing 0 and the trailer: a record of another kind.
  const size_t end = bytes.size() - 20;
  // The first kind is one that rows do contain, but only after a polygon; the other two are kinds
  // a row does not read.
  for (int32_t type : {kStructIdParkingPolygonVertex, 1300, 7}) {
    SCOPED_TRACE(type);
    std::vector<uint8_t> changed(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(end));
    // A type number followed by three doubles, the size of one point. The reader cannot skip it,
    // because a record carries no length of its own.
    const RawBytes extra = RawBytes().Long(type).Double(1).Double(2).Double(3);
    changed.insert(changed.end(), extra.bytes.begin(), extra.bytes.end());
    changed.insert(changed.end(), bytes.begin() + static_cast<std::ptrdiff_t>(end), bytes.end());
    testing_support::EventLogCapture log;
    ParkingRowDetails* back = NewRow();
    EXPECT_EQ(ReadBinary(changed, back), -1);
    EXPECT_EQ(CountLListElements(&back->Vertices), 3);
    EXPECT_EQ(back->Polygons.Head, nullptr);
    EXPECT_NE(log.Text().find("Data is corrupt"), std::string::npos) << log.Text();
  }
}

// ---------------------------------------------------------------------------
// Rows of older versions, on tapes written by hand.

class RowTape {
 public:
  // Starts the tape with the version, which every later step consults to choose its layout. The
  // steps append in call order and return the tape for chaining, so a test must call Head, Row,
  // the records and End in the order the reader expects.
  explicit RowTape(int32_t version) : v_(version) { raw_.Long(version); }
  // Writes what stands before the row's own values. Below 88001 this is a short head of unit,
  // factors, layering convention 1 and level 3; only 88000 adds the four texts, so 87999 ends
  // after the numbers. From 88001 the longer host data follows, with 5 as its ID.
  RowTape& Head() {
    if (v_ < 88001) {
      VersionData();
      Unit();
      raw_.Double(2.0).Double(0.5).Long(1).Long(3).Double(7).Double(8);
      if (v_ == 88000) raw_.Text("Title").Text("Comment").Text("Draftsman").Text("Status");
      return *this;
    }
    raw_.Long(0);  // SystemBetaVersion
    VersionData();
    raw_.Long(5).Long(0).Text("Title").Text("").Text("").Text("").Text("");
    // The same two values in both layouts: two longs before 89501, four shorts from then on, eight
    // bytes either way.
    if (v_ < 89501)
      raw_.Long(2).Long(1);
    else
      raw_.Short(2).Short(0).Short(1).Short(0);
    raw_.Long(0);
    Unit();
    raw_.Double(1).Double(1);
    // Five doubles that stand on tapes before 160008 only; writing them for a newer version would
    // shift everything after them by 40 bytes.
    if (v_ < 160008) raw_.Double(0).Double(0).Double(0).Double(0).Double(0);
    if (v_ >= 89501) {
      if (v_ < 90001) raw_.Short(0);
      raw_.Short(0).Long(0);
      if (v_ >= 92300) raw_.Short(0).Short(0);  // no surfaces
    }
    raw_.Long(0);  // no attached records
    return *this;
  }
  // The row's values; below 88001 with the driving convention.
  RowTape& Row(int32_t standardId) {
    // Each side's five references are 0, so only the standard is looked up. Side 1 gets start bay
    // number 2, and from 150052 also direction of travel 2. At 150051 that last long is absent and
    // the field stays 0, which is what the version test checks.
    raw_.Long(standardId);
    if (v_ < 88001) raw_.Long(2);
    raw_.Long(1000000).Long(1).Long(1).Long(0).Long(0).Long(0);
    for (int32_t side = 0; side < 2; ++side) {
      raw_.Long(0).Long(0).Long(0).Long(0).Long(0);
      raw_.Long(90000).Long(90000).Long(0).Long(1).Long(side + 1);
      raw_.Double(5).Double(1).Double(0);
      if (v_ >= 150052) raw_.Long(side + 1);
    }
    return *this;
  }
  // The number doubles as the x coordinate. The six longs run from 100000 to 600000, so each can
  // be recognised after reading: the inner radius is the fourth and reads 400000. The last long,
  // for Tangential, exists from 110001 on.
  RowTape& Vertex(int32_t number) {
    raw_.Long(1101).Long(number).Double(number).Double(0).Double(0).Double(0);
    NamedAttributes();
    for (int32_t i = 0; i < 6; ++i) raw_.Long(100000 * (i + 1));
    raw_.Long(45000).Long(-45000).Long(0x53);
    if (v_ >= 110001) raw_.Long(1);
    return *this;
  }
  // The two references differ, 1 and 2, so a test can tell which one the reader keeps. The texts
  // differ as well, so it shows which of them becomes the name in JustifiedBy.
  RowTape& Audit() {
    raw_.Long(340).Long(1).Long(2).Long(3).Long(0).Long(20010101);
    raw_.Text("values").Text("Because").Text("Me").Text("Today").Text("").Text("").Text("").Text("");
    return *this;
  }
  // The 0 closes the list of records, and the four numbers after it are the trailer. A standards
  // file has the same four with the pairs the other way round, so the two End methods cannot be
  // exchanged.
  std::vector<uint8_t> End() {
    raw_.Long(0).Long(12345).Long(67890).Long(98765).Long(43210);
    return raw_.bytes;
  }

 private:
  // Up to 160000 the version and two texts come first and two longs follow the host text; from
  // 160001 there is the host text and a single long. Below 80300 there are no longs at all.
  void VersionData() {
    if (v_ < 160001) raw_.Long(v_).Text("").Text("");
    raw_.Text("Old host");
    if (v_ >= 80300) raw_.Long(0);
    if (v_ >= 80300 && v_ < 160001) raw_.Long(0);
  }
  // From 150050 a unit is filed by its id alone; before that, the whole unit record stands on the
  // tape.
  void Unit() {
    if (v_ >= 150050)
      raw_.Long(12);
    else
      raw_.Long(0).Long(0).Long(0).Long(0).Long(0).Text("").Text("").Double(1);
  }
  // Below 88001 three more longs are spread through the set and the short is absent; the extra
  // long after the colour goes with 150050. One item too many or too few moves all that follows,
  // and the read then fails far from the cause.
  void NamedAttributes() {
    if (v_ >= 675) raw_.Long(19);
    if (v_ >= 88001) raw_.Short(0);
    raw_.Long(0x0000FF).Long(1);
    if (v_ < 150050) raw_.Long(0);
    raw_.Text("");
    if (v_ < 88001) raw_.Long(0);
    raw_.Long(0).Long(1000);
    if (v_ < 88001) raw_.Long(0);
    raw_.Long(0);
    if (v_ < 88001) raw_.Long(0);
    raw_.Text("").Long(0);
  }
  int32_t v_;
  RawBytes raw_;
};

TEST_F(ParkingFilingTest, OlderRowsReadTheFieldsTheirVersionHad) {
  struct Case {
    int32_t version;
    int32_t direction;   // of side 1 read
    int32_t tangential;  // of the vertices read
  };
  // The versions lie on both sides of a change: 150052 is the first with a direction of travel,
  // 110001 the first with Tangential. Fields that a version lacks must keep their 0.
  for (const Case& c : {Case{150052, 2, 1}, Case{150051, 0, 1}, Case{110001, 0, 1}, Case{110000, 0, 0}}) {
    SCOPED_TRACE(c.version);
    ParkingRowDetails* row = NewRow();
    ByteReader in(RowTape(c.version).Head().Row(standard_->ID).Vertex(1).Vertex(2).End(), 0);
    ASSERT_EQ(ReadParkingRowDetailsFromStream(&in.reader, u"Row", row), 1);
    // Together with the status this proves that the reader's layout for the version has exactly
    // the length of the tape.
    EXPECT_EQ(in.Unread(), 0u);
    EXPECT_EQ(row->Standard, standard_);
    EXPECT_EQ(row->HostData.ID, 5);
    EXPECT_EQ(row->Sides[1].DirectionOfTravel, c.direction);
    EXPECT_EQ(row->Sides[1].StartBayNumber, 2);
    const auto vertices = Records<ParkingVertexDetails>(row->Vertices);
    ASSERT_EQ(vertices.size(), 2u);
    EXPECT_EQ(vertices[1]->Number, 2);
    EXPECT_EQ(vertices[1]->IslandData.InnerRadius, 400000);
    EXPECT_EQ(vertices[1]->IslandData.Flags, 0x53);
    EXPECT_EQ(vertices[1]->Tangential, c.tangential);
  }
}

TEST_F(ParkingFilingTest, RowsBefore88001HaveTheLegacyHeadAndTheirDrivingConvention) {
  ParkingRowDetails* row = NewRow();
  ByteReader in(RowTape(88000).Head().Row(standard_->ID).Vertex(1).End(), 0);
  ASSERT_EQ(ReadParkingRowDetailsFromStream(&in.reader, u"Row", row), 1);
  EXPECT_EQ(in.Unread(), 0u);
  const HostInterfaceData& h = row->HostData;
  EXPECT_EQ(Text(h.Title), u"Title");
  EXPECT_EQ(Text(h.Comment), u"Comment");
  EXPECT_EQ(Text(h.Draftsman), u"Draftsman");
  EXPECT_EQ(Text(h.StatusText), u"Status");
  // The driving convention stands among the row's values in this layout, after the standard's id,
  // yet ends up in the host data; the other fields checked here come from the head.
  EXPECT_EQ(h.DrivingConvention, 2);
  EXPECT_EQ(h.LayeringConvention, 1);
  EXPECT_EQ(h.LevelNumber, 3);
  EXPECT_EQ(h.DBUToDUFactorDistance, 2.0);
  EXPECT_EQ(row->Standard, standard_);
  EXPECT_EQ(CountLListElements(&row->Vertices), 1);

  // 87999: the same head without the texts.
  ParkingRowDetails* older = NewRow();
  // Standard id 0 names no standard, and the tape has no records, so the head and the row's values
  // are all that is read.
  ByteReader earlier(RowTape(87999).Head().Row(0).End(), 0);
  ASSERT_EQ(ReadParkingRowDetailsFromStream(&earlier.reader, u"Row", older), 1);
  EXPECT_EQ(earlier.Unread(), 0u);
  EXPECT_EQ(Text(older->HostData.Title), u"");
  EXPECT_EQ(older->HostData.DrivingConvention, 2);
}

TEST_F(ParkingFilingTest, AnOldAuditRecordOfTheRowIsJustifiedByItsTexts) {
  ParkingRowDetails* row = NewRow();
  // The audit record stands before the vertex on purpose: the vertex is found only if the reader
  // takes exactly the length of the older audit record.
  ByteReader in(RowTape(89000).Head().Row(standard_->ID).Audit().Vertex(1).End(), 0);
  ASSERT_EQ(ReadParkingRowDetailsFromStream(&in.reader, u"Row", row), 1);
  EXPECT_EQ(in.Unread(), 0u);
  ASSERT_EQ(CountLListElements(&row->HostData.AuditResults), 1);
  const auto* audit = static_cast<AuditException*>(row->HostData.AuditResults.Head);
  EXPECT_EQ(audit->AuditRef, 2);  // the second reference wins
  EXPECT_EQ(audit->AuditTestNo, 3);
  EXPECT_EQ(audit->Flags, 0x1);
  EXPECT_EQ(audit->OwnerStructID, kStructIdParkingRowDetails);
  EXPECT_EQ(Text(audit->JustifiedBy), u"Me");
  EXPECT_EQ(CountLListElements(&row->Vertices), 1);
}

// ---------------------------------------------------------------------------
// Standards files

class StandardsFileTest : public ParkingFilingTest {
 protected:
  void SetUp() override {
    ParkingFilingTest::SetUp();
    // The time to hash a password grows with the number of iterations, and filing a standards file
    // may hash passwords.
    SetPasswordHashIterations(1000);
  }
  // The iterations are the process's: the next case of the shard takes the
  // default again.
  void TearDown() override {
    SetPasswordHashIterations(0);
    ParkingFilingTest::TearDown();
  }
  // A file of a group and two standards (the second in the group), with a
  // record of every kind and texts everywhere.
  ParkingLayoutStandardFile* FullFile() {
    // The items are created as top, group, inner, and tests rely on that order in the file's list.
    // With a null pool the file goes into the global Settings, where TearDown finds it.
    ParkingLayoutStandardFile* file = NewParkingLayoutStandardFile(nullptr, u"Site standards");
    SetText(&file->Notes, u"File notes");
    SetText(&file->WebSite, u"https://example.org");
    ParkingLayoutStandard* top = NewParkingLayoutStandard(file, nullptr, nullptr, nullptr);
    SetText(&top->Description, u"Top");
    ParkingLayoutStandardGroup* group = NewParkingLayoutStandardGroup(file, nullptr, u"Group");
    SetText(&group->Notes, u"Group notes");
    group->IsNotes = 1;
    ParkingLayoutStandard* inner = NewParkingLayoutStandard(file, group, nullptr, top);
    SetText(&inner->PictureFilename, u"bays.png");
    ParkingLayoutStandardBaySize* size = NewParkingLayoutStandardBaySize(inner, nullptr);
    // The new bay size refers to the standard's own defaults; after reading, its angle must be the
    // default angle of the standard read, not that of the original.
    size->ServiceType = inner->DefaultServiceType;
    size->VehicleClass = inner->DefaultVehicleClass;
    size->Angle = inner->DefaultAngle;
    size->BayDepth = 5500000;
    // Needs a new standard to hold a bay symbol already; the first one gets the text, and
    // ExpectSameStandard compares the first.
    SetText(&static_cast<ParkingLayoutStandardBaySymbol*>(inner->BaySymbols.Head)->Text, u"P");
    inner->WheelStopFlags = 0xA;
    return file;
  }
  std::u16string PathOf(const char* name) const { return U16((folder_.path() / name).string()); }

  // Line types are compared by their StandardID and not by address, and a set read must have one.
  // As elsewhere, the ASSERT returns from this helper only.
  static void ExpectSameAttributes(const NamedEntityAttribDetails& a, const NamedEntityAttribDetails& b) {
    EXPECT_EQ(b.Type, a.Type);
    EXPECT_EQ(b.Attributes.RGB, a.Attributes.RGB);
    EXPECT_EQ(b.Attributes.LineTypeScale, a.Attributes.LineTypeScale);
    ASSERT_NE(b.Attributes.LineType, nullptr);
    EXPECT_EQ(b.Attributes.LineType->StandardID, a.Attributes.LineType->StandardID);
  }
  // Compares a standard written (a) with its copy read (b). The copies are separate objects with
  // records of their own, so links inside a standard are compared by id, and then checked to lead
  // into b.
  static void ExpectSameStandard(const ParkingLayoutStandard* a, const ParkingLayoutStandard* b) {
    EXPECT_EQ(b->ID, a->ID);
    EXPECT_EQ(b->ParentID, a->ParentID);
    for (auto text : {&ParkingLayoutStandard::Name, &ParkingLayoutStandard::Notes, &ParkingLayoutStandard::Source,
                      &ParkingLayoutStandard::Description, &ParkingLayoutStandard::WebSite,
                      &ParkingLayoutStandard::PictureFilename, &ParkingLayoutStandard::GUID})
      EXPECT_EQ(Text(b->*text), Text(a->*text));
    EXPECT_EQ(b->WheelStopFlags, a->WheelStopFlags);
    EXPECT_EQ(b->EndIslandData.CurbMinWidth, a->EndIslandData.CurbMinWidth);
    for (auto attribs : {&ParkingLayoutStandard::FlowDirectionAttribs, &ParkingLayoutStandard::LotBoundaryLineAttribs,
                         &ParkingLayoutStandard::BayNumberAttribs, &ParkingLayoutStandard::PrivacyPostAttribs})
      ExpectSameAttributes(a->*attribs, b->*attribs);
    ExpectSameAttributes(a->BendIslandData.Attribs, b->BendIslandData.Attribs);
    // Each list with the same ids and defaults.
    for (auto list : {&ParkingLayoutStandard::SafetyZones, &ParkingLayoutStandard::BayMarkings,
                      &ParkingLayoutStandard::BaySymbols, &ParkingLayoutStandard::BayTypes,
                      &ParkingLayoutStandard::ServiceTypes, &ParkingLayoutStandard::VehicleClasses,
                      &ParkingLayoutStandard::ValidAngles, &ParkingLayoutStandard::BaySizes}) {
      std::vector<int32_t> ia, ib;
      // The eight lists hold different record types; they are read through
      // ParkingStandardSubRecord, whose ID they have in common. Comparing the ids in sequence
      // covers number, order and identity at once.
      for (auto* r : Records<ParkingStandardSubRecord>(a->*list)) ia.push_back(r->ID);
      for (auto* r : Records<ParkingStandardSubRecord>(b->*list)) ib.push_back(r->ID);
      EXPECT_EQ(ib, ia);
    }
    EXPECT_EQ(b->DefaultBayType->ID, a->DefaultBayType->ID);
    EXPECT_EQ(b->DefaultBaySymbol->ID, a->DefaultBaySymbol->ID);
    const auto ta = Records<ParkingLayoutStandardBayType>(a->BayTypes);
    const auto tb = Records<ParkingLayoutStandardBayType>(b->BayTypes);
    // The loop stops at the shorter list because the id comparison above only reports a difference
    // and lets the test go on.
    for (size_t i = 0; i < ta.size() && i < tb.size(); ++i) {
      EXPECT_EQ(Text(tb[i]->Name), Text(ta[i]->Name));
      EXPECT_EQ(tb[i]->Flags, ta[i]->Flags);
      ASSERT_NE(tb[i]->BaySymbol, nullptr);
      EXPECT_EQ(tb[i]->BaySymbol->ID, ta[i]->BaySymbol->ID);
      // An equal id could also belong to the symbol of another standard; the parent shows that the
      // link was resolved within the standard read.
      EXPECT_EQ(tb[i]->BaySymbol->Header.Parent, b);
    }
    const auto ma = Records<ParkingLayoutStandardBayMarking>(a->BayMarkings);
    const auto mb = Records<ParkingLayoutStandardBayMarking>(b->BayMarkings);
    ASSERT_EQ(mb.size(), ma.size());
    // Only the first marking is compared in detail, so the standard has to contain at least one.
    ExpectSameAttributes(ma[0]->EntranceLineAttribs, mb[0]->EntranceLineAttribs);
    const auto ya = Records<ParkingLayoutStandardBaySymbol>(a->BaySymbols);
    const auto yb = Records<ParkingLayoutStandardBaySymbol>(b->BaySymbols);
    ASSERT_EQ(yb.size(), ya.size());
    EXPECT_EQ(Text(yb[0]->Text), Text(ya[0]->Text));
    ExpectSameAttributes(ya[0]->TextAttribs, yb[0]->TextAttribs);
    const auto za = Records<ParkingLayoutStandardBaySize>(a->BaySizes);
    const auto zb = Records<ParkingLayoutStandardBaySize>(b->BaySizes);
    ASSERT_EQ(zb.size(), za.size());
    for (size_t i = 0; i < za.size(); ++i) {
      EXPECT_EQ(zb[i]->BayDepth, za[i]->BayDepth);
      EXPECT_EQ(zb[i]->Angle, b->DefaultAngle);
    }
  }

  testing_support::TempDir folder_;
};

TEST_F(StandardsFileTest, AFileComesBackWithItsTreeIdsTextsAndAttributes) {
  ParkingLayoutStandardFile* file = FullFile();
  // Units 0 writes the binary form, metric units the JSON form. The read call below is the same
  // for both, so the reader has to find out the form from the file.
  for (int32_t units : {0, kUnitSystemMetricKmh}) {
    SCOPED_TRACE(units);
    const std::u16string path = PathOf(units ? "json.kts" : "binary.kts");
    ASSERT_EQ(WriteOutParkingStandard(file, path.c_str(), units), 1);
    ParkingLayoutStandardFile* back = nullptr;
    ASSERT_EQ(ReadInParkingStandard(path.c_str(), 0, nullptr, &back), 1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->ID, file->ID);
    EXPECT_EQ(Text(back->Name), u"Site standards");
    EXPECT_EQ(Text(back->Notes), u"File notes");
    EXPECT_EQ(Text(back->WebSite), u"https://example.org");
    EXPECT_EQ(Text(back->GUID), Text(file->GUID));
    // A file just read is open and unmodified, although reading has filled its fields and lists.
    EXPECT_EQ(back->OpenMode, 1);
    EXPECT_EQ(back->Modified, 0);
    EXPECT_EQ(CountLListElements(&back->Users), 2);
    const auto users = Records<User>(back->Users);
    EXPECT_EQ(Text(users[0]->General.Name), u"BRDL");

    // Standards and groups share one list and are told apart by StructID. The first standard met
    // goes to slot 0 and the next to slot 1, which gives the order top, inner.
    ParkingLayoutStandard* standards[2] = {};
    ParkingLayoutStandardGroup* group = nullptr;
    for (void* item = back->Items.Head; item; item = HeaderOf(item)->Next) {
      if (HeaderOf(item)->StructID == kStructIdParkingLayoutStandardGroup)
        group = static_cast<ParkingLayoutStandardGroup*>(item);
      else
        standards[standards[0] ? 1 : 0] = static_cast<ParkingLayoutStandard*>(item);
    }
    ASSERT_NE(group, nullptr);
    ASSERT_NE(standards[1], nullptr);
    EXPECT_EQ(Text(group->Notes), u"Group notes");
    EXPECT_EQ(group->IsNotes, 1);
    EXPECT_EQ(group->Parent, back);
    EXPECT_EQ(standards[0]->Parent, back);
    EXPECT_EQ(standards[1]->Parent, group);
    // The tree links are not just ids: parent and child pointers must have been rebuilt among the
    // objects read.
    EXPECT_EQ(group->FirstChild, standards[1]);
    // The list also holds the group, at index 1, and the cast treats it as a standard like the
    // rest. Only indices 0 and 2, the two real standards, may be used.
    const auto originals = Records<ParkingLayoutStandard>(file->Items);
    ExpectSameStandard(originals[0], standards[0]);
    ExpectSameStandard(originals[2], standards[1]);

    // New records never take an id that was read.
    int32_t highest = 0;
    for (auto* item : Records<ParkingStandardTreeItem>(back->Items)) highest = std::max(highest, item->ID);
    for (ParkingLayoutStandard* s : standards)
      for (auto* size : Records<ParkingStandardSubRecord>(s->BaySizes)) highest = std::max(highest, size->ID);
    EXPECT_GT(NewParkingLayoutStandardGroup(back, nullptr, u"New")->ID, highest);
    DropParkingLayoutStandardFile(&back);
  }
  // A JSON file is keyed and has no positional markers or trailer.
  const std::string json = testing_support::ReadBytes(folder_.path() / "json.kts");
  EXPECT_EQ(json.find("ObjectType"), std::string::npos);
  EXPECT_EQ(json.find("CheckLong"), std::string::npos);
  EXPECT_NE(json.find("\"BaySizes\""), std::string::npos);
  // The key is spelled like this in the files themselves, so the spelling is part of the format
  // and must not be corrected on one side only.
  EXPECT_NE(json.find("\"AsleWidthAttribs\""), std::string::npos);
}

TEST_F(StandardsFileTest, AChangedTrailerRefusesTheFile) {
  ParkingLayoutStandardFile* file = FullFile();
  BufferWriter out;
  ASSERT_EQ(WriteParkingStandardDetailsToStream(&out.writer, u"ParkingStandard", file), 1);
  const std::vector<uint8_t> bytes = out.Finish();
  // Steps through the first byte of each of the four trailer numbers, from the last to the first;
  // a change to any one of them must refuse the file.
  for (size_t back = 4; back <= 16; back += 4) {
    std::vector<uint8_t> changed = bytes;
    changed[changed.size() - back] ^= 0x40;
    ParkingLayoutStandardFile* read = NewParkingLayoutStandardFile(nullptr, u"");
    ByteReader in(changed, 0);
    EXPECT_EQ(ReadParkingStandardDetailsFromStream(&in.reader, u"StandardDetails", 0, read), -1) << back;
    DropParkingLayoutStandardFile(&read);
  }
}

// The please-wait indicator of the user-interface module, recorded: the
// texts of each showing ("title / text") and each closing.
std::vector<std::u16string> indicatorCalls;
// The slots take plain functions, which can carry no state of their own, so the calls are
// collected in the vector above. A null title or text is recorded as empty, and 1 reports success
// to the caller.
int32_t RecordIndicatorShow(WindowHandle, const char16_t* title, const char16_t* text, int32_t, int32_t) {
  indicatorCalls.push_back(u"show " + std::u16string(title ? title : u"") + u" / " + (text ? text : u""));
  return 1;
}
int32_t RecordIndicatorKill() {
  indicatorCalls.push_back(u"kill");
  return 1;
}

// A file of one standard and one group read under an open indicator gives
// it the file's name in the user's language (German: "Parkordnung") twice,
// and never closes it; without an open indicator none is opened; an
// indicator whose module went away costs the read nothing.
TEST_F(StandardsFileTest, AnOpenIndicatorTakesTheFilesNameAfterEachStandardAndGroup) {
  // Language 4 picks the part of the name after the bar and its de-DE tag: "Site
  // standards|de-DEParkordnung" is shown as "Parkordnung".
  Settings->ActiveSystemSettings.UserUILanguageID = 4;
  ParkingLayoutStandardFile* file = NewParkingLayoutStandardFile(nullptr, u"Site standards|de-DEParkordnung");
  ASSERT_NE(NewParkingLayoutStandard(file, nullptr, nullptr, nullptr), nullptr);
  ASSERT_NE(NewParkingLayoutStandardGroup(file, nullptr, u"Group"), nullptr);
  const std::u16string binary = PathOf("binary.kts"), json = PathOf("json.kts");
  ASSERT_EQ(WriteOutParkingStandard(file, binary.c_str(), 0), 1);
  ASSERT_EQ(WriteOutParkingStandard(file, json.c_str(), kUnitSystemMetricKmh), 1);
  // With the original gone from the pool, the names shown can come only from the files read.
  DropParkingLayoutStandardFile(&file);
  StoreSlot<slot::UIShowPleaseWaitDialog>(Settings, RecordIndicatorShow);
  StoreSlot<slot::UIKillPleaseWaitDialog>(Settings, RecordIndicatorKill);

  const std::u16string opened = u"show Loading Library / ";
  const std::u16string named = u"show Loading Library / Parkordnung";
  // Each case lists the complete expected calls. The open case has one showing from the test
  // itself with empty text, then one for the standard and one for the group.
  const struct {
    const char* Case;
    bool Open, ModuleGone;
    std::vector<std::u16string> Calls;
  } cases[] = {
      {"an open indicator", true, false, {opened, named, named}},
      {"none open", false, false, {}},
      {"the module gone after opening", true, true, {opened}},
  };
  for (const bool asJson : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.Case) + (asJson ? ", JSON" : ", binary"));
      indicatorCalls.clear();
      if (c.Open) {
        ASSERT_EQ(ShowPleaseWaitDialog(nullptr, u"Loading Library", u"", 5, 1), 1);
      }
      // Only the closing slot is emptied; the recorder for showing stays in place. The reader must
      // still make no further showing, as the expected list holds just the opening.
      if (c.ModuleGone) ClearSlot<slot::UIKillPleaseWaitDialog>(Settings);
      ParkingLayoutStandardFile* back = nullptr;
      ASSERT_EQ(ReadInParkingStandard((asJson ? json : binary).c_str(), 0, nullptr, &back), 1);
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(CountLListElements(&back->Items), 2);
      // Checked before the indicator is closed below, since that would add a "kill" to the
      // recorded calls.
      EXPECT_EQ(indicatorCalls, c.Calls);
      DropParkingLayoutStandardFile(&back);
      // The recorder goes back in before the indicator is closed, so the closing finds its
      // function and the next case starts with no indicator open.
      if (c.ModuleGone) StoreSlot<slot::UIKillPleaseWaitDialog>(Settings, RecordIndicatorKill);
      KillPleaseWaitDialog();
    }
  }
  Settings->ActiveSystemSettings.UserUILanguageID = 0;
}

// A standards body by hand, at a version.
class StandardsTape {
 public:
  // Works like RowTape: the version goes first and decides the layout of each later step. The
  // three spaces in the notes are there for the repair of older notes. GUIDs and three more texts
  // stand on the tape from 180133, so files of earlier versions have no GUID to read.
  explicit StandardsTape(int32_t version) : v_(version) {
    raw_.Long(version).Long(1250);
    VersionData();
    raw_.Long(0).Long(1).Text("Old file").Text("Notes   here").Text("Source");
    if (v_ >= 180133) raw_.Text("").Text("").Text("").Text("guid");
  }
  // Writes a user record with the name and password as given. The five longs belong to versions
  // before 302, the extra texts to versions from 305, 80300 and 85102.
  StandardsTape& User(const std::string& name, const std::string& password = "") {
    raw_.Long(114).Long(9);
    if (v_ < 302) raw_.Long(0).Long(0).Long(0).Long(0).Long(0);
    raw_.Long(9).Long(0).Long(0).Text(name);
    if (v_ >= 305) raw_.Text("").Text("").Text("");
    raw_.Long(0).Long(0).Long(0).Long(0);
    if (v_ >= 80300) raw_.Text("");
    if (v_ >= 85102) raw_.Text("").Text("");
    if (v_ >= 80300) raw_.Text("");
    raw_.Text(password).Long(3);
    return *this;
  }
  // A standard directly in the file whose attribute sets all claim element
  // 99, with bay types of the names.
  StandardsTape& Standard(int32_t wheelStopFlags, std::initializer_list<const char*> bayTypes) {
    raw_.Long(1251);
    VersionData();
    raw_.Long(1).Long(2).Text("Old standard").Text("").Text("");
    if (v_ >= 180133) raw_.Text("").Text("").Text("");
    if (v_ >= 150051) raw_.Text("guid");
    Unit();
    raw_.Long(0);
    // These four attribute sets were added with 80201; tapes of 754 and 755 go straight on to the
    // eight sets below.
    if (v_ >= 80201)
      for (int i = 0; i < 4; ++i) NamedAttributes();
    // Each number is how many longs follow one attribute set. The wheel stop flags are the seventh
    // long of the third set; all other longs are 0.
    const int values[] = {5, 6, 7, 7, 5, 5, 9, 9};
    for (int set = 0; set < 8; ++set) {
      NamedAttributes();
      for (int i = 0; i < values[set]; ++i) raw_.Long(set == 2 && i == 6 ? wheelStopFlags : 0);
    }
    raw_.Long(10).Long(0).Long(0).Long(0).Long(0).Long(0).Long(0);  // the default bay type
    int32_t id = 10;
    // Ids count up from 10, and 10 is also the id of the default written above, so the first name
    // given becomes the default bay type. For three names the ids are 10, 11 and 12.
    for (const char* name : bayTypes) raw_.Long(1252).Long(id++).Text(name).Long(0).Long(0).Long(0).Long(0).Long(0);
    // Closes the standard's own records; the file's list of users and standards is closed by the 0
    // in End.
    raw_.Long(0);
    return *this;
  }
  // The closing 0 and the trailer of a standards file, whose four numbers come in a different
  // order from those of a row.
  std::vector<uint8_t> End() {
    raw_.Long(0).Long(98765).Long(43210).Long(12345).Long(67890);
    return raw_.bytes;
  }

 private:
  // The same version-dependent layout as in RowTape, here used once for the file and once for each
  // standard.
  void VersionData() {
    if (v_ < 160001) raw_.Long(v_).Text("").Text("");
    raw_.Text("Old host");
    if (v_ >= 80300) raw_.Long(0);
    if (v_ >= 80300 && v_ < 160001) raw_.Long(0);
  }
  void Unit() {
    if (v_ >= 150050)
      raw_.Long(12);
    else
      raw_.Long(0).Long(0).Long(0).Long(0).Long(0).Text("").Text("").Double(1);
  }
  // Has the layout of RowTape's set but claims element 99, which matches none of the standard's
  // sets. A set that still reads 99 was taken from the data unchanged.
  void NamedAttributes() {
    if (v_ >= 675) raw_.Long(99);
    if (v_ >= 88001) raw_.Short(0);
    raw_.Long(0).Long(1);
    if (v_ < 150050) raw_.Long(0);
    raw_.Text("");
    if (v_ < 88001) raw_.Long(0);
    raw_.Long(0).Long(1000);
    if (v_ < 88001) raw_.Long(0);
    raw_.Long(0);
    if (v_ < 88001) raw_.Long(0);
    raw_.Text("").Long(0);
  }
  int32_t v_;
  RawBytes raw_;
};

class OlderStandardsTest : public StandardsFileTest {
 protected:
  // Reads a tape into a new file of the global pool; the status.
  int32_t Read(const std::vector<uint8_t>& bytes) {
    file_ = NewParkingLayoutStandardFile(nullptr, u"");
    ByteReader in(bytes, 0);
    CommandLineCapture().clear();
    const int32_t status = ReadParkingStandardDetailsFromStream(&in.reader, u"StandardDetails", 0, file_);
    if (status == 1) {
      EXPECT_EQ(in.Unread(), 0u);
    }
    return status;
  }
  // Gives the first standard in the file's list, skipping groups, or null if the read left none.
  // Call it only after Read.
  ParkingLayoutStandard* Standard() const {
    for (void* item = file_->Items.Head; item; item = HeaderOf(item)->Next)
      if (HeaderOf(item)->StructID == kStructIdParkingLayoutStandard) return static_cast<ParkingLayoutStandard*>(item);
    return nullptr;
  }
  ParkingLayoutStandardFile* file_ = nullptr;
};

TEST_F(OlderStandardsTest, OldBayTypeNamesTakeTheirNewNames) {
  struct Case {
    int32_t version;
    const char16_t* disabled;
    const char16_t* normal;
  };
  // Each rename ends at its own version: "disabled" is changed up to 160001, "Normal" only up to
  // 160000, and 160002 keeps both as written. "Wide" has no new name and must pass through in each
  // case.
  for (const Case& c : {Case{160002, u"disabled", u"Normal"}, Case{160001, u"Accessible", u"Normal"},
                        Case{160000, u"Accessible", u"Standard"}}) {
    SCOPED_TRACE(c.version);
    ASSERT_EQ(Read(StandardsTape(c.version).User("x").Standard(0, {"disabled", "Normal", "Wide"}).End()), 1);
    ParkingLayoutStandard* s = Standard();
    ASSERT_NE(s, nullptr);
    const auto types = Records<ParkingLayoutStandardBayType>(s->BayTypes);
    ASSERT_EQ(types.size(), 3u);
    EXPECT_EQ(Text(types[0]->Name), c.disabled);
    EXPECT_EQ(Text(types[1]->Name), c.normal);
    EXPECT_EQ(Text(types[2]->Name), u"Wide");
    EXPECT_EQ(s->DefaultBayType, types[0]);
  }
}

TEST_F(OlderStandardsTest, OldDataIsRepairedAsItIsRead) {
  struct Case {
    int32_t version;
    int32_t wheelStopFlags;
    int32_t read;
  };
  // At 754 the wheel stop flags are converted, 0x8 to 0x4 and 0x5 to 0x1; from 755 they are taken
  // as they stand, so 0x8 stays 0x8. Applying the conversion to newer data would change valid
  // flags.
  for (const Case& c : {Case{754, 0x8, 0x4}, Case{754, 0x5, 0x1}, Case{755, 0x8, 0x8}, Case{80300, 0xC, 0xC}}) {
    SCOPED_TRACE(c.version);
    SCOPED_TRACE(c.wheelStopFlags);
    ASSERT_EQ(Read(StandardsTape(c.version).User("CORVALD").Standard(c.wheelStopFlags, {"Bay"}).End()), 1);
    ParkingLayoutStandard* s = Standard();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->WheelStopFlags, c.read);
    // The maker's former name, in any case, is the maker's.
    EXPECT_EQ(Text(static_cast<User*>(file_->Users.Head)->General.Name), u"BRDL");
    // Data without GUIDs gets new ones; older notes get their line breaks.
    EXPECT_NE(Text(s->GUID), u"");
    EXPECT_NE(Text(file_->GUID), u"");
    // The run of three spaces on the tape has become one line break.
    EXPECT_EQ(Text(file_->Notes), u"Notes\r\nhere");
    // Every set draws its own element, whatever the data said.
    EXPECT_EQ(s->BayNumberAttribs.Type, 13);
    EXPECT_EQ(s->CurbBayNumberAttribs.Type, 14);
    EXPECT_EQ(s->WheelStopAttribs.Type, 15);
    EXPECT_EQ(s->PrivacyPostAttribs.Type, 16);
    EXPECT_EQ(s->SafetyPostAttribs.Type, 17);
    EXPECT_EQ(s->ParkingMeterAttribs.Type, 18);
    EXPECT_EQ(s->EndIslandData.Attribs.Type, 19);
    EXPECT_EQ(s->BendIslandData.Attribs.Type, 20);
    EXPECT_EQ(s->FlowDirectionAttribs.Type, 9);
    EXPECT_EQ(s->LotBoundaryLineAttribs.Type, 12);
  }
}

TEST_F(OlderStandardsTest, NewerAndBetaDataAreRefusedWithTheirMessages) {
  struct Case {
    int32_t version;
    int32_t status;
    const char16_t* message;
  };
  // Versions from 10 to 299 are covered at both ends as beta data, with -1, while newer data has a
  // status of its own. A negative version must be judged by its size, so -190011 is refused as
  // newer and not as beta.
  for (const Case& c : {Case{190011, kStatusNewerData, u"This library was produced in a newer version"},
                        Case{10, -1, u"This library was produced in a beta release"},
                        Case{299, -1, u"This library was produced in a beta release"},
                        Case{-190011, kStatusNewerData, u"newer version"}}) {
    SCOPED_TRACE(c.version);
    RawBytes tape;
    // The tape ends right after the version and one more number, so the refusal has to come from
    // the version and not from anything further on.
    tape.Long(c.version).Long(0);
    EXPECT_EQ(Read(tape.bytes), c.status);
    EXPECT_NE(CommandLineCapture().find(c.message), std::u16string::npos) << U8(CommandLineCapture());
    DropParkingLayoutStandardFile(&file_);
  }
}

// A password of an older file is in clear: it stays so in memory only, and
// the next save files its salted hash, never the password.
TEST_F(OlderStandardsTest, APlainPasswordReadIsFiledAsItsHash) {
  ASSERT_EQ(Read(StandardsTape(180140).User("Editor", "letmein").Standard(0, {"Bay"}).End()), 1);
  auto* user = static_cast<User*>(file_->Users.Head);
  ASSERT_NE(user, nullptr);
  // Even before the next save the field does not show the password as filed; it has to be checked
  // through VerifyUserPassword and not by comparing texts.
  EXPECT_NE(Text(user->Password), u"letmein");
  EXPECT_TRUE(VerifyUserPassword(user, u"letmein"));
  BufferWriter out;
  ASSERT_EQ(WriteParkingStandardDetailsToStream(&out.writer, u"ParkingStandard", file_), 1);
  const std::vector<uint8_t>& bytes = out.Finish();
  const std::string body(bytes.begin(), bytes.end());
  // Searches the raw bytes as narrow characters. Finding the hash's marker in the same way below
  // shows that text in the file can be found like this, so not finding the password means
  // something.
  EXPECT_EQ(body.find("letmein"), std::string::npos);
  EXPECT_NE(body.find("$pbkdf2-sha256$"), std::string::npos);
  // Writing must leave the user in memory usable: the right password still passes after the save,
  // and a wrong one still fails.
  EXPECT_TRUE(VerifyUserPassword(user, u"letmein"));
  EXPECT_FALSE(VerifyUserPassword(user, u"letmeout"));
}

}  // namespace

}  // namespace db_parking_filing_test
}  // namespace
