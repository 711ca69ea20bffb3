// The host's edits of the system's objects: erase with linked entities,
// grips and transforms handed to the kind's handlers.
#include <numbers>
#include <vector>

#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Matrix.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_sChar.h"
#include "CorvaldCadEntity.h"
#include "dwg/DWG_Grips.h"
#include "EntityFunctions.h"
#include "host/common/HOST_ObjectClasses.h"
#include "host/common/HOST_ObjectIds.h"
#include "Junctions.h"
#include "Parking.h"
#include "db/DB_WarningSymbols.h"
#include "dwg/DWG_Drawing.h"
#include "kovex/girecording.h"
#include "kovex/host.h"
#include "kovex/kvdbents.h"
#include "kovex/kved.h"
#include "PathBuilder.h"
#include "Paths.h"
#include "ObjectsTestSupport.h"
#include "Slots.h"

namespace objects_test {
namespace {

constexpr char kFile[] = "EntityBehaviourTest";

struct Calls {
  std::vector<int32_t> boxes;
  std::vector<int32_t> boxStyles;
  int32_t answer = 6;
  int32_t transforms = 0;
  double movedX = 0;
  std::vector<DwgEntityGrip*> moved;
  std::vector<int32_t> editEnds;
  uint8_t inHostTransformSeen = 0;
  // The record's flags while the last grip moved: InJig, IsDragging,
  // InHostTransform.
  uint8_t moveFlagsSeen[3] = {};
} calls;

int32_t Box(WindowHandle, int32_t textId, int32_t, int32_t style, const char16_t*, const char16_t*) {
  calls.boxes.push_back(textId);
  calls.boxStyles.push_back(style);
  return calls.answer;
}
int32_t Transform(void* core, const sMatrix* matrix) {
  ++calls.transforms;
  calls.movedX = matrix->Levels[matrix->Level][3];
  calls.inHostTransformSeen = static_cast<CorvaldCadEntity*>(core)->HostData.InHostTransform;
  return 1;
}
int32_t DefineGrips(void* core, double, DwgEntityGripList* list) {
  for (int32_t i = 0; i < 3; ++i) {
    const sPoint at{double(i), 0, 0};
    NewDwgEntityGrip(list, core, 1, i, &at, 0, nullptr);
  }
  return 1;
}
int32_t MoveGrip(void* core, DwgEntityGrip* grip, const sPoint* point, int16_t*) {
  const HostInterfaceData& host = static_cast<CorvaldCadEntity*>(core)->HostData;
  calls.moveFlagsSeen[0] = host.InJig;
  calls.moveFlagsSeen[1] = host.IsDragging;
  calls.moveFlagsSeen[2] = host.InHostTransform;
  calls.moved.push_back(grip);
  grip->Point = *point;
  return 1;
}
int32_t GripEditEnded(void*, int32_t flag, int32_t, void*) {
  calls.editEnds.push_back(flag);
  return 1;
}

class EntityBehaviourTest : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    calls = Calls();
    functions_.TransformFunc = reinterpret_cast<EntityHandlerFn>(Transform);
    functions_.DefineGripsFunc = reinterpret_cast<EntityHandlerFn>(DefineGrips);
    functions_.MoveGripFunc = reinterpret_cast<EntityHandlerFn>(MoveGrip);
    functions_.GripStatusFunc = reinterpret_cast<EntityHandlerFn>(GripEditEnded);
    StoreSlot<slot::DisplayMsgBox>(Settings, Box);
    pathId_ = AddPath(db_);
  }
  swpaPathData* Open(Kv::OpenMode mode) {
    swpaPathData* path = nullptr;
    EXPECT_EQ(kvdbOpenObject(path, pathId_, mode), Kv::eOk);
    path->ExternalFunctions = &functions_;
    return path;
  }
  // A line in model space linked to the path with the given flags.
  KvDbObjectId LinkedLine(int16_t flags) {
    auto* line = new KvDbLine(KvGePoint3d{0, 0, 0}, KvGePoint3d{1, 1, 0});
    AppendToModelSpace(db_, line);
    const KvDbObjectId id = line->objectId();
    line->close();
    swpaPathData* path = Open(Kv::kForWrite);
    auto* control = AllocateRecord<ControlEntity>(kStructIdControlEntity, kFile, __LINE__);
    control->Flags = flags;
    SetCADObjectIdfromObjectId(&control->CADObjectID, id);
    AddToLList(control, &path->CoreRecord->HostData.ControlEntities);
    path->close();
    return id;
  }
  bool Erased(const KvDbObjectId& id) { return id.isErased(); }

  DwgExternalEntityFunctions functions_{};
  KvDbObjectId pathId_;
};

TEST_F(EntityBehaviourTest, ErasingAPathAsksOnlyAboutLinkedEntities) {
  struct Case {
    const char* name;
    int16_t flags;
    int32_t console;
    int32_t answer;
    std::vector<int32_t> boxes;
    bool lineErased;
  };
  const Case cases[] = {
      {"not linked for erasing", 0x1, 0, 6, {}, false},
      {"answered yes", 0x9, 0, 6, {1076}, true},
      {"answered no", 0x9, 0, 7, {1076}, false},
      {"console host", 0x9, 1, 7, {}, true},
  };
  for (const Case& c : cases) {
    calls.boxes.clear();
    pathId_ = AddPath(db_);
    Settings->ConsoleHost = c.console;
    calls.answer = c.answer;
    const KvDbObjectId line = LinkedLine(c.flags);
    swpaPathData* path = Open(Kv::kForWrite);
    EXPECT_EQ(path->erase(), Kv::eOk) << c.name;
    path->close();
    EXPECT_EQ(calls.boxes, c.boxes) << c.name;
    EXPECT_EQ(Erased(line), c.lineErased) << c.name;
    EXPECT_TRUE(Erased(pathId_)) << c.name;
    Settings->ConsoleHost = 0;
  }
}

// A linked entity that the host may not erase (one on a locked layer, say):
// its erase is refused, and counted.
int32_t refusals = 0;
class StuckLine : public KvDbLine {
 protected:
  Kv::ErrorStatus subErase(bool) override {
    ++refusals;
    return Kv::eNotApplicable;
  }
};

// A linked entity that refuses is tried in 17 passes (the first and 16 more);
// what remains is reported once, unless the user was not to be asked.
TEST_F(EntityBehaviourTest, ALinkedEntityThatRefusesIsTriedSeventeenTimesAndReportedOnce) {
  struct Case {
    const char* name;
    int32_t console;
    uint8_t silently;
    std::vector<int32_t> boxes;
    std::vector<int32_t> styles;  // the question asks yes or no (36), the report warns (48)
  };
  const Case cases[] = {
      {"asked", 0, 0, {1076, 1084}, {36, 48}},
      {"console host", 1, 0, {}, {}},
      {"erased silently", 0, 1, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls.boxes.clear();
    calls.boxStyles.clear();
    refusals = 0;
    pathId_ = AddPath(db_);
    Settings->ConsoleHost = c.console;
    auto* line = new StuckLine();
    AppendToModelSpace(db_, line);
    const KvDbObjectId lineId = line->objectId();
    line->close();
    swpaPathData* path = Open(Kv::kForWrite);
    auto* control = AllocateRecord<ControlEntity>(kStructIdControlEntity, kFile, __LINE__);
    control->Flags = 0x9;
    SetCADObjectIdfromObjectId(&control->CADObjectID, lineId);
    AddToLList(control, &path->CoreRecord->HostData.ControlEntities);
    path->CoreRecord->HostData.EraseSilently = c.silently;
    EXPECT_EQ(path->erase(), Kv::eOk);
    EXPECT_EQ(path->CoreRecord->HostData.EraseSilently, 0);
    EXPECT_EQ(path->CoreRecord->HostData.ControlEntities.Head, control);  // the link stays
    path->close();
    EXPECT_EQ(refusals, 17);
    EXPECT_EQ(calls.boxes, c.boxes);
    EXPECT_EQ(calls.boxStyles, c.styles);
    EXPECT_FALSE(Erased(lineId));
    EXPECT_TRUE(Erased(pathId_));
    Settings->ConsoleHost = 0;
  }
}

TEST_F(EntityBehaviourTest, OnlyRigidTransformsReachTheKind) {
  swpaPathData* path = Open(Kv::kForWrite);
  EXPECT_EQ(path->transformBy(KvGeMatrix3d::scaling(2.0)), Kv::eTransformRefused);
  EXPECT_EQ(calls.transforms, 0);
  Settings->CommandStamp = 12;
  EXPECT_EQ(path->transformBy(KvGeMatrix3d::translation(KvGeVector3d{5, 0, 0})), Kv::eOk);
  EXPECT_EQ(path->transformBy(KvGeMatrix3d::rotation(0.5, KvGeVector3d{0, 0, 1})), Kv::eOk);
  EXPECT_EQ(calls.transforms, 2);
  EXPECT_EQ(calls.inHostTransformSeen, 1);
  EXPECT_EQ(path->CoreRecord->HostData.InHostTransform, 0);
  EXPECT_EQ(path->CoreRecord->HostData.LastUpdateStamp, 12);
  path->close();
}

// A rotation keeps every length, whatever rounding its sines and cosines
// carry (the length of a turned unit vector can come out a last bit short
// of 1); a transform that changes lengths, in any direction, is refused.
TEST_F(EntityBehaviourTest, EveryRotationIsTakenAndEveryStretchRefused) {
  const double degree = std::numbers::pi / 180.0;
  const KvGePoint3d centre{3, 4, 0};
  struct Case {
    const char* name;
    KvGeMatrix3d transform;
    Kv::ErrorStatus expected;
  };
  const Case cases[] = {
      {"3 degrees about a point", KvGeMatrix3d::rotation(3 * degree, KvGeVector3d{0, 0, 1}, centre), Kv::eOk},
      {"30 degrees about a point", KvGeMatrix3d::rotation(30 * degree, KvGeVector3d{0, 0, 1}, centre), Kv::eOk},
      {"-135 degrees about a point", KvGeMatrix3d::rotation(-135 * degree, KvGeVector3d{0, 0, 1}, centre), Kv::eOk},
      {"a mirror in the y axis", KvGeMatrix3d::scaling(-1.0, 1.0, 1.0), Kv::eOk},
      {"a uniform scale of 2", KvGeMatrix3d::scaling(2.0, centre), Kv::eTransformRefused},
      {"a uniform scale of 1.001", KvGeMatrix3d::scaling(1.001), Kv::eTransformRefused},
      {"a stretch along y only", KvGeMatrix3d::scaling(1.0, 2.0, 1.0), Kv::eTransformRefused},
  };
  for (const Case& c : cases) {
    calls.transforms = 0;
    swpaPathData* path = Open(Kv::kForWrite);
    EXPECT_EQ(path->transformBy(c.transform), c.expected) << c.name;
    EXPECT_EQ(calls.transforms, c.expected == Kv::eOk ? 1 : 0) << c.name;
    path->close();
  }
}

TEST_F(EntityBehaviourTest, GripsMoveOnceEachAndTheirEditStateFollowsTheHost) {
  swpaPathData* path = Open(Kv::kForWrite);
  KvDbGripDataPtrArray grips;
  ASSERT_EQ(path->getGripPoints(grips, 1.0, 5, KvGeVector3d{0, 0, 1}, 0), Kv::eOk);
  ASSERT_EQ(grips.size(), 3u);
  EXPECT_EQ(path->moveGripPointsAt(std::vector<int32_t>{1, 1, 2}, KvGeVector3d{1, 0, 0}), Kv::eOk);
  ASSERT_EQ(calls.moved.size(), 2u);
  EXPECT_DOUBLE_EQ(calls.moved[0]->Point.x, 2.0);

  calls.moved.clear();
  Settings->MoveFirstGripSetting = 1;
  KvDbVoidPtrArray data{grips[0]->appData(), grips[2]->appData(), grips[2]->appData()};
  EXPECT_EQ(path->moveGripPointsAt(data, KvGeVector3d{1, 0, 0}, 0), Kv::eOk);
  ASSERT_EQ(calls.moved.size(), 1u);
  EXPECT_EQ(calls.moved[0], grips[2]->appData());
  Settings->MoveFirstGripSetting = 0;

  HostInterfaceData& host = path->CoreRecord->HostData;
  path->close();
  const auto status = grips[0]->gripOpStatFunc();
  ASSERT_NE(status, nullptr);
  status(grips[0], pathId_, 0);
  EXPECT_EQ(host.GripEditActive, 1);
  status(grips[0], pathId_, 1);
  EXPECT_EQ(host.GripEditActive, 0);
  status(grips[0], pathId_, 0);
  status(grips[0], pathId_, 2);
  EXPECT_EQ(host.GripEditActive, 0);
  EXPECT_EQ(calls.editEnds, (std::vector<int32_t>{0, 1}));
  for (KvDbGripData* grip : grips) delete grip;
}

const void* listed = nullptr;
int32_t ListEntry(void* core) {
  listed = core;
  kvutPrintf(u"the kind's listing\n");
  return 1;
}

// A listing is the host's own lines first, then the kind's listing of the
// core record.
TEST_F(EntityBehaviourTest, AListingIsTheHostsThenTheKinds) {
  functions_.ListFunc = reinterpret_cast<EntityHandlerFn>(ListEntry);
  swpaPathData* path = Open(Kv::kForRead);
  listed = nullptr;
  kovex::ClearTranscript();
  path->list();
  const std::u16string& printed = kovex::Transcript();
  const size_t host = printed.find(u"swpaPathData  Layer: ");
  const size_t kind = printed.find(u"the kind's listing");
  ASSERT_NE(host, std::u16string::npos);
  ASSERT_NE(kind, std::u16string::npos);
  EXPECT_LT(host, kind);
  EXPECT_EQ(listed, path->CoreRecord);
  path->close();
}

// A grip's tip: the text of its message when it names one, else the text it
// carries, else nothing.
int32_t DefineTippedGrips(void* core, double, DwgEntityGripList* list) {
  const sPoint at{0, 0, 0};
  NewDwgEntityGrip(list, core, 1, 0, &at, 0, nullptr)->TipID = 11247;
  DwgEntityGrip* own = NewDwgEntityGrip(list, core, 1, 1, &at, 0, nullptr);
  own->TipID = -11247;  // its text is built already
  CopyTosChar(kFile, __LINE__, &own->TipText, u"Drag the end");
  NewDwgEntityGrip(list, core, 1, 2, &at, 0, nullptr);
  return 1;
}

TEST_F(EntityBehaviourTest, AGripsTipIsItsMessageOrItsOwnText) {
  functions_.DefineGripsFunc = reinterpret_cast<EntityHandlerFn>(DefineTippedGrips);
  swpaPathData* path = Open(Kv::kForRead);
  KvDbGripDataPtrArray grips;
  ASSERT_EQ(path->getGripPoints(grips, 1.0, 5, KvGeVector3d{0, 0, 1}, 0), Kv::eOk);
  path->close();
  const std::u16string expected[] = {u"Pathora is out of memory.", u"Drag the end", u""};
  ASSERT_EQ(grips.size(), std::size(expected));
  for (size_t i = 0; i < grips.size(); ++i) {
    ASSERT_NE(grips[i]->toolTipFunc(), nullptr) << i;
    EXPECT_EQ(std::u16string(grips[i]->toolTipFunc()(grips[i])), expected[i]) << i;
  }
  for (KvDbGripData* grip : grips) delete grip;
}

int32_t gripsDone = 0;
int32_t GripsDone() {
  ++gripsDone;
  return 1;
}

// With the first-grip setting, the first grip of a move of several is left
// out; a grip that comes again later in the array is the same grip and is
// left out with it. Without the setting each grip moves once.
TEST_F(EntityBehaviourTest, TheFirstGripLeftOutStaysOutWhenItComesAgain) {
  swpaPathData* path = Open(Kv::kForWrite);
  KvDbGripDataPtrArray grips;
  ASSERT_EQ(path->getGripPoints(grips, 1.0, 5, KvGeVector3d{0, 0, 1}, 0), Kv::eOk);
  ASSERT_EQ(grips.size(), 3u);
  void* g0 = grips[0]->appData();
  void* g1 = grips[1]->appData();
  void* g2 = grips[2]->appData();
  struct Case {
    const char* name;
    int32_t moveFirst;
    KvDbVoidPtrArray given;
    std::vector<void*> moved;
  };
  const Case cases[] = {
      {"first again at the end", 1, {g0, g1, g0}, {g1}},
      {"first twice", 1, {g0, g0}, {}},
      {"first and two others", 1, {g0, g1, g2}, {g1, g2}},
      {"a single grip", 1, {g0}, {g0}},
      {"no setting, first again", 0, {g0, g1, g0}, {g0, g1}},
  };
  for (const Case& c : cases) {
    calls.moved.clear();
    Settings->MoveFirstGripSetting = c.moveFirst;
    EXPECT_EQ(path->moveGripPointsAt(c.given, KvGeVector3d{1, 0, 0}, 0), Kv::eOk) << c.name;
    EXPECT_EQ(std::vector<void*>(calls.moved.begin(), calls.moved.end()), c.moved) << c.name;
  }
  Settings->MoveFirstGripSetting = 0;
  path->close();
  for (KvDbGripData* grip : grips) delete grip;
}

// The host's grip statuses: grips done (0) and grips to be deleted (1) tell
// the kind, with or without a record; 1 also lets the grips go; any other
// status does nothing.
TEST_F(EntityBehaviourTest, TheKindHearsWhenTheHostIsDoneWithGrips) {
  functions_.GripEditStoppedFunc = reinterpret_cast<EntityHandlerFn>(GripsDone);
  swpaPathData* path = Open(Kv::kForRead);
  swpaPathData bare;
  bare.ExternalFunctions = &functions_;
  KvDbGripDataPtrArray grips;
  ASSERT_EQ(path->getGripPoints(grips, 1.0, 5, KvGeVector3d{0, 0, 1}, 0), Kv::eOk);
  for (KvDbGripData* grip : grips) delete grip;
  struct Case {
    const char* name;
    swpaCorvaldGeneralEntity* entity;
    int32_t status;
    int32_t done;   // calls of the grips-done entry
    size_t grips;   // grips the record keeps
  };
  const Case cases[] = {
      {"done, record", path, 0, 1, 3},   {"another status", path, 2, 0, 3}, {"deleted, record", path, 1, 1, 0},
      {"done, no record", &bare, 0, 1, 0}, {"deleted, no record", &bare, 1, 1, 0},
  };
  for (const Case& c : cases) {
    gripsDone = 0;
    c.entity->gripStatus(c.status);
    EXPECT_EQ(gripsDone, c.done) << c.name;
    if (c.entity == path) {
      EXPECT_EQ(static_cast<size_t>(CountLListElements(&path->CoreRecord->HostData.GripList.Grips)), c.grips) << c.name;
    }
  }
  path->close();
}

// A grip the host moves on the object changes the object: the objects it
// controls are brought up to date when the command ends. A grip moved on a
// copy dragged in the object's place, or while a jig drags, is not yet a
// change of the object.
TEST_F(EntityBehaviourTest, AGripMovedOnTheObjectAsksForTheMaintainPass) {
  struct Case {
    const char* name;
    bool gripOfAnotherPath;
    uint8_t inJig;
    uint8_t marked;
    uint8_t dragFlagsDuringMove;  // InJig and IsDragging while the kind moves the grip
  };
  const Case cases[] = {
      {"the object's own grip", false, 0, 1, 0},
      {"a grip of the object dragged as a copy", true, 0, 0, 1},
      {"moved while a jig drags", false, 1, 0, 1},
  };
  const KvDbObjectId otherId = AddPath(db_);
  swpaPathData* other = nullptr;
  ASSERT_EQ(kvdbOpenObject(other, otherId, Kv::kForRead), Kv::eOk);
  CorvaldCadEntity* otherRecord = other->CoreRecord;
  other->close();
  for (const Case& c : cases) {
    swpaPathData* path = Open(Kv::kForWrite);
    HostInterfaceData& host = path->CoreRecord->HostData;
    ASSERT_NE(host.DrawingSettings, nullptr) << c.name;
    host.NeedsMaintenance = 0;
    host.DrawingSettings->MaintenancePending = 0;
    host.InJig = c.inJig;
    host.IsDragging = c.inJig;
    Settings->CommandStamp = 31;
    host.LastUpdateStamp = 0;
    KvDbGripDataPtrArray grips;
    ASSERT_EQ(path->getGripPoints(grips, 1.0, 5, KvGeVector3d{0, 0, 1}, 0), Kv::eOk) << c.name;
    ASSERT_EQ(grips.size(), 3u) << c.name;
    if (c.gripOfAnotherPath) static_cast<DwgEntityGrip*>(grips[1]->appData())->Entity = otherRecord;
    EXPECT_EQ(path->moveGripPointsAt(KvDbVoidPtrArray{grips[1]->appData()}, KvGeVector3d{1, 0, 0}, 0), Kv::eOk);
    EXPECT_EQ(calls.moved.size(), 1u) << c.name;
    EXPECT_EQ(host.NeedsMaintenance, c.marked) << c.name;
    EXPECT_EQ(host.DrawingSettings->MaintenancePending, c.marked) << c.name;
    EXPECT_EQ(host.InJig, c.inJig) << c.name;
    EXPECT_EQ(host.IsDragging, c.inJig) << c.name;
    EXPECT_EQ(calls.moveFlagsSeen[0], c.dragFlagsDuringMove) << c.name;
    EXPECT_EQ(calls.moveFlagsSeen[1], c.dragFlagsDuringMove) << c.name;
    EXPECT_EQ(calls.moveFlagsSeen[2], 1) << c.name;
    EXPECT_EQ(host.InHostTransform, 0) << c.name;
    EXPECT_EQ(host.LastUpdateStamp, 31) << c.name;
    host.InJig = 0;
    host.IsDragging = 0;
    path->close();
    calls.moved.clear();
    for (KvDbGripData* grip : grips) delete grip;
  }
}

// Grips over the plane surface z = 0.1x + 0.2y + 3 of [0, 100] x [0, 100]
// and one beyond it, each 0.25 above the record's ground.
// The first is a diamond with a dimension line to (30, 20, 0).
int32_t DefineTerrainGrips(void* core, double, DwgEntityGripList* list) {
  for (const sPoint& at : {sPoint{10, 20, 0.25}, sPoint{50, 50, 0.25}, sPoint{200, 20, 0.25}})
    NewDwgEntityGrip(list, core, 1, 0, &at, 0, nullptr);
  auto* diamond = static_cast<DwgEntityGrip*>(list->Grips.Head);
  diamond->GlyphType = 5;
  diamond->AnchorFlag = 1;
  diamond->AnchorPoint = sPoint{30, 20, 0};
  return 1;
}

// The host shows the grips of an object on a terrain on the ground under
// them (the grip's z above it); a grip off the terrain keeps its z, and the
// plain point list gives the grips' points as stored.
TEST_F(EntityBehaviourTest, GripsStandOnTheObjectsTerrain) {
  functions_.DefineGripsFunc = reinterpret_cast<EntityHandlerFn>(DefineTerrainGrips);
  const KvDbObjectId surface = AddPlaneSurface(db_);
  swpaPathData* path = Open(Kv::kForWrite);
  SetCADObjectIdfromObjectId(&path->CoreRecord->HostData.SurfaceCADObjectID, surface);
  // Each request builds the grips afresh: the grip data go last.
  std::vector<KvGePoint3d> points;
  std::vector<int32_t> modes, ids;
  ASSERT_EQ(path->getGripPoints(points, modes, ids), Kv::eOk);
  KvDbGripDataPtrArray grips;
  ASSERT_EQ(path->getGripPoints(grips, 1.0, 5, KvGeVector3d{0, 0, 1}, 0), Kv::eOk);
  path->close();
  struct Case {
    const char* name;
    double x, y;
    double shownZ;  // 0.1x + 0.2y + 3 + 0.25 over the surface
  };
  const Case cases[] = {{"over the surface", 10, 20, 8.25}, {"in its middle", 50, 50, 18.25}, {"beyond it", 200, 20, 0.25}};
  ASSERT_EQ(grips.size(), std::size(cases));
  ASSERT_EQ(points.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(grips[i]->gripPoint().x, c.x) << c.name;
    EXPECT_EQ(grips[i]->gripPoint().y, c.y) << c.name;
    EXPECT_NEAR(grips[i]->gripPoint().z, c.shownZ, 1e-9) << c.name;
    EXPECT_EQ(points[i].z, 0.25) << c.name;
  }
  // The diamond and its dimension line are drawn where the grip is shown.
  ASSERT_NE(grips[0]->worldDraw(), nullptr);
  kovex::GiRecording recording;
  KvGePoint3d image = grips[0]->gripPoint();
  EXPECT_TRUE(grips[0]->worldDraw()(grips[0], &recording.worldDraw(), pathId_, 0, &image, 1.0));
  ASSERT_EQ(recording.primitives().size(), 2u);
  const kovex::GiPrimitive& diamond = recording.primitives()[0];
  ASSERT_EQ(diamond.count, 4u);
  for (size_t i = 0; i < diamond.count; ++i) EXPECT_NEAR(recording.points()[diamond.first + i].z, 8.25, 1e-9);
  const kovex::GiPrimitive& dimension = recording.primitives()[1];
  ASSERT_EQ(dimension.count, 2u);
  EXPECT_NEAR(recording.points()[dimension.first].z, 8.25, 1e-9);
  EXPECT_EQ(recording.points()[dimension.first + 1].x, 30.0);
  EXPECT_NEAR(recording.points()[dimension.first + 1].z, 0 + 8.25, 1e-9);
  for (KvDbGripData* grip : grips) delete grip;
}

// A drawing's grip of each sort the host cannot draw alone.
int32_t DefineGlyphGrips(void* core, double, DwgEntityGripList* list) {
  const sPoint at{10, 0, 2};
  NewDwgEntityGrip(list, core, 1, 0, &at, 0, nullptr);  // a plain square
  DwgEntityGrip* diamond = NewDwgEntityGrip(list, core, 1, 1, &at, 0, nullptr);
  diamond->GlyphType = 5;
  DwgEntityGrip* anchored = NewDwgEntityGrip(list, core, 1, 2, &at, 0, nullptr);
  anchored->AnchorFlag = 1;
  anchored->AnchorPoint = sPoint{20, 0, 0};
  NewDwgEntityGrip(list, core, 1, 3, &at, 0, nullptr)->Colour = 12;  // a square in a colour of its own
  return 1;
}

TEST_F(EntityBehaviourTest, GripsWithGlyphsOrAnchorsAreDrawnByTheObject) {
  functions_.DefineGripsFunc = reinterpret_cast<EntityHandlerFn>(DefineGlyphGrips);
  swpaPathData* path = Open(Kv::kForRead);
  KvDbGripDataPtrArray grips;
  ASSERT_EQ(path->getGripPoints(grips, 1.0, 1, KvGeVector3d{0, 0, 1}, 0), Kv::eOk);
  path->close();
  ASSERT_EQ(grips.size(), 4u);
  EXPECT_EQ(grips[0]->worldDraw(), nullptr);
  struct Case {
    const char* name;
    KvDbGripData* grip;
    std::vector<kovex::GiKind> kinds;
    int16_t colour;
  };
  const Case cases[] = {
      {"a diamond, filled", grips[1], {kovex::GiKind::kPolygon}, 7},
      {"a square and its anchor line", grips[2], {kovex::GiKind::kPolygon, kovex::GiKind::kPolyline}, 7},
      {"a square in its own colour", grips[3], {kovex::GiKind::kPolygon}, 12},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.grip->worldDraw(), nullptr) << c.name;
    kovex::GiRecording recording;
    KvGePoint3d image{10, 0, 2};
    EXPECT_TRUE(c.grip->worldDraw()(c.grip, &recording.worldDraw(), pathId_, 0, &image, 1.0)) << c.name;
    std::vector<kovex::GiKind> kinds;
    for (const kovex::GiPrimitive& p : recording.primitives()) {
      kinds.push_back(p.kind);
      EXPECT_EQ(recording.traitsOf(p).fill, kKvGiFillAlways) << c.name;
      EXPECT_EQ(recording.traitsOf(p).color.colorIndex(), c.colour) << c.name;
      EXPECT_DOUBLE_EQ(recording.points()[p.first].z, 2.0) << c.name;
    }
    EXPECT_EQ(kinds, c.kinds) << c.name;
  }
  const kovex::GiPrimitive* line = nullptr;
  kovex::GiRecording recording;
  KvGePoint3d image{10, 0, 2};
  grips[2]->worldDraw()(grips[2], &recording.worldDraw(), pathId_, 0, &image, 1.0);
  line = &recording.primitives().back();
  ASSERT_EQ(line->count, 2u);
  EXPECT_DOUBLE_EQ(recording.points()[line->first + 1].x, 20.0);
  // Without the host's view the twist is 0: the square of size 1 has its
  // first corner at 45 degrees, 1.41421 from the grip.
  const kovex::GiPrimitive& square = recording.primitives().front();
  ASSERT_EQ(square.count, 4u);
  EXPECT_NEAR(recording.points()[square.first].x, 11.0, 1e-4);
  EXPECT_NEAR(recording.points()[square.first].y, 1.0, 1e-4);
  for (KvDbGripData* grip : grips) delete grip;
}

// The linked object: a line the path depends on.
KvDbObjectId Dependent(KvDbDatabase* db, const KvDbObjectId& pathId) {
  auto* line = new KvDbLine(KvGePoint3d{0, 0, 0}, KvGePoint3d{1, 1, 0});
  AppendToModelSpace(db, line);
  line->addPersistentReactor(pathId);
  const KvDbObjectId id = line->objectId();
  line->close();
  return id;
}

void MoveLine(const KvDbObjectId& id) {
  KvDbLine* line = nullptr;
  ASSERT_EQ(kvdbOpenObject(line, id, Kv::kForWrite), Kv::eOk);
  line->setEndPoint(KvGePoint3d{2, 2, 0});
  line->close();
}

int32_t LinkedChangeSymbols(const CorvaldCadEntity* record) {
  int32_t count = 0;
  for (void* item = record->HostData.WarningSymbols.Head; item; item = HeaderOf(item)->Next)
    if (static_cast<WarningSymbol*>(item)->Type == LinkedObjectChanged) ++count;
  return count;
}

int32_t reactorAnswer = -11;
int32_t reactorCalls = 0;
int32_t ChangeReactor(void*, CorvaldCadEntity*, const void*, int32_t* handled) {
  ++reactorCalls;
  if (reactorAnswer == 0) *handled = 1;
  return reactorAnswer;
}

TEST_F(EntityBehaviourTest, AChangedLinkedObjectMarksTheObjectUntilItChangesAgain) {
  swpaPathData* path = Open(Kv::kForRead);
  CorvaldCadEntity* record = path->CoreRecord;
  const sPoint first = FirstPoint(path->Path())->Location[0];
  path->close();
  // Linking the line is its first change.
  const KvDbObjectId line = Dependent(db_, pathId_);
  ASSERT_EQ(LinkedChangeSymbols(record), 1);  // a path of one point: one mark
  const auto* symbol = static_cast<WarningSymbol*>(record->HostData.WarningSymbols.Head);
  EXPECT_DOUBLE_EQ(symbol->Location.x, first.x);
  EXPECT_DOUBLE_EQ(symbol->Location.y, first.y);
  MoveLine(line);
  EXPECT_EQ(LinkedChangeSymbols(record), 0);

  // An extension that brings the object up to date leaves it unmarked.
  StoreSlot<slot::KovexObjectChangeReactor>(Settings, ChangeReactor);
  for (const int32_t answer : {1, 0}) {
    reactorAnswer = answer;
    reactorCalls = 0;
    MoveLine(line);
    EXPECT_EQ(reactorCalls, 1) << answer;
    EXPECT_EQ(LinkedChangeSymbols(record), 0) << answer;
  }
  // Nor are reactions taken while the drawing suspends them.
  reactorAnswer = -11;
  record->HostData.DrawingSettings->SuspendReactions = 1;
  MoveLine(line);
  EXPECT_EQ(LinkedChangeSymbols(record), 0);
  record->HostData.DrawingSettings->SuspendReactions = 0;
  MoveLine(line);
  EXPECT_EQ(LinkedChangeSymbols(record), 1);

  // Told directly while its caller holds it open for read, the object is
  // marked and left open for read.
  path = Open(Kv::kForRead);
  KvDbLine* changed = nullptr;
  ASSERT_EQ(kvdbOpenObject(changed, line, Kv::kForRead), Kv::eOk);
  path->modified(changed);
  changed->close();
  EXPECT_FALSE(path->isWriteEnabled());
  EXPECT_EQ(LinkedChangeSymbols(record), 0);  // the mark of the last change went
  path->close();

  // A driven path is marked at both ends.
  pathId_ = AddPath(db_);
  path = Open(Kv::kForWrite);
  ASSERT_EQ(testing_support::DrivePath(path->Path(), {{0.2, 30.0}}), 1);
  record = path->CoreRecord;
  const sPoint start = FirstPoint(path->Path())->Location[0];
  const sPoint end = LastPoint(path->Path())->Location[0];
  ASSERT_NE(FirstPoint(path->Path()), LastPoint(path->Path()));
  path->close();
  Dependent(db_, pathId_);
  ASSERT_EQ(LinkedChangeSymbols(record), 2);
  const auto* atStart = static_cast<WarningSymbol*>(record->HostData.WarningSymbols.Head);
  const auto* atEnd = static_cast<WarningSymbol*>(atStart->Header.Next);
  EXPECT_DOUBLE_EQ(atStart->Location.x, start.x);
  EXPECT_DOUBLE_EQ(atStart->Location.y, start.y);
  EXPECT_DOUBLE_EQ(atEnd->Location.x, end.x);
  EXPECT_DOUBLE_EQ(atEnd->Location.y, end.y);

  // A junction is marked once, at its centre; a parking row has no place
  // for the mark.
  auto* junction = new swpaJunction();
  ASSERT_EQ(CreateJunction(0, SettingsOf(db_), &junction->CoreRecord, kJunctionKindRoundabout, nullptr), 1);
  AsJunction(junction->CoreRecord)->Location = sPoint{120, -35, 0};
  AppendToModelSpace(db_, junction);
  CorvaldCadEntity* junctionRecord = junction->CoreRecord;
  const KvDbObjectId junctionId = junction->objectId();
  junction->close();
  const KvDbObjectId junctionLine = Dependent(db_, junctionId);
  ASSERT_EQ(LinkedChangeSymbols(junctionRecord), 1);
  const auto* atCentre = static_cast<WarningSymbol*>(junctionRecord->HostData.WarningSymbols.Head);
  EXPECT_EQ(atCentre->Location.x, 120);
  EXPECT_EQ(atCentre->Location.y, -35);
  MoveLine(junctionLine);
  EXPECT_EQ(LinkedChangeSymbols(junctionRecord), 0);

  auto* row = new swpaParkingData();
  ParkingRowDetails* rowRecord = nullptr;
  ASSERT_EQ(CreateParkingRow(0, SettingsOf(db_), &rowRecord), 1);
  row->CoreRecord = reinterpret_cast<CorvaldCadEntity*>(rowRecord);
  AppendToModelSpace(db_, row);
  const KvDbObjectId rowId = row->objectId();
  row->close();
  Dependent(db_, rowId);
  EXPECT_EQ(LinkedChangeSymbols(reinterpret_cast<CorvaldCadEntity*>(rowRecord)), 0);
}

}  // namespace
}  // namespace objects_test
