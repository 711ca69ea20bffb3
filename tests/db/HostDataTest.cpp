// The "HostData" head through every backend: the raw buffer, the host's DWG
// and DXF filers and JSON; its older layouts and attached records.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Styles.h"
#include "clay/CLAY_Units.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_DataVersion.h"
#include "db/DB_HostData.h"
#include "db/DB_StdObject.h"
#include "dwg/DWG_Drawing.h"
#include "host/common/HOST_Filers.h"
#include "kovex/kvdb.h"
#include "tests/db/StreamTestSupport.h"

namespace {
namespace db_host_data_test {

using stream_test::BufferWriter;
using stream_test::ByteReader;
using stream_test::JsonReader;
using stream_test::JsonWriter;
using stream_test::RawBytes;
using testing_support::EngineTest;

namespace {

// Handed with __LINE__ to the record allocations and text copies made in this fixture.
constexpr char kFile[] = "HostDataTest";

// Takes the address of the text pointer so that CopyTosChar can set it. __LINE__ expands here, so
// texts copied through this helper carry this line and not the caller's.
void Text(sChar** target, const char16_t* text) { CopyTosChar(kFile, __LINE__, target, text); }

// A head with every filed field set, one record of each attached kind, and
// identifiers of objects of the database.
class HostDataTest : public EngineTest {
 protected:
  // The base fixture is set up first and torn down last, so the heads are filled and dropped while
  // it still stands.
  void SetUp() override {
    EngineTest::SetUp();
    FillHead(&head_);
  }
  // Drops both heads even if the test did so already. A test that drops head_ or back_ itself must
  // therefore assign a fresh HostInterfaceData{} afterwards, as the tests below do, or the same
  // pointers would be dropped twice.
  void TearDown() override {
    DropHostInterfaceData(&head_);
    DropHostInterfaceData(&back_);
    EngineTest::TearDown();
  }

  // Expects a value-initialised head. The records are appended, so a second call on a filled head
  // would leave two of each kind and break the counts of 1 in ExpectHeadRead.
  void FillHead(HostInterfaceData* h) {
    // Writing puts the current version in front of this one: a head filled with 1800 reads back as
    // 1901, 1800, 0.
    h->Version.SavedVersions[0] = 1800;
    h->ID = 17;
    // Filed as it stands because ReportingStyle is left null; a style set there would supply its
    // own ID instead.
    h->ReportingStyleID = 1003;
    Text(&h->Title, u"Stand 12");
    // The ampersand, degree sign, umlaut and line break in these texts make a backend that escapes
    // wrongly, loses characters beyond ASCII or alters line ends fail the comparison.
    Text(&h->Comment, u"Apron & gate \u00B0");
    Text(&h->Draftsman, u"J\u00F6rg");
    Text(&h->Description, u"Two lines\r\nof text");
    Text(&h->StatusText, u"Checked");
    // The two conventions and two counters differ from each other, so a writer and reader that
    // disagree on their order are caught.
    h->DrivingConvention = 2;
    h->LayeringConvention = 1;
    h->UpdateCounter = 5;
    h->UpdateCounterAtLastAudit = 4;
    h->LevelNumber = 3;
    FindScalingUnitFromID(21, &h->DrawingUnits);  // feet
    // Has no exact binary form and is compared with EXPECT_EQ, so a backend that goes through text
    // must keep enough digits to give back the same double.
    h->UnitToDUFactor = 0.3048;
    h->DBUToDUFactorDistance = 2.5;
    // Leaves 0x0004 unset. The writer clears that bit in the head it writes, and ExpectHeadRead
    // compares against this head after the write.
    h->LinkedFlags = 0x0002;
    h->SurfaceFlags = 9;
    // The identifiers must name live objects of database_, because a reference to an erased object
    // reads back as absent through the DWG filer.
    StoreObjectIdInIdentifier(database_.addObject(), &h->SurfaceCADObjectID);
    StoreObjectIdInIdentifier(database_.addObject(), &h->EGSurfaceCADObjectID);
    // ExpectSameIdentifier does not compare ObjectType; the raw buffer test checks this value on
    // its own.
    h->SurfaceCADObjectID.ObjectType = 44;

    auto* audit = AllocateRecord<AuditException>(kStructIdAuditException, kFile, __LINE__);
    audit->AuditRef = 7001;
    audit->CustomID1 = 2;
    // A negative value here, like the -8 and -77 of the control entity, shows that the sign
    // survives filing.
    audit->MinMax = -1;
    Text(&audit->ResultValues3, u"3.5 m");
    audit->AuditTestNo = 12;
    audit->Flags = 1;
    audit->ChangedDate = 20191003;
    Text(&audit->Justification, u"Agreed");
    Text(&audit->Computer, u"PC-1");
    // From here on the record belongs to the list and is left to DropHostInterfaceData of the head
    // that holds it. Comments was not set and is expected to read back as an empty text.
    AddToLList(audit, &h->AuditResults);

    auto* warning = AllocateRecord<WarningSymbol>(kStructIdWarningSymbol, kFile, __LINE__);
    warning->Type = 3;
    warning->TestID = 44;
    warning->Location = {1, 2, 3};
    warning->GripLocation = {-4, 5.5, 0};
    warning->AssociateValid = 1;
    // Needs 24 bits, so a backend that narrowed colours to 16 bits would lose part of it.
    warning->GripColour = 0xFF00FF;
    Text(&warning->ShortText, u"R < 15 m");
    Text(&warning->EntitySubName2, u"Arm 2");
    warning->TextColour = 255;
    warning->ActualValue = 12.5;
    warning->TestValue = 15;
    AddToLList(warning, &h->WarningSymbols);

    auto* control = AllocateRecord<ControlEntity>(kStructIdControlEntity, kFile, __LINE__);
    control->ID = 1;
    control->ObjectType = 5;
    control->ObjectID = 99;
    // Without this flag ElevationDatumPoint is not filed and reads back as zeros.
    control->Flags = kControlEntityHasDatumPoint;
    control->Data = -8;
    Text(&control->Options, u"opt");
    control->ObjectIndex = 2;
    control->ObjectCRC = 0x1234;
    control->CADObjectCRC = -77;
    control->ElevationDatumPoint = {10, 20, 30};
    StoreObjectIdInIdentifier(database_.addObject(), &control->CADObjectID);
    Text(&control->ObjectGUID, u"{0A1B}");
    AddToLList(control, &h->ControlEntities);
  }

  // Reads a head as an object reader does: version check, then the head.
  static int32_t ReadHead(ReadStreamDetails* reader, HostInterfaceData* head) {
    // Must come first: it consumes the two leading int32 values, DataVersion and
    // SystemBetaVersion, and leaves in the reader the version by which the head's layout is
    // chosen.
    ReadDataVersionFromStream(reader, head);
    // 1420 is passed as the owner's structure ID and turns up as OwnerStructID in the attached
    // records.
    return ReadHostDataFromStream(reader, u"HostData", head, 1420);
  }

  static void ExpectSameIdentifier(const CADObjectIdentifier& a, const CADObjectIdentifier& b) {
    // Present holds a count of bytes, not just 0 or 1, so it is compared as a truth value. If one
    // side is absent this check fails and the identity bytes are left alone.
    EXPECT_EQ(a.Present != 0, b.Present != 0);
    if (a.Present && b.Present) {
      EXPECT_EQ(std::memcmp(a.Identity, b.Identity, kCADObjectIdentityBytes), 0);
    }
  }

  // Compares what was read with the head written. Identifiers: as filed, or
  // absent.
  void ExpectHeadRead(const HostInterfaceData& b, bool identifiers, bool attached) {
    const HostInterfaceData& a = head_;
    // FillHead sets no HostDetails; the writer takes them from the settings, so that is what must
    // come back.
    EXPECT_EQ(std::u16string(b.Version.HostDetails), std::u16string(Settings->HostDescription));
    // The write puts 1901 in front, moves the 1800 of FillHead to the second place and leaves 0
    // behind it.
    EXPECT_EQ(b.Version.SavedVersions[0], 1901);
    EXPECT_EQ(b.Version.SavedVersions[1], 1800);
    EXPECT_EQ(b.Version.SavedVersions[2], 0);
    EXPECT_EQ(b.ID, a.ID);
    EXPECT_EQ(b.ReportingStyleID, a.ReportingStyleID);
    // Walks the text fields by pointer to member and compares their content, since the two heads
    // hold different pointers.
    for (auto field : {&HostInterfaceData::Title, &HostInterfaceData::Comment, &HostInterfaceData::Draftsman,
                       &HostInterfaceData::Description, &HostInterfaceData::StatusText})
      EXPECT_EQ(sCharString(b.*field), sCharString(a.*field));
    EXPECT_EQ(b.DrivingConvention, a.DrivingConvention);
    EXPECT_EQ(b.LayeringConvention, a.LayeringConvention);
    EXPECT_EQ(b.UpdateCounter, a.UpdateCounter);
    EXPECT_EQ(b.UpdateCounterAtLastAudit, a.UpdateCounterAtLastAudit);
    EXPECT_EQ(b.LevelNumber, a.LevelNumber);
    // Compares pointers, not units: the reader must arrive at the very unit object that
    // FindScalingUnitFromID gave FillHead.
    EXPECT_EQ(b.DrawingUnits, a.DrawingUnits);
    EXPECT_EQ(b.UnitToDUFactor, a.UnitToDUFactor);
    EXPECT_EQ(b.DBUToDUFactorDistance, a.DBUToDUFactorDistance);
    EXPECT_EQ(b.LinkedFlags, a.LinkedFlags);
    EXPECT_EQ(b.SurfaceFlags, a.SurfaceFlags);
    // Not set by FillHead, so the 1 can come only from the read.
    EXPECT_EQ(b.ReadFromFile, 1);
    if (identifiers) {
      ExpectSameIdentifier(b.SurfaceCADObjectID, a.SurfaceCADObjectID);
      ExpectSameIdentifier(b.EGSurfaceCADObjectID, a.EGSurfaceCADObjectID);
    } else {
      EXPECT_EQ(b.SurfaceCADObjectID.Present, 0);
      EXPECT_EQ(b.EGSurfaceCADObjectID.Present, 0);
    }
    // With no records expected, the sum of the three counts must be 0, and the return keeps the
    // code below from following null list heads.
    if (!attached) {
      EXPECT_EQ(CountLListElements(&b.AuditResults) + CountLListElements(&b.WarningSymbols) +
                    CountLListElements(&b.ControlEntities),
                0);
      return;
    }
    // Asserted because the casts below dereference each list's Head. A failed ASSERT leaves just
    // this function; the calling test runs on.
    ASSERT_EQ(CountLListElements(&b.AuditResults), 1);
    ASSERT_EQ(CountLListElements(&b.WarningSymbols), 1);
    ASSERT_EQ(CountLListElements(&b.ControlEntities), 1);
    const auto* wa = static_cast<const AuditException*>(a.AuditResults.Head);
    const auto* ra = static_cast<const AuditException*>(b.AuditResults.Head);
    EXPECT_EQ(ra->OwnerStructID, 1420);
    EXPECT_EQ(ra->AuditRef, wa->AuditRef);
    EXPECT_EQ(ra->CustomID1, wa->CustomID1);
    EXPECT_EQ(ra->MinMax, wa->MinMax);
    EXPECT_EQ(sCharString(ra->ResultValues3), u"3.5 m");
    EXPECT_EQ(ra->AuditTestNo, wa->AuditTestNo);
    EXPECT_EQ(ra->Flags, wa->Flags);
    EXPECT_EQ(ra->ChangedDate, wa->ChangedDate);
    EXPECT_EQ(sCharString(ra->Justification), u"Agreed");
    EXPECT_EQ(sCharString(ra->Computer), u"PC-1");
    EXPECT_EQ(sCharString(ra->Comments), u"");
    const auto* ww = static_cast<const WarningSymbol*>(a.WarningSymbols.Head);
    const auto* rw = static_cast<const WarningSymbol*>(b.WarningSymbols.Head);
    EXPECT_EQ(rw->Type, ww->Type);
    EXPECT_EQ(rw->TestID, ww->TestID);
    EXPECT_EQ(rw->Location.z, 3);
    EXPECT_EQ(rw->GripLocation.y, 5.5);
    EXPECT_EQ(rw->AssociateValid, 1);
    EXPECT_EQ(rw->GripColour, ww->GripColour);
    EXPECT_EQ(sCharString(rw->ShortText), u"R < 15 m");
    EXPECT_EQ(sCharString(rw->EntitySubName2), u"Arm 2");
    EXPECT_EQ(rw->TextColour, 255);
    EXPECT_EQ(rw->ActualValue, 12.5);
    EXPECT_EQ(rw->TestValue, 15);
    const auto* wc = static_cast<const ControlEntity*>(a.ControlEntities.Head);
    const auto* rc = static_cast<const ControlEntity*>(b.ControlEntities.Head);
    EXPECT_EQ(rc->ID, wc->ID);
    EXPECT_EQ(rc->ObjectType, wc->ObjectType);
    EXPECT_EQ(rc->ObjectID, wc->ObjectID);
    EXPECT_EQ(rc->Flags, wc->Flags);
    EXPECT_EQ(rc->Data, wc->Data);
    EXPECT_EQ(sCharString(rc->Options), u"opt");
    EXPECT_EQ(rc->ObjectIndex, wc->ObjectIndex);
    EXPECT_EQ(rc->ObjectCRC, wc->ObjectCRC);
    EXPECT_EQ(rc->CADObjectCRC, wc->CADObjectCRC);
    EXPECT_EQ(rc->ElevationDatumPoint.z, 30);
    // A backend that carries records but no identifiers, such as DXF, still has to deliver the
    // rest of the control entity.
    if (identifiers) {
      ExpectSameIdentifier(rc->CADObjectID, wc->CADObjectID);
    } else {
      EXPECT_EQ(rc->CADObjectID.Present, 0);
    }
    EXPECT_EQ(sCharString(rc->ObjectGUID), u"{0A1B}");
  }

  KvDbDatabase database_;
  HostInterfaceData head_{};
  // Value-initialised so that TearDown can also drop it in a test that never reads into it.
  HostInterfaceData back_{};
};

TEST_F(HostDataTest, FullHeadRoundTripsThroughTheRawBuffer) {
  BufferWriter out(30720, 0);
  EXPECT_EQ(WriteHostDataToStream(&out.writer, u"HostData", &head_), 1);
  // The version is set on the writer by writing the head. It is positive here because
  // Settings->Beta is 0, as the beta test further down shows.
  EXPECT_EQ(out.writer.DataVersion, 190010);
  const std::vector<uint8_t> bytes = out.Finish();
  // Reads the same bytes in pieces of 1 and of 30720. With single bytes, an int32 has to be put
  // together from four pieces, which tests the refill between them.
  for (size_t piece : {size_t{1}, size_t{30720}}) {
    ByteReader in(bytes, 0, piece);
    HostInterfaceData back{};
    EXPECT_EQ(ReadHead(&in.reader, &back), 1);
    // Nothing may be left over: a field written but not read would show here even if the values
    // compared so far were right.
    EXPECT_EQ(in.Unread(), 0u);
    ExpectHeadRead(back, true, true);
    EXPECT_EQ(back.SurfaceCADObjectID.ObjectType, 44);
    DropHostInterfaceData(&back);
  }
}

TEST_F(HostDataTest, FullHeadRoundTripsThroughTheHostDwgFiler) {
  KvDbDwgFiler filer(&database_);
  // The pair holds the DWG filer first and the DXF filer second; the one not in use is null, and
  // that choice decides which format the stream goes through.
  HostFilerPair filers{&filer, nullptr};
  WriteStreamDetails writer;
  HostFilerBackend::SetUpWriteStream(&writer, &filers);
  EXPECT_EQ(WriteHostDataToStream(&writer, u"HostData", &head_), 1);
  ReadStreamDetails reader;
  HostFilerBackend::SetUpReadStream(&reader, &filers);
  EXPECT_EQ(ReadHead(&reader, &back_), 1);
  // The one filer is written and then read with no rewind in the test. Standing at the end of the
  // tape afterwards means that the read took in exactly what the write produced.
  EXPECT_EQ(filer.tell(), filer.tape().size());
  EXPECT_EQ(filer.filerStatus(), Kv::eOk);
  ExpectHeadRead(back_, true, true);
}

TEST_F(HostDataTest, FullHeadRoundTripsThroughTheHostDxfFilerWithoutIdentifiers) {
  KvDbDxfFiler filer(&database_);
  HostFilerPair filers{nullptr, &filer};
  WriteStreamDetails writer;
  HostFilerBackend::SetUpWriteStream(&writer, &filers);
  EXPECT_EQ(WriteHostDataToStream(&writer, u"HostData", &head_), 1);
  std::set<int16_t> codes;
  for (const KvDbDxfFiler::Item& item : filer.items()) codes.insert(item.code);
  // Pins the group codes the head and its records may use. An identifier filed as a handle or as
  // binary data would add a code to this set, so the check also proves that none is written.
  EXPECT_EQ(codes, (std::set<int16_t>{90, 70, 140, 300, 280}));
  ReadStreamDetails reader;
  HostFilerBackend::SetUpReadStream(&reader, &filers);
  EXPECT_EQ(ReadHead(&reader, &back_), 1);
  EXPECT_EQ(filer.tell(), filer.items().size());
  // Identifiers are expected absent, while the attached records come through in full.
  ExpectHeadRead(back_, false, true);
}

TEST_F(HostDataTest, HostFilersFailOnValuesOfAnotherType) {
  KvDbDxfFiler dxf;
  // Code 70 carries a 16-bit integer, so asking for an int32 meets the wrong code and must return
  // -1 rather than a converted 5.
  dxf.writeInt16(70, 5);
  HostFilerPair dxfFilers{nullptr, &dxf};
  ReadStreamDetails reader;
  HostFilerBackend::SetUpReadStream(&reader, &dxfFilers);
  int32_t value = 0;
  EXPECT_EQ(ReadLongFromStream(&reader, u"L", &value), -1);

  KvDbDwgFiler dwg;
  // A double on the tape is not narrowed to a float on request; the read returns -1.
  dwg.writeDouble(1.5);
  HostFilerPair dwgFilers{&dwg, nullptr};
  HostFilerBackend::SetUpReadStream(&reader, &dwgFilers);
  float f = 0;
  EXPECT_EQ(ReadFloatFromStream(&reader, u"F", &f), -1);

  // A reference to an object the database no longer holds reads absent.
  KvDbDwgFiler refs(&database_);
  HostFilerPair refFilers{&refs, nullptr};
  WriteStreamDetails writer;
  HostFilerBackend::SetUpWriteStream(&writer, &refFilers);
  CADObjectIdentifier id{};
  const KvDbObjectId object = database_.addObject();
  StoreObjectIdInIdentifier(object, &id);
  WriteCADObjectIDToStream(&writer, u"ID", &id);
  // Erased between the write and the read, so the reference was good when it was filed and fails
  // to resolve only on reading.
  database_.eraseObject(object);
  HostFilerBackend::SetUpReadStream(&reader, &refFilers);
  // No version header is read in this test, so the version that ReadDataVersionFromStream would
  // have left in the reader is set by hand.
  reader.DataVersion = kCurrentDataVersion;
  CADObjectIdentifier back{};
  // A reference that no longer resolves is not an error: the read returns 1 and leaves the
  // identifier absent.
  EXPECT_EQ(ReadCADObjectIDFromStream(&reader, u"ID", &back), 1);
  EXPECT_EQ(back.Present, 0);
  // Long texts are cut to the reader's buffer.
  KvDbDwgFiler texts;
  texts.writeString(u"ABCDEFGH");
  HostFilerPair textFilers{&texts, nullptr};
  HostFilerBackend::SetUpReadStream(&reader, &textFilers);
  char16_t buffer[4];
  // The size counts the terminator: of the eight characters, a buffer of 4 receives "ABC" and the
  // closing zero. Cutting the text still counts as success.
  EXPECT_EQ(ReadStringFromStream(&reader, u"T", buffer, 4), 1);
  EXPECT_EQ(std::u16string(buffer), u"ABC");
}

TEST_F(HostDataTest, HeadWithoutAttachedRecordsRoundTripsThroughJson) {
  DropHostInterfaceData(&head_);
  head_ = HostInterfaceData{};
  FillHead(&head_);
  // JSON carries no attached records: the writer files none.
  JsonWriter out;
  EXPECT_EQ(WriteHostDataToStream(&out.writer, u"HostData", &head_), 1);
  EXPECT_FALSE(out.writer.Document.has("ObjectType"));
  JsonReader in(JsonReader::Parse(out.Text()), 0);
  EXPECT_EQ(ReadHead(&in.reader, &back_), 1);
  // Reading the head steps into its node, and the reader must step back out to the document root,
  // or values read after the head would be looked up at the wrong level.
  EXPECT_EQ(in.reader.CurrentNode, &in.reader.Document);
  ExpectHeadRead(back_, false, false);
}

TEST_F(HostDataTest, WritingClearsBitTwoOfTheLinkedFlags) {
  // 0x0006 is 0x0002 plus 0x0004. The stream receives 6, as the read below shows, while the head
  // in memory keeps only 2, so the write changes its source.
  head_.LinkedFlags = 0x0006;
  BufferWriter out;
  WriteHostDataToStream(&out.writer, u"HostData", &head_);
  EXPECT_EQ(head_.LinkedFlags, 2);
  ByteReader in(out.Finish(), 0);
  EXPECT_EQ(ReadHead(&in.reader, &back_), 1);
  EXPECT_EQ(back_.LinkedFlags, 6);
}

TEST_F(HostDataTest, ReportingStyleIdComesFromTheStyleWhenThereIsOne) {
  ReportingStyle style{};
  style.ID = 1004;
  // The cast gives both list elements the same type, without which the loop's initialiser list
  // could not be deduced. Null yields the head's own 1003, the style yields its 1004.
  for (ReportingStyle* pointer : {static_cast<ReportingStyle*>(nullptr), &style}) {
    head_.ReportingStyle = pointer;
    BufferWriter out;
    WriteHostDataToStream(&out.writer, u"HostData", &head_);
    ByteReader in(out.Finish(), 0);
    HostInterfaceData back{};
    ReadHead(&in.reader, &back);
    EXPECT_EQ(back.ReportingStyleID, pointer ? 1004 : 1003);
    DropHostInterfaceData(&back);
  }
  // The style is a local of this test, while head_ lives until TearDown; the pointer is cleared so
  // that it does not outlive its target.
  head_.ReportingStyle = nullptr;
}

TEST_F(HostDataTest, BetaNumberOfAnObjectStaysWithItsHead) {
  BufferWriter beta;
  Settings->Beta = 3;
  WriteHostDataToStream(&beta.writer, u"HostData", &head_);
  // The sign marks beta data: with Settings->Beta at 3, version 190010 is filed as -190010.
  EXPECT_EQ(beta.writer.DataVersion, -190010);
  // Reset before reading, so that the 3 found in back_ can only have come from the data, and so
  // that the check below shows that reading leaves the setting alone.
  Settings->Beta = 0;
  ByteReader in(beta.Finish(), 0);
  EXPECT_EQ(ReadHead(&in.reader, &back_), 1);
  EXPECT_EQ(in.reader.DataVersion, -190010);
  EXPECT_EQ(back_.SystemBetaVersion, 3);
  EXPECT_EQ(Settings->Beta, 0);
  // The next object written is not marked as beta data.
  BufferWriter next;
  // back_ still carries SystemBetaVersion 3 from the read, yet the new data gets a positive
  // version: the mark follows Settings->Beta, not the head being written.
  WriteHostDataToStream(&next.writer, u"HostData", &back_);
  EXPECT_EQ(next.writer.DataVersion, 190010);
  ByteReader filed(next.Finish(), 0);
  int32_t version = 0;
  ReadLongFromStream(&filed.reader, u"DataVersion", &version);
  EXPECT_EQ(version, 190010);
}

TEST_F(HostDataTest, HeadOf89000Data) {
  RawBytes bytes;
  bytes.Long(89000).Long(0);                           // DataVersion, SystemBetaVersion
  bytes.Long(70000).Text("src").Text("os").Text("Old host");  // VersionData below 160001
  // Each of the two lists runs until a 0: one saved version, 1800, and one serial number, 12345.
  // An empty list would be a lone 0.
  bytes.Long(1800).Long(0).Long(12345).Long(0);        // SavedVersions, SavedSerialNumbers
  bytes.Long(5).Long(6);                               // ID, ReportingStyleID
  // The three spaces in the comment stand for a line break in data of this age and are expected
  // back as "\r\n".
  bytes.Text("T").Text("A   B").Text("D").Text("Desc").Text("S");
  bytes.Long(2).Long(1);                               // conventions as int32
  bytes.Long(4);                                       // LevelNumber
  bytes.Long(1).Long(0).Long(519).Long(520).Long(0).Text("Feet").Text("ft").Double(1.0);  // legacy unit
  bytes.Double(3.0).Double(0.5);                       // DBUnitToDwgDistanceFactor, UnitToDUFactor
  bytes.Double(1).Double(2).Double(3).Double(4).Double(5);  // three values dropped below 160008
  bytes.Long(0);                                       // no attached records
  // The 0 is the reader's starting version; ReadHead replaces it with the 89000 at the front of
  // the bytes.
  ByteReader in(bytes.bytes, 0);
  EXPECT_EQ(ReadHead(&in.reader, &back_), 1);
  EXPECT_EQ(in.Unread(), 0u);
  EXPECT_EQ(std::u16string(back_.Version.HostDetails), u"Old host");
  EXPECT_EQ(back_.Version.SavedVersions[0], 1800);
  // Reading alone does not shift the saved versions: 1800 stays in first place, whereas a write
  // would have put the current version before it.
  EXPECT_EQ(back_.Version.SavedVersions[1], 0);
  EXPECT_EQ(back_.ID, 5);
  EXPECT_EQ(sCharString(back_.Comment), u"A\r\nB");
  EXPECT_EQ(back_.DrivingConvention, 2);
  EXPECT_EQ(back_.LayeringConvention, 1);
  // This layout holds neither counters nor flags, so they must keep the zeros of the fresh head.
  EXPECT_EQ(back_.UpdateCounter, 0);
  EXPECT_EQ(back_.LinkedFlags, 0);
  EXPECT_EQ(back_.SurfaceFlags, 0);
  ASSERT_NE(back_.DrawingUnits, nullptr);
  // The whole legacy unit record is resolved to the known unit of ID 21, the same feet that
  // FillHead uses.
  EXPECT_EQ(back_.DrawingUnits->UnitID, 21);
  EXPECT_EQ(back_.DBUToDUFactorDistance, 3.0);
}

// Data of 92300 on files the surfaces' identifiers in the head and the datum
// point and object of each control entity; data just before it has neither.
TEST_F(HostDataTest, ControlEntitiesGainTheirDatumPointAndObjectAt92300) {
  for (int32_t version : {92299, 92300}) {
    SCOPED_TRACE(version);
    const bool datum = version >= 92300;
    RawBytes bytes;
    bytes.Long(version).Long(0);                                // DataVersion, SystemBetaVersion
    bytes.Long(70000).Text("src").Text("os").Text("Old host");  // VersionData below 160001
    bytes.Long(1800).Long(0).Long(12345).Long(0);               // SavedVersions, SavedSerialNumbers
    bytes.Long(5).Long(6);                                      // ID, ReportingStyleID
    bytes.Text("T").Text("C").Text("D").Text("Desc").Text("S");
    // Conventions and counters alternate: 2 is the driving convention, 7 the update counter, 1 the
    // layering convention and 6 the counter at the last audit.
    bytes.Short(2).Short(7).Short(1).Short(6);                  // conventions and counters
    bytes.Long(4);                                              // LevelNumber
    bytes.Long(1).Long(0).Long(519).Long(520).Long(0).Text("Feet").Text("ft").Double(1.0);  // legacy unit
    bytes.Double(3.0).Double(0.5);
    bytes.Double(1).Double(2).Double(3).Double(4).Double(5);  // three values dropped below 160008
    bytes.Short(0x0002).Long(9);                              // LinkedFlags, SurfaceFlags
    // Each identifier starts with an int16 count of its bytes, so an absent one is just a 0.
    if (datum) bytes.Short(0).Short(0);                       // no surfaces
    // One control entity.
    bytes.Long(kStructIdControlEntity);
    // The datum-point flag is set in both versions. Data of 92299 has no point all the same, so a
    // reader that went by the flag alone would take 24 bytes too many.
    bytes.Short(1).Short(5).Long(99).Short(kControlEntityHasDatumPoint);  // ID, ObjectType, ObjectID, Flags
    bytes.Long(-8).Text("opt");                                           // Data, Options
    if (datum) bytes.Double(10).Double(20).Double(30).Short(0);           // the point, no object
    bytes.Long(0);
    ByteReader in(bytes.bytes, 0);
    ASSERT_EQ(ReadHead(&in.reader, &back_), 1);
    EXPECT_EQ(in.Unread(), 0u);
    EXPECT_EQ(back_.SurfaceFlags, 9);
    ASSERT_EQ(CountLListElements(&back_.ControlEntities), 1);
    const auto* control = static_cast<const ControlEntity*>(back_.ControlEntities.Head);
    EXPECT_EQ(control->ObjectID, 99);
    EXPECT_EQ(control->Data, -8);
    EXPECT_EQ(sCharString(control->Options), u"opt");
    EXPECT_EQ(control->ElevationDatumPoint.y, datum ? 20 : 0);
    EXPECT_EQ(control->CADObjectID.Present, 0);
    // Dropped and reset for the second version, whose single control entity would otherwise join
    // the first one in the list.
    DropHostInterfaceData(&back_);
    back_ = HostInterfaceData{};
  }
}

// A head of the version with one audit record and one control entity (whose
// datum-point bit is set), laid out as data of that version holds it; an
// int32 42 follows.
std::vector<uint8_t> OlderHead(int32_t version, bool fullyJustified) {
  RawBytes bytes;
  bytes.Long(version).Long(0);  // DataVersion, SystemBetaVersion
  // Below 160001 the version data opens with a version of its own and two texts before
  // HostDetails.
  if (version < 160001) bytes.Long(version).Text("src").Text("os");
  bytes.Text("Host").Long(1800).Long(0);  // HostDetails, SavedVersions
  if (version < 160001) bytes.Long(0);    // SavedSerialNumbers
  bytes.Long(5).Long(6);                  // ID, ReportingStyleID
  bytes.Text("T").Text("C").Text("D").Text("Desc").Text("S");
  if (version < 89501)
    bytes.Long(2).Long(1);  // the conventions as int32
  else
    bytes.Short(2).Short(7).Short(1).Short(6);
  bytes.Long(4);  // LevelNumber
  // From 150050 on the unit is filed by its ID alone; before that as a full record. Both forms
  // must lead to unit 21.
  if (version >= 150050)
    bytes.Long(21);
  else
    bytes.Long(1).Long(0).Long(519).Long(520).Long(0).Text("Feet").Text("ft").Double(1.0);  // legacy unit
  bytes.Double(3.0).Double(0.5);
  if (version < 160008) bytes.Double(1).Double(2).Double(3).Double(4).Double(5);
  if (version >= 89501) {
    // An unlikely value on purpose: a reader that failed to skip it would report 0x7777 as
    // LinkedFlags instead of 3.
    if (version < 90001) bytes.Short(0x7777);  // the legacy int16
    bytes.Short(0x0003).Long(9);               // LinkedFlags, SurfaceFlags
    if (version >= 92300) bytes.Short(0).Short(0);
  }
  bytes.Long(kStructIdAuditException).Long(1001);
  if (version >= 89501)
    bytes.Short(3).Short(4).Short(-1).Text("r2").Text("r3").Text("r31").Text("r32");
  else
    bytes.Long(1002);  // the reference again
  // The 12 is AuditTestNo and the 0 after it the filed flags. In data of 89500 the expected Flags
  // still become 1 when the justification is complete, so there they are derived from the texts.
  bytes.Long(12).Long(0).Long(20000101).Text("rv");
  bytes.Text("J").Text(fullyJustified ? "By" : "").Text("Date");
  bytes.Text("Ap").Text("ApD").Text("Com").Text("PC");
  bytes.Long(kStructIdControlEntity).Short(1).Short(5).Long(99).Short(kControlEntityHasDatumPoint);
  if (version >= 90001) bytes.Long(-8).Text("opt");
  // Three different values, of which the cases check the first as ObjectIndex and the last as
  // CADObjectCRC, so a shift by one would show.
  if (version >= 103000) bytes.Long(11).Long(12).Long(13);
  if (version >= 92300) bytes.Double(10).Double(20).Double(30).Short(0);
  if (version >= 160017) bytes.Text("{G}");
  bytes.Long(0).Long(42);
  return bytes.bytes;
}

// Each version gate of the head and its attached records, on both sides.
TEST_F(HostDataTest, OlderHeadsReadWhatTheirVersionFiled) {
  // A row gives the version and what reading must yield. From the data column on, a zero or empty
  // text means that the version did not file the field: 90001 brings data and options, 103000 the
  // index and CRCs, 160017 the GUID.
  struct Case {
    int32_t version;
    bool fullyJustified;
    int16_t updateCounter, linkedFlags;
    int32_t auditRef, auditFlags;
    int16_t customID1;
    int32_t data;
    const char16_t* options;
    int32_t objectIndex, cadObjectCRC;
    double datumY;
    const char16_t* guid;
  } cases[] = {
      {89500, true, 0, 0, 1002, 1, 0, 0, u"", 0, 0, 0, u""},
      {89500, false, 0, 0, 1002, 0, 0, 0, u"", 0, 0, 0, u""},
      {89501, true, 7, 3, 1001, 0, 3, 0, u"", 0, 0, 0, u""},
      {90000, true, 7, 3, 1001, 0, 3, 0, u"", 0, 0, 0, u""},
      {90001, true, 7, 3, 1001, 0, 3, -8, u"opt", 0, 0, 0, u""},
      {102999, true, 7, 3, 1001, 0, 3, -8, u"opt", 0, 0, 20, u""},
      {103000, true, 7, 3, 1001, 0, 3, -8, u"opt", 11, 13, 20, u""},
      {160000, true, 7, 3, 1001, 0, 3, -8, u"opt", 11, 13, 20, u""},
      {160008, true, 7, 3, 1001, 0, 3, -8, u"opt", 11, 13, 20, u""},
      {160016, true, 7, 3, 1001, 0, 3, -8, u"opt", 11, 13, 20, u""},
      {160017, true, 7, 3, 1001, 0, 3, -8, u"opt", 11, 13, 20, u"{G}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.version << (c.fullyJustified ? "" : ", not justified"));
    ByteReader in(OlderHead(c.version, c.fullyJustified), 0);
    HostInterfaceData back{};
    ASSERT_EQ(ReadHead(&in.reader, &back), 1);
    int32_t next = 0;
    // The 42 behind the head is the alignment check: a field taken or skipped in the wrong version
    // would move the reader off it, even where the head's own values looked right.
    ReadLongFromStream(&in.reader, u"Next", &next);
    EXPECT_EQ(next, 42);
    EXPECT_EQ(in.Unread(), 0u);
    EXPECT_EQ(back.UpdateCounter, c.updateCounter);
    EXPECT_EQ(back.LinkedFlags, c.linkedFlags);
    // Calculated rather than listed in the table, because the surface flags depend on the 89501
    // gate alone.
    EXPECT_EQ(back.SurfaceFlags, c.version >= 89501 ? 9 : 0);
    ASSERT_NE(back.DrawingUnits, nullptr);
    EXPECT_EQ(back.DrawingUnits->UnitID, 21);
    EXPECT_EQ(back.DBUToDUFactorDistance, 3.0);
    EXPECT_EQ(back.UnitToDUFactor, 0.5);
    ASSERT_EQ(CountLListElements(&back.AuditResults), 1);
    const auto* audit = static_cast<const AuditException*>(back.AuditResults.Head);
    EXPECT_EQ(audit->AuditRef, c.auditRef);
    EXPECT_EQ(audit->Flags, c.auditFlags);
    EXPECT_EQ(audit->CustomID1, c.customID1);
    EXPECT_EQ(audit->AuditTestNo, 12);
    EXPECT_EQ(sCharString(audit->Computer), u"PC");
    ASSERT_EQ(CountLListElements(&back.ControlEntities), 1);
    const auto* control = static_cast<const ControlEntity*>(back.ControlEntities.Head);
    EXPECT_EQ(control->ObjectID, 99);
    EXPECT_EQ(control->Data, c.data);
    EXPECT_EQ(sCharString(control->Options), c.options);
    EXPECT_EQ(control->ObjectIndex, c.objectIndex);
    EXPECT_EQ(control->CADObjectCRC, c.cadObjectCRC);
    EXPECT_EQ(control->ElevationDatumPoint.y, c.datumY);
    EXPECT_EQ(sCharString(control->ObjectGUID), c.guid);
    DropHostInterfaceData(&back);
  }
}

TEST_F(HostDataTest, RunsOfSpacesBecomeLineBreaksOnlyInOlderData) {
  Text(&head_.Description, u"A   B");
  Text(&head_.Comment, u"x    y  z");
  BufferWriter out;
  WriteHostDataToStream(&out.writer, u"HostData", &head_);
  std::vector<uint8_t> bytes = out.Finish();
  // 180137 is the last version whose runs of spaces are converted, 180138 the first whose texts
  // are kept as filed.
  for (int32_t version : {180137, 180138}) {
    // Overwrites only the DataVersion in the first four bytes. The body keeps the layout it was
    // written in, which both versions must be able to read.
    std::memcpy(bytes.data(), &version, 4);
    ByteReader in(bytes, 0);
    HostInterfaceData back{};
    EXPECT_EQ(ReadHead(&in.reader, &back), 1);
    EXPECT_EQ(sCharString(back.Description), version == 180137 ? u"A\r\nB" : u"A   B");
    // The run of four spaces becomes one line break, while the two spaces between y and z stay, so
    // a double space is not taken for a break.
    EXPECT_EQ(sCharString(back.Comment), version == 180137 ? u"x\r\ny  z" : u"x    y  z");
    DropHostInterfaceData(&back);
  }
}

TEST_F(HostDataTest, UnknownAttachedRecordsHaveNoBody) {
  HostInterfaceData bare{};
  BufferWriter head;
  WriteHostDataToStream(&head.writer, u"HostData", &bare);
  std::vector<uint8_t> bytes = head.Finish();
  // A head without records ends in the int32 0 that closes the record list. Cutting it off leaves
  // the list open for the records appended next.
  bytes.resize(bytes.size() - 4);  // without the closing 0
  const int32_t unknown = 999;
  bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&unknown), reinterpret_cast<const uint8_t*>(&unknown) + 4);
  BufferWriter records;
  // Null lists are left out, so this adds the control entity and the closing 0. It sits directly
  // behind the unknown ID 999, and the reader must go on with the next ID without skipping any
  // bytes.
  WriteAuditRecordsToStream(&records.writer, nullptr, nullptr, &head_.ControlEntities);
  const std::vector<uint8_t>& tail = records.Finish();
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  ByteReader in(bytes, 0);
  EXPECT_EQ(ReadHead(&in.reader, &back_), 1);
  EXPECT_EQ(in.Unread(), 0u);
  EXPECT_EQ(CountLListElements(&back_.ControlEntities), 1);
}

// The external id is filed behind its presence bit of the filed flags: a head
// without one is written as before (and a head written before reads as it
// did), a head with one reads it back through the raw buffer and JSON, and
// the bit never stays in the flags in memory.
TEST_F(HostDataTest, ExternalIdIsFiledBehindItsBit) {
  // Two writes of the same head follow, without and then with an external ID, so the difference in
  // size comes from that ID.
  head_.LinkedFlags = 0x0002;
  BufferWriter without(30720, 0);
  WriteHostDataToStream(&without.writer, u"HostData", &head_);
  const std::vector<uint8_t> before = without.Finish();
  {
    ByteReader in(before, 0);
    EXPECT_EQ(ReadHead(&in.reader, &back_), 1);
    EXPECT_EQ(in.Unread(), 0u);
    EXPECT_EQ(back_.ExternalID, nullptr);
    EXPECT_EQ(back_.LinkedFlags, 2);
    DropHostInterfaceData(&back_);
    back_ = HostInterfaceData{};
  }
  Text(&head_.ExternalID, u"QMX-RB-1");
  BufferWriter with(30720, 0);
  WriteHostDataToStream(&with.writer, u"HostData", &head_);
  const std::vector<uint8_t> bytes = with.Finish();
  EXPECT_GT(bytes.size(), before.size());
  // The presence bit is added to what is filed and must be gone from the source head after the
  // write, just as from the head that was read.
  EXPECT_EQ(head_.LinkedFlags, 2);
  ByteReader in(bytes, 0);
  EXPECT_EQ(ReadHead(&in.reader, &back_), 1);
  EXPECT_EQ(in.Unread(), 0u);
  EXPECT_EQ(sCharString(back_.ExternalID), u"QMX-RB-1");
  EXPECT_EQ(back_.LinkedFlags, 2);
  // Shows that the extra text has not displaced the fields and records filed around it.
  ExpectHeadRead(back_, true, true);

  DropHostInterfaceData(&head_);
  head_ = HostInterfaceData{};
  FillHead(&head_);
  Text(&head_.ExternalID, u"QMX-RB-2");
  JsonWriter out;
  EXPECT_EQ(WriteHostDataToStream(&out.writer, u"HostData", &head_), 1);
  JsonReader json(JsonReader::Parse(out.Text()), 0);
  HostInterfaceData fromJson{};
  EXPECT_EQ(ReadHead(&json.reader, &fromJson), 1);
  EXPECT_EQ(sCharString(fromJson.ExternalID), u"QMX-RB-2");
  DropHostInterfaceData(&fromJson);
}

// A clone owns its own copy of the external id.
TEST_F(HostDataTest, CloneOwnsItsExternalId) {
  Text(&head_.ExternalID, u"QMX-RB-1");
  HostInterfaceData clone{};
  ASSERT_EQ(CloneHostInterfaceData(&clone, &head_), 1);
  ASSERT_NE(clone.ExternalID, nullptr);
  EXPECT_NE(clone.ExternalID, head_.ExternalID);
  // The source is dropped before the clone's text is read, so a clone that merely shared the
  // pointer would now hold a dangling one.
  DropHostInterfaceData(&head_);
  head_ = HostInterfaceData{};
  EXPECT_EQ(sCharString(clone.ExternalID), u"QMX-RB-1");
  DropHostInterfaceData(&clone);
}

TEST_F(HostDataTest, DatumPointIsFiledOnlyWithItsFlag) {
  auto* control = static_cast<ControlEntity*>(head_.ControlEntities.Head);
  std::vector<int32_t> sizes;
  for (int16_t flags : {int16_t{0}, kControlEntityHasDatumPoint}) {
    control->Flags = flags;
    BufferWriter out(30720, 0);
    WriteAuditRecordsToStream(&out.writer, nullptr, nullptr, &head_.ControlEntities);
    sizes.push_back(static_cast<int32_t>(out.Finish().size()));
  }
  // The point is three doubles of 8 bytes each, which makes 24 bytes; the flag itself is filed
  // either way and does not change the size.
  EXPECT_EQ(sizes[1] - sizes[0], 24);

  // The point in memory is still 10, 20, 30. With the flag cleared it must stay out of the stream
  // and read back as zeros.
  control->Flags = 0;
  BufferWriter out(30720, 0);
  WriteHostDataToStream(&out.writer, u"HostData", &head_);
  ByteReader in(out.Finish(), 0);
  EXPECT_EQ(ReadHead(&in.reader, &back_), 1);
  EXPECT_EQ(in.Unread(), 0u);
  const auto* read = static_cast<const ControlEntity*>(back_.ControlEntities.Head);
  EXPECT_EQ(read->ElevationDatumPoint.x, 0);
  EXPECT_EQ(read->ElevationDatumPoint.z, 0);
}

TEST_F(HostDataTest, LinkedEntitiesOf92200DataFillTheNthControlEntity) {
  // Appended behind the entity from FillHead, so the list has two members and the numbers 1 and 2
  // are valid.
  auto* second = AllocateRecord<ControlEntity>(kStructIdControlEntity, kFile, __LINE__);
  AddToLList(second, &head_.ControlEntities);
  CorvaldCadEntity object{};
  object.HostData = head_;  // the lists move to the object for the test
  // The assignment above copied the list pointers, not the records. Emptying head_ leaves one
  // owner, or TearDown would drop the records a second time.
  head_ = HostInterfaceData{};
  RawBytes bytes;
  bytes.Short(2).Byte(0xAA).Byte(0xBB);  // surface
  // An entry is a one-based number in the control entity list, then an identifier as a byte count
  // and its bytes; number 0 ends the entries. They need not come in order.
  bytes.Long(2).Short(1).Byte(0x22);     // into the second control entity
  // The identifier bytes of a number that matches no entity must still be consumed, or the next
  // entry would be read from the wrong place.
  bytes.Long(7).Short(1).Byte(0x77);     // no seventh: a scratch identifier
  bytes.Long(1).Short(1).Byte(0x11);     // into the first
  bytes.Long(3).Short(1).Byte(0x33);     // one past the last: a scratch identifier
  bytes.Long(0).Long(42);
  // No head is read here, so the reader is given the version 92200 directly.
  ByteReader in(bytes.bytes, 92200);
  EXPECT_EQ(ReadMicroStationLinkedEntitiesFromStream(&in.reader, u"Linked", &object), 1);
  EXPECT_EQ(object.HostData.SurfaceCADObjectID.Present, 2);
  EXPECT_EQ(object.HostData.SurfaceCADObjectID.Identity[1], 0xBB);
  // The pointer is still good, because moving the lists to the object left the records where they
  // were.
  EXPECT_EQ(second->CADObjectID.Present, 1);
  EXPECT_EQ(second->CADObjectID.Identity[0], 0x22);
  const auto* first = static_cast<const ControlEntity*>(object.HostData.ControlEntities.Head);
  // FillHead had stored a full identifier in this entity; the 1 shows that the linked entry has
  // replaced it.
  EXPECT_EQ(first->CADObjectID.Present, 1);
  EXPECT_EQ(first->CADObjectID.Identity[0], 0x11);
  int32_t next = 0;
  ReadLongFromStream(&in.reader, u"N", &next);
  EXPECT_EQ(next, 42);
  // Data of any other version carries none, the versions next to it too.
  for (int32_t version : {92199, 92201, 92300}) {
    SCOPED_TRACE(version);
    ByteReader other(RawBytes().Long(42).bytes, version);
    // Succeeds without consuming anything, so the 42 is still the next value.
    EXPECT_EQ(ReadMicroStationLinkedEntitiesFromStream(&other.reader, u"Linked", &object), 1);
    ReadLongFromStream(&other.reader, u"N", &next);
    EXPECT_EQ(next, 42);
  }
  DropHostInterfaceData(&object.HostData);
}

TEST_F(HostDataTest, CutShortBodyFailsAndKeepsWhatWasAppended) {
  BufferWriter out(30720, 0);
  WriteHostDataToStream(&out.writer, u"HostData", &head_);
  std::vector<uint8_t> bytes = out.Finish();
  // Takes away the 4 bytes of the closing 0 and another 6 before them, so the data runs out inside
  // the last record.
  bytes.resize(bytes.size() - 10);
  ByteReader in(bytes, 0);
  EXPECT_EQ(ReadHead(&in.reader, &back_), -1);
  // A failed read does not roll back: the control entity stays in the list, and it is left to
  // TearDown to drop it with back_.
  EXPECT_EQ(CountLListElements(&back_.ControlEntities), 1);
}

}  // namespace

namespace {

TEST(HostIdentifierTest, AnIdentifierOfADrawingThatIsGoneNamesNothing) {
  CADObjectIdentifier identifier{};
  {
    KvDbDatabase database;
    const KvDbObjectId id = database.addObject();
    StoreObjectIdInIdentifier(id, &identifier);
    // Present is the length of the stored identity, here its full size.
    EXPECT_EQ(identifier.Present, kCADObjectIdentityBytes);
    EXPECT_EQ(ObjectIdOfIdentifier(&identifier), id);
  }
  // A later drawing, wherever it lies in memory, is another drawing.
  KvDbDatabase next;
  // Gives the new database an object of its own, so there is something the old identifier could
  // wrongly match. It must resolve to null, not to this object.
  next.addObject();
  EXPECT_TRUE(ObjectIdOfIdentifier(&identifier).isNull());
  // Storing a null ID clears an identifier that was in use, which makes it absent again.
  StoreObjectIdInIdentifier(KvDbObjectId{}, &identifier);
  EXPECT_EQ(identifier.Present, 0);
}

}  // namespace

}  // namespace db_host_data_test
}  // namespace
