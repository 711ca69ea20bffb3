// Units (struct id 103): their store, default and compare, the datum
// operations, the default driver position, the fix-ups the library
// validation runs after reading older data, and the conversion of a legacy
// unit description into a complete unit.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "SpineVehicle.h"
#include "clay/CLAY_Text.h"
#include "db/DB_ComponentStore.h"
#include "db/DB_ObjectMap.h"
#include "db/DB_Stream.h"

namespace {

constexpr char kSource[] = "..\\db\\DB_UNITS";
// Message numbers of resource texts: the first names a unit made by GetDefaultUnit, the second the
// body shape group that the legacy conversion adds.
constexpr int32_t kUnnamedUnitMessage = 10460;  // "(Unnamed)"
constexpr int32_t kBodyMessage = 11529;         // "Body"
constexpr int32_t kTractor = -1;
// Lengths here are in micrometres, as in the eye height table below: 1200000 is 1.2 m.
constexpr int32_t kDefaultEyeHeight = 1200000;
constexpr int32_t kDriverBehindFront = 1500000;
constexpr int32_t kDriverBesideCentre = 600000;
// Result of ChangeReferenceDatumID when the new datum is missing or when the offset of the datum
// or of a child cannot be worked out.
constexpr int32_t kDatumBroken = -41;

// Datums of a unit: the child kind and the Position it has.
constexpr int32_t kFrontAxleDatum = -1;
constexpr int32_t kFrontCouplingDatum = -2;
constexpr int32_t kRearAxleDatum = -4;
constexpr int32_t kRearCouplingDatum = -5;
// Positions as stored in the axle group and coupling records. They are a separate code set from
// the datum IDs above: the rear coupling is datum -5 but Position -3. kRearGroup and
// kFrontCoupling are both -2, so a Position means something only together with the struct id of
// its record.
constexpr int32_t kFrontGroup = -1;
constexpr int32_t kRearGroup = -2;
constexpr int32_t kFrontCoupling = -2;
constexpr int32_t kRearCoupling = -3;

// Eye heights by unit category, in micrometres; every other category has
// kDefaultEyeHeight.
struct EyeHeight {
  int32_t CategoryID;
  int32_t Height;
};
// Sorted by height, not by category, so the lookup has to scan it. Each category appears once;
// with a duplicate, the earlier row would win.
constexpr EyeHeight kEyeHeights[] = {
    {-57, 1100000},  {-51, 1300000},  {-52, 1400000},  {-53, 1400000},  {-78, 1400000},  {-2, 1500000},
    {-47, 1500000},  {-50, 1500000},  {-79, 1500000},  {-70, 1550000},  {-89, 1600000},  {-48, 1650000},
    {-4, 1700000},   {-5, 1700000},   {-49, 1700000},  {-33, 1800000},  {-13, 1830000},  {-19, 1900000},
    {-45, 1900000},  {-77, 1900000},  {-25, 1920000},  {-72, 1980000},  {-73, 1980000},  {-38, 2000000},
    {-39, 2000000},  {-61, 2000000},  {-62, 2000000},  {-63, 2000000},  {-64, 2000000},  {-15, 2100000},
    {-23, 2100000},  {-24, 2100000},  {-43, 2100000},  {-6, 2200000},   {-7, 2200000},   {-20, 2200000},
    {-42, 2200000},  {-69, 2200000},  {-26, 2250000},  {-30, 2250000},  {-10, 2300000},  {-35, 2300000},
    {-74, 2300000},  {-54, 2350000},  {-29, 2500000},  {-31, 2500000},  {-32, 2500000},  {-34, 2500000},
    {-41, 2500000},  {-16, 2600000},  {-36, 2600000},  {-75, 2600000},  {-76, 2600000},  {-81, 3000000},
    {-59, 4000000},  {-80, 4500000},  {-60, 5600000},  {-46, 12500000},
};
static_assert(std::size(kEyeHeights) == 58);

// Every unit field from the driver's position to the template transition,
// without Flags and the texts.
auto UnitFields(const Unit& u) {
  // std::tie holds references, so the tuple must not outlive the unit. A field that is added to
  // Unit and left out here plays no part in SameUnit or UnitsMatch, so units that differ only in
  // that field would count as identical and could end up sharing one stored record.
  return std::tie(u.General.Status, u.CG, u.DistanceX, u.DistanceY, u.DistanceZ, u.Direction, u.FromFeatureID,
                  u.DatumID, u.MaxVirtualSteeringAngle, u.AutoCalcSteering, u.AutoCalcType, u.KerbTurnRadius,
                  u.KerbTurnBasis, u.KerbTurnAxle, u.KerbTurnSpeed, u.WallTurnRadius, u.WallTurnBasis,
                  u.WallTurnShape, u.WallTurnSpeed, u.AutoCalcEFA, u.AutoCalcERA, u.EFAOffset, u.ERAOffset,
                  u.FrontAxle, u.RearAxle, u.LockToLockTimeFwd, u.LockToLockTimeRev, u.SecondarySteeringLtoLTime,
                  u.OverallHeight, u.GroundClearance, u.SteeringOverrideFlags, u.MaxFwdManualLinkageSpeed,
                  u.MaxRevManualLinkageSpeed, u.MinManualLinkage, u.MaxManualLinkage,
                  u.DefaultTemplateTransitionType, u.DefaultTemplateTransitionValue);
}

const ObjectAttrib* FirstAttribute(const Unit& unit) { return static_cast<const ObjectAttrib*>(unit.Attributes.Head); }

// Equal texts, fields and attributes; the Flags compared by the caller.
bool SameUnitContent(const Unit& a, const Unit& b) {
  // The field comparison comes first because it needs no text or list walk. Category,
  // classification and type are left to the callers, which compare them through ReferencesMatch
  // because their IDs may belong to different libraries.
  return UnitFields(a) == UnitFields(b) && ComponentHeaderTextEqual(&a.General, &b.General) == 1 &&
         SameRecordText(a.BlockName, b.BlockName) &&
         ObjectAttribListsEqual(FirstAttribute(a), FirstAttribute(b)) == 1;
}

// Identity test for the store, stricter than UnitsMatch: the whole Flags value has to agree, not
// just its lowest bit. The unit may come from another library than the stored one, so its
// references are resolved in its own library.
bool SameUnit(LibraryFileDetails* library, const Unit* stored, const Unit* unit) {
  return stored->Flags == unit->Flags && SameUnitContent(*stored, *unit) &&
         ReferencesMatch(library, stored->General, component_store::LibraryOf(unit, library), unit->General,
                         kStructIdUnit);
}

// Appends copies of the attributes to a unit's list, owned by the unit.
void CopyAttributes(Unit* unit, const ObjectAttrib* first) {
  for (const void* item = first; item; item = HeaderOf(item)->Next)
    if (ObjectAttrib* copy = CopyObjectAttrib(static_cast<const ObjectAttrib*>(item))) {
      // The parent is set on the copy before it is linked, so the new attribute points to this
      // unit and not to the one it was copied from.
      copy->Header.Parent = unit;
      AddToLList(copy, &unit->Attributes);
    }
}

// The loop has no iterator: it takes the head again each time and relies on DropObjectAttrib
// unlinking the record from the list it is in.
void DropAttributes(Unit* unit) {
  while (unit->Attributes.Head) DropObjectAttrib(static_cast<ObjectAttrib*>(unit->Attributes.Head));
}

// Update step of GetUpdatedUnit: the plain fields are copied as a block, while the block name and
// the attributes are copied in depth so that the two units never own the same memory. Copying a
// unit onto itself must stop at the first line, since dropping the target's attributes would also
// empty the source.
void CopyUnitPayload(Unit* target, const Unit* working) {
  if (target == working) return;
  // The target's own pointers are set aside and put back after the block copy. Otherwise the
  // target would hold the working unit's text and list: its own would leak, and the drop below
  // would free attributes that belong to the working unit.
  sChar* blockName = target->BlockName;
  const LinkedList attributes = target->Attributes;
  component_store::CopyPayload(target, working);
  target->BlockName = blockName;
  target->Attributes = attributes;
  CopysChars(kSource, __LINE__, &target->BlockName, working->BlockName);
  DropAttributes(target);
  CopyAttributes(target, FirstAttribute(*working));
}

// Gives up what a unit owns besides its record: header texts, block name and attributes. Convert
// hands it to StoreNewOrIdentical as the release step. A new owned text or list in Unit has to be
// added here, in CopyUnitPayload and in CloneUnit.
int32_t ReleaseUnit(Unit* unit) {
  DropComponentHeaderText(&unit->General);
  CopyTosChar(kSource, __LINE__, &unit->BlockName, nullptr);
  DropAttributes(unit);
  return 1;
}

int32_t PositionOf(LibraryFileDetails* library, const ObjectMapEntry* entry) {
  if (const auto* group = MappedRecordAs<const AxleGroup>(library, entry, kStructIdAxleGroup)) return group->Position;
  if (const auto* coupling = MappedRecordAs<const Coupling>(library, entry, kStructIdCoupling))
    return coupling->Position;
  // Zero is none of the four Position constants, so an entry without a usable group or coupling
  // record matches no search.
  return 0;
}

// The first child of the kind whose record has the Position.
ObjectMapEntry* FirstChildAt(LibraryFileDetails* library, ObjectMapEntry* parent, int32_t structID,
                             int32_t position) {
  ObjectMapEntry* found = nullptr;
  // The walk cannot be cut short, so the test on found is what keeps the first match.
  // GetReferenceDatumOMID has no such test and ends with the last one.
  ForEachOrderedChild(library, parent, structID, [&](ObjectMapEntry* child) {
    if (!found && PositionOf(library, child) == position) found = child;
  });
  return found;
}

// The spine build reached through the function table (owned by the module
// that drives vehicles).
int32_t TestSpineOfUnit(LibraryFileDetails* library, int32_t unitOMID, SpineVehicle** spine) {
  // The caller gets a spine that it must hand to DropSpine, also when the status is not 1. The
  // same holds for SpineOfVehicle.
  return CallService<slot::ValidateSpineUnit>(library, unitOMID, spine, 0, 1);
}
int32_t SpineOfVehicle(LibraryFileDetails* library, int32_t vehicleOMID, SpineVehicle** spine) {
  return CallService<slot::BuildSpineVehicle>(1, library, vehicleOMID, 1.0, 0, spine, static_cast<int32_t*>(nullptr),
                                              1);
}
void DropSpine(SpineVehicle** spine) {
  // A null spine is allowed, so callers can drop without knowing whether the build succeeded;
  // clearing the pointer makes a second drop harmless.
  if (*spine) CallService<slot::DropSpineVehicle>(*spine);
  *spine = nullptr;
}

// The text of a fixed buffer of the caller, which need not be terminated.
std::u16string FixedText(const char16_t (&buffer)[kOldSweptonNameChars]) {
  // The search leaves out the last character of the buffer, so a text that fills the buffer
  // without a terminator is cut to kOldSweptonNameChars - 1 characters instead of being read past
  // its end.
  const char16_t* end = std::find(buffer, buffer + kOldSweptonNameChars - 1, u'\0');
  return std::u16string(buffer, end);
}

// An absolute tolerance, far below the whole units that the coordinates are cut to when they are
// stored.
bool SameWithin(double a, double b) { return std::fabs(a - b) <= 0.0001; }

// A new map entry stamped as new (the ID given, or the next one), one use.
ObjectMapEntry* NewEntry(LibraryFileDetails* library, int32_t id, int32_t parentOMID, int32_t order, const void* record) {
  // The record must not be null, since its ID and struct id are read below; Child makes that check
  // for its callers. The order is stored in 16 bits.
  ObjectMapEntry* entry = AllocateRecord<ObjectMapEntry>(kStructIdObjectMapEntry, kSource, __LINE__);
  if (!entry) return nullptr;
  entry->General.ID = id;
  AppendObjectMapEntry(library, entry);
  SetRowUpdateStamps(library, entry, kStampNew);
  entry->General.UseCount = 1;
  entry->ParentOMID = parentOMID;
  entry->ObjectOrder = static_cast<int16_t>(order);
  entry->ObjectStatus = kEntryActive;
  // ObjectID, ObjectStructID and MappedRecord name the same record in two ways, by key and by
  // pointer, and have to be changed together. The record therefore has to be stored, with its
  // final ID, before its entry is made.
  entry->ObjectID = StampOf(record)->ID;
  entry->ObjectStructID = HeaderOf(record)->StructID;
  entry->MappedRecord = const_cast<void*>(record);
  return entry;
}

// The conversion of a legacy unit description.
class LegacyUnitConverter {
 public:
  // Keeps a reference to the legacy description, which must outlive the converter. One converter
  // serves one Convert call, because the child order and the shifts are kept in its members.
  LegacyUnitConverter(LibraryFileDetails* library, const OldSweptonUnit& legacy) : library_(library), legacy_(legacy) {}
  ObjectMapEntry* Convert();

 private:
  template <typename R>
  R* New(int16_t structID) {
    return AllocateRecord<R>(structID, kSource, __LINE__);
  }
  // Files the record, or takes an identical one that is already stored, so callers must go on with
  // the returned pointer. The release step is empty, which suits only records without texts or
  // lists of their own; the unit and the body group call StoreNewOrIdentical directly with a
  // release step.
  template <typename R, typename FindMatching>
  R* Store(R* record, LinkedList* list, FindMatching findMatching) {
    return component_store::StoreNewOrIdentical(
        library_, list, record, findMatching, [](R*) {}, kSource, __LINE__);
  }
  // The order number runs through the whole unit and does not restart in each group. A tractor
  // with one front and one rear axle and no linkage gets front coupling 1, front group 2, its axle
  // 3, body 4, rear group 5, its axle 6, rear coupling 7. A null record gives null and uses up no
  // number, which lets the New functions be nested in the call.
  ObjectMapEntry* Child(int32_t id, int32_t parentOMID, const void* record) {
    return record ? NewEntry(library_, id, parentOMID, ++order_, record) : nullptr;
  }
  Linkage* NewLinkage(int32_t proportion);
  Axle* NewAxle(const OldSweptonAxle& axle);
  AxleGroup* NewGroup(int32_t type, int32_t steeringLimit, int32_t axles, int32_t position);
  Coupling* NewCoupling(int32_t status, int32_t position);
  // An axle entry of the group: the first axle placed at the group, each
  // further one at its distance from the first.
  bool AddAxle(int32_t groupOMID, int32_t index, int32_t direction, int32_t distance);
  bool Outline(ObjectMapEntry* groupEntry);

  LibraryFileDetails* library_;
  const OldSweptonUnit& legacy_;
  // Counted from 1 like the legacy table; element 0 stays unused. Convert sorts it by falling
  // position, so axles 1 to b form the front group and the rest the rear group.
  OldSweptonAxle axles_[kOldSweptonMaxAxles + 1] = {};
  int32_t order_ = 0;
  double a_ = 0;  // the shift of the shapes and the rear group from the datum
  double v_ = 0;  // the position of the first rear axle
};

// The proportion is in thousandths, 1000 meaning one to one. Linkages with the same proportion can
// share a record, since the group they belong to is kept in the map entry.
Linkage* LegacyUnitConverter::NewLinkage(int32_t proportion) {
  auto* linkage = New<Linkage>(kStructIdLinkage);
  if (!linkage) return nullptr;
  linkage->General.Status = -1;
  linkage->Basis = -1;
  linkage->Scope = -11;
  linkage->Proportion = proportion;
  linkage->ProportionBasis = -2;
  linkage->IncrementType = -2;
  return Store(linkage, &library_->Linkages, FindMatchingLinkageID);
}

// Only the dimensions go into the record; place and direction go into the map entry in AddAxle.
// Axles of equal track and tyre size can therefore share one record although they stand in
// different places.
Axle* LegacyUnitConverter::NewAxle(const OldSweptonAxle& legacy) {
  auto* axle = New<Axle>(kStructIdAxle);
  if (!axle) return nullptr;
  axle->General.Status = -1;
  axle->Track = legacy.Track;
  axle->TyreDiameter = legacy.TyreDiameter;
  axle->TyreWidth = legacy.TyreWidth;
  axle->TotalWheels = 2;
  axle->WheelPlacement = -41;
  return Store(axle, &library_->Axles, FindMatchingAxleID);
}

// Type -23 is a fixed group and -21 one whose wheels turn, as in the built-in type rows. A
// steering limit of -1 means no limit. The axle count is stored in the group as well as following
// from the entries added below it, so the two have to agree.
AxleGroup* LegacyUnitConverter::NewGroup(int32_t type, int32_t steeringLimit, int32_t axles, int32_t position) {
  auto* group = New<AxleGroup>(kStructIdAxleGroup);
  if (!group) return nullptr;
  group->General.CategoryID = -2;  // generic tyred wheels
  group->General.ClassificationID = -2;  // steered
  group->General.TypeID = type;
  group->General.Status = -1;
  group->MaxSteeringAngle = steeringLimit;
  group->TotalAxles = axles;
  group->MaxSteeringAxle = 1;
  group->Position = position;
  group->CG.Direction = -1;
  return Store(group, &library_->AxleGroups, FindMatchingAxleGroupID);
}

// The status given here belongs to the shared record. Whether the coupling is in use on a
// particular unit is the ObjectStatus of its map entry, which Convert sets separately.
Coupling* LegacyUnitConverter::NewCoupling(int32_t status, int32_t position) {
  auto* coupling = New<Coupling>(kStructIdCoupling);
  if (!coupling) return nullptr;
  coupling->General.TypeID = -1;  // generic
  coupling->General.Status = status;
  coupling->Position = position;
  coupling->Capability = -11;
  coupling->CG.Direction = -1;
  return Store(coupling, &library_->Couplings, FindMatchingCouplingID);
}

// The index refers to the sorted axle table. Parent and reference entry are both the group, so
// moving the group moves its axles. False means that the axle or its entry could not be made, and
// Convert then stops adding parts.
bool LegacyUnitConverter::AddAxle(int32_t groupOMID, int32_t index, int32_t direction, int32_t distance) {
  ObjectMapEntry* entry = Child(0, groupOMID, NewAxle(axles_[index]));
  if (!entry) return false;
  entry->Direction = direction;
  entry->DistanceX = distance;
  entry->FromOMID = groupOMID;
  entry->MyFeatureID = entry->FromFeatureID = -102;
  return true;
}

// The body outline: axis-parallel closed figures of five vertices become
// rectangles, every other figure a line with a vertex list per vertex.
bool LegacyUnitConverter::Outline(ObjectMapEntry* groupEntry) {
  // The list is gathered into an array because the rectangle test looks four vertices ahead. The
  // pointers are borrowed from the legacy description.
  std::vector<const OldSweptonVertex*> vertices;
  for (const void* item = legacy_.Outline; item; item = HeaderOf(item)->Next)
    vertices.push_back(static_cast<const OldSweptonVertex*>(item));
  // Shapes are numbered from 1 within the body group, apart from the running order that Child
  // gives out.
  int32_t shapeOrder = 0;
  int32_t shapeID = 0;
  int16_t number = 0;
  for (size_t i = 0; i < vertices.size();) {
    const OldSweptonVertex& n0 = *vertices[i];
    // The first vertex opens a figure even without a flag; after that a nonzero flag does. Each
    // opening vertex is first tried as the corner of a rectangle and otherwise starts a line.
    if (i == 0 || n0.FigureFlag != 0) {
      bool rectangle = false;
      if (i + 4 < vertices.size()) {
        const OldSweptonVertex& n1 = *vertices[i + 1];
        const OldSweptonVertex& n2 = *vertices[i + 2];
        const OldSweptonVertex& n3 = *vertices[i + 3];
        const OldSweptonVertex& n4 = *vertices[i + 4];
        const bool closed = SameWithin(n4.x, n0.x) && SameWithin(n4.y, n0.y) && SameWithin(n4.z, n0.z);
        // Two patterns, depending on whether the first side runs along y or along x. The corners
        // (0,0), (0,2000), (5000,2000), (5000,0), (0,0) fit the first one, with equal x in the
        // pairs 0-1 and 2-3 and equal y in 1-2 and 3-4.
        const bool parallel = (SameWithin(n0.x, n1.x) && SameWithin(n2.x, n3.x) && SameWithin(n1.y, n2.y) &&
                               SameWithin(n3.y, n4.y)) ||
                              (SameWithin(n1.x, n2.x) && SameWithin(n3.x, n4.x) && SameWithin(n0.y, n1.y) &&
                               SameWithin(n2.y, n3.y));
        // In outline mode 5 the fifth vertex needs no flag; in the other modes it must carry one,
        // or the figure is stored as a line.
        rectangle = (legacy_.OutlineMode == 5 || n4.FigureFlag != 0) && closed && parallel;
        if (rectangle) {
          auto* shape = New<Shape>(kStructIdShape);
          if (!shape) return false;
          shape->General.TypeID = -41;
          shape->General.Status = -1;
          double xmax = 0;
          // Dim1 is the extent along x and Dim2 the one along y, whichever side came first. For
          // the corners 1000 to 6000 in x and 0 to 2000 in y, Dim1 is 5000 and Dim2 2000 in both
          // branches.
          if (SameWithin(n0.x, n1.x)) {
            shape->Dim1 = static_cast<int32_t>(std::fabs(n0.x - n3.x));
            shape->Dim2 = static_cast<int32_t>(std::fabs(n0.y - n1.y));
            xmax = std::max(n0.x, n3.x);
          } else {
            shape->Dim1 = static_cast<int32_t>(std::fabs(n0.x - n1.x));
            shape->Dim2 = static_cast<int32_t>(std::fabs(n0.y - n3.y));
            xmax = std::max(n0.x, n1.x);
          }
          // Largest x less the length gives the smallest x, which is then shifted like the line
          // figures: with x from 1000 to 6000 the entry lies at 1000 + a_ + v_. The shape record
          // holds only the size, so equal rectangles can share it.
          const double distance = xmax - shape->Dim1 + a_ + v_;
          shape = Store(shape, &library_->Shapes, FindMatchingShapeID);
          ObjectMapEntry* entry = NewEntry(library_, 0, groupEntry->General.ID, ++shapeOrder, shape);
          if (!entry) return false;
          entry->Direction = -2;
          entry->FromOMID = groupEntry->General.ID;
          entry->DistanceX = static_cast<int32_t>(distance);
          entry->MyFeatureID = -61;
          entry->FromFeatureID = -102;
          shapeID = shape->General.ID;
          number = 0;
          // All five vertices are used up. A rectangle is described by its size and the entry's
          // distance and gets no vertex lists for them.
          i += 5;
          continue;
        }
      }
      // A line of its own, never shared.
      auto* shape = New<Shape>(kStructIdShape);
      if (!shape) return false;
      shape->General.TypeID = -42;
      shape->General.Status = -1;
      // The vertices are filed under the shape's ID only after this point, so a search for an
      // identical shape could not tell two figures apart and would collect their vertices under
      // one shape. The shape is therefore stored without such a search.
      component_store::StoreNew(library_, &library_->Shapes, shape);
      ObjectMapEntry* entry = NewEntry(library_, 0, groupEntry->General.ID, ++shapeOrder, shape);
      if (!entry) return false;
      entry->Direction = -2;
      entry->FromOMID = groupEntry->General.ID;
      // Only the entry carries the shift; the vertices keep their legacy coordinates.
      entry->DistanceX = static_cast<int32_t>(a_ + v_);
      entry->MyFeatureID = -81;
      entry->FromFeatureID = -102;
      shapeID = shape->General.ID;
      number = 0;
    }
    // Reached by the opening vertex of a line as well as by those that follow it. Each vertex gets
    // its own one-point list, numbered from 1 within the figure, and its coordinates are cut to
    // whole units.
    if (VertexList* list = NewVertexList(library_, shapeID, ++number, 1))
      *PointsOf(list) = {static_cast<int32_t>(n0.x), static_cast<int32_t>(n0.y), static_cast<int32_t>(n0.z)};
    ++i;
  }
  return true;
}

// Null means a bad axle count or that the unit or its entry could not be made. Once the unit entry
// exists, a part that cannot be made ends the work and the entry is returned with the parts added
// so far, so a result that is not null does not promise a complete unit.
ObjectMapEntry* LegacyUnitConverter::Convert() {
  const int32_t n = legacy_.AxleCount;
  // The axle table has room for twenty.
  if (n < 1 || n > kOldSweptonMaxAxles) return nullptr;
  for (int32_t i = 1; i <= n; ++i) axles_[i] = legacy_.Axles[i];
  // Largest position first (the first of equal ones stays first).
  for (int32_t slot = 1; slot < n; ++slot) {
    int32_t largest = slot;
    for (int32_t j = slot + 1; j <= n; ++j)
      if (axles_[j].Position > axles_[largest].Position) largest = j;
    std::swap(axles_[slot], axles_[largest]);
  }
  // Both IDs are reserved before the groups exist because entries made earlier refer to them: the
  // tractor's front coupling is placed from the front group, and the front group links to the rear
  // one. On a trailer the front ID stays unused.
  const int32_t frontGroupOMID = ++library_->CurrentIDCounter;
  const int32_t rearGroupOMID = ++library_->CurrentIDCounter;

  // The front group takes the axles ahead of the widest gap (a trailer has
  // none).
  const bool tractor = legacy_.IsTractor != 0;
  // b is the number of front axles and a the gap behind them. Positions 9000, 5000 and 3800 have
  // the gaps 4000 and 1200, so b is 1 and a is 4000. A tractor with a single axle keeps b at 0,
  // and that axle goes to the rear group.
  int32_t b = 0;
  double a = 0;
  if (tractor) {
    for (int32_t i = 2; i <= n; ++i) {
      const double gap = static_cast<double>(axles_[i - 1].Position) - axles_[i].Position;
      // The first gap is taken whatever its size. Without that, two axles at the same position,
      // with a gap of 0, would leave the front group empty. Of equal gaps the one furthest forward
      // wins.
      if (i == 2 || gap > a) {
        a = gap;
        b = i - 1;
      }
    }
  } else {
    a = static_cast<double>(legacy_.CouplingToRearAxle) - axles_[1].Position;
  }
  // b is at most n - 1, so there is at least one rear axle to read here.
  const double v = axles_[b + 1].Position;
  const double s = b > 0 ? axles_[b].Position : 0;
  // Outline reads both members, so they have to be set before the body is built.
  a_ = a;
  v_ = v;
  const int32_t share = legacy_.FrontSteeringShare;
  // The share is in thousandths. 1000 is left out because the front linkage divides by 1000 -
  // share, and the lower bound of 500 keeps the rear linkage from dividing by 0.
  const bool linked = tractor && share >= 500 && share != 1000;
  const bool maker = CompareTextNoCase(FixedText(legacy_.MakerName).c_str(), u"BRDL") == 0;
  const int32_t steeringLimit = maker ? 0 : legacy_.SteeringAngle;

  // The unit.
  auto* unit = New<Unit>(kStructIdUnit);
  if (!unit) return nullptr;
  CopyTosChar(kSource, __LINE__, &unit->General.Name, FixedText(legacy_.UnitName).c_str());
  ObjectCategory category{};
  category.General.ID = 1;  // matched by its text, added when missing
  category.RelatedStructID = kStructIdUnit;
  CopyText(category.Text, kReferenceTextChars, u"Brindel");
  ObjectClassification classification{};
  classification.General.ID = 1;
  classification.RelatedStructID = kStructIdUnit;
  CopyText(classification.Text, kReferenceTextChars, u"Brindel");
  unit->General.CategoryID = GetMatchingCategoryID(library_, &category);
  unit->General.ClassificationID = GetMatchingClassificationID(library_, &classification);
  unit->General.Status = -1;
  unit->General.TypeID = tractor ? -1 : -2;
  unit->Direction = -1;
  unit->FromFeatureID = -102;
  // The rest of the conversion follows from this choice: a tractor's parts are placed from its
  // front axle group, a trailer's from its front coupling.
  unit->DatumID = tractor ? kFrontAxleDatum : kFrontCouplingDatum;
  unit->FrontAxle = tractor ? 1 : 0;
  unit->RearAxle = 1;
  unit->AutoCalcSteering = 1;
  unit->AutoCalcType = -1;
  unit->KerbTurnRadius = legacy_.TurnRadius;
  unit->KerbTurnBasis = -1;
  unit->WallTurnBasis = -5;
  // On a tractor with a front axle a equals s - v, so this is 0 and ERAOffset is the position of
  // the last front axle: for 9000, 5000 and 3800 that is 5000 - 9000 + 4000 = 0 and 5000 + 4000 =
  // 9000. On a trailer s is 0 and both offsets come to CouplingToRearAxle.
  unit->EFAOffset = static_cast<int32_t>(v - s + a);
  unit->ERAOffset = static_cast<int32_t>(v + a);
  unit->LockToLockTimeFwd = legacy_.LockToLockTime;
  unit->LockToLockTimeRev = legacy_.LockToLockTime;
  // The fields must be complete before this call, because they decide whether a stored unit is
  // identical. Afterwards the pointer may be that older unit, which other entries can share, so it
  // is only read from here on.
  unit = component_store::StoreNewOrIdentical(library_, &library_->Units, unit, FindMatchingUnitID, ReleaseUnit,
                                              kSource, __LINE__);
  // The entry has no parent and is placed from itself, so the result is a root of its own and not
  // yet part of a vehicle.
  ObjectMapEntry* unitEntry = NewEntry(library_, 0, 0, 1, unit);
  if (!unitEntry) return nullptr;
  unitEntry->Direction = -2;
  unitEntry->FromOMID = unitEntry->General.ID;
  unitEntry->AngleLimited = 1;
  const int32_t unitOMID = unitEntry->General.ID;

  // The front coupling: the trailer's datum; not in use on a tractor.
  Coupling* front = NewCoupling(-2, kFrontCoupling);
  ObjectMapEntry* frontEntry = Child(0, unitOMID, front);
  if (!frontEntry) return unitEntry;
  frontEntry->ObjectStatus = tractor ? -2 : -1;
  frontEntry->Direction = -1;
  // A trailer's front coupling refers to itself because it is the datum; ChangeReferenceDatumID
  // leaves a datum entry in the same form.
  frontEntry->FromOMID = tractor ? frontGroupOMID : frontEntry->General.ID;
  const int32_t datumOMID = tractor ? frontGroupOMID : frontEntry->General.ID;

  if (tractor) {
    // No share of the steering: fixed; over half: not limited.
    AxleGroup* group = share == 0 ? NewGroup(-23, 0, b, kFrontGroup)
                                  : NewGroup(-21, share > 500 ? -1 : steeringLimit, b, kFrontGroup);
    // Uses the ID reserved above, so the front coupling's reference to it becomes valid here.
    ObjectMapEntry* groupEntry = Child(frontGroupOMID, unitOMID, group);
    if (!groupEntry) return unitEntry;
    groupEntry->Direction = -2;
    groupEntry->FromOMID = frontGroupOMID;
    groupEntry->MyFeatureID = groupEntry->FromFeatureID = -102;
    groupEntry->LinkedToOMID = linked ? rearGroupOMID : 0;
    // For a share of 600 this is 1000 * 600 / 400 = 1500, and the rear group's counterpart is 1000
    // * 400 / 600 = 666, cut to a whole number. The product is formed in 64 bits so that it cannot
    // overflow.
    if (linked) Child(0, frontGroupOMID, NewLinkage(static_cast<int32_t>(1000LL * share / (1000 - share))));
    // Runs from the axle next to the gap forwards, since that axle stands at the group's own
    // place. With front axles at 9000 and 8000 the second gets 0 and the first 8000 - 9000 =
    // -1000.
    for (int32_t i = b; i >= 1; --i)
      if (!AddAxle(frontGroupOMID, i, -1, i == b ? 0 : axles_[b].Position - axles_[i].Position)) return unitEntry;
  }

  // The body.
  auto* body = New<ShapeGroup>(kStructIdShapeGroup);
  if (!body) return unitEntry;
  CoreResourceIDTosChar(kSource, __LINE__, &body->Name, kBodyMessage);
  body->General.TypeID = -2;
  body->General.Status = -1;
  // The body records of converted units can be shared, as they differ in nothing; the shapes hang
  // on the map entry made below and so stay separate for each unit. The release step gives up both
  // texts of the group.
  body = component_store::StoreNewOrIdentical(
      library_, &library_->ShapeGroups, body, FindMatchingShapeGroupID,
      [](ShapeGroup* g) {
        CopyTosChar(kSource, __LINE__, &g->Name, nullptr);
        CopyTosChar(kSource, __LINE__, &g->Group, nullptr);
      },
      kSource, __LINE__);
  ObjectMapEntry* bodyEntry = Child(0, unitOMID, body);
  if (!bodyEntry) return unitEntry;
  bodyEntry->Direction = -2;
  bodyEntry->FromOMID = datumOMID;
  bodyEntry->MyFeatureID = -81;
  bodyEntry->FromFeatureID = -102;
  if (!Outline(bodyEntry)) return unitEntry;

  // The rear group, which every unit has.
  AxleGroup* rear = !tractor           ? NewGroup(-23, 0, n - b, kRearGroup)
                    : share >= 1000    ? NewGroup(-23, -1, n - b, kRearGroup)
                                       : NewGroup(-21, steeringLimit, n - b, kRearGroup);
  // The steering share picks the rear type: fixed on a trailer, fixed from a share of 1000 up
  // because the front does all the steering, and steered by the legacy angle below that. A share
  // of 0 is the reverse case, with a fixed front group and a steered rear one.
  ObjectMapEntry* rearEntry = Child(rearGroupOMID, unitOMID, rear);
  if (!rearEntry) return unitEntry;
  rearEntry->Direction = -2;
  rearEntry->FromOMID = datumOMID;
  // From the datum to the first rear axle: the widest gap on a tractor, the coupling distance less
  // that axle's position on a trailer.
  rearEntry->DistanceX = static_cast<int32_t>(a);
  rearEntry->MyFeatureID = rearEntry->FromFeatureID = -102;
  rearEntry->LinkedToOMID = linked ? frontGroupOMID : 0;
  if (linked) Child(0, rearGroupOMID, NewLinkage(static_cast<int32_t>(1000LL * (1000 - share) / share)));
  // Distances count from the first rear axle: for rear axles at 5000 and 3800 they are 0 and 1200.
  for (int32_t j = b + 1; j <= n; ++j)
    if (!AddAxle(rearGroupOMID, j, -2, j == b + 1 ? 0 : static_cast<int32_t>(v - axles_[j].Position)))
      return unitEntry;

  Coupling* back = NewCoupling(-1, kRearCoupling);
  if (ObjectMapEntry* backEntry = Child(0, unitOMID, back)) {
    backEntry->Direction = -2;
    backEntry->FromOMID = datumOMID;
    // ERAOffset less the legacy coupling distance: 9000 and 1500 give 7500. The unit pointer may
    // be a shared record here, but an identical one has the same offset.
    backEntry->DistanceX = unit->ERAOffset - legacy_.RearCouplingAhead;
    backEntry->MyFeatureID = backEntry->FromFeatureID = -102;
  }
  return unitEntry;
}

}  // namespace

// ---------------------------------------------------------------------------
// The store

Unit* CreateUnit(LibraryFileDetails* library) {
  return library ? component_store::Create<Unit>(library, &library->Units, kStructIdUnit, kSource, __LINE__)
                 : nullptr;
}

Unit* FindUnitStruct(LibraryFileDetails* library, int32_t id) {
  return library ? component_store::FindLive<Unit>(library->Units, id) : nullptr;
}

int32_t FindMatchingUnitID(LibraryFileDetails* library, const Unit* unit) {
  return library ? component_store::FindIdenticalID(library, library->Units, unit, SameUnit) : 0;
}

// A null library gives null. The edited unit's texts and attributes reach the stored one through
// CopyUnitPayload, so the caller keeps its own.
Unit* GetUpdatedUnit(LibraryFileDetails* library, const Unit* edited, int32_t* storedID) {
  if (!library) return nullptr;
  return component_store::GetUpdated(library, &library->Units, kStructIdUnit, edited, storedID, FindMatchingUnitID,
                                     UpdateComponentHeader, CopyUnitPayload, kSource, __LINE__);
}

int32_t CloneUnit(const Unit* unit, LibraryFileDetails* destination, Unit** copy, int32_t reuse, int32_t rename) {
  if (!destination) return -1;
  return component_store::Clone(
      unit, destination, &destination->Units, kStructIdUnit, copy, reuse, rename, FindMatchingUnitID,
      [unit](Unit* made) {
        // The new unit starts with the source's pointers, so each text is duplicated onto itself
        // to give the copy its own.
        CloneComponentHeaderText(&made->General, &made->General);
        CopyListStructsChars(kSource, __LINE__, &made->BlockName, made->BlockName);
        // The list is reset and not dropped, because at this point its records still belong to the
        // source unit; the next line fills it with copies.
        made->Attributes = LinkedList();
        CopyAttributes(made, FirstAttribute(*unit));
      },
      kSource, __LINE__);
}

// Each call stores another unit without looking for an identical one, so two calls give two units.
// The unit has no map entry yet and no axle groups or couplings.
Unit* GetDefaultUnit(LibraryFileDetails* library, int32_t tractor) {
  if (!library) return nullptr;
  auto* unit = AllocateRecord<Unit>(kStructIdUnit, kSource, __LINE__);
  if (!unit) return nullptr;
  unit->General.Library = library;
  unit->Header.Parent = library;
  unit->General.ID = ++library->CurrentIDCounter;
  CoreResourceIDTosChar(kSource, __LINE__, &unit->General.Name, kUnnamedUnitMessage);
  component_store::SetDefaultReferences(&unit->General, tractor ? -1 : -2);
  unit->Flags = 1;
  // A trailer is measured from its front coupling.
  unit->DatumID = tractor ? kFrontAxleDatum : kFrontCouplingDatum;
  unit->AutoCalcSteering = 1;
  unit->AutoCalcType = -1;
  unit->KerbTurnBasis = -2;
  unit->WallTurnBasis = -5;
  // Both offsets are marked as calculated, unlike in the legacy conversion, which fills them in
  // itself.
  unit->AutoCalcEFA = 1;
  unit->AutoCalcERA = 1;
  unit->FrontAxle = tractor ? 1 : 0;
  unit->RearAxle = 1;
  unit->LockToLockTimeFwd = 4000;
  unit->LockToLockTimeRev = 4000;
  unit->SecondarySteeringLtoLTime = 8000;
  unit->MinManualLinkage = -1;
  unit->MaxManualLinkage = 1;
  unit->DefaultTemplateTransitionType = 3;
  return component_store::StoreNew(library, &library->Units, unit);
}

bool UnitsMatch(LibraryFileDetails* library, ObjectMapEntry* entry, LibraryFileDetails* other,
                ObjectMapEntry* otherEntry) {
  const auto [a, b] = component_store::MappedPair<Unit>(library, entry, other, otherEntry, kStructIdUnit);
  // Testing only the first pointer relies on MappedPair giving both units or neither. IDs are not
  // compared, since the entries may lie in different libraries; the units match when their
  // content, their references and their axle groups, couplings and shape groups do.
  return a && (a->Flags & 1) == (b->Flags & 1) && SameUnitContent(*a, *b) &&
         ReferencesMatch(library, a->General, other, b->General, kStructIdUnit) &&
         ChildrenMatch(library, entry, other, otherEntry, kStructIdAxleGroup, AxleGroupsMatch) &&
         ChildrenMatch(library, entry, other, otherEntry, kStructIdCoupling, CouplingsMatch) &&
         ChildrenMatch(library, entry, other, otherEntry, kStructIdShapeGroup, ShapeGroupsMatch);
}

int32_t DefaultEyeHeight(int32_t categoryID) {
  for (const EyeHeight& row : kEyeHeights)
    if (row.CategoryID == categoryID) return row.Height;
  return kDefaultEyeHeight;
}

// ---------------------------------------------------------------------------
// Datums

int32_t GetReferenceDatumOMID(LibraryFileDetails* library, ObjectMapEntry* unitEntry, int32_t datumID) {
  // Turns a datum ID, which only names a role, into the map entry that plays it. 0 means none: no
  // library or entry, an unknown datum ID, or a unit without such a child.
  if (!library || !unitEntry) return 0;
  int32_t structID = 0;
  int32_t position = 0;
  switch (datumID) {
    case kFrontAxleDatum: structID = kStructIdAxleGroup; position = kFrontGroup; break;
    case kRearAxleDatum: structID = kStructIdAxleGroup; position = kRearGroup; break;
    case kFrontCouplingDatum: structID = kStructIdCoupling; position = kFrontCoupling; break;
    case kRearCouplingDatum: structID = kStructIdCoupling; position = kRearCoupling; break;
    default: return 0;
  }
  int32_t omid = 0;
  ForEachOrderedChild(library, unitEntry, structID, [&](ObjectMapEntry* child) {
    if (PositionOf(library, child) == position) omid = child->General.ID;
  });
  return omid;
}

int32_t ReferenceDatumOffsetFromSpineDatum(LibraryFileDetails* library, ObjectMapEntry* unitEntry, sPoint* offset,
                                           double factor, const sPoint* adjustment) {
  // Without a unit record the offset is still set to zero, so a caller that ignores the -1 does
  // not read stale values.
  const Unit* unit = MappedRecordAs<const Unit>(library, unitEntry, kStructIdUnit);
  if (!unit) {
    if (offset) *offset = sPoint{0, 0, 0};
    return -1;
  }
  const ObjectMapEntry* datum = FindObjectMapStruct(library, GetReferenceDatumOMID(library, unitEntry, unit->DatumID));
  // A broken datum chain is the caller's to know.
  return CalcOffsetFromSpineDatum(library, unitEntry->General.ID, datum, offset, factor, adjustment);
}

// Works in two passes: it first measures the datum and the children in the old arrangement and
// only then ties them to the new datum. Offsets are followed through the references between
// entries, so changing one entry early could falsify the measurements still to come.
int32_t ChangeReferenceDatumID(LibraryFileDetails* library, ObjectMapEntry* unitEntry, int32_t datumID) {
  Unit* unit = MappedRecordAs<Unit>(library, unitEntry, kStructIdUnit);
  if (!unit) return -1;
  ObjectMapEntry* datum = FindObjectMapStruct(library, GetReferenceDatumOMID(library, unitEntry, datumID));
  // Without the new datum the unit's parts would lose theirs.
  if (!datum) return kDatumBroken;
  int32_t status = 1;
  sPoint d{0, 0, 0};
  // A failure here or for a child is remembered but does not stop the change: a child that could
  // not be measured keeps its old reference and distance, the others move, and the result is -41.
  if (CalcOffsetFromDatum(library, datum, &d, 1.0) != 1) status = kDatumBroken;
  struct Move {
    ObjectMapEntry* Entry;
    double X;
  };
  std::vector<Move> shapeGroups;
  // One slot per role: an axle group or coupling that is not at the front counts as the rear one,
  // so the unit is expected to have at most one of each.
  Move frontGroup{nullptr, 0}, rearGroup{nullptr, 0}, frontCoupling{nullptr, 0}, rearCoupling{nullptr, 0};
  auto offsetOf = [&](ObjectMapEntry* child, Move* move) {
    sPoint p{0, 0, 0};
    if (CalcOffsetFromDatum(library, child, &p, 1.0) != 1) {
      status = kDatumBroken;
      return false;
    }
    *move = {child, p.x - d.x};
    return true;
  };
  ForEachOrderedChild(library, unitEntry, kStructIdAxleGroup, [&](ObjectMapEntry* child) {
    Move move{};
    if (offsetOf(child, &move)) (PositionOf(library, child) == kFrontGroup ? frontGroup : rearGroup) = move;
  });
  ForEachOrderedChild(library, unitEntry, kStructIdCoupling, [&](ObjectMapEntry* child) {
    Move move{};
    if (offsetOf(child, &move)) (PositionOf(library, child) == kFrontCoupling ? frontCoupling : rearCoupling) = move;
  });
  ForEachOrderedChild(library, unitEntry, kStructIdShapeGroup, [&](ObjectMapEntry* child) {
    Move move{};
    if (offsetOf(child, &move)) shapeGroups.push_back(move);
  });
  // Distances become x relative to the new datum. If the old datum is at 0, the body at 500 and
  // the new datum at 4000, the body gets -3500 and the old datum -4000. The new datum gets 0 and
  // refers to itself. Y and Z distances are left alone.
  for (const Move& move : shapeGroups) {
    move.Entry->FromOMID = datum->General.ID;
    move.Entry->DistanceX = static_cast<int32_t>(move.X);
  }
  for (const Move& move : {frontGroup, rearGroup, frontCoupling, rearCoupling})
    if (move.Entry) {
      move.Entry->FromOMID = datum->General.ID;
      move.Entry->DistanceX = static_cast<int32_t>(move.X);
    }
  unit->DatumID = datumID;
  library->Modified = 1;
  return status;
}

// Writes only the coordinates whose distance in the unit is 0, so the caller must fill the
// position beforehand with the values to keep. Needs a spine with at least one unit, of which the
// first is used.
int32_t CalculateDefaultDriverPosition(ObjectMapEntry* unitEntry, const SpineVehicle* spine, sPoint* position) {
  if (!unitEntry || !spine || !position || spine->NumberOfSpines < 1) return -1;
  LibraryFileDetails* library = unitEntry->General.Library;
  const Unit* unit = MappedRecordAs<const Unit>(library, unitEntry, kStructIdUnit);
  if (!unit) return -1;
  // The offset and the overhang are scaled by this factor, and dividing by it brings them back to
  // the units of the constants. A factor of 0 is taken as 1 to avoid dividing by zero.
  const double f = spine->DBUToDUFactor != 0 ? spine->DBUToDUFactor : 1.0;
  const SpineUnit& first = SpineUnitsOf(spine)[0];
  const ObjectMapEntry* datum = FindObjectMapStruct(library, GetReferenceDatumOMID(library, unitEntry, unit->DatumID));
  sPoint d{0, 0, 0};
  CalcOffsetFromSpineDatum(library, unitEntry->General.ID, datum, &d, f, &first.OffsetAdjustment);
  // 1.5 m behind the front of the unit, 0.6 m beside its centre line, at the
  // eye height of its category.
  if (unit->DistanceX == 0) position->x = kDriverBehindFront - d.x / f - first.FrontOverhang / f;
  if (unit->DistanceY == 0) position->y = kDriverBesideCentre;
  if (unit->DistanceZ == 0) position->z = DefaultEyeHeight(unit->General.CategoryID);
  return 1;
}

// ---------------------------------------------------------------------------
// Fix-ups after reading

int32_t ValidateDatums(LibraryFileDetails* library) {
  if (!library) return -1;
  // The walk below follows the vehicle chain and the ordered children, so the map is refreshed
  // first.
  BringObjectMapUpToDate(library);
  for (ObjectMapEntry* vehicle = library->FirstVehicleEntry; vehicle; vehicle = vehicle->NextVehicleEntry)
    ForEachOrderedChild(library, vehicle, kStructIdUnit, [&](ObjectMapEntry* unitEntry) {
      const Unit* unit = MappedRecordAs<const Unit>(library, unitEntry, kStructIdUnit);
      if (!unit) return;
      ForEachOrderedChild(library, unitEntry, kStructIdCoupling, [&](ObjectMapEntry* coupling) {
        // A coupling at any Position but the front is taken as the rear one. PositionOf gives the
        // record's code, which has to be turned into a datum ID before it is compared with the
        // unit's.
        const int32_t datum = PositionOf(library, coupling) == kFrontCoupling ? kFrontCouplingDatum : kRearCouplingDatum;
        // A coupling that serves as the datum is in use.
        if (unit->DatumID == datum && coupling->ObjectStatus == -2) coupling->ObjectStatus = kEntryActive;
      });
    });
  return 1;
}

// Rewrites the driver distance of tractors from the steered part to the unit's datum. The new
// distance replaces the old one, so a second run would shift it again. The result is the status of
// the spine test of the last tractor, or 1 when there is none.
int32_t ValidatePilotLocations(LibraryFileDetails* library) {
  if (!library) return -1;
  int32_t status = 1;
  for (void* item = library->ObjectMap.Head; item; item = HeaderOf(item)->Next) {
    auto* unitEntry = static_cast<ObjectMapEntry*>(item);
    if (unitEntry->General.Deleted) continue;
    Unit* unit = MappedRecordAs<Unit>(library, unitEntry, kStructIdUnit);
    if (!unit || unit->General.TypeID != kTractor) continue;
    SpineVehicle* spine = nullptr;
    status = TestSpineOfUnit(library, unitEntry->General.ID, &spine);
    unit->Direction = -2;
    unit->FromFeatureID = -102;
    // The steering codes are the datum IDs. Without a spine the code is 0, no child is looked up
    // and the distance stays, although direction and feature have already been set.
    const int32_t steering = spine && spine->NumberOfSpines > 0 ? SpineUnitsOf(spine)[0].PrimarySteering : 0;
    ObjectMapEntry* child = nullptr;
    switch (steering) {
      case kFrontAxleDatum: child = FirstChildAt(library, unitEntry, kStructIdAxleGroup, kFrontGroup); break;
      case kRearAxleDatum: child = FirstChildAt(library, unitEntry, kStructIdAxleGroup, kRearGroup); break;
      case kFrontCouplingDatum: child = FirstChildAt(library, unitEntry, kStructIdCoupling, kFrontCoupling); break;
      case kRearCouplingDatum: child = FirstChildAt(library, unitEntry, kStructIdCoupling, kRearCoupling); break;
      default: break;
    }
    sPoint offset{0, 0, 0};
    if (child && CalcOffsetFromDatum(library, child, &offset, 1.0) == 1) {
      // In front the old distance is subtracted, at the rear it is added: an offset of 4000 and a
      // distance of 500 give 3500 for front steering and 4500 for rear steering.
      if (steering == kFrontAxleDatum || steering == kFrontCouplingDatum)
        unit->DistanceX = static_cast<int32_t>(offset.x - unit->DistanceX);
      else
        unit->DistanceX = static_cast<int32_t>(unit->DistanceX + offset.x);
    }
    // Each pass builds its own spine, so it is dropped inside the loop.
    DropSpine(&spine);
  }
  return status;
}

int32_t ValidateLinkages(LibraryFileDetails* library, ReadStreamDetails* reader) {
  if (!library || !reader) return -1;
  // The sign of the version is ignored, so the limits below apply to negative versions too.
  const int32_t version = std::abs(reader->DataVersion);
  BringObjectMapUpToDate(library);
  // The walk keeps to the tree while the linkages it adds move the counter.
  library->TreeLocked = 1;
  // Remembered to find out at the end whether records were added; only then is the map validated
  // again. The lock is lifted before that, and an early return between the two points would leave
  // the tree locked.
  const int32_t counter = library->CurrentIDCounter;
  for (void* item = library->ObjectMap.Head; item; item = HeaderOf(item)->Next) {
    auto* vehicle = static_cast<ObjectMapEntry*>(item);
    if (vehicle->General.Deleted || vehicle->ObjectStructID != kStructIdVehicle) continue;
    ForEachOrderedChild(library, vehicle, kStructIdUnit, [&](ObjectMapEntry* unitEntry) {
      if (!MappedRecordOf(library, unitEntry)) return;
      ForEachOrderedChild(library, unitEntry, kStructIdAxleGroup, [&](ObjectMapEntry* groupEntry) {
        auto* group = MappedRecordAs<AxleGroup>(library, groupEntry, kStructIdAxleGroup);
        if (!group) return;
        bool speedEntry = false;
        bool angleEntry = false;
        ForEachOrderedChild(library, groupEntry, kStructIdLinkage, [&](ObjectMapEntry* linkage) {
          if (const Linkage* record = MappedRecordAs<const Linkage>(library, linkage, kStructIdLinkage)) {
            // Basis -1 counts as a speed entry and -2 as an angle entry; a group can have both.
            speedEntry = speedEntry || record->Basis == -1;
            angleEntry = angleEntry || record->Basis == -2;
          }
        });
        // Data before 701 with a speed entry but no angle entry gets a default linkage. angleEntry
        // stays false, so the flags below follow the entries that were read.
        if (version < 701 && speedEntry && !angleEntry)
          if (Linkage* added = GetDefaultLinkage(library, -1))
            AddObjectToObjectMap(library, groupEntry, kMapLastChild, added);
        if (version < 87500 && groupEntry->LinkedToOMID != 0) {
          const int32_t flags = group->SecondarySteeringFlags;
          // An angle entry needs the bits 1 and 2, a speed entry the bits 1 and 4. Flags of 1 with
          // both entries become 1 | 3 | 5 = 7. Groups that already have their bits are skipped,
          // which avoids cloning a shared record for nothing.
          const bool needed = (angleEntry && (flags & 3) != 3) || (speedEntry && (flags & 5) != 5);
          if (needed) {
            // The flags belong to this group alone.
            bool shared = false;
            // Searches the whole map, other vehicles included, for another live entry that uses
            // this axle group; setting bits in a shared record would change those units as well.
            for (void* other = library->ObjectMap.Head; other && !shared; other = HeaderOf(other)->Next) {
              const auto* entry = static_cast<const ObjectMapEntry*>(other);
              shared = entry != groupEntry && !entry->General.Deleted && entry->ObjectStructID == kStructIdAxleGroup &&
                       entry->ObjectID == group->General.ID;
            }
            AxleGroup* own = nullptr;
            if (shared && CloneAxleGroup(group, library, &own, 0) == 1 && own) {
              // ID and pointer move to the clone together, and group follows, so that the bits are
              // set in the clone.
              groupEntry->ObjectID = own->General.ID;
              groupEntry->MappedRecord = own;
              group = own;
            }
            if (angleEntry) group->SecondarySteeringFlags |= 3;
            if (speedEntry) group->SecondarySteeringFlags |= 5;
          }
        }
        if (version < 87500)
          ForEachOrderedChild(library, groupEntry, kStructIdLinkage, [&](ObjectMapEntry* linkageEntry) {
            auto* linkage = MappedRecordAs<Linkage>(library, linkageEntry, kStructIdLinkage);
            if (!linkage || linkage->ProportionBasis != -3) return;
            SpineVehicle* spine = nullptr;
            SpineOfVehicle(library, vehicle->General.ID, &spine);
            // The spine covers the whole vehicle, so the unit is looked up by its map entry ID. If
            // it is missing, or no spine was built, the linkage keeps its value, the reader's
            // status becomes -1 and the walk goes on.
            const SpineUnit* found = nullptr;
            for (int32_t i = 0; spine && i < spine->NumberOfSpines && !found; ++i)
              if (SpineUnitsOf(spine)[i].UnitOMID == unitEntry->General.ID) found = &SpineUnitsOf(spine)[i];
            if (found) {
              // A proportion of 5000 with an offset of 1200 becomes 5000 - 1200 = 3800, or -5000 -
              // 1200 = -6200 when the unit is steered at the rear.
              const double proportion = found->RearSteered ? -linkage->Proportion : linkage->Proportion;
              linkage->Proportion = static_cast<int32_t>(proportion - found->EFSteeredAxleOffset);
            } else {
              reader->Status = -1;
            }
            DropSpine(&spine);
          });
      });
    });
  }
  library->TreeLocked = 0;
  if (library->CurrentIDCounter != counter) ValidateObjectMap(library);
  return 1;
}

// Adds to the stored distances, so it must run once for data that was read; a second run would
// move the parts again. Versions above 700 are left as they are.
int32_t ValidateDrawbars(ReadStreamDetails* reader, LibraryFileDetails* library) {
  if (!library || !reader) return -1;
  const int32_t version = std::abs(reader->DataVersion);
  if (version > 700) return 1;
  BringObjectMapUpToDate(library);
  for (ObjectMapEntry* vehicle = library->FirstVehicleEntry; vehicle; vehicle = vehicle->NextVehicleEntry)
    ForEachOrderedChild(library, vehicle, kStructIdUnit, [&](ObjectMapEntry* unitEntry) {
      const AxleGroup* drawbar = nullptr;
      ForEachOrderedChild(library, unitEntry, kStructIdAxleGroup, [&](ObjectMapEntry* child) {
        const AxleGroup* group = MappedRecordAs<const AxleGroup>(library, child, kStructIdAxleGroup);
        // Type -25 is the drawbar with a common axle pivot. Only the first one in the front
        // position counts.
        if (!drawbar && group && group->Position == kFrontGroup && group->General.TypeID == -25) drawbar = group;
      });
      if (!drawbar || drawbar->PivotOffset == 0) return;
      // Data before 601 is moved by the pivot offset once, 601 to 700 by twice as much: an offset
      // of 300 gives 300 or 600.
      const int32_t shift = version < 601 ? drawbar->PivotOffset : 2 * drawbar->PivotOffset;
      ObjectMapEntry* shapeGroup = nullptr;
      ForEachOrderedChild(library, unitEntry, kStructIdShapeGroup, [&](ObjectMapEntry* child) {
        if (!shapeGroup && MappedRecordOf(library, child)) shapeGroup = child;
      });
      // Moves the parts behind the drawbar: the rear axle group, the first shape group and the
      // rear coupling. Those the unit lacks are null and skipped.
      for (ObjectMapEntry* moved : {FirstChildAt(library, unitEntry, kStructIdAxleGroup, kRearGroup), shapeGroup,
                                    FirstChildAt(library, unitEntry, kStructIdCoupling, kRearCoupling)})
        if (moved) moved->DistanceX += shift;
    });
  return 1;
}

// Overwrites the wheel category of the axle groups below each vehicle, whatever it was. The
// category sits in the group record, so a record shared by several vehicles ends with the value of
// the last one walked.
int32_t SetAxleGroupWheelTypes(LibraryFileDetails* library) {
  if (!library) return -1;
  BringObjectMapUpToDate(library);
  // Every vehicle of the map, in list order.
  for (void* item = library->ObjectMap.Head; item; item = HeaderOf(item)->Next) {
    auto* vehicleEntry = static_cast<ObjectMapEntry*>(item);
    if (vehicleEntry->General.Deleted || vehicleEntry->ObjectStructID != kStructIdVehicle) continue;
    const Vehicle* vehicle = MappedRecordAs<const Vehicle>(library, vehicleEntry, kStructIdVehicle);
    if (!vehicle) continue;
    const int32_t type = vehicle->General.TypeID;
    // Aircraft, and the small vehicles taken over from the aircraft wheels.
    const int32_t wheels = type == -5 || type == -8 || type == -7 || type == -4 ? -5 : -2;
    ForEachOrderedChild(library, vehicleEntry, kStructIdUnit, [&](ObjectMapEntry* unitEntry) {
      ForEachOrderedChild(library, unitEntry, kStructIdAxleGroup, [&](ObjectMapEntry* groupEntry) {
        if (auto* group = MappedRecordAs<AxleGroup>(library, groupEntry, kStructIdAxleGroup))
          group->General.CategoryID = wheels;
      });
    });
  }
  return 1;
}

// The legacy description is only read and is not needed after the call. The caller gets an entry
// without a parent, or null, and has to place it in a vehicle itself.
ObjectMapEntry* GetUnitBasedOnOldSweptonUnit(LibraryFileDetails* library, const OldSweptonUnit* legacy) {
  if (!library || !legacy) return nullptr;
  return LegacyUnitConverter(library, *legacy).Convert();
}
