// The six object classes: registration, kinds, copies and jig copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AirportStands.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Registry.h"
#include "clay/CLAY_sChar.h"
#include "DoFuncData.h"
#include "drv/DRV_PATH.h"
#include "host/common/HOST_ObjectClasses.h"
#include "host/common/HOST_Services.h"
#include "host/common/HOST_SettingsObject.h"
#include "Junctions.h"
#include "kovex/kvrx.h"
#include "ObjectsTestSupport.h"
#include "Parking.h"
#include "PathModel.h"
#include "Paths.h"

namespace objects_test {
namespace object_classes_test {

using testing_support::U8;

// Checks the custom object classes from class dictionary to drawing: descriptors first, then the
// ids and markers of freshly made objects, then clones, jig copies, drawing, snapping and erasing.
// An entity reaches its data through CoreRecord, which may be null, so many tests pair an object
// that has a record with one that has none. Tests that need a path open it by id from db_ and
// close it at the end. Hooks and report slots take plain functions, so what they observe goes into
// shared state that a test must reset before the call it measures.
class ObjectClassesTest : public ObjectsTest {};

// The sequence matters as well as the names, because the first test compares the whole list. The
// general entity stands ahead of the four classes that name it as their parent.
const std::vector<std::u16string> kClassOrder = {u"swpaCorvaldGeneralEntity", u"swpaSettingsData",
                                                 u"swpaAirportStand",         u"swpaJunction",
                                                 u"swpaParkingData",          u"swpaPathData"};

TEST_F(ObjectClassesTest, SixClassesAreRegisteredInOrderWithTheirParentsAndFiling) {
  std::vector<std::u16string> order;
  // Classes outside the list are skipped, so others may sit between these six. A class that is
  // missing, registered twice or out of place still makes the two vectors differ.
  for (const KvRxClass* descriptor : kvrxClasses())
    if (std::find(kClassOrder.begin(), kClassOrder.end(), descriptor->name()) != kClassOrder.end())
      order.push_back(descriptor->name());
  EXPECT_EQ(order, kClassOrder);

  struct Row {
    const char16_t* name;
    const char16_t* parent;
    const char16_t* dxfName;
    int32_t proxyFlags;
    bool made;  // has a pseudo-constructor
  };
  const Row rows[] = {
      {u"swpaCorvaldGeneralEntity", u"KvDbEntity", u"SweptonGeneralEntity", 893, false},
      {u"swpaSettingsData", u"KvDbObject", u"PathoraSettings", 0, true},
      {u"swpaAirportStand", u"swpaCorvaldGeneralEntity", u"PathoraAirportStand", 893, true},
      {u"swpaJunction", u"swpaCorvaldGeneralEntity", u"PathoraJunction", 893, true},
      {u"swpaParkingData", u"swpaCorvaldGeneralEntity", u"PathoraParkingRow", 893, true},
      {u"swpaPathData", u"swpaCorvaldGeneralEntity", u"PathoraPath", 893, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(U8(row.name));
    const KvRxClass* descriptor = kvrxClassDictionaryFind(row.name);
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(descriptor->parentName(), row.parent);
    // The parent is checked twice: parentName() is the stored name, while myParent() must already
    // be linked to a real descriptor. The assertion guards the dereference that follows.
    ASSERT_NE(descriptor->myParent(), nullptr);
    EXPECT_EQ(descriptor->myParent()->name(), row.parent);
    EXPECT_EQ(descriptor->dxfName(), row.dxfName);
    EXPECT_EQ(descriptor->dwgVersion(), 33);
    EXPECT_EQ(descriptor->maintenanceVersion(), 55);
    EXPECT_EQ(descriptor->proxyFlags(), row.proxyFlags);
    // The general entity is the one row without a pseudo-constructor, so it cannot be made through
    // its descriptor; the other five can.
    EXPECT_EQ(descriptor->pseudoConstructor() != nullptr, row.made);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test: the result is 0 when the text begins that way and npos otherwise. What follows the
    // prefix is left open.
    EXPECT_EQ(descriptor->appName().rfind(u"SWPA_Swepton |Product Desc: ", 0), 0u);
  }
  // Each class makes objects of its own.
  std::unique_ptr<KvRxObject> path(kvrxClassDictionaryFind(u"swpaPathData")->create());
  EXPECT_NE(swpaPathData::cast(path.get()), nullptr);
  std::unique_ptr<KvRxObject> settings(kvrxClassDictionaryFind(u"swpaSettingsData")->create());
  EXPECT_NE(swpaSettingsData::cast(settings.get()), nullptr);
}

TEST_F(ObjectClassesTest, RegisteringTwiceKeepsTheDescriptors) {
  const KvRxClass* before = swpaPathData::desc();
  // Pointers are compared, not names: a second registration that replaced the descriptor would
  // leave pointers taken earlier, like this one, out of date.
  RegisterDbxClasses();
  EXPECT_EQ(swpaPathData::desc(), before);
  EXPECT_EQ(kvrxClassDictionaryFind(u"swpaPathData"), before);
}

TEST_F(ObjectClassesTest, AnotherDescriptorUnderTheNameStopsTheHost) {
  // The statement runs in a child process, so the replaced descriptor and the exit do not touch
  // the other tests. The name is first given to a foreign descriptor with another parent; rxInit
  // must then end the process with code 6 and print the message to stderr.
  EXPECT_EXIT(
      {
        deleteKvRxClass(swpaJunction::desc());
        newKvRxClass(u"swpaJunction", u"KvDbObject");
        swpaJunction::rxInit();
      },
      testing::ExitedWithCode(6), "Class mismatch");
}

TEST_F(ObjectClassesTest, UnregisteringLeavesOnlyTheBaseClass) {
  UnregisterDbxClasses();
  // The expected value is itself a comparison: true for the general entity and false for the other
  // five names.
  for (const std::u16string& name : kClassOrder)
    EXPECT_EQ(kvrxIsClassRegistered(name), name == u"swpaCorvaldGeneralEntity") << U8(name);
}

// The body is empty because the test compares the address of this function and needs nothing from
// a call.
void RecordingAppNameChange(const KvRxClass*, std::u16string&, int32_t) {}

TEST_F(ObjectClassesTest, EitherFormOfRegistrationPassesTheApplicationNameCallbackThrough) {
  // The classes must be gone first, so that the two rxInit calls below make new descriptors. The
  // form with an argument stores the callback, and the form without one leaves it null.
  UnregisterDbxClasses();
  swpaPathData::rxInit(RecordingAppNameChange);
  swpaParkingData::rxInit();
  EXPECT_EQ(swpaPathData::desc()->appNameChangeFunc(), &RecordingAppNameChange);
  EXPECT_EQ(swpaParkingData::desc()->appNameChangeFunc(), nullptr);
}

TEST_F(ObjectClassesTest, CastFollowsTheClassTree) {
  auto line = std::make_unique<KvDbLine>();
  auto settings = std::make_unique<swpaSettingsData>();
  auto junction = std::make_unique<swpaJunction>();
  auto path = std::make_unique<swpaPathData>();
  EXPECT_EQ(swpaPathData::cast(nullptr), nullptr);
  EXPECT_EQ(swpaPathData::cast(line.get()), nullptr);
  // The settings class descends from KvDbObject, not from the general entity, so it fails both
  // this cast and the last one below. The junction shares the path's parent: it casts to that
  // parent but not to its sibling.
  EXPECT_EQ(swpaPathData::cast(settings.get()), nullptr);
  EXPECT_EQ(swpaPathData::cast(junction.get()), nullptr);
  EXPECT_EQ(swpaCorvaldGeneralEntity::cast(junction.get()), junction.get());
  EXPECT_EQ(swpaCorvaldGeneralEntity::cast(path.get()), path.get());
  EXPECT_EQ(swpaCorvaldGeneralEntity::cast(settings.get()), nullptr);
}

TEST_F(ObjectClassesTest, KindsCarryTheirIdsMarkersAndLayerNames) {
  struct Row {
    std::unique_ptr<swpaCorvaldGeneralEntity> object;
    int32_t id;
    std::u16string marker;
    int32_t hardPointers;
  };
  // The order of the rows is used again below, where rows[2] is the airport stand and rows[0] the
  // path. The objects are newly made, which is why their CoreRecord is expected to be null.
  Row rows[] = {
      {std::make_unique<swpaPathData>(), 900, u"swpaSweptonPath", 1},
      {std::make_unique<swpaParkingData>(), 901, u"swpaSweptonParkingRow", 0},
      {std::make_unique<swpaAirportStand>(), 902, u"swpaSweptonBoardingBridge", 0},
      {std::make_unique<swpaJunction>(), 904, u"swpaSweptonJunction", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    EXPECT_EQ(row.object->DwgStructID, row.id);
    ASSERT_NE(row.object->ExternalFunctions, nullptr);
    EXPECT_EQ(row.object->ExternalFunctions->DwgStructID, row.id);
    EXPECT_EQ(Text(row.object->cvdGetDXFSubClassName()), row.marker);
    EXPECT_EQ(row.object->cvdUseHardObjectPointers(), row.hardPointers);
    EXPECT_EQ(row.object->CoreRecord, nullptr);
  }
  // The buffer starts as "x" so that a call which writes nothing is noticed. It is not reset
  // between the two calls: the stand leaves "0" in it, and the path must then overwrite that with
  // an empty string.
  char16_t name[1024] = u"x";
  DoFuncData context;
  rows[2].object->cvdGetLayerName(&context, name);
  EXPECT_EQ(Text(name), u"0");
  rows[0].object->cvdGetLayerName(&context, name);
  EXPECT_EQ(Text(name), u"");
}

TEST_F(ObjectClassesTest, AKindWithoutHandlerTableKeepsNoKind) {
  // The registry has to go before the junction is constructed, since the constructor is what would
  // set the kind. Setting 904 by hand afterwards is refused as well, and the id stays 0.
  ReleaseObjectKindRegistry();
  swpaJunction junction;
  EXPECT_EQ(junction.DwgStructID, 0);
  EXPECT_EQ(junction.ExternalFunctions, nullptr);
  junction.SetDwgStructID(904);
  EXPECT_EQ(junction.DwgStructID, 0);
}

TEST_F(ObjectClassesTest, JigCloneOfAPathMarksTheCopyAndClearsTheSource) {
  const KvDbObjectId id = AddPath(db_);
  swpaPathData* path = nullptr;
  ASSERT_EQ(kvdbOpenObject(path, id, Kv::kForWrite), Kv::eOk);
  path->setColorIndex(3);
  // The flag on the source is what the plain clone() below reacts to. It moves rather than being
  // copied: the copy ends with 1 and the source with 0, while colour and layer are the same on
  // both.
  path->CoreRecord->HostData.InJig = 1;
  std::unique_ptr<KvRxObject> made(path->clone());
  auto* copy = swpaPathData::cast(made.get());
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->CoreRecord, nullptr);
  EXPECT_NE(copy->CoreRecord, path->CoreRecord);
  EXPECT_EQ(copy->CoreRecord->HostData.InJig, 1);
  EXPECT_EQ(path->CoreRecord->HostData.InJig, 0);
  EXPECT_EQ(copy->colorIndex(), 3);
  EXPECT_EQ(copy->layerId(), path->layerId());
  EXPECT_EQ(copy->DwgStructID, 900);

  // A copy for the drawing stays out of jig mode, and with share takes the
  // required objects.
  path->AddRequiredObjectId(db_->continuousLinetype());
  // The source left jig mode with the first clone, so this copy starts from a cleared flag. The
  // third argument is the share flag; with 1 the linetype added above must turn up in the copy's
  // required objects.
  std::unique_ptr<KvRxObject> shared(path->clone(1, 1, 1));
  auto* second = swpaPathData::cast(shared.get());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->CoreRecord->HostData.InJig, 0);
  EXPECT_EQ(second->ContainsRequiredObject(db_->continuousLinetype()), 1);
  path->close();
}

// A copy made for the drawing takes its base layer by the layering
// convention: the name the source's base layer was given stays with the
// source alone. It is numbered afresh (the lowest number free in the
// drawing) and stands on the layer that its new number names; a jig copy
// keeps the source's number and layer.
TEST_F(ObjectClassesTest, ACopyForTheDrawingLeavesTheSourcesBaseLayerNameBehind) {
  const KvDbObjectId id = AddPath(db_);
  swpaPathData* path = nullptr;
  ASSERT_EQ(kvdbOpenObject(path, id, Kv::kForWrite), Kv::eOk);
  CopyTosChar("ObjectClassesTest", __LINE__, &path->Path()->Graphics.LayerName, u"SITE PATHS");
  path->CoreRecord->HostData.LayeringConvention = 2;  // the fixed code and the number
  // The expected numbers below rest on this: with 1 taken by the source, the lowest free number
  // for a new path is 2.
  ASSERT_EQ(path->CoreRecord->HostData.ID, 1);
  path->close();
  ASSERT_EQ(kvdbOpenObject(path, id, Kv::kForRead), Kv::eOk);  // as the host copies it
  struct Case {
    const char* name;
    int32_t mode;
    std::u16string copyName;
    int32_t number;
    std::u16string layer;
  };
  // With convention 2 the new path's number becomes the end of its layer name, so number 2 gives a
  // name ending in 02. The jig copy keeps number 1, the given base name and layer 0.
  const Case cases[] = {{"a new path of the drawing", 1, u"", 2, u"V070PX$xxGBSWP02"},
                        {"a jig copy", 0, u"SITE PATHS", 1, u"0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<KvRxObject> made(path->clone(c.mode, 1, 0));
    auto* copy = swpaPathData::cast(made.get());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->Path(), nullptr);
    EXPECT_EQ(Text(sCharPtr(copy->Path()->Graphics.LayerName)), c.copyName);
    // The source is checked again after both copies, because clearing the name or renumbering must
    // happen on the copy's record and not on the one it was copied from.
    EXPECT_EQ(Text(sCharPtr(path->Path()->Graphics.LayerName)), u"SITE PATHS");
    EXPECT_EQ(copy->CoreRecord->HostData.ID, c.number);
    EXPECT_EQ(copy->layer(), c.layer);
    EXPECT_EQ(path->CoreRecord->HostData.ID, 1);
    EXPECT_EQ(path->layer(), u"0");
  }
  path->close();
}

TEST_F(ObjectClassesTest, ObjectsWithoutRecordsCopyWithoutRecords) {
  std::vector<std::unique_ptr<swpaCorvaldGeneralEntity>> kinds;
  kinds.push_back(std::make_unique<swpaPathData>());
  kinds.push_back(std::make_unique<swpaParkingData>());
  kinds.push_back(std::make_unique<swpaAirportStand>());
  kinds.push_back(std::make_unique<swpaJunction>());
  for (const auto& kind : kinds) {
    std::unique_ptr<KvRxObject> made(kind->clone());
    auto* copy = swpaCorvaldGeneralEntity::cast(made.get());
    ASSERT_NE(copy, nullptr) << kind->DwgStructID;
    // isA() is compared as well because the cast above goes to the shared parent and would accept
    // a copy of the wrong kind.
    EXPECT_EQ(copy->isA(), kind->isA());
    EXPECT_EQ(copy->CoreRecord, nullptr);
  }
}

TEST_F(ObjectClassesTest, CopiesOfTheOtherKindsKeepTheirRecordValues) {
  DrawingSettings* settings = SettingsOf(db_);
  CorvaldCadEntity* junction = nullptr;
  ASSERT_EQ(CreateJunction(0, settings, &junction, kJunctionKindIntersection, nullptr), 1);
  junction->HostData.ID = 7;
  swpaJunction source;
  source.CoreRecord = junction;
  std::unique_ptr<KvRxObject> made(source.clone(1, 1, 0));
  auto* copy = swpaJunction::cast(made.get());
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->CoreRecord, nullptr);
  EXPECT_EQ(JunctionKind(copy->CoreRecord), kJunctionKindIntersection);
  // The first argument is 1, as for a new path of the drawing, yet the junction keeps its 7 where
  // a path would be numbered afresh.
  EXPECT_EQ(copy->CoreRecord->HostData.ID, 7);
  // Its required objects start with the drawing's settings object.
  KvDbObjectId settingsId;
  SettingsOf(db_, &settingsId);
  KvDbObjectId first;
  // Required objects are counted from 1. The settings object is in the list even though this clone
  // was made with share 0.
  EXPECT_EQ(copy->GetRequiredObject(1, first), 1);
  EXPECT_EQ(first, settingsId);

  // A parking row and an airport stand copy their number with the rest of
  // the record too.
  ParkingRowDetails* row = nullptr;
  ASSERT_EQ(CreateParkingRow(0, settings, &row), 1);
  row->HostData.ID = 7;
  swpaParkingData rowSource;
  rowSource.CoreRecord = reinterpret_cast<CorvaldCadEntity*>(row);
  AirportStand* stand = nullptr;
  ASSERT_EQ(CreateAirportStand(0, settings, &stand), 1);
  reinterpret_cast<CorvaldCadEntity*>(stand)->HostData.ID = 7;
  swpaAirportStand standSource;
  standSource.CoreRecord = reinterpret_cast<CorvaldCadEntity*>(stand);
  // The loop goes through the common parent, so clone() has to pick the right kind by itself. The
  // pointer comparison below makes sure that the copy has a record of its own and does not share
  // the source's.
  for (const swpaCorvaldGeneralEntity* source : {static_cast<swpaCorvaldGeneralEntity*>(&rowSource),
                                                 static_cast<swpaCorvaldGeneralEntity*>(&standSource)}) {
    std::unique_ptr<KvRxObject> other(source->clone());
    auto* otherCopy = swpaCorvaldGeneralEntity::cast(other.get());
    ASSERT_NE(otherCopy, nullptr) << source->DwgStructID;
    ASSERT_NE(otherCopy->CoreRecord, nullptr) << source->DwgStructID;
    EXPECT_NE(otherCopy->CoreRecord, source->CoreRecord) << source->DwgStructID;
    EXPECT_EQ(otherCopy->CoreRecord->HostData.ID, 7) << source->DwgStructID;
  }
}

// The records freed while a jig copy is made: path records by count, and
// whether the one watched for went (seen while it is still allocated).
struct JigReleases {
  const void* Watched = nullptr;
  int32_t WatchedReleased = 0;
  int32_t Paths = 0;
};
// The release hook receives nothing but the record, so the observer and the test meet in this one
// static object. Assign a new JigReleases before each measured call, or earlier counts carry over.
JigReleases& Released() {
  static JigReleases releases;
  return releases;
}
// The watched record is recognised by address. The kind is read from the record's header, which
// works because the hook runs before the memory is given back.
void ObserveRelease(const void* record) {
  if (record == Released().Watched) ++Released().WatchedReleased;
  if (HeaderOf(record)->StructID == kStructIdPathHeader) ++Released().Paths;
}

TEST_F(ObjectClassesTest, JigCopiesGetPrivateRecordsMarkedAsDragged) {
  const KvDbObjectId id = AddPath(db_);
  swpaPathData* path = nullptr;
  ASSERT_EQ(kvdbOpenObject(path, id, Kv::kForRead), Kv::eOk);
  swpaPathData jig;
  // The jig needs a record of its own beforehand, otherwise there would be no release to watch
  // when the copy replaces it.
  ASSERT_EQ(jig.CreatePathDataInDrawing(0, 0, db_), 1);
  Released() = JigReleases{jig.CoreRecord, 0, 0};
  // The hook is set just around the measured calls, so that records released elsewhere in the test
  // are not counted.
  SetReleaseObserverHook(ObserveRelease);
  path->cvdJigCloneData(&jig);
  SetReleaseObserverHook(nullptr);
  // The jig's own record went, and only it among the paths; the copy is a
  // record of its own, marked as dragged.
  EXPECT_EQ(Released().WatchedReleased, 1);
  EXPECT_EQ(Released().Paths, 1);
  ASSERT_NE(jig.CoreRecord, nullptr);
  EXPECT_NE(jig.CoreRecord, path->CoreRecord);
  EXPECT_EQ(jig.CoreRecord->HostData.InJig, 1);
  EXPECT_EQ(jig.CoreRecord->HostData.IsDragging, 1);
  EXPECT_EQ(path->CoreRecord->HostData.InJig, 0);

  // Copying from an object without a record leaves the jig without one.
  Released() = JigReleases{jig.CoreRecord, 0, 0};
  SetReleaseObserverHook(ObserveRelease);
  swpaPathData empty;
  empty.cvdJigCloneData(&jig);
  SetReleaseObserverHook(nullptr);
  EXPECT_EQ(jig.CoreRecord, nullptr);
  EXPECT_EQ(Released().WatchedReleased, 1);
  path->close();
}

TEST_F(ObjectClassesTest, DrawingAPathLeavesItsDragAndFastFlagsClear) {
  const KvDbObjectId id = AddPath(db_);
  swpaPathData* path = nullptr;
  ASSERT_EQ(kvdbOpenObject(path, id, Kv::kForRead), Kv::eOk);
  HostInterfaceData& host = path->CoreRecord->HostData;
  for (int32_t mode : {kDrawModeDisplay, kDrawModeDragging}) {
    // Both flags are set by hand before each drawing, so finding 0 afterwards shows that cvdDraw
    // cleared them. A junction behaves differently and gets its earlier values back.
    host.FastDrawing = 1;
    host.IsDragging = 1;
    DoFuncData context;
    path->cvdDraw(&context, mode);
    EXPECT_EQ(context.CoreObject, path->CoreRecord);
    EXPECT_EQ(host.FastDrawing, 0);
    EXPECT_EQ(host.IsDragging, 0);
  }
  path->close();
}

// How near a pick must come to a path's outputs to snap: the step length of
// its first drive model in drawing units (micrometres in a metre drawing).
TEST_F(ObjectClassesTest, APathSnapsWithinTheStepLengthOfItsFirstModel) {
  swpaPathData* driven = nullptr;
  ASSERT_EQ(kvdbOpenObject(driven, AddPath(db_), Kv::kForWrite), Kv::eOk);
  PathHeader* record = driven->Path();
  PathModel* first = FirstModel(record);
  ASSERT_NE(first, nullptr);
  // 400000 micrometres divided by 1000000 give the expected 0.4 in a metre drawing. The second
  // model gets 900000, so taking the wrong model would show as 0.9.
  first->StorageInterval = 400000;  // 0.4 m
  CalculateModelValues(record, first);
  PathModel* second = CreatePathModel(record, first);
  ASSERT_NE(second, nullptr);
  second->StorageInterval = 900000;
  CalculateModelValues(record, second);

  swpaPathData undriven;  // a record, no vehicle, no model
  ASSERT_EQ(undriven.CreatePathDataInDrawing(0, 0, db_), 1);
  ASSERT_EQ(FirstModel(undriven.Path()), nullptr);
  swpaPathData bare;  // no record

  struct Case {
    const char* name;
    const swpaCorvaldGeneralEntity* entity;
    double expected;
  };
  // Without a model or without a record the distance is 0.0, so callers get a number in these
  // cases too.
  const Case cases[] = {{"first model of two", driven, 0.4}, {"no model", &undriven, 0.0}, {"no record", &bare, 0.0}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.entity->cvdGetMinSnapDistance(), c.expected) << c.name;
  driven->close();
}

// What the report pipeline saw of the path it was asked to draw.
struct ReportsCall {
  int32_t Calls = 0;
  uint8_t Internal = 0;
  uint8_t InEdit = 0;
};
ReportsCall reportsCall;
int32_t RecordProcessReports(DoFuncData* context) {
  const auto* path = static_cast<const PathHeader*>(context->CoreObject);
  // The flags are copied during the call because cvdDraw puts them back before it returns. Calls
  // is read from the old value before the assignment, so it keeps counting while the two flags are
  // overwritten.
  reportsCall = {reportsCall.Calls + 1, path->HostData.IsInternal, path->InEdit};
  return 1;
}

// A path with a vehicle, a point and its reports goes to the report
// pipeline: displayed as the drawing's own object out of edit, dragged as
// one in edit, its flags restored afterwards. A record without a vehicle
// draws nothing.
TEST_F(ObjectClassesTest, APathWithAVehicleDrawsThroughTheReportPipeline) {
  // Puts the recorder in the place of the report pipeline, so cvdDraw calls it and no real reports
  // are processed.
  StoreSlot<slot::ProcessReports>(Settings, RecordProcessReports);
  swpaPathData* path = nullptr;
  ASSERT_EQ(kvdbOpenObject(path, AddPath(db_), Kv::kForRead), Kv::eOk);
  PathHeader* record = path->Path();
  ASSERT_NE(record->SpineVehicle, nullptr);
  ASSERT_NE(FirstPoint(record), nullptr);
  ASSERT_NE(record->MainReports.Head, nullptr);
  struct Case {
    const char* name;
    int32_t mode;
    uint8_t internal, inEdit;  // during the call
  };
  const Case cases[] = {{"displayed", kDrawModeDisplay, 1, 0}, {"dragged", kDrawModeDragging, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both starting values are tried to tell restoring from resetting. Displayed with InEdit at 1,
    // for example, the pipeline must see 0 and the record must hold 1 again afterwards.
    for (uint8_t before : {0, 1}) {
      record->InEdit = before;
      record->HostData.IsInternal = 0;
      reportsCall = {};
      DoFuncData context;
      path->cvdDraw(&context, c.mode);
      EXPECT_EQ(reportsCall.Calls, 1);
      EXPECT_EQ(reportsCall.Internal, c.internal);
      EXPECT_EQ(reportsCall.InEdit, c.inEdit);
      EXPECT_EQ(record->InEdit, before);
      EXPECT_EQ(record->HostData.IsInternal, 0);
    }
  }
  path->close();

  swpaPathData bare;
  ASSERT_EQ(bare.CreatePathDataInDrawing(0, 0, db_), 1);
  // The loop above leaves a count of 1 behind, so it is cleared before checking that a path
  // without a vehicle never reaches the pipeline.
  reportsCall = {};
  DoFuncData context;
  bare.cvdDraw(&context, kDrawModeDisplay);
  EXPECT_EQ(reportsCall.Calls, 0);
}

TEST_F(ObjectClassesTest, DrawingAKindRestoresItsJigFlags) {
  DrawingSettings* settings = SettingsOf(db_);
  CorvaldCadEntity* record = nullptr;
  ASSERT_EQ(CreateJunction(0, settings, &record, kJunctionKindRoundabout, nullptr), 1);
  swpaJunction junction;
  junction.CoreRecord = record;
  // With 1 as the starting value a drawing that merely cleared the flags would fail, and with 0
  // one that left them set would.
  for (uint8_t before : {0, 1}) {
    record->HostData.InJig = before;
    record->HostData.IsDragging = before;
    DoFuncData context;
    junction.cvdDraw(&context, kDrawModeDragging);
    EXPECT_EQ(context.CoreObject, record);
    EXPECT_EQ(record->HostData.InJig, before);
    EXPECT_EQ(record->HostData.IsDragging, before);
  }
}

// Fails allocations of path headers alone, so the other allocations made on the way still succeed.
bool FailPaths(int32_t structId, int32_t) { return structId == kStructIdPathHeader; }

TEST_F(ObjectClassesTest, APathWhoseRecordCannotBeMadeSaysSo) {
  swpaPathData path;
  SetAllocationFailureHook(FailPaths);
  EXPECT_EQ(path.CreatePathDataInDrawing(0, 0, db_), -1);
  // The hook must be off before the second attempt, which then succeeds on the same object: a
  // failed creation returns -1, leaves CoreRecord null and does not spoil the entity for a retry.
  SetAllocationFailureHook(nullptr);
  EXPECT_EQ(path.CoreRecord, nullptr);
  EXPECT_EQ(path.CreatePathDataInDrawing(0, 0, db_), 1);
  EXPECT_NE(path.CoreRecord, nullptr);
}

TEST_F(ObjectClassesTest, RecordsOutliveTheirSettingsObjectWhateverOrderTheDrawingGoesIn) {
  // The settings object goes first: the path still holds its record.
  const KvDbObjectId pathId = AddPath(db_);
  KvDbObjectId settingsId;
  SettingsOf(db_, &settingsId);
  ASSERT_FALSE(settingsId.isNull());
  swpaPathData* path = nullptr;
  ASSERT_EQ(kvdbOpenObject(path, pathId, Kv::kForRead), Kv::eOk);
  // Kept while the path is closed, to show after the settings object is erased that the reopened
  // path still has the very same record.
  CorvaldCadEntity* record = path->CoreRecord;
  path->close();
  ASSERT_TRUE(db_->eraseObject(settingsId));
  ASSERT_EQ(kvdbOpenObject(path, pathId, Kv::kForRead), Kv::eOk);
  EXPECT_EQ(path->CoreRecord, record);
  // Reads through the record's pointer to its drawing settings after the settings object was
  // erased. The structure must still be there with its id of 500, as the path's record goes on
  // referring to it.
  EXPECT_EQ(record->HostData.DrawingSettings->Header.StructID, 500);
  path->close();
  EXPECT_TRUE(db_->eraseObject(pathId));  // ASan: nothing freed twice
}

}  // namespace object_classes_test
}  // namespace objects_test
