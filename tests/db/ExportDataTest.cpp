// Export data files and exported internal drawings: the blocks written for a
// drawing's objects, what reading hands to the host, kinds left out, failed
// objects, JSON export files, old files, scaling and proxy blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "AirportStands.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_sChar.h"
#include "clay/CLAY_Settings.h"
#include "db/DB_DataFile.h"
#include "db/DB_DataFiles.h"
#include "db/DB_Library.h"
#include "DrawingSettings.h"
#include "dwg/DWG_Drawing.h"
#include "EngineFixture.h"
#include "LibraryBuilder.h"
#include "drv/DRV_PATH.h"
#include "Junctions.h"
#include "Parking.h"
#include "Paths.h"
#include "tests/db/DataFileTestSupport.h"
#include "tests/db/StreamTestSupport.h"
#include "TestSupport.h"

using data_file_test::FileBytes;
using data_file_test::InflatedBody;
using data_file_test::PutFile;
using testing_support::EngineTest;
using testing_support::U16;

namespace {

constexpr char kTest[] = "ExportDataTest";

// What the host and the record functions were asked, in order.
std::vector<std::string> calls;
// Objects that the host reports as erased. A test adds an object here to have the writer pass it
// over.
std::set<const void*> erased;
// Both scales start at -1, which no case expects, so a settings function that was not called
// cannot pass for one that ran unscaled with 0.
double readScale = -1;
double writeScale = -1;
void* databaseDuringRead = nullptr;
int32_t failingKind = 0;  // a struct id whose record reader fails

// Takes the record as a CorvaldCadEntity, so it is meant for records that begin with the common
// header and host data, as paths do.
std::string Id(const void* record) {
  return std::to_string(static_cast<const CorvaldCadEntity*>(record)->HostData.ID);
}

int32_t Erased(CorvaldCadEntity* object, int32_t) { return erased.count(object) ? 1 : 0; }
// The host's callbacks are noted as a number and the object's id, "530 2" for the object 2. They
// share one list with the record functions, so a test can check the order across both.
int32_t InsertObject(CorvaldCadEntity* object) {
  calls.push_back("530 " + Id(object));
  return 1;
}
int32_t InsertPath(PathHeader* path) {
  calls.push_back("564 " + Id(path));
  return 1;
}
int32_t RecoverPath(PathHeader* path) {
  calls.push_back("565 " + Id(path));
  return 1;
}
int32_t Flush() {
  calls.push_back("435");
  return 1;
}

// The owners' record functions, with each call noted.
int32_t ReadSettings(ReadStreamDetails* reader, const char16_t* key, DrawingSettings* settings, int32_t file) {
  calls.push_back("read 500");
  // The scale is taken from the reader before the settings are read, as it was set up for this
  // file.
  readScale = reader->DistanceScale;
  return ReadDrawingSettingsFromStream(reader, key, settings, file);
}
// Notes just the scale and adds nothing to `calls`.
int32_t WriteSettings(WriteStreamDetails* writer, const char16_t* key, DrawingSettings* settings, int32_t file) {
  writeScale = writer->DistanceScale;
  return WriteDrawingSettingsToStream(writer, key, settings, file);
}
int32_t NewPath(int32_t a, int32_t b, double c, int32_t d, DrawingSettings* settings, PathHeader** path) {
  calls.push_back("new 203");
  return CreatePath(a, b, c, d, settings, path);
}
// Called after the real reader has taken its record, so the stream stands at the right place and
// the status alone signals the failure. A failure of the real reader is passed on too, since the
// reader's own status is returned.
int32_t Fails(ReadStreamDetails* reader, int32_t structId) {
  if (failingKind == structId) reader->Status = -1;
  return reader->Status;
}
int32_t ReadPath(ReadStreamDetails* reader, const char16_t* key, PathHeader* path) {
  calls.push_back("read 203");
  // The result is not needed here: the reader carries its status, and Fails() returns that.
  ReadPathDetailsFromStream(reader, key, path);
  return Fails(reader, 203);
}
int32_t NewRow(int32_t a, DrawingSettings* settings, ParkingRowDetails** row) {
  calls.push_back("new 1100");
  return CreateParkingRow(a, settings, row);
}
int32_t ReadRow(ReadStreamDetails* reader, const char16_t* key, ParkingRowDetails* row) {
  calls.push_back("read 1100");
  ReadParkingRowDetailsFromStream(reader, key, row);
  return Fails(reader, 1100);
}
int32_t NewStand(int32_t a, DrawingSettings* settings, AirportStand** stand) {
  calls.push_back("new 1420");
  return CreateAirportStand(a, settings, stand);
}
int32_t ReadStand(ReadStreamDetails* reader, const char16_t* key, AirportStand* stand) {
  calls.push_back("read 1420");
  ReadAirportStandFromStream(reader, key, stand);
  return Fails(reader, 1420);
}
int32_t NewJunction(int32_t a, DrawingSettings* settings, CorvaldCadEntity** junction, int32_t kind,
                    JunctionStandard* o) {
  // Creation is noted by the junction's kind and reading by its struct id, so a roundabout shows
  // up as "new junction 20" and then "read 1500".
  calls.push_back("new junction " + std::to_string(kind));
  return CreateJunction(a, settings, junction, kind, o);
}
// Junction reads that found the drawing-opened handlers of their drawing
// held off.
int32_t junctionReadsHeld = 0;
int32_t ReadJunction(ReadStreamDetails* reader, const char16_t* key, CorvaldCadEntity* junction) {
  calls.push_back("read " + std::to_string(junction->Header.StructID));
  // Looked at before the details are read, since the hold has to be in place while the junction's
  // reader runs.
  if (junction->HostData.DrawingSettings && junction->HostData.DrawingSettings->SuppressDrawingOpenedHooks)
    ++junctionReadsHeld;
  ReadJunctionDetailsFromStream(reader, key, junction);
  return Fails(reader, junction->Header.StructID);
}

ExportDataFunctions Recorders() {
  // Starts from the owners' functions, so a member that is not replaced below keeps its real
  // behaviour.
  ExportDataFunctions f = OwnerExportDataFunctions();
  f.ReadSettings = ReadSettings;
  f.WriteSettings = WriteSettings;
  f.NewPath = NewPath;
  f.ReadPath = ReadPath;
  f.NewParkingRow = NewRow;
  f.ReadParkingRow = ReadRow;
  f.NewAirportStand = NewStand;
  f.ReadAirportStand = ReadStand;
  f.NewJunction = NewJunction;
  f.ReadJunction = ReadJunction;
  return f;
}

// The blocks of a body up to its end block.
struct Block {
  int32_t Type;
  // The content without the eight bytes of type and length before it.
  std::vector<uint8_t> Content;
};
// The top byte is widened to unsigned first, as shifting a byte of 0x80 or more into the sign bit
// of an int is to be avoided. The bytes F4 01 00 00 give 0xF4 + 0x100 = 500.
int32_t LongAt(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<int32_t>(bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
                              (static_cast<uint32_t>(bytes[at + 3]) << 24));
}
// Walks the body by its lengths: a block 4242 of length 5 at byte 0 has its content in bytes 8 to
// 12, and the next block starts at 13. A block that claims more than the body holds ends the walk
// and is not returned.
std::vector<Block> BlocksOf(const std::vector<uint8_t>& body) {
  std::vector<Block> blocks;
  size_t at = 0;
  while (at + 8 <= body.size()) {
    const int32_t type = LongAt(body, at);
    const int32_t length = LongAt(body, at + 4);
    at += 8;
    // The sign is tested before the cast, because a negative length would turn into a huge size_t
    // and could wrap the sum.
    if (type == 0 || length < 0 || at + static_cast<size_t>(length) > body.size()) break;
    blocks.push_back({type, std::vector<uint8_t>(body.begin() + static_cast<std::ptrdiff_t>(at),
                                                 body.begin() + static_cast<std::ptrdiff_t>(at + length))});
    at += static_cast<size_t>(length);
  }
  return blocks;
}
std::vector<int32_t> TypesOf(const std::vector<Block>& blocks) {
  std::vector<int32_t> types;
  for (const Block& block : blocks) types.push_back(block.Type);
  return types;
}

// Tests write the objects of source_ to a file and read them into target_, both with the noting
// functions from Recorders(). The host's side is played by the slots stored in SetUp(), and what
// happened is found in the variables above.
class ExportDataTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // These variables live outside the fixture and would otherwise carry values from one test into
    // the next.
    calls.clear();
    erased.clear();
    readScale = writeScale = -1;
    databaseDuringRead = nullptr;
    failingKind = 0;
    StoreSlot<slot::IsCorvaldCadEntityErased>(Settings, Erased);
    StoreSlot<slot::InsertCorvaldCadEntityIntoDwgOrSaveUndoData>(Settings, InsertObject);
    StoreSlot<slot::InsertPathIntoDrawing>(Settings, InsertPath);
    StoreSlot<slot::RecoverPathLayersAndLinetypes>(Settings, RecoverPath);
    StoreSlot<slot::FlushCADGraphics>(Settings, Flush);
    // A drawing is known by the address of its owner, so two separate members give two separate
    // drawings. The chars' values do not matter.
    source_ = AllocateDrawingSettings(&sourceOwner_, 0);
    target_ = AllocateDrawingSettings(&targetOwner_, 0);
    ASSERT_NE(source_, nullptr);
    ASSERT_NE(target_, nullptr);
  }
  // Runs also when an assertion in SetUp() failed, hence the test for settings that are null. The
  // loop takes the head of the list anew in each round and relies on a dropped object leaving the
  // list.
  void TearDown() override {
    // The drawings close: their objects go (paths hold their drawing's
    // settings), then the settings.
    for (DrawingSettings* settings : {source_, target_})
      while (auto* object = settings ? static_cast<CorvaldCadEntity*>(settings->Objects.Head) : nullptr)
        DropCorvaldCadEntityData(&object);
    ReleaseDrawingSettings(&source_);
    ReleaseDrawingSettings(&target_);
    // The library goes after the paths, whose vehicles come from it.
    library_.reset();
    EngineTest::TearDown();
  }
  std::filesystem::path File(const std::string& name) const { return folder_.path() / name; }
  std::u16string PathOf(const std::string& name) const { return U16(File(name).string()); }

  // Objects of the source drawing, numbered by their ids.
  CorvaldCadEntity* Add(int32_t kind, int32_t id) {
    CorvaldCadEntity* object = nullptr;
    // Paths, parking rows and stands are asked for by struct id, but junctions by their kind,
    // which falls through to the default branch and on to CreateJunction().
    switch (kind) {
      case 203: {
        PathHeader* path = nullptr;
        CreatePath(0, 0, 0.0, 0, source_, &path);
        // A path is filed with its vehicle.
        if (!library_) library_.emplace();
        SetPathVehicle(path, *library_, library_builder::AddRigidTruck(*library_).Vehicle->General.ID);
        object = reinterpret_cast<CorvaldCadEntity*>(path);
        break;
      }
      case 1100: {
        ParkingRowDetails* row = nullptr;
        CreateParkingRow(0, source_, &row);
        object = reinterpret_cast<CorvaldCadEntity*>(row);
        break;
      }
      case 1420: {
        AirportStand* stand = nullptr;
        CreateAirportStand(0, source_, &stand);
        object = reinterpret_cast<CorvaldCadEntity*>(stand);
        break;
      }
      default:
        CreateJunction(0, source_, &object, kind, nullptr);
        break;
    }
    // The id is filed with the object, so it tells after reading which source object a target
    // object came from.
    object->HostData.ID = id;
    return object;
  }
  // The expectations of several tests depend on these ids and on this order.
  void AddEveryKind() {
    Add(203, 1);
    Add(1100, 2);
    Add(1420, 3);
    Add(kJunctionKindRoundabout, 4);
    Add(kJunctionKindIntersection, 5);
  }
  int32_t Read(const std::string& name, int32_t readPaths = 1, int32_t readRows = 1, int32_t readJunctions = 1,
               int32_t readStands = 1, int32_t readSettings = 1, int32_t keepPool = 0) {
    // The order of arguments differs from that of Read(): the settings and pool flags come before
    // the kinds here. All are int32_t, so the compiler would not notice a mix-up.
    return ReadInExportedDataWith(Recorders(), target_, PathOf(name).c_str(), nullptr, 0, 0, readSettings, keepPool,
                                  readPaths, readRows, readJunctions, readStands);
  }
  // The target drawing's objects as "struct id:object id".
  std::vector<std::string> TargetObjects() const {
    std::vector<std::string> objects;
    for (void* o = target_->Objects.Head; o; o = HeaderOf(o)->Next)
      objects.push_back(std::to_string(HeaderOf(o)->StructID) + ":" + Id(o));
    return objects;
  }

  testing_support::TempDir folder_;
  char sourceOwner_ = 0;
  char targetOwner_ = 0;
  DrawingSettings* source_ = nullptr;
  DrawingSettings* target_ = nullptr;
  std::optional<library_builder::Library> library_;
};

TEST_F(ExportDataTest, WrittenBlocksFollowTheObjectList) {
  AddEveryKind();
  // An erased path between live objects: it has to be missing from the file, while the row added
  // after it is still written.
  erased.insert(Add(203, 6));
  Add(1100, 7);
  ASSERT_EQ(WriteOutExportedDataWith(Recorders(), source_, PathOf("x.dat").c_str(), 0, 0, 0), 1);
  const std::vector<uint8_t> file = FileBytes(File("x.dat"));
  // The file starts with its banner as a zero-terminated text, so the comparison stops at the
  // terminator.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data())),
            DataFileBannersOf(DataFileKind::ExportData).Current);
  const std::vector<Block> blocks = BlocksOf(InflatedBody(file).Bytes);
  // The settings come first and the objects follow in list order. Of eight possible blocks seven
  // remain, because the path with the id 6 is erased.
  EXPECT_EQ(TypesOf(blocks), (std::vector<int32_t>{500, 203, 1100, 1420, 1500, 1506, 1100}));
  ASSERT_EQ(blocks.size(), 7u);
  // A junction's block leads with its kind.
  EXPECT_EQ(LongAt(blocks[4].Content, 0), kJunctionKindRoundabout);
  EXPECT_EQ(LongAt(blocks[5].Content, 0), kJunctionKindIntersection);
}

TEST_F(ExportDataTest, ReadingMakesEachObjectAndHandsItToTheHost) {
  AddEveryKind();
  ASSERT_EQ(WriteOutExportedDataWith(Recorders(), source_, PathOf("x.dat").c_str(), 0, 0, 0), 1);
  // Drops what the writing may have noted, so the list starts with the reading.
  calls.clear();
  EXPECT_EQ(Read("x.dat"), 1);
  // An object is made, read and then handed over before the next one is begun. A path goes through
  // two callbacks, 564 and 565, the other kinds through 530, and the graphics are flushed once at
  // the end.
  EXPECT_EQ(calls, (std::vector<std::string>{"read 500", "new 203", "read 203", "564 1", "565 1", "new 1100",
                                             "read 1100", "530 2", "new 1420", "read 1420", "530 3",
                                             "new junction 20", "read 1500", "530 4", "new junction 21",
                                             "read 1506", "530 5", "435"}));
  EXPECT_EQ(TargetObjects(), (std::vector<std::string>{"203:1", "1100:2", "1420:3", "1500:4", "1506:5"}));
}

TEST_F(ExportDataTest, JunctionsReadFromExportDataHoldTheDrawingOpenedHandlersOff) {
  AddEveryKind();
  ASSERT_EQ(WriteOutExportedDataWith(Recorders(), source_, PathOf("x.dat").c_str(), 0, 0, 0), 1);
  // SetUp() does not touch this counter, so it is zeroed here.
  junctionReadsHeld = 0;
  EXPECT_EQ(Read("x.dat"), 1);
  // One roundabout and one intersection were written. The hold must be gone again once the reading
  // is over.
  EXPECT_EQ(junctionReadsHeld, 2);
  EXPECT_EQ(target_->SuppressDrawingOpenedHooks, 0);
}

TEST_F(ExportDataTest, KindsNotAskedForArePassedOver) {
  AddEveryKind();
  ASSERT_EQ(WriteOutExportedDataWith(Recorders(), source_, PathOf("x.dat").c_str(), 0, 0, 0), 1);
  calls.clear();
  // Paths, junctions and settings are declined, rows and stands are wanted. The declined blocks
  // have to be stepped over by their lengths for the stand behind them to be found.
  EXPECT_EQ(Read("x.dat", 0, 1, 0, 1, 0), 1);
  EXPECT_EQ(TargetObjects(), (std::vector<std::string>{"1100:2", "1420:3"}));
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "read 500"), 0);
  EXPECT_EQ(calls.back(), "435");
}

TEST_F(ExportDataTest, AnObjectThatFailsToReadIsDropped) {
  AddEveryKind();
  ASSERT_EQ(WriteOutExportedDataWith(Recorders(), source_, PathOf("x.dat").c_str(), 0, 0, 0), 1);
  failingKind = 1100;
  calls.clear();
  EXPECT_EQ(Read("x.dat"), -1);
  // The path read before the failure stays. The row is dropped without reaching the host, and the
  // stand and the junctions behind it are not read any more. The final flush takes place all the
  // same.
  EXPECT_EQ(TargetObjects(), (std::vector<std::string>{"203:1"}));
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "530 2"), 0);
  EXPECT_EQ(calls.back(), "435");
}

TEST_F(ExportDataTest, JsonExportCarriesEveryObject) {
  Add(203, 1);
  Add(203, 2);
  Add(kJunctionKindRoundabout, 3);
  Add(kJunctionKindIntersection, 4);
  ASSERT_EQ(WriteOutExportedDataWith(Recorders(), source_, PathOf("x.json").c_str(), 0, 0, kUnitSystemMetricKmh), 1);
  orv::Dom document;
  ASSERT_TRUE(document.FromJsonFile(PathOf("x.json").c_str()));
  ASSERT_NE(document.find("DrawingSettings"), nullptr);
  ASSERT_NE(document.find("PathHeader"), nullptr);
  // Objects of one struct share an array under its name, so the two paths are two elements of
  // "PathHeader".
  EXPECT_EQ(document.find("PathHeader")->size(), 2u);
  ASSERT_NE(document.find("Roundabout"), nullptr);
  ASSERT_NE(document.find("Intersection"), nullptr);
  // The junction's kind is filed inside its element, as it is needed to create the object before
  // its details can be read.
  EXPECT_EQ(document.find("Roundabout")->array()[0].find("DataType")->asInt(0), 20);
  EXPECT_EQ(document.find("Intersection")->array()[0].find("DataType")->asInt(0), 21);

  // Read() passes nothing that tells the format apart from the name, so the reader has to
  // recognise JSON by itself.
  EXPECT_EQ(Read("x.json"), 1);
  EXPECT_EQ(TargetObjects(), (std::vector<std::string>{"203:1", "203:2", "1500:3", "1506:4"}));
  // The junctions were added last, so they are the tail of the list and the object before it.
  void* last = target_->Objects.Tail;
  EXPECT_EQ(JunctionKind(static_cast<CorvaldCadEntity*>(HeaderOf(last)->Previous)), kJunctionKindRoundabout);
  EXPECT_EQ(JunctionKind(static_cast<CorvaldCadEntity*>(last)), kJunctionKindIntersection);
}

TEST_F(ExportDataTest, VehiclePoolIsReplacedUnlessKept) {
  // The settings bring the pool of the file; kept, it stays; else a new
  // pool ("Pool") takes its place.
  CopyTosChar(kTest, __LINE__, &source_->VehiclePool->General.Name, u"Exported pool");
  ASSERT_EQ(WriteOutExportedDataWith(Recorders(), source_, PathOf("x.dat").c_str(), 0, 0, 0), 1);
  for (int32_t keep : {1, 0}) {
    SCOPED_TRACE(keep);
    // The name is set anew in each round, as the pool left by the round before would otherwise
    // blur what this read did.
    CopyTosChar(kTest, __LINE__, &target_->VehiclePool->General.Name, u"Drawing's own");
    EXPECT_EQ(Read("x.dat", 1, 1, 1, 1, 1, keep), 1);
    ASSERT_NE(target_->VehiclePool, nullptr);
    EXPECT_EQ(sCharString(target_->VehiclePool->General.Name), keep ? u"Exported pool" : u"Pool");
  }
}

TEST_F(ExportDataTest, OldExportDataHoldsSettingsAndCountedPaths) {
  // 5.03: the settings' record set and then the paths, without blocks.
  Add(203, 1);
  Add(203, 2);
  stream_test::BufferWriter records;
  WriteDrawingSettingsToStream(&records.writer, u"DrawingSettings", source_, 0);
  for (void* path = source_->Objects.Head; path; path = HeaderOf(path)->Next)
    WritePathDetailsToStream(&records.writer, u"Path", static_cast<PathHeader*>(path));
  const std::vector<uint8_t> body = records.Finish();
  data_file_test::FileRecipe recipe{DataFileBannersOf(DataFileKind::ExportData).Legacy, 5, 3, 2};
  // There are no blocks to mark where the paths end, so this count has to match the number written
  // above.
  recipe.LegacyPathCount = 2;
  PutFile(File("old.dat"), data_file_test::MakeDataFile(body, recipe));

  EXPECT_EQ(Read("old.dat"), 1);
  EXPECT_EQ(TargetObjects(), (std::vector<std::string>{"203:1", "203:2"}));

  // Without the settings asked for they are read into settings of their own,
  // which go again. (The drawing closes: its paths go, then its settings.)
  while (auto* object = static_cast<CorvaldCadEntity*>(target_->Objects.Head)) DropCorvaldCadEntityData(&object);
  ReleaseDrawingSettings(&target_);
  target_ = AllocateDrawingSettings(&targetOwner_, 0);
  // Counted after the new target settings were made, so any surplus at the end would be settings
  // left over from the read.
  const int32_t listed = CountLListElements(&Settings->DrawingSettingsList);
  calls.clear();
  EXPECT_EQ(Read("old.dat", 1, 1, 1, 1, 0), 1);
  // The settings are read although they were not asked for: this layout has no block length to
  // skip them by, and the paths start where they end.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "read 500"), 1);
  EXPECT_EQ(TargetObjects(), (std::vector<std::string>{"203:1", "203:2"}));
  EXPECT_EQ(CountLListElements(&Settings->DrawingSettingsList), listed);
}

TEST_F(ExportDataTest, DistancesAreScaledOnlyForTheHostThatAsks) {
  struct Case {
    int32_t host;
    int32_t scale;
    double unitsPerMaster;
    // Reading multiplies by the units per master unit and writing by its inverse: 4 gives 4 and 1
    // / 4 = 0.25. An expected 0 stands for no scaling.
    double reading;
    double writing;
  };
  const Case cases[] = {
      {5, 1, 4.0, 4.0, 0.25},
      {5, 0, 4.0, 0, 0},
      {1, 1, 4.0, 0, 0},
      {5, 1, 0.0, 0, 0},  // no infinite scale: unscaled
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host * 10 + c.scale);
    Settings->HostProductCode = c.host;
    source_->DrawingUnitsPerMasterUnit = c.unitsPerMaster;
    target_->DrawingUnitsPerMasterUnit = c.unitsPerMaster;
    ASSERT_EQ(WriteOutExportedDataWith(Recorders(), source_, PathOf("s.dat").c_str(), c.scale, 0, 0), 1);
    EXPECT_EQ(writeScale, c.writing);
    // Called directly because Read() passes 0 for the scale argument.
    EXPECT_EQ(ReadInExportedDataWith(Recorders(), target_, PathOf("s.dat").c_str(), nullptr, c.scale, 0, 1, 1, 1,
                                     1, 1, 1),
              1);
    EXPECT_EQ(readScale, c.reading);
  }
}

// ---------------------------------------------------------------------------
// Exported internal drawings

int32_t ReadDrawingNotingTheDatabase(ReadStreamDetails* reader, const char16_t* key, DwgEntityDrawing* drawing) {
  // Asked for before the read starts, since the drawing is the current database just for the time
  // of the reading.
  databaseDuringRead = GetCurrentCADDwgDatabasePtr();
  return ReadEntityDrawingFromStream(reader, key, drawing);
}

class DwgDrawingFileTest : public ExportDataTest {
 protected:
  DwgEntityDrawing* NewDrawing() {
    DwgEntityDrawing* drawing = NewDwgDrawing(1);
    drawings_.push_back(drawing);
    return drawing;
  }
  void TearDown() override {
    // The drawings go while the engine is still up, as the base class shuts it down.
    for (DwgEntityDrawing* drawing : drawings_) DropDwgDrawing(&drawing);
    ExportDataTest::TearDown();
  }
  std::vector<DwgEntityDrawing*> drawings_;
};

TEST_F(DwgDrawingFileTest, UnknownBlocksComeBackByteForByte) {
  DwgEntityDrawing* drawing = NewDrawing();
  DwgEntityProxyBlock* first = NewDwgProxyBlock(drawing, 5);
  first->DataType = 4242;
  // Five distinct values, so bytes that were lost, swapped or shifted would show. The second block
  // has no content and tests a length of 0.
  for (int32_t i = 0; i < 5; ++i) ProxyBlockBytes(first)[i] = static_cast<uint8_t>(0xA0 + i);
  NewDwgProxyBlock(drawing, 0)->DataType = 4343;
  drawing->Settings = AllocateDrawingSettings(drawing, 0);
  ASSERT_EQ(WriteOutDwgEntityDrawing(drawing, PathOf("d.ktx").c_str()), 1);
  const std::vector<uint8_t> body = InflatedBody(FileBytes(File("d.ktx"))).Bytes;
  const std::vector<Block> blocks = BlocksOf(body);
  // The drawing's own block comes first, then the unknown ones in their order, also the one
  // without content, and the settings last.
  EXPECT_EQ(TypesOf(blocks), (std::vector<int32_t>{800, 4242, 4343, 500}));
  ASSERT_EQ(blocks.size(), 4u);
  EXPECT_EQ(blocks[1].Content, (std::vector<uint8_t>{0xA0, 0xA1, 0xA2, 0xA3, 0xA4}));

  DwgEntityDrawing* copy = NewDrawing();
  DwgEntityDrawingFileFunctions functions = OwnerDwgEntityDrawingFileFunctions();
  // Just this function is replaced; the others stay those of the owners.
  functions.ReadDrawing = ReadDrawingNotingTheDatabase;
  ASSERT_EQ(ReadInDwgEntityDrawingWith(functions, copy, nullptr, PathOf("d.ktx").c_str()), 1);
  EXPECT_EQ(databaseDuringRead, copy);
  // The override is in force during the read and has to be taken back afterwards, or later calls
  // would go to this drawing.
  EXPECT_EQ(Settings->CADDatabaseOverride, nullptr);
  EXPECT_EQ(CountLListElements(&copy->ProxyBlocks), 2);
  ASSERT_NE(copy->Settings, nullptr);
  // The settings are also registered under the copy as their owner, so looking them up gives the
  // same record.
  EXPECT_EQ(copy->Settings, FindDrawingSettings(copy));
  EXPECT_EQ(std::u16string(copy->Settings->DrawingFilePath), PathOf("d.ktx"));
  EXPECT_EQ(std::u16string(copy->Settings->DrawingFileName), u"d.ktx");

  ASSERT_EQ(WriteOutDwgEntityDrawing(copy, PathOf("again.ktx").c_str()), 1);
  EXPECT_EQ(InflatedBody(FileBytes(File("again.ktx"))).Bytes, body);
}

TEST_F(DwgDrawingFileTest, ProxyBlockLongerThanTheBodyIsRefused) {
  // The length claims 1 << 30 = 1073741824 bytes where three follow. The file around it is well
  // formed, so the refusal is owed to this length.
  const std::vector<uint8_t> body =
      data_file_test::BodyBuilder().Long(4242).Long(1 << 30).Raw({1, 2, 3}).End().bytes;
  PutFile(File("bad.ktx"),
          data_file_test::MakeDataFile(body, {DataFileBannersOf(DataFileKind::ExportData).Current}));
  DwgEntityDrawing* drawing = NewDrawing();
  EXPECT_EQ(ReadInDwgEntityDrawing(drawing, nullptr, PathOf("bad.ktx").c_str()), -1);
  // The length is refused before a block is added to the drawing, and the database override is
  // taken back on this failing path too.
  EXPECT_EQ(drawing->ProxyBlocks.Head, nullptr);
  EXPECT_EQ(Settings->CADDatabaseOverride, nullptr);
}

}  // namespace
