// The model-exchange imports in process, over the record of the core
// extension loaded in the road-design host: a road-design drawing with the
// four roads of the sample roundabout (each with a profile of its name),
// the example standards, and the records built here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "CoreExtensionFixture.h"
#include "DrawingSettings.h"
#include "JunctionAccessors.h"
#include "JunctionStandards.h"
#include "Junctions.h"
#include "Parking.h"
#include "host/qmx/QMX_Import.h"
#include "host/qmx/QMX_Sample.h"
#include "kovex/host.h"
#include "kovex/kvdbsymtb.h"
#include "landrix/landrix.h"
#include "lib_geom.h"

namespace {

using namespace core_extension_test;
using namespace ORV_INTEROP;
using testing_support::U8;

std::u16string Text(const sChar* text) {
  const char16_t* held = text ? sCharPtr(text) : nullptr;
  return held ? held : u"";
}

// What the usage-event double was handed last.
std::map<std::u16string, std::u16string>& EventValues() {
  static std::map<std::u16string, std::u16string> values;
  return values;
}
std::u16string& EventName() {
  static std::u16string name;
  return name;
}
int32_t RecordEvent(const char16_t* event, const char16_t*, const char16_t* const* keys,
                    const char16_t* const* values, int32_t pairs) {
  EventName() = event;
  EventValues().clear();
  for (int32_t i = 0; i < pairs; ++i) EventValues()[keys[i]] = values[i];
  return 1;
}

// Change reactors the import asked for: (kind, data).
std::vector<std::pair<int32_t, int32_t>>& Reactors() {
  static std::vector<std::pair<int32_t, int32_t>> reactors;
  return reactors;
}
int32_t RecordReactor(CorvaldCadEntity*, const CADObjectIdentifier*, int32_t kind, int32_t, int32_t data,
                      const char16_t*, const char16_t*) {
  Reactors().emplace_back(kind, data);
  return 1;
}

// Replaces one slot of the bound record for a scope.
class SlotDouble {
 public:
  template <typename Fn>
  SlotDouble(int32_t slot, Fn service) : cell_(SlotCell(Settings, slot)), before_(*cell_) {
    *cell_ = reinterpret_cast<SlotFn>(service);
  }
  ~SlotDouble() { *cell_ = before_; }
  SlotDouble(const SlotDouble&) = delete;
  SlotDouble& operator=(const SlotDouble&) = delete;

 private:
  SlotFn* cell_;
  SlotFn before_;
};

class QmxImportTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    services_ = new testing_support::FakeServices();
    services_->hostPath = u"/opt/kovex/bin/kovex";
    root_ = new testing_support::TempDir();
    PrepareRoot(root_->path());
    kovex::SetProductKey(kRoadDesignKey);
    landrix::RegisterClasses();
    kovex::ResetEditor();
    kovex::WriteInstallationRegistry(testing_support::U16(kBin.string()));
    ASSERT_TRUE(LoadModule(kCore));
    Settings = BoundRecord();
    ASSERT_NE(Settings, nullptr);
  }
  static void TearDownTestSuite() {
    UnloadAll(kCore);
    Settings = nullptr;
    landrix::UnregisterClasses();
    kovex::SetProductKey(u"");
    kovex::ResetEditor();
    delete root_;
    delete services_;
  }

  void SetUp() override {
    ASSERT_NE(Settings, nullptr);
    kovex::ResetEditor();
    landrix::ClearThrows();
    drawing_ = kovex::NewDocument();
    const KvDbObjectId document = landrix::CreateLandrixDocument(drawing_);
    ASSERT_FALSE(document.isNull());
    landrix::LndcDocument* doc = nullptr;
    ASSERT_EQ(kvdbOpenObject(doc, document, Kv::kForWrite), Kv::eOk);
    doc->setUnitType(2);  // metres
    doc->close();
    for (const qmx_sample::Road& road : qmx_sample::kRoads) AddRoad(road.Name, road.X, road.Y);
    settings_ = CurrentDrawingSettingsPtr();
    ASSERT_NE(settings_, nullptr);
    kovex::ClearTranscript();
    EventName().clear();
    EventValues().clear();
    Reactors().clear();
  }
  void TearDown() override {
    landrix::ClearThrows();
    if (drawing_) kovex::CloseDocument(drawing_);
    drawing_ = nullptr;
    kovex::ResetEditor();
  }

  KvDbObjectId Add(KvDbEntity* entity) {
    KvDbBlockTableRecord* model = nullptr;
    EXPECT_EQ(kvdbOpenObject(model, drawing_->modelSpaceId(), Kv::kForWrite), Kv::eOk);
    KvDbObjectId id;
    EXPECT_EQ(model->appendKvDbEntity(id, entity), Kv::eOk);
    entity->close();
    model->close();
    return id;
  }

  // A road from (x, y) to the centre with a level profile of its name.
  void AddRoad(const std::u16string& name, double x, double y) {
    auto* alignment = new landrix::LndcAlignment();
    alignment->setName(name);
    alignment->addFixedLine({x, y, 0}, {0, 0, 0});
    const KvDbObjectId id = Add(alignment);
    ASSERT_EQ(kvdbOpenObject(alignment, id, Kv::kForWrite), Kv::eOk);
    landrix::LndcProfile* profile = landrix::LndcProfile::createByLayout(name, *alignment);
    ASSERT_NE(profile, nullptr);
    profile->addFixedTangent({alignment->startStation(), 100}, {alignment->endStation(), 100});
    const KvDbObjectId profileId = Add(profile);
    EXPECT_EQ(alignment->addProfile(profileId), Kv::eOk);
    alignment->close();
  }

  // The drawing's roundabouts that are not erased.
  std::vector<JunctionRoundabout*> Roundabouts() const {
    std::vector<JunctionRoundabout*> found;
    for (void* record = settings_->Objects.Head; record; record = HeaderOf(record)->Next)
      if (JunctionRoundabout* r = AsRoundabout(record))
        if (IsCorvaldCadEntityErased(r, 0) <= 0) found.push_back(r);
    return found;
  }
  std::vector<ParkingRowDetails*> Rows() const {
    std::vector<ParkingRowDetails*> found;
    for (void* record = settings_->Objects.Head; record; record = HeaderOf(record)->Next)
      if (HeaderOf(record)->StructID == kStructIdParkingRowDetails &&
          IsCorvaldCadEntityErased(static_cast<CorvaldCadEntity*>(record), 0) <= 0)
        found.push_back(static_cast<ParkingRowDetails*>(record));
    return found;
  }

  bool Import(qmx_sample::SampleRoundabout& sample) { return orvInterOp_handleRoundabout(drawing_, &sample.Data); }

  bool Printed(const char16_t* line) const { return kovex::Transcript().find(line) != std::u16string::npos; }

  static testing_support::FakeServices* services_;
  static testing_support::TempDir* root_;
  KvDbDatabase* drawing_ = nullptr;
  DrawingSettings* settings_ = nullptr;
};

testing_support::FakeServices* QmxImportTest::services_ = nullptr;
testing_support::TempDir* QmxImportTest::root_ = nullptr;

JunctionArm* ArmOf(Junction* junction, const std::u16string& id) {
  for (void* a = junction->Arms.Head; a; a = HeaderOf(a)->Next)
    if (Text(static_cast<JunctionArm*>(a)->GUID) == id) return static_cast<JunctionArm*>(a);
  return nullptr;
}

int32_t CountArms(const Junction* junction) {
  int32_t n = 0;
  for (void* a = junction->Arms.Head; a; a = HeaderOf(a)->Next) ++n;
  return n;
}

TEST_F(QmxImportTest, FourArmRecordCreatesOneRoundabout) {
  SlotDouble event(slot::LogDesktopAnalyticsWayPoint, RecordEvent);
  SlotDouble reactor(slot::AddCadObjectChangeReactor, RecordReactor);
  qmx_sample::SampleRoundabout sample;
  sample.Data.Details.CrossSlopeDirection = 30;
  sample.Data.Details.CirculatoryLanes = 0;
  ASSERT_TRUE(Import(sample)) << U8(kovex::Transcript());

  const std::vector<JunctionRoundabout*> found = Roundabouts();
  ASSERT_EQ(found.size(), 1u);
  JunctionRoundabout* r = found[0];
  EXPECT_EQ(r->Type, kJunctionKindRoundabout);
  EXPECT_EQ(Text(r->HostData.Title), u"Example Roundabout");
  EXPECT_EQ(Text(r->HostData.ExternalID), u"QMX-RB-1");
  EXPECT_EQ(r->HostData.ID, 1);
  EXPECT_DOUBLE_EQ(r->Location.x, 0.0);
  EXPECT_DOUBLE_EQ(r->Location.y, 0.0);
  EXPECT_EQ(r->CirculatoryLanes, 1);  // the record's 0 is at least one lane
  EXPECT_DOUBLE_EQ(r->Surface.CrossSlopeDirection, WCB2R(30));
  EXPECT_EQ(r->Surface.LevelFlags & 0xF, 0xF);
  EXPECT_EQ(r->Surface.Flags & 0x3, 0x3);
  ASSERT_NE(r->Standard, nullptr);
  EXPECT_EQ(Text(r->Standard->GUID), qmx_sample::kRoundaboutStandardGUID);

  // Made from the record's last arm to its first.
  ASSERT_EQ(CountArms(r), 4);
  const char16_t* const byIndex[] = {u"QMX-ARM-S", u"QMX-ARM-W", u"QMX-ARM-N", u"QMX-ARM-E"};
  for (int32_t i = 0; i < 4; ++i) {
    JunctionArm* arm = ArmOf(r, byIndex[i]);
    ASSERT_NE(arm, nullptr) << i;
    EXPECT_EQ(arm->ArmIndex, i + 1);
    EXPECT_TRUE(arm->ProfileCADObjectID.Present) << i;
    EXPECT_EQ(arm->ElevationFlags & 0x1, 0) << i;
    EXPECT_EQ(JunctionArm::EntryLanesValue(arm), 1);
    EXPECT_DOUBLE_EQ(arm->Entry.RoadLaneWidth, 3.5);
  }
  EXPECT_EQ(r->BaseArmIndex, 1);
  ASSERT_EQ(Reactors().size(), 4u);
  for (const auto& [kind, data] : Reactors()) EXPECT_EQ(kind, 3000);

  EXPECT_EQ(EventName(), u"ORV.QXMIMPORT_ROUNDABOUT");
  std::map<std::u16string, std::u16string>& v = EventValues();
  for (const char16_t* key : {u"ORV.ARM1_ENTRY_LANES", u"ORV.ARM4_EXIT_LANES"}) EXPECT_EQ(v[key], u"1") << U8(key);
  EXPECT_EQ(v[u"ORV.ROUNDEL_LANES"], u"1");
  EXPECT_EQ(v[u"ORV.ARM_COUNT"], u"4");
  EXPECT_EQ(v[u"ORV.ARMS_MISSING_ROAD"], u"0");
  EXPECT_EQ(v[u"ORV.ARMS_WITH_ROAD"], u"4");
  // Right-hand traffic (driving side 1) drives left-hand-drive vehicles.
  EXPECT_EQ(r->HostData.DrivingConvention, 1);
  EXPECT_EQ(v[u"ORV.DRIVE_SIDE"], u"LeftHand");
}

// The same record again updates the roundabout it made, found by its
// external id; once that one is erased, the record makes a new one.
TEST_F(QmxImportTest, SameRecordAgainUpdatesTheOneRoundaboutUnlessErased) {
  qmx_sample::SampleRoundabout sample;
  ASSERT_TRUE(Import(sample));
  sample.Data.Details.ApronWidth = 3;
  ASSERT_TRUE(Import(sample));
  std::vector<JunctionRoundabout*> found = Roundabouts();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_DOUBLE_EQ(found[0]->ApronWidth, 3.0);
  EXPECT_EQ(CountArms(found[0]), 4);
  CorvaldCadEntity* first = found[0];
  ASSERT_EQ(DeleteCorvaldCadEntity(&first), 1);
  ASSERT_TRUE(Import(sample));
  found = Roundabouts();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(Text(found[0]->HostData.ExternalID), u"QMX-RB-1");
}

// The sample's arms run the way the calculated arm table does, so it keeps
// the drawing's right-hand traffic (above); the same roads the other way
// round switch the roundabout to left-hand traffic. A road that the
// road-design host cannot find (here behind its failure) deletes it. The
// drawing's unit fields are back as they were after every import.
TEST_F(QmxImportTest, ArmsTheOtherWayRoundSwitchTheDrivingSide) {
  SlotDouble event(slot::LogDesktopAnalyticsWayPoint, RecordEvent);
  ScalingUnitDetails* feet = FindUnitFromAbreviation(1, u"ft");
  ASSERT_NE(feet, nullptr);
  settings_->DrawingUnits = feet;
  settings_->UnitsPerDrawingUnit = 0.5;
  qmx_sample::SampleRoundabout sample;
  for (size_t i = 0; i < sample.Arms.size(); ++i) sample.Arms[i].OrderKey = static_cast<int32_t>(sample.Arms.size() - i);
  ASSERT_TRUE(Import(sample));
  ASSERT_EQ(Roundabouts().size(), 1u);
  EXPECT_EQ(Roundabouts()[0]->HostData.DrivingConvention, 2);
  EXPECT_EQ(EventValues()[u"ORV.DRIVE_SIDE"], u"RightHand");  // left-hand traffic
  EXPECT_EQ(settings_->DrawingUnits, feet);
  EXPECT_EQ(settings_->UnitsPerDrawingUnit, 0.5);

  landrix::ThrowOnNext(u"name");
  EXPECT_FALSE(Import(sample));
  EXPECT_TRUE(Roundabouts().empty());
  EXPECT_EQ(settings_->DrawingUnits, feet);
  EXPECT_EQ(settings_->UnitsPerDrawingUnit, 0.5);
}

// A roundabout imported before goes when any of the record's roads is
// missing, whichever arm names it; no other is made in its place.
TEST_F(QmxImportTest, AMissingRoadDeletesTheRoundaboutImportedBefore) {
  const std::u16string nowhere = u"Nowhere Road";
  for (size_t missing : {size_t{0}, size_t{3}}) {
    SCOPED_TRACE(missing);
    qmx_sample::SampleRoundabout sample;
    ASSERT_TRUE(Import(sample));
    ASSERT_EQ(Roundabouts().size(), 1u);
    sample.Arms[missing].AlignmentName = MakeWideString(nowhere);
    EXPECT_FALSE(Import(sample));
    EXPECT_TRUE(Roundabouts().empty());
    TearDown();
    SetUp();
  }
}

TEST_F(QmxImportTest, ArmLeftOutIsRemovedAndANewArmTakesTheNextIndex) {
  // The arms are made from the record's last to its first (indexes 1-4), and
  // an arm new to the roundabout takes one above the largest index left.
  const struct {
    const char* Name;
    size_t Left;         // the record's arm left out, then back under a new id
    int32_t NewIndex;
  } cases[] = {
      {"the first arm, index 4: the largest left is 3", 0, 4},
      {"the last arm, index 1: the largest left is 4", 3, 5},
  };
  for (const auto& c : cases) {
    qmx_sample::SampleRoundabout sample;
    ASSERT_TRUE(Import(sample)) << c.Name;
    const std::u16string oldId(sample.Arms[c.Left].ExternalID.View());
    if (c.Left == 0)
      sample.Data.First = sample.Arms.data() + 1;
    else
      sample.Data.Last = sample.Data.End = sample.Arms.data() + c.Left;
    ASSERT_TRUE(Import(sample)) << c.Name;
    ASSERT_EQ(Roundabouts().size(), 1u) << c.Name;
    EXPECT_EQ(CountArms(Roundabouts()[0]), 3) << c.Name;
    EXPECT_EQ(ArmOf(Roundabouts()[0], oldId), nullptr) << c.Name;
    const std::u16string newId = oldId + u"-NEW";
    sample.Data.First = sample.Arms.data();
    sample.Data.Last = sample.Data.End = sample.Arms.data() + sample.Arms.size();
    sample.Arms[c.Left].ExternalID = MakeWideString(newId);
    ASSERT_TRUE(Import(sample)) << c.Name;
    const JunctionArm* added = ArmOf(Roundabouts()[0], newId);
    ASSERT_NE(added, nullptr) << c.Name;
    EXPECT_EQ(added->ArmIndex, c.NewIndex) << c.Name;
    EXPECT_EQ(CountArms(Roundabouts()[0]), 4) << c.Name;
    TearDown();
    SetUp();
  }
}

// Arms named after their roads carry numbers of their own: made from the
// record's last arm to its first, South, West, North and East are arms 1 to
// 4. The import puts each new arm's blend point where the record gives it
// and says so, naming the arm, only when that point is not on the road:
// 1 m or more off in x or in y.
TEST_F(QmxImportTest, ArmsCarryTheirOwnNumbersAndOnlyABlendPointOffItsRoadIsReported) {
  const std::u16string moved =
      u": The picked blend point has been moved as the arm cannot be constructed at the selected location.";
  const struct {
    const char* Name;
    size_t Arm;        // the record's arm whose blend point is shifted
    double Dx, Dy;     // by this much
    const char16_t* Reported;  // the arm named in the one report, or none
  } cases[] = {
      {"every blend point on its road", 0, 0, 0, nullptr},
      {"East's 0.5 m off its road", 0, 0, 0.5, nullptr},
      {"North's 3 m off its road", 1, 3, 0, u"Arm 3 - North Road"},
  };
  const std::map<std::u16string, std::u16string> names = {{u"QMX-ARM-S", u"Arm 1 - South Road"},
                                                          {u"QMX-ARM-W", u"Arm 2 - West Road"},
                                                          {u"QMX-ARM-N", u"Arm 3 - North Road"},
                                                          {u"QMX-ARM-E", u"Arm 4 - East Road"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    qmx_sample::SampleRoundabout sample;
    const double onRoad[2] = {sample.Arms[c.Arm].BlendPoint[0], sample.Arms[c.Arm].BlendPoint[1]};
    sample.Arms[c.Arm].BlendPoint[0] += c.Dx;
    sample.Arms[c.Arm].BlendPoint[1] += c.Dy;
    kovex::ClearTranscript();
    ASSERT_TRUE(Import(sample)) << U8(kovex::Transcript());
    ASSERT_EQ(Roundabouts().size(), 1u);
    JunctionRoundabout* r = Roundabouts()[0];
    for (const auto& [id, name] : names) {
      const JunctionArm* arm = ArmOf(r, id);
      ASSERT_NE(arm, nullptr) << U8(id);
      EXPECT_EQ(Text(arm->Name), name) << U8(id);
    }
    // The shifted arm's blend point lies on its road, level with the
    // record's.
    const JunctionArm* shifted = ArmOf(r, std::u16string(sample.Arms[c.Arm].ExternalID.View()));
    EXPECT_NEAR(shifted->BlendPoint.x, onRoad[0], 1e-9);
    EXPECT_NEAR(shifted->BlendPoint.y, onRoad[1], 1e-9);
    const std::u16string transcript = kovex::Transcript();
    size_t reports = 0;
    for (size_t at = transcript.find(u"blend point has been moved"); at != std::u16string::npos;
         at = transcript.find(u"blend point has been moved", at + 1))
      ++reports;
    EXPECT_EQ(reports, c.Reported ? 1u : 0u) << U8(transcript);
    if (c.Reported) {
      EXPECT_TRUE(Printed((c.Reported + moved).c_str())) << U8(transcript);
    }
    TearDown();
    SetUp();
  }
}

// An arm found again keeps the profile it has (one a user cleared or
// chose): the profile chosen from the road is a new arm's. The elevation
// flag 0x1 follows the arm's own profile: set without one.
TEST_F(QmxImportTest, AnArmFoundAgainKeepsItsOwnProfile) {
  const struct {
    const char* Name;
    bool Cleared;  // else the East road's profile is given to the North arm
    int32_t Flag;
  } cases[] = {
      {"profile cleared", true, 1},
      {"another road's profile", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    qmx_sample::SampleRoundabout sample;
    ASSERT_TRUE(Import(sample));
    JunctionArm* north = ArmOf(Roundabouts()[0], u"QMX-ARM-N");
    const JunctionArm* east = ArmOf(Roundabouts()[0], u"QMX-ARM-E");
    ASSERT_TRUE(north && east);
    ASSERT_TRUE(north->ProfileCADObjectID.Present);
    const CADObjectIdentifier given = c.Cleared ? CADObjectIdentifier{} : east->ProfileCADObjectID;
    north->ProfileCADObjectID = given;
    ASSERT_TRUE(Import(sample));
    north = ArmOf(Roundabouts()[0], u"QMX-ARM-N");
    ASSERT_NE(north, nullptr);
    EXPECT_EQ(north->ProfileCADObjectID.Present, given.Present);
    EXPECT_EQ(north->ProfileCADObjectID.Present != 0, !c.Cleared);
    EXPECT_EQ(std::memcmp(north->ProfileCADObjectID.Identity, given.Identity, sizeof given.Identity), 0);
    EXPECT_EQ(north->ElevationFlags & 0x1, c.Flag);
    TearDown();
    SetUp();
  }
}

// The same record imported again changes nothing of the roundabout or its
// arms; their alignments still run on beyond their roads' ends as the add
// made them.
TEST_F(QmxImportTest, AnUnchangedRecordImportedAgainChangesNothing) {
  struct ArmState {
    std::u16string Name;
    int32_t Index, ElevationFlags, Entry, Exit;
    double BlendX, BlendY, Elevation;
    CADObjectIdentifier Profile;
    std::vector<std::pair<double, double>> Alignment;
    bool operator==(const ArmState& o) const {
      return Name == o.Name && Index == o.Index && ElevationFlags == o.ElevationFlags && Entry == o.Entry &&
             Exit == o.Exit && BlendX == o.BlendX && BlendY == o.BlendY && Elevation == o.Elevation &&
             Profile.Present == o.Profile.Present &&
             std::memcmp(Profile.Identity, o.Profile.Identity, sizeof Profile.Identity) == 0 &&
             Alignment == o.Alignment;
    }
  };
  auto state = [&] {
    std::map<std::u16string, ArmState> arms;
    JunctionRoundabout* r = Roundabouts()[0];
    for (void* a = r->Arms.Head; a; a = HeaderOf(a)->Next) {
      const auto* arm = static_cast<JunctionArm*>(a);
      ArmState& held = arms[Text(arm->GUID)];
      held = {Text(arm->Name), arm->ArmIndex, arm->ElevationFlags, JunctionArm::EntryLanesValue(arm),
              JunctionArm::ExitLanesValue(arm), arm->BlendPoint.x, arm->BlendPoint.y, arm->ElevationAtStart,
              arm->ProfileCADObjectID, {}};
      for (const sPLineVertex* v = arm->Alignment.FirstVertex; v; v = v->Next) held.Alignment.emplace_back(v->x, v->y);
    }
    return arms;
  };
  qmx_sample::SampleRoundabout sample;
  ASSERT_TRUE(Import(sample));
  ASSERT_EQ(Roundabouts().size(), 1u);
  const JunctionRoundabout* first = Roundabouts()[0];
  const int32_t base = first->BaseArmIndex, side = first->HostData.DrivingConvention;
  const std::map<std::u16string, ArmState> before = state();
  ASSERT_EQ(before.size(), 4u);
  kovex::ClearTranscript();
  ASSERT_TRUE(Import(sample));
  ASSERT_EQ(Roundabouts().size(), 1u);
  EXPECT_EQ(Roundabouts()[0], first);
  EXPECT_EQ(Roundabouts()[0]->BaseArmIndex, base);
  EXPECT_EQ(Roundabouts()[0]->HostData.DrivingConvention, side);
  EXPECT_TRUE(state() == before);
  EXPECT_FALSE(Printed(u"blend point has been moved")) << U8(kovex::Transcript());
}

// An arm whose road changed follows the new road: the record's North arm
// now names a road that comes in from (10,60).
TEST_F(QmxImportTest, AnArmWhoseRoadChangedFollowsTheNewRoad) {
  AddRoad(u"New North Road", 10, 60);
  qmx_sample::SampleRoundabout sample;
  ASSERT_TRUE(Import(sample));
  const std::u16string road = u"New North Road";
  sample.Arms[1].AlignmentName = MakeWideString(road);
  ASSERT_TRUE(Import(sample));
  const JunctionArm* north = ArmOf(Roundabouts()[0], u"QMX-ARM-N");
  ASSERT_NE(north, nullptr);
  ASSERT_NE(north->Alignment.FirstVertex, nullptr);
  EXPECT_NEAR(north->Alignment.FirstVertex->x, 10, 1e-9);
  EXPECT_NEAR(north->Alignment.FirstVertex->y, 60, 1e-9);
  EXPECT_NEAR(north->Alignment.LastVertex->x, 0, 1e-9);
  EXPECT_NEAR(north->Alignment.LastVertex->y, 0, 1e-9);
}

// A roundabout found again whose standard is not the record's takes the
// record's, with the id it files: the change outlives saving the drawing.
// One without a standard is left without.
TEST_F(QmxImportTest, AFoundRoundaboutTakesTheRecordsStandardWhenItHasAnother) {
  qmx_sample::SampleRoundabout sample;
  ASSERT_TRUE(Import(sample));
  JunctionRoundabout* r = Roundabouts()[0];
  ASSERT_NE(settings_->JunctionStandardPool, nullptr);
  JunctionStandard* other = NewJunctionStandard(settings_->JunctionStandardPool, kStructIdJunctionStandardRoundabout,
                                                nullptr, settings_, nullptr);
  ASSERT_NE(other, nullptr);
  CopyTosChar(__FILE__, __LINE__, &other->GUID, u"{00000000-0000-0000-0000-0000000000B2}");
  r->Standard = other;
  r->StandardID = other->ID;
  ASSERT_TRUE(Import(sample));
  ASSERT_NE(r->Standard, nullptr);
  EXPECT_EQ(Text(r->Standard->GUID), qmx_sample::kRoundaboutStandardGUID);
  EXPECT_EQ(r->StandardID, r->Standard->ID);

  r->Standard = nullptr;
  r->StandardID = 0;
  ASSERT_TRUE(Import(sample));
  EXPECT_EQ(r->Standard, nullptr);
  EXPECT_EQ(r->StandardID, 0);
}

// What leaves the drawing without a new roundabout, answering false.
TEST_F(QmxImportTest, NothingIsCreatedWithoutItsStandardOrRoads) {
  const std::u16string unknown = u"{00000000-0000-0000-0000-000000000000}";
  const std::u16string nowhere = u"Nowhere Road";
  const struct {
    const char* Name;
    void (*Change)(qmx_sample::SampleRoundabout&, const std::u16string&, const std::u16string&);
  } cases[] = {
      {"unknown standard", [](auto& s, auto& u, auto&) { s.Data.Details.StandardGUID = MakeWideString(u); }},
      {"missing road", [](auto& s, auto&, auto& n) { s.Arms[2].AlignmentName = MakeWideString(n); }},
  };
  for (const auto& c : cases) {
    qmx_sample::SampleRoundabout sample;
    c.Change(sample, unknown, nowhere);
    EXPECT_FALSE(Import(sample)) << c.Name;
    EXPECT_TRUE(Roundabouts().empty()) << c.Name;
  }
}

TEST_F(QmxImportTest, WithoutDrawingOrRecordNothingHappens) {
  qmx_sample::SampleRoundabout sample;
  EXPECT_FALSE(orvInterOp_handleRoundabout(nullptr, &sample.Data));
  EXPECT_FALSE(orvInterOp_handleRoundabout(drawing_, nullptr));
  EXPECT_EQ(HandleQMXRoundaboutImport(nullptr, &sample.Data.Details, sample.Arms.data(), 4), 0);
  EXPECT_TRUE(Printed(u"NO Drawing No Roundabout !"));
  EXPECT_TRUE(Roundabouts().empty());
}

// Records from another module are checked whole: one that fails any check
// changes nothing.
TEST_F(QmxImportTest, UnsoundRecordChangesNothing) {
  const struct {
    const char* Name;
    void (*Spoil)(qmx_sample::SampleRoundabout&);
  } cases[] = {
      {"position not finite", [](auto& s) { s.Data.Details.Position[0] = std::numeric_limits<double>::quiet_NaN(); }},
      {"lanes above 16", [](auto& s) { s.Arms[0].EntryLanes = 17; }},
      {"arms reversed", [](auto& s) { std::swap(s.Data.First, s.Data.Last); }},
      {"arm array torn", [](auto& s) { s.Data.Last = reinterpret_cast<QMXRoundaboutARMDetails*>(
                                            reinterpret_cast<char*>(s.Data.Last) - 8); }},
      {"length above capacity", [](auto& s) { s.Data.Details.Name.Length = s.Data.Details.Name.Capacity + 1; }},
  };
  for (const auto& c : cases) {
    qmx_sample::SampleRoundabout sample;
    c.Spoil(sample);
    EXPECT_FALSE(Import(sample)) << c.Name;
    EXPECT_TRUE(Roundabouts().empty()) << c.Name;
    EXPECT_EQ(sample.Arms[0].OrderKey, 1) << c.Name;  // not even sorted
  }
}

TEST(QmxSortArms, EqualKeysKeepTheRecordsOrder) {
  qmx_sample::SampleRoundabout sample;
  const int32_t keys[] = {2, 1, 2, 1};
  for (size_t i = 0; i < 4; ++i) sample.Arms[i].OrderKey = keys[i];
  SortArms(&sample.Data);
  std::vector<std::u16string> order;
  for (const QMXRoundaboutARMDetails& arm : sample.Arms) order.emplace_back(arm.ExternalID.View());
  EXPECT_EQ(order, (std::vector<std::u16string>{u"QMX-ARM-N", u"QMX-ARM-S", u"QMX-ARM-E", u"QMX-ARM-W"}));
}

// ---------------------------------------------------------------------------
// Parking rows

ParkingSpecialBayDetails* SpecialBay(ParkingRowDetails* row, int32_t n) {
  void* b = row->SpecialBays.Head;
  for (int32_t i = 0; b && i < n; ++i) b = HeaderOf(b)->Next;
  return static_cast<ParkingSpecialBayDetails*>(b);
}

TEST_F(QmxImportTest, DemoParkingRowIsCreatedAndUpdated) {
  ASSERT_EQ(CreateDemoParkingRow(settings_), 1) << U8(kovex::Transcript());
  EXPECT_TRUE(Printed(u"parking row created"));
  EXPECT_TRUE(Printed(u"Standard name: "));
  EXPECT_TRUE(Printed(u"Parking Row updated"));
  ASSERT_EQ(Rows().size(), 1u);
  ParkingRowDetails* row = Rows()[0];
  EXPECT_EQ(Text(row->HostData.Title), u"Parking Row 1");
  const double expected[3][3] = {{0, 0, 0}, {1000, 1000, 0}, {1000, 2000, 0.2}};
  int32_t i = 0;
  for (void* v = row->Vertices.Head; v; v = HeaderOf(v)->Next, ++i) {
    ASSERT_LT(i, 3);
    const auto* vertex = static_cast<ParkingVertexDetails*>(v);
    EXPECT_DOUBLE_EQ(vertex->Point.x, expected[i][0]);
    EXPECT_DOUBLE_EQ(vertex->Point.y, expected[i][1]);
    EXPECT_DOUBLE_EQ(vertex->Bulge, expected[i][2]);
  }
  EXPECT_EQ(i, 3);
  const int32_t bays[2][4] = {{1, 2, 1, 0}, {1, 4, 2, 1}};
  for (int32_t n = 0; n < 2; ++n) {
    ParkingSpecialBayDetails* special = SpecialBay(row, n);
    ASSERT_NE(special, nullptr);
    EXPECT_EQ(special->VertexNumber, bays[n][0]);
    EXPECT_EQ(special->BayNumber, bays[n][1]);
    EXPECT_EQ(special->BayCount, bays[n][2]);
    EXPECT_EQ(special->Side, bays[n][3]);
    EXPECT_EQ(special->Width, 0);
    EXPECT_NE(special->BayType, nullptr);
  }
  // The same row again is updated, not made twice.
  kovex::ClearTranscript();
  ASSERT_EQ(CreateDemoParkingRow(settings_), 1);
  EXPECT_FALSE(Printed(u"parking row created"));
  EXPECT_EQ(Rows().size(), 1u);
}

// A parking row record built here: the sample's texts and its vertices.
struct RowRecord {
  std::u16string id = u"QMX-PR-T", name = u"Row T", guid = qmx_sample::kParkingStandardGUID, empty;
  QMXParkingRowDetails row{};
  std::vector<QMXParkingRowVertexDetails> vertices = {{0, 0, 0}, {60, 0, 0}};
  std::vector<QMXParkingRowBayOverrides> overrides;
  RowRecord() { Refresh(); }
  void Refresh() {
    row.ExternalID = MakeWideString(id);
    row.Name = MakeWideString(name);
    row.StandardGUID = MakeWideString(guid);
    row.Unused1 = MakeWideString(empty);
  }
  int32_t Import(DrawingSettings* settings) {
    Refresh();
    return HandleQMXparkingRowImport(settings, &row, vertices.data(), static_cast<int32_t>(vertices.size()),
                                     overrides.data(), static_cast<int32_t>(overrides.size()));
  }
};

TEST_F(QmxImportTest, ParkingRowWithTooFewVertices) {
  RowRecord record;
  record.vertices.resize(1);
  EXPECT_EQ(record.Import(settings_), 0);
  EXPECT_TRUE(Printed(u"ERROR parking row skiped as too ver vertexes"));
  EXPECT_TRUE(Rows().empty());
  record.vertices = {{0, 0, 0}, {60, 0, 0}};
  ASSERT_EQ(record.Import(settings_), 1);
  ASSERT_EQ(Rows().size(), 1u);
  record.vertices.resize(1);
  EXPECT_EQ(record.Import(settings_), 1);
  EXPECT_TRUE(Printed(u"Parking Row deleted due to no vertexes"));
  EXPECT_TRUE(Rows().empty());
}

// An unknown bay type gives the standard's default; override widths are
// metres, 0 keeping the bay type's own.
TEST_F(QmxImportTest, ParkingRowBayTypesAndWidths) {
  RowRecord record;
  record.row.BayTypeID = 999;
  record.overrides = {{1, 1, 1, 0, 999, 0, 2.5}, {1, 3, 1, 1, 999, 0, 0}};
  ASSERT_EQ(record.Import(settings_), 1) << U8(kovex::Transcript());
  ParkingRowDetails* row = Rows()[0];
  ASSERT_NE(row->Standard, nullptr);
  ASSERT_NE(row->Standard->DefaultBayType, nullptr);
  ASSERT_NE(row->Standard->DefaultBayType->ID, 999);
  // The bay type is the default one; the id stays the record's.
  for (const ParkingSideDetails& side : row->Sides) {
    EXPECT_EQ(side.BayType, row->Standard->DefaultBayType);
    EXPECT_EQ(side.BayTypeID, 999);
  }
  for (int32_t n = 0; n < 2; ++n) {
    EXPECT_EQ(SpecialBay(row, n)->BayType, row->Standard->DefaultBayType) << n;
    EXPECT_EQ(SpecialBay(row, n)->BayTypeID, 999) << n;
  }
  EXPECT_EQ(SpecialBay(row, 0)->Width, 2'500'000);
  EXPECT_EQ(SpecialBay(row, 1)->Width, 0);
  ParkingLayoutStandardBayType* bayType = nullptr;
  EXPECT_FALSE(SetBayTypePtr(row->Standard, 999, &bayType));
  EXPECT_EQ(bayType, row->Standard->DefaultBayType);
  EXPECT_FALSE(SetBayTypePtr(nullptr, 999, &bayType));
}

TEST_F(QmxImportTest, ParkingRowKeepsItsStandardWhenTheRecordsIsUnknown) {
  RowRecord record;
  ASSERT_EQ(record.Import(settings_), 1);
  ParkingLayoutStandard* standard = Rows()[0]->Standard;
  record.guid = u"{00000000-0000-0000-0000-000000000001}";
  record.name = u"Renamed";
  EXPECT_EQ(record.Import(settings_), 1);
  EXPECT_TRUE(Printed(u"ERROR parking standard was not found"));
  EXPECT_EQ(Rows()[0]->Standard, standard);
  EXPECT_EQ(Text(Rows()[0]->HostData.Title), u"Renamed");
  // A new row of an unknown standard is not made.
  record.id = u"QMX-PR-U";
  EXPECT_EQ(record.Import(settings_), 0);
  EXPECT_EQ(Rows().size(), 1u);
}

// A width beyond what a row holds is held at the largest, one that is not a
// width at all as none.
TEST_F(QmxImportTest, ParkingRowOverrideWidthsStayInRange) {
  RowRecord record;
  record.overrides = {{1, 1, 1, 0, 1, 0, 1e12}, {1, 2, 1, 0, 1, 0, -3}};
  ASSERT_EQ(record.Import(settings_), 1);
  EXPECT_EQ(SpecialBay(Rows()[0], 0)->Width, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(SpecialBay(Rows()[0], 1)->Width, 0);
}

// Records from outside are checked whole: counts 0-10,000 with their arrays,
// finite numbers, sound texts; one that fails changes nothing.
TEST_F(QmxImportTest, UnsoundParkingRowChangesNothing) {
  RowRecord record;
  QMXParkingRowVertexDetails vertices[2] = {{0, 0, 0}, {60, 0, 0}};
  QMXParkingRowBayOverrides overrides[1] = {{1, 1, 1, 0, 1, 0, 0}};
  const struct {
    const char* Name;
    const QMXParkingRowVertexDetails* Vertices;
    int32_t VertexCount;
    const QMXParkingRowBayOverrides* Overrides;
    int32_t OverrideCount;
  } cases[] = {{"negative vertex count", vertices, -1, nullptr, 0},
               {"vertex count above 10,000", vertices, 10'001, nullptr, 0},
               {"vertices missing", nullptr, 2, nullptr, 0},
               {"overrides missing", vertices, 2, nullptr, 1},
               {"override count above 10,000", vertices, 2, overrides, 10'001}};
  for (const auto& c : cases) {
    EXPECT_EQ(HandleQMXparkingRowImport(settings_, &record.row, c.Vertices, c.VertexCount, c.Overrides,
                                        c.OverrideCount),
              0)
        << c.Name;
    EXPECT_TRUE(Rows().empty()) << c.Name;
  }
  vertices[1].Y = std::numeric_limits<double>::infinity();
  EXPECT_EQ(HandleQMXparkingRowImport(settings_, &record.row, vertices, 2, nullptr, 0), 0);
  vertices[1].Y = 0;
  record.row.Name.Length = record.row.Name.Capacity + 1;
  EXPECT_EQ(HandleQMXparkingRowImport(settings_, &record.row, vertices, 2, nullptr, 0), 0);
  EXPECT_TRUE(Rows().empty());
}

// The drawing's unit fields and unit mode are back as they were after every
// way out of a parking-row import; a new row names its standard.
TEST_F(QmxImportTest, ParkingRowImportsLeaveTheUnitFieldsAsTheyWere) {
  ScalingUnitDetails* feet = FindUnitFromAbreviation(1, u"ft");
  ASSERT_NE(feet, nullptr);
  settings_->DrawingUnits = feet;
  settings_->UnitsPerDrawingUnit = 0.5;
  settings_->UseHostDrawingSettings = 0;
  RowRecord record;
  const struct {
    const char* Name;
    size_t Vertices;
    const char16_t* Guid;
    int32_t Result;
  } cases[] = {
      {"a new row of one vertex, skipped", 1, qmx_sample::kParkingStandardGUID, 0},
      {"a new row of an unknown standard", 2, u"{00000000-0000-0000-0000-000000000001}", 0},
      {"a new row made", 2, qmx_sample::kParkingStandardGUID, 1},
      {"the row deleted", 1, qmx_sample::kParkingStandardGUID, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    kovex::ClearTranscript();
    record.vertices = {{0, 0, 0}, {60, 0, 0}};
    record.vertices.resize(c.Vertices);
    record.guid = c.Guid;
    EXPECT_EQ(record.Import(settings_), c.Result) << U8(kovex::Transcript());
    EXPECT_EQ(settings_->DrawingUnits, feet);
    EXPECT_EQ(settings_->UnitsPerDrawingUnit, 0.5);
    EXPECT_EQ(settings_->UseHostDrawingSettings, 0);
    if (c.Result == 1 && c.Vertices == 2) {
      ASSERT_EQ(Rows().size(), 1u);
      ASSERT_NE(Rows()[0]->Standard, nullptr);
      EXPECT_TRUE(Printed((u"Standard name: " + Text(Rows()[0]->Standard->Name)).c_str())) << U8(kovex::Transcript());
    }
  }
  EXPECT_TRUE(Rows().empty());
}

TEST_F(QmxImportTest, ParkingRowWithoutDrawing) {
  RowRecord record;
  EXPECT_EQ(record.Import(nullptr), 0);
  EXPECT_TRUE(Printed(u"NO Drawing No Parking Row !"));
}

// Override widths are metres: without a metre unit to scale them by, the
// row is not imported at all.
TEST_F(QmxImportTest, ParkingRowWithoutAMetreUnit) {
  RowRecord record;
  const LinkedList units = Settings->ScalingUnits;
  Settings->ScalingUnits = LinkedList{};
  const int32_t result = record.Import(settings_);
  Settings->ScalingUnits = units;
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(Rows().empty());
}

// The test command lists the drawing's surfaces and roundabouts and imports
// both samples.
TEST_F(QmxImportTest, TestCommandImportsBothSamples) {
  auto* surface = new landrix::LndcSurface();
  surface->setName(u"Existing Ground");
  ASSERT_EQ(surface->setTin({{-5, -5, 1}, {5, -5, 1}, {5, 5, 1}}, {{0, 1, 2}}), Kv::eOk);
  Add(surface);
  lndcCommand_CRXTest();
  EXPECT_TRUE(Printed(u"Existing Ground")) << U8(kovex::Transcript());
  EXPECT_EQ(Roundabouts().size(), 1u);
  EXPECT_EQ(Rows().size(), 1u);
}

}  // namespace
