// The drawing's settings object: finding or making it, what it refreshes,
// proxies in its place, its filing and its end.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "DrawingSettings.h"
#include "ObjectsTestSupport.h"
#include "clay/CLAY_Main.h"
#include "clay/CLAY_Text.h"
#include "db/DB_Library.h"
#include "db/DB_Records.h"
#include "db/DB_Stream.h"
#include "host/common/HOST_Filers.h"
#include "host/common/HOST_ObjectClasses.h"
#include "host/common/HOST_ObjectIds.h"
#include "host/common/HOST_SettingsObject.h"
#include "kovex/host.h"
#include "Paths.h"
#include "Slots.h"
#include "SpineVehicle.h"

namespace objects_test {
namespace {

using testing_support::TempDir;
using testing_support::U16;
using testing_support::U8;

// Asks for a drawing's settings with GetDrawingSettingsFromDatabase, changes the drawing or the
// record, and looks at what followed. The record is reached through a swpaSettingsData object in
// the drawing's named dictionaries, and PutUnderSettingsEntry fills that place with something else
// before the first ask. The filing tests drive swpaSettingsData directly with filers,
// LegacySettings supplying records of older data versions. Records are counted through
// UsedCounter, so whoever still holds one decides how long a detached record can be read.
int32_t flushes = 0;
// Stands in for the display flush slot so that a test can count the calls. The counter is shared
// by the whole process, so a test zeroes it before the calls it wants to measure.
int32_t CountFlush() {
  ++flushes;
  return 1;
}

// Moves on by one character after a match, so overlapping matches count too: "aa" occurs twice in
// "aaa". An empty part would match at every position, so callers must pass real text.
size_t Occurrences(const std::u16string& text, const std::u16string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::u16string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A settings record as data of a version from 80300 up to 150049 holds it,
// value by value: no views, styles or pools, the sub-record list ended at
// once, then the trailer.
class LegacySettings {
 public:
  LegacySettings(WriteStreamDetails* w, int32_t version) : w_(w), v_(version) {}

  // The values carry no distinguishing names, so their order and types alone make the record; one
  // value too many or too few shifts everything after it. Version 90000, for instance, takes the
  // branches for 87500 and 88000 but not those for 92200 and 92300.
  void Write() {
    Long(v_);  // DataVersion
    Long(v_).Text(u"").Text(u"").Text(u"Old host");  // version data
    Long(0).Long(0);
    PathDisplay();
    Long(1).Long(0).Long(1).Text(u"").Text(u"Default").Text(u"").Long(0);  // the main report
    Model();
    // Older data has this value here, data from 87500 on has one further down instead, so each
    // version writes exactly one of the two.
    if (v_ < 87500) Long(0);
    Text(u"Old project").Text(u"");
    if (v_ >= 92200) Long(0);
    Unit();
    Double(1).Double(0);
    for (int i = 0; i < 8; ++i) Unit();
    Long(2000000).Long(1000000);
    if (v_ >= 87500) Long(0);
    if (v_ >= 88000) Long(0).Text(u"");
    if (v_ >= 92300) Short(0).Text(u"").Short(0);
    Long(1).Long(1).Long(1).Long(0).Long(3).Long(0).Long(0);
    if (v_ >= 88000) Text(u"0").Text(u"SWP#");
    Long(0).Text(u"");
    Long(1000).Long(1).Long(30000).Long(1).Long(1).Long(6);
    for (int i = 0; i < 8; ++i) Long(0);
    Long(0);  // no sub-records
    Long(24680).Long(13579).Long(97531).Long(86420);
  }

 private:
  // Returning the writer lets calls be chained. Chained member calls run from left to right, so
  // the order in the source is the order in the stream.
  LegacySettings& Long(int32_t value) {
    WriteLongToStream(w_, u"Long", value);
    return *this;
  }
  LegacySettings& Short(int16_t value) {
    WriteShortToStream(w_, u"Short", value);
    return *this;
  }
  LegacySettings& Double(double value) {
    WriteDoubleToStream(w_, u"Double", value);
    return *this;
  }
  LegacySettings& Text(const char16_t* text) {
    WriteStringToStream(w_, u"Text", text);
    return *this;
  }
  // Returns nothing, unlike the single-value writers, so it ends a chain and has to stand as a
  // statement of its own.
  void Unit() { Long(0).Long(0).Long(0).Long(0).Long(0).Text(u"").Text(u"").Double(1); }
  // The layout changes at 88001, not at 88000 as in Write: from there a leading Short is added and
  // three of the Longs are gone. Version 88000 therefore still gets the older form here while
  // taking the newer branches in Write.
  void DisplayAttributes() {
    if (v_ >= 88001) Short(0);
    Long(0).Long(0).Long(0).Text(u"");
    if (v_ < 88001) Long(0);
    Long(0).Long(1000);
    if (v_ < 88001) Long(0);
    Long(0);
    if (v_ < 88001) Long(0);
    Text(u"").Long(0);
  }
  void ReportAttributes() {
    Long(1);
    DisplayAttributes();
    DisplayAttributes();
  }
  // Writes eight report blocks (3 + 1 + 4), each with two display blocks. A mistake in
  // DisplayAttributes is thus repeated sixteen times before the rest of the record is reached.
  void PathDisplay() {
    Long(0).Long(0).Text(u"");
    for (int i = 0; i < 3; ++i) ReportAttributes();
    Long(0);
    ReportAttributes();
    Long(0).Long(0).Long(0);
    for (int i = 0; i < 4; ++i) ReportAttributes();
  }
  void Model() {
    Long(0);
    // Version 92200 adds two values to the record, this one and the one after the project texts in
    // Write; the two conditions must stay in step.
    if (v_ >= 92200) Long(0);
    Long(0).Long(0).Long(0).Long(0);
    Long(0).Long(0).Long(0);
    Long(0).Long(0).Long(0).Long(0);
    for (int i = 0; i < 2; ++i) {
      Long(0).Double(0);
      Unit();
      Double(0);
      Unit();
      for (int k = 0; k < 9; ++k) Long(0);
    }
    for (int i = 0; i < 9 + 5 + 2; ++i) Long(0);
  }

  // Not owned: the stream must outlive this writer, and its status after Write is for the caller
  // to check.
  WriteStreamDetails* w_;
  int32_t v_;
};

// Adds to the common fixture a way to occupy the settings entry before the first ask, so that the
// lookup meets an object it did not make.
class SettingsObjectTest : public ObjectsTest {
 protected:
  // Puts an object under the settings entry of the drawing (closed).
  void PutUnderSettingsEntry(KvDbDatabase* database, KvDbObject* object) {
    KvDbDictionary* names = nullptr;
    ASSERT_EQ(database->getNamedObjectsDictionary(names, Kv::kForWrite), Kv::eOk);
    auto* folder = new KvDbDictionary();
    KvDbObjectId folderId, id;
    // The folder is filed first and stays open, so that the object can be put into it after the
    // parent dictionary is closed.
    ASSERT_EQ(names->setAt(kSettingsDictionaryName, folder, folderId), Kv::eOk);
    names->close();
    ASSERT_EQ(folder->setAt(kSettingsEntryName, object, id), Kv::eOk);
    object->close();
    folder->close();
  }
};

TEST_F(SettingsObjectTest, TheFirstAskMakesTheSettingsObjectAndLaterAsksFindIt) {
  CopyText(Settings->ModuleFolder, 512, U16(PATHORA_BIN_DIR) + u"/");
  ASSERT_EQ(LoadUIModule(), 1);
  StoreSlot<slot::FlushCADDisplayTextBuffer>(Settings, CountFlush);
  flushes = 0;
  char16_t added[512] = {};
  // The expected message is fetched and checked to be non-empty before anything is counted, since
  // Occurrences would find an empty text everywhere.
  GetString(101, added, 512, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(added[0], u'\0');
  // Drops whatever loading the module may have printed, so that only the asks below are counted.
  testing_support::CommandLineCapture().clear();

  KvDbObjectId first, second;
  DrawingSettings* settings = GetDrawingSettingsFromDatabase(db_, &first);
  ASSERT_NE(settings, nullptr);
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(GetDrawingSettingsFromDatabase(db_, &second), settings);
  EXPECT_EQ(second, first);
  EXPECT_EQ(GetDrawingSettingsFromDatabase(nullptr, &second), settings);  // the working drawing
  // Three asks came before this, but only the one that made the object may print the message and
  // flush the display.
  EXPECT_EQ(Occurrences(testing_support::CommandLineCapture(), added), 1u);
  EXPECT_EQ(flushes, 1);

  swpaSettingsData* object = nullptr;
  ASSERT_EQ(kvdbOpenObject(object, first, Kv::kForRead), Kv::eOk);
  EXPECT_EQ(object->GetSettingsPtr(), settings);
  object->close();
  KvDbDictionary* names = nullptr;
  ASSERT_EQ(db_->getNamedObjectsDictionary(names, Kv::kForRead), Kv::eOk);
  KvDbObjectId folderId;
  EXPECT_EQ(names->getAt(kSettingsDictionaryName, folderId), Kv::eOk);
  names->close();
  KvDbDictionary* folder = nullptr;
  ASSERT_EQ(kvdbOpenObject(folder, folderId, Kv::kForRead), Kv::eOk);
  EXPECT_EQ(folder->numEntries(), 1);
  folder->close();
  EXPECT_EQ(CurrentDrawingSettingsPtr(), settings);
}

TEST_F(SettingsObjectTest, TheBaseAngleIsKeptInThousandthsOfADegree) {
  struct Row {
    double degrees;
    bool clockwise;
    int32_t expected;
  };
  // Degrees times 1000, rounded to the nearest whole: 0.0004 gives 0.4 and so 0, 0.0006 gives 0.6
  // and so 1. 359.9999 rounds up to 360000 and is not wrapped round to 0.
  const Row rows[] = {{90, false, 90000}, {30, true, 30000}, {0, false, 0}, {0.0004, false, 0}, {0.0006, false, 1},
                      {359.9999, false, 360000}};
  for (const Row& row : rows) {
    const double radians = row.degrees * std::numbers::pi / 180.0;
    db_->setAngbase(radians);
    db_->setAngdir(row.clockwise);
    // The same drawing is asked on every pass, so from the second row on this also shows that an
    // existing settings object is refreshed and not just filled when made.
    DrawingSettings* settings = GetDrawingSettingsFromDatabase(db_, nullptr);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->AngleBase, row.expected) << row.degrees;
    // The angle in radians is kept unrounded, hence the exact comparison.
    EXPECT_EQ(settings->AngleBaseRadians, radians);
    EXPECT_EQ(settings->AngleDirection, row.clockwise ? 1 : 0);
  }
}

TEST_F(SettingsObjectTest, TheDrawingsFileNameIsThePathWithoutItsFolder) {
  struct Row {
    const char16_t* path;
    const char16_t* name;
  };
  const Row rows[] = {{u"C:\\a\\b.dwg", u"b.dwg"},     {u"/a/b.dwg", u"b.dwg"}, {u"b.dwg", u"b.dwg"},
                      {u"C:\\a/b\\c.dwg", u"c.dwg"}, {u"C:b.dwg", u"b.dwg"},  {u"/a/", u""},
                      {u"", u""}};
  // The name starts after the last backslash, slash or colon, whichever comes last, so mixed
  // separators work. A path that ends in a separator has an empty name.
  for (const Row& row : rows) EXPECT_EQ(DrawingFileNameOf(row.path), row.name) << U8(row.path);

  TempDir dir;
  const std::u16string path = (dir.path() / "site plan.kvxd").u16string();
  ASSERT_EQ(db_->saveAs(path, KvDbSaveFormat::kKvxd), Kv::eOk);
  DrawingSettings* settings = GetDrawingSettingsFromDatabase(db_, nullptr);
  EXPECT_EQ(Text(settings->DrawingFilePath), path);
  EXPECT_EQ(Text(settings->DrawingFileName), u"site plan.kvxd");
}

TEST_F(SettingsObjectTest, AnObjectOfAnotherClassUnderTheEntryStandsInForTheSettingsObject) {
  auto* proxy = new KvDbProxyObject();
  // The proxy even carries the settings class's name, yet it must still not be taken for the real
  // object.
  proxy->proxyData().className = u"swpaSettingsData";
  PutUnderSettingsEntry(db_, proxy);
  KvDbObjectId id;
  DrawingSettings* settings = GetDrawingSettingsFromDatabase(db_, &id);
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->IsProxySettings, 1);
  EXPECT_TRUE(id.isNull());
  EXPECT_EQ(GetDrawingSettingsFromDatabase(db_, nullptr), settings);
  EXPECT_TRUE(FindSettingsObjectId(db_).isNull());

  KvDbDatabase* other = NewDrawing();
  // A plain dictionary serves as the second foreign object, showing that the rule is not limited
  // to proxies.
  PutUnderSettingsEntry(other, new KvDbDictionary());
  DrawingSettings* foreign = GetDrawingSettingsFromDatabase(other, &id);
  ASSERT_NE(foreign, nullptr);
  EXPECT_NE(foreign, settings);
  EXPECT_EQ(foreign->IsProxySettings, 1);
  EXPECT_TRUE(id.isNull());
  // Nothing marks settings that no settings object holds.
  EXPECT_EQ(_impWriteDrawingSettingsToDrawing(foreign), -1);

  // Settings that no settings object holds come with a reference each time;
  // this test lets go of them.
  for (DrawingSettings* unheld : {settings, foreign})
    for (int32_t n = unheld->UsedCounter, i = 0; i < n; ++i) {
      // The count was copied into n beforehand because the last release may end the record, so it
      // must not be read again in the loop condition. The release gets the address of a copy,
      // which leaves the loop's own pointer alone.
      DrawingSettings* reference = unheld;
      ReleaseDrawingSettings(&reference);
    }
}

TEST_F(SettingsObjectTest, WithoutAWorkingDrawingThereAreNoSettings) {
  kovex::SetWorkingDatabase(nullptr);
  // Starts as a valid id so that the null check below proves the failed call cleared it.
  KvDbObjectId id = db_->layerZero();
  EXPECT_EQ(GetDrawingSettingsFromDatabase(nullptr, &id), nullptr);
  EXPECT_TRUE(id.isNull());
  EXPECT_EQ(CurrentDrawingSettingsPtr(), nullptr);
}

TEST_F(SettingsObjectTest, OnlyBinaryFilingsClearTheModifiedMark) {
  KvDbObjectId id;
  DrawingSettings* settings = GetDrawingSettingsFromDatabase(db_, &id);
  swpaSettingsData* object = nullptr;
  ASSERT_EQ(kvdbOpenObject(object, id, Kv::kForRead), Kv::eOk);
  // Set by hand so that each filing has a mark to clear or leave; the DXF filing comes first
  // because the binary one removes it.
  settings->SettingsModified = 1;
  KvDbDxfFiler dxf(db_);
  EXPECT_EQ(object->dxfOutFields(&dxf), Kv::eOk);
  EXPECT_EQ(settings->SettingsModified, 1);
  KvDbDwgFiler dwg(db_);
  EXPECT_EQ(object->dwgOutFields(&dwg), Kv::eOk);
  EXPECT_EQ(settings->SettingsModified, 0);
  object->close();

  // Set again because the binary filing above cleared it; this time the write goes through the
  // drawing and not through a filer of the test's own.
  settings->SettingsModified = 1;
  EXPECT_EQ(WriteDrawingSettingsToDrawing(settings), 1);
  EXPECT_EQ(settings->SettingsModified, 0);
  EXPECT_EQ(WriteDrawingSettingsToDrawing(nullptr), -1);
}

TEST_F(SettingsObjectTest, ADxfSettingsObjectWithoutItsMarkerIsRefused) {
  KvDbObjectId id;
  GetDrawingSettingsFromDatabase(db_, &id);
  swpaSettingsData* object = nullptr;
  ASSERT_EQ(kvdbOpenObject(object, id, Kv::kForRead), Kv::eOk);
  KvDbDxfFiler good(db_);
  ASSERT_EQ(object->dxfOutFields(&good), Kv::eOk);
  object->close();
  // The same items with the marker taken out.
  std::vector<KvDbDxfFiler::Item> items = good.items();
  // get_if gives null for an item that holds no text, so such items are kept whatever their code.
  // Only the item with both code 100 and the marker text goes.
  std::erase_if(items, [](const KvDbDxfFiler::Item& item) {
    const auto* text = std::get_if<std::u16string>(&item.value);
    return item.code == 100 && text && *text == u"swpaSweptonSettings";
  });
  KvDbDxfFiler bad(db_);
  bad.setItems(items);
  swpaSettingsData unmarked;
  EXPECT_EQ(unmarked.dxfInFields(&bad), Kv::eBadDxfSequence);
  // A refused read leaves the object without a record, not with a half-filled one.
  EXPECT_EQ(unmarked.Settings, nullptr);

  // Writing left the filer at its end, so it has to go back to the start. Reading the untouched
  // items successfully shows that the missing marker alone caused the refusal.
  good.rewind();
  swpaSettingsData marked;
  EXPECT_EQ(marked.dxfInFields(&good), Kv::eOk);
  EXPECT_NE(marked.Settings, nullptr);
}

TEST_F(SettingsObjectTest, SettingsFiledByTheLinkedVersionsReadTheirSurfaceLink) {
  // Data of versions 88000 to 92299 follows the settings record with a
  // presence flag and, when it is set, the surface as a soft pointer; other
  // versions carry neither.
  struct Case {
    int32_t version;
    int32_t present;  // -1: nothing follows the record
    Kv::ErrorStatus status;
    bool surface;
  };
  // The cases sit on both edges of the range: 88000 and 92299 are inside, 87999 and 92300 just
  // outside.
  const Case cases[] = {
      {88000, 1, Kv::eOk, true},
      {90000, 0, Kv::eOk, false},
      {92299, 1, Kv::eOk, true},
      {92299, -1, Kv::eUnreadableData, false},  // the flag is missing
      {87999, -1, Kv::eOk, false},
      {92300, -1, Kv::eOk, false},  // one past the linked versions
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.version << " present " << c.present);
    KvDbDwgFiler filer(db_);
    swpaSettingsData written;
    // The qualified call files only the base class's part, which dwgInFields expects ahead of the
    // record. The legacy record is then written by hand through the same filer.
    ASSERT_EQ(written.KvDbObject::dwgOutFields(&filer), Kv::eOk);
    HostFilerPair filers{&filer, nullptr};
    WriteStreamDetails writer;
    HostFilerBackend::SetUpWriteStream(&writer, &filers);
    LegacySettings(&writer, c.version).Write();
    ASSERT_EQ(writer.Status, 1);
    // Three forms come out of this: -1 writes nothing, 0 the flag alone, 1 the flag and a pointer.
    // Layer zero serves as the target merely because its id exists in the drawing.
    if (c.present >= 0) filer.writeInt32(c.present);
    if (c.present > 0) filer.writeSoftPointerId(db_->layerZero());
    filer.rewind();
    swpaSettingsData read;
    EXPECT_EQ(read.dwgInFields(&filer), c.status);
    // Holds for the unreadable case too: the record is complete before the missing flag is
    // noticed, so its settings and title are there despite the error status.
    ASSERT_NE(read.Settings, nullptr);
    EXPECT_EQ(Text(read.Settings->ProjectTitle), u"Old project");
    KvDbObjectId surface;
    // The call has to stand left of the && because it fills in surface, which the right side then
    // compares.
    EXPECT_EQ(GetCADObjectId(&read.Settings->SurfaceCADObjectID, surface) == 1 && surface == db_->layerZero(),
              c.surface);
  }
}

// The live vehicles of a library.
int32_t VehicleCount(const LibraryFileDetails* library) {
  // Deleted entries stay linked in the list and have to be skipped one by one. A null library
  // counts as empty.
  int32_t count = 0;
  for (void* item = library ? library->ObjectMap.Head : nullptr; item; item = HeaderOf(item)->Next) {
    const auto* entry = static_cast<const ObjectMapEntry*>(item);
    if (entry->ObjectStructID == kStructIdVehicle && !entry->General.Deleted) ++count;
  }
  return count;
}

// The entry of the path's own library that maps its spine vehicle.
ObjectMapEntry* PathVehicleEntry(const KvDbObjectId& pathId) {
  // Gives null when the path cannot be opened. The entry belongs to the path's own library, so the
  // caller must not free it, and the path needs a spine vehicle for the lookup to work.
  swpaPathData* path = nullptr;
  if (kvdbOpenObject(path, pathId, Kv::kForRead) != Kv::eOk) return nullptr;
  const PathHeader* record = path->Path();
  path->close();
  return FindObjectMapStruct(record->VehicleData, record->SpineVehicle->VehicleOMID);
}

// The vehicle that a path of the drawing drives joins the drawing's vehicle
// pool when the settings object is made (or read), once: a vehicle the pool
// holds already is not copied again, and an erased path adds nothing.
TEST_F(SettingsObjectTest, TheVehiclesOfTheDrawingsPathsJoinItsVehiclePool) {
  const KvDbObjectId pathId = AddPath(db_);
  // Makes sure that adding the path has not already made the settings object; otherwise the pool
  // would not show what making it brings in.
  ASSERT_TRUE(FindSettingsObjectId(db_).isNull());
  DrawingSettings* settings = SettingsOf(db_);
  ASSERT_NE(settings, nullptr);
  ASSERT_NE(settings->VehiclePool, nullptr);
  EXPECT_EQ(VehicleCount(settings->VehiclePool), 1);
  ObjectMapEntry* vehicle = PathVehicleEntry(pathId);
  ASSERT_NE(vehicle, nullptr);
  int32_t pooled = 0;
  EXPECT_EQ(VehicleExists(vehicle, settings->VehiclePool, &pooled), 1);
  EXPECT_NE(pooled, 0);
  // Reports success even though there is nothing left to add; the unchanged count below shows that
  // no copy was made.
  EXPECT_EQ(AddMissingVehiclesToPool(settings), 1);
  EXPECT_EQ(VehicleCount(settings->VehiclePool), 1);

  KvDbDatabase* other = NewDrawing();
  const KvDbObjectId erasedId = AddPath(other);
  swpaPathData* erased = nullptr;
  ASSERT_EQ(kvdbOpenObject(erased, erasedId, Kv::kForWrite), Kv::eOk);
  // Erased before the first ask, so the settings object is made while the drawing still has the
  // path's object but only in its erased state.
  ASSERT_EQ(erased->erase(), Kv::eOk);
  erased->close();
  DrawingSettings* otherSettings = SettingsOf(other);
  ASSERT_NE(otherSettings, nullptr);
  EXPECT_EQ(VehicleCount(otherSettings->VehiclePool), 0);
}

TEST_F(SettingsObjectTest, TheSettingsGoWithTheirObjectUnlessTheyHoldNewerData) {
  KvDbObjectId id;
  DrawingSettings* settings = GetDrawingSettingsFromDatabase(db_, &id);
  // Compared after the erase: with IncompatibleData set, the object's end must neither drop a
  // reference nor detach the record.
  const int32_t held = settings->UsedCounter;
  settings->IncompatibleData = 1;
  ASSERT_TRUE(db_->eraseObject(id));
  EXPECT_EQ(settings->UsedCounter, held);
  EXPECT_EQ(settings->IsDetached, 0);
  settings->IncompatibleData = 0;

  // Settings whose object went are detached: the drawing's next settings
  // are new ones. A path still holding the old ones keeps them until it goes.
  KvDbDatabase* other = NewDrawing();
  DrawingSettings* first = GetDrawingSettingsFromDatabase(other, &id);
  // Must come before the erase: the path's hold on the record is what allows first to be read
  // after its object is gone.
  const KvDbObjectId path = AddPath(other);
  ASSERT_TRUE(other->eraseObject(id));
  EXPECT_EQ(first->IsDetached, 1);
  EXPECT_EQ(first->OwnerDatabase, nullptr);
  DrawingSettings* second = GetDrawingSettingsFromDatabase(other, nullptr);
  // Meaningful only because the path keeps the old record alive, so its address cannot have been
  // given to the new one.
  EXPECT_NE(second, first);
  EXPECT_EQ(second->IsDetached, 0);
  EXPECT_TRUE(other->eraseObject(path));  // ASan: the old settings go with it, once
}

// A record found through its drawing's settings object is detached only
// while another record of that same drawing is detached: a detached record
// of another drawing does not keep it so.
TEST_F(SettingsObjectTest, OnlyADetachedRecordOfTheSameDrawingKeepsTheSettingsDetached) {
  KvDbObjectId id;
  KvDbDatabase* other = NewDrawing();
  DrawingSettings* gone = GetDrawingSettingsFromDatabase(other, &id);
  // Keeps the other drawing's record in existence after its object is erased, so that a detached
  // record is really around during the ask below.
  const KvDbObjectId path = AddPath(other);
  ASSERT_TRUE(other->eraseObject(id));
  ASSERT_EQ(gone->IsDetached, 1);

  DrawingSettings* settings = GetDrawingSettingsFromDatabase(db_, nullptr);
  ASSERT_NE(settings, nullptr);
  // Set by hand while the settings object is still in place; the next ask must find the same
  // record and take the mark off, although the other drawing's record stays detached.
  settings->IsDetached = 1;
  EXPECT_EQ(GetDrawingSettingsFromDatabase(db_, nullptr), settings);
  EXPECT_EQ(settings->IsDetached, 0);
  // Lets go of the last hold on the other drawing's detached record.
  EXPECT_TRUE(other->eraseObject(path));
}

}  // namespace
}  // namespace objects_test
