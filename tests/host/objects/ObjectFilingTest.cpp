// Filing of the custom entities through the host's DWG and DXF filers and
// the drawing files of the host.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "AirportStands.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_sChar.h"
#include "clay/CLAY_Text.h"
#include "db/DB_CommonRecords.h"
#include "db/DB_Stream.h"
#include "DrawingSettings.h"
#include "drv/DRV_PATH.h"
#include "host/common/HOST_Filers.h"
#include "host/common/HOST_ObjectClasses.h"
#include "host/common/HOST_ObjectIds.h"
#include "host/common/HOST_SettingsObject.h"
#include "Junctions.h"
#include "kovex/host.h"
#include "ObjectsTestSupport.h"
#include "Parking.h"

namespace objects_test {
namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::U16;
using testing_support::U8;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A DWG filing written value by value: the host entity's own part first, as
// the host files it, then whatever the test writes through the typed
// stream or the filer.
class Tape {
 public:
  explicit Tape(KvDbDatabase* database) : filer_(database, KvDbFilerType::kFileFiler), filers_{&filer_, nullptr} {
    HostFilerBackend::SetUpWriteStream(&writer_, &filers_);
    KvDbLine host;
    host.KvDbEntity::dwgOutFields(&filer_);
  }
  WriteStreamDetails* writer() { return &writer_; }
  KvDbDwgFiler& filer() { return filer_; }
  // The tape, ready to be read into an object.
  KvDbDwgFiler& rewound() {
    filer_.rewind();
    return filer_;
  }

 private:
  KvDbDwgFiler filer_;
  HostFilerPair filers_;
  WriteStreamDetails writer_;
};

// A path record as data of a legacy version writes it: the head, with
// its layout of those versions, and that many control entities (flags 0x9).
void WriteLegacyPathRecord(WriteStreamDetails* w, int32_t version, const char16_t* title, int32_t controls = 0) {
  WriteLongToStream(w, u"DataVersion", version);
  WriteLongToStream(w, u"SystemBetaVersion", 0);
  WriteLongToStream(w, u"OriginalFileVersion", version);
  WriteStringToStream(w, u"SourceVersion", u"");
  WriteStringToStream(w, u"OSVersion", u"");
  WriteStringToStream(w, u"HostDetails", u"Kovex");
  WriteLongToStream(w, u"SavedVersions", 900);
  WriteLongToStream(w, u"SavedVersions", 0);
  WriteLongToStream(w, u"SavedSerialNumbers", 0);
  WriteLongToStream(w, u"ID", 3);
  WriteLongToStream(w, u"ReportingStyleID", 0);
  for (const char16_t* text : {title, u"", u"", u"", u""}) WriteStringToStream(w, u"Text", text);
  for (int16_t value : {1, 0, 2, 0}) WriteShortToStream(w, u"Short", value);
  WriteLongToStream(w, u"LevelNumber", 0);
  for (int32_t i = 0; i < 5; ++i) WriteLongToStream(w, u"Unit", 0);
  WriteStringToStream(w, u"Name", u"");
  WriteStringToStream(w, u"Abbreviation", u"");
  WriteDoubleToStream(w, u"UnitToDatabaseUnitFactor", 1);
  WriteDoubleToStream(w, u"DBUnitToDwgDistanceFactor", 1);
  WriteDoubleToStream(w, u"UnitToDUFactor", 1);
  for (int32_t i = 0; i < 5; ++i) WriteDoubleToStream(w, u"Dropped", 0);
  if (version < 90001) WriteShortToStream(w, u"Dropped", 0);
  WriteShortToStream(w, u"LinkedFlags", 0);
  WriteLongToStream(w, u"SurfaceFlags", 0);
  for (int32_t i = 0; i < controls; ++i) {
    WriteLongToStream(w, u"ObjectType", kStructIdControlEntity);
    WriteShortToStream(w, u"ID", static_cast<int16_t>(i + 1));
    WriteShortToStream(w, u"ObjectType", 5);
    WriteLongToStream(w, u"ObjectID", 100 + i);
    WriteShortToStream(w, u"Flags", 0x9);
    WriteLongToStream(w, u"Data", 0);
    WriteStringToStream(w, u"Options", u"");
  }
  WriteLongToStream(w, u"ObjectType", 0);  // no more attached records
  // The rest of the path as these versions file it: not a vertical-clearance
  // path, an empty display record, no controlling object, a one-unit spine
  // vehicle without axles, no records.
  const auto longs = [w](int32_t n) {
    for (int32_t i = 0; i < n; ++i) WriteLongToStream(w, u"Long", 0);
  };
  const auto doubles = [w](int32_t n) {
    for (int32_t i = 0; i < n; ++i) WriteDoubleToStream(w, u"Double", 0);
  };
  const auto display = [&] {
    WriteShortToStream(w, u"AttribFlags", 0);
    longs(3);
    WriteStringToStream(w, u"LineTypeName", u"");
    longs(3);
    WriteStringToStream(w, u"LayerName", u"");
    longs(1);
  };
  const auto attributes = [&] {
    longs(1);
    display();
    display();
  };
  longs(1);  // VerticalClearance
  longs(2);  // ZOrder, Flags
  WriteStringToStream(w, u"LayerName", u"");
  for (int32_t block = 0; block < 8; ++block) {
    attributes();
    if (block == 2) longs(1);  // the warning symbols' height
    if (block == 3) longs(3);  // the path maximum's heights
  }
  WriteShortToStream(w, u"ID", 0);  // ControllingObjectData
  WriteLongToStream(w, u"NumberOfSpines", 1);
  longs(1);
  for (int32_t i = 0; i < 3; ++i) WriteStringToStream(w, u"Text", u"");
  longs(2);
  doubles(1);
  longs(1);
  doubles(2);
  longs(2);
  doubles(3);  // the vehicle's head ends with the pilot offsets
  longs(3);
  doubles(6);  // obsolete point, OffsetAdjustment
  longs(3);
  doubles(4);
  longs(4);
  doubles(8);
  doubles(12);  // axle offsets, pivots, effective offsets both ways
  longs(1);
  doubles(1);
  longs(2);
  doubles(3);
  longs(1);
  doubles(6);  // turn speed to lock-to-lock times
  longs(1);
  doubles(6);  // linkage overrides, secondary steering
  longs(1);  // no linkages
  doubles(1);
  longs(10);  // no axles
  doubles(16);
  WriteStringToStream(w, u"Animation3dBlockName", u"");
  WriteLongToStream(w, u"ObjectType", 0);
  WriteStreamTrailer(w, StreamTrailerKind::PathOrParkingRow);
  ASSERT_EQ(w->Status, 1);
}

class ObjectFilingTest : public ObjectsTest {
 protected:
  // A path entity of model space (open for write while the test reads into
  // it).
  swpaPathData* NewPathEntity(KvDbDatabase* database) {
    auto* path = new swpaPathData();
    AppendToModelSpace(database, path);
    return path;
  }
  TempDir dir_;
};

TEST_F(ObjectFilingTest, DrawingsKeepEveryKindThroughBothFormats) {
  KvDbObjectId settingsId;
  DrawingSettings* settings = SettingsOf(db_, &settingsId);
  const KvDbObjectId pathId = AddPath(db_);
  swpaPathData* path = nullptr;
  ASSERT_EQ(kvdbOpenObject(path, pathId, Kv::kForWrite), Kv::eOk);
  HostInterfaceData& host = path->CoreRecord->HostData;
  host.ID = 4;
  host.LayeringConvention = 2;
  host.DrivingConvention = 1;
  host.LevelNumber = 7;
  host.UnitToDUFactor = 0.001;
  host.SurfaceFlags = 1;
  // A link to another object of the drawing: a binary filing keeps it, a
  // DXF filing carries no links.
  const KvDbObjectId surface = AddPlaneSurface(db_);
  SetCADObjectIdfromObjectId(&host.SurfaceCADObjectID, surface);
  CopyTosChar(__FILE__, __LINE__, &host.Title, u"East access \u00E9");
  CopyTosChar(__FILE__, __LINE__, &host.Comment, u"two\r\nlines");
  path->AddRequiredObjectId(db_->continuousLinetype());
  path->close();

  auto* row = new swpaParkingData();
  AppendToModelSpace(db_, row);
  ParkingRowDetails* rowRecord = nullptr;
  ASSERT_EQ(CreateParkingRow(0, settings, &rowRecord), 1);
  rowRecord->HostData.ID = 11;
  row->CoreRecord = reinterpret_cast<CorvaldCadEntity*>(rowRecord);
  row->close();
  auto* stand = new swpaAirportStand();
  AppendToModelSpace(db_, stand);
  AirportStand* standRecord = nullptr;
  ASSERT_EQ(CreateAirportStand(0, settings, &standRecord), 1);
  stand->CoreRecord = reinterpret_cast<CorvaldCadEntity*>(standRecord);
  stand->close();
  auto* junction = new swpaJunction();
  AppendToModelSpace(db_, junction);
  ASSERT_EQ(CreateJunction(0, settings, &junction->CoreRecord, kJunctionKindIntersection, nullptr), 1);
  junction->close();

  for (KvDbSaveFormat format : {KvDbSaveFormat::kDxf, KvDbSaveFormat::kKvxd}) {
    const std::string extension = format == KvDbSaveFormat::kDxf ? ".dxf" : ".kvxd";
    SCOPED_TRACE(extension);
    const fs::path first = dir_.path() / ("first" + extension);
    const fs::path second = dir_.path() / ("second" + extension);
    const fs::path third = dir_.path() / ("third" + extension);
    kovex::ClearTranscript();
    ASSERT_EQ(db_->saveAs(first.u16string(), format), Kv::eOk);
    KvDbDatabase* reread = ReadDrawing(first);
    ASSERT_NE(reread, nullptr);
    ASSERT_EQ(reread->saveAs(second.u16string(), format), Kv::eOk);
    KvDbDatabase* again = ReadDrawing(second);
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->saveAs(third.u16string(), format), Kv::eOk);
    EXPECT_EQ(ReadFile(second), ReadFile(third));
    EXPECT_EQ(kovex::Transcript().find(u"proxy"), std::u16string::npos) << U8(kovex::Transcript());

    swpaPathData* read = FirstOfClass<swpaPathData>(reread);
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->CoreRecord, nullptr);
    const HostInterfaceData& h = read->CoreRecord->HostData;
    EXPECT_EQ(h.ID, 4);
    EXPECT_EQ(h.LayeringConvention, 2);
    EXPECT_EQ(h.DrivingConvention, 1);
    EXPECT_EQ(h.LevelNumber, 7);
    EXPECT_EQ(h.UnitToDUFactor, 0.001);
    EXPECT_EQ(h.SurfaceFlags, 1);
    EXPECT_EQ(Text(sCharPtr(h.Title)), u"East access \u00E9");
    EXPECT_EQ(Text(sCharPtr(h.Comment)), u"two\r\nlines");
    // The record knows the entity that shows it, and belongs to the
    // settings of the drawing it was read into.
    KvDbObjectId linked;
    if (format == KvDbSaveFormat::kKvxd) {
      ASSERT_EQ(GetCADObjectId(&h.SurfaceCADObjectID, linked), 1);
      EXPECT_EQ(linked.handle, surface.handle);
      EXPECT_EQ(linked.database(), reread);
    } else {
      EXPECT_EQ(h.SurfaceCADObjectID.Present, 0);
    }
    KvDbObjectId owner;
    EXPECT_EQ(GetCADObjectId(&h.OwningEntityId, owner), 1);
    EXPECT_EQ(owner, read->objectId());
    KvDbObjectId readSettings;
    EXPECT_EQ(h.DrawingSettings, SettingsOf(reread, &readSettings));
    if (format == KvDbSaveFormat::kKvxd) {
      // Binary filings carry the required objects, the settings object last.
      ASSERT_EQ(read->GetCountOfRequiredObjects(), 2);
      KvDbObjectId id;
      read->GetRequiredObject(2, id);
      EXPECT_EQ(id, readSettings);
    }
    read->close();

    swpaParkingData* readRow = FirstOfClass<swpaParkingData>(reread);
    ASSERT_NE(readRow, nullptr);
    ASSERT_NE(readRow->CoreRecord, nullptr);
    EXPECT_EQ(readRow->CoreRecord->HostData.ID, 11);
    readRow->close();
    swpaJunction* readJunction = FirstOfClass<swpaJunction>(reread);
    ASSERT_NE(readJunction, nullptr);
    EXPECT_EQ(JunctionKind(readJunction->CoreRecord), kJunctionKindIntersection);
    readJunction->close();
    swpaAirportStand* readStand = FirstOfClass<swpaAirportStand>(reread);
    ASSERT_NE(readStand, nullptr);
    EXPECT_NE(readStand->CoreRecord, nullptr);
    readStand->close();
  }
}

TEST_F(ObjectFilingTest, ReadingADrawingAddsNothingToIt) {
  // A drawing whose paths came without a settings object: reading it makes
  // no settings object (its handles may still be the file's), saving it
  // again gives the same file.
  AddPath(db_);
  ASSERT_TRUE(FindSettingsObjectId(db_).isNull());
  for (KvDbSaveFormat format : {KvDbSaveFormat::kDxf, KvDbSaveFormat::kKvxd}) {
    const std::string extension = format == KvDbSaveFormat::kDxf ? ".dxf" : ".kvxd";
    const fs::path first = dir_.path() / ("bare" + extension);
    const fs::path second = dir_.path() / ("bare2" + extension);
    const fs::path third = dir_.path() / ("bare3" + extension);
    ASSERT_EQ(db_->saveAs(first.u16string(), format), Kv::eOk);
    KvDbDatabase* reread = ReadDrawing(first);
    ASSERT_NE(reread, nullptr);
    EXPECT_TRUE(FindSettingsObjectId(reread).isNull()) << extension;
    swpaPathData* path = FirstOfClass<swpaPathData>(reread);
    ASSERT_NE(path, nullptr);
    EXPECT_NE(path->CoreRecord, nullptr);
    path->close();
    ASSERT_EQ(reread->saveAs(second.u16string(), format), Kv::eOk);
    KvDbDatabase* again = ReadDrawing(second);
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->saveAs(third.u16string(), format), Kv::eOk);
    EXPECT_EQ(ReadFile(second), ReadFile(third)) << extension;
  }
}

// The required ids at the end of a path's DWG filing: the host part and the
// record are read past, then the count and the ids.
std::vector<KvDbObjectId> FiledRequiredIds(KvDbDatabase* database, swpaPathData* path, int32_t* count) {
  KvDbDwgFiler filer(database, KvDbFilerType::kFileFiler);
  EXPECT_EQ(path->dwgOutFields(&filer), Kv::eOk);
  filer.rewind();
  KvDbLine host;
  EXPECT_EQ(host.KvDbEntity::dwgInFields(&filer), Kv::eOk);
  HostFilerPair filers{&filer, nullptr};
  ReadStreamDetails reader;
  HostFilerBackend::SetUpReadStream(&reader, &filers);
  PathHeader* scratch = nullptr;
  CreatePath(0, 0, 0, 0, path->CoreRecord->HostData.DrawingSettings, &scratch);
  ReadPathDetailsFromStream(&reader, u"Path", scratch);
  CorvaldCadEntity* dropped = reinterpret_cast<CorvaldCadEntity*>(scratch);
  DropCorvaldCadEntityData(&dropped);
  EXPECT_EQ(reader.Status, 1);
  std::vector<KvDbObjectId> ids;
  EXPECT_EQ(filer.readInt32(count), Kv::eOk);
  for (int32_t i = 0; i < *count; ++i) {
    KvDbObjectId id;
    EXPECT_EQ(filer.readHardPointerId(&id), Kv::eOk);
    ids.push_back(id);
  }
  EXPECT_TRUE(filer.atEnd());
  return ids;
}

TEST_F(ObjectFilingTest, TheSettingsObjectIsFiledOnceAmongTheRequiredIds) {
  KvDbObjectId settingsId;
  SettingsOf(db_, &settingsId);
  const KvDbObjectId pathId = AddPath(db_);
  swpaPathData* path = nullptr;
  ASSERT_EQ(kvdbOpenObject(path, pathId, Kv::kForWrite), Kv::eOk);
  const KvDbObjectId dashed = db_->continuousLinetype();
  path->AddRequiredObjectId(dashed);

  int32_t count = 0;
  std::vector<KvDbObjectId> ids = FiledRequiredIds(db_, path, &count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(ids, (std::vector<KvDbObjectId>{dashed, settingsId}));

  path->AddRequiredObjectId(settingsId);
  path->AddRequiredObjectId(db_->byLayerLinetype());
  ids = FiledRequiredIds(db_, path, &count);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(ids, (std::vector<KvDbObjectId>{dashed, settingsId, db_->byLayerLinetype()}));
  path->close();
}

TEST_F(ObjectFilingTest, AnObjectWithoutRecordFilesAndReopensWithoutOne) {
  SettingsOf(db_);
  auto* path = NewPathEntity(db_);
  // DWG: the host part and a lone 0.
  KvDbDwgFiler dwg(db_, KvDbFilerType::kFileFiler);
  ASSERT_EQ(path->dwgOutFields(&dwg), Kv::eOk);
  KvDbDwgFiler hostOnly(db_, KvDbFilerType::kFileFiler);
  KvDbLine host;
  host.KvDbEntity::dwgOutFields(&hostOnly);
  ASSERT_EQ(dwg.tape().size(), hostOnly.tape().size() + 5);
  // DXF: the marker and group 90 with 0.
  KvDbDxfFiler dxf(db_);
  ASSERT_EQ(path->dxfOutFields(&dxf), Kv::eOk);
  const auto& items = dxf.items();
  ASSERT_GE(items.size(), 2u);
  EXPECT_EQ(items[items.size() - 2].code, 100);
  EXPECT_EQ(std::get<std::u16string>(items[items.size() - 2].value), u"swpaSweptonPath");
  EXPECT_EQ(items.back().code, 90);
  EXPECT_EQ(std::get<int32_t>(items.back().value), 0);
  path->close();

  for (KvDbSaveFormat format : {KvDbSaveFormat::kDxf, KvDbSaveFormat::kKvxd}) {
    const fs::path file = dir_.path() / (format == KvDbSaveFormat::kDxf ? "empty.dxf" : "empty.kvxd");
    kovex::ClearTranscript();
    ASSERT_EQ(db_->saveAs(file.u16string(), format), Kv::eOk);
    KvDbDatabase* reread = ReadDrawing(file);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(kovex::Transcript().find(u"cannot be read"), std::u16string::npos) << U8(kovex::Transcript());
    swpaPathData* read = FirstOfClass<swpaPathData>(reread);
    ASSERT_NE(read, nullptr) << U8(file.u16string());
    EXPECT_EQ(read->CoreRecord, nullptr);
    read->close();
  }
}

TEST_F(ObjectFilingTest, AnotherKindsMarkerIsRefusedBeforeAnyRecordIsRead) {
  swpaJunction junction;
  ASSERT_EQ(CreateJunction(0, SettingsOf(db_), &junction.CoreRecord, kJunctionKindRoundabout, nullptr), 1);
  KvDbDxfFiler dxf(db_);
  ASSERT_EQ(junction.dxfOutFields(&dxf), Kv::eOk);
  dxf.rewind();
  swpaPathData path;
  EXPECT_EQ(path.dxfInFields(&dxf), Kv::eUnreadableData);
  EXPECT_EQ(path.CoreRecord, nullptr);
  // The junction's own class reads it.
  dxf.rewind();
  swpaJunction copy;
  EXPECT_EQ(copy.dxfInFields(&dxf), Kv::eOk);
  EXPECT_EQ(JunctionKind(copy.CoreRecord), kJunctionKindRoundabout);
}

TEST_F(ObjectFilingTest, LegacyLinksAreReadAndTheRequiredIdsFollowThem) {
  KvDbObjectId settingsId;
  SettingsOf(db_, &settingsId);
  Tape tape(db_);
  WriteLegacyPathRecord(tape.writer(), 91000, u"Old path");
  KvDbDwgFiler& f = tape.filer();
  f.writeInt32(1);  // the surface is filed
  f.writeHardPointerId(db_->layerZero());
  // Links by control-entity index: the path has none, so each id is read
  // and dropped.
  f.writeInt32(1);
  f.writeHardPointerId(db_->byLayerLinetype());
  f.writeInt32(5);
  f.writeHardPointerId(db_->byBlockLinetype());
  f.writeInt32(0);
  f.writeInt32(1);  // one required object
  f.writeHardPointerId(db_->continuousLinetype());

  auto* path = NewPathEntity(db_);
  EXPECT_EQ(path->dwgInFields(&tape.rewound()), Kv::eOk);
  ASSERT_NE(path->CoreRecord, nullptr);
  EXPECT_EQ(Text(sCharPtr(path->CoreRecord->HostData.Title)), u"Old path");
  KvDbObjectId surface;
  EXPECT_EQ(GetCADObjectId(&path->CoreRecord->HostData.SurfaceCADObjectID, surface), 1);
  EXPECT_EQ(surface, db_->layerZero());
  EXPECT_EQ(path->RequiredObjectIds, (std::vector<KvDbObjectId>{db_->continuousLinetype(), settingsId}));
  path->close();
}

// The links of those versions name control entities by their place in the
// list, counted from 1: each id goes to the entry it names; an index beyond
// the list drops its id.
TEST_F(ObjectFilingTest, LegacyLinksGoToTheControlEntitiesTheyName) {
  SettingsOf(db_);
  Tape tape(db_);
  WriteLegacyPathRecord(tape.writer(), 91000, u"Linked path", 2);
  KvDbDwgFiler& f = tape.filer();
  f.writeInt32(0);  // no surface
  f.writeInt32(2);
  f.writeHardPointerId(db_->byLayerLinetype());
  f.writeInt32(3);  // there is no third entry
  f.writeHardPointerId(db_->byBlockLinetype());
  f.writeInt32(1);
  f.writeHardPointerId(db_->continuousLinetype());
  f.writeInt32(0);
  f.writeInt32(0);  // no required objects

  auto* path = NewPathEntity(db_);
  EXPECT_EQ(path->dwgInFields(&tape.rewound()), Kv::eOk);
  ASSERT_NE(path->CoreRecord, nullptr);
  std::vector<KvDbObjectId> linked;
  std::vector<int32_t> objectIds;
  for (void* item = path->CoreRecord->HostData.ControlEntities.Head; item; item = HeaderOf(item)->Next) {
    const auto* control = static_cast<const ControlEntity*>(item);
    KvDbObjectId id;
    GetCADObjectId(&control->CADObjectID, id);
    linked.push_back(id);
    objectIds.push_back(control->ObjectID);
  }
  EXPECT_EQ(objectIds, (std::vector<int32_t>{100, 101}));
  EXPECT_EQ(linked, (std::vector<KvDbObjectId>{db_->continuousLinetype(), db_->byLayerLinetype()}));
  path->close();
}

TEST_F(ObjectFilingTest, TruncatedOrImpossibleLinksAreUnreadable) {
  SettingsOf(db_);
  struct Case {
    const char* what;
    std::function<void(KvDbDwgFiler&)> tail;
  };
  const Case cases[] = {
      {"a link without its id",
       [](KvDbDwgFiler& f) {
         f.writeInt32(0);
         f.writeInt32(2);
       }},
      {"more required ids than the tape holds",
       [&](KvDbDwgFiler& f) {
         f.writeInt32(0);
         f.writeInt32(0);
         f.writeInt32(3);
         f.writeHardPointerId(db_->layerZero());
       }},
      {"a negative count",
       [](KvDbDwgFiler& f) {
         f.writeInt32(0);
         f.writeInt32(0);
         f.writeInt32(-1);
       }},
  };
  for (const Case& c : cases) {
    Tape tape(db_);
    WriteLegacyPathRecord(tape.writer(), 91000, u"Old path");
    c.tail(tape.filer());
    auto* path = NewPathEntity(db_);
    EXPECT_EQ(path->dwgInFields(&tape.rewound()), Kv::eUnreadableData) << c.what;
    path->close();
  }
}

TEST_F(ObjectFilingTest, OlderLinksAreAnnouncedOncePerDrawing) {
  CopyText(Settings->ModuleFolder, 512, U16(PATHORA_BIN_DIR) + u"/");
  ASSERT_EQ(LoadUIModule(), 1);
  char16_t message[1024] = {};
  ASSERT_EQ(GetString(777, message, 1024, nullptr, nullptr, nullptr, nullptr), 1);
  KvDbDatabase* other = NewDrawing(false);
  SettingsOf(db_);
  SettingsOf(other);
  testing_support::CommandLineCapture().clear();
  size_t shown = 0;
  for (KvDbDatabase* database : {db_, db_, other}) {
    Tape tape(database);
    WriteLegacyPathRecord(tape.writer(), 89600, u"Older path");
    KvDbDwgFiler& f = tape.filer();
    f.writeInt32(0);  // no surface
    f.writeInt32(1);  // a dropped link
    f.writeHardPointerId(database->layerZero());
    f.writeInt32(77);  // ignored
    f.writeInt32(0);   // no required objects
    auto* path = NewPathEntity(database);
    EXPECT_EQ(path->dwgInFields(&tape.rewound()), Kv::eOk);
    path->close();
    const std::u16string& printed = testing_support::CommandLineCapture();
    size_t count = 0;
    for (size_t at = printed.find(message); at != std::u16string::npos; at = printed.find(message, at + 1)) ++count;
    shown = count;
  }
  EXPECT_EQ(shown, 2u);  // once for each drawing
}

// A path whose record claims a given data version: the record is one int32
// on the tape, so that only what follows it depends on the version.
class PathOfVersion : public swpaPathData {
 public:
  explicit PathOfVersion(int32_t version) : version_(version) {}
  void cvdFileRead(ReadStreamDetails* reader, int32_t) override {
    ASSERT_EQ(CreatePathDataInDrawing(0, 0, database()), 1);
    int32_t stand = 0;
    ReadLongFromStream(reader, u"Record", &stand);
    reader->DataVersion = version_;
  }

 private:
  int32_t version_;
};

// Which links follow the record goes by the magnitude of its version:
// 88000 to 92299 file the surface, below 90100 one dropped link and an
// ignored int32 (announced from 89500), from 90100 index and id pairs up
// to a 0; version 0 files nothing after the record.
TEST_F(ObjectFilingTest, TheLinksAfterTheRecordFollowTheVersionsRanges) {
  CopyText(Settings->ModuleFolder, 512, U16(PATHORA_BIN_DIR) + u"/");
  ASSERT_EQ(LoadUIModule(), 1);
  char16_t message[1024] = {};
  ASSERT_EQ(GetString(777, message, 1024, nullptr, nullptr, nullptr, nullptr), 1);
  enum Links { kNothing, kNone, kDropped, kIndexed };
  struct Case {
    int32_t version;
    Links links;
    bool announced;
  };
  const Case cases[] = {
      {0, kNothing, false},       {87999, kNone, false},    {88000, kDropped, false}, {89499, kDropped, false},
      {89500, kDropped, true},    {90099, kDropped, true},  {90100, kIndexed, false}, {92299, kIndexed, false},
      {92300, kNone, false},      {-87999, kNone, false},   {-88000, kDropped, false}, {-89500, kDropped, true},
      {-90100, kIndexed, false},  {-92300, kNone, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    KvDbDatabase* database = NewDrawing(false);  // each drawing announces once
    KvDbObjectId settingsId;
    SettingsOf(database, &settingsId);
    testing_support::CommandLineCapture().clear();
    Tape tape(database);
    KvDbDwgFiler& f = tape.filer();
    f.writeInt32(7);  // the record
    if (c.links != kNothing && c.links != kNone) {
      f.writeInt32(1);
      f.writeHardPointerId(database->layerZero());  // the surface
    }
    if (c.links == kDropped) {
      f.writeInt32(1);
      f.writeHardPointerId(database->byBlockLinetype());
      f.writeInt32(77);
    } else if (c.links == kIndexed) {
      f.writeInt32(4);  // no such control entity
      f.writeHardPointerId(database->byBlockLinetype());
      f.writeInt32(0);
    }
    if (c.links != kNothing) {
      f.writeInt32(1);
      f.writeHardPointerId(database->continuousLinetype());
    }
    auto* path = new PathOfVersion(c.version);
    AppendToModelSpace(database, path);
    EXPECT_EQ(path->dwgInFields(&tape.rewound()), Kv::eOk);
    EXPECT_TRUE(f.atEnd());
    ASSERT_NE(path->CoreRecord, nullptr);
    KvDbObjectId surface;
    const bool hasSurface = GetCADObjectId(&path->CoreRecord->HostData.SurfaceCADObjectID, surface) == 1;
    EXPECT_EQ(hasSurface, c.links == kDropped || c.links == kIndexed);
    const std::vector<KvDbObjectId> required =
        c.links == kNothing ? std::vector<KvDbObjectId>{}
                            : std::vector<KvDbObjectId>{database->continuousLinetype(), settingsId};
    EXPECT_EQ(path->RequiredObjectIds, required);
    EXPECT_EQ(testing_support::CommandLineCapture().find(message) != std::u16string::npos, c.announced);
    path->close();
  }
}

bool FailPaths(int32_t structId, int32_t) { return structId == kStructIdPathHeader; }

TEST_F(ObjectFilingTest, APathWhoseRecordCannotBeMadeIsUnreadable) {
  const KvDbObjectId pathId = AddPath(db_);
  swpaPathData* path = nullptr;
  ASSERT_EQ(kvdbOpenObject(path, pathId, Kv::kForRead), Kv::eOk);
  KvDbDwgFiler filer(db_, KvDbFilerType::kUndoFiler);
  ASSERT_EQ(path->dwgOutFields(&filer), Kv::eOk);
  path->close();
  auto* fresh = NewPathEntity(db_);
  SetAllocationFailureHook(FailPaths);
  filer.rewind();
  EXPECT_EQ(fresh->dwgInFields(&filer), Kv::eUnreadableData);
  SetAllocationFailureHook(nullptr);
  EXPECT_EQ(fresh->CoreRecord, nullptr);
  filer.rewind();
  EXPECT_EQ(fresh->dwgInFields(&filer), Kv::eOk);
  EXPECT_NE(fresh->CoreRecord, nullptr);
  fresh->close();
}

}  // namespace
}  // namespace objects_test
