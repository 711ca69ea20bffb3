// Identifiers of host objects, the kinds of drawing objects, their erased
// test, numbering, scale and the copy of their host data.
#include <cmath>
#include <limits>

#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_sChar.h"
#include "CorvaldCadEntity.h"
#include "db/DB_StdObject.h"
#include "DrawingSettings.h"
#include "dwg/DWG_Drawing.h"
#include "host/common/HOST_ObjectClasses.h"
#include "host/common/HOST_ObjectIds.h"
#include "ObjectsTestSupport.h"
#include "Slots.h"
#include "Units.h"

namespace objects_test {
namespace {
namespace objects_object_ids_test {

// Runs the host object operations against small hand-made records and checks their results and
// side effects. The fixture links its records into one lazily allocated settings object; number
// searches, existence checks and scale calculation work on that shared state, so a value stored
// there by one step is still seen by the next. Where an answer of the host matters, a slot is
// filled with a local function whose result the test controls. The cloning tests fill a source,
// copy it, then compare pointers as well as contents, because equal text behind the same pointer
// would mean shared ownership.
constexpr char kFile[] = "ObjectIdsTest";

// Builds an identifier that counts as present and differs from others in its first byte alone; the
// remaining bytes stay zero through the value initialisation. Named(1) and Named(2) are therefore
// different names, whatever type is passed.
CADObjectIdentifier Named(uint8_t first, int16_t type = 0) {
  CADObjectIdentifier id{};
  id.Present = kCADObjectIdentityBytes;
  id.ObjectType = type;
  id.Identity[0] = first;
  return id;
}

// The kind takes no part in the comparison: types 1000 and 2000 with the same identity bytes are
// equal. A null pointer equals neither a present identifier on its left nor one on its right,
// while two empty identifiers equal each other.
TEST(ObjectIdentifiers, CompareByNameOnly) {
  const CADObjectIdentifier empty{};
  const CADObjectIdentifier alsoEmpty{};
  const CADObjectIdentifier a = Named(1, 1000);
  const CADObjectIdentifier sameNameOtherKind = Named(1, 2000);
  const CADObjectIdentifier b = Named(2);
  struct Case {
    const char* name;
    const CADObjectIdentifier* left;
    const CADObjectIdentifier* right;
    int32_t equal;
  };
  const Case cases[] = {
      {"same pointer", &a, &a, 1},
      {"null on one side", &a, nullptr, 0},
      {"null on the other side", nullptr, &a, 0},
      {"two empty", &empty, &alsoEmpty, 1},
      {"empty against present", &empty, &a, 0},
      {"only the kind differs", &a, &sameNameOtherKind, 1},
      {"other names", &a, &b, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(_impCompairCADObjectIds(c.left, c.right), c.equal) << c.name;
}

TEST(ObjectIdentifiers, CopyFromNothingClearsAndAnUnnamedIdLeavesItEmpty) {
  // Starts out filled in all three checked fields, so the zeros below can only come from the copy.
  CADObjectIdentifier destination = Named(9, 5);
  EXPECT_EQ(_impCopyCADObjectId(&destination, nullptr), 1);
  EXPECT_EQ(destination.Present, 0);
  EXPECT_EQ(destination.ObjectType, 0);
  EXPECT_EQ(destination.Identity[0], 0);
  // A missing source is a valid request to clear and returns 1, but a missing destination is
  // reported as -1.
  EXPECT_EQ(_impClearCADObjectId(nullptr), -1);

  CADObjectIdentifier id = Named(3);
  // The call succeeds although the database id is null. The name set one line earlier must be
  // gone, so a caller has to look at Present and not at the return value to learn whether there is
  // an identifier.
  EXPECT_EQ(SetCADObjectIdfromObjectId(&id, KvDbObjectId{}), 1);
  EXPECT_EQ(id.Present, 0);
  EXPECT_EQ(id.Identity[0], 0);
}

// Owns the records and settings a test makes. Tests create records through Object(), which both
// links them into the settings and remembers them for TearDown.
class ObjectOperationsTest : public ObjectsTest {
 protected:
  // Records go first because their host data points at the settings, then the settings, and the
  // base fixture last.
  void TearDown() override {
    for (CorvaldCadEntity* object : made_) {
      // The drop takes the address of a pointer, so it gets a local one and the vector stays
      // untouched while it is being walked.
      CorvaldCadEntity* dropped = object;
      DropCorvaldCadEntityData(&dropped);
    }
    // Stays null in a test that never asked for settings, such as the one on kinds.
    if (settings_) ReleaseDrawingSettings(&settings_);
    ObjectsTest::TearDown();
  }
  // Allocates on first use and returns the same settings afterwards, so records made at different
  // points of a test share one object list.
  DrawingSettings* Settings_() {
    if (!settings_) settings_ = AllocateDrawingSettings(&owner_, 0);
    return settings_;
  }
  // A record of the kind (only its common head) in the test's settings.
  CorvaldCadEntity* Object(int16_t kind, int32_t number) {
    // The record is typed as the common head whatever the kind, so tests using it must keep to the
    // common fields and not cast it to the full type of that kind.
    auto* object = AllocateRecord<CorvaldCadEntity>(kind, kFile, __LINE__);
    object->HostData.ID = number;
    object->HostData.DrawingSettings = Settings_();
    // Numbering and searching go through this list; a record left out of it would not take up a
    // number.
    AddToLList(object, &Settings_()->Objects);
    made_.push_back(object);
    return object;
  }

  int owner_ = 0;
  DrawingSettings* settings_ = nullptr;
  std::vector<CorvaldCadEntity*> made_;
};

// The mapping is not one to one. Kinds 1500 and 1506 share wrapper 904, and the way back from 904
// gives 1500, so a round trip starting at 1506 does not return to it.
TEST_F(ObjectOperationsTest, KindsMapToTheirWrappersAndBack) {
  const std::pair<int32_t, int32_t> cases[] = {
      {203, 900}, {1100, 901}, {1420, 902}, {1500, 904}, {1506, 904}, {0, 0}, {900, 0}, {1501, 0},
  };
  for (const auto& [core, wrapper] : cases) {
    EXPECT_EQ(GetDwgEntityStructIDforCorvaldCadEntityStructID(core), wrapper) << core;
    CorvaldCadEntity record{};
    record.Header.StructID = static_cast<int16_t>(core);
    // A record is valid exactly when its kind has a wrapper: 1500 and 1506 pass, the neighbouring
    // 1501 does not, and neither does 900, which is a wrapper's own number.
    EXPECT_EQ(VoidIsValidCorvaldCadEntity(&record) != nullptr, wrapper != 0) << core;
  }
  const std::pair<int16_t, int32_t> back[] = {{900, 203}, {901, 1100}, {902, 1420}, {904, 1500}, {903, 0}};
  for (const auto& [wrapper, core] : back) {
    DwgExternalEntity entity{};
    entity.Header.StructID = wrapper;
    EXPECT_EQ(GetCorvaldCadEntityStructIDforDwgEntity(&entity), core) << wrapper;
  }
  // The requested kind is matched against the record itself, not against the wrapper. Wrapper 904
  // could hold a 1506, but this one holds a 1500, so asking for 1506 gives null; asking for 0
  // accepts whatever is there.
  CorvaldCadEntity junction{};
  junction.Header.StructID = 1500;
  DwgExternalEntity wrapper{};
  wrapper.Header.StructID = 904;
  wrapper.EngineRecord = &junction;
  EXPECT_EQ(GetCorvaldCadEntityformDwgEntity(&wrapper, 1506), nullptr);
  EXPECT_EQ(GetCorvaldCadEntityformDwgEntity(&wrapper, 0), &junction);
  EXPECT_EQ(GetCorvaldCadEntityformDwgEntity(&wrapper, 1500), &junction);
}

TEST_F(ObjectOperationsTest, AnEntityOpenForWriteIsErasedUnlessOpenCountsAsPresent) {
  const KvDbObjectId pathId = AddPath(db_);
  swpaPathData* entity = nullptr;
  ASSERT_EQ(kvdbOpenObject(entity, pathId, Kv::kForWrite), Kv::eOk);
  // Fetched while the entity is open, since the record is still examined after close() when the
  // entity pointer should no longer be used.
  CorvaldCadEntity* record = entity->CoreRecord;
  ASSERT_NE(record, nullptr);
  // The second argument decides how an open entity counts: with 0 it is taken as erased, with 1 as
  // present. After close() the same record passes with 0 too.
  EXPECT_EQ(_impIsCorvaldCadEntityErased(record, 0), 1);
  EXPECT_EQ(_impIsCorvaldCadEntityErased(record, 1), 0);
  entity->close();
  EXPECT_EQ(_impIsCorvaldCadEntityErased(record, 0), 0);
  EXPECT_EQ(IsCorvaldCadEntityActive(record), 1);

  // A record whose entity is gone counts as erased; one that no entity
  // shows yet does not.
  CorvaldCadEntity* loose = Object(1100, 1);
  // No owning entity has been named yet, which is a different state from naming one that cannot be
  // found.
  EXPECT_EQ(_impIsCorvaldCadEntityErased(loose, 1), 0);
  EXPECT_EQ(CorvaldCadEntityExistsInDrawing(Settings_(), 1100), 1);
  loose->HostData.OwningEntityId.Present = kCADObjectIdentityBytes;
  loose->HostData.OwningEntityId.Identity[8] = 0xEE;  // a handle the drawing does not hold
  EXPECT_EQ(_impIsCorvaldCadEntityErased(loose, 1), 1);
  // The record is still linked in the settings' list; the existence check passes over it because
  // it now counts as erased.
  EXPECT_EQ(CorvaldCadEntityExistsInDrawing(Settings_(), 1100), 0);
}

// Erased: objects numbered 3.
int32_t ErasedWhenNumberedThree(CorvaldCadEntity* object, int32_t) { return object->HostData.ID == 3 ? 1 : 0; }

// An erased record gives its number back even while it remains in the list. With 1, 2, 3 and 4
// present and 3 erased, the lowest free number is 3, not 5.
TEST_F(ObjectOperationsTest, NewObjectsTakeTheLowestFreeNumberOfTheirKind) {
  StoreSlot<slot::IsCorvaldCadEntityErased>(Settings, ErasedWhenNumberedThree);
  Object(1100, 1);
  Object(1100, 2);
  Object(1100, 3);
  Object(1100, 4);
  CorvaldCadEntity* fresh = Object(1100, 0);
  EXPECT_EQ(SetUniqueObjectNumber(fresh), 1);
  EXPECT_EQ(fresh->HostData.ID, 3);

  // Roundabouts and intersections are numbered apart.
  Object(1500, 1);
  // Number 1 is already held by a 1500, yet the 1506 gets 1 as well: sharing a wrapper kind does
  // not mean sharing a number range.
  CorvaldCadEntity* intersection = Object(1506, 0);
  EXPECT_EQ(SetUniqueObjectNumber(intersection), 1);
  EXPECT_EQ(intersection->HostData.ID, 1);

  CorvaldCadEntity* internal = Object(1100, 0);
  // The second argument marks the object as internal. The requested 7 is then ignored and the
  // number becomes -1; with 0, as in the next call, the requested number is taken.
  EXPECT_EQ(SetHostDataDrawingScaleData(internal, 1, 7, Settings_(), 0), 1);
  EXPECT_EQ(internal->HostData.ID, -1);
  CorvaldCadEntity* requested = Object(1100, 0);
  EXPECT_EQ(SetHostDataDrawingScaleData(requested, 0, 5, Settings_(), 0), 1);
  EXPECT_EQ(requested->HostData.ID, 5);
  EXPECT_EQ(FindCorvaldCadEntityByNumber(Settings_(), nullptr, 1100, 5), requested);
  // The second argument names a record to leave out of the search. Nothing else is numbered 5, so
  // leaving out its holder finds nothing.
  EXPECT_EQ(FindCorvaldCadEntityByNumber(Settings_(), requested, 1100, 5), nullptr);
  // Two records carry 3 by now, the old one and the fresh one, but the slot function reports both
  // as erased.
  EXPECT_EQ(FindCorvaldCadEntityByNumber(Settings_(), nullptr, 1100, 3), nullptr);
  // Kind 0 matches objects of whichever kind, as no record here has that kind itself.
  EXPECT_EQ(CorvaldCadEntityExistsInDrawing(Settings_(), 0), 1);
}

// The slot takes a plain function, which cannot capture a test's variables, so the answer is
// passed through this global.
double hostMasterUnits = 0;
double HostMasterUnits() { return hostMasterUnits; }

// The factor is one over the units per drawing unit, after those are divided by the extra scale or
// the master units. An extra scale of 2 gives 1 / (1000 / 2) = 0.002, and 10 master units give 1 /
// (1000 / 10) = 0.01. A host answer that is zero, negative or not a number is neither used nor
// stored.
TEST_F(ObjectOperationsTest, TheScaleFactorsFollowTheDrawingsUnits) {
  StoreSlot<slot::CurrentDrawingUORPerMasterUnit>(Settings, HostMasterUnits);
  struct Case {
    const char* name;
    double unitsPerDrawingUnit;
    int32_t product;
    double masterUnits;  // kept in the settings
    double hostAnswer;   // of the host service, asked when the settings hold none
    double extraScale;
    double factor;
    double kept;  // the settings' master units afterwards
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"plain", 1000, 1, 0, 0, 0, 0.001, 0},
      {"no scale counts as one", 0, 1, 0, 0, 0, 1.0, 0},
      {"an extra scale divides", 1000, 1, 0, 0, 2, 0.002, 0},
      {"master units divide", 1000, 5, 10, 0, 0, 0.01, 10},
      {"the host's master units", 1000, 5, 0, 4, 0, 0.004, 4},
      {"a host answer of zero", 1000, 5, 0, 0, 0, 0.001, 0},
      {"a host answer that is no number", 1000, 5, 0, nan, 0, 0.001, 0},
      {"a negative host answer", 1000, 5, 0, -3, 0, 0.001, 0},
  };
  for (const Case& c : cases) {
    Settings->HostProductCode = c.product;
    hostMasterUnits = c.hostAnswer;
    Settings_()->UnitsPerDrawingUnit = c.unitsPerDrawingUnit;
    // Must be set again for each case, because the call stores a usable host answer here.
    // Otherwise the 4 from one case would be found by the next, and the host would not be asked.
    Settings_()->DrawingUnitsPerMasterUnit = c.masterUnits;
    CorvaldCadEntity* object = Object(1100, 1);
    ASSERT_EQ(SetHostDataDrawingScaleData(object, 0, 1, Settings_(), c.extraScale), 1);
    EXPECT_DOUBLE_EQ(object->HostData.UnitToDUFactor, c.factor) << c.name;
    // Guards the case with zero units, where an unchecked division would give infinity.
    EXPECT_TRUE(std::isfinite(object->HostData.DBUToDUFactorDistance)) << c.name;
    EXPECT_EQ(Settings_()->DrawingUnitsPerMasterUnit, c.kept) << c.name;
  }

  // A host that had no answer is asked again: the next object gets the
  // drawing's master units once the host knows them.
  Settings->HostProductCode = 5;
  Settings_()->UnitsPerDrawingUnit = 1000;
  Settings_()->DrawingUnitsPerMasterUnit = 0;
  hostMasterUnits = 0;
  ASSERT_EQ(SetHostDataDrawingScaleData(Object(1100, 1), 0, 1, Settings_(), 0), 1);
  hostMasterUnits = 8;
  CorvaldCadEntity* later = Object(1100, 1);
  ASSERT_EQ(SetHostDataDrawingScaleData(later, 0, 1, Settings_(), 0), 1);
  EXPECT_DOUBLE_EQ(later->HostData.UnitToDUFactor, 0.008);  // 1 / (1000 / 8)
  EXPECT_EQ(Settings_()->DrawingUnitsPerMasterUnit, 8);
  Settings->HostProductCode = 1;

  // The distance factor takes the unit record's factor too: 1 / (1000 x 0.5).
  ScalingUnitDetails unit{};
  unit.Factor = 0.5;
  Settings_()->DrawingUnits = &unit;
  CorvaldCadEntity* withUnit = Object(1100, 1);
  ASSERT_EQ(SetHostDataDrawingScaleData(withUnit, 0, 1, Settings_(), 0), 1);
  // The settings still hold 8 master units from the step above, but with the product code back at
  // 1 they have no effect: the factor is 1 / 1000 and not 0.008.
  EXPECT_DOUBLE_EQ(withUnit->HostData.UnitToDUFactor, 0.001);
  EXPECT_DOUBLE_EQ(withUnit->HostData.DBUToDUFactorDistance, 0.002);
  EXPECT_EQ(withUnit->HostData.DrawingUnits, &unit);
  // The unit is a local variable, gone by the time TearDown releases the settings, so they must
  // not keep its address.
  Settings_()->DrawingUnits = nullptr;
}

sChar* NewText(const char16_t* text) {
  sChar* made = nullptr;
  CopyTosChar(kFile, __LINE__, &made, text);
  return made;
}

// Fails the second visibility record made.
int visibilityAllocations = 0;
// The counter moves for kind 1600 alone, since the left side is tested first; other allocations
// pass uncounted. Exactly the second one fails, so the counter has to be zeroed before the hook is
// installed.
bool FailSecondVisibility(int32_t structId, int32_t) {
  return structId == 1600 && ++visibilityAllocations == 2;
}

// Puts something into each sort of owned field, then checks that the copy has its own allocation
// with the same content. A shared pointer would be freed twice once both records are dropped.
TEST_F(ObjectOperationsTest, ACopyOfTheHostDataOwnsEverythingItHolds) {
  CorvaldCadEntity* source = Object(1100, 1);
  HostInterfaceData& from = source->HostData;
  sChar** texts[] = {&from.Title, &from.Comment, &from.Draftsman, &from.Description, &from.Notes, &from.StatusText};
  for (sChar** text : texts) *text = NewText(u"text");
  // Two are needed so that the failure further down strikes after one copy has already been made.
  for (int i = 0; i < 2; ++i) {
    CorvaldVisibility* visibility = nullptr;
    ASSERT_EQ(NewVisibility(&visibility, 1600, nullptr, kFile, __LINE__), 1);
    AddToLList(visibility, &from.Visibilities);
  }
  AddToLList(AllocateMemory(1234, 64, kFile, __LINE__), &from.FurtherRecords);
  auto* control = AllocateRecord<ControlEntity>(kStructIdControlEntity, kFile, __LINE__);
  control->Options = NewText(u"options");
  control->ObjectGUID = NewText(u"{guid}");
  AddToLList(control, &from.ControlEntities);
  auto* audit = AllocateRecord<AuditException>(kStructIdAuditException, kFile, __LINE__);
  audit->Computer = NewText(u"pc");
  audit->ResultValues3Sub2 = NewText(u"sub");
  AddToLList(audit, &from.AuditResults);
  const sPoint at{1, 2, 3};
  // The current grip points to an element of the source's grip list. The copy's must be a
  // different grip that names the copy as its entity, or editing the copy would act on the source.
  from.CurrentGrip = NewDwgEntityGrip(&from.GripList, source, 4, 2, &at, 0, u"tip");
  from.GripEditActive = 1;

  CorvaldCadEntity* copy = Object(1100, 2);
  ASSERT_EQ(CloneHostInterfaceData(&copy->HostData, &from), 1);
  const HostInterfaceData& to = copy->HostData;
  EXPECT_EQ(to.InJig, 1);
  for (sChar** text : texts) {
    // The byte offset of a field within the source finds the same field in the copy, so one list
    // of addresses serves both.
    const auto offset = reinterpret_cast<const char*>(text) - reinterpret_cast<const char*>(&from);
    const sChar* copied = *reinterpret_cast<sChar* const*>(reinterpret_cast<const char*>(&to) + offset);
    EXPECT_NE(copied, *text);
    EXPECT_EQ(sCharString(copied), u"text");
  }
  EXPECT_EQ(CountLListElements(&to.Visibilities), 2);
  ASSERT_NE(to.FurtherRecords.Head, nullptr);
  EXPECT_EQ(HeaderOf(to.FurtherRecords.Head)->StructID, 1234);
  auto* controlCopy = static_cast<ControlEntity*>(to.ControlEntities.Head);
  ASSERT_NE(controlCopy, nullptr);
  EXPECT_NE(controlCopy->ObjectGUID, control->ObjectGUID);
  auto* auditCopy = static_cast<AuditException*>(to.AuditResults.Head);
  ASSERT_NE(auditCopy, nullptr);
  EXPECT_EQ(sCharString(auditCopy->ResultValues3Sub2), u"sub");
  EXPECT_NE(auditCopy->Computer, audit->Computer);
  ASSERT_NE(to.CurrentGrip, nullptr);
  EXPECT_NE(to.CurrentGrip, from.CurrentGrip);
  EXPECT_EQ(to.CurrentGrip->Entity, copy);
  EXPECT_EQ(to.CurrentGrip->Type, 4);

  // A visibility copy that fails takes the copies made before it along.
  visibilityAllocations = 0;
  // Installed after the complete copy was checked and removed right after the clone, so no other
  // allocation in the test can fail.
  SetAllocationFailureHook(FailSecondVisibility);
  CorvaldCadEntity* partial = Object(1100, 3);
  CloneHostInterfaceData(&partial->HostData, &from);
  SetAllocationFailureHook(nullptr);
  EXPECT_EQ(partial->HostData.Visibilities.Head, nullptr);

  // Dropping clears every pointer: a second drop is harmless.
  DropHostInterfaceData(&copy->HostData);
  DropHostInterfaceData(&copy->HostData);
  EXPECT_EQ(copy->HostData.Title, nullptr);
  EXPECT_EQ(copy->HostData.AuditResults.Head, nullptr);
  EXPECT_EQ(CloneHostInterfaceData(nullptr, &from), 1);
  EXPECT_EQ(DropHostInterfaceData(nullptr), 1);
}

// Cloning replaces and does not append: the destination holds one entry beforehand and one
// afterwards, with the source's reference number 77.
TEST_F(ObjectOperationsTest, CloningAuditExceptionsReplacesTheDestinationsAndCopiesEveryText) {
  LinkedList source{};
  auto* audit = AllocateRecord<AuditException>(kStructIdAuditException, kFile, __LINE__);
  audit->AuditRef = 77;
  sChar** texts[] = {&audit->ResultValues, &audit->ResultValues2, &audit->ResultValues3,
                     &audit->ResultValues3Sub1, &audit->ResultValues3Sub2, &audit->Justification,
                     &audit->JustifiedBy, &audit->JustifiedDate, &audit->ApprovedBy, &audit->ApprovedDate,
                     &audit->Comments, &audit->Computer};
  for (sChar** text : texts) *text = NewText(u"t");
  AddToLList(audit, &source);
  LinkedList destination{};
  auto* old = AllocateRecord<AuditException>(kStructIdAuditException, kFile, __LINE__);
  old->Comments = NewText(u"old");
  AddToLList(old, &destination);

  EXPECT_EQ(CloneAuditExceptionList(&destination, &source), 1);
  ASSERT_EQ(CountLListElements(&destination), 1);
  auto* copy = static_cast<AuditException*>(destination.Head);
  EXPECT_EQ(copy->AuditRef, 77);
  for (sChar** text : texts) {
    const auto offset = reinterpret_cast<char*>(text) - reinterpret_cast<char*>(audit);
    sChar* copied = *reinterpret_cast<sChar**>(reinterpret_cast<char*>(copy) + offset);
    EXPECT_NE(copied, *text);
    EXPECT_EQ(sCharString(copied), u"t");
  }
  // These records were not made through Object(), so TearDown does not know them and the test has
  // to drop both lists' contents itself.
  EXPECT_EQ(DropAuditExceptionList(&destination), 1);
  EXPECT_EQ(destination.Head, nullptr);
  auto* single = static_cast<AuditException*>(source.Head);
  // Detaches the record before it is dropped singly, so the list does not go on pointing at freed
  // memory.
  source = LinkedList();
  EXPECT_EQ(DropAuditException(&single), 1);
  EXPECT_EQ(single, nullptr);
}

// The copy's grip list starts empty and is marked changed by every grip
// added to it, whatever the source's mark says.
TEST_F(ObjectOperationsTest, ACopiedGripListIsMarkedChangedOnlyWhenGripsWereCopied) {
  struct Case {
    const char* name;
    int grips;
    int32_t sourceChanged;
    int32_t copyChanged;
  };
  const Case cases[] = {
      {"grips, source mark cleared", 1, 0, 1},
      {"grips, source marked", 2, 1, 1},
      {"no grips, source marked", 0, 1, 0},
      {"no grips, source unmarked", 0, 0, 0},
  };
  for (const Case& c : cases) {
    CorvaldCadEntity* source = Object(1100, 1);
    const sPoint at{1, 2, 0};
    for (int i = 0; i < c.grips; ++i) NewDwgEntityGrip(&source->HostData.GripList, source, 4, i, &at, 0, u"tip");
    // Has to follow the loop, because adding a grip marks the source's list as well. The first
    // case thus has one grip and a mark of 0, and its copy must still end with 1.
    source->HostData.GripList.Changed = c.sourceChanged;
    CorvaldCadEntity* copy = Object(1100, 2);
    ASSERT_EQ(CloneHostInterfaceData(&copy->HostData, &source->HostData), 1) << c.name;
    EXPECT_EQ(CountLListElements(&copy->HostData.GripList.Grips), c.grips) << c.name;
    EXPECT_EQ(copy->HostData.GripList.Changed, c.copyChanged) << c.name;
  }
}

}  // namespace objects_object_ids_test
}  // namespace
}  // namespace objects_test
