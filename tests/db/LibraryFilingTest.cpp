// Vehicle library filing: the body (frame, version checks, trailer), every
// record kind in binary and JSON, the forms and repairs of older data, and
// library files saved and opened through the data-file container.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "TestSupport.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_Components.h"
#include "db/DB_DataFile.h"
#include "db/DB_FileReadPaths.h"
#include "db/DB_ObjectMap.h"
#include "db/DB_Password.h"
#include "db/DB_Reference.h"
#include "db/DB_StreamJson.h"
#include "tests/db/DataFileTestSupport.h"
#include "LibraryBuilder.h"
#include "tests/db/StreamTestSupport.h"

namespace {
namespace db_library_filing_test {

namespace fs = std::filesystem;
using library_builder::Library;
using library_builder::Place;
using library_builder::RecordOf;
using stream_test::BufferWriter;
using stream_test::ByteReader;
using stream_test::JsonReader;
using stream_test::JsonWriter;
using stream_test::RawBytes;
using testing_support::CommandLineCapture;
using testing_support::EngineTest;
using testing_support::U16;

namespace {

constexpr char kTest[] = "LibraryFilingTest";

// Replaces the string held by the field; all texts of the fixture library are set this way, so
// that the engine allocates them.
void Text(sChar** field, const char16_t* text) { CopyTosChar(kTest, __LINE__, field, text); }

// The live records of a list, in list order.
template <typename R>
std::vector<R*> Live(const LinkedList& list) {
  std::vector<R*> records;
  for (void* item = list.Head; item; item = HeaderOf(item)->Next)
    if (!StampOf(item)->Deleted) records.push_back(static_cast<R*>(item));
  return records;
}

// Has to name the same fields as ClearTexts. A text cleared there but missing here would not be
// compared at all, and one listed here but not cleared would be compared by its address as well.
std::vector<std::u16string> TextsOf(const ComponentHeader& h) {
  return {sCharString(h.Name),  sCharString(h.Description),     sCharString(h.Source),
          sCharString(h.Notes), sCharString(h.PictureFilename), sCharString(h.PlanPictureFilename),
          sCharString(h.ElevationPictureFilename), sCharString(h.WebSite)};
}
// Drops the pointers without releasing the strings, so it may be used on a byte copy of a record
// but not on a record that owns its texts.
void ClearTexts(ComponentHeader& h) {
  h.Name = h.Description = h.Source = h.Notes = nullptr;
  h.PictureFilename = h.PlanPictureFilename = h.ElevationPictureFilename = h.WebSite = nullptr;
}

// The bytes of a record that a body files: its header, the stamp's library,
// use count and previous ID, and whatever the scrub clears (pointers and
// caches) are zeroed in a copy.
template <typename R>
std::vector<uint8_t> FiledBytes(const R& record, const std::function<void(R&)>& scrub) {
  // The copy is raw memory: it shares the pointers of the original, owns none of them, and no
  // destructor runs on it. All bytes of the record count in the comparison, so a field added to a
  // record is compared without further work, unless it is a pointer or a cache that the scrub must
  // clear.
  std::vector<uint8_t> bytes(sizeof(R));
  std::memcpy(bytes.data(), static_cast<const void*>(&record), sizeof(R));
  R& copy = *reinterpret_cast<R*>(bytes.data());
  // The header ties the record to its own list and parent, whose addresses differ between two
  // libraries.
  std::memset(static_cast<void*>(&copy.Header), 0, sizeof(StructHeader));
  RecordStamp& stamp = *StampOf(&copy);
  stamp.Library = nullptr;
  stamp.UseCount = 0;
  stamp.PreviousID = 0;
  if (scrub) scrub(copy);
  return bytes;
}

// Live records of a kind in two libraries, pairwise equal in what is filed;
// their texts compared through `texts`.
template <typename R>
void ExpectSameRecords(const char* kind, const LinkedList& a, const LinkedList& b,
                       const std::function<void(R&)>& scrub,
                       const std::function<std::vector<std::u16string>(const R&)>& texts = nullptr) {
  SCOPED_TRACE(kind);
  const std::vector<R*> left = Live<R>(a);
  const std::vector<R*> right = Live<R>(b);
  // The sizes have to agree before the loop, which indexes both lists by the position in the
  // first.
  ASSERT_EQ(left.size(), right.size());
  for (size_t i = 0; i < left.size(); ++i) {
    SCOPED_TRACE(i);
    // Records are paired by their place in the list, so a changed order fails even if the same
    // records are there.
    EXPECT_EQ(FiledBytes(*left[i], scrub), FiledBytes(*right[i], scrub));
    if (texts) {
      EXPECT_EQ(texts(*left[i]), texts(*right[i]));
    }
  }
}

// ---------------------------------------------------------------------------
// The fixture library

struct FixtureIDs {
  int32_t Tractor = 0;
  int32_t LineShape = 0;
  // The ID of an axle marked as deleted, which a save must leave out.
  int32_t DeletedAxle = 0;
  // The map entry whose parent does not exist. ExpectSameLibrary is given this ID as the one entry
  // of the source that may be missing from the library read back.
  int32_t OrphanEntry = 0;
  int32_t Category = 0;
};

// A tractor with a semi-trailer and a rigid truck in one group; the truck's
// body holds a line shape with one point above the ground and a text shape;
// the tractor has an attribute of two heights and a category of the
// library's own; the tractor's front axle group has a linkage; the library
// has a user with a password, a deleted axle and a map entry whose parent is
// missing.
FixtureIDs BuildFixture(LibraryFileDetails* library) {
  using namespace library_builder;
  FixtureIDs ids;
  ObjectMapEntry* group = AddVehicleGroup(library);
  const TractorSemiTrailer artic = AddTractorSemiTrailer(library, {}, {}, group);
  // Adds one child below the front axle group's entry, so that the linkage kind is filed as well.
  AddObjectToObjectMap(library, artic.Tractor.Front, kMapLastChild, GetDefaultLinkage(library, -1));

  RigidTruckDimensions dimensions;
  dimensions.BodyFront = -1500000;
  dimensions.BodyLength = 9000000;
  dimensions.BodyWidth = 2500000;
  const RigidTruck truck = AddRigidTruck(library, dimensions, group);
  Axle* rearAxle = RecordOf<Axle>(truck.RearAxle);
  // Three sub-axles have two gaps, held at indexes 1 and 2; index 0 is not a gap. The two values
  // differ, so an exchange would be noticed.
  rearAxle->TotalSubaxles = 3;
  rearAxle->SubaxleSpacing[1] = 1300000;
  rearAxle->SubaxleSpacing[2] = 1350000;
  rearAxle->BogiePivotOffset = 400000;
  ObjectMapEntry* body = Place(AddShapeGroup(library, truck.Unit), 0, truck.Front);
  Shape* line = RecordOf<Shape>(Place(AddShape(library, body, -42), 0, body));
  ids.LineShape = line->General.ID;
  VertexList* points = NewVertexList(library, line->General.ID, 1, 3);
  PointsOf(points)[0] = {0, 0, 0};
  PointsOf(points)[1] = {1000000, 500000, 0};
  // The single point above the ground, which makes the whole line file a level for every point.
  PointsOf(points)[2] = {2000000, 0, 750000};
  // The points were added to the library's vertex lists; chaining links them to the shape, from
  // where the comparison reads them through FirstVertexList.
  ChainShapeVertexLists(library, line);
  Shape* text = RecordOf<Shape>(Place(AddShape(library, body, -54, 2500, 45000), 200000, body));
  Text(&text->Text, u"Rigid & heavy");
  text->TextHeight = 300000;
  text->TextWidth = 800;

  Unit* tractor = RecordOf<Unit>(artic.Tractor.Unit);
  ids.Tractor = tractor->General.ID;
  tractor->DefaultTemplateTransitionValue = 7;
  Text(&tractor->BlockName, u"Cab");
  auto* attribute = AllocateRecord<ObjectAttrib>(kStructIdObjectAttrib, kTest, __LINE__);
  attribute->Header.Parent = tractor;
  attribute->Data.ObjectAttribTypeID = 3;
  Text(&attribute->Data.Name, u"Mirror");
  // Tells how many entries of Heights are in use, here the two filled in around it.
  attribute->Data.NumHeights = 2;
  Text(&attribute->Data.Heights[0].Name, u"Low");
  attribute->Data.Heights[0].Value = 1200000;
  Text(&attribute->Data.Heights[1].Name, u"High");
  attribute->Data.Heights[1].Value = 2800000;
  attribute->Data.TextHeight = 200000;
  AddToLList(attribute, &tractor->Attributes);

  ObjectCategory own{};
  own.RelatedStructID = kStructIdUnit;
  CopyText(own.Text, kReferenceTextChars, u"Depot tractor");
  // The ID is the library's choice, so it is kept in ids to find the same category again in the
  // library read back.
  ids.Category = GetMatchingCategoryID(library, &own);
  tractor->General.CategoryID = ids.Category;

  auto* planner = AllocateRecord<User>(kStructIdUser, kTest, __LINE__);
  planner->Header.Parent = library;
  planner->General.ID = 5;
  Text(&planner->General.Name, u"Planner");
  Text(&planner->Password, u"secret");
  // The password is scrambled but not hashed: a plain password as the user interface might hold it
  // would look the same, and it is left to the save to hash it.
  ScrambleUserPassword(planner->Password);
  planner->AccessLevel = kAccessReadOnly;
  AddToLList(planner, &library->Users);

  Axle* deleted = CreateAxle(library);
  // The record stays in the list and is merely marked, so Live passes over it while the list still
  // contains it.
  deleted->General.Deleted = 1;
  ids.DeletedAxle = deleted->General.ID;
  ObjectMapEntry* orphan = NewObjectMapEntry(library);
  // No entry has this ID. The mapped axle is a live one, so the missing parent is the one reason
  // for leaving the entry out.
  orphan->ParentOMID = 987654;
  orphan->ObjectStructID = kStructIdAxle;
  orphan->ObjectID = rearAxle->General.ID;
  ids.OrphanEntry = orphan->General.ID;
  return ids;
}

// The live records of a and b agree; `unfiled` names a map entry of a that
// is not filed (its parent is missing).
void ExpectSameLibrary(LibraryFileDetails* a, LibraryFileDetails* b, int32_t unfiled) {
  EXPECT_EQ(a->CurrentIDCounter, b->CurrentIDCounter);
  EXPECT_EQ(TextsOf(a->General), TextsOf(b->General));
  EXPECT_EQ(sCharString(a->GUID), sCharString(b->GUID));
  EXPECT_EQ(a->DBFileVersion, b->DBFileVersion);
  EXPECT_EQ(a->Region, b->Region);
  // Generic because it serves records whose only texts are those of the common header; here that
  // is the users.
  auto full = [](const auto& r) { return TextsOf(r.General); };
  ExpectSameRecords<VehicleGroup>(
      "groups", a->VehicleGroups, b->VehicleGroups,
      [](VehicleGroup& r) {
        ClearTexts(r.General);
        r.GUID = nullptr;
      },
      [](const VehicleGroup& r) {
        auto t = TextsOf(r.General);
        t.push_back(sCharString(r.GUID));
        return t;
      });
  ExpectSameRecords<Vehicle>(
      "vehicles", a->Vehicles, b->Vehicles,
      [](Vehicle& r) {
        ClearTexts(r.General);
        r.IDCode = r.LibraryIDCode = r.GUID = nullptr;
        // The summary values are worked out when a vehicle is built, which reading does, so the
        // source may lack them while the library read has them.
        std::memset(static_cast<void*>(r.Properties), 0, sizeof r.Properties);
      },
      [](const Vehicle& r) {
        auto t = TextsOf(r.General);
        t.insert(t.end(), {sCharString(r.IDCode), sCharString(r.LibraryIDCode), sCharString(r.GUID)});
        return t;
      });
  ExpectSameRecords<Unit>(
      "units", a->Units, b->Units,
      [](Unit& r) {
        ClearTexts(r.General);
        r.BlockName = nullptr;
        // Empties the list in the copy, since its head and tail are addresses. The attributes
        // themselves are compared after the units.
        r.Attributes = LinkedList();
      },
      [](const Unit& r) {
        auto t = TextsOf(r.General);
        t.push_back(sCharString(r.BlockName));
        return t;
      });
  // The unit lists were compared above, but a failed ASSERT there ends that helper alone, so this
  // loop runs by the number of units in a. The attributes are compared by value, and by count too.
  for (size_t i = 0; i < Live<Unit>(a->Units).size(); ++i) {
    const Unit* left = Live<Unit>(a->Units)[i];
    const Unit* right = Live<Unit>(b->Units)[i];
    EXPECT_EQ(ObjectAttribListsEqual(static_cast<ObjectAttrib*>(left->Attributes.Head),
                                     static_cast<ObjectAttrib*>(right->Attributes.Head)),
              1);
    EXPECT_EQ(CountLListElements(&left->Attributes), CountLListElements(&right->Attributes));
  }
  ExpectSameRecords<Axle>("axles", a->Axles, b->Axles, nullptr);
  ExpectSameRecords<AxleGroup>("axle groups", a->AxleGroups, b->AxleGroups, nullptr);
  ExpectSameRecords<Coupling>("couplings", a->Couplings, b->Couplings, nullptr);
  ExpectSameRecords<Linkage>("linkages", a->Linkages, b->Linkages, nullptr);
  ExpectSameRecords<Shape>(
      "shapes", a->Shapes, b->Shapes,
      [](Shape& r) {
        r.Text = nullptr;
        r.FirstVertexList = nullptr;
        // The count and the first vertex list come from chaining and are not part of what is
        // compared as bytes; the points themselves go into the texts below.
        r.PointCount = 0;
      },
      [](const Shape& r) {
        std::vector<std::u16string> t{sCharString(r.Text)};
        // A shape's points may be spread over several lists, which are followed in their order. A
        // list holds one point more than FurtherPoints, hence the <=: three points have
        // FurtherPoints 2. The second point of the fixture's line becomes "1000000,500000,0".
        for (const VertexList* list = r.FirstVertexList; list; list = list->NextInShape)
          for (int32_t i = 0; i <= list->FurtherPoints; ++i) {
            const VertexPoint& p = PointsOf(list)[i];
            t.push_back(U16(std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z)));
          }
        return t;
      });
  ExpectSameRecords<ShapeGroup>(
      "shape groups", a->ShapeGroups, b->ShapeGroups, [](ShapeGroup& r) { r.Name = r.Group = nullptr; },
      [](const ShapeGroup& r) { return std::vector<std::u16string>{sCharString(r.Name), sCharString(r.Group)}; });
  ExpectSameRecords<ObjectType>(
      "types", a->Types, b->Types, [](ObjectType& r) { r.Name = nullptr; },
      [](const ObjectType& r) { return std::vector<std::u16string>{sCharString(r.Name)}; });
  ExpectSameRecords<Feature>(
      "features", a->Features, b->Features, [](Feature& r) { r.Name = nullptr; },
      [](const Feature& r) { return std::vector<std::u16string>{sCharString(r.Name)}; });
  ExpectSameRecords<ObjectCategory>("categories", a->Categories, b->Categories, nullptr);
  ExpectSameRecords<ObjectClassification>("classifications", a->Classifications, b->Classifications, nullptr);
  ExpectSameRecords<User>(
      "users", a->Users, b->Users,
      [](User& r) {
        ClearTexts(r.General);
        // The password is a pointer too, and is not compared here at all; the tests check it by
        // opening with it.
        r.Password = nullptr;
      },
      full);
  // Map entries by OMID: the caches and the place in the list are not filed.
  auto entries = Live<ObjectMapEntry>(a->ObjectMap);
  // Takes the entry with the missing parent out of the source's side before the counts are
  // compared.
  std::erase_if(entries, [unfiled](const ObjectMapEntry* e) { return e->General.ID == unfiled; });
  EXPECT_EQ(entries.size(), Live<ObjectMapEntry>(b->ObjectMap).size());
  for (ObjectMapEntry* entry : entries) {
    SCOPED_TRACE(entry->General.ID);
    // Looked up by ID, because the order of the entries in the two lists may differ.
    const ObjectMapEntry* other = FindObjectMapStruct(b, entry->General.ID);
    ASSERT_NE(other, nullptr);
    auto scrub = [](ObjectMapEntry& r) {
      // These members hold addresses or values derived from the tree and are set anew in each
      // library.
      r.MappedRecord = nullptr;
      r.Parent = r.NextSibling = r.FirstChild = r.NextVehicleEntry = nullptr;
      r.ListPosition = 0;
      r.MoveUpMark = 0;
    };
    EXPECT_EQ(FiledBytes<ObjectMapEntry>(*entry, scrub), FiledBytes<ObjectMapEntry>(*other, scrub));
  }
}

// Base of the filing fixtures. It lowers the password hash iterations, because nearly all saves
// here file users whose passwords may need hashing.
class LibraryFilingTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SetPasswordHashIterations(10);
  }
  void TearDown() override {
    // Reset before the engine goes down, in the reverse order of SetUp.
    SetPasswordHashIterations(0);
    EngineTest::TearDown();
  }
};

// The status is checked with EXPECT, since ASSERT cannot be used in a function that returns a
// value. After a failure the bytes written so far are still returned.
std::vector<uint8_t> Saved(LibraryFileDetails* library) {
  BufferWriter out(30720, 0);
  EXPECT_EQ(WriteLibraryDetailsToStream(&out.writer, u"Library", library), 1);
  return out.Finish();
}

// Hands the status back unchecked, so the caller decides what to expect. The library passed in is
// a pool with its default users, which the body's own users replace from version 420 on.
int32_t ReadBody(const std::vector<uint8_t>& bytes, LibraryFileDetails* library, size_t piece = 997) {
  ByteReader in(bytes, 0, piece);
  return ReadLibraryDetailsFromStream(&in.reader, u"Library", 0, library);
}

TEST_F(LibraryFilingTest, BinaryRoundTripKeepsEveryLiveRecordAndDropsTheRest) {
  Library source(kLibraryInMemoryPool, u"Fleet");
  const FixtureIDs ids = BuildFixture(source);
  const std::vector<uint8_t> first = Saved(source);
  Library read(kLibraryInMemoryPool, u"");
  ASSERT_EQ(ReadBody(first, read), 1);
  ExpectSameLibrary(source, read, ids.OrphanEntry);

  // The deleted axle and the entry without a parent are gone; the library's
  // own category and the tractor's attribute came back.
  EXPECT_EQ(FindAxleStruct(read, ids.DeletedAxle), nullptr);
  EXPECT_EQ(FindObjectMapStruct(read, ids.OrphanEntry), nullptr);
  // The save leaves the entry out of the file but does not remove it from the library it saves.
  EXPECT_NE(FindObjectMapStruct(source, ids.OrphanEntry), nullptr);
  const ObjectCategory* category = FindCategoryStruct(read, ids.Category);
  ASSERT_NE(category, nullptr);
  EXPECT_EQ(std::u16string(category->Text), u"Depot tractor");
  const Unit* tractor = FindUnitStruct(read, ids.Tractor);
  ASSERT_NE(tractor, nullptr);
  const auto* attribute = static_cast<const ObjectAttrib*>(tractor->Attributes.Head);
  ASSERT_NE(attribute, nullptr);
  EXPECT_EQ(attribute->Data.NumHeights, 2);
  EXPECT_EQ(sCharString(attribute->Data.Heights[1].Name), u"High");
  EXPECT_EQ(attribute->Data.Heights[1].Value, 2800000);

  // The users are exactly the body's: the maker, the unnamed user and the
  // planner, whose password still opens.
  const auto users = Live<User>(read->Users);
  // The pool made for reading had two default users of its own. Three, and not five, shows that
  // they were replaced and not added to.
  ASSERT_EQ(users.size(), 3u);
  EXPECT_EQ(sCharString(users[0]->General.Name), u"BRDL");
  EXPECT_EQ(sCharString(users[1]->General.Name), u"");
  EXPECT_EQ(sCharString(users[2]->General.Name), u"Planner");
  EXPECT_TRUE(VerifyUserPassword(users[2], u"secret"));
  // The fixture held the password unhashed, so this shows that the save hashed it. The body is
  // searched as plain bytes.
  EXPECT_EQ(std::string(first.begin(), first.end()).find("secret"), std::string::npos);

  // Every vehicle read was built once as a spine, which fills the summary
  // values the explorer shows.
  for (const Vehicle* vehicle : Live<Vehicle>(read->Vehicles)) {
    SCOPED_TRACE(testing_support::U8(sCharString(vehicle->General.Name)));
    // The comparison above leaves the properties out, so their presence is checked here for the
    // library read.
    EXPECT_NE(vehicle->Properties[0].PropertyID, 0);
  }

  // Saved again, the library files the same bytes every time.
  const std::vector<uint8_t> second = Saved(read);
  Library again(kLibraryInMemoryPool, u"");
  ASSERT_EQ(ReadBody(second, again), 1);
  EXPECT_EQ(Saved(again), second);
}

TEST_F(LibraryFilingTest, JsonRoundTripKeepsEveryLiveRecord) {
  Library source(kLibraryInMemoryPool, u"Fleet");
  const FixtureIDs ids = BuildFixture(source);
  JsonWriter out;
  ASSERT_EQ(WriteLibraryDetailsToStream(&out.writer, u"Library", source), 1);
  // No end mark and no trailer; the library is one object.
  EXPECT_EQ(out.writer.Document["ObjectType"], orv::Dom(100));
  EXPECT_EQ(out.writer.Document.find("CheckLong1"), nullptr);
  ASSERT_TRUE(out.writer.Document["Library"].isObject());
  EXPECT_EQ(out.writer.Document["Library"]["Users"].size(), 3u);

  const std::string text = out.Text();
  Library read(kLibraryInMemoryPool, u"");
  // Goes through the text and a parser, not through the document in memory, so anything lost in
  // writing the text is noticed.
  JsonReader in(JsonReader::Parse(text), 0);
  ASSERT_EQ(ReadLibraryDetailsFromStream(&in.reader, u"Library", 0, read), 1);
  ExpectSameLibrary(source, read, ids.OrphanEntry);
  EXPECT_EQ(FindObjectMapStruct(read, ids.OrphanEntry), nullptr);
  EXPECT_TRUE(VerifyUserPassword(Live<User>(read->Users)[2], u"secret"));

  // As in the binary test, the texts compared are those of two libraries that were both read from
  // a file form.
  JsonWriter second;
  ASSERT_EQ(WriteLibraryDetailsToStream(&second.writer, u"Library", read), 1);
  Library again(kLibraryInMemoryPool, u"");
  JsonReader secondIn(JsonReader::Parse(second.Text()), 0);
  ASSERT_EQ(ReadLibraryDetailsFromStream(&secondIn.reader, u"Library", 0, again), 1);
  JsonWriter third;
  ASSERT_EQ(WriteLibraryDetailsToStream(&third.writer, u"Library", again), 1);
  EXPECT_EQ(third.Text(), second.Text());
}

TEST_F(LibraryFilingTest, SiblingsOfOneOrderKeepTheirPlaceOverSaves) {
  // Two vehicles of one group with the same ObjectOrder: their place in the
  // map's list decides, and every save keeps it.
  Library source(kLibraryInMemoryPool, u"Twins");
  ObjectMapEntry* group = library_builder::AddVehicleGroup(source);
  ObjectMapEntry* a = library_builder::AddVehicle(source, group, -3, u"A");
  ObjectMapEntry* b = library_builder::AddVehicle(source, group, -3, u"B");
  // AddVehicle has given the two different orders or the same; setting them equal leaves just the
  // place in the list to tell them apart.
  b->ObjectOrder = a->ObjectOrder;
  std::vector<uint8_t> bytes = Saved(source);
  for (int32_t round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    Library read(kLibraryInMemoryPool, u"");
    ASSERT_EQ(ReadBody(bytes, read), 1);
    // The IDs survive the filing, so the group's entry is found again by the ID it has in the
    // source.
    const auto children = library_builder::Ordered(read, FindObjectMapStruct(read, group->General.ID));
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]->General.ID, a->General.ID);
    EXPECT_EQ(children[1]->General.ID, b->General.ID);
    // The next round reads what this one saved, so a swap or a drift that needs more than one save
    // would show too.
    bytes = Saved(read);
  }
}

TEST_F(LibraryFilingTest, AnEntryAddedSinceTheMapWasBuiltIsFiledUnderItsParent) {
  // The entry joins the map's list after the tree was built: the save builds
  // the tree again before filing it.
  Library source(kLibraryInMemoryPool, u"Moved");
  ObjectMapEntry* group = library_builder::AddVehicleGroup(source);
  // Builds the tree before the new entry exists, so the entry cannot be part of it.
  ASSERT_EQ(ValidateObjectMap(source), 1);
  const Vehicle* vehicle = GetDefaultVehicle(source);
  ObjectMapEntry* entry = NewObjectMapEntry(source);
  entry->ParentOMID = group->General.ID;
  entry->ObjectStructID = kStructIdVehicle;
  entry->ObjectID = vehicle->General.ID;
  entry->ObjectOrder = 1;
  // Makes sure of the starting point: differing counters mark the tree as out of date. If they
  // were equal, the save would have no reason to build it again and the test would prove nothing.
  ASSERT_NE(source->CurrentIDCounter, source->ValidatedIDCounter);

  Library read(kLibraryInMemoryPool, u"");
  ASSERT_EQ(ReadBody(Saved(source), read), 1);
  const ObjectMapEntry* back = FindObjectMapStruct(read, entry->General.ID);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->ParentOMID, group->General.ID);
  EXPECT_EQ(back->ObjectID, vehicle->General.ID);
}

TEST_F(LibraryFilingTest, ALineShapeFilesALevelForEveryPointOnlyWhenOneHasOne) {
  struct Case {
    const char* what;
    int32_t z;
    int32_t count;
    size_t levels;
  };
  // The sign of the count tells whether levels follow: 2 is two points without them, -2 is two
  // points with them. One raised point is enough, and then the flat point files its level 0 as
  // well, which makes two levels.
  for (const Case& c : {Case{"flat", 0, 2, 0}, Case{"one point raised", 750000, -2, 2}}) {
    SCOPED_TRACE(c.what);
    Library library(kLibraryInMemoryPool, u"Lines");
    ObjectMapEntry* vehicle = library_builder::AddVehicle(library, nullptr);
    ObjectMapEntry* unit = library_builder::AddUnit(library, vehicle, true);
    ObjectMapEntry* group = library_builder::AddShapeGroup(library, unit);
    Shape* line = RecordOf<Shape>(library_builder::AddShape(library, group, -42));
    VertexList* points = NewVertexList(library, line->General.ID, 1, 2);
    PointsOf(points)[0] = {1, 2, 0};
    PointsOf(points)[1] = {3, 4, c.z};
    ChainShapeVertexLists(library, line);
    JsonWriter out;
    // Writes the library's data without the frame around it, which is why the matching header
    // reader is used below.
    ASSERT_EQ(WriteLibraryDataToStream(&out.writer, u"Library", library), 1);
    const orv::Dom& data = out.writer.Document["Library"];
    // Checked in the filed form, since the library read back would look the same whichever form
    // was chosen.
    EXPECT_EQ(data["VertexCount"], orv::Dom(c.count));
    EXPECT_EQ(data["z"].size(), c.levels);

    Library read(kLibraryInMemoryPool, u"");
    JsonReader in(out.writer.Document);
    ASSERT_EQ(ReadLibraryHeaderFromStream(&in.reader, u"Library", 0, read), 1);
    // The header reader runs alone here, so the map is validated by hand before the shape and its
    // points are looked at.
    ValidateObjectMap(read);
    const Shape* back = FindShapeStruct(read, line->General.ID);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->PointCount, 2);
    EXPECT_EQ(PointsOf(back->FirstVertexList)[1], (VertexPoint{3, 4, c.z}));
  }
}

// ---------------------------------------------------------------------------
// Older forms

// Writes library bodies as the libraries of a given version filed them,
// value by value.
class OldBody {
 public:
  // The version is written with its sign, but the layout follows the magnitude. The magnitude is
  // kept in 64 bits because that of the lowest 32-bit value does not fit into 32.
  explicit OldBody(int32_t version) : v_(version < 0 ? -int64_t{version} : version) {
    // Room from the start: g++ 12 at -O3 takes the first append to the empty
    // buffer for an overflow.
    raw.bytes.reserve(1024);
    Long(version);
  }

  // Returns the object so that values can be chained in the order in which they are filed. No
  // names are written: a value is known by its place, so one too many or too few shifts all that
  // follow.
  OldBody& Long(int32_t value) {
    raw.Long(value);
    return *this;
  }
  OldBody& Text(const std::string& text) {
    raw.Text(text);
    return *this;
  }
  // A stamp is four values from version 302 on, and nine before, where five more follow the ID.
  void Stamp(int32_t id) {
    Long(id);
    if (v_ < 302) Long(0).Long(0).Long(0).Long(0).Long(0);
    Long(1).Long(20010101).Long(0);
  }
  // The texts grow with the version: the name alone at first, three more from 305, two from 80300
  // and another two from 85102, which makes the eight that TextsOf lists.
  void FullHeader(int32_t id, const std::string& name, int32_t category = -1, int32_t type = -1) {
    Stamp(id);
    Text(name);
    if (v_ >= 305) Text("").Text("").Text("");
    Long(category).Long(-1).Long(type).Long(-1);
    if (v_ >= 80300) Text("");
    // These two stand between the two texts of 80300, which is why that version is asked twice and
    // the conditions cannot be merged.
    if (v_ >= 85102) Text("").Text("");
    if (v_ >= 80300) Text("");
  }
  // From 504 on this header has no texts, so name and description are then ignored and a record
  // that has a name files it itself. Between 305 and 503 the description is the third of four
  // texts.
  void ShortHeader(int32_t id, int32_t type = -1, const std::string& name = "", const std::string& description = "") {
    Stamp(id);
    if (v_ < 504) {
      Text(name);
      if (v_ >= 305) Text("").Text(description).Text("");
    }
    Long(-1).Long(-1).Long(type).Long(-1);
  }
  void Weight() { Long(0).Long(0).Long(0).Long(0).Long(0).Long(0); }

  // The first record of a body. It repeats the version as a magnitude, whatever sign the body
  // started with.
  OldBody& Header() {
    Long(100);
    FullHeader(1, "Old");
    Long(static_cast<int32_t>(v_));
    if (v_ < 80300) Text("");
    if (v_ >= 180133) Text("{guid}");
    Text("").Long(0).Long(1000);
    if (v_ >= 420) Long(0);
    if (v_ >= 701) Long(-2);
    return *this;
  }
  // Below 180133 neither the GUID nor the mark is filed, so isNotes has no effect there and the
  // reader has to supply both.
  OldBody& VehicleGroup(int32_t isNotes) {
    Long(101);
    FullHeader(1009, "Fleet");
    if (v_ >= 180133) Text("{group}").Long(isNotes);
    return *this;
  }
  // Both arguments depend on the version: the GUID is filed from 150051 and the flags from 80300.
  // At 80000 the flags passed in are dropped, and the reader's own default is what the test sees.
  OldBody& Vehicle(int32_t flags, const std::string& guid = "{vehicle}") {
    Long(102);
    FullHeader(1001, "Truck");
    Text("").Text("");
    if (v_ >= 150051) Text(guid);
    if (v_ >= 80300) Long(flags);
    return *this;
  }
  // The values that tests vary; all others of a unit are filed as fixed numbers. A test names just
  // the ones it changes, and must name them in the order declared here.
  struct UnitValues {
    int32_t Category = -1;
    int32_t AutoCalcSteering = 1;
    int32_t WallTurnBasis = -5;
    int32_t LockToLockFwd = 4000;
    int32_t Secondary = 1234;
    int32_t Flags = 1;
  };
  OldBody& Unit(const UnitValues& u) {
    Long(103);
    FullHeader(1002, "Tractor", u.Category);
    Weight();
    // Filed from 802 on, so for an older unit the Flags passed in go nowhere.
    if (v_ >= 802) Long(u.Flags);
    if (v_ < 755) Long(0);
    Long(0).Long(0).Long(0).Long(0).Long(0).Long(-1);
    if (v_ >= 410) Long(0);
    Long(u.AutoCalcSteering).Long(-1);
    Long(0).Long(0).Long(0).Long(0).Long(0).Long(u.WallTurnBasis);
    Long(0).Long(0);
    if (v_ < 420) Long(0).Long(0);
    Long(0).Long(0).Long(0).Long(0).Long(0).Long(0);
    if (v_ < 410) Long(0);
    Long(u.LockToLockFwd).Long(0);
    // Present from 87500. One version earlier the value is missing and the reader takes twice the
    // lock-to-lock time instead.
    if (v_ >= 87500) Long(u.Secondary);
    if (v_ >= 601) Long(0).Long(0);
    if (v_ >= 751) Text("");
    if (v_ >= 80300) Long(0).Long(0).Long(0).Long(0).Long(0);
    if (v_ >= 89503) Long(0).Long(0);
    return *this;
  }
  // Carries no ID of its unit: it belongs to the unit read last before it, so its place in the
  // body decides whose it is.
  OldBody& Attribute() {
    Long(120);
    if (v_ >= 88001) Long(0);
    Long(3).Long(0).Text("Mirror").Text("").Text("").Long(0).Long(0).Long(0).Long(0);
    if (v_ >= 88000) Long(0);
    Text("").Long(0).Long(0).Long(0).Long(0).Long(0).Long(0).Long(0);
    return *this;
  }
  // calculated: the obsolete flag of older data that the tyre sizes were
  // worked out.
  OldBody& Axle(int32_t total, const std::vector<int32_t>& spacings, int32_t calculated = 0, int32_t flags = 0) {
    Long(104);
    ShortHeader(1003);
    Weight();
    Long(2000000);
    // Before 501 neither the count nor the spacings are filed. From then on the caller has to pass
    // one spacing fewer than total, because the reader goes by the count.
    if (v_ >= 501) {
      Long(total);
      for (int32_t s : spacings) Long(s);
    }
    Long(2).Long(-41);
    // Below 420 a flag stands before the diameter and again before the width. Both get the same
    // value here.
    if (v_ < 420) Long(calculated);
    Long(900000);
    if (v_ < 420) Long(calculated);
    Long(300000).Long(flags);
    if (v_ >= 755) Long(0);
    if (v_ >= 420) Long(0);
    if (v_ >= 802) Long(0);
    if (v_ >= 80400) Long(1).Long(0).Long(0);
    return *this;
  }
  OldBody& AxleGroup(int32_t position, int32_t drawbar, int32_t pivot, int32_t maxSteering = 0,
                     int32_t evenlySpaced = 1, int32_t spacing = 0) {
    Long(105);
    ShortHeader(1004);
    Weight();
    if (v_ >= 410) Long(0);
    Long(maxSteering).Long(0).Long(0);
    Long(1).Long(position).Long(1).Long(evenlySpaced).Long(spacing);
    Long(drawbar).Long(0).Long(pivot);
    if (v_ >= 601) Long(0);
    // The last value changed its meaning at 87500: from 701 up to there it is an older setting,
    // filed as 1, which the reader turns into the new flags. Below 701 nothing is filed.
    if (v_ >= 87500)
      Long(0);
    else if (v_ >= 701)
      Long(1);
    return *this;
  }
  OldBody& Coupling() {
    Long(106);
    ShortHeader(1010);
    Weight();
    Long(1).Long(0).Long(0).Long(0).Long(-1).Long(0);
    if (v_ >= 601) Long(0);
    if (v_ >= 80300) Long(0);
    return *this;
  }
  // A shape of a type whose dimensions the caller files, then its
  // attributes ID 77 and, from 755, Flags 0.
  OldBody& Shape(int32_t type, const std::function<void(OldBody&)>& dimensions, const std::string& description = "") {
    Long(107);
    ShortHeader(1011, type, "Part", description);
    Weight();
    // The number and kind of the dimensions depend on the shape type and the version, so the test
    // writes them. The 77 that follows is a marker: it arrives as AttributesID only if the reader
    // took exactly as many values as were written.
    dimensions(*this);
    Long(77);
    if (v_ >= 755) Long(0);
    return *this;
  }
  // The text shape in its form from 504 on, with a text, a height and two dimensions in fixed
  // places; the older form is written through Shape.
  OldBody& TextShape(int32_t textHeight, int32_t dim1) {
    Long(107);
    ShortHeader(1005, -54);
    Weight();
    Text("Label").Long(textHeight).Long(0).Long(dim1).Long(0);
    Long(0);
    if (v_ >= 755) Long(0);
    return *this;
  }
  OldBody& ShapeGroup(const std::string& name) {
    Long(108);
    ShortHeader(1006, -2, name);
    Weight();
    // Below 504 the name was already filed by the short header, which leaves it out from 504 on,
    // so it is filed exactly once in any version.
    if (v_ >= 504) Text(name);
    if (v_ >= 80400) Text("").Long(0);
    return *this;
  }
  OldBody& MapEntry(int32_t direction, int32_t distanceX, int16_t structId) {
    Long(115);
    // Before 302 an entry has five values where later ones have a stamp, and not the nine that the
    // stamp of other records has at that age.
    if (v_ >= 302)
      Stamp(1007);
    else
      Long(1007).Long(0).Long(1).Long(20010101).Long(0);
    Long(direction).Long(distanceX).Long(0).Long(0);
    Long(0).Long(0).Long(1007).Long(0);
    Long(0).Long(0).Long(0).Long(0);
    Long(0).Long(0).Long(1).Long(1002).Long(-1).Long(structId);
    return *this;
  }
  // One record for each point, carrying its shape's ID and its number within the shape.
  OldBody& Vertex(int32_t shapeID, int32_t number, int32_t x, int32_t y, int32_t z) {
    Long(116).Long(shapeID).Long(number).Long(x).Long(y).Long(z);
    return *this;
  }
  OldBody& Category(const std::string& text) {
    Long(112);
    Stamp(1008);
    Long(103).Text(text);
    return *this;
  }
  // A reference record: a type (110), classification (111), category (112)
  // or feature (113).
  OldBody& Reference(int32_t kind, int32_t id, const std::string& text) {
    Long(kind);
    Stamp(id);
    Long(kStructIdUnit).Text(text);
    return *this;
  }
  // Differs from Reference in the related kind, which is 0 here and not that of a unit.
  OldBody& Type(int32_t id, const std::string& text) {
    Long(110);
    Stamp(id);
    Long(0).Text(text);
    return *this;
  }
  // Files an empty password and level 3, in the full header form.
  OldBody& User(int32_t id, const std::string& name) {
    Long(114);
    FullHeader(id, name);
    Text("").Long(3);
    return *this;
  }
  // 0 in place of a kind ends the records. From 420 four check values follow, the last of which a
  // test can change to make a body that seems cut off or damaged.
  std::vector<uint8_t> End(int32_t lastCheck = 67890) {
    Long(0);
    if (v_ >= 420) Long(98765).Long(43210).Long(12345).Long(lastCheck);
    return raw.bytes;
  }

  // Open to the tests, because some of them append 16-bit values that no method here writes.
  RawBytes raw;

 private:
  // The magnitude of the version, which decides the layout of every record.
  int64_t v_;
};

// Null when the kind has no live record. The rows below use the result without a check, so a
// record that was not read ends the run there.
template <typename R>
R* First(const LinkedList& list) {
  const std::vector<R*> live = Live<R>(list);
  return live.empty() ? nullptr : live.front();
}

TEST_F(LibraryFilingTest, OlderFormsReadWithTheirDefaultsAndRepairs) {
  using Check = std::function<void(LibraryFileDetails*)>;
  struct Row {
    const char* what;
    int32_t version;
    std::function<void(OldBody&)> records;
    Check check;
  };
  // Taken from the engine's own table, so the test does not depend on a certain ID.
  const int32_t builtInType = BuiltInTypeRows().Rows[0].ID;
  // Each row files one or a few records as of its version and checks what the reader makes of
  // them. Many rows stand in pairs on the two sides of a threshold, such as 87499 and 87500, so
  // that moving the threshold by one is noticed.
  const Row rows[] = {
      {"a vehicle of 80000 has Flags 8", 80000, [](OldBody& b) { b.Vehicle(0); },
       [](LibraryFileDetails* l) { EXPECT_EQ(First<Vehicle>(l->Vehicles)->Flags, 8); }},
      {"a vehicle of 88001 with 0x40 loses 0x20", 88001, [](OldBody& b) { b.Vehicle(0x60); },
       [](LibraryFileDetails* l) { EXPECT_EQ(First<Vehicle>(l->Vehicles)->Flags, 0x40); }},
      {"a vehicle of 88002 keeps its flags", 88002, [](OldBody& b) { b.Vehicle(0x60); },
       [](LibraryFileDetails* l) { EXPECT_EQ(First<Vehicle>(l->Vehicles)->Flags, 0x60); }},
      {"a unit of 400 without calculated steering gets it", 400,
       [](OldBody& b) { b.Unit({.AutoCalcSteering = 0, .WallTurnBasis = 7}); },
       [](LibraryFileDetails* l) {
         // The filed 0 is replaced by 1 along with a type of -3, and the filed turn basis 7 by -5.
         // The next row shows that -3 is a basis that is kept. The flags were not filed at this
         // version: the unit starts with 1 and gains 0x08.
         const Unit* u = First<Unit>(l->Units);
         EXPECT_EQ(u->AutoCalcSteering, 1);
         EXPECT_EQ(u->AutoCalcType, -3);
         EXPECT_EQ(u->WallTurnBasis, -5);
         EXPECT_EQ(u->Flags, 1 | 0x08);
       }},
      {"a unit's wall turn basis -3 stays", kCurrentDataVersion, [](OldBody& b) { b.Unit({.WallTurnBasis = -3}); },
       [](LibraryFileDetails* l) { EXPECT_EQ(First<Unit>(l->Units)->WallTurnBasis, -3); }},
      {"a unit of 87499 takes twice its lock-to-lock time", 87499, [](OldBody& b) { b.Unit({.LockToLockFwd = 4000}); },
       [](LibraryFileDetails* l) { EXPECT_EQ(First<Unit>(l->Units)->SecondarySteeringLtoLTime, 8000); }},
      {"a unit of 87500 reads its own", 87500, [](OldBody& b) { b.Unit({.Secondary = 1234}); },
       [](LibraryFileDetails* l) { EXPECT_EQ(First<Unit>(l->Units)->SecondarySteeringLtoLTime, 1234); }},
      {"a unit of category -17 reads -9", kCurrentDataVersion, [](OldBody& b) { b.Unit({.Category = -17}); },
       [](LibraryFileDetails* l) { EXPECT_EQ(First<Unit>(l->Units)->General.CategoryID, -9); }},
      {"an axle of 500 has two sub-axles", 500, [](OldBody& b) { b.Axle(0, {}); },
       [](LibraryFileDetails* l) {
         // Nothing was filed about sub-axles, so all of this is filled in by the reader, with a
         // spacing of 0. The diameter is kept because its "calculated" mark is 0.
         const Axle* a = First<Axle>(l->Axles);
         EXPECT_EQ(a->TotalSubaxles, 2);
         EXPECT_EQ(a->SubaxleSpacing[1], 0);
         EXPECT_EQ(a->TyreDiameter, 900000);
         EXPECT_EQ(a->Flags, 0x18);
         EXPECT_EQ(a->TotalBogieAxles, 1);
       }},
      {"an axle of 501 with three sub-axles reads two spacings", 501,
       [](OldBody& b) { b.Axle(3, {1200000, 1300000}); },
       [](LibraryFileDetails* l) {
         // Three sub-axles file two spacings, which land at indexes 1 and 2. The width stands far
         // behind them, so it shows that the reader took the right number.
         const Axle* a = First<Axle>(l->Axles);
         EXPECT_EQ(a->TotalSubaxles, 3);
         EXPECT_EQ(a->SubaxleSpacing[1], 1200000);
         EXPECT_EQ(a->SubaxleSpacing[2], 1300000);
         EXPECT_EQ(a->TyreWidth, 300000);
       }},
      {"a front axle group of 600 moves its pivot", 600, [](OldBody& b) { b.AxleGroup(-1, 5000000, 1000000); },
       [](LibraryFileDetails* l) {
         // The drawbar loses the pivot's offset, 5000000 - 1000000 = 4000000, and at position -1
         // the offset also changes its sign.
         const AxleGroup* g = First<AxleGroup>(l->AxleGroups);
         EXPECT_EQ(g->DrawbarLength, 4000000);
         EXPECT_EQ(g->PivotOffset, -1000000);
         EXPECT_EQ(g->SecondarySteeringFlags, 0);
       }},
      {"a rear axle group of 600 keeps its pivot", 600, [](OldBody& b) { b.AxleGroup(-2, 5000000, 1000000); },
       [](LibraryFileDetails* l) {
         // At position -2 the drawbar is shortened in the same way, but the pivot keeps its sign.
         const AxleGroup* g = First<AxleGroup>(l->AxleGroups);
         EXPECT_EQ(g->DrawbarLength, 4000000);
         EXPECT_EQ(g->PivotOffset, 1000000);
       }},
      {"an axle group of 701 takes its secondary steering from the old value", 701,
       [](OldBody& b) { b.AxleGroup(-1, 0, 0); },
       [](LibraryFileDetails* l) { EXPECT_EQ(First<AxleGroup>(l->AxleGroups)->SecondarySteeringFlags, 4); }},
      {"a text shape of 80300 without a height takes Dim1", 80300, [](OldBody& b) { b.TextShape(0, 2500); },
       [](LibraryFileDetails* l) {
         // The height was filed as 0, so the 2500 filed as the first dimension becomes the height
         // and the dimension is cleared.
         const Shape* s = First<Shape>(l->Shapes);
         EXPECT_EQ(s->TextHeight, 2500);
         EXPECT_EQ(s->Dim1, 0);
         EXPECT_EQ(sCharString(s->Text), u"Label");
       }},
      {"a shape group of 80000 numbered in its name", 80000, [](OldBody& b) { b.ShapeGroup("Body 3"); },
       [](LibraryFileDetails* l) {
         // The number at the end of the name gives the order, and the name itself stays whole.
         const ShapeGroup* g = First<ShapeGroup>(l->ShapeGroups);
         EXPECT_EQ(g->ZOrder, 3);
         EXPECT_EQ(sCharString(g->Name), u"Body 3");
       }},
      {"a shape group of 80000 without a number", 80000, [](OldBody& b) { b.ShapeGroup("Idle thrust"); },
       [](LibraryFileDetails* l) {
         // Without a number the order is 0, and the name's first word is taken as the group.
         const ShapeGroup* g = First<ShapeGroup>(l->ShapeGroups);
         EXPECT_EQ(g->ZOrder, 0);
         EXPECT_EQ(sCharString(g->Group), u"Idle");
       }},
      {"a shape group of 304 keeps its name from the header", 304, [](OldBody& b) { b.ShapeGroup("Chassis"); },
       [](LibraryFileDetails* l) {
         // At 304 the name is filed in the short header, not in a field of its own, and has to be
         // moved to the group's Name.
         const ShapeGroup* g = First<ShapeGroup>(l->ShapeGroups);
         EXPECT_EQ(sCharString(g->Name), u"Chassis");
         EXPECT_EQ(g->General.TypeID, -2);
       }},
      {"a map entry of 500 pointing backwards", 500, [](OldBody& b) { b.MapEntry(-1, 1000, kStructIdAxle); },
       [](LibraryFileDetails* l) { EXPECT_EQ(static_cast<ObjectMapEntry*>(l->ObjectMap.Head)->DistanceX, -1000); }},
      {"a unit entry of 400 turned round", 400, [](OldBody& b) { b.MapEntry(-2, 1000, kStructIdUnit); },
       [](LibraryFileDetails* l) {
         // A direction of -2 on a unit becomes a turn of 180000 with the limit mark set, and the
         // distance stays positive. The row before, an axle with direction -1, has its distance
         // negated and so reads -1000.
         const auto* e = static_cast<ObjectMapEntry*>(l->ObjectMap.Head);
         EXPECT_EQ(e->Horizontal, 180000);
         EXPECT_EQ(e->AngleLimited, 1);
         EXPECT_EQ(e->DistanceX, 1000);
       }},
      {"vertex records of 87499 join the vertex list", 87499, [](OldBody& b) { b.Vertex(1100, 2, 10, 20, 30); },
       [](LibraryFileDetails* l) {
         // An old body files points as single records, and the reader gathers them into vertex
         // lists. The point filed as number 2 starts a list with that number, since no point comes
         // before it.
         const auto* list = static_cast<VertexList*>(l->Vertices.Head);
         ASSERT_NE(list, nullptr);
         EXPECT_EQ(list->ShapeID, 1100);
         EXPECT_EQ(list->Number, 2);
         EXPECT_EQ(PointsOf(list)[0], (VertexPoint{10, 20, 30}));
       }},
      {"the former maker's name becomes the maker's", kCurrentDataVersion,
       [](OldBody& b) { b.Category("CORVALD").User(7, "corvald"); },
       [](LibraryFileDetails* l) {
         // The name is known in either letter case. A category takes the full new name, and a user
         // the short one that the default maker also has.
         EXPECT_EQ(std::u16string(Live<ObjectCategory>(l->Categories).back()->Text), u"Brindel");
         EXPECT_EQ(sCharString(Live<User>(l->Users).back()->General.Name), u"BRDL");
       }},
      {"a type repeating a built-in ID is dropped", kCurrentDataVersion,
       [builtInType](OldBody& b) { b.Type(builtInType, "Imposter"); },
       [builtInType](LibraryFileDetails* l) {
         // Built-in types of several kinds may share the ID; each stays.
         int32_t builtIn = 0;
         // The same ID may stand in the built-in table more than once, so the expected number is
         // counted from the table and not taken as one.
         const ReferenceRows rows = BuiltInTypeRows();
         for (int32_t i = 0; i < rows.Count; ++i) builtIn += rows.Rows[i].ID == builtInType ? 1 : 0;
         int32_t held = 0;
         for (ObjectType* type : Live<ObjectType>(l->Types))
           if (type->General.ID == builtInType) {
             ++held;
             // Checked by name as well, because the count alone would also be right if the filed
             // type had replaced a built-in one.
             EXPECT_NE(sCharString(type->Name), u"Imposter");
           }
         EXPECT_EQ(held, builtIn);
       }},
      {"an attribute before any unit is dropped", kCurrentDataVersion,
       [](OldBody& b) { b.Attribute().Unit({}).Attribute(); },
       [](LibraryFileDetails* l) { EXPECT_EQ(CountLListElements(&First<Unit>(l->Units)->Attributes), 1); }},
      {"from 420 the filed users replace the defaults", 420, [](OldBody& b) { b.User(7, "Fleet"); },
       [](LibraryFileDetails* l) {
         // One user and not three: the two defaults of the pool are gone.
         const auto users = Live<User>(l->Users);
         ASSERT_EQ(users.size(), 1u);
         EXPECT_EQ(sCharString(users[0]->General.Name), u"Fleet");
       }},
      {"at 400 the filed users follow the defaults", 400, [](OldBody& b) { b.User(7, "Fleet"); },
       [](LibraryFileDetails* l) {
         // Below 420 the defaults stay in front, so the filed user is the third.
         const auto users = Live<User>(l->Users);
         ASSERT_EQ(users.size(), 3u);
         EXPECT_EQ(sCharString(users[0]->General.Name), u"BRDL");
         EXPECT_EQ(sCharString(users[2]->General.Name), u"Fleet");
       }},
      {"a vehicle group of 180132 is no notes group and gets a GUID", 180132, [](OldBody& b) { b.VehicleGroup(0); },
       [](LibraryFileDetails* l) {
         const VehicleGroup* g = First<VehicleGroup>(l->VehicleGroups);
         EXPECT_EQ(g->IsNotes, 0);
         EXPECT_EQ(sCharLen(g->GUID), 36);
       }},
      {"a vehicle group's notes mark reads as 1", 180133, [](OldBody& b) { b.VehicleGroup(5); },
       [](LibraryFileDetails* l) {
         // Any value other than 0 counts as set; the filed 5 is stored as 1. The GUID filed beside
         // it is kept.
         const VehicleGroup* g = First<VehicleGroup>(l->VehicleGroups);
         EXPECT_EQ(g->IsNotes, 1);
         EXPECT_EQ(sCharString(g->GUID), u"{group}");
       }},
      {"a vehicle of 150051 with an empty GUID gets one", 150051, [](OldBody& b) { b.Vehicle(0, ""); },
       [](LibraryFileDetails* l) { EXPECT_EQ(sCharLen(First<Vehicle>(l->Vehicles)->GUID), 36); }},
      {"a unit of 88001 with 0x40 loses 0x20; category 0 reads -1", 88001,
       [](OldBody& b) { b.Unit({.Category = 0, .Flags = 0x60}); },
       [](LibraryFileDetails* l) {
         // 0x60 is 0x40 and 0x20 together, and of the two 0x20 is dropped, just as for a vehicle
         // of the same version.
         const Unit* u = First<Unit>(l->Units);
         EXPECT_EQ(u->Flags, 0x40);
         EXPECT_EQ(u->General.CategoryID, -1);
       }},
      {"a unit of 80299 also gains 0x08; category -8 reads -9", 80299,
       [](OldBody& b) { b.Unit({.Category = -8, .Flags = 0x60}); },
       [](LibraryFileDetails* l) {
         // Two repairs on the same value: 0x60 loses 0x20 and becomes 0x40, then gains 0x08 and
         // becomes 0x48.
         const Unit* u = First<Unit>(l->Units);
         EXPECT_EQ(u->Flags, 0x48);
         EXPECT_EQ(u->General.CategoryID, -9);
       }},
      {"an axle of 419 with calculated tyres has none; its flags become 1 and gain 0x18", 419,
       [](OldBody& b) { b.Axle(0, {}, 1, 5); },
       [](LibraryFileDetails* l) {
         // Sizes marked as calculated are not kept, although 900000 and 300000 were filed. The
         // filed flags 5 are reduced to 1 and then gain 0x18, which gives 0x19. The next row, at
         // 751, keeps the 5 and ends at 0x1D.
         const Axle* a = First<Axle>(l->Axles);
         EXPECT_EQ(a->TyreDiameter, 0);
         EXPECT_EQ(a->TyreWidth, 0);
         EXPECT_EQ(a->Flags, 0x19);
       }},
      {"an axle of 751 keeps its flags and gains 0x18", 751, [](OldBody& b) { b.Axle(2, {0}, 0, 5); },
       [](LibraryFileDetails* l) { EXPECT_EQ(First<Axle>(l->Axles)->Flags, 0x1D); }},
      {"an axle group of 409 is limited when it steers; below 420 it has no category", 409,
       [](OldBody& b) { b.AxleGroup(-1, 0, 0, 30000, 0, 1500000); },
       [](LibraryFileDetails* l) {
         // A steering angle of 30000 was filed, which sets the limit mark. The spacing of 1500000
         // is not kept either: it reads as 0 for this group filed as not evenly spaced.
         const AxleGroup* g = First<AxleGroup>(l->AxleGroups);
         EXPECT_EQ(g->AngleLimited, 1);
         EXPECT_EQ(g->General.CategoryID, -2);
         EXPECT_EQ(g->General.ClassificationID, -2);
         EXPECT_EQ(g->Spacing, 0);
       }},
      {"a coupling of 600 stands as high as the unit before", 600, [](OldBody& b) { b.Coupling(); },
       [](LibraryFileDetails* l) { EXPECT_EQ(First<Coupling>(l->Couplings)->HeightAsPrecedingUnit, 1); }},
      {"a shape of 304 files a length, a width and a load", 304,
       [](OldBody& b) { b.Shape(-41, [](OldBody& d) { d.Long(11).Long(22).Long(33); }); },
       [](LibraryFileDetails* l) {
         // Three values are filed but the third is a load, so it must be read and dropped: Dim3
         // stays 0, and the 77 still lands in its place.
         const Shape* s = First<Shape>(l->Shapes);
         EXPECT_EQ(s->Dim1, 11);
         EXPECT_EQ(s->Dim2, 22);
         EXPECT_EQ(s->Dim3, 0);
         EXPECT_EQ(s->AttributesID, 77);
       }},
      {"a circle of 80299 has three dimensions", 80299,
       [](OldBody& b) { b.Shape(-43, [](OldBody& d) { d.Long(11).Long(22).Long(33); }); },
       [](LibraryFileDetails* l) {
         // The same three values as for the shape of 304, but here the third is a real dimension
         // and is kept.
         const Shape* s = First<Shape>(l->Shapes);
         EXPECT_EQ(s->Dim3, 33);
         EXPECT_EQ(s->AttributesID, 77);
       }},
      {"a rectangle of 504 has a text after its two dimensions", 504,
       [](OldBody& b) { b.Shape(-41, [](OldBody& d) { d.Long(11).Long(22).Text("Cab"); }); },
       [](LibraryFileDetails* l) {
         const Shape* s = First<Shape>(l->Shapes);
         EXPECT_EQ(s->Dim2, 22);
         EXPECT_EQ(sCharString(s->Text), u"Cab");
         EXPECT_EQ(s->AttributesID, 77);
       }},
      {"a text shape of 503 takes its header's description", 503,
       [](OldBody& b) { b.Shape(-54, [](OldBody& d) { d.Long(2500).Long(0); }, "Exit"); },
       [](LibraryFileDetails* l) {
         // At this version the text travels in the short header's description, and the two filed
         // values are the height and a dimension.
         const Shape* s = First<Shape>(l->Shapes);
         EXPECT_EQ(sCharString(s->Text), u"Exit");
         EXPECT_EQ(s->TextHeight, 2500);
         EXPECT_EQ(s->Dim1, 0);
       }},
      {"a jet blast contour of 754 has eight dimensions and no text size", 754,
       [](OldBody& b) {
         // A text, then the values 100 to 800. The eighth is expected as Dim8, and Dim9 stays 0
         // because this version does not file it.
         b.Shape(-60, [](OldBody& d) {
           d.Text("Idle");
           for (int32_t i = 1; i <= 8; ++i) d.Long(i * 100);
         });
       },
       [](LibraryFileDetails* l) {
         const Shape* s = First<Shape>(l->Shapes);
         EXPECT_EQ(s->Dim8, 800);
         EXPECT_EQ(s->Dim9, 0);
         EXPECT_EQ(s->AttributesID, 77);
       }},
      {"a wing mirror of 80399 has no dimensions", 80399, [](OldBody& b) { b.Shape(-61, [](OldBody&) {}); },
       [](LibraryFileDetails* l) { EXPECT_EQ(First<Shape>(l->Shapes)->AttributesID, 77); }},
      {"a map entry of 751 is followed by values that are passed over", 751,
       [](OldBody& b) {
         // The tail after the entry is a run of items, each opened by a 1 and a number for its
         // kind: kind 1 carries a text, kind 2 a 32-bit value. A 0 ends the run. The group filed
         // behind it is found only if the reader passes over the run exactly.
         b.MapEntry(1, 1000, kStructIdAxle);
         b.raw.Short(1).Short(1);
         b.Text("kept nowhere");
         b.raw.Short(1).Short(2);
         b.Long(9);
         b.raw.Short(0);
         b.VehicleGroup(0);
       },
       [](LibraryFileDetails* l) { EXPECT_NE(First<VehicleGroup>(l->VehicleGroups), nullptr); }},
      {"a feature leaves the ID counter; a classification raises it", kCurrentDataVersion,
       [](OldBody& b) { b.Reference(113, 5000, "Hitch").Reference(111, 4000, "Heavy"); },
       [](LibraryFileDetails* l) { EXPECT_EQ(l->CurrentIDCounter, 4000); }},
      {"a type raises the ID counter", kCurrentDataVersion, [](OldBody& b) { b.Reference(110, 6000, "Dolly"); },
       [](LibraryFileDetails* l) { EXPECT_EQ(l->CurrentIDCounter, 6000); }},
      {"a category text longer than its field keeps its first 249 characters", kCurrentDataVersion,
       [](OldBody& b) { b.Category(std::string(300, 'q')); },
       [](LibraryFileDetails* l) {
         EXPECT_EQ(std::u16string(Live<ObjectCategory>(l->Categories).back()->Text), std::u16string(249, u'q'));
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    OldBody body(row.version);
    body.Header();
    row.records(body);
    const std::vector<uint8_t> bytes = body.End();
    Library library(kLibraryInMemoryPool, u"");
    ByteReader in(bytes, 0, 333);
    ASSERT_EQ(ReadLibraryDetailsFromStream(&in.reader, u"Library", 0, library), 1);
    // All bytes must be used up, including the trailer from 420 on. This catches a reader that
    // takes too few values for a version, even when the record it built looks right.
    EXPECT_EQ(in.Unread(), 0u);
    row.check(library);
  }
}

TEST_F(LibraryFilingTest, CountsBeyondTheRecordAreBoundedOrRefused) {
  // An axle of 23 sub-axles keeps 20 spacings and holds 21; the rest is read
  // past, so the record after it reads whole.
  std::vector<int32_t> spacings;
  // Makes 22 spacings, 1000 to 22000, one fewer than the 23 sub-axles.
  for (int32_t i = 1; i < 23; ++i) spacings.push_back(i * 1000);
  OldBody many(kCurrentDataVersion);
  many.Header().Axle(23, spacings).Vehicle(0x40);
  Library library(kLibraryInMemoryPool, u"");
  ByteReader in(many.End(), 0);
  ASSERT_EQ(ReadLibraryDetailsFromStream(&in.reader, u"Library", 0, library), 1);
  const Axle* axle = First<Axle>(library->Axles);
  // 20 spacings lie between 21 sub-axles, so the count is lowered to match what is held, and the
  // last spacing kept is 20000.
  EXPECT_EQ(axle->TotalSubaxles, 21);
  EXPECT_EQ(axle->SubaxleSpacing[20], 20000);
  // The vehicle comes after the two spacings that were not kept. Had they been left unread, its
  // record would start in the wrong place.
  EXPECT_EQ(First<Vehicle>(library->Vehicles)->Flags, 0x40);

  struct Case {
    const char* what;
    std::function<void(OldBody&)> records;
  };
  // Counts are refused before they are used to size or fill anything in the shape; a negative
  // point count stands for points with levels, so its magnitude is bounded as well. The records
  // break off after the bad value, as nothing behind it should matter.
  const Case refused[] = {
      {"a negative sub-axle count", [](OldBody& b) { b.Axle(-1, {}); }},
      {"a line of more points than a shape holds",
       [](OldBody& b) {
         b.Long(107);
         b.ShortHeader(1009, -42);
         b.Weight();
         b.Long(32769);
       }},
      {"a line of more raised points than a shape holds",
       [](OldBody& b) {
         b.Long(107);
         b.ShortHeader(1009, -42);
         b.Weight();
         b.Long(-32769);
       }},
      {"a record kind the library does not know", [](OldBody& b) { b.Long(130); }},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    OldBody body(kCurrentDataVersion);
    body.Header();
    c.records(body);
    Library bad(kLibraryInMemoryPool, u"");
    ByteReader badIn(body.End(), 0);
    EXPECT_EQ(ReadLibraryDetailsFromStream(&badIn.reader, u"Library", 0, bad), -1);
  }
}

// ---------------------------------------------------------------------------
// The frame

class LibraryBodyTest : public LibraryFilingTest {
 protected:
  void SetUp() override {
    LibraryFilingTest::SetUp();
    log_ = folder_.path() / "log.csv";
    // Sends the event log to a file in the test's own folder, so that the lines counted are those
    // of this test.
    CopyText(Settings->EventLogPath, 512, U16(log_.string()));
    Settings->EventLogEnabled = 1;
  }
  // The lines of the event log that name the library filing's source.
  std::vector<std::string> FilingLog() const {
    // Reads the log from its start on each call, so the result grows during a test. A test that
    // wants the new lines has to remember the earlier size.
    std::ifstream in(log_, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
      if (line.find("DB_FileReadPaths") != std::string::npos) lines.push_back(line);
    return lines;
  }
  testing_support::TempDir folder_;
  fs::path log_;
};

TEST_F(LibraryBodyTest, TheDataVersionAndTheTrailerDecideTheRead) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int32_t status;
    const char16_t* printed;  // a part of what the command line shows
    bool vehicleRead;
  };
  auto withVersion = [](int32_t version) { return OldBody(version).Header().Vehicle(0x40).End(); };
  std::vector<uint8_t> negative = withVersion(kCurrentDataVersion);
  // Only the first four bytes change, so the body keeps the current layout while its leading
  // version is negative.
  const std::vector<uint8_t> minus = RawBytes().Long(-kCurrentDataVersion).bytes;
  std::copy(minus.begin(), minus.end(), negative.begin());
  // The version 0 row has a value behind the 0, which is not read as a record. 299 and 300 are the
  // two sides of the oldest readable layout, and 419 and 420 those of the trailer. The unread rows
  // must leave no vehicle behind.
  const Case cases[] = {
      {"version 0 is an empty body", RawBytes().Long(0).Long(77).bytes, 1, u"", false},
      {"newer data", withVersion(190011), -16, u"update to Pathora 2019 to use this library", false},
      {"a beta layout", withVersion(250), -1, u"produced in a beta release", false},
      {"a beta build's data reads like its magnitude", negative, 1, u"", true},
      {"the oldest layout read", withVersion(300), 1, u"", true},
      {"one older is a beta layout", withVersion(299), -1, u"produced in a beta release", false},
      {"400 has no trailer", withVersion(400), 1, u"", true},
      {"419 has none either", withVersion(419), 1, u"", true},
      {"420 ends with its trailer", withVersion(420), 1, u"", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Library library(kLibraryInMemoryPool, u"");
    CommandLineCapture().clear();
    ByteReader in(c.bytes, 0);
    EXPECT_EQ(ReadLibraryDetailsFromStream(&in.reader, u"Library", 0, library), c.status);
    // An empty text is found in any output, so the rows with an empty text ask nothing about what
    // is printed.
    EXPECT_NE(CommandLineCapture().find(c.printed), std::u16string::npos);
    EXPECT_EQ(First<Vehicle>(library->Vehicles) != nullptr, c.vehicleRead);
  }
  // One line for each of the three rows with a status other than 1: versions 190011, 250 and 299.
  EXPECT_EQ(FilingLog().size(), 3u);  // the refused versions are corrupt data

  // A wrong last check value: truncated and corrupt.
  const size_t before = FilingLog().size();
  Library library(kLibraryInMemoryPool, u"");
  // The last check value is one above the right 67890, and everything else is in order. One wrong
  // value is enough to fail the read, and it is logged as two lines.
  ByteReader in(OldBody(420).Header().End(67891), 0);
  EXPECT_EQ(ReadLibraryDetailsFromStream(&in.reader, u"Library", 0, library), -1);
  const std::vector<std::string> lines = FilingLog();
  ASSERT_EQ(lines.size(), before + 2);
  EXPECT_NE(lines[before].find("Data is truncated"), std::string::npos);
  EXPECT_NE(lines[before + 1].find("Data is corrupt"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Library files

class LibraryFileTest : public LibraryFilingTest {
 protected:
  std::u16string PathOf(const std::string& name) const { return U16((folder_.path() / name).string()); }
  static bool Listed(const LibraryFileDetails* library) {
    for (void* item = Settings->LibraryDatabases.Head; item; item = HeaderOf(item)->Next)
      if (item == library) return true;
    return false;
  }
  testing_support::TempDir folder_;
};

TEST_F(LibraryFileTest, ASavedLibraryOpensWithItsVehiclesAndSavesInPlace) {
  LibraryFileDetails* made = nullptr;
  ASSERT_EQ(CreateLibraryDatabaseInMemory(nullptr, kLibraryInMemoryPool, u"Depot", &made), 1);
  library_builder::AddArticulatedVehicle(made, nullptr, u"Artic");
  ASSERT_EQ(CreateLibraryDatabaseFile(nullptr, made, PathOf("depot.ktl").c_str()), 1);
  // Closed before the file is opened, so that all checks below rest on what the file holds.
  CloseLibraryDatabase(nullptr, &made);

  CommandLineCapture().clear();
  LibraryFileDetails* library = nullptr;
  ASSERT_EQ(OpenLibraryDatabase(nullptr, 0, 0, kAccessFull, PathOf("depot.ktl").c_str(), &library), 1);
  EXPECT_EQ(std::u16string(library->FilePath), PathOf("depot.ktl"));
  EXPECT_EQ(library->DBType, kLibraryFile);
  EXPECT_EQ(library->Modified, 0);
  EXPECT_EQ(library->Untitled, 0);
  EXPECT_NE(CommandLineCapture().find(u"Library Depot opened"), std::u16string::npos);
  // The vehicle was added without a group, so it is a direct child of the library itself.
  ASSERT_EQ(library_builder::Ordered(library, library).size(), 1u);

  // A second vehicle saved in place is there when the file is opened again.
  library_builder::AddVehicle(library, nullptr, -3, u"Van");
  ASSERT_EQ(UpdateLibraryDatabase(nullptr, library), 1);
  // The same path cannot be opened twice, so the library has to be closed before the file is read
  // again.
  CloseLibraryDatabase(nullptr, &library);
  ASSERT_EQ(OpenLibraryDatabase(nullptr, 1, 0, kAccessFull, PathOf("depot.ktl").c_str(), &library), 1);
  EXPECT_EQ(library_builder::Ordered(library, library).size(), 2u);
  CloseLibraryDatabase(nullptr, &library);
}

TEST_F(LibraryFileTest, APasswordOfTheUnnamedUserClosesTheLibraryUntilGiven) {
  LibraryFileDetails* made = nullptr;
  ASSERT_EQ(CreateLibraryDatabaseInMemory(nullptr, kLibraryInMemoryPool, u"Locked", &made), 1);
  // Picks the unnamed default user by the empty name, since it is this user's password that
  // decides at sign-on. The password is set unhashed, like the fixture's, and is hashed by the
  // save.
  for (User* user : Live<User>(made->Users))
    if (sCharString(user->General.Name).empty()) {
      Text(&user->Password, u"open sesame");
      ScrambleUserPassword(user->Password);
    }
  ASSERT_EQ(CreateLibraryDatabaseFile(nullptr, made, PathOf("locked.ktl").c_str()), 1);
  CloseLibraryDatabase(nullptr, &made);
  LibraryFileDetails* library = nullptr;
  // The open succeeds although the password is missing; the library is there, but with no access.
  ASSERT_EQ(OpenLibraryDatabase(nullptr, 1, 0, kAccessFull, PathOf("locked.ktl").c_str(), &library), 1);
  EXPECT_EQ(library->AccessMode, kAccessNone);
  // Shows that the password hashed by the save and read from the file still matches the plain
  // text.
  EXPECT_EQ(GiveLibraryPassword(library, u"open sesame", kAccessFull), 1);
  EXPECT_EQ(library->AccessMode, kAccessFull);
  CloseLibraryDatabase(nullptr, &library);
}

TEST_F(LibraryFileTest, NewerDataLeavesNothingOpen) {
  Library made(kLibraryInMemoryPool, u"Future");
  std::vector<uint8_t> body = Saved(made);
  const std::vector<uint8_t> newer = RawBytes().Long(kCurrentDataVersion + 1).bytes;
  // The body begins with its data version, so its first four bytes are replaced by the next higher
  // number. The container around it stays a current one, so the refusal comes from the body and
  // not from the file's header.
  std::copy(newer.begin(), newer.end(), body.begin());
  const std::vector<uint8_t> blocks = data_file_test::BodyBuilder().Block(100, body).End().bytes;
  data_file_test::PutFile(folder_.path() / "future.ktl",
                          data_file_test::MakeDataFile(blocks, {DataFileBannersOf(DataFileKind::VehicleLibrary).Current}));
  CommandLineCapture().clear();
  LibraryFileDetails* library = nullptr;
  // The body reader's status for newer data comes through the open unchanged, unlike the -1 of
  // other files that cannot be read.
  EXPECT_EQ(OpenLibraryDatabase(nullptr, 0, 0, kAccessFull, PathOf("future.ktl").c_str(), &library), -16);
  EXPECT_EQ(library, nullptr);
  // The local library is a pool and so not listed; an empty list shows that the refused one was
  // taken out again.
  EXPECT_EQ(Settings->LibraryDatabases.Head, nullptr);
  EXPECT_NE(CommandLineCapture().find(u"produced in a newer version"), std::u16string::npos);
}

}  // namespace

}  // namespace db_library_filing_test
}  // namespace
